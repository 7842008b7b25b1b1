// What the command dispatcher reaches of the download and import roads until they are built.
//   RecorderTypeCode       the road: 44, 45, 64, 65, 66, 67, 99
//   ImportFilePath         the compressed recorder file an import reads (the file dialog sets it)
//   ImportPatientText      306 bytes of patient text an import carries into its record
//   SelectedRecorderRecord the recording chosen in the recorder's list
//   StartRecorderRead      runs the road of the code; 0 when no record was produced
//   SelectCvr5Record / SelectCvr4Record   the recordings held in the recorder; negative when
//                          cancelled (CVR-4 first checks the PC clock: "PC date fault!")
//   ImportVentrixPatient   the sibling-monitor patient import; 0 on failure
//   ConvertRecorderFiles   the Tamsel road's conversion of the recorder's files
//   RecorderReads          the codes StartRecorderRead was given (tests follow the roads)
//   kDlgRecorderType (741) / kDlgDataSource (358) / kDlgReadData (783)
#pragma once

#include <vector>

constexpr int kDlgRecorderType = 741;
constexpr int kDlgDataSource = 358;
constexpr int kDlgReadData = 783;
constexpr int kImportPatientTextSize = 306;

extern int RecorderTypeCode;
extern char ImportFilePath[260];
extern char ImportPatientText[kImportPatientTextSize];
extern int SelectedRecorderRecord;
extern std::vector<int> RecorderReads;

int StartRecorderRead(int code);
int SelectCvr5Record();
int SelectCvr4Record();
int ImportVentrixPatient();
void ConvertRecorderFiles();
