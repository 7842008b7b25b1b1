// The journal: "journal.txt" beside the ini file, one dated line per event, opened,
// appended to and closed for every line so that it survives a crash; rotated once at
// start-up into "journal.prv" when it has reached 4,000,001 bytes.
#pragma once

#include <string>

constexpr long kJournalRotateBytes = 4000001;

// Rotates the journal when it is too large (start-up, before the first line).
void RotateJournal();
// Appends one line "/YYYY.MM.DD/ <hh:mm.ss>  ---> text\r\n"; a new file starts with 65 dashes.
void WriteJournal(const char* text);
void WriteJournalEntry(const char* text);

// The journal's folder (drive and directory of the ini file's program path).
std::string JournalFolder();
