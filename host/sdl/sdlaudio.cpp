// The SDL host's speaker: a square wave on SDL audio, and the clock.

#include <SDL.h>

#include <atomic>
#include <cmath>

#include "host/host.h"
#include "host/sdl/speaker.h"

namespace {

const int16_t amplitude = 8231; // a square wave at about -12 dBFS

struct speaker {
    int tried = 0;
    SDL_AudioDeviceID device = 0;
    int rate = 48000;
    std::atomic<unsigned> hz{0};
    double phase = 0; // the audio thread's
};
speaker sp;

void fill(void *, Uint8 *stream, int len)
{
    int16_t *out = reinterpret_cast<int16_t *>(stream);
    unsigned hz = sp.hz.load();
    double step = double(hz) / sp.rate;
    for (int i = 0; i < len / 2; i++) {
        out[i] = !hz ? 0 : sp.phase < 0.5 ? amplitude : int16_t(-amplitude);
        sp.phase += step;
        sp.phase -= std::floor(sp.phase);
    }
}

// A short buffer, so that a tone starts and stops within 10 ms. The device
// stays paused while silent, so an idle game costs no audio callbacks.
void openaudio(void)
{
    if (sp.tried)
        return;
    sp.tried = 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    SDL_AudioSpec want = {}, have;
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;
    want.callback = fill;
    sp.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!sp.device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    sp.rate = have.freq;
}

} // namespace

double sdlnow(void) { return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency()); }

// Opening the audio device can take a hundred milliseconds (ALSA and
// PulseAudio probe for their servers): it waits for a pause long enough to
// hide it, the title's, after the first frame is shown and long before the
// first tone.
void speakerahead(void) { openaudio(); }

double speakerdue(double) { return -1; }

void speakeridle(double) {}

void sound(unsigned hz)
{
    openaudio();
    if (!sp.device)
        return;
    sp.hz = hz;
    SDL_PauseAudioDevice(sp.device, hz == 0);
}

void nosound(void)
{
    sp.hz = 0;
    if (sp.device)
        SDL_PauseAudioDevice(sp.device, 1);
}
