// Feeds arbitrary bytes to the reader of the system profile "params\win.ini" as the report
// pages read the default printer from it: a printer taken has its three parts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "holdrix/reports/print_page.h"
#include "holdrix_fuzz_support.h"
#include "platform/kernel/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = hxfuzz::FuzzBase() + "params/win.ini";
    static const bool set = [&] {
        plat::SetSystemProfile(path);
        return true;
    }();
    (void)set;
    hxfuzz::WriteFuzzBytes(path, data, size);
    DEFAULT_PRINTER printer;
    if (ReadDefaultPrinter(&printer))
        hxfuzz::FuzzRequire(!printer.device.empty() && !printer.driver.empty() && !printer.port.empty(),
                            "a printer taken has its device, driver and folder");
    plat::TakeShownMessageBoxes();
    return 0;
}
