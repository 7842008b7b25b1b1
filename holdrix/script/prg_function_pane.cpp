// The function pane: the instruction being edited on one line, its operands in boxes, and
// the hit test of those boxes.
//   DrawFunctionPane, PrgFunctionLayout, PrgFunctionBoxAt, PrgOperatorText, PrgRelationText,
//   PrgOperandText
#include "holdrix/script/prg_function_pane.h"

#include <cstdio>
#include <cstring>

#include "holdrix/review/chart_draw.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_environment.h"
#include "holdrix/script/prg_panes.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kFont = 2;
constexpr int kSignBoxWidth = 34;  // the operator and relation boxes

// A piece of the line: fixed text at x, or a box that runs from the end of the text before
// it (or from x when nothing stands before it) to `end`; a sign box has its own width.
struct PIECE {
    const char* text;  // null for a box
    int x;             // the text's x, or a box's fixed start (0: after the text before it)
    int box;           // slot 0..5, kPrgOperatorBox, kPrgRelationBox
    int end;           // a box's end (0: a sign box of its own width)
};

const PIECE kExpression[] = {
    {nullptr, 10, 0, 85},   {" [ ", 85, -1, 0},   {nullptr, 0, 3, 175}, {" ]  = ", 175, -1, 0},
    {nullptr, 0, 1, 275},   {" [ ", 275, -1, 0},  {nullptr, 0, 4, 365}, {" ] ", 365, -1, 0},
    {nullptr, 0, kPrgOperatorBox, 0}, {nullptr, 0, 2, 475}, {" [ ", 475, -1, 0}, {nullptr, 0, 5, 565},
    {" ]", 565, -1, 0},
};
const PIECE kIf[] = {
    {" IF (", 10, -1, 0},    {nullptr, 0, 0, 115}, {" [ ", 115, -1, 0},  {nullptr, 0, 3, 205},
    {" ] ", 205, -1, 0},     {nullptr, 0, kPrgRelationBox, 0}, {nullptr, 0, 1, 325}, {" [ ", 325, -1, 0},
    {nullptr, 0, 4, 415},    {" ] )", 415, -1, 0},
};
const PIECE kFor[] = {
    {"FOR (", 10, -1, 0}, {nullptr, 0, 0, 115}, {" = ", 115, -1, 0}, {nullptr, 0, 1, 205}, {" ; ", 205, -1, 0},
    {nullptr, 0, 0, 295}, {" < ", 295, -1, 0},  {nullptr, 0, 2, 385}, {" ; ", 385, -1, 0}, {nullptr, 0, 0, 475},
    {" ++ ) ", 475, -1, 0},
};

template <std::size_t N>
std::vector<PRG_FUNCTION_ITEM> Lay(plat::HDC dc, const PIECE (&pieces)[N]) {
    std::vector<PRG_FUNCTION_ITEM> out;
    int after = 0;  // the end of what stands before
    for (const PIECE& p : pieces) {
        if (p.text) {
            plat::SIZE size{};
            plat::GetTextExtentPoint32(dc, p.text, static_cast<int>(std::strlen(p.text)), &size);
            out.push_back({-1, p.x, p.x + size.cx, p.text});
            after = p.x + size.cx;
        } else {
            const int x0 = p.x ? p.x : after;
            const int x1 = p.end ? p.end : x0 + kSignBoxWidth;
            out.push_back({p.box, x0, x1, nullptr});
            after = x1;
        }
    }
    return out;
}

const char* FixedOrUserName(int kind, int index) {
    auto user = [&](const std::vector<CS_VAR_ENTRY_TYPE>& t) -> const char* {
        return index >= 0 && index < static_cast<int>(t.size()) && t[index].inUse ? t[index].name : nullptr;
    };
    if (kind == kPrgUserInt) return user(Prg.intVars);
    if (kind == kPrgUserDouble) return user(Prg.doubleVars);
    return PrgFixedVarName(kind, index);
}

}  // namespace

const char* PrgOperatorText(int op) {
    static const char* const kText[] = {" + ", " - ", " * ", " / ", " & ", " | "};
    return op >= 1 && op <= 6 ? kText[op - 1] : "";
}

const char* PrgRelationText(int relation) {
    static const char* const kText[] = {" && ", " || ", " < ", " > ", " = ", " != ", " <= ", " >= "};
    return relation >= 7 && relation <= 14 ? kText[relation - 7] : "";
}

std::string PrgOperandText(const CS_OPERAND& o) {
    if (!o.present) return {};
    if (o.dataType == kPrgTypeConst) return std::to_string(o.index);
    const char* name = FixedOrUserName(o.kind, o.index);
    return name ? std::string(name, strnlen(name, kPrgVarNameSize - 1)) : "?";
}

std::vector<PRG_FUNCTION_ITEM> PrgFunctionLayout(plat::HDC dc, int cellType) {
    UseFont(dc, kFont);
    switch (cellType) {
    case kCellExpression: return Lay(dc, kExpression);
    case kCellIf: return Lay(dc, kIf);
    case kCellForStart: return Lay(dc, kFor);
    default: return {};
    }
}

int PrgFunctionBoxAt(plat::HDC dc, int cellType, int x, int y) {
    if (y < kPrgFunctionBoxTop || y > kPrgFunctionBoxBottom) return -1;
    for (const PRG_FUNCTION_ITEM& item : PrgFunctionLayout(dc, cellType))
        if (item.box >= 0 && x >= item.x0 && x < item.x1) return item.box;
    return -1;
}

void DrawFunctionPane(plat::HDC dc, const plat::RECT& r) {
    DrawPrgPaneTitle(dc, r, "F U N C T I O N");
    if (!PrgLoaded || !PrgEdit.active) return;
    const CS_PRG_INSTRUCTION& cell = PrgEdit.cell;
    const std::vector<PRG_FUNCTION_ITEM> items = PrgFunctionLayout(dc, static_cast<int>(cell.type));
    plat::SetBkColor(dc, PrgBackColour());
    plat::SelectObject(dc, plat::GetStockObject(plat::NULL_BRUSH));
    for (const PRG_FUNCTION_ITEM& item : items) {
        plat::SetTextColor(dc, PrgTextColour());
        if (item.box < 0) {
            Label(dc, r.left + item.x0, r.top + kPrgFunctionLineY, plat::TA_LEFT | plat::TA_TOP, item.text);
            continue;
        }
        const bool marked = item.box == PrgEdit.box;
        UsePen(dc, marked ? PrgMarkColour() : PrgFrameColour());
        plat::Rectangle(dc, r.left + item.x0, r.top + kPrgFunctionBoxTop, r.left + item.x1,
                        r.top + kPrgFunctionBoxBottom);
        std::string text;
        if (item.box == kPrgOperatorBox) text = PrgOperatorText(cell.op);
        else if (item.box == kPrgRelationBox) text = PrgRelationText(cell.relation);
        else text = PrgOperandText(cell.operand[item.box]);
        if (text.empty()) continue;
        if (marked) plat::SetTextColor(dc, PrgMarkColour());
        Label(dc, r.left + (item.x0 + item.x1) / 2, r.top + kPrgFunctionLineY, plat::TA_CENTER | plat::TA_TOP,
              text.c_str());
    }
}
