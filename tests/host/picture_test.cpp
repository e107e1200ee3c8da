// The hosts' copy of the screen: which rows a frame has to hand on, and
// what they hold.

#include <gtest/gtest.h>

#include <vector>

#include "host/common/picture.h"

namespace {

const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;

// Starts each test from a screen filled with colour 1 and already handed on, so that a later band
// holds only the test's own changes.
class screencopy : public testing::Test {
  protected:
    void SetUp() override
    {
        vram.assign(VIDWIDTH * VIDHEIGHT, 1);
        // Entry i repeats its digit through all six places, so colour 2 is 0x222222 and is shown
        // as 0xFF222222 once opaque.
        for (int i = 0; i < 16; i++)
            palette[i] = 0x111111u * uint32_t(i);
        picturestart(&pic);
        rowband b = update();
        ASSERT_EQ(b.top, 0);
        ASSERT_EQ(b.bottom, VIDHEIGHT);
    }
    // The band runs from top up to but not including bottom; top at or past bottom means no rows.
    rowband update(void) { return pictureupdate(&pic, vram.data(), palette, pointer); }
    uint32_t at(int x, int y) { return pic.shown[y * VIDWIDTH + x]; }

    std::vector<uint8_t> vram;
    uint32_t palette[16];
    pointerstate pointer = {0, 0, 0};
    picture pic;
};

TEST_F(screencopy, nothingchangednothingtohandon)
{
    rowband b = update();
    EXPECT_GE(b.top, b.bottom);
    EXPECT_EQ(at(5, 5), 0xFF111111u);
}

TEST_F(screencopy, onlythechangedrows)
{
    vram[100 * VIDWIDTH + 3] = 2;
    vram[140 * VIDWIDTH + 600] = 3;
    rowband b = update();
    EXPECT_EQ(b.top, 100);
    // There is one band, not a list: the untouched rows between 100 and 140 are in it too.
    EXPECT_EQ(b.bottom, 141);
    EXPECT_EQ(at(3, 100), 0xFF222222u);
    EXPECT_EQ(at(600, 140), 0xFF333333u);
}

TEST_F(screencopy, apalettechangeisthewholescreen)
{
    palette[1] = 0x0000AAu;
    rowband b = update();
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, VIDHEIGHT);
    EXPECT_EQ(at(320, 479), 0xFF0000AAu);
}

TEST_F(screencopy, thepointerswhereitwasandwhereitis)
{
    pointer = {1, 50, 10};
    rowband b = update();
    EXPECT_EQ(b.top, 10);
    // The arrow is 16 rows high, so from row 10 it ends before row 26.
    EXPECT_EQ(b.bottom, 26);
    EXPECT_EQ(at(50, 10), black);
    EXPECT_EQ(at(51, 15), white);
    pointer = {1, 60, 200};
    b = update();
    // The old arrow's rows 10 to 25 and the new one's 200 to 215 are joined into one band.
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(b.bottom, 216);
    EXPECT_EQ(at(50, 10), 0xFF111111u) << "the old arrow is gone";
    EXPECT_EQ(at(61, 205), white);
    EXPECT_EQ(vram[205 * VIDWIDTH + 61], 1) << "drawn over the picture, never into the video memory";
}

TEST_F(screencopy, thepointeriscutatthebottomandrightedges)
{
    pointer = {1, 636, 470};
    rowband b = update();
    EXPECT_EQ(b.top, 470);
    // Uncut, the arrow would reach row 486, past the 480 rows of the screen.
    EXPECT_EQ(b.bottom, VIDHEIGHT);
    EXPECT_EQ(at(636, 470), black);
    EXPECT_EQ(at(637, 472), white);
}

TEST_F(screencopy, ahiddenpointermovingchangesnothing)
{
    pointer = {0, 50, 10};
    rowband b = update();
    EXPECT_GE(b.top, b.bottom);
    pointer = {1, 50, 10};
    update();
    pointer = {0, 50, 10};
    b = update();
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(at(50, 10), 0xFF111111u) << "hiding takes the arrow away";
}

TEST_F(screencopy, achangeunderthepointerkeepsthepointerontop)
{
    pointer = {1, 50, 10};
    update();
    // This pixel lies under the arrow's white inside, while the next one shares its row but is
    // clear of the arrow.
    vram[15 * VIDWIDTH + 51] = 4;
    vram[15 * VIDWIDTH + 300] = 4;
    update();
    EXPECT_EQ(at(51, 15), white);
    EXPECT_EQ(at(300, 15), 0xFF444444u);
}

} // namespace
