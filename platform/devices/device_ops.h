// The two narrow device interfaces the recorder links talk through, as tables of calls, so
// that a simulated recorder (tools/recsim) can stand where the USB libraries stand.
//   SERIAL_USB_OPS   the serial-over-USB converter: list, open, time-outs, reset, close,
//                    write, receive-queue status, read (0 = success, as the converter
//                    library's status codes)
//   USB_BUS_INFO / USB_DEVICE_INFO / USB_OPS   the libusb 0.1 calls the CVR-5 link makes
//   EZUSB_OPS        the EZ-USB driver's device paths: open by name, device I/O control, close
//   kEzusb*          the driver's control codes
//   kRecorderSimEnv  the variable naming a simulated recorder folder
//   kRecorderSimModule / kRecorderSimSerialSymbol / kRecorderSimUsbSymbol   what the
//                    device layers load in place of the libraries when it is set
#pragma once

#include <cstdint>

namespace plat {

constexpr const char* kRecorderSimEnv = "HOLDRIX_RECORDER_SIM";
constexpr const char* kRecorderSimModule = "librecsim.so";
constexpr const char* kRecorderSimSerialSymbol = "RecsimSerialOps";
constexpr const char* kRecorderSimUsbSymbol = "RecsimUsbOps";
constexpr const char* kRecorderSimEzusbSymbol = "RecsimEzusbOps";

// Status codes of the serial-over-USB calls.
enum SerialStatus { kSerialOk = 0, kSerialInvalidHandle = 1, kSerialDeviceNotFound = 2, kSerialIoError = 4 };

using SerialHandle = void*;

struct SERIAL_USB_OPS {
    int (*listDevices)(std::uint32_t* count);
    int (*open)(int index, SerialHandle* handle);
    int (*setTimeouts)(SerialHandle handle, std::uint32_t readMs, std::uint32_t writeMs);
    int (*reset)(SerialHandle handle);
    int (*close)(SerialHandle handle);
    int (*write)(SerialHandle handle, const void* buffer, std::uint32_t length, std::uint32_t* written);
    int (*queueStatus)(SerialHandle handle, std::uint32_t* waiting);
    int (*read)(SerialHandle handle, void* buffer, std::uint32_t length, std::uint32_t* got);
};

struct USB_DEVICE_INFO {
    USB_DEVICE_INFO* next;
    std::uint16_t idVendor;
    std::uint16_t idProduct;
    void* native;
};

struct USB_BUS_INFO {
    USB_BUS_INFO* next;
    USB_DEVICE_INFO* devices;
};

using UsbHandle = void*;

// The eleven calls, with libusb 0.1's meanings: negative results are errors; the bulk
// calls return the bytes moved.
struct USB_OPS {
    void (*init)();
    int (*findBusses)();
    int (*findDevices)();
    USB_BUS_INFO* (*getBusses)();
    UsbHandle (*open)(USB_DEVICE_INFO* device);
    int (*setConfiguration)(UsbHandle handle, int configuration);
    int (*claimInterface)(UsbHandle handle, int interfaceNumber);
    int (*releaseInterface)(UsbHandle handle, int interfaceNumber);
    int (*bulkWrite)(UsbHandle handle, int endpoint, const char* bytes, int size, int timeoutMs);
    int (*bulkRead)(UsbHandle handle, int endpoint, char* bytes, int size, int timeoutMs);
    int (*close)(UsbHandle handle);
};

// The EZ-USB driver's control codes. Each takes a 4-byte pipe number as its input, except the
// string descriptor request (index, then the 16-bit language id: 3 bytes); the bulk calls
// move their data through the output buffer.
constexpr std::uint32_t kEzusbResetPipe = 0x222035;
constexpr std::uint32_t kEzusbAbortPipe = 0x22203D;
constexpr std::uint32_t kEzusbBulkWrite = 0x222051;
constexpr std::uint32_t kEzusbBulkRead = 0x22204E;
constexpr std::uint32_t kEzusbGetString = 0x222044;

using EzusbHandle = void*;

struct EZUSB_OPS {
    // name: "Ezusb-0" .. "Ezusb-3"; null when that device is not there.
    EzusbHandle (*open)(const char* name);
    int (*close)(EzusbHandle handle);
    // true when the call succeeded; *returned: the bytes moved into (or out of) `out`.
    bool (*ioControl)(EzusbHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                      std::uint32_t outSize, std::uint32_t* returned);
};

}  // namespace plat
