// The results the play screen shows, read off the screen of whole sessions.

#include <gtest/gtest.h>

#include <string>

#include "game/playstate.h"
#include "tests/game/screen.h"
#include "tests/game/session.h"

namespace {

// Large vertical motion leaves the pointer at the screen's edge, so clicks
// reach their column by horizontal motion alone, which never changes an
// operand. The pointer starts at the centre; a script runs in its session's
// own child process, so every session starts from there.
int pointerx = 320;

void click(int x)
{
    hlmickeys(x - pointerx, 0);
    pointerx = x;
    hlpress(0);
    hlrelease(0);
}

// From the start values (1, 0, add): sets both operands by motion, then
// clicks round to op so that its result is shown for them.
void setup(operand first, operand second, int op)
{
    hlmickeys(0, first - 1);
    click(600);
    hlmickeys(0, second);
    for (int n = op == OPADD ? 4 : op - 1; n > 0; n--)
        click(40);
}

struct resultcase {
    operand first, second;
    int op;
    const char *result;
};

// Names the case in the test's name.
void PrintTo(const resultcase &c, std::ostream *os) { *os << c.first << "op" << c.op << "_" << c.second; }

class results : public testing::TestWithParam<resultcase> {};

TEST_P(results, shownforthechosenoperation)
{
    resultcase c = GetParam();
    session s = playsession([&] {
        setup(c.first, c.second, c.op);
        hlsnap();
        hlkey('q');
    });
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.frames.size(), 1u);
    const hlframe &f = s.frames[0];
    EXPECT_TRUE(boxshows(f, firstbox(), std::to_string(c.first)));
    EXPECT_TRUE(boxshows(f, secondbox(), c.second ? std::to_string(c.second) : ""));
    EXPECT_EQ(yellowlabel(f), c.op);
    EXPECT_TRUE(boxshows(f, resultbox(), c.result)) << "want " << c.result;
}

INSTANTIATE_TEST_SUITE_P(table, results,
                         testing::Values(resultcase{30000, 30000, OPADD, "-5536"},
                                         resultcase{-30000, 30000, OPSUB, "5536"}, resultcase{300, 300, OPMUL, "90000"},
                                         resultcase{-32768, -32768, OPMUL, "1073741824"}, resultcase{7, 2, OPDIV, "3"},
                                         resultcase{-7, 2, OPDIV, "-3"}, resultcase{1234, 0, OPDIV, "Err!"},
                                         resultcase{-32768, -1, OPDIV, "32768"}, resultcase{-5, 3, OPSUB, "-8"}));

TEST(results, operandalonekeepstheoldresultuntiltheoperationchanges)
{
    session s = playsession([] {
        hlsnap();
        hlmickeys(0, 5);
        hlsnap();
        click(40);
        hlsnap();
        hlkey('q');
    });
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.frames.size(), 3u);
    EXPECT_TRUE(boxshows(s.frames[0], resultbox(), "1"));
    EXPECT_TRUE(boxshows(s.frames[1], firstbox(), "6"));
    EXPECT_TRUE(boxshows(s.frames[1], resultbox(), "1"));
    EXPECT_TRUE(boxshows(s.frames[2], resultbox(), "6"));
}

TEST(results, secondboxstaysemptyuntilthesecondoperandmoves)
{
    session s = playsession([] {
        click(600);
        hlsnap();
        hlmickeys(0, 2);
        hlsnap();
        hlmickeys(0, -2);
        hlsnap();
        hlkey('q');
    });
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.frames.size(), 3u);
    EXPECT_TRUE(boxshows(s.frames[0], secondbox(), ""));
    EXPECT_TRUE(boxshows(s.frames[1], secondbox(), "2"));
    EXPECT_TRUE(boxshows(s.frames[2], secondbox(), "0"));
}

} // namespace
