// Choosing the device tables: an installed simulator, the simulator module named by
// HOLDRIX_RECORDER_SIM, or the USB libraries.
//   InstallRecorderSimulator, InstallEzusbSimulator, ActiveSerialOps, ActiveUsbOps, ActiveEzusbOps
#include "platform/devices/device_sim.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/devices/ezusb_device.h"
#include "platform/devices/serial_usb.h"
#include "platform/devices/usb_bus.h"
#include "platform/kernel/module.h"

namespace plat {
namespace {

// Decides which set of device functions the serial, USB and EZ-USB calls run on. An installed
// table wins, then the simulator module if the environment variable is set, then the library
// tables. The module is loaded by whichever lookup first needs it, and that one load fills all
// three module pointers. The lookup is repeated at each dispatched call, so swap tables only while
// no device is open: a handle belongs to the table that opened it.
const SERIAL_USB_OPS* g_serial = nullptr;
const USB_OPS* g_usb = nullptr;
const EZUSB_OPS* g_ezusb = nullptr;
std::once_flag g_moduleOnce;
const EZUSB_OPS* g_moduleEzusb = nullptr;
const SERIAL_USB_OPS* g_moduleSerial = nullptr;
const USB_OPS* g_moduleUsb = nullptr;

// A simulator that cannot be loaded is no device at all: the recorder links then say so,
// rather than reaching for real hardware the run did not mean.
int NoSerialList(std::uint32_t* count) {
    // Listing succeeds with zero devices, so a caller sees that nothing is attached and not a
    // failed call; opening is what reports the missing device.
    if (count) *count = 0;
    return kSerialOk;
}
int NoSerialOpen(int, SerialHandle* handle) {
    if (handle) *handle = nullptr;
    return kSerialDeviceNotFound;
}
int NoSerialTimeouts(SerialHandle, std::uint32_t, std::uint32_t) { return kSerialInvalidHandle; }
int NoSerialHandle(SerialHandle) { return kSerialInvalidHandle; }
int NoSerialWrite(SerialHandle, const void*, std::uint32_t, std::uint32_t* n) {
    if (n) *n = 0;
    return kSerialInvalidHandle;
}
int NoSerialStatus(SerialHandle, std::uint32_t* n) {
    if (n) *n = 0;
    return kSerialInvalidHandle;
}
int NoSerialRead(SerialHandle, void*, std::uint32_t, std::uint32_t* n) {
    if (n) *n = 0;
    return kSerialInvalidHandle;
}
// Filled by position: NoSerialHandle serves both reset and close, which share a signature. A new
// member in SERIAL_USB_OPS needs its entry at the same place here and in kFtdi.
const SERIAL_USB_OPS kNoSerial = {NoSerialList, NoSerialOpen,   NoSerialTimeouts, NoSerialHandle,
                                  NoSerialHandle, NoSerialWrite, NoSerialStatus,   NoSerialRead};

void NoUsbInit() {}
int NoUsbFind() { return 0; }
USB_BUS_INFO* NoUsbBusses() { return nullptr; }
UsbHandle NoUsbOpen(USB_DEVICE_INFO*) { return nullptr; }
int NoUsbInt(UsbHandle, int) { return -1; }
int NoUsbBulkWrite(UsbHandle, int, const char*, int, int) { return -1; }
int NoUsbBulkRead(UsbHandle, int, char*, int, int) { return -1; }
int NoUsbClose(UsbHandle) { return -1; }
const USB_OPS kNoUsb = {NoUsbInit, NoUsbFind, NoUsbFind, NoUsbBusses, NoUsbOpen, NoUsbInt,
                        NoUsbInt,  NoUsbInt,  NoUsbBulkWrite, NoUsbBulkRead, NoUsbClose};

EzusbHandle NoEzusbOpen(const char*) { return nullptr; }
int NoEzusbClose(EzusbHandle) { return -1; }
bool NoEzusbIoControl(EzusbHandle, std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t, std::uint32_t* n) {
    if (n) *n = 0;
    return false;
}
const EZUSB_OPS kNoEzusb = {NoEzusbOpen, NoEzusbClose, NoEzusbIoControl};

void LoadSimulatorModule() {
    // The variable only switches the simulator on; its value plays no part in this path.
    const std::string path = ProgramFolder() + kRecorderSimModule;
    ModuleHandle module = LoadModule(path);
    if (!module) {
        std::fprintf(stderr, "%s is set but the recorder simulator %s cannot be loaded: %s\n", kRecorderSimEnv,
                     path.c_str(), LastModuleError().c_str());
        // All three pointers get a table on this road too, since the Active functions dereference
        // them without a check once call_once has run.
        g_moduleSerial = &kNoSerial;
        g_moduleUsb = &kNoUsb;
        g_moduleEzusb = &kNoEzusb;
        return;
    }
    // The module stays loaded for the life of the program.
    auto serial = reinterpret_cast<const SERIAL_USB_OPS* (*)()>(ModuleSymbol(module, kRecorderSimSerialSymbol));
    auto usb = reinterpret_cast<const USB_OPS* (*)()>(ModuleSymbol(module, kRecorderSimUsbSymbol));
    // Each entry point is optional: a module that lacks one gets the matching empty table, so it
    // may simulate the EZ-USB device alone.
    g_moduleSerial = serial ? serial() : &kNoSerial;
    g_moduleUsb = usb ? usb() : &kNoUsb;
    auto ezusb = reinterpret_cast<const EZUSB_OPS* (*)()>(ModuleSymbol(module, kRecorderSimEzusbSymbol));
    g_moduleEzusb = ezusb ? ezusb() : &kNoEzusb;
}

bool SimulatorNamed() {
    const char* folder = std::getenv(kRecorderSimEnv);
    // Set but empty counts as not set.
    return folder && *folder;
}

}  // namespace

void InstallRecorderSimulator(const SERIAL_USB_OPS* serial, const USB_OPS* usb) {
    // The two are stored independently: nullptr for one sends only that kind of call on to the
    // environment check.
    g_serial = serial;
    g_usb = usb;
}

void InstallEzusbSimulator(const EZUSB_OPS* ezusb) { g_ezusb = ezusb; }

const EZUSB_OPS& ActiveEzusbOps() {
    if (g_ezusb) return *g_ezusb;
    if (SimulatorNamed()) {
        // A failed load is final as well: it is not tried again, and its message is printed once.
        std::call_once(g_moduleOnce, LoadSimulatorModule);
        return *g_moduleEzusb;
    }
    return LibusbEzusbOps();
}

const SERIAL_USB_OPS& ActiveSerialOps() {
    if (g_serial) return *g_serial;
    if (SimulatorNamed()) {
        std::call_once(g_moduleOnce, LoadSimulatorModule);
        return *g_moduleSerial;
    }
    return FtdiSerialOps();
}

const USB_OPS& ActiveUsbOps() {
    if (g_usb) return *g_usb;
    if (SimulatorNamed()) {
        std::call_once(g_moduleOnce, LoadSimulatorModule);
        return *g_moduleUsb;
    }
    return LibusbOps();
}

}  // namespace plat
