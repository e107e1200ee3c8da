// The keyboard buffer every host shares: a small ring like the BIOS's. When
// it is full, further keys are dropped.
#pragma once

enum { QUITKEY = 27 }; // what closing the window or a signal types: Esc

void keyput(int key);
int keywaiting(void);
int keytake(void); // the oldest key; only when one is waiting
