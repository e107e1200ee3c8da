"""What the benchmarks share for sound: the servers to measure under, CPU
of a program with its server's, clicks timed at their release, and the
figures of the beeps a server played. Found, as the tests' modules are,
on PYTHONPATH."""

import os
import shutil
import statistics
import tempfile
import time

from procstat import cpuseconds
from soundserver import recording, soundserver, tones
from xdisplay import xdo


TITLE_FROM, TITLE_TO = 1.0, 4.5  # seconds after the start: within the title's 5 s pause
REST_SECONDS = 5.0
BEEPS = 5
BEEP_SPACING = 3.0  # seconds between clicks, more than the speaker's close delay
AFTER_BEEP = 5.0


def silentenv(env):
    """An environment that reaches no sound server: SDL then falls back on
    ALSA, which on a machine without a sound card has no device."""
    return {**env, "PULSE_SERVER": "unix:" + os.path.join(tempfile.mkdtemp(), "none")}


def click(mouse):
    """The left button through xdotool's library, the release timed just
    before it is sent; the pointer stays where it is."""
    mouse.down(1)
    time.sleep(0.1)
    released = time.monotonic()
    mouse.up(1)
    return released


def cpu(program, server, seconds):
    """The program's CPU over the next seconds and, with a server, the
    server's, as text: % of one core."""
    pids = [program.pid] + (server.pids() if server else [])
    t0, c = time.monotonic(), [cpuseconds(pid) for pid in pids]
    time.sleep(seconds)
    t1 = time.monotonic()
    used = [100.0 * (cpuseconds(pid) - c0) / (t1 - t0) for pid, c0 in zip(pids, c)]
    if not server:
        return f"{used[0]:.2f}%"
    return f"{sum(used):.2f}% (program {used[0]:.2f}%, server {sum(used[1:]):.2f}%)"


def beeps(server, mouse, count=5, spacing=3.0):
    """Onset after the release, length, pitch and dropouts of each beep, as
    the server played them."""
    rec = recording(server)
    try:
        time.sleep(0.5)
        releases = []
        for _ in range(count):
            releases.append(click(mouse))
            time.sleep(spacing)
    finally:
        samples, zero = rec.stop()
    return beepfigures(tones(samples, server.rate), server.rate, zero, releases)


def beepfigures(found, rate, zero, releases):
    """The figures of the tones heard, each matched to the first release
    before it; zero is the monotonic time of the recording's sample 0."""
    onsets, lengths, pitches, dropouts = [], [], [], []
    for released in releases:
        heard = [t for t in found if zero + t[1] / rate > released]
        if heard:
            first, past, hz, dropout = heard[0]
            onsets.append((zero + first / rate - released) * 1000)
            lengths.append((past - first) / rate * 1000)
            pitches.append(hz)
            dropouts.append(dropout)
    if not onsets:
        return "no beep heard"
    gaps = [d for d in dropouts if d > 0]
    return (f"{len(onsets)} of {len(releases)} beeps heard; onset after the release {minmax(onsets, 'ms')} "
            f"(goal within 20 ms); length {minmax(lengths, 'ms')} (goal 95 to 105 ms); pitch {minmax(pitches, 'Hz')} "
            f"(goal 8000 Hz); dropouts inside {len(gaps)} of them" + (f", {sum(gaps):.1f} ms in all" if gaps else ""))


def minmax(values, unit):
    return (f"median {statistics.median(values):.1f} {unit}, from {min(values):.1f} to {max(values):.1f}"
            if len(values) > 1 else f"{values[0]:.1f} {unit}")


def servers():
    """The sound servers to measure under, each started when its turn comes."""
    yield "no sound server", lambda: None
    yield "PulseAudio, null sink at 48000 Hz", lambda: soundserver("pulseaudio", 48000)
    yield "PulseAudio, null sink at 44100 Hz", lambda: soundserver("pulseaudio", 44100)
    if all(shutil.which(name) for name in ["pipewire", "pipewire-pulse", "wireplumber", "dbus-daemon"]):
        yield "PipeWire with its PulseAudio layer, 48000 Hz", lambda: soundserver("pipewire", 48000)
    else:
        yield "PipeWire: not installed", None


def eachserver(measure):
    """measure(name, server) under each server in turn (None: none), the
    server started before and stopped after."""
    for name, start in servers():
        if start is None:
            print(name)
            continue
        try:
            server = start()
        except RuntimeError as e:
            print(f"{name}: could not be started: {e}")
            continue
        try:
            measure(name, server)
        finally:
            if server:
                server.stop()


def restandbeeps(program, server):
    """CPU at rest before any beep; with a server, the beeps of clicks
    where the program beeps, else one click; CPU at rest from AFTER_BEEP s
    after the last. Returns the three texts (no beeps: None)."""
    before = cpu(program, server, REST_SECONDS)
    mouse = xdo()
    if server:
        heard = beeps(server, mouse, BEEPS, BEEP_SPACING)
    else:
        click(mouse)
        heard = None
    time.sleep(max(0.0, AFTER_BEEP - (BEEP_SPACING if server else 0.0)))
    return before, cpu(program, server, REST_SECONDS), heard


def report(name, pause, before, after, heard, where):
    """Prints one server's figures; where is what rest means: "on the board"."""
    print(f"{name}:")
    print(f"  CPU in the title's pause ({TITLE_FROM:.1f} to {TITLE_TO:.1f} s): {pause} of one core "
          "(goal at most 1%)")
    print(f"  CPU at rest {where} over {REST_SECONDS:.0f} s, before any beep: {before} (goal at most 0.5%)")
    print(f"  CPU at rest {where} over {REST_SECONDS:.0f} s, from {AFTER_BEEP:.0f} s after a beep: {after} "
          "(goal at most 0.5%)")
    if heard:
        print(f"  {heard}")
