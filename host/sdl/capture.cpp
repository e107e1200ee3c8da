// The mouse as the window has it. Captured, the desktop pointer is hidden
// and held and the device's own motion counts: under X as the raw motion
// reader counts it, elsewhere as SDL's relative mode brings it; free, the
// game's pointer sits where the desktop's is and the desktop pointer's motion
// over the window is counted.

#include "host/sdl/capture.h"

#include "host/common/hostcalls.h"
#include "host/sdl/rawmotion.h"
#include "host/sdl/sdlhost.h"

namespace {

struct capturestate {
    int playing = 0; // from the reset that brings the board to the one that ends the game
    int wanted = 0;  // not freed by the player since
    int captured = 0;
    int known = 0; // lastx, lasty: the desktop pointer's last place, window points
    int lastx = 0, lasty = 0;
    Uint32 rawevent = 0; // the raw motion reader's wake event, once there is one
};
capturestate capture;

// Where the X server holds the pointer while it is captured: the window.
SDL_Rect windowarea(void)
{
    SDL_Rect area;
    SDL_GetWindowPosition(screenwindow(), &area.x, &area.y);
    SDL_GetWindowSize(screenwindow(), &area.w, &area.h);
    return area;
}

// The desktop pointer put on game pixel p. The motion that the warp brings
// is the host's own doing, not the player's: what the desktop pointer does
// from there on counts. Wayland lets no program move the pointer, which SDL
// tells only in its error: the pointer's place is then unknown until its
// next motion shows it, and the way there counts nothing.
void warpto(pointerstate p)
{
    capture.lastx = screenwindowx(p.x);
    capture.lasty = screenwindowy(p.y);
    SDL_ClearError();
    SDL_WarpMouseInWindow(screenwindow(), capture.lastx, capture.lasty);
    capture.known = !*SDL_GetError();
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
}

// The desktop pointer is let go where the game's pointer p is.
void letgo(pointerstate p)
{
    capture.known = 0;
    if (!capture.captured)
        return;
    rawmotioncount(0, windowarea());
    SDL_SetRelativeMouseMode(SDL_FALSE);
    capture.captured = 0;
    warpto(p);
    screentitle(0);
}

void takeraw(void)
{
    double dx, dy;
    rawmotiontake(&dx, &dy);
    if (capture.captured)
        drvmickeys(dx, dy);
}

} // namespace

// As the pointer leaves the window SDL reports it once more, at the edge,
// just before the leaving: the place it had inside stays instead.
void capturemotion(const SDL_MouseMotionEvent &m)
{
    if (capture.captured) {
        if (!rawmotionopened())
            drvmickeys(m.xrel, m.yrel);
        return;
    }
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_WINDOWEVENT &&
        next.window.event == SDL_WINDOWEVENT_LEAVE)
        return;
    if (capture.known)
        drvcount(m.x - capture.lastx, m.y - capture.lasty);
    drvplace(screengamex(m.x), screengamey(m.y));
    capture.known = 1;
    capture.lastx = m.x;
    capture.lasty = m.y;
}

// The middle button frees the mouse; the game has only the other two. A
// press of either while free captures it again, and counts as a click there.
void capturebutton(const SDL_MouseButtonEvent &b)
{
    int down = b.state == SDL_PRESSED;
    if (b.button == SDL_BUTTON_MIDDLE) {
        if (down)
            capturefree();
        return;
    }
    if (b.button != SDL_BUTTON_LEFT && b.button != SDL_BUTTON_RIGHT)
        return;
    if (!capture.captured) {
        drvplace(screengamex(b.x), screengamey(b.y));
        if (down && capture.playing) {
            capture.wanted = 1;
            capturegrab();
        }
    }
    drvbutton(b.button == SDL_BUTTON_LEFT ? 0 : 1, down);
}

void capturegrab(void)
{
    if (!capture.playing || !capture.wanted || capture.captured ||
        !(SDL_GetWindowFlags(screenwindow()) & SDL_WINDOW_INPUT_FOCUS))
        return;
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0)
        return;
    rawmotioncount(1, windowarea());
    capture.captured = 1;
    screentitle(1);
}

void capturefree(void)
{
    capture.wanted = 0;
    // The motion the hand made before the click counts, captured, where it
    // was made.
    if (capture.captured && rawmotionopened()) {
        rawmotioncount(0, windowarea());
        takeraw();
    }
    letgo(drvpointer());
}

// After the window moved or changed its size the desktop pointer, free over
// it, is put back on the game's pointer, which keeps its place.
void capturekeep(void)
{
    capture.known = 0;
    if (capture.captured)
        rawmotioncount(1, windowarea());
    if (capture.playing && !capture.captured && SDL_GetMouseFocus() == screenwindow())
        warpto(drvpointer());
}

void captureforget(void) { capture.known = 0; }

void captureraw(const SDL_Event &e)
{
    if (capture.rawevent && e.type == capture.rawevent)
        takeraw();
}

void captureend(void)
{
    if (screenwindow())
        letgo(drvpointer());
    rawmotionclose();
    capture.playing = 0;
}

// The game resets the driver as the board comes up and again as it ends:
// the first captures the mouse, the second lets it go where the game's
// pointer was.
void hostreset(pointerstate before)
{
    if (!screenwindow())
        return;
    if (!capture.playing) {
        capture.playing = 1;
        capture.wanted = 1;
        if (!capture.rawevent)
            capture.rawevent = SDL_RegisterEvents(1);
        if (!rawmotionopened() && capture.rawevent != Uint32(-1))
            rawmotionopen(screenwindow(), capture.rawevent);
        capturegrab();
    } else {
        capture.playing = 0;
        letgo(before);
    }
}
