// Text: metrics, justification, scaling and clipping in the stroked fonts and
// the built-in one.

#include <climits>
#include <string>

#include "tests/graphics/testscreen.h"

namespace {

// TEST_F names the suite after its fixture, so the alias makes these tests run as text.* while
// each still gets graphicstest's fresh graphics mode.
typedef graphicstest text;

const int strokedfonts[] = {TRIPLEX_FONT, SANS_SERIF_FONT};
const char sample[] = "Tolvenix!";

// Leaving out the justification sets it back to left and top, whatever an earlier call chose. A
// failed ASSERT_EQ returns from this helper only, so the calling test goes on.
void style(int font, int size, int horiz = LEFT_TEXT, int vert = TOP_TEXT)
{
    settextstyle(font, HORIZ_DIR, size);
    settextjustify(horiz, vert);
    ASSERT_EQ(graphresult(), grOk) << "font " << font << " size " << size;
}

TEST_F(text, strokedmetricsscalebyaquarterunit)
{
    for (int font : strokedfonts) {
        style(font, 4);
        // Size 4 draws one pixel a unit, so this is the sample's width in font units, the base for
        // the widths expected at the other sizes.
        int w4 = textwidth(sample);
        EXPECT_EQ(textwidth("HH"), 2 * textwidth("H"));
        for (int size = 1; size <= 10; size++) {
            SCOPED_TRACE(testing::Message() << "font " << font << " size " << size);
            style(font, size);
            int h = textheight("H");
            EXPECT_GT(h, 0);
            EXPECT_EQ(textheight(""), h);
            EXPECT_EQ(textheight("\xDB"), h) << "a character the font lacks measures like any other";
            EXPECT_EQ(textheight("gjpqy"), h);
            EXPECT_EQ(textwidth(""), 0);
            EXPECT_EQ(textwidth("\xDB"), 0);
            // The literal is split because a hex escape takes in every hex digit after it:
            // unsplit, the B would become part of the character code.
            EXPECT_EQ(textwidth("A\xDB"
                                "B"),
                      textwidth("AB"));
            // The whole text's width is scaled and rounded once, a half going up, rather than
            // character by character. A width of 101 units at size 2 gives (202 + 2) / 4 = 51, for
            // 50.5 pixels.
            EXPECT_EQ(textwidth(sample), (w4 * size + 2) / 4);
        }
    }
    // Two pixels a unit at size 8; 'H' is 21 units tall in both fonts.
    style(TRIPLEX_FONT, 8);
    EXPECT_EQ(textheight("H"), 42);
    EXPECT_EQ(textwidth("H"), 48);
    style(SANS_SERIF_FONT, 8);
    EXPECT_EQ(textheight("H"), 42);
    EXPECT_EQ(textwidth("H"), 44);
}

// textheight is the capitals' height as drawn: from the top of an 'H' to its
// baseline.
TEST_F(text, capitalsspanthetextheight)
{
    for (int font : strokedfonts)
        for (int size : {1, 2, 3, 4, 5, 7, 8, 10}) {
            SCOPED_TRACE(testing::Message() << "font " << font << " size " << size);
            style(font, size, LEFT_TEXT, TOP_TEXT);
            int h = textheight("H");
            cleardevice();
            outtextxy(100, 100, "H");
            extent e = ink(WHITE);
            EXPECT_EQ(e.top, 100);
            // The baseline's own row is drawn too, so an 'H' covers h + 1 rows: at size 8, with h
            // 42, rows 100 to 142.
            EXPECT_EQ(e.bottom, 100 + h);
            style(font, size, LEFT_TEXT, BOTTOM_TEXT);
            cleardevice();
            outtextxy(100, 300, "H");
            e = ink(WHITE);
            EXPECT_EQ(e.top, 300 - h);
            EXPECT_EQ(e.bottom, 300);
        }
}

// Each justification puts the same picture at the point it names: the left
// end, middle or right end; the top of the capitals, their middle or the
// baseline.
TEST_F(text, justificationsplacethetextbyitsendsandmiddle)
{
    for (int font : {DEFAULT_FONT, TRIPLEX_FONT, SANS_SERIF_FONT})
        for (int size : {1, 4, 8}) {
            SCOPED_TRACE(testing::Message() << "font " << font << " size " << size);
            style(font, size);
            int w = textwidth(sample), h = textheight(sample);
            const int x = 150, y = 100;
            // The left and top drawing is the picture that all nine justifications below must
            // reproduce, pixel for pixel.
            std::vector<uint8_t> reference = drawn([&] { outtextxy(x, y, sample); });
            extent e = ink(WHITE);
            ASSERT_GT(e.count, 0);
            EXPECT_GE(e.left, x);
            EXPECT_LE(e.right, x + w);
            for (int horiz : {LEFT_TEXT, CENTER_TEXT, RIGHT_TEXT})
                for (int vert : {TOP_TEXT, CENTER_TEXT, BOTTOM_TEXT}) {
                    int dx = horiz == LEFT_TEXT ? 0 : horiz == CENTER_TEXT ? w / 2 : w;
                    // An odd size has no exact middle, and the two directions round it
                    // differently: a width of 45 puts the middle 22 from the left end, while a
                    // height of 21 puts it 11 below the top, 10 above the baseline.
                    int dy = vert == TOP_TEXT ? 0 : vert == CENTER_TEXT ? h - h / 2 : h;
                    style(font, size, horiz, vert);
                    EXPECT_EQ(drawn([&] { outtextxy(x + dx, y + dy, sample); }), reference)
                        << "justification " << horiz << "," << vert;
                }
        }
}

// At sizes where a unit is a whole number of pixels, a text is its characters
// one after the other, each advanced by the width of those before it.
TEST_F(text, charactersfollowoneanotherbytheiradvances)
{
    const char line[] = "Go, 4 x 7 = 28!";
    for (int font : {DEFAULT_FONT, TRIPLEX_FONT, SANS_SERIF_FONT})
        for (int size : {4, 8}) {
            SCOPED_TRACE(testing::Message() << "font " << font << " size " << size);
            // At size 8 the built-in font would need 15 * 64 = 960 pixels for this line, wider
            // than the screen. Size 2 takes 240.
            style(font, size == 8 && font == DEFAULT_FONT ? 2 : size, LEFT_TEXT, BOTTOM_TEXT);
            std::vector<uint8_t> whole = drawn([&] { outtextxy(5, 300, line); });
            std::vector<uint8_t> pieces = drawn([&] {
                std::string before;
                for (const char *c = line; *c; c++) {
                    // Adds one character at a time to the same screen, placed by the measured
                    // width of everything before it. The first goes at 5, as an empty text
                    // measures 0.
                    outtextxy(5 + textwidth(before.c_str()), 300, std::string(1, *c).c_str());
                    before += *c;
                }
            });
            EXPECT_EQ(pieces, whole);
        }
}

// A text cut by a clipping viewport, here through every character, keeps
// the pixels of the whole text.
TEST_F(text, clippedtextkeepsthewholetextspixels)
{
    for (int font : strokedfonts)
        for (int size : {3, 8}) {
            SCOPED_TRACE(testing::Message() << "font " << font << " size " << size);
            style(font, size, CENTER_TEXT, CENTER_TEXT);
            std::vector<uint8_t> whole = drawn([] { outtextxy(320, 240, sample); });
            setviewport(250, 200, 390, 240, 1);
            // Coordinates count from the viewport's corner, so (70, 40) is again (320, 240) on the
            // screen. The text is centred on the viewport's bottom row, which therefore cuts
            // through the characters.
            std::vector<uint8_t> clipped = drawn([] { outtextxy(70, 40, sample); });
            // Back to the full screen, or the next round's whole text would be clipped as well.
            setviewport(0, 0, getmaxx(), getmaxy(), 1);
            int wrong = 0, kept = 0;
            for (int i = 0; i < VIDWIDTH * VIDHEIGHT; i++) {
                int x = i % VIDWIDTH, y = i / VIDWIDTH;
                bool in = x >= 250 && x <= 390 && y >= 200 && y <= 240;
                // Inside the viewport each pixel must match the whole text; outside it must be 0.
                // Mismatches are counted, so a bad picture gives one failure instead of thousands.
                wrong += clipped[i] != (in ? whole[i] : 0);
                kept += clipped[i] != 0;
            }
            EXPECT_EQ(wrong, 0);
            // Without this, a font that drew nothing at all would pass the comparison.
            EXPECT_GT(kept, 0);
        }
}

TEST_F(text, missingcharactersdrawnothing)
{
    for (int font : strokedfonts) {
        style(font, 8);
        EXPECT_EQ(drawn([] { outtextxy(100, 100, "\xDB"); }), drawn([] {}));
        EXPECT_EQ(drawn([] {
                      outtextxy(100, 100,
                                "A\xDB"
                                "B");
                  }),
                  drawn([] { outtextxy(100, 100, "AB"); }));
    }
    style(DEFAULT_FONT, 2);
    // The built-in font has no picture for these three codes, though it does have the 0xDB that
    // the stroked fonts lack.
    EXPECT_EQ(textwidth("\x01\x80\xFF"), 0);
    EXPECT_EQ(drawn([] {
                  outtextxy(100, 100,
                            "A\x01\x80"
                            "B");
              }),
              drawn([] { outtextxy(100, 100, "AB"); }));
}

TEST_F(text, defaultfontdotsarecharsizesquares)
{
    style(DEFAULT_FONT, 1);
    EXPECT_EQ(textwidth(sample), 8 * 9);
    EXPECT_EQ(textheight(sample), 8);
    std::vector<uint8_t> small = drawn([] { outtextxy(10, 20, sample); });
    // At size 10 the text is 720 pixels wide and runs off the right edge, so only the part on the
    // screen is compared.
    for (int size : {2, 3, 10}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        style(DEFAULT_FONT, size);
        EXPECT_EQ(textwidth(sample), 8 * size * 9);
        EXPECT_EQ(textheight(sample), 8 * size);
        std::vector<uint8_t> big = drawn([] { outtextxy(10, 20, sample); });
        int wrong = 0;
        for (int y = 0; y < VIDHEIGHT; y++)
            for (int x = 0; x < VIDWIDTH; x++) {
                int sx = x - 10, sy = y - 20;
                bool in = sx >= 0 && sy >= 0 && sx < 8 * size * 9 && sy < 8 * size;
                // Dividing by size leads back to the dot this pixel enlarges. At size 3, pixel
                // (25, 27) is 15 across and 7 down from the text's corner, so dot (5, 2), which
                // the small picture has at (15, 22).
                wrong += big[y * VIDWIDTH + x] != (in ? small[(20 + sy / size) * VIDWIDTH + 10 + sx / size] : 0);
            }
        EXPECT_EQ(wrong, 0);
    }
    // The full block fills its whole cell.
    style(DEFAULT_FONT, 3);
    cleardevice();
    outtextxy(30, 40, "\xDB");
    extent e = ink(WHITE);
    EXPECT_EQ(e.count, 24 * 24);
    EXPECT_EQ(e.left, 30);
    EXPECT_EQ(e.top, 40);
}

TEST_F(text, textisdrawninthedrawingcolourandclipped)
{
    for (int font : {DEFAULT_FONT, TRIPLEX_FONT, SANS_SERIF_FONT}) {
        SCOPED_TRACE(testing::Message() << "font " << font);
        style(font, 8, RIGHT_TEXT, BOTTOM_TEXT);
        setcolor(YELLOW);
        setviewport(200, 200, 260, 240, 1);
        cleardevice();
        // The text ends at the viewport's bottom right corner, (260, 240) on the screen, and
        // reaches past its left and top edges, so clipping has something to cut.
        outtextxy(60, 40, "12345");
        extent e = ink(YELLOW);
        EXPECT_GT(e.count, 0);
        // Yellow and black together must make up the whole screen, so a pixel of any other colour
        // breaks the sum.
        EXPECT_EQ(ink(BLACK).count + e.count, VIDWIDTH * VIDHEIGHT) << "only the drawing colour";
        EXPECT_GE(e.left, 200);
        EXPECT_LE(e.right, 260);
        EXPECT_GE(e.top, 200);
        EXPECT_LE(e.bottom, 240);

        // Without clipping, a text wider than the viewport runs on to its left.
        setviewport(200, 200, 260, 240, 0);
        cleardevice();
        outtextxy(60, 40, "12345");
        EXPECT_LT(ink(YELLOW).left, 200);
    }
}

TEST_F(text, hugepositionsstayonthescreen)
{
    // With the origin at (300, 200), adding it to INT_MAX overflows an int, as does taking a
    // text's width from INT_MIN. Wrapped positions could land on the screen, and with clipping off
    // the viewport would not hide them.
    setviewport(300, 200, 639, 479, 0);
    for (int font : {DEFAULT_FONT, TRIPLEX_FONT, SANS_SERIF_FONT})
        for (int horiz : {LEFT_TEXT, CENTER_TEXT, RIGHT_TEXT}) {
            style(font, 10, horiz, CENTER_TEXT);
            cleardevice();
            outtextxy(INT_MAX, INT_MAX, sample);
            outtextxy(INT_MIN, INT_MIN, sample);
            // Only x is extreme here: the row is on the screen, so the text must be kept off by
            // its horizontal position alone.
            outtextxy(INT_MIN, 0, sample);
            EXPECT_EQ(ink(WHITE).count, 0);
        }
}

TEST_F(text, badstylesarerefused)
{
    // The style that every refused call below must leave in force.
    style(TRIPLEX_FONT, 8, CENTER_TEXT, BOTTOM_TEXT);
    int w = textwidth(sample), h = textheight(sample);
    for (int font : {2, 4, 5, -1}) {
        settextstyle(font, HORIZ_DIR, 4);
        EXPECT_EQ(graphresult(), grInvalidFontNum) << "font " << font;
    }
    settextstyle(SANS_SERIF_FONT, 1, 4);
    EXPECT_EQ(graphresult(), grError);
    // Sizes 1 to 10 are accepted elsewhere in these tests; 0 and 11 lie just outside.
    for (int size : {0, 11, -3}) {
        settextstyle(SANS_SERIF_FONT, HORIZ_DIR, size);
        EXPECT_EQ(graphresult(), grError) << "size " << size;
    }
    // A refused call that still stored its size 4 would show here, as the height would drop from
    // 42 to 21.
    EXPECT_EQ(textwidth(sample), w);
    EXPECT_EQ(textheight(sample), h);

    std::vector<uint8_t> before = drawn([] { outtextxy(320, 240, sample); });
    // Each pair joins one bad value with a good one, so a call that kept the good half would move
    // the text: {0, 3} would make it start at the point instead of being centred on it.
    const int refused[][2] = {{3, 0}, {0, 3}, {-1, 0}, {0, -1}};
    for (const int *j : refused) {
        settextjustify(j[0], j[1]);
        EXPECT_EQ(graphresult(), grError) << j[0] << "," << j[1];
    }
    EXPECT_EQ(drawn([] { outtextxy(320, 240, sample); }), before);
}

} // namespace
