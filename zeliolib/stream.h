// The stream record behind the opaque ZelStream handle, and what the stream files share.
//   ZelStream              the record
//   ZelNewStream / ZelFreeStream   make an empty record, free one with what it holds
//   ZelDeviceCommandIn / ZelDeviceCommandOut   one exchange for a recorder-road stream,
//                          keeping a bad status as the stream's last device status
//
// Roads: a plain stream (file only), the recorder road (a driver-server channel, with the
// file as the local shadow of the device file), the mass-storage road (a write stream on a
// mass-storage recorder's drive: no file, the handle writes the drive's file directly).
#pragma once

#include "zeliolib/channel.h"

#include <cstdint>
#include <cstdio>

struct ZelStream {
    FILE* file = nullptr;               // plain file, temporary file or the recorder road's shadow
    int handle = -1;                    // mass-storage road: its file descriptor
    ZelChannel* channel = nullptr;      // recorder road: the driver server of the drive
    uint16_t device_handle = 0;         // the device's handle from the open command
    uint32_t block_size = 0;            // 4,096
    uint32_t block_count = 0;           // blocks of the device file (read streams)
    uint32_t length = 0;                // length of the device file (read streams)
    uint8_t* block_buffer = nullptr;    // one block from the device
    uint8_t* block_map = nullptr;       // 1 when the block is in the shadow file
    uint8_t read_flag = 0;
    uint8_t write_flag = 0;
    uint8_t recorder_flag = 0;
    uint8_t mass_storage_flag = 0;
    char drive_letter = 0;
    int last_device_status = 0;         // last status other than 0 and 2; 1 when no channel
};

ZelStream* ZelNewStream();
void ZelFreeStream(ZelStream* stream);

// Both return the result word; a status other than 0 and 2 is kept in the stream and
// makes `good` false.
uint32_t ZelDeviceCommandIn(ZelStream* stream, ZEL_CBW* wrapper, void* buffer, uint32_t length, bool* good);
uint32_t ZelDeviceCommandOut(ZelStream* stream, ZEL_CBW* wrapper, const void* data, uint32_t length,
                             bool* good);
