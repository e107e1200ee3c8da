// The play screen: the operation column, the two operand boxes and the result.
#pragma once

#include "game/playstate.h"

// full 1 paints the whole fixed board; 0 repaints only the four labels in white.
void drawboard(int full);

// Brings the screen up to date with the play state, drawing only what changed.
void showvalues(operand first, operand second, int op);
