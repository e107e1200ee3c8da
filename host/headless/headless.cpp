#include "host/headless/headless.h"

#include <deque>
#include <utility>

#include "host/common/driver.h"
#include "host/common/keys.h"
#include "host/common/pace.h"

namespace {

enum { MOVE, MICKEYS, PRESS, RELEASE, KEY, QUIT, SNAP, CALL };

struct entry {
    int kind;
    long at; // virtual time, or -1: when the game next waits
    int a, b;
};

struct machine {
    int display = 1;
    const uint8_t *vram = nullptr;
    const uint32_t *palette = nullptr;
    std::deque<entry> script;
    std::deque<std::function<void()>> calls; // the functions of the script's CALL events, in order
    long nextat = -1;
    long clock = 0;
    int sounding = 0;
    int starved = 0;
    long kbhits = 0;
    std::vector<hlframe> frames;
    std::vector<hltone> tones;
    std::vector<long> resets;
};
machine m;

void add(int kind, int a = 0, int b = 0)
{
    m.script.push_back({kind, m.nextat, a, b});
    m.nextat = -1;
}

void advance(long to)
{
    if (to > m.clock)
        m.clock = to;
    if (m.sounding)
        m.tones.back().length = m.clock - m.tones.back().ms;
}

void snap(void)
{
    hlframe f;
    f.ms = m.clock;
    f.vram.assign(VIDWIDTH * VIDHEIGHT, 0);
    for (uint32_t &c : f.palette)
        c = 0;
    if (m.vram) {
        f.vram.assign(m.vram, m.vram + VIDWIDTH * VIDHEIGHT);
        for (int i = 0; i < 16; i++)
            f.palette[i] = m.palette[i];
    }
    pointerstate p = drvpointer();
    f.pointershown = p.shown;
    f.px = p.x;
    f.py = p.y;
    m.frames.push_back(f);
}

// The window closing, as the SDL host has it: a key, and every button let go
// so that a game waiting for a release does not hang.
void quit(void)
{
    keyput(QUITKEY);
    drvletgo();
}

void takenext(void)
{
    entry e = m.script.front();
    m.script.pop_front();
    advance(e.at);
    switch (e.kind) {
    case SNAP:
        snap();
        return;
    case CALL: {
        std::function<void()> fn = std::move(m.calls.front());
        m.calls.pop_front();
        fn();
        return;
    }
    case MOVE:
        drvplace(e.a, e.b);
        break;
    case MICKEYS:
        drvmickeys(e.a, e.b);
        break;
    case PRESS:
    case RELEASE:
        drvbutton(e.a, e.kind == PRESS);
        break;
    case KEY:
        keyput(e.a);
        break;
    case QUIT:
        quit();
        break;
    }
    paceactivity();
}

// The game waits for input: the snaps and calls that come up first, then the
// next input event. With no input left the machine quits, counting it, so
// that the game ends instead of hanging.
void wait(void)
{
    while (!m.script.empty() && (m.script.front().kind == SNAP || m.script.front().kind == CALL))
        takenext();
    if (m.script.empty()) {
        quit();
        m.starved++;
        return;
    }
    takenext();
}

void hostcall(int call)
{
    if (paceidle(call)) {
        wait();
        pacewoke();
    }
}

} // namespace

void hlsetdisplay(int present) { m.display = present; }
void hlsetmouse(int present) { drvinstall(present); }

void hlat(long ms) { m.nextat = ms; }
void hlmove(int x, int y) { add(MOVE, x, y); }
void hlmickeys(int dx, int dy) { add(MICKEYS, dx, dy); }
void hlpress(int button) { add(PRESS, button); }
void hlrelease(int button) { add(RELEASE, button); }
void hlkey(int key) { add(KEY, key); }
void hlquit(void) { add(QUIT); }
void hlsnap(void) { add(SNAP); }
void hlcall(std::function<void()> fn)
{
    m.calls.push_back(std::move(fn));
    add(CALL);
}

const std::vector<hlframe> &hlframes(void) { return m.frames; }
const std::vector<hltone> &hltones(void) { return m.tones; }
const std::vector<long> &hlresets(void) { return m.resets; }
long hlclock(void) { return m.clock; }
const uint8_t *hlvram(void) { return m.vram; }
const uint32_t *hlpalette(void) { return m.palette; }
int hlstarved(void) { return m.starved; }
long hlkbhits(void) { return m.kbhits; }

int vidopen(const uint8_t *vram, const uint32_t *palette)
{
    if (!m.display)
        return -1;
    m.vram = vram;
    m.palette = palette;
    return 0;
}

void vidclose(void)
{
    m.vram = nullptr;
    m.palette = nullptr;
}

void vidtouch(void) { paceactivity(); }

void int33(mouseregs *r)
{
    hostcall(int33call(r));
    if (r->ax == 0)
        m.resets.push_back(m.clock);
    drvservice(r);
}

int kbhit(void)
{
    m.kbhits++;
    hostcall(CALLKBHIT);
    return keywaiting();
}

int getch(void)
{
    while (!keywaiting())
        wait();
    return keytake();
}

void sound(unsigned hz)
{
    m.tones.push_back({m.clock, hz, 0});
    m.sounding = 1;
}

void nosound(void) { m.sounding = 0; }

void delay(unsigned ms)
{
    long end = m.clock + long(ms);
    while (!m.script.empty() && m.script.front().at >= 0 && m.script.front().at <= end)
        takenext();
    advance(end);
}
