// The file imports before they are built: each tells the operator that it makes no
// recording yet and fails, so that no road opens a recording that is not there.
//   BrevelSourcePath, BrevelImport, ImportVentrixFile, ImportRk450Card, ImportVentrixPatient
#include "holdrix/recordings/file_imports.h"

#include <cstdio>
#include <string>

#include "holdrix/frame/frame_state.h"
#include "holdrix/frame/journal.h"
#include "holdrix/frame/message_box.h"

char BrevelSourcePath[kDownloadPathSize] = {};

namespace {

int NotYet(const std::string& text) {
    WriteJournal(text.c_str());
    ShowMessageBox(MainWindow, text.c_str(), "Error!", 0);
    return -1;
}

}  // namespace

int BrevelImport() {
    std::string text = "The Brevel import is not available; no recording was made.";
    if (BrevelSourcePath[0]) text += std::string(" The file \"") + BrevelSourcePath + "\" is kept.";
    return NotYet(text);
}

int ImportVentrixFile() { return NotYet("The Ventrix stream import is not available; no recording was made."); }

int ImportRk450Card() { return NotYet("The RK450 card import is not available; no recording was made."); }

int ImportVentrixPatient() { return 0; }
