// The main toolbar's layout and its creation and re-creation with the button states kept.
//   MainToolbar, CurrentToolbar, CurrentToolbarKind, MainToolbarLayout, CreateMainToolbar,
//   MainToolbarPositions, BuildMainToolbar, SaveMainButtonStates, DestroyMainToolbar, MainToolbarHeight
#include "holdrix/frame/main_toolbar.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "holdrix/base/command_ids.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/resources/toolbar_pictures.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

TOOLBAR_TYPE* MainToolbar = nullptr;
TOOLBAR_TYPE* CurrentToolbar = nullptr;
int CurrentToolbarKind = kStartToolbar;

namespace {

constexpr int kTop = 2;
constexpr int kSpacer = -1;
// The event-kind combo box stands in its button's place; the button under it is a spacer.
constexpr int kCombo = -2;
constexpr int kComboWidth = 120;
constexpr int kComboHeight = 22;

using L = MAIN_BUTTON_LAYOUT;

void Sep(std::vector<L>& out) {
    out.push_back({kCmdSeparator, 0, kSpacer, kButtonDisabled, 2});
    out.push_back({kCmdSeparator, 0, kSpacer, kButtonDisabled, 1});
}

void Add(std::vector<L>& out, int id, int caption, ToolbarPicture picture, int fixedState = 0) {
    out.push_back({id, caption, picture, fixedState, 0});
}

void SpecialAnalyses(std::vector<L>& out, bool wide) {
    Sep(out);
    Add(out, kCmdTurbulence, 0, kPictureHrvBars);
    Add(out, kCmdTurbulenceFile, 0, kPictureHrvBars);
    Add(out, kCmdQtAnalysis, wide ? 406 : 0, kPictureTrends);
    Add(out, kCmdScript, wide ? 407 : 0, kPictureAnalysis);
    Sep(out);
}

}  // namespace

std::vector<MAIN_BUTTON_LAYOUT> MainToolbarLayout(bool wide) {
    std::vector<L> out;
    // 1. The logo.
    for (int i = 0; i < 3; ++i) out.push_back({kCmdSeparator, 0, kPictureEcgStrip, kButtonDisabled, 0});
    // 2. Analysis.
    Add(out, kCmdAnalysisTotal, 383, kPictureAnalysis);
    Add(out, kCmdCriterion, 384, kPictureAnalysis);
    Add(out, kCmdQrsMix, 385, kPictureEcgStrip);
    Sep(out);
    // 3. Class kinds.
    const int classes[][2] = {{kCmdClassNormal, 409}, {kCmdClassBlock, 410}, {kCmdClassSves, 411},
                              {kCmdClassFusion, 412}, {kCmdClassVes, 413},   {kCmdClassPacemaker, 414},
                              {kCmdClassUndefined, 415}, {kCmdClassArtefact, 416}};
    for (const auto& c : classes) Add(out, c[0], c[1], kPictureEcgStrip);
    Sep(out);
    Add(out, kCmdClassPageClose, 0, kPictureExit);
    Sep(out);
    // 4. Report.
    Add(out, kCmdPrint, 402, kPicturePrint);
    Add(out, kCmdDiagnosis, 403, kPictureEventTable);
    Add(out, kCmdPrintOption, 404, kPicturePrint);
    Add(out, kCmdPrintPreview, 405, kPicturePreview);
    // 5. Preview paging.
    if (wide) Sep(out);
    Add(out, kCmdPreviewPrev, 0, kPicturePrevious);
    Add(out, kCmdPreviewNext, 0, kPictureNext);
    // 6. Preview sections.
    if (wide) {
        const int sections[][2] = {{kCmdReportSummary, 386}, {kCmdReportTrend, 387}, {kCmdReportExtreme, 388},
                                   {kCmdReportSt, 398},      {kCmdReportHrvT, 392},  {kCmdReportHrvF, 393},
                                   {kCmdReportPacemaker, 399}, {kCmdTurbulencePage, 0}, {kCmdReportEvent, 389},
                                   {kCmdReportFullDisclosure, 391}};
        for (const auto& s : sections) Add(out, s[0], s[1], kPicturePreview);
        Sep(out);
    }
    // 7. Close the report.
    Add(out, kCmdReportClose, 0, kPictureExit);
    Sep(out);
    // 8. Special analyses before the window buttons on a narrow screen.
    if (!wide) SpecialAnalyses(out, wide);
    // 9. Window.
    Add(out, kCmdMinimise, 0, kPicturePrevious, kButtonUp);
    Add(out, kCmdRestoreSize, 0, kPictureEventTable, kButtonUp);
    Add(out, kCmdMaximise, 0, kPictureNext, kButtonUp);
    Add(out, kCmdExit, 0, kPictureExit, kButtonUp);
    Sep(out);
    // 10. Patient and files.
    Add(out, kCmdOpenData, 375, kPictureOpenRecord);
    Add(out, kCmdAdmission, 376, kPictureEventTable);
    Add(out, kCmdReadRecorder, 377, kPictureReadRecorder);
    Add(out, kCmdImport, 378, kPictureOpenRecord);
    Add(out, kCmdDbRead, 379, kPictureOpenRecord);
    Add(out, kCmdBrowse, 380, kPictureOpenRecord);
    Add(out, kCmdAc, 0, kPictureOpenRecord);
    Add(out, kCmdSave, 0, kPictureOpenRecord);
    Add(out, kCmdInfoHeader, 382, kPictureEventTable);
    Sep(out);
    // 11. Views.
    const int views[][2] = {{kCmdEventTotals, 386}, {kCmdTrend, 387},   {kCmdExtreme, 388}, {kCmdEvent, 389},
                            {kCmdQtTrend, 390},     {kCmdFullDisclosure, 391}, {kCmdHrvT, 392}, {kCmdHrvF, 393}};
    for (const auto& v : views) Add(out, v[0], v[1], v[0] == kCmdTrend || v[0] == kCmdQtTrend ? kPictureTrends : kPictureEventTable);
    Sep(out);
    // 12. Event bars.
    for (int i = 0; i < 4; ++i) Add(out, kCmdBarSves + i, 394 + i, kPictureHrvBars);
    // The event kind the event panes step through, and the classification of that kind.
    out.push_back({kCmdEventKindCombo, 0, kCombo, kButtonDisabled, 0});
    Add(out, kCmdEventClassification, 0, kPictureEventTable);
    Sep(out);
    // 13. Analyses.
    Add(out, kCmdStTrend, 398, kPictureTrends);
    Add(out, kCmdPmTrend, 399, kPictureTrends);
    Add(out, kCmdSFib, 400, kPictureTrends);
    Add(out, kCmdArtefact, 401, kPictureTrends);
    Sep(out);
    // 14. Special analyses after the analyses on a wide screen.
    if (wide) SpecialAnalyses(out, wide);
    // 15. Technical parameters and help.
    Add(out, kCmdPortAddress, 408, kPictureAnalysis, kButtonUp);
    Add(out, kCmdHelpContent, 0, kPictureHelp, kButtonUp);
    Sep(out);
    return out;
}

namespace {

// The width a button of the layout takes in its row, the gap to the next one included.
int Advance(const L& b) {
    return (b.picture == kSpacer ? kSpacerWidth : b.picture == kCombo ? kComboWidth : kToolbarImageWidth) + 4;
}

// The combo box of the event-kind button, a child of the toolbar over the button's place.
void AddEventKindCombo(const plat::POINT& at) {
    plat::HWND combo = plat::CreateWindow("ComboBox", "", plat::WS_CHILD | plat::WS_VISIBLE | plat::CBS_DROPDOWNLIST,
                                          at.x, at.y + 1, kComboWidth, kComboHeight, MainToolbar->window,
                                          reinterpret_cast<plat::HMENU>(static_cast<std::intptr_t>(kCmdEventKindCombo)),
                                          MainToolbar->instance, nullptr);
    AttachToolbarCombo(MainToolbar, kCmdEventKindCombo, combo);
}

}  // namespace

std::vector<plat::POINT> MainToolbarPositions(const std::vector<MAIN_BUTTON_LAYOUT>& layout, int width) {
    // Buttons run left to right; a framed group that would pass the right edge starts a new
    // row, so that every button can be reached whatever the width. A group wider than a whole
    // row is broken where its next button would pass the edge.
    constexpr int kLeft = 0;
    constexpr int kRowHeight = kToolbarImageHeight + 3 + 2;
    std::vector<plat::POINT> out(layout.size());
    int x = kLeft, y = kTop;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        int run = Advance(layout[i]);
        if (layout[i].value == 1) {
            // The group from its opening spacer to its closing one.
            for (std::size_t j = i + 1; j < layout.size(); ++j) {
                run += Advance(layout[j]);
                if (layout[j].value == 2) break;
            }
        }
        if (x > kLeft && (x + run - 2 > width || x + Advance(layout[i]) - 2 > width)) {
            x = kLeft;
            y += kRowHeight;
        }
        out[i] = plat::POINT{x, y};
        x += Advance(layout[i]);
    }
    return out;
}

void BuildMainToolbar(plat::HWND main) {
    if (!MainToolbar) return;
    plat::RECT client;
    plat::GetClientRect(main, &client);
    std::vector<L> layout = MainToolbarLayout(WideScreen != 0);
    const std::vector<plat::POINT> at = MainToolbarPositions(layout, client.right - client.left);
    int count = std::min(static_cast<int>(layout.size()), kCommandStateCount);
    for (int i = 0; i < count; ++i) {
        const L& b = layout[static_cast<std::size_t>(i)];
        const plat::POINT p = at[static_cast<std::size_t>(i)];
        int state = b.fixedState ? b.fixedState : MainButtonStates[i];
        const char* caption = b.caption ? LoadLangString(b.caption) : nullptr;
        if (caption && !*caption) caption = nullptr;
        plat::POINT size;
        if (b.picture == kSpacer)
            AddToolbarButton(MainToolbar, nullptr, b.id, b.value, kPushButton, state, kSpacerBitmapId,
                             kSpacerBitmapId, kSpacerBitmapId, p.x, p.y, &size);
        else if (b.picture == kCombo) {
            // A button of no push kind: the combo box over it takes the operator's clicks.
            AddToolbarButton(MainToolbar, nullptr, b.id, b.value, 0, state, kSpacerBitmapId, kSpacerBitmapId,
                             kSpacerBitmapId, p.x, p.y, &size);
            AddEventKindCombo(p);
        }
        else
            AddToolbarButton(MainToolbar, caption, b.id, b.value, kPushButton, state,
                             ToolbarBitmapId(static_cast<ToolbarPicture>(b.picture), 0),
                             ToolbarBitmapId(static_cast<ToolbarPicture>(b.picture), 1),
                             ToolbarBitmapId(static_cast<ToolbarPicture>(b.picture), 2), p.x, p.y, &size);
    }
    SaveMainButtonStates();
}

int CreateMainToolbar(plat::HWND main) {
    // A resize builds the toolbar afresh: the event-kind combo keeps its texts and choice.
    std::vector<std::string> kinds;
    int kind = -1;
    if (MainToolbar) {
        for (TOOLBAR_BUTTON* b = MainToolbar->buttons; b; b = b->next)
            if (b->commandId == kCmdEventKindCombo) kinds = b->comboEntries;
        kind = GetToolbarComboSel(MainToolbar, kCmdEventKindCombo);
    }
    DestroyMainToolbar();
    InstallToolbarPictures();
    MainToolbar = CreateToolbar(plat::GetModuleHandle(nullptr), main);
    if (!MainToolbar) return 0;
    CurrentToolbar = MainToolbar;
    BuildMainToolbar(main);
    if (!kinds.empty()) {
        std::vector<const char*> texts;
        for (const std::string& t : kinds) texts.push_back(t.c_str());
        texts.push_back(nullptr);
        FillToolbarCombo(MainToolbar, kCmdEventKindCombo, texts.data());
        SetToolbarComboSel(MainToolbar, kCmdEventKindCombo, kind);
    }
    return 1;
}

void SaveMainButtonStates() {
    if (!MainToolbar) return;
    int i = 0;
    for (TOOLBAR_BUTTON* b = MainToolbar->buttons; b && i < kCommandStateCount; b = b->next, ++i)
        MainButtonStates[i] = static_cast<std::uint8_t>(b->state);
}

void DestroyMainToolbar() {
    if (!MainToolbar) return;
    DestroyToolbar(MainToolbar);
    MainToolbar = nullptr;
    CurrentToolbar = nullptr;
}

int MainToolbarHeight() { return MainToolbar ? MainToolbar->height : 0; }
