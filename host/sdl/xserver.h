// The X server as the game meets it outside SDL: whether it answers at all,
// asked before SDL connects to it (an X library that reaches a server which
// accepts the connection and never replies waits for ever), the window put
// on the screen with a bounded wait for the window manager, and the end of
// the game when the connection is cut.
#pragma once

#include <SDL.h>

// 0 when the display named (as DISPLAY names it), local or over the
// network, did not take the connection or send anything back within ms
// milliseconds; 1 when it answered, or when this cannot tell (no such
// server, a name it does not read), which SDL then finds out for itself.
int xanswers(const char *display, int ms);

// From here on a connection to the X server that is cut (the server gone, or
// starting afresh) ends the game as a display that is gone, with a line of
// its own and status 1, where the X library would print its own and exit.
void xwatchcut(void);

// Maps the window, which SDL made hidden, and waits at most ms milliseconds
// for it to be on the screen, or until a signal asks the game to end: 1 once
// it is, 0 when the window manager has not put it there yet (SDL then takes
// the map when it comes as any other event), -1 when the window is not an X
// one, so SDL is left to show it.
int xmapwindow(SDL_Window *window, int ms);
