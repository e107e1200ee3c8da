// The SDL host's speaker: a square wave on SDL audio.
//
// An open audio device costs the sound server its mixing even when it plays
// silence (a paused SDL device still feeds it silence), so the device is
// open only around tones: opened when one starts, or while the left button
// is held, since the game beeps at its release; closed after closedelay of
// silence. The audio subsystem itself, slow to start, starts in the first
// long pause and stays; idle, it costs nothing.
//
// A sound server that stops answering holds whoever calls it: starting the
// subsystem, opening the device or closing it then takes the sound
// library's 30 s or as long as the server is gone. So all three are done by
// a thread of the speaker's own, which the game's side only tells what it
// wants, under a lock that nobody holds across a call to the server: a stuck
// server costs the beeps, never the game, and the game's end does not wait
// for it.

#include <SDL.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif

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

// What the game's side, the speaker's thread and SDL's audio thread share,
// under lock. The lock and its condition are made once and never freed, so
// that nothing of them goes while a thread stuck in the server still has
// them.
struct speakerstate {
    int begun = 0; // the thread was started: the game's side alone looks at this
    SDL_mutex *lock = nullptr;
    SDL_cond *changed = nullptr; // the speaker's thread has something new to look at
    int ready = 0;               // the audio subsystem: 0 not tried yet, 1 started, -1 none to be had
    int server = 0;              // its driver is a sound server's, which can be gone for a while and back
    int open = 0;                // the device is open, on the speaker's thread's side
    int failed = 0;              // the last opening failed: not tried again until the device is wanted anew
    int rate = 48000;
    double quiet = 0; // since when the device has had nothing to do
    // The tone.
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
    SDL_LockMutex(speaker.lock);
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
    SDL_UnlockMutex(speaker.lock);
}

#ifdef _WIN32

// Windows has no ALSA.
void quietalsa(void) {}

#else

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

#endif

// SDL tries PulseAudio first, and under PipeWire that is its PulseAudio
// layer, which keeps three of its smallest requests (16 ms) queued ahead of
// the graph whatever the stream asks: a tone through it is heard some 27 ms
// after it is made, through PipeWire's own driver some 11. So PipeWire's
// driver comes first where its server has a sink to play on (a PipeWire
// that serves only video, beside PulseAudio, has none). A driver the player
// names in SDL_AUDIODRIVER overrides the hint and is the one tried. (SDL's
// hints have no lock of their own: the game's side sets none while the
// speaker's thread runs, and reads none of these.)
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

int sounding(void) { return speaker.hz && speaker.length < 0; }

// Whether the device is to be open now, the lock held; the ms until that
// changes by itself when it is, -1 when it will not.
int wanted(double now, double *until)
{
    int want = sounding() || now < speaker.quiet + closedelay;
    if (!want)
        speaker.failed = 0;
    *until = sounding() || speaker.quiet + closedelay <= now ? -1 : speaker.quiet + closedelay - now;
    return want && !speaker.failed;
}

// A sound server's driver starts only where its server answers. Others,
// ALSA's among them, start on a machine without a sound card too, and their
// threads would go on looking for one: there the device is tried at once.
void startaudio(void)
{
    int started = startpipewire() || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const char *driver = started ? SDL_GetCurrentAudioDriver() : nullptr;
    SDL_LockMutex(speaker.lock);
    speaker.ready = started ? 1 : -1;
    speaker.server = driver && (!strcmp(driver, "pulseaudio") || !strcmp(driver, "pipewire"));
    if (started && !speaker.server)
        speaker.quiet = hostnow();
    SDL_UnlockMutex(speaker.lock);
}

// A short buffer, so that a tone starts and ends within a few ms of asking.
// Where the device cannot be opened a sound server may be back later, and
// the device is tried again when it is wanted anew; without a server, that
// means no sound for the rest of the run.
SDL_AudioDeviceID openaudio(void)
{
    SDL_AudioSpec want = {}, have;
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;
    want.callback = fill;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    SDL_LockMutex(speaker.lock);
    speaker.open = device != 0;
    speaker.failed = !device;
    if (device)
        speaker.rate = have.freq;
    else if (!speaker.server)
        speaker.ready = -1;
    SDL_UnlockMutex(speaker.lock);
    if (device)
        SDL_PauseAudioDevice(device, 0);
    else if (!speaker.server)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

// The speaker's thread: the subsystem started, then the device opened and
// closed as the game's side wants it, until there is no sound to be had.
int speakerthread(void *)
{
    startaudio();
    SDL_AudioDeviceID device = 0;
    SDL_LockMutex(speaker.lock);
    while (speaker.ready > 0) {
        double until;
        if (wanted(hostnow(), &until) == speaker.open) {
            if (until < 0)
                SDL_CondWait(speaker.changed, speaker.lock);
            else
                SDL_CondWaitTimeout(speaker.changed, speaker.lock, Uint32(std::ceil(until)));
            continue;
        }
        SDL_UnlockMutex(speaker.lock);
        if (device) {
            SDL_CloseAudioDevice(device);
            device = 0;
            SDL_LockMutex(speaker.lock);
            speaker.open = 0;
        } else {
            device = openaudio();
            SDL_LockMutex(speaker.lock);
        }
    }
    SDL_UnlockMutex(speaker.lock);
    return 0;
}

// The game's side wants the device now: the thread is told if it did not
// already, the lock held.
void wantdevice(double now)
{
    double until;
    int was = wanted(now, &until);
    speaker.quiet = now;
    if (!was)
        SDL_CondSignal(speaker.changed);
}

int leftheld(void) { return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0; }

} // namespace

// Starting the subsystem can take a hundred milliseconds of work (ALSA and
// PulseAudio probe for their servers): the thread starts in a pause long
// enough to hide it, the title's, long before the first tone. SDL counts
// its subsystems without a lock: the thread starts its own while the game
// waits in that pause, and the game's side starts or stops another only as
// its window opens and closes.
void speakerahead(void)
{
    if (speaker.begun)
        return;
    speaker.begun = 1;
    quietalsa();
    // The name the sound server shows for the game's stream.
    SDL_SetHint(SDL_HINT_APP_NAME, "Tolvenix");
    speaker.lock = SDL_CreateMutex();
    speaker.changed = SDL_CreateCond();
    SDL_Thread *thread = nullptr;
    if (speaker.lock && speaker.changed)
        thread = SDL_CreateThread(speakerthread, "speaker", nullptr);
    if (thread)
        SDL_DetachThread(thread);
    else
        speaker.ready = -1;
}

void speakeridle(double now)
{
    if (!speaker.begun || !leftheld())
        return;
    SDL_LockMutex(speaker.lock);
    wantdevice(now);
    SDL_UnlockMutex(speaker.lock);
}

void sound(unsigned hz)
{
    if (!hz) {
        nosound();
        return;
    }
    speakerahead();
    double now = hostnow();
    SDL_LockMutex(speaker.lock);
    if (speaker.hz != hz || speaker.length >= 0) {
        wantdevice(now);
        speaker.hz = hz;
        speaker.started = now;
        speaker.sounded = 0;
        speaker.length = -1;
        speaker.phase = 0;
    }
    SDL_UnlockMutex(speaker.lock);
}

void nosound(void)
{
    if (!speaker.begun)
        return;
    double now = hostnow();
    SDL_LockMutex(speaker.lock);
    if (sounding()) {
        int64_t played = std::llround((now - speaker.started) * speaker.rate / 1000);
        speaker.length = std::max(speaker.sounded, played);
        speaker.ended = now;
    }
    speaker.quiet = now;
    SDL_CondSignal(speaker.changed);
    SDL_UnlockMutex(speaker.lock);
}
