// A small program on the SDL host that loops as the game does: the key
// test, then the mouse services, its pointer shown. When the pointer has
// moved it draws a change, its answer, as the game writes a number; after
// each frame presented it prints when presenting the frame began and ended
// (CLOCK_MONOTONIC, nanoseconds) and 1 if the frame shows an answer not
// shown before, else 0 (the pointer's move alone). A key ends it.
//
// A left click beeps at its release, as the game's on its operand side.
//
// Given "delay", it times pauses instead: for each asked length, how long
// delay took, in nanoseconds. Given "pause", it pauses as long as the
// game's title does, and ends.

#include <time.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "graphics/palette.h"
#include "host/sdl/sdlhost.h"
#include "mouse/mouse.h"

namespace {

uint8_t vram[VIDWIDTH * VIDHEIGHT];

int64_t monotonicns(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int drawnx = -1, drawny = -1; // the position the latest change answered
int unshown = 0;              // a change drawn since the last frame

void presented(double presentms)
{
    int64_t ended = monotonicns();
    printf("%" PRId64 " %" PRId64 " %d\n", ended - int64_t(presentms * 1e6), ended, unshown);
    fflush(stdout);
    unshown = 0;
}

// A square that changes colour, where the game would write a number.
void drawchange(void)
{
    for (int y = 200; y < 240; y++)
        for (int x = 300; x < 340; x++)
            vram[y * VIDWIDTH + x] = uint8_t((vram[y * VIDWIDTH + x] + 1) % 16);
    vidtouch();
}

void pauses(void)
{
    const unsigned lengths[] = {1, 3, 10, 30, 100};
    for (unsigned ms : lengths) {
        for (int i = 0; i < 10; i++) {
            long long before = monotonicns();
            delay(ms);
            printf("%u %lld\n", ms, monotonicns() - before);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (vidopen(vram, egapalette) != 0) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    if (argc > 1 && !strcmp(argv[1], "delay")) {
        pauses();
        vidclose();
        return 0;
    }
    if (argc > 1 && !strcmp(argv[1], "pause")) {
        delay(5000);
        vidclose();
        return 0;
    }
    if (mousereset() != 0) {
        fprintf(stderr, "no mouse\n");
        return 1;
    }
    mouseshow();
    puts("ready");
    fflush(stdout);
    sdlwatchframes(presented);
    mousestate sample;
    for (;;) {
        if (kbhit())
            break;
        readmouse(&sample);
        if (sample.left) {
            while (leftbutton())
                ;
            sound(8000);
            delay(100);
            nosound();
        }
        if (sample.x != drawnx || sample.y != drawny) {
            drawnx = sample.x;
            drawny = sample.y;
            drawchange();
            unshown = 1;
        }
    }
    getch();
    mousereset();
    vidclose();
    return 0;
}
