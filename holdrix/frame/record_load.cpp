// LoadEcgRecord and SetMainTitle.
//   RecordLoading, LoadEcgRecord (a damaged result file set aside first), SetMainTitle,
//   InstallFrameHooks
#include "holdrix/frame/record_load.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/run_control.h"
#include "holdrix/base/status_line.h"
#include "holdrix/base/toolbar_bitmap_cache.h"
#include "holdrix/base/year_code.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/frame/run_start.h"
#include "holdrix/frame/view_enabling.h"
#include "holdrix/patients/admission_roads.h"
#include "holdrix/recordings/admission_check.h"
#include "holdrix/recordings/first_open.h"
#include "holdrix/recordings/record_convert.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/recording_check.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/review/view_services.h"
#include "holdrix/script/prg_program.h"
#include "platform/kernel/file.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/window.h"

int RecordLoading = 0;

namespace {

constexpr long kAnalysisHeaderParms = 246;

// The QRS-mix switch of the parameters the record was analysed with (the analysis file's
// header copy); off when there is no analysis file or the copy is not valid.
int RecordUsesQrsMix(const char* recordPath) {
    std::string path = recordPath;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot + 1 >= path.size()) return 0;
    path[dot + 1] = 'Y';
    if (plat::FindFiles(plat::NativePath(path)).empty()) return 0;
    FileHandle analysis = xFileOpen(path.c_str(), "rb");
    if (!analysis) return 0;
    std::uint8_t parms[kAnalParmsSize];
    bool read = xFileSeek(analysis, kAnalysisHeaderParms, 0) == 0 && xFileRead(parms, sizeof parms, 1, analysis) == 1;
    xFileClose(analysis);
    return read && QrsMixClassificationOn(DecodeAnalParms(parms)) ? 1 : 0;
}

// A result file ('Y') that fails the checks of its layout is never shown: it is set aside as
// "<name>.Y00.bad" (kept for whoever looks into it) and the record opens without a result,
// so the road that opened it analyses it as a record never analysed. The message to show,
// or an empty text. Not while the working files hold this record: they, not the disk, are
// what is shown then.
std::string SetAsideDamagedResult(const char* recordPath) {
    std::string path = recordPath;
    if (path.size() < 3 || std::toupper(static_cast<unsigned char>(path[path.size() - 3])) != 'X') return {};
    std::string upper = path;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (MemFiles.ramMode && upper == MemFiles.file[kMemX].path) return {};
    path[path.size() - 3] = std::islower(static_cast<unsigned char>(path[path.size() - 3])) ? 'y' : 'Y';
    const std::string native = plat::NativePath(path);
    if (!plat::KFileExists(native)) return {};
    std::string reason;
    if (CheckResultFile(native, &reason)) return {};
    const std::string aside = native + ".bad";
    char text[900];
    if (plat::KFileReplace(native, aside))
        std::snprintf(text, sizeof text,
                      "The analysis result cannot be shown: %s. It is kept as \"%s\" and the record opens "
                      "without its analysis.",
                      reason.c_str(), (path + ".bad").c_str());
    else
        std::snprintf(text, sizeof text,
                      "The analysis result cannot be shown: %s. It could not be set aside (error %d); what it "
                      "holds is shown as far as it can be read.",
                      reason.c_str(), plat::LastError());
    return text;
}

// Whether the analysis would refuse the recording as damaged (a 'D' record is never
// analysed and is not checked; a missing one is left to the road that opens it).
bool RefusedAsDamaged(const char* path) {
    const char* dot = std::strrchr(path, '.');
    if (dot && std::toupper(static_cast<unsigned char>(dot[1])) == 'D') return false;
    if (!plat::KFileExists(plat::NativePath(path))) return false;
    return CheckRecording(path).status == kRecordingRefused;
}

}  // namespace

int LoadEcgRecord(plat::HWND window) {
    RecordLoading = 1;
    const char* path = CurrentRecordPath;
    // What was asked for the recording open before stays with it (in its marks file).
    KeepMarksWithTheirRecording(path);
    // 2. An older record is brought to the current layout first.
    ConvertOldRecordFile(path);
    ConvertRecordV1toV2(path);
    ConvertRecordV2toV3(path);
    // 3. First open, the admission check (once per record), the open date. (They write only
    // the header and the info block's fixed fields, never at an offset read from the file.)
    // A write-back of the working files that was cut short is settled first (its second
    // names and temporary files are among the leftovers below); then the leftovers of a
    // killed analysis go, and a result without its QRS-mix file is told.
    std::string cutShort;
    {
        const CLAIM_SCOPE claim(path);
        if (claim.held) cutShort = RestoreWorkingFileSet(path);
    }
    if (!cutShort.empty()) ShowMessageBox(window, cutShort.c_str(), "WARNING", 0);
    bool withoutMix = false;
    const std::string leftovers = CheckResultFilesAtLoad(path, &withoutMix);
    if (!leftovers.empty()) ShowMessageBox(window, leftovers.c_str(), "WARNING", 0);
    if (withoutMix) {
        // Only a full analysis makes the QRS-mix file again; it carries the beat list as it
        // stands over, so the operator's edits stay. Asked for as an edit asks for its
        // re-analysis, so that the open runs it and a run ended before it leaves the mark for
        // the next open.
        MixFileNeeded = 1;
        NotePendingReanalysis();
    }
    const std::string damaged = SetAsideDamagedResult(path);
    if (!damaged.empty()) ShowMessageBox(window, damaged.c_str(), "WARNING", 0);
    {
        // Not while another run analyses the recording: the admission check may replace the
        // file whole, and that run's writes would go to the file it replaced. They are done
        // at a later open; an analysis asked for now is refused with its own message.
        // A recording the analysis will refuse as damaged is not stamped either: the refusal
        // says it was not changed, and so it must be.
        const CLAIM_SCOPE claim(path);
        if (claim.held && !RefusedAsDamaged(path)) {
            FirstOpenRecord(path, true);
            CheckRecordInfoHeader(path);
            StampRecordOpenDate(path);
        }
    }
    // 4.
    LoadMemoryFiles(path);
    // 5.
    char line[400];
    std::snprintf(line, sizeof line, "  load ECG record:<%s>", path);
    WriteJournalEntry(line);
    // 7. The toolbar is built afresh for the new record.
    if (RecordDoc) {
        for (DRAW_WIN_TYPE* pane : RecordDoc->panes)
            if (pane && pane->toolbar) {
                DestroyToolbar(pane->toolbar);
                pane->toolbar = nullptr;
            }
        DestroyMainToolbar();
        std::memset(MainButtonStates, 2, sizeof MainButtonStates);
        EmptyToolbarBitmapCache();
        CreateMainToolbar(window);
    }
    // 8.
    if (!OpenRecordDocument(ProgramInstance, window, path)) {
        RecordLoading = 0;
        return 0;
    }
    // The report's options and its page list over the new recording.
    if (RecordDoc) LoadPrintOptions(RecordDoc->recordingLength);
    // 9.
    QrsMixInUse = RecordUsesQrsMix(path);
    // The event-kind combo lists the new record's kinds with their counts.
    RefreshEventKindCombos();
    // 10.
    CurrentToolbarKind = IsDForm(RecordDoc) ? kRecordToolbarD : kRecordToolbarX;
    UpdateMenuEnabling();
    ShowMainToolbar();
    SendLayoutSize();
    RecordLoading = 0;
    return 1;
}

void SetMainTitle() {
    // Not while an analysis runs. The end of a run (and of a re-analysis) sets the title with
    // its analysis mode still set: the running flag is the one cleared by then.
    if (!RecordDoc || AnalysisRunning) return;
    std::uint8_t identity[102];
    ReadPatientIdBlock(RecordDoc, identity);
    char name[102] = {};
    std::memcpy(name, identity + 1, sizeof name - 1);
    char title[300];
    const int format = RecordDoc->recordingHeader[0];
    if (format < 24 || format == 32) {
        // Older layouts keep the date only in the recording's dated name (MMDDhhmm.Xdy: the
        // year code is its last character, as the header conversion reads it); a name too
        // short to be one gives no date.
        const std::string file = RecordDoc->path + plat::SplitDirectory(RecordDoc->path).size();
        if (file.size() >= 12) {
            char year[8] = "????";
            YearCodeToText(format, file.back(), year);
            std::snprintf(title, sizeof title, " %s       %c%c-%c%c-%s", name, file[0], file[1], file[2], file[3], year);
        } else {
            std::snprintf(title, sizeof title, " %s       -", name);
        }
    } else {
        // The recording's own start date (year, month, day words of its header).
        std::snprintf(title, sizeof title, " %s       %02d-%02d-%04d", name, static_cast<int>(RecordDoc->recordingDate[2]),
                      static_cast<int>(RecordDoc->recordingDate[1]), static_cast<int>(RecordDoc->recordingDate[0]));
    }
    SetStatusItem(3, title);
    if (MainWindow) plat::SetWindowText(MainWindow, title);
}

void InstallFrameHooks() {
    FrameHooks.loadEcgRecord = LoadEcgRecord;
    FrameHooks.setMainTitle = SetMainTitle;
    FrameHooks.showMainToolbar = ShowMainToolbar;
    FrameHooks.prepareAnalysisParams = PrepareAnalysisParams;
    FrameHooks.browseRecordFile = BrowseRecordFile;
    FrameHooks.mainToolbar = [] { return MainToolbar; };
    InstallPatientHooks();
    InstallScriptHooks();
}

namespace {

// Wherever the frame is linked in (the program, the tools and tests that open records through
// it), the subsystems reach it from the start, before any WinMain.
const bool frameHooksInstalled = (InstallFrameHooks(), true);

}  // namespace
