// Test support: scratch folders and the shipped runtime tree.
//   ScratchDir         a fresh folder, removed with everything in it at destruction
//   InstallRuntimeTree copies the repo's runtime/ tree into a folder (tests never touch the repo's copy)
//   ReadWholeFile / WriteWholeFile   byte-exact file helpers
//   SharedDataDir      the folder of the shared test data (mitdb/, annotation-codes.tsv)
//   FilesEndingIn      the names of a folder's files that end in a suffix (".tmp")
//   ConvertMitdbRecord / AnalyseRecording / AnalyseMitdbRecord
//                      a shared MIT-BIH record converted, a recording analysed, and both, by the
//                      build's tools
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Copies runtime/ into dir and returns the working folder the program runs in (dir/RELEASE).
std::filesystem::path InstallRuntimeTree(const std::filesystem::path& dir);

std::string ReadWholeFile(const std::filesystem::path& file);

// Runs a shell command and returns what it printed; *exitCode gets its exit code (-1 when it did
// not exit). Its stderr goes to `errorFile` when one is named.
std::string RunCommand(const std::string& command, int* exitCode, const std::filesystem::path& errorFile = {});

// HOLDRIX_SHARED_DATA when set, else "<source>/../shared/data". Tests that need the data skip
// with a reason when the folder is missing.
std::string SharedDataDir();
void WriteWholeFile(const std::filesystem::path& file, const std::string& bytes);

// The file names (sorted) of `dir` that end in `suffix`, so a test can show what was left.
std::string FilesEndingIn(const std::filesystem::path& dir, const std::string& suffix);

// Converts the shared MIT-BIH record `name` ("119") into the folder `dir` with hx-wfdb2rec (the
// tool of this build; its stderr is dropped), starting at `start` ("HH:MM") when one is given:
// dir then holds name.X00 and the reference beats name.ref. False when the data are missing or
// the tool fails.
bool ConvertMitdbRecord(const std::string& name, const std::filesystem::path& dir, const std::string& start = "");

// Analyses the recording `file` ("119.X00") of the folder `dir` with hx-analyse run in that
// folder (its stderr is dropped): dir then holds its .Y00 and .Q00 too. False when it fails.
bool AnalyseRecording(const std::filesystem::path& dir, const std::string& file);

// ConvertMitdbRecord, then AnalyseRecording of name.X00: dir then holds name.X00, name.Y00,
// name.Q00 and name.ref. False when the data are missing or a tool fails.
// Every test case runs as a process of its own, so both record makers keep what the tools made
// in the build tree (test-fixtures/, one folder per record, start and build of the tools, made
// once under a lock) and copy it into `dir`: the tools run once per build, not once per case.
bool AnalyseMitdbRecord(const std::string& name, const std::filesystem::path& dir, const std::string& start = "");

// The day "day<name>" ("day208"): the shared MIT-BIH record `name` converted, repeated to 24
// hours by hx-synthrec (--minutes 1440 --from) and analysed: dir then holds day<name>.X00, .Y00
// and .Q00. Made once per build of the tools, as AnalyseMitdbRecord; analysing a day takes
// minutes, so the tests share the days they look at. False when the data are missing or a
// tool fails.
bool AnalyseMitdbDay(const std::string& name, const std::filesystem::path& dir);

// A tool's build in bin/ ("hx-analyse"): its size and time of change, and those of the build's
// shared libraries in lib/, for a FromFixtureCache key.
std::string ToolStamp(const char* tool);

// What `make` writes into an empty scratch folder, made once per `key` for the whole build (under
// a lock: cases of several test programs ask at the same time), kept in test-fixtures/ of the
// build tree and copied into `dir`. A key names everything the files depend on, the ToolStamp of
// each tool that made them included. A failure is not kept: the next case tries again.
bool FromFixtureCache(const std::string& key, const std::filesystem::path& dir,
                      const std::function<bool(const std::filesystem::path&)>& make);

// Runs the current process's working directory in a folder for the lifetime of the object.
class WorkingDir {
public:
    explicit WorkingDir(const std::filesystem::path& dir);
    ~WorkingDir();

private:
    std::filesystem::path previous_;
};

}  // namespace testsupport
