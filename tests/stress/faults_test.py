"""Faults around the real game binary in a real X server: no fonts at all,
a font file that never ends, the largest font the format allows, no audio
device, the window closed, a signal while a button is held, a storm of
resizes, a window shrunk to a pixel, the pointer leaving the window, an X
server too busy to take a connection at once. The game plays on through
each, and ends as a key ends it: exit status 0 and the farewell line, with
nothing crashing or hanging."""

import os
import random
import signal
import socket
import subprocess
import tempfile
import threading
import time

from ega import BLACK, DARKGRAY, YELLOW
from procstat import cpuseconds, stacks, status, threads
from tolvenix import FAREWELL, NOVIDEO, run
from waiting import waitfor
from xdisplay import (click, closewindow, desktop, findwindow, free, geometry, noxenv, picture, push, screenshot,
                      xdotool, xenv)

MX, MY = 639, 479
TITLE = 5.0  # seconds the title stands

# Game pixels: the first label's cell, the second's, the two operand boxes.
CELL1, CELL2 = (20, 10, 140, 108), (20, 130, 140, 228)
FIRSTBOX, SECONDBOX = (MX // 2, MY // 8, MX - 10, MY // 8 + 50), (MX // 2, 3 * MY // 8, MX - 10, 3 * MY // 8 + 50)


def yellow(shot, pic, area):
    return sum(c == YELLOW for c in shot.region(pic, *area))


def board(p, pic):
    """Waits for the board after the title, then lets it settle."""
    waitfor(lambda: screenshot().game(pic, 600, 20) == BLACK and yellow(screenshot(), pic, CELL1) > 0,
            TITLE + 5.0, "the board")
    time.sleep(0.3)
    assert p.poll() is None, "the game ended by itself"


def ended(p, within, what):
    """The game ended as a key ends it, within that many seconds."""
    since = time.monotonic()
    try:
        out, err = p.communicate(timeout=within)
    except subprocess.TimeoutExpired as e:
        raise AssertionError(f"{what}: the game had not ended after {within} s; it had written {e.output!r}; "
                             f"its threads and children: {threads(p.pid)}; its calls:\n{stacks(p.pid)}") from e
    took = time.monotonic() - since
    print(f"{what}: ended {took:.2f} s later, exit status {p.returncode}")
    assert p.returncode == 0, f"exit status {p.returncode}: {err}"
    assert out == FAREWELL, repr(out)
    return took


def playson(p, pic, what):
    """A left click in the column moves the yellow label down a cell; then a
    key ends the game."""
    click(pic, 40, 240, 1)
    waitfor(lambda: yellow(screenshot(), pic, CELL2) > 0 and yellow(screenshot(), pic, CELL1) == 0, 2.0,
            "the second label to turn yellow")
    xdotool("key", "a")
    ended(p, 5, what)


def inprivatemounts(command):
    """The command in a mount namespace of its own: as root directly, as anyone
    else in a user namespace where they are root."""
    return ["unshare", "-m" if os.geteuid() == 0 else "-rm", "sh", "-c", command, "sh"]


def fontsizes(p, what):
    """Once the board is up, the yellow pixels of the first label and of the
    first operand, which tell a stroked font from the 8x8 one; then a click
    and a key, for the game to play on and end."""
    pic = picture(findwindow(p))
    board(p, pic)
    shot = screenshot()
    label, first = yellow(shot, pic, CELL1), yellow(shot, pic, FIRSTBOX)
    print(f"{what}: yellow pixels: label {label}, first operand {first}")
    playson(p, pic, what)
    return label, first


def test_nofonts(start, fontdir):
    """Neither font in the current folder nor in the system's: everything in
    the built-in 8x8 font at size 1."""
    empty = tempfile.mkdtemp()
    wrap = inprivatemounts('mount --bind "$1" "$2" && exec "$3"') + [empty, fontdir]
    label, first = fontsizes(start(wrap=wrap), "no fonts")
    assert 0 < label < 25 and 0 < first < 25, "not the 8x8 font"


def boardof(start, cwd, what):
    """The game started in cwd: the board within the title's time and a
    second of its window, its labels' and first operand's pixels, what it
    said on stderr. A key then ends it."""
    p = start(cwd=cwd)
    pic = picture(findwindow(p))
    since = time.monotonic()
    waitfor(lambda: screenshot().game(pic, 600, 20) == BLACK and yellow(screenshot(), pic, CELL1) > 0,
            TITLE + 1.0, f"the board ({what})")
    up, cpu = time.monotonic() - since, cpuseconds(p.pid)
    time.sleep(0.3)
    shot = screenshot()
    shown = shot.region(pic, *CELL1), shot.region(pic, *FIRSTBOX)
    peak = status(p.pid, "VmHWM")
    print(f"{what}: board {up:.2f} s after the window, {cpu:.2f} s of CPU by then, peak resident memory "
          f"{peak // 1024} MB")
    assert peak < 64 * 1024, f"{what}: {peak} kB resident"
    xdotool("key", "a")
    out, err = p.communicate(timeout=5)
    assert p.returncode == 0 and out == FAREWELL, f"{what}: exit status {p.returncode}, {out!r}, {err[-2000:]}"
    return shown, err, cpu


def fedfifo(path):
    """A FIFO kept full while the test runs: whoever reads it never comes to
    its end."""
    os.mkfifo(path)

    def feed():
        fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)  # a writer needs no reader to open
        while True:
            try:
                os.write(fd, bytes(65536))
            except BlockingIOError:
                time.sleep(0.001)
    threading.Thread(target=feed, daemon=True).start()


def test_fontfedfifo(start):
    """A FIFO kept full under either font's name in the current folder, which
    is read first: a reader would never come to its end. The board comes as
    soon as ever, drawn in the system's fonts, and the player is told once
    of the file passed over. The other files that are no fonts are the font
    reader's own tests."""
    reference, _, _ = boardof(start, tempfile.mkdtemp(), "the system's fonts")
    for name in ("rowmant.jhf", "futural.jhf"):
        cwd = tempfile.mkdtemp()
        fedfifo(os.path.join(cwd, name))
        shown, err, _ = boardof(start, cwd, f"a fed FIFO as {name}")
        assert shown == reference, f"a fed FIFO as {name}: the board is not in the system's fonts"
        passed = [line for line in err.splitlines() if "passed over" in line]
        assert passed == [f"tolvenix: {name} passed over: not a regular file"], passed


def test_fontlarge(start):
    """A well-formed font as large as the format allows, 224 glyphs of 999
    vertices, as the triplex or the sans serif: the board comes within the
    title's time and a second, and the CPU it took to be drawn is printed."""
    rng = random.Random(7)
    font = b"".join(b"%5d999FZ" % (i + 1) + bytes(rng.randint(33, 126) for _ in range(2 * 998)) + b"\n"
                    for i in range(224))
    _, _, plain = boardof(start, tempfile.mkdtemp(), "the system's fonts")
    for name in ("rowmant.jhf", "futural.jhf"):
        cwd = tempfile.mkdtemp()
        with open(os.path.join(cwd, name), "wb") as f:
            f.write(font)
        _, _, cpu = boardof(start, cwd, f"large font as {name}")
        print(f"large font as {name}: {cpu - plain:+.2f} s of CPU to the board against the system's fonts")


def test_noaudio(start):
    """An audio driver that does not exist: the beep of a click on the operand
    side is silent, and the click still switches the operand."""
    p = start(env=dict(xenv(), SDL_AUDIODRIVER="nosuchdriver"))
    pic = picture(findwindow(p))
    board(p, pic)
    click(pic, 500, 240, 1)
    first = yellow(screenshot(), pic, FIRSTBOX)
    xdotool("mousemove_relative", "--", 0, 10 * pic.scale)
    waitfor(lambda: yellow(screenshot(), pic, SECONDBOX) > 0, 2.0, "the second operand to show")
    assert yellow(screenshot(), pic, FIRSTBOX) == first, "the first operand changed"
    xdotool("key", "a")
    ended(p, 5, "no audio")


def test_closetitle(start):
    """The window closed, SIGTERM or SIGINT a second into the title: the
    title is cut short and the game ends as a key ends it, long before the
    title's five seconds are out."""
    for how in ["close", signal.SIGTERM, signal.SIGINT]:
        p = start()
        win = findwindow(p)
        time.sleep(1.0)
        if how == "close":
            closewindow(win)
        else:
            p.send_signal(how)
        took = ended(p, TITLE + 5.0, f"{getattr(how, 'name', how)} during the title")
        assert took < TITLE - 2.0, f"{how} during the title ended the game {took:.2f} s later"


def test_closeplay(start):
    p = start()
    pic = picture(findwindow(p))
    board(p, pic)
    closewindow(findwindow(p))
    ended(p, 5, "closed during play")


def test_sigterm(start):
    """SIGTERM while the game waits for a held button to be let go."""
    p = start()
    pic = picture(findwindow(p))
    board(p, pic)
    xdotool("mousemove", *pic.screenpoint(40, 240))
    time.sleep(0.1)
    xdotool("mousedown", 1)
    try:
        time.sleep(0.3)
        p.send_signal(signal.SIGTERM)
        ended(p, 5, "SIGTERM with the button held")
    finally:
        xdotool("mouseup", 1)


def test_resizes(start):
    """A hundred resizes within a second, then the board at the last size."""
    p = start()
    win = findwindow(p)
    board(p, picture(win))
    rng = random.Random(6)
    storm = []
    for _ in range(99):
        storm += ["windowsize", win, rng.randrange(160, 1900), rng.randrange(120, 1060), "sleep", "0.01"]
    started = time.monotonic()
    xdotool(*storm, "windowsize", win, 1280, 960)
    print(f"resizes: 100 in {time.monotonic() - started:.2f} s")
    waitfor(lambda: picture(win).w == 1280, 2.0, "the last size")
    pic = picture(win)
    waitfor(lambda: yellow(screenshot(), pic, CELL1) > 0, 2.0, "the board at the last size")
    playson(p, pic, "resizes")


def test_tinywindow(start):
    """Shrunk to a pixel or three, far below the picture's smallest, with the
    mouse moving over it, then back to full size: a change of the window
    counts no motion, so after motion that adds up to none the operand is as
    it was."""
    p = start()
    win = findwindow(p)
    pic = picture(win)
    board(p, pic)
    before = screenshot().region(pic, *FIRSTBOX)
    for w, h in ((1, 1), (3, 1), (1, 3)):
        xdotool("windowsize", win, w, h)
        time.sleep(0.2)
        push(0, 7, 3)
        push(0, -7, 3)
        time.sleep(0.2)
        assert p.poll() is None, f"the game ended at {w}x{h}: {p.communicate()[1][-2000:]}"
    xdotool("windowsize", win, 1280, 960)
    waitfor(lambda: picture(win).w == 1280, 2.0, "the full size")
    time.sleep(0.3)
    assert screenshot().region(pic, *FIRSTBOX) == before, "the first operand is not as it was"
    playson(p, pic, "tiny window")


def test_leave(start):
    """The pointer leaves the window and comes back in elsewhere on the same
    row, the mouse freed: the game's pointer follows it, the operand stays,
    and a click there acts by where it came back."""
    p = start()
    pic = picture(findwindow(p))
    board(p, pic)
    free()
    xdotool("mousemove", *pic.screenpoint(400, 240))
    time.sleep(0.2)
    first = yellow(screenshot(), pic, FIRSTBOX)
    for outside in ((5, 5), (pic.x + pic.w // 2, pic.y + pic.h + 10)):
        xdotool("mousemove", *outside)
        time.sleep(0.2)
    xdotool("mousemove", *pic.screenpoint(100, 240))
    time.sleep(0.3)
    assert yellow(screenshot(), pic, FIRSTBOX) == first, "the first operand changed"
    playson(p, pic, "pointer left and came back")


def test_busyx(start):
    """The X server refuses the first connections, as one does while its
    queue of new connections is full: the game tries again and plays. Five:
    the game's first look at whether the server answers tries both of the
    socket's names, then SDL's first connection both, and one more."""
    env = dict(xenv(), LD_PRELOAD=os.environ["TOLVENIX_BUSYX"], TOLVENIX_BUSY_X="5")
    # A sanitized build wants its own runtime first among the libraries.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    p = start(env=env)
    pic = picture(findwindow(p))
    board(p, pic)
    playson(p, pic, "busy X server")


def test_stoppedx(start):
    """The X server stops answering (SIGSTOP) while the game runs: SIGTERM
    still ends the game, within its two seconds' grace, saying why."""
    with desktop(1280, 1024, wm=False) as xvfb:
        p = start()
        pic = picture(findwindow(p))
        board(p, pic)
        os.kill(xvfb.pid, signal.SIGSTOP)
        since = time.monotonic()
        p.send_signal(signal.SIGTERM)
        out, err = p.communicate(timeout=10)
        took = time.monotonic() - since
        print(f"X server stopped: SIGTERM ended the game {took:.2f} s later, exit status {p.returncode}")
        assert p.returncode == 1, f"exit status {p.returncode}: {err}"
        assert "display does not answer" in err, repr(err)
        assert took < 3.0, f"the game took {took:.2f} s to end"
        os.kill(xvfb.pid, signal.SIGCONT)
        # A second signal ends it at once.
        p = start()
        findwindow(p)
        os.kill(xvfb.pid, signal.SIGSTOP)
        p.send_signal(signal.SIGINT)
        time.sleep(0.2)
        since = time.monotonic()
        p.send_signal(signal.SIGINT)
        out, err = p.communicate(timeout=10)
        print(f"X server stopped: a second SIGINT ended the game {time.monotonic() - since:.2f} s later")
        assert p.returncode == 1 and "asked again" in err, f"exit status {p.returncode}: {err}"


def test_silentx(game):
    """A display whose socket takes the connection and never answers: the
    game gives up within seconds, as with no display."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    for number in range(4700, 4800):
        try:
            listener.bind(f"\0/tmp/.X11-unix/X{number}")
            if not os.path.exists(f"/tmp/.X11-unix/X{number}"):
                break
        except OSError:
            listener.close()
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.listen(8)
    try:
        code, out, err, took = run(game, dict(xenv(), DISPLAY=f":{number}"), 30)
        print(f"silent X server: the game ended {took:.2f} s later")
        assert code == 1, f"exit status {code}: {err}"
        assert out == NOVIDEO, repr(out)
        assert "does not answer" in err, repr(err)
    finally:
        listener.close()


def test_flood(start):
    """30,000 clicks as fast as xdotool sends them, during the title with the
    mouse not yet captured and on the board with it captured: the memory
    stays where it was, and the next key ends the game."""
    # A sanitized build holds freed memory back a while before it is used
    # again; a small hold keeps what is measured the program's own.
    env = dict(xenv())
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=1"]))
    for when in ["title", "board"]:
        p = start(env=env)
        pic = picture(findwindow(p))
        if when == "board":
            board(p, pic)
        else:
            xdotool("mousemove", *pic.screenpoint(100, 100))
        before = status(p.pid, "VmRSS")
        started = time.monotonic()
        xdotool("click", "--repeat", 30000, "--delay", 0, 1, timeout=None)
        after = status(p.pid, "VmRSS")
        print(f"flood during the {when}: 30000 clicks in {time.monotonic() - started:.1f} s, resident memory "
              f"{before} kB before, {after} kB after")
        assert after - before < 8 * 1024, f"{when}: the memory grew from {before} kB to {after} kB"
        xdotool("key", "a")
        ended(p, 30, f"a key after the flood during the {when}")


def framed(win):
    """The window's frame on the screen: left, top, right, bottom, from the
    window's place and the window manager's frame extents."""
    x, y, w, h = geometry(win)
    extents = subprocess.run(["xprop", "-id", str(win), "_NET_FRAME_EXTENTS"], env=xenv(), capture_output=True,
                             text=True).stdout
    left, right, top, bottom = map(int, extents.split("=")[1].split(",")) if "=" in extents else (0, 0, 0, 0)
    return x - left, y - top, x + w + right, y + h + bottom


def test_smallscreen(start):
    """Screens smaller than the picture, bare at 320x240 and at 640x480 with
    a window manager's frame round the window: the whole window on the
    screen, the picture shrunk to fit, and the game plays."""
    for width, height, wm in [(320, 240, False), (640, 480, True)]:
        with desktop(width, height, wm):
            p = start()
            win = findwindow(p)
            deadline = time.monotonic() + 5
            while True:
                left, top, right, bottom = framed(win)
                if (left >= 0 and top >= 0 and right <= width and bottom <= height) or time.monotonic() > deadline:
                    break
                time.sleep(0.1)
            print(f"{width}x{height}: the window in its frame spans ({left}, {top}) to ({right}, {bottom})")
            assert left >= 0 and top >= 0 and right <= width and bottom <= height, \
                f"the window does not fit on the {width}x{height} screen"
            pic = picture(win)
            assert pic.w < 640 and abs(pic.w * 3 - pic.h * 4) < 4, f"the window is {pic.w}x{pic.h}, not below 1x at 4:3"
            # The top middle: black before the first frame, the title's dark
            # grey, then the board's black.
            spot = pic.x + pic.w // 2, pic.y + 5
            waitfor(lambda: screenshot().at(*spot) == DARKGRAY, TITLE, "the title")
            waitfor(lambda: screenshot().at(*spot) == BLACK, TITLE + 5.0, "the board")
            xdotool("key", "a")
            ended(p, 5, f"{width}x{height} screen")


def test_quiet(start):
    """No display, then a display without any sound: what the game writes
    on stderr is only its own lines."""
    p = start(env=noxenv())
    out, err = p.communicate(timeout=10)
    assert p.returncode == 1, f"exit status {p.returncode}: {err}"
    assert err and all(line.startswith("tolvenix: ") for line in err.splitlines()), repr(err)
    env = {k: v for k, v in xenv().items() if k not in ("SDL_AUDIODRIVER", "PULSE_SERVER", "AUDIODEV")}
    env["PULSE_SERVER"] = "unix:/nonexistent"  # no sound server either
    p = start(env=env)
    pic = picture(findwindow(p))
    board(p, pic)
    click(pic, 500, 240, 1)  # a beep, silent
    xdotool("key", "a")
    out, err = p.communicate(timeout=10)
    assert p.returncode == 0 and out == FAREWELL, f"exit status {p.returncode}: {out!r}"
    assert all(line.startswith("tolvenix: ") for line in err.splitlines()), repr(err)

