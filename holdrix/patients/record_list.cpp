// The record list of a folder for SELECT PATIENT.
//   BuildRecordList, FillRecordCombos, SelectRecordInCombos, FreeRecordList
#include "holdrix/patients/record_list.h"

#include <cstring>

#include "holdrix/frame/file_layer.h"
#include "holdrix/patients/ansi_text.h"
#include "platform/kernel/find.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace {

constexpr int kHideMark = 0xFF;

// The length stops at the first NUL or at the field's width, so a field that fills its width
// without a terminator does not run on into the next one.
std::string FieldText(const std::uint8_t* block, int offset, int size) {
    const char* text = reinterpret_cast<const char*>(block + offset);
    return AnsiToUtf8(std::string(text, strnlen(text, static_cast<std::size_t>(size))));
}

}  // namespace

// The list is emptied before anything can fail, so a null or empty folder yields an empty list,
// and the caller's own pointer comes back in either case.
RECORD_LIST_TYPE* BuildRecordList(RECORD_LIST_TYPE* list, const char* folder) {
    list->entries.clear();
    list->folder = folder ? folder : "";
    if (list->folder.empty()) return list;
    const char last = list->folder.back();
    // The folder is put directly before the pattern and the file names, so "C:\rec" has to become
    // "C:\rec\" first.
    if (last != '\\' && last != '/') list->folder += '\\';
    for (const plat::FoundFile& f : plat::FindFiles(list->folder + "????????.x??")) {
        if (f.isDirectory) continue;
        RECORD_LIST_ENTRY e{};
        e.fileName = f.name;
        e.path = list->folder + f.name;
        FileHandle h = FileOpen(e.path.c_str(), "rb");
        if (!h) continue;
        // A recording too short for its patient block is not listed.
        const bool read = FileSeek(h, kRecordListHeaderFrom, 0) == 0 && FileRead(e.block, sizeof e.block, 1, h) == 1;
        FileClose(h);
        // Byte 0 holds the hide mark and byte 1 is the first character of the name that FieldText
        // later reads from offset 1.
        if (!read || e.block[0] == kHideMark || e.block[1] == 0) continue;
        list->entries.push_back(std::move(e));
    }
    return list;
}

int FillRecordCombos(RECORD_LIST_TYPE* list, plat::HWND dialog, const char*, const char*, const char*) {
    using namespace plat;
    SendDlgItemMessage(dialog, kRecordNameCombo, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, kRecordIdCombo, CB_RESETCONTENT, 0, 0);
    // Each entry adds one line to both combos, even with an empty ID, so a combo position is also
    // the index into entries. SelectRecordInCombos relies on this, and sorting combos would break
    // it.
    for (const RECORD_LIST_ENTRY& e : list->entries) {
        const std::string name = FieldText(e.block, 1, 21);
        const std::string id = FieldText(e.block, 22, 13);
        SendDlgItemMessage(dialog, kRecordNameCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        SendDlgItemMessage(dialog, kRecordIdCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(id.c_str()));
    }
    return 0;
}

int SelectRecordInCombos(RECORD_LIST_TYPE* list, plat::HWND dialog, int namePosition, int idPosition, int,
                         std::uint8_t* out) {
    using namespace plat;
    // The ID position counts only when the name position is negative: name -1 with ID 4 selects
    // entry 4.
    const int at = namePosition >= 0 ? namePosition : idPosition;
    if (at < 0 || at >= static_cast<int>(list->entries.size())) return -1;
    SendDlgItemMessage(dialog, kRecordNameCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendDlgItemMessage(dialog, kRecordIdCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    if (out) std::memcpy(out, list->entries[static_cast<std::size_t>(at)].block, kRecordListBlockSize);
    return at;
}

// The folder text stays until the next BuildRecordList replaces it.
void FreeRecordList(RECORD_LIST_TYPE* list) { list->entries.clear(); }
