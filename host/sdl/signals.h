// SIGINT and SIGTERM reach the game as SDL's quit event, which ends it its
// normal way within moments. A display that does not answer can hold the
// game in a call to it for ever: so while the display is open, a second
// signal, or two seconds after the first, ends the process at once, without
// touching the display. SIGPIPE is ignored: a write into a connection that
// was cut (the display's, the sound server's) fails instead of killing the
// game, which then ends its own way.
#pragma once

void signalswatch(void);         // once SDL has set up its own handlers
void signalsdisplayclosed(void); // nothing is left that could hold the game
int signalpending(void);         // a signal has asked the game to end
