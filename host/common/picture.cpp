#include "host/common/picture.h"

#include "host/host.h"

namespace {

const char *const arrow[16] = {
    "X               ",
    "XX              ",
    "X.X             ",
    "X..X            ",
    "X...X           ",
    "X....X          ",
    "X.....X         ",
    "X......X        ",
    "X.......X       ",
    "X........X      ",
    "X.....XXXXX     ",
    "X..X..X         ",
    "X.X X..X        ",
    "XX  X..X        ",
    "     X..X       ",
    "     XXXX       ",
};

const uint32_t opaque = 0xFF000000u;

} // namespace

void convertpicture(const uint8_t *vram, const uint32_t *palette, uint32_t *argb)
{
    uint32_t lookup[16];
    for (int i = 0; i < 16; i++)
        lookup[i] = opaque | palette[i];
    for (int i = 0; i < VIDWIDTH * VIDHEIGHT; i++)
        argb[i] = lookup[vram[i] & 15];
}

void drawpointer(uint32_t *argb, int stride, int x, int y)
{
    for (int row = 0; row < 16 && y + row < VIDHEIGHT; row++) {
        for (int col = 0; col < 16 && x + col < VIDWIDTH; col++) {
            char c = arrow[row][col];
            if (c == ' ')
                continue;
            argb[(y + row) * stride + x + col] = opaque | (c == '.' ? 0xFFFFFFu : 0);
        }
    }
}
