// A million mickeys between two samples, on the headless machine: the
// driver's 16-bit counters wrap, the operand wraps with them, and the pointer
// stops at the screen's edge.

#include <gtest/gtest.h>

#include "tests/game/screen.h"
#include "tests/game/session.h"

namespace {

const int mx = VIDWIDTH - 1;

struct verticalcase {
    int dy;
    bool held;         // made while the left button is held in the gap between the zones
    const char *first; // the first operand after it, from 1
};

// Names the case in the test's name.
void PrintTo(const verticalcase &c, std::ostream *os) { *os << "dy" << c.dy << (c.held ? "held" : ""); }

class vertical : public testing::TestWithParam<verticalcase> {};

TEST_P(vertical, wrapsasthecounterdoes)
{
    verticalcase c = GetParam();
    session s = playsession([&] {
        hlmickeys(-100, 0); // into the gap, which a click leaves alone
        if (c.held)
            hlpress(0);
        hlmickeys(0, c.dy);
        if (c.held)
            hlrelease(0);
        hlsnap();
        hlkey('q');
    });
    endednormally(s);
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_TRUE(boxshows(s.frames[0], firstbox(), c.first));
    EXPECT_TRUE(boxshows(s.frames[0], secondbox(), ""));
    EXPECT_TRUE(boxshows(s.frames[0], resultbox(), "1")) << "motion alone leaves the result";
}

// 1,000,000 is 15 * 65536 + 16960.
INSTANTIATE_TEST_SUITE_P(amillion, vertical,
                         testing::Values(verticalcase{1000000, false, "16961"}, verticalcase{-1000000, false, "-16959"},
                                         verticalcase{1000000, true, "16961"}, verticalcase{15 * 65536, false, "1"},
                                         verticalcase{15 * 65536 + 32767, false, "-32768"}));

struct horizontalcase {
    int dx;
    int px;    // where the pointer stops
    int label; // the yellow label after a left click there
    size_t beeps;
};

void PrintTo(const horizontalcase &c, std::ostream *os) { *os << "dx" << c.dx; }

class horizontal : public testing::TestWithParam<horizontalcase> {};

TEST_P(horizontal, stopsattheedge)
{
    horizontalcase c = GetParam();
    session s = playsession([&] {
        hlmickeys(c.dx, 0);
        hlsnap();
        hlpress(0);
        hlrelease(0);
        hlsnap();
        hlkey('q');
    });
    endednormally(s);
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames[0].px, c.px);
    EXPECT_EQ(s.frames[0].py, VIDHEIGHT / 2);
    EXPECT_TRUE(boxshows(s.frames[0], firstbox(), "1"));
    EXPECT_EQ(yellowlabel(s.frames[1]), c.label);
    EXPECT_EQ(s.tones.size(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(amillion, horizontal,
                         testing::Values(horizontalcase{1000000, mx, 1, 1}, horizontalcase{-1000000, 0, 2, 0}));

} // namespace
