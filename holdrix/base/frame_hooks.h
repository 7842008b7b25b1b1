// What the subsystems ask of the frame above them: the few calls that reach the top of the
// program (open the current record as the document, set the record title, show the main
// toolbar, prepare the analysis parameters, choose a record file, the main toolbar object).
// The ground cannot include the frame, so the frame fills these in when it is part of the
// program (at start-up); a tool that runs without the frame leaves them empty, and then each
// call below does nothing and answers 0 (null for the toolbar).
//   FRAME_HOOKS / FrameHooks       the table the frame fills in
//   FrameLoadEcgRecord             opens the current record (LoadEcgRecord); 1 when it was opened
//   FrameSetMainTitle              patient and date in the title (SetMainTitle)
//   FrameShowMainToolbar           the main toolbar with the menu of its screen (ShowMainToolbar)
//   FramePrepareAnalysisParams     the analysis parameters before a run (PrepareAnalysisParams)
//   FrameBrowseRecordFile          the open-file dialog for a record (BrowseRecordFile)
//   FrameMainToolbar               the main toolbar object (MainToolbar)
#pragma once

#include "platform/ui/ui_types.h"

struct TOOLBAR_TYPE;

struct FRAME_HOOKS {
    int (*loadEcgRecord)(plat::HWND window) = nullptr;
    void (*setMainTitle)() = nullptr;
    int (*showMainToolbar)() = nullptr;
    int (*prepareAnalysisParams)() = nullptr;
    int (*browseRecordFile)() = nullptr;
    TOOLBAR_TYPE* (*mainToolbar)() = nullptr;
};

inline constinit FRAME_HOOKS FrameHooks{};

inline int FrameLoadEcgRecord(plat::HWND window) {
    return FrameHooks.loadEcgRecord ? FrameHooks.loadEcgRecord(window) : 0;
}
inline void FrameSetMainTitle() {
    if (FrameHooks.setMainTitle) FrameHooks.setMainTitle();
}
inline int FrameShowMainToolbar() { return FrameHooks.showMainToolbar ? FrameHooks.showMainToolbar() : 0; }
inline int FramePrepareAnalysisParams() {
    return FrameHooks.prepareAnalysisParams ? FrameHooks.prepareAnalysisParams() : 0;
}
inline int FrameBrowseRecordFile() { return FrameHooks.browseRecordFile ? FrameHooks.browseRecordFile() : 0; }
inline TOOLBAR_TYPE* FrameMainToolbar() { return FrameHooks.mainToolbar ? FrameHooks.mainToolbar() : nullptr; }
