// The recording lock of an analysis run and its temporary names.
//   MakeResultFileName, ClaimRecording, ReleaseRecording, RecordingClaimed, ResultTempName, ResultKeepName,
//   RemoveLeftoverTemps,
//   CheckResultFilesAtLoad, CLAIM_SCOPE
#include "holdrix/base/analysis_claim.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "holdrix/base/journal.h"
#include "platform/kernel/file.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/user_lock.h"

namespace {

std::mutex g_mutex;
int g_lock = -1;  // the lock file that stands for the recording
std::string g_lockedPath;  // native path of the recording whose lock is held

}  // namespace

int ClaimRecording(const char* recordName, std::string* refusal) {
    const std::string native = plat::NativePath(recordName ? recordName : "");
    std::lock_guard<std::mutex> hold(g_mutex);
    if (g_lock >= 0 && native == g_lockedPath) return 1;
    plat::KFile* f = plat::KFileOpen(native, plat::Access::Read, plat::Creation::OpenExisting);
    if (!f) {
        if (refusal)
            *refusal = "The recording \"" + std::string(recordName ? recordName : "") + "\" cannot be opened (error " +
                       std::to_string(plat::LastError()) + ").";
        return 0;
    }
    plat::KFileClose(f);
    // The recording's own lock would be open to every account that may read it: the lock is a
    // file of this user's own that stands for the recording.
    std::string why;
    const std::string lock = plat::UserLockPath(native, "recording", &why);
    const int fd = lock.empty() ? -1 : plat::TakeOwnLockFile(lock, &why);
    if (fd < 0) {
        const bool taken = !lock.empty() && (errno == EWOULDBLOCK || errno == EAGAIN);
        if (refusal)
            *refusal = taken ? "The recording \"" + std::string(recordName) +
                                   "\" is being analysed by another run; it was not changed."
                             : "The recording \"" + std::string(recordName) + "\" cannot be locked for the analysis: " +
                                   why + "; it was not changed.";
        return 0;
    }
    if (g_lock >= 0) close(g_lock);
    g_lock = fd;
    g_lockedPath = native;
    return 1;
}

void ReleaseRecording() {
    std::lock_guard<std::mutex> hold(g_mutex);
    if (g_lock >= 0) close(g_lock);
    g_lock = -1;
    g_lockedPath.clear();
}

bool RecordingClaimed(const char* recordName) {
    std::lock_guard<std::mutex> hold(g_mutex);
    return g_lock >= 0 && plat::NativePath(recordName ? recordName : "") == g_lockedPath;
}

std::string MakeResultFileName(const std::string& recordName, char letter) {
    // "a.X26": the letter three places before the end must follow the dot of a 3-letter extension.
    if (recordName.size() < 5 || recordName[recordName.size() - 4] != '.') return {};
    std::string name = recordName;
    name[name.size() - 3] = letter;
    return name;
}

std::string ResultTempName(const char* recordName, char letter) {
    const std::string name = MakeResultFileName(recordName ? recordName : "", letter);
    return name.empty() ? name : name + ".tmp";
}

std::string ResultKeepName(const char* recordName, char letter) {
    const std::string name = MakeResultFileName(recordName ? recordName : "", letter);
    return name.empty() ? name : name + ".old";
}

int RemoveLeftoverTemps(const char* recordName) {
    int removed = 0;
    for (const std::string& temp :
         {ResultTempName(recordName, 'Y'), ResultTempName(recordName, 'Q'), ResultKeepName(recordName),
          ResultKeepName(recordName, 'Q')})
        if (!temp.empty() && plat::KFileExists(temp) && plat::KFileDelete(temp)) ++removed;
    return removed;
}

std::vector<std::string> RewriteLeftovers(const char* recordName) {
    std::vector<std::string> found;
    const std::string native = plat::NativePath(recordName ? recordName : "");
    const std::string folder = plat::SplitDirectory(native);
    const std::string own = native.substr(folder.size());
    if (own.empty()) return found;
    for (const plat::FoundFile& f : plat::FindFiles(native + ".??????.tmp"))
        if (!f.isDirectory && f.name.compare(0, own.size(), own) == 0) found.push_back(folder + f.name);
    return found;
}

std::string CheckResultFilesAtLoad(const char* recordName, bool* withoutMix) {
    if (withoutMix) *withoutMix = false;
    const std::string yName = MakeResultFileName(recordName ? recordName : "", 'Y');
    if (yName.empty()) return std::string();
    const std::string qName = MakeResultFileName(recordName, 'Q');
    CLAIM_SCOPE claim(recordName);
    if (!claim.held) return std::string();  // a run is writing them now
    // The run's own temporaries, those of the working files' write-back in the folder, the
    // earlier result's second name.
    std::vector<std::string> temps = {ResultTempName(recordName, 'Y'), ResultTempName(recordName, 'Q')};
    const std::string folder = plat::SplitDirectory(recordName);
    for (const char* name : {"tmp_x.__x", "tmp_y.__y", "tmp_q.__q"}) temps.push_back(folder + name);
    temps.push_back(ResultKeepName(recordName));
    temps.push_back(ResultKeepName(recordName, 'Q'));
    // The copies through which the admission check, a conversion, the summary transfer or a
    // tool rewrites the recording whole: named after it, so only its own.
    for (const std::string& copy : RewriteLeftovers(recordName)) temps.push_back(copy);
    std::string removed;
    // Killed between the two renames with an earlier result kept: it goes back beside its
    // own QRS-mix file, which the killed run had not replaced yet.
    const std::string earlier = ResultKeepName(recordName);
    const bool restored = plat::KFileExists(earlier) && plat::KFileExists(temps[1]) && plat::KFileReplace(earlier, yName);
    bool mixLeft = false;
    for (std::size_t i = 0; i < temps.size(); ++i) {
        if (!plat::KFileExists(temps[i]) || !plat::KFileDelete(temps[i])) continue;
        removed += " \"" + temps[i] + "\"";
        mixLeft = mixLeft || i == 1 || i == 4;
    }
    if (removed.empty() && !restored) return std::string();
    WriteJournal(("  ->-> removed leftover analysis files:" + removed).c_str());
    const std::string dead = removed.empty() ? std::string(".") : "; the dead run's files were removed:" + removed + ".";
    // Killed between the renames of the result and the QRS-mix file: the pair is made whole
    // again from what the dead run left, the earlier one where it kept it.
    if (restored) {
        const std::string text = "An analysis of this recording was killed between storing its result file and its QRS-mix "
                                 "file. The result files were restored from what the dead run left: the earlier result \"" +
                                 yName + "\" was put back beside its QRS-mix file \"" + qName + "\"" + dead;
        WriteJournal(("  ->-> " + text).c_str());
        return text;
    }
    if (mixLeft && plat::KFileExists(yName) && !plat::KFileExists(qName)) {
        const std::string text =
            "An analysis of this recording was killed between storing its result file and its QRS-mix file: the "
            "result \"" + yName + "\" stands without its QRS-mix file" + dead +
            "\nThe recording \"" + std::string(recordName) + "\" has a result file without its QRS-mix file \"" + qName +
            "\": it is analysed again, which makes it anew and completes the result files; the beat list as it stands, "
            "with the beats relabelled or inserted, is carried over.";
        WriteJournal(("  ->-> " + text).c_str());
        if (withoutMix) *withoutMix = true;
        return text;
    }
    return "An analysis or a write-back of this recording was cut short; its temporary files were removed:" + removed + ".";
}

int ClaimRecordingWaiting(const char* recordName, int milliseconds, std::string* refusal) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (ClaimRecording(recordName, refusal) == 1) return 1;
        // A file that cannot be opened is refused at once.
        if (!plat::KFileExists(recordName ? recordName : "")) return 0;
        if (std::chrono::steady_clock::now() >= until) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

CLAIM_SCOPE::CLAIM_SCOPE(const char* recordName, int waitMilliseconds) {
    if (RecordingClaimed(recordName)) {
        held = true;
        return;
    }
    // A rewrite of another file while this process holds a recording (an archive pass during
    // an analysis) waits for its end: taking this claim would give up that one.
    if (waitMilliseconds > 0) {
        std::lock_guard<std::mutex> hold(g_mutex);
        if (g_lock >= 0) {
            refusal = "The file \"" + std::string(recordName ? recordName : "") +
                      "\" is changed after the run on \"" + g_lockedPath + "\" ends; it was not changed now.";
            return;
        }
    }
    took = held = ClaimRecordingWaiting(recordName, waitMilliseconds, &refusal) == 1;
}

CLAIM_SCOPE::~CLAIM_SCOPE() {
    if (took) ReleaseRecording();
}
