// What the graphics services keep between calls, and the drawing helpers
// their source files share. Not for callers of the services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/jhf.h"
#include "graphics/lines.h"
#include "host/host.h"

// A stroked glyph as drawn at one size with its origin at one quarter-pixel
// phase: the extent of its pixels from the origin on the baseline, the first
// pixel in memory order as an offset in the video memory from the origin, and
// the pixels as offsets from that first one. count -1: too big to keep,
// drawn from its strokes each time. made 0: not drawn yet at that size and
// phase, so not worked out.
struct glyphpicture {
    int made;
    int left, top, right, bottom;
    int start;
    int first, count;
};
struct fontpictures {
    std::vector<glyphpicture> glyphs; // one a glyph of the font, or empty until the first text at that size and phase
    std::vector<int32_t> offsets;
};

struct fontslot {
    const char *file;
    strokefont font;
    int loaded;  // read once, kept for the run
    int failure; // why this session could not read it, or 0
    fontpictures pictures[10][4]; // by size - 1 and phase
};

struct graphstate {
    uint8_t vram[VIDWIDTH * VIDHEIGHT];
    uint32_t palette[16];
    int open = 0;
    int error = 0;
    std::string path;    // the first folder fonts are looked for in
    std::string errfile; // the file of the last file error
    char message[96];    // grapherrormsg's text
    int colour = 15;
    int fillpattern = 1, fillcolour = 15;
    int vpleft = 0, vptop = 0, vpright = VIDWIDTH - 1, vpbottom = VIDHEIGHT - 1, vpclip = 1;
    int font = 0, charsize = 1, horiz = 0, vert = 2;
    fontslot triplex{"rowmant.jhf", {}, 0, 0, {}};
    fontslot sans{"futural.jhf", {}, 0, 0, {}};
};

extern graphstate graph;
extern const uint8_t fillbits[12][8]; // a row a byte, the leftmost pixel in the top bit

int ready(void); // graphics mode is on; if not, the error code says so
box cliprect(void); // where drawing may go: the viewport with clip on, else the screen
void drawline(const box &clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int colour);
void fillbox(const box &clip, int64_t left, int64_t top, int64_t right, int64_t bottom,
             const uint8_t *pattern, int colour);
