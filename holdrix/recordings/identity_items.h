// The identity items that the admission dialog (mode 1) and the "PATIENT ID" dialog share,
// and the texts of dialog items stored in Windows-1250: typed text is UTF-8 in the dialogs
// and Windows-1250 in the table, the recording and the parameter records; a field's length
// is counted in stored bytes.
//   IDENTITY_ITEM, kIdentityItems   edit item -> field of the 177-byte identity block
//   SetItemStoredText / GetItemStoredText   one item's text from / into a stored field
//   GetItemNumber                   an item's whole text as a number
//   ShowIdentityItems / ReadIdentityItems   all identity items from / into a block
//   CheckIdentity                   the refusals of name and birth, in their order
//   UnstorableItemText / UnstorableIdentityText   typed characters Windows-1250 can't hold
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/ui_types.h"

// Offsets within the identity block (IH_TAB offset less 4) and field sizes with the zero.
struct IDENTITY_ITEM {
    int item;
    std::size_t offset;
    std::size_t size;
};
constexpr int kIdentityItemCount = 7;
extern const IDENTITY_ITEM kIdentityItems[kIdentityItemCount];

// Shows the stored text (at most `size` bytes, up to its zero) converted to UTF-8.
void SetItemStoredText(plat::HWND dialog, int item, const char* stored, std::size_t size);
// The item's text converted to Windows-1250 and cut to `maxBytes` stored bytes.
std::string GetItemStoredText(plat::HWND dialog, int item, std::size_t maxBytes);
// Writes the item's stored text into a field of `size` bytes: the text (at most size - 1
// bytes) and zeros behind it.
void StoreItemText(plat::HWND dialog, int item, char* field, std::size_t size);

// The item's whole text as a decimal number of one to nine digits; false for an empty text
// or any other character ("3x", " 3").
bool GetItemNumber(plat::HWND dialog, int item, int* value);

// Empty when the item's typed text can be stored in Windows-1250, else the refusal that names
// the field (`what`, "name") and the characters that can't be stored.
std::string UnstorableItemText(plat::HWND dialog, int item, const char* what);
// The refusal of the first identity item that can't be stored, or empty.
std::string UnstorableIdentityText(plat::HWND dialog);

void ShowIdentityItems(plat::HWND dialog, const std::uint8_t* block);
void ReadIdentityItems(plat::HWND dialog, std::uint8_t* block);

// Null when the identity may be kept, else the refusal under "Warning": an empty name,
// place, year, month or day "Need to set the name and the birth!"; a year outside 1890 to
// the current year, a month outside 1-12 and a day outside 1-31 their range messages.
const char* CheckIdentity(const std::uint8_t* block);
