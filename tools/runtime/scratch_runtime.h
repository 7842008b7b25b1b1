// A scratch copy of the runtime tree for a tool that runs the program headless: made in the
// temporary folder, entered at its RELEASE folder, and removed with everything in it when
// the object goes (the working folder is restored).
//   ScratchRuntime::Make / Enter / root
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

    // Copies runtimeTree and makes its RELEASE, cs and data folders; false after a message.
    bool Make(const std::string& runtimeTree);
    bool Enter();
    const std::filesystem::path& root() const { return root_; }
    // "TOOL: text" on stderr; false.
    bool Fail(const std::string& text) const;

private:
    std::string tool_;
    std::filesystem::path root_;
    std::filesystem::path previous_;
};
