"""The real game binary end to end: in a real X server with real input, and
without a display or a mouse. Usage: game_test.py TOLVENIX CASE"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tolvenix import FAREWELL, NOVIDEO, run, start  # noqa: E402
from xdisplay import click, findwindow, noxenv, picture, push, screenshot, waitfor, xdotool, xenv  # noqa: E402

BLACK, BLUE, MAGENTA, DARKGRAY, YELLOW, WHITE = 0x000000, 0x0000AA, 0xAA00AA, 0x555555, 0xFFFF55, 0xFFFFFF
MX, MY = 639, 479
EGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


def count(colours, colour):
    return sum(c == colour for c in colours)


def yellowcell(shot, pic):
    """The cell of the operation column whose label is yellow."""
    cells = [(0, 118), (130, 238), (250, 358), (370, 479)]
    found = [i + 1 for i, (top, bottom) in enumerate(cells)
             if count(shot.region(pic, 40, top + 20, 120, bottom - 20), YELLOW)]
    assert len(found) == 1, f"yellow labels in cells {found}"
    return found[0]


def firstbox(shot, pic):
    return shot.region(pic, MX // 2, MY // 8, MX, MY // 8 + 45)


def play(game):
    p = start(game, xenv())
    try:
        started = time.monotonic()
        pic = picture(findwindow(p))
        time.sleep(1.0)

        shot = screenshot()
        assert shot.game(pic, 5, 5) == DARKGRAY, "title ground"
        assert shot.game(pic, 0, 200) == WHITE and shot.game(pic, MX, 200) == WHITE, "title border"
        # Colour 0 shows the dark grey ground, so black is the one colour missing.
        fan = set(shot.region(pic, 0, MY - 1, 15, MY - 1))
        assert fan == set(EGA) - {BLACK}, f"the fan's bottom row shows {sorted(map(hex, fan))}"
        assert count(shot.region(pic, 200, 150, 440, 230), WHITE) > 200, "the title text"

        waitfor(lambda: screenshot().game(pic, 5, 5) == BLACK, 5.0 - (time.monotonic() - started) + 3.0,
                "the board")
        time.sleep(0.3)
        shot = screenshot()
        assert shot.game(pic, 600, 20) == BLACK, "board ground"
        divider = shot.region(pic, MX // 4, 0, MX // 4 + 10, MY)
        assert count(divider, MAGENTA) > 500 and count(divider, BLACK) > 500, "hatched divider"
        assert yellowcell(shot, pic) == 1
        box = firstbox(shot, pic)
        assert count(box, YELLOW) > 20, "the first operand"
        assert count(shot.region(pic, 440, 360, MX, 419), YELLOW) > 20, "the result"

        # The mouse is captured: motion down raises the first operand, on
        # past the window's edge, and as much up brings it back exactly.
        push(0, 20, 10)
        waitfor(lambda: firstbox(screenshot(), pic) != box, 2.0, "the first operand to change")
        push(0, 20, 90)
        push(0, -20, 100)
        waitfor(lambda: firstbox(screenshot(), pic) == box, 5.0, "the first operand back at 1 after 2000 down and up")
        push(0, 1)
        waitfor(lambda: firstbox(screenshot(), pic) != box, 2.0, "one unit of motion to change the first operand")
        push(0, -1)
        waitfor(lambda: firstbox(screenshot(), pic) == box, 2.0, "one unit back to bring it to 1")

        for cell in (2, 3, 4, 1):
            click(pic, 40, 240, 1)
            assert yellowcell(screenshot(), pic) == cell

        click(pic, 400, 300, 3)
        waitfor(lambda: screenshot().game(pic, 600, 20) == BLUE, 2.0, "the blue ground")

        xdotool("key", "a")
        out, err = p.communicate(timeout=5)
        assert p.returncode == 0, f"exit status {p.returncode}: {err}"
        assert out == FAREWELL, repr(out)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def nodisplay(game):
    code, out, err, took = run(game, noxenv(), 10)
    print(f"no display: ended after {took * 1000:.0f} ms")
    assert code == 1, f"exit status {code}: {err}"
    assert out == NOVIDEO, repr(out)
    assert "tolvenix: no window: " in err, f"no reason given on stderr: {err!r}"


def nomouse(game):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    env.pop("DISPLAY", None)
    code, out, err, took = run(game, env, 20)
    print(f"no mouse: ended after {took * 1000:.0f} ms")
    assert code == 1, f"exit status {code}: {err}"
    assert out == "I'm sorry, the Tolvenix game needs a mouse.\n", repr(out)
    assert took >= 5.0, "the title was not shown for its five seconds"


if __name__ == "__main__":
    game, case = sys.argv[1], sys.argv[2]
    {"play": play, "nodisplay": nodisplay, "nomouse": nomouse}[case](os.path.abspath(game))
    print(f"{case}: passed")
