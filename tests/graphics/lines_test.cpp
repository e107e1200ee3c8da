// Lines and rectangles: Bresenham's pixels, end points, clipping, and
// arguments far outside the screen.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>

#include "tests/graphics/testscreen.h"
#include "tests/graphics/trueline.h"

namespace {

typedef __int128 wide;

struct segment {
    int64_t x0, y0, x1, y1; // absolute
};
struct rect {
    int64_t left, top, right, bottom;
};
const rect wholescreen = {0, 0, VIDWIDTH - 1, VIDHEIGHT - 1};

bool within(rect r, int64_t x, int64_t y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// What any correct drawing of the line shows in the rectangle it may use:
// nothing outside it, every pixel within half a pixel of the true line
// across the major axis, one pixel for each step along that axis wherever
// the line is well inside, and the end points.
void checkline(segment s, rect visible, int colour)
{
    SCOPED_TRACE(testing::Message() << "line " << s.x0 << "," << s.y0 << " to " << s.x1 << "," << s.y1);
    int64_t dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    bool steep = llabs(dy) > llabs(dx);
    int64_t du = llabs(steep ? dy : dx);
    std::vector<int> hits(steep ? VIDHEIGHT : VIDWIDTH);
    int stray = 0, far = 0;
    for (int y = 0; y < VIDHEIGHT; y++)
        for (int x = 0; x < VIDWIDTH; x++) {
            if (pixel(x, y) != colour)
                continue;
            if (!within(visible, x, y)) {
                stray++;
                continue;
            }
            // Distance from the line along the minor axis, in units of 1/du.
            wide off = steep ? wide(x - s.x0) * dy - wide(y - s.y0) * dx : wide(y - s.y0) * dx - wide(x - s.x0) * dy;
            if (off < 0)
                off = -off;
            if (2 * off > du)
                far++;
            hits[steep ? y : x]++;
        }
    EXPECT_EQ(stray, 0) << "pixels outside the rectangle";
    EXPECT_EQ(far, 0) << "pixels off the line";

    int64_t ulo = std::max(steep ? visible.top : visible.left, std::min(steep ? s.y0 : s.x0, steep ? s.y1 : s.x1));
    int64_t uhi = std::min(steep ? visible.bottom : visible.right, std::max(steep ? s.y0 : s.x0, steep ? s.y1 : s.x1));
    int64_t vlo = steep ? visible.left : visible.top, vhi = steep ? visible.right : visible.bottom;
    int wrong = 0;
    for (int64_t u = ulo; u <= uhi; u++) {
        // The true line's minor coordinate at u, as a fraction.
        wide num = steep ? wide(s.x0) * dy + wide(u - s.y0) * dx : wide(s.y0) * dx + wide(u - s.x0) * dy;
        wide den = steep ? dy : dx;
        if (den == 0) {
            num = steep ? s.x0 : s.y0;
            den = 1;
        }
        if (den < 0) {
            num = -num;
            den = -den;
        }
        if (num > wide(vlo + 1) * den && num < wide(vhi - 1) * den)
            wrong += hits[u] != 1;
        else
            wrong += hits[u] > 1;
    }
    EXPECT_EQ(wrong, 0) << "steps without exactly one pixel";
    if (within(visible, s.x0, s.y0)) {
        EXPECT_EQ(pixel(int(s.x0), int(s.y0)), colour) << "first end point";
    }
    if (within(visible, s.x1, s.y1)) {
        EXPECT_EQ(pixel(int(s.x1), int(s.y1)), colour) << "last end point";
    }
}

typedef graphicstest lines;

TEST_F(lines, onscreenlinesaretheirbresenhampixels)
{
    const segment cases[] = {
        {10, 10, 10, 10},   {5, 100, 600, 100}, {600, 100, 5, 100},   {320, 5, 320, 470},
        {320, 470, 320, 5}, {0, 0, 479, 479},   {639, 0, 160, 479},   {10, 10, 300, 37},
        {300, 37, 10, 10},  {50, 400, 60, 20},  {0, 479, 639, 0},     {100, 100, 103, 250},
        {0, 0, 639, 479},   {639, 479, 0, 0},   {200, 200, 201, 201}, {7, 300, 632, 301},
    };
    for (segment s : cases) {
        cleardevice();
        line(int(s.x0), int(s.y0), int(s.x1), int(s.y1));
        checkline(s, wholescreen, WHITE);
        extent e = ink(WHITE);
        EXPECT_EQ(e.count, std::max(llabs(s.x1 - s.x0), llabs(s.y1 - s.y0)) + 1);
    }
}

// The part of a line inside a clipping viewport is pixel for pixel the part
// of the whole line that falls there.
TEST_F(lines, clippinglineskeepsthewholelinespixels)
{
    const rect vp = {150, 100, 420, 330};
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> x(0, VIDWIDTH - 1), y(0, VIDHEIGHT - 1), run(1, 150);
    for (int n = 0; n < 300; n++) {
        int x0 = x(random), y0 = y(random), x1 = x(random), y1 = y(random);
        if (n % 2) {
            // Slopes of one half and two: every other step is an exact tie.
            int d = run(random), sx = random() % 2 ? 1 : -1, sy = random() % 2 ? 1 : -1;
            int tx = x0 + sx * (n % 4 == 1 ? 2 * d : d), ty = y0 + sy * (n % 4 == 1 ? d : 2 * d);
            if (within(wholescreen, tx, ty)) {
                x1 = tx;
                y1 = ty;
            }
        }
        setcolor(n % 15 + 1);
        setviewport(0, 0, getmaxx(), getmaxy(), 1);
        std::vector<uint8_t> whole = drawn([&] { line(x0, y0, x1, y1); });
        setviewport(int(vp.left), int(vp.top), int(vp.right), int(vp.bottom), 1);
        std::vector<uint8_t> clipped =
            drawn([&] { line(x0 - int(vp.left), y0 - int(vp.top), x1 - int(vp.left), y1 - int(vp.top)); });
        int wrong = 0;
        for (int i = 0; i < VIDWIDTH * VIDHEIGHT; i++)
            wrong += clipped[i] != (within(vp, i % VIDWIDTH, i / VIDWIDTH) ? whole[i] : 0);
        ASSERT_EQ(wrong, 0) << "line " << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
}

TEST_F(lines, linesfromfaroutsidearedrawnwheretheycross)
{
    const rect vp = {150, 100, 420, 330};
    setviewport(int(vp.left), int(vp.top), int(vp.right), int(vp.bottom), 1);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> far(-5000, 5000);
    for (int n = 0; n < 60; n++) {
        segment s = {far(random), far(random), far(random), far(random)};
        cleardevice();
        line(int(s.x0), int(s.y0), int(s.x1), int(s.y1));
        checkline({s.x0 + vp.left, s.y0 + vp.top, s.x1 + vp.left, s.y1 + vp.top}, vp, WHITE);
    }
}

// Whatever the arguments, the line is the true one and stays on the screen.
TEST_F(lines, hugeargumentsstayonthescreen)
{
    const segment cases[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN},
        {-1000000, 240, 1000000, 240},
        {320, INT_MIN, 320, INT_MAX},
        {-1000000, -500000, 1000000, 500000},
        {INT_MIN, 0, INT_MAX, 1},
        {-3, INT_MIN, 5, INT_MAX},
        {INT_MAX, 0, INT_MAX, 479},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
    };
    // Clipping off and an origin inside the screen, so that the viewport's
    // offset is added to the largest values.
    setviewport(100, 50, getmaxx(), getmaxy(), 0);
    for (segment s : cases) {
        cleardevice();
        line(int(s.x0), int(s.y0), int(s.x1), int(s.y1));
        checkline({s.x0 + 100, s.y0 + 50, s.x1 + 100, s.y1 + 50}, wholescreen, WHITE);
    }
    cleardevice();
    line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(ink(WHITE).count, 480) << "the diagonal x = y + 50, one pixel a row";
}

// With clipping off a line may leave the viewport but not the screen, and
// never runs on into the next row.
TEST_F(lines, clipoffdrawsbeyondtheviewporttothescreenedge)
{
    setviewport(600, 400, 639, 479, 0);
    line(-1000, 0, 1000, 0);
    extent e = ink(WHITE);
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.right, 639);
    EXPECT_EQ(e.top, 400);
    EXPECT_EQ(e.bottom, 400);
    EXPECT_EQ(e.count, 640);

    cleardevice();
    setviewport(600, 400, 639, 479, 1);
    line(-1000, 0, 1000, 0);
    e = ink(WHITE);
    EXPECT_EQ(e.left, 600);
    EXPECT_EQ(e.count, 40);
}

std::vector<uint8_t> stepsof(segment s, rect visible, int colour)
{
    std::vector<uint8_t> out(VIDWIDTH * VIDHEIGHT);
    truepixels(s.x0, s.y0, s.x1, s.y1, visible.left, visible.top, visible.right, visible.bottom,
               [&](int64_t x, int64_t y) { out[y * VIDWIDTH + x] = uint8_t(colour); });
    return out;
}

void checksteps(segment s, rect vp, int colour)
{
    setviewport(int(vp.left), int(vp.top), int(vp.right), int(vp.bottom), 1);
    setcolor(colour);
    std::vector<uint8_t> got =
        drawn([&] { line(int(s.x0 - vp.left), int(s.y0 - vp.top), int(s.x1 - vp.left), int(s.y1 - vp.top)); });
    std::vector<uint8_t> want = stepsof(s, vp, colour);
    int wrong = 0;
    for (size_t i = 0; i < want.size(); i++)
        wrong += got[i] != want[i];
    EXPECT_EQ(wrong, 0) << "line " << s.x0 << "," << s.y0 << " to " << s.x1 << "," << s.y1 << " in " << vp.left << ","
                        << vp.top << " to " << vp.right << "," << vp.bottom;
}

// Every step exactly, clipped or not, ties included, for lines short and
// long through the viewport: a line from far outside begins its walk at its
// first step inside, which must land where the whole line's walk would.
TEST_F(lines, everystepistheroundedtrueline)
{
    // Ten million steps long, with a step of the largest fraction 400 steps
    // into the screen, where a walk that gathered error on the way would
    // round up.
    checksteps({-1887268, -566133, 8112751, 2434154}, wholescreen, WHITE);

    const rect viewports[] = {wholescreen, {150, 100, 420, 330}, {0, 0, 0, 479}, {37, 211, 39, 212}};
    const int64_t reaches[] = {20, 640, 5000, 3000000, 1000000000};
    std::mt19937 random(20261220);
    int n = 0;
    for (rect vp : viewports)
        for (int64_t reach : reaches)
            for (int t = 0; t < 60; t++, n++) {
                // Through a point at the viewport, to a far point and on
                // past the near one by a whole multiple, so that it crosses.
                std::uniform_int_distribution<int64_t> ax(vp.left - 2, vp.right + 2), ay(vp.top - 2, vp.bottom + 2);
                std::uniform_int_distribution<int64_t> far(-reach, reach), past(0, 2);
                int64_t px = ax(random), py = ay(random), fx = px + far(random), fy = py + far(random);
                int64_t m = past(random);
                segment s = {px + m * (px - fx), py + m * (py - fy), fx, fy};
                if (t % 2)
                    s = {s.x1, s.y1, s.x0, s.y0};
                checksteps(s, vp, n % 15 + 1);
                if (HasFailure())
                    return;
            }
}

bool onborder(rect r, int x, int y)
{
    return within(r, x, y) && (x == r.left || x == r.right || y == r.top || y == r.bottom);
}

TEST_F(lines, rectanglesaretheirinclusiveoutline)
{
    struct rectcase {
        int left, top, right, bottom;
        rect vp;
        int clip;
    };
    const rectcase cases[] = {
        {10, 20, 30, 25, {20, 30, 639, 479}, 1},
        {30, 25, 10, 20, {20, 30, 639, 479}, 1},   // corners given the other way round
        {-10, -10, 20, 20, {50, 50, 100, 100}, 1}, // only the right and bottom edges inside
        {-10, -10, 20, 20, {50, 50, 100, 100}, 0},
        {5, 5, 5, 5, {0, 0, 639, 479}, 1},
        {-1, -1, 640, 480, {0, 0, 639, 479}, 0}, // wholly off the screen's edges
    };
    for (const rectcase &c : cases) {
        SCOPED_TRACE(testing::Message() << "rectangle " << c.left << "," << c.top << " to " << c.right << ","
                                        << c.bottom << " clip " << c.clip);
        setviewport(int(c.vp.left), int(c.vp.top), int(c.vp.right), int(c.vp.bottom), c.clip);
        setcolor(LIGHTRED);
        std::vector<uint8_t> s = drawn([&] { rectangle(c.left, c.top, c.right, c.bottom); });
        rect r = {c.vp.left + std::min(c.left, c.right), c.vp.top + std::min(c.top, c.bottom),
                  c.vp.left + std::max(c.left, c.right), c.vp.top + std::max(c.top, c.bottom)};
        rect visible = c.clip ? c.vp : wholescreen;
        int wrong = 0;
        for (int i = 0; i < VIDWIDTH * VIDHEIGHT; i++) {
            int x = i % VIDWIDTH, y = i / VIDWIDTH;
            wrong += s[i] != (onborder(r, x, y) && within(visible, x, y) ? LIGHTRED : BLACK);
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
