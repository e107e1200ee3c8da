// The machine under the game: display, mouse driver, keyboard, speaker and
// clock, as plain functions. Each host (the SDL window, the headless test
// machine, the browser) implements all of them; the one linked in is the
// machine the game runs on. The console is the C library's standard output.
#pragma once

#include <cstdint>

enum { VIDWIDTH = 640, VIDHEIGHT = 480 };

// Display. The graphics services own the indexed video memory (one byte a
// pixel, 0 to 15, row after row) and the 16-entry palette (0xRRGGBB) and lend
// both to the host while the display is open.
int vidopen(const uint8_t *vram, const uint32_t *palette); // 0, or -1: no display
void vidclose(void);
void vidtouch(void); // video memory or palette changed; shown when the next frame is due

// The mouse driver, reached as INT 33h was: service number in ax, arguments
// and results in the four registers.
struct mouseregs {
    int16_t ax, bx, cx, dx;
};
void int33(mouseregs *r);

// Keyboard buffer.
int kbhit(void); // 1 when a key is waiting; the key stays in the buffer
int getch(void); // takes one key without echo, waiting when there is none

// Speaker and clock.
void sound(unsigned hz); // a tone until nosound
void nosound(void);
void delay(unsigned ms); // returns after ms milliseconds
