// librecsim.so: the simulated recorder's device tables, looked up by name by the device
// layers (platform/devices/device_sim.cpp) when HOLDRIX_RECORDER_SIM is set.
#include "tools/recsim/ezusb_sim.h"
#include "tools/recsim/sim_device.h"

extern "C" __attribute__((visibility("default"))) const plat::SERIAL_USB_OPS* RecsimSerialOps() { return SimSerialOps(); }
extern "C" __attribute__((visibility("default"))) const plat::USB_OPS* RecsimUsbOps() { return SimUsbOps(); }
extern "C" __attribute__((visibility("default"))) const plat::EZUSB_OPS* RecsimEzusbOps() { return SimEzusbOps(); }
