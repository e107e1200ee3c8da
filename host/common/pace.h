// How fast the machine runs under a game that polls without pause, as an
// emulator decides it: shared by every host.
//
// Each host call from the game's loops (int33 of any service, kbhit) first
// takes the pending events, then asks paceidle. While events come or the
// picture changes, no call waits. When the calls since the last such activity
// have gone round the same cycle twice with nothing happening, the host waits
// for the next event or the next frame's deadline, then calls pacewoke.
// Twice, because mousex and mousey are the same call: one repeat cannot tell
// a loop from two calls in a row, a whole cycle seen twice can. So an idle
// loop costs at most two cheap passes per wait, and an arrived event is never
// held back.
#pragma once

#include "host/host.h"

enum { CALLKBHIT = -1 };
int int33call(const mouseregs *r); // the call's identity: service, and button for 5

int paceidle(int call);  // records the call; 1: wait now
void paceactivity(void); // an event was taken or the picture changed
void pacewoke(void);     // what the wait brought belongs to the waiting call
void pacewaits(void);    // the game waits of itself: a pause, or for a key

// Frames: presented only when the picture (video memory, palette, or the
// driver's pointer) changed, at most one per display refresh. A change
// waits for the game to catch up (its calls gone idle, or the game waiting
// of itself), so that what it draws in answer to an event shares the frame
// of the pointer's move; a game that never catches up has its frame a
// refresh after the change was first seen. Times are in milliseconds on any
// steady clock.
void frameperiod(double ms);
void framechanged(void);     // video memory or palette, or the window needs it again
double framedue(double now); // ms until the pending frame is due, 0 when due, -1 when none
void framepresented(double now);
