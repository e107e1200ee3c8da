// Graphics mode, error codes, the palette, the viewport and clearing.

#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "tests/graphics/testscreen.h"

namespace {

// The colours written out again, apart from the library's, to check its
// palette against.
const uint32_t ega[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Leaves the result unread, since one caller expects failure; each caller asks graphresult itself.
void entergraphics(void)
{
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
}

TEST(mode, nodisplayisgraphicshardwarenotdetected)
{
    hlsetdisplay(0);
    entergraphics();
    // Put back before the first check, so the display is there again for the second half and for
    // later tests.
    hlsetdisplay(1);
    // Kept in a variable because reading the code clears it; a second call would give grOk.
    int code = graphresult();
    EXPECT_EQ(code, grNotDetected);
    EXPECT_STREQ(grapherrormsg(code), "Graphics hardware not detected");
    EXPECT_EQ(hlvram(), nullptr);
    line(0, 0, 10, 10);
    EXPECT_EQ(graphresult(), grNoInitGraph);

    entergraphics();
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_NE(hlvram(), nullptr);
    closegraph();
}

// Whatever the last session left, initgraph starts from the same state.
TEST(mode, initgraphstartsafresheachtime)
{
    hlsetdisplay(1);
    entergraphics();
    ASSERT_EQ(graphresult(), grOk);
    // From here to the viewport call, each setting is moved off its default, so that one carried
    // over into the next session would show in the checks below.
    setbkcolor(RED);
    setcolor(GREEN);
    setfillstyle(HATCH_FILL, BLUE);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    bar(0, 0, 639, 479);
    setviewport(100, 100, 200, 200, 0);
    closegraph();
    EXPECT_EQ(hlvram(), nullptr);
    EXPECT_EQ(hlpalette(), nullptr);

    // Called directly, not through the helper, because the driver and mode that initgraph writes
    // back are checked.
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    // Entry 0 was red in the last session, so this also shows that the background is black again.
    EXPECT_EQ(memcmp(hlpalette(), ega, sizeof ega), 0);
    EXPECT_EQ(ink(BLACK).count, VIDWIDTH * VIDHEIGHT);

    // The whole screen with clipping on, white lines, solid white bars.
    line(-5, 0, 0, 0);
    EXPECT_EQ(pixel(0, 0), WHITE);
    // Clipping leaves columns 638 to 639 and rows 478 to 479, 4 pixels; with the one at (0, 0)
    // that makes 5. A hatched fill or another colour left over would change the count.
    bar(638, 478, 700, 500);
    EXPECT_EQ(ink(WHITE).count, 5);
    // The default font at size 1, placed by its left end and top.
    EXPECT_EQ(textwidth("ab"), 16);
    EXPECT_EQ(textheight("ab"), 8);
    cleardevice();
    // The character is a solid 8 by 8 block, so its 64 pixels give both size and position. The
    // centred justification set earlier would have moved it up and left.
    outtextxy(100, 50, "\xDB");
    extent e = ink(WHITE);
    EXPECT_EQ(e.left, 100);
    EXPECT_EQ(e.top, 50);
    EXPECT_EQ(e.count, 64);
    closegraph();
}

TEST(mode, otherdriversarerefused)
{
    hlsetdisplay(1);
    int driver = 3, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(hlvram(), nullptr);
    // Naming VGA outright must work as DETECT does, and the refused call before it must not stand
    // in the way.
    driver = VGA;
    mode = VGAHI;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    closegraph();
}

TEST(errors, graphresultclearsthecode)
{
    line(0, 0, 1, 1); // not in graphics mode
    EXPECT_EQ(graphresult(), grNoInitGraph);
    EXPECT_EQ(graphresult(), grOk);
}

TEST(errors, everycodehasitsowntext)
{
    // The set drops equal texts, so its size matches the number of codes only if no two share a
    // message.
    const int codes[] = {grOk,    grNoInitGraph, grNotDetected, grFileNotFound,  grFontNotFound,
                         grError, grIOerror,     grInvalidFont, grInvalidFontNum};
    std::set<std::string> texts;
    for (int code : codes) {
        std::string text = grapherrormsg(code);
        EXPECT_FALSE(text.empty());
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(codes));
    EXPECT_STREQ(grapherrormsg(grOk), "No error");
    EXPECT_STREQ(grapherrormsg(grInvalidFontNum), "Invalid font number");
    // A code without a text of its own must show its number, and must not borrow the message of a
    // known one.
    std::string unknown = grapherrormsg(-42);
    EXPECT_NE(unknown.find("-42"), std::string::npos) << unknown;
    EXPECT_EQ(texts.count(unknown), 0u);
}

// The fixture's name becomes the suite's name in the test output, so the typedef gives the shared
// fixture a name for this group.
typedef graphicstest palette;

// The background colour is a palette change: no pixel is rewritten, and what
// the host shows changes with it.
TEST_F(palette, setbkcolorredefinescolourzeroonly)
{
    setcolor(YELLOW);
    line(0, 0, 639, 479);
    setfillstyle(HATCH_FILL, MAGENTA);
    bar(10, 300, 200, 400);
    std::vector<uint8_t> before = screen();
    // The pointer is taken once and read after each change: the palette must be altered in place,
    // not moved elsewhere.
    const uint32_t *shown = hlpalette();
    setbkcolor(DARKGRAY);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(shown[0], 0x555555u);
    // Skips entry 0 on both sides and compares the other 15.
    EXPECT_EQ(memcmp(shown + 1, ega + 1, sizeof ega - sizeof ega[0]), 0);
    // 16 + 1 is 17, past the 16 colours; it is expected to count as 17 - 16 = 1, blue.
    setbkcolor(16 + BLUE);
    EXPECT_EQ(shown[0], 0x0000AAu);
    setbkcolor(BLACK);
    EXPECT_EQ(shown[0], 0x000000u);
    EXPECT_EQ(screen(), before);
}

typedef graphicstest viewport;

// Where line(0, 0, 0, 0) lands shows the viewport's origin.
void checkorigin(int x, int y)
{
    // Clearing first leaves the one pixel alone on the screen, so its extent is the origin.
    // Callers are left with a cleared screen and white as the drawing colour.
    cleardevice();
    setcolor(WHITE);
    line(0, 0, 0, 0);
    extent e = ink(WHITE);
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.left, x);
    EXPECT_EQ(e.top, y);
}

TEST_F(viewport, invertedoroffscreenviewportsarerefused)
{
    struct corners {
        int left, top, right, bottom;
    };
    // Two with sides swapped, four that overstep one edge by a single pixel, and two wholly off
    // the screen.
    const corners refused[] = {
        {200, 60, 100, 300}, {50, 300, 100, 200}, {-1, 60, 100, 300},   {50, -1, 100, 300},
        {50, 60, 640, 300},  {50, 60, 100, 480},  {700, 500, 800, 600}, {-100, -100, -50, -50},
    };
    setviewport(50, 60, 100, 300, 1);
    ASSERT_EQ(graphresult(), grOk);
    for (corners c : refused) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " to " << c.right << "," << c.bottom);
        // Asks for clipping off, unlike the viewport in force. Had the refused call taken even
        // that flag, the line below would run on to column 639.
        setviewport(c.left, c.top, c.right, c.bottom, 0);
        EXPECT_EQ(graphresult(), grError);
        checkorigin(50, 60);
        // and its clipping stays: nothing right of x = 100
        line(-100, 10, 1000, 10);
        EXPECT_EQ(ink(WHITE).right, 100);
    }
    // One pixel in the far corner: equal sides are allowed, and 639 and 479 are still inside.
    setviewport(639, 479, 639, 479, 1);
    EXPECT_EQ(graphresult(), grOk);
    checkorigin(639, 479);
}

TEST_F(viewport, clearviewportclearsonlytheviewport)
{
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 639, 479);
    setviewport(100, 200, 299, 249, 0);
    clearviewport();
    // The screen was filled white, so black pixels are just the cleared ones: columns 100 to 299
    // by rows 200 to 249, 200 * 50.
    extent e = ink(BLACK);
    EXPECT_EQ(e.count, 200 * 50);
    EXPECT_EQ(e.left, 100);
    EXPECT_EQ(e.top, 200);
    EXPECT_EQ(e.right, 299);
    EXPECT_EQ(e.bottom, 249);
}

TEST_F(viewport, cleardeviceclearsthescreenandkeepstheviewport)
{
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 639, 479);
    setviewport(100, 200, 299, 249, 1);
    cleardevice();
    // The clear must reach past the small clipping viewport, while the origin check then finds
    // that viewport still in force.
    EXPECT_EQ(ink(BLACK).count, VIDWIDTH * VIDHEIGHT);
    checkorigin(100, 200);
}

} // namespace
