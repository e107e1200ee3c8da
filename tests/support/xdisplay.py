"""The real X server the tests and benchmarks run in: an Xvfb of their own,
the environment that reaches it, xdotool, the game's window and its pixels,
and the mouse moved and clicked as a hand does it.

Run as a program, it starts an Xvfb on a free display, with a window
manager on it if --desktop is given, and runs a command with
TOLVENIX_TEST_DISPLAY naming it, then stops them:
    xdisplay.py [--desktop] COMMAND [ARGUMENT...]"""

import contextlib
import ctypes
import functools
import os
import select
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import time

import commands

TIMEOUT = 10  # seconds for the X server, a window manager or a tool to answer
GAMEW, GAMEH = 640, 480


def display():
    name = os.environ.get("TOLVENIX_TEST_DISPLAY")
    if not name:
        raise SystemExit("TOLVENIX_TEST_DISPLAY is not set: these tests need an X server (scripts/test starts one)")
    return name


def xenv():
    """The environment of a program on the test's X server, and on no other
    display: SDL then takes X."""
    env = dict(os.environ)
    env["DISPLAY"] = display()
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_VIDEODRIVER", None)
    return env


def noxenv():
    """The environment of a program without any display."""
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


def xdotool(*args, timeout=TIMEOUT):
    result = subprocess.run(["xdotool", *map(str, args)], env=xenv(), capture_output=True, text=True,
                            timeout=timeout)
    if result.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
    return result.stdout


def shellvalues(text):
    return dict(line.split("=", 1) for line in text.split())


# An X server of its own: Xvfb on the first free display, which it names
# when it takes connections. It keeps its state when its last client
# leaves: one that starts afresh then puts its pointer back in the middle,
# and can cut a client connecting at that moment mid-setup.

@contextlib.contextmanager
def xserver(width=1920, height=1080):
    """An Xvfb of the given size for the time of a with block; gives its
    process and its display's name."""
    readfd, writefd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writefd), "-screen", "0", f"{width}x{height}x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(writefd,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(writefd)
    try:
        try:
            number = b""
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([readfd], [], [], TIMEOUT)
                if not ready:
                    raise AssertionError("the X server did not start")
                chunk = os.read(readfd, 16)
                if not chunk:
                    raise AssertionError("the X server ended as it started")
                number += chunk
        finally:
            os.close(readfd)
        yield xvfb, ":" + number.decode().strip()
    finally:
        os.kill(xvfb.pid, signal.SIGCONT)  # in case a test stopped it
        xvfb.terminate()
        try:
            xvfb.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            # Seen once in 840 starts and ends beside thirteen others:
            # the server was still there ten seconds after SIGTERM.
            xvfb.kill()
            xvfb.wait(TIMEOUT)


@contextlib.contextmanager
def desktop(width, height, wm=True):
    """A desktop of its own for the time of a with block: an X server of the
    given size, with a window manager on it unless wm is false, which
    TOLVENIX_TEST_DISPLAY names meanwhile. Gives the X server's process."""
    with xserver(width, height) as (xvfb, name):
        shared = os.environ.get("TOLVENIX_TEST_DISPLAY")
        os.environ["TOLVENIX_TEST_DISPLAY"] = name
        manager = None
        try:
            if wm:
                # openbox takes the screen long before its event loop runs,
                # and a window mapped in between can have its request read
                # into openbox's own queue, to wait there until some later
                # event wakes the loop. The desktop is ready once openbox
                # runs its startup command, just before the loop.
                with tempfile.TemporaryDirectory() as folder:
                    running = os.path.join(folder, "running")
                    started = ["openbox", "--sm-disable", "--startup", f"touch {shlex.quote(running)}"]
                    manager = subprocess.Popen(started, env=xenv(), stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
                    deadline = time.monotonic() + TIMEOUT
                    while not os.path.exists(running):
                        if manager.poll() is not None:
                            raise AssertionError("the window manager ended")
                        if time.monotonic() > deadline:
                            raise AssertionError("the window manager did not start")
                        time.sleep(0.05)
            yield xvfb
        finally:
            if manager:
                manager.terminate()
                manager.wait(TIMEOUT)
            if shared is None:
                del os.environ["TOLVENIX_TEST_DISPLAY"]
            else:
                os.environ["TOLVENIX_TEST_DISPLAY"] = shared


# Windows.

def findwindow(p, timeout=30.0):
    """The id of the window that the process p (a Popen) shows, once it is
    mapped. The time allowed is generous: on a machine busy with builds a
    window can take seconds to appear. A process that ends first fails at
    once, with what it printed; one whose window does not appear in time is
    ended, and what it printed and the windows it had go with the failure."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if p.poll() is not None:
            out, err = p.communicate()
            raise AssertionError(f"the program ended before its window appeared: exit status {p.returncode}, "
                                 f"output {out!r}, errors {(err or '')[-2000:]!r}")
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.pid), "--name", "^Tolvenix( |$)"],
                           env=xenv(), capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            return int(ids[0])
        time.sleep(0.05)
    windows = subprocess.run(["xdotool", "search", "--pid", str(p.pid)], env=xenv(), capture_output=True,
                             text=True, timeout=TIMEOUT).stdout.split()
    p.kill()
    out, err = p.communicate(timeout=TIMEOUT)
    raise AssertionError(f"the Tolvenix window did not appear in {timeout:.0f} s; the program's windows, mapped "
                         f"or not: {windows}, output {out!r}, errors {(err or '')[-2000:]!r}")


def geometry(window):
    """The window's own area on the screen, inside any frame a window manager
    puts round it: x, y, width, height."""
    info = subprocess.run(["xwininfo", "-id", str(window)], env=xenv(), capture_output=True, text=True,
                          timeout=TIMEOUT)
    assert info.returncode == 0, f"xwininfo -id {window}: {info.stderr.strip()}"
    field = {k.strip(): v.strip() for k, _, v in (line.partition(":") for line in info.stdout.splitlines())}
    return (int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"]), int(field["Width"]),
            int(field["Height"]))


def pointer():
    """Where the X pointer is on the screen."""
    loc = shellvalues(xdotool("getmouselocation", "--shell"))
    return int(loc["X"]), int(loc["Y"])


def pointat(x, y):
    """Puts the X pointer at screen point (x, y), and waits until it is
    there. The server keeps the pointer where the last case left it, and
    xdotool's wait never ends for a pointer that is there already."""
    if pointer() != (x, y):
        xdotool("mousemove", "--sync", x, y)


class picture:
    """The window's place on the screen and where the game's pixels are in it."""

    def __init__(self, win):
        self.x, self.y, self.w, self.h = geometry(win)
        self.scale = max(1, min(self.w // GAMEW, self.h // GAMEH))
        self.left = self.x + (self.w - GAMEW * self.scale) // 2
        self.top = self.y + (self.h - GAMEH * self.scale) // 2

    def screenpoint(self, gx, gy):
        """The screen point at the middle of game pixel (gx, gy)."""
        return self.left + gx * self.scale + self.scale // 2, self.top + gy * self.scale + self.scale // 2


class screenshot:
    """The whole X screen, or with a window's id the window alone, its own
    pixels at their places in it, read with xwd."""

    def __init__(self, window=None):
        which = ["-root"] if window is None else ["-id", str(window)]
        data = subprocess.run(["xwd", "-silent", *which], env=xenv(), check=True, capture_output=True,
                              timeout=TIMEOUT).stdout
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


# Xlib and xdotool's library, for what must be quicker than a tool or that
# no tool does.

@functools.cache
def xlib():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetImage.restype = ctypes.c_void_p
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XGetPixel.restype = ctypes.c_ulong
    x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    return x


def connect():
    """A connection of the test's own to its X server."""
    dpy = xlib().XOpenDisplay(display().encode())
    if not dpy:
        raise AssertionError("could not open the X display")
    return dpy


@contextlib.contextmanager
def connection():
    dpy = connect()
    try:
        yield dpy
    finally:
        xlib().XCloseDisplay(dpy)


def closewindow(window):
    """Asks the window to close, as a window manager's close button does."""
    class message(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class event(ctypes.Union):
        _fields_ = [("message", message), ("pad", ctypes.c_long * 24)]

    x11 = xlib()
    with connection() as dpy:
        e = event()
        e.message.type = 33  # ClientMessage
        e.message.window = int(window)
        e.message.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        e.message.format = 32
        e.message.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        e.message.data[1] = 0  # CurrentTime
        x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(e))
        x11.XFlush(dpy)


class rootpixels:
    """Single pixels of the X screen, read through Xlib: fast enough to poll
    every millisecond, where a whole screenshot takes tens of them."""

    def __init__(self):
        self.x = xlib()
        self.d = connect()
        self.root = self.x.XDefaultRootWindow(self.d)
        self.w, self.h = self.x.XDisplayWidth(self.d, 0), self.x.XDisplayHeight(self.d, 0)

    def at(self, x, y):
        img = self.x.XGetImage(self.d, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)
        p = self.x.XGetPixel(img, 0, 0) & 0xFFFFFF
        self.x.XFree(img)
        return p


class xdo:
    """xdotool's library on the test's X server: input sent as soon as asked,
    without a process started for each."""

    def __init__(self):
        self.lib = ctypes.CDLL("libxdo.so.3")
        self.lib.xdo_new.restype = ctypes.c_void_p
        self.lib.xdo_new.argtypes = [ctypes.c_char_p]
        self.lib.xdo_move_mouse_relative.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.lib.xdo_mouse_down.argtypes = self.lib.xdo_mouse_up.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                                              ctypes.c_int]
        self.handle = self.lib.xdo_new(display().encode())
        if not self.handle:
            raise AssertionError("xdo_new failed")

    def move(self, dx, dy):
        self.lib.xdo_move_mouse_relative(self.handle, dx, dy)

    def down(self, button):
        self.lib.xdo_mouse_down(self.handle, 0, button)

    def up(self, button):
        self.lib.xdo_mouse_up(self.handle, 0, button)


# The mouse as a hand moves it. Once the board is up the game holds it.

def push(dx, dy, times=1):
    """The mouse moved as a hand moves it: relative motion, which reaches a
    captured window as XInput2's raw motion."""
    for _ in range(times):
        xdotool("mousemove_relative", "--", dx, dy)


def free():
    """A middle click frees the captured mouse: the desktop pointer then
    places the game's."""
    xdotool("click", 2)
    time.sleep(0.1)


def click(pic, gx, gy, button):
    """A click at game pixel (gx, gy): the mouse freed and the desktop
    pointer put there; the click captures it again and acts where it lands.
    Held as a hand holds it: the game samples the button, so a press and
    release that both fall between two samples would go unseen."""
    free()
    xdotool("mousemove", *pic.screenpoint(gx, gy))
    time.sleep(0.1)
    xdotool("mousedown", button)
    time.sleep(0.1)
    xdotool("mouseup", button)
    time.sleep(0.3)


def main(command):
    wm = command[:1] == ["--desktop"]
    command = command[wm:]
    if not command:
        sys.exit(f"usage: {sys.argv[0]} [--desktop] COMMAND [ARGUMENT...]")
    with desktop(1920, 1080, wm):
        return commands.run(command, dict(os.environ))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
