// The machine on SDL2: a window showing the picture, the mouse driver fed by
// the mouse it captures (or, freed, by the desktop's pointer over the
// window), keys and the waits: what host/common/hostcalls.h leaves to a
// host. The speaker and the clock are in sdlaudio.cpp.

#include "host/sdl/sdlhost.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/common/hostcalls.h"
#include "host/common/keys.h"
#include "host/common/pace.h"
#include "host/common/picture.h"
#include "host/sdl/signals.h"
#include "host/sdl/speaker.h"
#include "host/sdl/xanswer.h"

namespace {

// With vsync the present waits for the refresh itself; asking a little early
// keeps it from missing one.
const double vsyncmargin = 2;
const int minwidth = VIDWIDTH / 4; // the window's smallest, at 4:3
// How long an X server may take to answer a new connection before it
// counts as not there.
const int xanswerms = 3000;

struct screenstate {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    const uint8_t *vram = nullptr;
    const uint32_t *palette = nullptr;
    picture shown; // what the texture holds
    SDL_Rect dest = {0, 0, VIDWIDTH, VIDHEIGHT}; // the picture, in drawable pixels
    double density = 1;                          // drawable pixels per window point
    int vsync = 0;
    int partial = 0; // frames may redraw only the rows that changed
    int repaint = 1; // the next frame draws the whole window
    int framed = 0;  // the window manager's frame has been seen
    void (*watcher)(double presentms) = nullptr;
};
screenstate screen;

// The mouse as the window has it. Captured, SDL's relative mode brings the
// device's own motion and the desktop pointer is hidden and held; free, the
// game's pointer sits where the desktop's is and the desktop pointer's motion
// over the window is counted.
struct capturestate {
    int playing = 0;  // from the reset that brings the board to the one that ends the game
    int wanted = 0;   // not freed by the player since
    int captured = 0;
    int known = 0;    // lastx, lasty: the desktop pointer's last place, window points
    int lastx = 0, lasty = 0;
};
capturestate capture;

const char *const freetitle = "Tolvenix";
const char *const capturedtitle = "Tolvenix (middle click frees the mouse)";

// The largest whole scale that fits the drawable, centred and letterboxed in
// black; below 1x the picture is only kept at 4:3, and smoothed. The
// destination is worked out here rather than by SDL's logical size, which
// would round the pointer's coordinates to whole game pixels.
void layout(void)
{
    int ww, wh, ow, oh;
    SDL_GetWindowSize(screen.window, &ww, &wh);
    SDL_GetRendererOutputSize(screen.renderer, &ow, &oh);
    screen.density = ww > 0 ? double(ow) / ww : 1;
    int scale = std::min(ow / VIDWIDTH, oh / VIDHEIGHT);
    int w = VIDWIDTH * scale, h = VIDHEIGHT * scale;
    // At least a pixel each way, however small the window: the pointer's
    // game coordinates divide by these.
    if (scale < 1) {
        w = std::max(1, std::min(ow, oh * 4 / 3));
        h = std::max(1, w * 3 / 4);
    }
    screen.dest = {(ow - w) / 2, (oh - h) / 2, w, h};
    SDL_SetTextureScaleMode(screen.texture, scale >= 1 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // The software renderer draws straight into the window's surface, which
    // keeps what it had from frame to frame, so whole scales need only the
    // changed rows scaled anew. Other renderers' back buffers are undefined
    // after a present, and smoothed scaling would seam at a band's edges.
    SDL_RendererInfo info;
    screen.partial = scale >= 1 && SDL_GetRendererInfo(screen.renderer, &info) == 0 && !strcmp(info.name, "software");
    screen.repaint = 1;
    framechanged();
}

void setperiod(void)
{
    SDL_DisplayMode mode;
    int hz = 60;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(screen.window), &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    frameperiod(1000.0 / hz - (screen.vsync ? vsyncmargin : 0));
}

// Window points to game pixels, as fractions, not clamped.
double gamex(int x) { return (x * screen.density - screen.dest.x) * int(VIDWIDTH) / screen.dest.w; }
double gamey(int y) { return (y * screen.density - screen.dest.y) * int(VIDHEIGHT) / screen.dest.h; }

void present(void)
{
    rowband b = pictureupdate(&screen.shown, screen.vram, screen.palette, drvpointer());
    SDL_Rect rows = {0, b.top, VIDWIDTH, b.bottom - b.top};
    if (rows.h > 0)
        SDL_UpdateTexture(screen.texture, &rows, &screen.shown.shown[b.top * VIDWIDTH], VIDWIDTH * sizeof(uint32_t));
    if (screen.repaint || !screen.partial) {
        SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
        SDL_RenderClear(screen.renderer);
        SDL_RenderCopy(screen.renderer, screen.texture, nullptr, &screen.dest);
        screen.repaint = 0;
    } else if (rows.h > 0) {
        int scale = screen.dest.h / VIDHEIGHT;
        SDL_Rect dest = {screen.dest.x, screen.dest.y + rows.y * scale, screen.dest.w, rows.h * scale};
        SDL_RenderCopy(screen.renderer, screen.texture, &rows, &dest);
    }
    double began = hostnow();
    SDL_RenderPresent(screen.renderer);
    double ended = hostnow();
    // A present that waits for the refresh ends on it, and the next frame is
    // due a refresh after that; without vsync, a refresh after this one began.
    framepresented(screen.vsync ? ended : began);
    if (screen.watcher)
        screen.watcher(ended - began);
}

void togglefullscreen(void)
{
    int full = SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(screen.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Lone modifiers put nothing in the buffer, as on the PC. A key is its ASCII
// code where it has one, else a value made from its scan code.
void keydown(const SDL_KeyboardEvent &k)
{
    SDL_Keycode sym = k.keysym.sym;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT)) {
        if (!k.repeat)
            togglefullscreen();
        return;
    }
    switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
        return;
    }
    keyput(sym > 0 && sym < 128 ? int(sym) : 256 + int(k.keysym.scancode));
}

// Game pixel (x, y)'s middle in window points.
int windowx(int x)
{
    return int(std::lround((screen.dest.x + (x + 0.5) * screen.dest.w / int(VIDWIDTH)) / screen.density));
}
int windowy(int y)
{
    return int(std::lround((screen.dest.y + (y + 0.5) * screen.dest.h / int(VIDHEIGHT)) / screen.density));
}

void grab(void)
{
    if (!capture.playing || !capture.wanted || capture.captured ||
        !(SDL_GetWindowFlags(screen.window) & SDL_WINDOW_INPUT_FOCUS))
        return;
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0)
        return;
    capture.captured = 1;
    SDL_SetWindowTitle(screen.window, capturedtitle);
}

// The desktop pointer put on game pixel p. The motion that the warp brings
// is the host's own doing, not the player's: what the desktop pointer does
// from there on counts.
void warpto(pointerstate p)
{
    capture.lastx = windowx(p.x);
    capture.lasty = windowy(p.y);
    SDL_WarpMouseInWindow(screen.window, capture.lastx, capture.lasty);
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    capture.known = 1;
}

// The desktop pointer is let go where the game's pointer p is.
void letgo(pointerstate p)
{
    capture.known = 0;
    if (!capture.captured)
        return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    capture.captured = 0;
    warpto(p);
    SDL_SetWindowTitle(screen.window, freetitle);
}

// After the window moved or changed its size the desktop pointer, free over
// it, is put back on the game's pointer, which keeps its place.
void keepplace(void)
{
    capture.known = 0;
    if (capture.playing && !capture.captured && SDL_GetMouseFocus() == screen.window)
        warpto(drvpointer());
}

// As the pointer leaves the window SDL reports it once more, at the edge,
// just before the leaving: the place it had inside stays instead.
void motion(const SDL_MouseMotionEvent &m)
{
    if (capture.captured) {
        drvmickeys(m.xrel, m.yrel);
        return;
    }
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == SDL_WINDOWEVENT && next.window.event == SDL_WINDOWEVENT_LEAVE)
        return;
    if (capture.known)
        drvcount(m.x - capture.lastx, m.y - capture.lasty);
    drvplace(gamex(m.x), gamey(m.y));
    capture.known = 1;
    capture.lastx = m.x;
    capture.lasty = m.y;
}

// The middle button frees the mouse; the game has only the other two. A
// press of either while free captures it again, and counts as a click there.
void button(const SDL_MouseButtonEvent &b)
{
    int down = b.state == SDL_PRESSED;
    if (b.button == SDL_BUTTON_MIDDLE) {
        if (down) {
            capture.wanted = 0;
            letgo(drvpointer());
        }
        return;
    }
    if (b.button != SDL_BUTTON_LEFT && b.button != SDL_BUTTON_RIGHT)
        return;
    if (!capture.captured) {
        drvplace(gamex(b.x), gamey(b.y));
        if (down && capture.playing) {
            capture.wanted = 1;
            grab();
        }
    }
    drvbutton(b.button == SDL_BUTTON_LEFT ? 0 : 1, down);
}

// The window at the largest whole scale that fits the area, centred in it;
// where even 1x does not fit, the largest 4:3 that does.
SDL_Rect windowplace(SDL_Rect area)
{
    int scale = std::min(area.w / VIDWIDTH, area.h / VIDHEIGHT);
    int w = VIDWIDTH * scale, h = VIDHEIGHT * scale;
    if (scale < 1) {
        w = std::max(minwidth, std::min(area.w, area.h * 4 / 3));
        h = w * 3 / 4;
    }
    return {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

// The window manager's frame is known only once the window is up: where the
// window in its frame does not fit the usable area, it is made smaller, once.
void fitframe(void)
{
    int top, left, bottom, right;
    if (screen.framed || SDL_GetWindowBordersSize(screen.window, &top, &left, &bottom, &right) != 0 ||
        top + left + bottom + right == 0)
        return;
    screen.framed = 1;
    SDL_Rect usable;
    int w, h;
    SDL_GetWindowSize(screen.window, &w, &h);
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(screen.window), &usable) != 0 ||
        (w + left + right <= usable.w && h + top + bottom <= usable.h) ||
        (SDL_GetWindowFlags(screen.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)))
        return;
    SDL_Rect inside = {usable.x + left, usable.y + top, usable.w - left - right, usable.h - top - bottom};
    SDL_Rect place = windowplace(inside);
    SDL_SetWindowSize(screen.window, place.w, place.h);
    SDL_SetWindowPosition(screen.window, place.x, place.y);
}

// Where the window is and how large: nothing of a change of it is motion.
void windowevent(const SDL_WindowEvent &w)
{
    switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        layout();
        keepplace();
        break;
    case SDL_WINDOWEVENT_MOVED:
        keepplace();
        fitframe();
        break;
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
        capture.known = 0;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        setperiod();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        screen.repaint = 1;
        framechanged();
        fitframe();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        grab();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        capture.wanted = 0;
        letgo(drvpointer());
        break;
    }
}

void handle(const SDL_Event &e)
{
    paceactivity();
    switch (e.type) {
    case SDL_QUIT: // the window closed, or SIGINT or SIGTERM
        hostquit();
        break;
    case SDL_KEYDOWN:
        keydown(e.key);
        break;
    case SDL_MOUSEMOTION:
        motion(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        button(e.button);
        break;
    case SDL_WINDOWEVENT:
        windowevent(e.window);
        break;
    }
}

// The sooner of two waits in ms, -1 standing for none.
double sooner(double a, double b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

void closescreen(void)
{
    if (screen.texture)
        SDL_DestroyTexture(screen.texture);
    if (screen.renderer)
        SDL_DestroyRenderer(screen.renderer);
    if (screen.window)
        SDL_DestroyWindow(screen.window);
    screen.texture = nullptr;
    screen.renderer = nullptr;
    screen.window = nullptr;
    screen.vram = nullptr;
    screen.palette = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    signalsdisplayclosed();
}

// The game itself only says that it found no graphics; the reason goes to
// stderr for whoever looks into it.
int nowindow(const char *why)
{
    fprintf(stderr, "tolvenix: no window: %s\n", why);
    return -1;
}

int screenless(void)
{
    const char *driver = SDL_GetCurrentVideoDriver();
    return !strcmp(driver, "offscreen") || !strcmp(driver, "dummy");
}

// Whether SDL's video started, the subsystem shut again when it did not.
// SDL falls back by itself on a screenless driver when it reaches no
// display: that counts as none. Asked for by name, such a driver is a
// display without a pointing device.
int videostarted(void)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 0;
    if (!screenless() || SDL_getenv("SDL_VIDEODRIVER"))
        return 1;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no display to open it on");
    return 0;
}


} // namespace

void sdlwatchframes(void (*watcher)(double presentms)) { screen.watcher = watcher; }

int vidopen(const uint8_t *vram, const uint32_t *palette)
{
    hostbegin();
    // The click that brings the window into focus is a click like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL would grab the pointer at every press and wait for the X server to
    // answer: a flood of clicks then outruns the game, and piles up in the
    // X library's queue and SDL'screen. X itself already sends the release to the
    // window that had the press.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    const char *x11 = SDL_getenv("DISPLAY"), *wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        if (!x11 && !wayland)
            return nowindow("no display to open it on");
        // Without a Wayland display SDL would still try one, and its
        // library complains on stderr at every try.
        if (!wayland)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (x11 && !wayland && !xanswers(x11, xanswerms))
            return nowindow("the X server does not answer");
    }
    // An X server busy enough to let its queue of new connections fill
    // refuses one with EAGAIN for a moment, so the game tries again, five
    // times in 200 ms in all.
    int opened = videostarted();
    for (int tries = 1; !opened && (x11 || wayland) && tries < 5; tries++) {
        SDL_Delay(50);
        opened = videostarted();
    }
    if (!opened)
        return nowindow(SDL_GetError());
    SDL_Rect usable, place = {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), VIDWIDTH, VIDHEIGHT};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        place = windowplace(usable);
    screen.window = SDL_CreateWindow(freetitle, place.x, place.y, place.w, place.h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // A 640x480 picture that changes a few boxes at a time needs no GPU, and
    // SDL's software renderer starts in a tenth of the time and memory that a
    // GL context takes where GL itself is software (over 300 ms and 90 MB
    // under Mesa's llvmpipe). SDL_RENDER_DRIVER in the environment still
    // chooses another, with vsync where it has it.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (screen.window) {
        screen.renderer = SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!screen.renderer)
            screen.renderer = SDL_CreateRenderer(screen.window, -1, 0);
    }
    if (screen.renderer)
        screen.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           VIDWIDTH, VIDHEIGHT);
    if (!screen.texture) {
        int failed = nowindow(SDL_GetError());
        closescreen();
        return failed;
    }
    SDL_RendererInfo info;
    screen.vsync = SDL_GetRendererInfo(screen.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SDL_SetWindowMinimumSize(screen.window, minwidth, minwidth * 3 / 4);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    screen.vram = vram;
    screen.palette = palette;
    picturestart(&screen.shown);
    // A screenless driver asked for by name has no pointing device.
    drvinstall(!screenless());
    setperiod();
    layout();
    return 0;
}

void vidclose(void)
{
    if (screen.window)
        letgo(drvpointer());
    capture.playing = 0;
    closescreen();
}

// The events subsystem alone keeps the key buffer and the signals working
// before the display opens and after it closes.
void hoststart(void)
{
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    signalswatch();
}

void hostevents(void)
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
    speakeridle(hostnow());
}

void hostshow(void)
{
    if (screen.window && framedue(hostnow()) == 0)
        present();
}

// Sleeps until the next event, the pending frame's deadline, what the speaker
// wants or the limit. A pause long enough to hide the opening of the audio
// device opens it. With the window closed only a signal can bring anything,
// and SDL has no blocking wait then: short sleeps, the caller taking the
// events.
void hostwait(double limit)
{
    if (limit > 500)
        speakerahead();
    if (!screen.window) {
        SDL_Delay(limit >= 0 && limit < 10 ? Uint32(std::ceil(limit)) : 10);
        return;
    }
    double t = sooner(limit, sooner(framedue(hostnow()), speakerdue(hostnow())));
    SDL_Event e;
    if (t < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, int(std::ceil(t))))
        handle(e);
}

// The game resets the driver as the board comes up and again as it ends:
// the first captures the mouse, the second lets it go where the game's
// pointer was.
void hostreset(pointerstate before)
{
    if (!screen.window)
        return;
    if (!capture.playing) {
        capture.playing = 1;
        capture.wanted = 1;
        grab();
    } else {
        capture.playing = 0;
        letgo(before);
    }
}
