// What every host shows: the video memory through the palette, and the
// driver's pointer drawn over it (never into the video memory).
#pragma once

#include <cstdint>

// The whole picture as opaque 0xAARRGGBB pixels, VIDWIDTH to a row.
void convertpicture(const uint8_t *vram, const uint32_t *palette, uint32_t *argb);

// The classic 16x16 arrow, white with a black outline, its tip at (x, y),
// x and y on the screen, onto ARGB pixels with stride pixels to a row, cut
// at the screen's right and bottom edges.
void drawpointer(uint32_t *argb, int stride, int x, int y);
