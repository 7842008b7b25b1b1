// The archive database's journal (see db_journal.h).
#include "holdrix/patients/db_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "holdrix/base/message_box.h"
#include "holdrix/patients/db_text.h"
#include "platform/kernel/paths.h"

namespace {

// Appends lines to one journal file per day of the month and shows the database layer's message
// boxes. JournalSetPath builds the base, JournalOpenDay turns it into today's path and Journal
// appends to that path, so they are called in this order. The lock covers the paths and the file
// work but is released before a box opens, so a box waiting for the operator does not hold up
// other threads' lines.
std::mutex g_mutex;          // guards the paths and makes each line one uninterrupted append
std::string g_base;          // working directory + "\..\journal\" + name
std::string g_path;          // today's file
std::atomic<bool> g_openErrorShown{false};

int ProgramMessageBox(const char* text, const char* caption) { return ShowMessageBox(nullptr, text, caption, 0); }
std::atomic<DbMessageBoxFunction> g_box{ProgramMessageBox};

}  // namespace

// A null function brings back the program's own box, so g_box can be called without a check.
void SetDbMessageBox(DbMessageBoxFunction function) { g_box = function ? function : ProgramMessageBox; }
int DbMessageBox(const char* text, const char* caption) { return g_box.load()(text, caption); }

void JournalSetPath(const char* workingDir, const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_base = std::string(workingDir) + "\\..\\journal\\" + name;
    // The cut comes before JournalOpenDay adds its suffix, so even a long directory keeps the day
    // in the file name.
    if (g_base.size() > 255) g_base.resize(255);
}

std::string JournalPath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_path;
}

void JournalOpenDay() {
    DATE_TIME_REC today;
    NowTm(&today);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d.jrn", today.tm_mday);
    // Held until the old file is gone: otherwise a line of another thread could land in it just
    // before the removal.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_path = g_base + suffix;
    std::string native = plat::NativePath(g_path);
    if (std::FILE* file = std::fopen(native.c_str(), "rb")) {
        DATE_TIME_REC written;
        // Both dates are universal time, so they can be compared. A file date that cannot be read
        // counts as another day.
        bool sameDay = FileDateTm(file, &written) && written.tm_year == today.tm_year &&
                       written.tm_mon == today.tm_mon && written.tm_mday == today.tm_mday;
        std::fclose(file);
        // The file is left from the same day of an earlier month: the day starts empty.
        if (!sameDay) std::remove(native.c_str());
    }
}

int Journal(const char* text, const char* detail, int show) {
    DATE_TIME_REC now;
    NowTm(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d %02d:%02d:%02d", now.tm_mon + 1, now.tm_mday, now.tm_hour,
                  now.tm_min, now.tm_sec);
    std::string line = std::string(stamp) + " " + (text ? text : "") + " --- " + (detail ? detail : "") + " \n";

    std::string path;
    bool written = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        path = g_path;
        if (!path.empty()) {
            int fd = ::open(plat::NativePath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                std::size_t done = 0;
                while (done < line.size()) {
                    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
                    if (n <= 0) break;
                    done += static_cast<std::size_t>(n);
                }
                ::close(fd);
                written = true;
            }
        }
    }
    // An empty path, as before the first JournalOpenDay, is treated like a file that does not
    // open.
    if (!written) {
        // Reported once: a journal that cannot be written must not bury the operator in boxes.
        if (!g_openErrorShown.exchange(true)) {
            std::string message = "*** " + path + " open error! ***";
            int answer = DbMessageBox(message.c_str(), "db_if / Journal");
            if (!show) return answer;
        }
        if (!show) return 0;
    }
    if (show) {
        std::string message = std::string(text ? text : "") + " --- " + (detail ? detail : "") + " ";
        return DbMessageBox(message.c_str(), "db_if / Journal");
    }
    return show;
}
