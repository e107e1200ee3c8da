// The machine in a browser tab: the picture on the page's canvas, the mouse
// driver fed by the page's mouse and touch events, keys, the speaker on Web
// Audio and the clock. The game's waits sleep through Asyncify; the page's
// events and animation frames arrive meanwhile and wake them.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "host/common/driver.h"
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
int webcaptured(void); // 1 while the page holds the mouse
void webtone(unsigned hz);
}

namespace {

const char *const canvasid = "#screen";

struct screen {
    int open = 0;
    const uint8_t *vram = nullptr;
    const uint32_t *palette = nullptr;
    picture shown; // what the canvas holds
};
screen s;

// Where the page's pointer last was over the canvas, in game pixels, while
// the game's pointer stands under it: the mouse free and the pointer not gone
// elsewhere since.
struct follower {
    int following = 0;
    double x = 0, y = 0;
};
follower f;

int started = 0;

double now(void) { return emscripten_get_now(); }

// A frame is shown once the page's animation frame has come: at most one a
// frame, and none while the tab is hidden. Only the rows that changed go to
// the canvas.
void presentifdue(void)
{
    if (!s.open || framedue(now()) != 0 || !webframe())
        return;
    // The canvas takes the bytes R, G, B, A: with red and blue swapped in the
    // palette, the little-endian 0xAARRGGBB words come out so. The pointer's
    // black and white are the same either way.
    uint32_t swapped[16];
    for (int i = 0; i < 16; i++) {
        uint32_t c = s.palette[i];
        swapped[i] = (c & 0x00FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
    }
    rowband b = pictureupdate(&s.shown, s.vram, swapped, drvpointer());
    if (b.top < b.bottom)
        webshow(&s.shown.shown[b.top * VIDWIDTH], b.top, b.bottom - b.top, VIDWIDTH);
    framepresented(now());
}

// Until an event, limit ms (limit < 0: no limit) or, with a frame to show,
// the next animation frame.
void waitevent(double limit) { webwait(limit, s.open && framedue(now()) >= 0); }

// An event was taken: it belongs to the game's next call, which must not wait.
void taken(void)
{
    paceactivity();
    webwake();
}

} // namespace

// What the page's side feeds the driver, in game pixels and mickeys. Each is
// an event taken.
extern "C" {

// The mouse free: its motion counted, one CSS pixel a mickey, and the game's
// pointer put where the page's is.
EMSCRIPTEN_KEEPALIVE void webfree(double dx, double dy, double x, double y)
{
    drvcount(dx, dy);
    drvplace(x, y);
    f = {1, x, y};
    taken();
}

// The page's pointer gone from the canvas, or the mouse captured: the game's
// pointer no longer stands under it.
EMSCRIPTEN_KEEPALIVE void webaway(void) { f.following = 0; }

// The mouse captured: its own motion, counted, the game's pointer following.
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
    f.following = 0;
    taken();
}

// A key from the page's own controls.
EMSCRIPTEN_KEEPALIVE void webkey(int key)
{
    keyput(key);
    taken();
}
}

namespace {

// Lone modifiers put nothing in the buffer, as on the PC. A key is its ASCII
// code where it has one, else 256 and the browser's key code.
int keycode(const EmscriptenKeyboardEvent *e)
{
    static const char *const modifiers[] = {"Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock"};
    struct named {
        const char *key;
        int code;
    };
    static const named names[] = {{"Enter", 13}, {"Escape", 27}, {"Backspace", 8}, {"Tab", 9}};
    for (const char *m : modifiers)
        if (!strcmp(e->key, m))
            return 0;
    // With a modifier held, and F11, a key is the browser's: zoom, fullscreen,
    // tabs.
    if (e->ctrlKey || e->altKey || e->metaKey || !strcmp(e->key, "F11"))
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
// the browser's own keys go on working. Esc with the mouse captured is the
// browser's too: it frees the mouse.
EM_BOOL onkey(int, const EmscriptenKeyboardEvent *e, void *)
{
    webunlock();
    int key = keycode(e);
    if (key == 27 && webcaptured())
        return 0;
    if (key) {
        keyput(key);
        taken();
    }
    return 0;
}

// Keys work before the display opens and after it closes, as a console's do.
void start(void)
{
    if (started)
        return;
    started = 1;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, onkey);
}

void hostcall(int call)
{
    start();
    presentifdue();
    if (paceidle(call)) {
        waitevent(-1);
        pacewoke();
        presentifdue();
    }
}

} // namespace

int vidopen(const uint8_t *vram, const uint32_t *palette)
{
    start();
    if (webopen(canvasid, VIDWIDTH, VIDHEIGHT) != 0)
        return -1;
    s.open = 1;
    s.vram = vram;
    s.palette = palette;
    picturestart(&s.shown);
    // The page's animation frames set the pace.
    frameperiod(0);
    framechanged();
    return 0;
}

void vidclose(void)
{
    if (!s.open)
        return;
    webclose();
    s.open = 0;
    s.vram = nullptr;
    s.palette = nullptr;
    f.following = 0;
}

void vidtouch(void)
{
    framechanged();
    paceactivity();
}

// A page can't move the browser's pointer: a reset brings the driver's to it
// instead of to the centre, so that the two go on together.
void int33(mouseregs *r)
{
    hostcall(int33call(r));
    int reset = r->ax == 0;
    drvservice(r);
    if (reset && r->ax != 0 && f.following)
        drvplace(f.x, f.y);
}

int kbhit(void)
{
    hostcall(CALLKBHIT);
    return keywaiting();
}

int getch(void)
{
    start();
    for (;;) {
        presentifdue();
        if (keywaiting())
            return keytake();
        waitevent(-1);
    }
}

void sound(unsigned hz) { webtone(hz); }

void nosound(void) { webtone(0); }

// Keeps the page alive meanwhile: events taken, frames shown.
void delay(unsigned ms)
{
    start();
    double end = now() + ms;
    for (;;) {
        presentifdue();
        double left = end - now();
        if (left <= 0)
            return;
        waitevent(left);
    }
}
