// The SDL host's mouse: captured while the game plays, its motion and
// buttons fed to the mouse driver, and freed by the player, by the focus
// going elsewhere or by the game's end (hostreset of hostcalls.h is here).
#pragma once

#include <SDL.h>

void capturemotion(const SDL_MouseMotionEvent &m);
void capturebutton(const SDL_MouseButtonEvent &b);
void capturegrab(void);              // the window has the focus: the mouse is captured again if the game wants it
void capturefree(void);              // the focus went elsewhere: the mouse is let go until a click captures it
void captureforget(void);            // the pointer entered or left the window: its last place counts no more
void capturekeep(void);              // the window moved or changed its size
void captureend(void);               // the display closes
void captureraw(const SDL_Event &e); // any other event: the raw motion reader's, if it is its
