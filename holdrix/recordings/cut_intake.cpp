// IsCutIntake, RecoverCutIntakes
#include "holdrix/recordings/cut_intake.h"

#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/stored_bytes.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"

namespace {

constexpr long kWriterByte = 24;
constexpr std::uint8_t kHidden = 0xFF;

}  // namespace

bool IsCutIntake(const std::string& path, bool* opened) {
    std::uint8_t bytes[kRecordHeaderSize + kSummaryHeadSize];
    if (!ReadStoredBytes(path.c_str(), 0, bytes, sizeof bytes)) return false;
    RECORD_HEADER header;
    DecodeRecordHeader(bytes, &header);
    SUMMARY_HEAD head;
    DecodeSummaryHead(bytes + kInfoBlockOffset, &head);
    // A download takes its dated name only once it is whole; with the folder held no read is
    // writing one. Hidden, it was never given its patient: opened or not, nothing lists it.
    if (opened) *opened = head.openYear != 0;
    return header.writerByte == kHidden && header.formatMark == kFormatMarkDownload && header.oldLayoutMarker == 0;
}

std::vector<std::string> RecoverCutIntakes(const std::string& folder) {
    std::vector<std::string> told;
    std::string where = folder;
    if (where.empty()) return told;
    if (where.back() != '\\' && where.back() != '/') where += '\\';
    std::string native = plat::NativePath(where);
    if (native.back() != '/') native += '/';
    for (const plat::FoundFile& f : plat::FindFiles(native + "*.x??")) {
        if (f.isDirectory) continue;
        const std::string path = where + f.name;
        bool opened = false;
        if (!IsCutIntake(path, &opened)) continue;
        // A run that holds the recording (an analysis by a tool) is alive: its files are its own.
        const CLAIM_SCOPE claim(path.c_str());
        if (!claim.held) continue;
        std::string text =
            "The download \"" + path +
            (opened ? "\" was cut short after it was read: the program ended during its first open or analysis, "
                      "before the patient was written into it, and left it hidden from the record lists."
                    : "\" was read but never given its patient (the program ended while the patient was asked, or a "
                      "tool read it) and was hidden from the record lists.");
        // What the dead run left: its working files' write-back settled, its temporaries removed.
        const std::string settled = RestoreWorkingFileSet(path.c_str());
        const std::string leftovers = CheckResultFilesAtLoad(path.c_str());
        const std::uint8_t shown = 0;
        if (!PatchStoredFile(path.c_str(), kWriterByte, &shown, 1)) {
            text += " It could not be listed again (error " + std::to_string(plat::LastError()) +
                    "); it is kept as it is, with all the signal it holds.";
        } else {
            text += " It is listed again with all the signal it holds (its patient's name is \"-\" until one is "
                    "written into it) and is analysed when it is opened.";
        }
        if (!settled.empty()) text += "\n" + settled;
        if (!leftovers.empty()) text += "\n" + leftovers;
        WriteJournal(("  ->-> " + text).c_str());
        told.push_back(text);
    }
    return told;
}
