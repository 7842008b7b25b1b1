// The EZ-USB device paths over libusb 0.1.
//   LIB_EZUSB           an open device: libusb's handle and its endpoints in order
//   FindEzusbDevice     the N-th device with 8 or more endpoints on interface 0
//   LibEzusbOpen / LibEzusbClose / LibEzusbIoControl, LibusbEzusbOps
//   EzusbOpen, EzusbClose, EzusbIoControl (dispatch)
#include "platform/devices/ezusb_device.h"

#include <usb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/devices/device_sim.h"

namespace plat {
namespace {

// Opens an EZ-USB device through libusb 0.1 and runs control codes on it. Opening scans the buses
// afresh, picks a device by number, claims interface 0 and stores the endpoint addresses in
// descriptor order. The I/O call takes a pipe number, which is an index into that stored list, and
// turns it into a libusb call. The exported functions pass each call to the table in force, so a
// handle is a LIB_EZUSB only when the libusb table opened it.
constexpr int kMinEndpoints = 8;
constexpr int kTimeoutMs = 5000;

struct LIB_EZUSB {
    usb_dev_handle* handle;
    std::vector<int> endpoints;
};

struct usb_device* FindEzusbDevice(int wanted) {
    // libusb 0.1 builds its device list through these calls, in this order; repeating them at each
    // open picks up devices plugged in since.
    usb_init();
    usb_find_busses();
    usb_find_devices();
    int seen = 0;
    for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next)
        for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
            // config is null when libusb could not read the descriptors, so this test must precede
            // config[0].
            if (!dev->config || dev->descriptor.bNumConfigurations == 0) continue;
            const struct usb_config_descriptor& c = dev->config[0];
            if (c.bNumInterfaces == 0 || !c.interface || c.interface[0].num_altsetting == 0) continue;
            if (c.interface[0].altsetting[0].bNumEndpoints < kMinEndpoints) continue;
            // Only devices that passed the tests are counted. If three devices have 2, 8 and 10
            // endpoints, number 0 is the second and number 1 the third.
            if (seen++ == wanted) return dev;
        }
    return nullptr;
}

EzusbHandle LibEzusbOpen(const char* name) {
    // The number follows the last dash: "Ezusb-1" gives 1, the second matching device. A name with
    // no dash, or nothing after it, opens nothing.
    const char* dash = name ? std::strrchr(name, '-') : nullptr;
    if (!dash || !dash[1]) return nullptr;
    struct usb_device* dev = FindEzusbDevice(std::atoi(dash + 1));
    if (!dev) return nullptr;
    usb_dev_handle* h = usb_open(dev);
    if (!h) return nullptr;
    // Bulk transfers need the claim. If it fails, the handle is closed here because no LIB_EZUSB
    // owns it yet.
    if (usb_claim_interface(h, 0) < 0) {
        usb_close(h);
        return nullptr;
    }
    auto* device = new LIB_EZUSB{h, {}};
    const struct usb_interface_descriptor& alt = dev->config[0].interface[0].altsetting[0];
    for (int i = 0; i < alt.bNumEndpoints; ++i) device->endpoints.push_back(alt.endpoint[i].bEndpointAddress);
    return device;
}

int LibEzusbClose(EzusbHandle handle) {
    auto* device = static_cast<LIB_EZUSB*>(handle);
    if (!device) return -1;
    // Releasing needs the open handle, so it comes before usb_close.
    usb_release_interface(device->handle, 0);
    const int r = usb_close(device->handle);
    delete device;
    return r;
}

bool LibEzusbIoControl(EzusbHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                       std::uint32_t outSize, std::uint32_t* returned) {
    auto* device = static_cast<LIB_EZUSB*>(handle);
    if (returned) *returned = 0;
    if (!device || !in) return false;
    // Handled ahead of the pipe codes because its request is 3 bytes long, not 4, and names no
    // pipe.
    if (code == kEzusbGetString) {
        if (inSize < 3) return false;
        const auto* request = static_cast<const std::uint8_t*>(in);
        // Low byte first: the bytes 02 09 04 ask for string 2 in language 0x0409.
        const int language = request[1] | (request[2] << 8);
        const int n = usb_get_string(device->handle, request[0], language, static_cast<char*>(out), static_cast<int>(outSize));
        if (n < 0) return false;
        if (returned) *returned = static_cast<std::uint32_t>(n);
        return true;
    }
    if (inSize < 4) return false;
    std::uint32_t pipe = 0;
    // Copied bytewise because in need not be aligned for a 32-bit read.
    std::memcpy(&pipe, in, 4);
    if (pipe >= device->endpoints.size()) return false;
    const int endpoint = device->endpoints[pipe];
    switch (code) {
    case kEzusbResetPipe: return usb_clear_halt(device->handle, static_cast<unsigned>(endpoint)) >= 0;
    case kEzusbAbortPipe: return true;
    case kEzusbBulkWrite:
    case kEzusbBulkRead: {
        // Both directions use out as the data buffer; in holds just the pipe number. The count
        // moved can be less than outSize, and returned stays 0 on failure.
        const int n = code == kEzusbBulkWrite
                          ? usb_bulk_write(device->handle, endpoint, static_cast<char*>(out), static_cast<int>(outSize), kTimeoutMs)
                          : usb_bulk_read(device->handle, endpoint, static_cast<char*>(out), static_cast<int>(outSize), kTimeoutMs);
        if (n < 0) return false;
        if (returned) *returned = static_cast<std::uint32_t>(n);
        return true;
    }
    default: return false;
    }
}

const EZUSB_OPS kLibusbEzusb = {LibEzusbOpen, LibEzusbClose, LibEzusbIoControl};

}  // namespace

const EZUSB_OPS& LibusbEzusbOps() { return kLibusbEzusb; }

EzusbHandle EzusbOpen(const char* name) { return ActiveEzusbOps().open(name); }
int EzusbClose(EzusbHandle handle) { return ActiveEzusbOps().close(handle); }
bool EzusbIoControl(EzusbHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                    std::uint32_t outSize, std::uint32_t* returned) {
    return ActiveEzusbOps().ioControl(handle, code, in, inSize, out, outSize, returned);
}

}  // namespace plat
