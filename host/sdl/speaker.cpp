// The SDL host's speaker: a square wave on SDL audio.
//
// An open audio device costs the sound server its mixing even when it plays
// silence (a paused SDL device still feeds it silence), so the device is
// open only around tones: opened when one starts, or while the left button
// is held, since the game beeps at its release; closed after closedelay of
// silence. The audio subsystem itself, slow to start, starts in the first
// long pause and stays; idle, it costs nothing.

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/common/hostcalls.h"
#include "host/sdl/speaker.h"

namespace {

const int16_t amplitude = 8231; // a square wave at about -12 dBFS
// Opening the device after the subsystem has started takes 2 to 12 ms with
// PulseAudio (a connection and a stream), some 6 ms with PipeWire's own
// driver; closing it, some 12 ms and 1 ms. Two seconds keeps it for a
// player clicking on, and closes it long before a game at rest has cost
// the server much.
const double closedelay = 2000;

struct speakerstate {
    int ready = 0; // the audio subsystem: 0 not tried, 1 started, -1 none to be had
    SDL_AudioDeviceID device = 0;
    int rate = 48000;
    double quiet = 0; // since when the open device has had nothing to do
    // The tone, shared with the audio thread under the device's lock.
    unsigned hz = 0;
    double started = 0;  // when sound began it, on the game's side
    int64_t sounded = 0; // samples of it played
    int64_t length = -1; // samples it is to last, -1 until nosound
    double ended = 0;    // when nosound ended it
    double phase = 0;
};
speakerstate speaker;

// A buffer is filled up to a buffer's time before it plays, so the tone is
// placed a buffer after the calls that make it: it starts a buffer after
// sound, inside the first buffer it falls in rather than at that buffer's
// start, and lasts as long as from sound to nosound, to the sample. The
// buffers then never run past its end before nosound gives it. Where the
// server ran short of samples (a busy machine), the tone is behind: what is
// left of it two buffers after nosound is dropped, so that it does not ring
// on past its time.
void fill(void *, Uint8 *stream, int len)
{
    int16_t *out = reinterpret_cast<int16_t *>(stream);
    int n = len / 2, from = 0;
    double now = hostnow(), buffer = 1000.0 * n / speaker.rate;
    if (speaker.hz && !speaker.sounded)
        from = std::clamp(n - int((now - speaker.started) * speaker.rate / 1000), 0, n);
    if (speaker.hz && speaker.length >= 0 && now - speaker.ended > 2 * buffer)
        speaker.hz = 0;
    double step = double(speaker.hz) / speaker.rate;
    for (int i = 0; i < n; i++) {
        if (speaker.hz && speaker.length >= 0 && speaker.sounded >= speaker.length)
            speaker.hz = 0;
        if (!speaker.hz || i < from) {
            out[i] = 0;
            continue;
        }
        out[i] = speaker.phase < 0.5 ? amplitude : int16_t(-amplitude);
        speaker.sounded++;
        speaker.phase += step;
        speaker.phase -= std::floor(speaker.phase);
    }
}

void alsasilent(const char *, int, const char *, int, const char *, ...) {}

// Where SDL reaches ALSA (no sound server), the ALSA library writes its
// complaints about a missing card to stderr, a dozen lines. Its error
// handler is set here, before SDL loads the library: the library is loaded
// the same way SDL loads it and kept loaded, so the handler outlives SDL's
// unloading it. Without the library there is nothing to silence.
void quietalsa(void)
{
    using handler = void (*)(const char *, int, const char *, int, const char *, ...);
    void *lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return;
    auto sethandler = reinterpret_cast<int (*)(handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    if (sethandler)
        sethandler(alsasilent);
}

void openaudio(double now);

// SDL tries PulseAudio first, and under PipeWire that is its PulseAudio
// layer, which keeps three of its smallest requests (16 ms) queued ahead of
// the graph whatever the stream asks: a tone through it is heard some 27 ms
// after it is made, through PipeWire's own driver some 11. So PipeWire's
// driver comes first where its server has a sink to play on (a PipeWire
// that serves only video, beside PulseAudio, has none). A driver the player
// names in SDL_AUDIODRIVER overrides the hint and is the one tried.
int startpipewire(void)
{
    if (!SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire"))
        return 0;
    int started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (started && SDL_GetNumAudioDevices(0) < 1) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started = 0;
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return started;
}

// A sound server's driver starts only where its server answers. Others,
// ALSA's among them, start on a machine without a sound card too, and their
// threads would go on looking for one: there the device is tried at once.
void startaudio(void)
{
    if (speaker.ready)
        return;
    quietalsa();
    // The name the sound server shows for the game's stream.
    SDL_SetHint(SDL_HINT_APP_NAME, "Tolvenix");
    speaker.ready = startpipewire() || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? 1 : -1;
    const char *driver = speaker.ready > 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    if (driver && strcmp(driver, "pulseaudio") && strcmp(driver, "pipewire"))
        openaudio(hostnow());
}

// A short buffer, so that a tone starts and ends within a few ms of asking.
// A device that cannot be opened means no sound for the rest of the run.
void openaudio(double now)
{
    startaudio();
    if (speaker.ready < 1 || speaker.device)
        return;
    SDL_AudioSpec want = {}, have;
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;
    want.callback = fill;
    speaker.hz = 0;
    speaker.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!speaker.device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        speaker.ready = -1;
        return;
    }
    speaker.rate = have.freq;
    speaker.quiet = now;
    SDL_PauseAudioDevice(speaker.device, 0);
}

int leftheld(void) { return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0; }

} // namespace

// Starting the subsystem can take a hundred milliseconds (ALSA and
// PulseAudio probe for their servers): it waits for a pause long enough to
// hide it, the title's, long before the first tone.
void speakerahead(void) { startaudio(); }

double speakerdue(double now)
{
    if (!speaker.device)
        return -1;
    // A tone that nosound has ended may still be playing its last samples;
    // the delay runs from nosound all the same.
    SDL_LockAudioDevice(speaker.device);
    int sounding = speaker.hz && speaker.length < 0;
    SDL_UnlockAudioDevice(speaker.device);
    return sounding ? -1 : std::max(0.0, speaker.quiet + closedelay - now);
}

void speakeridle(double now)
{
    if (speaker.ready < 1)
        return;
    if (leftheld()) {
        openaudio(now);
        speaker.quiet = now;
    }
    if (speaker.device && speakerdue(now) == 0) {
        SDL_CloseAudioDevice(speaker.device);
        speaker.device = 0;
    }
}

void sound(unsigned hz)
{
    if (!hz) {
        nosound();
        return;
    }
    openaudio(hostnow());
    if (!speaker.device)
        return;
    SDL_LockAudioDevice(speaker.device);
    if (speaker.hz != hz || speaker.length >= 0) {
        speaker.hz = hz;
        speaker.started = hostnow();
        speaker.sounded = 0;
        speaker.length = -1;
        speaker.phase = 0;
    }
    SDL_UnlockAudioDevice(speaker.device);
}

void nosound(void)
{
    if (!speaker.device)
        return;
    double now = hostnow();
    SDL_LockAudioDevice(speaker.device);
    if (speaker.hz && speaker.length < 0) {
        int64_t played = std::llround((now - speaker.started) * speaker.rate / 1000);
        speaker.length = std::max(speaker.sounded, played);
        speaker.ended = now;
    }
    SDL_UnlockAudioDevice(speaker.device);
    speaker.quiet = now;
}
