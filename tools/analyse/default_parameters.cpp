// Writing the default analysis parameters, and single thresholds, into a recording.
//   WriteDefaultParameters, ParseThresholdSetting, WriteThresholdSettings
#include "tools/analyse/default_parameters.h"

#include <cstdint>
#include <cstdlib>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "platform/kernel/file.h"

// Changes a recording's parameter block in place, either as a whole with the defaults or two bytes
// at a time for single thresholds. A setting text is first turned into an offset and a value, with
// no file touched, and a list of such pairs is then written through one open handle. Because the
// whole-block write replaces the thresholds too, single settings last only when they are written
// after it.
bool WriteDefaultParameters(const std::string& path) {
    RECORD_PARAMS_BLOCK block{};
    block.holdsParams = 1;
    block.parms = DefaultAnalParms();
    std::uint8_t bytes[kRecordParamsBlockSize];
    EncodeRecordParamsBlock(block, bytes);
    plat::KFile* f = plat::KFileOpen(path, plat::Access::ReadWrite, plat::Creation::OpenExisting);
    if (!f) return false;
    // The size is tested first, so a short file is refused before a byte is written and is never
    // lengthened.
    bool ok = plat::KFileSize(f) >= kRecordParamsOffset + static_cast<std::int64_t>(sizeof bytes) &&
              plat::KFileSeek(f, kRecordParamsOffset, plat::SeekFrom::Begin) == kRecordParamsOffset &&
              plat::KFileWrite(f, bytes, sizeof bytes) == static_cast<std::int64_t>(sizeof bytes);
    // The close comes first in the test so that the handle is released even when ok is false.
    return plat::KFileClose(f) == 0 && ok;
}

namespace {

struct THRESHOLD_FIELD {
    const char* name;
    std::size_t offset;
};
const THRESHOLD_FIELD kThresholdFields[] = {
    {"svesPrematurity", kParmsSvesPrematurity}, {"svtRate", kParmsSvtRate},
    {"vesPrematurity", kParmsVesPrematurity},   {"vtRate", kParmsVtRate},
    {"rOnT", kParmsROnT},                       {"pauseSeconds", kParmsPauseSeconds},
    {"longRr", kParmsLongRr},                   {"bradyRate", kParmsBradyRate},
    {"stElevation", kParmsStElevation},         {"stDepression", kParmsStDepression},
};

}  // namespace

bool ParseThresholdSetting(const std::string& text, THRESHOLD_SETTING* setting, std::string* error) {
    const std::size_t eq = text.find('=');
    // Without '=' the whole text is the name, so a bare "bradyRate" is refused for its missing
    // value, not as unknown.
    const std::string name = text.substr(0, eq == std::string::npos ? text.size() : eq);
    const THRESHOLD_FIELD* field = nullptr;
    for (const THRESHOLD_FIELD& f : kThresholdFields)
        if (name == f.name) field = &f;
    if (!field) {
        *error = "unknown threshold \"" + name + "\" (one of svesPrematurity, svtRate, vesPrematurity, vtRate, rOnT, "
                 "pauseSeconds, longRr, bradyRate, stElevation, stDepression)";
        return false;
    }
    const std::string value = eq == std::string::npos ? "" : text.substr(eq + 1);
    // Only digits pass, which keeps out signs and blanks that strtoul would accept; five at most
    // cannot overflow it. 70000 gets through here and falls to the range test below.
    const bool digits = !value.empty() && value.size() <= 5 && value.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long v = digits ? std::strtoul(value.c_str(), nullptr, 10) : 0;
    if (!digits || v > 65535) {
        *error = "the value of " + name + " must be a number 0 .. 65535, not \"" + value + "\"";
        return false;
    }
    setting->offset = field->offset;
    setting->value = static_cast<std::uint16_t>(v);
    return true;
}

bool WriteThresholdSettings(const std::string& path, const std::vector<THRESHOLD_SETTING>& settings) {
    if (settings.empty()) return true;
    plat::KFile* f = plat::KFileOpen(path, plat::Access::ReadWrite, plat::Creation::OpenExisting);
    if (!f) return false;
    bool ok = plat::KFileSize(f) >= kRecordParamsOffset + static_cast<std::int64_t>(kRecordParamsBlockSize);
    for (const THRESHOLD_SETTING& s : settings) {
        const std::int64_t at = kRecordParamsOffset + static_cast<std::int64_t>(kRecordParamsRecordAt + s.offset);
        // Low byte first: 300 is written as 0x2C, 0x01.
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(s.value), static_cast<std::uint8_t>(s.value >> 8)};
        // After a failure the remaining settings are skipped, but those already written stay.
        ok = ok && plat::KFileSeek(f, at, plat::SeekFrom::Begin) == at && plat::KFileWrite(f, bytes, 2) == 2;
    }
    return plat::KFileClose(f) == 0 && ok;
}
