// The play rules, through whole sessions on the headless machine.

#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "tests/game/screen.h"
#include "tests/game/session.h"

namespace {

const int midy = 240; // the pointer's row after the mouse reset

void click(int x, int button)
{
    hlmove(x, midy);
    hlpress(button);
    hlrelease(button);
}

struct zonecase {
    int x;
    int label; // the yellow label after the click
    size_t beeps;
};

// Names the case in the test's name.
void PrintTo(const zonecase &c, std::ostream *os) { *os << "x" << c.x; }

class clickzones : public testing::TestWithParam<zonecase> {};

TEST_P(clickzones, leftclickactsbyzone)
{
    zonecase c = GetParam();
    session s = playsession([&] {
        click(c.x, 0);
        hlsnap();
        hlkey('q');
    });
    endednormally(s);
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_EQ(yellowlabel(s.frames[0]), c.label);
    EXPECT_EQ(s.tones.size(), c.beeps);
}

// With getmaxx 639 the column ends before 159 and the operand side starts
// after 319; both boundaries belong to the gap between.
INSTANTIATE_TEST_SUITE_P(boundaries, clickzones,
                         testing::Values(zonecase{158, 2, 0}, zonecase{159, 1, 0}, zonecase{160, 1, 0},
                                         zonecase{318, 1, 0}, zonecase{319, 1, 0}, zonecase{320, 1, 1}));

TEST(clicks, pressdecidesthezonenotrelease)
{
    session s = playsession([] {
        hlmove(100, midy);
        hlpress(0);
        hlmove(500, midy);
        hlrelease(0);
        hlsnap();
        hlkey('q');
    });
    endednormally(s);
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_EQ(yellowlabel(s.frames[0]), 2);
    EXPECT_TRUE(s.tones.empty());
}

TEST(clicks, fourclicksgoroundtheoperations)
{
    session s = playsession([] {
        hlsnap();
        for (int i = 0; i < 4; i++) {
            click(40, 0);
            hlsnap();
        }
        hlkey('q');
    });
    endednormally(s);
    ASSERT_EQ(s.frames.size(), 5u);
    const int want[] = {1, 2, 3, 4, 1};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(yellowlabel(s.frames[i]), want[i]) << "after " << i << " clicks";
}

TEST(clicks, everyflipbeeps)
{
    session s = playsession([] {
        for (int i = 0; i < 3; i++)
            click(600, 0);
        hlkey('q');
    });
    endednormally(s);
    ASSERT_EQ(s.tones.size(), 3u);
    for (const hltone &t : s.tones) {
        EXPECT_EQ(t.hz, 8000u);
        EXPECT_EQ(t.length, 100);
    }
}

TEST(clicks, rightclickscyclefourteenbackgrounds)
{
    session s = playsession([] {
        for (int i = 0; i < 14; i++) {
            click(400, 1);
            hlsnap();
        }
        hlkey('q');
    });
    endednormally(s);
    ASSERT_EQ(s.frames.size(), 14u);
    for (int i = 0; i < 14; i++) {
        int index = (i + 1) % 14;
        EXPECT_EQ(s.frames[i].palette[0], egacolour(index)) << "after " << i + 1 << " clicks";
        EXPECT_EQ(shown(s.frames[i], 630, 10), egacolour(index));
    }
}

TEST(clicks, bothbuttonsinonesampleleftfirst)
{
    // Both pressed while the title is still up, so the first sample holds both;
    // the pointer stands at the centre then, on the operand side.
    session s = playsession([] {
        hlat(4000);
        hlpress(0);
        hlat(4000);
        hlpress(1);
        hlrelease(0);
        hlsnap(); // taken while the game waits for the right button
        hlrelease(1);
        hlsnap();
        hlkey('q');
    });
    endednormally(s);
    ASSERT_EQ(s.tones.size(), 1u);
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames[0].palette[0], egacolour(BLACK));
    EXPECT_GE(s.frames[0].ms, s.tones[0].ms + s.tones[0].length);
    EXPECT_EQ(s.frames[1].palette[0], egacolour(BLUE));
}

TEST(clicks, keywhileheldendsafterrelease)
{
    session s = playsession([] {
        hlmove(600, midy);
        hlpress(0);
        hlkey('q');
        hlrelease(0);
    });
    endednormally(s);
    EXPECT_EQ(s.tones.size(), 1u); // the click was still acted on
}

struct motioncase {
    int select; // 0 first operand, 1 second
    std::vector<int> moves;
    std::vector<const char *> shown; // the box after each move
};

void PrintTo(const motioncase &c, std::ostream *os)
{
    *os << (c.select ? "second" : "first");
    for (int dy : c.moves)
        *os << (dy < 0 ? "" : "+") << dy;
}

class motion : public testing::TestWithParam<motioncase> {};

TEST_P(motion, mickeysmovetheselectedoperandandwrap)
{
    motioncase c = GetParam();
    session s = playsession([&] {
        if (c.select)
            click(600, 0);
        for (int dy : c.moves) {
            hlmickeys(0, dy);
            hlsnap();
        }
        hlkey('q');
    });
    endednormally(s);
    ASSERT_EQ(s.frames.size(), c.shown.size());
    rect box = c.select ? secondbox() : firstbox();
    for (size_t i = 0; i < c.shown.size(); i++)
        EXPECT_TRUE(boxshows(s.frames[i], box, c.shown[i])) << "want " << c.shown[i];
}

// The first operand starts at 1, the second at 0; down raises, up lowers.
INSTANTIATE_TEST_SUITE_P(wrapping, motion,
                         testing::Values(motioncase{0, {5, -10}, {"6", "-4"}},
                                         motioncase{0, {32766, 1, -1}, {"32767", "-32768", "32767"}},
                                         motioncase{1, {-32768, -1, 1}, {"-32768", "32767", "-32768"}}));

TEST(title, laststhefullfivesecondsbeforethemouse)
{
    session s = playsession([] {
        hlat(4999);
        hlsnap();
        hlkey('q');
    });
    endednormally(s);
    ASSERT_GE(s.resets.size(), 1u);
    EXPECT_EQ(s.resets[0], 5000);
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_EQ(s.frames[0].palette[0], egacolour(DARKGRAY));
}

// As a window closed during the title: the game ends then, not when the
// title would have.
TEST(title, aquitendsitandthegame)
{
    session s = playsession([] {
        hlat(1000);
        hlquit();
    });
    endednormally(s);
    EXPECT_EQ(s.clock, 1000);
    EXPECT_EQ(s.resets, (std::vector<int64_t>{1000, 1000}));
}

TEST(failures, nodisplay)
{
    session s = playsession([] { hlsetdisplay(0); });
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.out, "Graphics error: Graphics hardware not detected\n"
                     "I'm sorry, the Tolvenix game needs EGA video.\n");
    EXPECT_EQ(s.clock, 0);
}

TEST(failures, nomouseafterthetitle)
{
    session s = playsession([] { hlsetmouse(0); });
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.out, "I'm sorry, the Tolvenix game needs a mouse.\n");
    EXPECT_EQ(s.clock, 5000);
}

TEST(shutdown, resetsthemouseandtakesthekey)
{
    session s = playsession([] { hlkey('q'); });
    endednormally(s);
    // Once after the title, once at the end.
    EXPECT_EQ(s.resets.size(), 2u);
}

} // namespace
