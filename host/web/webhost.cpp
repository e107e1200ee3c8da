// The machine in a browser tab: the picture on the page's canvas, the mouse
// driver fed by the page's mouse and touch events, keys, the speaker on Web
// Audio and the clock. The game's waits sleep through Asyncify; the page's
// events and animation frames arrive meanwhile and wake them. int33, kbhit,
// getch, delay and vidtouch are the shared ones of host/common/hostcalls.cpp.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "host/common/hostcalls.h"
#include "host/common/keys.h"
#include "host/common/pace.h"
#include "host/common/picture.h"

// The page's side, in webhost.js.
extern "C" {
int webopen(const char *selector, int width, int height); // 0, or -1: no canvas
void webclose(void);
void webshow(const uint32_t *rows, int top, int count, int width);
int webframe(void);
void webwait(double ms, int frame);
void webwake(void);
void webunlock(void);
int webescape(void);   // 1: an Esc that frees the mouse, captured or about to be
int webonbutton(void); // 1 while a button of the page has the keyboard's focus
void webtone(unsigned hz);
}

namespace {

const char *const canvasid = "#screen";

struct canvasstate {
    int open = 0;
    const uint8_t *vram = nullptr;
    const uint32_t *palette = nullptr;
    picture shown; // what the canvas holds
};
canvasstate canvas;

// Where the page's pointer last was over the canvas, in game pixels, while
// the game's pointer stands under it: the mouse free and the pointer not gone
// elsewhere since.
struct follower {
    int following = 0;
    double x = 0, y = 0;
};
follower follow;

// An event was taken: it belongs to the game's next call, which must not wait.
void taken(void)
{
    paceactivity();
    webwake();
}

// Lone modifiers put nothing in the buffer, as on the PC. A key is its ASCII
// code where it has one, else 256 and the browser's key code.
int keycode(const EmscriptenKeyboardEvent *e)
{
    static const char *const modifiers[] = {"Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock"};
    struct named {
        const char *key;
        int code;
    };
    static const named names[] = {{"Enter", 13}, {"Escape", 27}, {"Backspace", 8}};
    for (const char *m : modifiers)
        if (!strcmp(e->key, m))
            return 0;
    // With a modifier held, F11 and Tab, a key is the browser's: zoom,
    // fullscreen, tabs, the page's buttons. Volume and media keys are the
    // desktop's.
    if (e->ctrlKey || e->altKey || e->metaKey || !strcmp(e->key, "F11") || !strcmp(e->key, "Tab"))
        return 0;
    if (!strncmp(e->key, "Audio", 5) || !strncmp(e->key, "Media", 5))
        return 0;
    for (const named &n : names)
        if (!strcmp(e->key, n.key))
            return n.code;
    unsigned char c = static_cast<unsigned char>(e->key[0]);
    if (c >= 32 && c < 127 && !e->key[1])
        return c;
    return 256 + int(e->keyCode);
}

// Keys keep their browser meaning too: the game ends on any other key, and
// the browser's own keys go on working. Esc with the mouse captured, or
// about to be, is the browser's too: it frees the mouse. Enter and Space
// press the page's button that has the focus.
EM_BOOL onkey(int, const EmscriptenKeyboardEvent *e, void *)
{
    webunlock();
    int key = keycode(e);
    if (key == 27 && webescape())
        return 0;
    if ((key == 13 || key == ' ') && webonbutton())
        return 0;
    if (key) {
        keyput(key);
        taken();
    }
    return 0;
}

} // namespace

// What the page's side feeds the driver, in game pixels and mickeys. Each is
// an event taken.
extern "C" {

// The mouse free: its motion counted, one device pixel a mickey (one CSS
// pixel for a finger), and the game's pointer put where the page's is.
EMSCRIPTEN_KEEPALIVE void webfree(double dx, double dy, double x, double y)
{
    drvcount(dx, dy);
    drvplace(x, y);
    follow = {1, x, y};
    taken();
}

// The page's pointer gone from the canvas, or the mouse captured: the game's
// pointer no longer stands under it.
EMSCRIPTEN_KEEPALIVE void webaway(void) { follow.following = 0; }

// The mouse captured: its own motion in device pixels, counted, the game's
// pointer following.
EMSCRIPTEN_KEEPALIVE void webmickeys(double dx, double dy)
{
    drvmickeys(dx, dy);
    taken();
}

EMSCRIPTEN_KEEPALIVE void webbutton(int button, int down)
{
    drvbutton(button, down);
    taken();
}

// A release the page never sees, as when the tab loses focus mid-press,
// must not leave a wait for it hanging.
EMSCRIPTEN_KEEPALIVE void webletgo(void)
{
    drvletgo();
    follow.following = 0;
    taken();
}

// A key from the page's own controls.
EMSCRIPTEN_KEEPALIVE void webkey(int key)
{
    keyput(key);
    taken();
}
}

double hostnow(void) { return emscripten_get_now(); }

// Keys work before the display opens and after it closes, as a console's do.
void hoststart(void) { emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, onkey); }

// The page's events come by its callbacks while the game waits, each taken
// as it comes.
void hostevents(void) {}

// A frame is shown once the page's animation frame has come: at most one a
// frame, and none while the tab is hidden. Only the rows that changed go to
// the canvas.
void hostshow(void)
{
    if (!canvas.open || framedue(hostnow()) != 0 || !webframe())
        return;
    // The canvas takes the bytes R, G, B, A: with red and blue swapped in the
    // palette, the little-endian 0xAARRGGBB words come out so. The pointer's
    // black and white are the same either way.
    uint32_t swapped[16];
    for (int i = 0; i < 16; i++) {
        uint32_t c = canvas.palette[i];
        swapped[i] = (c & 0x00FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
    }
    rowband b = pictureupdate(&canvas.shown, canvas.vram, swapped, drvpointer());
    if (b.top < b.bottom)
        webshow(&canvas.shown.shown[b.top * VIDWIDTH], b.top, b.bottom - b.top, VIDWIDTH);
    framepresented(hostnow());
}

// Until an event, the limit or, with a frame to show, the next animation
// frame.
void hostwait(double limit) { webwait(limit, canvas.open && framedue(hostnow()) >= 0); }

// A page can't move the browser's pointer: a reset brings the driver's to it
// instead of to the centre, so that the two go on together.
void hostreset(pointerstate)
{
    if (follow.following)
        drvplace(follow.x, follow.y);
}

int vidopen(const uint8_t *vram, const uint32_t *palette)
{
    hostbegin();
    if (webopen(canvasid, VIDWIDTH, VIDHEIGHT) != 0)
        return -1;
    canvas.open = 1;
    canvas.vram = vram;
    canvas.palette = palette;
    picturestart(&canvas.shown);
    // The page's animation frames set the pace.
    frameperiod(0);
    framechanged();
    return 0;
}

void vidclose(void)
{
    if (!canvas.open)
        return;
    webclose();
    canvas.open = 0;
    canvas.vram = nullptr;
    canvas.palette = nullptr;
    follow.following = 0;
}

void sound(unsigned hz) { webtone(hz); }

void nosound(void) { webtone(0); }
