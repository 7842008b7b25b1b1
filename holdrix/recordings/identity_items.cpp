// The shared identity items.
//   kIdentityItems, SetItemStoredText, GetItemStoredText, StoreItemText, GetItemNumber, ShowIdentityItems,
//   ReadIdentityItems, CheckIdentity, UnstorableItemText, UnstorableIdentityText
#include "holdrix/recordings/identity_items.h"

#include <cstdlib>
#include <cstring>

#include "holdrix/base/ansi_text.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/clock.h"
#include "platform/ui/dialog.h"

// Carries the patient identity between the edit items of a dialog and a byte block with fixed
// field places. This one table drives showing, reading and checking, so a field's item, offset and
// size are set here. Dialog text is UTF-8 and the block holds Windows-1250, so both directions
// convert, and sizes count stored bytes. UnstorableIdentityText looks at the typed text in the
// dialog, while CheckIdentity looks at the block and so needs ReadIdentityItems to have filled it.
// The order of the rows matters: CheckIdentity takes rows 2, 3 and 4 as year, month and day.
const IDENTITY_ITEM kIdentityItems[kIdentityItemCount] = {
    {IDC_ID_NAME, 1, 41},         {IDC_ID_BIRTH_PLACE, 145, 21}, {IDC_ID_BIRTH_YEAR, 166, 5},
    {IDC_ID_BIRTH_MONTH, 171, 3}, {IDC_ID_BIRTH_DAY, 174, 3},    {IDC_ID_ADDRESS, 63, 61},
    {IDC_ID_PHONE, 124, 21},
};
// These literals repeat the table's offsets, so a field that moves has to be changed in both
// places.
static_assert(offsetof(PATIENT_IDENTITY, name) == 1 && offsetof(PATIENT_IDENTITY, birthPlace) == 145 &&
              offsetof(PATIENT_IDENTITY, birthYear) == 166 && offsetof(PATIENT_IDENTITY, birthMonth) == 171 &&
              offsetof(PATIENT_IDENTITY, birthDay) == 174 && offsetof(PATIENT_IDENTITY, address) == 63 &&
              offsetof(PATIENT_IDENTITY, phone) == 124);

namespace {

// The length is bounded by the field size, so a field filled to its last byte without a zero
// doesn't run on into the next one.
std::string FieldText(const std::uint8_t* block, const IDENTITY_ITEM& f) {
    const char* text = reinterpret_cast<const char*>(block + f.offset);
    return std::string(text, strnlen(text, f.size));
}

}  // namespace

void SetItemStoredText(plat::HWND dialog, int item, const char* stored, std::size_t size) {
    plat::SetDlgItemText(dialog, item, AnsiToUtf8(std::string(stored, strnlen(stored, size))).c_str());
}

std::string GetItemStoredText(plat::HWND dialog, int item, std::size_t maxBytes) {
    std::string stored = Utf8ToAnsi(plat::GetDlgItemTextString(dialog, item));
    // The cut comes after the conversion: Windows-1250 has one byte per character, so it can't
    // split one.
    if (stored.size() > maxBytes) stored.resize(maxBytes);
    return stored;
}

void StoreItemText(plat::HWND dialog, int item, char* field, std::size_t size) {
    // One byte is kept back for the closing zero, so `size` must be at least 1.
    const std::string text = GetItemStoredText(dialog, item, size - 1);
    // Without the clearing, "Anna" stored over "Katalin" would read "Annalin".
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size());
}

bool GetItemNumber(plat::HWND dialog, int item, int* value) {
    const std::string text = plat::GetDlgItemTextString(dialog, item);
    // Nine digits reach 999,999,999 at most, which fits a 32-bit int; on false `*value` is left as
    // it was.
    if (text.empty() || text.size() > 9) return false;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    *value = number;
    return true;
}

std::string UnstorableItemText(plat::HWND dialog, int item, const char* what) {
    const std::string typed = plat::GetDlgItemTextString(dialog, item);
    std::string unheld;
    if (Utf8ToAnsiExact(typed, nullptr, &unheld)) return std::string();
    return std::string("The ") + what + " \"" + typed + "\" holds characters that can't be stored (" + unheld +
           "): the patient's texts are kept in the Windows-1250 code page, which has no place for them. "
           "Type them in Latin letters.";
}

std::string UnstorableIdentityText(plat::HWND dialog) {
    // Runs parallel to the rows of kIdentityItems, so both must keep the same order.
    static const char* const kWhat[kIdentityItemCount] = {"name",        "birth place", "birth year", "birth month",
                                                          "birth day",   "address",     "phone"};
    for (int i = 0; i < kIdentityItemCount; ++i) {
        std::string refusal = UnstorableItemText(dialog, kIdentityItems[i].item, kWhat[i]);
        if (!refusal.empty()) return refusal;
    }
    return std::string();
}

void ShowIdentityItems(plat::HWND dialog, const std::uint8_t* block) {
    for (const IDENTITY_ITEM& f : kIdentityItems)
        SetItemStoredText(dialog, f.item, reinterpret_cast<const char*>(block + f.offset), f.size);
}

void ReadIdentityItems(plat::HWND dialog, std::uint8_t* block) {
    for (const IDENTITY_ITEM& f : kIdentityItems) StoreItemText(dialog, f.item, reinterpret_cast<char*>(block + f.offset), f.size);
}

const char* CheckIdentity(const std::uint8_t* block) {
    for (const IDENTITY_ITEM& f : kIdentityItems)
        if (f.item != IDC_ID_ADDRESS && f.item != IDC_ID_PHONE && FieldText(block, f).empty())
            return "Need to set the name and the birth!";
    // atoi gives 0 for text that doesn't start with a number, and 0 lies below all three lower
    // limits.
    const int year = std::atoi(FieldText(block, kIdentityItems[2]).c_str());
    const int month = std::atoi(FieldText(block, kIdentityItems[3]).c_str());
    const int day = std::atoi(FieldText(block, kIdentityItems[4]).c_str());
    if (year < 1890 || year > plat::GetLocalTime().year) return "The 'year' parameter is out of range!";
    if (month < 1 || month > 12) return "The 'month' parameter is out of range!";
    if (day < 1 || day > 31) return "The 'day' parameter is out of range!";
    return nullptr;
}
