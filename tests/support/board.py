"""The board as the scripted tests read it off a picture of the game: its
extent, the operation column's yellow label and the first operand's box,
and the board up with the mouse captured."""

import time

from ega import BLACK, YELLOW
from waiting import waitfor
from xdisplay import findwindow, picture, screenshot, xdotool

MX, MY = 639, 479


def count(colours, colour):
    return sum(c == colour for c in colours)


def yellowcells(shot, pic):
    """The cells of the operation column, 1 to 4, whose labels are yellow."""
    cells = [(0, 118), (130, 238), (250, 358), (370, 479)]
    return [i + 1 for i, (top, bottom) in enumerate(cells)
            if count(shot.region(pic, 40, top + 20, 120, bottom - 20), YELLOW)]


def yellowcell(shot, pic):
    """The cell of the operation column whose label is yellow."""
    found = yellowcells(shot, pic)
    assert len(found) == 1, f"yellow labels in cells {found}"
    return found[0]


def firstbox(shot, pic):
    """The first operand's box as its yellow strokes show it. The game's
    pointer, white and black, can be drawn over the box's left edge (there
    after motion past the edges, however the reports were batched), and is
    left out."""
    return [c if c == YELLOW else BLACK for c in shot.region(pic, MX // 2, MY // 8, MX, MY // 8 + 45)]


def boardup(p):
    """The picture of the window the game p shows, once its board is up and
    the mouse captured: with the window's id, and whether the game holds the
    mouse. The game's pointer is at the middle, (320, 240)."""
    window = findwindow(p)
    pic = picture(window)
    pic.window = window
    pic.captured = lambda: "middle click" in xdotool("getwindowname", window)
    waitfor(lambda: screenshot().game(pic, 5, 5) == BLACK, 30, "the board")
    waitfor(pic.captured, 10, "the capture")
    time.sleep(0.3)
    return pic
