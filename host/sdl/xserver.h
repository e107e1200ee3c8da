// The X server as the game meets it outside SDL: whether it answers at all,
// asked before SDL connects to it (an X library that reaches a server which
// accepts the connection and never replies waits for ever), and the end
// of the game when the connection is cut.
#pragma once

// 0 when the display named (as DISPLAY names it), local or over the
// network, did not take the connection or send anything back within ms
// milliseconds; 1 when it answered, or when this cannot tell (no such
// server, a name it does not read), which SDL then finds out for itself.
int xanswers(const char *display, int ms);

// From here on a connection to the X server that is cut (the server gone, or
// starting afresh) ends the game as a display that is gone, with a line of
// its own and status 1, where the X library would print its own and exit.
void xwatchcut(void);
