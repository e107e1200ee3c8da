// A small program on the SDL host that a test drives line by line on its
// standard input, answering on its standard output:
//   state        x y buttons mickeysx mickeysy keywaiting
//   reset        ax bx of service 0 (the pointer stays hidden)
//   show, hide   services 1 and 2
//   press B      ax bx cx dx of service 5 for button B
//   key          the next key, waiting for one
//   pause MS     a delay of MS milliseconds
//   tone HZ MS   a tone for MS milliseconds
//   vidclose     closes the display, as the game does before its last key
// It answers "ready" once its window is open, or "nodisplay".

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "graphics/palette.h"
#include "host/host.h"

namespace {

uint8_t vram[VIDWIDTH * VIDHEIGHT];
int displayopen = 0;

mouseregs service(int16_t ax, int16_t bx = 0)
{
    mouseregs r = {ax, bx, 0, 0};
    int33(&r);
    return r;
}

void answer(const char *line)
{
    int a, b;
    if (!strcmp(line, "state")) {
        mouseregs pos = service(3), motion = service(0x0B);
        printf("%d %d %d %d %d %d\n", pos.cx, pos.dx, pos.bx, motion.cx, motion.dx, kbhit());
    } else if (!strcmp(line, "reset")) {
        mouseregs r = service(0);
        printf("%d %d\n", r.ax, r.bx);
    } else if (!strcmp(line, "show") || !strcmp(line, "hide")) {
        service(line[0] == 's' ? 1 : 2);
        puts("ok");
    } else if (sscanf(line, "press %d", &b) == 1) {
        mouseregs r = service(5, int16_t(b));
        printf("%d %d %d %d\n", r.ax, r.bx, r.cx, r.dx);
    } else if (!strcmp(line, "key")) {
        printf("%d\n", getch());
    } else if (!strcmp(line, "vidclose")) {
        vidclose();
        displayopen = 0;
        puts("ok");
    } else if (sscanf(line, "pause %d", &a) == 1) {
        delay(unsigned(a));
        puts("ok");
    } else if (sscanf(line, "tone %d %d", &a, &b) == 2) {
        sound(unsigned(a));
        delay(unsigned(b));
        nosound();
        puts("ok");
    } else {
        printf("unknown %s\n", line);
    }
    fflush(stdout);
}

} // namespace

int main()
{
    // Something to look at: the sixteen colours in bands.
    for (int y = 0; y < VIDHEIGHT; y++)
        for (int x = 0; x < VIDWIDTH; x++)
            vram[y * VIDWIDTH + x] = uint8_t(x / 40);
    if (vidopen(vram, egapalette) != 0) {
        puts("nodisplay");
        return 0;
    }
    displayopen = 1;
    puts("ready");
    fflush(stdout);
    char line[100];
    for (;;) {
        if (!fgets(line, sizeof line, stdin)) {
            // A signal caught by the host cuts the read short; it shows up
            // as a key on the next command.
            if (ferror(stdin) && errno == EINTR) {
                clearerr(stdin);
                continue;
            }
            break;
        }
        line[strcspn(line, "\n")] = 0;
        // A game draws between its calls; so the host never waits here
        // for an event that a test has no reason to send.
        if (displayopen) {
            vram[0] ^= 1;
            vidtouch();
        }
        answer(line);
    }
    if (displayopen)
        vidclose();
    return 0;
}
