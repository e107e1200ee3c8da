// What the graphics services keep between calls, and the drawing helpers
// their source files share. Private to the library: every name here starts
// with gfx, apart from the public names (the BGI's grOk, graphresult and the
// rest), and no caller of the services includes it.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics.h"
#include "graphics/jhf.h"
#include "graphics/lines.h"
#include "host/host.h"

struct gfxslot {
    const char *file;
    strokefont font;
    int loaded;  // read once, kept for the run
    int failure; // why this session could not read it, or 0
};

// What drawing goes by; initgraph starts every session from gfxdefaults.
struct gfxsettings {
    int colour;
    int fillpattern, fillcolour;
    int vpleft, vptop, vpright, vpbottom, vpclip;
    int font, charsize, horiz, vert;
};
constexpr gfxsettings gfxdefaults = {
    WHITE, SOLID_FILL, WHITE, 0, 0, VIDWIDTH - 1, VIDHEIGHT - 1, 1, DEFAULT_FONT, 1, LEFT_TEXT, TOP_TEXT,
};

struct gfxstate {
    uint8_t vram[VIDWIDTH * VIDHEIGHT];
    uint32_t palette[16];
    int open = 0;
    int error = 0;
    std::string path;                       // the first folder fonts are looked for in
    std::string fontdir = HERSHEY_FONT_DIR; // the second
    std::string errfile;                    // the file of the last file error
    char message[96];                       // grapherrormsg's text
    gfxsettings settings = gfxdefaults;
    gfxslot triplex{"rowmant.jhf", {}, 0, 0};
    gfxslot sans{"futural.jhf", {}, 0, 0};
};

extern gfxstate gfx;
extern const uint8_t gfxfillbits[12][8]; // a row a byte, the leftmost pixel in the top bit

int gfxready(void);   // graphics mode is on; if not, the error code says so
gfxbox gfxclip(void); // where drawing may go: the viewport with clip on, else the screen
void gfxline(const gfxbox &clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int colour);
void gfxfill(const gfxbox &clip, int64_t left, int64_t top, int64_t right, int64_t bottom, const uint8_t *pattern,
             int colour);
