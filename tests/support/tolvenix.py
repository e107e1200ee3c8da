"""The game's binary as the tests start it: from a folder of its own, so
that the fonts are found where the game is installed to look, not beside
the build; and the lines it ends with."""

import subprocess
import tempfile
import time

FAREWELL = "Thanks for playing Tolvenix!\n"
NOVIDEO = "Graphics error: Graphics hardware not detected\nI'm sorry, the Tolvenix game needs EGA video.\n"


def start(game, env, cwd=None, wrap=()):
    """The game, under the wrapping command if any, its output read as text."""
    return subprocess.Popen([*wrap, game], cwd=cwd or tempfile.mkdtemp(), env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def finish(p, timeout):
    """A program started as start starts it (a Popen) to its end, which must
    come within timeout seconds, else it is killed: its exit status, what it
    wrote on standard output and on standard error."""
    try:
        out, err = p.communicate(timeout=timeout)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    return p.returncode, out, err


def run(game, env, timeout):
    """The game from its start to its end, which must come within timeout
    seconds: its exit status, what it wrote on standard output and on
    standard error, and the seconds it took."""
    since = time.monotonic()
    return *finish(start(game, env), timeout), time.monotonic() - since
