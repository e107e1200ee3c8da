// A quarter of a million gestures of seeded random input on the headless
// machine, a million passes of the play loop and more: motion of every size,
// clicks in every zone and on its edges, both buttons in one sample, long
// holds, then a key. On the way the screen and the beeps are held against a
// model of the rules, and the growth of the program's own memory is measured.

#include <malloc.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "game/playstate.h"
#include "tests/game/screen.h"
#include "tests/game/session.h"

namespace {

const long soakgestures = 250000;
const int gesturesachunk = 200; // and fewer at first, so that the start is checked closely
const int mx = VIDWIDTH - 1;

// The program's own memory, measured once the start is behind it and again
// at the end, may grow by growthgoal KB. Under AddressSanitizer, whose
// allocator holds on to what is freed, it is the sanitizer's and not measured.
const long earlygestures = 2500;
const long growthgoal = 64;
#ifdef __SANITIZE_ADDRESS__
const bool memorymeasured = false;
#else
const bool memorymeasured = true;
#endif

// The rules, apart from the game: one call a sample the game takes.
struct model {
    operand first = 1, second = 0;
    int op = OPADD, which = 0, bkindex = 0;
    bool secondseen = false;  // the second box stays empty until the second operand is first non-zero
    std::string result = "1"; // for the operands of the pass in which the operation last changed
    int px = VIDWIDTH / 2;    // the pointer's column after the reset; one mickey a pixel across
    int64_t clock = 5000;     // virtual ms: the title, then 100 a beep
    long beeps = 0;
};

std::string resultof(const model &m)
{
    int32_t a = m.first, b = m.second;
    switch (m.op) {
    case OPADD:
        return std::to_string(operand(a + b));
    case OPSUB:
        return std::to_string(operand(a - b));
    case OPMUL:
        return std::to_string(a * b);
    }
    // -32768 / -1 is shown whole, as 32768.
    return b == 0 ? "Err!" : std::to_string(a / b);
}

// One pass of the play loop for a sample: the left click, the right click,
// then the motion, then the screen brought up to date.
void pass(model &m, bool left, bool right, int x, long dy)
{
    int op = m.op;
    if (left && x < mx / 4) {
        m.op = m.op % 4 + 1;
    } else if (left && x > mx / 2) {
        m.which = !m.which;
        m.beeps++;
        m.clock += 100;
    }
    if (right)
        m.bkindex = (m.bkindex + 1) % 14;
    operand &o = m.which ? m.second : m.first;
    o = operand(o + dy);
    m.secondseen = m.secondseen || m.second != 0;
    if (m.op != op)
        m.result = resultof(m);
}

// Written by the game's process and read by the test after it.
struct soakreport {
    long checks, disagreements;
    long earlygestures, earlykb, endgestures, endkb; // the program's own memory
    long tones, badtones;                            // the tones the machine recorded, and those not a beep
    long beeps;
};

struct soak {
    std::mt19937 rng{20261220};
    model m;
    long gestures = 0;
    int chunk = 1; // gestures in the next chunk
    soakreport *report;
};

int pick(soak &s, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(s.rng); }

// Motion of every size: none, a mickey, small, large, the 16-bit edges and
// far past them.
int mickeys(soak &s)
{
    static const int edges[] = {32767, 32768, 65535, 65536, 98303};
    static const int tops[] = {0, 1, 40, 2000, 40000, 1000000, 50000000};
    int size = pick(s, 0, 7);
    int v = size == 7 ? edges[pick(s, 0, 4)] : pick(s, 0, tops[size]);
    return pick(s, 0, 1) ? v : -v;
}

// The boundaries of the zones and the screen's edges as often as all the rest.
int clickcolumn(soak &s)
{
    static const int edges[] = {0, 1, mx / 4 - 1, mx / 4, mx / 4 + 1, mx / 2 - 1, mx / 2, mx / 2 + 1, mx};
    return pick(s, 0, 1) ? edges[pick(s, 0, 8)] : pick(s, 0, mx);
}

void move(soak &s, int dx, int dy)
{
    hlmickeys(dx, dy);
    s.m.px = std::clamp(s.m.px + dx, 0, mx);
}

// Motion while a button is held: the game stands still, and the next sample
// carries all of it at once.
long hold(soak &s, int moves)
{
    long dy = 0;
    for (int i = 0; i < moves; i++) {
        int d = mickeys(s);
        move(s, mickeys(s), d);
        dy += d;
    }
    return dy;
}

int holdlength(soak &s)
{
    int kind = pick(s, 0, 9);
    return kind < 6 ? 0 : kind < 9 ? pick(s, 1, 5) : pick(s, 20, 300);
}

// The pointer to column x, then a press seen by one sample, any motion
// while held, and the release.
void click(soak &s, int button, int x, int moves)
{
    int dy = pick(s, 0, 3) ? 0 : mickeys(s);
    move(s, x - s.m.px, dy);
    pass(s.m, false, false, x, dy);
    hlpress(button);
    pass(s.m, button == 0, button == 1, x, 0);
    long held = hold(s, moves);
    hlrelease(button);
    pass(s.m, false, false, s.m.px, held);
}

// Both buttons in one sample: both go down while the game beeps for a click
// on the operand side, so that the next sample finds them held together.
void bothbuttons(soak &s)
{
    click(s, 0, pick(s, mx / 2 + 1, mx), 0);
    long beep = s.m.clock - 100;
    int x = clickcolumn(s), dy = mickeys(s);
    hlat(beep + 20);
    move(s, x - s.m.px, dy);
    hlat(beep + 40);
    hlpress(0);
    hlat(beep + 60);
    hlpress(1);
    pass(s.m, true, true, x, dy);
    long held = hold(s, holdlength(s));
    int firstup = pick(s, 0, 1);
    hlrelease(firstup);
    held += hold(s, pick(s, 0, 2));
    hlrelease(!firstup);
    pass(s.m, false, false, s.m.px, held);
}

void gesture(soak &s)
{
    int kind = pick(s, 0, 99);
    if (kind < 45) {
        int dx = mickeys(s), dy = mickeys(s);
        move(s, dx, dy);
        pass(s.m, false, false, s.m.px, dy);
    } else if (kind < 92) {
        click(s, kind < 77 ? 0 : 1, clickcolumn(s), holdlength(s));
    } else {
        bothbuttons(s);
    }
}

// The memory the program holds of its own, in KB: its anonymous resident
// pages, once the allocator has given back the pages it keeps free, which
// would otherwise stay as the largest chunk of script so far left them. The
// pages of code are left out: they come in as code first runs.
long ownkb(void)
{
    malloc_trim(0);
    long size = 0, resident = 0, shared = 0;
    if (FILE *f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%ld %ld %ld", &size, &resident, &shared) != 3)
            resident = shared = 0;
        fclose(f);
    }
    return (resident - shared) * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the screen shows against the model: empty when they agree.
std::string disagreement(const hlframe &f, const model &m)
{
    std::string why;
    if (!boxshows(f, firstbox(), std::to_string(m.first)))
        why += " first box";
    if (!boxshows(f, secondbox(), m.secondseen ? std::to_string(m.second) : ""))
        why += " second box";
    if (!boxshows(f, resultbox(), m.result))
        why += " result box";
    if (yellowlabel(f) != m.op)
        why += " yellow label";
    if (f.palette[0] != egacolour(m.bkindex))
        why += " background";
    return why;
}

// The game against the model as it stood when the check was queued.
// Reading the boxes draws on a screen of the process's own, so the screen is
// read in a copy of the process, which has the game's picture to itself.
void check(soak &s, const model &m)
{
    s.report->checks++;
    std::string why;
    if (hlclock() != m.clock || s.report->tones + long(hltones().size()) != m.beeps)
        why = " clock or beeps";
    pid_t pid = fork();
    if (pid == 0) {
        hlframe f;
        f.vram.assign(hlvram(), hlvram() + VIDWIDTH * VIDHEIGHT);
        std::copy(hlpalette(), hlpalette() + 16, f.palette);
        _exit(disagreement(f, m).empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        why += " screen";
    if (why.empty())
        return;
    s.report->disagreements++;
    fprintf(stderr, "gesture %ld:%s: model first %d second %d (%s) op %d result %s background %d\n", s.gestures,
            why.c_str(), m.first, m.second, m.secondseen ? "shown" : "not yet shown", m.op, m.result.c_str(),
            m.bkindex);
}

// The tones so far checked, then let go, so that the machine's record of them
// stays small and the memory measured is the game's own.
void taketones(soak &s)
{
    for (const hltone &t : hltones()) {
        if (t.hz == 8000 && t.length == 100)
            continue;
        s.report->badtones++;
        fprintf(stderr, "gesture %ld: %u Hz for %lld ms at %lld\n", s.gestures, t.hz, (long long)t.length,
                (long long)t.ms);
    }
    s.report->tones += long(hltones().size());
    hlforget();
}

void queuechunk(soak &s);

// At the end of each chunk, with the game gone idle and its screen up to date.
void chunkdone(soak &s)
{
    check(s, s.m);
    taketones(s);
    if (!s.report->earlygestures && s.gestures >= earlygestures) {
        s.report->earlygestures = s.gestures;
        s.report->earlykb = ownkb();
    }
    if (s.gestures < soakgestures) {
        queuechunk(s);
        return;
    }
    s.report->endgestures = s.gestures;
    s.report->endkb = ownkb();
    s.report->beeps = s.m.beeps;
    hlkey('q');
}

void queuechunk(soak &s)
{
    for (int i = 0; i < s.chunk; i++)
        gesture(s);
    s.gestures += s.chunk;
    s.chunk = std::min(2 * s.chunk, gesturesachunk);
    hlcall([&s] { chunkdone(s); });
}

// A fixed start before the random part: the second box stays empty while the
// second operand is 0, even once it has wrapped round to 0, and shows 0 once
// it has been something else.
void opening(soak &s)
{
    hlcall([&s] { check(s, model{}); });
    click(s, 0, mx, 0);
    for (int dy : {0, 65536, -131072, 1, -1}) {
        move(s, 0, dy);
        pass(s.m, false, false, s.m.px, dy);
        hlcall([&s, m = s.m] { check(s, m); });
    }
    click(s, 0, mx, 0);
    hlcall([&s] { chunkdone(s); });
}

TEST(soak, aquarterofamilliongestures)
{
    void *shared = mmap(nullptr, sizeof(soakreport), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    soak s;
    s.report = new (shared) soakreport{};
    session game = playsession([&] { opening(s); });
    soakreport r = *s.report;
    munmap(shared, sizeof(soakreport));

    endednormally(game);
    EXPECT_GE(r.endgestures, soakgestures);
    EXPECT_GT(r.checks, 500);
    EXPECT_EQ(r.disagreements, 0);
    EXPECT_EQ(r.tones + long(game.tones.size()), r.beeps);
    EXPECT_EQ(r.badtones, 0);
    printf("soak: %ld gestures, %ld checks against the model, %ld beeps\n", r.endgestures, r.checks, r.beeps);

    if (!memorymeasured) {
        printf("soak: memory not measured: the sanitizer's allocator holds on to what is freed\n");
        return;
    }
    EXPECT_GT(r.earlykb, 0) << "no memory figure";
    EXPECT_LE(r.endkb - r.earlykb, growthgoal);
    printf("soak: the program's own memory %ld KB after %ld gestures, %ld KB after %ld: %+ld KB "
           "(goal: at most +%ld KB)\n",
           r.earlykb, r.earlygestures, r.endkb, r.endgestures, r.endkb - r.earlykb, growthgoal);
}

} // namespace
