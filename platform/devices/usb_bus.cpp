// The libusb 0.1 calls behind the CVR-5 link, and their road to libusb.
//   Usb* (dispatch to the tables in force), LibusbOps
#include "platform/devices/usb_bus.h"

#include <usb.h>

#include <deque>

#include "platform/devices/device_sim.h"

namespace plat {
namespace {

// libusb's bus and device lists, copied into our records at each UsbGetBusses; the
// records live until the next call.
std::deque<USB_BUS_INFO> g_busses;
// The device records of all buses share this deque, and each bus chains its own through next. A
// deque keeps its elements in place when it grows at the end, which the next and devices pointers
// rely on; a vector could move them.
std::deque<USB_DEVICE_INFO> g_devices;

void LibInit() { usb_init(); }
int LibFindBusses() { return usb_find_busses(); }
int LibFindDevices() { return usb_find_devices(); }
// Copies only what libusb has already found, so LibInit, LibFindBusses and LibFindDevices must
// have run first, in that order. Pointers handed out by an earlier call die at the two clears.
USB_BUS_INFO* LibGetBusses() {
    g_busses.clear();
    g_devices.clear();
    USB_BUS_INFO* previousBus = nullptr;
    for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next) {
        g_busses.push_back(USB_BUS_INFO{nullptr, nullptr});
        USB_BUS_INFO* b = &g_busses.back();
        if (previousBus) previousBus->next = b;
        previousBus = b;
        USB_DEVICE_INFO* previous = nullptr;
        for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
            // native keeps libusb's own device pointer, which LibOpen casts back to open the
            // device.
            g_devices.push_back(USB_DEVICE_INFO{nullptr, dev->descriptor.idVendor, dev->descriptor.idProduct, dev});
            USB_DEVICE_INFO* d = &g_devices.back();
            if (previous)
                previous->next = d;
            else
                b->devices = d;
            // If the first bus has devices A and B and the second has C, the deque holds A, B, C,
            // yet B's next stays null and C heads the second bus, because previous restarts at
            // null for each bus.
            previous = d;
        }
    }
    // Null means no bus at all; a bus without devices is still listed, with devices null.
    return g_busses.empty() ? nullptr : &g_busses.front();
}
UsbHandle LibOpen(USB_DEVICE_INFO* device) {
    return device ? usb_open(static_cast<struct usb_device*>(device->native)) : nullptr;
}
int LibSetConfiguration(UsbHandle h, int c) { return usb_set_configuration(static_cast<usb_dev_handle*>(h), c); }
int LibClaim(UsbHandle h, int i) { return usb_claim_interface(static_cast<usb_dev_handle*>(h), i); }
int LibRelease(UsbHandle h, int i) { return usb_release_interface(static_cast<usb_dev_handle*>(h), i); }
int LibBulkWrite(UsbHandle h, int ep, const char* bytes, int size, int timeout) {
    return usb_bulk_write(static_cast<usb_dev_handle*>(h), ep, bytes, size, timeout);
}
int LibBulkRead(UsbHandle h, int ep, char* bytes, int size, int timeout) {
    return usb_bulk_read(static_cast<usb_dev_handle*>(h), ep, bytes, size, timeout);
}
int LibClose(UsbHandle h) { return usb_close(static_cast<usb_dev_handle*>(h)); }

// Configuration, claim and release share one signature, so a wrong order here would compile and
// call the wrong function.
const USB_OPS kLibusb = {LibInit,    LibFindBusses, LibFindDevices, LibGetBusses, LibOpen, LibSetConfiguration,
                         LibClaim,   LibRelease,    LibBulkWrite,   LibBulkRead,  LibClose};

}  // namespace

const USB_OPS& LibusbOps() { return kLibusb; }

void UsbInit() { ActiveUsbOps().init(); }
int UsbFindBusses() { return ActiveUsbOps().findBusses(); }
int UsbFindDevices() { return ActiveUsbOps().findDevices(); }
USB_BUS_INFO* UsbGetBusses() { return ActiveUsbOps().getBusses(); }
// The record must come from UsbGetBusses under the same table, since LibOpen takes native for a
// libusb pointer.
UsbHandle UsbOpen(USB_DEVICE_INFO* device) { return ActiveUsbOps().open(device); }
int UsbSetConfiguration(UsbHandle h, int c) { return ActiveUsbOps().setConfiguration(h, c); }
int UsbClaimInterface(UsbHandle h, int i) { return ActiveUsbOps().claimInterface(h, i); }
int UsbReleaseInterface(UsbHandle h, int i) { return ActiveUsbOps().releaseInterface(h, i); }
int UsbBulkWrite(UsbHandle h, int ep, const char* bytes, int size, int timeoutMs) {
    return ActiveUsbOps().bulkWrite(h, ep, bytes, size, timeoutMs);
}
int UsbBulkRead(UsbHandle h, int ep, char* bytes, int size, int timeoutMs) {
    return ActiveUsbOps().bulkRead(h, ep, bytes, size, timeoutMs);
}
int UsbClose(UsbHandle h) { return ActiveUsbOps().close(h); }

}  // namespace plat
