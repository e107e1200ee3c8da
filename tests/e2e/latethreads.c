/* Loaded into the game with LD_PRELOAD: every thread but the main one runs
   TOLVENIX_LATE_MS milliseconds late after each wait in poll() that ends with
   something to read, as a machine too busy to run it at once does. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int poll(struct pollfd *fds, nfds_t n, int timeout)
{
    static int (*real)(struct pollfd *, nfds_t, int);
    if (!real)
        real = (int (*)(struct pollfd *, nfds_t, int))dlsym(RTLD_NEXT, "poll");
    int ready = real(fds, n, timeout);
    const char *late = getenv("TOLVENIX_LATE_MS");
    if (ready > 0 && timeout != 0 && late && gettid() != getpid()) {
        long ms = atol(late);
        struct timespec t = {ms / 1000, ms % 1000 * 1000000L};
        nanosleep(&t, NULL);
    }
    return ready;
}
