/* Loaded into the game with LD_PRELOAD: the thread named TOLVENIX_LATE_THREAD
   runs TOLVENIX_LATE_MS milliseconds late after each wait in poll() that ends
   with something to read, as on a machine too busy to run it at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

int poll(struct pollfd *fds, nfds_t n, int timeout)
{
    static int (*real)(struct pollfd *, nfds_t, int);
    if (!real)
        real = (int (*)(struct pollfd *, nfds_t, int))dlsym(RTLD_NEXT, "poll");
    int ready = real(fds, n, timeout);
    const char *late = getenv("TOLVENIX_LATE_MS"), *which = getenv("TOLVENIX_LATE_THREAD");
    char name[16];
    if (ready > 0 && timeout != 0 && late && which && pthread_getname_np(pthread_self(), name, sizeof name) == 0 &&
        strcmp(name, which) == 0) {
        long ms = atol(late);
        struct timespec t = {ms / 1000, ms % 1000 * 1000000L};
        nanosleep(&t, NULL);
    }
    return ready;
}
