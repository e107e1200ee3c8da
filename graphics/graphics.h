// The graphics services: a BGI-style drawing library over an indexed video
// memory of 640x480 pixels in 16 colours. It owns the video memory and the
// palette and lends both to the host (host/host.h) while graphics mode is on.
// Coordinates are pixels relative to the viewport's top-left corner.
#pragma once

enum graphicserrors {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grFontNotFound = -8,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
};

enum graphicsdrivers { DETECT = 0, VGA = 9 };
enum graphicsmodes { VGAHI = 2 };

enum colours {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

enum fillpatterns {
    EMPTY_FILL,
    SOLID_FILL,
    LINE_FILL,
    LTSLASH_FILL,
    SLASH_FILL,
    BKSLASH_FILL,
    LTBKSLASH_FILL,
    HATCH_FILL,
    XHATCH_FILL,
    INTERLEAVE_FILL,
    WIDE_DOT_FILL,
    CLOSE_DOT_FILL
};

enum fonts { DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SANS_SERIF_FONT = 3 };
enum directions { HORIZ_DIR = 0 };
enum justification {
    LEFT_TEXT = 0,
    CENTER_TEXT = 1,
    RIGHT_TEXT = 2, // horizontal
    BOTTOM_TEXT = 0,
    TOP_TEXT = 2, // vertical, with CENTER_TEXT
};

// Enters 640x480 in 16 colours (driver DETECT or VGA, mode VGAHI) and sets
// *graphdriver and *graphmode to them. pathtodriver is the first folder the
// stroked fonts are looked for in ("" or null: the current directory).
void initgraph(int *graphdriver, int *graphmode, const char *pathtodriver);
void closegraph(void);
int graphresult(void);                    // the last error code; reading clears it
const char *grapherrormsg(int errorcode); // valid until the next call
int getmaxx(void);
int getmaxy(void);

// Colours are taken modulo 16. setbkcolor makes palette entry 0 show the
// standard colour given; no pixel changes.
void setbkcolor(int color);
void setcolor(int color);

// Outlines in the drawing colour, both end points and all corners included.
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);

// bar fills the rectangle between the two corners, edges included, with the
// fill pattern: set bits in the fill colour, clear bits in colour 0, the 8x8
// pattern aligned to the screen.
void setfillstyle(int pattern, int color);
void bar(int left, int top, int right, int bottom);

// font DEFAULT_FONT (8x8 bitmap, each dot charsize pixels square) or a stroked
// font (charsize 4 is one pixel per font unit), charsize 1 to 10. A stroked font
// is read when first asked for and kept for the run; when it can't be had,
// the error code says why and DEFAULT_FONT at size 1 is in force.
void settextstyle(int font, int direction, int charsize);
// Not the BGI's: the second folder the stroked fonts are looked for in,
// after initgraph's, for fonts not read yet. It is the system's Hershey
// fonts unless a test names another.
void setsystemfontdir(const char *dir);
void settextjustify(int horiz, int vert);
// Extents in the current style. A character the font lacks counts for nothing.
// textheight is the capital height, whatever the string.
int textwidth(const char *textstring);
int textheight(const char *textstring);
// Draws in the drawing colour at the point the justification names: left end,
// middle or right end; baseline, middle of the capitals or their top.
void outtextxy(int x, int y, const char *textstring);

// Absolute corners, both on the screen and in order, or the call is refused
// and the old viewport stays. With clip 1 nothing is drawn outside it.
void setviewport(int left, int top, int right, int bottom, int clip);
void clearviewport(void); // the viewport filled with 0
void cleardevice(void);   // the screen filled with 0; the viewport stays
