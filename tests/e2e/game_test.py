"""The real game binary end to end: in a real X server with real input, and
without a display or a mouse."""

import os
import time

from board import MX, MY, count, firstbox, yellowcell, yellowcells
from ega import BLACK, BLUE, DARKGRAY, MAGENTA, PALETTE, WHITE, YELLOW
from tolvenix import FAREWELL, NOVIDEO, run
from waiting import waitfor
from xdisplay import click, findwindow, noxenv, picture, push, screenshot, xdotool


def test_play(start):
    p = start()
    started = time.monotonic()
    pic = picture(findwindow(p))
    time.sleep(1.0)

    shot = screenshot()
    assert shot.game(pic, 5, 5) == DARKGRAY, "title ground"
    assert shot.game(pic, 0, 200) == WHITE and shot.game(pic, MX, 200) == WHITE, "title border"
    # Colour 0 shows the dark grey ground, so black is the one colour missing.
    fan = set(shot.region(pic, 0, MY - 1, 15, MY - 1))
    assert fan == set(PALETTE) - {BLACK}, f"the fan's bottom row shows {sorted(map(hex, fan))}"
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
        waitfor(lambda: yellowcells(screenshot(), pic) == [cell], 2.0, f"the label of cell {cell} in yellow")

    click(pic, 400, 300, 3)
    waitfor(lambda: screenshot().game(pic, 600, 20) == BLUE, 2.0, "the blue ground")

    xdotool("key", "a")
    out, err = p.communicate(timeout=5)
    assert p.returncode == 0, f"exit status {p.returncode}: {err}"
    assert out == FAREWELL, repr(out)


def test_nodisplay(game):
    code, out, err, took = run(game, noxenv(), 10)
    print(f"no display: ended after {took * 1000:.0f} ms")
    assert code == 1, f"exit status {code}: {err}"
    assert out == NOVIDEO, repr(out)
    assert "tolvenix: no window: " in err, f"no reason given on stderr: {err!r}"


def test_nomouse(game):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    env.pop("DISPLAY", None)
    code, out, err, took = run(game, env, 20)
    print(f"no mouse: ended after {took * 1000:.0f} ms")
    assert code == 1, f"exit status {code}: {err}"
    assert out == "I'm sorry, the Tolvenix game needs a mouse.\n", repr(out)
    assert took >= 5.0, "the title was not shown for its five seconds"

