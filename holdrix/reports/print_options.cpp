// The print option record and its file.
//   PrintOptions, DefaultPrintOptions, CurrentPrintOptionSet, CreatePrintOptionFile,
//   LoadPrintOptions, SavePrintOptions, PrintOptionsUseDefaultList
#include "holdrix/reports/print_options.h"

#include <cstring>
#include <string>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/print_page_list.h"
#include "platform/ui/system_message_box.h"

PRINT_OPTION_TYPE PrintOptions;

namespace {

constexpr int kStringEmptyInstitute = 210;

const char* OptionPath() { return Settings->ProgPath(kPathPrintOptions); }

// One read of the whole record; false when the file is missing or shorter.
bool ReadOptionFile(PRINT_OPTION_TYPE* out) {
    FileHandle h = FileOpen(OptionPath(), "rb");
    if (!h) return false;
    PRINT_OPTION_TYPE read;
    bool ok = FileSeek(h, 0, 0) == 0 && FileRead(&read, kPrintOptionSize, 1, h) == 1;
    FileClose(h);
    if (ok) *out = read;
    return ok;
}

// The record goes into a temporary file beside the option file, which then takes its name:
// a failed write never leaves a half-written option file.
bool WriteOptionFile(const PRINT_OPTION_TYPE& record) {
    const std::string path = OptionPath();
    const std::string temp = path + ".tmp";
    FileHandle h = FileOpen(temp.c_str(), "w+b");
    if (!h) return false;
    bool written = FileWrite(&record, kPrintOptionSize, 1, h) == 1;
    if (written) written = plat::KFileFlush(FileKernelHandle(h)) == 0;
    written = FileClose(h) == 0 && written;
    if (written && plat::KFileReplace(temp, path)) return true;
    FileDelete(temp.c_str());
    return false;
}

bool AllZero(const PRINT_OPTION_TYPE& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (int i = 0; i < kPrintOptionSize; ++i)
        if (bytes[i]) return false;
    return true;
}

}  // namespace

PRINT_OPTION_TYPE DefaultPrintOptions(const char* institute) {
    PRINT_OPTION_TYPE o;
    std::memset(&o, 0, sizeof o);
    if (institute) std::strncpy(o.institute, institute, kInstituteNameSize - 1);
    for (int set = 0; set < kPrintOptionSets; ++set) {
        std::uint8_t* b = o.sets[set].bytes;
        if (set == 2) {  // 'C': summary, trends and extremes only
            b[kOptSummary] = b[kOptTrends] = b[kOptExtremes] = 1;
        } else if (set == 1) {  // 'B': every section, the patient marker and the user's strips
            for (int i = kOptSummary; i <= 12; ++i) b[i] = 1;
            b[kOptFirstEventKind + kOptKindPatientMarker] = 1;
            b[kOptFirstEventKind + kOptKindUser] = 1;
        } else {  // 'A', 'D' to 'H'
            b[kOptSummary] = b[kOptTrends] = b[kOptExtremes] = 1;
            b[kOptSelectedEvents] = b[kOptFullDisclosure] = 1;
            b[kOptFirstEventKind + kOptKindUser] = 1;
        }
    }
    return o;
}

const PRINT_OPTION_SET& CurrentPrintOptionSet() {
    int set = PrintOptions.currentSet < kPrintOptionSets ? PrintOptions.currentSet : 0;
    return PrintOptions.sets[set];
}

int CreatePrintOptionFile() {
    PRINT_OPTION_TYPE read;
    bool present = ReadOptionFile(&read);
    // Missing, or the all-zero record that earlier builds wrote (no page at all): the
    // defaults take its place.
    if (!present || AllZero(read)) {
        if (!present && plat::KFileExists(OptionPath())) {
            // A file that is there but too short is kept as it is for the operator to see.
            plat::SystemMessageBox("Print Option file can't created!", "ERROR");
            return 0;
        }
        // The institute is stored in Windows-1250, as the print option dialog stores it.
        WriteOptionFile(DefaultPrintOptions(Utf8ToAnsi(LoadLangString(kStringEmptyInstitute)).c_str()));
        present = ReadOptionFile(&read);
    }
    if (!present) {
        plat::SystemMessageBox("Print Option file can't created!", "ERROR");
        return 0;
    }
    PrintOptions = read;
    PrintOptions.institute[kInstituteNameSize - 1] = 0;
    return 1;
}

void LoadPrintOptions(std::uint32_t recordingSeconds) {
    if (IsPrintListEdited()) {
        // The default list of a recording opened before its analysis was built over a length
        // of 0 (one hour): no operator's edit, so it is built again once the analysis has
        // given the length. The options stay as they are.
        if (PrintListAwaitsLength() && recordingSeconds > 0) BuildDefaultPrintList(recordingSeconds);
        return;
    }
    PRINT_OPTION_TYPE read;
    if (ReadOptionFile(&read)) {
        PrintOptions = read;
        PrintOptions.institute[kInstituteNameSize - 1] = 0;
        PrintOptions.currentSet = PrintOptions.defaultSet;
    } else {
        plat::SystemMessageBox("Print Option file can't open!", "ERROR");
    }
    BuildDefaultPrintList(recordingSeconds);
}

int SavePrintOptions() {
    if (!WriteOptionFile(PrintOptions)) {
        plat::SystemMessageBox("Print Option file can't open!", "ERROR");
        return 0;
    }
    return 1;
}

int PrintOptionsUseDefaultList() { return PrintOptions.currentSet == 1 ? 1 : 0; }
