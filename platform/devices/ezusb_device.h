// The EZ-USB device paths behind the Oka-I and Brevel link, over libusb 0.1, or the
// simulated recorder when one is installed or named by HOLDRIX_RECORDER_SIM.
//   EzusbOpen / EzusbClose / EzusbIoControl   dispatch to the tables in force
//   LibusbEzusbOps       the libusb road: "Ezusb-N" is the N-th device in bus order whose
//                        interface 0 has 8 or more endpoints; pipe n is its n-th endpoint;
//                        reset pipe clears the endpoint's halt; abort pipe has nothing to
//                        stop (every transfer is synchronous); the string descriptor is
//                        read with the given index and language id
#pragma once

#include <cstdint>

#include "platform/devices/device_ops.h"

namespace plat {

EzusbHandle EzusbOpen(const char* name);
int EzusbClose(EzusbHandle handle);
bool EzusbIoControl(EzusbHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                    std::uint32_t outSize, std::uint32_t* returned);

const EZUSB_OPS& LibusbEzusbOps();

}  // namespace plat
