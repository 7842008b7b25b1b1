// The toolbar pictograms, 16 x 16 cells each ('.' the face, each other letter a colour of
// PictogramButtonImage), and the three button images made from each.
//   kPictograms, InstallToolbarPictures
#include "holdrix/resources/toolbar_pictures.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "holdrix/resources/pictogram_images.h"
#include "platform/gdi/bitmap_resources.h"

namespace {

using Pictogram = const char* [16];

// The entries must stand in the order of the ToolbarPicture enum, because InstallToolbarPictures
// uses the enum value as the index: the third grid belongs to kPicturePrint = 2. An enum value
// added before kPictureCount without its grid here still compiles, but leaves 16 null row pointers
// at the end of the table. The compiler does not check the length of a row either, so each string
// has to be kept at 16 characters by hand, the size passed on with it.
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

}  // namespace

// Builds the three images of each pictogram and registers them one after the other, then registers
// the spacer. With 13 pictograms this takes the ids 700 to 738 and, for the spacer, 699.
void InstallToolbarPictures() {
    // The flag lives as long as the program, so a repeated call registers nothing again. A second
    // thread that calls during the first run waits in call_once until the images are registered.
    // Should an allocation throw, the flag stays unset and the next call starts again from the
    // first picture.
    static std::once_flag once;
    std::call_once(once, [] {
        // kPictureCount is the last member of the enum and so counts the pictures, as long as the
        // members before it keep their consecutive values from 0.
        for (int p = 0; p < kPictureCount; ++p) {
            // The bound 3 has to agree with the factor 3 in ToolbarBitmapId. Print, picture 2,
            // takes 706, 707 and 708, and preview begins at 709; a fourth image here would
            // overwrite the id of the next picture's first one.
            for (int image = 0; image < 3; ++image) {
                // The margins centre the grid on the button: (24 - 16) / 2 = 4 columns at each
                // side and (22 - 16) / 2 = 3 rows above and below. A button smaller than 16 in
                // either direction would make them negative.
                const std::vector<std::uint32_t> pixels =
                    PictogramButtonImage(kPictograms[p], 16, 16, (kToolbarImageWidth - 16) / 2,
                                         (kToolbarImageHeight - 16) / 2, kToolbarImageWidth, kToolbarImageHeight, image);
                // No length goes with the pointer, only width and height, so these must be the
                // same two constants the pixels were built with: 24 x 22 = 528 pixels.
                plat::RegisterBitmapResource(nullptr, ToolbarBitmapId(static_cast<ToolbarPicture>(p), image),
                                             kToolbarImageWidth, kToolbarImageHeight, pixels.data());
            }
        }
        // The spacer is one plain colour, 6 x 22 = 132 pixels. Its three colour bytes are equal,
        // so their order within the pixel makes no difference.
        const std::vector<std::uint32_t> face(static_cast<size_t>(kSpacerWidth * kToolbarImageHeight), 0xECECEC);
        // The spacer has a single image and no down or disabled one. Its id lies just below
        // kFirstToolbarBitmapId, so pictures added at the end of the enum count away from it.
        plat::RegisterBitmapResource(nullptr, kSpacerBitmapId, kSpacerWidth, kToolbarImageHeight, face.data());
    });
}
