// Graphics mode, errors, palette, viewport, lines and bars.

#include "graphics/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "graphics/state.h"

graphstate graph;

const uint8_t fillbits[12][8] = {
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

namespace {

const uint32_t egacolours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

} // namespace

int ready(void)
{
    if (!graph.open)
        graph.error = grNoInitGraph;
    return graph.open;
}

box cliprect(void)
{
    if (graph.vpclip)
        return {graph.vpleft, graph.vptop, graph.vpright, graph.vpbottom};
    return {0, 0, VIDWIDTH - 1, VIDHEIGHT - 1};
}

void drawline(const box &clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int colour)
{
    uint8_t *vram = graph.vram, c = uint8_t(colour);
    walkline(clip, x0, y0, x1, y1, [=](int64_t at) { vram[at] = c; });
}

void fillbox(const box &clip, int64_t left, int64_t top, int64_t right, int64_t bottom,
             const uint8_t *pattern, int colour)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = std::max(left, clip.left);
    right = std::min(right, clip.right);
    top = std::max(top, clip.top);
    bottom = std::min(bottom, clip.bottom);
    for (int64_t y = top; y <= bottom && left <= right; y++) {
        uint8_t *row = graph.vram + y * VIDWIDTH;
        uint8_t bits = pattern[y & 7];
        if (bits == 0x00 || bits == 0xFF) {
            memset(row + left, bits ? colour : 0, size_t(right - left + 1));
            continue;
        }
        uint8_t cells[8];
        for (int i = 0; i < 8; i++)
            cells[i] = (bits >> (7 - i)) & 1 ? uint8_t(colour) : 0;
        for (int64_t x = left; x <= right; x++)
            row[x] = cells[x & 7];
    }
}

void initgraph(int *graphdriver, int *graphmode, const char *pathtodriver)
{
    if (!graphdriver || !graphmode ||
        !(*graphdriver == DETECT || (*graphdriver == VGA && *graphmode == VGAHI))) {
        graph.error = grError;
        return;
    }
    closegraph();
    memset(graph.vram, 0, sizeof graph.vram);
    memcpy(graph.palette, egacolours, sizeof graph.palette);
    if (vidopen(graph.vram, graph.palette) != 0) {
        graph.error = grNotDetected;
        return;
    }
    *graphdriver = VGA;
    *graphmode = VGAHI;
    graph.open = 1;
    graph.error = grOk;
    graph.path = pathtodriver ? pathtodriver : "";
    graph.colour = WHITE;
    graph.fillpattern = SOLID_FILL;
    graph.fillcolour = WHITE;
    graph.vpleft = graph.vptop = 0;
    graph.vpright = VIDWIDTH - 1;
    graph.vpbottom = VIDHEIGHT - 1;
    graph.vpclip = 1;
    graph.font = DEFAULT_FONT;
    graph.charsize = 1;
    graph.horiz = LEFT_TEXT;
    graph.vert = TOP_TEXT;
    // A new session may name another folder: fonts not found are looked for again.
    graph.triplex.failure = graph.sans.failure = 0;
}

void closegraph(void)
{
    if (graph.open)
        vidclose();
    graph.open = 0;
}

int graphresult(void)
{
    int code = graph.error;
    graph.error = grOk;
    return code;
}

const char *grapherrormsg(int errorcode)
{
    const char *file = graph.errfile.c_str();
    switch (errorcode) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not initialized";
    case grNotDetected: return "Graphics hardware not detected";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics I/O error";
    case grInvalidFontNum: return "Invalid font number";
    case grFileNotFound:
        snprintf(graph.message, sizeof graph.message, "Device driver file not found (%s)", file);
        break;
    case grFontNotFound:
        snprintf(graph.message, sizeof graph.message, "Font file not found (%s)", file);
        break;
    case grInvalidFont:
        snprintf(graph.message, sizeof graph.message, "Invalid font file (%s)", file);
        break;
    default:
        snprintf(graph.message, sizeof graph.message, "Unknown graphics error (%d)", errorcode);
        break;
    }
    return graph.message;
}

int getmaxx(void) { return VIDWIDTH - 1; }
int getmaxy(void) { return VIDHEIGHT - 1; }

void setbkcolor(int color)
{
    if (!ready())
        return;
    graph.palette[0] = egacolours[color & 15];
    vidtouch();
}

void setcolor(int color) { graph.colour = color & 15; }

void line(int x1, int y1, int x2, int y2)
{
    if (!ready())
        return;
    int64_t ox = graph.vpleft, oy = graph.vptop;
    drawline(cliprect(), ox + x1, oy + y1, ox + x2, oy + y2, graph.colour);
    vidtouch();
}

void rectangle(int left, int top, int right, int bottom)
{
    if (!ready())
        return;
    box c = cliprect();
    int64_t l = graph.vpleft + int64_t(left), r = graph.vpleft + int64_t(right);
    int64_t t = graph.vptop + int64_t(top), b = graph.vptop + int64_t(bottom);
    drawline(c, l, t, r, t, graph.colour);
    drawline(c, r, t, r, b, graph.colour);
    drawline(c, r, b, l, b, graph.colour);
    drawline(c, l, b, l, t, graph.colour);
    vidtouch();
}

void setfillstyle(int pattern, int color)
{
    if (pattern < EMPTY_FILL || pattern > CLOSE_DOT_FILL) {
        graph.error = grError;
        return;
    }
    graph.fillpattern = pattern;
    graph.fillcolour = color & 15;
}

void bar(int left, int top, int right, int bottom)
{
    if (!ready())
        return;
    int64_t ox = graph.vpleft, oy = graph.vptop;
    fillbox(cliprect(), ox + left, oy + top, ox + right, oy + bottom,
            fillbits[graph.fillpattern], graph.fillcolour);
    vidtouch();
}

void setviewport(int left, int top, int right, int bottom, int clip)
{
    if (!ready())
        return;
    if (left < 0 || top < 0 || right > getmaxx() || bottom > getmaxy() || left > right || top > bottom) {
        graph.error = grError;
        return;
    }
    graph.vpleft = left;
    graph.vptop = top;
    graph.vpright = right;
    graph.vpbottom = bottom;
    graph.vpclip = clip != 0;
}

void clearviewport(void)
{
    if (!ready())
        return;
    box v = {graph.vpleft, graph.vptop, graph.vpright, graph.vpbottom};
    fillbox(v, v.left, v.top, v.right, v.bottom, fillbits[EMPTY_FILL], 0);
    vidtouch();
}

void cleardevice(void)
{
    if (!ready())
        return;
    memset(graph.vram, 0, sizeof graph.vram);
    vidtouch();
}
