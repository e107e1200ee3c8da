/*
 * Reads a recorded frame back as labels and box texts, working on colour indices rather than
 * colours. Label cells are searched for yellow pixels. A box's text is checked by drawing the
 * wanted text afresh with the graphics services and comparing the two inside the box. The boxes
 * are measured in the same font, so finding or checking one opens and closes graphics in the
 * calling process.
 */
#include "tests/game/screen.h"

#include <vector>

#include "graphics/graphics.h"
#include "graphics/palette.h"

namespace {

const int mx = VIDWIDTH - 1, my = VIDHEIGHT - 1;

// The reference drawing of a box's text, made with the graphics services on
// this process's own headless screen.
std::vector<uint8_t> reference(rect box, const std::string &text)
{
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    setcolor(YELLOW);
    // Text coordinates count from the viewport's corner, so the box's lower right is given as its
    // width and height.
    setviewport(box.left, box.top, box.right, box.bottom, 1);
    outtextxy(box.right - box.left, box.bottom - box.top, text.c_str());
    std::vector<uint8_t> vram(hlvram(), hlvram() + VIDWIDTH * VIDHEIGHT);
    closegraph();
    return vram;
}

int boxmeasure(const char *text, int height)
{
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    int m = height ? textheight(text) : textwidth(text);
    closegraph();
    return m;
}

} // namespace

rect labelcell(int op)
{
    // Between the dividers, which are 11 rows high.
    static const rect cells[] = {
        {0, 0, mx / 4 - 1, my / 4 - 1},
        {0, my / 4 + 11, mx / 4 - 1, my / 2 - 1},
        {0, my / 2 + 11, mx / 4 - 1, (3 * my) / 4 - 1},
        {0, (3 * my) / 4 + 11, mx / 4 - 1, my},
    };
    // op runs from 1 to 4. With my = 479, cell 2 covers rows 119 + 11 = 130 to 239 - 1 = 238.
    return cells[op - 1];
}

rect firstbox(void)
{
    int w = boxmeasure("======", 0), h = boxmeasure("\xDB", 1);
    return {mx / 2, my / 8, mx / 2 + w, my / 8 + h};
}

rect secondbox(void)
{
    rect r = firstbox();
    int h = r.bottom - r.top;
    // Only the top moves, from row 59 to row 179; the height is carried over.
    r.top = (3 * my) / 8;
    r.bottom = r.top + h;
    return r;
}

rect resultbox(void)
{
    int w = boxmeasure("##########", 0), h = boxmeasure("W", 1);
    return {mx - w, (7 * my) / 8 - h, mx, (7 * my) / 8};
}

int countindex(const hlframe &f, rect r, int index)
{
    int n = 0;
    for (int y = r.top; y <= r.bottom; y++)
        for (int x = r.left; x <= r.right; x++)
            n += f.vram[y * VIDWIDTH + x] == index;
    return n;
}

uint32_t shown(const hlframe &f, int x, int y) { return f.palette[f.vram[y * VIDWIDTH + x]]; }

int yellowlabel(const hlframe &f)
{
    int found = 0;
    for (int op = 1; op <= 4; op++) {
        if (countindex(f, labelcell(op), YELLOW) > 0) {
            if (found)
                return 0;
            found = op;
        }
    }
    return found;
}

bool boxshows(const hlframe &f, rect box, const std::string &text)
{
    // Indices are compared, so a changed background palette makes no difference. For an empty text
    // the reference is a box with nothing written in it.
    std::vector<uint8_t> want = reference(box, text);
    for (int y = box.top; y <= box.bottom; y++)
        for (int x = box.left; x <= box.right; x++)
            if (f.vram[y * VIDWIDTH + x] != want[y * VIDWIDTH + x])
                return false;
    return true;
}

uint32_t egacolour(int c) { return egapalette[c]; }
