// The EZ-USB recorder link before its device layer: no EZ-USB device is reachable yet, so
// no interface opens and the roads 66 and 67 end as failed (0xFFF6) without a device call.
//   BrevelInterfaceFound, OpenEzusbDevice, CloseEzusbDevice, ClassifyEzusbDevice,
//   OpenEzusbInterface, CloseEzusbInterface, EzusbInterfaceSlot, FindBrevelInterface,
//   SendEzusbCommand, ReadEzusbMemory, PollOkaStatus, PollBrevelStatus, EzusbLastStatus,
//   WaitEzusbReady, ReadEzusbRecorder, DownloadBrevelMemory
#include "holdrix/recordings/ezusb_link.h"

int BrevelInterfaceFound = 0;

bool OpenEzusbDevice(int, const char*) { return false; }
void CloseEzusbDevice(int) {}
int ClassifyEzusbDevice(int) { return 0; }
bool OpenEzusbInterface(int) { return false; }
void CloseEzusbInterface(int) {}
int EzusbInterfaceSlot(int) { return -1; }

int FindBrevelInterface() {
    const char* const names[] = {"Ezusb-0", "Ezusb-1", "Ezusb-2", "Ezusb-3"};
    for (int slot = 0; slot < kEzusbSlots; ++slot)
        if (OpenEzusbDevice(slot, names[slot])) return 1;
    return 0;
}

int SendEzusbCommand(int, int) { return kEzusbCommandFailed; }
int ReadEzusbMemory(int, std::uint8_t*, std::uint32_t, std::uint32_t) { return kMemoryCommandFailed; }
int PollOkaStatus() { return 0; }
int PollBrevelStatus() { return 0; }
std::uint16_t EzusbLastStatus() { return 0; }
bool WaitEzusbReady(int (*)()) { return false; }
int ReadEzusbRecorder() { return 0; }
int DownloadBrevelMemory(const char*) { return -1; }
