// The roads that open a record: Browse, Open Data, Read Recorder, Import and the archive
// read. Each ends with LoadEcgRecord (when the record is opened here) and StartAnalysis with
// 0; when that analyses nothing the pending view is shown at once.
//   HandleRecordRoad
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/frame/run_start.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/status_line.h"
#include "holdrix/frame/command_dispatcher.h"
#include "holdrix/frame/record_load.h"
#include "holdrix/frame/startup.h"
#include "holdrix/frame/view_enabling.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/archive_readback.h"
#include "holdrix/patients/db_connect.h"
#include "holdrix/patients/record_services.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/ventrix_select.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/reports/report_services.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/window.h"

namespace {

constexpr std::size_t kRecorderHeaderRoadV = 132;  // sibling-monitor road
constexpr std::size_t kRecorderHeaderRoadF = 126;  // file road

// The drive and folder of a chosen file become the import folder.
void TakeImportFolder(const char* path) {
    std::string folder = plat::SplitDirectory(path);
    std::memset(ImportFolder, 0, sizeof ImportFolder);
    std::strncpy(ImportFolder, folder.c_str(), sizeof ImportFolder - 1);
    ImportFolderMode = 1;
}

int RunRecordBrowser(plat::HWND main) {
    return static_cast<int>(RunDialog(ProgramInstance, kDlgRecordBrowser, main, RecordBrowserDlgProc));
}

// Steps 7.3 and 7.4: open the chosen record and analyse it when it needs it.
int OpenChosenRecord(plat::HWND main) {
    plat::HCURSOR old = plat::SetCursor(WaitCursor);
    if (RecordDoc) RecordDoc->rebuildPanes = 1;
    ClearPrintListEdited();
    LoadEcgRecord(main);
    plat::SetCursor(old);
    int ran = StartAnalysis(0);
    // A re-analysis an earlier session asked for and did not finish runs first; its end
    // shows the pending view.
    if (ran == 0 && TakePendingReanalysis(CurrentRecordPath))
        PostCommand(kCmdReanalysis);
    else if (ran == 0)
        PostPendingView();
    SetMainTitle();
    return ran == 0 ? kEndsNormally : kEndsEarly;
}

int Browse(plat::HWND main) {
    SetStatusItem(1, "FILE OPEN");
    if (!BrowseRecordFile()) return kEndsEarly;
    WriteJournalEntry("  -> BROWSE");
    TakeImportFolder(CurrentRecordPath);
    RecordListMode = 1;
    if (RunRecordBrowser(main) != 1) return kEndsEarly;
    return OpenChosenRecord(main);
}

// The data folder must be there and readable before its records can be listed; an empty
// list would not tell the operator why.
bool DataFolderReadable(plat::HWND main) {
    const char* folder = Settings ? Settings->DataPath : "";
    const int error = plat::FolderError(folder);
    if (error == 0) return true;
    char text[400];
    std::snprintf(text, sizeof text, "The data folder \"%s\" cannot be read (%s); no record can be opened from it.",
                  folder, std::strerror(error));
    ShowMessageBox(main, text, "ERROR", 0);
    return false;
}

int OpenData(plat::HWND main) {
    SetStatusItem(1, " FILE OPEN");
    ImportFolderMode = 0;
    RecordListMode = 1;
    if (!DataFolderReadable(main)) return kEndsEarly;
    if (RunRecordBrowser(main) != 1) return kEndsEarly;
    WriteJournalEntry("  -> OPENDATA");
    return OpenChosenRecord(main);
}

// After a road produced a record: analyse it, or show the pending view when nothing ran.
int AnalyseNewRecord() {
    if (StartAnalysis(0) == 1) return kEndsEarly;
    PostPendingView();
    return kEndsNormally;
}

int ReadRecorderRoad(plat::HWND main) {
    int result = static_cast<int>(RunDialog(ProgramInstance, IDD_RECORDER_TYPE, main, SelectRecorderTypeDlgProc));
    if (result < 6) return kEndsEarly;
    WriteJournalEntry("  -> READREC");
    int code = 0;
    switch (result) {
    case 6:
        WriteJournal("read CVR-5");
        if ((SelectedRecorderRecord = SelectCvr5RecorderRecord(main, ChosenRecorderEntry)) < 0) return kEndsEarly;
        code = 64;
        break;
    case 7:
        WriteJournal("read CVR-4");
        if ((SelectedRecorderRecord = SelectCvr4RecorderRecord(main, ChosenRecorderEntry)) < 0) return kEndsEarly;
        code = 65;
        break;
    case 8:
        WriteJournal("read Brevel");
        RecordIntakeActive = 1;
        code = 67;
        break;
    case 9:
        WriteJournal("read RK-450");
        code = 99;
        break;
    case 10:
        WriteJournal("read OKA-I");
        code = 66;
        break;
    case 11:
        // The Tamsel road converts the recorder's files; it analyses nothing.
        WriteJournal("read Tamsel");
        if (SaveSelectedAdmission(main) == 1) RunOutsideReaderRoad(main);
        return kEndsNormally;
    default:
        return kEndsEarly;
    }
    if (StartRecorderRead(code) == 0) return kEndsEarly;
    int outcome = AnalyseNewRecord();
    if (code == 67 && outcome == kEndsEarly) {
        // The Brevel road's source file goes once its record was analysed.
        LoadServiceInfo();
        if (ImportFilePath[0]) FileDelete(ImportFilePath);
        FreeServiceInfo();
    }
    return outcome;
}

int ReadRecorder(plat::HWND main) {
    RecordIntakeActive = 1;
    PendingPacemakerValue = kNoPendingPacemaker;
    CreateParamsFile();
    RecordListMode = 1;
    FlushMemoryFiles();
    if (RecordDoc) RecordDoc->rebuildPanes = 1;
    int outcome = ReadRecorderRoad(main);
    RecordIntakeActive = 0;
    return outcome;
}

// Step 9.4: the record of the import is read and taken in.
int TakeInImport(COMMAND_CONTEXT& c, const char* file, std::size_t headerSize) {
    RecordIntakeActive = 1;
    CreateParamsFile();
    FileHandle h = FileOpen(file, "rb");
    if (!h) {
        RecordIntakeActive = 0;
        c.result = -1;
        return kEndsEarly;
    }
    std::uint8_t header[kRecorderHeaderRoadV] = {};
    std::size_t got = FileRead(header, headerSize, 1, h);
    FileClose(h);
    std::memset(ImportPatientText, 0, sizeof ImportPatientText);
    if (got == 1) {
        // Two texts of the header: from byte 1 and from byte 22.
        const char* first = reinterpret_cast<const char*>(header + 1);
        std::memcpy(ImportPatientText, first, strnlen(first, 21));
        std::strncpy(ImportPatientText + 153, reinterpret_cast<const char*>(header + 22), headerSize - 22);
    }
    if (RecordDoc) RecordDoc->rebuildPanes = 1;
    int outcome = kEndsNormally;
    if (StartRecorderRead(RecorderTypeCode) != 0) outcome = AnalyseNewRecord();
    RecordIntakeActive = 0;
    return outcome;
}

int Import(COMMAND_CONTEXT& c) {
    SetStatusItem(1, "Import");
    FlushMemoryFiles();
    int source = static_cast<int>(RunDialog(ProgramInstance, IDD_DATA_SOURCE, c.main, SelectDataSourceDlgProc));
    if (source < 5) return kEndsEarly;
    WriteJournalEntry("  -> IMPORT");
    if (source == 5) {
        plat::HCURSOR old = plat::SetCursor(WaitCursor);
        int imported = ImportVentrixStream();
        plat::SetCursor(old);
        if (!imported) return kEndsEarly;
        RecorderTypeCode = 45;
        return TakeInImport(c, ImportFilePath, kRecorderHeaderRoadV);
    }
    if (!BrowseCompressedFile()) return kEndsEarly;
    TakeImportFolder(ImportFilePath);
    RecordListMode = 0;
    if (RunRecordBrowser(c.main) != 1) return kEndsEarly;
    RecorderTypeCode = 44;
    std::snprintf(BrevelSourcePath, sizeof BrevelSourcePath, "%s", CurrentRecordPath);
    return TakeInImport(c, CurrentRecordPath, kRecorderHeaderRoadF);
}

int DbRead(plat::HWND main) {
    DbConnectState = ConnectArchiveDB();
    if (DbConnectState != 0) return kEndsEarly;
    WriteJournalEntry("  -> DB_READ start");
    char path[260];
    if (!GetRecordFromDB(main, path, sizeof path)) return kEndsEarly;
    WriteJournalEntry("  -> DB_READ end");
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", path);
    SetStatusItem(1, " FILE OPEN");
    return OpenChosenRecord(main);
}

}  // namespace

int HandleRecordRoad(COMMAND_CONTEXT& c) {
    switch (c.id) {
    case kCmdBrowse: return Browse(c.main);
    case kCmdOpenData: return OpenData(c.main);
    case kCmdReadRecorder: return ReadRecorder(c.main);
    case kCmdImport: return Import(c);
    case kCmdDbRead: return DbRead(c.main);
    default: return kNoEntry;
    }
}
