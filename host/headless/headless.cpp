#include "host/headless/headless.h"

#include <cmath>
#include <deque>
#include <utility>

#include "host/common/hostcalls.h"
#include "host/common/keys.h"
#include "host/common/mousedriver.h"
#include "host/common/pace.h"

namespace {

enum { MOVE, MICKEYS, PRESS, RELEASE, KEY, QUIT, SNAP, CALL };

struct entry {
    int kind;
    int64_t at; // virtual time, or -1: when the game next waits
    int a, b;
};

struct machinestate {
    int display = 1;
    const uint8_t *vram = nullptr;
    const uint32_t *palette = nullptr;
    std::deque<entry> script;
    std::deque<std::function<void()>> calls; // the functions of the script's CALL events, in order
    int64_t nextat = -1;
    int64_t clock = 0;
    int sounding = 0;
    int starved = 0;
    std::vector<hlframe> frames;
    std::vector<hltone> tones;
    std::vector<int64_t> resets;
};
machinestate machine;

void add(int kind, int a = 0, int b = 0)
{
    machine.script.push_back({kind, machine.nextat, a, b});
    machine.nextat = -1;
}

void advance(int64_t to)
{
    if (to > machine.clock)
        machine.clock = to;
    if (machine.sounding)
        machine.tones.back().length = machine.clock - machine.tones.back().ms;
}

void snap(void)
{
    hlframe f;
    f.ms = machine.clock;
    f.vram.assign(VIDWIDTH * VIDHEIGHT, 0);
    for (uint32_t &c : f.palette)
        c = 0;
    if (machine.vram) {
        f.vram.assign(machine.vram, machine.vram + VIDWIDTH * VIDHEIGHT);
        for (int i = 0; i < 16; i++)
            f.palette[i] = machine.palette[i];
    }
    pointerstate p = drvpointer();
    f.pointershown = p.shown;
    f.px = p.x;
    f.py = p.y;
    machine.frames.push_back(f);
}

void takenext(void)
{
    entry e = machine.script.front();
    machine.script.pop_front();
    advance(e.at);
    switch (e.kind) {
    case SNAP:
        snap();
        return;
    case CALL: {
        std::function<void()> fn = std::move(machine.calls.front());
        machine.calls.pop_front();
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
        hostquit();
        break;
    }
    paceactivity();
}

int timedfirst(void) { return !machine.script.empty() && machine.script.front().at >= 0; }

// The game waits for input with nothing else to do: the snaps and calls that
// come up first, then the next input event. With no input left the machine
// quits, counting it, so that the game ends instead of hanging.
void waitforinput(void)
{
    while (!machine.script.empty() && (machine.script.front().kind == SNAP || machine.script.front().kind == CALL))
        takenext();
    if (machine.script.empty()) {
        hostquit();
        machine.starved++;
        return;
    }
    takenext();
}

} // namespace

void hlsetdisplay(int present) { machine.display = present; }
void hlsetmouse(int present) { drvinstall(present); }

void hlat(int64_t ms) { machine.nextat = ms; }
void hlmove(int x, int y) { add(MOVE, x, y); }
void hlmickeys(int dx, int dy) { add(MICKEYS, dx, dy); }
void hlpress(int button) { add(PRESS, button); }
void hlrelease(int button) { add(RELEASE, button); }
void hlkey(int key) { add(KEY, key); }
void hlquit(void) { add(QUIT); }
void hlsnap(void) { add(SNAP); }
void hlcall(std::function<void()> fn)
{
    machine.calls.push_back(std::move(fn));
    add(CALL);
}

const std::vector<hlframe> &hlframes(void) { return machine.frames; }
const std::vector<hltone> &hltones(void) { return machine.tones; }
const std::vector<int64_t> &hlresets(void) { return machine.resets; }
int64_t hlclock(void) { return machine.clock; }
const uint8_t *hlvram(void) { return machine.vram; }
const uint32_t *hlpalette(void) { return machine.palette; }
int hlstarved(void) { return machine.starved; }

void hlforget(void)
{
    machine.frames.clear();
    machine.tones.clear();
    machine.resets.clear();
}

// Nothing to start: the script is there from the beginning.
void hoststart(void) {}

// The timed events whose time has come. An untimed event waits for the game
// to wait, and holds back the timed ones after it.
void hostevents(void)
{
    while (timedfirst() && machine.script.front().at <= machine.clock)
        takenext();
}

// Nothing to show: the script's snaps take the frames.
void hostshow(void) {}

// Without a limit, the game has nothing to do until input comes. With one,
// it pauses: the clock goes on to the next timed event or the limit.
void hostwait(double limit)
{
    if (limit < 0) {
        waitforinput();
        return;
    }
    int64_t end = machine.clock + int64_t(std::ceil(limit));
    if (timedfirst() && machine.script.front().at < end)
        end = machine.script.front().at;
    advance(end);
}

double hostnow(void) { return double(machine.clock); }

void hostreset(pointerstate) { machine.resets.push_back(machine.clock); }

int vidopen(const uint8_t *vram, const uint32_t *palette)
{
    if (!machine.display)
        return -1;
    machine.vram = vram;
    machine.palette = palette;
    return 0;
}

void vidclose(void)
{
    machine.vram = nullptr;
    machine.palette = nullptr;
}

void sound(unsigned hz)
{
    machine.tones.push_back({machine.clock, hz, 0});
    machine.sounding = 1;
}

void nosound(void) { machine.sounding = 0; }
