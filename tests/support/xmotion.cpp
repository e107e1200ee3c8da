// Mouse motion as a mouse reports it, at a mouse's rates, sent through the
// X server's XTest extension on $DISPLAY. Far faster than a tool started for
// each move: a gaming mouse reports a thousand times a second and more.
//
// Usage: xmotion COMMAND... ; the commands run one after another:
//   steps N DX DY US  N relative moves of (DX, DY), one every US microseconds
//                     (0: as fast as they go)
//   stroke N US       N counts down in one stroke of a hand, a report every US
//                     microseconds, slow to fast to slow: many reports alike
//   back N            N counts up in steps of 1 and 2 by turns, no two alike
//   place X Y         the pointer placed at screen point (X, Y), as a tablet
//                     or a remote desktop does
// It returns once the X server has taken all of it.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// As fast as they go, the events are flushed in batches: one write a move
// would be the bottleneck, and one write for all of them would send no
// event until the last.
const int batch = 32;

struct sender {
    Display *d;
    timespec next; // when the next report is due
    int unflushed;
};

void move(sender *s, int dx, int dy, long us)
{
    if (us > 0) {
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &s->next, nullptr);
        s->next.tv_nsec += us * 1000;
        s->next.tv_sec += s->next.tv_nsec / 1000000000;
        s->next.tv_nsec %= 1000000000;
    }
    if (dx || dy)
        XTestFakeRelativeMotionEvent(s->d, dx, dy, CurrentTime);
    if (us > 0 || ++s->unflushed == batch) {
        XFlush(s->d);
        s->unflushed = 0;
    }
}

// A stroke's way from 0 to n, a half cosine over the reports: its speed
// rises from rest to twice the mean and falls back.
void stroke(sender *s, long n, long us)
{
    long reports = n * 2, done = 0;
    for (long k = 1; k <= reports; k++) {
        long at = std::lround(n * (1 - std::cos(M_PI * double(k) / double(reports))) / 2);
        move(s, 0, int(at - done), us);
        done = at;
    }
}

void back(sender *s, long n)
{
    for (int step = 1; n > 0; step = 3 - step) {
        int d = n < step ? int(n) : step;
        move(s, 0, -d, 0);
        n -= d;
    }
}

int usage(void)
{
    fprintf(stderr, "usage: xmotion [steps N DX DY US | stroke N US | back N | place X Y]...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    sender s = {XOpenDisplay(nullptr), {0, 0}, 0};
    if (!s.d) {
        fprintf(stderr, "xmotion: no X display\n");
        return 1;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(s.d, &event, &error, &major, &minor)) {
        fprintf(stderr, "xmotion: the X server has no XTest\n");
        return 1;
    }
    clock_gettime(CLOCK_MONOTONIC, &s.next);
    for (int i = 1; i < argc;) {
        const char *c = argv[i];
        int left = argc - i - 1;
        if (!strcmp(c, "steps") && left >= 4) {
            long n = atol(argv[i + 1]), us = atol(argv[i + 4]);
            for (long k = 0; k < n; k++)
                move(&s, atoi(argv[i + 2]), atoi(argv[i + 3]), us);
            i += 5;
        } else if (!strcmp(c, "stroke") && left >= 2) {
            stroke(&s, atol(argv[i + 1]), atol(argv[i + 2]));
            i += 3;
        } else if (!strcmp(c, "back") && left >= 1) {
            back(&s, atol(argv[i + 1]));
            i += 2;
        } else if (!strcmp(c, "place") && left >= 2) {
            XTestFakeMotionEvent(s.d, -1, atoi(argv[i + 1]), atoi(argv[i + 2]), CurrentTime);
            i += 3;
        } else {
            return usage();
        }
        clock_gettime(CLOCK_MONOTONIC, &s.next);
    }
    XSync(s.d, False);
    XCloseDisplay(s.d);
    return 0;
}
