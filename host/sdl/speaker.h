// The SDL host's speaker, on SDL audio: sound and nosound of host.h, and what
// the window's side needs of it. Times are in milliseconds on hostnow's clock.
#pragma once

// A pause long enough to hide the opening of the audio device.
void speakerahead(void);
// ms until the speaker wants speakeridle called, or -1 when it does not.
double speakerdue(double now);
void speakeridle(double now);
