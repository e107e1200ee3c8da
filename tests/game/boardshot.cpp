// Writes a picture of the game in play, as the README shows it: boardshot
// FILE.png. The headless machine plays a short scripted game, 12 x 7.

#include <cstdio>

#include "tests/game/session.h"
#include "tests/support/pngfile.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: boardshot FILE.png\n");
        return 2;
    }
    session s = playsession([] {
        hlmickeys(0, 11); // 1 + 11 = 12
        hlmickeys(280, 0);
        hlpress(0); // the operand side: the second operand from now on
        hlrelease(0);
        hlmickeys(0, 7);
        hlmickeys(-500, 0);
        for (int i = 0; i < 2; i++) { // on to "x"
            hlpress(0);
            hlrelease(0);
        }
        hlmickeys(40, 0); // the pointer beside the column
        hlsnap();
        hlkey('q');
    });
    if (s.status != 0 || s.frames.size() != 1 || writepng(argv[1], framepixels(s.frames[0])) != 0) {
        fprintf(stderr, "boardshot: could not make the picture\n");
        return 1;
    }
    return 0;
}
