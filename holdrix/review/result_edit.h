// An edit of the open record's result file ('Y') or QRS-mix file ('Q') that reaches the
// disk at once: opened through the working files, and on its end put on disk through a
// temporary file in the record's folder renamed over the old file.
//   RESULT_EDIT        one edit: the handle the edit reads and writes, and where it goes
//   BeginResultEdit    opens the file for the edit (false: nothing to edit, message shown)
//   EndResultEdit      closes it and, when anything was written, puts it on disk
//   RecordFileName     the open record's 'Y' or 'Q' file name
//   EditBeatBlocks     every beat block read, the changed ones written through one edit
// In the working files' buffer the edit writes the buffer and the buffers go to disk as
// FlushMemoryFiles writes them; without the working files the edit writes a whole copy
// of the file beside it, which replaces the file when the edit ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/record_doc.h"

struct RESULT_EDIT {
    FileHandle file = 0;
    bool memory = false;      // a slot of the working files
    std::string target;       // the file edited
    std::string temporary;    // the copy edited in its place (no working files)
    std::string recording;    // the recording the file belongs to
};

// The record's result ('Y') or QRS-mix ('Q') file name; empty without a record-form document.
std::string RecordFileName(const RECORD_DOC_TYPE* doc, char letter);
// create: the file is made anew (its old contents are not copied). False after a message
// when the file cannot be opened, or another run analyses the recording.
bool BeginResultEdit(RESULT_EDIT* edit, const RECORD_DOC_TYPE* doc, char letter, bool create = false);
// The re-analysis an edit asks for (bits of `marks` below).
constexpr int kEditAsksClass = 1, kEditAsksEvent = 2, kEditAsksQrs = 4;
// 1 when the edit's changes are on disk (or nothing changed); 0 after a message when they
// are not (in the working files they stay in the buffer and are written again later).
// A change's re-analysis marks are set and noted beside the recording before its
// write-back: a run ended between the two still leaves the mark for the next open. A change
// that could not be written at all takes its marks back.
int EndResultEdit(RESULT_EDIT* edit, bool changed, int marks = 0);

// Reads the result file's beat blocks in order (header words 1 and 5; whole blocks inside
// the file, up to a block whose count exceeds its 108 places); visit(block) returns true
// when it changed the block. The changed blocks are then written through one result edit.
// -1 when the file cannot be opened or its header read, -2 when the changes could not be
// written, else the number of blocks changed.
int EditBeatBlocks(RECORD_DOC_TYPE* doc, const std::function<bool(std::uint8_t* block)>& visit);
