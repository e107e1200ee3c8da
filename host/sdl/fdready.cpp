/*
 * Polls one descriptor, working out the time left afresh on each pass, so that interrupting
 * signals do not restart the wait.
 */
#include "host/sdl/fdready.h"

#include <poll.h>

#include <cerrno>

#include "host/common/hostcalls.h"

int fdready(int fd, short events, double deadline)
{
    for (;;) {
        int left = int(deadline - hostnow());
        if (left < 0)
            return 0;
        pollfd p = {fd, events, 0};
        int n = poll(&p, 1, left);
        if (n > 0)
            return 1;
        if (n < 0 && errno != EINTR)
            return 1;
    }
}
