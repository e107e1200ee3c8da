"""A sound server of its own for the tests and benchmarks: PulseAudio (or
PipeWire with its PulseAudio layer) with a null sink, reached through
PULSE_SERVER, and a recording of what it played from the sink's monitor.

Run as a program, it starts PulseAudio so and runs a command that reaches
it, then stops the server:
    soundserver.py COMMAND [ARGUMENT...]"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from array import array

import commands

TIMEOUT = 10  # seconds for the server to come up or go


class soundserver:
    """Started in a private folder, stopped by stop(); nothing of it is left
    running. kind is "pulseaudio" or "pipewire"; rate the null sink's."""

    def __init__(self, kind="pulseaudio", rate=48000):
        self.kind, self.rate = kind, rate
        self.dir = tempfile.mkdtemp(prefix="sound")
        self.socket = os.path.join(self.dir, "native")
        self.procs = []
        try:
            (self.startpulse if kind == "pulseaudio" else self.startpipewire)()
            self.waitfor(lambda: self.pactl("info").returncode == 0 and
                         "null" in self.pactl("list", "short", "sinks").stdout, kind)
        except BaseException:
            self.stop()
            raise

    def spawn(self, argv, env):
        log = open(os.path.join(self.dir, os.path.basename(argv[0]) + ".log"), "w")
        self.procs.append(subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log))

    def startpulse(self):
        with open(os.path.join(self.dir, "pa.conf"), "w") as f:
            f.write(f"load-module module-null-sink sink_name=null rate={self.rate}\n"
                    f"load-module module-native-protocol-unix auth-anonymous=1 socket={self.socket}\n"
                    "set-default-sink null\n")
        env = {**os.environ, "HOME": self.dir, "XDG_RUNTIME_DIR": self.dir, "XDG_CONFIG_HOME": self.dir}
        self.spawn(["pulseaudio", "-n", "-F", os.path.join(self.dir, "pa.conf"), "--exit-idle-time=-1",
                    "--daemonize=no", "--disallow-exit", "--use-pid-file=no"], env)

    def startpipewire(self):
        # The graph runs at the sink's rate; the PulseAudio layer's socket is
        # the one named here. The sink has a description, as a desktop's
        # have: SDL's PipeWire driver lists no sink without one.
        conf = os.path.join(self.dir, "pipewire", "pipewire.conf.d")
        os.makedirs(conf)
        with open(os.path.join(conf, "null.conf"), "w") as f:
            f.write(f"context.properties = {{ default.clock.rate = {self.rate} }}\n"
                    "context.objects = [ { factory = adapter args = { factory.name = support.null-audio-sink "
                    "node.name = \"null\" node.description = \"Null Output\" media.class = Audio/Sink "
                    "audio.position = [ FL FR ] "
                    "monitor.channel-volumes = true object.linger = true } } ]\n")
        pulse = os.path.join(self.dir, "pipewire", "pipewire-pulse.conf.d")
        os.makedirs(pulse)
        with open(os.path.join(pulse, "socket.conf"), "w") as f:
            f.write(f"pulse.properties = {{ server.address = [ \"unix:{self.socket}\" ] }}\n")
        # WirePlumber, which links the streams to the sink, wants a session
        # bus: one of its own.
        bus = "unix:path=" + os.path.join(self.dir, "bus")
        env = {**os.environ, "HOME": self.dir, "XDG_RUNTIME_DIR": self.dir, "XDG_CONFIG_HOME": self.dir,
               "DBUS_SESSION_BUS_ADDRESS": bus, "PIPEWIRE_RUNTIME_DIR": self.dir}
        env.pop("PULSE_SERVER", None)
        self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus], env)
        self.waitfor(lambda: os.path.exists(os.path.join(self.dir, "bus")), "its session bus")
        self.spawn(["pipewire"], env)
        self.waitfor(lambda: os.path.exists(os.path.join(self.dir, "pipewire-0")), "pipewire")
        self.spawn(["wireplumber"], env)
        self.spawn(["pipewire-pulse"], env)

    def waitfor(self, condition, what):
        deadline = time.monotonic() + TIMEOUT
        while not condition():
            if time.monotonic() > deadline or any(p.poll() is not None for p in self.procs):
                raise RuntimeError(f"{what} did not start: {self.log()}")
            time.sleep(0.05)

    def log(self):
        return " ".join(open(os.path.join(self.dir, n)).read()[-500:] for n in os.listdir(self.dir)
                        if n.endswith(".log"))

    def env(self, base=None):
        """An environment whose SDL and PulseAudio clients reach this server,
        PipeWire's own clients too where it is PipeWire, as on a desktop."""
        env = dict(os.environ if base is None else base)
        env.pop("SDL_AUDIODRIVER", None)
        env["PULSE_SERVER"] = "unix:" + self.socket
        if self.kind == "pipewire":
            env["PIPEWIRE_RUNTIME_DIR"] = self.dir
        return env

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], env=self.env(), capture_output=True, text=True, timeout=TIMEOUT)

    def streams(self):
        """The playback streams the server has now, one line each."""
        return [line for line in self.pactl("list", "short", "sink-inputs").stdout.split("\n") if line]

    def pids(self):
        return [p.pid for p in self.procs]

    def stop(self):
        for p in self.procs:
            if p.poll() is None:
                p.terminate()
        for p in self.procs:
            try:
                p.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class recording:
    """What the null sink played, from its monitor, each chunk with the
    monotonic time it arrived, so that a sample can be put on that clock."""

    def __init__(self, server):
        self.rate = server.rate
        # The monitor's latency moves what it times: asked for 20 ms, the
        # beeps' onsets read some 20 ms earlier under either server, for 100
        # ms some 95 ms, the null sink then mixing blocks that long ahead of
        # its clock. The smallest leaves the server's own block. One
        # speaker's channel is what a speaker plays: PipeWire mixes the
        # sink's two into one at 3 dB above either, PulseAudio at their mean.
        self.proc = subprocess.Popen(["parec", "--device=null.monitor", "--format=s16le", f"--rate={self.rate}",
                                      "--channels=1", "--channel-map=front-left", "--raw", "--latency-msec=2"],
                                     env=server.env(),
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.chunks = []
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()
        deadline = time.monotonic() + TIMEOUT
        while not self.chunks:
            if time.monotonic() > deadline:
                raise RuntimeError("parec recorded nothing")
            time.sleep(0.01)

    def read(self):
        fd = self.proc.stdout.fileno()
        while True:
            ready, _, _ = select.select([fd], [], [], 1)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    return
                self.chunks.append((time.monotonic(), chunk))

    def stop(self):
        """The samples, and the monotonic time of sample 0: taken from the
        chunk that arrived soonest after it could have."""
        self.proc.terminate()
        self.proc.wait(TIMEOUT)
        self.thread.join(TIMEOUT)
        data = b"".join(c for _, c in self.chunks)
        samples = array("h", data[:len(data) // 2 * 2])
        if sys.byteorder != "little":
            samples.byteswap()
        total, start = 0, None
        for arrived, chunk in self.chunks:
            total += len(chunk)
            t = arrived - total / 2 / self.rate
            start = t if start is None else min(start, t)
        return samples, start


def tones(samples, rate, gap=0.15):
    """The tones in a recording, as (first sample, past the last, Hz, ms of
    dropouts), a tone being sound with no silence of gap seconds inside it:
    a player's stream that runs dry for a moment on a busy machine leaves a
    dropout inside its beep, not a second beep.
    The pitch comes from the rising crossings of zero, placed between
    samples, over the stretches that sound; the dropouts are counted
    apart."""
    loud = [i for i, v in enumerate(samples) if abs(v) > 1000]
    spans = []
    for i in loud:
        if spans and i - spans[-1][1] <= gap * rate:
            spans[-1][1] = i
        else:
            spans.append([i, i])
    found = []
    for first, last in spans:
        # A crossing between samples i and i + 1, on the line between them.
        at = [i + samples[i] / (samples[i] - samples[i + 1]) for i in range(first, last)
              if samples[i] < 0 <= samples[i + 1]]
        periods = sorted(b - a for a, b in zip(at, at[1:]))
        typical = periods[len(periods) // 2] if periods else 0
        sounding = [p for p in periods if p < 1.5 * typical]
        hz = rate * len(sounding) / sum(sounding) if sounding else 0.0
        dropout = sum(p - typical for p in periods if p >= 1.5 * typical)
        found.append((first, last + 1, hz, 1000 * dropout / rate))
    return found


def main(command):
    if not command:
        sys.exit(f"usage: {sys.argv[0]} COMMAND [ARGUMENT...]")
    server = soundserver()
    try:
        return commands.run(command, server.env())
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
