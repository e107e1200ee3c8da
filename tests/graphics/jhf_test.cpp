// The JHF reader on the real fonts and on bytes that are not quite a font.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "graphics/jhf.h"

namespace {

namespace fs = std::filesystem;

// Opened in binary so that CR and LF bytes reach the reader as they stand. A path that cannot be
// opened gives an empty string, which the reader is expected to refuse.
std::string sample(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
std::string sample(const char *file) { return sample(fs::path(HERSHEY_SAMPLES) / file); }

// The length goes along with the bytes, so nothing here leans on a terminating zero, and a zero
// byte in a damaged font is passed on like another.
int read(const std::string &bytes, strokefont &font)
{
    return readjhf(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), font);
}

// The sizes are asserted first because the loops index b by a's size. A failed ASSERT leaves only
// this function; the calling test goes on.
void expectsame(const strokefont &a, const strokefont &b)
{
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    ASSERT_EQ(a.segments.size(), b.segments.size());
    EXPECT_EQ(a.baseline, b.baseline);
    EXPECT_EQ(a.capheight, b.capheight);
    for (size_t i = 0; i < a.glyphs.size(); i++) {
        EXPECT_EQ(a.glyphs[i].left, b.glyphs[i].left);
        EXPECT_EQ(a.glyphs[i].right, b.glyphs[i].right);
        EXPECT_EQ(a.glyphs[i].first, b.glyphs[i].first);
        EXPECT_EQ(a.glyphs[i].count, b.glyphs[i].count);
    }
    for (size_t i = 0; i < a.segments.size(); i++) {
        const strokesegment &s = a.segments[i], &t = b.segments[i];
        EXPECT_TRUE(s.x0 == t.x0 && s.y0 == t.y0 && s.x1 == t.x1 && s.y1 == t.y1) << "segment " << i;
    }
}

TEST(jhf, readsthetwofonts)
{
    strokefont f;
    ASSERT_EQ(read(sample("futural.jhf"), f), 0);
    ASSERT_EQ(f.glyphs.size(), 96u);
    EXPECT_EQ(f.baseline, 9);
    EXPECT_EQ(f.capheight, 21);
    // "KFK[ RYFY[ RKPYP": two stems and the bar, in that order.
    const strokeglyph &h = f.glyphs['H' - 32];
    // Coordinates are letters counted from 'R': the bounds "G]" are 71 - 82 = -11 and 93 - 82 =
    // 11.
    EXPECT_EQ(h.left, -11);
    EXPECT_EQ(h.right, 11);
    ASSERT_EQ(h.count, 3);
    // "KF" is (75 - 82, 70 - 82) = (-7, -12) and "K[" is (-7, 9), joined as the first stem. " R"
    // lifts the pen, so no segment links one stem to the next.
    const strokesegment want[] = {{-7, -12, -7, 9}, {7, -12, 7, 9}, {-7, -2, 7, -2}};
    for (int i = 0; i < 3; i++) {
        // Segments of the whole font lie in one array; a glyph's own are the count entries from
        // its first.
        const strokesegment &s = f.segments[h.first + i];
        EXPECT_TRUE(s.x0 == want[i].x0 && s.y0 == want[i].y0 && s.x1 == want[i].x1 && s.y1 == want[i].y1)
            << "segment " << i;
    }
    EXPECT_EQ(f.glyphs[0].count, 0) << "the space has no strokes";

    // The same font object is read into again, so 96 glyphs also shows that the second read
    // replaces the first font and does not add to it.
    ASSERT_EQ(read(sample("rowmant.jhf"), f), 0);
    EXPECT_EQ(f.glyphs.size(), 96u);
    EXPECT_EQ(f.capheight, 21);
    EXPECT_EQ(f.glyphs['H' - 32].right - f.glyphs['H' - 32].left, 24);
}

// Long glyphs may go on over several lines; lines may end in CR LF, or in CR
// alone as old Macs wrote them.
TEST(jhf, continuationlinesandcrlfandcrreadthesame)
{
    std::string original = sample("rowmant.jhf");
    strokefont want, got;
    ASSERT_EQ(read(original, want), 0);

    std::string wrapped, crlf, cr;
    size_t start = 0;
    while (start < original.size()) {
        size_t end = original.find('\n', start);
        std::string line = original.substr(start, end - start);
        // Pieces of 72 keep pairs whole: the first holds the 8 header characters and 32 pairs,
        // later ones up to 36 pairs. A line of 150 characters becomes 72, 72 and 6.
        for (size_t i = 0; i < line.size(); i += 72)
            wrapped += line.substr(i, 72) + "\n";
        crlf += line + "\r\n";
        cr += line + "\r";
        start = end + 1;
    }
    ASSERT_EQ(read(wrapped, got), 0);
    expectsame(got, want);
    ASSERT_EQ(read(crlf, got), 0);
    expectsame(got, want);
    ASSERT_EQ(read(cr, got), 0);
    expectsame(got, want);
}

// Forty glyphs without strokes, from the space, then what stands for 'H'.
std::string withh(const std::string &h)
{
    // 'H' - 32 is 40, so h lands at index 40, where the reader expects 'H'. The count 1 covers
    // just the bounds pair "JZ".
    std::string s;
    for (int i = 0; i < 'H' - 32; i++)
        s += "    1  1JZ\n";
    return s + h;
}

TEST(jhf, malformedinputisrefused)
{
    // Most cases alter one thing in the well-formed 'H' line. That line has 8 header characters
    // and 9 pairs, bounds and pen lifts included, 26 in all, so cutting it to 25 halves the last
    // pair.
    const struct {
        const char *why;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"only line ends", "\n\n\r\n"},
        {"no 'H'", "    1  1JZ\n"},
        {"a header cut short", withh("  800")},
        {"count not a number", withh("    1 x9G]KFK[ RYFY[ RKPYP\n")},
        {"digits before spaces", withh("    19  G]KFK[ RYFY[ RKPYP\n")},
        {"count 0", withh("    1  0\n")},
        {"fewer pairs than the count", withh("    1 10G]KFK[ RYFY[ RKPYP\n")},
        {"a pair cut in half", withh(std::string("    1  9G]KFK[ RYFY[ RKPYP").substr(0, 25))},
        {"more than the count", withh("    1  8G]KFK[ RYFY[ RKPYP\n")},
        {"right bound left of the left", withh("    1  9]GKFK[ RYFY[ RKPYP\n")},
        {"'H' without strokes", withh("    1  1G]\n")},
        {"'H' without height", withh("    1  3G]KFYF\n")},
        {"header broken by a line end", withh("    1\n  9G]KFK[ RYFY[ RKPYP\n")},
    };
    strokefont good;
    // If this base were refused, the cases below would pass without showing anything about their
    // own damage.
    ASSERT_EQ(read(withh("    1  9G]KFK[ RYFY[ RKPYP\n"), good), 0) << "the well-formed base";
    EXPECT_EQ(good.capheight, 21);
    for (const auto &c : cases) {
        strokefont f;
        EXPECT_EQ(read(c.bytes, f), -1) << c.why;
    }
}

// Any bytes give a font or an error. The sanitizers watch every read; a
// font that is given is one the services can use.
TEST(jhf, damagedfontsgiveafontoranerror)
{
    // The undamaged samples go in first, then 3000 damaged copies of one of them.
    std::vector<std::string> inputs;
    for (const fs::directory_entry &e : fs::directory_iterator(HERSHEY_SAMPLES))
        if (e.path().extension() == ".jhf")
            inputs.push_back(sample(e.path()));
    ASSERT_GE(inputs.size(), 2u);

    // The fixed seed makes a failing run repeatable with the same standard library.
    std::mt19937 random(1967);
    const std::string original = sample("futural.jhf");
    for (int n = 0; n < 3000; n++) {
        // Each round starts from the whole font, so an input carries a single damage and they do
        // not pile up.
        std::string s = original;
        // Both ends are included, so the top is size - 1, the last valid index for s[...].
        std::uniform_int_distribution<size_t> at(0, s.size() - 1);
        switch (n % 4) {
        case 0:
            s.resize(at(random));
            break;
        case 1:
            // The conversion keeps the low 8 bits, so bytes outside ASCII turn up too, and now and
            // then the byte already there.
            s[at(random)] = char(random());
            break;
        case 2:
            // The string has five characters before its terminator, those that matter to the
            // format: line ends, the space of a header or pen lift, the 'R' of a lift and a digit.
            s.insert(at(random), 1, "\n\r R0"[random() % 5]);
            break;
        case 3:
            // Takes out 0 to 39 bytes; erase stops at the end of the string when fewer are left.
            s.erase(at(random), random() % 40);
            break;
        }
        inputs.push_back(s);
    }

    for (const std::string &s : inputs) {
        strokefont f;
        int r = read(s, f);
        // Either answer will do for damaged bytes, as some damage still leaves a readable font.
        // The checks below apply only when one was given.
        ASSERT_TRUE(r == 0 || r == -1);
        if (r)
            continue;
        ASSERT_LE(f.glyphs.size(), size_t(JHFMAXGLYPHS));
        ASSERT_GT(f.capheight, 0);
        for (const strokeglyph &g : f.glyphs) {
            ASSERT_LE(g.left, g.right);
            ASSERT_GE(g.first, 0);
            ASSERT_GE(g.count, 0);
            // The sum is made in size_t, after both parts are known not to be negative, so it
            // cannot overflow int. It may equal the size, as for a strokeless glyph after the last
            // segment.
            ASSERT_LE(size_t(g.first) + size_t(g.count), f.segments.size());
        }
    }
}

} // namespace
