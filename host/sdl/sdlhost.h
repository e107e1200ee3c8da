// The SDL host's window: opening it, the picture scaled into it, its frames
// and closing it (vidopen, vidclose, hostshow). Beyond host.h it offers a way
// to watch it present frames, for measuring it, and to the rest of the SDL
// host what the mouse's and the events' sides need of the window.
#pragma once

#include "host/host.h"

struct SDL_Window;

// watcher is called right after each frame is presented, with the time that
// presenting it took, in milliseconds.
void sdlwatchframes(void (*watcher)(double presentms));

SDL_Window *screenwindow(void); // nullptr while the display is closed
// Window points to game pixels, as fractions, not clamped.
double screengamex(int x);
double screengamey(int y);
// The window point that holds game pixel (x, y)'s middle: at 1x the middle
// falls on the point's edge, and rounding would take the next one.
int screenwindowx(int x);
int screenwindowy(int y);

void screenlayout(void);        // the window's size changed
void screenfit(void);           // the window may have its frame now: it is kept on the screen
void screenexposed(void);       // the window is to be drawn whole again
void screenperiod(void);        // the window is on another display, or the display changed its rate
void screenfullscreen(void);    // fullscreen, or back to a window
void screentitle(int captured); // the title tells whether the mouse is captured
