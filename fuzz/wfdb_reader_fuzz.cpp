// Feeds arbitrary bytes to the WFDB reader of tools/wfdb. The first byte chooses: even, the
// rest is an MIT-format annotation file; odd, the rest is a record "fuzz": a u16 header
// length, the header "fuzz.hea", then the signal file "fuzz.dat" its lines name. A record
// read gives every signal the length the header states.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "holdrix_fuzz_support.h"
#include "tools/wfdb/wfdb_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = hxfuzz::MakeFuzzFolder();
    if (size < 1) return 0;
    std::string error;
    if (data[0] % 2 == 0) {
        hxfuzz::WriteFuzzBytes(folder + "fuzz.atr", data + 1, size - 1);
        std::vector<WFDB_ANNOTATION> list;
        if (ReadMitAnnotations(folder + "fuzz.atr", &list, &error))
            for (std::size_t i = 1; i < list.size(); ++i)
                hxfuzz::FuzzRequire(list[i].sample >= 0, "annotation times are not negative");
        return 0;
    }
    if (size < 3) return 0;
    const std::size_t headerLength = data[1] | data[2] << 8;
    if (3 + headerLength > size) return 0;
    hxfuzz::WriteFuzzBytes(folder + "fuzz.hea", data + 3, headerLength);
    hxfuzz::WriteFuzzBytes(folder + "fuzz.dat", data + 3 + headerLength, size - 3 - headerLength);
    WFDB_RECORD record;
    if (ReadWfdbRecord(folder + "fuzz", &record, &error)) {
        hxfuzz::FuzzRequire(record.samples.size() == record.signals.size(), "one sample list per signal");
        for (const auto& s : record.samples)
            hxfuzz::FuzzRequire(static_cast<long>(s.size()) == record.sampleCount, "every signal has the stated length");
    }
    WFDB_RECORD header;
    ReadWfdbHeader(folder + "fuzz", &header, &error);
    return 0;
}
