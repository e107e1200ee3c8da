"""The real game binary's mouse under X: every count at a mouse's rates,
pointers that report positions, and the desktop pointer where the game's is
when the mouse is freed."""

import contextlib
import os
import subprocess
import time

import pytest

from board import boardup, firstbox as operandbox
from waiting import waitfor
from xdisplay import desktop, geometry, pointer, push, screenshot, xdotool, xenv


@pytest.fixture
def send(xmotion):
    """Motion through xmotion: it returns once the X server has it all."""
    def sent(*commands):
        subprocess.run([xmotion, *map(str, commands)], env=xenv(), check=True, timeout=120)
    return sent


def firstbox(pic):
    return operandbox(screenshot(), pic)


@pytest.fixture
def board(start):
    """board(env): the game on its board, the mouse captured; gives where its
    pixels are."""
    @contextlib.contextmanager
    def onboard(env=None):
        p = start(env)
        yield boardup(p)
        xdotool("key", "a")
        p.communicate(timeout=10)
        assert p.returncode == 0, f"exit status {p.returncode}"
    return onboard


def settles(pic, before, what):
    """Waits for the first operand to change from before and stop changing."""
    waitfor(lambda: firstbox(pic) != before, 10, what)
    last = None
    while (now := firstbox(pic)) != last:
        last = now
        time.sleep(0.3)
    return now


# Each way down, then as far back up in steps of 1 and 2 by turns: the first
# operand is back at 1 only if no count was lost.
@pytest.mark.parametrize("down,counts", [
    (["steps", 10000, 0, 1, 0], 10000),      # equal steps as fast as they go
    (["steps", 3000, 0, 1, 1000], 3000),     # one a millisecond
    (["stroke", 3000, 125], 3000),           # a stroke reported at 8 kHz
], ids=["fullspeed", "millisecond", "stroke"])
def test_counts(board, send, down, counts):
    with board() as pic:
        before = firstbox(pic)
        send(*down)
        settles(pic, before, f"{counts} counts down to show")
        send("back", counts)
        waitfor(lambda: firstbox(pic) == before, 10, f"the first operand back at 1 after {counts} down and up")


@pytest.mark.parametrize("place", [
    lambda send, x, y: send("place", 200, 384),           # through XTest, as a remote desktop does
    lambda send, x, y: send("place", x, y, "place", x, y),  # where the pointer already is
    lambda send, x, y: xdotool("mousemove", 200, 384),    # a warp, as xdotool does
], ids=["xtest", "samepoint", "warp"])
def test_placement(board, send, place):
    """The pointer placed while captured counts nothing: not the screen row
    it was placed on as motion. Motion after it counts as before."""
    with board() as pic:
        before = firstbox(pic)
        place(send, *pointer())
        time.sleep(0.5)
        assert firstbox(pic) == before, "placing the pointer changed the first operand"
        push(0, 1)
        settles(pic, before, "a count of motion after the placement to show")
        push(0, -1)
        waitfor(lambda: firstbox(pic) == before, 5, "one count back")


def lateenv(ms):
    """The game's environment on the test's X server with the thread that
    reads the motion run ms late, or None for none."""
    if not ms:
        return None
    env = dict(xenv(), LD_PRELOAD=os.environ["TOLVENIX_LATETHREADS"], TOLVENIX_LATE_MS=str(ms),
               TOLVENIX_LATE_THREAD="rawmotion")
    # A sanitized build wants its own runtime first among the libraries.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    return env


# Freed, the desktop pointer is on the window's point that shows the game's
# pointer: at 1x the point itself, at 2x the second of its two. The motion
# just before the middle click counts before the mouse is freed, also with
# the thread that reads the motion run late, as on a busy machine.
@pytest.mark.parametrize("screen,scale,late", [((1024, 768), 1, None), ((1920, 1080), 2, None), ((1024, 768), 1, 40)],
                         ids=["1x", "2x", "late"])
def test_freeing(board, screen, scale, late):
    with desktop(*screen), board(lateenv(late)) as pic:
        assert pic.scale == scale
        push(-100, 100)
        xdotool("click", 2)
        waitfor(lambda: not pic.captured(), 5, "the mouse freed")
        gx, gy = 220, 290  # the middle less 100 across, plus 100 mickeys down at 2 a pixel
        x, y, _, _ = geometry(pic.window)
        left, top = x + (pic.w - 640 * scale) // 2, y + (pic.h - 480 * scale) // 2
        assert pointer() == (left + gx * scale + scale // 2, top + gy * scale + scale // 2)
