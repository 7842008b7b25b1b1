// The admission roads.
//   AdmissionFilePath, AdmissionHead, AdmissionMenuDlgProc, PatientAdmissionMenu,
//   AdmitDownloadedRecord, AdmitVtx4Record, AdmitRecordFromList, InfoHeaderDialog,
//   ConfirmInfoHeaderForAnalysis, ReadRecordingAdmission
#include "holdrix/patients/admission_roads.h"

#include <cstring>
#include <memory>
#include <new>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/dialog_common.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/patients/admission_dialog.h"
#include "holdrix/patients/archive_readback.h"
#include "holdrix/patients/admission_list_dialog.h"
#include "holdrix/recordings/code_lists.h"
#include "holdrix/patients/recorder_programming.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/patient_hooks.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/patients/ventrix_export.h"
#include "holdrix/reports/print_worker.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

// Runs the dialogs that create, change or confirm a patient admission, for the menu, for a
// recording being downloaded and for the open recording. Each road allocates its buffers in
// ROAD_BUFFERS, points the shared Admission at them, runs a dialog that works on them, and then
// acts on the dialog's result. The menu road also shares AdmissionFilePath, AdmissionHead and
// g_newAdmissionFile between the button that sets them and the save after the menu closes. Code
// lists have to be loaded before a dialog opens and are freed after it.
std::string AdmissionFilePath;

namespace {
// The menu's file is a new one (not an admission chosen to be changed): it is made under a
// name no other file has when it is saved.
bool g_newAdmissionFile = false;
}  // namespace
// Belongs to the file in AdmissionFilePath; the menu's buttons set the two together, and the save
// after the menu uses both.
ADMISS_FILE_HEAD AdmissionHead{};

namespace {

constexpr long kHeaderYearOffset = 126;
constexpr long kVtx4PatientOffset = 132;
// The block is read whole, so the stream file must reach byte 132 + 389 = 521. The identity inside
// it begins at file offset 132 + 12 = 144.
constexpr std::size_t kVtx4PatientSize = 389;
constexpr std::size_t kVtx4IdentityOffset = 12;

// The working buffers of one road, freed on every way out.
struct ROAD_BUFFERS {
    std::unique_ptr<IH_TAB> table;
    std::unique_ptr<TMP_EVENTS> events;
    // The destructor body runs before the members are destroyed, so Admission lets go of the table
    // and events before they are freed. This also resets the mode and the send flags for the next
    // road.
    ~ROAD_BUFFERS() { Admission = ADMISSION_WORK{}; }
};

bool AllocTable(plat::HWND owner, ROAD_BUFFERS* b) {
    b->table.reset(new (std::nothrow) IH_TAB);
    if (!b->table) {
        ShowMessageBox(owner, "[IH_TAB] malloc error!", "ERROR", 0);
        return false;
    }
    // Plain new leaves the struct's plain fields unset; zeroing gives the road an empty table to
    // start from.
    std::memset(b->table.get(), 0, sizeof(IH_TAB));
    return true;
}

bool AllocEvents(plat::HWND owner, ROAD_BUFFERS* b) {
    b->events.reset(new (std::nothrow) TMP_EVENTS);
    if (!b->events) {
        ShowMessageBox(owner, "[TMP_EVENTS] malloc error!", "ERROR", 0);
        return false;
    }
    std::memset(b->events.get(), 0, sizeof(TMP_EVENTS));
    return true;
}

// Runs an info-header dialog on the table with the code lists and the diary captions; its
// result, or -1 when the code lists cannot be loaded.
plat::INT_PTR RunInfoHeader(plat::HWND owner, ROAD_BUFFERS* b, int mode, int dialogId, const std::string& path) {
    if (LoadCodeLists() != 1) {
        // Freed on this way out too, so the caller has no lists to release after -1.
        FreeCodeLists();
        return -1;
    }
    // Needs the lists loaded above, since the captions come from kListDuring. Both buffers must be
    // allocated by now, as they are used without a check.
    FillTmpEvents(b->events.get(), *b->table, GetCodeList(kListDuring));
    Admission.mode = mode;
    Admission.table = b->table.get();
    Admission.events = b->events.get();
    Admission.recordPath = path;
    const plat::INT_PTR result = RunDialog(ProgramInstance, dialogId, owner, AdmissionDlgProc);
    FreeCodeLists();
    return result;
}

// Dialog 748 on the menu's table; the menu ends with 1 after its OK, else with 0.
void RunAdmissionDialog(plat::HWND menu) {
    // The button for changing a stored admission comes through here too, so kAdmitNew does not
    // tell a new file from an old one; g_newAdmissionFile does.
    Admission.mode = kAdmitNew;
    const plat::INT_PTR result = RunDialog(ProgramInstance, IDD_ADMISSION, menu, AdmissionDlgProc);
    // Cancel in the admission dialog closes the menu as well, with 0, and nothing is saved.
    plat::EndDialog(menu, result == 1 ? 1 : 0);
}

// Steps 4 and 5 of a download road, once its admission is in the buffers.
int ConfirmDownloadedAdmission(plat::HWND owner, ROAD_BUFFERS* b, const std::string& path, ADMISS_FILE_HEAD head) {
    if (RunInfoHeader(owner, b, kAdmitDownload, IDD_INFO_HEADER_READ, "") != 1) return -1;
    const plat::LocalTime now = plat::GetLocalTime();
    // Years are counted from 1900, so 2024 is stored as 124. The head is this function's own copy,
    // and the stamped values reach the file through the write below.
    head.firstUseYear = static_cast<std::uint32_t>(now.year - 1900);
    head.firstUseDay = static_cast<std::uint32_t>(DayOfYear(now.year, now.month, now.day));
    if (WriteAdmissionFile(path, head, *b->table) != 1)
        ShowMessageBox(owner, "Can't open the ADMISSION file!", "Warning", 0);
    return b->table->completionState != 0 ? 1 : 0;
}

// The download roads: match the identity (when given) in the index, else the list 752.
int AdmitWith(plat::HWND owner, const PATIENT_IDENTITY* identity, bool listWhenNotFound) {
    ROAD_BUFFERS b;
    Admission.mode = kAdmitDownload;
    if (!AllocTable(owner, &b) || !AllocEvents(owner, &b)) return -1;
    std::string path;
    ADMISS_FILE_HEAD head{};
    int found = 0;
    // A lookup result of 1 has filled path, head and table, and the list is skipped. A negative
    // one ends the road. With 0, or with no identity at all, the operator picks from the list if
    // the caller allows it.
    if (identity) {
        found = FindAdmissionForIdentity(*identity, &path, &head, b.table.get());
        if (found < 0) return -1;
    }
    if (found != 1) {
        if (!listWhenNotFound) {
            ShowMessageBox(owner, "vtx4 patient can't find in the admission!", "ERROR", 0);
            return -1;
        }
        if (SelectAdmission(owner, &path, &head, b.table.get(), IDD_ADMISSION_LIST_READ) != 1) return -1;
    }
    return ConfirmDownloadedAdmission(owner, &b, path, head);
}

}  // namespace

int ReadRecordingAdmission(const char* path, IH_TAB* table, std::uint8_t* summaryHead, int* year) {
    FileHandle file = path && *path ? xFileOpen(path, "r+b") : 0;
    if (!file) return 0;
    // A recording too short to hold a part reads that part as zeros: a nameless, unconfirmed
    // admission that the recording's own checks refuse later.
    std::uint8_t bytes[kIhTabSize] = {};
    std::uint8_t head[kSummaryHeadSize] = {};
    std::uint8_t yearBytes[2] = {};
    // Each part has its own seek and read, so one that can't be reached doesn't stop the next. The
    // optional parts are read just when the caller gave a place for them; summaryHead must have
    // room for kSummaryHeadSize bytes.
    if (xFileSeek(file, kIhTabFileOffset, 0) == 0) xFileRead(bytes, sizeof bytes, 1, file);
    if (summaryHead && xFileSeek(file, kInfoBlockOffset, 0) == 0) xFileRead(head, sizeof head, 1, file);
    if (year && xFileSeek(file, kHeaderYearOffset, 0) == 0) xFileRead(yearBytes, 2, 1, file);
    xFileClose(file);
    DecodeIhTab(bytes, table);
    if (summaryHead) std::memcpy(summaryHead, head, sizeof head);
    if (year) *year = GetU16(yearBytes);
    return 1;
}

plat::INT_PTR AdmissionMenuDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    if (message == WM_INITDIALOG) return 1;
    if (message != WM_COMMAND || !Admission.table) return DialogTail(dialog, message, wParam, lParam, {});
    IH_TAB* table = Admission.table;
    switch (LOWORD(wParam)) {
    case IDC_ADMIT_NEW:
        MakeAdmissionFileName(&AdmissionFilePath, &AdmissionHead);
        g_newAdmissionFile = true;
        // A change that was not carried through leaves the menu open with the same table, so it is
        // emptied before a new admission starts.
        ClearAdmissionTable(table);
        RunAdmissionDialog(dialog);
        return 1;
    case IDC_ADMIT_MODIFY: {
        std::string path;
        ADMISS_FILE_HEAD head;
        // Path and head go into locals first; after a cancelled choice the shared pair and the
        // new-file flag stay as they were.
        if (SelectAdmission(dialog, &path, &head, table, IDD_ADMISSION_LIST) == 1) {
            AdmissionFilePath = path;
            AdmissionHead = head;
            g_newAdmissionFile = false;
            RunAdmissionDialog(dialog);
        }
        return 1;
    }
    case IDC_ADMIT_FROM_DB:
        MakeAdmissionFileName(&AdmissionFilePath, &AdmissionHead);
        g_newAdmissionFile = true;
        // GetAdmissionFromDB returns 0, so the dialog is not opened and the menu stays up.
        if (GetAdmissionFromDB(dialog, table)) RunAdmissionDialog(dialog);
        return 1;
    case IDC_PRINT_ADMISSION:
        PrintPatientDataPage();
        return 1;
    case IDC_PRINT_DIARY:
        PrintDiaryPage();
        return 1;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}

int PatientAdmissionMenu(plat::HWND owner) {
    ROAD_BUFFERS b;
    if (!AllocTable(owner, &b)) return -1;
    ClearAdmissionTable(b.table.get());
    if (LoadCodeLists() != 1) {
        FreeCodeLists();
        return -1;
    }
    Admission.table = b.table.get();
    Admission.mode = kAdmitNew;
    AdmissionFilePath.clear();
    g_newAdmissionFile = false;
    const plat::INT_PTR result = RunDialog(ProgramInstance, IDD_ADMISSION_MENU, owner, AdmissionMenuDlgProc);
    // The result is 1 just when the admission dialog ended with its OK. The flag then decides
    // between CreateAdmissionFile, which gets the path and head by address, and
    // WriteAdmissionFile, which takes them as chosen.
    if (result == 1) {
        // The file is written whole through a temporary file, then the index follows it.
        const int written = g_newAdmissionFile ? CreateAdmissionFile(&AdmissionFilePath, &AdmissionHead, *b.table)
                                               : WriteAdmissionFile(AdmissionFilePath, AdmissionHead, *b.table);
        if (written != 1) {
            ShowMessageBox(owner, "Can't open the ADMISSION file!", "Warning", 0);
        } else {
            RebuildAdmissionIndex();
            // The exports run while Admission, the table and the code lists are still in place;
            // FreeCodeLists and the end of this function take them away.
            if (Admission.sendVentrix) ExportAdmissionsToVentrix();
            if (Admission.sendCvr4) ProgramCvr4WithAdmission(*b.table);
            if (Admission.sendCvr5) ProgramCvr5WithAdmission(*b.table);
        }
    }
    FreeCodeLists();
    return result == 1 ? 1 : 0;
}

int AdmitDownloadedRecord(plat::HWND owner) {
    PATIENT_IDENTITY identity;
    std::memcpy(&identity, DownloadedIdentity, sizeof identity);
    return AdmitWith(owner, &identity, true);
}

int AdmitVtx4Record(plat::HWND owner) {
    // The patient block of the sibling monitor's stream file holds an identity block.
    std::uint8_t block[kVtx4PatientSize];
    FileHandle file = FileOpen(ImportFilePath, "r+b");
    if (!file) return -1;
    // FileRead returns the number of whole blocks, so a file that ends inside the block gives 0
    // and the road stops with -1.
    const bool read = FileSeek(file, kVtx4PatientOffset, 0) == 0 && FileRead(block, sizeof block, 1, file) == 1;
    FileClose(file);
    if (!read) return -1;
    PATIENT_IDENTITY identity;
    std::memcpy(&identity, block + kVtx4IdentityOffset, sizeof identity);
    return AdmitWith(owner, &identity, false);
}

int AdmitRecordFromList(plat::HWND owner) { return AdmitWith(owner, nullptr, true); }

int AdmitRecordOfRoad(int type) {
    switch (type) {
    case 64:
    case 65: return AdmitDownloadedRecord(MainWindow);
    case 45: return AdmitVtx4Record(MainWindow);
    default: return AdmitRecordFromList(MainWindow);
    }
}

void InstallPatientHooks() { PatientHooks.admitRecordOfRoad = AdmitRecordOfRoad; }

int InfoHeaderDialog(plat::HWND owner) {
    ROAD_BUFFERS b;
    if (!AllocTable(owner, &b) || !AllocEvents(owner, &b)) return -1;
    std::uint8_t summary[kSummaryHeadSize];
    int year = 0;
    if (ReadRecordingAdmission(CurrentRecordPath, b.table.get(), summary, &year) != 1) {
        ShowMessageBox(owner, "Can't open the DATA(12) file!", "Warning", 0);
        return -1;
    }
    Admission.recordYear = year;
    // A nonzero copy mark opens the view dialog in kAdmitView mode instead of the one that can be
    // edited.
    const bool readOnly = summary[kSummaryDbCopyMark] != 0;
    RunInfoHeader(owner, &b, readOnly ? kAdmitView : kAdmitOpenRecord, readOnly ? IDD_VIEW_INFO_HEADER : IDD_INFO_HEADER,
                  CurrentRecordPath);
    return 1;
}

int ConfirmInfoHeaderForAnalysis(plat::HWND owner) {
    ROAD_BUFFERS b;
    if (!AllocTable(owner, &b)) return -1;
    if (ReadRecordingAdmission(CurrentRecordPath, b.table.get(), nullptr, nullptr) != 1) {
        ShowMessageBox(owner, "Can't open the DATA(15) file!", "Warning", 0);
        return 0;
    }
    // An admission already complete needs no dialog; just its pacemaker switch is passed on as 1
    // or 0.
    if (b.table->completionState != 0) {
        PendingPacemakerValue = PacemakerSwitchFromTable(*b.table) ? 1 : 0;
        return 1;
    }
    // A table that is incomplete and has no name lets the analysis go on unasked.
    if (b.table->identity.name[0] == 0) return 1;
    if (!AllocEvents(owner, &b)) return -1;
    if (RunInfoHeader(owner, &b, kAdmitOpenRecord, IDD_INFO_HEADER, CurrentRecordPath) != 1) return 0;
    // Looked at again after the dialog: OK on a table that is still incomplete stops the analysis
    // with 0.
    return b.table->completionState != 0 ? 1 : 0;
}
