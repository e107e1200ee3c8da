// The reader runs on a thread of its own with a connection of its own, so
// that the play loop waits for the X server only a bounded moment as the
// mouse is captured or freed: it sleeps in poll() on
// that connection, counts each raw event as it comes and wakes the host with
// an SDL event. Nothing of SDL's own connection is touched; SDL reads its
// events and the reader reads its own. Xlib takes calls from two threads:
// SDL has called XInitThreads before its first window (and libX11 1.8 does
// so by itself).
//
// What is counted is the device's raw motion, before the X server's
// acceleration, as SDL's relative mode counts it. Devices that report
// positions (a tablet, a touchscreen, a virtual machine's tablet pointer)
// count the change of position between their reports, in screen pixels;
// the first report after the capture counts nothing. XTest carries both
// kinds on one device, as its programs send motion (xdotool's relative
// moves) or place the pointer (a remote desktop): a report that puts the
// pointer on the screen point that its values name is a placement.

#include "host/sdl/rawmotion.h"

#ifdef _WIN32

// Windows has no X server: there SDL's relative mode counts the mouse, on
// Windows' own raw input.
int rawmotionopen(SDL_Window *, Uint32) { return 0; }
void rawmotionclose(void) {}
int rawmotionopened(void) { return 0; }
void rawmotioncount(int, SDL_Rect) {}
void rawmotiontake(double *dx, double *dy) { *dx = *dy = 0; }

#else

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

// How far, in screen pixels, the pointer may land from a point and still be
// taken to have been placed there: the X server holds it at whole pixels.
const double near = 1;
// How long, in ms, an XTest report waits for the event that says where the
// pointer went: the X server sends them together.
const int reportwait = 20;
// How long, in ms, the host waits at most for the reader to catch up with
// the X server: a reader that takes longer, or a server that does not
// answer, costs the motion on the way, never the play loop.
const int catchupwait = 250;

struct device {
    int pointer = 0; // a physical or XTest pointer under a master, not a master or a floating one
    int xtest = 0;
    int absolute = 0;                         // reports positions
    double low[2] = {0, 0}, high[2] = {0, 0}; // an absolute device's range, both axes
    // A device that reports positions: the last one on each axis, in screen
    // pixels, and the capture it came in, by number.
    double last[2] = {0, 0};
    int epoch[2] = {0, 0};
    // An XTest report waits for the event that says where the pointer went.
    int waiting = 0;
    Time time = 0;
    int axes = 0; // bit 0 x, bit 1 y
    double raw[2] = {0, 0};
};

// What the host sets and takes, under the lock.
struct shared {
    std::mutex lock;
    int counting = 0;
    int epoch = 0; // one more at each capture
    SDL_Rect area = {0, 0, 0, 0};
    double dx = 0, dy = 0;
    int woken = 0; // a wake event is on its way, its motion not yet taken
    // Catching up: the host asks, by number, and the reader answers once it
    // has counted all the X server had sent before it was asked.
    int asked = 0, answered = 0, reading = 0;
    std::condition_variable caughtup;
};

// A copy of what the host set, taken once a batch of events.
struct view {
    int counting, epoch, asked;
    SDL_Rect area;
};

struct rawreader {
    Display *x = nullptr;
    int xi = 0;             // the extension's opcode
    int call[2] = {-1, -1}; // a pipe: a byte in it asks the reader to catch up, its closing ends it
    std::thread thread;
    Uint32 wake = 0;
    int screenw = 0, screenh = 0;
    std::map<int, device> devices;
    shared s;
};
rawreader reader;

void finddevices(void)
{
    std::map<int, device> found;
    int n = 0;
    XIDeviceInfo *info = XIQueryDevice(reader.x, XIAllDevices, &n);
    for (int i = 0; i < n; i++) {
        const XIDeviceInfo &in = info[i];
        device d;
        auto known = reader.devices.find(in.deviceid);
        if (known != reader.devices.end())
            d = known->second;
        d.pointer = in.use == XISlavePointer;
        d.xtest = strstr(in.name, "XTEST pointer") != nullptr;
        d.absolute = 0;
        for (int c = 0; c < in.num_classes; c++) {
            if (in.classes[c]->type != XIValuatorClass)
                continue;
            const auto *v = reinterpret_cast<const XIValuatorClassInfo *>(in.classes[c]);
            if (v->number > 1)
                continue;
            d.absolute |= v->mode == XIModeAbsolute;
            d.low[v->number] = v->min;
            d.high[v->number] = v->max;
        }
        found[in.deviceid] = d;
    }
    XIFreeDeviceInfo(info);
    reader.devices = found;
}

// Axis a of v, held within the area on the screen as the X server holds
// the pointer in the window.
double held(double v, int a, const SDL_Rect &area)
{
    int size = a ? reader.screenh : reader.screenw;
    int lo = a ? area.y : area.x, hi = lo + (a ? area.h : area.w) - 1;
    lo = std::max(lo, 0);
    hi = std::min(hi, size - 1);
    return hi < lo ? v : std::clamp(v, double(lo), double(hi));
}

// Whether an XTest report placed the pointer rather than moved it: the
// X server put the pointer on the point its values name, held within the
// area, on each axis; the values of a placement are a point on the screen,
// never below 0. The event that says where the pointer went names the axes
// that the report moved on; a relative report leaves out those it did not.
// A move could land there only from the screen's corner, or by more than
// the area in one report.
int placed(const device &d, const XIValuatorState &now, const SDL_Rect &area)
{
    int axes = 0;
    const double *value = now.values;
    for (int i = 0; i < now.mask_len * 8; i++) {
        if (!XIMaskIsSet(now.mask, i))
            continue;
        if (i < 2 && d.raw[i] >= 0 && std::fabs(*value - held(d.raw[i], i, area)) <= near)
            axes |= 1 << i;
        value++;
    }
    return d.axes && axes == d.axes;
}

// A report of position p, in screen pixels: the change since the last one.
void position(device &d, const double *p, const view &v, double *counted)
{
    for (int a = 0; a < 2; a++) {
        if (!(d.axes >> a & 1))
            continue;
        if (d.epoch[a] == v.epoch)
            counted[a] += p[a] - d.last[a];
        d.last[a] = p[a];
        d.epoch[a] = v.epoch;
    }
}

void motion(device &d, double *counted)
{
    counted[0] += d.raw[0];
    counted[1] += d.raw[1];
}

void rawevent(const XIRawEvent *e, const view &v, double *counted)
{
    auto found = reader.devices.find(e->deviceid);
    if (e->deviceid != e->sourceid || found == reader.devices.end() || !found->second.pointer)
        return;
    device &d = found->second;
    if (d.waiting)
        motion(d, counted);
    d.waiting = 0;
    d.axes = 0;
    d.raw[0] = d.raw[1] = 0;
    const double *raw = e->raw_values;
    for (int i = 0; i < e->valuators.mask_len * 8; i++) {
        if (!XIMaskIsSet(e->valuators.mask, i))
            continue;
        if (i < 2) {
            d.axes |= 1 << i;
            d.raw[i] = *raw;
        }
        raw++;
    }
    if (d.absolute) {
        double p[2];
        for (int a = 0; a < 2; a++) {
            double range = d.high[a] - d.low[a];
            p[a] = range > 0 ? (d.raw[a] - d.low[a]) * (a ? reader.screenh : reader.screenw) / range : 0;
        }
        position(d, p, v, counted);
    } else if (d.xtest) {
        d.waiting = 1;
        d.time = e->time;
    } else {
        motion(d, counted);
    }
}

// Where an XTest report waiting for it put the pointer.
void motionevent(const XIDeviceEvent *e, const view &v, double *counted)
{
    auto found = reader.devices.find(e->deviceid);
    if (e->deviceid != e->sourceid || found == reader.devices.end() || !found->second.waiting ||
        found->second.time != e->time)
        return;
    device &d = found->second;
    d.waiting = 0;
    if (placed(d, e->valuators, v.area))
        position(d, d.raw, v, counted);
    else
        motion(d, counted);
}

void take(XEvent *e, const view &v, double *counted)
{
    XGenericEventCookie *c = &e->xcookie;
    if (c->type != GenericEvent || c->extension != reader.xi || !XGetEventData(reader.x, c))
        return;
    switch (c->evtype) {
    case XI_RawMotion:
        rawevent(static_cast<XIRawEvent *>(c->data), v, counted);
        break;
    case XI_Motion:
        motionevent(static_cast<XIDeviceEvent *>(c->data), v, counted);
        break;
    case XI_HierarchyChanged:
        finddevices();
        break;
    case XI_DeviceChanged:
        if (static_cast<XIDeviceChangedEvent *>(c->data)->reason == XIDeviceChange)
            finddevices();
        break;
    }
    XFreeEventData(reader.x, c);
}

void publish(const view &v, const double *counted)
{
    if (!v.counting || (counted[0] == 0 && counted[1] == 0))
        return;
    std::lock_guard<std::mutex> hold(reader.s.lock);
    if (!reader.s.counting || reader.s.epoch != v.epoch)
        return;
    reader.s.dx += counted[0];
    reader.s.dy += counted[1];
    if (!reader.s.woken) {
        SDL_Event e = {};
        e.type = reader.wake;
        reader.s.woken = SDL_PushEvent(&e) == 1;
    }
}

view current(void)
{
    std::lock_guard<std::mutex> hold(reader.s.lock);
    return {reader.s.counting, reader.s.epoch, reader.s.asked, reader.s.area};
}

void answer(int asked)
{
    std::lock_guard<std::mutex> hold(reader.s.lock);
    reader.s.answered = asked;
    reader.s.caughtup.notify_all();
}

void ended(void)
{
    std::lock_guard<std::mutex> hold(reader.s.lock);
    reader.s.reading = 0;
    reader.s.caughtup.notify_all();
}

int waiting(void)
{
    for (auto &[id, d] : reader.devices)
        if (d.waiting)
            return 1;
    return 0;
}

// Reports whose pointer's event has not come are counted as motion.
void unanswered(double *counted)
{
    for (auto &[id, d] : reader.devices)
        if (d.waiting) {
            d.waiting = 0;
            motion(d, counted);
        }
}

void readevents(void)
{
    pollfd fds[2] = {{ConnectionNumber(reader.x), POLLIN, 0}, {reader.call[0], POLLIN, 0}};
    for (;;) {
        view v = current();
        double counted[2] = {0, 0};
        while (XPending(reader.x)) {
            XEvent e;
            XNextEvent(reader.x, &e);
            take(&e, v, counted);
        }
        publish(v, counted);
        answer(v.asked);
        int ready = poll(fds, 2, waiting() ? reportwait : -1);
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents & (POLLERR | POLLHUP))
            return;
        if (ready == 0) {
            double late[2] = {0, 0};
            unanswered(late);
            publish(v, late);
        }
        if (fds[1].revents) {
            char bytes[16];
            ssize_t n = read(reader.call[0], bytes, sizeof bytes);
            if (n == 0)
                return;
            // A round trip brings every event the server sent before it, to
            // be counted in the next batch.
            if (n > 0)
                XSync(reader.x, False);
        }
    }
}

void run(void)
{
    pthread_setname_np(pthread_self(), "rawmotion");
    readevents();
    ended();
}

// The X server sends the raw motion to the reader and the buttons to SDL,
// on two connections, and a busy machine may run the reader late: motion
// the hand made before a click can still be on its way when the click
// captures or frees the mouse. The host waits, within a bound, until the
// reader has counted all the server sent before now.
void catchup(void)
{
    std::unique_lock<std::mutex> hold(reader.s.lock);
    if (!reader.s.reading)
        return;
    int asked = ++reader.s.asked;
    char byte = 0;
    if (write(reader.call[1], &byte, 1) != 1)
        return;
    reader.s.caughtup.wait_for(hold, std::chrono::milliseconds(catchupwait),
                               [asked] { return reader.s.answered >= asked || !reader.s.reading; });
}

// The events the reader wants: every device's raw motion, where the pointer
// went, and devices coming, going and changing.
void wantevents(void)
{
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawMotion);
    XISetMask(mask, XI_Motion);
    XISetMask(mask, XI_HierarchyChanged);
    XISetMask(mask, XI_DeviceChanged);
    XIEventMask m = {XIAllDevices, int(sizeof mask), mask};
    XISelectEvents(reader.x, DefaultRootWindow(reader.x), &m, 1);
}

} // namespace

int rawmotionopen(SDL_Window *window, Uint32 wake)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    reader.x = XOpenDisplay(DisplayString(info.info.x11.display));
    int event, error, major = 2, minor = 2;
    if (!reader.x)
        return 0;
    if (!XQueryExtension(reader.x, "XInputExtension", &reader.xi, &event, &error) ||
        XIQueryVersion(reader.x, &major, &minor) != Success || major * 100 + minor < 202 ||
        pipe2(reader.call, O_NONBLOCK | O_CLOEXEC) != 0) {
        XCloseDisplay(reader.x);
        reader.x = nullptr;
        return 0;
    }
    reader.wake = wake;
    reader.screenw = DisplayWidth(reader.x, DefaultScreen(reader.x));
    reader.screenh = DisplayHeight(reader.x, DefaultScreen(reader.x));
    wantevents();
    finddevices();
    XFlush(reader.x);
    reader.s.reading = 1;
    reader.thread = std::thread(run);
    return 1;
}

void rawmotionclose(void)
{
    if (!reader.x)
        return;
    close(reader.call[1]);
    reader.thread.join();
    close(reader.call[0]);
    XCloseDisplay(reader.x);
    reader.x = nullptr;
    reader.devices.clear();
    std::lock_guard<std::mutex> hold(reader.s.lock);
    reader.s.counting = 0;
    reader.s.dx = reader.s.dy = 0;
    reader.s.woken = 0;
}

int rawmotionopened(void) { return reader.x != nullptr; }

void rawmotioncount(int on, SDL_Rect area)
{
    if (reader.x && on != current().counting)
        catchup();
    std::lock_guard<std::mutex> hold(reader.s.lock);
    if (on && !reader.s.counting) {
        reader.s.epoch++;
        reader.s.dx = reader.s.dy = 0;
    }
    reader.s.counting = on;
    reader.s.area = area;
}

void rawmotiontake(double *dx, double *dy)
{
    std::lock_guard<std::mutex> hold(reader.s.lock);
    *dx = reader.s.dx;
    *dy = reader.s.dy;
    reader.s.dx = reader.s.dy = 0;
    reader.s.woken = 0;
}

#endif
