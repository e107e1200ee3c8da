// What the graphics services keep between calls, and the drawing helpers
// their source files share. Private to the library: every name here starts
// with gr, and no caller of the services includes it.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics.h"
#include "graphics/jhf.h"
#include "graphics/lines.h"
#include "host/host.h"

struct grslot {
    const char *file;
    strokefont font;
    int loaded;  // read once, kept for the run
    int failure; // why this session could not read it, or 0
};

// What drawing goes by; initgraph starts every session from grdefaults.
struct grsettings {
    int colour;
    int fillpattern, fillcolour;
    int vpleft, vptop, vpright, vpbottom, vpclip;
    int font, charsize, horiz, vert;
};
constexpr grsettings grdefaults = {
    WHITE, SOLID_FILL, WHITE, 0, 0, VIDWIDTH - 1, VIDHEIGHT - 1, 1, DEFAULT_FONT, 1, LEFT_TEXT, TOP_TEXT,
};

struct grstate {
    uint8_t vram[VIDWIDTH * VIDHEIGHT];
    uint32_t palette[16];
    int open = 0;
    int error = 0;
    std::string path;    // the first folder fonts are looked for in
    std::string fontdir = HERSHEY_FONT_DIR; // the second
    std::string errfile; // the file of the last file error
    char message[96];    // grapherrormsg's text
    grsettings settings = grdefaults;
    grslot triplex{"rowmant.jhf", {}, 0, 0};
    grslot sans{"futural.jhf", {}, 0, 0};
};

extern grstate gr;
extern const uint8_t grfillbits[12][8]; // a row a byte, the leftmost pixel in the top bit

int grready(void); // graphics mode is on; if not, the error code says so
grbox grclip(void); // where drawing may go: the viewport with clip on, else the screen
void grline(const grbox &clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int colour);
void grfill(const grbox &clip, int64_t left, int64_t top, int64_t right, int64_t bottom,
            const uint8_t *pattern, int colour);
