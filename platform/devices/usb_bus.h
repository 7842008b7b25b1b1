// The libusb 0.1 calls behind the CVR-5 link. They go to libusb, or to the simulated
// recorder when one is installed or named by HOLDRIX_RECORDER_SIM (device_sim.h).
//   UsbInit, UsbFindBusses, UsbFindDevices, UsbGetBusses, UsbOpen, UsbSetConfiguration,
//   UsbClaimInterface, UsbReleaseInterface, UsbBulkWrite, UsbBulkRead, UsbClose
#pragma once

#include "platform/devices/device_ops.h"

namespace plat {

void UsbInit();
int UsbFindBusses();
int UsbFindDevices();
USB_BUS_INFO* UsbGetBusses();
UsbHandle UsbOpen(USB_DEVICE_INFO* device);
int UsbSetConfiguration(UsbHandle handle, int configuration);
int UsbClaimInterface(UsbHandle handle, int interfaceNumber);
int UsbReleaseInterface(UsbHandle handle, int interfaceNumber);
int UsbBulkWrite(UsbHandle handle, int endpoint, const char* bytes, int size, int timeoutMs);
int UsbBulkRead(UsbHandle handle, int endpoint, char* bytes, int size, int timeoutMs);
int UsbClose(UsbHandle handle);

// The libusb road itself.
const USB_OPS& LibusbOps();

}  // namespace plat
