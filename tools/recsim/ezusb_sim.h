// The simulated EZ-USB recorders: the Oka-I recorder and the Brevel memory device, as the
// device "Ezusb-0" behind the EZ-USB device paths, answering from the recorder folder named
// by HOLDRIX_RECORDER_SIM.
//
// Recorder folder:
//   recorder.ini   "kind oka|brevel", "status HEX" (the ready status the device reports
//                  after command 1: 8915 for the Oka-I recorder, 8900 or 8915 for the Brevel
//                  device), "pull-address A" (the cable is pulled at the first memory read
//                  at or past A), "rate BYTES_PER_S" (0: unthrottled)
//   memory.bin     the device memory, address = offset (missing bytes read as 0xFF)
//   state.txt      written by the device: "memory-reads N", "bytes-read N", "commands C ..."
//   SimEzusbOps    the device table (platform/devices/device_ops.h)
#pragma once

#include "platform/devices/device_ops.h"

const plat::EZUSB_OPS* SimEzusbOps();
