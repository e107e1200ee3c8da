"""A command run under something a support module sets up, an X server or
a sound server, for as long as the command runs."""

import signal
import subprocess


def run(command, env):
    """Runs command with env and gives its exit status as a shell does.
    Ctrl+C reaches the command as well, and ends it in its own way; a
    SIGTERM is passed on."""
    p = subprocess.Popen(command, env=env)
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, lambda *_: p.terminate())
    status = p.wait()
    return 128 - status if status < 0 else status
