"""The parts outside the game failing while it runs, each the real part made
to fail: its sound server stopped (SIGSTOP) before the first beep and while
a beep's stream is open, a sound server's socket that takes the connection
and never answers, a network display that does the same, a window manager
that holds the request to map the window, the X server gone, and standard
output that cannot take the farewell. Through the sound's faults and the
window manager's the game plays on, answering the mouse, and a key ends it;
a display that fails ends it as a display that is not there; a farewell that
is lost is not a success."""

import contextlib
import ctypes
import os
import select
import signal
import socket
import subprocess
import tempfile
import threading
import time

import pytest

from ega import BLACK, YELLOW
from soundserver import recording, soundserver, tones
from tolvenix import FAREWELL, NOVIDEO
from waiting import waitfor
from xdisplay import (click, closewindow, connect, desktop, findwindow, picture, push, screenshot, xdotool, xenv,
                      xlib)

TITLE = 5.0  # seconds the title stands
ANSWER = 5.0  # seconds allowed for an answer the game gives at once: the machine may be busy
# Game pixels: the first label's cell and the two operands' boxes.
CELL1 = (20, 10, 140, 108)
FIRSTBOX, SECONDBOX = (319, 59, 629, 109), (319, 179, 629, 229)
OPERANDSIDE = (500, 240)  # a click here switches the operand that motion changes, and beeps


@pytest.fixture
def launch(game):
    """launch(env, stdout, popen...): the game from a folder of its own, its
    output read as text."""
    def launched(env, stdout=subprocess.PIPE, **popen):
        return subprocess.Popen([game], cwd=tempfile.mkdtemp(), env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=subprocess.PIPE, text=True, **popen)
    return launched


def finish(p):
    """Whatever the case left running of the game is ended."""
    if p.poll() is None:
        p.kill()
    p.communicate()


def yellow(shot, pic, area):
    return sum(c == YELLOW for c in shot.region(pic, *area))


def board(p):
    """The game's window once the board is up after the title."""
    pic = picture(findwindow(p))
    waitfor(lambda: screenshot().game(pic, 600, 20) == BLACK and yellow(screenshot(), pic, CELL1) > 0,
            TITLE + 10.0, "the board")
    time.sleep(0.3)
    assert p.poll() is None, "the game ended by itself"
    return pic


def beepandanswer(p, pic, what, second=True):
    """A left click on the operand side, which beeps and switches the operand
    that motion changes (to the second unless told), then motion: that
    operand changes and the other stays, each within moments."""
    moved, kept = (SECONDBOX, FIRSTBOX) if second else (FIRSTBOX, SECONDBOX)
    click(pic, *OPERANDSIDE, 1)
    shot = screenshot()
    before, other = shot.region(pic, *moved), shot.region(pic, *kept)
    since = time.monotonic()
    push(0, 10 * pic.scale)
    waitfor(lambda: screenshot().region(pic, *moved) != before, ANSWER,
            f"the operand to answer the click and the motion ({what})")
    print(f"{what}: motion answered {time.monotonic() - since:.2f} s after it was made")
    assert screenshot().region(pic, *kept) == other, f"{what}: the other operand changed"
    assert p.poll() is None, f"{what}: the game ended"


def keyends(p, what):
    """A key ends the game its normal way."""
    since = time.monotonic()
    xdotool("key", "a")
    out, err = p.communicate(timeout=ANSWER)
    print(f"{what}: the key ended the game {time.monotonic() - since:.2f} s later, exit status {p.returncode}")
    assert p.returncode == 0, f"{what}: exit status {p.returncode}: {err[-2000:]}"
    assert out == FAREWELL, f"{what}: {out!r}"


def streamed(server, want, what):
    """Waits until the server has the game's stream, or has none."""
    waitfor(lambda: bool(server.streams()) == want, ANSWER + 2.0, what)


def signalled(server, sig):
    """SIGSTOP or SIGCONT to each of the sound server's processes."""
    for pid in server.pids():
        os.kill(pid, sig)


@contextlib.contextmanager
def onsoundserver(launch):
    """A sound server of its own and the game on it with its board up, for
    the time of a with block: gives the server, the game and its window's
    picture. The server is let go and stopped after, the game ended."""
    server = soundserver()
    try:
        p = launch(server.env(xenv()))
        try:
            yield server, p, board(p)
        finally:
            finish(p)
    finally:
        signalled(server, signal.SIGCONT)
        server.stop()


def test_soundstoppedbeforebeep(launch):
    """The sound server stopped with the board up, no stream open: the click
    that would open one and beep is answered at once, and so is the mouse;
    the key ends the game while the server is still stopped."""
    with onsoundserver(launch) as (server, p, pic):
        assert server.streams() == [], f"a stream open before any beep: {server.streams()}"
        signalled(server, signal.SIGSTOP)
        beepandanswer(p, pic, "server stopped before the first beep")
        keyends(p, "server stopped before the first beep")


def test_soundstoppedafterbeep(launch):
    """The sound server stopped while a beep's stream is open, and kept
    stopped past the time the stream closes: the game answers the mouse; the
    server let go again, the beeps come back; a key ends the game."""
    with onsoundserver(launch) as (server, p, pic):
        click(pic, *OPERANDSIDE, 1)
        streamed(server, True, "the beep's stream")
        signalled(server, signal.SIGSTOP)
        time.sleep(3.0)  # past the speaker's two seconds before it closes the stream
        beepandanswer(p, pic, "server stopped with a stream open", second=False)
        signalled(server, signal.SIGCONT)
        streamed(server, False, "the stream to close once the server answers again")
        rec = recording(server)
        try:
            click(pic, *OPERANDSIDE, 1)
            time.sleep(0.5)
        finally:
            samples, _ = rec.stop()
        heard = tones(samples, server.rate)
        print("server back: tones heard (Hz, ms)",
              [(round(hz), round((b - a) * 1000 / server.rate)) for a, b, hz, _ in heard])
        assert any(abs(hz - 8000) < 40 for _, _, hz, _ in heard), "no beep once the server answers again"
        keyends(p, "server stopped with a stream open, then let go")


class silentlistener:
    """A socket that takes connections and never sends a byte, for the time
    of a with block: Unix at a path of its own, or TCP on 127.0.0.1 at the
    first free port of an X display from 4700 on (6000 + its number)."""

    def __init__(self, unix):
        self.connections = []
        if unix:
            self.folder = tempfile.mkdtemp()
            self.address = os.path.join(self.folder, "native")
            self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.sock.bind(self.address)
        else:
            self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            for self.number in range(4700, 4800):
                try:
                    self.sock.bind(("127.0.0.1", 6000 + self.number))
                    break
                except OSError:
                    continue
        self.sock.listen(16)
        threading.Thread(target=self.take, daemon=True).start()

    def take(self):
        while True:
            try:
                self.connections.append(self.sock.accept()[0])
            except OSError:
                return

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.sock.close()
        for c in self.connections:
            c.close()


def silentsound(listener):
    """The game's environment on the test's X server, its sound server the
    silent listener."""
    env = dict(xenv(), PULSE_SERVER="unix:" + listener.address)
    env.pop("SDL_AUDIODRIVER", None)
    return env


def test_silentsoundserver(launch):
    """PULSE_SERVER names a socket that takes the connection and never
    answers: the title lasts its time, the board answers the mouse, silent,
    and a key ends the game."""
    with silentlistener(unix=True) as listener:
        p = launch(silentsound(listener))
        try:
            since = time.monotonic()
            pic = board(p)
            print(f"silent sound server: the board {time.monotonic() - since:.2f} s after the start")
            assert listener.connections, "the game never reached the silent sound server"
            beepandanswer(p, pic, "silent sound server")
            keyends(p, "silent sound server")
        finally:
            finish(p)


def test_silentsoundserverends(launch):
    """The silent sound server holding the speaker's side during the title:
    the window's close and SIGTERM end the game its normal way within
    moments, with nothing forcing its end or blaming the display."""
    with silentlistener(unix=True) as listener:
        for how in ("close", signal.SIGTERM):
            p = launch(silentsound(listener))
            try:
                window = findwindow(p)
                waitfor(lambda: listener.connections, ANSWER, "the game to reach the silent sound server")
                since = time.monotonic()
                if how == "close":
                    closewindow(window)
                else:
                    p.send_signal(how)
                out, err = p.communicate(timeout=ANSWER)
            finally:
                finish(p)
            what = f"{getattr(how, 'name', how)} with the sound server silent"
            print(f"{what}: ended {time.monotonic() - since:.2f} s later, exit status {p.returncode}")
            assert p.returncode == 0, f"{what}: exit status {p.returncode}: {err}"
            assert out == FAREWELL, f"{what}: {out!r}"
            assert "does not answer" not in err, f"{what}: {err!r}"


def test_silentnetworkdisplay(launch):
    """DISPLAY names an X server over the network that takes the connection
    and never answers, by its address and by its name: the game says it
    found no graphics and ends with status 1 within seconds."""
    with silentlistener(unix=False) as listener:
        for display in (f"127.0.0.1:{listener.number}", f"localhost:{listener.number}.0"):
            env = dict(xenv(), DISPLAY=display)
            since = time.monotonic()
            p = launch(env)
            try:
                out, err = p.communicate(timeout=30)
            finally:
                finish(p)
            took = time.monotonic() - since
            print(f"silent network display {display}: the game ended {took:.2f} s after its start")
            assert p.returncode == 1, f"{display}: exit status {p.returncode}: {err}"
            assert out == NOVIDEO, f"{display}: {out!r}"
            assert "does not answer" in err, f"{display}: {err!r}"
            assert took < 10.0, f"{display}: the game took {took:.2f} s to give up"


class maprequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class xevent(ctypes.Union):
    _fields_ = [("request", maprequest), ("pad", ctypes.c_long * 24)]


class heldmaps:
    """A window manager that takes the requests to map windows and holds them
    until it is told to map them, as one does that has not got to them yet,
    for the time of a with block."""

    def __enter__(self):
        self.x = x = xlib()
        self.d = connect()
        x.XSelectInput(self.d, x.XDefaultRootWindow(self.d), 1 << 20)  # SubstructureRedirectMask
        x.XSync(self.d, 0)
        return self

    def release(self):
        """Maps the windows held, each given the focus as a manager gives it;
        gives how many."""
        e, mapped = xevent(), 0
        self.x.XSync(self.d, 0)  # every request the server has sent is in the queue
        while self.x.XPending(self.d):
            self.x.XNextEvent(self.d, ctypes.byref(e))
            if e.request.type == 20:  # MapRequest
                self.x.XMapWindow(self.d, e.request.window)
                self.x.XSetInputFocus(self.d, e.request.window, 1, 0)  # RevertToPointerRoot, CurrentTime
                mapped += 1
        self.x.XSync(self.d, 0)
        return mapped

    def __exit__(self, *_):
        self.x.XCloseDisplay(self.d)


def saidline(p, words, timeout):
    """The line of the game's stderr that has the words, waited for; None
    when none came in time."""
    deadline = time.monotonic() + timeout
    while select.select([p.stderr], [], [], max(0, deadline - time.monotonic()))[0]:
        line = p.stderr.readline()
        if not line or words in line:
            return line or None
    return None


def test_windowmanagerstalled(launch):
    """A window manager that holds the request to map the game's window:
    SIGTERM in the game's wait for it ends the game its normal way at once;
    past the wait the game says what it waits for and runs on, and once the
    manager maps the window, the board is up and answers the mouse, and a
    key ends the game."""
    for then in ("signal", "map"):
        with desktop(1280, 1024, wm=False), heldmaps() as manager:
            since = time.monotonic()
            p = launch(xenv())
            try:
                if then == "signal":
                    waitfor(lambda: subprocess.run(["xdotool", "search", "--pid", str(p.pid)], env=xenv(),
                                                   capture_output=True).stdout, ANSWER, "the game's window")
                    since = time.monotonic()
                    p.send_signal(signal.SIGTERM)
                    out, err = p.communicate(timeout=ANSWER)
                    print(f"window held: SIGTERM ended the game {time.monotonic() - since:.2f} s later, "
                          f"exit status {p.returncode}")
                    assert p.returncode == 0, f"window held: exit status {p.returncode}: {err}"
                    assert out == FAREWELL, f"window held: {out!r}"
                    assert "does not answer" not in err, f"window held: {err!r}"
                else:
                    line = saidline(p, "window manager", 30.0)
                    print(f"window held: the game said {line!r} {time.monotonic() - since:.2f} s after its start")
                    assert line and "has not shown the window" in line, "window held: the game did not say so"
                    assert manager.release() == 1, "the game's window was not held"
                    pic = board(p)
                    beepandanswer(p, pic, "window mapped late")
                    keyends(p, "window mapped late")
            finally:
                finish(p)


def ignored(pid):
    """The signals the process ignores, as a set of numbers."""
    with open(f"/proc/{pid}/status") as f:
        mask = next(int(line.split()[1], 16) for line in f if line.startswith("SigIgn:"))
    return {n for n in range(1, 65) if mask >> (n - 1) & 1}


def test_xserverkilled(launch):
    """The X server killed under the game, during the title and on the board:
    the game ignores SIGPIPE, so a write into the cut connection cannot kill
    it, and ends as with a display that is gone: status 1 and a line of its
    own."""
    for when in ("title", "board"):
        with desktop(1280, 1024, wm=False) as xvfb:
            p = launch(xenv())
            try:
                if when == "board":
                    board(p)
                else:
                    findwindow(p)
                assert signal.SIGPIPE in ignored(p.pid), f"{when}: the game does not ignore SIGPIPE"
                xvfb.kill()
                out, err = p.communicate(timeout=ANSWER)
            finally:
                finish(p)
        print(f"X server killed during the {when}: exit status {p.returncode}, {err.strip()!r}")
        assert p.returncode == 1, f"{when}: exit status {p.returncode}: {err}"
        assert out == "", f"{when}: {out!r}"
        assert err and all(line.startswith("tolvenix: ") for line in err.splitlines()), f"{when}: {err!r}"


def test_farewellunwritten(launch):
    """Standard output full, and closed: the farewell is lost, and the game
    ends with status 1 instead of 0."""
    for how, stdout in (("full", "/dev/full"), ("closed", None)):
        if stdout:
            with open(stdout, "w") as f:
                p = launch(xenv(), stdout=f)
        else:
            p = launch(xenv(), stdout=None, preexec_fn=lambda: os.close(1))
        try:
            board(p)
            if not stdout:
                # Left closed, its number would be the next file's, the
                # display's connection's, and the lines would go there.
                held = os.readlink(f"/proc/{p.pid}/fd/1")
                assert held == "/dev/null", f"standard output closed, its number is held by {held}"
            xdotool("key", "a")
            _, err = p.communicate(timeout=ANSWER)
        finally:
            finish(p)
        print(f"standard output {how}: exit status {p.returncode}, {err.strip()!r}")
        assert p.returncode == 1, f"standard output {how}: exit status {p.returncode}: {err}"
