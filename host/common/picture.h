// What every host shows: the video memory through the palette, and the
// driver's pointer drawn over it (never into the video memory).
#pragma once

#include <cstdint>
#include <vector>

#include "host/common/mousedriver.h"

// count pixels of video memory as opaque 0xAARRGGBB pixels.
void convertpixels(const uint8_t *vram, const uint32_t *palette, uint32_t *argb, int count);

// The classic 16x16 arrow, white with a black outline, its tip at (x, y),
// x and y on the screen, onto ARGB pixels with stride pixels to a row, cut
// at the screen's right and bottom edges.
void drawpointer(uint32_t *argb, int stride, int x, int y);

// A host's copy of what its screen shows, kept up to date row by row, so
// that a frame converts and hands on only the rows that changed.
struct picture {
    std::vector<uint8_t> vram; // the video memory as last converted
    uint32_t palette[16];
    std::vector<uint32_t> plain; // that through the palette
    std::vector<uint32_t> shown; // with the pointer over it: the screen
    pointerstate pointer;        // the pointer as drawn in shown
    int whole;                   // every row is out of date
};

struct rowband {
    int top, bottom; // the rows from top up to, not including, bottom
};

void picturestart(picture *p); // all to be converted at the next update
rowband pictureupdate(picture *p, const uint8_t *vram, const uint32_t *palette, pointerstate pointer);
