// Dialog 285 "Service Information": the recorder port address, what the open recording tells
// of its recorder, the station's folders and the printer grid's dot size.
//   kServicePorts, StopModeText, ServiceDlgProc
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/service_dialogs.h"
#include "holdrix/patients/station_params_dialogs.h"
#include "holdrix/recordings/cvr4_link.h"
#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/identity_items.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/service_info.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

// Fills the service dialog from the settings, the open recording and the service information
// record, and writes the user's entries back on OK. ServiceDlgProc calls InitService on opening
// and TakeService on OK, and the dialog stays open when TakeService returns 0. Both work on the
// shared ServiceInfo record and walk kPaths for its folders. A line number of the port box is used
// as the index into kServicePorts, so the box must keep the table's order.
const SERVICE_PORT kServicePorts[kServicePortCount] = {
    {"LPT1:  (0x378)", 0x378},  {"LPT2:  (0x278)", 0x278},  {"LPT3:   (0x370)", 0x370}, {"LPT4:   (0x270)", 0x270},
    {"PORT01: (0x200)", 0x200}, {"PORT02: (0x210)", 0x210}, {"PORT03: (0x220)", 0x220}, {"PORT04: (0x230)", 0x230},
    {"PORT05: (0x240)", 0x240}, {"PORT06: (0x250)", 0x250}, {"PORT07: (0x260)", 0x260}, {"PORT08: (0x280)", 0x280},
    {"PORT09: (0x290)", 0x290}, {"PORT10: (0x2a0)", 0x2a0}, {"PORT11: (0x2b0)", 0x2b0}, {"PORT12: (0x2c0)", 0x2c0},
    {"PORT13: (0x2d0)", 0x2d0}, {"PORT14: (0x2e0)", 0x2e0}, {"PORT15: (0x2f0)", 0x2f0}, {"PORT16: (0x300)", 0x300},
    {"PORT17: (0x310)", 0x310}, {"PORT18: (0x320)", 0x320}, {"PORT19: (0x330)", 0x330}, {"PORT20: (0x340)", 0x340},
    {"PORT21: (0x350)", 0x350}, {"PORT22: (0x360)", 0x360}, {"PORT23: (0x380)", 0x380}, {"PORT24: (0x390)", 0x390},
    {"PORT25: (0x3a0)", 0x3a0}, {"PORT26: (0x3b0)", 0x3b0}, {"PORT27: (0x3c0)", 0x3c0}, {"PORT28: (0x3d0)", 0x3d0},
    {"PORT29: (0x3e0)", 0x3e0}, {"USB", 1},
};

namespace {

// Used for both GetIniInt and SetIniInt, so that reading and storing meet at the same setting.
constexpr int kIniPort = 3;

// Ties a dialog item to its one-byte flag and its path in the record by byte offsets, so that one
// loop serves fields of different lengths.
struct SERVICE_PATH {
    int item;
    std::size_t flagOffset;  // in SERVICE_INFO_TYPE
    std::size_t pathOffset;
    std::size_t size;        // the field with its zero
};
// Each size must equal the field's real length in SERVICE_INFO_TYPE, because TakeService clears
// that many bytes.
const SERVICE_PATH kPaths[] = {
    {IDC_IMPORT_PATH, offsetof(SERVICE_INFO_TYPE, importFlag), offsetof(SERVICE_INFO_TYPE, importPath), 82},
    {IDC_VENTRIX_PATH, offsetof(SERVICE_INFO_TYPE, ventrixFlag), offsetof(SERVICE_INFO_TYPE, ventrixPath), 102},
    {IDC_CARD_PATH, offsetof(SERVICE_INFO_TYPE, cardFlag), offsetof(SERVICE_INFO_TYPE, cardPath), 82},
};

// ServiceInfo must not be null here: InitService gets this far only after a successful load,
// TakeService only after making sure of a record.
std::uint8_t* Field(std::size_t offset) { return reinterpret_cast<std::uint8_t*>(ServiceInfo) + offset; }

void ShowRecorder(plat::HWND dialog) {
    // The older single-file form carries nothing of its recorder: the items keep their "-".
    const RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || IsDForm(doc)) return;
    char text[32];
    std::snprintf(text, sizeof text, "0x%2x", doc->recorderSoftware);
    plat::SetDlgItemText(dialog, IDC_SW_VERSION, text);
    if (doc->recorderHardwareId == kRecorderFromArchive)
        std::snprintf(text, sizeof text, "from DB");
    else
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(doc->recorderHardwareId));
    plat::SetDlgItemText(dialog, IDC_HW_ID, text);
    // Only the low 15 bits are shown as the number: 0x8005 appears as 5.
    std::snprintf(text, sizeof text, "%d", doc->measurementNumber & 0x7FFF);
    plat::SetDlgItemText(dialog, IDC_MEAS_NUM, text);
    plat::SetDlgItemText(dialog, IDC_STOP_MODE, StopModeText(doc->stopMode));
}

void InitService(plat::HWND dialog) {
    using namespace plat;
    const int port = Settings ? Settings->Port : GetIniInt(kIniPort);
    for (int i = 0; i < kServicePortCount; ++i) {
        SendDlgItemMessage(dialog, IDC_PORT_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kServicePorts[i].line));
        // A stored value that is not in the table selects no line, and OK then leaves the stored
        // port alone unless the user picks one.
        if (kServicePorts[i].value == port) SendDlgItemMessage(dialog, IDC_PORT_LIST, CB_SETCURSEL, i, 0);
    }
    ShowRecorder(dialog);
    if (LoadServiceInfo() != 1) return;  // the message was shown; the paths stay empty
    char dot[8];
    std::snprintf(dot, sizeof dot, "%d", ServiceInfo->dotSize);
    SetDlgItemText(dialog, IDC_DOT_SIZE, dot);
    // A path whose flag is 0 is not shown, whatever bytes its field holds.
    for (const SERVICE_PATH& p : kPaths)
        if (*Field(p.flagOffset))
            SetItemStoredText(dialog, p.item, reinterpret_cast<const char*>(Field(p.pathOffset)), p.size);
}

// OK: 1 when the record was saved and the port stored.
int TakeService(plat::HWND dialog) {
    using namespace plat;
    // With no record loaded, OK starts from the defaults, so the user can still store what was
    // typed.
    if (!ServiceInfo) {
        ServiceInfo = new SERVICE_INFO_TYPE(DefaultServiceInfo());
    }
    for (const SERVICE_PATH& p : kPaths) {
        // A set path always ends in a backslash; an empty one clears its flag.
        std::string text = GetItemStoredText(dialog, p.item, p.size - 2);
        // The read above is limited to size - 2, which leaves room for this backslash and the
        // final zero: 80 + 1 + 1 in an 82-byte field.
        if (!text.empty() && text.back() != '\\') text += '\\';
        char* path = reinterpret_cast<char*>(Field(p.pathOffset));
        // Clearing the whole field terminates the new path and leaves no tail of a longer earlier
        // one behind it.
        std::memset(path, 0, p.size);
        std::memcpy(path, text.data(), text.size());
        *Field(p.flagOffset) = text.empty() ? 0 : 1;
    }
    int dot = 0;
    // A missing number or one out of range stops OK before the save. The record in memory already
    // has the new paths by then, but the file does not, and the dialog stays open for another try.
    if (!GetItemNumber(dialog, IDC_DOT_SIZE, &dot) || dot < kMinDotSize || dot > kMaxDotSize) {
        ServiceInfo->dotSize = kMinDotSize;
        ShowMessageBox(dialog, "The dot size is out of (2-10) range!", "WARNING", 0);
        return 0;
    }
    ServiceInfo->dotSize = static_cast<std::uint8_t>(dot);
    if (SaveServiceInfo() != 1) return 0;
    const LRESULT line = SendDlgItemMessage(dialog, IDC_PORT_LIST, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when no line is selected, which must not index the
    // table. Without Settings there is no ini path to write to.
    if (line >= 0 && line < kServicePortCount && Settings)
        SetIniInt(Settings->iniPath, kIniPort, kServicePorts[line].value);
    return 1;
}

}  // namespace

// The texts are literals, so the caller frees nothing. A code outside 1 to 4, 0 included, reads as
// a break.
const char* StopModeText(int stopMode) {
    switch (stopMode) {
    case 1: return "Battery";
    case 2: return "24 hour";
    case 3: return "User";
    case 4: return "Memory";
    default: return "BREAK !";
    }
}

plat::INT_PTR ServiceDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    if (message == WM_INITDIALOG) {
        InitService(dialog);
        return 1;
    }
    if (message != WM_COMMAND)
        return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{-1, IDCANCEL, DrawBatteryGraph});
    switch (LOWORD(wParam)) {
    case kBatteryRedraw:
        // This only marks the chart for repainting; the drawing itself is done by
        // DrawBatteryGraph, which is handed to DialogTail above.
        if (HWND chart = GetDlgItem(dialog, kBatteryChartItem)) InvalidateRect(chart, nullptr, true);
        return 1;
    case IDC_ADMISSION_PARAMS:
        RunAdmissionParamsDialog(dialog);
        return 1;
    case IDC_DB_PARAMS:
        RunDbParamsDialog(dialog);
        return 1;
    case IDC_CLOCK_CVR4:
        SetCvr4RecorderClock();
        return 1;
    case IDC_CLOCK_CVR5:
        SetCvr5RecorderClock();
        return 1;
    case IDOK:
        if (TakeService(dialog)) EndDialog(dialog, 1);
        return 1;
    case IDCANCEL:
        // Discards the record together with any paths a refused OK has already put into it. A
        // successful OK leaves it in memory.
        FreeServiceInfo();
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
