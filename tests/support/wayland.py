"""Real Wayland compositors for the tests: a headless sway of their own, with
XWayland beside it, a mouse and a keyboard sent to its seat through its
virtual-device protocols (the wlinput program), its screen read with grim
and its windows with swaymsg; and weston's headless compositor, which has no
seat at all.

Each compositor runs in mount and network namespaces of its own, with a
/tmp of its own: XWayland picks its display number from the sockets and lock
files it finds there and in the abstract socket namespace, so runs side by
side would otherwise meet. The compositors refuse to run as root: under root
they run as nobody, and the test's own programs reach them as root; under
another user, everything runs as that user, in a user namespace of its own
that lets it make the others."""

import contextlib
import ctypes
import glob
import json
import os
import pwd
import signal
import subprocess
import tempfile

import xdisplay
from waiting import waitfor

TIMEOUT = 10  # seconds for a compositor, XWayland or a tool to answer
NOBODY = 65534
CLONE_NEWNS, CLONE_NEWNET, CLONE_NEWUSER = 0x00020000, 0x40000000, 0x10000000
MS_REC, MS_PRIVATE = 0x4000, 0x40000
# evdev's codes, as a real mouse and keyboard send them.
BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
KEY_A = 30


@contextlib.contextmanager
def namespaces():
    """Mount and network namespaces of this process's own, with an empty /tmp,
    for the time of a with block. Under root the ones it had come back after;
    under another user, whose user namespace cannot be left, they stay."""
    libc = ctypes.CDLL(None, use_errno=True)

    def check(result, what):
        if result != 0:
            raise OSError(ctypes.get_errno(), f"{what}: {os.strerror(ctypes.get_errno())}")

    root = os.getuid() == 0
    uid, gid, cwd = os.getuid(), os.getgid(), os.getcwd()
    back = [(os.open(f"/proc/self/ns/{name}", os.O_RDONLY), flag)
            for name, flag in (("mnt", CLONE_NEWNS), ("net", CLONE_NEWNET)) if root]
    try:
        check(libc.unshare(CLONE_NEWNS | CLONE_NEWNET | (0 if root else CLONE_NEWUSER)), "unshare")
        if not root:
            for name, line in (("setgroups", "deny"), ("uid_map", f"{uid} {uid} 1"), ("gid_map", f"{gid} {gid} 1")):
                with open(f"/proc/self/{name}", "w") as f:
                    f.write(line)
        check(libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None), "making the mounts private")
        check(libc.mount(b"tmpfs", b"/tmp", b"tmpfs", 0, b"mode=1777"), "mounting /tmp")
        yield
    finally:
        for fd, flag in back:
            libc.setns(fd, flag)
            os.close(fd)
        os.chdir(cwd)


def unprivileged(command):
    """The command as a compositor runs: as nobody under root."""
    if os.getuid() != 0:
        return command
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *command]


def runtimedir():
    """A private XDG_RUNTIME_DIR for a compositor, owned by the user it runs
    as."""
    path = tempfile.mkdtemp(prefix="runtime-")
    if os.getuid() == 0:
        os.chown(path, NOBODY, NOBODY)
    return path


def stop(p):
    if p.poll() is None:
        p.terminate()
        try:
            p.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def waitsocket(runtime, compositor, log):
    """The name of the Wayland socket the compositor opens in its runtime
    folder, once it takes connections."""
    def found():
        if compositor.poll() is not None:
            with open(log) as f:
                raise AssertionError(f"the compositor ended with status {compositor.returncode}: {f.read()[-2000:]}")
        names = [os.path.basename(s) for s in glob.glob(os.path.join(runtime, "wayland-*"))
                 if not s.endswith(".lock")]
        return names[0] if names else None
    return waitfor(found, TIMEOUT, "the compositor's Wayland socket")


class screenshot(xdisplay.screenshot):
    """The whole output as grim takes it, read from its PPM."""

    def __init__(self, env):
        data = subprocess.run(["grim", "-t", "ppm", "-"], env=env, check=True, capture_output=True,
                              timeout=TIMEOUT).stdout
        fields = data.split(maxsplit=4)
        if fields[0] != b"P6" or fields[3] != b"255":
            raise AssertionError(f"unexpected picture from grim: {data[:20]!r}")
        self.w, self.h = int(fields[1]), int(fields[2])
        self.pixels = fields[4]

    def at(self, x, y):
        i = 3 * (y * self.w + x)
        return int.from_bytes(self.pixels[i:i + 3], "big")


class picture(xdisplay.picture):
    """Where the game's pixels are in a window of the compositor: its content
    (x, y, w, h), in the layout's points, which are the output's pixels at
    scale 1. The game puts its picture at the largest whole scale, centred."""

    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = x, y, w, h
        self.scale = max(1, min(w // xdisplay.GAMEW, h // xdisplay.GAMEH))
        self.left = x + (w - xdisplay.GAMEW * self.scale) // 2
        self.top = y + (h - xdisplay.GAMEH * self.scale) // 2


class wlinput:
    """The wlinput program on the compositor: one virtual mouse and one
    virtual keyboard for as long as it runs; every call returns once the
    compositor has taken what it sent."""

    def __init__(self, program, env, width, height):
        self.p = subprocess.Popen([program, str(width), str(height)], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        self.answer()

    def answer(self):
        if self.p.stdout.readline() != "ok\n":
            raise AssertionError(f"wlinput failed, exit status {self.p.wait(TIMEOUT)}")

    def send(self, *command):
        self.p.stdin.write(" ".join(map(str, command)) + "\n")
        self.p.stdin.flush()
        self.answer()

    def move(self, dx, dy, times=1):
        """The mouse moved as a hand moves it: relative motion."""
        self.send("move", dx, dy, times)

    def place(self, x, y):
        """The pointer put at a point of the layout."""
        self.send("place", x, y)

    def button(self, code, down):
        self.send("button", code, int(down))

    def key(self, code):
        self.send("key", code, 1)
        self.send("key", code, 0)

    def close(self):
        self.p.stdin.close()
        self.p.wait(TIMEOUT)


class sway:
    """A running headless sway, as the tests reach it."""

    def __init__(self, runtime, socket, ipc, display, width, height):
        self.runtime, self.socket, self.ipc, self.display = runtime, socket, ipc, display
        self.width, self.height = width, height
        self.input = None

    def wayenv(self):
        """The environment of a native Wayland client of this compositor,
        which has no X display to fall back on."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
        env.update(WAYLAND_DISPLAY=os.path.join(self.runtime, self.socket))
        return env

    def xenv(self):
        """The environment of an X client of this compositor's XWayland,
        which knows of no Wayland display."""
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env.update(DISPLAY=self.display)
        return env

    def swaymsg(self, kind):
        result = subprocess.run(["swaymsg", "-s", self.ipc, "-r", "-t", kind], capture_output=True, text=True,
                                timeout=TIMEOUT)
        if result.returncode != 0:
            raise AssertionError(f"swaymsg -t {kind}: {result.stderr.strip()}")
        return json.loads(result.stdout)

    def views(self):
        """Every window in the tree, with its content's place in the layout."""
        found, nodes = [], [self.swaymsg("get_tree")]
        while nodes:
            node = nodes.pop()
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
            if node.get("pid") and node.get("type") in ("con", "floating_con"):
                found.append(node)
        return found

    def findwindow(self, p, timeout=30.0):
        """The window the process p (a Popen) shows, once it is mapped with
        its place: the tree's node for it. A process that ends first fails
        with what it printed."""
        def mapped():
            if p.poll() is not None:
                out, err = p.communicate()
                raise AssertionError(f"the program ended before its window appeared: exit status "
                                     f"{p.returncode}, output {out!r}, errors {(err or '')[-2000:]!r}")
            views = [v for v in self.views() if v["pid"] == p.pid and v["window_rect"]["width"] > 0]
            return views[0] if views else None
        return waitfor(mapped, timeout, "the game's window")

    def window(self, p):
        """The tree's node for the window of p, as it is now."""
        views = [v for v in self.views() if v["pid"] == p.pid]
        assert len(views) == 1, f"the program has {len(views)} windows"
        return views[0]

    def picture(self, view):
        r = view["rect"]
        return picture(r["x"], r["y"], r["width"], r["height"])

    def screenshot(self):
        return screenshot(self.wayenv())


@contextlib.contextmanager
def compositor(wlinputprogram, width=1920, height=1080, xwayland=False, clientdecorations=False):
    """A headless sway of its own with one output of the given size, a
    seat, a mouse and a keyboard, for the time of a with block; with
    xwayland, its X display started and open to the test's programs too;
    with clientdecorations, leaving every window to decorate itself, as
    GNOME does. Gives the sway."""
    with namespaces():
        runtime = runtimedir()
        config = os.path.join(runtime, "config")
        with open(config, "w") as f:
            # Without the seat that takes every device, the virtual mouse
            # belongs to none and the pointer is never locked. Windows without
            # borders or title bars have their content where the tree says.
            f.write(f"seat seat0 fallback true\nxwayland enable\noutput HEADLESS-1 resolution {width}x{height} "
                    f"scale 1\ndefault_border none\ndefault_floating_border none\n")
            if clientdecorations:
                f.write('for_window [app_id=".*"] border csd\n')
        log = os.path.join(runtime, "sway.log")
        env = {"PATH": os.environ["PATH"], "HOME": runtime, "XDG_RUNTIME_DIR": runtime, "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman", "WLR_HEADLESS_OUTPUTS": "1"}
        with open(log, "w") as logfile:
            p = subprocess.Popen(unprivileged(["sway", "-c", config]), env=env, stdout=logfile, stderr=logfile)
        s = None
        try:
            socket = waitsocket(runtime, p, log)
            ipc = waitfor(lambda: glob.glob(os.path.join(runtime, "sway-ipc.*.sock")), TIMEOUT, "sway's IPC")[0]
            display = ":" + waitfor(lambda: glob.glob("/tmp/.X11-unix/X*"), TIMEOUT, "XWayland's socket")[0][
                len("/tmp/.X11-unix/X"):]
            s = sway(runtime, socket, ipc, display, width, height)
            if xwayland:
                # XWayland starts at its first client and lets in only
                # programs of its own user's until told otherwise.
                me = pwd.getpwuid(os.getuid()).pw_name
                subprocess.run(unprivileged(["xhost", f"+si:localuser:{me}"]), env=dict(env, DISPLAY=display),
                               check=True, stdout=subprocess.DEVNULL, timeout=TIMEOUT)
            s.input = wlinput(wlinputprogram, s.wayenv(), width, height)
            yield s
        finally:
            if s and s.input:
                s.input.close()
            stop(p)


@contextlib.contextmanager
def seatless():
    """Weston's headless compositor, which has no seat, for the time of a
    with block. Gives the environment of a native client of it and the
    compositor's process."""
    with namespaces():
        runtime = runtimedir()
        log = os.path.join(runtime, "weston.log")
        env = {"PATH": os.environ["PATH"], "HOME": runtime, "XDG_RUNTIME_DIR": runtime}
        p = subprocess.Popen(unprivileged(["weston", "--backend=headless-backend.so", f"--log={log}"]), env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            socket = waitsocket(runtime, p, log)
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
            yield dict(env, WAYLAND_DISPLAY=os.path.join(runtime, socket)), p
        finally:
            os.kill(p.pid, signal.SIGCONT)  # in case a test stopped it
            stop(p)
