// Feeds arbitrary bytes to the compressed-form readers and the reader-file conversion the
// way the program meets them: as the signal blocks of a 'Z' recording (index build, minute
// reads with marks, spike collection, window reads) or as a "*.sd91" file (conversion, then
// the same reads of what it wrote). The first input byte chooses the road.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/sd91_convert.h"
#include "holdrix/recordings/z_block.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"

namespace {

std::string g_folder;
std::unique_ptr<SETTINGS_TYPE> g_settings;
std::string g_recordingPrefix;

void SetUpOnce() {
    char pattern[] = "/tmp/hx-zfuzz-XXXXXX";
    g_folder = std::string(mkdtemp(pattern)) + "/";
    g_settings = std::make_unique<SETTINGS_TYPE>((g_folder + "absent.ini").c_str());
    std::snprintf(g_settings->DataPath, sizeof g_settings->DataPath, "%s", g_folder.c_str());
    Settings = g_settings.get();
    plat::SetMessageBoxEcho(false);
    // The writer's close waits 600 ms: under the test clock the wait only moves the clock.
    plat::LocalTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 14;
    plat::SetTestClock(t);

    std::vector<std::uint8_t> prefix(kFirstSignalBlockOffset, 0);
    prefix[0] = 'Q';
    PutU32(prefix.data() + 14, kFirstSignalBlockOffset);
    NewInfoHeader(prefix.data() + kInfoBlockOffset);
    prefix[kInfoBlockOffset + 15] = 'Z';
    PutU16(prefix.data() + kInfoBlockOffset + 16, 1);
    PutU16(prefix.data() + kInfoBlockOffset + 18, 0x10);
    g_recordingPrefix.assign(reinterpret_cast<char*>(prefix.data()), prefix.size());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    plat::KFile* f = plat::KFileOpen(path, plat::Access::ReadWrite, plat::Creation::CreateAlways);
    if (!f) std::abort();
    plat::KFileWrite(f, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    plat::KFileClose(f);
}

// Every reader over a recording that claims the 'Z' form.
void ReadEverything(const std::string& path) {
    // Allocated once: the fuzzer counts allocations that outlive a run as leaks.
    static auto* index = new BLOCK_INDEX();
    static auto* set = new Z_CHANNEL_SET();
    std::uint8_t header[kOldRecordHeaderSize];
    std::uint32_t pacemakerTotal = 0;
    BuildBlockIndex(index, header, path.c_str(), &pacemakerTotal);
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (h) {
        InitChannelDecoder(set);
        std::uint32_t ring = 8000;
        std::uint32_t event = 0;
        for (int row = 0; row <= index->rowCount; ++row)
            ReadZSignalBlockWithPacer(set, index, row, h, &ring, &event);
        GetSignalLength(h);
        FileClose(h);
    }
    int count = 0;
    std::uint32_t positions[64];
    CollectPaceSpikes(index, path.c_str(), 0, 8u * 7500u * 3u, 64, &count, positions);
    FreeBlockIndex();
    std::vector<std::uint16_t> window(7600);
    ReadEcgSamples(path.c_str(), 2, window.data(), 7450, 7450 + 7600);
    FreeBlockIndex();
    plat::TakeShownMessageBoxes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_folder.empty()) SetUpOnce();
    if (size < 1) return 0;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        const std::string recording = g_folder + "fuzz.x00";
        WriteFile(recording, g_recordingPrefix + body);
        ReadEverything(recording);
        return 0;
    }
    // A reader file: a fixed table, then the input as head and blocks.
    const std::string source = g_folder + "fuzz.sd91";
    WriteFile(source, std::string(kIhTabSize, '\0') + body);
    if (ConvertSd91File(source.c_str()) == 1) {
        const std::string written = DownloadTargetPath;
        ReadEverything(written);
        std::filesystem::remove(written);
    }
    plat::TakeShownMessageBoxes();
    return 0;
}
