/*
 * Makes a short-lived Wayland connection of its own, asks for the registry and then for a sync,
 * and dispatches events until the sync is answered. The compositor takes requests in order, so by
 * then the registry callbacks have seen its globals and noted a seat in the search on wlseat's
 * stack.
 */
#include "host/sdl/wlseat.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>

#include "host/common/hostcalls.h"
#include "host/sdl/fdready.h"

namespace {

struct search {
    int seat = 0;
    int listed = 0; // the compositor has answered the sync that follows its globals
};

void global(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (!strcmp(interface, wl_seat_interface.name))
        static_cast<search *>(data)->seat = 1;
}

// Does nothing, but libwayland needs a function to call when a global is removed.
void globalgone(void *, wl_registry *, uint32_t) {}

void synced(void *data, wl_callback *, uint32_t) { static_cast<search *>(data)->listed = 1; }

const wl_registry_listener registrylistener = {global, globalgone};
const wl_callback_listener synclistener = {synced};

} // namespace

int wlseat(int ms)
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    search s;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registrylistener, &s);
    wl_callback *sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &synclistener, &s);
    // One deadline for all rounds: with ms 1000, events read after 400 leave 600 for the rest.
    double deadline = hostnow() + ms;
    int answer = 1;
    // Each dispatch below reads what poll found waiting, so none of them
    // blocks.
    while (!s.listed && wl_display_flush(display) >= 0) {
        if (!fdready(wl_display_get_fd(display), POLLIN, deadline)) {
            answer = -1;
            break;
        }
        if (wl_display_dispatch(display) < 0)
            break;
    }
    if (s.listed)
        answer = s.seat;
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answer;
}
