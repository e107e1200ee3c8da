"""The Debian package unpacked into a scratch root, the game started from it
in an empty folder: once the title is over the window must show the board,
and a key must end the game with its farewell line and exit status 0."""

import collections
import glob
import os
import subprocess
import tempfile

from ega import BLACK, MAGENTA, WHITE, YELLOW
from tolvenix import FAREWELL, start
from waiting import until
from xdisplay import findwindow, picture, screenshot, xdotool, xenv


def shown(counts):
    return ", ".join(f"{n} of {colour:06X}" for colour, n in counts.most_common())


def boardfaults(pic):
    """What keeps the screen from showing the board as it first appears, in
    words; empty when it shows it. The boxes keep clear of the operand boxes
    and of the pointer, which the mouse reset puts at the centre."""
    shot = screenshot()

    def colours(left, top, right, bottom):
        return collections.Counter(shot.region(pic, left, top, right, bottom))

    def span(colour, left, top, right, bottom):
        """The shorter side of the box round the colour's pixels; 0 when none."""
        points = [(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)
                  if shot.game(pic, x, y) == colour]
        if not points:
            return 0
        xs, ys = zip(*points)
        return min(max(xs) - min(xs), max(ys) - min(ys)) + 1

    faults = []
    ground = colours(172, 10, 300, 470)
    if set(ground) != {BLACK}:
        faults.append(f"the ground right of the column is not black: {shown(ground)}")
    for name, box in (("column divider", (160, 10, 168, 470)),
                      ("first cell divider", (10, 120, 150, 128))):
        seen = colours(*box)
        if set(seen) != {BLACK, MAGENTA} or seen[MAGENTA] < seen.total() // 10:
            faults.append(f"the {name} is not hatched in magenta: {shown(seen)}")
    # Drawn in the sans-serif Hershey font at size 8, the + spans some 37
    # pixels; the built-in 8 x 8 font, which stands in when the fonts are not
    # found, gives it 5.
    plus = colours(20, 10, 140, 110)
    if plus[WHITE] or span(YELLOW, 20, 10, 140, 110) < 20:
        faults.append(f"the chosen operation + is not a big yellow +: {shown(plus)}")
    minus = colours(20, 130, 140, 230)
    if minus[WHITE] < 5 or minus[YELLOW]:
        faults.append(f"the operation - is not white: {shown(minus)}")
    return faults


def test_play(debs):
    packages = glob.glob(os.path.join(debs, "tolvenix_*.deb"))
    assert len(packages) == 1, f"want one package in {debs}, found {packages}"
    with tempfile.TemporaryDirectory() as root, tempfile.TemporaryDirectory() as elsewhere:
        subprocess.run(["dpkg-deb", "-x", packages[0], root], check=True)
        p = start(os.path.join(root, "usr/games/tolvenix"), xenv(), cwd=elsewhere)
        try:
            pic = picture(findwindow(p))
            # The title stays for five seconds; the board follows.
            until(lambda: boardfaults(pic), lambda faults: not faults, 15, "the board within 15 s of the window",
                  pause=0.25)
            xdotool("windowfocus", "--sync", findwindow(p))
            xdotool("key", "a")
            out, err = p.communicate(timeout=10)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
    assert p.returncode == 0 and out == FAREWELL, \
        f"the game ended with status {p.returncode} and wrote {out!r}, errors {err[-2000:]!r}"
