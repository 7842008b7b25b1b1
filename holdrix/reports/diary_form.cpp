// The patient diary: a paper form under the logo block with the patient's name, the hour
// grids of medicines, habits and symptoms over the recording day, the consent line and the
// date and signature boxes.
//   DrawDiaryForm
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/reports/form_primitives.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/reports/report_pages.h"
#include "platform/gdi/dc.h"

namespace {

constexpr int kFontTitle = 21;
constexpr int kFontLabel = 25;

// The grids' captions by group: medicines, habits, symptoms.
const int kGroupMedicine[] = {307, 308, 309};
const int kGroupHabits[] = {310, 311, 312};
const int kGroupSymptoms[] = {313, 314, 315, 316, 317};

struct GRID_GROUP {
    const int* captions;
    int count;
};
const GRID_GROUP kGroups[] = {{kGroupMedicine, 3}, {kGroupHabits, 3}, {kGroupSymptoms, 5}};

}  // namespace

int DrawDiaryForm(plat::HWND, plat::HDC dc, int) {
    DrawLogoHeader(dc);
    if (plat::HFONT font = GetFontById(kFontTitle)) plat::SelectObject(dc, font);
    DrawBoxStringId(dc, 69, 9, 139, 17, plat::TA_CENTER | plat::TA_BASELINE, 320);
    if (plat::HFONT font = GetFontById(kFontLabel)) plat::SelectObject(dc, font);
    FormBox(dc, 0, 12000, 1500, 2400);
    FormText(dc, 100, 1750, LoadLangString(268));

    int y = 3150;
    for (int g = 0; g < 3; ++g) {
        if (g > 0) y += 1350;
        for (int i = 0; i < kGroups[g].count; ++i) {
            if (i > 0) y += 850;
            FormHourGrid(dc, &y, LoadLangString(kGroups[g].captions[i]));
        }
    }

    y += 2000;
    FormText(dc, 0, y, LoadLangString(363));
    FormBox(dc, 0, 5000, y + 700, y + 1600);
    FormText(dc, 100, y + 950, LoadLangString(365));
    FormBox(dc, 6000, 17800, y + 700, y + 1600);
    FormText(dc, 6100, y + 950, LoadLangString(364));
    return 1;
}
