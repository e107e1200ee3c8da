"""Figures for the real game under X: time from start to the first title
frame, CPU while idle on the board, peak resident memory.
Usage: gamebench.py TOLVENIX"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from xdisplay import findwindow, picture, screenshot, waitfor, xdotool, xenv  # noqa: E402

DARKGRAY, BLACK = 0x555555, 0x000000
IDLE_SECONDS = 10.0


def cputicks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def peakrss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main(game):
    started = time.monotonic()
    p = subprocess.Popen([game], cwd=tempfile.mkdtemp(), env=xenv(), stdout=subprocess.PIPE, text=True)
    try:
        win = findwindow(p.pid)
        pic = picture(win)
        waitfor(lambda: screenshot().game(pic, 5, 5) == DARKGRAY, 5.0, "the title")
        firstframe = time.monotonic() - started

        waitfor(lambda: screenshot().game(pic, 5, 5) == BLACK, 10.0, "the board")
        xdotool("mousemove", *pic.screenpoint(400, 240))
        time.sleep(1.0)
        hz = os.sysconf("SC_CLK_TCK")
        t0, c0 = time.monotonic(), cputicks(p.pid)
        time.sleep(IDLE_SECONDS)
        t1, c1 = time.monotonic(), cputicks(p.pid)
        idle = 100.0 * (c1 - c0) / hz / (t1 - t0)
        peak = peakrss_kb(p.pid)

        xdotool("key", "a")
        p.wait(timeout=5)
    finally:
        if p.poll() is None:
            p.kill()
    print(f"start to first title frame: {firstframe * 1000:.0f} ms (goal at most 100 ms; "
          f"read by polling the screen, so it includes up to one screenshot's time)")
    print(f"CPU idle on the board over {IDLE_SECONDS:.0f} s: {idle:.2f}% of one core (goal at most 1%)")
    print(f"peak resident memory: {peak / 1024:.1f} MB (goal at most 40 MB)")


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]))
