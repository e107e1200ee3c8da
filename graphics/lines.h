// Bresenham's walk along a line, shared by the drawing and by the fonts'
// glyph pictures. Private to the graphics library, as the gr names say; only
// the line fuzzer looks in, to check it against the lines' definition.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "host/host.h"

struct grbox {
    int64_t left, top, right, bottom; // edges included
};

// Calls plot(i) with the index i = y * VIDWIDTH + x of every pixel of the line
// from (x0, y0) to (x1, y1), both end points included, that lies in clip.
// A pixel may come more than once, so plot must not mind repeats.
//
// The walk goes along the major axis u, one pixel a step, the minor axis v
// following the rounded slope: step i is at u0 + su*i, v0 + sv*k(i) with
// k(i) = floor((2*i*dv + du) / (2*du)). Clipping picks the range of steps
// that lands inside, so a clipped line keeps the pixels of the whole one and
// costs no more than its visible part.
template <typename F>
void grwalk(const grbox &clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, F plot)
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
    int64_t n = last - first + 1, size;
    if (__builtin_mul_overflow(n, du, &size) || size > (int64_t(1) << 31)) {
        // Too long for the fixed-point walk below to stay exact.
        for (int64_t i = 0; i < n; i++) {
            plot(at);
            at += ustep;
            rem += 2 * dv;
            if (rem >= 2 * du) {
                rem -= 2 * du;
                at += vstep;
            }
        }
        return;
    }
    // The same steps in 32.32 fixed point. Each step's pixel then follows
    // from the first one's alone, not from the step before as with the
    // error term, so that the processor can work on several at once. It
    // halves the title's fan: 70 µs, 22 times a memset of the screen,
    // against 143 µs, 45 times, with the error term alone.
    //
    // Step j goes floor(t) along the minor axis, t = (rem + 2*j*dv) / (2*du),
    // a multiple of 1/(2*du). acc starts less than 2^-32 above rem/(2*du)
    // and each step adds at most 2^-32 too much, so after j steps it is less
    // than (j+1) * 2^-32 above t; while n * du <= 2^31 that stays below the
    // next multiple and floor(acc) is floor(t).
    int64_t slope = du ? int64_t((uint64_t(dv) << 32) / uint64_t(du) + 1) : 0;
    int64_t acc = rem == du ? int64_t(1) << 31
                            : int64_t(((uint64_t(rem) << 32) + uint64_t(2 * du) - 1) / uint64_t(2 * du));
    // Pixel j is at + j*along + floor(y / 2^32) * minor.
    auto walk = [&](int64_t y, int64_t d, auto minor, auto along) {
        auto pixel = [&](int64_t j) { plot(at + j * along + ((y + j * d) >> 32) * minor); };
        if (n < 4) {
            for (int64_t j = 0; j < n; j++)
                pixel(j);
            return;
        }
        for (int64_t j = 0; j + 4 <= n; j += 4) {
            pixel(j);
            pixel(j + 1);
            pixel(j + 2);
            pixel(j + 3);
        }
        // The rest as the last four, some of them again: cheaper than a
        // loop whose end the processor cannot foresee.
        pixel(n - 4);
        pixel(n - 3);
        pixel(n - 2);
        pixel(n - 1);
    };
    typedef std::integral_constant<int64_t, 0> none;
    typedef std::integral_constant<int64_t, 1> one;
    typedef std::integral_constant<int64_t, -1> back;
    if (steep) {
        // Here y carries the whole offset from the first pixel: the row step
        // times 2^32 goes into each step of y, and so does the minor step
        // going left, as -floor(acc) is floor(1 - 2^-32 - acc).
        int64_t y = sv > 0 ? acc : (int64_t(1) << 32) - 1 - acc;
        int64_t d = (sv > 0 ? slope : -slope) + ustep * (int64_t(1) << 32);
        walk(y, d, one(), none());
    } else if (su > 0)
        walk(acc, slope, vstep, one());
    else
        walk(acc, slope, vstep, back());
}
