// Making a simulated CVR-4 / CVR-5 recorder folder (sim_device.h gives its layout): each
// record becomes a directory entry and sectors of stream frames.
//   SIM_RECORD            one record's samples (an empty channel is sent as absent)
//   SIM_MAKE_OPTIONS      kind, open last record, damaged frames or minutes, pulled cable, rate, numbers
//   ReadRecordingForSim   a recording's channels (writer values 0..511) as a SIM_RECORD
//   MakeSimRecorder       the folder from records
//   SimRecorderState      what state.txt says, as text lines
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/recordings/stream_frame.h"

struct SIM_RECORD {
    std::vector<std::int16_t> channel[3];   // equal lengths, or empty (absent)
    std::vector<std::uint8_t> marks;        // empty, or one per sample (non-zero: spike)
    int start[5] = {2026, 1, 2, 3, 4};      // year, month, day, hour, minute
    std::uint16_t scale[3] = {350, 512, 2500};  // the recording's amplitude scale words
};

struct SIM_MAKE_OPTIONS {
    StreamKind kind = StreamKind::Cvr4;
    bool openLast = false;          // the last record is still open (entry byte 25 = 0xFF)
    int damage = 0;                 // frames damaged, spread over all records
    int damageFromMinute = -1;      // every frame of these minutes damaged (minutes of all
    int damageToMinute = -1;        // records counted on from 0), -1 none
    int pullAtPercent = -1;         // the cable is pulled at this share of a record's sectors
    int rate = 0;                   // sectors a second (0: unthrottled)
    std::uint16_t recorderNumber = 6015;
    std::uint16_t firstRecordNumber = 1;
    std::uint32_t firstSector = 0;  // 0: the first free sector (CVR-4 1, CVR-5 10)
};

bool ReadRecordingForSim(const std::string& path, SIM_RECORD* record, std::string* error);
// Writes the folder (created when missing; an earlier recorder in it is replaced). Also
// returns the number of frames written and damaged when asked.
bool MakeSimRecorder(const std::string& folder, const SIM_MAKE_OPTIONS& options, const std::vector<SIM_RECORD>& records,
                     std::string* error, long* framesWritten = nullptr);
