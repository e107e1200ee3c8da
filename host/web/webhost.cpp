// The machine in a browser tab: the picture on the page's canvas, the mouse
// driver fed by the page's mouse events, keys, the speaker on Web Audio and
// the clock. The game's waits sleep through Asyncify; the page's events and
// animation frames arrive meanwhile and wake them.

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
void webbox(double *box);
void webwait(double ms, int frame);
void webwake(void);
void webunlock(void);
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

// The page's pointer in game pixels, while the game follows it: over the
// canvas, or dragging from it.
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

// Client coordinates to game pixels, as fractions, whatever the canvas's
// size on the page.
void togame(const EmscriptenMouseEvent *e, double *x, double *y)
{
    double box[4];
    webbox(box);
    *x = (e->clientX - box[0]) * int(VIDWIDTH) / box[2];
    *y = (e->clientY - box[1]) * int(VIDHEIGHT) / box[3];
}

// Motion counts while the pointer is over the canvas or drags from it.
// Coming back from elsewhere on the page the pointer is placed, counting
// nothing: the way round outside was not the game's. 1: the game follows.
int follow(const EmscriptenMouseEvent *e)
{
    double x, y;
    togame(e, &x, &y);
    int over = x >= 0 && x < int(VIDWIDTH) && y >= 0 && y < int(VIDHEIGHT);
    if (!over && !(e->buttons & 3)) {
        f.following = 0;
        return 0;
    }
    if (f.following)
        drvcount(x - f.x, 2 * (y - f.y));
    drvplace(x, y);
    f.following = 1;
    f.x = x;
    f.y = y;
    return 1;
}

EM_BOOL onmove(int, const EmscriptenMouseEvent *e, void *)
{
    if (follow(e))
        taken();
    return 0;
}

// Left and right only; a press counts on the canvas, a release anywhere. A
// press does nothing else there: no selection, no focus moving.
EM_BOOL onbutton(int type, const EmscriptenMouseEvent *e, void *)
{
    if (e->button != 0 && e->button != 2)
        return 0;
    int down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    if (down)
        webunlock();
    follow(e);
    drvbutton(e->button == 0 ? 0 : 1, down);
    taken();
    return down;
}

// A release the page never sees, as when the tab loses focus mid-press,
// must not leave a wait for it hanging.
EM_BOOL onblur(int, const EmscriptenFocusEvent *, void *)
{
    drvletgo();
    f.following = 0;
    taken();
    return 0;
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
    static const named names[] = {{"Enter", 13}, {"Escape", 27}, {"Backspace", 8}, {"Tab", 9}};
    for (const char *m : modifiers)
        if (!strcmp(e->key, m))
            return 0;
    for (const named &n : names)
        if (!strcmp(e->key, n.key))
            return n.code;
    unsigned char c = static_cast<unsigned char>(e->key[0]);
    if (c >= 32 && c < 127 && !e->key[1])
        return c;
    return 256 + int(e->keyCode);
}

// Keys keep their browser meaning too: the game ends on any key, and the
// page's own keys (reload, find, zoom) go on working.
EM_BOOL onkey(int, const EmscriptenKeyboardEvent *e, void *)
{
    webunlock();
    int key = keycode(e);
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
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, onblur);
}

void listenmouse(int on)
{
    emscripten_set_mousedown_callback(canvasid, nullptr, 0, on ? onbutton : nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, on ? onbutton : nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, on ? onmove : nullptr);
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
    listenmouse(1);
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
    listenmouse(0);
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
