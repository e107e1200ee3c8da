"""Windows as the tests run the game's Windows build: Debian's wine64 with
a prefix of its own (its C: drive and registry) on the test's X server, its
Unix home kept apart, and the paths of its drive C: as Unix paths."""

import contextlib
import os
import shutil
import subprocess
import tempfile

from tolvenix import finish
from xdisplay import xenv

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
TIMEOUT = 60  # seconds for a prefix to be made, or for its programs to end


class machine:
    """A Wine prefix in folder: programs started there, and its drive C:."""

    def __init__(self, folder):
        home = os.path.join(folder, "home")
        os.makedirs(home, exist_ok=True)
        self.prefix = os.path.join(folder, "prefix")
        self.env = xenv()
        self.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"), WINEPREFIX=self.prefix,
                        WINEDEBUG="-all",
                        # No Mono or Gecko to be offered, no menu entries made
                        # on the Unix desktop, and Wine's own ALSA driver,
                        # which complains of no sound card, left out.
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv=d")

    def c(self, path):
        """The Unix path of a path on drive C:, given as C:\\..."""
        assert path[:3].upper() == "C:\\", path
        return os.path.join(self.prefix, "drive_c", *path[3:].split("\\"))

    def start(self, program, *args, cwd=None, env=None, stdin=subprocess.DEVNULL):
        """program (a Windows path) run by wine64, from the Unix folder cwd,
        its output read as text."""
        return subprocess.Popen([WINE, program, *args], cwd=cwd, env={**self.env, **(env or {})}, stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def run(self, program, *args, cwd=None, env=None, timeout=TIMEOUT):
        """program run to its end: its exit status, output and errors."""
        return finish(self.start(program, *args, cwd=cwd, env=env), timeout)

    def launch(self, path):
        """What path (a program or a shortcut) starts, started as Explorer
        starts it, without waiting for it; what it writes is not read, since
        it would keep the output open."""
        subprocess.run([WINE, "start", path], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=TIMEOUT, check=True)

    def settle(self):
        """Waits until every program of the prefix has ended, those a program
        left behind (an uninstaller's copy of itself) among them."""
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=TIMEOUT, check=True)

    def stop(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, timeout=TIMEOUT, stderr=subprocess.DEVNULL)


@contextlib.contextmanager
def windows():
    """A fresh Wine prefix for the time of a with block, made before it is
    used so that its making shows no window; gives its machine."""
    folder = tempfile.mkdtemp(prefix="tolvenix-wine-")
    m = machine(folder)
    try:
        status, out, err = m.run("wineboot", "-i")
        assert status == 0, f"wineboot: status {status}, {out!r}, {err[-2000:]!r}"
        m.settle()
        yield m
    finally:
        m.stop()
        shutil.rmtree(folder, ignore_errors=True)
