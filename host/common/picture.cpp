/*
 * Turns indexed video memory into ARGB pixels and lays the pointer's arrow over them. An update
 * compares the caller's video memory and palette with the copies kept from the last one, converts
 * the band of rows spanning the differences into plain, then copies plain to shown and draws the
 * arrow there. As plain never holds the arrow, that copy also wipes an old one. picturestart sizes
 * the buffers, so it must come first.
 */
#include "host/common/picture.h"

#include <algorithm>
#include <cstring>

#include "host/host.h"

namespace {

const char *const arrow[16] = {
    "X               ", "XX              ", "X.X             ", "X..X            ",
    "X...X           ", "X....X          ", "X.....X         ", "X......X        ",
    "X.......X       ", "X........X      ", "X.....XXXXX     ", "X..X..X         ",
    "X.X X..X        ", "XX  X..X        ", "     X..X       ", "     XXXX       ",
};
enum { ARROWSIZE = 16 };

const uint32_t opaque = 0xFF000000u;

void include(rowband &b, int top, int bottom)
{
    // An empty band has top at VIDHEIGHT and bottom at 0, so the first rows included set both
    // ends.
    b.top = std::min(b.top, top);
    b.bottom = std::max(b.bottom, std::min(bottom, int(VIDHEIGHT)));
}

void includepointer(rowband &b, pointerstate p)
{
    if (p.shown)
        include(b, p.y, p.y + ARROWSIZE);
}

} // namespace

void convertpixels(const uint8_t *vram, const uint32_t *palette, uint32_t *argb, int count)
{
    uint32_t lookup[16];
    for (int i = 0; i < 16; i++)
        lookup[i] = opaque | palette[i];
    for (int i = 0; i < count; i++)
        argb[i] = lookup[vram[i] & 15];
}

void drawpointer(uint32_t *argb, int stride, int x, int y)
{
    for (int row = 0; row < ARROWSIZE && y + row < VIDHEIGHT; row++) {
        for (int col = 0; col < ARROWSIZE && x + col < VIDWIDTH; col++) {
            char c = arrow[row][col];
            if (c == ' ')
                continue;
            argb[(y + row) * stride + x + col] = opaque | (c == '.' ? 0xFFFFFFu : 0);
        }
    }
}

void picturestart(picture *p)
{
    p->vram.assign(VIDWIDTH * VIDHEIGHT, 0);
    p->plain.assign(VIDWIDTH * VIDHEIGHT, opaque);
    p->shown = p->plain;
    p->pointer = {0, 0, 0};
    p->whole = 1;
}

rowband pictureupdate(picture *p, const uint8_t *vram, const uint32_t *palette, pointerstate pointer)
{
    rowband b = {VIDHEIGHT, 0};
    // whole is tested first because picturestart leaves the stored palette unset.
    if (p->whole || memcmp(palette, p->palette, sizeof p->palette)) {
        memcpy(p->palette, palette, sizeof p->palette);
        include(b, 0, VIDHEIGHT);
        p->whole = 0;
    } else {
        for (int y = 0; y < VIDHEIGHT; y++)
            if (memcmp(&vram[y * VIDWIDTH], &p->vram[y * VIDWIDTH], VIDWIDTH))
                include(b, y, y + 1);
    }
    if (b.top < b.bottom) {
        int from = b.top * VIDWIDTH, count = (b.bottom - b.top) * VIDWIDTH;
        memcpy(&p->vram[from], &vram[from], count);
        convertpixels(&vram[from], palette, &p->plain[from], count);
    }
    int moved = pointer.shown != p->pointer.shown || pointer.x != p->pointer.x || pointer.y != p->pointer.y;
    if (moved) {
        // The old place is wiped and the new one drawn: an arrow moved from y 100 to 110 alone
        // gives top 100, bottom 126.
        includepointer(b, p->pointer);
        includepointer(b, pointer);
    }
    if (b.top < b.bottom) {
        int from = b.top * VIDWIDTH, count = (b.bottom - b.top) * VIDWIDTH;
        memcpy(&p->shown[from], &p->plain[from], count * sizeof(uint32_t));
        // The band may hold only part of an arrow that stayed put; its other rows already show the
        // same pixels.
        if (pointer.shown)
            drawpointer(p->shown.data(), VIDWIDTH, pointer.x, pointer.y);
    }
    p->pointer = pointer;
    return b;
}
