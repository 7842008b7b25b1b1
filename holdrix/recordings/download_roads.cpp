// The download and import roads before the recorder links are built: no road produces a
// record yet; each records the code it was asked for.
//   RecorderTypeCode, ImportFilePath, ImportPatientText, SelectedRecorderRecord, RecorderReads,
//   StartRecorderRead, SelectCvr5Record, SelectCvr4Record, ImportVentrixPatient,
//   ConvertRecorderFiles
#include "holdrix/recordings/download_roads.h"

#include "holdrix/frame/frame_state.h"
#include "holdrix/frame/message_box.h"
#include "platform/kernel/clock.h"

int RecorderTypeCode = 0;
char ImportFilePath[260] = {};
char ImportPatientText[kImportPatientTextSize] = {};
int SelectedRecorderRecord = 0;
std::vector<int> RecorderReads;

int StartRecorderRead(int code) {
    RecorderReads.push_back(code);
    return 0;
}

int SelectCvr5Record() { return 0; }

int SelectCvr4Record() {
    if (plat::GetLocalTime().year < 2005) {
        ShowMessageBox(MainWindow, "PC date fault!", "ERROR", 0);
        return -1;
    }
    return 0;
}

int ImportVentrixPatient() { return 0; }
void ConvertRecorderFiles() {}
