// The sibling monitor's stream selection: the path test, the scan, dialogs 770 and 771 and
// the hand-over of the chosen day.
//   TestVentrixPath        creates, writes, reads back and deletes "stream\rec_1\vtx4path.tst"
//   FillPatientList        dialog 770's lines of one slot
//   ShowDay                dialog 771's texts, check boxes and buttons for the shown day
//   VentrixPatientLine, ImportVentrixStream, VentrixSelectDlgProc, VentrixDayDlgProc,
//   DrawDayHeartRate
#include "holdrix/recordings/ventrix_select.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/dialog_common.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/read_flow_common.h"
#include "holdrix/recordings/service_info.h"
#include "holdrix/recordings/ventrix_stream.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// Lets the user pick one day of a monitor stream for import. ImportVentrixStream checks the
// configured folder with a test file, has the stream folders scanned and runs the patient dialog,
// from which the day dialog opens. The dialogs share VentrixSlots, VentrixChosenSlot and OneWeek:
// the patient list settles slot and row, and the day dialog loads the week from them and moves
// shownDay. HandOverVentrixDay then copies the shown day into VentrixHandover and ImportFilePath,
// which has to happen before the selection is freed.
constexpr std::uint32_t kPathTestValue = 123456;
constexpr int kGraphTextColor = 6;   // settings colour indices, as the record browser's graphs
constexpr int kGraphAxisColor = 12;
constexpr int kGraphTextFont = 1;    // the pool's font of the settings' display text (font 89)
constexpr int kGraphCurveColor = 9;
constexpr int kGraphLeft = 36, kGraphRight = 10, kGraphTop = 24, kGraphBottom = 18;
constexpr int kGraphMaxRate = 250;   // beats a minute at the top of the curve

COLORREF Colour(int index) { return SettingsColor(kFirstColorId + index); }

int PathTestFailure(const char* text) {
    ShowMessageBox(MainWindow, text, "ERROR", 0);
    return 0;
}

// The base must already end in a separator, since the relative name is appended as it stands. Once
// the file is open, it is closed and deleted whatever the outcome of the steps between.
int TestVentrixPath(const std::string& base) {
    const std::string path = base + "stream\\rec_1\\vtx4path.tst";
    FileHandle h = FileOpen(path.c_str(), "w+b");
    if (!h) return PathTestFailure("Ventrix stream path can't find(1)!");
    std::uint8_t value[4];
    PutU32(value, kPathTestValue);
    int result = 1;
    // The read goes into the buffer that still holds the written value, so the comparison alone
    // would pass after a read that delivered nothing; its count is tested first. The seek is
    // needed because the write left the position behind the four bytes.
    if (FileWrite(value, 4, 1, h) != 1) {
        result = PathTestFailure("Ventrix stream path can't find(2)!");
    } else if (FileSeek(h, 0, 0) != 0 || FileRead(value, 4, 1, h) != 1 || GetU32(value) != kPathTestValue) {
        result = PathTestFailure("Ventrix stream path can't find(3)!");
    }
    FileClose(h);
    FileDelete(path.c_str());
    return result;
}

// Sets VentrixChosenSlot together with the list, because OK takes the row from the list and the
// patient from that slot. The lines go in vector order, as the row number serves as the index into
// patients.
void FillPatientList(plat::HWND dialog, int slot) {
    VentrixChosenSlot = slot;
    plat::SendDlgItemMessage(dialog, IDC_VTX_PATIENTS, plat::LB_RESETCONTENT, 0, 0);
    for (const VENTRIX_PATIENT& p : VentrixSlots[slot].patients) {
        const std::string line = AnsiToUtf8(VentrixPatientLine(p));
        plat::SendDlgItemMessage(dialog, IDC_VTX_PATIENTS, plat::LB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(line.c_str()));
    }
}

// The remainders hold month, day, hour and minute to two digits: 124, 3, 7, 9, 5 gives
// "2024.03.07.  09:05".
std::string StartText(const std::uint16_t* start) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d.  %02d:%02d", start[0] + 1900, start[1] % 100, start[2] % 100,
                  start[3] % 100, start[4] % 100);
    return text;
}

// Needs a loaded OneWeek. When not even the first stream file could be read, day 0 is absent and
// appears with zero minutes; HandOverVentrixDay refuses it later.
void ShowDay(plat::HWND dialog) {
    const ONE_WEEK_TYPE& week = *OneWeek;
    const VENTRIX_DAY& day = week.days[week.shownDay];
    plat::CheckDlgButton(dialog, IDC_VTX_CLOSED, week.closed ? 1 : 0);
    plat::CheckDlgButton(dialog, IDC_VTX_IMPORTED, day.imported ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%u. day  %s  (%u minutes)", week.shownDay + 1, StartText(day.start).c_str(),
                  day.minutes);
    plat::SetDlgItemText(dialog, IDC_VTX_DAY, text);
    const bool up = week.shownDay > 0;
    // The bound is tested first, so days[7] is not read on the seventh day. Days are filled from 0
    // without gaps, so the next entry's flag is enough.
    const bool down = week.shownDay + 1 < kWeekDays && week.days[week.shownDay + 1].present;
    plat::ShowWindow(plat::GetDlgItem(dialog, IDC_VTX_UP), up ? plat::SW_SHOW : plat::SW_HIDE);
    plat::ShowWindow(plat::GetDlgItem(dialog, IDC_VTX_DOWN), down ? plat::SW_SHOW : plat::SW_HIDE);
    plat::InvalidateRect(plat::GetDlgItem(dialog, IDC_VTX_GRAPH), nullptr, true);
}

void DrawGraphItem(plat::HWND, int controlId, const plat::DRAWITEMSTRUCT* item) {
    if (controlId != IDC_VTX_GRAPH || !item->hDC || !OneWeek) return;
    DrawDayHeartRate(static_cast<plat::HDC>(item->hDC), item->rcItem, OneWeek->days[OneWeek->shownDay]);
}

const DIALOG_TAIL kTail{kReadDialogColor, plat::IDCANCEL, DrawGraphItem};

}  // namespace

// The name is padded to 35 places but not cut: one of 40 characters pushes the date to the right.
// The bytes keep the stream's encoding, and FillPatientList converts them.
std::string VentrixPatientLine(const VENTRIX_PATIENT& p) {
    // The name's leading blanks go behind it: the name stands at the left of its 35 places.
    const char* name = p.name;
    while (*name == ' ') ++name;
    char line[128];
    std::snprintf(line, sizeof line, "%-35s %04d.%02d.%02d.  %02d:%02d", name, p.start[0] + 1900, p.start[1] % 100,
                  p.start[2] % 100, p.start[3] % 100, p.start[4] % 100);
    return line;
}

void DrawDayHeartRate(plat::HDC dc, const plat::RECT& area, const VENTRIX_DAY& day) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (plat::HBRUSH back = GetBrushByColor(SettingsColor(kReadDialogColor))) plat::FillRect(dc, &area, back);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, Colour(kGraphTextColor));
    if (plat::HFONT font = GetFontById(kGraphTextFont)) plat::SelectObject(dc, font);
    plat::TextOut(dc, area.left + 2, area.top + 1, "[BPM]", 5);
    const int x0 = area.left + kGraphLeft, x1 = area.left + w - kGraphRight;
    const int y0 = area.top + kGraphTop, y1 = area.top + h - kGraphBottom;
    // The margins take 46 pixels of width and 42 of height; an item no larger than that shows just
    // the caption.
    if (x1 <= x0 || y1 <= y0) return;
    if (plat::HPEN axis = GetPenByColor(Colour(kGraphAxisColor))) plat::SelectObject(dc, axis);
    plat::MoveToEx(dc, x0, y0, nullptr);
    plat::LineTo(dc, x0, y1);
    plat::LineTo(dc, x1, y1);
    for (int rate = 50; rate <= kGraphMaxRate; rate += 50) {
        // With 200 pixels between y0 and y1, a rate of 100 lies 100 * 200 / 250 = 80 pixels above
        // the axis. The curve below uses the same formula, so both must change together.
        const int y = y1 - rate * (y1 - y0) / kGraphMaxRate;
        plat::MoveToEx(dc, x0 - 3, y, nullptr);
        plat::LineTo(dc, x0, y);
        char label[8];
        const int n = std::snprintf(label, sizeof label, "%d", rate);
        plat::TextOut(dc, area.left + 4, y - 6, label, n);
    }
    // 25 hour ticks from the day's start hour, each labelled with its hour.
    const auto minuteX = [&](int minute) { return x0 + minute * (x1 - x0) / kDayMinutes; };
    // Index 0 of the table stands for the full start hour, not the start minute, so the ticks fall
    // on whole hours. With 500 pixels between x0 and x1, tick 24 is at 1440 * 500 / 1500 = 480,
    // short of the axis end; a start hour of 22 gives the labels 22, 23, 0 and so on.
    for (int hour = 0; hour <= 24; ++hour) {
        const int x = minuteX(hour * 60);
        plat::MoveToEx(dc, x, y1, nullptr);
        plat::LineTo(dc, x, y1 + 4);
        char label[8];
        const int n = std::snprintf(label, sizeof label, "%d", (day.start[3] + hour) % 24);
        plat::TextOut(dc, x - 4, y1 + 4, label, n);
    }
    // Series 1 over the day's 1,500 minutes, broken at every zero.
    if (plat::HPEN curve = GetPenByColor(Colour(kGraphCurveColor))) plat::SelectObject(dc, curve);
    bool drawing = false;
    for (int m = 0; m < kDayMinutes; ++m) {
        const std::uint32_t value = day.series[0][m];
        if (value == 0) {
            drawing = false;
            continue;
        }
        const int v = static_cast<int>(value > kGraphMaxRate ? kGraphMaxRate : value);
        const int x = minuteX(m), y = y1 - v * (y1 - y0) / kGraphMaxRate;
        if (drawing) {
            plat::LineTo(dc, x, y);
        } else {
            // LineTo leaves out its end pixel, so this draws one dot and a lone minute between two
            // gaps stays visible. The second MoveToEx goes back to the point, where the next
            // minute's line starts.
            plat::MoveToEx(dc, x, y, nullptr);
            plat::LineTo(dc, x + 1, y);
            plat::MoveToEx(dc, x, y, nullptr);
        }
        drawing = true;
    }
}

// Zero covers cancelling as well as failure. The caller has to go by the result, because
// VentrixHandover and ImportFilePath are already filled when an open recording turns the choice
// down.
int ImportVentrixStream() {
    SERVICE_INFO_TYPE info{};
    if (ReadServiceInfoRecord(&info) != 1) return 0;
    if (info.ventrixFlag == 0 || info.ventrixPath[0] == 0) {
        ShowMessageBox(MainWindow, "Ventrix path is empty!", "ERROR", 0);
        return 0;
    }
    std::string base = info.ventrixPath;
    if (base.back() != '\\' && base.back() != '/') base += '\\';
    if (!TestVentrixPath(base)) return 0;
    int chosen = 0;
    if (ScanVentrixStreams(base) == 1 &&
        RunDialog(ProgramInstance, IDD_VENTRIX_SELECT, MainWindow, VentrixSelectDlgProc) == 1 && OneWeek) {
        chosen = HandOverVentrixDay();
        if (chosen && IsOpenRecording(VentrixOutputName(VentrixHandover.path, VentrixHandover.slot))) {
            ShowMessageBox(MainWindow, "Please to select other patient!", "The OPENED patient can't update!", 0);
            chosen = 0;
        }
    }
    // Clears the slots and the week but leaves VentrixHandover and ImportFilePath, which carry the
    // choice out.
    FreeVentrixSelection();
    return chosen;
}

// The tests come first, so a refusal leaves VentrixHandover and ImportFilePath as they were. A
// path that would not fit with its terminator is refused, since a shortened one would name another
// file.
int HandOverVentrixDay() {
    if (!OneWeek) return 0;
    const ONE_WEEK_TYPE& week = *OneWeek;
    const VENTRIX_DAY& day = week.days[week.shownDay];
    if (!day.present || std::strlen(day.path) >= sizeof ImportFilePath) return 0;
    VentrixHandover = VENTRIX_HANDOVER{};
    // The slot index runs from 0, the handed-over number from 1: index 2 becomes 3, which
    // VentrixOutputName turns into ".X03".
    VentrixHandover.slot = VentrixChosenSlot + 1;
    std::snprintf(VentrixHandover.path, sizeof VentrixHandover.path, "%s", day.path);
    VentrixHandover.minutes = day.minutes;
    VentrixHandover.shownDay = week.shownDay;
    VentrixHandover.lastDay = week.lastDay;
    VentrixHandover.isLastDay = week.shownDay == week.lastDay ? 1 : 0;
    VentrixHandover.closed = week.closed ? 1 : 0;
    std::memcpy(ImportFilePath, day.path, std::strlen(day.path) + 1);  // its length was checked above
    return 1;
}

plat::INT_PTR VentrixSelectDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG: {
        int first = -1;
        for (int s = 0; s < kVentrixSlotCount; ++s) {
            // The stream buttons need consecutive ids in slot order, since the id minus
            // IDC_VTX_STREAM is the slot index in WM_COMMAND as well.
            EnableWindow(GetDlgItem(dialog, IDC_VTX_STREAM + s), VentrixSlots[s].inUse != 0);
            if (first < 0 && VentrixSlots[s].inUse) first = s;
        }
        FillPatientList(dialog, first < 0 ? 0 : first);
        return 1;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= IDC_VTX_STREAM && id < IDC_VTX_STREAM + kVentrixSlotCount) {
            FillPatientList(dialog, id - IDC_VTX_STREAM);
            return 1;
        }
        if (id == IDOK) {
            const LRESULT row = SendDlgItemMessage(dialog, IDC_VTX_PATIENTS, LB_GETCURSEL, 0, 0);
            if (row < 0 || row >= static_cast<LRESULT>(VentrixSlots[VentrixChosenSlot].patients.size())) {
                ShowMessageBox(dialog, "Please select the patient!", "Warning", 0);
                return 1;
            }
            // The row was checked against the chosen slot alone. Other slots in use receive it
            // too, but the day dialog reads just the entry of VentrixChosenSlot.
            for (VENTRIX_SLOT& s : VentrixSlots)
                if (s.inUse) s.selected = static_cast<int>(row);
            if (RunDialog(ProgramInstance, IDD_VENTRIX_DAY, dialog, VentrixDayDlgProc) == 1) EndDialog(dialog, 1);
            return 1;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    }
    default:
        return DialogTail(dialog, message, wParam, lParam, kTail);
    }
}

plat::INT_PTR VentrixDayDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG: {
        const VENTRIX_SLOT& slot = VentrixSlots[VentrixChosenSlot];
        // Success means that OneWeek exists and that slot.selected lies within patients; the code
        // below and the command branches rely on both.
        if (LoadOneWeekTable(VentrixChosenSlot, slot.selected) != 1) {
            EndDialog(dialog, 0);
            return 1;
        }
        const VENTRIX_PATIENT& p = slot.patients[static_cast<std::size_t>(slot.selected)];
        SetDlgItemText(dialog, IDC_VTX_NAME, AnsiToUtf8(p.name).c_str());
        SetDlgItemText(dialog, IDC_VTX_START, StartText(p.start).c_str());
        OneWeek->shownDay = 0;
        ShowDay(dialog);
        return 1;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_VTX_UP:
            if (OneWeek->shownDay > 0) --OneWeek->shownDay;
            ShowDay(dialog);
            return 1;
        case IDC_VTX_DOWN:
            // Repeats ShowDay's condition, so that shownDay does not move onto an absent day even
            // if the command arrives while the button is hidden.
            if (OneWeek->shownDay + 1 < kWeekDays && OneWeek->days[OneWeek->shownDay + 1].present) ++OneWeek->shownDay;
            ShowDay(dialog);
            return 1;
        case IDOK:
            // Any answer but 1 ends this dialog with 0, which leaves the patient list open for
            // another choice.
            if (OneWeek->days[OneWeek->shownDay].imported &&
                ShowMessageBox(dialog, "This record already loaded! Do you like to REWRITE?", "Warning!", 1) != 1) {
                EndDialog(dialog, 0);
                return 1;
            }
            EndDialog(dialog, 1);
            return 1;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
        }
    default:
        return DialogTail(dialog, message, wParam, lParam, kTail);
    }
}
