// Whether a Wayland compositor has a seat, asked before SDL connects to it:
// SDL's Wayland video crashes as it starts on a compositor without one.
#pragma once

// 1 when the compositor that WAYLAND_DISPLAY names lists a seat among its
// globals, or when this cannot tell (no compositor there, or one that breaks
// the connection), which SDL then finds out for itself; 0 when it lists none;
// -1 when it took the connection but did not list them within ms
// milliseconds.
int wlseat(int ms);
