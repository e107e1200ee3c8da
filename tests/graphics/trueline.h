// A line's pixels worked out step by step from the definition, to check the
// drawing against: at the major coordinate u the minor one is v0 plus the
// rounded i*dv/du, a half rounding away from the start. Plain and slow.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Calls visit(x, y) for each pixel of the line from (x0, y0) to (x1, y1)
// within left..right and top..bottom, edges included.
template <typename F>
void truepixels(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t left, int64_t top, int64_t right,
                int64_t bottom, F visit)
{
    typedef __int128 wide;
    bool steep = llabs(y1 - y0) > llabs(x1 - x0);
    int64_t u0 = steep ? y0 : x0, u1 = steep ? y1 : x1;
    int64_t v0 = steep ? x0 : y0, v1 = steep ? x1 : y1;
    wide du = llabs(u1 - u0), dv = llabs(v1 - v0);
    int64_t lo = std::max(std::min(u0, u1), steep ? top : left);
    int64_t hi = std::min(std::max(u0, u1), steep ? bottom : right);
    for (int64_t u = lo; u <= hi; u++) {
        wide i = llabs(u - u0);
        int64_t k = du ? int64_t((2 * i * dv + du) / (2 * du)) : 0;
        int64_t v = v0 + (v1 < v0 ? -k : k);
        int64_t x = steep ? v : u, y = steep ? u : v;
        if (x >= left && x <= right && y >= top && y <= bottom)
            visit(x, y);
    }
}
