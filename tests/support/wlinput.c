/* A mouse and a keyboard for a Wayland compositor of wlroots' kind, made of
 * the virtual-pointer and virtual-keyboard protocols: what a test sends them
 * reaches the compositor's seat as a real device's input does.
 *
 *     wlinput WIDTH HEIGHT
 *
 * WIDTH and HEIGHT are the extent of the compositor's layout, which absolute
 * places are given in. Commands come on standard input, one a line, and each
 * is answered with "ok" once the compositor has taken it:
 *     move DX DY [TIMES]   relative motion, as a mouse's, TIMES over
 *     place X Y            the pointer put at a point of the layout
 *     button CODE 1|0      a button pressed or released (evdev's codes)
 *     key CODE 1|0         a key pressed or released (evdev's codes)
 */

#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

struct globals {
    struct wl_seat *seat;
    struct zwlr_virtual_pointer_manager_v1 *pointers;
    struct zwp_virtual_keyboard_manager_v1 *keyboards;
};

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    struct globals *g = data;
    (void)version;
    if (!strcmp(interface, wl_seat_interface.name) && !g->seat)
        g->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (!strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name))
        g->pointers = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (!strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name))
        g->keyboards = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static void globalgone(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registrylistener = {global, globalgone};

static void fail(const char *why)
{
    fprintf(stderr, "wlinput: %s\n", why);
    exit(1);
}

static uint32_t now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

/* The keyboard needs a keymap before its first key: the usual one of
 * xkbcommon's defaults, handed over in a file of its own. */
static void givekeymap(struct zwp_virtual_keyboard_v1 *keyboard)
{
    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_keymap *keymap = context ? xkb_keymap_new_from_names(context, NULL, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    if (!keymap)
        fail("no keymap");
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    size_t size = strlen(text) + 1;
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size)
        fail("cannot hand over the keymap");
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    close(fd);
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}

int main(int argc, char **argv)
{
    if (argc != 3)
        fail("usage: wlinput WIDTH HEIGHT");
    unsigned width = (unsigned)atoi(argv[1]), height = (unsigned)atoi(argv[2]);
    struct wl_display *display = wl_display_connect(NULL);
    if (!display)
        fail("no Wayland display");
    struct globals g = {0};
    wl_registry_add_listener(wl_display_get_registry(display), &registrylistener, &g);
    wl_display_roundtrip(display);
    if (!g.seat || !g.pointers || !g.keyboards)
        fail("the compositor has no seat, or no virtual pointer or keyboard");
    struct zwlr_virtual_pointer_v1 *pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
    struct zwp_virtual_keyboard_v1 *keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
    givekeymap(keyboard);
    if (wl_display_roundtrip(display) < 0)
        fail("the compositor refused the devices");
    puts("ok");
    fflush(stdout);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        char what[16];
        int a, b, times = 1;
        int n = sscanf(line, "%15s %d %d %d", what, &a, &b, &times);
        if (n >= 3 && !strcmp(what, "move")) {
            for (int i = 0; i < times; i++) {
                zwlr_virtual_pointer_v1_motion(pointer, now(), wl_fixed_from_int(a), wl_fixed_from_int(b));
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else if (n == 3 && !strcmp(what, "place") && a >= 0 && b >= 0) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), (uint32_t)a, (uint32_t)b, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (n == 3 && !strcmp(what, "button")) {
            zwlr_virtual_pointer_v1_button(pointer, now(), (uint32_t)a,
                                           b ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (n == 3 && !strcmp(what, "key")) {
            zwp_virtual_keyboard_v1_key(keyboard, now(), (uint32_t)a,
                                        b ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            fail("unknown command");
        }
        if (wl_display_roundtrip(display) < 0)
            fail("the compositor closed the connection");
        puts("ok");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
