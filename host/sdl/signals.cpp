#include "host/sdl/signals.h"

#ifdef _WIN32

// Ctrl+C reaches SDL's own handler, no display there can hold the game in a
// call to it, and Windows has no SIGPIPE: nothing to watch.
void signalswatch(void) {}
void signalsdisplayclosed(void) {}
int signalpending(void) { return 0; }

#else

#include <unistd.h>

#include <csignal>

namespace {

const unsigned graceseconds = 2;

struct watch {
    volatile sig_atomic_t pending = 0;               // a signal came while the display was open
    struct sigaction interrupt = {}, terminate = {}; // SDL's handlers
};
watch watching;

void say(const char *line, size_t length)
{
    ssize_t ignored = write(STDERR_FILENO, line, length);
    (void)ignored;
}

void onalarm(int)
{
    static const char line[] = "tolvenix: the display does not answer; ending now\n";
    say(line, sizeof line - 1);
    _exit(1);
}

void onsignal(int sig);

void install(int sig)
{
    struct sigaction a = {};
    a.sa_handler = onsignal;
    sigemptyset(&a.sa_mask);
    sigaction(sig, &a, nullptr);
}

void onsignal(int sig)
{
    if (watching.pending) {
        static const char line[] = "tolvenix: asked again to end while the display does not answer; ending now\n";
        say(line, sizeof line - 1);
        _exit(1);
    }
    watching.pending = 1;
    alarm(graceseconds);
    // SDL's handler turns the signal into its quit event, and puts itself
    // back in place as it does.
    const struct sigaction &sdl = sig == SIGINT ? watching.interrupt : watching.terminate;
    sdl.sa_handler(sig);
    install(sig);
}

// Only a signal that SDL handles is watched: one ignored from the start
// stays ignored.
void watchone(int sig, struct sigaction *sdl)
{
    sigaction(sig, nullptr, sdl);
    if (sdl->sa_handler != SIG_DFL && sdl->sa_handler != SIG_IGN && !(sdl->sa_flags & SA_SIGINFO))
        install(sig);
}

} // namespace

void signalswatch(void)
{
    signal(SIGPIPE, SIG_IGN);
    struct sigaction a = {};
    a.sa_handler = onalarm;
    sigemptyset(&a.sa_mask);
    sigaction(SIGALRM, &a, nullptr);
    watchone(SIGINT, &watching.interrupt);
    watchone(SIGTERM, &watching.terminate);
}

void signalsdisplayclosed(void)
{
    alarm(0);
    watching.pending = 0;
}

int signalpending(void) { return watching.pending; }

#endif
