// The SDL host's window: the picture at the largest whole scale that fits,
// its frames, the window kept on the screen in its frame, and the display
// opened and closed. The mouse's side is in capture.cpp, the events and the
// waits in events.cpp.

#include "host/sdl/sdlhost.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/common/hostcalls.h"
#include "host/common/pace.h"
#include "host/common/picture.h"
#include "host/sdl/capture.h"
#include "host/sdl/signals.h"
#ifndef _WIN32
#include "host/sdl/wlseat.h"
#include "host/sdl/xserver.h"
#endif

namespace {

// With vsync the present waits for the refresh itself; asking a little early
// keeps it from missing one.
const double vsyncmargin = 2;
const int minwidth = VIDWIDTH / 4; // the window's smallest, at 4:3
// How long an X server may take to answer a new connection, or a Wayland
// compositor to list what it has, before it counts as not there; and how
// long the game waits for a window manager to show its window.
const int answerms = 3000;

struct screenstate {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    const uint8_t *vram = nullptr;
    const uint32_t *palette = nullptr;
    picture shown;                               // what the texture holds
    SDL_Rect dest = {0, 0, VIDWIDTH, VIDHEIGHT}; // the picture, in drawable pixels
    double density = 1;                          // drawable pixels per window point
    int vsync = 0;
    int partial = 0; // frames may redraw only the rows that changed
    int repaint = 1; // the next frame draws the whole window
    int framed = 0;  // the window manager's frame has been seen
    void (*watcher)(double presentms) = nullptr;
};
screenstate screen;

const char *const freetitle = "Tolvenix";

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

// SDL shows an X window by waiting for the window manager to map it, for as
// long as that takes: a manager that does not get to it (openbox still
// starting, for one, can leave the request in its queue until some other
// event wakes it) would hold the game before its first frame. So the host
// maps the window itself and waits a bounded time; past it the game goes on,
// and the window appears whenever the manager shows it.
void showwindow(void)
{
#ifndef _WIN32
    if (xmapwindow(screen.window, answerms) == 0) {
        if (!signalpending())
            fprintf(stderr,
                    "tolvenix: the window manager has not shown the window in %d s; it will appear when it does\n",
                    answerms / 1000);
        return;
    }
#endif
    SDL_ShowWindow(screen.window);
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

#ifndef _WIN32
// Whether SDL tries Wayland before any other display: named first among
// the drivers asked for, or, none asked for, the only display there is.
int waylandfirst(const char *x11, const char *wayland)
{
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked)
        return wayland && !x11;
    return !SDL_strncasecmp(asked, "wayland", 7) && (asked[7] == ',' || !asked[7]);
}
#endif

} // namespace

void sdlwatchframes(void (*watcher)(double presentms)) { screen.watcher = watcher; }

SDL_Window *screenwindow(void) { return screen.window; }

double screengamex(int x) { return (x * screen.density - screen.dest.x) * int(VIDWIDTH) / screen.dest.w; }
double screengamey(int y) { return (y * screen.density - screen.dest.y) * int(VIDHEIGHT) / screen.dest.h; }

int screenwindowx(int x)
{
    return int(std::floor((screen.dest.x + (x + 0.5) * screen.dest.w / int(VIDWIDTH)) / screen.density));
}
int screenwindowy(int y)
{
    return int(std::floor((screen.dest.y + (y + 0.5) * screen.dest.h / int(VIDHEIGHT)) / screen.density));
}

// The largest whole scale that fits the drawable, centred and letterboxed in
// black; below 1x the picture is only kept at 4:3, and smoothed. The
// destination is worked out here rather than by SDL's logical size, which
// would round the pointer's coordinates to whole game pixels.
void screenlayout(void)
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

void screenperiod(void)
{
    SDL_DisplayMode mode;
    int hz = 60;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(screen.window), &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    frameperiod(1000.0 / hz - (screen.vsync ? vsyncmargin : 0));
}

// The window manager's frame is known only once the window is up: where the
// window in its frame does not fit the usable area, it is made smaller, once.
void screenfit(void)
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

void screenexposed(void)
{
    screen.repaint = 1;
    framechanged();
}

void screentitle(int captured)
{
    SDL_SetWindowTitle(screen.window, captured ? "Tolvenix (middle click frees the mouse)" : freetitle);
}

void screenfullscreen(void)
{
    int full = SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(screen.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int vidopen(const uint8_t *vram, const uint32_t *palette)
{
    hostbegin();
    // The click that brings the window into focus is a click like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL would grab the pointer at every press and wait for the X server to
    // answer: a flood of clicks then outruns the game, and piles up in the
    // X library's queue and SDL's. X itself already sends the release to the
    // window that had the press.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
#ifdef _WIN32
    // Windows has a display of its own, whatever DISPLAY names (Wine passes
    // the Unix one through): no X server or Wayland compositor is asked.
    const char *x11 = nullptr, *wayland = nullptr;
#else
    const char *x11 = SDL_getenv("DISPLAY"), *wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        if (!x11 && !wayland)
            return nowindow("no display to open it on");
        // Without a Wayland display SDL would still try one, and its
        // library complains on stderr at every try.
        if (!wayland)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (x11 && !wayland && !xanswers(x11, answerms))
            return nowindow("the X server does not answer");
        if (!wayland)
            xwatchcut();
    }
    // SDL's Wayland video crashes as it starts on a compositor without a
    // seat, where nothing could point or type anyway: where SDL would try
    // Wayland first, the game asks the compositor itself, and without a seat
    // goes on with no window and no mouse.
    if (waylandfirst(x11, wayland)) {
        int seat = wlseat(answerms);
        if (seat < 0)
            return nowindow("the Wayland compositor does not answer");
        if (seat == 0) {
            fprintf(stderr, "tolvenix: no window: the Wayland compositor has no seat, so no mouse\n");
            drvinstall(0);
            return 0;
        }
    }
#endif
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
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
    showwindow();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    screen.vram = vram;
    screen.palette = palette;
    picturestart(&screen.shown);
    // A screenless driver asked for by name has no pointing device.
    drvinstall(!screenless());
    screenperiod();
    screenlayout();
    return 0;
}

void vidclose(void)
{
    captureend();
    closescreen();
}

void hostshow(void)
{
    if (screen.window && framedue(hostnow()) == 0)
        present();
}
