// A file a tool reads whole as its input (a listing, an answers script, a recording read as
// bytes): a missing file, a folder or a file that can't be read is told by its reason, never
// read as an empty file nor let throw.
//   InputFileRefusal   the reason a path is no readable file, or an empty text
//   ReadInputFile      the file's bytes, or the reason it has none
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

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

// True with the whole file in `bytes`; false with the reason in `why`.
inline bool ReadInputFile(const std::string& path, std::string* bytes, std::string* why) {
    *why = InputFileRefusal(path);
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
