#include "tests/host/machine.h"

#include "host/common/mousedriver.h"
#include "host/common/keys.h"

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
    EXPECT_EQ(hlstarved() - starvedbefore, starvesexpected);
}
