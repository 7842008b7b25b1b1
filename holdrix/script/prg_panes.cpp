// The script screen's title bars, the four variable lists, the run pane and the main pane's
// choice by screen mode.
//   DrawPrgPaneTitle, DrawSysVarPane, DrawSysDefPane, DrawUserVarPane, DrawSysOutPane,
//   DrawPrgMainPane, DrawRunPane, PrgListLine, PrgListSize, PrgFrameColour, PrgTitleColour,
//   PrgTextColour, PrgBackColour, PrgMarkColour
#include "holdrix/script/prg_panes.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "holdrix/review/chart_draw.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/script/prg_commands.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_environment.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kTitleFont = 2;
constexpr int kListFont = 2;

// The user list has no table of its own here because its lines come from two tables. It gives
// null, as an unknown pane does, so PrgListSize and PrgListLine handle kListUserVars before they
// ask.
const std::vector<CS_VAR_ENTRY_TYPE>* FixedTable(int listPane) {
    switch (listPane) {
    case kListSysVars: return &PrgSysVars;
    case kListDefines: return &PrgDefines;
    case kListOutputs: return &PrgOutputs;
    default: return nullptr;
    }
}

// "(i) name [ count]" or "(i) name" for a single element; "(d)" for a double.
std::string ListText(const CS_VAR_ENTRY_TYPE& e, bool isDouble) {
    // The name is cut at 20 characters, so even a ten-digit count makes 4 + 20 + 3 + 10 + 1 = 38
    // characters, which fits. A count of 0 is shown without brackets, like a count of 1.
    char text[64];
    const char* mark = isDouble ? "(d)" : "(i)";
    if (e.count > 1)
        std::snprintf(text, sizeof text, "%s %.20s [ %u]", mark, e.name, e.count);
    else
        std::snprintf(text, sizeof text, "%s %.20s", mark, e.name);
    return text;
}

// Turns the kind and index from PrgListLine back into the entry. The result points into the table,
// so it holds only until that table is resized or reassigned; kind 0 or an index outside the table
// gives null.
const CS_VAR_ENTRY_TYPE* LineEntry(const PRG_LIST_LINE& line) {
    auto at = [&](const std::vector<CS_VAR_ENTRY_TYPE>& t) {
        return line.index >= 0 && line.index < static_cast<int>(t.size()) ? &t[line.index] : nullptr;
    };
    switch (line.kind) {
    case kPrgUserInt: return at(Prg.intVars);
    case kPrgUserDouble: return at(Prg.doubleVars);
    case kPrgSystem: return at(PrgSysVars);
    case kPrgDefines: return at(PrgDefines);
    case kPrgOutputs: return at(PrgOutputs);
    default: return nullptr;
    }
}

// Lines from the first shown one, as many as fit; the line after the last shown is kept.
void DrawList(plat::HDC dc, const plat::RECT& r, int listPane, const char* title) {
    DrawPrgPaneTitle(dc, r, title);
    // Only whole lines count: a pane 100 pixels high gives (100 - 25) / 14 = 5 lines, and one
    // lower than the list's top gives 0 instead of a negative number.
    const int fit = std::max(0, (r.bottom - r.top - kPrgListTop) / kPrgListStep);
    const int size = PrgLoaded ? PrgListSize(listPane) : 0;
    int& first = PrgScroll.firstLine[listPane];
    // The corrected value goes back into PrgScroll through the reference. With 12 entries the
    // first line is at most 11, so one entry stays visible; the inner max keeps the upper bound
    // from falling below 0 when the list is empty.
    first = std::clamp(first, 0, std::max(0, size - 1));
    UseFont(dc, kListFont);
    plat::SetTextColor(dc, PrgTextColour());
    plat::SetBkColor(dc, PrgBackColour());
    int line = first;
    for (int k = 0; k < fit && line < size; ++k, ++line) {
        const PRG_LIST_LINE l = PrgListLine(listPane, line);
        const CS_VAR_ENTRY_TYPE* e = LineEntry(l);
        if (!e) continue;
        const std::string text = ListText(*e, l.kind == kPrgUserDouble);
        plat::TextOut(dc, r.left + kPrgListX, r.top + kPrgListTop + k * kPrgListStep, text.c_str(),
                      static_cast<int>(text.size()));
    }
    PrgScroll.endLine[listPane] = line;
}

std::string TitleWithName(const char* spaced) { return std::string(spaced) + "  [" + PrgName + "]"; }

}  // namespace

plat::COLORREF PrgFrameColour() { return SettingsColour(0); }
plat::COLORREF PrgTitleColour() { return SettingsColour(7); }
plat::COLORREF PrgTextColour() { return SettingsColour(6); }
plat::COLORREF PrgBackColour() { return SettingsColour(9); }
plat::COLORREF PrgMarkColour() { return SettingsColour(13); }

// Must count user variables by the same test as PrgListLine, so that a line below this size finds
// an entry there.
int PrgListSize(int listPane) {
    if (listPane == kListUserVars) {
        int n = 0;
        for (const auto& e : Prg.intVars) n += e.inUse != 0;
        for (const auto& e : Prg.doubleVars) n += e.inUse != 0;
        return n;
    }
    const auto* t = FixedTable(listPane);
    return t ? static_cast<int>(t->size()) : 0;
}

PRG_LIST_LINE PrgListLine(int listPane, int line) {
    PRG_LIST_LINE out;
    if (line < 0) return out;
    if (listPane == kListUserVars) {
        int n = 0;
        for (int i = 0; i < static_cast<int>(Prg.intVars.size()); ++i)
            if (Prg.intVars[i].inUse && n++ == line) return {kPrgUserInt, i};
        for (int i = 0; i < static_cast<int>(Prg.doubleVars.size()); ++i)
            if (Prg.doubleVars[i].inUse && n++ == line) return {kPrgUserDouble, i};
        return out;
    }
    const auto* t = FixedTable(listPane);
    if (!t || line >= static_cast<int>(t->size())) return out;
    // Indexed by the pane number, so its order must follow the kList constants. The kPrgUserInt
    // place is just a filler, as the user list has returned above.
    static const int kKinds[kPrgListPanes] = {kPrgSystem, kPrgDefines, kPrgUserInt, kPrgOutputs};
    return {kKinds[listPane], line};
}

void DrawPrgPaneTitle(plat::HDC dc, const plat::RECT& r, const char* title) {
    UsePen(dc, PrgFrameColour());
    // Rectangle fills its inside with the selected brush; the null brush leaves the background as
    // it is and draws the frame alone.
    plat::SelectObject(dc, plat::GetStockObject(plat::NULL_BRUSH));
    plat::Rectangle(dc, r.left + 4, r.top + 4, r.right - 4, r.top + 20);
    UseFont(dc, kTitleFont);
    plat::SetTextColor(dc, PrgTitleColour());
    plat::SetBkColor(dc, PrgBackColour());
    Label(dc, (r.left + r.right) / 2, r.top + 5, plat::TA_CENTER | plat::TA_TOP, title);
}

void DrawSysVarPane(plat::HDC dc, const plat::RECT& r) { DrawList(dc, r, kListSysVars, "System Variables"); }
void DrawSysDefPane(plat::HDC dc, const plat::RECT& r) { DrawList(dc, r, kListDefines, "System Defines"); }
void DrawUserVarPane(plat::HDC dc, const plat::RECT& r) { DrawList(dc, r, kListUserVars, "User Variables"); }
void DrawSysOutPane(plat::HDC dc, const plat::RECT& r) { DrawList(dc, r, kListOutputs, "System Output"); }

// The temporary string lives until the call has returned, so its c_str() stays valid while the
// title is drawn.
void DrawRunPane(plat::HDC dc, const plat::RECT& r) { DrawPrgPaneTitle(dc, r, TitleWithName("R U N").c_str()); }

// Installed as ScriptHooks.drawPane by InstallScriptHooks. View 111 is decided a second time, by
// PrgScreenMode; a view type outside 106 to 111 paints nothing.
void DrawScriptPane(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect) {
    switch (pane->viewType) {
    case 106: DrawSysVarPane(dc, rect); break;
    case 107: DrawSysDefPane(dc, rect); break;
    case 108: DrawUserVarPane(dc, rect); break;
    case 109: DrawSysOutPane(dc, rect); break;
    case 110: DrawFunctionPane(dc, rect); break;
    case 111: DrawPrgMainPane(pane, dc, rect); break;
    default: break;
    }
}

// LoadPrgProgram sets the mode to 5, so a load leads back to the grid.
void DrawPrgMainPane(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& r) {
    switch (PrgScreenMode) {
    case 5: DrawPrgGrid(pane, dc, r); break;
    case 6: DrawDisplayPane(pane, dc, r); break;
    case 8: DrawRunPane(dc, r); break;
    default: break;  // 7: nothing
    }
}
