// The calls of host.h that every host (the SDL window, the browser, the
// headless test machine) makes alike: hostcalls.cpp builds int33, kbhit,
// getch, delay and vidtouch on the few things below, which each host does its
// own way.
#pragma once

#include "host/common/mousedriver.h"

// What a host does its own way.
void hoststart(void);        // once, before anything else, so that keys work before the display opens
void hostevents(void);       // takes the events that have come
void hostshow(void);         // shows the pending frame if it is due
void hostwait(double limit); // until an event, the frame's deadline or limit ms (limit < 0: no limit)
double hostnow(void);        // milliseconds on a steady clock
// A reset found the mouse; before is the pointer as it was before it.
void hostreset(pointerstate before);

// What the shared calls offer a host.
void hostbegin(void); // hoststart, the first time only: a host's own entry points begin with it
// The window closed or a signal came: a key ends the game its normal way,
// every button goes up so that a wait for a release cannot hang, and the
// game's pauses are cut short.
void hostquit(void);
