// Font files that are there but are no fonts to read: special files, files
// too large, files that can't be read. Each is passed over for the next
// place, the system's folder, and the player is told once; nothing blocks.
// These tests run on services that find the system's fonts.

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "tests/graphics/testscreen.h"

namespace {

namespace fs = std::filesystem;

// The two stroked fonts by file, and the width of their 'H' at size 8.
struct fontname {
    const char *file;
    int font;
    int hwidth;
    const char *other; // the other font's file
};
const fontname fontnames[] = {
    {"rowmant.jhf", TRIPLEX_FONT, 48, "futural.jhf"},
    {"futural.jhf", SANS_SERIF_FONT, 44, "rowmant.jhf"},
};

// Root reads a file whatever its permissions say; without these two
// capabilities, as a player does. Nothing changes for anyone else.
struct permissionsapply {
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct was[2]{};
    permissionsapply()
    {
        syscall(SYS_capget, &head, was);
        __user_cap_data_struct now[2] = {was[0], was[1]};
        now[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        syscall(SYS_capset, &head, now);
    }
    ~permissionsapply() { syscall(SYS_capset, &head, was); }
};

// Keeps a FIFO full for as long as the program runs: whoever reads it never
// comes to an end.
void feed(const fs::path &fifo)
{
    std::thread([fifo] {
        // Read-write, so that opening does not wait for a reader.
        int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        char chunk[4096] = {};
        for (;;)
            if (write(fd, chunk, sizeof chunk) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }).detach();
}

enum { CAP = 1 << 20 }; // the largest font file the services take

struct hostilecase {
    const char *name;
    // Puts it at path, the font's name in the first folder; other is the
    // other stroked font's file.
    void (*make)(const fs::path &path, const char *other);
    const char *why; // what the player is told, or null: read as the font it is
};

const hostilecase hostile[] = {
    {"fifowithoutwriter", [](const fs::path &path, const char *) { mkfifo(path.c_str(), 0644); }, "not a regular file"},
    {"fifofedforever",
     [](const fs::path &path, const char *) {
         mkfifo(path.c_str(), 0644);
         feed(path);
     },
     "not a regular file"},
    {"devzero", [](const fs::path &path, const char *) { fs::create_symlink("/dev/zero", path); },
     "not a regular file"},
    {"terminal", [](const fs::path &path, const char *) { fs::create_symlink("/dev/tty", path); },
     "not a regular file"},
    {"directory", [](const fs::path &path, const char *) { fs::create_directory(path); }, "not a regular file"},
    {"onebyteoverthecap",
     [](const fs::path &path, const char *) {
         writefile(path, "");
         fs::resize_file(path, CAP + 1);
     },
     "larger than a font can be (1 MiB)"},
    {"sparse8gib",
     [](const fs::path &path, const char *) {
         writefile(path, "");
         fs::resize_file(path, uintmax_t(8) << 30);
     },
     "larger than a font can be (1 MiB)"},
    // Its size says 0; what it gives is some MB of the kernel's symbols.
    {"growspastthecap", [](const fs::path &path, const char *) { fs::create_symlink("/proc/kallsyms", path); },
     "larger than a font can be (1 MiB)"},
    {"unreadable",
     [](const fs::path &path, const char *) {
         writefile(path, systemfont(path.filename().c_str()));
         chmod(path.c_str(), 0);
     },
     "Permission denied"},
    {"readerror", [](const fs::path &path, const char *) { fs::create_symlink("/proc/self/mem", path); },
     "Input/output error"},
    // The other font, so that where it came from shows.
    {"otherfontwithcronlylineends",
     [](const fs::path &path, const char *other) {
         std::string s = systemfont(other);
         std::replace(s.begin(), s.end(), '\n', '\r');
         writefile(path, s);
     },
     nullptr},
    {"otherfontpaddedtothecap",
     [](const fs::path &path, const char *other) {
         std::string s = systemfont(other);
         writefile(path, s + std::string(CAP - s.size(), '\n'));
     },
     nullptr},
};

void PrintTo(const hostilecase &c, std::ostream *os) { *os << c.name; }
void PrintTo(const fontname &f, std::ostream *os) { *os << f.file; }

// What a session made of a font: its settextstyle's error code, the height
// and width of 'H', and what the player was told.
struct outcome {
    int code = 1, height = 0, width = 0;
    std::string said;
};

std::string readfile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// In a program of its own: the case made in dir, the font asked for twice,
// what came of it written beside it. The alarm ends a load that blocks.
[[noreturn]] void loadhere(const hostilecase &c, const fontname &f, const fs::path &dir)
{
    alarm(20);
    c.make(dir / f.file, f.other);
    hlsetdisplay(1);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, dir.c_str());
    if (!freopen((dir / "told").c_str(), "w", stderr))
        _exit(2);
    {
        permissionsapply asplayer;
        settextstyle(f.font, HORIZ_DIR, 8);
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        settextstyle(f.font, HORIZ_DIR, 8);
    }
    int code = graphresult();
    std::ofstream(dir / "outcome") << code << " " << textheight("H") << " " << textwidth("H");
    fflush(stderr);
    _exit(0);
}

// Apart from this program, since a font once read is kept for the run.
outcome loadapart(const hostilecase &c, const fontname &f, const fs::path &dir)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadhere(c, f, dir), testing::ExitedWithCode(0), "") << "SIGALRM (14): the load blocked";
    outcome o;
    std::istringstream(readfile(dir / "outcome")) >> o.code >> o.height >> o.width;
    o.said = readfile(dir / "told");
    return o;
}

class hostilefonts : public testing::TestWithParam<std::tuple<hostilecase, fontname>> {};

TEST_P(hostilefonts, passedoverforthesystemsfolder)
{
    const auto &[c, f] = GetParam();
    fs::path dir = fs::path(testing::TempDir()) / "tolvenixhostile" / (std::string(c.name) + f.file);
    fs::remove_all(dir);
    fs::create_directories(dir);
    outcome o = loadapart(c, f, dir);
    EXPECT_EQ(o.code, grOk);
    EXPECT_EQ(o.height, 42) << "not a stroked font at size 8";
    if (c.why) {
        EXPECT_EQ(o.width, f.hwidth) << "not the system's font of that name";
        EXPECT_EQ(o.said, "tolvenix: " + (dir / f.file).string() + " passed over: " + c.why + "\n");
    } else {
        EXPECT_NE(o.width, f.hwidth) << "not the font in the first folder";
        EXPECT_EQ(o.said, "");
    }
}

std::string casename(const testing::TestParamInfo<std::tuple<hostilecase, fontname>> &info)
{
    std::string file = std::get<1>(info.param).file;
    return std::get<0>(info.param).name + std::string("_") + file.substr(0, file.find('.'));
}

INSTANTIATE_TEST_SUITE_P(table, hostilefonts,
                         testing::Combine(testing::ValuesIn(hostile), testing::ValuesIn(fontnames)), casename);

} // namespace
