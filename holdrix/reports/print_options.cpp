// CreatePrintOptionFile: the print option file under the program path, made when absent.
//   PrintOptions, CreatePrintOptionFile
// The default record is all zero: no report page chosen.
#include "holdrix/reports/print_options.h"

#include <cstring>

#include "holdrix/frame/file_layer.h"
#include "holdrix/frame/settings.h"
#include "platform/ui/system_message_box.h"

std::uint8_t PrintOptions[kPrintOptionSize];

int CreatePrintOptionFile() {
    const char* path = Settings->ProgPath(kPathPrintOptions);
    FileHandle h = FileOpen(path, "rb");
    if (!h) {
        std::uint8_t defaults[kPrintOptionSize] = {};
        h = FileOpen(path, "w+b");
        if (!h || FileWrite(defaults, kPrintOptionSize, 1, h) != 1) {
            if (h) FileClose(h);
            plat::SystemMessageBox("Print Option file can't created!", "ERROR");
            return 0;
        }
        FileSeek(h, 0, 0);
    }
    std::size_t got = FileRead(PrintOptions, kPrintOptionSize, 1, h);
    FileClose(h);
    if (got != 1) {
        std::memset(PrintOptions, 0, sizeof PrintOptions);
        plat::SystemMessageBox("Print Option file can't created!", "ERROR");
        return 0;
    }
    return 1;
}
