// The start-up search for the Brevel memory device behind the EZ-USB driver.
//   BrevelInterfaceFound, FindBrevelInterface
// The EZ-USB devices are reached through the recorder device interface; until it serves
// them, none of the four device names opens, so no device is found.
#include "holdrix/recordings/ezusb_link.h"

int BrevelInterfaceFound = 0;

namespace {

// Opens "\\.\Ezusb-N" for the search; no EZ-USB device is reachable yet.
bool OpenEzusbDevice(int /*slot*/, const char* /*name*/) { return false; }

}  // namespace

int FindBrevelInterface() {
    const char* const names[] = {"Ezusb-0", "Ezusb-1", "Ezusb-2", "Ezusb-3"};
    for (int slot = 0; slot < 4; ++slot)
        if (OpenEzusbDevice(slot, names[slot])) return 1;
    return 0;
}
