// Hershey fonts in the JHF text format, read into a plain record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Font units: x rightwards, y downwards, as the file gives them.
struct strokesegment {
    int16_t x0, y0, x1, y1;
};
struct strokeglyph {
    int left, right;  // bounds; the advance is right - left
    int first, count; // its segments in the font's list
};
struct strokefont {
    std::vector<strokeglyph> glyphs; // character code 32 upwards
    std::vector<strokesegment> segments;
    int baseline;  // y of the bottom of 'H'
    int capheight; // from the baseline to the top of 'H'
};

enum { JHFFIRSTCODE = 32, JHFMAXGLYPHS = 256 - JHFFIRSTCODE };

// Any bytes give either a font (0) or -1. Glyphs past the last character
// code are not read.
int readjhf(const uint8_t *data, size_t size, strokefont &font);
