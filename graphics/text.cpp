// Text: the stroked Hershey fonts, the built-in bitmap font, their metrics
// and placement.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitfont.h"
#include "graphics/graphics.h"
#include "graphics/state.h"

namespace {

grslot *slotfor(int font)
{
    switch (font) {
    case TRIPLEX_FONT: return &gr.triplex;
    case SANS_SERIF_FONT: return &gr.sans;
    }
    return nullptr;
}

// The stroked font in force, or null for the bitmap font.
const strokefont *stroked(void)
{
    grslot *slot = slotfor(gr.settings.font);
    return slot ? &slot->font : nullptr;
}

enum { FONTFILEMAX = 1 << 20 }; // bytes: far above any real stroked font, which is tens of kB
const char toolarge[] = "larger than a font can be (1 MiB)";

// A font file read whole into bytes: null when read, else why it was not,
// "" when there is no such file. Only a regular file within the cap is read,
// and nothing here waits for a writer, a device or a terminal.
const char *readfontfile(const std::string &path, std::vector<uint8_t> &bytes)
{
    // Looked at before it is opened, since opening some devices does things.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "" : strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? "" : strerror(errno);
    const char *why = nullptr;
    // Again what was opened: the name may have been given to another file.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (st.st_size > FONTFILEMAX) {
        why = toolarge;
    } else {
        // Room for the size fstat gave and one byte over, which tells a
        // file that has grown since; one that has gets more room, up to one
        // byte over the cap. Room for the cap itself would cost a clearing
        // of a mebibyte at each font's first use.
        bytes.resize(size_t(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (got > FONTFILEMAX)
                    break;
                bytes.resize(std::min(2 * got, size_t(FONTFILEMAX) + 1));
            }
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = strerror(errno);
                break;
            }
            if (n == 0)
                break;
            got += size_t(n);
        }
        if (!why && got > FONTFILEMAX)
            why = toolarge;
        bytes.resize(got);
    }
    close(fd);
    return why;
}

// The font's file from initgraph's folder, else from the system's; 0 or the
// error code. A file there that is not to be read counts as none in that
// place, and the player is told why it was passed over. One read that is no
// font is the player's own broken copy: it stands, and they are told.
int loadfont(grslot &slot)
{
    std::vector<uint8_t> bytes;
    for (std::string path : {gr.path, std::string(HERSHEY_FONT_DIR)}) {
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += slot.file;
        const char *why = readfontfile(path, bytes);
        if (!why) {
            if (readjhf(bytes.data(), bytes.size(), slot.font) == 0)
                return grOk;
            fprintf(stderr, "tolvenix: %s is not a font: the built-in font stands in\n", path.c_str());
            return grInvalidFont;
        }
        if (*why)
            fprintf(stderr, "tolvenix: %s passed over: %s\n", path.c_str(), why);
    }
    return grFontNotFound;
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
    return f ? pixelsx(units * gr.settings.charsize) : units * gr.settings.charsize;
}

int64_t heightof(void)
{
    const strokefont *f = stroked();
    return f ? pixelsy(int64_t(f->capheight) * gr.settings.charsize) : 8 * gr.settings.charsize;
}

// Where a glyph's stroke ends fall, from its origin on the baseline: at size
// n a font unit is n quarter pixels, and the origin lies phase quarter pixels
// right of a pixel.
int64_t strokex(int phase, int x) { return pixelsx(phase + int64_t(x) * gr.settings.charsize); }
int64_t strokey(const strokefont &f, int y) { return pixelsy(int64_t(y - f.baseline) * gr.settings.charsize); }

enum { PICTUREMAX = 4096 }; // pixels walked; bounds what a hostile font can make us do and keep

// A glyph's stroke ends in pixels from its origin at the current size and a
// phase.
struct placedstroke {
    int64_t x0, y0, x1, y1;
};
placedstroke placed(const strokefont &f, int phase, const strokesegment &seg)
{
    return {strokex(phase, seg.x0), strokey(f, seg.y0), strokex(phase, seg.x1), strokey(f, seg.y1)};
}

// A glyph's picture at the current size and a phase, made the first time the
// glyph is drawn there with the same walk as the lines, so that a picture is
// pixel for pixel its strokes. The pictures are what brings the game's
// numbers within their time: ten triplex characters at size 8 take 1.1 µs,
// a third of a memset of the screen, against 7.0 µs, 2.3 times, drawing
// their strokes each time.
const grpicture &pictureof(grslot &slot, int phase, size_t glyph)
{
    grpictures &pics = slot.pictures[gr.settings.charsize - 1][phase];
    const strokefont &f = slot.font;
    if (pics.glyphs.empty())
        pics.glyphs.resize(f.glyphs.size());
    grpicture &p = pics.glyphs[glyph];
    if (p.made)
        return p;
    const strokeglyph &g = f.glyphs[glyph];
    p = {1, INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, int(pics.offsets.size()), 0};
    int64_t walk = 0;
    for (int i = 0; i < g.count; i++) {
        placedstroke s = placed(f, phase, f.segments[g.first + i]);
        p.left = int(std::min({int64_t(p.left), s.x0, s.x1}));
        p.right = int(std::max({int64_t(p.right), s.x0, s.x1}));
        p.top = int(std::min({int64_t(p.top), s.y0, s.y1}));
        p.bottom = int(std::max({int64_t(p.bottom), s.y0, s.y1}));
        walk += std::max(llabs(s.x1 - s.x0), llabs(s.y1 - s.y0)) + 1;
    }
    if (walk > PICTUREMAX) {
        p.count = -1;
        return p;
    }
    const grbox anywhere = {-(int64_t(1) << 40), -(int64_t(1) << 40), int64_t(1) << 40, int64_t(1) << 40};
    for (int i = 0; i < g.count; i++) {
        placedstroke s = placed(f, phase, f.segments[g.first + i]);
        grwalk(anywhere, s.x0, s.y0, s.x1, s.y1, [&](int64_t at) { pics.offsets.push_back(int32_t(at)); });
    }
    // In memory order, once each.
    auto from = pics.offsets.begin() + p.first;
    std::sort(from, pics.offsets.end());
    pics.offsets.erase(std::unique(from, pics.offsets.end()), pics.offsets.end());
    p.count = int(pics.offsets.size()) - p.first;
    if (p.count > 0) {
        p.start = pics.offsets[p.first];
        for (int i = 0; i < p.count; i++)
            pics.offsets[p.first + i] -= p.start;
    }
    return p;
}

// Apart, so that the loop keeps all it needs in registers.
__attribute__((noinline)) void plotpicture(uint8_t *at, const int32_t *offset, int count, uint8_t colour)
{
    for (int i = 0; i < count; i++)
        at[offset[i]] = colour;
}

void strokedtext(grslot &slot, int64_t left, int64_t baseline, const char *s)
{
    const strokefont &f = slot.font;
    grbox clip = grclip();
    uint8_t *vram = gr.vram, colour = uint8_t(gr.settings.colour);
    int64_t pen = 0;
    for (; *s; s++) {
        const strokeglyph *g = glyphof(f, *s);
        if (!g)
            continue;
        int64_t origin = (pen - g->left) * gr.settings.charsize; // quarter pixels from left
        pen += g->right - g->left;
        if (!g->count)
            continue;
        int64_t x = left + (origin >> 2);
        int phase = int(origin & 3);
        const grpicture &p = pictureof(slot, phase, size_t(g - f.glyphs.data()));
        const int32_t *offsets = slot.pictures[gr.settings.charsize - 1][phase].offsets.data();
        if (x + p.right < clip.left || x + p.left > clip.right || baseline + p.bottom < clip.top ||
            baseline + p.top > clip.bottom)
            continue;
        if (p.count >= 0 && x + p.left >= clip.left && x + p.right <= clip.right &&
            baseline + p.top >= clip.top && baseline + p.bottom <= clip.bottom) {
            plotpicture(vram + (baseline * VIDWIDTH + x + p.start), offsets + p.first, p.count, colour);
            continue;
        }
        for (int i = 0; i < g->count; i++) {
            placedstroke s = placed(f, phase, f.segments[g->first + i]);
            grline(clip, x + s.x0, baseline + s.y0, x + s.x1, baseline + s.y1, colour);
        }
    }
}

// Each dot is a charsize square; a run of dots in a row is one box.
void bitmaptext(int64_t left, int64_t top, const char *s)
{
    grbox clip = grclip();
    int64_t n = gr.settings.charsize;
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
                grfill(clip, left + c * n, top + r * n, left + end * n - 1, top + (r + 1) * n - 1,
                       grfillbits[SOLID_FILL], gr.settings.colour);
                c = end;
            }
        }
        left += 8 * n;
    }
}

} // namespace

void settextstyle(int font, int direction, int charsize)
{
    if (!grready())
        return;
    if (direction != HORIZ_DIR || charsize < 1 || charsize > 10) {
        gr.error = grError;
        return;
    }
    if (font != DEFAULT_FONT) {
        grslot *slot = slotfor(font);
        if (!slot) {
            gr.error = grInvalidFontNum;
            return;
        }
        // Read at most once a session; once read, kept for the run.
        if (!slot->loaded && !slot->failure) {
            int code = loadfont(*slot);
            slot->loaded = code == grOk;
            slot->failure = code;
        }
        if (!slot->loaded) {
            gr.error = slot->failure;
            gr.errfile = slot->file;
            gr.settings.font = DEFAULT_FONT;
            gr.settings.charsize = 1;
            return;
        }
    }
    gr.settings.font = font;
    gr.settings.charsize = charsize;
}

void settextjustify(int horiz, int vert)
{
    if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
        gr.error = grError;
        return;
    }
    gr.settings.horiz = horiz;
    gr.settings.vert = vert;
}

int textwidth(const char *textstring)
{
    return textstring ? int(std::min<int64_t>(widthof(textstring), INT_MAX)) : 0;
}

int textheight(const char *) { return int(heightof()); }

void outtextxy(int x, int y, const char *textstring)
{
    if (!grready() || !textstring)
        return;
    int64_t w = widthof(textstring), h = heightof();
    int64_t left = gr.settings.vpleft + int64_t(x);
    if (gr.settings.horiz == CENTER_TEXT)
        left -= w / 2;
    else if (gr.settings.horiz == RIGHT_TEXT)
        left -= w;
    // The baseline's offset below y.
    int64_t down = gr.settings.vert == TOP_TEXT ? h : gr.settings.vert == CENTER_TEXT ? h / 2 : 0;
    int64_t baseline = gr.settings.vptop + int64_t(y) + down;
    if (grslot *slot = slotfor(gr.settings.font))
        strokedtext(*slot, left, baseline, textstring);
    else
        bitmaptext(left, baseline - h, textstring);
    vidtouch();
}
