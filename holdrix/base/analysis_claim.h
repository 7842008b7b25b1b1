// One analysis of a recording at a time, across this user's processes. A run holds the
// exclusive lock of a lock file of the user's own that stands for the recording (found by its
// resolved path; no other account can open it, so none can stall the analysis) from before its
// first write into the recording to its end; a
// second run (another tool, or the program and a tool) finds the lock taken and refuses
// instead of racing. The lock dies with its process, so a killed run blocks nothing. The
// run's temporary files are named after the recording ("100.Y00.tmp"): unique per run
// while the lock is held, and any such file found under the lock was left by a killed run.
//   MakeResultFileName    the result ('Y') and QRS-mix ('Q') names from the recording's name
//   ClaimRecording        takes the lock (kept when this process holds it already)
//   ClaimRecordingWaiting the same, waiting a bounded time for another run's rewrite
//   ReleaseRecording      gives it up
//   RecordingClaimed      whether this process holds the lock of that recording
//   ResultTempName        the temporary name of the result file ('Y') or the QRS-mix file ('Q')
//   ResultKeepName        the earlier result's second name while the pair is replaced
//   RemoveLeftoverTemps   deletes the temporary files a killed run left
//   RewriteLeftovers      the temporaries of rewrites of the recording ("100.X00.Ab12Cd.tmp")
//   CheckResultFilesAtLoad   a record's load: leftovers removed, a result without its 'Q' told
//   CLAIM_SCOPE           a claim that a function takes and gives up on every way out
#pragma once

#include <string>
#include <vector>

// 1 when this process holds the recording's lock now; 0 when another run holds it or the
// recording cannot be opened, with the message in *refusal.
int ClaimRecording(const char* recordName, std::string* refusal);
void ReleaseRecording();
bool RecordingClaimed(const char* recordName);

// The recording's name with the first letter of its three-letter extension (the character
// three places before the end) replaced by letter ('Y' result file, 'Q' QRS-mix list).
// An empty string when the name is too short to have such an extension.
std::string MakeResultFileName(const std::string& recordName, char letter);
std::string ResultTempName(const char* recordName, char letter);
// The second name the earlier result file ('Y', "100.Y00.old") or QRS-mix file ('Q') keeps
// while a run replaces the pair and writes its result into the recording.
std::string ResultKeepName(const char* recordName, char letter = 'Y');
// Only under the claim: removes "<Y name>.tmp", "<Q name>.tmp", "<Y name>.old" and
// "<Q name>.old"; the number removed.
int RemoveLeftoverTemps(const char* recordName);
// The temporary files of rewrites of the file ("<native name>.XXXXXX.tmp", FileOpenTemporary),
// by their native paths: under the file's claim, each was left by a killed run.
std::vector<std::string> RewriteLeftovers(const char* recordName);

// At a record's load, when no run holds the recording: the temporaries a killed run left
// ("<Y name>.tmp", "<Q name>.tmp", the working files' "tmp_x.__x", "tmp_y.__y" and
// "tmp_q.__q", the recording's rewrite copies (RewriteLeftovers), "<Y name>.old" and "<Q name>.old") are
// removed; when a QRS-mix temporary was among them and the result file ('Y') has no QRS-mix
// file ('Q') - a run killed between the two renames - that is told too, and an earlier
// result kept under "<Y name>.old" is put back beside its own QRS-mix file. The message to
// show (naming what was removed; the journal has it too; a kill between the two renames is
// said as such, with the result files restored or to be completed by the analysis), or an
// empty text when nothing was left. *withoutMix (when given) tells the caller that the result is left without its
// QRS-mix file, which only an analysis of the recording makes again.
std::string CheckResultFilesAtLoad(const char* recordName, bool* withoutMix = nullptr);

// ClaimRecording, tried again for up to `milliseconds` while another run holds the file: a
// rewrite (a tool's change of the admission or the name) is over in a moment, and the second
// writer then writes after it instead of being refused. The refusal after the wait is
// ClaimRecording's.
int ClaimRecordingWaiting(const char* recordName, int milliseconds, std::string* refusal);
// How long a writer of a recording or an admission file waits for another run's rewrite, and
// how long an analysis does before it refuses a recording another run holds.
constexpr int kRewriteWaitMilliseconds = 10000;
constexpr int kAnalysisWaitMilliseconds = 3000;

// Takes the claim unless this process holds it already, and releases only what it took;
// `waitMilliseconds` as ClaimRecordingWaiting.
struct CLAIM_SCOPE {
    bool took = false;
    bool held = false;
    std::string refusal;
    explicit CLAIM_SCOPE(const char* recordName, int waitMilliseconds = 0);
    ~CLAIM_SCOPE();
    CLAIM_SCOPE(const CLAIM_SCOPE&) = delete;
    CLAIM_SCOPE& operator=(const CLAIM_SCOPE&) = delete;
};
