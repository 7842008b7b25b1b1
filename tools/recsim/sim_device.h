// The simulated CVR-4 / CVR-5 recorder as a device: it answers the serial-over-USB calls
// (CVR-4) and the libusb calls (CVR-5) from the recorder folder named by
// HOLDRIX_RECORDER_SIM, as a recorder answers the links.
//
// Recorder folder:
//   recorder.ini   "kind cvr4|cvr5", "pull-at PERCENT" (the cable is pulled once a read
//                  reaches that share of a record), "rate SECTORS_PER_S" (0: unthrottled),
//                  "record FIRST END" per record (the sectors the pull is measured on),
//                  "fail-reads N" (the next N reads of record sectors break off half-way)
//   memory.bin     the sector memory, sector i at byte i x 512 (missing bytes read as 0);
//                  CVR-5: the directory entries are the first 100 bytes of sectors 0-7
//   bytes.bin      CVR-4: the byte-addressed area, directory entries at 0, 100, ..., 700
//   state.txt      written by the device: "clock YY MM DD hh mm ss", "patient HEX" (the
//                  programmed CVR-4 entry or CVR-5 sector 9, 100 bytes), "sectors-read N",
//                  "reads N" (sector reads of the last session)
//   SIM_READ       one sector read a link asked for
//   SimSerialOps / SimUsbOps   the device tables (platform/devices/device_ops.h)
//   SimReadLog     the sector reads of the current or last session (tests)
#pragma once

#include <cstdint>
#include <vector>

#include "platform/devices/device_ops.h"

struct SIM_READ {
    std::uint32_t first;
    int count;
};

const plat::SERIAL_USB_OPS* SimSerialOps();
const plat::USB_OPS* SimUsbOps();
std::vector<SIM_READ> SimReadLog();
