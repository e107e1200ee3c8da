// Graphics mode, errors, palette, viewport, lines and bars.

#include "graphics/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "graphics/palette.h"
#include "graphics/state.h"

// Draws into an indexed video memory, one byte a pixel, and keeps the session state that the
// graphics calls share. A successful initgraph lends that memory and the palette to the host, and
// until then drawing calls only record an error. Lines and bars take viewport coordinates, add the
// viewport's origin in 64 bits, clip, write the bytes and then call vidtouch. Errors go into one
// shared slot, where a later one replaces an earlier one until graphresult takes it.
gfxstate gfx;

// Indexed by the fillpatterns values, so the rows must stay in that enum's order. Each byte is one
// row of dots, the leftmost in the top bit.
const uint8_t gfxfillbits[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // EMPTY_FILL
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // SOLID_FILL
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}, // LINE_FILL
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, // LTSLASH_FILL
    {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99}, // SLASH_FILL
    {0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33}, // BKSLASH_FILL
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, // LTBKSLASH_FILL
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}, // HATCH_FILL
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // XHATCH_FILL
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}, // INTERLEAVE_FILL
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}, // WIDE_DOT_FILL
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}, // CLOSE_DOT_FILL
};

int gfxready(void)
{
    // A refused call leaves its reason for graphresult; a call that passes leaves any earlier
    // error in place.
    if (!gfx.open)
        gfx.error = grNoInitGraph;
    return gfx.open;
}

gfxbox gfxclip(void)
{
    if (gfx.settings.vpclip)
        return {gfx.settings.vpleft, gfx.settings.vptop, gfx.settings.vpright, gfx.settings.vpbottom};
    // With viewport clipping off the screen's edges still bound the drawing, so no index falls
    // outside the video memory.
    return {0, 0, VIDWIDTH - 1, VIDHEIGHT - 1};
}

void gfxline(const gfxbox &clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int colour)
{
    uint8_t *vram = gfx.vram, c = uint8_t(colour);
    // The walk yields only indices inside clip, so the store needs no bounds check as long as clip
    // itself lies on the screen.
    gfxwalk(clip, x0, y0, x1, y1, [=](int64_t at) { vram[at] = c; });
}

void gfxfill(const gfxbox &clip, int64_t left, int64_t top, int64_t right, int64_t bottom, const uint8_t *pattern,
             int colour)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = std::max(left, clip.left);
    right = std::min(right, clip.right);
    top = std::max(top, clip.top);
    bottom = std::min(bottom, clip.bottom);
    // A box wholly outside the clip ends up with its edges crossed; testing left <= right here
    // keeps the memset length below from wrapping round.
    for (int64_t y = top; y <= bottom && left <= right; y++) {
        uint8_t *row = gfx.vram + y * VIDWIDTH;
        // Taking y and x modulo 8 from the screen, not from the box, makes neighbouring bars join
        // without a seam.
        uint8_t bits = pattern[y & 7];
        // Rows of a single colour skip the cell table. Clear bits are written as 0, so a fill
        // covers what was there.
        if (bits == 0x00 || bits == 0xFF) {
            memset(row + left, bits ? colour : 0, size_t(right - left + 1));
            continue;
        }
        uint8_t cells[8];
        // For 0x88, bits 7 and 3 are set, so cells 0 and 4 get the colour and every fourth pixel
        // is lit.
        for (int i = 0; i < 8; i++)
            cells[i] = (bits >> (7 - i)) & 1 ? uint8_t(colour) : 0;
        for (int64_t x = left; x <= right; x++)
            row[x] = cells[x & 7];
    }
}

void initgraph(int *graphdriver, int *graphmode, const char *pathtodriver)
{
    // Tested before closegraph, so bad arguments leave a running session open. With DETECT the
    // mode passed in is ignored.
    if (!graphdriver || !graphmode || !(*graphdriver == DETECT || (*graphdriver == VGA && *graphmode == VGAHI))) {
        gfx.error = grError;
        return;
    }
    // The old session must end before its memory and palette are reset. If vidopen then fails,
    // graphics stays closed.
    closegraph();
    memset(gfx.vram, 0, sizeof gfx.vram);
    memcpy(gfx.palette, egapalette, sizeof gfx.palette);
    if (vidopen(gfx.vram, gfx.palette) != 0) {
        gfx.error = grNotDetected;
        return;
    }
    *graphdriver = VGA;
    *graphmode = VGAHI;
    gfx.open = 1;
    gfx.error = grOk;
    gfx.path = pathtodriver ? pathtodriver : "";
    // Colour, viewport and styles set before this call are lost.
    gfx.settings = gfxdefaults;
    // A new session may name another folder: fonts not found are looked for again.
    gfx.triplex.failure = gfx.sans.failure = 0;
}

void closegraph(void)
{
    // A repeated call, or one before initgraph, does not reach vidclose.
    if (gfx.open)
        vidclose();
    gfx.open = 0;
}

int graphresult(void)
{
    int code = gfx.error;
    gfx.error = grOk;
    return code;
}

const char *grapherrormsg(int errorcode)
{
    const char *file = gfx.errfile.c_str();
    switch (errorcode) {
    case grOk:
        return "No error";
    case grNoInitGraph:
        return "Graphics not initialized";
    case grNotDetected:
        return "Graphics hardware not detected";
    case grError:
        return "Graphics error";
    case grIOerror:
        return "Graphics I/O error";
    case grInvalidFontNum:
        return "Invalid font number";
    case grFileNotFound:
        // Formatted messages share one buffer, so the next one overwrites this text.
        snprintf(gfx.message, sizeof gfx.message, "Device driver file not found (%s)", file);
        break;
    case grFontNotFound:
        snprintf(gfx.message, sizeof gfx.message, "Font file not found (%s)", file);
        break;
    case grInvalidFont:
        snprintf(gfx.message, sizeof gfx.message, "Invalid font file (%s)", file);
        break;
    default:
        snprintf(gfx.message, sizeof gfx.message, "Unknown graphics error (%d)", errorcode);
        break;
    }
    return gfx.message;
}

int getmaxx(void) { return VIDWIDTH - 1; }
int getmaxy(void) { return VIDHEIGHT - 1; }

void setbkcolor(int color)
{
    if (!gfxready())
        return;
    // The low four bits pick the colour: 17 gives 1 and -1 gives 15.
    gfx.palette[0] = egapalette[color & 15];
    vidtouch();
}

void setcolor(int color) { gfx.settings.colour = color & 15; }

void line(int x1, int y1, int x2, int y2)
{
    if (!gfxready())
        return;
    int64_t ox = gfx.settings.vpleft, oy = gfx.settings.vptop;
    gfxline(gfxclip(), ox + x1, oy + y1, ox + x2, oy + y2, gfx.settings.colour);
    vidtouch();
}

void rectangle(int left, int top, int right, int bottom)
{
    if (!gfxready())
        return;
    gfxbox c = gfxclip();
    int64_t l = gfx.settings.vpleft + int64_t(left), r = gfx.settings.vpleft + int64_t(right);
    int64_t t = gfx.settings.vptop + int64_t(top), b = gfx.settings.vptop + int64_t(bottom);
    // Each side starts where the last ended, so corners are plotted twice, in the same colour.
    gfxline(c, l, t, r, t, gfx.settings.colour);
    gfxline(c, r, t, r, b, gfx.settings.colour);
    gfxline(c, r, b, l, b, gfx.settings.colour);
    gfxline(c, l, b, l, t, gfx.settings.colour);
    vidtouch();
}

void setfillstyle(int pattern, int color)
{
    // This check keeps the index into gfxfillbits within its rows; a refused call changes neither
    // pattern nor colour.
    if (pattern < EMPTY_FILL || pattern > CLOSE_DOT_FILL) {
        gfx.error = grError;
        return;
    }
    gfx.settings.fillpattern = pattern;
    gfx.settings.fillcolour = color & 15;
}

void bar(int left, int top, int right, int bottom)
{
    if (!gfxready())
        return;
    int64_t ox = gfx.settings.vpleft, oy = gfx.settings.vptop;
    gfxfill(gfxclip(), ox + left, oy + top, ox + right, oy + bottom, gfxfillbits[gfx.settings.fillpattern],
            gfx.settings.fillcolour);
    vidtouch();
}

void setviewport(int left, int top, int right, int bottom, int clip)
{
    if (!gfxready())
        return;
    // gfxclip hands these edges on unchecked, so this test is what keeps clipped drawing inside
    // the video memory.
    if (left < 0 || top < 0 || right > getmaxx() || bottom > getmaxy() || left > right || top > bottom) {
        gfx.error = grError;
        return;
    }
    gfx.settings.vpleft = left;
    gfx.settings.vptop = top;
    gfx.settings.vpright = right;
    gfx.settings.vpbottom = bottom;
    gfx.settings.vpclip = clip != 0;
}

void clearviewport(void)
{
    if (!gfxready())
        return;
    // The viewport's own box is used instead of gfxclip, so the clear stays inside it even with
    // clipping off.
    gfxbox v = {gfx.settings.vpleft, gfx.settings.vptop, gfx.settings.vpright, gfx.settings.vpbottom};
    gfxfill(v, v.left, v.top, v.right, v.bottom, gfxfillbits[EMPTY_FILL], 0);
    vidtouch();
}

void cleardevice(void)
{
    if (!gfxready())
        return;
    memset(gfx.vram, 0, sizeof gfx.vram);
    vidtouch();
}
