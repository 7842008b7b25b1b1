// SettleUnnamedDownload, and what it says.
//   MinutesOf            "14 minutes" of a recording
//   EndedFromOutside     what ended the read flow when the operator did not: a signal, the display
//   Tell                 the journal line (and stderr when nobody is there to see a box)
//   Typed / TypedPatientBlock   the patient READ PATIENT DATA held, as said and as written
//                        (the writer's "-" where it was empty)
//   KeepAtTheEnd         the recording kept and listed when the run is ending
//   AskTheOperator       the question after the operator's Cancel
#include "holdrix/recordings/unnamed_download.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/cut_intake.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/read_flow_common.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/usable_minute.h"
#include "platform/kernel/file.h"
#include "platform/ui/backend.h"
#include "platform/ui/end_signals.h"

namespace {

std::string MinutesOf(const std::string& path) {
    MINUTE_SURVEY survey;
    if (!SurveyMinutes(path.c_str(), &survey)) return "its minutes cannot be told";
    return std::to_string(survey.minutes) + (survey.minutes == 1 ? " minute" : " minutes");
}

std::string EndedFromOutside() {
    if (const int signal = plat::EndSignal()) return std::string(plat::EndSignalName(signal)) + " received";
    if (plat::CurrentUiBackend().DisplayLost()) return "the X display was lost";
    return {};
}

void Tell(const std::string& text, bool onStderr) {
    WriteJournal(("  ->-> " + text).c_str());
    if (onStderr) std::fprintf(stderr, "holdrix: %s\n", text.c_str());
}

std::string Field(const std::uint8_t* block, int offset, int size) {
    const char* text = reinterpret_cast<const char*>(block + offset);
    return std::string(text, strnlen(text, static_cast<std::size_t>(size)));
}

// "name \"...\"" as READ PATIENT DATA held it, or "no name".
std::string Typed(const char* what, int offset, int size) {
    const std::string text = Field(TypedPatient, offset, size);
    return text.empty() ? std::string("no ") + what : std::string(what) + " \"" + AnsiToUtf8(text) + "\"";
}

// The texts of TypedPatient; false when nothing was typed. An empty name, ID or address
// keeps the writer's "-", which the record lists show for a recording without its patient.
bool TypedPatientBlock(std::uint8_t* block) {
    std::memcpy(block, TypedPatient, kPatientIdBlockSize);
    bool typed = false;
    for (int i = 1; i < kPatientIdBlockSize; ++i) typed = typed || block[i] != 0;
    for (const int offset : {kPidName, kPidId, kPidAddress})
        if (block[offset] == 0) block[offset] = '-';
    return typed;
}

void KeepAtTheEnd(const std::string& path, const std::string& minutes, const std::string& why) {
    std::uint8_t block[kPatientIdBlockSize];
    const bool typed = TypedPatientBlock(block);
    std::string text = why + " while the patient of the download \"" + path + "\" (" + minutes + ") was asked: it is kept";
    const bool listed = typed ? WriteDownloadPatient(path.c_str(), block) : ListCutIntake(path);
    if (!listed)
        text += ", but it could not be listed (error " + std::to_string(plat::LastError()) +
                "); the next start lists it.";
    else if (typed)
        text += " and listed under the patient typed so far (" + Typed("name", kPidName, kPidNameSize) + ", " +
                Typed("ID", kPidId, kPidIdSize) + ").";
    else
        text += " and listed under the name \"-\" (no patient was typed).";
    Tell(text, true);
}

void AskTheOperator(const std::string& path, const std::string& minutes) {
    const std::string named = "The download \"" + path + "\" (" + minutes + ")";
    // A download the end of the recorder's memory cut short is said as such, never as read whole.
    const std::string read = LastDownloadShortText().empty()
                                 ? " was read whole, but its patient was not given."
                                 : " was cut short by the end of the recorder's memory: it holds only the minutes read, "
                                   "not the whole record, and its patient was not given.";
    const std::string question = named + read + "\nDelete the downloaded recording?\n\n"
                                 "OK deletes it; Cancel keeps it, listed under the name \"-\" until a patient is written "
                                 "into it.";
    const bool remove = ShowMessageBox(MainWindow, question.c_str(), "Warning", 1) == 1;
    // The box too ends as Cancel when the run is ended from outside: nobody answered it.
    const std::string why = EndedFromOutside();
    if (!why.empty()) {
        KeepAtTheEnd(path, minutes, why);
        return;
    }
    if (remove) {
        if (DeleteDownloadFile(path.c_str())) {
            Tell(named + " was deleted at the operator's word (the read was cancelled).", false);
            return;
        }
        // Never hidden: what cannot go stays listed, and the operator learns why.
        const std::string error = std::to_string(plat::LastError());
        const std::string text = named + " could not be deleted (error " + error + "); it is kept" +
                                 (ListCutIntake(path) ? ", listed under the name \"-\"." : ".");
        Tell(text, false);
        ShowMessageBox(MainWindow, text.c_str(), "Warning", 0);
        return;
    }
    if (ListCutIntake(path))
        Tell(named + " was kept without its patient at the operator's word (the read was cancelled): it is listed under "
                     "the name \"-\" until a patient is written into it.",
             false);
    else
        Tell(named + " was kept, but it could not be listed (error " + std::to_string(plat::LastError()) +
                 "); the next start lists it.",
             false);
}

}  // namespace

void SettleUnnamedDownload() {
    const std::string why = EndedFromOutside();
    const std::string path = DownloadTargetPath;
    if (TransferStatus != kTransferDone || !IsCutIntake(path)) {
        // A transfer the end broke off leaves nothing behind; the recorder still holds the record.
        if (!why.empty() && LastCancelStopMs() >= 0)
            Tell(why + " during a download: the transfer was broken off and nothing of it was kept; the recorder still "
                       "holds the record, read it again.",
                 true);
        return;
    }
    const std::string minutes = MinutesOf(path);
    if (why.empty())
        AskTheOperator(path, minutes);
    else
        KeepAtTheEnd(path, minutes, why);
}
