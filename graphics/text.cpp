// Text: the stroked Hershey fonts, the built-in bitmap font, their metrics
// and placement.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitfont.h"
#include "graphics/graphics.h"
#include "graphics/state.h"

namespace {

gfxslot *slotfor(int font)
{
    switch (font) {
    case TRIPLEX_FONT:
        return &gfx.triplex;
    case SANS_SERIF_FONT:
        return &gfx.sans;
    }
    return nullptr;
}

// The stroked font in force, or null for the bitmap font.
const strokefont *stroked(void)
{
    gfxslot *slot = slotfor(gfx.settings.font);
    return slot ? &slot->font : nullptr;
}

enum { FONTFILEMAX = 1 << 20 }; // bytes: far above any real stroked font, which is tens of kB
const char toolarge[] = "larger than a font can be (1 MiB)";

// Opened for reading without waiting for a writer or taking a terminal;
// on Windows as bytes, not as text.
int openfont(const char *path)
{
#ifdef _WIN32
    return open(path, O_RDONLY | O_BINARY | O_NOINHERIT);
#else
    return open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
}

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
    int fd = openfont(path.c_str());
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
int loadfont(gfxslot &slot)
{
    std::vector<uint8_t> bytes;
    for (std::string path : {gfx.path, gfx.fontdir}) {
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
    return f ? pixelsx(units * gfx.settings.charsize) : units * gfx.settings.charsize;
}

int64_t heightof(void)
{
    const strokefont *f = stroked();
    return f ? pixelsy(int64_t(f->capheight) * gfx.settings.charsize) : 8 * gfx.settings.charsize;
}

// Where a glyph's stroke ends fall, from its origin on the baseline: at size
// n a font unit is n quarter pixels, and the origin lies phase quarter pixels
// right of a pixel.
int64_t strokex(int phase, int x) { return pixelsx(phase + int64_t(x) * gfx.settings.charsize); }
int64_t strokey(const strokefont &f, int y) { return pixelsy(int64_t(y - f.baseline) * gfx.settings.charsize); }

// Each glyph stroke by stroke, as lines; the pen advances in font units.
void strokedtext(const strokefont &f, int64_t left, int64_t baseline, const char *s)
{
    gfxbox clip = gfxclip();
    int64_t pen = 0;
    for (; *s; s++) {
        const strokeglyph *g = glyphof(f, *s);
        if (!g)
            continue;
        int64_t origin = (pen - g->left) * gfx.settings.charsize; // quarter pixels from left
        pen += g->right - g->left;
        int64_t x = left + (origin >> 2);
        int phase = int(origin & 3);
        for (int i = 0; i < g->count; i++) {
            const strokesegment &seg = f.segments[g->first + i];
            gfxline(clip, x + strokex(phase, seg.x0), baseline + strokey(f, seg.y0), x + strokex(phase, seg.x1),
                    baseline + strokey(f, seg.y1), gfx.settings.colour);
        }
    }
}

// Each dot is a charsize square; a run of dots in a row is one box.
void bitmaptext(int64_t left, int64_t top, const char *s)
{
    gfxbox clip = gfxclip();
    int64_t n = gfx.settings.charsize;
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
                gfxfill(clip, left + c * n, top + r * n, left + end * n - 1, top + (r + 1) * n - 1,
                        gfxfillbits[SOLID_FILL], gfx.settings.colour);
                c = end;
            }
        }
        left += 8 * n;
    }
}

} // namespace

void settextstyle(int font, int direction, int charsize)
{
    if (!gfxready())
        return;
    if (direction != HORIZ_DIR || charsize < 1 || charsize > 10) {
        gfx.error = grError;
        return;
    }
    if (font != DEFAULT_FONT) {
        gfxslot *slot = slotfor(font);
        if (!slot) {
            gfx.error = grInvalidFontNum;
            return;
        }
        // Read at most once a session; once read, kept for the run.
        if (!slot->loaded && !slot->failure) {
            int code = loadfont(*slot);
            slot->loaded = code == grOk;
            slot->failure = code;
        }
        if (!slot->loaded) {
            gfx.error = slot->failure;
            gfx.errfile = slot->file;
            gfx.settings.font = DEFAULT_FONT;
            gfx.settings.charsize = 1;
            return;
        }
    }
    gfx.settings.font = font;
    gfx.settings.charsize = charsize;
}

void setsystemfontdir(const char *dir) { gfx.fontdir = dir ? dir : ""; }

void settextjustify(int horiz, int vert)
{
    if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
        gfx.error = grError;
        return;
    }
    gfx.settings.horiz = horiz;
    gfx.settings.vert = vert;
}

int textwidth(const char *textstring) { return textstring ? int(std::min<int64_t>(widthof(textstring), INT_MAX)) : 0; }

int textheight(const char *) { return int(heightof()); }

void outtextxy(int x, int y, const char *textstring)
{
    if (!gfxready() || !textstring)
        return;
    int64_t w = widthof(textstring), h = heightof();
    int64_t left = gfx.settings.vpleft + int64_t(x);
    if (gfx.settings.horiz == CENTER_TEXT)
        left -= w / 2;
    else if (gfx.settings.horiz == RIGHT_TEXT)
        left -= w;
    // The baseline's offset below y.
    int64_t down = gfx.settings.vert == TOP_TEXT ? h : gfx.settings.vert == CENTER_TEXT ? h / 2 : 0;
    int64_t baseline = gfx.settings.vptop + int64_t(y) + down;
    if (const strokefont *f = stroked())
        strokedtext(*f, left, baseline, textstring);
    else
        bitmaptext(left, baseline - h, textstring);
    vidtouch();
}
