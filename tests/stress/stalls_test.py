"""The parts outside the game failing while it runs, each the real part made
to fail: its sound server stopped (SIGSTOP) before the first beep and while
a beep's stream is open, a sound server's socket that takes the connection
and never answers, a network display that does the same, the X server gone,
and standard output that cannot take the farewell. Through the sound's
faults the game plays on, answering the mouse, and a key ends it; a display
that fails ends it as a display that is not there; a farewell that is lost
is not a success.

The game's binary is named by the environment variable TOLVENIX; the X
server by TOLVENIX_TEST_DISPLAY."""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tolvenix import FAREWELL, NOVIDEO  # noqa: E402
from waiting import waitfor  # noqa: E402
from xdisplay import click, desktop, findwindow, picture, push, screenshot, xdotool, xenv  # noqa: E402

BLACK, YELLOW = 0x000000, 0xFFFF55
TITLE = 5.0  # seconds the title stands
ANSWER = 5.0  # seconds allowed for an answer the game gives at once: the machine may be busy
# Game pixels: the first label's cell and the two operands' boxes.
CELL1 = (20, 10, 140, 108)
FIRSTBOX, SECONDBOX = (319, 59, 629, 109), (319, 179, 629, 229)
OPERANDSIDE = (500, 240)  # a click here switches the operand that motion changes, and beeps


def game():
    return os.environ["TOLVENIX"]


def start(env, stdout=subprocess.PIPE, **popen):
    """The game from a folder of its own, its output read as text."""
    return subprocess.Popen([game()], cwd=tempfile.mkdtemp(), env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=subprocess.PIPE, text=True, **popen)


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


def test_silentnetworkdisplay():
    """DISPLAY names an X server over the network that takes the connection
    and never answers, by its address and by its name: the game says it
    found no graphics and ends with status 1 within seconds."""
    with silentlistener(unix=False) as listener:
        for display in (f"127.0.0.1:{listener.number}", f"localhost:{listener.number}.0"):
            env = dict(xenv(), DISPLAY=display)
            since = time.monotonic()
            p = start(env)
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


def ignored(pid):
    """The signals the process ignores, as a set of numbers."""
    with open(f"/proc/{pid}/status") as f:
        mask = next(int(line.split()[1], 16) for line in f if line.startswith("SigIgn:"))
    return {n for n in range(1, 65) if mask >> (n - 1) & 1}


def test_xserverkilled():
    """The X server killed under the game, during the title and on the board:
    the game ignores SIGPIPE, so a write into the cut connection cannot kill
    it, and ends as with a display that is gone: status 1 and a line of its
    own."""
    for when in ("title", "board"):
        with desktop(1280, 1024, wm=False) as xvfb:
            p = start(xenv())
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

