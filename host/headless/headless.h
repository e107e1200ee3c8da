// The headless machine: the host that tests run the game on. No window and no
// real time: a virtual clock, input from a script the test fills, and records
// of what the machine showed and sounded. The game's calls are the ones every
// host shares, made over this machine's script and clock: a quit cuts the
// program's pauses short here as in a window.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/host.h"

// What the machine has; both are there unless a test says otherwise.
void hlsetdisplay(int present);
void hlsetmouse(int present);

// The script. Events are taken in the order they were added. An event without
// a time is delivered when the game next waits for input with nothing else to
// do; an event given a time with hlat is delivered once the virtual clock has
// reached that time, at the game's next call or during a delay or a wait,
// which jumps the clock to it.
void hlat(int64_t ms);          // the next event added happens at virtual time ms
void hlmove(int x, int y);      // the pointer put at game pixel (x, y), counting nothing
void hlmickeys(int dx, int dy); // the mouse moved by that many mickeys
void hlpress(int button);       // 0 left, 1 right
void hlrelease(int button);
void hlkey(int key);
void hlquit(void);                     // the window closed or a signal came
void hlsnap(void);                     // record the frame as it is shown at that moment
void hlcall(std::function<void()> fn); // run fn when it comes up, as a snap is taken; it may add events

struct hlframe {
    int64_t ms;                // virtual time of the capture
    std::vector<uint8_t> vram; // VIDWIDTH * VIDHEIGHT indices
    uint32_t palette[16];      // 0xRRGGBB
    int pointershown;          // the driver's pointer was visible
    int px, py;                // and stood here
};
struct hltone {
    int64_t ms; // when it started
    unsigned hz;
    int64_t length; // virtual milliseconds it sounded
};

const std::vector<hlframe> &hlframes(void);
const std::vector<hltone> &hltones(void);
const std::vector<int64_t> &hlresets(void); // virtual times of the mouse driver's resets that found a mouse
int64_t hlclock(void);                      // virtual milliseconds since start
const uint8_t *hlvram(void);                // the video memory lent by vidopen, or null
const uint32_t *hlpalette(void);            // the palette lent by vidopen, or null
int hlstarved(void);                        // times the game waited on an empty script
// The frames, tones and resets recorded so far let go, so that a long run
// can check them as it goes and the records stay small.
void hlforget(void);

// When the game waits with no input left in the script, the machine does as
// hlquit does, so that the game ends instead of hanging, and counts it.
