// hx-zelserver: a simulated driver server for one recorder drive, for tests and trials.
//   ToolMain     options, the channel's objects, the command loop
//
// hx-zelserver --drive E --device DIR [--view DIR] [--log FILE] [--ready FILE]
//              [--session NAME] [--max-file-bytes N] [--silent] [--device-answer N]
//              [--control-status N] [--sync-answer ok|fail|none]
// Serves the files of DIR as the recorder's flat file system through the channel objects of
// drive E. It also takes the request message: it claims drive E when asked to identify it,
// and answers a sync of drive E with the success event (--sync-answer fail: the failed
// event, none: no answer); requests for other drives are left to their own servers.
// --device-answer forces the u16 answer of commands 8 and 11, --control-status the status
// byte of commands 8, 10 and 11. --view names the folder that stands for the drive on this machine (the drive map's
// folder): it is kept holding a file of each recorder file's size. Every command goes to the
// log, one line each, before it is answered. SIGUSR1 makes the server stop answering (it
// still takes and logs commands), SIGUSR2 makes it answer again; SIGTERM or SIGINT end it,
// removing the channel's objects. --ready names a file written once the objects exist.
#include "tools/zelserver/recorder_folder.h"
#include "zeliolib/broadcast.h"
#include "zeliolib/library_setup.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/tool_options.h"

namespace {

volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_silent_request = -1;  // -1 no change, 0 answer, 1 stop answering

void OnSignal(int number) {
    if (number == SIGUSR1) g_silent_request = 1;
    else if (number == SIGUSR2) g_silent_request = 0;
    else g_stop = 1;
}

void InstallSignals() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2}) sigaction(number, &action, nullptr);
}

const ToolUsage kUsage = {"usage: hx-zelserver --drive E --device DIR [--view DIR] [--log FILE] [--ready FILE]\n"
                          "                    [--session NAME] [--max-file-bytes N] [--silent] [--device-answer N]\n"
                          "                    [--control-status N] [--sync-answer ok|fail|none]",
                          "Serves a folder as a recorder drive: a simulated driver server for tests and trials."};

int Usage(const std::string& message) {
    std::fprintf(stderr, "hx-zelserver: %s\n", message.c_str());
    return UsageError(kUsage);
}

// False when the line could not be written.
bool Log(FILE* log, const std::string& line) {
    if (!log) return true;
    return std::fprintf(log, "%s\n", line.c_str()) >= 0 && std::fflush(log) == 0;
}

// Whether the folder of a role (device, view) is a folder this user can list and enter;
// says why not on stderr.
bool FolderReadable(const char* role, const std::string& folder) {
    std::error_code error;
    const char* why = nullptr;
    if (!std::filesystem::is_directory(folder, error))
        why = std::filesystem::exists(folder, error) ? "is not a folder" : "does not exist";
    DIR* listing = why ? nullptr : opendir(folder.c_str());
    if (!why && (!listing || access(folder.c_str(), R_OK | X_OK) != 0)) {
        const int cause = errno;
        std::fprintf(stderr, "hx-zelserver: the %s folder %s can't be read: %s\n", role, folder.c_str(),
                     std::strerror(cause));
        if (listing) closedir(listing);
        return false;
    }
    if (listing) closedir(listing);
    if (why) std::fprintf(stderr, "hx-zelserver: the %s folder %s %s\n", role, folder.c_str(), why);
    return why == nullptr;
}

bool ParseNumber(const char* text, unsigned long limit, unsigned long* value) {
    char* end = nullptr;
    *value = std::strtoul(text, &end, 0);
    return end && end != text && *end == '\0' && *value <= limit;
}

// One request message: logs it and, for this server's drive, sets an answer event.
void AnswerRequest(const ZEL_BROADCAST_MESSAGE& message, char letter, bool silent, const std::string& sync_answer,
                   ZEL_NAMED_EVENT* success, ZEL_NAMED_EVENT* failed, FILE* log) {
    if (message.message != ZelRequestMessage()) return;
    char asked = static_cast<char>(std::toupper(static_cast<int>(message.lparam & 0xFF)));
    const char* word = message.wparam == 1 ? "sync" : message.wparam == 2 ? "identify" : "request";
    std::string line = std::string("request ") + word + " drive=" + std::string(1, asked);
    if (asked != letter) return;  // another server's drive
    if (silent) {
        Log(log, line + " no-answer");
        return;
    }
    std::string answer = message.wparam == 1 ? sync_answer : "ok";
    Log(log, line + " answer=" + answer);
    if (answer == "ok") ZelNamedEventSet(success);
    else if (answer == "fail") ZelNamedEventSet(failed);
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    SIM_RECORDER recorder;
    char letter = 0;
    std::string log_path, ready_path;
    bool silent = false;
    std::string sync_answer = "ok";
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool has_value = i + 1 < argc;
        if (option == "--silent") {
            silent = true;
        } else if (!has_value) {
            return Usage("missing value of " + option);
        } else if (option == "--drive") {
            std::string drive = argv[++i];
            // One letter: "EE" would serve drive E to a caller who meant another.
            if (drive.size() != 1 || !std::isalpha(static_cast<unsigned char>(drive[0])))
                return Usage("--drive wants one drive letter, A to Z, not \"" + drive + "\"");
            letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
        } else if (option == "--device") {
            recorder.device_folder = argv[++i];
        } else if (option == "--view") {
            recorder.view_folder = argv[++i];
        } else if (option == "--log") {
            log_path = argv[++i];
        } else if (option == "--ready") {
            ready_path = argv[++i];
        } else if (option == "--session") {
            // The session leads every object name: an empty one would serve outside every
            // session, and a "/" would be read as another session's "_".
            const std::string session = argv[++i];
            if (session.empty() || session.find('/') != std::string::npos)
                return Usage("--session wants a name without \"/\", not \"" + session + "\"");
            setenv("ZELIOLIB_SESSION", session.c_str(), 1);
        } else if (option == "--max-file-bytes") {
            // Digits only: strtoull would take "-1" as the largest number.
            const std::string given = argv[++i];
            char* end = nullptr;
            errno = 0;
            recorder.max_file_bytes = std::strtoull(given.c_str(), &end, 10);
            if (given.empty() || given.find_first_not_of("0123456789") != std::string::npos || errno == ERANGE)
                return Usage("--max-file-bytes wants a number of bytes, not \"" + given + "\"");
        } else if (option == "--device-answer") {
            unsigned long value = 0;
            if (!ParseNumber(argv[++i], 0xFFFF, &value)) return Usage("--device-answer wants 0..65535");
            recorder.forced_answer = static_cast<int>(value);
        } else if (option == "--control-status") {
            unsigned long value = 0;
            if (!ParseNumber(argv[++i], 0xFF, &value)) return Usage("--control-status wants 0..255");
            recorder.control_status = static_cast<uint8_t>(value);
        } else if (option == "--sync-answer") {
            sync_answer = argv[++i];
            if (sync_answer != "ok" && sync_answer != "fail" && sync_answer != "none")
                return Usage("--sync-answer wants ok, fail or none");
        } else {
            return Usage("unknown option " + option);
        }
    }
    if (!letter || recorder.device_folder.empty()) return Usage("--drive and --device are needed");
    // A ready file that can't be made would leave its waiter waiting on a server that serves.
    if (!ready_path.empty()) {
        std::error_code readyError;
        const std::filesystem::path folder = std::filesystem::path(ready_path).parent_path();
        if (!std::filesystem::is_directory(folder.empty() ? "." : folder, readyError))
            return Usage("--ready " + ready_path + ": the folder " + (folder.empty() ? "." : folder.string()) +
                         " does not exist");
        if (std::filesystem::is_directory(ready_path, readyError))
            return Usage("--ready " + ready_path + " is a folder, not a file");
    }
    // The recorder's files are the device folder's: a path that is no folder would serve an
    // empty recorder until the server is stopped.
    // So is a view folder that is not there: the drive's files would be kept nowhere.
    if (!FolderReadable("device", recorder.device_folder)) return 1;
    if (!recorder.view_folder.empty() && !FolderReadable("view", recorder.view_folder)) return 1;

    FILE* log = nullptr;
    if (!log_path.empty() && !(log = std::fopen(log_path.c_str(), "a"))) {
        std::perror(log_path.c_str());
        return 1;
    }
    InstallSignals();
    SimSyncWholeView(recorder);
    ZEL_SERVER_OBJECTS server;
    if (!ZelServerCreate(letter, &server)) {
        std::fprintf(stderr, "hx-zelserver: can't create the channel objects of drive %c: %s\n", letter,
                     errno == EPERM ? "a name of this user's is another user's, who made it first"
                                    : std::strerror(errno));
        return 1;
    }
    ZEL_BROADCAST_LISTENER listener;
    ZEL_NAMED_EVENT success, failed;
    if (!ZelBroadcastListen(&listener) || !ZelAnswerEventsCreate(&listener, &success, &failed)) {
        std::fprintf(stderr, "hx-zelserver: can't take the request message or make the answer events\n");
        ZelBroadcastClose(&listener);
        ZelServerDestroy(&server);
        return 1;
    }
    // A log that takes no line (a full disk) would serve commands it never wrote down.
    if (!Log(log, std::string("serving drive ") + letter + (silent ? " silent" : ""))) {
        std::fprintf(stderr, "hx-zelserver: can't write the log %s: %s\n", log_path.c_str(), std::strerror(errno));
        ZelAnswerEventsRemove(&listener, &success, &failed);
        ZelBroadcastClose(&listener);
        ZelServerDestroy(&server);
        std::fclose(log);
        return 1;
    }
    if (!ready_path.empty()) {
        FILE* ready = std::fopen(ready_path.c_str(), "w");
        if (!ready || std::fclose(ready) != 0) {
            std::fprintf(stderr, "hx-zelserver: can't write the ready file %s: %s\n", ready_path.c_str(),
                         std::strerror(errno));
            ZelAnswerEventsRemove(&listener, &success, &failed);
            ZelBroadcastClose(&listener);
            ZelServerDestroy(&server);
            return 1;
        }
    }

    while (!g_stop) {
        ZEL_BROADCAST_MESSAGE message;
        while (ZelBroadcastReceive(&listener, 0, &message))
            AnswerRequest(message, letter, silent, sync_answer, &success, &failed, log);
        ZEL_SERVER_REQUEST request;
        bool got = ZelServerWaitRequest(&server, 20, &request);
        if (g_silent_request != -1) {
            bool want = g_silent_request == 1;
            g_silent_request = -1;
            if (want != silent) Log(log, want ? "state silent" : "state answering");
            silent = want;
        }
        if (!got) continue;
        std::string line = SimDescribeCommand(request);
        if (silent) {
            Log(log, line + " no-answer");
            continue;
        }
        SIM_ANSWER answer = SimExecuteCommand(&recorder, request);
        line += " status=" + std::to_string(answer.status);
        if (!answer.note.empty()) line += " " + answer.note;
        Log(log, line);
        ZelServerAnswer(&server, answer.result, answer.status, answer.data.data(),
                        static_cast<uint32_t>(answer.data.size()));
    }
    ZelAnswerEventsRemove(&listener, &success, &failed);
    ZelBroadcastClose(&listener);
    ZelServerDestroy(&server);
    Log(log, "stopped");
    if (log) std::fclose(log);
    return 0;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, ToolMain); }
