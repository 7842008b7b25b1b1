// The export of the admissions to the sibling monitor.
//   ExportFailure         the message under "ERROR" and its journal line
//   TestAdmissionPath     the path test of "adm\vtx4path.tst" under the Ventrix path
//   AgeInDays             calendar days from an exported file's head to today
//   ExportedFiles         the export folder's "??????????.S??" files, in listing order
//   ExportAdmissionsToVentrix
//
// The export works on buffers of its own: the admission dialog's table and path stay as they
// were. The index is built whole in memory and written through a temporary file renamed over
// it, so its count always equals its entries (0 when no export is left) and a failure leaves
// the earlier index as it was.
#include "holdrix/patients/ventrix_export.h"

#include <cstring>
#include <string>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/admission_dialog.h"
#include "holdrix/patients/admission_files.h"
#include "holdrix/patients/admission_roads.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/service_info.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"

namespace {

constexpr std::uint32_t kPathTestValue = 123456;
constexpr long kKeptDays = 3;
constexpr std::size_t kIdentityOffset = 4;
constexpr std::size_t kIdentitySize = 177;
constexpr std::size_t kTailOffset = 5904;
constexpr std::size_t kTailSize = 14;

int ExportFailure(const char* text, const char* journal = nullptr) {
    ShowMessageBox(MainWindow, text, "ERROR", 0);
    WriteJournal(journal ? journal : text);
    return -1;
}

int TestAdmissionPath(const std::string& ventrix) {
    const std::string path = ventrix + "adm\\vtx4path.tst";
    FileHandle h = FileOpen(path.c_str(), "w+b");
    if (!h) {
        ExportFailure("VTX4 admission path can't find(1)!");
        return 0;
    }
    std::uint8_t value[4];
    PutU32(value, kPathTestValue);
    bool ok = true;
    if (FileWrite(value, 4, 1, h) != 1) {
        ExportFailure("VTX4 admission path can't find(2)!");
        ok = false;
    } else if (FileSeek(h, 0, 0) != 0 || FileRead(value, 4, 1, h) != 1 || GetU32(value) != kPathTestValue) {
        ExportFailure("VTX4 admission path can't find(3)!");
        ok = false;
    }
    FileClose(h);
    FileDelete(path.c_str());
    return ok ? 1 : 0;
}

long AgeInDays(const plat::LocalTime& now, const std::uint8_t* head) {
    const long today = CalendarDayNumber(now.year - 1900, DayOfYear(now.year, now.month, now.day));
    return today - CalendarDayNumber(static_cast<long>(GetU32(head)), static_cast<long>(GetU32(head + 4)));
}

std::vector<std::string> ExportedFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const plat::FoundFile& f : plat::FindFiles(folder + "??????????.S??"))
        if (!f.isDirectory) files.push_back(folder + f.name);
    return files;
}

// Reads `size` bytes from the start of a file; false when it does not open or is short.
bool ReadStart(const std::string& path, std::uint8_t* bytes, std::size_t size, bool* opened) {
    FileHandle h = FileOpen(path.c_str(), "rb");
    *opened = h != 0;
    if (!h) return false;
    const bool read = FileRead(bytes, size, 1, h) == 1;
    FileClose(h);
    return read;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int ExportAdmissionsToVentrix() {
    const plat::LocalTime now = plat::GetLocalTime();
    SERVICE_INFO_TYPE info{};
    if (ReadServiceInfoRecord(&info) != 1) return 0;
    if (info.ventrixFlag == 0 || info.ventrixPath[0] == 0) {
        ShowMessageBox(MainWindow, "Ventrix path is empty!", "ERROR", 0);
        return 0;
    }
    std::string ventrix = info.ventrixPath;
    if (ventrix.back() != '\\' && ventrix.back() != '/') ventrix += '\\';
    if (!TestAdmissionPath(ventrix)) return 0;
    if (!Admission.table || AdmissionFilePath.empty()) return ExportFailure("VTX4 admission can't write(1)!");

    // The exported copy: today's head and the admission's table.
    const std::string base = Settings ? Settings->CorventaPath : "";
    const std::string folder = base + "adm\\adm-vtx4\\";
    plat::KMakeDirectory(plat::NativePath(base + "adm\\adm-vtx4"));
    std::vector<std::uint8_t> copy(kAdmissionFileSize);
    PutU32(copy.data(), static_cast<std::uint32_t>(now.year - 1900));
    PutU32(copy.data() + 4, static_cast<std::uint32_t>(DayOfYear(now.year, now.month, now.day)));
    PutU32(copy.data() + 8, kNeverUsed);
    PutU32(copy.data() + 12, kNeverUsed);
    EncodeIhTab(*Admission.table, copy.data() + kAdmissionHeadSize);
    const std::string exported = folder + FileNameOf(AdmissionFilePath);
    if (FileReplaceWhole(exported.c_str(), copy.data(), copy.size()) != 1) {
        ExportFailure("VTX4 admission can't write(1)!");
        ShowMessageBox(MainWindow, ("path:" + ventrix + "adm\\vtx4path.tst").c_str(), "ERROR", 0);
        return -1;
    }

    // Exports older than three days go.
    int index = 0;
    for (const std::string& path : ExportedFiles(folder)) {
        std::uint8_t head[kAdmissionHeadSize];
        bool opened = false;
        if (!ReadStart(path, head, sizeof head, &opened))
            return ExportFailure(opened ? (index == 0 ? "VTX4 admiss-del file RD error (0)!" : "VTX4 admiss-del file RD error (1)!")
                                        : (index == 0 ? "VTX4 admiss-del file OPEN error (0)!"
                                                      : "VTX4 admiss-del file OPEN error (1)!"));
        ++index;
        if (AgeInDays(now, head) > kKeptDays) FileDelete(path.c_str());
    }

    // The index of what is left, built whole before it replaces the earlier one.
    std::vector<std::uint8_t> entries(4, 0);
    std::vector<std::uint8_t> file(kAdmissionFileSize);
    std::uint32_t count = 0;
    for (const std::string& path : ExportedFiles(folder)) {
        bool opened = false;
        const bool first = count == 0;
        if (!ReadStart(path, file.data(), file.size(), &opened)) {
            if (!opened) return ExportFailure(first ? "adm file can't open!" : "adm file can't open (2)!");
            return ExportFailure(first ? "adm file RD error (4)!" : "adm file RD error (6)!",
                                 first ? "adm file RD error (4)" : "adm file RD error (6)");
        }
        const std::uint8_t* table = file.data() + kAdmissionHeadSize;
        entries.insert(entries.end(), table + kIdentityOffset, table + kIdentityOffset + kIdentitySize);
        entries.insert(entries.end(), table + kTailOffset, table + kTailOffset + kTailSize);
        ++count;
    }
    PutU32(entries.data(), count);
    const std::string indexPath = ventrix + "adm\\adm_x.idx";
    if (FileReplaceWhole(indexPath.c_str(), entries.data(), entries.size()) != 1)
        return ExportFailure("adm_x.idx file can't open!");
    return 1;
}
