// The mouse routines over the headless machine's driver.

#include <gtest/gtest.h>

#include "mouse/mouse.h"
#include "tests/host/machine.h"

namespace {

class routines : public onmachine {};

TEST_F(routines, resetreportsthemouseornone)
{
    EXPECT_EQ(mousereset(), 0);
    hlsetmouse(0);
    EXPECT_EQ(mousereset(), -1);
    hlsetmouse(1);
}

TEST_F(routines, showandhidemovetheshowcounter)
{
    mousereset();
    // The reset leaves the show counter at -1, so a single show brings it to 0 and the pointer
    // appears.
    EXPECT_FALSE(snapnow().pointershown);
    mouseshow();
    EXPECT_TRUE(snapnow().pointershown);
    mousehide();
    EXPECT_FALSE(snapnow().pointershown);
    mouseshow();
    EXPECT_TRUE(snapnow().pointershown);
}

TEST_F(routines, readmousetakesonesample)
{
    hlmickeys(-220, 20);
    hlpress(0);
    hlpress(1);
    settle();
    mousestate s;
    readmouse(&s);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.right, 1);
    // From the centre at 320, 240: 220 mickeys left give column 100, and 20 down at two mickeys a
    // pixel give row 250.
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 250);
    EXPECT_EQ(s.dy, 20);
    hlrelease(0);
    hlmickeys(-10, -10);
    settle();
    readmouse(&s);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, 1);
    EXPECT_EQ(s.x, 90);
    EXPECT_EQ(s.y, 245);
    EXPECT_EQ(s.dy, -10) << "motion since the previous sample only";
    hlrelease(1);
    settle();
    readmouse(&s);
    EXPECT_EQ(s.right, 0);
    EXPECT_EQ(s.dy, 0) << "a mouse at rest";
}

TEST_F(routines, aclickbetweensamplesisnotseen)
{
    hlpress(0);
    hlrelease(0);
    hlpress(1);
    hlrelease(1);
    // Both clicks are over by the time this returns, and the button calls report what is held now,
    // not presses counted since.
    settle();
    EXPECT_EQ(leftbutton(), 0);
    EXPECT_EQ(rightbutton(), 0);
}

TEST_F(routines, buttonsareseenonlywhileheld)
{
    hlpress(1);
    settle();
    EXPECT_EQ(leftbutton(), 0);
    EXPECT_EQ(rightbutton(), 1);
    hlrelease(1);
    settle();
    EXPECT_EQ(rightbutton(), 0);
}

// As the play loop does: the press is seen, then the loop polls the button
// until it is let go; what the mouse did meanwhile is in the next sample.
TEST_F(routines, motionwhilewaitingforthereleaseiskept)
{
    hlpress(0);
    hlmickeys(0, 7);
    hlmickeys(0, -2);
    hlmickeys(-20, -85);
    hlrelease(0);
    // Polling itself brings the script on. A settle here would run past the release, and this loop
    // would then never see the button down.
    while (!leftbutton()) {
    }
    while (leftbutton()) {
    }
    EXPECT_EQ(mousex(), 300);
    // The three moves add up to -80 mickeys down, which is 40 pixels up from row 240.
    EXPECT_EQ(mousey(), 200);
    EXPECT_EQ(mousedy(), 7 - 2 - 85);
    // The read before this one cleared the motion counter.
    EXPECT_EQ(mousedy(), 0);
}

} // namespace
