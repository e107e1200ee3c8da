#!/usr/bin/env python3
"""The SDL host in a real X server, driven by xdotool.

Usage: sdlhost_test.py PROBE CASE, with the X server's name in the
environment variable TOLVENIX_TEST_DISPLAY. PROBE is the hostprobe program;
CASE is one of the functions named in CASES below.
"""

import ctypes
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import time

TIMEOUT = 10  # seconds for any one answer


def fail(message):
    sys.exit("FAIL: " + message)


def check(condition, message):
    if not condition:
        fail(message)


def display():
    name = os.environ.get("TOLVENIX_TEST_DISPLAY")
    if not name:
        fail("TOLVENIX_TEST_DISPLAY is not set: this test needs an X server")
    return name


def xenv():
    env = dict(os.environ)
    env["DISPLAY"] = display()
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_VIDEODRIVER", None)
    env["SDL_AUDIODRIVER"] = "none"  # no device: silence
    return env


def xdo(*args):
    result = subprocess.run(["xdotool", *map(str, args)], env=xenv(), capture_output=True, text=True,
                            timeout=TIMEOUT)
    check(result.returncode == 0, f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
    return result.stdout


def shellvalues(text):
    return dict(line.split("=", 1) for line in text.split())


# The probe: a running hostprobe, its window and what it last said.

def start(probepath, env):
    proc = subprocess.Popen([probepath], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, bufsize=0)
    p = {"proc": proc, "unread": b"", "window": None}
    p["first"] = readline(p)
    return p


def readline(p):
    while b"\n" not in p["unread"]:
        ready, _, _ = select.select([p["proc"].stdout], [], [], TIMEOUT)
        check(ready, "the probe did not answer in time")
        chunk = os.read(p["proc"].stdout.fileno(), 4096)
        check(chunk, f"the probe ended (status {p['proc'].poll()})")
        p["unread"] += chunk
    line, _, p["unread"] = p["unread"].partition(b"\n")
    return line.decode().strip()


def openwindow(probepath, env=None):
    p = start(probepath, env or xenv())
    check(p["first"] == "ready", f"the probe said {p['first']!r}, not ready")
    p["window"] = xdo("search", "--sync", "--name", "^Tolvenix$").split()[0]
    return p


def ask(p, line):
    p["proc"].stdin.write((line + "\n").encode())
    return readline(p)


def finish(p):
    p["proc"].stdin.close()
    p["proc"].wait(TIMEOUT)


def geometry(p):
    g = shellvalues(xdo("getwindowgeometry", "--shell", p["window"]))
    return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


def state(p):
    x, y, buttons, mx, my, key = map(int, ask(p, "state").split())
    return {"pos": (x, y), "buttons": buttons, "mickeys": (mx, my), "key": key}


def until(p, wanted, what):
    """Asks for the state until wanted(state) holds; returns the last state,
    with the mickeys of all the states read on the way."""
    total = [0, 0]
    deadline = time.monotonic() + TIMEOUT
    while True:
        s = state(p)
        total[0] += s["mickeys"][0]
        total[1] += s["mickeys"][1]
        if wanted(s):
            s["mickeys"] = tuple(total)
            return s
        if time.monotonic() > deadline:
            fail(f"waiting for {what}, the state stayed {s}")
        time.sleep(0.01)


def moveto(p, x, y):
    xdo("mousemove", "--window", p["window"], "--sync", x, y)


def pointerat(p, x, y):
    moveto(p, x, y)
    return until(p, lambda s: True, "any state")


def resize(p, w, h):
    xdo("windowsize", "--sync", p["window"], w, h)


# A screenshot of the window, as xwd gives it: a 32-bit ZPixmap.

def screenshot(p):
    data = subprocess.run(["xwd", "-silent", "-id", p["window"]], env=xenv(), capture_output=True,
                          timeout=TIMEOUT, check=True).stdout
    header = struct.unpack(">25I", data[:100])
    size, width, height, order, bpp, stride, ncolours = (header[0], header[4], header[5], header[7],
                                                        header[11], header[12], header[19])
    check(bpp == 32, f"xwd gave {bpp} bits a pixel")
    pixels = data[size + 12 * ncolours:]
    endian = "<" if order == 0 else ">"

    def pixel(x, y):
        return struct.unpack_from(endian + "I", pixels, y * stride + x * 4)[0] & 0xFFFFFF

    return width, height, pixel


def shows(p, expected, what):
    """Waits until the window shows the expected colours at the given window
    pixels. The probe presents a frame only in a host call, so each look is
    preceded by a call a refresh later."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        time.sleep(0.05)
        state(p)
        _, _, pixel = screenshot(p)
        seen = {xy: pixel(*xy) for xy in expected}
        if seen == expected:
            return
        if time.monotonic() > deadline:
            fail(f"{what}: wanted {expected}, saw {seen}")


def closewindow(window):
    """Asks the window to close, as a window manager's close button does."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class message(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class event(ctypes.Union):
        _fields_ = [("message", message), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(display().encode())
    check(dpy, "could not open the X display")
    e = event()
    e.message.type = 33  # ClientMessage
    e.message.window = int(window)
    e.message.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    e.message.format = 32
    e.message.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    e.message.data[1] = 0  # CurrentTime
    x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(e))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def desktop(width, height):
    """A desktop of its own: an X server of the given size with a window
    manager on it, which this test's X calls then go to. Returns the two
    processes."""
    readfd, writefd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writefd), "-screen", "0", f"{width}x{height}x24",
                             "-nolisten", "tcp"], pass_fds=(writefd,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(writefd)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([readfd], [], [], TIMEOUT)
        check(ready, "the desktop's X server did not start")
        chunk = os.read(readfd, 16)
        check(chunk, "the desktop's X server ended")
        number += chunk
    os.close(readfd)
    os.environ["TOLVENIX_TEST_DISPLAY"] = ":" + number.decode().strip()
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=xenv(), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + TIMEOUT
    while b"_NET_SUPPORTING_WM_CHECK(WINDOW)" not in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=xenv(), capture_output=True).stdout:
        check(wm.poll() is None, "the window manager ended")
        check(time.monotonic() < deadline, "the window manager did not take the screen")
        time.sleep(0.05)
    return xvfb, wm


# The cases.

def scale2(probe):
    """On a 1920x1080 desktop the window opens at 2x; window pixels map to
    game pixels by halves."""
    p = openwindow(probe)
    x, y, w, h = geometry(p)
    check((w, h) == (1280, 960), f"the window is {w}x{h}, not 1280x960")
    for (wx, wy), want in [((0, 0), (0, 0)), ((201, 101), (100, 50)), ((1279, 959), (639, 479)),
                           ((641, 481), (320, 240)), ((3, 1), (1, 0))]:
        moveto(p, wx, wy)
        until(p, lambda s: s["pos"] == want, f"the pointer at {want} for window point {(wx, wy)}")
    moveto(p, 200, 100)
    until(p, lambda s: s["pos"] == (100, 50), "the pointer at (100, 50)")
    # Off the window, the last position stays.
    outside = (x - 5, y + 10) if x >= 5 else (x + w + 5, y + 10)
    xdo("mousemove", "--sync", *outside)
    xdo("getmouselocation")
    for _ in range(3):
        s = state(p)
        check(s["pos"] == (100, 50), f"off the window the pointer went to {s['pos']}")
    finish(p)


def scale1(probe):
    """At 1x the mapping is one to one; a larger window letterboxes the
    picture, and the letterbox clamps."""
    p = openwindow(probe)
    resize(p, 640, 480)
    for (wx, wy), want in [((10, 20), (10, 20)), ((639, 479), (639, 479)), ((320, 240), (320, 240))]:
        moveto(p, wx, wy)
        until(p, lambda s: s["pos"] == want, f"the pointer at {want} for window point {(wx, wy)}")
    resize(p, 800, 600)
    for (wx, wy), want in [((80, 60), (0, 0)), ((85, 70), (5, 10)), ((10, 10), (0, 0)),
                           ((799, 599), (639, 479)), ((500, 590), (420, 479))]:
        moveto(p, wx, wy)
        until(p, lambda s: s["pos"] == want, f"the pointer at {want} for window point {(wx, wy)}")
    finish(p)


def buttons(probe):
    """Left and right, each on its own bit; the middle is not reported."""
    p = openwindow(probe)
    moveto(p, 200, 100)
    until(p, lambda s: s["pos"] == (100, 50), "the pointer at (100, 50)")
    for action, button, want in [("mousedown", 1, 1), ("mousedown", 3, 3), ("mouseup", 1, 2), ("mouseup", 3, 0)]:
        xdo(action, button)
        until(p, lambda s: s["buttons"] == want, f"buttons {want} after {action} {button}")
    check(ask(p, "press 0") == "0 1 100 50", "one left press at (100, 50)")
    check(ask(p, "press 0") == "0 0 100 50", "the left press count cleared on asking")
    check(ask(p, "press 1") == "0 1 100 50", "one right press at (100, 50)")
    xdo("mousedown", 2)
    xdo("mousedown", 1)
    until(p, lambda s: s["buttons"] == 1, "the left button alone after middle and left")
    check(ask(p, "press 1").split()[1] == "0", "the middle button counted as the right")
    xdo("mouseup", 2)
    xdo("mouseup", 1)
    until(p, lambda s: s["buttons"] == 0, "no button")
    finish(p)


def mickeys(probe):
    """The reset centres the host pointer without counting it; then two
    mickeys per game pixel down, negative up, and half-pixel motion at 2x
    adds up instead of being lost."""
    p = openwindow(probe)
    x, y, w, h = geometry(p)
    moveto(p, 100, 100)
    check(ask(p, "reset") == "-1 2", "the reset reports a mouse with two buttons")
    loc = shellvalues(xdo("getmouselocation", "--shell"))
    check((int(loc["X"]), int(loc["Y"])) == (x + w // 2, y + h // 2),
          f"the host pointer is at {loc['X']},{loc['Y']}, not the window's centre")
    s = until(p, lambda s: True, "any state")
    for _ in range(3):
        s2 = state(p)
        s["mickeys"] = (s["mickeys"][0] + s2["mickeys"][0], s["mickeys"][1] + s2["mickeys"][1])
    check(s["pos"] == (320, 240) and s["mickeys"] == (0, 0), f"after the reset the state is {s}")
    moveto(p, 640, 490)
    s = until(p, lambda s: s["pos"] == (320, 245), "the pointer 5 pixels down")
    check(s["mickeys"] == (0, 10), f"5 pixels down gave {s['mickeys']} mickeys")
    moveto(p, 640, 470)
    s = until(p, lambda s: s["pos"] == (320, 235), "the pointer 10 pixels up")
    check(s["mickeys"] == (0, -20), f"10 pixels up gave {s['mickeys']} mickeys")
    total = [0, 0]
    for wx, wy in [(641, 470), (642, 471), (643, 472), (644, 473)]:
        s = pointerat(p, wx, wy)
        total = [total[0] + s["mickeys"][0], total[1] + s["mickeys"][1]]
    s = until(p, lambda s: s["pos"] == (322, 236), "the pointer at (322, 236)")
    total = [total[0] + s["mickeys"][0], total[1] + s["mickeys"][1]]
    check(total == [2, 3], f"four half-pixel moves across and three down gave {total} mickeys")
    finish(p)


def keys(probe):
    """Keys go into the buffer; lone modifiers and Alt+Enter do not."""
    p = openwindow(probe)
    xdo("windowfocus", "--sync", p["window"])
    for key, code in [("a", 97), ("Return", 13), ("Escape", 27), ("F1", 256 + 58)]:
        xdo("key", key)
        check(ask(p, "key") == str(code), f"{key} did not give {code}")
    for lone in ["shift", "ctrl", "alt", "super", "Caps_Lock", "Num_Lock", "alt+Return"]:
        # A key after it shows whether it put anything in the buffer first.
        xdo("key", lone, "b")
        got = ask(p, "key")
        check(got == "98", f"{lone} put {got} in the buffer")
        check(state(p)["key"] == 0, f"{lone} put a key in the buffer")
        if lone == "Caps_Lock" or lone == "Num_Lock":
            xdo("key", lone)
    finish(p)


def close(probe):
    """Closing the window types a key and lets go of the buttons."""
    p = openwindow(probe)
    moveto(p, 200, 100)
    xdo("mousedown", 1)
    until(p, lambda s: s["buttons"] == 1, "the left button held")
    closewindow(p["window"])
    s = until(p, lambda s: s["key"] == 1, "a key after closing the window")
    check(s["buttons"] == 0, "the button is still held after closing the window")
    check(ask(p, "key") == "27", "closing the window typed Esc")
    xdo("mouseup", 1)
    finish(p)


def signals(probe):
    """SIGTERM and SIGINT do as closing the window does, and still type a
    key once the display is closed, while the key read waits."""
    for sig in [signal.SIGTERM, signal.SIGINT]:
        p = openwindow(probe)
        moveto(p, 200, 100)
        xdo("mousedown", 1)
        until(p, lambda s: s["buttons"] == 1, "the left button held")
        p["proc"].send_signal(sig)
        s = until(p, lambda s: s["key"] == 1, f"a key after {sig.name}")
        check(s["buttons"] == 0, f"the button is still held after {sig.name}")
        check(ask(p, "key") == "27", f"{sig.name} typed Esc")
        xdo("mouseup", 1)
        check(ask(p, "vidclose") == "ok", "the display did not close")
        p["proc"].stdin.write(b"key\n")
        time.sleep(0.2)
        p["proc"].send_signal(sig)
        check(readline(p) == "27", f"{sig.name} with the display closed typed Esc")
        finish(p)


def picture(probe):
    """The picture at 2x, the host's own arrow over it only while shown, and
    the letterbox in black."""
    p = openwindow(probe)
    colour = [0x000000, 0x0000AA, 0x00AA00]
    # Game (45, 150) is in the band of colour 1; the arrow's tip at game
    # (100, 50) is black, game (101, 55) inside it white, over band 2.
    ask(p, "show")
    moveto(p, 200, 100)
    shows(p, {(90, 300): colour[1], (200, 100): 0x000000, (202, 110): 0xFFFFFF}, "the arrow shown")
    ask(p, "hide")
    shows(p, {(200, 100): colour[2], (202, 110): colour[2]}, "the arrow hidden")
    resize(p, 800, 600)
    shows(p, {(10, 10): 0x000000, (125, 65): colour[1], (790, 590): 0x000000}, "the letterboxed picture")
    finish(p)


def screenless(probe):
    """A screenless video driver asked for by name opens, but reports no
    mouse."""
    for driver in ["dummy", "offscreen"]:
        env = xenv()
        env["SDL_VIDEODRIVER"] = driver
        p = start(probe, env)
        check(p["first"] == "ready", f"{driver}: the probe said {p['first']!r}")
        got = ask(p, "reset")
        check(got == "0 0", f"{driver}: the reset answered {got}, not 'no mouse'")
        finish(p)


def nodisplay(probe):
    """With no display at all, opening the display fails, even though SDL
    falls back on a screenless driver by itself."""
    env = dict(os.environ)
    for name in ["DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"]:
        env.pop(name, None)
    p = start(probe, env)
    check(p["first"] == "nodisplay", f"with no display the probe said {p['first']!r}")
    p["proc"].wait(TIMEOUT)


def tone(probe):
    """The speaker's square wave, recorded by SDL's disk audio driver: the
    asked frequency at about -12 dBFS, silence around it."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "speaker.raw")
        env = xenv()
        env["SDL_AUDIODRIVER"] = "disk"
        env["SDL_DISKAUDIOFILE"] = path
        p = openwindow(probe, env)
        # The device opens in the first long pause, as in the game's title.
        check(ask(p, "pause 600") == "ok", "the pause did not finish")
        check(ask(p, "tone 1000 200") == "ok", "the tone did not finish")
        finish(p)
        with open(path, "rb") as f:
            raw = f.read()
    samples = struct.unpack(f"<{len(raw) // 2}h", raw[:len(raw) // 2 * 2])
    sounding = [i for i, v in enumerate(samples) if v]
    check(sounding, "nothing sounded")
    wave = samples[sounding[0]:sounding[-1] + 1]
    check(set(wave) == {8231, -8231}, f"the tone is not a square wave at 8231: {sorted(set(wave))[:6]}")
    check(samples[0] == 0 and samples[-1] == 0, "no silence before and after the tone")
    rises = sum(1 for a, b in zip(wave, wave[1:]) if a < 0 < b)
    seconds = len(wave) / 48000
    hz = rises / seconds
    check(abs(hz - 1000) < 20, f"the tone is at {hz:.0f} Hz")


def silence(probe):
    """No audio device: the tone is silent and nothing else changes."""
    p = openwindow(probe)
    check(ask(p, "tone 440 50") == "ok", "the tone did not finish")
    moveto(p, 200, 100)
    until(p, lambda s: s["pos"] == (100, 50), "the pointer at (100, 50)")
    finish(p)


def fullscreen(probe):
    """Under a window manager, Alt+Enter fills the screen with the picture
    scaled and centred, and the pointer maps onto it; again, and the window
    is back as it was."""
    xvfb, wm = desktop(1600, 1200)
    try:
        p = openwindow(probe)
        windowed = geometry(p)
        check(windowed[2:] == (1280, 960), f"the window opened at {windowed[2]}x{windowed[3]}, not 1280x960")
        xdo("windowactivate", "--sync", p["window"])
        xdo("key", "alt+Return")
        deadline = time.monotonic() + TIMEOUT
        while geometry(p) != (0, 0, 1600, 1200):
            check(time.monotonic() < deadline, f"after Alt+Enter the window is {geometry(p)}")
            state(p)
            time.sleep(0.05)
        # At 2x the picture is 1280x960, 160 pixels in from the sides and
        # 120 from the top and bottom; the borders clamp.
        for (wx, wy), want in [((361, 221), (100, 50)), ((160, 120), (0, 0)), ((10, 10), (0, 0)),
                               ((1439, 1079), (639, 479)), ((1599, 1199), (639, 479))]:
            moveto(p, wx, wy)
            until(p, lambda s: s["pos"] == want, f"the pointer at {want} for window point {(wx, wy)}")
        xdo("key", "alt+Return")
        deadline = time.monotonic() + TIMEOUT
        while geometry(p)[2:] != (1280, 960):
            check(time.monotonic() < deadline, f"after Alt+Enter again the window is {geometry(p)}")
            state(p)
            time.sleep(0.05)
        check(state(p)["key"] == 0, "Alt+Enter put a key in the buffer")
        finish(p)
    finally:
        wm.terminate()
        wm.wait(TIMEOUT)
        xvfb.terminate()
        xvfb.wait(TIMEOUT)


CASES = {f.__name__: f for f in [scale2, scale1, buttons, mickeys, keys, close, signals, picture, screenless,
                                 nodisplay, tone, silence, fullscreen]}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        sys.exit(f"usage: {sys.argv[0]} PROBE {{{'|'.join(CASES)}}}")
    CASES[sys.argv[2]](sys.argv[1])
    print("passed")
