// Hover labels: the label of a toolbar button shown after the mouse has rested on it for a
// second, drawn over the main window with what lay under it saved and put back.
//   StartHoverLabels / StopHoverLabels / HoverLabelsRunning   the deciding thread (every 100 ms)
//   HoverButton / CancelHoverAt / HoverOff / PressHoverButton / EnableHoverLabels
//   ForgetHoverButtons                         a toolbar's buttons are going away
//   DropHoverLabel                             the screen changed under a shown label: its
//                                              saved background is dropped, not put back
//   HoverLabelPass                             one pass of the thread: what to do now
//   HoverAction / DoHoverAction                the drawing, on the UI thread
//   HoverLabelRect                             where a label of a size goes for a button
//   HoverLabelShown                            whether a label is on the screen (tests)
// The thread only decides when and where: it posts its decision to a hidden window of the
// UI thread, which draws and erases the label on the main window. So no window is ever
// drawn from two threads.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct TOOLBAR_BUTTON;
struct TOOLBAR_TYPE;

constexpr int kHoverSaveUnderBytes = 162004;

enum class HoverAction { kNone = 0, kShow = 1, kErase = 2 };

// runThread false: no thread (tests drive HoverLabelPass and DoHoverAction themselves).
int StartHoverLabels(plat::HWND mainWindow, bool runThread = true);
void StopHoverLabels();
// Whether the deciding thread runs (between start-up and shutdown).
bool HoverLabelsRunning();

void HoverButton(TOOLBAR_BUTTON* button);
// The pointer at `position` in `window`'s client coordinates: the hover ends unless it is
// still over the hovered button of that button's own toolbar window.
void CancelHoverAt(plat::HWND window, plat::LPARAM position);
void HoverOff();
void PressHoverButton(TOOLBAR_BUTTON* button);
void EnableHoverLabels();
void ForgetHoverButtons(const TOOLBAR_TYPE* toolbar);
void DropHoverLabel();

// One pass of the thread at `nowSeconds` (seconds of the day); takes the hover mutex.
HoverAction HoverLabelPass(int nowSeconds);
void DoHoverAction(HoverAction action);

// Label of `width` x `height` for a button whose rectangle (main window client
// coordinates) is `button`, inside a client area `client`.
plat::RECT HoverLabelRect(const plat::RECT& button, int width, int height, const plat::RECT& client);
bool HoverLabelShown();
