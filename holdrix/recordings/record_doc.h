// The open-record document, data side: what the frame reaches of it until the document
// itself is built.
//   RECORD_DOC_TYPE / RecordDoc    the one document (null until a record was opened)
//   CloseDocFile / IdleCloseDocFile   the document's own file
#pragma once

#include <cstdint>

#include "holdrix/frame/file_layer.h"

struct RECORD_DOC_TYPE {
    FileHandle file = 0;        // the own file from xFileOpen, 0 when closed
    std::uint32_t lastUse = 0;  // nonzero when the file was used since the last timer tick
    int screenMode = 0;
};

extern RECORD_DOC_TYPE* RecordDoc;

void CloseDocFile(RECORD_DOC_TYPE* doc);
// Timer step: closes the own file when it was not used since the last tick (unless
// `holdOpen` is 1), then clears the last use.
void IdleCloseDocFile(RECORD_DOC_TYPE* doc, int holdOpen);
