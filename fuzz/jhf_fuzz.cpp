// Any bytes given to the font reader give a font or -1: no crash, no read
// outside the buffer, no undefined behaviour. A font it gives is one the text
// drawing can index without looking twice.

#include <cstdlib>

#include "graphics/jhf.h"

namespace {

bool usable(const strokefont &font)
{
    if (font.glyphs.size() > JHFMAXGLYPHS || size_t('H' - JHFFIRSTCODE) >= font.glyphs.size() || font.capheight <= 0)
        return false;
    for (const strokeglyph &g : font.glyphs)
        if (g.right < g.left || g.first < 0 || g.count < 0 || size_t(g.first) + size_t(g.count) > font.segments.size())
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    strokefont font;
    int result = readjhf(data, size, font);
    if (result != -1 && !(result == 0 && usable(font)))
        abort();
    return 0;
}
