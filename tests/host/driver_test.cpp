// The mouse driver's services, reached through int33 on the headless machine.

#include <gtest/gtest.h>

#include <ostream>

#include "host/common/driver.h"
#include "tests/host/machine.h"

namespace {

class reset : public onmachine {};

TEST_F(reset, reportsthedriverandtwobuttons)
{
    mouseregs r = ask(0);
    // The cast compares the 16 bits alone, so a signed -1 counts as 0xFFFF.
    EXPECT_EQ(uint16_t(r.ax), 0xFFFFu);
    EXPECT_EQ(r.bx, 2);
}

TEST_F(reset, withoutadriverthecallcomesbackuntouched)
{
    hlsetmouse(0);
    // Function 0 would set ax to 0xFFFF and bx to 2 if a driver answered, so these values
    // surviving shows that none did.
    mouseregs r = {0, 11, 22, 33};
    int33(&r);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bx, 11);
    EXPECT_EQ(r.cx, 22);
    EXPECT_EQ(r.dx, 33);
    // The setting belongs to the machine, not to this test, so it is put back for those that
    // follow.
    hlsetmouse(1);
}

TEST_F(reset, hidesandcentresthepointerandclearswhatwascounted)
{
    hlmove(100, 50);
    hlpress(0);
    hlrelease(0);
    hlpress(1);
    settle();
    ask(1);
    ASSERT_TRUE(snapnow().pointershown);

    ask(0);
    hlframe f = snapnow();
    EXPECT_FALSE(f.pointershown);
    mouseregs pos = ask(3);
    EXPECT_EQ(pos.cx, 320);
    EXPECT_EQ(pos.dx, 240);
    // Button states are bits, 1 for the left and 2 for the right. Only the right one was never
    // released.
    EXPECT_EQ(pos.bx, 2) << "a button still held stays held";
    mouseregs motion = ask(0x0B);
    EXPECT_EQ(motion.cx, 0);
    EXPECT_EQ(motion.dx, 0);
    mouseregs left = ask(5, 0);
    EXPECT_EQ(left.bx, 0);
    EXPECT_EQ(left.cx, 0);
    EXPECT_EQ(left.dx, 0);
    EXPECT_EQ(ask(5, 1).bx, 0);
    // The host pointer went to the centre too: motion counts from there.
    hlmove(330, 240);
    settle();
    EXPECT_EQ(ask(0x0B).cx, 10);
}

// Show and hide from the reset's counter of -1: "s" a show, "h" a hide.
struct showcase {
    const char *calls;
    int shown;
};

void PrintTo(const showcase &c, std::ostream *os) { *os << '"' << c.calls << '"'; }

class showcounter : public onmachine, public testing::WithParamInterface<showcase> {};

TEST_P(showcounter, showsonlyatzero)
{
    // The counter stops at 0 going up but not going down. "ssh" runs 0, 0, -1 and ends hidden;
    // "hhsshs" runs -2, -3, -2, -1, -2, -1 and never shows.
    for (const char *c = GetParam().calls; *c; c++)
        ask(*c == 's' ? 1 : 2);
    EXPECT_EQ(snapnow().pointershown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(sequences, showcounter,
                         testing::Values(showcase{"", 0}, showcase{"s", 1}, showcase{"ss", 1},
                                         showcase{"ssh", 0}, // never above 0
                                         showcase{"h", 0}, showcase{"hs", 0}, showcase{"hss", 1},
                                         showcase{"shs", 1}, showcase{"hhsshs", 0}));

class motion : public onmachine {};

TEST_F(motion, onemickeyperpixelacrossandtwodown)
{
    // From the centre, (320, 240), this is 3 across and 4 down, so 3 and 8 mickeys. The next move,
    // 10 left and 5 up, gives -10 and -10.
    hlmove(323, 244);
    settle();
    mouseregs r = ask(0x0B);
    EXPECT_EQ(r.cx, 3);
    EXPECT_EQ(r.dx, 8);
    hlmove(313, 239);
    settle();
    r = ask(0x0B);
    EXPECT_EQ(r.cx, -10);
    EXPECT_EQ(r.dx, -10);
}

TEST_F(motion, readingclearsthecounters)
{
    hlmickeys(5, -7);
    settle();
    mouseregs first = ask(0x0B);
    EXPECT_EQ(first.cx, 5);
    EXPECT_EQ(first.dx, -7);
    mouseregs second = ask(0x0B);
    EXPECT_EQ(second.cx, 0);
    EXPECT_EQ(second.dx, 0);
}

TEST_F(motion, countersarewrapping16bitvalues)
{
    // 40000 does not fit a signed 16-bit counter and reads as -25536; -40000 reads as 25536.
    hlmickeys(40000, -40000);
    settle();
    mouseregs r = ask(0x0B);
    EXPECT_EQ(r.cx, 40000 - 65536);
    EXPECT_EQ(r.dx, 65536 - 40000);
    // The pointer itself stops at the screen's edges.
    mouseregs pos = ask(3);
    EXPECT_EQ(pos.cx, 639);
    EXPECT_EQ(pos.dx, 0);
}

TEST_F(motion, rawmickeysmovethepointerhalfapixeleachdown)
{
    // The pointer keeps the half pixel that its reported place leaves out: 240.5 reads as 240,
    // then 241, and three mickeys up give 239.5, read as 239. Asking for the place leaves the
    // motion count alone, so it ends at 1 + 1 - 3 = -1.
    hlmickeys(0, 1);
    settle();
    EXPECT_EQ(ask(3).dx, 240);
    hlmickeys(0, 1);
    settle();
    EXPECT_EQ(ask(3).dx, 241);
    hlmickeys(0, -3);
    settle();
    EXPECT_EQ(ask(3).dx, 239);
    EXPECT_EQ(ask(0x0B).dx, -1);
}

TEST_F(motion, thepointerisclampedtothescreen)
{
    hlmove(-50, 1000);
    settle();
    mouseregs pos = ask(3);
    EXPECT_EQ(pos.cx, 0);
    EXPECT_EQ(pos.dx, 479);
    // Motion counts as the mouse moved, past the edge too.
    mouseregs r = ask(0x0B);
    // From the centre, -50 is 370 to the left and 1000 is 760 down, counted in full although the
    // pointer stopped at 0 and 479.
    EXPECT_EQ(r.cx, -370);
    EXPECT_EQ(r.dx, 2 * 760);
}

// A window at a whole scale above 1, or a HiDPI one, moves the host pointer
// by fractions of a game pixel; none of that motion may be lost.
struct slowcase {
    double step; // game pixels per move, both ways
    int moves;
    int mickeysx, mickeysy;
};

void PrintTo(const slowcase &c, std::ostream *os) { *os << c.moves << " moves of " << c.step; }

class slowmotion : public onmachine, public testing::WithParamInterface<slowcase> {};

TEST_P(slowmotion, fractionsadduptowholemickeys)
{
    slowcase c = GetParam();
    // Moves the pointer directly, in fractional game pixels, with each place worked out from the
    // centre.
    for (int i = 1; i <= c.moves; i++)
        drvmoveto(320 + c.step * i, 240 + c.step * i);
    mouseregs r = ask(0x0B);
    EXPECT_EQ(r.cx, c.mickeysx);
    EXPECT_EQ(r.dx, c.mickeysy);
}

// Only whole mickeys are reported, cut towards zero: three moves of -0.25 make -0.75 across and
// -1.5 down, so 0 and -1. Thirds are inexact in binary, yet nine of them must reach 3 and 6, not
// fall just short at 2 and 5.
INSTANTIATE_TEST_SUITE_P(steps, slowmotion,
                         testing::Values(slowcase{0.5, 1, 0, 1}, slowcase{0.5, 2, 1, 2}, slowcase{0.25, 3, 0, 1},
                                         slowcase{0.25, 4, 1, 2}, slowcase{-0.25, 3, 0, -1},
                                         slowcase{-0.5, 7, -3, -7}, slowcase{1.0 / 3, 9, 3, 6}));

TEST_F(motion, fractionssurvivereadingthecounters)
{
    // Half a mickey each way, too little to report. Reading must keep these halves, since the next
    // move adds only another half and has to bring both counts to 1.
    drvmoveto(320.5, 240.25);
    mouseregs r = ask(0x0B);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    drvmoveto(321, 240.5);
    r = ask(0x0B);
    EXPECT_EQ(r.cx, 1);
    EXPECT_EQ(r.dx, 1);
}

class presses : public onmachine {};

TEST_F(presses, statusonlywhileheld)
{
    hlpress(0);
    settle();
    // ax holds every button's state, whichever one is asked about: 1, then 3 with both held, then
    // 2.
    EXPECT_EQ(ask(5, 0).ax, 1);
    EXPECT_EQ(ask(3).bx, 1);
    hlpress(1);
    settle();
    EXPECT_EQ(ask(5, 1).ax, 3);
    hlrelease(0);
    settle();
    EXPECT_EQ(ask(5, 0).ax, 2);
    hlrelease(1);
    settle();
    EXPECT_EQ(ask(3).bx, 0);
}

TEST_F(presses, countedwhereitwaslastpressedandclearedonasking)
{
    hlmove(10, 20);
    hlpress(0);
    hlrelease(0);
    hlmove(30, 40);
    hlpress(0);
    hlmove(50, 60); // held while moving: the press stays where it was
    hlrelease(0);
    settle();
    // Asked first, to show that reading the right button's count leaves the left one's alone.
    mouseregs right = ask(5, 1);
    EXPECT_EQ(right.bx, 0) << "each button counts its own presses";
    mouseregs left = ask(5, 0);
    EXPECT_EQ(left.ax, 0);
    EXPECT_EQ(left.bx, 2);
    EXPECT_EQ(left.cx, 30);
    EXPECT_EQ(left.dx, 40);
    mouseregs again = ask(5, 0);
    EXPECT_EQ(again.bx, 0);
    // Asking clears the count but not the place, whereas a reset sets both to 0.
    EXPECT_EQ(again.cx, 30) << "the last press's place stays";
}

} // namespace
