/*
 * Keys queue in one static ring: keyput adds behind the newest, keytake removes at head, and count
 * alone tells full from empty.
 */
#include "host/common/keys.h"

namespace {

enum { KEYSLOTS = 15 }; // as the BIOS's buffer: 16 words, one always free

struct keyring {
    int keys[KEYSLOTS];
    int head = 0, count = 0;
};
keyring ring;

} // namespace

void keyput(int key)
{
    if (ring.count == KEYSLOTS)
        return;
    // With head 14 and count 2, slots 14 and 0 are taken, so the key goes to 16 % 15 = 1.
    ring.keys[(ring.head + ring.count) % KEYSLOTS] = key;
    ring.count++;
}

int keywaiting(void) { return ring.count > 0; }

int keytake(void)
{
    int key = ring.keys[ring.head];
    ring.head = (ring.head + 1) % KEYSLOTS;
    ring.count--;
    return key;
}
