// The Diagnosis page's text entry: the keys and characters the main window routes here
// while screen mode 30 is shown.
//   DiagnosisChar        WM_CHAR: typing, backspace and Enter in the text or the short line;
//                        Escape leaves the page (2422, as Cancel)
//   DiagnosisKeyDown     WM_KEYDOWN: the arrow keys and Delete (virtual keys 37 to 46)
//   DiagnosisTextEdit    1 insert, 2 delete at the cursor, 3 delete before it; 1 when the
//                        text changed, 0 when not (the ten lines reflow word by word)
//   DiagnosisFormLetsGo  before a command while the page is open: whether it may go on; a
//                        command that would take the page away while it holds text not yet
//                        saved asks first (Save, Discard, or Cancel to stay on the page)
//   KeepUnaskedDiagnosis at an end of the run nobody could be asked about (an end signal, a
//                        lost display): text the page holds and the recording does not is
//                        written into the recording, and stderr and the journal say so
//   kDiagnosisScreenMode 30
#pragma once

#include "platform/ui/ui_types.h"

constexpr int kDiagnosisScreenMode = 30;

enum DiagnosisEditOp { kDiagInsert = 1, kDiagDeleteAt = 2, kDiagDeleteBefore = 3 };

void DiagnosisChar(int character);
void DiagnosisKeyDown(int virtualKey);
int DiagnosisTextEdit(int operation, int character);
bool DiagnosisFormLetsGo(plat::HWND main, int commandId);
void KeepUnaskedDiagnosis();
