// The wait the checks of a display server made before SDL meets it share:
// one that a server which never answers cannot make last for ever.
#pragma once

// Waits until fd is ready for the poll events asked for, or the deadline
// (milliseconds on hostnow's clock) has passed: 1 ready, or an error that
// the caller's library is left to meet; 0 at the deadline.
int fdready(int fd, short events, double deadline);
