"""The Windows build under Wine, each case on a desktop and a Wine prefix of
its own: the zip unpacked into a folder of drive C: and the game started
from another folder, its pictures those of the golden files and a key
ending it with the farewell; its fonts beside the program; why it cannot
start on the console it has, or in a message box where it has none; and the
installer putting it in place, its uninstaller taking all of it away.
TOLVENIX_WINDOWS names the folder scripts/package --windows built into."""

import glob
import os
import shutil
import subprocess
import sys
import time
import zipfile

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from pngread import readpng  # noqa: E402
from tolvenix import FAREWELL, NOVIDEO  # noqa: E402
from wine import windows  # noqa: E402
from xdisplay import GAMEH, GAMEW, closewindow, desktop, findwindow, picture, screenshot, xdotool, xenv  # noqa: E402

GAME = "C:\\games\\tolvenix"
ELSEWHERE = "C:\\elsewhere"
FONTS = ("rowmant.jhf", "futural.jhf")
DARKGRAY = 0x555555
POINTER = 16  # the arrow's box, in game pixels
NOMOUSE = "I'm sorry, the Tolvenix game needs a mouse.\n"
SHORTCUT = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tolvenix.lnk"
UNINSTALLKEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tolvenix"


def built(pattern):
    folder = os.environ.get("TOLVENIX_WINDOWS")
    assert folder, "TOLVENIX_WINDOWS is not set: the folder scripts/package --windows built into"
    found = glob.glob(os.path.join(folder, pattern))
    assert len(found) == 1, f"{pattern} in {folder}: {found}"
    return found[0]


def unpack(m):
    """The zip unpacked into GAME, an empty ELSEWHERE beside it; gives the
    program's Windows path."""
    with zipfile.ZipFile(built("Tolvenix-*-win64.zip")) as z:
        z.extractall(m.c(GAME))
    os.makedirs(m.c(ELSEWHERE))
    return GAME + "\\tolvenix.exe"


def placed(window):
    """Where the window's game pixels are. Under a window manager xdotool
    counts the window's place in its frame twice; xwininfo tells its place
    on the screen."""
    pic = picture(window)
    info = dict(line.strip().split(": ", 1) for line in subprocess.run(
        ["xwininfo", "-id", str(window)], env=xenv(), capture_output=True, text=True, check=True).stdout.splitlines()
        if ": " in line)
    x, y = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
    pic.left += x - pic.x
    pic.top += y - pic.y
    pic.x, pic.y = x, y
    return pic


def golden(name):
    w, h, pixels = readpng(os.path.join(HERE, "..", "game", name))
    assert (w, h) == (GAMEW, GAMEH)
    return pixels


def wrongpixels(pic, want):
    """The game pixels where the window shows other than want."""
    shot = screenshot()
    return [(i % GAMEW, i // GAMEW) for i, (got, w) in enumerate(zip(shot.region(pic, 0, 0, GAMEW - 1, GAMEH - 1),
                                                                      want)) if got != w]


def pointerbox(wrong):
    """Whether the pixels fit in the box of the game's arrow."""
    xs, ys = [x for x, _ in wrong], [y for _, y in wrong]
    return max(xs) - min(xs) < POINTER and max(ys) - min(ys) < POINTER


def showsuntil(pic, want, accept, timeout, what):
    """Waits until the window's wrong pixels are accepted; fails with how
    many there were at the last look."""
    deadline = time.monotonic() + timeout
    while True:
        wrong = wrongpixels(pic, want)
        if accept(wrong):
            return
        assert time.monotonic() < deadline, f"{what}: {len(wrong)} pixels differ, the first {wrong[:5]}"
        time.sleep(0.1)


def titleshown(pic):
    """The title as first drawn: its dark grey ground, then a moment for
    the whole frame to be on the screen."""
    deadline = time.monotonic() + 10
    while screenshot().game(pic, 5, 5) != DARKGRAY:
        assert time.monotonic() < deadline, "no title"
        time.sleep(0.05)
    time.sleep(0.3)


def named(name, p=None, timeout=30):
    """The visible window of that name, shown by p or a program p started,
    or by any program; p ending first fails."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        assert p is None or p.poll() is None, f"ended with {p.returncode} before its window {name!r}"
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=xenv(),
                               capture_output=True, text=True).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.1)
    raise AssertionError(f"no window {name!r}")


def ended(p, timeout=20):
    out, err = p.communicate(timeout=timeout)
    return p.returncode, out, err


# Started from another folder than the program's, at each scale: the title
# and the board pixel for pixel (the board but for the arrow, which the golden
# picture lacks), the stroked fonts found beside the program.
@pytest.mark.parametrize("width, height, scale", [(1024, 768, 1), (1920, 1080, 2)], ids=["1x", "2x"])
def test_pictures(width, height, scale):
    with desktop(width, height), windows() as m:
        p = m.start(unpack(m), cwd=m.c(ELSEWHERE))
        pic = placed(findwindow(p))
        assert pic.scale == scale, f"the window is {pic.w}x{pic.h}"
        showsuntil(pic, golden("title.png"), lambda wrong: not wrong, 5, "the title")
        showsuntil(pic, golden("board.png"), lambda wrong: wrong and pointerbox(wrong), 10,
                   "the board, the arrow alone over it")
        xdotool("key", "q")
        status, out, err = ended(p)
        assert (status, out) == (0, FAREWELL), f"errors: {err[-2000:]!r}"
        assert "tolvenix:" not in err


# The fonts from the folder the game is started in, or from nowhere: then
# the title's text is the built-in font's, although the system's Hershey
# fonts are on this machine (drive Z: under Wine), where a build that kept
# their Linux folder would find them.
@pytest.mark.parametrize("place", ["current", "none"])
def test_fontplaces(place):
    assert all(os.path.exists(os.path.join("/usr/share/hershey-fonts", f)) for f in FONTS)
    with desktop(1024, 768), windows() as m:
        exe = unpack(m)
        for f in FONTS:
            if place == "current":
                shutil.move(os.path.join(m.c(GAME), f), m.c(ELSEWHERE))
            else:
                os.remove(os.path.join(m.c(GAME), f))
        p = m.start(exe, cwd=m.c(ELSEWHERE))
        pic = placed(findwindow(p))
        titleshown(pic)
        wrong = wrongpixels(pic, golden("title.png"))
        if place == "current":
            assert not wrong, f"{len(wrong)} pixels of the title differ"
        else:
            assert wrong, "the title is drawn with the stroked font"
        p.kill()
        p.wait()


# Why the game cannot start: no video (a video driver SDL lacks) or no mouse
# (SDL's dummy driver, a display without a pointing device). On a console
# the lines go there; started without one, as Explorer starts it, they are
# shown in a message box, whose text Wine's trace tells.
@pytest.mark.parametrize("driver, lines", [("none", NOVIDEO), ("dummy", NOMOUSE)], ids=["novideo", "nomouse"])
@pytest.mark.parametrize("console", [True, False], ids=["console", "noconsole"])
def test_failures(driver, lines, console):
    with desktop(1024, 768), windows() as m:
        exe = unpack(m)
        env = {"SDL_VIDEODRIVER": driver, "WINEDEBUG": "-all,+msgbox"}
        p = m.start(exe, cwd=m.c(ELSEWHERE), env=env) if console else m.start(
            "start", "/wait", exe, cwd=m.c(ELSEWHERE), env=env)
        if not console:
            box = named("^Tolvenix$", p)
            xdotool("windowactivate", "--sync", box)
            xdotool("key", "Return")
        status, out, err = ended(p, 30)
        assert status == 1, f"output {out!r}, errors {err[-2000:]!r}"
        boxes = [line for line in err.splitlines() if "MSGBOX_OnInit" in line]
        if console:
            assert out.endswith(lines) and not boxes, f"output {out!r}, boxes {boxes}"
        else:
            shown = lines.strip().splitlines()[-1]
            assert out == "" and len(boxes) == 1 and shown in boxes[0], f"output {out!r}, boxes {boxes}"


# Installed silently, the program and its files in Program Files, a
# Start-menu entry that starts it and the entry in the list of installed
# programs; uninstalled silently, none of them left. The installer's and
# the uninstaller's exit statuses tell nothing (the uninstaller runs from a
# copy of itself): the files and the registry tell.
def test_installer():
    with desktop(1024, 768), windows() as m:
        folder = m.c("C:\\Program Files\\Tolvenix")
        shortcut = m.c(SHORTCUT)
        with zipfile.ZipFile(built("Tolvenix-*-win64.zip")) as z:
            files = {name: z.read(name) for name in z.namelist()}

        m.run(built("Tolvenix-*-setup.exe"), "/S")
        m.settle()
        assert sorted(os.listdir(folder)) == sorted([*files, "uninstall.exe"])
        for name, data in files.items():
            with open(os.path.join(folder, name), "rb") as f:
                assert f.read() == data, f"{name} differs from the zip's"
        assert os.path.exists(shortcut)
        status, out, _ = m.run("reg", "query", UNINSTALLKEY)
        assert status == 0 and "uninstall.exe" in out, out

        m.launch(SHORTCUT)
        window = named("^Tolvenix$")
        pic = placed(window)
        titleshown(pic)
        assert not wrongpixels(pic, golden("title.png")), "the title of the game the Start menu started"
        closewindow(window)
        m.settle()

        m.run("C:\\Program Files\\Tolvenix\\uninstall.exe", "/S")
        m.settle()
        assert not os.path.exists(folder), os.listdir(folder)
        assert not os.path.exists(shortcut)
        status, out, _ = m.run("reg", "query", UNINSTALLKEY)
        assert status != 0, out
