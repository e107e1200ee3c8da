// The line walk against the line's definition, for any end points and any
// clipping rectangle on the screen: the same pixels, each once and inside
// the rectangle, and no undefined behaviour on the way.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/lines.h"
#include "tests/graphics/trueline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Four end coordinates, a shift that brings them from anywhere in an
    // int down to a few pixels, and the rectangle's corners.
    int32_t ends[4];
    if (size < sizeof ends + 5)
        return 0;
    memcpy(ends, data, sizeof ends);
    int shift = data[16] % 32;
    int64_t x0 = ends[0] >> shift, y0 = ends[1] >> shift, x1 = ends[2] >> shift, y1 = ends[3] >> shift;
    int64_t left = data[17] * (VIDWIDTH - 1) / 255, top = data[18] * (VIDHEIGHT - 1) / 255;
    int64_t right = left + data[19] * (VIDWIDTH - 1 - left) / 255;
    int64_t bottom = top + data[20] * (VIDHEIGHT - 1 - top) / 255;

    std::vector<int64_t> walked, wanted;
    gfxwalk({left, top, right, bottom}, x0, y0, x1, y1, [&](int64_t at) { walked.push_back(at); });
    truepixels(x0, y0, x1, y1, left, top, right, bottom,
               [&](int64_t x, int64_t y) { wanted.push_back(y * VIDWIDTH + x); });
    std::sort(walked.begin(), walked.end());
    std::sort(wanted.begin(), wanted.end());
    if (walked != wanted)
        abort();
    return 0;
}
