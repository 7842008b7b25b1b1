// UNDECODABLE_TALLY, ReportUndecodableBlock, TellUndecodableMinutes, TellUndecodableShown
#include "holdrix/recordings/undecodable_blocks.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "holdrix/base/journal.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/usable_minute.h"
#include "platform/ui/system_message_box.h"

namespace {

// The innermost tally open on this thread. Being per thread, a tally opened by the analysis does
// not swallow reports made on another thread.
thread_local UNDECODABLE_TALLY* t_tally = nullptr;

// The recordings whose undecodable minutes were said in this session (by the analysis, which
// runs on its own thread, or by the review).
std::mutex g_saidLock;
std::set<std::string> g_said;

// Whether `recording` was said already; it is from now on.
bool SaidBefore(const char* recording) {
    const std::lock_guard<std::mutex> hold(g_saidLock);
    // Looking up and marking happen in one insert under the lock, so two threads cannot both find
    // the recording new.
    return !g_said.insert(recording ? recording : "").second;
}

void Tell(const std::string& text) {
    WriteJournal(("  ->-> !!! " + text).c_str());
    plat::SystemMessageBox(text, "WARNING");
}

}  // namespace

// The tally open before is remembered and put back by the destructor, so tallies nest. They must
// close in reverse order on the thread that opened them, as local variables do.
UNDECODABLE_TALLY::UNDECODABLE_TALLY() : outer_(t_tally) { t_tally = this; }
UNDECODABLE_TALLY::~UNDECODABLE_TALLY() { t_tally = outer_; }

void ReportUndecodableBlock(long position) {
    if (t_tally) t_tally->positions.push_back(position);
    else ReportDamagedBlock(position, "does not decode into one minute of samples");
}

void TellUndecodableMinutes(const char* recording, const BLOCK_INDEX& index, const UNDECODABLE_TALLY& tally) {
    if (tally.positions.empty()) return;
    // The tally holds positions in the order met, but binary_search needs them sorted, so a copy
    // is sorted.
    std::vector<long> met = tally.positions;
    std::sort(met.begin(), met.end());
    MINUTE_SURVEY survey;
    survey.minutes = index.rowCount;
    for (int r = 0; r < index.rowCount; ++r)
        for (int column = 0; column < 3; ++column) {
            const long position = static_cast<long>(index.row[r][column]);
            if (position && std::binary_search(met.begin(), met.end(), position)) {
                survey.unreadable.push_back(r);
                // A minute is listed once, even when several of its channels do not decode.
                break;
            }
        }
    // Positions that match no channel block of this index name no minute, so nothing is said.
    if (survey.unreadable.empty()) return;
    // The answer is not used: the analysis tells its result even if the review spoke first. The
    // call marks the recording, so that TellUndecodableShown stays silent afterwards.
    SaidBefore(recording);
    Tell(std::string("The recording \"") + recording + "\" is damaged: " + UnreadableMinutesText(survey, true) +
         ": their channels that do not decode were analysed as holding no signal (no data).");
}

void TellUndecodableShown(const char* recording, long minute) {
    // Asked at every paint, this lets only the first undecodable minute through; the text
    // therefore speaks for later ones too.
    if (SaidBefore(recording)) return;
    Tell(std::string("The recording \"") + recording + "\" is damaged: a channel of its minute " +
         std::to_string(minute) + " does not decode. It is shown without signal, as is every such minute.");
}
