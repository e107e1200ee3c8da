// A short game on the headless machine in this one process, for valgrind's
// memcheck: motion, every operation, both operands, a beep, the background,
// both buttons held together, then a key. Returns the game's exit status.

#include "host/headless/headless.h"

int gamemain(); // the game's main, renamed for the tests

int main()
{
    const int midy = VIDHEIGHT / 2;
    hlmickeys(0, 30);
    for (int i = 0; i < 4; i++) { // round the column, to "/" with the second operand 0
        hlmove(60, midy);
        hlpress(0);
        hlrelease(0);
    }
    hlmove(500, midy); // the second operand, with a beep
    hlpress(0);
    hlrelease(0);
    hlmickeys(0, -7);
    hlmove(60, midy);
    hlpress(0);
    hlpress(1);
    hlmickeys(0, 100000);
    hlrelease(0);
    hlrelease(1);
    hlsnap();
    hlkey('q');
    return gamemain();
}
