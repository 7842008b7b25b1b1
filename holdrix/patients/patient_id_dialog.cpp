// The "PATIENT ID" dialog.
//   IDENTITY_ITEM, kIdentityItems   edit item -> field of the identity block
//   CheckIdentity                   the admission checks of name and birth
//   PatientIdBlock, PatientIdDlgProc
#include "holdrix/patients/patient_id_dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "holdrix/frame/dialog_common.h"
#include "holdrix/frame/message_box.h"
#include "holdrix/patients/ih_tab.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

// Edits an identity block in place through PatientIdBlock, which must be set before the dialog
// opens. One table of items, offsets and sizes drives the loading, the storing and the checks. On
// OK the texts are written into the block first and CheckIdentity then reads them from there; byte
// 0 is cleared only when the check passes.
std::uint8_t* PatientIdBlock = nullptr;

namespace {

// Offsets within the identity block (IH_TAB offset less 4) and field sizes.
struct IDENTITY_ITEM {
    int item;
    std::size_t offset;
    // Counts the terminating zero, so a size of 41 holds 40 characters.
    std::size_t size;
};
// CheckIdentity takes year, month and day by their places 2, 3 and 4, so new entries belong at the
// end. Sizes must stay within the 64-byte buffer used on OK.
const IDENTITY_ITEM kIdentityItems[] = {
    {IDC_ID_NAME, 1, 41},         {IDC_ID_BIRTH_PLACE, 145, 21}, {IDC_ID_BIRTH_YEAR, 166, 5},
    {IDC_ID_BIRTH_MONTH, 171, 3}, {IDC_ID_BIRTH_DAY, 174, 3},    {IDC_ID_ADDRESS, 63, 61},
    {IDC_ID_PHONE, 124, 21},
};
static_assert(sizeof(PATIENT_IDENTITY) == kIdentityBlockSize);

// The length is limited to the field, so a field without a terminating zero does not run into the
// next one.
std::string FieldText(const std::uint8_t* block, const IDENTITY_ITEM& f) {
    const char* text = reinterpret_cast<const char*>(block + f.offset);
    return std::string(text, strnlen(text, f.size));
}

// The refusal text, or null when the identity may be kept.
const char* CheckIdentity(const std::uint8_t* block) {
    // Address and phone are optional; the other five fields must not be empty.
    for (const IDENTITY_ITEM& f : kIdentityItems)
        if (f.item != IDC_ID_ADDRESS && f.item != IDC_ID_PHONE && FieldText(block, f).empty())
            return "Need to set the name and the birth!";
    // atoi gives 0 for text without a leading number, so "abc" is refused by the range checks
    // below.
    int year = std::atoi(FieldText(block, kIdentityItems[2]).c_str());
    int month = std::atoi(FieldText(block, kIdentityItems[3]).c_str());
    int day = std::atoi(FieldText(block, kIdentityItems[4]).c_str());
    // The present year itself is still accepted.
    if (year < 1890 || year > plat::GetLocalTime().year) return "The 'year' parameter is out of range!";
    if (month < 1 || month > 12) return "The 'month' parameter is out of range!";
    if (day < 1 || day > 31) return "The 'day' parameter is out of range!";
    return nullptr;
}

}  // namespace

plat::INT_PTR PatientIdDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        if (!PatientIdBlock) {
            EndDialog(dialog, IDCANCEL);
            return 1;
        }
        for (const IDENTITY_ITEM& f : kIdentityItems)
            SetDlgItemText(dialog, f.item, FieldText(PatientIdBlock, f).c_str());
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            for (const IDENTITY_ITEM& f : kIdentityItems) {
                char text[64] = {};
                GetDlgItemText(dialog, f.item, text, static_cast<int>(f.size));
                // The whole field is cleared first, so nothing of a longer earlier text remains
                // behind a shorter one.
                std::memset(PatientIdBlock + f.offset, 0, f.size);
                std::memcpy(PatientIdBlock + f.offset, text, strnlen(text, f.size - 1));
            }
            if (const char* refusal = CheckIdentity(PatientIdBlock)) {
                // The dialog stays open after a refusal so that the entry can be corrected.
                ShowMessageBox(dialog, refusal, "Warning", 0);
                return 1;
            }
            PatientIdBlock[0] = 0;  // the identity is accepted
            EndDialog(dialog, 1);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}
