// The archive manager (dialog 263, "Corventa Commander"): the data folder (HD) and the
// archive folder (ZIP) as record lists; erase on either side, import one or all into the data folder,
// export into the archive, change the archive folder, send a recording to the archive
// database.
//   ArchiveManagerDlgProc, ArchiveToDatabase
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/file_copy.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_dialogs.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_list.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

// Manages recordings in two folders side by side, the data folder (g_hd) and the archive folder
// (g_zip), and carries out the operator's buttons on them. Init lists both sides, Choose keeps the
// picked record in the side's entry, and the buttons take their paths from that entry. After files
// change in a folder, Rebuild lists that side again, because the lists are snapshots. Copies go
// through CopyRecording and start only when the target name is free, so existing recordings are
// not overwritten. End frees both lists when the dialog closes.
int (*ArchiveToDatabase)(const char* path, int byTimer, plat::HWND window) = CheckTheFile;

namespace {

struct SIDE {
    RECORD_LIST_TYPE list;
    // All zeros while no record is chosen, which makes an empty path the test for "nothing
    // selected" in ArchiveManagerDlgProc.
    RECORD_LIST_ENTRY entry;
    int fileItem, folderItem;
    const char* name;  // "HD" / "ZIP" in the journal
};

// Each side's buttons work on the record its combos show: the first one when the side is
// listed, the one the operator picked afterwards.
SIDE g_hd, g_zip;

// The fallback serves when the language has no text for the id or an empty one. The result is a
// string of its own, so its c_str() is good until the end of the calling statement.
std::string Lang(int id, const char* fallback) {
    const char* t = LoadLangString(id);
    return t && *t ? t : fallback;
}

void Say(plat::HWND dialog, const std::string& text) { ShowMessageBox(dialog, text.c_str(), Lang(IDS_WARNING, "Warning").c_str(), 0); }

void Journal(const char* format, const std::string& a, const std::string& b = "") {
    char line[600];
    // Both texts are passed each time; a format with a single %s ignores the second. Longer lines
    // are cut to fit the 600 bytes.
    std::snprintf(line, sizeof line, format, a.c_str(), b.c_str());
    WriteJournal(line);
}

std::string DataFolder() {
    std::string folder = Settings ? Settings->DataPath : "";
    // Callers append a file name directly, so the folder must end in a separator: "D:\DATA"
    // becomes "D:\DATA\", while "D:/DATA/" stays. An empty folder stays empty.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

void ShowSide(plat::HWND dialog, SIDE& side, bool chosen) {
    plat::SetDlgItemText(dialog, side.fileItem, chosen ? side.entry.fileName : "");
    plat::SetDlgItemText(dialog, side.folderItem, side.list.folder);
}

void Choose(plat::HWND dialog, SIDE& side, int namePos, int idPos, int datePos) {
    // One of the three places is given and the others are -1, telling which combo the choice comes
    // from.
    const bool chosen = SelectRecordInCombos(&side.list, dialog, namePos, idPos, datePos, &side.entry) >= 0;
    if (!chosen) std::memset(&side.entry, 0, sizeof side.entry);
    ShowSide(dialog, side, chosen);
}

// The side's list made again from its folder; the first record chosen.
void Rebuild(plat::HWND dialog, SIDE& side, const std::string& folder) {
    BuildRecordList(&side.list, folder.c_str());
    const int first = FillRecordCombos(&side.list, dialog, nullptr, nullptr, nullptr);
    // FillRecordCombos gives an index into the entries, whereas Choose wants a place in the names
    // combo, so comboPos translates it. A negative index means an empty list, and the side is
    // blanked.
    if (first >= 0)
        Choose(dialog, side, side.list.entries[first].comboPos[kSortName], -1, -1);
    else {
        std::memset(&side.entry, 0, sizeof side.entry);
        ShowSide(dialog, side, false);
    }
}

std::string ArchiveFolder() {
    char path[kArchivePathSize];
    // The result can be ignored because the path is filled either way: when the path file can't be
    // read, it holds the data folder.
    ReadArchivePath(path);
    return path;
}

bool IsOpenRecord(const char* path) {
    // Windows file names don't depend on case, so the comparison doesn't either; it looks at 200
    // characters at most.
    return RecordDoc && RecordDoc->path[0] && strncasecmp(RecordDoc->path, path, 200) == 0;
}

bool Exists(const std::string& path) {
    // Existence is tested by opening for reading, so a file counts as present when it can be
    // opened.
    FileHandle f = FileOpen(path.c_str(), "rb");
    if (f) FileClose(f);
    return f != 0;
}

std::string Sibling(const std::string& path, char letter) {
    std::string name = path;
    // Replaces the first letter of a three-letter extension: "REC1.DAT" with Y gives "REC1.YAT". A
    // name shorter than three characters comes back unchanged.
    if (name.size() >= 3) name[name.size() - 3] = letter;
    return name;
}

// The recording copied to a temporary file in the target's folder, renamed when whole: a
// failed copy leaves no partial recording.
bool CopyRecording(const std::string& from, const std::string& to) {
    // The temporary name lies in the target's own folder, so the last step is a rename within one
    // folder and the final name appears only after the whole copy.
    const std::string temporary = to + ".tmp";
    plat::HCURSOR old = plat::SetCursor(WaitCursor);
    bool done = CopyFileBlocks(from.c_str(), temporary.c_str()) == 1;
    if (done && FileMove(temporary.c_str(), to.c_str()) != 0) done = false;
    // Covers both a failed copy and a failed rename; the copy may have failed before the temporary
    // file was made, hence the test.
    if (!done && Exists(temporary)) FileDelete(temporary.c_str());
    plat::SetCursor(plat::LoadCursor(ProgramInstance, IDCUR_PROGRAM));
    (void)old;
    return done;
}

// The archive folder takes files: a 4-byte file written, read back and deleted.
bool ArchiveWritable(const std::string& folder) {
    if (plat::FolderError(plat::NativePath(folder)) != 0) return false;
    // The name is appended directly, so the folder must come with its closing separator.
    const std::string probe = folder + "pro_xyz9.dat";
    FileHandle f = FileOpen(probe.c_str(), "w+b");
    if (!f) return false;
    const char bytes[4] = {'p', 'r', 'o', '9'};
    char back[4] = {};
    // The conditions run in order and stop at the first failure. The seek back to 0 is needed
    // before the four bytes can be read on the same handle.
    const bool ok = FileWrite(bytes, sizeof bytes, 1, f) == 1 && FileSeek(f, 0, 0) == 0 &&
                    FileRead(back, sizeof back, 1, f) == 1 && std::memcmp(bytes, back, sizeof bytes) == 0;
    // Closed before it is deleted, since Windows normally refuses to delete a file that is open;
    // this happens whether or not the test passed.
    FileClose(f);
    FileDelete(probe.c_str());
    return ok;
}

std::string PatientName(const RECORD_LIST_ENTRY& e) { return EntryTextUtf8(e, kPatientName, kPatientNameSize); }

void Erase(plat::HWND dialog, SIDE& side, const std::string& folder) {
    // Checked before the question is asked, so the recording in use can't be erased from either
    // side.
    if (IsOpenRecord(side.entry.path)) {
        Say(dialog, Lang(241, "The opened file can't erase!"));
        return;
    }
    char question[400];
    // The language text is used as the format, so text 221 must hold one %s for the patient's name
    // and no other conversion.
    std::snprintf(question, sizeof question, Lang(221, "The record of %s will be erased!").c_str(), PatientName(side.entry).c_str());
    if (ShowMessageBox(dialog, question, Lang(IDS_WARNING, "Warning").c_str(), 1) != 1) return;
    const std::string path = side.entry.path;
    FileDelete(path.c_str());
    // The siblings follow the case of the recording's own extension: "rec1.dat" leads to
    // "rec1.yat", "rec1.qat" and "rec1.zat". The cast is needed because std::islower is undefined
    // for negative char values.
    const bool lower = path.size() >= 3 && std::islower(static_cast<unsigned char>(path[path.size() - 3]));
    for (char letter : {'Y', 'Q', 'Z'}) {
        const std::string sibling = Sibling(path, lower ? static_cast<char>(std::tolower(letter)) : letter);
        // A recording need not have all its siblings, so a missing one is passed over.
        if (Exists(sibling)) FileDelete(sibling.c_str());
    }
    Journal(&side == &g_hd ? "\t- - - AC HD delete: <%s>" : "\t- - - AC ZIP delete: <%s>", path);
    Rebuild(dialog, side, folder);
}

void Import(plat::HWND dialog) {
    const std::string from = g_zip.entry.path, to = DataFolder() + g_zip.entry.fileName;
    if (Exists(to)) {
        Say(dialog, Lang(222, "Target file exist!"));
        Journal("\t- - - AC ZIP improt break, target exist: <%s>", to);
        return;
    }
    if (!CopyRecording(from, to)) return;
    Journal("\t- - - AC ZIP improt HD<-ZIP: <%s><%s>", from, to);
    // The archive side has not changed, so just the data side is listed again.
    Rebuild(dialog, g_hd, DataFolder());
}

// Every recording listed on the archive side into the data folder, after one question: a
// name the data folder holds already is left as it is (journalled as Import does), a failed
// copy is said by the file layer; the operator is told what came, what was there already and
// what failed, and the HD side is listed again.
void ImportAll(plat::HWND dialog) {
    const int count = static_cast<int>(g_zip.list.count);
    if (count <= 0) {
        Say(dialog, "There is no record in the archive folder to import.");
        return;
    }
    char question[200];
    std::snprintf(question, sizeof question, "All %d records of the archive folder will be imported into the data folder!",
                  count);
    if (ShowMessageBox(dialog, question, Lang(IDS_WARNING, "Warning").c_str(), 1) != 1) return;
    int copied = 0, present = 0, failed = 0;
    for (int i = 0; i < count; ++i) {
        // The loop reads the archive list in place, so that list must not be rebuilt until the
        // loop ends.
        const RECORD_LIST_ENTRY& e = g_zip.list.entries[i];
        const std::string from = e.path, to = DataFolder() + e.fileName;
        if (Exists(to)) {
            // Each record raises exactly one of the three counters, so they add up to count: of 10
            // records, 7 copied and 2 present leave 1 failed.
            ++present;
            Journal("\t- - - AC ZIP improt break, target exist: <%s>", to);
            continue;
        }
        if (!CopyRecording(from, to)) {
            ++failed;
            continue;
        }
        ++copied;
        Journal("\t- - - AC ZIP improt HD<-ZIP: <%s><%s>", from, to);
    }
    char summary[300];
    std::snprintf(summary, sizeof summary,
                  "%d of %d records imported; %d left out because the data folder holds the name already; %d could "
                  "not be copied.",
                  copied, count, present, failed);
    WriteJournal((std::string("\t- - - AC ZIP import all: ") + summary).c_str());
    // Done before the summary is shown, so the operator sees the new list behind the message.
    Rebuild(dialog, g_hd, DataFolder());
    Say(dialog, summary);
}

void Export(plat::HWND dialog) {
    const std::string folder = ArchiveFolder();
    // Tried before anything is copied, so a missing or write-protected archive folder is reported
    // at once.
    if (!ArchiveWritable(folder)) {
        Say(dialog, "Target path not exist!");
        return;
    }
    const std::string from = g_hd.entry.path, to = folder + g_hd.entry.fileName;
    if (Exists(to)) {
        Say(dialog, Lang(222, "Target file exist!"));
        Journal("\t- - - AC HD export break, target exist: <%s>", to);
        return;
    }
    if (!CopyRecording(from, to)) return;
    Journal("\t- - - AC ZIP improt HD->ZIP: <%s><%s>", from, to);
    // Uses the folder read at the start, the same one the file was copied into.
    Rebuild(dialog, g_zip, folder);
}

void ToDatabase(plat::HWND dialog) {
    // Busy and open recordings are refused before the operator is asked to confirm.
    if (IsDBTransferBusy()) {
        Say(dialog, Lang(339, "Data transfer is in progress!"));
        return;
    }
    if (IsOpenRecord(g_hd.entry.path)) {
        Say(dialog, Lang(352, "The opened record can't move to Corventa Database!"));
        return;
    }
    char question[400];
    std::snprintf(question, sizeof question, Lang(353, "The record of %s will move to the Corventa Database!").c_str(),
                  PatientName(g_hd.entry).c_str());
    if (ShowMessageBox(dialog, question, Lang(IDS_WARNING, "Warning").c_str(), 1) != 1) return;
    const std::string path = g_hd.entry.path;
    // With no function set, the result is -1 and ends in the general transfer error below.
    const int result = ArchiveToDatabase ? ArchiveToDatabase(path.c_str(), 0, dialog) : -1;
    if (result == 1) {
        Rebuild(dialog, g_hd, DataFolder());
        return;
    }
    // Text 161 stands for any result not named here. Results 0, 2 and 3 replace it with 360, 361
    // and 362; 1 has already returned above.
    int text = 161;
    const char* fallback = "Transfer Error !";
    if (result == 0) text = 360, fallback = "Patient data is inclomplet, or not researchable!";
    if (result == 2) text = 361, fallback = "The previous transfer is in progress!";
    if (result == 3) text = 362, fallback = "Thir record was loaded from DB!";
    Say(dialog, Lang(text, fallback));
    Journal("\t- - - AC ToDB error: <%s>", path);
}

void Init(plat::HWND dialog) {
    using namespace plat;
    SetLangText(dialog, IDOK, 51);
    for (int i = 0; i < 3; ++i) {
        // Relies on the label ids of each side being consecutive, matched to texts 61, 62 and 63.
        SetLangText(dialog, IDC_LIST_LABEL_61 + i, 61 + i);
        SetLangText(dialog, IDC_ZIP_LABEL_61 + i, 61 + i);
    }
    for (int item : {IDC_AC_FILE_LABEL_HD, IDC_AC_FILE_LABEL_ZIP}) SetLangText(dialog, item, 212);
    for (int item : {IDC_AC_PATH_LABEL_HD, IDC_AC_PATH_LABEL_ZIP}) SetLangText(dialog, item, 213);
    for (int item : {IDC_AC_ERASE_HD, IDC_AC_ERASE_ZIP}) SetLangText(dialog, item, 214);
    SetLangText(dialog, IDC_AC_CHANGE, 215);
    SetLangText(dialog, IDC_AC_IMPORT, 216);
    SetLangText(dialog, IDC_AC_EXPORT, 217);
    SetLangText(dialog, IDC_AC_IMPORT_ALL, 223);
    ShowWindow(GetDlgItem(dialog, IDC_AC_TO_DB), SW_SHOW);
    // Overwrites the whole side without freeing its list, so End must have released the lists of
    // an earlier opening.
    g_hd = SIDE{RECORD_LIST_TYPE{}, RECORD_LIST_ENTRY{}, IDC_HD_FILE, IDC_HD_FOLDER, "HD"};
    g_zip = SIDE{RECORD_LIST_TYPE{}, RECORD_LIST_ENTRY{}, IDC_ZIP_FILE, IDC_ZIP_FOLDER, "ZIP"};
    // Must follow the reset above and come before Rebuild, since FillRecordCombos gets just the
    // list and the dialog, and the side tells it whose combos to fill.
    g_hd.list.side = kRecordListHdSide;
    g_zip.list.side = kRecordListZipSide;
    Rebuild(dialog, g_hd, DataFolder());
    Rebuild(dialog, g_zip, ArchiveFolder());
}

void End(plat::HWND dialog, int result) {
    FreeRecordList(&g_hd.list);
    FreeRecordList(&g_zip.list);
    plat::EndDialog(dialog, result);
}

// CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, the same value Choose takes for "no
// place".
int Place(plat::HWND dialog, int item) { return static_cast<int>(plat::SendDlgItemMessage(dialog, item, plat::CB_GETCURSEL, 0, 0)); }

// A choice in a side's combo: the record and the journal line.
void Picked(plat::HWND dialog, SIDE& side, int key, int item) {
    const int place = Place(dialog, item);
    // The key is the control's distance from the side's names combo, so the three ids must follow
    // each other in the order of kSortName, kSortId and kSortDate. A pick in the dates combo
    // passes -1, -1 and the place.
    Choose(dialog, side, key == kSortName ? place : -1, key == kSortId ? place : -1, key == kSortDate ? place : -1);
    Journal(&side == &g_hd ? "\t- - - AC select HD: <%s>" : "\t- - - AC select ZIP: <%s>", side.entry.path);
}

}  // namespace

plat::INT_PTR ArchiveManagerDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    if (message == WM_INITDIALOG) {
        Init(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{-1, IDOK, nullptr});
    const int id = LOWORD(wParam), note = HIWORD(wParam);
    // Worked out anew for each command from the entries, so it reflects the latest choice or
    // rebuild.
    const bool hdChosen = g_hd.entry.path[0] != 0, zipChosen = g_zip.entry.path[0] != 0;
    switch (id) {
    case IDC_HD_NAMES: case IDC_HD_IDS: case IDC_HD_DATES:
        // The combos send other notifications too, such as opening and focus; those are taken as
        // handled without changing the choice.
        if (note == CBN_SELCHANGE) Picked(dialog, g_hd, id - IDC_HD_NAMES, id);
        return 1;
    case IDC_ZIP_NAMES: case IDC_ZIP_IDS: case IDC_ZIP_DATES:
        if (note == CBN_SELCHANGE) Picked(dialog, g_zip, id - IDC_ZIP_NAMES, id);
        return 1;
    case IDC_AC_ERASE_HD:
        // The comma shows the message first and then returns 1, so the button's work is skipped.
        if (!hdChosen) return NeedRecordSelection(dialog), 1;
        Erase(dialog, g_hd, DataFolder());
        return 1;
    case IDC_AC_ERASE_ZIP:
        if (!zipChosen) return NeedRecordSelection(dialog), 1;
        Erase(dialog, g_zip, ArchiveFolder());
        return 1;
    case IDC_AC_IMPORT:
        if (!zipChosen) return NeedRecordSelection(dialog), 1;
        Import(dialog);
        return 1;
    case IDC_AC_EXPORT:
        if (!hdChosen) return NeedRecordSelection(dialog), 1;
        Export(dialog);
        return 1;
    case IDC_AC_CHANGE:
        // Listed again just after the path dialog ended with 1; after any other result the archive
        // side stays as it is.
        if (RunDialog(ProgramInstance, IDD_ARCHIVE_PATH, dialog, ArchivePathDlgProc) == 1) {
            WriteJournal("\t- - - AC ZIP path chg");
            Rebuild(dialog, g_zip, ArchiveFolder());
        }
        return 1;
    case IDC_AC_TO_DB:
        if (!hdChosen) return NeedRecordSelection(dialog), 1;
        ToDatabase(dialog);
        return 1;
    case IDC_AC_IMPORT_ALL:
        // Needs no chosen record, as it works on the whole list and answers an empty one itself.
        ImportAll(dialog);
        return 1;
    // Closing by either button gives the caller the same result, 1.
    case IDOK:
    case IDCANCEL:
        End(dialog, 1);
        return 1;
    default:
        return 0;
    }
}
