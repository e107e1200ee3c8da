/* Loaded into the game with LD_PRELOAD: the first TOLVENIX_BUSY_X attempts
   to connect to an X server's socket fail as they do while a busy server's
   queue of new connections is full, with EAGAIN. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>

int connect(int fd, const struct sockaddr *addr, socklen_t len)
{
    static int (*real)(int, const struct sockaddr *, socklen_t);
    static int refusals = -1;
    if (!real)
        real = (int (*)(int, const struct sockaddr *, socklen_t))dlsym(RTLD_NEXT, "connect");
    if (refusals < 0) {
        const char *n = getenv("TOLVENIX_BUSY_X");
        refusals = n ? atoi(n) : 0;
    }
    /* Both the abstract name, after a NUL, and the file name of an X
       server's socket hold .X11-unix. */
    size_t pathlen = len > offsetof(struct sockaddr_un, sun_path) ? len - offsetof(struct sockaddr_un, sun_path) : 0;
    if (refusals > 0 && addr && addr->sa_family == AF_UNIX &&
        memmem(((const struct sockaddr_un *)addr)->sun_path, pathlen, ".X11-unix", 9)) {
        refusals--;
        errno = EAGAIN;
        return -1;
    }
    return real(fd, addr, len);
}
