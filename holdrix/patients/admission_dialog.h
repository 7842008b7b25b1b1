// The admission dialog: one procedure that edits the working admission table in four modes on
// four templates, with its sub-dialogs, the group code and the patient diary.
//   ADMISSION_MODE            1 new or modified admission (748), 2 a recording being downloaded
//                             (776), 3 the open recording (742), 4 a read-only recording (749)
//   ADMISSION_WORK / Admission  what the road hands to the dialogs: mode, table, diary copy, the
//                             recording its OK writes, the send switches ticked
//   ADMISSION_FIELD / kAdmissionFields   the coded fields: button, code list, items, box, mark
//   AdmissionFieldRun         a field's run of code items in a table
//   ComposePatientIdBlock     the recording's 102-byte patient identity block from a table
//   AdmissionDlgProc          748, 776, 742, 749: ends with 1 after a successful OK, else 0
//   GroupCodeDlgProc          758 "GROUP CODE": the table's group code
//   DiaryDlgProc              753 "INPUT EVENTS": the eleven diary strips
#pragma once

#include <cstdint>
#include <string>

#include "holdrix/patients/tmp_events.h"
#include "holdrix/recordings/ih_tab.h"
#include "platform/ui/ui_types.h"

enum ADMISSION_MODE {
    kAdmitNew = 1,
    kAdmitDownload = 2,
    kAdmitOpenRecord = 3,
    kAdmitView = 4,
};

struct ADMISSION_WORK {
    int mode = kAdmitNew;
    IH_TAB* table = nullptr;       // the working table the dialogs edit
    TMP_EVENTS* events = nullptr;  // modes 2-4: the diary's working copy
    std::string recordPath;        // modes 3-4: the recording that OK writes (mode 2 writes the
                                   // download's DownloadTargetPath as it stands at OK)
    int recordYear = 0;            // mode 4: the recording's year, for the age beside "Birth:"
    int sendVentrix = 0;           // mode 1: the send switches as OK found them
    int sendCvr4 = 0;
    int sendCvr5 = 0;
};
extern ADMISSION_WORK Admission;

// The Group ID field has no code list: it is typed in the "GROUP CODE" dialog.
constexpr int kGroupIdField = -1;

struct ADMISSION_FIELD {
    int button;      // "Setting" / "View"
    int list;        // code list, or kGroupIdField
    int maxItems;    // the run's length; 1 for a single-valued field (an edit), else a combo box
    int box;         // the edit or combo box
    int check;       // the check mark, 0 when the field has none
    int command;     // the second command id of a multi-valued field, 0 when none
};
constexpr int kAdmissionFieldCount = 22;
extern const ADMISSION_FIELD kAdmissionFields[kAdmissionFieldCount];

CODE_ITEM* AdmissionFieldRun(IH_TAB& table, const ADMISSION_FIELD& field);

// All bytes 0, then: name 20 characters at 1, the identity's second text 12 at 22, address 29
// at 35, phone 16 at 66, the age in years at 83 ("%d", currentYear less the birth year; "-"
// when that year is not within 1901-2099), the Sex code 6 at 87, Height 3 at 94, Weight 3 at 98.
void ComposePatientIdBlock(const IH_TAB& table, int currentYear, std::uint8_t* block);

plat::INT_PTR AdmissionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR GroupCodeDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR DiaryDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
