/*
 * Opens graphics mode before each test and closes it afterwards, and reads results straight from
 * the headless machine's video memory, one byte a pixel in rows of VIDWIDTH. Tests compare whole
 * screens as copies or measure where one colour lies.
 */
#include "tests/graphics/testscreen.h"

#include <algorithm>
#include <fstream>

void graphicstest::SetUp()
{
    hlsetdisplay(1);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
}

void graphicstest::TearDown() { closegraph(); }

uint8_t pixel(int x, int y) { return hlvram()[y * VIDWIDTH + x]; }

std::vector<uint8_t> screen(void) { return std::vector<uint8_t>(hlvram(), hlvram() + VIDWIDTH * VIDHEIGHT); }

std::string systemfont(const char *file)
{
    std::ifstream in(std::filesystem::path(HERSHEY_SAMPLES) / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writefile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

extent ink(int colour)
{
    // Starts inside out, so the first pixel found sets all four edges. With none found, left stays
    // VIDWIDTH and right -1.
    extent e{VIDWIDTH, VIDHEIGHT, -1, -1, 0};
    for (int y = 0; y < VIDHEIGHT; y++)
        for (int x = 0; x < VIDWIDTH; x++)
            if (pixel(x, y) == colour) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                e.count++;
            }
    return e;
}
