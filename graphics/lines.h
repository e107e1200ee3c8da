// Bresenham's walk along a line, for the lines, the rectangles and the
// strokes of the fonts. Private to the graphics library, as the gfx names
// say; only the line fuzzer looks in, to check it against the lines'
// definition.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "host/host.h"

struct gfxbox {
    int64_t left, top, right, bottom; // edges included
};

// Calls plot(i) with the index i = y * VIDWIDTH + x of every pixel of the line
// from (x0, y0) to (x1, y1), both end points included, that lies in clip,
// each once and in the order of the line.
//
// The walk goes along the major axis u, one pixel a step, the minor axis v
// following the rounded slope: step i is at u0 + su*i, v0 + sv*k(i) with
// k(i) = floor((2*i*dv + du) / (2*du)), and the error term rem is the
// remainder of that division. Clipping picks the range of steps
// that lands inside, so a clipped line keeps the pixels of the whole one and
// costs no more than its visible part.
template <typename F> void gfxwalk(const gfxbox &clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, F plot)
{
    // Wide enough for products of two distances between int arguments.
    typedef __int128 wide;
    auto inside = [&](int64_t x, int64_t y) {
        return (x >= clip.left) & (x <= clip.right) & (y >= clip.top) & (y <= clip.bottom);
    };
    int clipped = !(inside(x0, y0) & inside(x1, y1));
    if (clipped && ((x0 < clip.left && x1 < clip.left) || (x0 > clip.right && x1 > clip.right) ||
                    (y0 < clip.top && y1 < clip.top) || (y0 > clip.bottom && y1 > clip.bottom)))
        return;
    int steep = llabs(y1 - y0) > llabs(x1 - x0);
    int64_t u0 = steep ? y0 : x0, v0 = steep ? x0 : y0;
    int64_t du = steep ? y1 - y0 : x1 - x0, dv = steep ? x1 - x0 : y1 - y0;
    int su = du < 0 ? -1 : 1, sv = dv < 0 ? -1 : 1;
    du = llabs(du);
    dv = llabs(dv);

    int64_t first = 0, last = du, k = 0, rem = du;
    if (clipped) {
        // du > 0 here: a single point outside was refused above.
        int64_t ulo = steep ? clip.top : clip.left, uhi = steep ? clip.bottom : clip.right;
        int64_t vlo = steep ? clip.left : clip.top, vhi = steep ? clip.right : clip.bottom;
        first = std::max(first, su > 0 ? ulo - u0 : u0 - uhi);
        last = std::min(last, su > 0 ? uhi - u0 : u0 - ulo);
        int64_t klo = sv > 0 ? vlo - v0 : v0 - vhi, khi = sv > 0 ? vhi - v0 : v0 - vlo;
        if (khi < 0 || klo > dv)
            return;
        if (klo > 0) {
            wide n = wide(2) * du * klo - du;
            first = std::max(first, int64_t((n + 2 * dv - 1) / (2 * dv)));
        }
        if (khi < dv)
            last = std::min(last, int64_t((wide(2) * du * (khi + 1) - du - 1) / (2 * dv)));
        if (first > last)
            return;
        wide n = wide(2) * first * dv + du;
        k = int64_t(n / (2 * du));
        rem = int64_t(n % (2 * du));
    }

    int64_t u = u0 + su * first, v = v0 + sv * k;
    int64_t at = steep ? u * VIDWIDTH + v : v * VIDWIDTH + u;
    int64_t ustep = steep ? su * VIDWIDTH : su, vstep = steep ? sv : sv * VIDWIDTH;
    for (int64_t i = first; i <= last; i++) {
        plot(at);
        at += ustep;
        rem += 2 * dv;
        if (rem >= 2 * du) {
            rem -= 2 * du;
            at += vstep;
        }
    }
}
