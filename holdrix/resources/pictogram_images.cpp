// The three images of a pictogram button.
//   PictogramButtonImage
#include "holdrix/resources/pictogram_images.h"

#include <cstring>

namespace {

constexpr std::uint32_t kFaceUp = 0xECECEC;
constexpr std::uint32_t kFaceDown = 0xCFCFCF;
constexpr std::uint32_t kGrey = 0x9A9A9A;
// The high byte is set, so this marker can't equal a 0x00RRGGBB colour; every image replaces it
// before a pixel is stored.
constexpr std::uint32_t kFace = 0xFF000000;

std::uint32_t Colour(char c) {
    switch (c) {
        case 'k': return 0x000000;
        case 'w': return 0xFFFFFF;
        case 'r': return 0xD01010;
        case 'g': return 0x108020;
        case 'b': return 0x1040C0;
        case 'n': return 0x102060;
        case 'y': return 0xF0C020;
        case 'o': return 0xE07010;
        case 'd': return 0x505050;
        case 'l': return 0xB0B0B0;
        default: return kFace;
    }
}

struct CELLS {
    const char* const* rows;
    int wide, high;
    // Coordinates outside the grid, negative ones included, read as face, so callers can subtract
    // offsets without clipping. The length check keeps a short row from being read past its
    // terminator.
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= wide || y >= high) return kFace;
        const char* row = rows[y];
        if (!row || static_cast<int>(std::strlen(row)) <= x) return kFace;
        return Colour(row[x]);
    }
};

}  // namespace

std::vector<std::uint32_t> PictogramButtonImage(const char* const* rows, int cellsWide, int cellsHigh, int left,
                                                int top, int width, int height, int image) {
    const CELLS cells{rows, cellsWide, cellsHigh};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t c;
            if (image == 1) {
                // Taking one more off each coordinate moves the drawing: cell (0, 0) lands on
                // pixel (left + 1, top + 1).
                c = cells.at(x - left - 1, y - top - 1);
                if (c == kFace) c = kFaceDown;
            } else if (image == 2) {
                const bool ink = cells.at(x - left, y - top) != kFace;
                const bool relief = cells.at(x - left - 1, y - top - 1) != kFace;
                // Ink wins over relief. A lone cell at (0, 0) gives grey at (left, top) and white
                // at (left + 1, top + 1); inside a solid shape the white stays hidden.
                c = ink ? kGrey : relief ? 0xFFFFFF : kFaceUp;
            } else {
                c = cells.at(x - left, y - top);
                if (c == kFace) c = kFaceUp;
            }
            out[static_cast<std::size_t>(y * width + x)] = c;
        }
    return out;
}
