// The platform's file-open dialog: a modal dialog with the files of a folder that match the
// chosen filter, the folder's subfolders, and a file-name field.
//   OPENFILENAME       what the caller gives and gets back
//   GetOpenFileName    runs the dialog; true when a file was chosen
//   kOfn...            flags; kFileDialog... the dialog's template and item ids (scripts
//                      answer it by these: "dialog 1536", "set 1152 name", "click 1")
// Paths are the program's own form (backslashes, drive letters); folders are listed through
// NativePath. Headless, the automation answers the dialog like any other.
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"

namespace plat {

constexpr std::uint32_t kOfnFileMustExist = 0x1000;
constexpr std::uint32_t kOfnPathMustExist = 0x0800;
constexpr std::uint32_t kOfnShowHelp = 0x0010;
constexpr std::uint32_t kOfnHideReadOnly = 0x0004;

constexpr int kFileDialogId = 1536;
constexpr int kFileDialogFolderText = 1088;  // the folder shown
constexpr int kFileDialogFiles = 1120;       // list of matching files (a selection fills the name)
constexpr int kFileDialogFolders = 1121;     // ".." and the subfolders (a selection enters it)
constexpr int kFileDialogFilter = 1136;      // the filters
constexpr int kFileDialogHelp = 1038;
constexpr int kFileDialogName = 1152;        // file name, relative to the folder or a full path

struct OPENFILENAME {
    HWND owner = nullptr;
    // Pairs of description and pattern, each ended by a zero, the list by a second zero.
    const char* filter = nullptr;
    const char* initialDir = nullptr;
    const char* title = nullptr;
    const char* defExt = nullptr;
    std::uint32_t flags = 0;
    char* file = nullptr;  // out: the full path
    int maxFile = 0;
    char* fileTitle = nullptr;  // out: the name without the folder
    int maxFileTitle = 0;
};

bool GetOpenFileName(OPENFILENAME* ofn);

}  // namespace plat
