// Pictures of the screen as PNG files.
#pragma once

#include <cstdint>
#include <vector>

// The 640x480 video memory shown through the palette (0xRRGGBB), as 8-bit
// RGB. 0, or -1 when the file could not be written.
int writepng(const char *path, const uint8_t *vram, const uint32_t *palette);

// Any PNG file as 0xRRGGBB pixels, row after row. 0, or -1 when it could not
// be read.
int readpng(const char *path, std::vector<uint32_t> &rgb, int &w, int &h);
