// Reading the game's screen in a recorded frame: where the play screen's
// parts are, and what they show.
#pragma once

#include <string>

#include "host/headless/headless.h"

struct rect {
    int left, top, right, bottom; // inclusive
};

// The play screen's parts on the 640x480 screen.
rect labelcell(int op); // the cell of the column that holds op's label
rect firstbox(void);
rect secondbox(void);
rect resultbox(void);

int countindex(const hlframe &f, rect r, int index); // pixels of that colour index
uint32_t shown(const hlframe &f, int x, int y);      // colour shown at (x, y)

// The cell whose label is yellow, 1 to 4, or 0 when none or more than one is.
int yellowlabel(const hlframe &f);

// Whether the box in f shows exactly text, as the play screen writes it:
// yellow triplex at size 8, right end and baseline on the box's lower right.
bool boxshows(const hlframe &f, rect box, const std::string &text);

// The EGA colour of palette index c in the default palette.
uint32_t egacolour(int c);
