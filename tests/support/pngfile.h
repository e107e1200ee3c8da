// Pictures of the screen as PNG files, for the tests and the tools built
// with them: the game itself never reads or writes one.
#pragma once

#include <cstdint>
#include <vector>

#include "host/headless/headless.h"

// A screenful, VIDWIDTH * VIDHEIGHT pixels row after row as 0xRRGGBB (any
// top byte is left out), as an 8-bit RGB file. 0, or -1 when it could not
// be written.
int writepng(const char *path, const std::vector<uint32_t> &screen);

// Any PNG file as 0xRRGGBB pixels, row after row. 0, or -1 when it could not
// be read.
int readpng(const char *path, std::vector<uint32_t> &rgb, int &w, int &h);

// The video memory shown through the palette, as the hosts show it: opaque
// 0xAARRGGBB pixels.
std::vector<uint32_t> screenpixels(const uint8_t *vram, const uint32_t *palette);

// The frame as the screen showed it, the pointer drawn in.
std::vector<uint32_t> framepixels(const hlframe &f);
