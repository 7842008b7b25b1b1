// The document's own file: closed before every load and by the idle timer; the tables the
// document holds until they are read from the record.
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

// Until the document's tables are built, these act on what the document holds itself.
//   CurrentRecordPath, IsDForm, FindDominantClass, FreeStTrend, FreeDocAuxBlock, BuildStTrend,
//   ReloadDocTables
char CurrentRecordPath[260] = {};

bool IsDForm(const RECORD_DOC_TYPE* doc) { return doc && doc->storageForm == 'D'; }

// No class table is loaded yet: every record counts as one of normal beats.
int FindDominantClass(const RECORD_DOC_TYPE*) { return 2; }

void FreeStTrend(RECORD_DOC_TYPE* doc) {
    if (!doc) return;
    delete doc->stTrend;
    doc->stTrend = nullptr;
}

void FreeDocAuxBlock(RECORD_DOC_TYPE* doc) {
    if (!doc) return;
    doc->auxBlock = nullptr;
    doc->auxBlockFilled = 0;
}

int BuildStTrend(RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    if (!doc->stTrend) doc->stTrend = new ST_TREND_TYPE{};
    return 1;
}

void ReloadDocTables(RECORD_DOC_TYPE*) {}
