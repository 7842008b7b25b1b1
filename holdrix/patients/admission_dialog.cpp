// The admission dialog's procedure.
//   Admission, kAdmissionFields, AdmissionFieldRun, ComposePatientIdBlock, AdmissionDlgProc
//   (the group code and the diary: group_code_dialog.cpp, diary_dialog.cpp)
#include "holdrix/patients/admission_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/dialog_common.h"
#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/recordings/admission_fields.h"
#include "holdrix/recordings/check_list.h"
#include "holdrix/patients/code_chooser_dialogs.h"
#include "holdrix/recordings/code_lists.h"
#include "holdrix/recordings/identity_items.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/recording_patient.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/review/view_services.h"
#include "platform/kernel/clock.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

// Runs one dialog for four jobs, chosen by the mode in the shared work record: a new admission,
// the data of a download, the data of an opened recording, and a look at stored data. Opening it
// fills the items from the admission table that the work record points to, and the choosers then
// change that table directly, field by field. OK reads the remaining items and, except for a new
// admission, writes the encoded table into the recording; the dialog closes only when that step
// succeeds. The field table ties controls to runs of code items, so showing, choosing and command
// handling share the same rows. The work record must therefore be filled in before the dialog is
// started.
ADMISSION_WORK Admission;

// One row per field. A 0 for the check mark or the second command means the field has none, and
// the code below tests for that before using either. The item count must not exceed the run that
// AdmissionFieldRun returns for the same list, because ShowField walks that many items.
const ADMISSION_FIELD kAdmissionFields[kAdmissionFieldCount] = {
    {1262, kListSex, 1, 1261, 1260, 0},
    {1265, kListWeight, 1, 1264, 1263, 0},
    {1268, kListHeight, 1, 1267, 1266, 0},
    {1271, kListRace, 1, 1270, 1269, 0},
    {1318, kListCollection, 1, 1256, 1273, 0},
    {1428, kListCondition, 1, 1427, 1276, 0},
    {1429, kGroupIdField, 1, 1431, 1279, 0},
    {1275, kListDeathDate, 1, 1274, 0, 0},
    {1278, kListDeathCause, 1, 1277, 0, 0},
    {1300, kListCardiacDisease, 16, 1299, 1298, 1406},
    {1356, kListCardiacOperation, 6, 1357, 1354, 1407},
    {1414, kListFindings, 16, 1347, 1344, 0},
    {1305, kListAmi, 6, 1306, 1304, 1408},
    {1302, kListLvef, 1, 1294, 1301, 0},
    {1333, kListPacemaker, 1, 1295, 1332, 0},
    {1308, kListOtherDisease, 16, 1309, 1307, 1409},
    {1363, kListBloodPressure, 2, 1364, 1362, 1434},
    {1355, kListPassion, 6, 1358, 1352, 1410},
    {1435, kListElectrode, 1, 1436, 1437, 0},
    {1311, kListAtc, 10, 1312, 1310, 1411},
    {1315, kListBefore, 10, 1316, 1314, 1412},
    {1350, kListDuring, 10, 1351, 1349, 0},
};

// Returns a pointer into the table itself, so writing through it changes the admission. Single
// fields come back as a run of one item, which lets callers treat both kinds alike. A list without
// a case gives null, and ShowField doesn't test for that, so a new row in kAdmissionFields needs
// its case here.
CODE_ITEM* AdmissionFieldRun(IH_TAB& t, const ADMISSION_FIELD& field) {
    switch (field.list) {
    case kGroupIdField: return &t.groupId;
    case kListSex: return &t.sex;
    case kListWeight: return &t.weight;
    case kListHeight: return &t.height;
    case kListRace: return &t.race;
    case kListFindings: return t.findings;
    case kListCollection: return &t.collectionId;
    case kListCondition: return &t.specialCondition;
    case kListDeathDate: return &t.dateOfDeath;
    case kListDeathCause: return &t.causeOfDeath;
    case kListCardiacDisease: return t.cardiacDisease;
    case kListCardiacOperation: return t.cardiacOperation;
    case kListAmi: return t.dateOfAmi;
    case kListLvef: return &t.lvef;
    case kListPacemaker: return &t.pacemakerType;
    case kListElectrode: return &t.electrodePosition;
    case kListOtherDisease: return t.otherDisease;
    case kListBloodPressure: return t.bloodPressure;
    case kListPassion: return t.passion;
    case kListAtc: return t.medicineContinuous;
    case kListBefore: return t.medicineBefore;
    case kListDuring: return t.medicineDuring;
    default: return nullptr;
    }
}

namespace {

// The diary's event times: the combo box of each TMP_EVENTS event, in event order.
const int kDiaryTimeBoxes[kEventCount] = {1321, 1324, 1327, 1330, 1336, 1339, 1334, 1486, 1487, 1345, 1348};

// Copies at most the smaller of the two limits and stops at a terminator if one comes first. It
// writes no terminator of its own, so the target has to be zeroed beforehand.
void CopyText(std::uint8_t* to, const char* from, std::size_t width, std::size_t most) {
    std::memcpy(to, from, strnlen(from, std::min(width, most)));
}

// Callers dereference the result at once, so it may only be asked for lists that have a row in
// kAdmissionFields.
const ADMISSION_FIELD* FieldOfList(int list) {
    for (const ADMISSION_FIELD& f : kAdmissionFields)
        if (f.list == list) return &f;
    return nullptr;
}

// The check-list switch of a field.
int FieldSwitch(const ADMISSION_FIELD& f) { return f.list == kGroupIdField ? kCheckGroupId : f.list; }

// Returns a copy, with the default list standing in while none is loaded, so callers need no null
// test.
IH_ADMISS_CHECK_LIST CurrentCheckList() { return AdmissCheckList ? *AdmissCheckList : DefaultCheckList(); }

// A code may fill its whole array without a terminator, hence the bounded length.
std::string ItemCode(const CODE_ITEM& item) { return std::string(item.text, strnlen(item.text, sizeof item.text)); }

// The field's edit (its code, or empty) or combo box (the codes of its set items in run
// order), and its check mark ticked when the first item is set.
void ShowField(plat::HWND dialog, const ADMISSION_FIELD& f) {
    using namespace plat;
    const CODE_ITEM* run = AdmissionFieldRun(*Admission.table, f);
    if (f.maxItems == 1) {
        SetItemStoredText(dialog, f.box, run->set ? run->text : "", sizeof run->text);
    } else {
        // Emptied first because the field is shown again after each chooser, and the old codes
        // would otherwise stay above the new ones.
        SendDlgItemMessage(dialog, f.box, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < f.maxItems; ++i)
            if (run[i].set) {
                // Stored codes are in the ANSI code page while the combo box is given UTF-8. The
                // named string keeps the converted text alive until the message has been handled.
                const std::string code = AnsiToUtf8(ItemCode(run[i]));
                SendDlgItemMessage(dialog, f.box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(code.c_str()));
            }
        SendDlgItemMessage(dialog, f.box, CB_SETCURSEL, 0, 0);
    }
    if (f.check) CheckDlgButton(dialog, f.check, run[0].set ? BST_CHECKED : BST_UNCHECKED);
}

void ShowDiaryTimes(plat::HWND dialog) {
    using namespace plat;
    const IH_TAB& t = *Admission.table;
    for (int k = 0; k < kEventCount; ++k) {
        // Runs again after the diary dialog closes, so the old times are cleared before the
        // current ones are added. kEventSlots translates the event order of the boxes into the
        // table's diary slots.
        SendDlgItemMessage(dialog, kDiaryTimeBoxes[k], CB_RESETCONTENT, 0, 0);
        for (const std::string& time : ListDiaryTimes(t.diary[kEventSlots[k]]))
            SendDlgItemMessage(dialog, kDiaryTimeBoxes[k], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(time.c_str()));
        SendDlgItemMessage(dialog, kDiaryTimeBoxes[k], CB_SETCURSEL, 0, 0);
    }
    // The mark for the whole diary is taken from slot 0 alone.
    CheckDlgButton(dialog, IDC_DIARY_CHECK, t.diary[0].checked ? BST_CHECKED : BST_UNCHECKED);
}

void ShowButton(plat::HWND dialog, int id, bool shown) {
    // An id that the dialog doesn't have is passed over silently.
    if (plat::HWND item = plat::GetDlgItem(dialog, id)) plat::ShowWindow(item, shown ? plat::SW_SHOW : plat::SW_HIDE);
}

void InitDialog(plat::HWND dialog) {
    using namespace plat;
    IH_TAB& t = *Admission.table;
    const int mode = Admission.mode;
    SetDlgItemText(dialog, IDC_HEADING, mode == kAdmitNew ? "PATIENT ADMISSION" : "PATIENT INFORMATION");
    for (const ADMISSION_FIELD& f : kAdmissionFields) SetDlgItemText(dialog, f.button, mode == kAdmitNew ? "Setting" : "View");
    SetDlgItemText(dialog, IDC_DIARY_SETTING, "View");
    // An admission without a pacemaker type says so: "-" is no pacemaker.
    if (!t.pacemakerType.set) {
        // Written into the table and not just shown, in every mode, so a later OK stores it with
        // the rest. The item is cleared first so that no old text follows the dash, and this has
        // to come before the fields are shown below.
        std::memset(&t.pacemakerType, 0, sizeof t.pacemakerType);
        t.pacemakerType.set = 1;
        t.pacemakerType.text[0] = '-';
    }
    const IH_ADMISS_CHECK_LIST list = CurrentCheckList();
    for (const ADMISSION_FIELD& f : kAdmissionFields) {
        if (!f.check) continue;
        const bool required = list.required[FieldSwitch(f)] != 0;
        // A mark appears only for a field the check list requires. The read-only view narrows this
        // to Findings, the one field that can still be edited there.
        ShowButton(dialog, f.check, mode == kAdmitView ? (f.list == kListFindings && required) : required);
    }
    for (const ADMISSION_FIELD& f : kAdmissionFields) ShowField(dialog, f);
    // With no medicine given at all, only the continuous medicine can be entered at first.
    // ChooseField brings these two buttons back once it has copied that choice into both fields.
    if (mode != kAdmitView && !AdmissionFieldGiven(t, kCheckMedicineContinuous) &&
        !AdmissionFieldGiven(t, kCheckMedicineBefore) && !AdmissionFieldGiven(t, kCheckMedicineDuring)) {
        ShowButton(dialog, FieldOfList(kListBefore)->button, false);
        ShowButton(dialog, FieldOfList(kListDuring)->button, false);
    }
    const std::uint8_t* identity = reinterpret_cast<const std::uint8_t*>(&t.identity);
    if (mode == kAdmitNew) {
        ShowIdentityItems(dialog, identity);
        SetItemStoredText(dialog, IDC_CODE_TEXT, t.patientCodeFlag ? t.patientCode : "", sizeof t.patientCode);
        CheckDlgButton(dialog, IDC_RESEARCHABLE, t.researchConsent == 0 ? BST_CHECKED : BST_UNCHECKED);
        // The dialog starts with the send switches off, and TakeNewAdmission sets them from the
        // check boxes on OK.
        Admission.sendVentrix = Admission.sendCvr4 = Admission.sendCvr5 = 0;
    } else {
        SetItemStoredText(dialog, IDC_ID_NAME, t.identity.name, sizeof t.identity.name);
        CheckDlgButton(dialog, IDC_RESEARCHABLE_INFO, t.researchConsent == 0 ? BST_CHECKED : BST_UNCHECKED);
        ShowDiaryTimes(dialog);
        // The view shows the address stored with the recording; the other two modes offer the one
        // from the check list, if it has one.
        if (mode == kAdmitView) {
            if (t.emailFlag) SetItemStoredText(dialog, IDC_EMAIL, t.email, sizeof t.email);
        } else if (list.emailFlag) {
            SetItemStoredText(dialog, IDC_EMAIL, list.email, sizeof list.email);
        }
        if (t.recordIdFlag) {
            char text[16];
            // Codes are padded with zeros to a fixed width: patient code 123 shows as 0000000123,
            // and station code 7 as 0007.
            std::snprintf(text, sizeof text, "%010lu", static_cast<unsigned long>(t.dbPatientCode));
            SetDlgItemText(dialog, IDC_CODE_TEXT, text);
            std::snprintf(text, sizeof text, "%010lu", static_cast<unsigned long>(t.dbExaminationCode));
            SetDlgItemText(dialog, IDC_RECORD_ID_T, text);
            std::snprintf(text, sizeof text, "%04lu", static_cast<unsigned long>(t.dbStationCode));
            SetDlgItemText(dialog, IDC_RECORD_ID_S, text);
        }
        // The age is the one at the time of the recording, not today's: born 1950 and recorded in
        // 2020 shows 70. A year outside 1901 to 2099, or text that atoi turns into 0, shows a
        // dash.
        if (mode == kAdmitView && t.birthYearItem.set) {
            const int born = std::atoi(ItemCode(t.birthYearItem).c_str());
            char text[16] = "-";
            if (born >= 1901 && born <= 2099) std::snprintf(text, sizeof text, "%d", Admission.recordYear - born);
            SetDlgItemText(dialog, IDC_BIRTH_AGE, text);
        }
    }
    // The dialog shows the download's status while it is open.
    ReadDialogWindow = dialog;
    // Set after the window handle and before the wake-up, so that a waiter that is woken finds
    // both in place.
    ReadDialogUp = 1;
    plat::WakeWaiters();
}

void EndAdmissionDialog(plat::HWND dialog, int result) {
    // A new admission never puts itself here, so the handle is cleared only if it is this dialog's
    // own.
    if (ReadDialogWindow == dialog) ReadDialogWindow = nullptr;
    plat::EndDialog(dialog, result);
}

// Runs the chooser of a field and shows what it left. `fromButton`: the Cardiac disease
// button (not its second command) also replaces Findings.
void ChooseField(plat::HWND dialog, const ADMISSION_FIELD& f, bool fromButton) {
    using namespace plat;
    IH_TAB& t = *Admission.table;
    const int mode = Admission.mode;
    CODE_ITEM* run = AdmissionFieldRun(t, f);
    if (f.list == kGroupIdField) {
        // The group code can't be changed in the read-only view, so its button does nothing there.
        if (mode == kAdmitView) return;
        RunDialog(ProgramInstance, IDD_GROUP_CODE, dialog, GroupCodeDlgProc);
        ShowField(dialog, f);
        return;
    }
    if (f.maxItems == 1) {
        // The read-only view shows a single code; nothing is chosen there.
        if (mode == kAdmitView) return;
        ChooserList = f.list;
        // Cleared so that nothing from the previous chooser can reach this field.
        ChooserResult = CODE_ITEM{};
        // A result below 5 leaves the field as it was; from 5 up, the chosen item replaces it.
        if (RunDialog(ProgramInstance, IDD_CODE_LIST, dialog, CodeListDlgProc) >= 5) {
            *run = ChooserResult;
            ShowField(dialog, f);
        }
        return;
    }
    ChooserList = f.list;
    // The chooser gets the table's own run and not a copy, which is why nothing is copied back
    // afterwards. The pointer is dropped as soon as the dialog returns.
    ChooserTarget = run;
    ChooserMaxItems = f.maxItems;
    // Findings keeps the editing list even in the read-only view, and StoreViewedTable then saves
    // what was changed there.
    const int chooser = mode == kAdmitView && f.list != kListFindings ? IDD_VIEW_LIST : IDD_MULTI_CODE_LIST;
    RunDialog(ProgramInstance, chooser, dialog, MultiCodeListDlgProc);
    ChooserTarget = nullptr;
    ShowField(dialog, f);
    // What a chooser fills in besides its own field is filled only where the field was
    // edited: looking at a field in the read-only view changes nothing.
    if (chooser == IDD_VIEW_LIST) return;
    // The whole run is replaced, including Findings chosen earlier. Leaving Cardiac disease empty
    // keeps Findings as it is.
    if (f.list == kListCardiacDisease && fromButton && t.cardiacDisease[0].set) {
        std::memcpy(t.findings, t.cardiacDisease, sizeof t.findings);
        ShowField(dialog, *FieldOfList(kListFindings));
    }
    // Fills in both fields only while neither has been given. If Before already holds a medicine,
    // During isn't filled either, so earlier entries are never overwritten.
    if (f.list == kListAtc && t.medicineContinuous[0].set && !AdmissionFieldGiven(t, kCheckMedicineBefore) &&
        !AdmissionFieldGiven(t, kCheckMedicineDuring)) {
        std::memcpy(t.medicineBefore, t.medicineContinuous, sizeof t.medicineBefore);
        std::memcpy(t.medicineDuring, t.medicineContinuous, sizeof t.medicineDuring);
        for (int list : {kListBefore, kListDuring}) {
            ShowField(dialog, *FieldOfList(list));
            ShowButton(dialog, FieldOfList(list)->button, true);
        }
    }
}

// OK of mode 1: the identity, the patient code, the consent and the send switches; 1 when
// the identity passed its checks.
int TakeNewAdmission(plat::HWND dialog) {
    using namespace plat;
    IH_TAB& t = *Admission.table;
    std::uint8_t* identity = reinterpret_cast<std::uint8_t*>(&t.identity);
    // A text the stored code page can't hold is refused before anything is taken from the items.
    std::string unstorable = UnstorableIdentityText(dialog);
    // The patient code is tested only when the identity texts passed, so the user gets one warning
    // at a time.
    if (unstorable.empty()) unstorable = UnstorableItemText(dialog, IDC_CODE_TEXT, "patient code");
    if (!unstorable.empty()) {
        ShowMessageBox(dialog, unstorable.c_str(), "Warning", 0);
        return 0;
    }
    ReadIdentityItems(dialog, identity);
    StoreItemText(dialog, IDC_CODE_TEXT, t.patientCode, sizeof t.patientCode);
    t.patientCodeFlag = t.patientCode[0] ? 1 : 0;
    // The stored value is the reverse of the box: ticked is 0, unticked is 1. InitDialog reads it
    // the same way round.
    t.researchConsent = IsDlgButtonChecked(dialog, IDC_RESEARCHABLE) == BST_CHECKED ? 0 : 1;
    Admission.sendVentrix = IsDlgButtonChecked(dialog, IDC_SEND_VENTRIX) == BST_CHECKED;
    Admission.sendCvr4 = IsDlgButtonChecked(dialog, IDC_SEND_CVR4) == BST_CHECKED;
    Admission.sendCvr5 = IsDlgButtonChecked(dialog, IDC_SEND_CVR5) == BST_CHECKED;
    // The check works on the identity just read into the table, so the table already holds the
    // entered text when it is refused. The dialog stays open and the next OK reads the items
    // again.
    if (const char* refusal = CheckIdentity(identity)) {
        ShowMessageBox(dialog, refusal, "Warning", 0);
        return 0;
    }
    t.identity.state = 0;
    return 1;
}

// OK of modes 2 and 3: the table (and on the incomplete road the header's patient block) into
// the recording; 1 when stored, 0 when the dialog stays open.
int StoreIntoRecording(plat::HWND dialog) {
    using namespace plat;
    IH_TAB& t = *Admission.table;
    const bool download = Admission.mode == kAdmitDownload;
    t.researchConsent = IsDlgButtonChecked(dialog, IDC_RESEARCHABLE_INFO) == BST_CHECKED ? 0 : 1;
    // While data is still arriving there is no finished recording to write into, so OK is refused
    // and the user can press it again later.
    if (download && TransferStatus == 1) {
        ShowMessageBox(dialog, "Data transfer is in progress!", "Warning", 0);
        return 0;
    }
    std::uint8_t block[kPatientIdBlockSize];
    // The age in this block is counted to the current year, unlike the one the view shows, which
    // is counted to the year of the recording.
    ComposePatientIdBlock(t, plat::GetLocalTime().year, block);
    std::uint8_t bytes[kIhTabSize];
    // A download's recording takes its name only when the transfer is done, so the name is
    // taken now; a read that broke off or failed has no recording to write into.
    const std::string target = !download ? Admission.recordPath
                               : TransferStatus == kTransferDone ? std::string(DownloadTargetPath)
                                                                 : std::string();
    const char* path = target.c_str();
    if (IsAdmissionIncomplete(t, CurrentCheckList())) {
        ShowMessageBox(dialog, "Patient data is incomplete yet!", "Warning", 0);
        // Any answer but 1 returns to the dialog with nothing written, so the missing fields can
        // still be filled in.
        if (ShowMessageBox(dialog, "Do you like to save the data without analysis?", "Choice", 1) != 1) return 0;
        // The state is part of the encoded bytes, so it has to be set before EncodeIhTab. The same
        // holds for the complete case below.
        t.completionState = 0;
        EncodeIhTab(t, bytes);
        if (WriteRecordingPatient(path, block, bytes, !download) != 1) {
            ShowMessageBox(dialog, download ? "Can't open the DATA(14) file!" : "Can't open the DATA(16) file!", "Warning", 0);
            return 0;
        }
        // An incomplete admission ends here: it is stored, but the recording is not loaded.
        return 1;
    }
    t.completionState = 1;
    EncodeIhTab(t, bytes);
    // A download's patient block goes with the table, before its first open and analysis: a
    // run killed during them leaves the recording listed, not hidden by the writer's mark.
    if (WriteRecordingPatient(path, block, bytes, !download) != 1) {
        // Taken back because the table in memory would otherwise claim a completion that never
        // reached the recording.
        t.completionState = 0;
        ShowMessageBox(dialog, download ? "Can't open the DATA(11) file!" : "Can't open the DATA(17) file!", "Warning", 0);
        return 0;
    }
    PendingPacemakerValue = PacemakerSwitchFromTable(t) ? 1 : 0;
    ClearPrintListEdited();
    // The load below is given only the window, so the path has to be in place before the call.
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", path);
    // Once loaded, the open document gets the same patient block as the file. A failed load still
    // counts as success here, since the data has already been stored.
    if (FrameLoadEcgRecord(MainWindow) && RecordDoc) WritePatientIdBlock(RecordDoc, block);
    return 1;
}

// OK of mode 4: the table (with its Findings) into the recording.
int StoreViewedTable(plat::HWND dialog) {
    std::uint8_t bytes[kIhTabSize];
    EncodeIhTab(*Admission.table, bytes);
    // Passes no patient block, unlike the download and open-record modes: only the table is handed
    // over here.
    if (WriteRecordingPatient(Admission.recordPath.c_str(), nullptr, bytes, true) != 1) {
        ShowMessageBox(dialog, "Can't open the DATA(19) file!", "Warning", 0);
        return 0;
    }
    return 1;
}

}  // namespace

// Lays the texts out at fixed offsets in a zeroed block, each cut to its field's width: the name
// takes bytes 1 to 20 and the second id bytes 22 to 33. The zero bytes left between the fields end
// even a text that fills its width. Sex, height and weight stay zero when not set.
void ComposePatientIdBlock(const IH_TAB& t, int currentYear, std::uint8_t* block) {
    std::memset(block, 0, kPatientIdBlockSize);
    CopyText(block + 1, t.identity.name, sizeof t.identity.name, 20);
    CopyText(block + 22, t.identity.secondId, sizeof t.identity.secondId, 12);
    CopyText(block + 35, t.identity.address, sizeof t.identity.address, 29);
    CopyText(block + 66, t.identity.phone, sizeof t.identity.phone, 16);
    const int born = std::atoi(std::string(t.identity.birthYear, strnlen(t.identity.birthYear, sizeof t.identity.birthYear)).c_str());
    char age[16] = "-";
    // For example, 1950 in a current year of 2024 gives 74; a year outside the range leaves the
    // dash.
    if (born >= 1901 && born <= 2099) std::snprintf(age, sizeof age, "%d", currentYear - born);
    CopyText(block + 83, age, sizeof age, 3);
    if (t.sex.set) CopyText(block + 87, t.sex.text, sizeof t.sex.text, 6);
    if (t.height.set) CopyText(block + 94, t.height.text, sizeof t.height.text, 3);
    if (t.weight.set) CopyText(block + 98, t.weight.text, sizeof t.weight.text, 3);
}

plat::INT_PTR AdmissionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    if (message == WM_INITDIALOG) {
        // Without a table there is nothing to show or fill, so the dialog closes at once with 0,
        // the same result as Cancel.
        if (!Admission.table) {
            EndDialog(dialog, 0);
            return 1;
        }
        InitDialog(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{-1, IDCANCEL, DrawPercentBar});
    const int id = LOWORD(wParam);
    if (id == IDOK) {
        // Stays 0 for a refused or failed store and for an unknown mode, and the dialog then
        // remains open with its entries.
        int stored = 0;
        switch (Admission.mode) {
        case kAdmitNew: stored = TakeNewAdmission(dialog); break;
        case kAdmitDownload:
        case kAdmitOpenRecord: stored = StoreIntoRecording(dialog); break;
        case kAdmitView: stored = StoreViewedTable(dialog); break;
        default: break;
        }
        if (stored) EndAdmissionDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndAdmissionDialog(dialog, 0);
        return 1;
    }
    if (id == IDC_DIARY_EVENTS || id == IDC_DIARY_SETTING || id == 1397) {
        // The diary belongs to a recording, so a new admission has none to show, nor does a dialog
        // started without events.
        if (Admission.mode == kAdmitNew || !Admission.events) return 1;
        RunDialog(ProgramInstance, IDD_DIARY, dialog, DiaryDlgProc);
        ShowDiaryTimes(dialog);
        return 1;
    }
    for (const ADMISSION_FIELD& f : kAdmissionFields)
        if (id == f.button || (f.command && id == f.command)) {
            ChooseField(dialog, f, id == f.button);
            return 1;
        }
    return 0;
}
