// Tolvenix: start-up, the play loop and shutdown.

#include <cstdio>

#include "game/playscreen.h"
#include "game/playstate.h"
#include "graphics/graphics.h"
#include "host/host.h"
#include "mouse/mouse.h"

namespace {

// 0 ready to play, 1 no mouse (graphics still on), 2 no graphics.
int titlescreen(void)
{
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    int code = graphresult();
    if (code != grOk) {
        printf("Graphics error: %s\n", grapherrormsg(code));
        return 2;
    }

    int mx = getmaxx(), my = getmaxy();
    setbkcolor(DARKGRAY);
    setcolor(WHITE);
    rectangle(0, 0, mx, my);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 8);
    settextjustify(CENTER_TEXT, CENTER_TEXT);

    // The fan: line x in colour x mod 16; colour 0 shows the dark grey ground.
    int colour = 0;
    for (int x = 0; x <= mx; x++) {
        setcolor(colour);
        line(mx / 2, my / 2, x, my - 1);
        colour = (colour + 1) % 16;
    }
    outtextxy(mx / 2, my / 2 - textheight("\xDB"), "Tolvenix!");

    delay(5000);
    if (mousereset() == -1)
        return 1;
    cleardevice();
    setbkcolor(BLACK);
    mouseshow();
    return 0;
}

void beep(void)
{
    sound(8000);
    delay(100);
    nosound();
}

// Whether the game's lines reached standard output: a farewell that could
// not be written is no success.
int written(void) { return fflush(stdout) == 0 && !ferror(stdout); }

} // namespace

int main()
{
    operand first = 1, second = 0;
    int op = OPADD, which = 0, bkindex = 0;

    switch (titlescreen()) {
    case 2:
        printf("%s\n", "I'm sorry, the Tolvenix game needs EGA video.");
        return 1;
    case 1:
        closegraph();
        printf("%s\n", "I'm sorry, the Tolvenix game needs a mouse.");
        return 1;
    }

    drawboard(1);
    setbkcolor(bkindex);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    int mx = getmaxx();

    mousestate sample;
    for (;;) {
        readmouse(&sample);
        // A click acts at release, by where the press was first seen.
        if (sample.left) {
            while (leftbutton())
                ;
            if (sample.x < mx / 4) {
                op = op % 4 + 1;
            } else if (sample.x > mx / 2) {
                which = !which;
                beep();
            }
        }
        if (sample.right) {
            while (rightbutton())
                ;
            bkindex = (bkindex + 1) % 14;
            mousehide();
            setbkcolor(bkindex);
            mouseshow();
        }
        if (which == 0)
            first = operand(first + sample.dy);
        else
            second = operand(second + sample.dy);
        showvalues(first, second, op);
        if (kbhit())
            break;
    }

    mousereset();
    closegraph();
    printf("%s\n", "Thanks for playing Tolvenix!");
    getch();
    return written() ? 0 : 1;
}
