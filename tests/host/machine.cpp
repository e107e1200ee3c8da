/*
 * Drives the headless machine through the same calls a game makes. Scripted events arrive as the
 * key test is polled, so a marker key queued last shows that what came before it was delivered.
 * The fixture resets the mouse first and afterwards checks for leftover keys and starved waits.
 */
#include "tests/host/machine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "host/common/keys.h"
#include "host/common/mousedriver.h"

namespace {

const int marker = 0x7FFF; // a key no test types

} // namespace

mouseregs ask(int16_t ax, int16_t bx)
{
    vidtouch();
    mouseregs r = {ax, bx, 0, 0};
    int33(&r);
    return r;
}

void settle(void)
{
    hlkey(marker);
    while (!kbhit()) {
    }
    EXPECT_EQ(getch(), marker);
}

hlframe snapnow(void)
{
    hlsnap();
    settle();
    return hlframes().back();
}

void asaprogram(const std::function<void()> &body)
{
    // Without this flush the copy would inherit the buffered text and print it a second time.
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        fflush(stdout);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the program failed, as it printed above";
}

void onmachine::SetUp()
{
    hlsetmouse(1);
    drvletgo();
    ask(0);
    vidtouch(); // the game draws after a reset before it polls
    starvedbefore = hlstarved();
}

void onmachine::TearDown()
{
    EXPECT_FALSE(keywaiting()) << "a test left a key in the buffer";
    EXPECT_EQ(hlstarved(), starvedbefore) << "a wait found the script empty";
}
