// Runs one whole game on the headless machine, in a child process of its own
// so that every session starts as a fresh program would, and brings back
// what the machine recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/headless/headless.h"

struct session {
    int status = -1; // the game's exit status, or -1 when it did not exit normally
    std::string out; // what it wrote to standard output
    std::vector<hlframe> frames;
    std::vector<hltone> tones;
    std::vector<int64_t> resets;
    int64_t clock = 0;
    int starved = 0;
};

// script runs in the child before the game starts and fills the headless
// machine's script.
session playsession(const std::function<void()> &script);

// Checks that a session ended the normal way, on its script's own key: exit
// status 0, the farewell line and nothing else.
void endednormally(const session &s);
