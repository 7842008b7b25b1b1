// What the result-file fuzz targets share: a scratch folder with the settings and a fixed
// clock, one small valid recording written by the synthetic generator, and the two ways an
// input becomes the bytes of a file.
//   kFuzzRecordingMinutes ... kFuzzResultFileCap   the recording and the file size bound
//   ExpandSparseFile        zero runs and literal pieces to file bytes
//   FUZZ_SCRATCH / FuzzScratch   the folder, the recording's path and its bytes
//   WriteFuzzFile / ReadFuzzFile / FuzzFileIs
//
// Buffers of file size are kept from run to run: a fresh megabyte each run costs the
// sanitized fuzzer more than the readers themselves.
//
// The sparse form: a u24 count of zero bytes, then a u16 length and that many literal
// bytes, repeated; a short tail is taken literally. The class table alone needs 495,616
// bytes inside the file, so a result file that reaches its tables is mostly zero runs,
// and the seeds of a real analysis stay a few tens of KB in this form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"
#include "tools/synthrec/synthetic_recording.h"

constexpr int kFuzzRecordingMinutes = 1;
constexpr std::size_t kFuzzResultFileCap = 3u << 20;

// Into out, whose room is kept.
inline void ExpandSparseFile(const std::uint8_t* data, std::size_t size, std::string* into) {
    std::string& out = *into;
    out.clear();
    std::size_t at = 0;
    while (at < size) {
        if (size - at < 3) {
            out.append(reinterpret_cast<const char*>(data + at), size - at);
            break;
        }
        std::size_t zeros = data[at] | (data[at + 1] << 8) | (static_cast<std::size_t>(data[at + 2]) << 16);
        at += 3;
        if (zeros > kFuzzResultFileCap - out.size()) zeros = kFuzzResultFileCap - out.size();
        out.append(zeros, '\0');
        if (size - at < 2) {
            out.append(reinterpret_cast<const char*>(data + at), size - at);
            break;
        }
        std::size_t length = data[at] | (data[at + 1] << 8);
        at += 2;
        if (length > size - at) length = size - at;
        out.append(reinterpret_cast<const char*>(data + at), length);
        at += length;
        if (out.size() >= kFuzzResultFileCap) break;
    }
    if (out.size() > kFuzzResultFileCap) out.resize(kFuzzResultFileCap);
}

// The input's file bytes: bit 0 of the first byte set, the sparse form of the rest;
// clear, the rest as it stands.
inline void InputFileBytes(const std::uint8_t* data, std::size_t size, std::string* into) {
    if (data[0] & 1)
        ExpandSparseFile(data + 1, size - 1, into);
    else
        into->assign(reinterpret_cast<const char*>(data + 1), size - 1);
}

inline void WriteFuzzFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
}

inline std::string ReadFuzzFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The file holds exactly bytes.
inline bool FuzzFileIs(const std::string& path, const std::string& bytes) {
    static char* piece = new char[1 << 16];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::size_t at = 0;
    bool same = true;
    for (;;) {
        const std::size_t n = std::fread(piece, 1, 1 << 16, f);
        if (n == 0) break;
        if (at + n > bytes.size() || std::memcmp(piece, bytes.data() + at, n) != 0) {
            same = false;
            break;
        }
        at += n;
    }
    std::fclose(f);
    return same && at == bytes.size();
}

struct FUZZ_SCRATCH {
    std::string folder;          // ends with '/'
    std::string recording;       // FOLDER/FUZZ.X00
    std::string recordingBytes;  // as the writer left it
    std::unique_ptr<SETTINGS_TYPE> settings;
};

// Made once per process and removed at its normal exit (a crash leaves it for a look): a
// folder under /dev/shm (or /tmp), the settings record pointed at it, the test clock, the message boxes kept quiet, and a paced three-lead recording of one
// minute with a ventricular beat every seventh (the options the seeds are analysed with).
inline FUZZ_SCRATCH& FuzzScratch() {
    static FUZZ_SCRATCH* s = [] {
        auto* made = new FUZZ_SCRATCH();
        char shm[] = "/dev/shm/hx-yfuzz-XXXXXX";
        char tmp[] = "/tmp/hx-yfuzz-XXXXXX";
        const char* folder = mkdtemp(shm);
        if (!folder) folder = mkdtemp(tmp);
        if (!folder) std::abort();
        made->folder = std::string(folder) + "/";
        static std::string removeAtExit = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        made->settings = std::make_unique<SETTINGS_TYPE>((made->folder + "absent.ini").c_str());
        std::snprintf(made->settings->DataPath, sizeof made->settings->DataPath, "%s", made->folder.c_str());
        Settings = made->settings.get();
        plat::SetMessageBoxEcho(false);
        plat::LocalTime t;
        t.year = 2026;
        t.month = 3;
        t.day = 14;
        plat::SetTestClock(t);
        SYNTHETIC_OPTIONS o;
        o.minutes = kFuzzRecordingMinutes;
        o.leads = 3;
        o.ventricularEvery = 7;
        o.paced = true;
        std::vector<SYNTHETIC_BEAT> beats;
        std::string error;
        if (!WriteSyntheticRecording(o, made->folder, "FUZZ", &beats, &error)) {
            std::fprintf(stderr, "fuzz: cannot write the recording: %s\n", error.c_str());
            std::abort();
        }
        made->recording = made->folder + "FUZZ.X00";
        made->recordingBytes = ReadFuzzFile(made->recording);
        if (made->recordingBytes.empty()) std::abort();
        return made;
    }();
    return *s;
}
