// The archive read-back (see archive_readback.h).
#include "holdrix/patients/archive_readback.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/thread.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

// Lets the user find an archived examination and brings back its recording or its admission table.
// Both entry functions run the filter dialog, which fills the shared ArchFilter and opens the list
// dialog on it; the chosen row comes back as its index plus 5. For a recording, GetRecordFromDB
// starts a worker thread and shows a wait dialog meanwhile, and the two sides meet through the
// flags in DbReadJob. ArchFilter must stay filled until the worker is joined, because the thread
// takes its row from there.
ARCH_FILTER_TYPE ArchFilter{};
int ArchFilterUse = 0;
// Shared by the worker and the dialog thread: dialogUp tells the worker that the wait dialog
// stands, and cancel asks it to stop.
DB_READ_JOB_TYPE DbReadJob;

namespace {

constexpr int kWaitColorId = 70;

char g_fetchedPath[300];

void Journal(const std::string& text) { WriteJournalEntry(text.c_str()); }

// Gives exactly `width` bytes, cut or padded: "Ann" at width 5 gets two spaces behind it.
std::string Fit(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// The fields count as in struct tm, years from 1900 and months from 0: 124, 2, 5 reads 2024.03.05.
std::string DateText(const DATE_TIME_REC& tm) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

// A date of birth as far as it is known: no year (the identity block's texts were empty) gives
// an empty column, a year without a month the year alone, a month without a day year and month.
std::string BirthDateText(const DATE_TIME_REC& tm) {
    const int year = tm.tm_year + 1900;
    if (year <= 0) return std::string();
    char text[64];
    // Year 50 with month -1 gives "1950"; year 50, month 4 and day 0 give "1950.05".
    if (tm.tm_mon < 0 || tm.tm_mon > 11) std::snprintf(text, sizeof text, "%04d", year);
    else if (tm.tm_mday < 1 || tm.tm_mday > 31) std::snprintf(text, sizeof text, "%04d.%02d", year, tm.tm_mon + 1);
    else return DateText(tm);
    return text;
}

// The closing separator matters because GetRecordFromDB appends the file name directly.
std::string DataFolder() {
    std::string folder = Settings ? Settings->DataPath : "..\\data\\";
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

std::string ItemText(plat::HWND dialog, int id) { return plat::GetDlgItemTextString(dialog, id); }

const char* Text(int id, const char* fallback) {
    const char* text = LoadLangString(id);
    return text && *text ? text : fallback;
}

struct FilterLabels {
    const char* caption;
    const char* name;
    const char* from;
    const char* to;
    const char* year;
    const char* month;
    const char* day;
    const char* byTime;
};

// The list is freed before the block is overwritten; the other way round its pointer would be
// lost.
void ResetFilter() {
    FreeArchFilter(&ArchFilter);
    ArchFilter = ARCH_FILTER_TYPE{};
}

}  // namespace

// Returns 0, an open end, for a missing year or one up to 1970. With wholeDay the last second of
// the day is taken, so that the end date itself is included: 2024, 3, 5 gives 5 March 2024,
// 23:59:59.
std::uint32_t FilterDateSeconds(const char* year, const char* month, const char* day, bool wholeDay) {
    const int y = year ? std::atoi(year) : 0;
    if (y <= 1970) return 0;
    int m = month ? std::atoi(month) : 0;
    int d = day ? std::atoi(day) : 0;
    // An empty or impossible month or day stays at its first value.
    if (m < 1 || m > 12) m = 1;
    // Only the range 1 to 31 is checked; a 31st in a shorter month rolls over into the next one in
    // LocalSecondsOf.
    if (d < 1 || d > 31) d = 1;
    return wholeDay ? LocalSecondsOf(y, m, d, 23, 59, 59) : LocalSecondsOf(y, m, d, 0, 0, 0);
}

// Each line is 82 bytes wide: columns of 21, 11, 33 and 11 with two spaces between them.
std::string ArchiveListLine(const HIDDEN_REC_TYPE& row) {
    return Fit(row.DB_ID_NAME2, 21) + "  " + Fit(BirthDateText(row.DB_ID_DATE_OFB), 11) + "  " + Fit(row.DB_ID_ADDR2, 33) +
           "  " + Fit(DateText(row.key.DB_T_CODE), 11);
}

// Returns 0 with an empty text for an index outside the list, and 1 when a line was written.
int FormatArchiveListLine(int index, char* out, std::size_t size) {
    if (!out || !size) return 0;
    out[0] = 0;
    if (index < 0 || index >= ArchFilter.found || !ArchFilter.records) return 0;
    std::snprintf(out, size, "%s", ArchiveListLine(ArchFilter.records[index]).c_str());
    return 1;
}

plat::INT_PTR ArchiveListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowText(dialog, Text(419, "CVR-DB record list"));
        SetDlgItemText(dialog, IDOK, Text(51, "OK"));
        SetDlgItemText(dialog, IDCANCEL, Text(52, "Cancel"));
        // The position in the list box is later used as the index into ArchFilter.records, so the
        // box must keep the lines in the order they are added; sorting it would pick the wrong
        // row.
        for (int i = 0; i < ArchFilter.found; ++i) {
            char line[200];
            FormatArchiveListLine(i, line, sizeof line);
            SendDlgItemMessage(dialog, IDC_ARCHIVE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        }
        SendDlgItemMessage(dialog, IDC_ARCHIVE_LIST, LB_SETHORIZONTALEXTENT, 1000, 0);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            LRESULT selected = SendDlgItemMessage(dialog, IDC_ARCHIVE_LIST, LB_GETCURSEL, 0, 0);
            // Without a selection the list box answers -1. The dialog then stays open for another
            // try.
            if (selected < 0 || selected >= ArchFilter.found) {
                ShowMessageBox(dialog, Text(372, "Please select the record!"), LangText(IDS_WARNING, "Warning").c_str(), 0);
                return 1;
            }
            // The offset keeps row 0 apart from the 0 of a cancelled dialog: the first row ends it
            // with 5, the third with 7.
            EndDialog(dialog, selected + 5);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}

plat::INT_PTR RecordFilterDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG: {
        // Forty characters and a terminator fill ArchFilter.namePrefix.
        SendDlgItemMessage(dialog, IDC_FILTER_NAME, EM_LIMITTEXT, 40, 0);
        for (int id : {IDC_FROM_YEAR, IDC_TO_YEAR}) SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 4, 0);
        for (int id : {IDC_FROM_MONTH, IDC_FROM_DAY, IDC_TO_MONTH, IDC_TO_DAY})
            SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 2, 0);
        SetDlgItemText(dialog, IDOK, Text(51, "OK"));
        SetDlgItemText(dialog, IDCANCEL, Text(52, "Cancel"));
        const int language = Settings ? Settings->Language : 1;
        const FilterLabels hungarian{"SZŰRŐ", "név:", "tól:", "ig:", "év", "hónap", "nap", "listázás idő szerint"};
        const FilterLabels slovak{"FILTER", "meno:", "od:", "do:", "rok", "mesiac", "den", "zoznam podla casu"};
        // Any other language keeps the label texts of the dialog template.
        if (language == 2 || language == 3) {
            const FilterLabels& l = language == 2 ? hungarian : slovak;
            SetWindowText(dialog, l.caption);
            SetDlgItemText(dialog, IDC_FILTER_NAME_LABEL, l.name);
            SetDlgItemText(dialog, IDC_FILTER_FROM_LABEL, l.from);
            SetDlgItemText(dialog, IDC_FILTER_TO_LABEL, l.to);
            for (int id : {IDC_FILTER_YEAR_LABEL, IDC_FILTER_YEAR_LABEL_2}) SetDlgItemText(dialog, id, l.year);
            for (int id : {IDC_FILTER_MONTH_LABEL, IDC_FILTER_MONTH_LABEL_2}) SetDlgItemText(dialog, id, l.month);
            for (int id : {IDC_FILTER_DAY_LABEL, IDC_FILTER_DAY_LABEL_2}) SetDlgItemText(dialog, id, l.day);
            SetDlgItemText(dialog, IDC_FILTER_BY_TIME, l.byTime);
        }
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            std::string name = ItemText(dialog, IDC_FILTER_NAME);
            std::snprintf(ArchFilter.namePrefix, sizeof ArchFilter.namePrefix, "%s", name.substr(0, 40).c_str());
            ArchFilter.timeFrom = FilterDateSeconds(ItemText(dialog, IDC_FROM_YEAR).c_str(),
                                                    ItemText(dialog, IDC_FROM_MONTH).c_str(),
                                                    ItemText(dialog, IDC_FROM_DAY).c_str(), false);
            ArchFilter.timeTo = FilterDateSeconds(ItemText(dialog, IDC_TO_YEAR).c_str(),
                                                  ItemText(dialog, IDC_TO_MONTH).c_str(),
                                                  ItemText(dialog, IDC_TO_DAY).c_str(), true);
            ArchFilter.byTime = IsDlgButtonChecked(dialog, IDC_FILTER_BY_TIME) == BST_CHECKED ? 1 : 0;
            ArchFilter.mostRows = kArchiveMostRows;
            HCURSOR old = SetCursor(WaitCursor);
            // The query runs on the dialog's own thread, so the window does not react until it
            // returns; hence the wait cursor.
            int result = GetArchRecord(&ArchFilter);
            Journal("\t__ DB_RD > founded record:<" + std::to_string(ArchFilter.found) + ">");
            SetCursor(old);
            // A failed query and an empty answer both close the filter dialog with 0, just like
            // Cancel.
            if (result != 0 || ArchFilter.found <= 0 || !ArchFilter.records) {
                EndDialog(dialog, 0);
                return 1;
            }
            // The list dialog reads ArchFilter directly, so the block must not change while it is
            // open.
            INT_PTR choice = RunDialog(ProgramInstance, IDD_ARCHIVE_LIST, dialog, ArchiveListDlgProc);
            if (choice >= 5) {
                Journal("\t__ DB_RD > the selected record nr:<" + std::to_string(choice - 5) + ">");
                EndDialog(dialog, choice);
            } else {
                Journal("\t__ DB_RD > the selected record nr:<CANCEL>");
                EndDialog(dialog, 0);
            }
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}

plat::INT_PTR DbWaitDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, IDC_CAPTION_TEXT, Text(420, "WAITING"));
        SetDlgItemText(dialog, IDC_MESSAGE_TEXT, Text(421, "Reading the database!"));
        SetDlgItemText(dialog, IDOK, Text(422, "Abort"));
        // The window handle is stored before dialogUp is raised, because the worker posts to that
        // handle once it has seen the flag.
        DbReadJob.dialog = dialog;
        DbReadJob.dialogUp = 1;
        plat::WakeWaiters();
        return 1;
    case WM_COMMAND:
        // The button only raises the flag. GetArchXFile notices it after the current chunk, and
        // the worker then posts the IDCANCEL that ends the dialog.
        if (LOWORD(wParam) == IDOK) {
            // The dialog stays until the worker has stopped.
            DbReadJob.cancel = 1;
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            DbReadJob.dialogUp = 0;
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    case WM_CLOSE:
        // Closing the window breaks the read-back as the button does.
        DbReadJob.cancel = 1;
        // Here the window may go before the worker has stopped; GetRecordFromDB waits for the
        // thread afterwards.
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return 1;
    default:
        return DialogTail(dialog, message, wParam, lParam, {kWaitColorId, IDCANCEL, nullptr});
    }
}

std::uint32_t GetXFileThread() {
    // Either flag ends the wait. When cancel is set without dialogUp, the dialog could not be
    // opened and there is no window to post to.
    plat::WaitUntil([] { return DbReadJob.dialogUp || DbReadJob.cancel; });
    if (!DbReadJob.dialogUp) return 0;  // the dialog never came up
    TransferPercent = 0;
    TransferRunning = 1;
    const HIDDEN_REC_TYPE row = ArchFilter.records[DbReadJob.index];
    const std::string folder = DataFolder();
    Journal(std::string("\t__ DB_RD > the selected pat_name:<") + row.DB_ID_NAME2 + ">");
    Journal("\t__ DB_RD > the target path:<" + folder + ">");
    int result = GetArchXFile(row.key, folder.c_str(), DbReadJob.fileName, sizeof DbReadJob.fileName,
                              &TransferPercent, &DbReadJob.cancel);
    Journal(std::string("\t__ DB_RD > the readed f_name:<") + DbReadJob.fileName + ">");
    DbReadJob.result = result;
    TransferRunning = 0;
    // The worker ends the dialog only by asking it to (its command 2 is IDCANCEL).
    plat::PostMessage(DbReadJob.dialog, plat::WM_COMMAND, plat::IDCANCEL, 0);
    // GetRecordFromDB also lowers the flag after RunDialog, so this wait ends however the dialog
    // was closed.
    plat::WaitUntil([] { return !DbReadJob.dialogUp; });  // EndDialog wakes it
    return 0;
}

// Returns 1 only when a recording was fetched, opened and closed without error. pathOut may be
// null; otherwise it is empty after a failure.
int GetRecordFromDB(plat::HWND owner, char* pathOut, int size) {
    if (pathOut && size > 0) pathOut[0] = 0;
    ResetFilter();
    ArchFilterUse = 1;
    plat::INT_PTR chosen = RunDialog(ProgramInstance, IDD_RECORD_FILTER, owner, RecordFilterDlgProc);
    if (chosen <= 0) {
        ResetFilter();
        return 0;
    }
    // Undoes the offset of the list dialog: a result of 7 is row 2.
    DbReadJob.index = static_cast<int>(chosen - 5);
    // The job is reset before the thread exists. A dialogUp left at 1 from an earlier run would
    // let the worker pass its first wait without a dialog.
    DbReadJob.cancel = 0;
    DbReadJob.dialogUp = 0;
    DbReadJob.result = 0;
    DbReadJob.fileName[0] = 0;
    DbReadJob.owner = owner;
    DbReadJob.dialog = nullptr;
    Journal("\t__ DB_RD > Start GetXFile /T");
    plat::Thread worker([](plat::Thread&) { return GetXFileThread(); });
    worker.Resume();
    Journal("  ->-> anal <call SUSPEND dialog>");
    // A negative result means that no dialog came up; the flag then releases the worker from its
    // first wait.
    if (RunDialog(ProgramInstance, IDD_DB_WAIT, nullptr, DbWaitDlgProc) < 0) DbReadJob.cancel = 1;
    Journal("  ->-> anal <ret SUSPEND dialog>");
    // Must come before waiting for the thread: the worker's last step waits for this flag to fall,
    // and the two would otherwise wait for each other.
    DbReadJob.dialogUp = 0;
    plat::WakeWaiters();
    plat::WaitHandlingSends([&] { return worker.Finished(); });
    worker.Join();

    int fetched = 0;
    if (DbReadJob.result == 0 && DbReadJob.cancel == 0 && DbReadJob.fileName[0]) {
        std::snprintf(g_fetchedPath, sizeof g_fetchedPath, "%s%s", DataFolder().c_str(), DbReadJob.fileName);
        // Opened for update without truncating, since at most one byte is changed in place.
        if (std::FILE* file = std::fopen(plat::NativePath(g_fetchedPath).c_str(), "r+b")) {
            std::uint8_t header[126], head[29];
            if (std::fread(header, sizeof header, 1, file) == 1 && (header[10] | (header[11] << 8)) == 0 &&
                std::fseek(file, 132, SEEK_SET) == 0 && std::fread(head, sizeof head, 1, file) == 1 &&
                head[kSummaryDbCopyMark] && head[kSummaryDbCopyNoted] == 0) {
                // A database copy of the current layout is marked as fetched.
                head[kSummaryDbCopyNoted] = 1;
                // The C library requires a seek between reading and writing on the same stream.
                // The block was read from offset 132, so the write meets the same byte only while
                // kInfoBlockOffset equals 132.
                if (std::fseek(file, kInfoBlockOffset + static_cast<long>(kSummaryDbCopyNoted), SEEK_SET) == 0)
                    std::fwrite(head + kSummaryDbCopyNoted, 1, 1, file);
            }
            // A recording that does not qualify for the mark still counts as fetched; only a
            // failed open or close spoils it.
            fetched = std::fclose(file) == 0 ? 1 : 0;
        }
        if (fetched && pathOut && size > 0) std::snprintf(pathOut, static_cast<std::size_t>(size), "%s", g_fetchedPath);
    }
    // A failed or broken fetch leaves no file: GetArchXFile writes under a temporary name.
    ResetFilter();
    return fetched;
}

int GetAdmissionFromDB(plat::HWND owner, IH_TAB* table) {
    // The admission road reaches the database without a connect of its own.
    if (!TakeArchiveConnection()) {
        Journal("\t__ DB_RD > no archive database (params\\archive.ini)");
        return 0;
    }
    ResetFilter();
    ArchFilterUse = 0;
    plat::INT_PTR chosen = RunDialog(ProgramInstance, IDD_RECORD_FILTER, owner, RecordFilterDlgProc);
    int taken = 0;
    // The index is checked against the list before it is used; cancelling gives 0 and fails the
    // first test.
    if (chosen >= 5 && chosen - 5 < ArchFilter.found && ArchFilter.records) {
        HIDDEN_REC_TYPE& row = ArchFilter.records[chosen - 5];
        // The list came without the admission tables: the chosen row's is read now.
        if (!row.DB_IH_TAB.bytes && GetArchIhTab(&row) != 0) Journal("\t__ DB_RD > the admission table could not be read");
        // DecodeIhTab receives a pointer without a length, so only a blob of exactly the expected
        // size may reach it.
        if (row.DB_IH_TAB.count == kIhTabSize && row.DB_IH_TAB.bytes) {
            std::vector<std::uint8_t> bytes(row.DB_IH_TAB.bytes, row.DB_IH_TAB.bytes + kIhTabSize);
            bytes[541] = 0;  // the birth-year item is not carried over
            DecodeIhTab(bytes.data(), table);
            taken = 1;
        } else {
            Journal("\t__ DB_RD > the admission table of the row is not whole");
        }
    }
    // The row refers into the list, so the reset has to wait until the table is decoded.
    ResetFilter();
    return taken;
}
