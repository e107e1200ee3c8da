#!/usr/bin/env python3
"""Unpacks the Debian package into a scratch root and starts the game from it
in an empty folder, on the X server named by TOLVENIX_TEST_DISPLAY. Once the
title is over the window must show the board, and a key must end the game
with its farewell line and exit status 0.

play.py PACKAGE_FOLDER"""

import collections
import glob
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tolvenix import FAREWELL  # noqa: E402
from xdisplay import display, findwindow, picture, screenshot, xdotool, xenv  # noqa: E402

BLACK, MAGENTA, YELLOW, WHITE = 0x000000, 0xAA00AA, 0xFFFF55, 0xFFFFFF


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


def play(game, folder):
    p = subprocess.Popen([game], cwd=folder, env=xenv(), stdout=subprocess.PIPE, text=True)
    try:
        pic = picture(findwindow(p))
        # The title stays for five seconds; the board follows.
        deadline = time.monotonic() + 15
        faults = boardfaults(pic)
        while faults and time.monotonic() < deadline:
            time.sleep(0.25)
            faults = boardfaults(pic)
        if faults:
            raise SystemExit("no board within 15 s of the window opening:\n" + "\n".join(faults))
        xdotool("windowfocus", "--sync", findwindow(p))
        xdotool("key", "a")
        out, _ = p.communicate(timeout=10)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    if p.returncode != 0 or out != FAREWELL:
        raise SystemExit(f"the game ended with status {p.returncode} and wrote {out!r}")


def main():
    display()  # fails, not skips, without a test display
    packages = glob.glob(os.path.join(sys.argv[1], "tolvenix_*.deb"))
    if len(packages) != 1:
        raise SystemExit(f"want one package in {sys.argv[1]}, found {packages}")
    with tempfile.TemporaryDirectory() as root, tempfile.TemporaryDirectory() as elsewhere:
        subprocess.run(["dpkg-deb", "-x", packages[0], root], check=True)
        play(os.path.join(root, "usr/games/tolvenix"), elsewhere)


main()
