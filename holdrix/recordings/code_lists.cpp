// The code lists.
//   kCodeListNames, DecodeCodeListHead, EncodeCodeListHead, DecodeCodeEntry, EncodeCodeEntry,
//   ParseCodeLists, EncodeCodeLists, CodeListsPath, LoadCodeLists, GetCodeListHead,
//   GetCodeList, FreeCodeLists, CodeListLine, ListedEntryIndex, ListedLineCount, FindCodeEntry
#include "holdrix/recordings/code_lists.h"

#include <cstring>
#include <memory>
#include <new>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/check_list.h"
#include "holdrix/recordings/db_params.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"

// Turns the code-list file into 21 in-memory lists and back, and answers the choosers' questions
// about them. A load reads the whole file, checks each list's place against the file size, decodes
// the entries and only then makes the result current. The lists share their lifetime with the
// check list, which is loaded before them, and with the database parameters, which are freed along
// with them. The lookup functions work on whatever list they are handed and keep no state.
const char* const kCodeListNames[kCodeListCount] = {
    "SEX", "WEIG", "HEIG", "RACE", "FIND", "COLL", "COND", "DOFD", "COFD", "ICDC", "COPE",
    "AMI", "EF",   "PM",   "ELPOS", "ICDO", "BP",  "PASS", "ATC",  "BEFR", "DURR",
};

namespace {

std::unique_ptr<CODE_LISTS> Loaded;
// Lets GetCodeList return a valid reference even when it has no list to give.
const std::vector<CODE_LIST_ENTRY> kNoEntries;

}  // namespace

// Count and offset alternate in 8-byte pairs behind the first word: list 1 has its count at 12 and
// its offset at 16, and list 20 ends at byte 172, the head size.
void DecodeCodeListHead(const std::uint8_t* bytes, CODE_LIST_HEAD* head) {
    head->reserved = GetU32(bytes);
    for (int k = 0; k < kCodeListCount; ++k) {
        head->count[k] = GetU32(bytes + 4 + 8 * k);
        head->offset[k] = GetU32(bytes + 8 + 8 * k);
    }
}

void EncodeCodeListHead(const CODE_LIST_HEAD& head, std::uint8_t* bytes) {
    PutU32(bytes, head.reserved);
    for (int k = 0; k < kCodeListCount; ++k) {
        PutU32(bytes + 4 + 8 * k, head.count[k]);
        PutU32(bytes + 8 + 8 * k, head.offset[k]);
    }
}

// Decoded field by field because the 16-bit values lie at odd offsets (13 and 15), where the
// struct's own alignment would not put them. The texts are copied at full width, bytes behind the
// terminator included, so encoding gives the same bytes back.
void DecodeCodeEntry(const std::uint8_t* bytes, CODE_LIST_ENTRY* e) {
    std::memcpy(e->code, bytes, kCodeSize);
    e->kind = GetU16(bytes + 13);
    e->indent = GetU16(bytes + 15);
    e->listed = bytes[17];
    e->firstPage = bytes[18];
    std::memcpy(e->description, bytes + 19, kCodeDescriptionSize);
}

void EncodeCodeEntry(const CODE_LIST_ENTRY& e, std::uint8_t* bytes) {
    std::memcpy(bytes, e.code, kCodeSize);
    PutU16(bytes + 13, e.kind);
    PutU16(bytes + 15, e.indent);
    bytes[17] = e.listed;
    bytes[18] = e.firstPage;
    std::memcpy(bytes + 19, e.description, kCodeDescriptionSize);
}

bool ParseCodeLists(const std::string& file, CODE_LISTS* lists, std::string* why) {
    if (file.size() < kCodeListHeadSize) {
        *why = "it is shorter than its 172-byte head";
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    DecodeCodeListHead(bytes, &lists->head);
    for (int k = 0; k < kCodeListCount; ++k) {
        const unsigned long long count = lists->head.count[k];
        const unsigned long long offset = lists->head.offset[k];
        // Computed in 64 bits so that 32-bit values from the head cannot wrap around. Two entries
        // at offset 172 need 172 + 2 * 160 = 492 bytes, so a 491-byte file is refused. An empty
        // list passes with any offset, since nothing is read from it.
        if (count > 0 && (offset < kCodeListHeadSize || offset + count * kCodeEntrySize > file.size())) {
            *why = std::string("list ") + kCodeListNames[k] + " (" + std::to_string(count) + " entries at offset " +
                   std::to_string(offset) + ") does not lie within its " + std::to_string(file.size()) + " bytes";
            return false;
        }
        lists->list[k].resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < lists->list[k].size(); ++i)
            DecodeCodeEntry(bytes + offset + i * kCodeEntrySize, &lists->list[k][i]);
    }
    return true;
}

std::string EncodeCodeLists(const CODE_LISTS& lists) {
    CODE_LIST_HEAD head = lists.head;
    std::size_t total = kCodeListHeadSize;
    for (int k = 0; k < kCodeListCount; ++k) {
        // Counts and offsets are rebuilt from the lists, and those in the given head are ignored.
        // With 2 entries in list 0 and 3 in list 1, the offsets run 172, 492, 972; an empty list
        // gets the same offset as its successor.
        head.count[k] = static_cast<std::uint32_t>(lists.list[k].size());
        head.offset[k] = static_cast<std::uint32_t>(total);
        total += lists.list[k].size() * kCodeEntrySize;
    }
    std::string file(total, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(file.data());
    EncodeCodeListHead(head, bytes);
    for (int k = 0; k < kCodeListCount; ++k)
        for (std::size_t i = 0; i < lists.list[k].size(); ++i)
            EncodeCodeEntry(lists.list[k][i], bytes + head.offset[k] + i * kCodeEntrySize);
    return file;
}

std::string CodeListsPath() { return std::string(Settings ? Settings->CorventaPath : "") + "ih_codes\\codes.v01"; }

int LoadCodeLists() {
    // Also frees the check list and the database parameters, so pointers into either must not be
    // kept across a load.
    FreeCodeLists();
    if (LoadCheckList() != 1) return -1;
    const std::string path = CodeListsPath();
    FileHandle h = plat::KFileExists(path) ? FileOpen(path.c_str(), "rb") : 0;
    if (!h) {
        plat::SystemMessageBox("ih_codes file (codes.v] not present!", "ERROR");
        return -1;
    }
    const long long size = plat::KFileSize(FileKernelHandle(h));
    std::string file;
    bool read = size >= 0;
    // An empty file skips the read and is left for the parser to refuse as shorter than the head.
    if (read && size > 0) {
        file.resize(static_cast<std::size_t>(size));
        read = FileRead(file.data(), file.size(), 1, h) == 1;
    }
    FileClose(h);
    std::unique_ptr<CODE_LISTS> lists(new (std::nothrow) CODE_LISTS);
    if (!lists) {
        plat::SystemMessageBox(std::string("[") + kCodeListNames[0] + "] malloc error!", "ERROR");
        return -1;
    }
    // Stands when the read itself failed; the parser replaces it with its own reason.
    std::string why = "it could not be read";
    if (!read || !ParseCodeLists(file, lists.get(), &why)) {
        plat::SystemMessageBox("The code-list file \"" + path + "\" is damaged (" + why + "); it was not used.",
                               "ERROR");
        return -1;
    }
    // Replaced only after every list has decoded, so a failed load leaves no half-filled lists
    // behind.
    Loaded = std::move(lists);
    return 1;
}

const CODE_LIST_HEAD* GetCodeListHead() { return Loaded ? &Loaded->head : nullptr; }

// The reference into the loaded lists ends with the next load or free; copy entries that must
// outlive it.
const std::vector<CODE_LIST_ENTRY>& GetCodeList(int k) {
    if (!Loaded || k < 0 || k >= kCodeListCount) return kNoEntries;
    return Loaded->list[k];
}

void FreeCodeLists() {
    Loaded.reset();
    FreeCheckList();
    FreeDbParams();
}

std::string CodeListLine(const CODE_LIST_ENTRY& e) {
    // Lengths are bounded by the field sizes because decoding does not add a terminator. Code "A1"
    // with indent 3 gives 2 characters, 11 blanks of padding and 8 of indent, so the description
    // starts at column 21, counted from 0.
    std::string line(e.code, strnlen(e.code, kCodeSize));
    if (line.size() < 13) line.resize(13, ' ');
    if (e.indent >= 2 && e.indent <= 4) line.append(4u * (e.indent - 1u), ' ');
    line.append(e.description, strnlen(e.description, kCodeDescriptionSize));
    return line;
}

int ListedEntryIndex(const std::vector<CODE_LIST_ENTRY>& list, int line) {
    if (line < 0) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].listed && line-- == 0) return static_cast<int>(i);
    return -1;
}

int ListedLineCount(const std::vector<CODE_LIST_ENTRY>& list) {
    int n = 0;
    for (const CODE_LIST_ENTRY& e : list) n += e.listed ? 1 : 0;
    return n;
}

// Unlisted entries and comment lines are searched as well, so a stored code is still found after
// its entry has left the choosers.
int FindCodeEntry(const std::vector<CODE_LIST_ENTRY>& list, const char* code) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (std::strncmp(list[i].code, code, kCodeSize) == 0) return static_cast<int>(i);
    return -1;
}
