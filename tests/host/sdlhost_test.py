"""The SDL host in a real X server, driven by xdotool: the hostprobe program
opens its window and answers on its standard output, a line for each line
asked on its standard input, what the host calls give."""

import os
import select
import signal
import struct
import subprocess
import tempfile
import time

from ega import BLACK, PALETTE, WHITE
from soundserver import recording, soundserver, tones
from waiting import until, waitfor
from xdisplay import (TIMEOUT, closewindow, desktop, findwindow, geometry, noxenv, pointat, pointer, push,
                      screenshot, xdotool, xenv)


def probeenv():
    """The probe's environment on the test's X server: no audio device, so
    silence, unless a case gives it one."""
    return dict(xenv(), SDL_AUDIODRIVER="none")


# The probe: a running hostprobe, its window and what it last said.

# The probe's first answer comes once its window is open: on a machine busy
# with builds, as long as a window takes to appear.
OPENTIME = 30


def start(probepath, env):
    proc = subprocess.Popen([probepath], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, bufsize=0)
    p = {"proc": proc, "unread": b"", "window": None}
    p["first"] = readline(p, OPENTIME)
    return p


def readline(p, timeout=TIMEOUT):
    while b"\n" not in p["unread"]:
        ready, _, _ = select.select([p["proc"].stdout], [], [], timeout)
        assert ready, "the probe did not answer in time"
        chunk = os.read(p["proc"].stdout.fileno(), 4096)
        assert chunk, f"the probe ended (status {p['proc'].poll()})"
        p["unread"] += chunk
    line, _, p["unread"] = p["unread"].partition(b"\n")
    return line.decode().strip()


def openwindow(probepath, env=None):
    p = start(probepath, env or probeenv())
    assert p["first"] == "ready", f"the probe said {p['first']!r}, not ready"
    p["window"] = findwindow(p["proc"], TIMEOUT)
    return p


def ask(p, line):
    p["proc"].stdin.write((line + "\n").encode())
    return readline(p)


def finish(p):
    p["proc"].stdin.close()
    p["proc"].wait(TIMEOUT)


def state(p):
    x, y, buttons, mx, my, key = map(int, ask(p, "state").split())
    return {"pos": (x, y), "buttons": buttons, "mickeys": (mx, my), "key": key}


def waitstate(p, wanted, what):
    """Asks for the state until wanted(state) holds; gives the last state,
    with the mickeys of all the states read on the way."""
    total = [0, 0]

    def look():
        s = state(p)
        total[0] += s["mickeys"][0]
        total[1] += s["mickeys"][1]
        return s
    s = until(look, wanted, TIMEOUT, what, pause=0.01)
    s["mickeys"] = tuple(total)
    return s


def moveto(p, x, y):
    """The desktop pointer at window point (x, y)."""
    wx, wy, _, _ = geometry(p["window"])
    pointat(wx + x, wy + y)


def resize(p, w, h):
    xdotool("windowsize", "--sync", p["window"], w, h)


def shows(p, expected, what):
    """Waits until the window shows the expected colours at the given window
    pixels. The probe presents a frame only in a host call, so each look is
    preceded by a call a refresh later."""
    def look():
        time.sleep(0.05)
        state(p)
        shot = screenshot(p["window"])
        return {xy: shot.at(*xy) for xy in expected}
    until(look, lambda seen: seen == expected, TIMEOUT, what, pause=0)


# The cases.

def test_scale2(probe):
    """On a 1920x1080 desktop the window opens at 2x; window pixels map to
    game pixels by halves."""
    p = openwindow(probe)
    x, y, w, h = geometry(p["window"])
    assert (w, h) == (1280, 960), f"the window is {w}x{h}, not 1280x960"
    for (wx, wy), want in [((0, 0), (0, 0)), ((201, 101), (100, 50)), ((1279, 959), (639, 479)),
                           ((641, 481), (320, 240)), ((3, 1), (1, 0))]:
        moveto(p, wx, wy)
        waitstate(p, lambda s: s["pos"] == want, f"the pointer at {want} for window point {(wx, wy)}")
    moveto(p, 200, 100)
    waitstate(p, lambda s: s["pos"] == (100, 50), "the pointer at (100, 50)")
    # Off the window, the last position stays.
    outside = (x - 5, y + 10) if x >= 5 else (x + w + 5, y + 10)
    pointat(*outside)
    xdotool("getmouselocation")
    for _ in range(3):
        s = state(p)
        assert s["pos"] == (100, 50), f"off the window the pointer went to {s['pos']}"
    finish(p)


def test_scale1(probe):
    """At 1x the mapping is one to one; a larger window letterboxes the
    picture, and the letterbox clamps."""
    p = openwindow(probe)
    resize(p, 640, 480)
    for (wx, wy), want in [((10, 20), (10, 20)), ((639, 479), (639, 479)), ((320, 240), (320, 240))]:
        moveto(p, wx, wy)
        waitstate(p, lambda s: s["pos"] == want, f"the pointer at {want} for window point {(wx, wy)}")
    resize(p, 800, 600)
    for (wx, wy), want in [((80, 60), (0, 0)), ((85, 70), (5, 10)), ((10, 10), (0, 0)),
                           ((799, 599), (639, 479)), ((500, 590), (420, 479))]:
        moveto(p, wx, wy)
        waitstate(p, lambda s: s["pos"] == want, f"the pointer at {want} for window point {(wx, wy)}")
    finish(p)


def test_buttons(probe):
    """Left and right, each on its own bit; the middle is not reported."""
    p = openwindow(probe)
    moveto(p, 200, 100)
    waitstate(p, lambda s: s["pos"] == (100, 50), "the pointer at (100, 50)")
    for action, button, want in [("mousedown", 1, 1), ("mousedown", 3, 3), ("mouseup", 1, 2), ("mouseup", 3, 0)]:
        xdotool(action, button)
        waitstate(p, lambda s: s["buttons"] == want, f"buttons {want} after {action} {button}")
    assert ask(p, "press 0") == "0 1 100 50", "one left press at (100, 50)"
    assert ask(p, "press 0") == "0 0 100 50", "the left press count cleared on asking"
    assert ask(p, "press 1") == "0 1 100 50", "one right press at (100, 50)"
    xdotool("mousedown", 2)
    xdotool("mousedown", 1)
    waitstate(p, lambda s: s["buttons"] == 1, "the left button alone after middle and left")
    assert ask(p, "press 1").split()[1] == "0", "the middle button counted as the right"
    xdotool("mouseup", 2)
    xdotool("mouseup", 1)
    waitstate(p, lambda s: s["buttons"] == 0, "no button")
    finish(p)


CAPTURED = "Tolvenix (middle click frees the mouse)"


def title(p):
    return xdotool("getwindowname", p["window"]).strip()


def settled(p):
    """The state once the motion sent so far has all arrived, with the
    mickeys of all of it."""
    total, last = [0, 0], None
    deadline = time.monotonic() + TIMEOUT
    quiet = 0
    while quiet < 5:
        s = state(p)
        moved = s["mickeys"] != (0, 0) or s["pos"] != (last or s)["pos"]
        total = [total[0] + s["mickeys"][0], total[1] + s["mickeys"][1]]
        quiet = 0 if moved else quiet + 1
        last = s
        assert time.monotonic() < deadline, "the motion did not settle"
        time.sleep(0.02)
    last["mickeys"] = tuple(total)
    return last


def waittitle(p, wanted, what):
    def look():
        state(p)
        return title(p)
    until(look, lambda t: t == wanted, TIMEOUT, f"the title {wanted!r} after {what}", pause=0.02)


def capture(p):
    """Resets the driver as the game does when its board comes up, and
    waits for the window to say that the mouse is captured."""
    assert ask(p, "reset") == "-1 2", "the reset reports a mouse with two buttons"
    waittitle(p, CAPTURED, "the reset")
    return settled(p)


def test_captured(probe):
    """The reset captures the mouse: each unit of the device's motion is one
    mickey at 1x and at 2x, counted on past the window's edge, where the
    driver's pointer stops; back up, the counts come back exactly."""
    for size in [(1280, 960), (640, 480)]:
        p = openwindow(probe)
        resize(p, *size)
        moveto(p, 10, 10)
        s = capture(p)
        assert s["pos"] == (320, 240) and s["mickeys"] == (0, 0), f"after the reset the state is {s}"
        push(0, 1)
        s = settled(p)
        assert s["mickeys"] == (0, 1), f"{size}: one unit down gave {s['mickeys']} mickeys"
        push(1, 0)
        s = settled(p)
        assert s["mickeys"] == (1, 0) and s["pos"] == (321, 240), f"{size}: one unit across gave {s}"
        push(0, 20, 100)
        s = settled(p)
        assert s["mickeys"] == (0, 2000), f"{size}: 2000 units down gave {s['mickeys']} mickeys"
        assert s["pos"] == (321, 479), f"{size}: the pointer is at {s['pos']}, not stopped at the bottom"
        x, y, w, h = geometry(p["window"])
        px, py = pointer()
        assert x <= px < x + w and y <= py < y + h, f"{size}: the desktop pointer left the window: {(px, py)}"
        push(0, -20, 100)
        s = settled(p)
        assert s["mickeys"] == (0, -2000), f"{size}: 2000 units up gave {s['mickeys']} mickeys"
        assert s["pos"] == (321, 0), f"{size}: the pointer is at {s['pos']}, not at the top"
        finish(p)


def test_freeing(probe):
    """A middle click frees the mouse where the game's pointer is; free, the
    desktop pointer leaves and comes back counting nothing for the way round
    outside, and a left click captures it again, acting where it is."""
    p = openwindow(probe)
    x, y, w, h = geometry(p["window"])
    capture(p)
    push(-100, 100)
    s = settled(p)
    assert s["pos"] == (220, 290), f"the pointer went to {s['pos']}"
    xdotool("click", 2)
    waittitle(p, "Tolvenix", "a middle click")
    assert pointer() == (x + 441, y + 581), f"freed, the desktop pointer is at {pointer()}, not on game (220, 290)"
    assert settled(p)["mickeys"] == (0, 0), "freeing the mouse counted motion"
    # Free: one desktop pixel is one mickey, the pointer where the desktop's is.
    push(10, 6)
    s = settled(p)
    assert s["mickeys"] == (10, 6) and s["pos"] == (225, 293), f"free, 10 and 6 pixels gave {s}"
    # Out of the window and back elsewhere.
    pointat(x + w + 50, y + 10)
    assert pointer() == (x + w + 50, y + 10), "the freed desktop pointer could not leave the window"
    state(p)
    pointat(x + 600, y + 400)
    s = settled(p)
    assert s["mickeys"] == (0, 0) and s["pos"] == (300, 200), f"leaving and coming back gave {s}"
    xdotool("mousedown", 1)
    s = waitstate(p, lambda s: s["buttons"] == 1, "the left button held")
    assert s["pos"] == (300, 200), f"the click that captures acted at {s['pos']}"
    xdotool("mouseup", 1)
    waittitle(p, CAPTURED, "a left click while free")
    assert ask(p, "press 0") == "0 1 300 200", "one left press where the pointer was"
    push(0, 10)
    s = settled(p)
    assert s["mickeys"] == (0, 10) and s["pos"] == (300, 205), f"captured again, 10 units down gave {s}"
    finish(p)


def test_letgo(probe):
    """The reset that ends the game, and closing the display, let the
    desktop pointer go where the game's pointer was, not at the centre."""
    for ending in ["reset", "vidclose"]:
        p = openwindow(probe)
        x, y, w, h = geometry(p["window"])
        capture(p)
        push(-300, -400)
        s = settled(p)
        assert s["pos"] == (20, 40), f"the pointer went to {s['pos']}"
        if ending == "reset":
            assert ask(p, "reset") == "-1 2", "the second reset found no mouse"
        else:
            assert ask(p, "vidclose") == "ok", "the display did not close"
        assert pointer() == (x + 41, y + 81), f"after the {ending} the desktop pointer is at {pointer()}"
        if ending == "reset":
            assert title(p) == "Tolvenix", f"after the last reset the title is {title(p)!r}"
        finish(p)


def test_keys(probe):
    """Keys go into the buffer; lone modifiers and Alt+Enter do not."""
    p = openwindow(probe)
    xdotool("windowfocus", "--sync", p["window"])
    for key, code in [("a", 97), ("Return", 13), ("Escape", 27), ("F1", 256 + 58)]:
        xdotool("key", key)
        assert ask(p, "key") == str(code), f"{key} did not give {code}"
    for lone in ["shift", "ctrl", "alt", "super", "Caps_Lock", "Num_Lock", "alt+Return"]:
        # A key after it shows whether it put anything in the buffer first.
        xdotool("key", lone, "b")
        got = ask(p, "key")
        assert got == "98", f"{lone} put {got} in the buffer"
        assert state(p)["key"] == 0, f"{lone} put a key in the buffer"
        if lone == "Caps_Lock" or lone == "Num_Lock":
            xdotool("key", lone)
    finish(p)


def test_close(probe):
    """Closing the window types a key and lets go of the buttons."""
    p = openwindow(probe)
    moveto(p, 200, 100)
    xdotool("mousedown", 1)
    waitstate(p, lambda s: s["buttons"] == 1, "the left button held")
    closewindow(p["window"])
    s = waitstate(p, lambda s: s["key"] == 1, "a key after closing the window")
    assert s["buttons"] == 0, "the button is still held after closing the window"
    assert ask(p, "key") == "27", "closing the window typed Esc"
    xdotool("mouseup", 1)
    finish(p)


def test_signals(probe):
    """SIGTERM and SIGINT do as closing the window does, and still type a
    key once the display is closed, while the key read waits."""
    for sig in [signal.SIGTERM, signal.SIGINT]:
        p = openwindow(probe)
        moveto(p, 200, 100)
        xdotool("mousedown", 1)
        waitstate(p, lambda s: s["buttons"] == 1, "the left button held")
        p["proc"].send_signal(sig)
        s = waitstate(p, lambda s: s["key"] == 1, f"a key after {sig.name}")
        assert s["buttons"] == 0, f"the button is still held after {sig.name}"
        assert ask(p, "key") == "27", f"{sig.name} typed Esc"
        xdotool("mouseup", 1)
        assert ask(p, "vidclose") == "ok", "the display did not close"
        p["proc"].stdin.write(b"key\n")
        time.sleep(0.2)
        p["proc"].send_signal(sig)
        assert readline(p) == "27", f"{sig.name} with the display closed typed Esc"
        finish(p)


def test_picture(probe):
    """The picture at 2x, the host's own arrow over it only while shown, and
    the letterbox in black."""
    p = openwindow(probe)
    # Game (45, 150) is in the band of colour 1; the arrow's tip at game
    # (100, 50) is black, game (101, 55) inside it white, over band 2.
    ask(p, "show")
    moveto(p, 200, 100)
    shows(p, {(90, 300): PALETTE[1], (200, 100): BLACK, (202, 110): WHITE}, "the arrow shown")
    ask(p, "hide")
    shows(p, {(200, 100): PALETTE[2], (202, 110): PALETTE[2]}, "the arrow hidden")
    resize(p, 800, 600)
    shows(p, {(10, 10): BLACK, (125, 65): PALETTE[1], (790, 590): BLACK}, "the letterboxed picture")
    finish(p)


def test_screenless(probe):
    """A screenless video driver asked for by name opens, but reports no
    mouse."""
    for driver in ["dummy", "offscreen"]:
        env = probeenv()
        env["SDL_VIDEODRIVER"] = driver
        p = start(probe, env)
        assert p["first"] == "ready", f"{driver}: the probe said {p['first']!r}"
        got = ask(p, "reset")
        assert got == "0 0", f"{driver}: the reset answered {got}, not 'no mouse'"
        finish(p)


def test_nodisplay(probe):
    """With no display at all, opening the display fails, even though SDL
    falls back on a screenless driver by itself."""
    p = start(probe, noxenv())
    assert p["first"] == "nodisplay", f"with no display the probe said {p['first']!r}"
    p["proc"].wait(TIMEOUT)


def recorded(path):
    """What the disk audio driver has written so far, in whole samples."""
    with open(path, "rb") as f:
        raw = f.read()
    return raw[:len(raw) // 2 * 2]


def test_tone(probe):
    """The speaker's square wave, recorded by SDL's disk audio driver: the
    asked frequency at about -12 dBFS, silence around it."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "speaker.raw")
        env = probeenv()
        env["SDL_AUDIODRIVER"] = "disk"
        env["SDL_DISKAUDIOFILE"] = path
        p = openwindow(probe, env)
        # Audio starts in the first long pause, as in the game's title, and
        # without a sound server the device opens with it: the tone comes
        # once the device is playing silence.
        assert ask(p, "pause 600") == "ok", "the pause did not finish"
        waitfor(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 10, "the device to play silence")
        assert ask(p, "tone 1000 200") == "ok", "the tone did not finish"
        # The device plays what it holds ahead of the tone's end, and the
        # silence after it, while the probe runs on.
        raw = until(lambda: recorded(path), lambda r: r.strip(b"\0") and r.endswith(b"\0\0"), 10,
                    "the silence after the tone")
        finish(p)
    samples = struct.unpack(f"<{len(raw) // 2}h", raw)
    sounding = [i for i, v in enumerate(samples) if v]
    assert sounding, "nothing sounded"
    wave = samples[sounding[0]:sounding[-1] + 1]
    assert set(wave) == {8231, -8231}, f"the tone is not a square wave at 8231: {sorted(set(wave))[:6]}"
    assert samples[0] == 0 and samples[-1] == 0, "no silence before and after the tone"
    rises = sum(1 for a, b in zip(wave, wave[1:]) if a < 0 < b)
    seconds = len(wave) / 48000
    hz = rises / seconds
    assert abs(hz - 1000) < 20, f"the tone is at {hz:.0f} Hz"


def test_silence(probe):
    """No audio device: the tone is silent and nothing else changes."""
    p = openwindow(probe)
    assert ask(p, "tone 440 50") == "ok", "the tone did not finish"
    moveto(p, 200, 100)
    waitstate(p, lambda s: s["pos"] == (100, 50), "the pointer at (100, 50)")
    finish(p)


def test_pulse(probe):
    """With a sound server of its own: no stream of the probe's before a
    tone, the tone played as a square wave at its pitch, and once the tone
    has ended and the speaker's close delay passed, no stream left."""
    def session(p, server):
        assert server.streams() == [], f"before any tone the probe has streams {server.streams()}"
        assert ask(p, "tone 8000 100") == "ok", "the tone did not finish"
        # Each pause is a host call, in which the speaker closes its device.
        deadline = time.monotonic() + TIMEOUT
        while server.streams():
            assert time.monotonic() < deadline, f"after the tone the probe kept streams {server.streams()}"
            assert ask(p, "pause 200") == "ok", "the pause did not finish"
    played(probe, "pulseaudio", session)


def test_pipewire(probe):
    """Under PipeWire the tone is a stream of PipeWire's own, not one through
    its PulseAudio layer, which holds 16 ms more ahead of the graph; the
    server plays it as the square wave it is."""
    def session(p, server):
        assert ask(p, "tone 8000 100") == "ok", "the tone did not finish"
        # The speaker opens its device on a thread of its own, which a busy
        # machine can run late, and keeps it open for its close delay.
        until(server.streams, lambda s: len(s) == 1, TIMEOUT, "the tone's stream, alone")
        inputs = server.pactl("list", "sink-inputs").stdout
        assert "Sink Input #" in inputs and 'client.api = "pipewire-pulse"' not in inputs, \
            f"the tone went through the PulseAudio layer: {inputs[-1500:]}"
    played(probe, "pipewire", session)


def played(probe, kind, session):
    """session(p, server) on a probe that reaches a sound server of its own
    of this kind, after the first long pause; what the server played must
    be one tone, an 8000 Hz square wave at 8231."""
    server = soundserver(kind)
    try:
        rec = recording(server)
        try:
            p = openwindow(probe, server.env(probeenv()))
            assert ask(p, "pause 600") == "ok", "the pause did not finish"
            session(p, server)
            finish(p)
        finally:
            samples, _ = rec.stop()
    finally:
        server.stop()
    heard = tones(samples, server.rate)
    print("tones heard (Hz, ms, ms of dropouts)",
          [(round(hz), round((b - a) * 1000 / server.rate), round(d)) for a, b, hz, d in heard])
    assert len(heard) == 1, f"the server played {len(heard)} tones, not one"
    first, past, hz, _ = heard[0]
    assert abs(hz - 8000) < 40, f"the tone is at {hz:.0f} Hz"
    wave = [v for v in samples[first:past] if abs(v) > 1000]
    square = sum(1 for v in wave if abs(abs(v) - 8231) < 100)
    assert square > 0.95 * len(wave) and min(wave) < 0 < max(wave), \
        f"the tone is not a square wave at 8231: {square} of {len(wave)} samples at its levels"


def test_quiet(probe):
    """No sound server and no sound card: SDL falls back on the ALSA
    library, which would write its complaints to stderr. The probe writes
    nothing there, and its tone is silent."""
    env = probeenv()
    env.pop("SDL_AUDIODRIVER")
    with tempfile.TemporaryDirectory() as folder:
        env["PULSE_SERVER"] = "unix:" + os.path.join(folder, "none")
        with open(os.path.join(folder, "stderr"), "w+") as errors:
            proc = subprocess.Popen([probe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors, env=env,
                                    bufsize=0)
            p = {"proc": proc, "unread": b"", "window": None}
            assert readline(p) == "ready", "the probe did not open its window"
            assert ask(p, "pause 600") == "ok", "the pause did not finish"
            assert ask(p, "tone 8000 100") == "ok", "the tone did not finish"
            finish(p)
            errors.seek(0)
            said = errors.read()
    assert said == "", f"the probe wrote to stderr: {said[:1000]!r}"


def reshaped(p, done, what):
    """Waits until done(the window's geometry) holds, the probe making host
    calls meanwhile, in which it takes the window's events."""
    def look():
        state(p)
        return geometry(p["window"])
    until(look, done, TIMEOUT, what)


def test_fullscreen(probe):
    """Under a window manager, Alt+Enter fills the screen with the picture
    scaled and centred, and the pointer maps onto it; again, and the window
    is back as it was."""
    with desktop(1600, 1200):
        p = openwindow(probe)
        windowed = geometry(p["window"])
        assert windowed[2:] == (1280, 960), f"the window opened at {windowed[2]}x{windowed[3]}, not 1280x960"
        xdotool("windowactivate", "--sync", p["window"])
        xdotool("key", "alt+Return")
        reshaped(p, lambda g: g == (0, 0, 1600, 1200), "the window to fill the screen after Alt+Enter")
        # At 2x the picture is 1280x960, 160 pixels in from the sides and
        # 120 from the top and bottom; the borders clamp.
        for (wx, wy), want in [((361, 221), (100, 50)), ((160, 120), (0, 0)), ((10, 10), (0, 0)),
                               ((1439, 1079), (639, 479)), ((1599, 1199), (639, 479))]:
            moveto(p, wx, wy)
            waitstate(p, lambda s: s["pos"] == want, f"the pointer at {want} for window point {(wx, wy)}")
        xdotool("key", "alt+Return")
        reshaped(p, lambda g: g[2:] == (1280, 960), "the window back at 1280x960 after Alt+Enter again")
        assert state(p)["key"] == 0, "Alt+Enter put a key in the buffer"
        finish(p)


def test_geometrychanges(probe):
    """Under a window manager, with the mouse captured and then free:
    fullscreen on and off, a resize and a move of the window count no
    motion, and the game's pointer keeps its place."""
    with desktop(1600, 1200):
        p = openwindow(probe)
        xdotool("windowactivate", "--sync", p["window"])
        capture(p)
        push(-20, 30)
        before = settled(p)
        assert before["pos"] == (300, 255), f"the pointer went to {before['pos']}"
        for mode, size, place in [("captured", (900, 700), (37, 51)), ("free", (1000, 760), (61, 23))]:
            if mode == "free":
                xdotool("click", 2)
                waittitle(p, "Tolvenix", "a middle click")
                assert settled(p)["mickeys"] == (0, 0), "freeing counted motion"
            changes = [("fullscreen", lambda: xdotool("key", "alt+Return")), ("windowed", lambda: xdotool("key", "alt+Return")),
                       ("resize", lambda: resize(p, *size)), ("move", lambda: xdotool("windowmove", "--sync", p["window"], *place))]
            for what, change in changes:
                shape = geometry(p["window"])
                change()
                reshaped(p, lambda g: g != shape, f"{mode}: the window to change after the {what}")
                s = settled(p)
                assert s["mickeys"] == (0, 0), f"{mode}: the {what} counted {s['mickeys']} mickeys"
                assert s["pos"] == before["pos"], f"{mode}: after the {what} the pointer is at {s['pos']}"
        assert state(p)["key"] == 0, "a key in the buffer"
        finish(p)


def test_focus(probe):
    """Under a window manager, another window taking the focus frees the
    mouse; coming back by the keyboard leaves it free, and a click captures
    it again."""
    with desktop(1600, 1200):
        p = openwindow(probe)
        xdotool("windowactivate", "--sync", p["window"])
        capture(p)
        other = openwindow(probe)
        xdotool("windowactivate", "--sync", other["window"])
        waittitle(p, "Tolvenix", "another window taking the focus")
        x, y, w, h = geometry(p["window"])
        pointat(5, 5)
        assert pointer() == (5, 5), "the desktop pointer is still held"
        finish(other)
        xdotool("windowactivate", "--sync", p["window"])
        time.sleep(0.3)
        assert title(p) == "Tolvenix", "the focus coming back captured the mouse without a click"
        pointat(x + 200, y + 100)
        xdotool("click", 1)
        waittitle(p, CAPTURED, "a click after the focus came back")
        finish(p)

