// The SDL host's speaker, on SDL audio: sound and nosound of host.h, and what
// the events' side tells it. Times are in milliseconds on hostnow's clock.
#pragma once

// A pause long enough to hide the starting of the audio subsystem.
void speakerahead(void);
// The events have been taken: a left button held wants the device open,
// for the beep at its release.
void speakeridle(double now);
