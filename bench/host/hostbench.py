#!/usr/bin/env python3
"""Idle CPU and input-to-frame latency of the SDL host.

Usage: hostbench.py HOSTBENCH [REFRESH_HZ]

HOSTBENCH is the hostbench program from the build. It runs under an X server
of its own (Xvfb), or under TOLVENIX_TEST_DISPLAY when that is set. The
modules it shares are found on PYTHONPATH: tests/support and bench, as ctest
has them.

1. Idle: the program loops as the game does with nothing happening, for 10 s;
   its CPU time comes from /proc/PID/stat.
2. Latency: the mouse is moved through xdotool's library, by relative
   motion, each move timed just before it is sent; the program reports each
   frame it presents and whether it shows the program's answer to the move
   (a change it draws, as the game writes a number), not only the pointer's
   move. Spaced moves find a frame due at once: the figures are the move to
   the first frame (the pointer's) and to the answer's. A stream of moves
   every 4 ms has frames wait for the refresh (REFRESH_HZ, 60 unless given),
   and the figure beyond that wait is what the host adds.
3. Pauses: how far past the asked time delay returns.
4. Sound: without a sound server and with each of its own (PulseAudio with
   a null sink, at two rates, and PipeWire where installed), the CPU of a
   pause as long as the title's, and in the loop at rest, before a beep and
   from 5 s after one, the server's counted with the program's; the beeps
   of left clicks as the server played them.
"""

import contextlib
import os
import queue
import random
import statistics
import subprocess
import sys
import threading
import time

from procstat import cpuseconds, status
from soundbench import TITLE_FROM, TITLE_TO, cpu, eachserver, report, restandbeeps, silentenv
from xdisplay import desktop, findwindow, xdo, xdotool, xenv

IDLE_SECONDS = 10


def fail(message):
    sys.exit("hostbench: " + message)


def reader(proc):
    """The program's lines as they come, read by a thread of their own."""
    lines = queue.Queue()

    def run():
        for line in proc.stdout:
            lines.put(line.strip())

    threading.Thread(target=run, daemon=True).start()

    def readline(timeout=5):
        try:
            return lines.get(timeout=timeout)
        except queue.Empty:
            return None

    return readline


def idle(proc):
    time.sleep(1)
    t0, c0, s0 = time.monotonic(), cpuseconds(proc.pid), status(proc.pid, "voluntary_ctxt_switches")
    time.sleep(IDLE_SECONDS)
    t1, c1, s1 = time.monotonic(), cpuseconds(proc.pid), status(proc.pid, "voluntary_ctxt_switches")
    seconds = c1 - c0
    print(f"idle: {100 * seconds / (t1 - t0):.2f}% of one core over {t1 - t0:.1f} s "
          f"({seconds * 1000:.0f} ms CPU, {(s1 - s0) / (t1 - t0):.1f} wake-ups a second)")


def mover():
    """Relative motion, as a mouse makes it: the host counts the device's
    motion while the mouse is captured, so a jump of the X pointer would not
    move the program's."""
    mouse = xdo()

    def move(dx, dy):
        t = time.monotonic_ns()
        mouse.move(dx, dy)
        return t

    return move


def path(count):
    """Relative steps along rows of 40, back and forth, each row lower than
    the last, so that the pointer stays on the picture."""
    steps, along = [], 0
    while len(steps) < count:
        steps.append((3 if along // 40 % 2 == 0 else -3, 0) if along % 40 else (0, 4))
        along += 1
    return steps


def figures(name, values):
    ms = sorted(v / 1e6 for v in values)
    print(f"  {name}: median {statistics.median(ms):.2f} ms, 90% within {ms[len(ms) * 9 // 10]:.2f} ms, "
          f"worst {ms[-1]:.2f} ms over {len(ms)}")


def frame(line):
    """When presenting a frame began and ended, and whether it shows an
    answer."""
    began, ended, answer = map(int, line.split())
    return began, ended, answer


def spaced(readline, move):
    """Each move on its own, 30 to 50 ms after the last frame: a frame is due
    at once. Back and forth, so that each move shows."""
    reaction, presenting, pointer, answer = [], [], [], []
    for i in range(200):
        time.sleep(random.uniform(0.03, 0.05))
        sent = move(6 if i % 2 == 0 else -6, 0)
        first = None
        while True:
            line = readline()
            if line is None:
                fail("no frame answered a move")
            began, ended, answered = frame(line)
            first = first or ended
            if answered:
                break
        pointer.append(first - sent)
        answer.append(ended - sent)
        reaction.append(began - sent)
        presenting.append(ended - began)
    print("spaced moves:")
    figures("event to the pointer's move presented", pointer)
    figures("event to the answer presented", answer)
    print(f"  the answer's median over the pointer's: {statistics.median(answer) / statistics.median(pointer):.2f}")
    figures("event to the answer's present call (the host and the program)", reaction)
    figures("the answer's present call itself (the X server's software display)", presenting)


def stream(readline, move, period):
    """A move every 4 ms for 2 s; frames then wait for the refresh."""
    sent = []
    for dx, dy in path(500):
        sent.append(move(dx, dy))
        time.sleep(0.004)
    frames = []
    while (line := readline(0.3)) is not None:
        if frame(line)[2]:
            frames.append(frame(line))
    # A frame is taken to answer the newest move sent before it began (the
    # host takes all the motion waiting before it draws; a move still on its
    # way to it counts as answered too soon); it may show it no sooner than a
    # refresh after the frame before.
    total, beyond, gaps = [], [], []
    previous = None
    for began, ended, _ in frames:
        arrived = max((t for t in sent if t < began), default=None)
        if arrived is not None:
            due = arrived if previous is None else max(arrived, previous + period)
            total.append(ended - arrived)
            beyond.append(max(0, began - due))
        if previous is not None:
            gaps.append(began - previous)
        previous = began
    if not total:
        fail("no frame answered the stream of moves")
    print("a stream of moves every 4 ms:")
    figures("event to frame presented", total)
    figures("present call beyond the wait for the refresh", beyond)
    figures("between frames", gaps)


def pauses(program, env):
    out = subprocess.run([program, "delay"], env=env, capture_output=True, text=True, timeout=60).stdout
    late = {}
    for line in out.split("\n"):
        if line:
            ms, ns = map(int, line.split())
            late.setdefault(ms, []).append(ns - ms * 1000000)
    print("delay, past the asked time:")
    for ms, values in late.items():
        figures(f"delay({ms})", values)


def pausecpu(program, env, server):
    """CPU within a pause as long as the title's."""
    started = time.monotonic()
    proc = subprocess.Popen([program, "pause"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    try:
        time.sleep(TITLE_FROM)
        used = cpu(proc, server, TITLE_TO - TITLE_FROM)
        proc.wait(timeout=10 - (time.monotonic() - started))
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return used


def loopcpu(program, env, server):
    """The figures at rest in the loop and of the beeps of clicks."""
    proc = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=env, text=True)
    try:
        readline = reader(proc)
        if readline(10) != "ready":
            fail("the program did not start")
        time.sleep(1)
        return restandbeeps(proc, server)
    finally:
        proc.kill()
        proc.wait()


def sound(program, base):
    def measure(name, server):
        env = server.env(base) if server else silentenv(base)
        report(name, pausecpu(program, env, server), *loopcpu(program, env, server), "in the loop")

    eachserver(measure)


def measure(program, period):
    # Xvfb has no refresh to wait for, though SDL's renderer there takes vsync
    # all the same: the host then paces frames by its clock alone.
    base = {**xenv(), "SDL_RENDER_VSYNC": "0"}
    env = silentenv(base)
    proc = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=env, text=True)
    try:
        pauses(program, env)
        readline = reader(proc)
        if readline(10) != "ready":
            fail("the program did not start")
        readline(1)  # the first frame
        idle(proc)
        move = mover()
        window = findwindow(proc)
        for w, h in [(1280, 960), (640, 480)]:
            # The X pointer back inside the window, which may have shrunk
            # from under it; a jump, which moves nothing of the program's.
            xdotool("windowsize", "--sync", window, w, h, "mousemove", "--window", window, w // 2, h // 2)
            while readline(0.3) is not None:
                pass
            print(f"window {w}x{h}:")
            spaced(readline, move)
            stream(readline, move, period)
        proc.kill()
        proc.wait()
        sound(program, base)
    finally:
        proc.kill()
        proc.wait()


def main():
    if len(sys.argv) not in (2, 3):
        fail(__doc__)
    period = 1e9 / (float(sys.argv[2]) if len(sys.argv) == 3 else 60)
    shared = os.environ.get("TOLVENIX_TEST_DISPLAY")
    with contextlib.nullcontext() if shared else desktop(1920, 1080, wm=False):
        measure(sys.argv[1], period)


if __name__ == "__main__":
    main()
