// A page of both stroked fonts at sizes 1, 4 and 8, the built-in font and
// the twelve fill patterns, pixel for pixel against fonts.png beside this
// file. TOLVENIX_UPDATE_PICTURES=1 writes the picture anew instead.

#include <cstdlib>
#include <string>

#include "tests/graphics/testscreen.h"
#include "tests/support/pngfile.h"

namespace {

// Writes s in the style given with its top-left corner at (x, y); returns
// the y below it.
int write(int x, int y, int font, int size, const char *s)
{
    settextstyle(font, HORIZ_DIR, size);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    outtextxy(x, y, s);
    // Room for the descenders under the baseline.
    return y + textheight(s) * 3 / 2 + 2;
}

void drawpage(void)
{
    setcolor(WHITE);
    int y = 2;
    y = write(4, y, DEFAULT_FONT, 1, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO");
    y = write(4, y, DEFAULT_FONT, 1, "PQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~ \xDB");
    y = write(4, y, DEFAULT_FONT, 2, "Default font at size 2: Tolvenix! \xDB");

    const struct {
        int font;
        const char *name;
        const char *big;
    } stroked[] = {
        {TRIPLEX_FONT, "Triplex", "Tolvenix! 90000"},
        {SANS_SERIF_FONT, "Sans serif", "Tolvenix! +-x/="},
    };
    for (const auto &f : stroked) {
        setcolor(LIGHTGRAY);
        y = write(4, y + 2, DEFAULT_FONT, 1, f.name);
        setcolor(WHITE);
        y = write(4, y, f.font, 1, "Size 1: The quick brown fox jumps over the lazy dog. 0123456789");
        y = write(4, y, f.font, 4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        y = write(4, y, f.font, 4, "abcdefghijklmnopqrstuvwxyz");
        y = write(4, y, f.font, 8, f.big);
    }

    for (int p = EMPTY_FILL; p <= CLOSE_DOT_FILL; p++) {
        int left = 4 + p * 53;
        setfillstyle(p, p == EMPTY_FILL ? WHITE : p);
        bar(left, y, left + 47, y + 39);
        setcolor(WHITE);
        rectangle(left, y, left + 47, y + 39);
    }
}

TEST(picture, fontsandpatterns)
{
    hlsetdisplay(1);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    drawpage();
    ASSERT_EQ(graphresult(), grOk);

    std::string path = std::string(PICTURE_DIR) + "/fonts.png";
    if (getenv("TOLVENIX_UPDATE_PICTURES")) {
        ASSERT_EQ(writepng(path.c_str(), screenpixels(hlvram(), hlpalette())), 0);
        closegraph();
        return;
    }
    // Through the PNG writer and back, as the picture was made.
    std::string made = testing::TempDir() + "fonts.png";
    ASSERT_EQ(writepng(made.c_str(), screenpixels(hlvram(), hlpalette())), 0);
    closegraph();
    std::vector<uint32_t> want, got;
    int w = 0, h = 0, gw = 0, gh = 0;
    ASSERT_EQ(readpng(path.c_str(), want, w, h), 0) << path;
    ASSERT_EQ(readpng(made.c_str(), got, gw, gh), 0);
    ASSERT_EQ(w, VIDWIDTH);
    ASSERT_EQ(h, VIDHEIGHT);
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    int wrong = 0;
    for (size_t i = 0; i < want.size(); i++)
        wrong += want[i] != got[i];
    EXPECT_EQ(wrong, 0) << "pixels that differ from fonts.png";
}

} // namespace
