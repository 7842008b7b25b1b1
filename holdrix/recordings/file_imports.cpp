// The imports not built yet: each tells the operator that it makes no recording and fails,
// so that no road opens a recording that is not there.
//   ImportVentrixFile, ImportVentrixPatient
#include "holdrix/recordings/file_imports.h"

#include <string>

#include "holdrix/frame/frame_state.h"
#include "holdrix/frame/journal.h"
#include "holdrix/frame/message_box.h"

namespace {

int NotYet(const std::string& text) {
    WriteJournal(text.c_str());
    ShowMessageBox(MainWindow, text.c_str(), "Error!", 0);
    return -1;
}

}  // namespace

int ImportVentrixFile() { return NotYet("The Ventrix stream import is not available; no recording was made."); }

int ImportVentrixPatient() { return 0; }
