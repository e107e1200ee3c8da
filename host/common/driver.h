// The INT 33h mouse driver that every host shares: the pointer, the buttons
// and the motion counters. A host feeds it what the mouse does; int33 reaches
// its services through drvservice.
#pragma once

#include "host/host.h"

void drvinstall(int present); // whether a reset finds a mouse

// The host pointer, in game pixels as fractions, not yet clamped to the
// screen. drvmoveto counts the motion as mickeys; drvplace is for a move the
// host made itself, which counts nothing.
void drvmoveto(double x, double y);
void drvplace(double x, double y);
void drvmickeys(int dx, int dy); // raw motion, as a mouse reports it
void drvbutton(int button, int down); // 0 left, 1 right
void drvletgo(void);                  // every button up

void drvservice(mouseregs *r);

struct pointerstate {
    int shown; // the driver is installed and its show counter is 0
    int x, y;  // game pixels
};
pointerstate drvpointer(void);
