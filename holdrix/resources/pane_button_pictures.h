// The pictures of the review panes' toolbar buttons: a pictogram for the buttons that act
// on the pane, the short text of a beat label, event kind or channel in a 5 x 7 pixel face
// for the others; three images per set (up, down, disabled) and up to three sets per button
// (the relabel buttons N, S and B change their look on the class pages).
//   PaneButtonBitmapIds      the nine bitmap ids of a pane button (set-major: set*3 + image)
//   PaneButtonSize           the picture size of a pane button
//   InstallPaneButtonPictures  registers every picture (idempotent)
#pragma once

struct PANE_BUTTON_SIZE {
    int width;
    int height;
};

// Fills ids[9]; false for a command id that no pane toolbar holds.
bool PaneButtonBitmapIds(int commandId, int ids[9]);
PANE_BUTTON_SIZE PaneButtonSize(int commandId);
void InstallPaneButtonPictures();
