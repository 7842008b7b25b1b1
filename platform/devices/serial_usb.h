// The serial-over-USB converter behind the CVR-4 link: the eight calls by role. They go to
// libftdi1, or to the simulated recorder when one is installed or named by
// HOLDRIX_RECORDER_SIM (device_sim.h).
//   SerialListDevices, SerialOpen, SerialSetTimeouts, SerialReset, SerialClose,
//   SerialWrite, SerialQueueStatus, SerialRead
#pragma once

#include <cstdint>

#include "platform/devices/device_ops.h"

namespace plat {

int SerialListDevices(std::uint32_t* count);
int SerialOpen(int index, SerialHandle* handle);
int SerialSetTimeouts(SerialHandle handle, std::uint32_t readMs, std::uint32_t writeMs);
int SerialReset(SerialHandle handle);
int SerialClose(SerialHandle handle);
int SerialWrite(SerialHandle handle, const void* buffer, std::uint32_t length, std::uint32_t* written);
int SerialQueueStatus(SerialHandle handle, std::uint32_t* waiting);
// Waits up to the read time-out for length bytes; *got says how many came.
int SerialRead(SerialHandle handle, void* buffer, std::uint32_t length, std::uint32_t* got);

// The libftdi1 road itself (the calls above use it when no simulator stands in).
const SERIAL_USB_OPS& FtdiSerialOps();

}  // namespace plat
