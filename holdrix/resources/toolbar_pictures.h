// The pictures of the toolbar buttons: simple pictograms drawn here, each as three images
// (up, down, disabled) registered as bitmap resources of the program.
//   ToolbarPicture              the pictograms
//   ToolbarBitmapId             the bitmap id of a pictogram's image (0 up, 1 down, 2 disabled)
//   InstallToolbarPictures      registers every image (idempotent)
//   kToolbarImageWidth / kToolbarImageHeight
//   kSpacerBitmapId             a narrow empty face that separates button groups
#pragma once

constexpr int kToolbarImageWidth = 24;
constexpr int kToolbarImageHeight = 22;
constexpr int kFirstToolbarBitmapId = 700;
constexpr int kSpacerBitmapId = 699;
constexpr int kSpacerWidth = 6;

enum ToolbarPicture {
    kPictureOpenRecord = 0,
    kPictureReadRecorder,
    kPicturePrint,
    kPicturePreview,
    kPictureTrends,
    kPictureEcgStrip,
    kPictureEventTable,
    kPictureHrvBars,
    kPictureExit,
    kPictureHelp,
    kPicturePrevious,
    kPictureNext,
    kPictureAnalysis,
    kPictureCount,
};

constexpr int ToolbarBitmapId(ToolbarPicture picture, int image) {
    return kFirstToolbarBitmapId + static_cast<int>(picture) * 3 + image;
}

void InstallToolbarPictures();
