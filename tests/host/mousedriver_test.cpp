// The mouse driver's services, reached through int33 on the headless machine.

#include <gtest/gtest.h>

#include <ostream>

#include "host/common/mousedriver.h"
#include "tests/host/machine.h"

namespace {

class reset : public onmachine {};

TEST_F(reset, reportsthedriverandtwobuttons)
{
    mouseregs r = ask(0);
    EXPECT_EQ(uint16_t(r.ax), 0xFFFFu);
    EXPECT_EQ(r.bx, 2);
}

TEST_F(reset, withoutadriverthecallcomesbackuntouched)
{
    hlsetmouse(0);
    mouseregs r = {0, 11, 22, 33};
    int33(&r);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bx, 11);
    EXPECT_EQ(r.cx, 22);
    EXPECT_EQ(r.dx, 33);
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
    EXPECT_EQ(pos.bx, 2) << "a button still held stays held";
    mouseregs motion = ask(0x0B);
    EXPECT_EQ(motion.cx, 0);
    EXPECT_EQ(motion.dx, 0);
    mouseregs left = ask(5, 0);
    EXPECT_EQ(left.bx, 0);
    EXPECT_EQ(left.cx, 0);
    EXPECT_EQ(left.dx, 0);
    EXPECT_EQ(ask(5, 1).bx, 0);
    // Motion counts afresh, and the pointer follows it from the centre.
    hlmickeys(10, 0);
    settle();
    EXPECT_EQ(ask(0x0B).cx, 10);
    EXPECT_EQ(ask(3).cx, 330);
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
    for (const char *c = GetParam().calls; *c; c++)
        ask(*c == 's' ? 1 : 2);
    EXPECT_EQ(snapnow().pointershown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(sequences, showcounter,
                         testing::Values(showcase{"", 0}, showcase{"s", 1}, showcase{"ss", 1},
                                         showcase{"ssh", 0}, // never above 0
                                         showcase{"h", 0}, showcase{"hs", 0}, showcase{"hss", 1}, showcase{"shs", 1},
                                         showcase{"hhsshs", 0}));

class motion : public onmachine {};

// Device motion from the centre, in mickeys: what is counted, and where the
// pointer goes by the ratios of 8 mickeys per 8 pixels across and 16 down.
struct devicecase {
    const char *name;
    int dx, dy;
    int x, y; // the pointer after it
};

void PrintTo(const devicecase &c, std::ostream *os) { *os << c.name; }

class devicemotion : public onmachine, public testing::WithParamInterface<devicecase> {};

TEST_P(devicemotion, countsitallandmovesthepointerbytheratios)
{
    devicecase c = GetParam();
    hlmickeys(c.dx, c.dy);
    settle();
    mouseregs pos = ask(3), counted = ask(0x0B);
    EXPECT_EQ(counted.cx, c.dx);
    EXPECT_EQ(counted.dx, c.dy);
    EXPECT_EQ(pos.cx, c.x);
    EXPECT_EQ(pos.dx, c.y);
}

INSTANTIATE_TEST_SUITE_P(moves, devicemotion,
                         testing::Values(devicecase{"rightdown", 3, 8, 323, 244},
                                         devicecase{"leftup", -10, -10, 310, 235},
                                         devicecase{"onedown", 0, 1, 320, 240}, devicecase{"threeup", 0, -3, 320, 238},
                                         devicecase{"pastthebottomright", 1000, 2000, 639, 479},
                                         devicecase{"pastthetopleft", -1000, -2000, 0, 0}));

// The pointer stops at the edge but the counting does not: coming back, the
// pointer moves at once, and the counters hold all of the way.
TEST_F(motion, pastthescreensedgethecountersgoon)
{
    for (int i = 0; i < 100; i++)
        hlmickeys(0, 20);
    settle();
    EXPECT_EQ(ask(0x0B).dx, 2000);
    EXPECT_EQ(ask(3).dx, 479);
    hlmickeys(0, -2);
    settle();
    EXPECT_EQ(ask(3).dx, 478);
    EXPECT_EQ(ask(0x0B).dx, -2);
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

TEST_F(motion, aplacementcountsnothingandisclamped)
{
    hlmove(-50, 1000);
    settle();
    mouseregs pos = ask(3);
    EXPECT_EQ(pos.cx, 0);
    EXPECT_EQ(pos.dx, 479);
    mouseregs r = ask(0x0B);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
}

TEST_F(motion, countingalonemovesnothing)
{
    drvcount(7, -9);
    mouseregs r = ask(0x0B);
    EXPECT_EQ(r.cx, 7);
    EXPECT_EQ(r.dx, -9);
    mouseregs pos = ask(3);
    EXPECT_EQ(pos.cx, 320);
    EXPECT_EQ(pos.dx, 240);
}

// A host may report motion in fractions of a count (a browser's CSS pixels at
// a fractional device pixel ratio); none of it may be lost.
struct slowcase {
    double step; // mickeys per move, both ways
    int moves;
    int mickeys;
};

void PrintTo(const slowcase &c, std::ostream *os) { *os << c.moves << " moves of " << c.step; }

class slowmotion : public onmachine, public testing::WithParamInterface<slowcase> {};

TEST_P(slowmotion, fractionsadduptowholemickeys)
{
    slowcase c = GetParam();
    for (int i = 1; i <= c.moves; i++)
        drvmickeys(c.step, c.step);
    mouseregs r = ask(0x0B);
    EXPECT_EQ(r.cx, c.mickeys);
    EXPECT_EQ(r.dx, c.mickeys);
}

INSTANTIATE_TEST_SUITE_P(steps, slowmotion,
                         testing::Values(slowcase{0.5, 1, 0}, slowcase{0.5, 2, 1}, slowcase{0.25, 3, 0},
                                         slowcase{0.25, 4, 1}, slowcase{-0.25, 3, 0}, slowcase{-0.5, 7, -3},
                                         slowcase{1.0 / 3, 9, 3}, slowcase{0.8, 5, 4}));

TEST_F(motion, fractionssurvivereadingthecounters)
{
    drvmickeys(0.5, 0.75);
    mouseregs r = ask(0x0B);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    drvcount(0.5, 0.25);
    r = ask(0x0B);
    EXPECT_EQ(r.cx, 1);
    EXPECT_EQ(r.dx, 1);
}

class presses : public onmachine {};

TEST_F(presses, statusonlywhileheld)
{
    hlpress(0);
    settle();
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
    mouseregs right = ask(5, 1);
    EXPECT_EQ(right.bx, 0) << "each button counts its own presses";
    mouseregs left = ask(5, 0);
    EXPECT_EQ(left.ax, 0);
    EXPECT_EQ(left.bx, 2);
    EXPECT_EQ(left.cx, 30);
    EXPECT_EQ(left.dx, 40);
    mouseregs again = ask(5, 0);
    EXPECT_EQ(again.bx, 0);
    EXPECT_EQ(again.cx, 30) << "the last press's place stays";
}

} // namespace
