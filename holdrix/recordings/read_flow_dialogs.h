// The read-flow dialogs: what to read, the recorder's record list, and the patient named
// while the download runs.
//   PATIENT_ID_BLOCK offsets (kPid*)   the 102-byte patient of the read; the same block is
//                        header bytes 24..125 of a recording
//   SelectedPatient / NewPatientFlag   the patient of the read; READ PATIENT DATA starts from
//                        SelectedPatient only when the flag is 0 (Old Patient)
//   SelectRecorderTypeDlgProc (741)    OK: list row + 6
//   SelectDataSourceDlgProc (358)      OK: list row + 5
//   RecordListDlgProc (778)            OK: the chosen line + 5
//   ReadRecorderDlgProc (268)          1033 New Patient, 3 Old Patient, 0
//   SelectPatientDlgProc (275)         1 or 0
//   ReadPatientDataDlgProc (274)       1 or 0; OK only once the transfer is done
//   TypedPatient         what READ PATIENT DATA held when it closed (however it closed)
//   ImportDataDlgProc (278)            1 once the transfer is done, 0 on Cancel
//   ReadDataDlgProc (783)              the outside reader "qmrv" in a thread of its own
//   SelectCvr4RecorderRecord / SelectCvr5RecorderRecord   the recorder's entry chosen in
//                        RECORD LIST into the caller's buffer: its index 0..7, or -1
//   RecordListLine       one line of RECORD LIST
//   RunOutsideReaderRoad the Tamsel road: "Read Data", then, once the reader has ended, the
//                        conversion of what it left
//   RecorderDirEntries / RecorderDirCount   the entries RECORD LIST shows
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui_types.h"

constexpr int kPatientIdBlockSize = 102;
// PATIENT_ID_BLOCK (102 bytes): NUL-terminated texts within their widths.
// | offset | size | meaning  |
// | 1      | 21   | name     |
// | 22     | 13   | ID       |
// | 35     | 30   | address  |
// | 66     | 17   | phone    |
// | 83     | 4    | age      |
// | 87     | 7    | sex      |
// | 94     | 4    | height   |
// | 98     | 4    | weight   |
constexpr int kPidName = 1, kPidNameSize = 21;
constexpr int kPidId = 22, kPidIdSize = 13;
constexpr int kPidAddress = 35, kPidAddressSize = 30;
constexpr int kPidPhone = 66, kPidPhoneSize = 17;
constexpr int kPidAge = 83, kPidAgeSize = 4;
constexpr int kPidSex = 87, kPidSexSize = 7;
constexpr int kPidHeight = 94, kPidHeightSize = 4;
constexpr int kPidWeight = 98, kPidWeightSize = 4;
static_assert(kPidWeight + kPidWeightSize == kPatientIdBlockSize);

extern std::uint8_t SelectedPatient[kPatientIdBlockSize];
extern int NewPatientFlag;
extern std::uint8_t TypedPatient[kPatientIdBlockSize];
extern const std::uint8_t* RecorderDirEntries;
extern int RecorderDirCount;

plat::INT_PTR SelectRecorderTypeDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR SelectDataSourceDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR RecordListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR ReadRecorderDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR SelectPatientDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR ReadPatientDataDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR ImportDataDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR ReadDataDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

int SelectCvr4RecorderRecord(plat::HWND owner, std::uint8_t* chosen);
int SelectCvr5RecorderRecord(plat::HWND owner, std::uint8_t* chosen);
std::string RecordListLine(const std::uint8_t* entry);
int RunOutsideReaderRoad(plat::HWND owner);
