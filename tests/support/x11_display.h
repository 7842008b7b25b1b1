// The display tests' X server (an Xvfb that ctest starts, see tests/CMakeLists.txt), real
// input through xdotool and the screen through xwd.
//   UseTestDisplay   points DISPLAY and XAUTHORITY of this process at it; the reason to skip
//                    when Xvfb is not installed; a failure when it should run and does not
//   Xdotool          runs xdotool with the given arguments on it
//   CaptureScreen    the whole screen as 0x00RRGGBB words, read from xwd's dump
//   CaptureSettled   the screen once it shows what is looked for and has stopped changing
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"

namespace testsupport {

// "" when the display is ready (this process now uses it), else why the test skips; a
// missing display that should be there is a test failure.
inline std::string UseTestDisplay() {
    const std::filesystem::path dir = HOLDRIX_XVFB_DIR;
    if (std::filesystem::exists(dir / "absent")) return "no X display for the tests: " + ReadWholeFile(dir / "absent");
    std::ifstream env(dir / "env");
    if (!env) {
        ADD_FAILURE() << "the test display was not started (" << (dir / "env").string()
                      << " is missing; ctest starts it with the xvfb fixture)";
        return "no display";
    }
    std::string line;
    while (std::getline(env, line)) {
        // export NAME=VALUE
        const size_t eq = line.find('=');
        const size_t space = line.find(' ');
        if (eq == std::string::npos || space == std::string::npos) continue;
        setenv(line.substr(space + 1, eq - space - 1).c_str(), line.substr(eq + 1).c_str(), 1);
    }
    return "";
}

inline int Xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Screen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The screen through xwd -root: a 100-byte big-endian header, the window name, the colour
// table, then the rows of 32-bit pixels in the byte order the header gives.
inline bool CaptureScreen(Screen* screen, std::string* error) {
    FILE* pipe = popen("xwd -root -silent 2>/dev/null", "r");
    if (!pipe) return *error = "cannot run xwd", false;
    std::string data;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) data.append(buffer, n);
    const int status = pclose(pipe);
    if (status != 0 || data.size() < 100) return *error = "xwd failed", false;
    auto word = [&](size_t index) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + index * 4;
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    const std::uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7);
    const std::uint32_t bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    if (bitsPerPixel != 32) return *error = "xwd gave " + std::to_string(bitsPerPixel) + " bits a pixel", false;
    const size_t offset = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < offset + static_cast<size_t>(bytesPerLine) * height) return *error = "xwd dump is short", false;
    screen->width = static_cast<int>(width);
    screen->height = static_cast<int>(height);
    screen->pixels.resize(static_cast<size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(data.data()) + offset + static_cast<size_t>(y) * bytesPerLine;
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + x * 4;
            const std::uint32_t v = byteOrder == 0 ? (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                                                         (std::uint32_t{p[1]} << 8) | p[0]
                                                   : (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                                         (std::uint32_t{p[2]} << 8) | p[3];
            screen->pixels[static_cast<size_t>(y) * width + x] = v & 0xFFFFFF;
        }
    }
    return true;
}

// The display gives no sign that a repaint is done: the screen is captured until it shows
// what `ready` looks for and two captures one after the other are alike, for `ms` at the
// most. False when it never did (what the screen last showed is in `screen`).
inline bool CaptureSettled(Screen* screen, const std::function<bool(const Screen&)>& ready, int ms,
                           std::string* error) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Screen previous;
    bool have = false;
    for (;;) {
        if (!CaptureScreen(screen, error)) return false;
        if (have && ready(*screen) && screen->pixels == previous.pixels) return true;
        if (std::chrono::steady_clock::now() > end) return *error = "the screen did not settle", false;
        previous = *screen;
        have = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

}  // namespace testsupport
