#include "game/playscreen.h"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>

#include "graphics/graphics.h"

namespace {

// What the screen shows now, so that each pass draws only what changed.
// A measure still 0 has not been taken yet.
struct displaycache {
    operand lastfirst, lastsecond;
    int lastop;
    int mx, my;
    int boxw, boxh;
};
displaycache cache;

struct oplabel {
    const char *text;
    int row; // label centre at row eighths of the screen height
};
const oplabel labels[] = {{"+", 1}, {"-", 3}, {"x", 5}, {"/", 7}};

// The result as shown. Results are 32-bit values: a sum or difference wraps
// as the operands do, a product of two 16-bit operands always fits, and the
// quotient is formed in 32 bits so that -32768 / -1 shows its exact 32768.
void resulttext(char *text, int size, operand first, operand second, int op)
{
    int32_t result = 0;
    switch (op) {
    case OPADD:
        result = operand(first + second);
        break;
    case OPSUB:
        result = operand(first - second);
        break;
    case OPMUL:
        result = int32_t(first) * int32_t(second);
        break;
    case OPDIV:
        if (second == 0) {
            snprintf(text, size, "Err!");
            return;
        }
        result = int32_t(first) / int32_t(second);
        break;
    }
    snprintf(text, size, "%" PRId32, result);
}

// Redraws one operand box; the triplex right-bottom style is in force.
void drawoperand(int top, operand value)
{
    char text[8];
    snprintf(text, sizeof text, "%d", value);
    setcolor(YELLOW);
    setviewport(cache.mx / 2, top, cache.mx / 2 + cache.boxw, top + cache.boxh, 1);
    clearviewport();
    outtextxy(cache.boxw, cache.boxh, text);
}

} // namespace

void drawboard(int full)
{
    int mx = getmaxx();
    int my = getmaxy();
    setcolor(WHITE);
    setviewport(0, 0, mx, my, 0);
    if (full) {
        setfillstyle(HATCH_FILL, MAGENTA);
        settextjustify(LEFT_TEXT, BOTTOM_TEXT);
        bar(mx / 4, 0, mx / 4 + 10, my);
        for (int k : {my / 4, my / 2, (3 * my) / 4})
            bar(0, k, mx / 4, k + 10);
        // In the font the title left in force.
        outtextxy(mx / 2, (2 * my) / 3, "======");
    }
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 8);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    for (const oplabel &l : labels)
        outtextxy(mx / 8, (l.row * my) / 8, l.text);
}

void showvalues(operand first, operand second, int op)
{
    if (!cache.mx)
        cache.mx = getmaxx();
    if (!cache.my)
        cache.my = getmaxy();
    if (!cache.boxw)
        cache.boxw = textwidth("======");
    if (!cache.boxh)
        cache.boxh = textheight("\xDB");

    if (first != cache.lastfirst) {
        drawoperand(cache.my / 8, first);
        cache.lastfirst = first;
    } else if (second != cache.lastsecond) {
        drawoperand((3 * cache.my) / 8, second);
        cache.lastsecond = second;
    }
    if (op == cache.lastop)
        return;

    drawboard(0);
    setcolor(YELLOW);
    char text[16];
    resulttext(text, sizeof text, first, second, op);
    const oplabel &l = labels[op - 1];
    outtextxy(cache.mx / 8, (l.row * cache.my) / 8, l.text);

    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    int w = textwidth("##########");
    int h = textheight("W");
    int bottom = (7 * cache.my) / 8;
    setviewport(cache.mx - w, bottom - h, cache.mx, bottom, 0);
    clearviewport();
    outtextxy(w, h, text);
    cache.lastop = op;
}
