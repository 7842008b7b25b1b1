// Time and unit conversions of a signal stream read back from a record.
#include "scratch_dir.h"

#include "wavrec/include/wavrec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks the library's conversions between samples, milliseconds, time texts and physical units.
// Each ConvertedStream writes a short record with a chosen rate and chosen "Info" entries, closes
// it and opens it again, so the conversions work from what went through the file. The tests then
// run tables of inputs against it.
constexpr uint8_t kWriteCreate = WAVREC_WRITE | WAVREC_CREATE;
// The answer for a text that names no sample.
constexpr uint32_t kNoSample = 0xFFFFFFFFu;
// 946,684,800 seconds to midnight plus 36,000 for the ten hours.
constexpr uint32_t kStart = 946720800;  // 01/01/2000 10:00:00

// A record of 10,000 frames at the rate with the given "Info" entries.
class ConvertedStream {
public:
    ConvertedStream(uint32_t rate_x65536, const std::vector<std::pair<const char*, const char*>>& entries) {
        path_ = dir_.str() + "/t.wrc";
        WavrecRecord* r = WAVREC_RecordOpen(path_.c_str(), kWriteCreate);
        WavrecSignalStream* s = WAVREC_SignalStreamCreate(r, "default", rate_x65536, 11, 1, 0, 0, 0, 0, kWriteCreate);
        std::vector<short> frames(10000, 1024);
        WAVREC_SignalStreamWrite(s, frames.data(), 10000);
        // The entries have to go in while the signal stream is still open for writing, since
        // "Info" hangs under it.
        WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(s, "Info", kWriteCreate);
        for (const auto& [key, value] : entries) WAVREC_AnnotationStreamWriteProfileString(info, key, value, 0);
        WAVREC_AnnotationStreamClose(info);
        EXPECT_EQ(WAVREC_SignalStreamClose(s), 0);
        EXPECT_EQ(WAVREC_RecordClose(r), 0);
        record_ = WAVREC_RecordOpen(path_.c_str(), WAVREC_READ);
        stream_ = WAVREC_SignalStreamOpen(record_, "default", WAVREC_READ);
        EXPECT_NE(stream_, nullptr);
    }
    // The body runs before the members are destroyed, so both handles are closed before dir_ goes.
    ~ConvertedStream() {
        WAVREC_SignalStreamClose(stream_);
        WAVREC_RecordClose(record_);
    }
    WavrecSignalStream* get() const { return stream_; }

private:
    testsupport::ScratchDir dir_;
    std::string path_;
    WavrecRecord* record_ = nullptr;
    WavrecSignalStream* stream_ = nullptr;
};

}  // namespace

TEST(SignalTime, SampleAndMillisecondConversions) {
    ConvertedStream at360(360u << 16, {});
    // 250.5 * 65536 is the whole number 16,416,768, so the cast loses nothing.
    ConvertedStream at250_5(static_cast<uint32_t>(250.5 * 65536), {});
    // Fractions are cut, not rounded: one sample at 250.5 a second lasts 3.99 ms and gives 3.
    struct Case {
        WavrecSignalStream* s;
        uint32_t samples, ms;  // samples -> ms
    } to_ms[] = {{at360.get(), 360, 1000}, {at360.get(), 1, 2}, {at360.get(), 0, 0},
                 {at360.get(), 650000, 1805555}, {at250_5.get(), 501, 2000}, {at250_5.get(), 1, 3}};
    for (const Case& c : to_ms) EXPECT_EQ(WAVREC_SignalStreamSamplesTomS(c.s, c.samples), c.ms) << c.samples;
    // Cut here as well, so a round trip can lose a sample: sample 1 is 2 ms, and 2 ms are 0.72
    // samples. The largest input checks that nothing overflows on the way: 4,294,967,295 * 0.36
    // gives 1,546,188,226.
    struct Back {
        WavrecSignalStream* s;
        uint32_t ms, samples;
    } to_samples[] = {{at360.get(), 1000, 360}, {at360.get(), 1, 0},       {at360.get(), 2778, 1000},
                      {at250_5.get(), 2000, 501}, {at250_5.get(), 3, 0}, {at360.get(), 0xFFFFFFFF, 1546188226}};
    for (const Back& c : to_samples) EXPECT_EQ(WAVREC_SignalStreammSToSamples(c.s, c.ms), c.samples) << c.ms;
}

TEST(SignalTime, MITTimeTexts) {
    char start[16];
    std::snprintf(start, sizeof start, "%u", kStart);
    ConvertedStream s(360u << 16, {{"SignalCreationTimeLocal", start}});
    // "e" is the last sample, not the count. Plain times count from the start of the stream, so
    // "1:30" is 90 * 360 = 32,400; results are not held to the 10,000 frames present. Bracketed
    // times are clock times, from which the start is subtracted, and their dates put the day
    // first.
    struct Case {
        const char* text;
        uint32_t sample;
    } cases[] = {
        {"e", 9999},
        {"s123", 123},
        {"s", kNoSample},
        {"s12x", kNoSample},
        {"c", kNoSample},
        {"i", kNoSample},
        {"o", kNoSample},
        {"x", kNoSample},
        {"", kNoSample},
        {"10", 3600},
        {"0.5", 180},
        {"1:30", 32400},
        {"1:00:00", 1296000},
        {"0:0:1.25", 450},
        {"1:2:3:4", kNoSample},
        {"1:", kNoSample},
        {"[10:00:01]", 360},
        {"[10:01:00 01/01/2000]", 21600},
        // The month counts from 1: the second of January, not of February.
        {"[10:00:01 02/01/2000]", 86401u * 360},
        {"[10:00:00 01/02/2000]", 31u * 86400 * 360},
        {"[09:59:59]", kNoSample},   // before the start
        {"[10:00:01 05]", kNoSample},  // a day without its month
        {"[10:00]", kNoSample},
    };
    for (const Case& c : cases) EXPECT_EQ(WAVREC_SignalStreamMITTimeToSampleNumber(s.get(), c.text), c.sample) << c.text;
    EXPECT_EQ(WAVREC_SignalStreamMITTimeToSampleNumber(s.get(), nullptr), kNoSample);
}

TEST(SignalTime, SampleToTimeOfDay) {
    char start[16];
    std::snprintf(start, sizeof start, "%u", kStart);
    ConvertedStream s(360u << 16, {{"SignalCreationTimeLocal", start}});
    // Dates are written month first here, so a day after the start reads 01/02/2000, which the
    // bracketed form would take for the first of February. Milliseconds are cut: sample 1 lies at
    // 2.78 and shows .002. A size of 12 leaves room for 11 characters and the terminator.
    struct Case {
        uint32_t sample;
        uint8_t size;
        const char* text;
    } cases[] = {
        {0, 64, "01/01/2000 10:00:00.000"},
        {540, 64, "01/01/2000 10:00:01.500"},
        {360 * 86400u, 64, "01/02/2000 10:00:00.000"},
        {1, 64, "01/01/2000 10:00:00.002"},
        {540, 12, "01/01/2000 "},
    };
    for (const Case& c : cases) {
        // The preset text would show up if a call returned 0 without writing.
        char out[64] = "unchanged";
        EXPECT_EQ(WAVREC_SignalStreamSampleToTOD(s.get(), c.sample, out, c.size), 0);
        EXPECT_STREQ(out, c.text) << c.sample;
    }
    // The bracketed time of a sample's time of day is that sample again.
    EXPECT_EQ(WAVREC_SignalStreamMITTimeToSampleNumber(s.get(), "[10:00:01 01/01/2000]"), 360u);
}

TEST(SignalTime, UnitsFollowTheRangeEntries) {
    ConvertedStream plain(360u << 16, {});
    EXPECT_EQ(WAVREC_SignalStreamADUToPhys(plain.get(), 1000), 0.0);
    EXPECT_EQ(WAVREC_SignalStreamADUToPhys(plain.get(), 0), 0.0);
    EXPECT_EQ(WAVREC_SignalStreamPhysToADU(plain.get(), 1.0), 0.0);  // no range to divide by

    // 200 units a millivolt around 1,024 at 11 bits.
    ConvertedStream mv(360u << 16, {{"MaxEqualsPhys", "5.115"}, {"MinEqualsPhys", "-5.12"}});
    EXPECT_NEAR(WAVREC_SignalStreamADUToPhys(mv.get(), 1024), 0.0, 1e-9);
    EXPECT_NEAR(WAVREC_SignalStreamADUToPhys(mv.get(), 1224), 1.0, 1e-9);
    EXPECT_NEAR(WAVREC_SignalStreamADUToPhys(mv.get(), 0), -5.12, 1e-9);
    EXPECT_NEAR(WAVREC_SignalStreamADUToPhys(mv.get(), 2047), 5.115, 1e-9);
    EXPECT_NEAR(WAVREC_SignalStreamPhysToADU(mv.get(), 1.0), 1224.0, 1e-9);
    EXPECT_NEAR(WAVREC_SignalStreamPhysToADU(mv.get(), -5.12), 0.0, 1e-9);
}
