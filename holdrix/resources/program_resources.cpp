// The program's own resources: dialog templates, the English string table and menus, the
// accelerator table, cursor and icon ids.
#include "holdrix/resources/program_resources.h"

#include <iterator>

#include "holdrix/resources/language_texts.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"

namespace {

using namespace plat;

// Item rows: kind, id, text, flags, x, y, width, height, text limit, radio group.
const RES_DIALOG_ITEM kMessageOne[] = {
    {kResStatic, IDC_CAPTION_TEXT, "", 0, 10, 8, 260, 14, 0, 0},
    {kResStatic, IDC_MESSAGE_TEXT, "", 0, 10, 26, 260, 40, 0, 0},
    {kResButton, IDOK, "OK", 0, 110, 74, 60, 16, 0, 0},
};

const RES_DIALOG_ITEM kMessageTwo[] = {
    {kResStatic, IDC_CAPTION_TEXT, "", 0, 10, 8, 260, 14, 0, 0},
    {kResStatic, IDC_MESSAGE_TEXT, "", 0, 10, 26, 260, 40, 0, 0},
    {kResButton, IDOK, "OK", 0, 70, 74, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 150, 74, 60, 16, 0, 0},
};

const RES_DIALOG_ITEM kDbCheck[] = {
    {kResStatic, IDC_CAPTION_TEXT, "", 0, 10, 8, 200, 14, 0, 0},
    {kResStatic, IDC_MESSAGE_TEXT, "", 0, 10, 26, 200, 24, 0, 0},
    {kResButton, IDOK, "OK", 0, 80, 56, 60, 16, 0, 0},
};

const RES_DIALOG_ITEM kAnalysis[] = {
    {kResStatic, IDC_ANAL_STAGE, "", 0, 10, 8, 200, 12, 0, 0},
    {kResStatic, IDC_ANAL_MINUTES, "", 0, 10, 24, 200, 12, 0, 0},
    {kResStatic, IDC_ANAL_SUM, "", 0, 10, 40, 200, 12, 0, 0},
    {kResStatic, IDC_ANAL_PERCENT, "", 0, 10, 56, 200, 12, 0, 0},
    {kResEdit, IDC_ANAL_VERSION, "", kResReadOnly, 10, 72, 200, 12, 0, 0},
    {kResButton, IDC_ANAL_BREAK, "BREAK Analysis", 0, 10, 92, 90, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 120, 92, 90, 16, 0, 0},
    {kResButton, IDC_ANAL_STARTED, "x", kResHidden, 0, 0, 1, 1, 0, 0},
};

const RES_DIALOG_ITEM kCopyProgress[] = {
    {kResStatic, IDC_HEADING, "FILE COPY", 0, 10, 8, 200, 12, 0, 0},
    {kResStatic, IDC_COPY_BAR, "", kResOwnerDraw, 10, 26, 200, 12, 0, 0},
    {kResStatic, IDC_COPY_TEXT, "", 0, 10, 44, 200, 12, 0, 0},
};

const RES_DIALOG_ITEM kPrintProgress[] = {
    {kResStatic, IDC_HEADING, "", 0, 10, 8, 200, 12, 0, 0},
    {kResStatic, IDC_PRINT_TEXT_1, "", 0, 10, 24, 200, 12, 0, 0},
    {kResStatic, IDC_PRINT_TEXT_2, "", 0, 10, 40, 200, 12, 0, 0},
    {kResStatic, IDC_PERCENT_BAR, "", kResOwnerDraw, 10, 56, 200, 12, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 75, 74, 60, 16, 0, 0},
};

const RES_DIALOG_ITEM kPatientId[] = {
    {kResStatic, IDC_HEADING, "PATIENT ID", 0, 10, 6, 260, 12, 0, 0},
    {kResStatic, IDC_LABEL, "Name:", 0, 10, 24, 50, 12, 0, 0},
    {kResEdit, IDC_ID_NAME, "", 0, 64, 22, 206, 14, 40, 0},
    {kResStatic, IDC_LABEL, "Place", 0, 10, 42, 50, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_PLACE, "", 0, 64, 40, 110, 14, 20, 0},
    {kResStatic, IDC_LABEL, "Year", 0, 10, 60, 50, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_YEAR, "", 0, 64, 58, 36, 14, 4, 0},
    {kResStatic, IDC_LABEL, "Month", 0, 106, 60, 30, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_MONTH, "", 0, 140, 58, 24, 14, 2, 0},
    {kResStatic, IDC_LABEL, "Day", 0, 170, 60, 24, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_DAY, "", 0, 198, 58, 24, 14, 2, 0},
    {kResStatic, IDC_LABEL, "Addr:", 0, 10, 78, 50, 12, 0, 0},
    {kResEdit, IDC_ID_ADDRESS, "", 0, 64, 76, 206, 14, 60, 0},
    {kResStatic, IDC_LABEL, "Phone:", 0, 10, 96, 50, 12, 0, 0},
    {kResEdit, IDC_ID_PHONE, "", 0, 64, 94, 110, 14, 20, 0},
    {kResButton, IDOK, "OK", 0, 70, 118, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 150, 118, 60, 16, 0, 0},
};

// The record browser: the records of a folder by name.
const RES_DIALOG_ITEM kRecordBrowser[] = {
    {kResStatic, IDC_LABEL, "&Name:", 0, 10, 10, 40, 12, 0, 0},
    {kResComboBox, IDC_RECORD_NAMES, "", 0, 54, 8, 200, 80, 0, 0},
    {kResButton, IDOK, "&Load", 0, 70, 40, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 150, 40, 60, 16, 0, 0},
};

// The recorder types of Read Recorder: each button ends the dialog with its own id.
const RES_DIALOG_ITEM kRecorderType[] = {
    {kResButton, 6, "CVR-5", 0, 10, 8, 90, 16, 0, 0},     {kResButton, 7, "CVR-4", 0, 110, 8, 90, 16, 0, 0},
    {kResButton, 8, "Brevel", 0, 10, 28, 90, 16, 0, 0},   {kResButton, 9, "RK-450", 0, 110, 28, 90, 16, 0, 0},
    {kResButton, 10, "OKA-I", 0, 10, 48, 90, 16, 0, 0},   {kResButton, 11, "Tamsel", 0, 110, 48, 90, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 60, 72, 90, 16, 0, 0},
};

// The data source of Import: the sibling monitor (5) or a file (6).
const RES_DIALOG_ITEM kDataSource[] = {
    {kResButton, 5, "Ventrix", 0, 10, 8, 90, 16, 0, 0},
    {kResButton, 6, "File", 0, 110, 8, 90, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 60, 32, 90, 16, 0, 0},
};

// The dialogs whose contents come with their subsystems: OK and Cancel for now.
const RES_DIALOG_ITEM kOkCancel[] = {
    {kResButton, IDOK, "OK", 0, 70, 40, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 150, 40, 60, 16, 0, 0},
};

#define DIALOG(id, caption, cx, cy, items) {id, caption, cx, cy, items, static_cast<int>(std::size(items))}
const RES_DIALOG kDialogs[] = {
    DIALOG(IDD_ANALYSIS, "Analysis", 220, 116, kAnalysis),
    DIALOG(IDD_MESSAGE_TWO, "", 280, 98, kMessageTwo),
    DIALOG(IDD_PRINT_PROGRESS, "", 220, 98, kPrintProgress),
    DIALOG(IDD_MESSAGE_ONE, "", 280, 98, kMessageOne),
    DIALOG(IDD_COPY_PROGRESS, "", 220, 64, kCopyProgress),
    DIALOG(IDD_PATIENT_ID, "PATIENT ID", 280, 142, kPatientId),
    DIALOG(IDD_DB_CHECK, "", 220, 80, kDbCheck),
    DIALOG(IDD_RECORD_BROWSER, "File Open", 270, 64, kRecordBrowser),
    DIALOG(IDD_RECORDER_TYPE, "READ RECORDER", 210, 94, kRecorderType),
    DIALOG(IDD_DATA_SOURCE, "Import", 210, 54, kDataSource),
    DIALOG(IDD_EVENT_CLASSIFICATION, "Event Classification", 280, 64, kOkCancel),
    DIALOG(IDD_PRINT_OPTION_D, "Print Option", 280, 64, kOkCancel),
    DIALOG(IDD_ARCHIVE_MANAGER, "Import-Export", 280, 64, kOkCancel),
    DIALOG(IDD_PRINT_SELECTION, "Print Option", 280, 64, kOkCancel),
    DIALOG(IDD_FULL_DISCLOSURE_PAGES, "Full Disclosure", 280, 64, kOkCancel),
    DIALOG(IDD_SERVICE_INFO, "Service Information", 280, 64, kOkCancel),
    DIALOG(IDD_SERVICE, "Port Address", 280, 64, kOkCancel),
    DIALOG(IDD_LOAD_PATIENT_ID, "Load Patient ID", 280, 64, kOkCancel),
    DIALOG(IDD_CRITERION_MIX, "Criterion", 280, 64, kOkCancel),
    DIALOG(IDD_CRITERION, "Criterion", 280, 64, kOkCancel),
    DIALOG(IDD_SERVICE_PASSWORD, "Password", 280, 64, kOkCancel),
    DIALOG(IDD_READ_DATA, "Read Data", 280, 64, kOkCancel),
};
#undef DIALOG

const RES_ACCEL kMainAccelerators[] = {
    {FVIRTKEY | FCONTROL, static_cast<std::uint16_t>(VK_F1), 4091},                    // Open Data
    {FVIRTKEY | FALT, static_cast<std::uint16_t>(VK_F1 + 11), 4081},                  // Alt+F12
    {FVIRTKEY | FALT, static_cast<std::uint16_t>(VK_F1 + 10), 4082},                  // Alt+F11
    {FVIRTKEY | FCONTROL | FALT, static_cast<std::uint16_t>(VK_F1 + 8), 4112},        // Ctrl+Alt+F9
};
const RES_ACCEL_TABLE kAccelerators[] = {
    {IDA_MAIN, kMainAccelerators, static_cast<int>(std::size(kMainAccelerators))},
};

const int kCursors[] = {IDCUR_PROGRAM, IDCUR_WAIT};
const int kIcons[] = {IDI_PROGRAM};

}  // namespace

const RES_TABLE* ProgramResourceTable() {
    static const RES_TABLE table = [] {
        const LANGUAGE_TEXTS& texts = EnglishTexts();
        RES_TABLE t{};
        t.dialogs = kDialogs;
        t.dialogCount = static_cast<int>(std::size(kDialogs));
        t.menus = texts.menus;
        t.menuCount = texts.menuCount;
        t.strings = texts.strings;
        t.stringCount = texts.stringCount;
        t.accelerators = kAccelerators;
        t.acceleratorCount = static_cast<int>(std::size(kAccelerators));
        t.cursorIds = kCursors;
        t.cursorCount = static_cast<int>(std::size(kCursors));
        t.iconIds = kIcons;
        t.iconCount = static_cast<int>(std::size(kIcons));
        return t;
    }();
    return &table;
}

void InstallProgramResources() { SetProgramResources(ProgramResourceTable()); }
