#include "host/sdl/xserver.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double millis(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The local server's number, from ":N", ":N.S" or "unix:N"; -1 for anything
// else, a server over the network among them.
int localnumber(const char *display)
{
    if (!strncmp(display, "unix:", 5))
        display += 4;
    if (display[0] != ':' || display[1] < '0' || display[1] > '9')
        return -1;
    char *end;
    long n = strtol(display + 1, &end, 10);
    if ((*end && *end != '.') || n > 65535)
        return -1;
    return int(n);
}

// A socket connected to the server's, abstract first as the X library does.
int connectlocal(int number)
{
    for (int abstract = 1; abstract >= 0; abstract--) {
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        int len = snprintf(a.sun_path + abstract, sizeof a.sun_path - 1, "/tmp/.X11-unix/X%d", number);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + abstract + len);
        if (connect(fd, reinterpret_cast<sockaddr *>(&a), size) == 0 || errno == EINPROGRESS)
            return fd;
        close(fd);
    }
    return -1;
}

// Waits until fd is ready for events or the deadline has passed; 1 ready.
int ready(int fd, short events, double deadline)
{
    for (;;) {
        int left = int(deadline - millis());
        if (left < 0)
            return 0;
        pollfd p = {fd, events, 0};
        int n = poll(&p, 1, left);
        if (n > 0)
            return 1;
        if (n < 0 && errno != EINTR)
            return 1; // an error: let the X library meet it
    }
}

// The X library calls it with the connection cut, and ends the process
// itself if it returns.
int cut(void *)
{
    static const char line[] = "tolvenix: the connection to the display was cut; ending now\n";
    ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    _exit(1);
}

} // namespace

int xanswers(const char *display, int ms)
{
    int number = display ? localnumber(display) : -1;
    if (number < 0)
        return 1;
    int fd = connectlocal(number);
    if (fd < 0)
        return 1;
    double deadline = millis() + ms;
    // The start of a connection setup, little-endian, protocol 11.0, no
    // authorisation: any server answers it, if only to refuse it.
    static const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int answered = 1;
    if (ready(fd, POLLOUT, deadline) && send(fd, setup, sizeof setup, MSG_NOSIGNAL) == ssize_t(sizeof setup))
        answered = ready(fd, POLLIN, deadline);
    close(fd);
    return answered;
}

// The X library is loaded the same way SDL loads it and kept loaded, so the
// handler set here is the one SDL's connection meets.
void xwatchcut(void)
{
    using handler = int (*)(void *);
    void *lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return;
    auto sethandler = reinterpret_cast<handler (*)(handler)>(dlsym(lib, "XSetIOErrorHandler"));
    if (sethandler)
        sethandler(cut);
}
