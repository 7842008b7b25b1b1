// The QRS class page: its class lists, the lookups the grid and the ST template painters
// read through, the relabelling of marked classes, and the class grid (view 30).
//   ClassListA, ClassListB, BuildClassListA, BuildClassListB, LookupClassA, LookupClassB,
//   LookupTemplate, AnyClassMarked, ChangeMarkedClasses, RelabelMarkedClassesInFile,
//   DrawClassGrid
#include "holdrix/review/class_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/toolbar.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/result_edit.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/messages.h"

// Reads the class table of a result file into two lists, draws them as an upper and a lower grid,
// and writes new labels for marked classes. Each paint rebuilds ClassListA; a click on one of its
// cells fills ClassListB with the records behind that class. Marks live in the list entries in
// memory, where the lookups toggle them and the relabelling reads them. The lists hold keys and
// file offsets, so a lookup reads the record itself from the file again before it is drawn.
std::vector<CLASS_LIST_ENTRY> ClassListA;
std::vector<CLASS_LIST_ENTRY> ClassListB;

namespace {

constexpr int kClassRecords = 1024;
constexpr std::size_t kClassRecord = 484;
constexpr std::size_t kTemplateRecord = 242;
// The outlines fill the rest of the record: 84 plus two leads of 50 four-byte points is exactly
// 484. Onset and offset hold one four-byte value per lead.
constexpr std::size_t kValid = 4, kLead2Code = 8, kGroup = 14, kOnset = 32, kOffset = 40, kLabel = 68,
                      kNewLabel = 70, kOutline = 84;
constexpr std::uint16_t kNoGroup = 0xFFFF;

// The whole class table of the document's result file, empty when it cannot be read.
std::vector<std::uint8_t> ReadClassTable(RECORD_DOC_TYPE* doc, std::uint32_t* at) {
    std::vector<std::uint8_t> table;
    if (!doc || doc->form != kDocFormX || !OpenDocFile(doc) || !doc->file) return table;
    *at = GetU32(doc->analysisHeader + 193);
    const std::size_t bytes = kClassRecords * kClassRecord;
    // The whole table of 1,024 times 484 bytes, 495,616 in all, must lie inside the analysis; one
    // that ends exactly at its size still passes.
    if (*at < 338 || static_cast<long>(*at) + static_cast<long>(bytes) > doc->analysisSize) return table;
    try {
        table.resize(bytes);
    } catch (const std::bad_alloc&) {
        return table;
    }
    // A failed seek or short read drops the whole table, so callers need to test for empty only.
    if (xFileSeek(doc->file, static_cast<long>(*at), 0) != 0 || xFileRead(table.data(), bytes, 1, doc->file) != 1)
        table.clear();
    return table;
}

// Numbers the entries within each code word by decreasing beat count, from 1.
void Number(std::vector<CLASS_LIST_ENTRY>* list) {
    // The stable sort keeps equal counts in their earlier order, so a rebuild from the same file
    // gives each entry the same keys again.
    std::stable_sort(list->begin(), list->end(),
                     [](const CLASS_LIST_ENTRY& a, const CLASS_LIST_ENTRY& b) { return a.count > b.count; });
    // Each code word has its own counter starting at 0: sorted counts 90 of code 2, 40 of code 8
    // and 30 of code 2 get the numbers 1, 1 and 2.
    std::map<std::uint16_t, std::uint16_t> seen;
    for (CLASS_LIST_ENTRY& e : *list) e.key2 = ++seen[e.key1];
}

CLASS_LIST_ENTRY EntryOf(const std::uint8_t* r, int index, std::uint32_t tableAt) {
    CLASS_LIST_ENTRY e;
    e.key1 = GetU16(r + kLabel);
    e.group = GetU16(r + kGroup);
    e.record = index + 1;
    e.offset = tableAt + static_cast<std::uint32_t>(index * kClassRecord);
    e.check = GetU32(r);
    // For a joint group BuildClassListA raises count to the sum, while check stays the record's
    // own first word, which Lookup compares with the file.
    e.count = e.check;
    return e;
}

int Lookup(std::vector<CLASS_LIST_ENTRY>& list, bool a, RECORD_DOC_TYPE* doc, int kind, int key1, int key2,
           std::uint8_t* record, int* mark, int toggle) {
    if (kind != 5 || !doc) return 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        CLASS_LIST_ENTRY& e = list[i];
        if (e.key1 != key1 || e.key2 != key2) continue;
        // Toggled before it is reported, so the caller draws the new state in the same paint.
        if (toggle) e.mark = !e.mark;
        if (mark) *mark = e.mark;
        // A first word that differs from check means the file changed after the list was built,
        // and the record is refused.
        if (!OpenDocFile(doc) || !doc->file || xFileSeek(doc->file, static_cast<long>(e.offset), 0) != 0 ||
            xFileRead(record, kClassRecord, 1, doc->file) != 1 || GetU32(record) != e.check)
            return 0;
        return a ? static_cast<int>(i) + 1 : e.record;
    }
    return 0;
}

// The kind a class page shows (its code word's class, normal beats before a choice).
bool OfKind(std::uint16_t code, int filter) { return DocClassOfCode(code) == DocClassOfCode(static_cast<std::uint16_t>(filter ? filter : 2)); }

// n counts from 1 over the entries of the filter's kind alone. The pointer leads into the list and
// is void once that list is rebuilt.
const CLASS_LIST_ENTRY* NthOfKind(const std::vector<CLASS_LIST_ENTRY>& list, int filter, int n) {
    int k = 0;
    for (const CLASS_LIST_ENTRY& e : list)
        if (OfKind(e.key1, filter) && ++k == n) return &e;
    return nullptr;
}

struct CELL {
    int x1, y1, x2, y2;
    bool Hit(plat::POINT p) const { return p.x >= 1 && p.x > x1 && p.x < x2 && p.y > y1 && p.y < y2; }
};

void Frame(plat::HDC dc, int x1, int y1, int x2, int y2, plat::COLORREF colour) {
    UsePen(dc, colour);
    const plat::POINT f[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    plat::Polyline(dc, f, 5);
}

// A class record's two outlines across the cell, the first H/16 above the middle, the
// second H/16 below, each clipped to the cell.
void Outlines(plat::HDC dc, const CELL& c, const std::uint8_t* record, int H, plat::COLORREF colour) {
    // Both factors are fixed point with 10 fraction bits. A cell 200 wide and 128 high gives step
    // 4096, 4 pixels a point, and scale 512, half a pixel a unit; a value of 300 then stands 22
    // pixels above the centre line, where 256 lies.
    const int step = (c.x2 - c.x1) * 1024 / 50, scale = (c.y2 - c.y1) * 1024 / 256;
    const int middle = (c.y1 + c.y2) / 2;
    UsePen(dc, colour);
    // IntersectClipRect can only shrink the clip region, so without the restore the next cell
    // would have nothing left to draw in. The pen is selected before the save and outlasts the
    // restore.
    const int saved = plat::SaveDC(dc);
    plat::IntersectClipRect(dc, c.x1, c.y1, c.x2, c.y2);
    for (int lead = 0; lead < 2; ++lead) {
        const int centre = middle + (lead == 0 ? -H / 16 : H / 16);
        plat::POINT curve[50];
        for (int f = 0; f < 50; ++f) {
            const int v = static_cast<std::int32_t>(GetU32(record + kOutline + lead * 200 + 4 * f));
            curve[f] = {c.x1 + ((f * step) >> 10), centre - (((v - 256) * scale) >> 10)};
        }
        plat::Polyline(dc, curve, 50);
    }
    plat::RestoreDC(dc, saved);
}

}  // namespace

int BuildClassListA(RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    std::map<int, int> marks;
    // Marks are carried over by record number, since key2 can change when the entries are numbered
    // again.
    for (const CLASS_LIST_ENTRY& e : ClassListA)
        if (e.mark) marks[e.record] = 1;
    ClassListA.clear();
    // The other grid's list belongs to the record it was read from.
    static std::string source;
    if (source != doc->ownPath) ClassListB.clear();
    source = doc->ownPath;
    std::uint32_t at = 0;
    const std::vector<std::uint8_t> table = ReadClassTable(doc, &at);
    if (table.empty()) return 0;
    // Positions, not pointers, because push_back can move the entries; they hold until Number
    // sorts the list.
    std::map<std::uint16_t, std::size_t> groups;
    for (int i = 0; i < kClassRecords; ++i) {
        const std::uint8_t* r = table.data() + i * kClassRecord;
        if (GetU32(r) == 0) continue;
        CLASS_LIST_ENTRY e = EntryOf(r, i, at);
        if (e.group == kNoGroup) {
            ClassListA.push_back(e);
            continue;
        }
        // A joint group is one class: its largest record speaks for it.
        auto g = groups.find(e.group);
        if (g == groups.end()) {
            groups[e.group] = ClassListA.size();
            ClassListA.push_back(e);
            continue;
        }
        CLASS_LIST_ENTRY& whole = ClassListA[g->second];
        // The sum is taken before the entry may be replaced. Records of 10, 25 and 5 beats end as
        // the entry of the second, with check 25 and count 40; on a tie the earlier record stays.
        const std::uint32_t sum = whole.count + e.count;
        if (e.check > whole.check) whole = e;
        whole.count = sum;
    }
    Number(&ClassListA);
    for (CLASS_LIST_ENTRY& e : ClassListA) e.mark = marks.count(e.record) ? 1 : 0;
    return static_cast<int>(ClassListA.size());
}

// chosen must not be an element of ClassListB, which is cleared first. The new entries start
// unmarked, so earlier marks in this list are lost.
int BuildClassListB(RECORD_DOC_TYPE* doc, const CLASS_LIST_ENTRY& chosen) {
    ClassListB.clear();
    std::uint32_t at = 0;
    const std::vector<std::uint8_t> table = ReadClassTable(doc, &at);
    if (table.empty()) return 0;
    for (int i = 0; i < kClassRecords; ++i) {
        const std::uint8_t* r = table.data() + i * kClassRecord;
        if (GetU32(r) == 0) continue;
        const bool member = chosen.group == kNoGroup ? i + 1 == chosen.record : GetU16(r + kGroup) == chosen.group;
        if (!member) continue;
        CLASS_LIST_ENTRY e = EntryOf(r, i, at);
        // The members take the chosen class's code word whatever label their records carry, so
        // Number runs through them as one series and each key pair is found once.
        e.key1 = chosen.key1;
        ClassListB.push_back(e);
    }
    Number(&ClassListB);
    return static_cast<int>(ClassListB.size());
}

int LookupClassA(RECORD_DOC_TYPE* doc, int kind, int key1, int key2, std::uint8_t record[484], int* mark, int toggle) {
    return Lookup(ClassListA, true, doc, kind, key1, key2, record, mark, toggle);
}
int LookupClassB(RECORD_DOC_TYPE* doc, int kind, int key1, int key2, std::uint8_t record[484], int* mark, int toggle) {
    return Lookup(ClassListB, false, doc, kind, key1, key2, record, mark, toggle);
}

int LookupTemplate(RECORD_DOC_TYPE* doc, int channel, int key1, int key2, std::uint8_t record[242]) {
    if (!doc || channel < 0 || channel > 1) return 0;
    for (const DOC_TABLE_ENTRY& e : doc->templateTable[channel]) {
        if (e.codeWord != key1 || e.numberInClass != key2) continue;
        if (!OpenDocFile(doc) || !doc->file || xFileSeek(doc->file, static_cast<long>(e.fileOffset), 0) != 0 ||
            xFileRead(record, kTemplateRecord, 1, doc->file) != 1 || GetU32(record) != e.count)
            return 0;
        return e.indexPlusOne;
    }
    return 0;
}

// Entries without beats are passed over, as RelabelMarkedClassesInFile does, so a mark on one does
// not count.
int AnyClassMarked() {
    for (const CLASS_LIST_ENTRY& e : ClassListA)
        if (e.count > 0 && e.mark) return 1;
    for (const CLASS_LIST_ENTRY& e : ClassListB)
        if (e.count >= 1 && e.mark) return 1;
    return 0;
}

int RelabelMarkedClassesInFile(RECORD_DOC_TYPE* doc, int classCode) {
    static const std::uint16_t kLabels[] = {0x2, 0x10, 0x20, 0x8, 0x40, 0x2000, 0x1000};
    const std::uint16_t label = classCode >= 0 && classCode <= 6 ? kLabels[classCode] : 0x2000;
    std::uint32_t at = 0;
    std::vector<std::uint8_t> table = ReadClassTable(doc, &at);
    if (table.empty()) return 0;
    bool changed = false;
    // The new label goes into its own field; the one EntryOf reads as key1 stays as it was. This
    // changes the copy in memory, which is written back below.
    auto relabel = [&](std::uint8_t* r) {
        PutU16(r + kNewLabel, label);
        PutU16(r + kValid, 1);
        changed = true;
    };
    // A marked group in list A relabels all its records with beats, not just the one that speaks
    // for it.
    for (const CLASS_LIST_ENTRY& e : ClassListA) {
        if (!e.mark || e.count < 1) continue;
        for (int i = 0; i < kClassRecords; ++i) {
            std::uint8_t* r = table.data() + i * kClassRecord;
            const bool member = e.group == kNoGroup ? i + 1 == e.record : GetU16(r + kGroup) == e.group;
            if (static_cast<std::int32_t>(GetU32(r)) > 0 && member) relabel(r);
        }
    }
    for (const CLASS_LIST_ENTRY& e : ClassListB) {
        if (!e.mark || e.count < 1 || e.record < 1 || e.record > kClassRecords) continue;
        std::uint8_t* r = table.data() + (e.record - 1) * kClassRecord;
        if (GetU32(r) != 0) relabel(r);
    }
    // The table is complete before the edit begins. It is written back whole even when no mark
    // changed it, and the result is then 1 as well.
    RESULT_EDIT edit;
    if (!BeginResultEdit(&edit, doc, 'Y')) return 0;
    const bool written = xFileSeek(edit.file, static_cast<long>(at), 0) == 0 &&
                         f_FileWrite(table.data(), table.size(), 1, edit.file) == 1;
    if (!EndResultEdit(&edit, written, changed ? kEditAsksClass | kEditAsksQrs : 0) || !written) return 0;
    if (changed) {
        MarkClassEdit();
        QrsReanalysisNeeded = 1;
        if (doc->panes[0]) doc->panes[0]->reloadBeats = 1;
    }
    return 1;
}

int ChangeMarkedClasses(int classCode) {
    ++PaneCalls["ChangeMarkedClasses"];
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc) return 0;
    const int result = RelabelMarkedClassesInFile(doc, classCode);
    LoadTemplateTables(doc);
    LoadClassTable(doc);
    return result;
}

namespace {

// A cell's count at its foot, on the pane's background: the outlines run through the whole
// cell, and a count written over a curve was read as part of it.
void CellCount(plat::HDC dc, const CELL& cell, const char* text) {
    plat::SetBkMode(dc, plat::OPAQUE);
    plat::SetBkColor(dc, SettingsColour(9));
    plat::TextOut(dc, cell.x1, cell.y2 - 14, text, static_cast<int>(std::strlen(text)));
    plat::SetBkMode(dc, plat::TRANSPARENT);
}

}  // namespace

// Painting also handles the mouse: the picks stored in the pane are tested against each cell, and
// a message is cleared once a cell has taken it. The pick points stay, so the chosen cells are
// highlighted on the next paint too.
int DrawClassGrid(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !dc || !doc) return 0;
    pane->beatSelected = 0;
    const plat::RECT client = ClientSize(window);
    const int W = client.right, H = client.bottom;
    const int R1 = pane->gridRows, C1 = pane->gridCols, R2 = pane->grid2Rows, C2 = pane->grid2Cols;
    UseFont(dc, 2);
    plat::SetTextColor(dc, SettingsColour(6));
    plat::SetBkMode(dc, plat::TRANSPARENT);
    // A grid without rows or columns has no cell size: nothing is drawn.
    if (R1 + R2 <= 0 || C1 <= 0 || C2 <= 0) return 0;
    // This must come before a pointer into ClassListA is taken; the list is not rebuilt again in
    // this paint, which keeps hit valid.
    BuildClassListA(doc);
    const int rowH = H / (R1 + R2);
    // A cell's frame runs on its x2 and y2: in the last column of a width that the columns
    // divide evenly (and the last row of such a height) they fall on the pane's edge, one
    // past its last pixel, and the frame lost that side. They stay on the last pixel.
    auto cellOf = [&](int r, int c, int C) {
        // With W 600 and 3 columns, column 2 starts at 402 and would end at 600; it is held to
        // 599.
        const int x1 = W * c / C + 2, y1 = H * r / (R1 + R2) + 2;
        return CELL{x1, y1, std::min(x1 + W / C - 2, W - 1), std::min(y1 + rowH - 2, H - 1)};
    };
    std::uint8_t record[kClassRecord];
    char text[32];
    bool changed = false;
    const CLASS_LIST_ENTRY* hit = nullptr;
    for (int r = 0; r < R1; ++r) {
        for (int c = 0; c < C1; ++c) {
            const CELL cell = cellOf(r, c, C1);
            const int n = (R1 * pane->classPage + r) * C1 + c + 1;
            const CLASS_LIST_ENTRY* e = NthOfKind(ClassListA, pane->classFilter, n);
            const bool isHit = cell.Hit(pane->upperPick);
            int toggle = 0;
            // Either button chooses the class, and the right one also toggles its mark. Clearing
            // the message stops the next paint from toggling it again.
            if (isHit && (pane->upperPickMessage == plat::WM_LBUTTONUP || pane->upperPickMessage == plat::WM_RBUTTONUP)) {
                changed = true;
                toggle = pane->upperPickMessage == plat::WM_RBUTTONUP;
                pane->upperPickMessage = 0;
            }
            int mark = 0;
            if (!e || !LookupClassA(doc, 5, e->key1, e->key2, record, &mark, toggle)) continue;
            Outlines(dc, cell, record, H, SettingsColour(isHit ? 37 : 18));
            std::snprintf(text, sizeof text, " %d", static_cast<int>(e->count));
            CellCount(dc, cell, text);
            Frame(dc, cell.x1, cell.y1, cell.x2, cell.y2, SettingsColour(isHit ? 37 : 1));
            if (isHit) {
                hit = e;
                pane->selectedClass = e->record - 1;
            }
            if (mark)
                for (int k = 1; k <= 2; ++k) Frame(dc, cell.x1 + k, cell.y1 + k, cell.x2 - k, cell.y2 - k, SettingsColour(1));
        }
    }
    // List B is rebuilt on a new click in a filled cell; a plain repaint of the same recording
    // leaves it, its marks and its page as they are.
    if (hit && changed) {
        BuildClassListB(doc, *hit);
        pane->classPage2 = 0;
    }
    for (int r = R1; r < R1 + R2; ++r) {
        for (int c = 0; c < C2; ++c) {
            const CELL cell = cellOf(r, c, C2);
            const int n = (R2 * pane->classPage2 + r) * C2 - R1 * C1 + c + 1;
            const bool isHit = cell.Hit(pane->lowerPick);
            int toggle = 0;
            if (isHit && pane->lowerPickMessage) {
                toggle = pane->lowerPickMessage == plat::WM_RBUTTONUP;
                pane->lowerPickMessage = 0;
            }
            if (n < 1 || n > static_cast<int>(ClassListB.size())) continue;
            const CLASS_LIST_ENTRY& e = ClassListB[static_cast<std::size_t>(n - 1)];
            int mark = 0;
            if (!LookupClassB(doc, 5, e.key1, e.key2, record, &mark, toggle)) continue;
            // This runs after the upper grid, so a lower pick overrides the class chosen above.
            // The code comes from the record LookupClassB has just read.
            if (isHit) {
                pane->beatSelected = 1;
                pane->selectedClass = e.record - 1;
                pane->selectionIndex = 0;
                pane->selectedCode = GetU16(record + kLead2Code);
            }
            // The QRS onset and offset of each lead as markers over its outline.
            const int step = (cell.x2 - cell.x1) * 1024 / 50, middle = (cell.y1 + cell.y2) / 2;
            UsePen(dc, SettingsColour(15));
            for (int lead = 0; lead < 2; ++lead) {
                const int from = lead == 0 ? middle - 40 : middle + 5, to = lead == 0 ? middle - 5 : middle + 40;
                for (std::size_t field : {kOnset, kOffset}) {
                    // The stored value is halved to give an outline point: 40 becomes point 20,
                    // which lies 80 pixels in at a step of 4096.
                    const int point = static_cast<int>(GetU32(record + field + 4 * lead) / 2);
                    const int x = cell.x1 + ((point * step) >> 10);
                    if (x > cell.x1 && x < cell.x2) Line(dc, x, std::max(from, cell.y1), x, std::min(to, cell.y2));
                }
            }
            Outlines(dc, cell, record, H, SettingsColour(isHit ? 37 : 32));
            std::snprintf(text, sizeof text, " n:%d", static_cast<int>(e.count));
            CellCount(dc, cell, text);
            Frame(dc, cell.x1, cell.y1, cell.x2, cell.y2, SettingsColour(isHit ? 37 : 1));
            if (mark)
                for (int k = 1; k <= 2; ++k) Frame(dc, cell.x1 + k, cell.y1 + k, cell.x2 - k, cell.y2 - k, SettingsColour(1));
        }
    }
    // The relabel buttons of the second pane's toolbar follow the marks.
    if (DRAW_WIN_TYPE* second = doc->panes[1]; second && second->toolbar) {
        // The marks are asked for after both grids, since either may have toggled one in this
        // paint.
        for (int id : {2370, 2372, 2373, 2374, 2375, 2377})
            SetButtonState(second->toolbar, id, AnyClassMarked() ? kButtonUp : kButtonDisabled);
        ShowToolbar(second->toolbar, true);
    }
    return 0;
}
