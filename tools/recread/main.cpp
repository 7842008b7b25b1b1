// hx-recread cvr4|cvr5 [--record N] DATADIR: reads the recorder's record list and downloads
// record N (from 1; default the first) into a new recording in DATADIR, whose path it
// prints. hx-recread oka DATADIR: the Oka-I recorder's record into a new recording;
// hx-recread brevel-memory DATADIR: the Brevel device's memory image into a dated 'F' file.
// A failure prints why and exits 1; a download that lost damaged frames says how many (their
// time stays in the recording, marked as without signal) and exits 0; a record the
// recorder's memory ends inside is kept as far as it was read and printed, and the tool says
// the minutes read and the minutes the recorder announced, and exits 1. The journal lines go to DATADIR/journal.txt. The recorder is reached through the device layers
// (HOLDRIX_RECORDER_SIM names a simulated one).
// One download at a time writes into a data folder (a second one, or an import, is refused
// while it runs). An unfinished download a killed run left ("x.tr"; "f.tr" for
// brevel-memory) is recovered first, as the program's Read Recorder does: it takes a dated
// name, which is printed, its minutes are said when it was cut short, and nothing is read
// from the recorder in that run; one that holds no whole minute is removed and the read goes on.
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/cvr4_link.h"
#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/folder_claim.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/recorder_download.h"
#include "platform/kernel/file.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-recread cvr4|cvr5 [--record N] DATADIR\n"
                          "       hx-recread oka|brevel-memory DATADIR",
                          "Downloads a recording from a recorder into a data folder."};

int Usage() {
    return UsageError(kUsage);
}

int Fail(const char* what) {
    // A read that failed leaves no partial recording behind (as the program's worker).
    CompressCloseFile();
    if (DownloadRecoveryPath[0] && plat::KFileExists(DownloadRecoveryPath)) plat::KFileDelete(DownloadRecoveryPath);
    const std::string why = LastRecorderLinkMessage();
    std::fprintf(stderr, "hx-recread: %s%s%s\n", what, why.empty() ? "" : ": ", why.c_str());
    return 1;
}

// The download runs beside a progress line on the terminal; 1 when it ended with `done`.
template <typename Body>
int RunWithProgress(Body body) {
    std::atomic<int> result{0};
    bool done = false;
    std::mutex mutex;
    std::condition_variable ended;
    std::thread worker([&] {
        result = body();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    });
    const bool showProgress = isatty(STDERR_FILENO);
    {
        // The line is redrawn every 200 ms; the download's end ends the wait at once.
        std::unique_lock<std::mutex> lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; }))
            if (showProgress) std::fprintf(stderr, "\rdownloading %3d %%", static_cast<int>(TransferPercent.load()));
    }
    worker.join();
    if (showProgress) std::fprintf(stderr, "\r                 \r");
    return result;
}

// The program's base folder of this run: a private temporary one, so that the service
// information the Brevel road reads (no import folder: the image goes into DATADIR) is made
// there and goes with it.
struct TemporaryBase {
    std::string path;
    int error = 0;  // of the folder's making
    TemporaryBase() {
        char name[] = "/tmp/hx-recread-base-XXXXXX";
        if (!mkdtemp(name)) error = errno;
        else {
            path = name;
            std::error_code ec;
            std::filesystem::create_directories(path + "/ih_codes", ec);
        }
    }
    ~TemporaryBase() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

int ReadEzusb(bool oka) {
    ResetDownloadState(oka ? 66 : 67);
    TemporaryBase base;
    if (base.path.empty()) {
        std::fprintf(stderr, "hx-recread: a temporary base folder (/tmp/hx-recread-base-XXXXXX) cannot be made: %s\n",
                     std::strerror(base.error));
        return 1;
    }
    std::snprintf(Settings->CorventaPath, sizeof Settings->CorventaPath, "%s/", base.path.c_str());
    const int r = RunWithProgress([oka] { return static_cast<int>(oka ? ReadOkaRoad() : ReadBrevelMemoryRoad()); });
    if (r == kInterfaceNotOpened) {
        std::fprintf(stderr, "hx-recread: no %s interface is connected\n", oka ? "Oka-I" : "Brevel");
        return 1;
    }
    if (r != 0) return Fail(oka ? "the download from the Oka-I interface failed" : "the download from the Brevel interface failed");
    std::printf("%s\n", DownloadTargetPath);
    return 0;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string kind = argv[1];
    if (kind != "cvr4" && kind != "cvr5" && kind != "oka" && kind != "brevel-memory") return Usage();
    const bool ezusb = kind == "oka" || kind == "brevel-memory";
    long record = 1;
    std::string dataDir;
    for (int i = 2; i < argc; ++i) {
        if (!ezusb && std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            char* end = nullptr;
            record = std::strtol(argv[++i], &end, 10);
            if (*end || record < 1 || record > kDirEntryCount) {
                std::fprintf(stderr, "hx-recread: --record takes 1 to %d\n", kDirEntryCount);
                return 2;
            }
        } else if (dataDir.empty() && argv[i][0] != '-') {
            dataDir = argv[i];
        } else {
            return Usage();
        }
    }
    if (dataDir.empty()) return Usage();
    if (!OutputFolderThere("hx-recread", dataDir)) return 1;
    auto settings = std::make_unique<SETTINGS_TYPE>((dataDir + "/.hx-recread-no.ini").c_str());
    Settings = settings.get();
    std::snprintf(Settings->DataPath, sizeof Settings->DataPath, "%s/", dataDir.c_str());
    // No runtime tree here: the journal (the folder of the ini path) is DATADIR's journal.txt,
    // not the default base folder's, which does not exist on this machine.
    std::snprintf(Settings->progPaths.path[kPathIni], sizeof Settings->progPaths.path[kPathIni], "%s/Corventa.ini",
                  dataDir.c_str());

    FOLDER_CLAIM claim(Settings->DataPath, kDataFolderWriters);
    if (!claim.held) {
        std::fprintf(stderr, "hx-recread: %s\n", claim.refusal.c_str());
        Settings = nullptr;
        return 1;
    }
    std::string told;
    const int recovered = RecoverLeftDownload(kind == "brevel-memory" ? 67 : 64, nullptr, &told);
    if (recovered == 0 && !told.empty()) std::fprintf(stderr, "hx-recread: %s\n", told.c_str());
    if (recovered != 0) {
        if (recovered < 0) {
            std::fprintf(stderr, "hx-recread: %s\n", told.c_str());
            Settings = nullptr;
            return 1;
        }
        std::fprintf(stderr, "hx-recread: %s\n", told.c_str());
        std::printf("%s\n", DownloadTargetPath);
        Settings = nullptr;
        return 0;
    }
    if (ezusb) return ReadEzusb(kind == "oka");
    const bool cvr5 = kind == "cvr5";
    std::uint8_t* entries = nullptr;
    const int count = cvr5 ? ReadCvr5Directory(&entries) : ReadCvr4Directory(&entries);
    if (count < 0) return Fail(cvr5 ? "the CVR-5 recorder's record list cannot be read" : "the CVR-4 recorder's record list cannot be read");
    std::unique_ptr<std::uint8_t[]> owned(entries);
    if (record > count) {
        std::fprintf(stderr, "hx-recread: the recorder holds %d record(s); there is no record %ld\n", count, record);
        return 1;
    }
    const std::uint8_t* entry = entries + (record - 1) * kDirEntrySize;

    const int result = RunWithProgress([&] { return cvr5 ? ReadCvr5Recorder(entry) : ReadCvr4Recorder(entry); });
    if (result != 1)
        return Fail(("the download of record " + std::to_string(record) + " from the " + (cvr5 ? "CVR-5" : "CVR-4") +
                     " recorder failed")
                        .c_str());
    if (LastDownloadLostFrames() > 0) std::fprintf(stderr, "hx-recread: %s\n", LostFramesText(LastDownloadLostFrames()).c_str());
    // A record the recorder's memory ended inside is kept as read, and is no whole download.
    const std::string shortText = LastDownloadShortText();
    if (!shortText.empty()) std::fprintf(stderr, "hx-recread: %s\n", shortText.c_str());
    std::printf("%s\n", DownloadTargetPath);
    Settings = nullptr;
    return shortText.empty() ? 0 : 1;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
