// Dated recording names in the data folder.
//   DownloadTargetPath, DownloadRecoveryPath, MakeDownloadPath, MakeDatedDownloadName,
//   MakeDatedCardName, DatedRecordName
#include "holdrix/recordings/dated_name.h"

#include <cstdio>
#include <cstring>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/service_info.h"

// Builds full paths for new recordings from a folder and a 12-character name taken from the local
// time. The folder is the data folder, or the import folder when the service information asks for
// it. Output buffers must hold kDownloadPathSize characters, the limit at which paths are cut.
char DownloadTargetPath[kDownloadPathSize];
char DownloadRecoveryPath[kDownloadPathSize];

void MakeDownloadPath(char* out, const char* name) {
    const char* folder = Settings ? Settings->DataPath : "";
    std::size_t length = std::strlen(folder);
    // An empty folder counts as separated, so the name stays relative instead of gaining a leading
    // backslash.
    bool separated = length == 0 || folder[length - 1] == '\\' || folder[length - 1] == '/';
    std::snprintf(out, kDownloadPathSize, "%s%s%s", folder, separated ? "" : "\\", name);
}

// Example: 14 March 2012, 09:05:37 with letter h gives "03140905.h3e". Only the tens of the second
// are kept, so two calls within the same ten seconds give the same name. 2019 gives l, and later
// years share m.
void DatedRecordName(const plat::LocalTime& t, char letter, char* out) {
    char yearCode;
    if (t.year < 2008)
        yearCode = static_cast<char>('0' + t.year % 10);
    else if (t.year <= 2019)
        yearCode = static_cast<char>('a' + (t.year - 2008));
    else
        yearCode = 'm';
    const int fields[4] = {t.month, t.day, t.hour, t.minute};
    for (int i = 0; i < 4; ++i) {
        unsigned v = static_cast<unsigned>(fields[i]) % 100;
        out[2 * i] = static_cast<char>('0' + v / 10);
        out[2 * i + 1] = static_cast<char>('0' + v % 10);
    }
    out[8] = '.';
    out[9] = letter;
    out[10] = static_cast<char>('0' + (static_cast<unsigned>(t.second) / 10) % 10);
    out[11] = yearCode;
    out[12] = 0;
}

void MakeDatedDownloadName(char* out, char letter) {
    char name[13];
    DatedRecordName(plat::GetLocalTime(), letter, name);
    MakeDownloadPath(out, name);
}

void MakeDatedCardName(char* out, char letter) {
    char name[13];
    DatedRecordName(plat::GetLocalTime(), letter, name);
    LoadServiceInfo();
    // The folder is taken as it stands: it ends with its separator when set.
    if (ServiceInfo && ServiceInfo->importFlag) {
        // The length is bounded by the field size, so a path that fills its field without a
        // closing zero is still read correctly.
        const std::size_t n = strnlen(ServiceInfo->importPath, sizeof ServiceInfo->importPath);
        std::snprintf(out, kDownloadPathSize, "%.*s%s", static_cast<int>(n), ServiceInfo->importPath, name);
    } else {
        MakeDownloadPath(out, name);
    }
    FreeServiceInfo();
}
