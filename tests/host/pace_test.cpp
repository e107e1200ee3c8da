// When the host lets a polling game wait, and when it presents frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/mousedriver.h"
#include "host/common/pace.h"

namespace {

enum { L = 0x500, R = 0x501, POS = 3, MOTION = 0x0B, KB = CALLKBHIT };

// The positions in calls at which paceidle says to wait.
std::vector<int> waits(const std::vector<int> &calls)
{
    paceactivity();
    std::vector<int> at;
    for (size_t i = 0; i < calls.size(); i++)
        if (paceidle(calls[i]))
            at.push_back(int(i));
    return at;
}

std::vector<int> repeat(const std::vector<int> &cycle, int times)
{
    std::vector<int> calls;
    for (int i = 0; i < times; i++)
        calls.insert(calls.end(), cycle.begin(), cycle.end());
    return calls;
}

// The play loop's calls: readmouse, then the key test.
const std::vector<int> playloop = {L, R, POS, POS, MOTION, KB};

TEST(pace, theplayloopwaitsonlywhereitspassbegins)
{
    // Twice round, then the wait at the start of the third pass; after it
    // the count starts again from the waiting call.
    EXPECT_EQ(waits(repeat(playloop, 5)), (std::vector<int>{12, 24}));
}

TEST(pace, theloopmaybeginanywhere)
{
    std::vector<int> calls = repeat(playloop, 4);
    calls.erase(calls.begin(), calls.begin() + 3); // from the first mousex
    EXPECT_EQ(waits(calls), (std::vector<int>{12}));
}

TEST(pace, twocallsinarowarenotaloop) { EXPECT_TRUE(waits({POS, POS, MOTION, KB}).empty()); }

TEST(pace, waitingforareleasewaitsateverythirdpoll) { EXPECT_EQ(waits(repeat({L}, 7)), (std::vector<int>{2, 4, 6})); }

TEST(pace, activitystartsthecountagain)
{
    paceactivity();
    std::vector<int> calls = repeat(playloop, 2);
    for (int c : calls)
        EXPECT_FALSE(paceidle(c));
    paceactivity(); // an event, or the game drew
    for (int c : calls)
        EXPECT_FALSE(paceidle(c));
    EXPECT_TRUE(paceidle(playloop[0]));
}

TEST(pace, whatawaitbroughtbelongstothewaitingcall)
{
    paceactivity();
    std::vector<int> calls = repeat(playloop, 2);
    for (int c : calls)
        paceidle(c);
    ASSERT_TRUE(paceidle(L));
    paceactivity(); // the wait took an event
    pacewoke();
    // So the next wait comes at the start of a pass again, not mid-sample.
    std::vector<int> rest(calls.begin() + 1, calls.end());
    rest.push_back(L);
    std::vector<int> at;
    for (size_t i = 0; i < rest.size(); i++)
        if (paceidle(rest[i]))
            at.push_back(int(i));
    EXPECT_EQ(at, (std::vector<int>{int(rest.size()) - 1}));
}

TEST(pace, servicefiveisonecallperbutton)
{
    mouseregs left = {5, 0, 0, 0}, right = {5, 1, 0, 0}, pos = {3, 0, 0, 0}, posagain = {3, 7, 7, 7};
    EXPECT_NE(int33call(&left), int33call(&right));
    EXPECT_EQ(int33call(&pos), int33call(&posagain));
}

class frames : public testing::Test {
  protected:
    void SetUp() override
    {
        frameperiod(10);
        mouseregs r = {0, 0, 0, 0};
        drvinstall(1);
        drvservice(&r); // pointer hidden
        pacewaits();
        framepresented(1000);
    }
};

// The play loop's calls until they are found idle.
void catchup(void)
{
    const std::vector<int> loop = {L, R, POS, POS, MOTION, KB};
    for (int i = 0; i < 100; i++)
        if (paceidle(loop[i % loop.size()]))
            return;
    ADD_FAILURE() << "the loop was never found idle";
}

TEST_F(frames, nothingpendingnothingdue)
{
    EXPECT_EQ(framedue(1001), -1);
    EXPECT_EQ(framedue(5000), -1);
}

TEST_F(frames, achangeisduearefreshafterthelastframe)
{
    framechanged();
    EXPECT_DOUBLE_EQ(framedue(1004), 6);
    EXPECT_EQ(framedue(1010), 0);
    EXPECT_EQ(framedue(1500), 0);
    framepresented(1500);
    EXPECT_EQ(framedue(1501), -1);
}

// The event moves the pointer at 1020 and the game draws its answer a moment
// later: one frame shows both, once the loop has gone idle.
TEST_F(frames, achangewaitsforthegametocatchup)
{
    paceactivity();
    framechanged();
    EXPECT_DOUBLE_EQ(framedue(1020), 10) << "due although the game is still at work";
    EXPECT_DOUBLE_EQ(framedue(1021), 9);
    catchup();
    EXPECT_EQ(framedue(1021), 0);
}

TEST_F(frames, agamethatnevercatchesuphasitsframearefreshafterthechange)
{
    paceactivity();
    framechanged();
    EXPECT_DOUBLE_EQ(framedue(1004), 10);
    paceactivity();
    EXPECT_DOUBLE_EQ(framedue(1010), 4) << "the first sight of the change counts";
    EXPECT_EQ(framedue(1014), 0);
    framepresented(1014);
    paceactivity();
    framechanged();
    EXPECT_DOUBLE_EQ(framedue(1015), 10) << "the next change, seen at once";
}

TEST_F(frames, agamethatwaitshascaughtup)
{
    paceactivity();
    framechanged();
    pacewaits();
    EXPECT_EQ(framedue(1020), 0);
}

TEST_F(frames, thepointercountsonlywhileshown)
{
    drvplace(100, 100);
    EXPECT_EQ(framedue(1020), -1) << "a hidden pointer moved";
    mouseregs show = {1, 0, 0, 0};
    drvservice(&show);
    EXPECT_EQ(framedue(1020), 0) << "the pointer appeared";
    framepresented(1020);
    drvplace(100.5, 100.25);
    EXPECT_EQ(framedue(1040), -1) << "still on the same pixel";
    drvplace(101, 100);
    EXPECT_EQ(framedue(1040), 0);
    framepresented(1040);
    mouseregs hide = {2, 0, 0, 0};
    drvservice(&hide);
    EXPECT_EQ(framedue(1060), 0) << "the pointer went";
}

} // namespace
