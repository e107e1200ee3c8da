#include "graphics/jhf.h"

#include <algorithm>
#include <utility>

namespace {

bool lineend(uint8_t c) { return c == '\n' || c == '\r'; }

// The three-character vertex count: spaces, then digits.
int readcount(const uint8_t *p)
{
    int count = 0, digits = 0;
    for (int i = 0; i < 3; i++) {
        if (p[i] >= '0' && p[i] <= '9') {
            count = count * 10 + (p[i] - '0');
            digits++;
        } else if (p[i] != ' ' || digits) {
            return -1;
        }
    }
    return digits ? count : -1;
}

} // namespace

int readjhf(const uint8_t *data, size_t size, strokefont &font)
{
    strokefont f{};
    const uint8_t *p = data, *end = data + size;
    while (f.glyphs.size() < JHFMAXGLYPHS) {
        while (p < end && lineend(*p))
            p++;
        if (p == end)
            break;
        // Five characters of glyph number and the count, on one line.
        if (end - p < 8)
            return -1;
        for (int i = 0; i < 8; i++)
            if (lineend(p[i]))
                return -1;
        int count = readcount(p + 5);
        if (count < 1)
            return -1;
        p += 8;

        strokeglyph g{};
        g.first = int(f.segments.size());
        int penx = 0, peny = 0, pendown = 0;
        for (int i = 0; i < count; i++) {
            uint8_t pair[2];
            // Long glyphs go on over the next lines; the count says how far.
            for (uint8_t &c : pair) {
                while (p < end && lineend(*p))
                    p++;
                if (p == end)
                    return -1;
                c = *p++;
            }
            int x = pair[0] - 'R', y = pair[1] - 'R';
            if (i == 0) {
                g.left = x;
                g.right = y;
            } else if (pair[0] == ' ' && pair[1] == 'R') {
                pendown = 0;
            } else {
                if (pendown)
                    f.segments.push_back({int16_t(penx), int16_t(peny), int16_t(x), int16_t(y)});
                penx = x;
                peny = y;
                pendown = 1;
            }
        }
        // The glyph's line ends here: LF, CR LF, or CR alone as old Macs wrote.
        while (p < end && *p == ' ')
            p++;
        if ((p < end && !lineend(*p)) || g.right < g.left)
            return -1;
        g.count = int(f.segments.size()) - g.first;
        f.glyphs.push_back(g);
    }

    // Capital height from the font's own 'H'.
    size_t h = 'H' - JHFFIRSTCODE;
    if (f.glyphs.size() <= h || f.glyphs[h].count == 0)
        return -1;
    int top = INT16_MAX, bottom = INT16_MIN;
    for (int i = 0; i < f.glyphs[h].count; i++) {
        const strokesegment &s = f.segments[f.glyphs[h].first + i];
        top = std::min({top, int(s.y0), int(s.y1)});
        bottom = std::max({bottom, int(s.y0), int(s.y1)});
    }
    if (bottom <= top)
        return -1;
    f.baseline = bottom;
    f.capheight = bottom - top;
    font = std::move(f);
    return 0;
}
