// The SDL host's events and waits: keys to the key buffer, the mouse's
// events to the capture, the window's to the window, the speaker's turn
// between them, and the clock.

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "host/common/hostcalls.h"
#include "host/common/keys.h"
#include "host/common/pace.h"
#include "host/sdl/capture.h"
#include "host/sdl/sdlhost.h"
#include "host/sdl/signals.h"
#include "host/sdl/speaker.h"

namespace {

// Lone modifiers put nothing in the buffer, as on the PC. A key is its ASCII
// code where it has one, else a value made from its scan code.
void keydown(const SDL_KeyboardEvent &k)
{
    SDL_Keycode sym = k.keysym.sym;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT)) {
        if (!k.repeat)
            screenfullscreen();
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

// Where the window is and how large: nothing of a change of it is motion.
void windowevent(const SDL_WindowEvent &w)
{
    switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        screenlayout();
        capturekeep();
        break;
    case SDL_WINDOWEVENT_MOVED:
        capturekeep();
        screenfit();
        break;
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
        captureforget();
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        screenperiod();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        screenexposed();
        screenfit();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        capturegrab();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        capturefree();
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
        capturemotion(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        capturebutton(e.button);
        break;
    case SDL_WINDOWEVENT:
        windowevent(e.window);
        break;
    default:
        captureraw(e);
        break;
    }
}

// The sooner of two waits in ms, -1 standing for none.
double sooner(double a, double b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

} // namespace

double hostnow(void) { return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency()); }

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

// Sleeps until the next event, the pending frame's deadline, what the speaker
// wants or the limit. A pause long enough to hide the opening of the audio
// device opens it. With the window closed only a signal can bring anything,
// and SDL has no blocking wait then: short sleeps, the caller taking the
// events.
void hostwait(double limit)
{
    if (limit > 500)
        speakerahead();
    if (!screenwindow()) {
        SDL_Delay(limit >= 0 && limit < 10 ? Uint32(std::ceil(limit)) : 10);
        return;
    }
    double t = sooner(limit, sooner(framedue(hostnow()), speakerdue(hostnow())));
    SDL_Event e;
    if (t < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, int(std::ceil(t))))
        handle(e);
}
