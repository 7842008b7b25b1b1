// The simulated recorder's flat file system: a folder whose files are the recorder's files,
// served command by command as the driver server would.
//   SIM_RECORDER          the folder, the view folder, the open-file table, the size limit
//   SimDescribeCommand    one log line's description of a command
//   SimExecuteCommand     carries the command out: result, status byte and answer data
//   SimSyncView           makes the view folder hold a file of the device file's size for
//                         each recorder file (the library expects that before a read open)
//   SimRemoveView         removes a recorder file's copy from the view folder
//   SimRenewView          the drive leaves and comes back: the view folder is made anew
//
// Device control: set attributes (8) keeps the attribute byte per file, set clock (10) keeps
// the time, the device operations (11) remove a file, format (remove every file), reset
// (count it; the view folder is made anew, as the drive arrives again) and write the device
// report (a text file of the given name, "REPORT.TXT" when none). Commands 8 and 11 answer
// with a u16: 0 done, 2 no such file, or the forced answer when one is set.
#pragma once

#include "zeliolib/channel_server.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SIM_OPEN_FILE {
    bool used = false;
    std::string name;
    uint8_t mode = 0;
    uint64_t position = 0;
};

struct SIM_RECORDER {
    std::string device_folder;
    std::string view_folder;     // empty: no view kept
    uint64_t max_file_bytes = UINT64_MAX;
    std::vector<SIM_OPEN_FILE> files = std::vector<SIM_OPEN_FILE>(32);
    std::map<std::string, uint8_t> attributes;  // set by command 8
    uint32_t clock = 0;                          // set by command 10
    int resets = 0;
    int forced_answer = -1;      // >= 0: the u16 answer of commands 8 and 11
    uint8_t control_status = 0;  // the status byte of commands 8, 10 and 11
};

struct SIM_ANSWER {
    uint32_t result = 0;
    uint8_t status = 0;
    std::vector<uint8_t> data;
    std::string note;  // what the log adds after the status
};

constexpr uint8_t kSimStatusFailed = 1;

std::string SimDescribeCommand(const ZEL_SERVER_REQUEST& request);
SIM_ANSWER SimExecuteCommand(SIM_RECORDER* recorder, const ZEL_SERVER_REQUEST& request);
void SimSyncView(const SIM_RECORDER& recorder, const std::string& name);
void SimSyncWholeView(const SIM_RECORDER& recorder);
void SimRemoveView(const SIM_RECORDER& recorder, const std::string& name);
void SimRenewView(const SIM_RECORDER& recorder);
