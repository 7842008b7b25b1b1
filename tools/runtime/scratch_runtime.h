// A scratch copy of the runtime tree for a tool that runs the program headless: made in the
// temporary folder, entered at its RELEASE folder, and removed with everything in it when
// the object goes (the working folder is restored). While the run lives it holds a lock on
// the owner file inside the tree, which the system drops when the process dies: each new
// tree first removes the trees whose owners are dead (a killed run never reaches its
// destructor), and says so.
//   ScratchRuntime::Make / Enter / root, RemoveDeadScratchTrees
#pragma once

#include <filesystem>
#include <string>
#include <utility>

class ScratchRuntime {
public:
    // tool: the name that prefixes the messages on stderr ("hx-script").
    explicit ScratchRuntime(std::string tool) : tool_(std::move(tool)) {}
    ~ScratchRuntime();
    ScratchRuntime(const ScratchRuntime&) = delete;
    ScratchRuntime& operator=(const ScratchRuntime&) = delete;

    // Removes the trees of dead runs, copies runtimeTree and makes its RELEASE, cs and data
    // folders; false after a message. The data folder is made empty, the tree's recordings
    // left out of the copy: a run puts in the files it works on (and a recording that lies in
    // the tree's own data folder is copied once, not met by its own copy). A temporary folder
    // (TMPDIR) that is no folder is said, and nothing is made.
    bool Make(const std::string& runtimeTree);
    bool Enter();
    const std::filesystem::path& root() const { return root_; }
    // "TOOL: text" on stderr; false.
    bool Fail(const std::string& text) const;

private:
    std::string tool_;
    std::filesystem::path root_;
    std::filesystem::path previous_;
    int ownerLock_ = -1;
};

// The name of the owner file inside each scratch tree.
constexpr const char* kScratchOwnerFile = "scratch.owner";

// Removes every scratch tree in `folder` whose owner file no live run holds: only folders of
// the trees' own names ("hx-TOOL-XXXXXX") that this user owns, with an owner file of this
// user's, removed through the opened folder without following any link (a tree swapped for
// a link meanwhile takes nothing with it). Each removal is said on stderr prefixed by `tool`.
// The number removed.
int RemoveDeadScratchTrees(const std::filesystem::path& folder, const std::string& tool);
