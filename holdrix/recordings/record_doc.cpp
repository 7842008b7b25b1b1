// The document's own file: closed before every load and by the idle timer.
//   RecordDoc, CloseDocFile, IdleCloseDocFile
#include "holdrix/recordings/record_doc.h"

#include "holdrix/frame/memory_files.h"

RECORD_DOC_TYPE* RecordDoc = nullptr;

void CloseDocFile(RECORD_DOC_TYPE* doc) {
    if (!doc || !doc->file) return;
    xFileClose(doc->file);
    doc->file = 0;
}

void IdleCloseDocFile(RECORD_DOC_TYPE* doc, int holdOpen) {
    if (!doc) return;
    if (doc->lastUse == 0 && holdOpen != 1) CloseDocFile(doc);
    doc->lastUse = 0;
}
