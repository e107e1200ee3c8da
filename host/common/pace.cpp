#include "host/common/pace.h"

#include <algorithm>

#include "host/common/mousedriver.h"

namespace {

// The longest loop that is recognised, in calls.
enum { MAXCYCLE = 32 };

struct pacer {
    int activity = 0;
    int caughtup = 1;    // idle, or waiting, since the last activity
    int calls[MAXCYCLE]; // the latest calls, a ring indexed by count
    int count = 0;       // calls since the last activity or wait
    // run[p]: how many of the latest calls each equal the call p before it.
    int run[MAXCYCLE + 1] = {};
};
pacer pacing;

struct framer {
    double period = 1000.0 / 60;
    double last = -1e300; // when the last frame was presented
    double since = -1;    // when the pending change was first seen; -1: none seen yet
    int changed = 1;
    pointerstate shown = {0, 0, 0}; // the pointer as last presented
};
framer frames;

void restart(void)
{
    pacing.count = 0;
    for (int &r : pacing.run)
        r = 0;
}

} // namespace

int int33call(const mouseregs *r) { return r->ax == 5 ? 0x500 + r->bx : r->ax; }

int paceidle(int call)
{
    if (pacing.activity) {
        pacing.activity = 0;
        restart();
    }
    int idle = 0;
    for (int p = 1; p <= MAXCYCLE; p++) {
        int same = pacing.count >= p && pacing.calls[(pacing.count - p) % MAXCYCLE] == call;
        pacing.run[p] = same ? pacing.run[p] + 1 : 0;
        // The latest 2p + 1 calls repeat with period p.
        if (pacing.run[p] > p)
            idle = 1;
    }
    if (idle) {
        restart();
        pacing.caughtup = 1;
    }
    pacing.calls[pacing.count % MAXCYCLE] = call;
    pacing.count++;
    return idle;
}

void paceactivity(void)
{
    pacing.activity = 1;
    pacing.caughtup = 0;
}

void pacewaits(void) { pacing.caughtup = 1; }

void pacewoke(void) { pacing.activity = 0; }

void frameperiod(double ms) { frames.period = ms; }

void framechanged(void) { frames.changed = 1; }

double framedue(double now)
{
    pointerstate p = drvpointer();
    int moved = p.shown != frames.shown.shown || (p.shown && (p.x != frames.shown.x || p.y != frames.shown.y));
    if (!frames.changed && !moved)
        return -1;
    if (frames.since < 0)
        frames.since = now;
    double due = frames.last + frames.period;
    if (!pacing.caughtup)
        due = std::max(due, frames.since + frames.period);
    return due > now ? due - now : 0;
}

void framepresented(double now)
{
    frames.changed = 0;
    frames.since = -1;
    frames.shown = drvpointer();
    frames.last = now;
}
