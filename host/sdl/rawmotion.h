// The mouse's own motion under X, every count of it, read from the X
// server's raw motion events on a connection of the host's own. SDL 2.26's
// relative mode drops a raw event whose millisecond and values equal the
// last one's, which a mouse reporting faster than once a millisecond sends
// all the time.
#pragma once

#include <SDL.h>

// Starts the reader on the X server of the window's own connection, if the
// window is on X and the server has XInput 2.2; 0 where not. An SDL event
// of the type wake comes when motion has been counted.
int rawmotionopen(SDL_Window *window, Uint32 wake);
void rawmotionclose(void);
int rawmotionopened(void);

// While on, motion is counted; area is the window's, in screen pixels: the
// X server holds the pointer within it meanwhile. As it turns on or off the
// reader first counts, for a quarter of a second at most, what the server
// sent before, so that motion before a click counts as it was made.
void rawmotioncount(int on, SDL_Rect area);
// The motion counted since the last take, in the device's counts.
void rawmotiontake(double *dx, double *dy);
