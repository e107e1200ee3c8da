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

// Quarter pixels to the nearest pixel, halves going right.
int64_t pixelsx(int64_t q) { return (q + 2) >> 2; }

// The same about the baseline, halves going away from it, so that capitals
// reach exactly textheight above it.
int64_t pixelsy(int64_t q) { return q >= 0 ? (q + 2) >> 2 : -((2 - q) >> 2); }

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
    return f ? pixelsx(units * graph.charsize) : units * graph.charsize;
}

int64_t heightof(void)
{
    const strokefont *f = stroked();
    return f ? pixelsy(int64_t(f->capheight) * graph.charsize) : 8 * graph.charsize;
}

// Where a glyph's stroke ends fall, from its origin on the baseline: at size
// n a font unit is n quarter pixels, and the origin lies phase quarter pixels
// right of a pixel.
int64_t strokex(int phase, int x) { return pixelsx(phase + int64_t(x) * graph.charsize); }
int64_t strokey(const strokefont &f, int y) { return pixelsy(int64_t(y - f.baseline) * graph.charsize); }

enum { PICTUREMAX = 4096 }; // pixels; bounds what a hostile font can make us keep

// The pictures of a font's glyphs at the current size and a phase, made at
// the first text that needs them with the same walk as the lines, so that a
// picture is pixel for pixel its strokes.
const fontpictures &picturesof(fontslot &slot, int phase)
{
    fontpictures &pics = slot.pictures[graph.charsize - 1][phase];
    if (!pics.glyphs.empty())
        return pics;
    const strokefont &f = slot.font;
    const box anywhere = {-(int64_t(1) << 40), -(int64_t(1) << 40), int64_t(1) << 40, int64_t(1) << 40};
    for (const strokeglyph &g : f.glyphs) {
        glyphpicture p = {INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, int(pics.offsets.size()), 0};
        for (int i = 0; i < g.count; i++) {
            const strokesegment &seg = f.segments[g.first + i];
            int64_t x0 = strokex(phase, seg.x0), y0 = strokey(f, seg.y0);
            int64_t x1 = strokex(phase, seg.x1), y1 = strokey(f, seg.y1);
            p.left = int(std::min({int64_t(p.left), x0, x1}));
            p.right = int(std::max({int64_t(p.right), x0, x1}));
            p.top = int(std::min({int64_t(p.top), y0, y1}));
            p.bottom = int(std::max({int64_t(p.bottom), y0, y1}));
            walkline(anywhere, x0, y0, x1, y1, [&](int64_t at) { pics.offsets.push_back(int32_t(at)); });
        }
        // In memory order, once each.
        auto from = pics.offsets.begin() + p.first;
        std::sort(from, pics.offsets.end());
        pics.offsets.erase(std::unique(from, pics.offsets.end()), pics.offsets.end());
        p.count = int(pics.offsets.size()) - p.first;
        if (p.count > PICTUREMAX) {
            pics.offsets.resize(p.first);
            p.count = -1;
        } else if (p.count > 0) {
            p.start = pics.offsets[p.first];
            for (int i = 0; i < p.count; i++)
                pics.offsets[p.first + i] -= p.start;
        }
        pics.glyphs.push_back(p);
    }
    return pics;
}

// Apart, so that the loop keeps all it needs in registers.
__attribute__((noinline)) void plotpicture(uint8_t *at, const int32_t *offset, int count, uint8_t colour)
{
    for (int i = 0; i < count; i++)
        at[offset[i]] = colour;
}

void strokedtext(fontslot &slot, int64_t left, int64_t baseline, const char *s)
{
    const strokefont &f = slot.font;
    box clip = cliprect();
    uint8_t *vram = graph.vram, colour = uint8_t(graph.colour);
    int64_t pen = 0;
    for (; *s; s++) {
        const strokeglyph *g = glyphof(f, *s);
        if (!g)
            continue;
        int64_t origin = (pen - g->left) * graph.charsize; // quarter pixels from left
        pen += g->right - g->left;
        if (!g->count)
            continue;
        int64_t x = left + (origin >> 2);
        int phase = int(origin & 3);
        const fontpictures &pics = picturesof(slot, phase);
        const glyphpicture &p = pics.glyphs[g - f.glyphs.data()];
        if (x + p.right < clip.left || x + p.left > clip.right || baseline + p.bottom < clip.top ||
            baseline + p.top > clip.bottom)
            continue;
        if (p.count >= 0 && x + p.left >= clip.left && x + p.right <= clip.right &&
            baseline + p.top >= clip.top && baseline + p.bottom <= clip.bottom) {
            plotpicture(vram + (baseline * VIDWIDTH + x + p.start), pics.offsets.data() + p.first, p.count, colour);
            continue;
        }
        for (int i = 0; i < g->count; i++) {
            const strokesegment &seg = f.segments[g->first + i];
            drawline(clip, x + strokex(phase, seg.x0), baseline + strokey(f, seg.y0),
                     x + strokex(phase, seg.x1), baseline + strokey(f, seg.y1), colour);
        }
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
    if (fontslot *slot = slotfor(graph.font))
        strokedtext(*slot, left, baseline, textstring);
    else
        bitmaptext(left, baseline - h, textstring);
    vidtouch();
}
