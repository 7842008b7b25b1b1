// Feeds arbitrary bytes to the reader of the station's patient serial "params\archive.serial"
// as the archive's key-giving reads it: a serial given is the one on the disk after it, and a
// file that holds no serial is refused with a reason and left as it was.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "holdrix/patients/archive_transfer.h"
#include "holdrix_fuzz_support.h"
#include "platform/kernel/paths.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hxfuzz::FuzzBase();
    const std::string path = plat::NativePath(ArchiveSerialPath());
    hxfuzz::WriteFuzzBytes(path, data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);
    // The serial to step over: the last four input bytes, when there are four.
    std::uint32_t avoid = 0;
    for (std::size_t i = size >= 4 ? size - 4 : size; i < size; ++i) avoid = avoid << 8 | data[i];
    std::string why;
    const std::uint32_t serial = NextArchivePatientSerial(avoid, &why);
    if (serial != 0) {
        // The serial follows the one the file held, read whole (its line end and spaces aside).
        std::string held = before;
        while (!held.empty() && (held.back() == '\n' || held.back() == '\r' || held.back() == ' ')) held.pop_back();
        const unsigned long long last = held.empty() ? 0 : std::stoull(held);
        hxfuzz::FuzzRequire(serial == last + 1 || (serial == last + 2 && avoid == last + 1),
                            "the serial given follows the one the file held");
        hxfuzz::FuzzRequire(serial != avoid, "the serial to step over is not given");
        hxfuzz::FuzzRequire(ReadAll(path) == std::to_string(serial) + "\n", "the serial given is on the disk");
    } else {
        hxfuzz::FuzzRequire(!why.empty(), "a refusal says why");
        hxfuzz::FuzzRequire(ReadAll(path) == before, "a file refused is left as it was");
    }
    plat::TakeShownMessageBoxes();
    return 0;
}
