#include "mouse/mouse.h"

#include "host/host.h"

namespace {

mouseregs service(int16_t ax, int16_t bx = 0)
{
    mouseregs r = {ax, bx, 0, 0};
    int33(&r);
    return r;
}

} // namespace

int mousereset(void) { return service(0).ax == 0 ? -1 : 0; }

void mouseshow(void) { service(1); }

void mousehide(void) { service(2); }

// Service 5 also reports the presses since the last ask and where the last
// one was; only the current status word is used.
int leftbutton(void) { return service(5, 0).ax & 1; }

int rightbutton(void) { return (service(5, 1).ax >> 1) & 1; }

int mousex(void) { return service(3).cx; }

int mousey(void) { return service(3).dx; }

int mousedy(void) { return service(0x0B).dx; }

void readmouse(mousestate *state)
{
    state->left = int16_t(leftbutton());
    state->right = int16_t(rightbutton());
    state->x = int16_t(mousex());
    state->y = int16_t(mousey());
    state->dy = int16_t(mousedy());
}
