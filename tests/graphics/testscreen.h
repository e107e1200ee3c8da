// Graphics mode on the headless machine, and reading what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "host/headless/headless.h"

// Each test starts in a fresh graphics mode with the fonts of the current
// directory and the system's.
struct graphicstest : testing::Test {
    void SetUp() override;
    void TearDown() override;
};

uint8_t pixel(int x, int y); // absolute screen position
std::vector<uint8_t> screen(void);

// Where pixels of a colour are on the screen; count 0 when there are none.
struct extent {
    int left, top, right, bottom, count;
};
extent ink(int colour);

// One of the system's font files, whole; a file written whole.
std::string systemfont(const char *file);
void writefile(const std::filesystem::path &path, const std::string &bytes);

// The screen as drawn by draw, after clearing it.
template <typename F> std::vector<uint8_t> drawn(F draw)
{
    cleardevice();
    draw();
    return screen();
}
