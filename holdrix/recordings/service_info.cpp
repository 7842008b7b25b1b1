// The service information record.
//   DefaultServiceInfo, ServiceInfoPath, ServiceInfo, LoadServiceInfo, SaveServiceInfo,
//   FreeServiceInfo
#include "holdrix/recordings/service_info.h"

#include <cstring>
#include <new>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"

// Keeps the station's service record as one heap copy that is loaded, changed in place through
// this pointer and written back. Saving also frees the copy, so the order is load, change, save,
// and a further change needs a new load. ReadServiceInfoRecord goes past this pointer and fills a
// record owned by its caller.
SERVICE_INFO_TYPE* ServiceInfo = nullptr;

// The dot size needs its own value because the zero fill would leave it below kMinDotSize.
SERVICE_INFO_TYPE DefaultServiceInfo() {
    SERVICE_INFO_TYPE info;
    std::memset(&info, 0, sizeof info);
    info.marker = 1;
    info.dotSize = kMinDotSize;
    return info;
}

std::string ServiceInfoPath() { return std::string(Settings ? Settings->CorventaPath : "") + "ih_codes\\srvinf.v01"; }

// The old record is freed first and the pointer is set only after a whole read, so every failure
// leaves ServiceInfo null. A newly created default file is read back by the same route as an
// existing one.
int LoadServiceInfo() {
    FreeServiceInfo();
    const std::string path = ServiceInfoPath();
    // Only a record that is not there at all is created: one that cannot be read is kept.
    if (!plat::KFileExists(path)) {
        const SERVICE_INFO_TYPE defaults = DefaultServiceInfo();
        if (FileReplaceWhole(path.c_str(), &defaults, kServiceInfoSize) != 1) {
            plat::SystemMessageBox("srvinf file can't create!", "ERROR");
            return -1;
        }
    }
    SERVICE_INFO_TYPE* info = new (std::nothrow) SERVICE_INFO_TYPE;
    if (!info) {
        plat::SystemMessageBox("[SERVICE_INFO_TYPE] malloc error!", "ERROR");
        return -1;
    }
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) {
        plat::SystemMessageBox("srvinf file can't open!", "ERROR");
        delete info;
        return -1;
    }
    // The record is read as a single item of 688 bytes, so a shorter file gives 0; bytes beyond
    // 688 are ignored.
    const bool whole = FileRead(info, kServiceInfoSize, 1, h) == 1;
    FileClose(h);
    if (!whole) {
        plat::SystemMessageBox("The service information \"" + path + "\" is shorter than " +
                                   std::to_string(kServiceInfoSize) + " bytes; it was not used.",
                               "ERROR");
        delete info;
        return -1;
    }
    ServiceInfo = info;
    return 1;
}

// Returns -1 without a message when nothing is loaded. The record is freed even if the write
// fails, so its changes are then lost and ServiceInfo is null.
int SaveServiceInfo() {
    if (!ServiceInfo) return -1;
    const int written = FileReplaceWhole(ServiceInfoPath().c_str(), ServiceInfo, kServiceInfoSize);
    FreeServiceInfo();
    if (written != 1) {
        plat::SystemMessageBox("srvinf file can't open!", "ERROR");
        return -1;
    }
    return 1;
}

// Does not create a missing file. After a 0 the caller must not use info, which may be unfilled or
// partly filled.
int ReadServiceInfoRecord(SERVICE_INFO_TYPE* info) {
    FileHandle h = FileOpen(ServiceInfoPath().c_str(), "rb");
    const bool read = h && FileRead(info, kServiceInfoSize, 1, h) == 1;
    if (h) FileClose(h);
    if (!read) {
        ShowMessageBox(MainWindow, "srvinf file can't read!", "ERROR", 0);
        return 0;
    }
    // The paths are zero-terminated within their fields whatever the file holds.
    info->importPath[sizeof info->importPath - 1] = 0;
    info->ventrixPath[sizeof info->ventrixPath - 1] = 0;
    info->cardPath[sizeof info->cardPath - 1] = 0;
    return 1;
}

// Clearing the pointer makes repeated calls harmless, but any copy of it held elsewhere is invalid
// afterwards.
void FreeServiceInfo() {
    delete ServiceInfo;
    ServiceInfo = nullptr;
}
