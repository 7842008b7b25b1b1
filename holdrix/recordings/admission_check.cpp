// The admission check of a recording.
//   TwoDigitNumber, TwoDigitField, CodesKnown, ReadStationCodeLists
//   CompareAdmissionFields, CheckRecordInfoHeader
#include "holdrix/recordings/admission_check.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"

namespace {

constexpr std::size_t kCheckMarkOffset = 6;  // in the summary head
static_assert(kIhTabFileOffset == kInfoBlockOffset + static_cast<long>(kIbIhTab));

// A field of at most two digits, blanks around them allowed, read as a number; -1 when
// the text is anything else.
int TwoDigitNumber(const char* field, std::size_t size) {
    std::size_t length = strnlen(field, size);
    std::size_t from = 0;
    while (from < length && field[from] == ' ') ++from;
    while (length > from && field[length - 1] == ' ') --length;
    if (length == from || length - from > 2) return -1;
    int value = 0;
    for (std::size_t i = from; i < length; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) return -1;
        value = value * 10 + (field[i] - '0');
    }
    return value;
}

// Stores a valid month or day as two digits ("5" -> "05"); true when the text changed.
bool TwoDigitField(char* field, std::size_t size, int last) {
    int value = TwoDigitNumber(field, size);
    if (value < 1 || value > last) return false;
    const char text[3] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10), 0};
    if (std::strncmp(field, text, size) == 0) return false;
    std::memset(field, 0, size);
    std::memcpy(field, text, 2);
    return true;
}

// Looks the set items of a required coded field up in its list: a code found with its letters
// in upper case takes the list's form; true when at least one item is a code of the list.
bool CodesKnown(IH_TAB* t, int k, const CODE_LISTS& codes, ADMISSION_CHECK* result) {
    int count = 0;
    CODE_ITEM* items = CodedItemsOfSwitch(t, k, &count);
    if (!items) return true;
    bool known = false;
    for (int i = 0; i < count; ++i) {
        CODE_ITEM& item = items[i];
        if (!item.set) continue;
        const std::string code(item.text, strnlen(item.text, sizeof item.text));
        std::string upper = code;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const CODE_LIST_ENTRY* found = nullptr;
        for (const CODE_LIST_ENTRY& entry : codes.list[k])
            if (entry.kind != kCommentLine && upper == std::string(entry.code, strnlen(entry.code, sizeof entry.code))) {
                found = &entry;
                break;
            }
        if (!found) {
            if (!result->unknownCodes.empty()) result->unknownCodes += ' ';
            result->unknownCodes.append(kCodeListNames[k]).append(1, ':').append(code);
            continue;
        }
        known = true;
        if (upper != code) {
            std::memset(item.text, 0, sizeof item.text);
            std::memcpy(item.text, upper.data(), upper.size());
            result->tableChanged = true;
        }
    }
    return known;
}

// The station's code lists for the check; false when the file is missing or damaged.
bool ReadStationCodeLists(CODE_LISTS* codes, std::string* why) {
    const std::string path = CodeListsPath();
    FileHandle h = plat::KFileExists(path) ? FileOpen(path.c_str(), "rb") : 0;
    if (!h) {
        *why = "no code lists (" + path + ")";
        return false;
    }
    std::string bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = FileRead(buffer, 1, sizeof buffer, h)) > 0) bytes.append(buffer, got);
    FileClose(h);
    return ParseCodeLists(bytes, codes, why);
}

}  // namespace

ADMISSION_CHECK CompareAdmissionFields(IH_TAB* t, const IH_ADMISS_CHECK_LIST& list, const CODE_LISTS* codes) {
    ADMISSION_CHECK result{};
    for (int k = 0; k < kCheckSwitchCount; ++k) {
        if (!list.required[k]) continue;
        bool given = AdmissionFieldGiven(*t, k);
        if (given && codes) given = CodesKnown(t, k, *codes, &result);
        if (!given) result.missing[result.missingCount++] = k;
    }
    if (result.missingCount > 0 && t->completionState != 0) {
        t->completionState = 0;
        result.tableChanged = true;
    }
    PATIENT_IDENTITY& id = t->identity;
    if (TwoDigitField(id.birthMonth, sizeof id.birthMonth, 12)) result.tableChanged = true;
    if (TwoDigitField(id.birthDay, sizeof id.birthDay, 31)) result.tableChanged = true;

    // The table's own address, when it has one, is never replaced.
    const std::size_t defaultLength = strnlen(list.email, sizeof list.email);
    const bool tableHasAddress = t->emailFlag && strnlen(t->email, sizeof t->email) > 0;
    if (list.emailFlag && defaultLength > 0 && !tableHasAddress) {
        std::memset(t->email, 0, sizeof t->email);
        std::memcpy(t->email, list.email, defaultLength < sizeof t->email ? defaultLength : sizeof t->email - 1);
        t->emailFlag = 1;
        result.tableChanged = true;
    }
    return result;
}

int CheckRecordInfoHeader(const char* path) {
    // Opened for writing although the rewrite goes through a copy: a recording that may not
    // be written is not checked (and not replaced). A record loaded in the working files is
    // read and written there: its write-back replaces the disk file with that copy.
    FileHandle h = xFileOpen(path, "r+b");
    if (!h) return -1;
    std::uint8_t header[kRecordHeaderSize];
    std::uint8_t head[kSummaryHeadSize];
    if (xFileRead(header, kRecordHeaderSize, 1, h) != 1 || xFileRead(head, kSummaryHeadSize, 1, h) != 1) {
        xFileClose(h);
        ReportRecordError(std::string("The recording \"") + path + "\" has no complete info block.");
        return -1;
    }
    if (GetU16(header + 10) != 0) {
        xFileClose(h);
        ReportRecordError(std::string("The recording \"") + path +
                          "\" is still in the old layout and has no admission table to check.");
        return -1;
    }
    // A copy read back from the archive database is left as it came: its admission was
    // confirmed before it was sent, and its identity was blanked on purpose when it was
    // anonymised, so the check would find those fields missing and take the confirmation
    // away (the copy could no longer be analysed without re-typing an identity it must not have).
    if (head[kCheckMarkOffset] != 0 || head[kSummaryDbCopyMark] != 0) {
        xFileClose(h);
        return 1;
    }
    IH_ADMISS_CHECK_LIST list;
    const int listRead = ReadCheckList(&list);
    if (listRead != 1) {
        xFileClose(h);
        if (listRead == 0) ReportRecordError("chklst file don't exist!");
        return -1;
    }
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[kIhTabSize]);
    std::unique_ptr<IH_TAB> table(new (std::nothrow) IH_TAB);
    if (!bytes || !table) {
        xFileClose(h);
        ReportRecordError("[IH_TAB] malloc error!");
        return -1;
    }
    const bool tableRead = xFileSeek(h, kIhTabFileOffset, 0) == 0 && xFileRead(bytes.get(), kIhTabSize, 1, h) == 1;
    const bool loaded = IsMemoryFileHandle(h);
    if (!tableRead || !loaded) xFileClose(h);
    if (!tableRead) {
        ReportRecordError(std::string("The recording \"") + path + "\" has no complete info block.");
        return -1;
    }
    DecodeIhTab(bytes.get(), table.get());
    auto codes = std::make_unique<CODE_LISTS>();
    std::string why;
    const bool haveCodes = ReadStationCodeLists(codes.get(), &why);
    if (!haveCodes) WriteJournalEntry(("  -> admission check <" + std::string(path) + ">: codes not looked up, " + why).c_str());
    const ADMISSION_CHECK checked = CompareAdmissionFields(table.get(), list, haveCodes ? codes.get() : nullptr);
    if (!checked.unknownCodes.empty())
        WriteJournalEntry(("  -> admission check <" + std::string(path) + ">: codes not in the code lists: " +
                           checked.unknownCodes)
                              .c_str());
    EncodeIhTab(*table, bytes.get());
    head[kCheckMarkOffset] = 1;
    if (loaded) {
        const bool written = xFileSeek(h, kInfoBlockOffset, 0) == 0 && f_FileWrite(head, kSummaryHeadSize, 1, h) == 1 &&
                             xFileSeek(h, kIhTabFileOffset, 0) == 0 && f_FileWrite(bytes.get(), kIhTabSize, 1, h) == 1;
        xFileClose(h);
        return written ? 1 : -1;
    }
    // The summary head and the table go into a copy that replaces the recording whole.
    return RewriteRecordThroughCopy(path, [&](const char* copy) {
        FileHandle c = FileOpen(copy, "r+b");
        if (!c) return -1;
        const bool written = FileSeek(c, kInfoBlockOffset, 0) == 0 && FileWrite(head, kSummaryHeadSize, 1, c) == 1 &&
                             FileSeek(c, kIhTabFileOffset, 0) == 0 && FileWrite(bytes.get(), kIhTabSize, 1, c) == 1;
        FileClose(c);
        return written ? 1 : -1;
    });
}
