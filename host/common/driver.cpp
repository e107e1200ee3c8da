#include "host/common/driver.h"

#include <cmath>

namespace {

// A DOS driver's default ratios: 8 mickeys per 8 pixels across, 16 per 8 down.
const double mickeysperx = 1.0, mickeyspery = 2.0;

struct driver {
    int installed = 1;
    int showcount = -1;    // the pointer shows at 0
    double hx = VIDWIDTH / 2, hy = VIDHEIGHT / 2; // host pointer, unclamped
    int x = VIDWIDTH / 2, y = VIDHEIGHT / 2;       // the pointer, clamped
    int buttons = 0;       // bit 0 left, bit 1 right
    uint16_t presses[2] = {0, 0};
    int pressx[2] = {0, 0}, pressy[2] = {0, 0};
    uint16_t mickeyx = 0, mickeyy = 0; // 16-bit counters that wrap
    // Motion counts from an origin of the host pointer: whole mickeys since
    // it, so that fractions are kept exactly and slow motion is never lost.
    double ox = VIDWIDTH / 2, oy = VIDHEIGHT / 2;
    long countedx = 0, countedy = 0;
};
driver d;

int clampint(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
double clampdouble(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

void follow(double x, double y)
{
    d.hx = x;
    d.hy = y;
    d.x = clampint(int(std::floor(x)), 0, VIDWIDTH - 1);
    d.y = clampint(int(std::floor(y)), 0, VIDHEIGHT - 1);
}

// A move that counts no motion: the origin goes with the pointer, and a
// fraction of a mickey not yet counted is dropped.
void setpointer(double x, double y)
{
    follow(x, y);
    d.ox = x;
    d.oy = y;
    d.countedx = d.countedy = 0;
}

void count(uint16_t &counter, long &counted, double mickeys)
{
    long whole = long(std::trunc(mickeys));
    counter = uint16_t(counter + (whole - counted));
    counted = whole;
}

void reset(mouseregs *r)
{
    d.showcount = -1;
    setpointer(VIDWIDTH / 2, VIDHEIGHT / 2);
    d.presses[0] = d.presses[1] = 0;
    d.pressx[0] = d.pressx[1] = d.pressy[0] = d.pressy[1] = 0;
    d.mickeyx = d.mickeyy = 0;
    r->ax = -1; // 0FFFFh: installed
    r->bx = 2;  // buttons
}

void pressinfo(mouseregs *r)
{
    int b = r->bx;
    r->ax = int16_t(d.buttons);
    if (b != 0 && b != 1) {
        r->bx = r->cx = r->dx = 0;
        return;
    }
    r->bx = int16_t(d.presses[b]);
    r->cx = int16_t(d.pressx[b]);
    r->dx = int16_t(d.pressy[b]);
    d.presses[b] = 0;
}

} // namespace

void drvinstall(int present) { d.installed = present; }

void drvmoveto(double x, double y)
{
    count(d.mickeyx, d.countedx, (x - d.ox) * mickeysperx);
    count(d.mickeyy, d.countedy, (y - d.oy) * mickeyspery);
    follow(x, y);
}

void drvplace(double x, double y) { setpointer(x, y); }

void drvmickeys(int dx, int dy)
{
    d.mickeyx = uint16_t(d.mickeyx + dx);
    d.mickeyy = uint16_t(d.mickeyy + dy);
    setpointer(clampdouble(d.hx + dx / mickeysperx, 0, VIDWIDTH - 1),
               clampdouble(d.hy + dy / mickeyspery, 0, VIDHEIGHT - 1));
}

void drvbutton(int button, int down)
{
    int bit = 1 << button;
    if (down && !(d.buttons & bit)) {
        d.presses[button]++;
        d.pressx[button] = d.x;
        d.pressy[button] = d.y;
    }
    d.buttons = down ? d.buttons | bit : d.buttons & ~bit;
}

void drvletgo(void)
{
    drvbutton(0, 0);
    drvbutton(1, 0);
}

// Without a driver the interrupt vector leads nowhere: the registers come
// back as they went in, so a reset reports ax 0, not installed.
void drvservice(mouseregs *r)
{
    if (!d.installed)
        return;
    switch (r->ax) {
    case 0:
        reset(r);
        break;
    case 1:
        if (d.showcount < 0)
            d.showcount++;
        break;
    case 2:
        d.showcount--;
        break;
    case 3:
        r->bx = int16_t(d.buttons);
        r->cx = int16_t(d.x);
        r->dx = int16_t(d.y);
        break;
    case 5:
        pressinfo(r);
        break;
    case 0x0B:
        r->cx = int16_t(d.mickeyx);
        r->dx = int16_t(d.mickeyy);
        d.mickeyx = d.mickeyy = 0;
        break;
    }
}

pointerstate drvpointer(void) { return {d.installed && d.showcount == 0, d.x, d.y}; }
