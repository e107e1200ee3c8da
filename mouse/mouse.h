// The mouse routines: each asks the mouse driver for one service and passes
// on one value of its answer. They keep no state; the driver holds the
// pointer, the buttons and the motion counters.
#pragma once

#include <cstdint>

// One sample of the mouse, taken once per pass of the play loop.
struct mousestate {
    int16_t left, right; // 1 while the button is held
    int16_t x, y;        // pointer position in screen pixels
    int16_t dy;          // vertical mickeys since the previous sample, positive downwards
};

int mousereset(void); // -1 when no mouse driver is installed, else 0; the pointer is hidden
void mouseshow(void);
void mousehide(void);
int leftbutton(void);
int rightbutton(void);
int mousex(void);
int mousey(void);
int mousedy(void); // reading clears the driver's motion counters
void readmouse(mousestate *state);
