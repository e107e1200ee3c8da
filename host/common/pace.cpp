#include "host/common/pace.h"

#include "host/common/driver.h"

namespace {

// The longest loop that is recognised, in calls.
enum { MAXCYCLE = 32 };

struct pacer {
    int activity = 0;
    int calls[MAXCYCLE]; // the latest calls, a ring indexed by count
    int count = 0;       // calls since the last activity or wait
    // run[p]: how many of the latest calls each equal the call p before it.
    int run[MAXCYCLE + 1] = {};
};
pacer pc;

struct framer {
    double period = 1000.0 / 60;
    double last = -1e300; // when the last frame was presented
    int changed = 1;
    pointerstate shown = {0, 0, 0}; // the pointer as last presented
};
framer fr;

void restart(void)
{
    pc.count = 0;
    for (int &r : pc.run)
        r = 0;
}

} // namespace

int int33call(const mouseregs *r) { return r->ax == 5 ? 0x500 + r->bx : r->ax; }

int paceidle(int call)
{
    if (pc.activity) {
        pc.activity = 0;
        restart();
    }
    int idle = 0;
    for (int p = 1; p <= MAXCYCLE; p++) {
        int same = pc.count >= p && pc.calls[(pc.count - p) % MAXCYCLE] == call;
        pc.run[p] = same ? pc.run[p] + 1 : 0;
        // The latest 2p + 1 calls repeat with period p.
        if (pc.run[p] > p)
            idle = 1;
    }
    if (idle)
        restart();
    pc.calls[pc.count % MAXCYCLE] = call;
    pc.count++;
    return idle;
}

void paceactivity(void) { pc.activity = 1; }

void pacewoke(void) { pc.activity = 0; }

void frameperiod(double ms) { fr.period = ms; }

void framechanged(void) { fr.changed = 1; }

double framedue(double now)
{
    pointerstate p = drvpointer();
    int moved = p.shown != fr.shown.shown || (p.shown && (p.x != fr.shown.x || p.y != fr.shown.y));
    if (!fr.changed && !moved)
        return -1;
    double wait = fr.last + fr.period - now;
    return wait > 0 ? wait : 0;
}

void framepresented(double now)
{
    fr.changed = 0;
    fr.shown = drvpointer();
    fr.last = now;
}
