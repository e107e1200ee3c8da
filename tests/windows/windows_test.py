"""The Windows build under Wine, each case on a desktop and a Wine prefix of
its own: the zip unpacked into a folder of drive C: and the game started
from another folder, its pictures those of the golden files and a key
ending it with the farewell; its fonts beside the program; why it cannot
start on the console it has, or in a message box where it has none; and the
installer putting it in place, its uninstaller taking all of it away; on
the board, the captured mouse's every count, the middle click that frees it
and the click that takes it back, and the beep on a sound server."""

import contextlib
import glob
import os
import shutil
import subprocess
import time
import zipfile

import pytest

from board import boardup, firstbox, yellowcell, yellowcells
from ega import DARKGRAY
from pngread import readpng
from soundserver import recording, soundserver, tones
from tolvenix import FAREWELL, NOVIDEO, finish
from waiting import until, waitfor
from wine import windows
from xdisplay import (GAMEH, GAMEW, closewindow, desktop, findwindow, geometry, picture, pointer, push, screenshot,
                      xdotool, xenv)

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game")
GAME = "C:\\games\\tolvenix"
ELSEWHERE = "C:\\elsewhere"
FONTS = ("rowmant.jhf", "futural.jhf")
POINTER = 16  # the arrow's box, in game pixels
NOMOUSE = "I'm sorry, the Tolvenix game needs a mouse.\n"
SHORTCUT = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tolvenix.lnk"
HOLD = 0.2  # seconds a hand holds a click: the game samples the button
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


@contextlib.contextmanager
def onboard(windowsbuild, env=None):
    """The game under Wine on its board, the mouse captured, for the time of
    a with block: gives its window's picture, with the window's id and
    whether the game holds the mouse. A key ends it after, as it should."""
    with desktop(1024, 768), windows() as m:
        p = m.start(unpack(m, windowsbuild), cwd=m.c(ELSEWHERE), env=env)
        yield boardup(p)
        xdotool("key", "q")
        status, out, err = finish(p, 20)
        assert (status, out) == (0, FAREWELL), f"errors: {err[-2000:]!r}"


class box(list):
    """The first operand's box, told by its lit pixels."""

    def __repr__(self):
        return f"the first operand's box with {sum(1 for c in self if c)} lit pixels"


def first(pic):
    """The first operand's box as the window shows it."""
    return box(firstbox(screenshot(), pic))


def steady(pic, before=None):
    """The first operand once it has changed from before (if given) and
    stopped changing."""
    if before is not None:
        waitfor(lambda: first(pic) != before, 20, "the first operand to change")
    last = None
    while (now := first(pic)) != last:
        last = now
        time.sleep(0.5)
    return now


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


# Counts down, as fast as they go and one a millisecond, then as many up in
# steps of 1 and 2 by turns: the first operand is back at 1 only if Wine's
# raw input and the game lost or added none. (A scale alike both ways would
# bring it back too: the freeing case's pointer place tells the scale.)
@pytest.mark.parametrize("down", [["steps", 10000, 0, 1, 0], ["steps", 3000, 0, 1, 1000]],
                         ids=["fullspeed", "millisecond"])
def test_motion(windowsbuild, xmotion, down):
    def send(*commands):
        subprocess.run([xmotion, *map(str, commands)], env=xenv(), check=True, timeout=120)
    with onboard(windowsbuild) as pic:
        before = steady(pic)
        send(*down)
        steady(pic, before)
        send("back", down[1])
        until(lambda: first(pic), lambda box: box == before, 20, f"the first operand back at 1 after {down[1]} "
              "counts down and up")
        assert steady(pic) == before, "the first operand moved on from 1"


# The middle click frees the mouse: the plain title, the desktop pointer let
# go where the game's pointer is, 100 counts in one report having moved it
# by as many mickeys (the prefix keeps Windows' pointer acceleration, which
# raw input is spared), and free to leave the window. A left click
# on the operation column takes the mouse back and counts: the next cell's
# label is lit.
def test_freeing(windowsbuild):
    with onboard(windowsbuild) as pic:
        push(-100, 100)
        xdotool("click", 2)
        waitfor(lambda: xdotool("getwindowname", pic.window).strip() == "Tolvenix", 10, "the plain title")
        # The middle less 100 across, plus 100 mickeys down at 2 a pixel.
        assert pointer() == pic.screenpoint(220, 290)
        x, y, w, h = geometry(pic.window)
        xdotool("mousemove", x + w + 20, y + h // 2)
        assert pointer() == (x + w + 20, y + h // 2), "the pointer is held in the window"
        assert yellowcell(screenshot(), pic) == 1
        xdotool("mousemove", *pic.screenpoint(40, 240))
        # Held until the game has taken the press, as a hand holds it.
        xdotool("mousedown", 1)
        waitfor(pic.captured, 10, "the capture again")
        time.sleep(HOLD)
        xdotool("mouseup", 1)
        waitfor(lambda: yellowcells(screenshot(), pic) == [2], 10, "the second cell lit")


# A click on the operand side (the game's pointer starts at the middle, on
# it) beeps: on a sound server of its own, through Wine's PulseAudio driver,
# one tone at the game's pitch.
def test_beep(windowsbuild):
    server = soundserver()
    try:
        rec = recording(server)
        try:
            with onboard(windowsbuild, {"PULSE_SERVER": server.env()["PULSE_SERVER"]}):
                xdotool("mousedown", 1)
                time.sleep(HOLD)
                xdotool("mouseup", 1)
                waitfor(server.streams, 20, "the beep's stream")
                waitfor(lambda: not server.streams(), 20, "the stream to close after the beep")
        finally:
            samples, _ = rec.stop()
    finally:
        server.stop()
    heard = tones(samples, server.rate)
    print("tones heard (Hz, ms)", [(round(hz), round((b - a) * 1000 / server.rate)) for a, b, hz, _ in heard])
    assert len(heard) == 1, f"the server played {len(heard)} tones, not one"
    _, _, hz, _ = heard[0]
    assert abs(hz - 8000) < 40, f"the tone is at {hz:.0f} Hz"
