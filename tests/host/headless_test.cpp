// The headless machine itself: its virtual clock, the script, the records it
// keeps, and the display and mouse it can be told it lacks; and the host
// calls every host shares as they run on it: when a polling loop waits, and
// what a quit cuts short.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/common/keys.h"
#include "mouse/mouse.h"
#include "tests/host/machine.h"
#include "tests/support/pngfile.h"

namespace {

class virtualclock : public onmachine {};

TEST_F(virtualclock, delayadvancesatonceanddeliverstimedeventsontheway)
{
    int64_t t = hlclock();
    hlat(t + 50);
    hlpress(0);
    hlat(t + 70);
    hlsnap();
    hlat(t + 500);
    hlrelease(0);
    delay(100);
    EXPECT_EQ(hlclock(), t + 100);
    ASSERT_FALSE(hlframes().empty());
    EXPECT_EQ(hlframes().back().ms, t + 70);
    EXPECT_EQ(leftbutton(), 1);
    // The release waits for its time: the next wait jumps the clock there.
    while (leftbutton()) {
    }
    EXPECT_EQ(hlclock(), t + 500);
}

TEST_F(virtualclock, anuntimedeventholdsbackthetimedonesafterit)
{
    int64_t t = hlclock();
    hlkey('a');
    hlat(t + 10);
    hlkey('b');
    delay(20);
    EXPECT_FALSE(keywaiting());
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 'b');
    EXPECT_EQ(hlclock(), t + 20) << "the time had already passed";
}

TEST_F(virtualclock, snapsaretakenatthewaitbeforethenextevent)
{
    size_t before = hlframes().size();
    mouseshow();
    hlsnap();
    hlsnap();
    hlmove(10, 10);
    hlsnap();
    settle();
    ASSERT_EQ(hlframes().size(), before + 3);
    EXPECT_EQ(hlframes()[before].px, 320);
    EXPECT_EQ(hlframes()[before + 1].px, 320);
    EXPECT_EQ(hlframes()[before + 2].px, 10);
    EXPECT_TRUE(hlframes()[before + 2].pointershown);
}

TEST_F(virtualclock, tonesarelogged)
{
    size_t before = hltones().size();
    int64_t t = hlclock();
    sound(440);
    delay(100);
    sound(880);
    delay(50);
    nosound();
    delay(30);
    ASSERT_EQ(hltones().size(), before + 2);
    hltone first = hltones()[before], second = hltones()[before + 1];
    EXPECT_EQ(first.ms, t);
    EXPECT_EQ(first.hz, 440u);
    EXPECT_EQ(first.length, 100);
    EXPECT_EQ(second.ms, t + 100);
    EXPECT_EQ(second.hz, 880u);
    EXPECT_EQ(second.length, 50);
}

TEST_F(virtualclock, resetsareloggedwiththeirtime)
{
    size_t before = hlresets().size();
    delay(25);
    int64_t t = hlclock();
    mousereset();
    delay(5);
    mousereset();
    ASSERT_EQ(hlresets().size(), before + 2);
    EXPECT_EQ(hlresets()[before], t);
    EXPECT_EQ(hlresets()[before + 1], t + 5);
}

class script : public onmachine {};

TEST_F(script, eachwaitdeliversoneevent)
{
    hlkey('x');
    hlkey('y');
    while (!kbhit()) {
    }
    EXPECT_EQ(getch(), 'x');
    EXPECT_FALSE(keywaiting()) << "the second key is still in the script";
    EXPECT_EQ(getch(), 'y');
}

TEST_F(script, anemptyscriptquitsandcountsit)
{
    asaprogram([] {
        int starved = hlstarved();
        hlpress(0);
        settle();
        while (leftbutton()) {
        }
        EXPECT_EQ(getch(), QUITKEY);
        EXPECT_EQ(getch(), QUITKEY) << "getch with nothing left quits as well";
        EXPECT_EQ(hlstarved() - starved, 2);
        int64_t t = hlclock();
        delay(100);
        EXPECT_EQ(hlclock(), t) << "a pause after it ends at once";
    });
}

TEST_F(script, quittypesakeyandletsthebuttonsgo)
{
    asaprogram([] {
        hlpress(0);
        hlpress(1);
        hlquit();
        while (!kbhit()) {
        }
        EXPECT_EQ(getch(), QUITKEY);
        EXPECT_EQ(ask(3).bx, 0);
    });
}

TEST_F(script, aquitcutsthepauseitcomesinandthoseafteritshort)
{
    asaprogram([] {
        int64_t t = hlclock();
        hlat(t + 1000);
        hlquit();
        delay(5000);
        EXPECT_EQ(hlclock(), t + 1000);
        EXPECT_EQ(getch(), QUITKEY);
        delay(100);
        EXPECT_EQ(hlclock(), t + 1000);
    });
}

struct pacecase {
    int64_t at;   // ms from now the key is scripted for, or -1: untimed
    int drawn;    // passes that draw before the loop is left idle
    int passes;   // until the key test finds the key
    int64_t took; // virtual ms it took
};

void PrintTo(const pacecase &c, std::ostream *os)
{
    *os << (c.at < 0 ? "untimed" : "at" + std::to_string(c.at)) << "drawn" << c.drawn;
}

class pacing : public onmachine, public testing::WithParamInterface<pacecase> {};

// The play loop's calls, readmouse then the key test, drawing in the first
// passes, until a key is waiting: an idle loop waits for input once its
// calls have gone round twice alike, a loop that draws never waits, and an
// event whose time has come needs no wait.
TEST_P(pacing, theplayloopwaitsonlywhenidle)
{
    pacecase c = GetParam();
    int64_t t = hlclock();
    if (c.at >= 0)
        hlat(t + c.at);
    hlkey('k');
    int pass = 1;
    for (;; pass++) {
        mousestate sample;
        readmouse(&sample);
        if (pass <= c.drawn)
            vidtouch();
        if (kbhit())
            break;
    }
    EXPECT_EQ(pass, c.passes);
    EXPECT_EQ(hlclock() - t, c.took);
    EXPECT_EQ(getch(), 'k');
}

INSTANTIATE_TEST_SUITE_P(hostcalls, pacing,
                         testing::Values(pacecase{-1, 0, 3, 0}, pacecase{-1, 100, 102, 0}, pacecase{300, 0, 3, 300},
                                         pacecase{0, 0, 1, 0}));

TEST(keybuffer, holdsfifteenkeysanddropsthenext)
{
    for (int k = 1; k <= 16; k++)
        keyput(k);
    for (int k = 1; k <= 15; k++) {
        ASSERT_TRUE(keywaiting());
        EXPECT_EQ(keytake(), k);
    }
    EXPECT_FALSE(keywaiting());
    keyput(99);
    EXPECT_EQ(keytake(), 99) << "the ring goes on after wrapping";
}

TEST(display, lendsthevideomemoryorisabsent)
{
    static uint8_t vram[VIDWIDTH * VIDHEIGHT];
    static uint32_t palette[16];
    hlsetdisplay(0);
    EXPECT_EQ(vidopen(vram, palette), -1);
    EXPECT_EQ(hlvram(), nullptr);
    hlsetdisplay(1);
    EXPECT_EQ(vidopen(vram, palette), 0);
    EXPECT_EQ(hlvram(), vram);
    EXPECT_EQ(hlpalette(), palette);
    vidclose();
    EXPECT_EQ(hlvram(), nullptr);
}

// The file as a screenful of 0xRRGGBB pixels, or nothing when it is not one.
std::vector<uint32_t> readscreen(const std::string &path)
{
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    if (readpng(path.c_str(), rgb, w, h) != 0 || w != VIDWIDTH || h != VIDHEIGHT)
        return {};
    return rgb;
}

uint32_t pixel(const std::vector<uint32_t> &rgb, int x, int y) { return rgb[y * VIDWIDTH + x]; }

TEST(png, showsthepicturethroughthepaletteandthepointer)
{
    hlframe f;
    f.ms = 0;
    f.vram.assign(VIDWIDTH * VIDHEIGHT, 1);
    f.vram[479 * VIDWIDTH + 639] = 2;
    for (int i = 0; i < 16; i++)
        f.palette[i] = 0x010203u * uint32_t(i);
    f.palette[1] = 0x0000AAu;
    f.palette[2] = 0xFF5555u;
    f.pointershown = 1;
    f.px = 100;
    f.py = 200;
    std::string path = testing::TempDir() + "hostframe" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(writepng(path.c_str(), framepixels(f)), 0);
    std::vector<uint32_t> rgb = readscreen(path);
    unlink(path.c_str());
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(pixel(rgb, 0, 0), 0x0000AAu);
    EXPECT_EQ(pixel(rgb, 639, 479), 0xFF5555u);
    EXPECT_EQ(pixel(rgb, 100, 200), 0x000000u) << "the arrow's outlined tip";
    EXPECT_EQ(pixel(rgb, 101, 205), 0xFFFFFFu) << "inside the arrow";
    EXPECT_EQ(pixel(rgb, 110, 200), 0x0000AAu) << "beside the arrow";
    EXPECT_EQ(f.vram[200 * VIDWIDTH + 100], 1) << "never drawn into the video memory";

    f.pointershown = 0;
    ASSERT_EQ(writepng(path.c_str(), framepixels(f)), 0);
    rgb = readscreen(path);
    unlink(path.c_str());
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(pixel(rgb, 101, 205), 0x0000AAu);
}

TEST(png, reportsafilethatcannotbewritten)
{
    hlframe f;
    f.vram.assign(VIDWIDTH * VIDHEIGHT, 0);
    std::string path = testing::TempDir() + "no-such-folder/frame.png";
    EXPECT_EQ(writepng(path.c_str(), framepixels(f)), -1);
}

} // namespace
