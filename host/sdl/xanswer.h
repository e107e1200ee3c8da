// Whether an X server answers at all, asked before SDL connects to it: an X
// library that reaches a server which accepts the connection and never
// replies waits for ever.
#pragma once

// 0 when the display named (as DISPLAY names it) took the connection but
// sent nothing back within ms milliseconds; 1 when it answered, or when this
// cannot tell (a display over the network, no such socket), which SDL then
// finds out for itself.
int xanswers(const char *display, int ms);
