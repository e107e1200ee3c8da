// Finding the stroked fonts, and the default font at size 1 when they can't
// be had. These tests name a folder that is not there as the system's, as
// on a machine without the font package, so that initgraph's folder is the
// only place fonts come from.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/graphics/testscreen.h"

namespace {

namespace fs = std::filesystem;

// A new empty folder.
std::string folder(const char *name)
{
    fs::path p = fs::path(testing::TempDir()) / "tolvenixfonts" / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

void entergraphics(const std::string &path)
{
    setsystemfontdir((fs::path(testing::TempDir()) / "tolvenixfonts" / "uninstalled").c_str());
    hlsetdisplay(1);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, path.c_str());
    ASSERT_EQ(graphresult(), grOk);
}

// What settextstyle left when the font could not be had: the default font
// at size 1, whatever was in force before.
void checkfallback(int code, const char *message)
{
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 5);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    int got = graphresult();
    EXPECT_EQ(got, code);
    EXPECT_STREQ(grapherrormsg(got), message);
    EXPECT_EQ(textwidth("ab"), 16);
    EXPECT_EQ(textheight("ab"), 8);
    cleardevice();
    outtextxy(10, 10, "\xDB");
    EXPECT_EQ(ink(WHITE).count, 64);
    closegraph();
}

TEST(fontfiles, missingfilefallsbacktothedefaultfont)
{
    entergraphics(folder("missing"));
    checkfallback(grFontNotFound, "Font file not found (rowmant.jhf)");
}

// The player is told, once.
TEST(fontfiles, malformedfilefallsbacktothedefaultfont)
{
    std::string dir = folder("malformed");
    writefile(fs::path(dir) / "rowmant.jhf", "This is not a font.\n");
    entergraphics(dir);
    testing::internal::CaptureStderr();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    checkfallback(grInvalidFont, "Invalid font file (rowmant.jhf)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tolvenix: " + dir + "/rowmant.jhf is not a font: the built-in font stands in\n");

    // cut in the middle of a glyph
    writefile(fs::path(dir) / "rowmant.jhf", systemfont("rowmant.jhf").substr(0, 3000));
    entergraphics(dir);
    checkfallback(grInvalidFont, "Invalid font file (rowmant.jhf)");
}

// A file that is no font to read counts as none: with no other place to
// look, the font is not found.
TEST(fontfiles, passedovereverywhereisnotfound)
{
    std::string dir = folder("passedover");
    fs::create_directory(fs::path(dir) / "rowmant.jhf");
    entergraphics(dir);
    checkfallback(grFontNotFound, "Font file not found (rowmant.jhf)");
}

// A glyph of a hostile font that goes over one stroke 997 times, here 'H',
// draws just what 'I', the stroke once, does.
TEST(fontfiles, repeatedstrokesdrawthesame)
{
    std::string dir = folder("heavy"), font;
    for (int i = 0; i < 'H' - 32; i++)
        font += "    1  1JZ\n";
    font += "    1999G]KF";
    for (int i = 0; i < 997; i++)
        font += i % 2 ? "KF" : "Y[";
    font += "\n    1  3G]KFY[\n";
    writefile(fs::path(dir) / "rowmant.jhf", font);
    entergraphics(dir);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    ASSERT_EQ(graphresult(), grOk);
    std::vector<uint8_t> once = drawn([] { outtextxy(100, 100, "III"); });
    EXPECT_EQ(ink(WHITE).count, 3 * 43);
    EXPECT_EQ(drawn([] { outtextxy(100, 100, "HHH"); }), once);
    closegraph();
}

// A font not found is not looked for again until the next initgraph; once
// read, it is kept for the run. "" is the current directory.
TEST(fontfiles, fontisreadonceandkept)
{
    std::string dir = folder("kept");
    entergraphics(dir);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 8);
    EXPECT_EQ(graphresult(), grFontNotFound);

    writefile(fs::path(dir) / "futural.jhf", systemfont("futural.jhf"));
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 8);
    EXPECT_EQ(graphresult(), grFontNotFound);
    EXPECT_EQ(textheight("H"), 8);
    closegraph();

    fs::path was = fs::current_path();
    fs::current_path(dir);
    entergraphics("");
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 8);
    fs::current_path(was);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(textheight("H"), 42);
    closegraph();

    fs::remove(fs::path(dir) / "futural.jhf");
    entergraphics(folder("empty"));
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 8);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(textheight("H"), 42);
    closegraph();
}

} // namespace
