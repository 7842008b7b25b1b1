// A file a tool reads whole as its input (a listing, an answers script, a recording read as
// bytes): a missing file, a folder or a file that can't be read is told by its reason, never
// read as an empty file nor let throw; one larger than any stored file can be is refused by
// its size before a byte of it is read.
//   kLargestInputFile  the most bytes a file the station reads can hold
//   InputFileRefusal   the reason a path is no readable file, or an empty text
//   InputTooLarge      the reason a file is larger than kLargestInputFile, or an empty text
//   InputRefusal       either reason, or an empty text
//   ReadInputFile      the file's bytes, or the reason it has none
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// The station's files are addressed with signed 32-bit positions: no result file, recording,
// program, code list or listing it reads is larger.
constexpr std::uint64_t kLargestInputFile = 2147483647;

// "PATH does not exist", "PATH is a folder, not a file", "PATH is not a file" or
// "PATH can't be read: REASON"; empty for a regular file that opens for reading.
inline std::string InputFileRefusal(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return path + " does not exist";
    if (error) return path + " can't be read: " + error.message();
    if (status.type() == std::filesystem::file_type::directory) return path + " is a folder, not a file";
    if (status.type() != std::filesystem::file_type::regular) return path + " is not a file";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return path + " can't be read: " + std::strerror(errno);
    std::fclose(file);
    return {};
}

// "PATH is N bytes: more than any file of the station holds (2147483647 at most); it was not
// read" for a file larger than kLargestInputFile; empty otherwise.
inline std::string InputTooLarge(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size <= kLargestInputFile) return {};
    return path + " is " + std::to_string(size) + " bytes: more than any file of the station holds (" +
           std::to_string(kLargestInputFile) + " at most); it was not read";
}

// The reason a file is not read at all (InputFileRefusal, then InputTooLarge), or an empty
// text: a reader that goes through a file a line at a time asks it before the first line.
inline std::string InputRefusal(const std::string& path) {
    const std::string refusal = InputFileRefusal(path);
    return refusal.empty() ? InputTooLarge(path) : refusal;
}

// True with the whole file in `bytes`; false with the reason in `why`.
inline bool ReadInputFile(const std::string& path, std::string* bytes, std::string* why) {
    *why = InputRefusal(path);
    if (!why->empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = path + " can't be read: " + std::strerror(errno);
        return false;
    }
    bytes->clear();
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int code = errno;
    std::fclose(file);
    if (failed) *why = path + " can't be read: " + std::strerror(code);
    return !failed;
}
