"""Figures for the real game under X: time from start to the first title
frame; CPU in the title's pause and at rest on the board, before and after
a beep, without a sound server and with one of its own (the server's CPU
counted with the game's); the beeps as the server played them, from its
null sink's monitor; peak resident memory.
Usage: gamebench.py TOLVENIX, with tests/support and bench on PYTHONPATH as
ctest has them."""

import os
import statistics
import subprocess
import sys
import tempfile
import time

from ega import BLACK, DARKGRAY
from procstat import status
from soundbench import TITLE_FROM, TITLE_TO, cpu, eachserver, report, restandbeeps, silentenv
from waiting import waitfor
from xdisplay import findwindow, picture, rootpixels, screenshot, xdotool, xenv


def titletime(game):
    """Milliseconds from the start to the first title frame on the screen.
    The window opens centred, so at any whole scale s the title's ground
    shows at game pixel (320, 100), s * 140 points above the screen's centre."""
    pixels = rootpixels()
    cx, cy = pixels.w // 2, pixels.h // 2
    spots = [(cx, cy - s * 140) for s in (1, 2, 3, 4) if cy - s * 140 >= 0]
    before = {spot: pixels.at(*spot) for spot in spots}
    started = time.monotonic()
    p = subprocess.Popen([game], cwd=tempfile.mkdtemp(), env=xenv(), stdout=subprocess.PIPE, text=True)
    while time.monotonic() - started < 5.0:
        if any(pixels.at(*spot) == DARKGRAY != before[spot] for spot in spots):
            return p, time.monotonic() - started
        time.sleep(0.0005)
    return p, None


STARTS = 7


def session(game, server):
    """One game from start to end, with or without a sound server: the
    title's CPU, the figures at rest on the board and of the beeps, the peak
    memory."""
    env = server.env(xenv()) if server else silentenv(xenv())
    started = time.monotonic()
    p = subprocess.Popen([game], cwd=tempfile.mkdtemp(), env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True)
    try:
        pic = picture(findwindow(p))
        time.sleep(max(0.0, started + TITLE_FROM - time.monotonic()))
        title = cpu(p, server, TITLE_TO - TITLE_FROM)
        waitfor(lambda: screenshot().game(pic, 5, 5) == BLACK, 10.0, "the board")
        time.sleep(1.0)
        # The pointer starts at the centre, on the operand side: each click
        # there beeps.
        rest = restandbeeps(p, server)
        peak = status(p.pid, "VmHWM")
        xdotool("key", "a")
        p.wait(timeout=5)
    finally:
        if p.poll() is None:
            p.kill()
    return (title, *rest), peak


def main(game):
    # Several starts, each ended once its title shows, since one start alone
    # may find the libraries still on disk or the machine busy.
    starts = []
    for n in range(STARTS):
        p, firstframe = titletime(game)
        p.kill()
        p.wait()
        if firstframe is None:
            raise AssertionError("no title frame within five seconds")
        starts.append(firstframe * 1000)
    print(f"start to first title frame: median {statistics.median(starts):.0f} ms, fastest {min(starts):.0f} ms, "
          f"slowest {max(starts):.0f} ms over {STARTS} starts (goal at most 100 ms)")

    def measure(name, server):
        figures, peak = session(game, server)
        report(name, *figures, "on the board")
        if not server:
            print(f"  peak resident memory: {peak / 1024:.1f} MB (goal at most 40 MB)")

    eachserver(measure)


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]))
