// The Diagnosis page's text entry on the open document.
//   DiagnosisChar, DiagnosisKeyDown, DiagnosisTextEdit
// The text is ten lines of 90 places; an edit flattens them into one run of at most 900
// characters, changes the run at the cursor and lays it out again, carrying a word that
// would break at a line's end over to the next line. Escape leaves the page as its Cancel
// button does. A command that would take the page away asks first when it holds text the
// recording does not keep (DiagnosisFormLetsGo).
#include "holdrix/frame/diagnosis_entry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/command_ids.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/message_box.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/diagnosis_save.h"
#include "holdrix/review/view_readers.h"
#include "holdrix/review/view_services.h"

namespace {

constexpr int kMaxText = kDiagnosisLines * kDiagnosisColumns;  // 900
constexpr char kLineEnd = 13;
constexpr char kBlank = ' ';
constexpr int kEscape = 27;

bool PageActive() { return RecordDoc && RecordDoc->screenMode == kDiagnosisScreenMode; }

// Lays `text` out over `lines`; false when it needs more than ten lines.
bool Reflow(const char* text, int length, char lines[kDiagnosisLines][kDiagnosisLineSize]) {
    std::memset(lines, 0, sizeof(char) * kDiagnosisLines * kDiagnosisLineSize);
    int line = 0, col = 0;
    bool wordOpen = false;
    int wordLine = 0, wordCol = 0;
    auto advance = [&] {
        if (++col == kDiagnosisColumns) {
            ++line;
            col = 0;
        }
    };
    // At column 0 of a line that the previous one ran into inside a word: the word's part on
    // the previous line comes over, unless the word fills that whole line.
    auto carryWord = [&] {
        if (!wordOpen || col != 0 || line == 0 || wordLine != line - 1 || wordCol == 0) return;
        int count = kDiagnosisColumns - wordCol;
        std::memcpy(lines[line], &lines[wordLine][wordCol], static_cast<std::size_t>(count));
        std::memset(&lines[wordLine][wordCol], 0, static_cast<std::size_t>(count));
        wordLine = line;
        wordCol = 0;
        col = count;
    };
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c == kLineEnd) {
            if (line < kDiagnosisLines - 1) {
                lines[line][col] = c;
                ++line;
                col = 0;
            }
            wordOpen = false;
            continue;
        }
        if (c == kBlank) {
            if (col == 0 && !(wordOpen == false || (i + 1 < length && text[i + 1] == kBlank))) carryWord();
            if (line >= kDiagnosisLines) return false;
            lines[line][col] = c;
            advance();
            wordOpen = false;
            continue;
        }
        carryWord();
        if (line >= kDiagnosisLines) return false;
        if (!wordOpen) {
            wordOpen = true;
            wordLine = line;
            wordCol = col;
        }
        lines[line][col] = c;
        advance();
    }
    return true;
}

// The cursor on the place of the `position`-th non-empty place (after the last one when the
// position is the text's end).
void PlaceCursor(RECORD_DOC_TYPE* doc, int position) {
    int count = 0, lastLine = -1, lastCol = -1;
    for (int l = 0; l < kDiagnosisLines; ++l)
        for (int c = 0; c < kDiagnosisColumns; ++c) {
            if (!doc->diagnosis[l][c]) continue;
            if (count == position) {
                doc->diagnosisLine = l;
                doc->diagnosisColumn = c;
                return;
            }
            ++count;
            lastLine = l;
            lastCol = c;
        }
    if (lastLine < 0) {
        doc->diagnosisLine = doc->diagnosisColumn = 0;
    } else if (doc->diagnosis[lastLine][lastCol] == kLineEnd && lastLine < kDiagnosisLines - 1) {
        doc->diagnosisLine = lastLine + 1;
        doc->diagnosisColumn = 0;
    } else {
        doc->diagnosisLine = lastLine;
        doc->diagnosisColumn = lastCol + 1;  // 90 stands for the next line's start
    }
}

void ShortLineChar(RECORD_DOC_TYPE* doc, int character) {
    char* place = doc->diagnosisShort;
    int& cursor = doc->diagnosisColumn;
    if (character == 8) {
        if (cursor <= 0) return;
        --cursor;
        std::memmove(place + cursor, place + cursor + 1, static_cast<std::size_t>(kDiagnosisShortSize - cursor - 1));
        place[kDiagnosisShortSize - 1] = 0;
    } else if (character == kLineEnd) {
        return;
    } else {
        // A full line takes nothing; a cursor behind the last place has no place to fill.
        if (place[kDiagnosisShortSize - 1] || cursor >= kDiagnosisShortSize) return;
        std::memmove(place + cursor + 1, place + cursor, static_cast<std::size_t>(kDiagnosisShortSize - cursor - 1));
        place[cursor] = static_cast<char>(character);
        ++cursor;
    }
}

void ShortLineDelete(RECORD_DOC_TYPE* doc) {
    char* place = doc->diagnosisShort;
    for (int i = doc->diagnosisColumn; i < kDiagnosisShortSize - 1 && place[i]; ++i) place[i] = place[i + 1];
    place[kDiagnosisShortSize - 1] = 0;
}

}  // namespace

int DiagnosisTextEdit(int operation, int character) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc) return 0;
    int curLine = doc->diagnosisLine, curCol = doc->diagnosisColumn;
    if (curCol >= kDiagnosisColumns) {
        if (curLine + 1 >= kDiagnosisLines) return 0;
        ++curLine;
        curCol = 0;
    }
    char text[kMaxText + 1];
    int length = 0, position = -1;
    for (int l = 0; l < kDiagnosisLines; ++l)
        for (int c = 0; c < kDiagnosisColumns; ++c) {
            char here = doc->diagnosis[l][c];
            if (l == curLine && c == curCol) {
                if (operation == kDiagInsert) {
                    if (length >= kMaxText) return 0;
                    text[length++] = static_cast<char>(character);
                } else if (operation == kDiagDeleteBefore) {
                    if (length == 0) return 0;
                    --length;
                }
                position = length;
                if (operation == kDiagDeleteAt) continue;
            }
            if (!here) continue;
            if (length >= kMaxText) return 0;
            text[length++] = here;
        }
    if (position < 0) return 0;
    char lines[kDiagnosisLines][kDiagnosisLineSize];
    if (!Reflow(text, length, lines)) return 0;
    std::memcpy(doc->diagnosis, lines, sizeof lines);
    PlaceCursor(doc, position);
    return 1;
}

void DiagnosisChar(int character) {
    if (!PageActive()) return;
    // Escape leaves the page as its Cancel does; it is no character of the text.
    if (character == kEscape) {
        PostCommand(kCmdLeaveDiagnosis);
        return;
    }
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (doc->diagnosisField == 1) {
        if (character == 8)
            DiagnosisTextEdit(kDiagDeleteBefore, 0);
        else
            DiagnosisTextEdit(kDiagInsert, character);
    } else {
        ShortLineChar(doc, character);
    }
    RepaintDiagnosisField(doc->diagnosisField);
}

void DiagnosisKeyDown(int virtualKey) {
    if (!PageActive() || virtualKey < 37 || virtualKey > 46) return;
    RECORD_DOC_TYPE* doc = RecordDoc;
    bool text = doc->diagnosisField == 1;
    int& col = doc->diagnosisColumn;
    switch (virtualKey) {
    case 37:
        if (col > 0) --col;
        break;
    case 38:
        if (text && doc->diagnosisLine > 0) --doc->diagnosisLine;
        break;
    case 39:
        if (col < (text ? kDiagnosisColumns : kDiagnosisShortSize)) ++col;
        break;
    case 40:
        if (text && doc->diagnosisLine < kDiagnosisLines - 1) ++doc->diagnosisLine;
        break;
    case 46:
        if (text)
            DiagnosisTextEdit(kDiagDeleteAt, 0);
        else
            ShortLineDelete(doc);
        break;
    default:
        return;  // 41 to 45 are not the page's keys
    }
    RepaintDiagnosisField(doc->diagnosisField);
}

namespace {

// The commands that leave the page on the screen: the page's own (Diagnosis, its OK and
// Cancel), those that only open a dialog over it, the window's size, and what the timer and
// the workers post.
bool KeepsThePage(int id) {
    static const int kKeep[] = {kCmdDiagnosis,    kCmdLeaveDiagnosis, kCmdNotSupported,       kCmdHelpContent,
                                kCmdPortAddress,  kCmdAc,             kCmdServiceInformation, kCmdLoadPatientId,
                                kCmdRestoreSize,  kCmdMaximise,       kCmdMinimise,           kCmdSeparator,
                                kCmdIdleFlush,    kCmdIdleUpload,     kCmdDbConnect,          kCmdEventStep,
                                kCmdDisclosureStep, kCmdAnalysisPass, kCmdAnalysisEnd,        kCmdAnalysisAbort};
    for (int k : kKeep)
        if (k == id) return true;
    return false;
}

}  // namespace

bool DiagnosisFormLetsGo(plat::HWND main, int commandId) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!PageActive() || KeepsThePage(commandId) || !DiagnosisFormChanged(doc)) return true;
    const int answer = AskSaveOrDiscard(main,
                                        "The diagnosis typed on the form is not saved in the recording. Save it before "
                                        "the form is left?",
                                        "Diagnosis");
    if (answer == 1) {
        // A recording that does not take it keeps the operator on the form with the text.
        if (!SaveDiagnosisForm(doc, main)) return false;
        WriteJournalEntry("  -> DIAGNOSIS saved before leaving");
        return true;
    }
    if (answer == kAnswerDiscard) {
        // The page shows what the recording keeps, whether or not the command takes it away.
        LoadDiagnosisForm(doc);
        RepaintDiagnosisField(1);
        RepaintDiagnosisField(0);
        WriteJournalEntry("  -> DIAGNOSIS typed text discarded");
        return true;
    }
    return false;
}

void KeepUnaskedDiagnosis() {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (DiagnosisOpen != 1 || !PageActive() || !DiagnosisFormChanged(doc)) return;
    // Kept rather than dropped: the operator finds it on the form and can still change it.
    const bool stored = StoreDiagnosisForm(doc) == 1;
    const std::string text = stored ? "the diagnosis typed on the form was not saved; it is written into the recording"
                                    : "the diagnosis typed on the form was not saved and could not be written into the "
                                      "recording; it is lost";
    std::fprintf(stderr, "holdrix: %s\n", text.c_str());
    WriteJournal(("  ->-> !!! " + text).c_str());
}
