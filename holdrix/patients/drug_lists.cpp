// The drug and diagnosis catalogues.
//   IsDrugOrDiagnosisList, SelectionFilePath, ApplySelectionRecords, SelectionRecords,
//   ReadCodeListFile, WriteCodeListFile, ApplySelectionFile, WriteSelectionFile,
//   SourceEntries, ChosenEntries, ChosenLine, SelectAdd, SelectDelete, SelectAddAll,
//   SelectDeleteAll, FirstPageLines, FirstPageFullMessages
#include "holdrix/patients/drug_lists.h"

#include <cstring>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"

namespace {

// Keeps two marks on the code-list entries, listed and firstPage, and carries them between memory,
// the code-list file and the selection files. ApplySelectionFile reads the whole code-list file,
// lays the selection records over one list and writes the whole file back; WriteSelectionFile goes
// the other way and reads the marks from disk, so edits in memory must be saved with
// WriteCodeListFile first. The Select functions change only the vector they are given. They take
// line numbers, which SourceEntries and ChosenEntries turn into entry indices, so a line number
// holds only until the marks change.
constexpr int kCardiacLines = 108;
// Both limits are the last count that still fits: 80 lines raise no message, 81 do.
constexpr int kOtherLines = 80;

// Returns a reference so that SelectAdd can assign the mark of either mode with one statement.
std::uint8_t& ModeByte(CODE_LIST_ENTRY& e, SELECT_MODE mode) { return mode == kTotalToSystem ? e.listed : e.firstPage; }

// An empty file is a success with empty bytes. After a false result the string may hold zero
// filler, so it must not be used.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) return false;
    const long long size = plat::KFileSize(FileKernelHandle(h));
    bool ok = size >= 0;
    bytes->assign(ok ? static_cast<std::size_t>(size) : 0, '\0');
    // The whole file is asked for as one item, so a short read does not give 1 and counts as a
    // failure; size 0 skips the read.
    if (ok && size > 0) ok = FileRead(bytes->data(), bytes->size(), 1, h) == 1;
    FileClose(h);
    return ok;
}

// A description exactly as wide as the field takes one line: at width 38, 38 characters give 1 and
// 39 give 2. Longer texts still count as 2.
int LinesOf(const CODE_LIST_ENTRY& e, std::size_t width) {
    return strnlen(e.description, kCodeDescriptionSize) > width ? 2 : 1;
}

}  // namespace

bool IsDrugOrDiagnosisList(int k) { return k == kListCardiacDisease || k == kListOtherDisease || k == kListAtc; }

// Every k other than the two tested gets the "icdo" file, so k should have passed
// IsDrugOrDiagnosisList. No separator is added after the base folder, which must therefore end in
// one.
std::string SelectionFilePath(int k) {
    const char* name = k == kListAtc ? "atc_pa1.cod" : k == kListCardiacDisease ? "icdc_pa1.cod" : "icdo_pa1.cod";
    return std::string(Settings ? Settings->CorventaPath : "") + "ih_codes\\" + name;
}

void ApplySelectionRecords(std::vector<CODE_LIST_ENTRY>* list, const std::string& records) {
    // Clearing first makes the records the full truth: an entry without a record loses both marks,
    // and empty records clear the whole list.
    for (CODE_LIST_ENTRY& e : *list) e.listed = e.firstPage = 0;
    // With 30 bytes the records at 0 and 14 are read, and the 2 bytes left over are ignored.
    for (std::size_t at = 0; at + kSelectionRecordSize <= records.size(); at += kSelectionRecordSize) {
        char code[kCodeSize] = {};
        // One byte less than the buffer is copied, so the code ends in a zero even if the record's
        // does not.
        std::memcpy(code, records.data() + at, kCodeSize - 1);
        const int i = FindCodeEntry(*list, code);
        if (i < 0) continue;
        (*list)[i].listed = 1;
        if (records[at + 13]) (*list)[i].firstPage = 1;
    }
}

// An entry marked for the first page but not listed gets no record, so the first page stays a part
// of the system list.
std::string SelectionRecords(const std::vector<CODE_LIST_ENTRY>& list) {
    std::string records;
    for (const CODE_LIST_ENTRY& e : list) {
        if (!e.listed) continue;
        std::string record(kSelectionRecordSize, '\0');
        // The record is zero-filled beforehand, so a short code is already terminated and padded.
        std::memcpy(record.data(), e.code, strnlen(e.code, kCodeSize - 1));
        record[13] = e.firstPage ? 1 : 0;
        records += record;
    }
    return records;
}

// The contents of *lists may be used only after a result of 1; the user has already seen the
// message when it is -1.
int ReadCodeListFile(CODE_LISTS* lists) {
    const std::string path = CodeListsPath();
    std::string file;
    if (!plat::KFileExists(path) || !ReadWholeFile(path, &file)) {
        plat::SystemMessageBox("ih_codes file (codes.v] not present!", "ERROR");
        return -1;
    }
    std::string why;
    if (!ParseCodeLists(file, lists, &why)) {
        plat::SystemMessageBox("The code-list file \"" + path + "\" is damaged (" + why + "); it was not used.",
                               "ERROR");
        return -1;
    }
    return 1;
}

int WriteCodeListFile(const CODE_LISTS& lists) {
    const std::string file = EncodeCodeLists(lists);
    if (FileReplaceWhole(CodeListsPath().c_str(), file.data(), file.size()) != 1) {
        plat::SystemMessageBox("ih_codes file (codes.v] not present!", "ERROR");
        return -1;
    }
    return 1;
}

// Nothing is written until both files have been read, so a failed read leaves the code-list file
// untouched.
int ApplySelectionFile(int k) {
    const std::string path = SelectionFilePath(k);
    // A new station has no selection file yet: the list stays as the code-list file holds it.
    if (!plat::KFileExists(path)) return 0;
    CODE_LISTS lists;
    if (ReadCodeListFile(&lists) != 1) return -1;
    std::string records;
    if (!ReadWholeFile(path, &records)) {
        // Only the file name goes into the message. Without a backslash, npos + 1 wraps to 0 and
        // the whole path would be shown.
        const std::size_t slash = path.find_last_of('\\');
        plat::SystemMessageBox("file open(r) error (" + path.substr(slash + 1) + ")!", "ERROR");
        return -1;
    }
    ApplySelectionRecords(&lists.list[k], records);
    return WriteCodeListFile(lists);
}

int WriteSelectionFile(int k) {
    CODE_LISTS lists;
    if (ReadCodeListFile(&lists) != 1) return -1;
    const std::string records = SelectionRecords(lists.list[k]);
    if (FileReplaceWhole(SelectionFilePath(k).c_str(), records.data(), records.size()) != 1) {
        plat::SystemMessageBox("file open(w) error (fn_pg_1)!", "ERROR");
        return -1;
    }
    return 1;
}

std::vector<int> SourceEntries(const std::vector<CODE_LIST_ENTRY>& list, SELECT_MODE mode) {
    std::vector<int> lines;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (mode == kTotalToSystem || list[i].listed) lines.push_back(static_cast<int>(i));
    return lines;
}

std::vector<int> ChosenEntries(const std::vector<CODE_LIST_ENTRY>& list, SELECT_MODE mode) {
    std::vector<int> lines;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (mode == kTotalToSystem ? list[i].listed : list[i].firstPage) lines.push_back(static_cast<int>(i));
    return lines;
}

std::string ChosenLine(const CODE_LIST_ENTRY& e) {
    std::string line(e.code, strnlen(e.code, kCodeSize));
    // Pads short codes only; a longer one is not cut.
    if (line.size() < 13) line.resize(13, ' ');
    const int level = e.indent >= 2 && e.indent <= 4 ? e.indent : 1;
    line.append(static_cast<std::size_t>(4 + 8 * (level - 1)), ' ');
    line.append(e.description, strnlen(e.description, kCodeDescriptionSize));
    return line;
}

// True also covers a line out of range, such as -1 for no selection: nothing changes and there is
// nothing to tell the user.
bool SelectAdd(std::vector<CODE_LIST_ENTRY>* list, SELECT_MODE mode, int sourceLine) {
    const std::vector<int> source = SourceEntries(*list, mode);
    if (sourceLine < 0 || sourceLine >= static_cast<int>(source.size())) return true;
    CODE_LIST_ENTRY& e = (*list)[source[sourceLine]];
    if (e.kind == kCommentLine) return false;
    ModeByte(e, mode) = 1;
    return true;
}

void SelectDelete(std::vector<CODE_LIST_ENTRY>* list, SELECT_MODE mode, int chosenLine) {
    const std::vector<int> chosen = ChosenEntries(*list, mode);
    if (chosenLine < 0 || chosenLine >= static_cast<int>(chosen.size())) return;
    CODE_LIST_ENTRY& e = (*list)[chosen[chosenLine]];
    // Taking a code out of the system list also takes it off the first page, which may hold listed
    // codes only.
    if (mode == kTotalToSystem) e.listed = 0;
    e.firstPage = 0;
}

void SelectAddAll(std::vector<CODE_LIST_ENTRY>* list, SELECT_MODE mode) {
    for (CODE_LIST_ENTRY& e : *list)
        if (mode == kTotalToSystem)
            e.listed = 1;
        else if (e.listed == 1)
            e.firstPage = 1;
}

void SelectDeleteAll(std::vector<CODE_LIST_ENTRY>* list, SELECT_MODE mode) {
    for (CODE_LIST_ENTRY& e : *list) {
        if (mode == kTotalToSystem) e.listed = 0;
        e.firstPage = 0;
    }
}

// A "?" medicine with a 35-character description is longer than 30, so it adds 2 lines to both
// fields; a "C" one adds them to cardiac alone.
FIRST_PAGE_LINES FirstPageLines(const std::vector<CODE_LIST_ENTRY>& list, int k) {
    FIRST_PAGE_LINES lines;
    for (const CODE_LIST_ENTRY& e : list) {
        if (!e.firstPage) continue;
        if (k == kListCardiacDisease) {
            lines.cardiac += LinesOf(e, 38);
        } else if (k == kListOtherDisease) {
            lines.other += LinesOf(e, 42);
        } else {
            const int n = LinesOf(e, 30);
            const char first = e.code[0];
            if (first == 'C' || first == '?' || first == '-') lines.cardiac += n;
            if (first != 'C') lines.other += n;
        }
    }
    return lines;
}

// Only reports and changes no marks. Medicines can give two messages, a disease list at most one,
// and an empty vector means that everything fits.
std::vector<std::string> FirstPageFullMessages(const std::vector<CODE_LIST_ENTRY>& list, int k) {
    const FIRST_PAGE_LINES lines = FirstPageLines(list, k);
    std::vector<std::string> messages;
    if (k == kListCardiacDisease && lines.cardiac > kCardiacLines) messages.push_back("The field of Cardiac Disease is full!");
    if (k == kListOtherDisease && lines.other > kOtherLines) messages.push_back("The field of Other Disease is full!");
    if (k == kListAtc && lines.cardiac > kCardiacLines) messages.push_back("The field of Cardiac Medicine is full!");
    if (k == kListAtc && lines.other > kOtherLines) messages.push_back("The field of Other Medicine is full!");
    return messages;
}
