// The record lists: building a folder's list from the recordings' headers, the three sort
// orders, and the combo boxes that show them.
//   RecordListFamily, BuildRecordList, FreeRecordList, FillRecordCombos, SelectRecordInCombos,
//   GetSelectedRecordPath, TypeAheadInCombo, SortRecordList, EntryText, EntryTextUtf8, RecordListCombos
#include "holdrix/recordings/record_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/year_code.h"
#include "holdrix/recordings/record_collation.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"

namespace {

// Lists one folder's recordings from their headers and shows them in three linked combo boxes for
// name, id and date. BuildRecordList fills the entries, SortRecordList makes one index array per
// key, and FillRecordCombos notes in comboPos the row that shows each entry. SelectRecordInCombos
// turns a row back into an entry and fills the date combo for that entry's name. Entries, index
// arrays and rows must agree, so FreeRecordList drops them together. Texts are compared in stored
// form and become UTF-8 only when they are sent to a combo.
constexpr std::size_t kHeaderBytes = 132;  // the date words lie at 126..131
constexpr long kSummaryHeadAt = 132;
constexpr std::size_t kSummaryHeadBytes = 29;

// The text an entry is sorted by, in stored form.
std::string KeyText(const RECORD_LIST_ENTRY& e, int key) {
    switch (key) {
    case kSortName: return EntryText(e, kPatientName, kPatientNameSize);
    case kSortId: return EntryText(e, kPatientId, kPatientIdSize);
    default: return std::string(e.dateText, strnlen(e.dateText, sizeof e.dateText));
    }
}

// The result is always terminated, since at most size - 1 bytes are copied over a cleared field.
// The size must be at least 1, because size - 1 would wrap at 0.
void CopyBounded(char* to, std::size_t size, const std::string& from) {
    std::memset(to, 0, size);
    std::memcpy(to, from.data(), std::min(from.size(), size - 1));
}

// A database copy not yet noted gets its mark at +14: the 29-byte head written in place.
void NoteDatabaseCopy(FileHandle f) {
    std::uint8_t head[kSummaryHeadBytes];
    if (FileSeek(f, kSummaryHeadAt, 0) != 0 || FileRead(head, 1, sizeof head, f) != sizeof head) return;
    if (head[kSummaryDbCopyMark] == 0 || head[kSummaryDbCopyNoted] != 0) return;
    head[kSummaryDbCopyNoted] = 1;
    // The read moved the position to 161, so it must go back to 132 before the write. The other 28
    // bytes are written as they were read.
    if (FileSeek(f, kSummaryHeadAt, 0) == 0) FileWrite(head, sizeof head, 1, f);
}

// The date text of the header: the header's own date from format 24 on (but 32), else the
// year from the name's year code and the month and day from the name's first four places.
void MakeDateText(RECORD_LIST_ENTRY* e, const std::uint8_t* header) {
    const int format = header[0];
    const int minute = header[12], hour = header[13];
    // Formatted in full, then cut to the field (a damaged header may give wider numbers).
    char text[64];
    if (format >= 24 && format != 32) {
        // Year 2024, month 3, day 5, 9:07 gives "2024/03/05 09:07.00": largest unit first and
        // padded with zeros, so that the date can be sorted as text.
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d.%02d", GetU16(header + 126), GetU16(header + 128),
                      GetU16(header + 130), hour, minute, 0);
        CopyBounded(e->dateText, sizeof e->dateText, text);
        return;
    }
    const char* name = e->fileName;
    const std::size_t n = std::strlen(name);
    char year[5];
    // The year code is the last character of the file name, which is the last of its extension.
    YearCodeToText(format, n ? name[n - 1] : ' ', year);
    // Places behind the end of a short name read as '_' instead of running past the string. A name
    // beginning "0305" gives month 03 and day 05.
    auto at = [&](std::size_t i) { return i < n ? name[i] : '_'; };
    std::snprintf(text, sizeof text, "%s/%c%c/%c%c %02d:%02d.%02d", year, at(0), at(1), at(2), at(3), hour, minute, 0);
    CopyBounded(e->dateText, sizeof e->dateText, text);
}

// The companion file: the extension's first letter replaced, in the case the name uses.
bool CompanionExists(const char* path, char letter) {
    std::string companion = path;
    const std::size_t n = companion.size();
    if (n < 3) return false;
    // Following the case of the name lets "100.x00" find "100.y00" where file names are
    // case-sensitive.
    const bool lower = std::islower(static_cast<unsigned char>(companion[n - 3])) != 0;
    companion[n - 3] = lower ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) : letter;
    // Opening is the test, so a companion that exists but cannot be read counts as absent.
    FileHandle f = FileOpen(companion.c_str(), "rb");
    if (!f) return false;
    FileClose(f);
    return true;
}

// Reads one recording into the entry; false when it is not listed (hidden or no name).
bool ReadEntry(RECORD_LIST_ENTRY* e, char companion) {
    // Cleared first, so that a file that cannot be opened, or ends before the name, shows an empty
    // name below and is left out of the list.
    std::uint8_t header[kHeaderBytes] = {};
    std::size_t got = 0;
    // For update, to note a database copy; a read-only file (an archive disk) is still listed.
    FileHandle f = FileOpen(e->path, "r+b");
    const bool update = f != 0;
    if (!f) f = FileOpen(e->path, "rb");
    if (f) {
        got = FileRead(header, 1, sizeof header, f);
        // Only the layout with 0 in the word at 10 has a summary head at 132; in an old-layout
        // file the note would overwrite other data.
        if (update && got >= 126 && GetU16(header + 10) == 0) NoteDatabaseCopy(f);
        FileClose(f);
    }
    // The block starts at header byte 24, so the kPatient offsets count from there. It may take at
    // most 132 - 24 = 108 bytes.
    std::memcpy(e->patient, header + 24, kPatientBlockSize);
    if (e->patient[kPatientHideMark] == 0xFF || e->patient[kPatientName] == 0) return false;
    MakeDateText(e, header);
    // The date is valid when the bytes it is made of were read.
    const bool headerDate = header[0] >= 24 && header[0] != 32;
    e->dateValid = got >= (headerDate ? sizeof header : 14) ? 1 : 0;
    e->analysed = CompanionExists(e->path, companion) ? 1 : 0;
    // -1 means that no combo row shows the entry for that key.
    for (int k = 0; k < 3; ++k) e->comboPos[k] = -1;
    return true;
}

int ComboOf(const RECORD_LIST_TYPE* list, int key) {
    int items[3];
    RecordListCombos(list, items);
    return items[key];
}

void ComputeOrders(RECORD_LIST_TYPE* list) {
    const int n = static_cast<int>(list->count);
    for (int key = 0; key < 3; ++key) {
        std::free(list->sorted[key]);
        list->sorted[key] = static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(std::int32_t)));
        // A failed allocation leaves this key null; Sorted then reports false and SortRecordList
        // returns 0.
        if (!list->sorted[key]) continue;
        // The keys are made once up front, because the sort compares each of them repeatedly.
        std::vector<std::string> texts(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) texts[static_cast<std::size_t>(i)] = KeyText(list->entries[i], key);
        std::int32_t* order = list->sorted[key];
        std::iota(order, order + n, 0);
        // The sort is stable, so entries with equal text keep the order in which the files were
        // found.
        std::stable_sort(order, order + n, [&](std::int32_t a, std::int32_t b) {
            return CompareCollated(texts[static_cast<std::size_t>(a)].c_str(), texts[static_cast<std::size_t>(b)].c_str()) < 0;
        });
        // The reverse of the index array, counted from 1: with order {2, 0, 1}, entry 2 gets 1,
        // entry 0 gets 2 and entry 1 gets 3.
        for (int place = 0; place < n; ++place) list->entries[order[place]].order[key] = place + 1;
    }
}

// Refills one combo in its key's order, equal neighbours once; notes each entry's place.
void FillCombo(RECORD_LIST_TYPE* list, plat::HWND dialog, int key) {
    const int item = ComboOf(list, key);
    plat::SendDlgItemMessage(dialog, item, plat::CB_RESETCONTENT, 0, 0);
    std::string previous;
    int place = -1;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        RECORD_LIST_ENTRY& e = list->entries[list->sorted[key][i]];
        const std::string text = KeyText(e, key);
        // Equal texts are neighbours in sorted order, so comparing with the previous one is
        // enough: Adams, Adams, Brown get rows 0, 0, 1. The test on place lets a first entry with
        // empty text, which equals the initial previous, still get a row.
        if (place < 0 || CompareCollated(text.c_str(), previous.c_str()) != 0) {
            plat::SendDlgItemMessage(dialog, item, plat::CB_ADDSTRING, 0,
                                     reinterpret_cast<plat::LPARAM>(AnsiToUtf8(text).c_str()));
            // The count matches the real row only while the combo box keeps the order in which
            // strings are added and does not sort them itself.
            ++place;
            previous = text;
        }
        e.comboPos[key] = place;
    }
}

// The date combo: the dates of every entry with the chosen entry's name, in date order.
void FillDateCombo(RECORD_LIST_TYPE* list, plat::HWND dialog, int chosen) {
    const int item = ComboOf(list, kSortDate);
    plat::SendDlgItemMessage(dialog, item, plat::CB_RESETCONTENT, 0, 0);
    const std::string name = KeyText(list->entries[chosen], kSortName);
    int place = 0;
    // Rows noted for an earlier name must go, or a date row chosen later could match an entry that
    // is no longer shown.
    for (std::uint32_t i = 0; i < list->count; ++i) list->entries[i].comboPos[kSortDate] = -1;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        RECORD_LIST_ENTRY& e = list->entries[list->sorted[kSortDate][i]];
        if (CompareCollated(KeyText(e, kSortName).c_str(), name.c_str()) != 0) continue;
        plat::SendDlgItemMessage(dialog, item, plat::CB_ADDSTRING, 0,
                                 reinterpret_cast<plat::LPARAM>(AnsiToUtf8(KeyText(e, kSortDate)).c_str()));
        // Unlike FillCombo, equal dates are not merged: each row stands for one entry, so a date
        // row picks out a single recording even when two share name and time.
        e.comboPos[kSortDate] = place++;
    }
    // The chosen entry matches its own name, so it has been given a row by now.
    plat::SendDlgItemMessage(dialog, item, plat::CB_SETCURSEL,
                             static_cast<plat::WPARAM>(list->entries[chosen].comboPos[kSortDate]), 0);
}

bool Sorted(const RECORD_LIST_TYPE* list) { return list && list->count && list->sorted[0] && list->sorted[1] && list->sorted[2]; }

}  // namespace

int SortRecordList(RECORD_LIST_TYPE* list) {
    if (!list || !list->count) return 0;
    // Existing orders are reused without a look at the entries. Code that changes entries must
    // drop the orders first, as FreeRecordList does.
    if (!Sorted(list)) ComputeOrders(list);
    return Sorted(list) ? 1 : 0;
}

int RecordListFamily() { return RecordListMode; }

std::string EntryText(const RECORD_LIST_ENTRY& entry, int offset, int size) {
    // A range that leaves the patient block gives an empty text. Within it, strnlen stops at the
    // field's end, because a full field may have no terminator.
    if (offset < 0 || size <= 0 || offset + size > kPatientBlockSize) return {};
    const char* text = reinterpret_cast<const char*>(entry.patient + offset);
    return std::string(text, strnlen(text, static_cast<std::size_t>(size)));
}

std::string EntryTextUtf8(const RECORD_LIST_ENTRY& entry, int offset, int size) {
    return AnsiToUtf8(EntryText(entry, offset, size));
}

void RecordListCombos(const RECORD_LIST_TYPE* list, int items[3]) {
    // A null list is treated as the HD side.
    const bool hd = !list || list->side == kRecordListHdSide;
    items[0] = hd ? kHdNameCombo : kZipNameCombo;
    items[1] = hd ? kHdIdCombo : kZipIdCombo;
    items[2] = hd ? kHdDateCombo : kZipDateCombo;
}

// The struct itself and its folder text stay. Pointers are nulled after freeing, so a second call
// does no harm.
void FreeRecordList(RECORD_LIST_TYPE* list) {
    if (!list) return;
    std::free(list->entries);
    list->entries = nullptr;
    for (auto& s : list->sorted) {
        std::free(s);
        s = nullptr;
    }
    list->count = 0;
    list->selected = -1;
}

RECORD_LIST_TYPE* BuildRecordList(RECORD_LIST_TYPE* list, const char* folder) {
    // This frees whatever the list points to, so a new list must have its pointers null before its
    // first build.
    FreeRecordList(list);
    std::memset(list->folder, 0, sizeof list->folder);
    if (!folder || !*folder) return list;
    std::string where = folder;
    if (where.back() != '\\' && where.back() != '/') where += '\\';
    // Equal length is refused too, as the terminator needs a place. The folder then stays empty
    // and so does the list.
    if (where.size() >= sizeof list->folder) return list;
    std::memcpy(list->folder, where.data(), where.size());
    // The folder is already stored at this point, so in these modes the list has a folder but no
    // entries.
    if (Settings && Settings->Mode < 2) return list;

    // Recordings: the current 'X' form and the older 'D' form, which the program still opens.
    const bool recordings = RecordListFamily() != 0;
    const char* letters = recordings ? "xd" : "f";
    // The search uses the native path, while the folder and the entries' paths keep the form with
    // the backslash added above.
    std::string native = plat::NativePath(where);
    if (!native.empty() && native.back() != '/') native += '/';
    std::vector<std::string> names;
    for (const plat::FoundFile& f : plat::FindFiles(native + "*.???")) {
        // The last dot counts: in "100.X00" it is at 3 and 7 - 3 = 4, the dot and three
        // characters. The letter after it is compared in lower case, so both cases are listed.
        const std::size_t dot = f.name.rfind('.');
        // Three letters of extension; a name or path that does not fit its field could not
        // be opened by it.
        if (f.isDirectory || dot == std::string::npos || f.name.size() - dot != 4 ||
            !std::strchr(letters, std::tolower(static_cast<unsigned char>(f.name[dot + 1]))) || f.name.size() >= 60 ||
            where.size() + f.name.size() >= 200)
            continue;
        names.push_back(f.name);
    }
    if (names.empty()) return list;
    // Room for every name found, though ReadEntry may refuse some; count tells how many places are
    // in use.
    list->entries = static_cast<RECORD_LIST_ENTRY*>(std::calloc(names.size() + 1, sizeof(RECORD_LIST_ENTRY)));
    if (!list->entries) return list;
    for (const std::string& name : names) {
        // The count grows only when an entry is accepted, so a refused one is cleared and its
        // place is used for the next name.
        RECORD_LIST_ENTRY* e = &list->entries[list->count];
        CopyBounded(e->fileName, sizeof e->fileName, name);
        CopyBounded(e->path, sizeof e->path, where + name);
        if (ReadEntry(e, recordings ? 'Y' : 'A'))
            ++list->count;
        else
            std::memset(e, 0, sizeof *e);
    }
    return list;
}

int FillRecordCombos(RECORD_LIST_TYPE* list, plat::HWND dialog, const char* name, const char* id, const char* date) {
    if (!list) return -1;
    if (list->count && !SortRecordList(list)) return -1;
    int items[3];
    RecordListCombos(list, items);
    for (int key = 0; key < 3; ++key) {
        if (list->count)
            FillCombo(list, dialog, key);
        else
            plat::SendDlgItemMessage(dialog, items[key], plat::CB_RESETCONTENT, 0, 0);
    }
    // The date combo follows a choice of a name.
    plat::SendDlgItemMessage(dialog, items[kSortDate], plat::CB_RESETCONTENT, 0, 0);
    // FillCombo has just noted date rows for a combo that is now empty, so they are withdrawn
    // until a name is chosen.
    for (std::uint32_t i = 0; i < list->count; ++i) list->entries[i].comboPos[kSortDate] = -1;
    if (!list->count) return -1;
    const char* wanted[3] = {name, id, date};
    // A null or empty wish fits every entry, so with no wishes the first entry by name is
    // returned. When no entry fits all the wishes, the result is that same first entry. The result
    // is an entry index, not a combo row, and nothing is selected here.
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const int index = list->sorted[kSortName][i];
        bool match = true;
        for (int key = 0; key < 3 && match; ++key)
            if (wanted[key] && *wanted[key])
                match = CompareCollated(KeyText(list->entries[index], key).c_str(), wanted[key]) == 0;
        if (match) return index;
    }
    return list->sorted[kSortName][0];
}

int SelectRecordInCombos(RECORD_LIST_TYPE* list, plat::HWND dialog, int namePos, int idPos, int datePos,
                         RECORD_LIST_ENTRY* out) {
    if (!Sorted(list)) return -1;
    int chosen = -1;
    const int positions[3] = {namePos, idPos, datePos};
    // The first position that is not negative decides, in the order name, id, date, and the later
    // ones are ignored. To choose by date, the caller must pass -1 for name and id.
    for (int key = 0; key < 3 && chosen < 0; ++key) {
        if (positions[key] < 0) continue;
        for (std::uint32_t i = 0; i < list->count && chosen < 0; ++i) {
            const int index = list->sorted[key][i];
            // Several entries may share a name or id row; the first in that key's order is taken.
            if (list->entries[index].comboPos[key] == positions[key]) chosen = index;
        }
        if (chosen < 0) return -1;
    }
    if (chosen < 0) return -1;
    int items[3];
    RecordListCombos(list, items);
    const RECORD_LIST_ENTRY& e = list->entries[chosen];
    plat::SendDlgItemMessage(dialog, items[kSortName], plat::CB_SETCURSEL, static_cast<plat::WPARAM>(e.comboPos[kSortName]), 0);
    plat::SendDlgItemMessage(dialog, items[kSortId], plat::CB_SETCURSEL, static_cast<plat::WPARAM>(e.comboPos[kSortId]), 0);
    // This renews the date rows, so the entry is copied to out only afterwards and carries its
    // current row.
    FillDateCombo(list, dialog, chosen);
    list->selected = chosen;
    if (out) *out = list->entries[chosen];
    return chosen;
}

int GetSelectedRecordPath(const RECORD_LIST_TYPE* list, plat::HWND dialog, char* path, const RECORD_LIST_ENTRY* selected) {
    // Emptied before the checks, so a caller that gets 0 finds an empty path.
    if (path) path[0] = 0;
    if (!list || !list->count || !selected || !selected->path[0] || !path) return 0;
    if (dialog) {
        int items[3];
        RecordListCombos(list, items);
        // The combo is asked only whether a row is chosen (the message gives -1 when none is); the
        // path itself comes from the entry passed in.
        if (plat::SendDlgItemMessage(dialog, items[kSortName], plat::CB_GETCURSEL, 0, 0) < 0) return 0;
    }
    // The whole field is copied, so the caller's buffer must be at least as large as the entry's
    // path field.
    std::memcpy(path, selected->path, sizeof selected->path);
    path[sizeof selected->path - 1] = 0;
    return 1;
}

int TypeAheadInCombo(RECORD_LIST_TYPE* list, plat::HWND combo, const char* typed) {
    if (!Sorted(list)) return -1;
    // Typed text arrives as UTF-8 and must be brought into the stored form before it can be
    // compared with the keys.
    const std::string stored = Utf8ToAnsi(typed ? typed : "");
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const int index = list->sorted[kSortName][i];
        if (!CollatedPrefix(KeyText(list->entries[index], kSortName).c_str(), stored.c_str())) continue;
        // Only the name row moves; the id and date combos and list->selected stay as they are
        // until SelectRecordInCombos is called. With a null combo this is a plain search.
        if (combo)
            plat::SendMessage(combo, plat::CB_SETCURSEL, static_cast<plat::WPARAM>(list->entries[index].comboPos[kSortName]), 0);
        return index;
    }
    return -1;
}
