// Bars and their fill patterns.

#include <climits>
#include <set>

#include "tests/graphics/testscreen.h"

namespace {

// Gives these tests a suite name of their own on the shared fixture.
typedef graphicstest bars;

const int patterns[] = {
    EMPTY_FILL,     SOLID_FILL, LINE_FILL,   LTSLASH_FILL,    SLASH_FILL,    BKSLASH_FILL,
    LTBKSLASH_FILL, HATCH_FILL, XHATCH_FILL, INTERLEAVE_FILL, WIDE_DOT_FILL, CLOSE_DOT_FILL,
};

// One 8x8 cell of the pattern as a bar shows it at the screen's origin.
std::vector<uint8_t> cell(int pattern, int colour)
{
    // Callers may have left another viewport set, which would move the bar away from the screen's
    // origin.
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    setfillstyle(pattern, colour);
    std::vector<uint8_t> s = drawn([] { bar(0, 0, 7, 7); });
    std::vector<uint8_t> c;
    // Keeps the first 8 pixels of the first 8 rows, so that pixel (x, y) of the cell is c[y * 8 +
    // x].
    for (int y = 0; y < 8; y++)
        c.insert(c.end(), s.begin() + y * VIDWIDTH, s.begin() + y * VIDWIDTH + 8);
    return c;
}

// Two bars with different corners, one of them in a viewport, show the same
// pattern cell wherever they are: the pattern is aligned to the screen. A clear
// bit is colour 0, whatever was there before.
TEST_F(bars, patternsarealignedtothescreen)
{
    for (int p : patterns) {
        SCOPED_TRACE(testing::Message() << "pattern " << p);
        // Taken before the background is laid, because cell draws on the screen and changes both
        // viewport and fill style.
        std::vector<uint8_t> c = cell(p, LIGHTCYAN);
        setviewport(0, 0, getmaxx(), getmaxy(), 1);
        // Yellow underneath shows whether clear bits are really written as 0 or merely left alone.
        setfillstyle(SOLID_FILL, YELLOW);
        bar(0, 0, getmaxx(), getmaxy());
        setfillstyle(p, LIGHTCYAN);
        bar(13, 21, 50, 44);
        // The bar's own 0 to 30 and 0 to 17 become columns 101 to 131 and rows 203 to 220 on the
        // screen.
        setviewport(101, 203, 300, 300, 1);
        bar(0, 0, 30, 17);
        int wrong = 0;
        for (int y = 0; y < VIDHEIGHT; y++)
            for (int x = 0; x < VIDWIDTH; x++) {
                bool inbar =
                    (x >= 13 && x <= 50 && y >= 21 && y <= 44) || (x >= 101 && x <= 131 && y >= 203 && y <= 220);
                // The cell is looked up by screen position: the second bar's corner (101, 203)
                // must show c[3 * 8 + 5] = c[29]. A pattern that started at the bar's corner would
                // show c[0] there.
                wrong += pixel(x, y) != (inbar ? c[(y % 8) * 8 + x % 8] : uint8_t(YELLOW));
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(bars, thetwelvepatternsaredistinct)
{
    std::set<std::vector<uint8_t>> seen;
    for (int p : patterns) {
        // One colour for all patterns, so two cells can differ only in which bits are set.
        std::vector<uint8_t> c = cell(p, WHITE);
        int set = 0;
        for (uint8_t v : c)
            set += v == WHITE;
        if (p == EMPTY_FILL)
            EXPECT_EQ(set, 0);
        else if (p == SOLID_FILL)
            EXPECT_EQ(set, 64);
        else
            EXPECT_TRUE(set > 0 && set < 64) << "pattern " << p << " is neither empty nor solid";
        seen.insert(c);
    }
    // The set drops duplicates, so two patterns that look alike would leave fewer than twelve.
    EXPECT_EQ(seen.size(), 12u);
}

// A light cross-hatch: a whole row and a whole column in every cell, and
// less than half of the cell set.
TEST_F(bars, hatchisalightcrosshatch)
{
    std::vector<uint8_t> c = cell(HATCH_FILL, MAGENTA);
    int set = 0, fullrows = 0, fullcolumns = 0;
    for (int i = 0; i < 8; i++) {
        int row = 0, column = 0;
        for (int j = 0; j < 8; j++) {
            // One pass measures row i and column i together; only the row is added to set, so each
            // pixel counts once. A single full row crossing a single full column gives 8 + 8 - 1 =
            // 15 pixels, well under 32.
            row += c[i * 8 + j] == MAGENTA;
            column += c[j * 8 + i] == MAGENTA;
        }
        set += row;
        fullrows += row == 8;
        fullcolumns += column == 8;
    }
    EXPECT_GE(fullrows, 1);
    EXPECT_GE(fullcolumns, 1);
    EXPECT_LT(set, 32);
}

TEST_F(bars, barsfilltheirinclusiverectangleclipped)
{
    struct barcase {
        int left, top, right, bottom;
        int vpleft, vptop, vpright, vpbottom, clip;
        int xl, yt, xr, yb; // the pixels filled, absolute
    };
    // With the viewport at 100, the bar from -50 to 50 spans 50 to 150 on the screen: clipping
    // cuts it to 100 to 150, and without clipping it stays whole. The INT_MIN and INT_MAX corners
    // check that adding the viewport's origin does not overflow. A right and bottom of -1 stand
    // for a bar that leaves no pixel.
    const barcase cases[] = {
        {10, 20, 30, 25, 0, 0, 639, 479, 1, 10, 20, 30, 25},
        {30, 25, 10, 20, 0, 0, 639, 479, 1, 10, 20, 30, 25}, // corners the other way round
        {5, 5, 5, 5, 100, 100, 200, 200, 1, 105, 105, 105, 105},
        {-50, -50, 50, 50, 100, 100, 200, 200, 1, 100, 100, 150, 150},
        {-50, -50, 50, 50, 100, 100, 200, 200, 0, 50, 50, 150, 150},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 100, 100, 200, 200, 1, 100, 100, 200, 200},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 100, 100, 200, 200, 0, 0, 0, 639, 479},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 639, 479, 639, 479, 0, 0, 0, -1, -1},
        {700, 0, 800, 10, 0, 0, 639, 479, 0, 0, 0, -1, -1},
    };
    setfillstyle(SOLID_FILL, GREEN);
    for (const barcase &c : cases) {
        SCOPED_TRACE(testing::Message() << "bar " << c.left << "," << c.top << " to " << c.right << "," << c.bottom);
        setviewport(c.vpleft, c.vptop, c.vpright, c.vpbottom, c.clip);
        cleardevice();
        bar(c.left, c.top, c.right, c.bottom);
        extent e = ink(GREEN);
        // Inclusive edges: 10 to 30 by 20 to 25 is 21 * 6 = 126 pixels. For an empty case it is
        // (-1 - 0 + 1) squared, which is 0. A matching count together with matching outer edges
        // proves the rectangle is filled without holes.
        int area = (c.xr - c.xl + 1) * (c.yb - c.yt + 1);
        EXPECT_EQ(e.count, area);
        if (area) {
            EXPECT_EQ(e.left, c.xl);
            EXPECT_EQ(e.top, c.yt);
            EXPECT_EQ(e.right, c.xr);
            EXPECT_EQ(e.bottom, c.yb);
        }
    }
}

TEST_F(bars, unknownpatternisrefused)
{
    // A valid style goes first, so that the bar below shows a refused call leaves both the old
    // pattern and the old colour in force.
    setfillstyle(HATCH_FILL, MAGENTA);
    setfillstyle(12, RED);
    EXPECT_EQ(graphresult(), grError);
    setfillstyle(-1, RED);
    EXPECT_EQ(graphresult(), grError);
    bar(0, 0, 63, 63);
    EXPECT_EQ(ink(RED).count, 0);
    EXPECT_GT(ink(MAGENTA).count, 0);
}

} // namespace
