// The built-in 8x8 font: printable ASCII and the full block, code 219.
#pragma once

#include <cstdint>

// Eight rows of a character, the leftmost dot in the top bit, or null when
// the font lacks it.
const uint8_t *bitglyph(unsigned char c);
