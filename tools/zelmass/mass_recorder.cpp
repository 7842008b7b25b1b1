// The simulated mass-storage recorder (see mass_recorder.h).
//   SimMassCreate, SimMassReadLog, SimMassInterpret
#include "tools/zelmass/mass_recorder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/output_file.h"

// Success needs the folder and then both files. A folder that was already there is used as it is,
// and its vendor text and log are written anew.
bool SimMassCreate(const std::string& device_folder, const std::string& vendor, std::string* why) {
    std::string reason;
    std::error_code error;
    // Noted before anything is made, because it later decides whether the cleanup may delete the
    // folder. One that existed before the call keeps its other files when a write fails.
    const bool there = std::filesystem::is_directory(device_folder, error);
    if (!there && !std::filesystem::create_directories(device_folder, error)) {
        reason = "can't make the folder " + device_folder + (error ? ": " + error.message() : "");
    } else if (WriteOutputFile(device_folder + "/vendor", vendor, &reason) &&
               WriteOutputFile(device_folder + "/verify.log", "", &reason)) {
        return true;
    } else if (!there) {
        // A failure of the removal itself is not reported; the caller still gets the reason the
        // write failed.
        std::filesystem::remove_all(device_folder, error);
    }
    if (why != nullptr) *why = reason;
    return false;
}

// A log that can't be opened gives no lines, just as an empty log does, so a caller that must tell
// the two apart checks for the file first, as ToolMain does.
std::vector<std::string> SimMassReadLog(const std::string& device_folder) {
    std::vector<std::string> lines;
    std::ifstream in(device_folder + "/verify.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

namespace {

// The NUL-terminated name a parameter holds; false when it has no NUL at its end only.
bool NameOf(const std::vector<uint8_t>& bytes, std::string* name) {
    if (bytes.empty() || bytes.back() != 0) return false;
    name->assign(bytes.begin(), bytes.end() - 1);
    // Bytes 41 00 give "A", while 41 00 42 00 are refused for the inner NUL. A lone NUL passes as
    // an empty name.
    return name->find('\0') == std::string::npos;
}

}  // namespace

// Reads the log in one pass. A line that makes no sense adds a problem and the reading goes on, so
// the state covers the requests after it too.
SIM_MASS_STATE SimMassInterpret(const std::vector<std::string>& lines) {
    SIM_MASS_STATE state;
    bool collecting = false;
    std::vector<uint8_t> parameter;
    std::vector<std::string> volume_steps;
    for (std::size_t number = 0; number < lines.size(); ++number) {
        const std::string& line = lines[number];
        std::string where = "line " + std::to_string(number + 1) + " \"" + line + "\": ";
        if (line == "lock" || line == "dismount" || line == "unlock") {
            volume_steps.push_back(line);
            // Verify lines are not kept in volume_steps, so they may stand between the three steps
            // without breaking the row. Lock, unlock, dismount does not count.
            if (volume_steps.size() >= 3 && volume_steps[volume_steps.size() - 3] == "lock" &&
                volume_steps[volume_steps.size() - 2] == "dismount" && line == "unlock")
                ++state.syncs;
            continue;
        }
        std::istringstream in(line);
        std::string word;
        // The -1 stays when the line ends early: "verify 7" leaves n at -1 and is refused below.
        long long s = -1, n = -1;
        in >> word >> s >> n;
        if (word != "verify" || s < 0 || n < 0) {
            state.problems.push_back(where + "not a request");
            continue;
        }
        if (n == 27) {
            if (s > 255) state.problems.push_back(where + "parameter byte above 255");
            else if (!collecting) state.problems.push_back(where + "parameter byte without a start");
            else parameter.push_back(static_cast<uint8_t>(s));
            continue;
        }
        if (n != 25) {
            state.problems.push_back(where + "unknown length");
            continue;
        }
        std::string name;
        switch (s) {
            case 1:
                ++state.accesses;
                ++state.open_accesses;
                break;
            case 2:
                if (state.open_accesses == 0) state.problems.push_back(where + "end of access without a begin");
                else --state.open_accesses;
                break;
            case 3: ++state.resets; break;
            case 4:
                if (!collecting || !NameOf(parameter, &name)) state.problems.push_back(where + "format without a name");
                else {
                    ++state.formats;
                    state.format_name = name;
                }
                // The parameter is used up whether the command was accepted or not, so the next
                // command that needs one must be preceded by a new start.
                collecting = false;
                break;
            case 5:
                if (!collecting || !NameOf(parameter, &name)) state.problems.push_back(where + "report without a name");
                else state.reports.push_back(name);
                collecting = false;
                break;
            case 6:
                if (!collecting || parameter.size() != 4) {
                    state.problems.push_back(where + "clock without four time bytes");
                } else {
                    state.clock_set = true;
                    // Bytes 12 34 56 78 give 0x12345678. The casts come before the shifts because
                    // a plain byte would be shifted as a signed int.
                    state.clock = static_cast<uint32_t>(parameter[0]) << 24 | static_cast<uint32_t>(parameter[1]) << 16 |
                                  static_cast<uint32_t>(parameter[2]) << 8 | parameter[3];
                }
                collecting = false;
                break;
            case 7:
                // A start while another parameter is being collected drops the bytes so far
                // without noting a problem.
                collecting = true;
                parameter.clear();
                break;
            default: state.problems.push_back(where + "unknown command");
        }
    }
    return state;
}
