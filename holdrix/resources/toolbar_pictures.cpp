// The toolbar pictograms, 16 x 16 cells each, and the three button images made from each:
// up (the pictogram on the button face), down (face darker, pictogram one pixel lower
// right) and disabled (the pictogram's shape in grey with a white relief).
//   kPictograms, InstallToolbarPictures
#include "holdrix/resources/toolbar_pictures.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/gdi/bitmap_resources.h"

namespace {

// '.' is the button face; the other letters are colours (0x00RRGGBB).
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
        default: return 0xFF000000;  // face
    }
}

using Pictogram = const char* [16];

const Pictogram kPictograms[kPictureCount] = {
    {// open record: a folder
     "................", "................", ".kkkkk..........", "kyyyyyk.........", "kyyyyyykkkkkkk..",
     "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyykkkkkkkkkkkk", "kyyk.oooooooooook", "kyk.oooooooooook.",
     "kyk.ooooooooook..", "kk.ooooooooook...", "kk.oooooooooook..", "kkkkkkkkkkkkk...", "................",
     "................"},
    {// read recorder: the recorder and an arrow out of it
     "....kkkkkkkk....", "....kddddddk....", "....kdwwwwdk....", "....kdwggwdk....", "....kdwwwwdk....",
     "....kddddddk....", "....kdkdkddk....", "....kkkkkkkk....", "......kbbk......", "......kbbk......",
     "......kbbk......", "...kkkkbbkkkk...", "....kbbbbbbk....", ".....kbbbbk.....", "......kbbk......",
     ".......kk......."},
    {// print: a printer with a sheet
     "....kkkkkkkk....", "....kwwwwwwk....", "....kwkkkkwk....", "....kwwwwwwk....", "..kkkkkkkkkkkk..",
     ".kllllllllllllk.", ".kllllllllllgll.", ".kllllllllllllk.", ".kddddddddddddk.", ".kdkkkkkkkkkkdk.",
     ".kdkwwwwwwwwkdk.", "..kkwkkkkkkwkk..", "....kwwwwwwk....", "....kwkkkkwk....", "....kwwwwwwk....",
     "....kkkkkkkk...."},
    {// preview: a page under a magnifier
     ".kkkkkkkkk......", ".kwwwwwwwkk.....", ".kwkkkkwwkwk....", ".kwwwwwwwkkkk...", ".kwkkkkkkwwwk...",
     ".kwwwwkkkkwwk...", ".kwkkkbbbbkwk...", ".kwwkbwwwbkwk...", ".kwwkbwwwbkwk...", ".kwwkbwwwbkwk...",
     ".kwwwkbbbbkwk...", ".kwwwwkkkkkk....", ".kkkkkkkkkkkk...", "...........kkk..", "............kkk.",
     ".............kk."},
    {// trends: axes and a curve
     "k...............", "k...............", "k..........rr...", "k.........r..r..", "k........r....r.",
     "k..rr...r......r", "k.r..r.r........", "kr....r.........", "k...............", "k..bbbbbbbbbbbbb",
     "k...............", "k..ggg....ggg...", "k.....ggg....ggg", "k...............", "kkkkkkkkkkkkkkkk",
     "k..k...k...k...k"},
    {// ECG strip: a trace with a QRS complex on a grid
     "l...l...l...l...", "................", "................", "l...l..kl...l...", ".......k........",
     "......kk........", "......k.k.......", "l...l.k.k...l...", "......k.k.......", "kkkkkkk..k..kk..",
     ".........k.k..kk", "l...l....kkl...l", "................", "................", "l...l...l...l...",
     "................"},
    {// event table: a grid with a header row
     "kkkkkkkkkkkkkkkk", "kbbbbkbbbbkbbbbk", "kbbbbkbbbbkbbbbk", "kkkkkkkkkkkkkkkk", "kwwwwkwwwwkwwwwk",
     "kwkkwkwkwwkwkkwk", "kkkkkkkkkkkkkkkk", "kwwwwkwwwwkwwwwk", "kwkwwkwkkwkwkwwk", "kkkkkkkkkkkkkkkk",
     "kwwwwkwwwwkwwwwk", "kwkkwkwkwwkwkkwk", "kkkkkkkkkkkkkkkk", "kwwwwkwwwwkwwwwk", "kwkwwkwkkwkwkwwk",
     "kkkkkkkkkkkkkkkk"},
    {// HRV bars
     "................", "..........kk....", "..........kk....", "..........gk....", "......kk..gk....",
     "......bk..gk....", "......bk..gk..kk", "..kk..bk..gk..rk", "..rk..bk..gk..rk", "..rk..bk..gk..rk",
     "..rk..bk..gk..rk", "..rk..bk..gk..rk", "..rk..bk..gk..rk", "..rk..bk..gk..rk", "kkkkkkkkkkkkkkkk",
     "................"},
    {// exit: a red cross
     "................", ".rr..........rr.", ".rrr........rrr.", "..rrr......rrr..", "...rrr....rrr...",
     "....rrr..rrr....", ".....rrrrrr.....", "......rrrr......", "......rrrr......", ".....rrrrrr.....",
     "....rrr..rrr....", "...rrr....rrr...", "..rrr......rrr..", ".rrr........rrr.", ".rr..........rr.",
     "................"},
    {// help: a question mark
     ".....kkkkkk.....", "....kbbbbbbk....", "...kbbkkkkbbk...", "...kbbk..kbbk...", "....kk...kbbk...",
     "........kbbk....", ".......kbbk.....", "......kbbk......", "......kbbk......", "......kbbk......",
     ".......kk.......", "................", "......kkkk......", "......kbbk......", "......kbbk......",
     "......kkkk......"},
    {// previous: an arrow to the left
     "................", "................", "......kk........", ".....kbk........", "....kbbk........",
     "...kbbbkkkkkkkk.", "..kbbbbbbbbbbbk.", ".kbbbbbbbbbbbbk.", "..kbbbbbbbbbbbk.", "...kbbbkkkkkkkk.",
     "....kbbk........", ".....kbk........", "......kk........", "................", "................",
     "................"},
    {// next: an arrow to the right
     "................", "................", "........kk......", "........kbk.....", "........kbbk....",
     ".kkkkkkkkbbbk...", ".kbbbbbbbbbbbk..", ".kbbbbbbbbbbbbk.", ".kbbbbbbbbbbbk..", ".kkkkkkkkbbbk...",
     "........kbbk....", "........kbk.....", "........kk......", "................", "................",
     "................"},
    {// analysis: a heart with a trace through it
     "................", "..kkk.....kkk...", ".krrrk...krrrk..", "krrrrrk.krrrrrk.", "krrrrrrkrrrrrrk.",
     "krrrrrrrrrrrrrk.", "kwwwwrrrrwwwwwk.", "krrrwrrrwrrrrrk.", ".krrrwrrwrrrrk..", "..krrrwwrrrrk...",
     "...krrrrrrrk....", "....krrrrrk.....", ".....krrrk......", "......krk.......", ".......k........",
     "................"},
};

constexpr std::uint32_t kFaceUp = 0xECECEC;
constexpr std::uint32_t kFaceDown = 0xCFCFCF;
constexpr std::uint32_t kGrey = 0x9A9A9A;
constexpr int kLeft = (kToolbarImageWidth - 16) / 2;
constexpr int kTop = (kToolbarImageHeight - 16) / 2;

// The colour of pictogram cell (x, y), or the face flag when outside or transparent.
std::uint32_t Cell(const Pictogram& p, int x, int y) {
    if (x < 0 || y < 0 || x >= 16 || y >= 16) return 0xFF000000;
    const char* row = p[y];
    if (static_cast<int>(std::strlen(row)) <= x) return 0xFF000000;
    return Colour(row[x]);
}

std::vector<std::uint32_t> Image(const Pictogram& p, int image) {
    std::vector<std::uint32_t> out(static_cast<size_t>(kToolbarImageWidth * kToolbarImageHeight));
    for (int y = 0; y < kToolbarImageHeight; ++y) {
        for (int x = 0; x < kToolbarImageWidth; ++x) {
            std::uint32_t c;
            if (image == 1) {
                c = Cell(p, x - kLeft - 1, y - kTop - 1);
                if (c == 0xFF000000) c = kFaceDown;
            } else if (image == 2) {
                const bool ink = Cell(p, x - kLeft, y - kTop) != 0xFF000000;
                const bool relief = Cell(p, x - kLeft - 1, y - kTop - 1) != 0xFF000000;
                c = ink ? kGrey : relief ? 0xFFFFFF : kFaceUp;
            } else {
                c = Cell(p, x - kLeft, y - kTop);
                if (c == 0xFF000000) c = kFaceUp;
            }
            out[static_cast<size_t>(y * kToolbarImageWidth + x)] = c;
        }
    }
    return out;
}

}  // namespace

void InstallToolbarPictures() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int p = 0; p < kPictureCount; ++p) {
            for (int image = 0; image < 3; ++image) {
                const std::vector<std::uint32_t> pixels = Image(kPictograms[p], image);
                plat::RegisterBitmapResource(nullptr, ToolbarBitmapId(static_cast<ToolbarPicture>(p), image),
                                             kToolbarImageWidth, kToolbarImageHeight, pixels.data());
            }
        }
        const std::vector<std::uint32_t> face(static_cast<size_t>(kSpacerWidth * kToolbarImageHeight), kFaceUp);
        plat::RegisterBitmapResource(nullptr, kSpacerBitmapId, kSpacerWidth, kToolbarImageHeight, face.data());
    });
}
