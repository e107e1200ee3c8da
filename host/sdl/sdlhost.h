// What the SDL host offers beyond host.h: a way to watch it present frames,
// for measuring it.
#pragma once

#include "host/host.h"

void sdlwatchframes(void (*watcher)(void)); // called right after each frame is presented
