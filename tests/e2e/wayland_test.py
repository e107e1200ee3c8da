"""The real game binary end to end under a real Wayland compositor, as a
native Wayland client and through XWayland; its window's decorations where
the compositor leaves them to it; and on compositors without a seat or that
do not answer. The game is named by TOLVENIX_GAME and the compositor's input
client by TOLVENIX_WLINPUT."""

import os
import signal
import tempfile
import time

import pytest

import wayland
from board import MX, MY, count, firstbox, yellowcell, yellowcells
from ega import BLACK, BLUE, DARKGRAY, MAGENTA, PALETTE, WHITE, YELLOW
from tolvenix import FAREWELL, NOVIDEO, run, start
from waiting import waitfor
from wayland import BTN_LEFT, BTN_MIDDLE, BTN_RIGHT, KEY_A

CAPTURED = "Tolvenix (middle click frees the mouse)"
# How the game reaches the compositor: the shell its window has there, and
# whether the desktop pointer can be put where the game's is as the mouse is
# freed (X lets a program move it, Wayland does not).
MODES = {
    "native": {"xwayland": False, "shell": "xdg_shell", "warps": False},
    "xwayland": {"xwayland": True, "shell": "xwayland", "warps": True},
}


class session:
    """The game on a compositor of its own: the compositor, the game's
    process, its window's node and where its pixels are."""

    def __init__(self, sway, mode, p):
        self.sway, self.mode, self.p = sway, mode, p
        self.view = sway.findwindow(p)
        self.pic = sway.picture(self.view)
        self.input = sway.input

    def shot(self):
        return self.sway.screenshot()

    def title(self):
        return self.sway.window(self.p)["name"]

    def board(self):
        """Waits for the board, whose start captures the mouse."""
        waitfor(lambda: self.title() == CAPTURED, 15, "the board, with the mouse captured")
        waitfor(lambda: self.shot().game(self.pic, 600, 20) == BLACK, 5, "the board's ground")
        time.sleep(0.3)

    def firstbox(self):
        return firstbox(self.shot(), self.pic)

    def waitbox(self, wanted, what):
        """Waits until the first operand's box shows as wanted(box) holds."""
        waitfor(lambda: wanted(self.firstbox()), 5, what)

    def click(self, code):
        """A press and a release held as a hand holds them: the game samples
        the buttons, and a press and release between two samples would go
        unseen. A sanitized game under a software compositor on a busy
        machine can take a tenth of a second between samples."""
        self.input.button(code, True)
        time.sleep(0.3)
        self.input.button(code, False)
        time.sleep(0.3)

    def free(self):
        self.click(BTN_MIDDLE)
        waitfor(lambda: self.title() == "Tolvenix", 5, "the mouse freed by a middle click")

    def place(self, gx, gy):
        """The desktop pointer put over game pixel (gx, gy), a jump."""
        self.input.place(*self.pic.screenpoint(gx, gy))
        time.sleep(0.1)


def noleakcheck():
    """AddressSanitizer's options, if any, with the check for leaks at the end
    left out. SDL's Wayland video leaks as it ends: its displays, proxies of
    the compositor's objects, and a keymap of the xkbcommon that it has
    unloaded by then, so that no suppression can name it; a program that only
    opens and closes a window leaks the same. A sanitized game is checked for
    leaks of its own under X, and on Wayland where it finds no seat."""
    return ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))


@pytest.fixture(params=MODES)
def played(request, game, wlinput):
    mode = MODES[request.param]
    with wayland.compositor(wlinput, xwayland=mode["xwayland"]) as sway:
        if mode["xwayland"]:
            env = sway.xenv()
        else:
            env = dict(sway.wayenv(), SDL_VIDEODRIVER="wayland", ASAN_OPTIONS=noleakcheck())
        p = start(game, env)
        try:
            s = session(sway, mode, p)
            assert s.view["shell"] == mode["shell"], f"the window is {s.view['shell']}'s"
            yield s
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()


def stroke(total, step):
    """Steps of motion that add up to total, alternately a unit shorter and
    longer than step: each unlike the one before, which X's raw motion through
    SDL needs (it drops a raw event equal to the one before it within the same
    millisecond)."""
    steps = [step - 1, step + 1] * (total // (2 * step))
    assert sum(steps) == total
    return steps


def test_title(played):
    time.sleep(1.0)
    shot = played.shot()
    assert shot.game(played.pic, 5, 5) == DARKGRAY, "title ground"
    assert shot.game(played.pic, 0, 200) == WHITE and shot.game(played.pic, MX, 200) == WHITE, "title border"
    # Colour 0 shows the dark grey ground, so black is the one colour missing.
    fan = set(shot.region(played.pic, 0, MY - 1, 15, MY - 1))
    assert fan == set(PALETTE) - {BLACK}, f"the fan's bottom row shows {sorted(map(hex, fan))}"
    assert count(shot.region(played.pic, 200, 150, 440, 230), WHITE) > 200, "the title text"
    assert played.title() == "Tolvenix", "the mouse is captured before the board"


def test_board(played):
    played.board()
    shot = played.shot()
    assert shot.game(played.pic, 600, 20) == BLACK, "board ground"
    divider = shot.region(played.pic, MX // 4, 0, MX // 4 + 10, MY)
    assert count(divider, MAGENTA) > 500 and count(divider, BLACK) > 500, "hatched divider"
    assert yellowcell(shot, played.pic) == 1
    assert count(firstbox(shot, played.pic), YELLOW) > 20, "the first operand"
    assert count(shot.region(played.pic, 440, 360, MX, 419), YELLOW) > 20, "the result"


def test_motion(played):
    """Captured, motion down raises the first operand, on past the window's
    edge (2000 units from the middle of a 1080-point window), and as much up
    brings it back exactly; one unit each way too."""
    played.board()
    one = played.firstbox()
    for dy in stroke(200, 20):
        played.input.move(0, dy)
    played.waitbox(lambda box: box != one, "the first operand to change")
    for dy in stroke(1800, 20) + stroke(-2000, -20):
        played.input.move(0, dy)
    played.waitbox(lambda box: box == one, "the first operand back at 1 after 2000 down and up")
    played.input.move(0, 1)
    played.waitbox(lambda box: box != one, "one unit of motion to change the first operand")
    played.input.move(0, -1)
    played.waitbox(lambda box: box == one, "one unit back to bring it to 1")
    assert played.title() == CAPTURED


def test_freeing(played):
    """A middle click frees the mouse. Where the desktop pointer could not be
    put on the game's, the first motion after shows where it is and counts
    nothing; free, the desktop pointer's motion counts exactly; a left click
    captures the mouse again and acts where the pointer is, and the device's
    motion counts again."""
    # The desktop pointer is left over the operation column's last cell
    # before the board captures the mouse; captured, the game's pointer goes
    # to the column's middle cell.
    played.place(40, 400)
    played.board()
    one = played.firstbox()
    for dx in stroke(-280, -20):
        played.input.move(dx, 0)
    played.free()
    time.sleep(0.3)
    moved = played.firstbox() != one
    assert not moved, "freeing the mouse counted motion"
    played.input.move(0, 1)
    time.sleep(0.3)
    if played.mode["warps"]:
        played.waitbox(lambda box: box != one, "the first unit after freeing to count")
    else:
        counted = played.firstbox() != one
        assert not counted, "the first motion after freeing counted the way to the desktop pointer"
    first = played.firstbox()
    played.input.move(0, 3)
    played.waitbox(lambda box: box != first, "free motion to count")
    played.input.move(0, -3)
    played.waitbox(lambda box: box == first, "as much free motion back to bring the operand back")
    assert played.title() == "Tolvenix", "free motion captured the mouse"

    played.click(BTN_LEFT)
    waitfor(lambda: played.title() == CAPTURED, 5, "a left click to capture the mouse again")
    # The label moves at the release, which may be drawn after the title
    # has changed.
    waitfor(lambda: yellowcells(played.shot(), played.pic) == [2], 5,
            "the click that captured to act in the operation column")
    second = played.firstbox()
    played.input.move(0, 2)
    played.waitbox(lambda box: box != second, "captured motion to count again")
    played.input.move(0, -2)
    played.waitbox(lambda box: box == second, "captured motion back to bring the operand back")
    played.click(BTN_RIGHT)
    waitfor(lambda: played.shot().game(played.pic, 600, 20) == BLUE, 2.0, "the blue ground after a right click")


def test_key(played):
    played.board()
    played.input.key(KEY_A)
    out, err = played.p.communicate(timeout=5)
    assert played.p.returncode == 0, f"exit status {played.p.returncode}: {err}"
    assert out == FAREWELL, repr(out)


def test_decorations(game, wlinput):
    """Where the compositor leaves the window's decorations to the window, as
    GNOME's does, SDL draws them through libdecor (on GNOME because it has no
    protocol for decorations; here asked to), and the title bar comes from
    libdecor's plugin: with none, the window has no title bar."""
    for plugins in (True, False):
        with wayland.compositor(wlinput, clientdecorations=True) as sway:
            env = dict(sway.wayenv(), SDL_VIDEODRIVER="wayland", SDL_VIDEO_WAYLAND_PREFER_LIBDECOR="1")
            if not plugins:
                env["LIBDECOR_PLUGIN_DIR"] = tempfile.mkdtemp()
            p = start(game, env)
            try:
                sway.findwindow(p)
                # The title's picture fills the middle of the output, its
                # dark grey ground a quarter of the way down; above it, the
                # title bar or the black beside the picture.
                waitfor(lambda: sway.screenshot().at(sway.width // 2, sway.height // 4) == DARKGRAY, 5, "the title")
                shot = sway.screenshot()
                band = {shot.at(x, y) for y in range(16) for x in range(0, sway.width, 4)}
                assert (band != {BLACK}) == plugins, f"{'with' if plugins else 'without'} plugins the top is {band}"
            finally:
                p.kill()
                p.wait()


def test_noseat(game):
    """A compositor without a seat has no mouse to give the game: it says so
    after its title, as on any display without a pointing device, and ends
    with status 1."""
    with wayland.seatless() as (env, _):
        for asked in ({}, {"SDL_VIDEODRIVER": "wayland"}):
            code, out, err, took = run(game, dict(env, **asked), 20)
            print(f"no seat, {asked or 'no driver asked for'}: ended after {took * 1000:.0f} ms")
            assert code == 1, f"exit status {code}: {err}"
            assert out == "I'm sorry, the Tolvenix game needs a mouse.\n", repr(out)
            assert "has no seat" in err, f"no reason given on stderr: {err!r}"


def test_noanswer(game):
    """A compositor that takes the connection and never answers (stopped, its
    socket still open) is no display: the game says it found no graphics,
    and ends instead of waiting for ever."""
    with wayland.seatless() as (env, compositor):
        os.kill(compositor.pid, signal.SIGSTOP)
        code, out, err, took = run(game, dict(env, SDL_VIDEODRIVER="wayland"), 20)
        print(f"a compositor that does not answer: ended after {took * 1000:.0f} ms")
        assert code == 1, f"exit status {code}: {err}"
        assert out == NOVIDEO, repr(out)
        assert "does not answer" in err, f"no reason given on stderr: {err!r}"
