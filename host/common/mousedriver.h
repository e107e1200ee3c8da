// The INT 33h mouse driver that every host shares: the pointer, the buttons
// and the motion counters. A host feeds it what the mouse does; int33 reaches
// its services through drvservice.
//
// As a DOS driver does, it counts the mouse's own motion, in mickeys, and
// moves its pointer from that by its ratios, stopping the pointer at the
// screen's edges while the counters go on counting.
#pragma once

#include "host/host.h"

void drvinstall(int present); // whether a reset finds a mouse

// Motion as the device reports it, one count a mickey: counted, and the
// pointer follows it. Fractions of a count add up; none is lost.
void drvmickeys(double dx, double dy);
// Motion counted without moving the pointer: for a host whose pointer is
// placed where the desktop's is while it counts the desktop pointer's motion.
void drvcount(double dx, double dy);
// The pointer put at game pixel (x, y), clamped to the screen; nothing counted.
void drvplace(double x, double y);
void drvbutton(int button, int down); // 0 left, 1 right
void drvletgo(void);                  // every button up

void drvservice(mouseregs *r);

struct pointerstate {
    int shown; // the driver is installed and its show counter is 0
    int x, y;  // game pixels
};
pointerstate drvpointer(void);
