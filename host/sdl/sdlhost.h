// What the SDL host offers beyond host.h: a way to watch it present frames,
// for measuring it.
#pragma once

#include "host/host.h"

// watcher is called right after each frame is presented, with the time that
// presenting it took, in milliseconds.
void sdlwatchframes(void (*watcher)(double presentms));
