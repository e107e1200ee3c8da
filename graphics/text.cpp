// Text: the stroked Hershey fonts, the built-in bitmap font, their metrics
// and placement.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "graphics/bitfont.h"
#include "graphics/graphics.h"
#include "graphics/state.h"

namespace {

fontslot *slotfor(int font)
{
    switch (font) {
    case TRIPLEX_FONT: return &graph.triplex;
    case SANS_SERIF_FONT: return &graph.sans;
    }
    return nullptr;
}

// The stroked font in force, or null for the bitmap font.
const strokefont *stroked(void)
{
    fontslot *slot = slotfor(graph.font);
    return slot ? &slot->font : nullptr;
}

FILE *openfont(const std::string &dir, const char *file)
{
    std::string path = dir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return fopen((path + file).c_str(), "rb");
}

// The font's file from initgraph's folder, else from the system's; 0 or the
// error code.
int loadfont(fontslot &slot)
{
    FILE *f = openfont(graph.path, slot.file);
    if (!f)
        f = openfont(HERSHEY_FONT_DIR, slot.file);
    if (!f)
        return grFontNotFound;
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    int failed = ferror(f);
    fclose(f);
    if (failed)
        return grIOerror;
    return readjhf(bytes.data(), bytes.size(), slot.font) == 0 ? grOk : grInvalidFont;
}

const strokeglyph *glyphof(const strokefont &f, unsigned char c)
{
    size_t i = size_t(c) - JHFFIRSTCODE;
    return c >= JHFFIRSTCODE && i < f.glyphs.size() ? &f.glyphs[i] : nullptr;
}

// Font units to pixels at charsize/4 pixels a unit, to the nearest pixel,
// halves away from zero so that shapes stay symmetric about the baseline.
int64_t scaled(int64_t units)
{
    int64_t q = units * graph.charsize;
    return q >= 0 ? (q + 2) >> 2 : -((2 - q) >> 2);
}

int64_t widthof(const char *s)
{
    const strokefont *f = stroked();
    int64_t units = 0;
    for (; *s; s++) {
        if (f) {
            if (const strokeglyph *g = glyphof(*f, *s))
                units += g->right - g->left;
        } else if (bitglyph(*s)) {
            units += 8;
        }
    }
    return f ? scaled(units) : units * graph.charsize;
}

int64_t heightof(void)
{
    const strokefont *f = stroked();
    return f ? scaled(f->capheight) : 8 * graph.charsize;
}

void strokedtext(const strokefont &f, int64_t left, int64_t baseline, const char *s)
{
    box clip = cliprect();
    int64_t pen = 0;
    for (; *s; s++) {
        const strokeglyph *g = glyphof(f, *s);
        if (!g)
            continue;
        int64_t origin = pen - g->left;
        for (int i = 0; i < g->count; i++) {
            const strokesegment &seg = f.segments[g->first + i];
            drawline(clip, left + scaled(origin + seg.x0), baseline + scaled(seg.y0 - f.baseline),
                     left + scaled(origin + seg.x1), baseline + scaled(seg.y1 - f.baseline),
                     graph.colour);
        }
        pen += g->right - g->left;
    }
}

// Each dot is a charsize square; a run of dots in a row is one box.
void bitmaptext(int64_t left, int64_t top, const char *s)
{
    box clip = cliprect();
    int64_t n = graph.charsize;
    for (; *s; s++) {
        const uint8_t *rows = bitglyph(*s);
        if (!rows)
            continue;
        for (int r = 0; r < 8; r++) {
            for (int c = 0; c < 8;) {
                if (!(rows[r] >> (7 - c) & 1)) {
                    c++;
                    continue;
                }
                int end = c;
                while (end < 8 && rows[r] >> (7 - end) & 1)
                    end++;
                fillbox(clip, left + c * n, top + r * n, left + end * n - 1, top + (r + 1) * n - 1,
                        fillbits[SOLID_FILL], graph.colour);
                c = end;
            }
        }
        left += 8 * n;
    }
}

} // namespace

void settextstyle(int font, int direction, int charsize)
{
    if (!ready())
        return;
    if (direction != HORIZ_DIR || charsize < 1 || charsize > 10) {
        graph.error = grError;
        return;
    }
    if (font != DEFAULT_FONT) {
        fontslot *slot = slotfor(font);
        if (!slot) {
            graph.error = grInvalidFontNum;
            return;
        }
        // Read at most once a session; once read, kept for the run.
        if (!slot->loaded && !slot->failure) {
            int code = loadfont(*slot);
            slot->loaded = code == grOk;
            slot->failure = code;
        }
        if (!slot->loaded) {
            graph.error = slot->failure;
            graph.errfile = slot->file;
            graph.font = DEFAULT_FONT;
            graph.charsize = 1;
            return;
        }
    }
    graph.font = font;
    graph.charsize = charsize;
}

void settextjustify(int horiz, int vert)
{
    if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
        graph.error = grError;
        return;
    }
    graph.horiz = horiz;
    graph.vert = vert;
}

int textwidth(const char *textstring)
{
    return textstring ? int(std::min<int64_t>(widthof(textstring), INT_MAX)) : 0;
}

int textheight(const char *) { return int(heightof()); }

void outtextxy(int x, int y, const char *textstring)
{
    if (!ready() || !textstring)
        return;
    int64_t w = widthof(textstring), h = heightof();
    int64_t left = graph.vpleft + int64_t(x);
    if (graph.horiz == CENTER_TEXT)
        left -= w / 2;
    else if (graph.horiz == RIGHT_TEXT)
        left -= w;
    // The baseline's offset below y.
    int64_t down = graph.vert == TOP_TEXT ? h : graph.vert == CENTER_TEXT ? h / 2 : 0;
    int64_t baseline = graph.vptop + int64_t(y) + down;
    if (const strokefont *f = stroked())
        strokedtext(*f, left, baseline, textstring);
    else
        bitmaptext(left, baseline - h, textstring);
    vidtouch();
}
