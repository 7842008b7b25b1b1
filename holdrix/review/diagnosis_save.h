// The Diagnosis page's texts measured against the record and saved into it.
//   DiagnosisFormChanged  whether the page holds texts the recording does not keep (typed
//                         since it opened or since its last save)
//   SaveDiagnosisForm     the page's texts into the recording and on to the disk at once
//                         (the working files' write-back); 1 when the recording took them
//                         (said when the disk refused the write-back: they are kept in the
//                         working files and written when the record is closed), 0 when it
//                         did not (said; the page keeps them)
#pragma once

#include "holdrix/recordings/record_doc.h"
#include "platform/ui/ui_types.h"

bool DiagnosisFormChanged(const RECORD_DOC_TYPE* doc);
int SaveDiagnosisForm(RECORD_DOC_TYPE* doc, plat::HWND owner);
