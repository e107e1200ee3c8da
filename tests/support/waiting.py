"""Waiting for what a program under test shows, polled, within a time
allowed: the tests' one way to wait, failing as an assert does."""

import time


def until(look, done, timeout, what, pause=0.05):
    """Looks until done(what it sees) holds, and gives what it saw. Fails
    after timeout seconds, naming what it waited for and what it saw last."""
    deadline = time.monotonic() + timeout
    while True:
        seen = look()
        if done(seen):
            return seen
        assert time.monotonic() < deadline, f"timed out waiting for {what}; the last look gave {seen!r}"
        time.sleep(pause)


def waitfor(condition, timeout, what, pause=0.05):
    """Waits until condition() holds, and gives its value."""
    return until(condition, bool, timeout, what, pause)
