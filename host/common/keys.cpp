#include "host/common/keys.h"

namespace {

enum { KEYSLOTS = 15 }; // as the BIOS's buffer: 16 words, one always free

struct keyring {
    int keys[KEYSLOTS];
    int head = 0, count = 0;
};
keyring k;

} // namespace

void keyput(int key)
{
    if (k.count == KEYSLOTS)
        return;
    k.keys[(k.head + k.count) % KEYSLOTS] = key;
    k.count++;
}

int keywaiting(void) { return k.count > 0; }

int keytake(void)
{
    int key = k.keys[k.head];
    k.head = (k.head + 1) % KEYSLOTS;
    k.count--;
    return key;
}
