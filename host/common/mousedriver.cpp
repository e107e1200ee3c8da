#include "host/common/mousedriver.h"

#include <cmath>

namespace {

// A DOS driver's default ratios: 8 mickeys per 8 pixels across, 16 per 8 down.
const double mickeysperx = 1.0, mickeyspery = 2.0;

struct mousedriver {
    int installed = 1;
    int showcount = -1;                           // the pointer shows at 0
    double px = VIDWIDTH / 2, py = VIDHEIGHT / 2; // the pointer, with its fractions
    int buttons = 0;                              // bit 0 left, bit 1 right
    uint16_t presses[2] = {0, 0};
    int pressx[2] = {0, 0}, pressy[2] = {0, 0};
    uint16_t mickeyx = 0, mickeyy = 0; // 16-bit counters that wrap
    // All motion since the reset and the whole mickeys of it counted so far,
    // so that fractions of a count add up exactly.
    double motionx = 0, motiony = 0;
    int64_t countedx = 0, countedy = 0;
};
mousedriver mouse;

double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

int pixel(double v) { return int(std::floor(v)); }

// The sum is taken to the nearest 1/65536 of a count before its whole part,
// so that steps such as a third, added up, make whole counts where they
// should and not a rounding error short of them.
void count(uint16_t &counter, double &motion, int64_t &counted, double more)
{
    motion += more;
    int64_t whole = int64_t(std::trunc(std::round(motion * 65536) / 65536));
    counter = uint16_t(counter + uint16_t(whole - counted));
    counted = whole;
}

void reset(mouseregs *r)
{
    mouse.showcount = -1;
    drvplace(VIDWIDTH / 2, VIDHEIGHT / 2);
    mouse.presses[0] = mouse.presses[1] = 0;
    mouse.pressx[0] = mouse.pressx[1] = mouse.pressy[0] = mouse.pressy[1] = 0;
    mouse.mickeyx = mouse.mickeyy = 0;
    mouse.motionx = mouse.motiony = 0;
    mouse.countedx = mouse.countedy = 0;
    r->ax = -1; // 0FFFFh: installed
    r->bx = 2;  // buttons
}

void pressinfo(mouseregs *r)
{
    int b = r->bx;
    r->ax = int16_t(mouse.buttons);
    if (b != 0 && b != 1) {
        r->bx = r->cx = r->dx = 0;
        return;
    }
    r->bx = int16_t(mouse.presses[b]);
    r->cx = int16_t(mouse.pressx[b]);
    r->dx = int16_t(mouse.pressy[b]);
    mouse.presses[b] = 0;
}

} // namespace

void drvinstall(int present) { mouse.installed = present; }

void drvmickeys(double dx, double dy)
{
    drvcount(dx, dy);
    mouse.px = clamp(mouse.px + dx / mickeysperx, 0, VIDWIDTH - 1);
    mouse.py = clamp(mouse.py + dy / mickeyspery, 0, VIDHEIGHT - 1);
}

void drvcount(double dx, double dy)
{
    count(mouse.mickeyx, mouse.motionx, mouse.countedx, dx);
    count(mouse.mickeyy, mouse.motiony, mouse.countedy, dy);
}

void drvplace(double x, double y)
{
    mouse.px = clamp(x, 0, VIDWIDTH - 1);
    mouse.py = clamp(y, 0, VIDHEIGHT - 1);
}

void drvbutton(int button, int down)
{
    int bit = 1 << button;
    if (down && !(mouse.buttons & bit)) {
        mouse.presses[button]++;
        mouse.pressx[button] = pixel(mouse.px);
        mouse.pressy[button] = pixel(mouse.py);
    }
    mouse.buttons = down ? mouse.buttons | bit : mouse.buttons & ~bit;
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
    if (!mouse.installed)
        return;
    switch (r->ax) {
    case 0:
        reset(r);
        break;
    case 1:
        if (mouse.showcount < 0)
            mouse.showcount++;
        break;
    case 2:
        mouse.showcount--;
        break;
    case 3:
        r->bx = int16_t(mouse.buttons);
        r->cx = int16_t(pixel(mouse.px));
        r->dx = int16_t(pixel(mouse.py));
        break;
    case 5:
        pressinfo(r);
        break;
    case 0x0B:
        r->cx = int16_t(mouse.mickeyx);
        r->dx = int16_t(mouse.mickeyy);
        mouse.mickeyx = mouse.mickeyy = 0;
        break;
    }
}

pointerstate drvpointer(void) { return {mouse.installed && mouse.showcount == 0, pixel(mouse.px), pixel(mouse.py)}; }
