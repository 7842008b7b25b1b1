// IsCutIntake, ListCutIntake, RecoverCutIntakes, RecoverCutDownloads
#include "holdrix/recordings/cut_intake.h"

#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_worker.h"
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

bool ListCutIntake(const std::string& path) {
    const std::uint8_t shown = 0;
    return PatchStoredFile(path.c_str(), kWriterByte, &shown, 1);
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
        if (!ListCutIntake(path)) {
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

std::vector<std::string> RecoverCutDownloads() {
    std::vector<std::string> told;
    const auto tell = [&told](const std::string& text) {
        WriteJournal(("  ->-> " + text).c_str());
        told.push_back(text);
    };
    // The copy through which a patient is written into a downloaded recording: a run killed
    // during that write left it, and the recording as it was before it.
    char copy[kDownloadPathSize];
    MakeDownloadPath(copy, kPatientCopyName);
    if (plat::KFileExists(copy)) {
        if (plat::KFileDelete(copy))
            tell(std::string("A patient's write into a recording was cut short: the program ended during it. "
                             "Its unfinished copy \"") + copy + "\" was removed; the recording is as it was before the write.");
        else
            tell(std::string("A patient's write into a recording was cut short: the program ended during it. "
                             "Its unfinished copy \"") + copy + "\" could not be removed (error " +
                 std::to_string(plat::LastError()) + ").");
    }
    // What the next Read Recorder would recover ("d.tr", then "x.tr"), each in turn; one that
    // cannot take its name stays, and is said.
    for (int i = 0; i < 2; ++i) {
        std::string text;
        const int r = RecoverLeftDownload(64, nullptr, &text, true);
        if (!text.empty()) told.push_back(text);
        if (r < 0 || text.empty()) break;
    }
    // A Brevel memory image is imported only by the read of its device.
    char image[kDownloadPathSize];
    MakeDownloadPath(image, kMemoryRecoveryName);
    if (plat::KFileExists(image))
        tell(std::string("A download was cut short: the program ended before it was done. The unfinished Brevel memory "
                         "image \"") + image + "\" is kept; the next Read Recorder of the Pelvane MX device recovers and "
                         "imports it.");
    return told;
}
