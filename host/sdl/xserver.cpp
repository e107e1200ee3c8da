#include "host/sdl/xserver.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/hostcalls.h"
#include "host/sdl/fdready.h"
#include "host/sdl/signals.h"

namespace {

// Where DISPLAY's server is, as the X library reads "[PROTOCOL/]HOST:N[.S]":
// no HOST, "unix" or the protocol "unix" is the local server's socket; any
// other HOST is reached over TCP at port 6000 + N, an IPv6 address in
// brackets.
struct xplace {
    char protocol[8];
    char host[256];
    int number;
};

const int stalled = -2; // a connection still being made at the deadline

// 0 for a name that does not parse, or names a protocol the X library does
// not have.
int readdisplay(const char *display, xplace *x)
{
    *x = {};
    const char *name = display, *slash = strchr(display, '/');
    if (slash) {
        size_t n = size_t(slash - display);
        if (n >= sizeof x->protocol)
            return 0;
        memcpy(x->protocol, display, n);
        name = slash + 1;
        if (strcmp(x->protocol, "unix") && strcmp(x->protocol, "tcp") && strcmp(x->protocol, "inet") &&
            strcmp(x->protocol, "inet6"))
            return 0;
    }
    const char *colon = strrchr(name, ':');
    if (!colon || colon[1] < '0' || colon[1] > '9')
        return 0;
    char *end;
    long n = strtol(colon + 1, &end, 10);
    if ((*end && *end != '.') || n > 65535)
        return 0;
    size_t len = size_t(colon - name);
    if (len >= 2 && name[0] == '[' && name[len - 1] == ']') {
        name++;
        len -= 2;
    }
    if (len >= sizeof x->host)
        return 0;
    memcpy(x->host, name, len);
    x->number = int(n);
    return 1;
}

int local(const xplace &x) { return !x.host[0] || !strcmp(x.host, "unix") || !strcmp(x.protocol, "unix"); }

// fd, whose connection was begun, once it is made and fd takes writes;
// closed, and -1 when the connection failed, stalled when it is not made by
// the deadline.
int connected(int fd, double deadline)
{
    if (!fdready(fd, POLLOUT, deadline)) {
        close(fd);
        return stalled;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && !error)
        return fd;
    close(fd);
    return -1;
}

// A socket connected to the local server's, abstract first as the X library
// does.
int connectlocal(int number, double deadline)
{
    for (int abstract = 1; abstract >= 0; abstract--) {
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        int len = snprintf(a.sun_path + abstract, sizeof a.sun_path - 1, "/tmp/.X11-unix/X%d", number);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + abstract + len);
        if (connect(fd, reinterpret_cast<sockaddr *>(&a), size) == 0 || errno == EINPROGRESS) {
            fd = connected(fd, deadline);
            if (fd != -1)
                return fd;
        } else {
            close(fd);
        }
    }
    return -1;
}

// A socket connected over TCP, the host's addresses tried in turn as the X
// library tries them. A name that must be looked up is looked up as the X
// library would, with the resolver's own time limits.
int connectnetwork(const xplace &x, double deadline)
{
    if (x.number > 65535 - 6000)
        return -1;
    addrinfo hints = {}, *found;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = !strcmp(x.protocol, "inet") ? AF_INET : !strcmp(x.protocol, "inet6") ? AF_INET6 : AF_UNSPEC;
    char port[12];
    snprintf(port, sizeof port, "%d", 6000 + x.number);
    if (getaddrinfo(x.host, port, &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd == -1; a = a->ai_next) {
        int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (s < 0)
            continue;
        if (connect(s, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS)
            fd = connected(s, deadline);
        else
            close(s);
    }
    freeaddrinfo(found);
    return fd;
}

// The X library calls it with the connection cut, errno saying how, and
// ends the process itself if it returns.
int cut(Display *)
{
    fprintf(stderr, "tolvenix: the connection to the display was cut (%s); ending now\n", strerror(errno));
    _exit(1);
}

// The X library's own handler of a refused request ends the process. A
// request can be refused for no fault of the game's, one naming another
// program's window that has just gone (seen as SDL's X_SendEvent failing
// with BadWindow): it is told once and the game goes on.
int refused(Display *display, XErrorEvent *e)
{
    static int told = 0;
    if (!told) {
        char name[80];
        XGetErrorText(display, e->error_code, name, sizeof name);
        fprintf(stderr, "tolvenix: the display refused a request (%s, opcode %d); going on\n", name, e->request_code);
        told = 1;
    }
    return 0;
}

// An event predicate that only looks: the MapNotify stays in the queue for
// SDL, which marks the window shown by it.
Bool mapnotify(Display *, XEvent *e, XPointer window)
{
    if (e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window *>(window))
        *reinterpret_cast<Window *>(window) = None;
    return False;
}

} // namespace

int xanswers(const char *display, int ms)
{
    xplace x;
    if (!display || !readdisplay(display, &x))
        return 1;
    double deadline = hostnow() + ms;
    int fd = local(x) ? connectlocal(x.number, deadline) : connectnetwork(x, deadline);
    if (fd < 0)
        return fd != stalled;
    // The start of a connection setup, little-endian, protocol 11.0, no
    // authorisation: any server answers it, if only to refuse it.
    static const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int answered = 1;
    if (send(fd, setup, sizeof setup, MSG_NOSIGNAL) == ssize_t(sizeof setup))
        answered = fdready(fd, POLLIN, deadline);
    close(fd);
    return answered;
}

// SDL's connection is the X library's, loaded once in the process, so the
// handlers set here are the ones it meets; SDL sets its own only around the
// calls it expects to fail, and puts these back.
void xwatchcut(void)
{
    XSetIOErrorHandler(cut);
    XSetErrorHandler(refused);
}

int xmapwindow(SDL_Window *window, int ms)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    Display *display = info.info.x11.display;
    Window w = info.info.x11.window, waiting = w;
    XMapRaised(display, w);
    double deadline = hostnow() + ms;
    XEvent e;
    XCheckIfEvent(display, &e, mapnotify, reinterpret_cast<XPointer>(&waiting));
    // Waited for in short steps: a signal that asks the game to end ends the
    // wait, so the game ends its own way instead of being forced.
    while (waiting != None && !signalpending() && hostnow() < deadline) {
        if (fdready(ConnectionNumber(display), POLLIN, std::min(deadline, hostnow() + 50)))
            XCheckIfEvent(display, &e, mapnotify, reinterpret_cast<XPointer>(&waiting));
    }
    return waiting == None;
}
