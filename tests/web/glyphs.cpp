// Prints the glyphs that numbers are written in on the board, as the graphics
// services draw them (triplex, size 8), one line a character: the character,
// then its pixels as "x,y" from its top-left. The browser tests read numbers
// off the canvas with them.

#include <climits>
#include <cstdio>

#include "graphics/graphics.h"
#include "host/headless/headless.h"

int main()
{
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        fprintf(stderr, "glyphs: no graphics\n");
        return 1;
    }
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    setcolor(WHITE);
    const uint8_t *vram = hlvram();
    for (const char *c = "-0123456789"; *c; c++) {
        cleardevice();
        const char text[2] = {*c, 0};
        outtextxy(100, 200, text);
        int left = INT_MAX, top = INT_MAX;
        for (int y = 0; y < VIDHEIGHT; y++)
            for (int x = 0; x < VIDWIDTH; x++)
                if (vram[y * VIDWIDTH + x] == WHITE) {
                    left = x < left ? x : left;
                    top = y < top ? y : top;
                }
        printf("%c", *c);
        for (int y = 0; y < VIDHEIGHT; y++)
            for (int x = 0; x < VIDWIDTH; x++)
                if (vram[y * VIDWIDTH + x] == WHITE)
                    printf(" %d,%d", x - left, y - top);
        printf("\n");
    }
    closegraph();
    return 0;
}
