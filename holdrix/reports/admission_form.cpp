// The patient admission form: a paper form under the logo block with the identity boxes,
// the four long columns of medicines and diseases and the small boxes of the code lists,
// every entry with check boxes for the nurse to tick.
//   DrawAdmissionForm
#include <cstring>
#include <string>
#include <vector>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/recordings/code_lists.h"
#include "holdrix/reports/form_primitives.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/reports/report_pages.h"
#include "platform/gdi/dc.h"

namespace {

constexpr int kFontTitle = 21;
constexpr int kFontLabel = 25;
constexpr int kFontHeading = 26;
constexpr int kFontEntry = 27;
constexpr int kLine = 200;  // one line of a column or small box: 2 mm
constexpr std::size_t kMedicineWidth = 31;
constexpr std::size_t kDiseaseWidth = 39;

void UseFont(plat::HDC dc, int id) {
    if (plat::HFONT font = GetFontById(id)) plat::SelectObject(dc, font);
}

std::string Lang(int id) { return LoadLangString(id); }

// The entry's texts, bounded by their fields, as the drawing layer takes them.
std::string Code(const CODE_LIST_ENTRY& e) { return AnsiToUtf8(std::string(e.code, strnlen(e.code, sizeof e.code))); }
std::string Description(const CODE_LIST_ENTRY& e) {
    return std::string(e.description, strnlen(e.description, sizeof e.description));
}

// A box with its label in font 25, 1.5 mm below its top.
void LabelledBox(plat::HDC dc, int x1, int x2, int y1, int y2, const std::string& label) {
    FormBox(dc, x1, x2, y1, y2);
    UseFont(dc, kFontLabel);
    FormLabel(dc, x1 + 100, x2, y1 + 120, label);
}

void IdentityBoxes(plat::HDC dc) {
    LabelledBox(dc, 0, 10000, 1500, 2200, Lang(268));
    LabelledBox(dc, 10100, 18000, 1500, 2200, Lang(270));
    LabelledBox(dc, 0, 13000, 2300, 3000, Lang(274));
    LabelledBox(dc, 13100, 18000, 2300, 3000, Lang(275));
    LabelledBox(dc, 0, 3000, 3100, 3800, Lang(279));
    LabelledBox(dc, 3100, 6100, 3100, 3800, Lang(280));
    LabelledBox(dc, 6200, 10200, 3100, 3800, Lang(281));
    LabelledBox(dc, 10300, 18000, 3100, 3800, Lang(292));
    UseFont(dc, kFontEntry);
    FormText(dc, 12100, 1970, Lang(271));
    FormText(dc, 15100, 1970, Lang(272));
    FormText(dc, 16100, 1970, Lang(304));
    FormText(dc, 17100, 1970, Lang(273));
    FormText(dc, 1100, 3350, "female   /   male");
    FormText(dc, 10400, 3570, "[yyyy:mm]");
    FormCheckItem(dc, 13400, 18000, 3570, "unknown");
    FormCheckItem(dc, 14600, 18000, 3570, "was not");
    FormCheckItem(dc, 15700, 18000, 3570, "was, date is unknown");
}

// The description's lines from y on at x, 2 mm apart; the y of the line after them.
int DescriptionLines(plat::HDC dc, int x, int y, const CODE_LIST_ENTRY& e, std::size_t width) {
    const std::vector<std::string> lines = WrapFormText(Description(e), width);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) y += kLine;
        FormText(dc, x, y, AnsiToUtf8(lines[i]));
    }
    return y + kLine;
}

using EntryFilter = bool (*)(const CODE_LIST_ENTRY&);

// A medicine column: a code of 2 to 6 characters heads a group (font 26 at 12 mm); any
// other is an entry with three check boxes ("<<", "<", ">" over them) and its description.
void MedicineColumn(plat::HDC dc, int left, int right, EntryFilter filter) {
    UseFont(dc, kFontEntry);
    FormText(dc, left + 100, 4500, "<");
    FormText(dc, left + 160, 4500, "<");
    FormText(dc, left + 320, 4500, "<");
    FormText(dc, left + 540, 4500, ">");
    int y = 4700;
    for (const CODE_LIST_ENTRY& e : GetCodeList(kListAtc)) {
        if (!e.firstPage || !filter(e)) continue;
        const std::size_t length = strnlen(e.code, sizeof e.code);
        if (length >= 2 && length <= 6) {
            UseFont(dc, kFontHeading);
            y = DescriptionLines(dc, left + 1200, y, e, kMedicineWidth);
            UseFont(dc, kFontEntry);
        } else {
            FormTripleCheckItem(dc, left + 100, right, y, Code(e));
            y = DescriptionLines(dc, left + 1700, y, e, kMedicineWidth);
        }
    }
}

// A disease column: every entry a check item with its code and its description beside it.
void DiseaseColumn(plat::HDC dc, int left, int right, int list) {
    UseFont(dc, kFontEntry);
    int y = 4500;
    for (const CODE_LIST_ENTRY& e : GetCodeList(list)) {
        if (!e.firstPage) continue;
        FormCheckItem(dc, left + 100, right, y, Code(e));
        const int x = strnlen(e.code, sizeof e.code) > 3 ? left + 1050 : left + 800;
        y = DescriptionLines(dc, x, y, e, kDiseaseWidth);
    }
}

struct SMALL_BOX {
    int x1, x2, y1, y2;
    const char* label;
    int list;
    int itemX, itemY;
};

const SMALL_BOX kSmallBoxes[] = {
    {9000, 11200, 21100, 24100, "Card.oper:", kListCardiacOperation, 9100, 21700},
    {11300, 13400, 21100, 24100, "PM type:", kListPacemaker, 11400, 21700},
    {13500, 15100, 21100, 24900, "LVEF:", kListLvef, 13600, 21700},
    {15200, 18000, 21100, 24900, "Blood press:", kListBloodPressure, 15300, 21700},
    {9000, 11200, 24200, 27000, "Race:", kListRace, 9100, 24800},
    {11300, 13400, 24200, 27000, "Passion:", kListPassion, 11400, 24800},
    {13500, 15700, 25000, 27000, "Special cond.:", kListCondition, 13600, 25600},
    {15800, 18000, 25000, 27000, "Electr. pos.:", kListElectrode, 15900, 25600},
};

// The entries of the station's list that can be chosen, six to a column, columns 10 mm apart.
void SmallBox(plat::HDC dc, const SMALL_BOX& box) {
    LabelledBox(dc, box.x1, box.x2, box.y1, box.y2, box.label);
    UseFont(dc, kFontEntry);
    int n = 0;
    for (const CODE_LIST_ENTRY& e : GetCodeList(box.list)) {
        if (!e.listed || e.kind == kCommentLine) continue;
        FormCheckItem(dc, box.itemX + 1000 * (n / 6), box.x2, box.itemY + kLine * (n % 6), Code(e));
        ++n;
    }
}

}  // namespace

int DrawAdmissionForm(PRINT_PAGE_TYPE*, plat::HWND, plat::HDC dc, int loadFlag) {
    if (loadFlag) LoadCodeLists();
    DrawLogoHeader(dc);
    UseFont(dc, kFontTitle);
    DrawBoxStringId(dc, 69, 9, 139, 17, plat::TA_CENTER | plat::TA_BASELINE, 263);
    IdentityBoxes(dc);

    LabelledBox(dc, 0, 4400, 3900, 27000, Lang(350));
    MedicineColumn(dc, 0, 4400, [](const CODE_LIST_ENTRY& e) {
        return e.code[0] == '?' || e.code[0] == '-' || e.code[0] == 'C';
    });
    LabelledBox(dc, 4500, 8900, 3900, 27000, Lang(290));
    DiseaseColumn(dc, 4500, 8900, kListCardiacDisease);
    LabelledBox(dc, 9000, 13400, 3900, 21000, Lang(351));
    MedicineColumn(dc, 9000, 13400, [](const CODE_LIST_ENTRY& e) { return e.code[0] != 'C'; });
    LabelledBox(dc, 13500, 18000, 3900, 21000, Lang(297));
    DiseaseColumn(dc, 13500, 18000, kListOtherDisease);
    for (const SMALL_BOX& box : kSmallBoxes) SmallBox(dc, box);

    if (loadFlag) FreeCodeLists();
    return 1;
}
