#include "host/common/hostcalls.h"

#include "host/common/keys.h"
#include "host/common/pace.h"

namespace {

struct hostcalls {
    int started = 0;
    int quitting = 0;
};
hostcalls calls;

// Every call from the game's loops takes the events and shows what is due;
// a loop found idle waits for what comes next.
void hostcall(int call)
{
    hostbegin();
    hostevents();
    hostshow();
    if (paceidle(call)) {
        hostwait(-1);
        hostevents();
        pacewoke();
        hostshow();
    }
}

} // namespace

void hostbegin(void)
{
    if (calls.started)
        return;
    calls.started = 1;
    hoststart();
}

void hostquit(void)
{
    keyput(QUITKEY);
    drvletgo();
    calls.quitting = 1;
}

void vidtouch(void)
{
    framechanged();
    paceactivity();
}

void int33(mouseregs *r)
{
    hostcall(int33call(r));
    int reset = r->ax == 0;
    pointerstate before = drvpointer();
    drvservice(r);
    if (reset && r->ax != 0)
        hostreset(before);
}

int kbhit(void)
{
    hostcall(CALLKBHIT);
    return keywaiting();
}

int getch(void)
{
    hostbegin();
    for (;;) {
        hostevents();
        pacewaits();
        hostshow();
        if (keywaiting())
            return keytake();
        hostwait(-1);
    }
}

// Keeps the host alive meanwhile: events taken, frames shown.
void delay(unsigned ms)
{
    hostbegin();
    double end = hostnow() + ms;
    for (;;) {
        hostevents();
        pacewaits();
        hostshow();
        double left = end - hostnow();
        if (left <= 0 || calls.quitting)
            return;
        hostwait(left);
    }
}
