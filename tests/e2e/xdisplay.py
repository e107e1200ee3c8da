"""The real X server the end-to-end tests run in: finding the game's window,
reading its pixels and moving the real pointer with xdotool."""

import os
import struct
import subprocess
import time

GAMEW, GAMEH = 640, 480


def display():
    name = os.environ.get("TOLVENIX_TEST_DISPLAY")
    if not name:
        raise SystemExit("TOLVENIX_TEST_DISPLAY is not set: scripts/test starts an Xvfb for these tests")
    return name


def xenv():
    env = dict(os.environ)
    env["DISPLAY"] = display()
    env.pop("WAYLAND_DISPLAY", None)
    return env


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], env=xenv(), check=True,
                          capture_output=True, text=True).stdout


def findwindow(p, timeout=30.0):
    """The id of the window that the game process p (a Popen) shows, once it
    is mapped. The time allowed is generous: on a machine busy with builds a
    window can take seconds to appear. A game that ends first fails at once,
    with what it printed."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if p.poll() is not None:
            out, err = p.communicate()
            raise AssertionError(f"the game ended before its window appeared: exit status {p.returncode}, "
                                 f"output {out!r}, errors {(err or '')[-2000:]!r}")
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.pid), "--name", "^Tolvenix( |$)"],
                           env=xenv(), capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            return int(ids[0])
        time.sleep(0.05)
    raise AssertionError("the Tolvenix window did not appear")


class picture:
    """The window's place on the screen and where the game's pixels are in it."""

    def __init__(self, win):
        out = xdotool("getwindowgeometry", "--shell", win)
        g = dict(line.split("=", 1) for line in out.split())
        self.x, self.y = int(g["X"]), int(g["Y"])
        self.w, self.h = int(g["WIDTH"]), int(g["HEIGHT"])
        self.scale = max(1, min(self.w // GAMEW, self.h // GAMEH))
        self.left = self.x + (self.w - GAMEW * self.scale) // 2
        self.top = self.y + (self.h - GAMEH * self.scale) // 2

    def screenpoint(self, gx, gy):
        """The screen point at the middle of game pixel (gx, gy)."""
        return self.left + gx * self.scale + self.scale // 2, self.top + gy * self.scale + self.scale // 2


class screenshot:
    """The whole X screen, read with xwd."""

    def __init__(self):
        data = subprocess.run(["xwd", "-root", "-silent"], env=xenv(), check=True, capture_output=True).stdout
        fields = struct.unpack(">25I", data[:100])
        headersize, fmt, depth, self.w, self.h = fields[0], fields[2], fields[3], fields[4], fields[5]
        byteorder, bpp, self.stride, ncolours = fields[7], fields[11], fields[12], fields[19]
        if fmt != 2 or bpp not in (24, 32):
            raise AssertionError(f"unexpected xwd picture: format {fmt}, depth {depth}, {bpp} bits a pixel")
        self.order = "little" if byteorder == 0 else "big"
        self.bytes = bpp // 8
        self.pixels = data[headersize + 12 * ncolours:]

    def at(self, x, y):
        i = y * self.stride + self.bytes * x
        return int.from_bytes(self.pixels[i:i + self.bytes], self.order) & 0xFFFFFF

    def game(self, pic, gx, gy):
        """The colour the window shows for game pixel (gx, gy)."""
        return self.at(*pic.screenpoint(gx, gy))

    def region(self, pic, left, top, right, bottom):
        """The colours of a block of game pixels, row after row."""
        return [self.game(pic, x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)]


def waitfor(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")
