#include "holdrix/base/journal.h"

#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/error_number.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>

namespace {

// Lines from the UI thread and the workers are written one at a time, so that a new
// file's dash line is written once and no line is cut into another.
std::mutex g_journalMutex;

const char kDashLine[] = "-----------------------------------------------------------------\r\n";
static_assert(sizeof kDashLine - 1 == 65 + 2);

std::string JournalPath(const char* name) { return JournalFolder() + name; }

// A journal that cannot be written (a settings folder without write access) is said once a
// run on stderr, not with a box for every line.
bool g_unwritableSaid = false;

void SayUnwritable(const std::string& path) {
    if (g_unwritableSaid) return;
    g_unwritableSaid = true;
    std::fprintf(stderr, "holdrix: the journal %s cannot be written (error %d); its lines are lost\n", path.c_str(),
                 plat::LastError());
}

}  // namespace

std::string JournalFolder() {
    if (!Settings) return {};
    return plat::SplitDirectory(Settings->ProgPath(kPathIni));
}

void RotateJournal() {
    std::string refused;
    {
        std::lock_guard<std::mutex> lock(g_journalMutex);
        std::string current = JournalPath("journal.txt");
        FileHandle file = FileOpen(current.c_str(), "rb");
        if (!file) return;
        FileSeek(file, 0, 2);
        long length = FileTell(file);
        FileClose(file);
        if (length < kJournalRotateBytes) return;
        // The journal becomes "journal.prv" in one step, replacing the earlier one. A move the
        // folder refuses leaves both as they were: the journal goes on growing, and says why.
        std::string previous = JournalPath("journal.prv");
        if (plat::KFileReplace(current, previous)) return;
        const int error = plat::LastError();
        refused = "\"" + current + "\" could not become \"" + previous + "\" (" + std::strerror(error) + ", error " +
                  std::to_string(plat::SystemErrorNumber(error)) + "); it is kept and written on";
    }
    std::fprintf(stderr, "holdrix: the journal %s\n", refused.c_str());
    WriteJournal(("  ->-> journal not turned over: " + refused).c_str());
}

void WriteJournal(const char* text) {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    std::string path = JournalPath("journal.txt");
    // Never through a link another account left in the folder; a new journal is the user's alone.
    bool made = false;
    const int fd = plat::KOpenForAppend(path, &made);
    if (fd < 0) return SayUnwritable(path);  // the line is dropped
    plat::LocalTime t = plat::GetLocalTime();
    char head[64];
    std::snprintf(head, sizeof head, "/%04d.%02d.%02d/ <%02d:%02d.%02d>  ---> ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    const std::string line = (made ? std::string(kDashLine) : std::string()) + head + (text ? text : "") + "\r\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        // A full disk: the line is lost, as an unwritable journal's.
    }
    close(fd);
}

void WriteJournalEntry(const char* text) { WriteJournal(text); }
