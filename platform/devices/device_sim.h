// Where the device calls go: the USB libraries, or a simulated recorder.
//   InstallRecorderSimulator   tests put the simulator's tables in place (nullptr: back to
//                              the libraries)
//   InstallEzusbSimulator      the same for the EZ-USB device paths
//   ActiveSerialOps / ActiveUsbOps / ActiveEzusbOps   the tables in force: an installed simulator; else, when
//                              HOLDRIX_RECORDER_SIM is set, librecsim.so from the program's
//                              own folder; else the libraries
#pragma once

#include "platform/devices/device_ops.h"

namespace plat {

void InstallRecorderSimulator(const SERIAL_USB_OPS* serial, const USB_OPS* usb);
void InstallEzusbSimulator(const EZUSB_OPS* ezusb);
const SERIAL_USB_OPS& ActiveSerialOps();
const EZUSB_OPS& ActiveEzusbOps();
const USB_OPS& ActiveUsbOps();

}  // namespace plat
