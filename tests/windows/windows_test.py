"""The Windows build under Wine, each case on a desktop and a Wine prefix of
its own: the zip unpacked into a folder of drive C: and the game started
from another folder, its pictures those of the golden files and a key
ending it with the farewell; its fonts beside the program; why it cannot
start on the console it has, or in a message box where it has none; and the
installer putting it in place, its uninstaller taking all of it away."""

import glob
import os
import shutil
import subprocess
import time
import zipfile

import pytest

from ega import DARKGRAY
from pngread import readpng
from tolvenix import FAREWELL, NOVIDEO, finish
from waiting import until, waitfor
from wine import windows
from xdisplay import GAMEH, GAMEW, closewindow, desktop, findwindow, picture, screenshot, xdotool, xenv

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game")
GAME = "C:\\games\\tolvenix"
ELSEWHERE = "C:\\elsewhere"
FONTS = ("rowmant.jhf", "futural.jhf")
POINTER = 16  # the arrow's box, in game pixels
NOMOUSE = "I'm sorry, the Tolvenix game needs a mouse.\n"
SHORTCUT = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tolvenix.lnk"
UNINSTALLKEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tolvenix"


def built(folder, pattern):
    found = glob.glob(os.path.join(folder, pattern))
    assert len(found) == 1, f"{pattern} in {folder}: {found}"
    return found[0]


def unpack(m, windowsbuild):
    """The zip unpacked into GAME, an empty ELSEWHERE beside it; gives the
    program's Windows path."""
    with zipfile.ZipFile(built(windowsbuild, "Tolvenix-*-win64.zip")) as z:
        z.extractall(m.c(GAME))
    os.makedirs(m.c(ELSEWHERE))
    return GAME + "\\tolvenix.exe"


def golden(name):
    w, h, pixels = readpng(os.path.join(GOLDEN, name))
    assert (w, h) == (GAMEW, GAMEH)
    return pixels


class pixels(list):
    """Game pixels, told by their number and the first few."""

    def __repr__(self):
        return f"{len(self)} pixels, the first {list(self[:5])}"


def wrongpixels(pic, want):
    """The game pixels where the window shows other than want."""
    shown = screenshot().region(pic, 0, 0, GAMEW - 1, GAMEH - 1)
    return pixels((i % GAMEW, i // GAMEW) for i, (got, w) in enumerate(zip(shown, want)) if got != w)


def pointerbox(wrong):
    """Whether there are pixels, and they fit in the box of the game's arrow."""
    xs, ys = [x for x, _ in wrong], [y for _, y in wrong]
    return bool(wrong) and max(xs) - min(xs) < POINTER and max(ys) - min(ys) < POINTER


def titleshown(pic):
    """The title as first drawn: its dark grey ground, then a moment for
    the whole frame to be on the screen."""
    waitfor(lambda: screenshot().game(pic, 5, 5) == DARKGRAY, 10, "the title")
    time.sleep(0.3)


def named(name, p=None, timeout=30):
    """The visible window of that name, shown by p or a program p started,
    or by any program; p ending first fails."""
    def look():
        assert p is None or p.poll() is None, f"ended with {p.returncode} before its window {name!r}"
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=xenv(),
                              capture_output=True, text=True).stdout.split()
    return int(until(look, bool, timeout, f"a window {name!r}")[0])


# Started from another folder than the program's, at each scale: the title
# and the board pixel for pixel (the board but for the arrow, which the golden
# picture lacks), the stroked fonts found beside the program.
@pytest.mark.parametrize("width, height, scale", [(1024, 768, 1), (1920, 1080, 2)], ids=["1x", "2x"])
def test_pictures(windowsbuild, width, height, scale):
    with desktop(width, height), windows() as m:
        p = m.start(unpack(m, windowsbuild), cwd=m.c(ELSEWHERE))
        pic = picture(findwindow(p))
        assert pic.scale == scale, f"the window is {pic.w}x{pic.h}"
        title, board = golden("title.png"), golden("board.png")
        until(lambda: wrongpixels(pic, title), lambda wrong: not wrong, 5, "the title")
        until(lambda: wrongpixels(pic, board), pointerbox, 10, "the board, the arrow alone over it")
        xdotool("key", "q")
        status, out, err = finish(p, 20)
        assert (status, out) == (0, FAREWELL), f"errors: {err[-2000:]!r}"
        assert "tolvenix:" not in err


# The fonts from the folder the game is started in, or from nowhere: then
# the title's text is the built-in font's, although the system's Hershey
# fonts are on this machine (drive Z: under Wine), where a build that kept
# their Linux folder would find them.
@pytest.mark.parametrize("place", ["current", "none"])
def test_fontplaces(windowsbuild, fontdir, place):
    assert all(os.path.exists(os.path.join(fontdir, f)) for f in FONTS)
    with desktop(1024, 768), windows() as m:
        exe = unpack(m, windowsbuild)
        for f in FONTS:
            if place == "current":
                shutil.move(os.path.join(m.c(GAME), f), m.c(ELSEWHERE))
            else:
                os.remove(os.path.join(m.c(GAME), f))
        p = m.start(exe, cwd=m.c(ELSEWHERE))
        pic = picture(findwindow(p))
        titleshown(pic)
        wrong = wrongpixels(pic, golden("title.png"))
        if place == "current":
            assert not wrong, f"the title: {wrong!r} differ"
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
def test_failures(windowsbuild, driver, lines, console):
    with desktop(1024, 768), windows() as m:
        exe = unpack(m, windowsbuild)
        env = {"SDL_VIDEODRIVER": driver, "WINEDEBUG": "-all,+msgbox"}
        starter = () if console else ("start", "/wait")
        p = m.start(*starter, exe, cwd=m.c(ELSEWHERE), env=env)
        if not console:
            box = named("^Tolvenix$", p)
            xdotool("windowactivate", "--sync", box)
            xdotool("key", "Return")
        status, out, err = finish(p, 30)
        assert status == 1, f"output {out!r}, errors {err[-2000:]!r}"
        boxes = [line for line in err.splitlines() if "MSGBOX_OnInit" in line]
        if console:
            assert out.endswith(lines) and not boxes, f"output {out!r}, boxes {boxes}"
        else:
            why = lines.splitlines()[-1]
            assert out == "" and len(boxes) == 1 and why in boxes[0], f"output {out!r}, boxes {boxes}"


# Installed silently, the program and its files in Program Files, a
# Start-menu entry that starts it and the entry in the list of installed
# programs; uninstalled silently, none of them left. The installer's and
# the uninstaller's exit statuses tell nothing (the uninstaller runs from a
# copy of itself): the files and the registry tell.
def test_installer(windowsbuild):
    with desktop(1024, 768), windows() as m:
        folder, shortcut = m.c("C:\\Program Files\\Tolvenix"), m.c(SHORTCUT)
        with zipfile.ZipFile(built(windowsbuild, "Tolvenix-*-win64.zip")) as z:
            files = {name: z.read(name) for name in z.namelist()}

        m.run(built(windowsbuild, "Tolvenix-*-setup.exe"), "/S")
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
        pic = picture(window)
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
