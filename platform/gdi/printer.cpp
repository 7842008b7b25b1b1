// The printer DC: every job is a PDF file in the print output folder.
//   SetPrintOutputFolder / GetPrintOutputFolder / SetPrinterResolution / CreateDC
//   StartDoc / StartPage / EndPage / EndDoc / AbortDoc / LastPrintedFile / ReleasePrintJob
// A job writes its PDF under a temporary name of its own in the folder,
// ".print-job-<process>-<n>.pdf.tmp", created exclusively and locked while the job runs (a
// lock the system drops when the process dies), and renamed to its final name before the
// lock goes. A temporary of that kind whose lock can be taken belongs to no running job: a run
// killed while printing left it, and the next job's start in the folder removes it.
#include <cairo-pdf.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/printer.h"

namespace plat {
namespace gdi {

// The PDF goes through our own stream, so that every failed write (a full disk) is seen,
// the last buffered ones at the close too: a job whose file is short is never kept.
struct PrintJob {
    std::string finalPath;
    std::string tempPath;
    std::FILE* out = nullptr;
    bool writeFailed = false;
    cairo_surface_t* pdf = nullptr;
    bool inPage = false;
};

void ReleasePrintJob(PrintJob* job) {
    if (job->pdf != nullptr) cairo_surface_destroy(job->pdf);
    if (job->out != nullptr) {
        // Removed while the lock is held: no other job's start takes it for a dead run's.
        std::error_code ec;
        std::filesystem::remove(job->tempPath, ec);
        std::fclose(job->out);
    }
    delete job;
}

cairo_status_t WriteJob(void* closure, const unsigned char* data, unsigned int length) {
    auto* job = static_cast<PrintJob*>(closure);
    if (job->writeFailed || std::fwrite(data, 1, length, job->out) != length) {
        job->writeFailed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace gdi

namespace {

constexpr double kPaperWidthMm = 210.0;
constexpr double kPaperHeightMm = 297.0;

struct PrinterSettings {
    std::string folder;
    int dpi = 600;
    std::string lastFile;
};

std::mutex& SettingsMutex() {
    static std::mutex m;
    return m;
}
PrinterSettings& Settings() {
    static PrinterSettings s;
    return s;
}

std::string SafeFileName(const char* name) {
    std::string out;
    for (const char* p = name; p != nullptr && *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool bad = c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                         c == '<' || c == '>' || c == '|';
        out.push_back(bad ? '_' : static_cast<char>(c));
    }
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    return out.empty() ? std::string("print job") : out;
}

constexpr char kTempPrefix[] = ".print-job";
constexpr char kTempSuffix[] = ".pdf.tmp";

// Removes the temporaries in the folder that no running job holds: each is locked for the
// test, and removed only while this lock is held and the name still leads to the same file.
void RemoveDeadJobTemporaries(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kTempPrefix, 0) != 0 || name.size() < sizeof kTempSuffix ||
            name.compare(name.size() - (sizeof kTempSuffix - 1), std::string::npos, kTempSuffix) != 0)
            continue;
        const std::string path = it->path().string();
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino && S_ISREG(named.st_mode))
            unlink(path.c_str());
        close(fd);
    }
}

// A temporary of this job's own, created and locked; null when the folder takes none.
std::FILE* CreateJobTemporary(const std::string& folder, std::string* path) {
    static std::atomic<unsigned> jobs{0};
    for (int tries = 0; tries < 1000; ++tries) {
        *path = (std::filesystem::path(folder) / (std::string(kTempPrefix) + "-" + std::to_string(getpid()) + "-" +
                                                  std::to_string(++jobs) + kTempSuffix))
                    .string();
        const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        // Locked, and still there: another job's start may have taken it for a dead run's
        // between the two calls (then it is gone, and another name is taken).
        struct stat st {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) {
            if (std::FILE* out = fdopen(fd, "wb")) return out;
            unlink(path->c_str());
        }
        close(fd);
    }
    return nullptr;
}

// "<name>.pdf", or "<name> (2).pdf" and on when that exists already.
std::string FreePath(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    std::string path = (fs::path(folder) / (name + ".pdf")).string();
    for (int n = 2; fs::exists(path); ++n) {
        path = (fs::path(folder) / (name + " (" + std::to_string(n) + ").pdf")).string();
    }
    return path;
}

}  // namespace

void SetPrintOutputFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(SettingsMutex());
    Settings().folder = folder;
}

std::string GetPrintOutputFolder() {
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return Settings().folder;
}

void SetPrinterResolution(int dotsPerInch) {
    if (dotsPerInch < 72 || dotsPerInch > 2400) return;
    std::lock_guard<std::mutex> lock(SettingsMutex());
    Settings().dpi = dotsPerInch;
}

std::string LastPrintedFile() {
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return Settings().lastFile;
}

HDC CreateDC(const char*, const char* device, const char*, const void*) {
    if (device == nullptr || device[0] == '\0') return nullptr;
    int dpi;
    {
        std::lock_guard<std::mutex> lock(SettingsMutex());
        if (Settings().folder.empty()) return nullptr;
        dpi = Settings().dpi;
    }
    gdi::DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.dpiX = caps.dpiY = dpi;
    caps.widthMm = static_cast<int>(kPaperWidthMm);
    caps.heightMm = static_cast<int>(kPaperHeightMm);
    caps.widthPx = static_cast<int>(std::lround(kPaperWidthMm / 25.4 * dpi));
    caps.heightPx = static_cast<int>(std::lround(kPaperHeightMm / 25.4 * dpi));
    HDC dc = gdi::NewDc(gdi::DcKind::kPrinter, caps);
    dc->vectorScale = 72.0 / dpi;
    return dc;
}

int StartDoc(HDC dc, const DOCINFO* info) {
    if (dc == nullptr || dc->kind != gdi::DcKind::kPrinter || dc->job != nullptr) return 0;
    const std::string folder = GetPrintOutputFolder();
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return 0;
    auto* job = new gdi::PrintJob;
    job->finalPath = FreePath(folder, SafeFileName(info != nullptr ? info->lpszDocName : nullptr));
    RemoveDeadJobTemporaries(folder);
    job->out = CreateJobTemporary(folder, &job->tempPath);
    if (job->out == nullptr) {
        delete job;
        return 0;
    }
    job->pdf = cairo_pdf_surface_create_for_stream(gdi::WriteJob, job, kPaperWidthMm / 25.4 * 72,
                                                   kPaperHeightMm / 25.4 * 72);
    if (cairo_surface_status(job->pdf) != CAIRO_STATUS_SUCCESS) {
        gdi::ReleasePrintJob(job);
        return 0;
    }
    dc->job = job;
    return 1;
}

int StartPage(HDC dc) {
    if (dc == nullptr || dc->job == nullptr || dc->job->inPage) return 0;
    dc->job->inPage = true;
    dc->crSurface = dc->job->pdf;
    return 1;
}

int EndPage(HDC dc) {
    if (dc == nullptr || dc->job == nullptr || !dc->job->inPage) return 0;
    cairo_t* cr = gdi::BeginCairo(dc);
    if (cr != nullptr) cairo_show_page(cr);
    dc->job->inPage = false;
    dc->crSurface = nullptr;
    return 1;
}

int EndDoc(HDC dc) {
    if (dc == nullptr || dc->job == nullptr) return 0;
    if (dc->job->inPage) EndPage(dc);
    if (dc->cr != nullptr) {
        cairo_destroy(dc->cr);
        dc->cr = nullptr;
    }
    gdi::PrintJob* job = dc->job;
    dc->job = nullptr;
    cairo_surface_finish(job->pdf);
    bool ok = cairo_surface_status(job->pdf) == CAIRO_STATUS_SUCCESS && !job->writeFailed;
    cairo_surface_destroy(job->pdf);
    job->pdf = nullptr;
    ok = std::fflush(job->out) == 0 && ok;
    // Renamed while the temporary's lock is held (closing drops it); a close that still
    // fails takes the PDF away again.
    std::error_code ec;
    if (ok) std::filesystem::rename(job->tempPath, job->finalPath, ec);
    const bool renamed = ok && !ec;
    if (!renamed) std::filesystem::remove(job->tempPath, ec);
    const bool closed = std::fclose(job->out) == 0;
    job->out = nullptr;
    if (renamed && !closed) std::filesystem::remove(job->finalPath, ec);
    if (!renamed || !closed) {
        delete job;
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(SettingsMutex());
        Settings().lastFile = job->finalPath;
    }
    delete job;
    return 1;
}

int AbortDoc(HDC dc) {
    if (dc == nullptr || dc->job == nullptr) return 0;
    dc->pending = 0;
    if (dc->cr != nullptr) {
        cairo_destroy(dc->cr);
        dc->cr = nullptr;
    }
    dc->crSurface = nullptr;
    gdi::ReleasePrintJob(dc->job);
    dc->job = nullptr;
    return 1;
}

}  // namespace plat
