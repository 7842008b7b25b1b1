// What a pane's toolbar shows for the screen mode and view type, and where the toolbar and
// the pane window then lie.
//   PANE_PRESET / ApplyPanePreset       the button-group presets on a pane
//   ResetClassButtons ... DisableStripClassButtons   the presets by the pane's window handle
//   SetPanelToolbar       states, offsets and labels by (mode, view), then the placement
//   PanelToolbarWidth     the strip width W (or kTopBand / kNotPlaced) of (mode, view, margin)
//   SetPrintButtonDown / UpdateStepButtons / ApplyPaneScale
#pragma once

#include "holdrix/review/draw_pane.h"
#include "platform/ui/ui_types.h"

enum PANE_PRESET {
    kResetClassButtons,
    kPresetClassButtonsNBS,
    kHideClassButtons,
    kPresetClassButtonsNB,
    kShowNavigationButtons,
    kHideNavigationButtons,
    kPresetMoveButtons,
    kPresetFindButtons,
    kPresetFindMoveButtons,
    kPresetMovePrintButtons,
    kDisableStripClassButtons,
    kPresetCount,
};

// Sets the preset's states (and image sets) and shows the toolbar; 0 without a toolbar.
int ApplyPanePreset(DRAW_WIN_TYPE* pane, PANE_PRESET preset);

// By window handle: the first of the document's panes with that window and a toolbar;
// 1, or 0 when there is none.
int ResetClassButtons(plat::HWND window);
int PresetClassButtonsNBS(plat::HWND window);
int HideClassButtons(plat::HWND window);
int PresetClassButtonsNB(plat::HWND window);
int ShowNavigationButtons(plat::HWND window);
int HideNavigationButtons(plat::HWND window);
int PresetMoveButtons(plat::HWND window);
int PresetFindButtons(plat::HWND window);
int PresetFindMoveButtons(plat::HWND window);
int PresetMovePrintButtons(plat::HWND window);
int DisableStripClassButtons(plat::HWND window);
// SetStripClassButtons (the range's class buttons) is declared with the dispatcher's services.

constexpr int kTopBand = -1;   // the toolbar lies along the pane's top, 14 pixels high
constexpr int kNotPlaced = -2; // neither the toolbar nor the pane moves
int PanelToolbarWidth(int mode, int viewType, int leftMargin);

// The mode argument is not read: the document's screen mode decides.
void SetPanelToolbar(DRAW_WIN_TYPE* pane, int left, int top, int right, int bottom, int mode);
int SetPrintButtonDown(DRAW_WIN_TYPE* pane, int down);
int UpdateStepButtons(DRAW_WIN_TYPE* pane, int position);
int ApplyPaneScale(DRAW_WIN_TYPE* pane, int on);
