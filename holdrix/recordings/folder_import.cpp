// The folder import loop.
//   g_search / g_next / g_folder   the running folder search, kept between files
//   ImportFolderName        the folder chosen in the import dialog, else the data folder
//   ImportFoundFile         the common steps for one file
//   ImportFirstRecordFile, ImportNextRecordFile, CurrentImportFile, ImportRunning,
//   ImportFailedFiles, ImportPartFiles
#include "holdrix/recordings/folder_import.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "holdrix/base/command_ids.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/find.h"

char CurrentImportFile[400] = {};
int ImportRunning = 0;
std::vector<std::string> ImportFailedFiles;
std::vector<std::string> ImportPartFiles;

namespace {

std::vector<plat::FoundFile> g_search;
std::size_t g_next = 0;
std::string g_folder;

std::string ImportFolderName() {
    std::string folder = ImportFolderMode && ImportFolder[0] ? ImportFolder : (Settings ? Settings->DataPath : "");
    if (folder.empty()) return folder;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

void CloseSearch() {
    g_search.clear();
    g_next = 0;
}

// The next regular file of the search, or null.
const plat::FoundFile* NextFound() {
    while (g_next < g_search.size()) {
        const plat::FoundFile& f = g_search[g_next++];
        if (!f.isDirectory) return &f;
    }
    return nullptr;
}

// A file that was not imported is listed, and the loop goes on with the next one: a damaged
// file among sound ones must not leave those after it behind.
int NotImported(const std::string& path, int result) {
    ImportFailedFiles.push_back(path);
    ImportRunning = 0;
    if (g_next < g_search.size()) PostCommand(kCmdFolderImportNext);
    return result;
}

int ImportFoundFile(const plat::FoundFile& found) {
    const std::string path = g_folder + found.name;
    FileHandle probe = FileOpen(path.c_str(), "rb");
    if (!probe) return NotImported(path, 0);
    FileClose(probe);
    std::snprintf(CurrentImportFile, sizeof CurrentImportFile, "%s", path.c_str());
    ImportRunning = 1;
    std::uint8_t header[kOldRecordHeaderSize];
    FileHandle h = FileOpen(path.c_str(), "rb");
    const bool read = h && FileRead(header, sizeof header, 1, h) == 1;
    if (h) FileClose(h);
    if (!read) {
        ShowMessageBox(MainWindow, ("The recorder file \"" + path + "\" is too short for its header: it was not imported.").c_str(),
                       "Error!", 0);
        return NotImported(path, -1);
    }
    // The import record: the header's first text from byte 1, its second from byte 22.
    std::memset(ImportPatientText, 0, sizeof ImportPatientText);
    std::memcpy(ImportPatientText + 1, header + 25, strnlen(reinterpret_cast<const char*>(header + 25), 21));
    std::memcpy(ImportPatientText + 22, header + 46, strnlen(reinterpret_cast<const char*>(header + 46), 13));
    if (RecordDoc) RecordDoc->importMark = 1;
    std::snprintf(BrevelSourcePath, sizeof BrevelSourcePath, "%s", path.c_str());
    if (StartRecorderRead(44) != 1) return NotImported(path, 0);
    if (!BrevelPartText.empty()) ImportPartFiles.push_back(BrevelPartText);
    PostCommand(kCmdFolderImportNext);
    ImportRunning = 0;
    return 1;
}

}  // namespace

int ImportFirstRecordFile() {
    CloseSearch();
    ImportFailedFiles.clear();
    ImportPartFiles.clear();
    g_folder = ImportFolderName();
    if (g_folder.empty()) return 0;
    g_search = plat::FindFiles(g_folder + "????????.f??");
    const plat::FoundFile* found = NextFound();
    if (!found) {
        CloseSearch();
        return 0;
    }
    return ImportFoundFile(*found);
}

int ImportNextRecordFile() {
    const plat::FoundFile* found = NextFound();
    if (!found) {
        CloseSearch();
        return 0;
    }
    return ImportFoundFile(*found);
}
