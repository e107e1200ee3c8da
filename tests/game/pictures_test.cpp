// The title and the first board, pixel for pixel against the pictures kept
// beside this file. TOLVENIX_UPDATE_PICTURES=1 writes them anew instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/session.h"
#include "tests/support/pngfile.h"

namespace {

void matchespicture(const hlframe &f, const char *name)
{
    std::string path = std::string(PICTURE_DIR) + "/" + name;
    if (getenv("TOLVENIX_UPDATE_PICTURES")) {
        ASSERT_EQ(writepng(path.c_str(), screenpixels(f.vram.data(), f.palette)), 0);
        return;
    }
    std::vector<uint32_t> want;
    int w = 0, h = 0;
    ASSERT_EQ(readpng(path.c_str(), want, w, h), 0) << path;
    ASSERT_EQ(w, VIDWIDTH);
    ASSERT_EQ(h, VIDHEIGHT);
    int wrong = 0;
    for (int i = 0; i < VIDWIDTH * VIDHEIGHT; i++)
        wrong += (want[i] & 0xFFFFFF) != f.palette[f.vram[i]];
    EXPECT_EQ(wrong, 0) << name << ": pixels that differ";
}

TEST(pictures, titleandfirstboard)
{
    session s = playsession([] {
        hlat(2500);
        hlsnap();
        hlsnap(); // the first wait of the play loop: the board as first drawn
        hlkey('q');
    });
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames[0].ms, 2500);
    matchespicture(s.frames[0], "title.png");
    matchespicture(s.frames[1], "board.png");
}

} // namespace
