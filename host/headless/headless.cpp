#include "host/headless/headless.h"

namespace {

struct machine {
    int display = 1;
    const uint8_t *vram = nullptr;
    const uint32_t *palette = nullptr;
};
machine m;

} // namespace

void hlsetdisplay(int present) { m.display = present; }

int vidopen(const uint8_t *vram, const uint32_t *palette)
{
    if (!m.display)
        return -1;
    m.vram = vram;
    m.palette = palette;
    return 0;
}

void vidclose(void)
{
    m.vram = nullptr;
    m.palette = nullptr;
}

void vidtouch(void) {}

const uint8_t *hlvram(void) { return m.vram; }
const uint32_t *hlpalette(void) { return m.palette; }
