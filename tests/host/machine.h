// Helpers for running the host's parts on the headless machine, as the game
// would: the machine keeps its state for the whole process, so each test
// starts from a mouse reset with the buttons up.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "host/headless/headless.h"

// One service call; the drawing before it is what a game does between its
// calls, so the machine never waits in the middle of a test's own sequence.
mouseregs ask(int16_t ax, int16_t bx = 0);

// Lets the machine deliver every event scripted so far, polling the key test
// until a marker key comes through, as the play loop would.
void settle(void);

// The state of the pointer as the machine would show it now.
hlframe snapnow(void);

// Runs body in a copy of the process, as a program of its own, for a test
// that quits: a quit lasts for the rest of a program, as it does on every
// host. What fails in the copy is printed there and fails the test.
void asaprogram(const std::function<void()> &body);

// Checks at the end that the test used up its script and its keys: no wait
// ran dry.
class onmachine : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  private:
    int starvedbefore = 0;
};
