// Recordings made from real ECG: the WFDB readers, the resampler and the conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "holdrix/recordings/record_writer.h"
#include "recording_fixture.h"
#include "scratch_dir.h"
#include "tools/wfdb2rec/wfdb_convert.h"

namespace {

// Synthetic sines and constants check the resampler and the amplitude scale by arithmetic; record
// 100 and small broken files check the readers. The conversion is then checked as a library call,
// whose stored samples are compared both with the channels handed to the writer and with an
// interpolation of the source, and as a command, by exit status, printed text and files left
// behind. Tests that need the MIT-BIH records begin with REQUIRE_MITDB and are skipped where those
// are absent; the others make their own input. Output goes to scratch folders, so the shared
// records are only read.
std::string MitdbFolder() {
    return testsupport::SharedDataDir() + "/mitdb";
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would end the helper and the test would run on.
#define REQUIRE_MITDB()                                                                   \
    if (!std::filesystem::exists(MitdbFolder() + "/100.hea"))                             \
        GTEST_SKIP() << "the MIT-BIH records are not at " << MitdbFolder();

// Covers the half-open range from..to-1, so `to` may equal v.size() but not exceed it. An empty
// range gives 0.
double Peak(const std::vector<double>& v, std::size_t from, std::size_t to) {
    double peak = 0;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

// Amplitude 1, with sample i taken at i / rate seconds, so the expected peak after a perfect pass
// band is 1.
std::vector<double> Sine(double hz, double rate, int n) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = std::sin(2 * M_PI * hz * i / rate);
    return v;
}

}  // namespace

TEST(Resample, LowPassKeepsTheEcgBandAndRemovesWhatWouldAlias) {
    // 10 Hz passes at full height; 100 Hz (above 62.5 Hz) would fold to 25 Hz under plain
    // decimation and must be removed instead.
    std::vector<double> pass = ResampleLowPass(Sine(10, 360, 36000), 360, 125);
    std::vector<double> stop = ResampleLowPass(Sine(100, 360, 36000), 360, 125);
    // 36,000 inputs x 125 / 360 = 12,500 outputs.
    ASSERT_EQ(pass.size(), 12500u);
    // The window leaves out 500 outputs, 4 s, at each end. At 125/s a 10 Hz sine falls on phases
    // that are multiples of 1/25 cycle, so its highest sample is sin(2 pi x 0.24) = 0.998 and not
    // 1; the tolerance has to cover that.
    EXPECT_NEAR(Peak(pass, 500, 12000), 1.0, 0.01);
    EXPECT_LT(Peak(stop, 500, 12000), 0.01);
    std::vector<double> flat = ResampleLowPass(std::vector<double>(3600, 2.5), 360, 125);
    // Every output is checked, the ends included: a constant must come through without a change of
    // level and without fading where the input begins and stops.
    for (double v : flat) ASSERT_NEAR(v, 2.5, 1e-9);
    // Output sample n stands at input time n x 2.88.
    std::vector<double> slow = ResampleLowPass(Sine(1, 360, 3600), 360, 125);
    // This pins the timing. Where a 1 Hz sine is steepest it moves 2 pi / 125 = 0.05 per output
    // sample, so 1e-3 allows a shift of only about 0.02 of a sample there.
    for (int n = 200; n < 1000; n += 37) EXPECT_NEAR(slow[n], std::sin(2 * M_PI * n / 125.0), 1e-3) << n;
}

TEST(Resample, AmplitudeScale) {
    // The same factor as 350 x 512 / 2500, the three scale words the dump test below expects.
    EXPECT_DOUBLE_EQ(kUnitsPerMillivolt, 71.68);
    EXPECT_EQ(MillivoltsToSample(0), 255);
    EXPECT_EQ(MillivoltsToSample(1), 327);   // 255 + 71.68
    // 255 - 71.68 = 183.32 goes down to 183 while 326.68 above goes up to 327, so the pair demands
    // rounding to the nearest and not truncation.
    EXPECT_EQ(MillivoltsToSample(-1), 183);
    EXPECT_EQ(MillivoltsToSample(5), 511);   // kept within 0..511
    EXPECT_EQ(MillivoltsToSample(-5), 0);
}

TEST(WfdbRecord, ReadsHeaderSignalAndAnnotationsOfRecord100) {
    REQUIRE_MITDB();
    WFDB_RECORD r;
    std::string error;
    ASSERT_TRUE(ReadWfdbRecord(MitdbFolder() + "/100", &r, &error)) << error;
    EXPECT_EQ(r.frequency, 360);
    ASSERT_EQ(r.signals.size(), 2u);
    EXPECT_EQ(r.sampleCount, 650000);
    for (std::size_t s = 0; s < 2; ++s) {
        EXPECT_EQ(r.signals[s].gain, 200);
        EXPECT_EQ(r.signals[s].baseline, 1024);
        EXPECT_EQ(r.samples[s][0], r.signals[s].initialValue);
        // The header's checksum is the low 16 bits of the sum of a signal's samples, read as
        // signed: a sum of 40,000 would give -25,536. It covers the whole signal, where
        // initialValue covers just the first sample.
        long sum = 0;
        for (int v : r.samples[s]) sum += v;
        EXPECT_EQ(static_cast<std::int16_t>(sum & 0xFFFF), r.signals[s].checksum) << "signal " << s;
    }
    EXPECT_EQ(r.signals[0].description, "MLII");

    std::vector<WFDB_ANNOTATION> annotations;
    ASSERT_TRUE(ReadMitAnnotations(MitdbFolder() + "/100.atr", &annotations, &error)) << error;
    std::map<std::string, int> beats;
    // Starts at -1 so that an annotation at sample 0 passes. Equal positions are allowed, going
    // back is not.
    long previous = -1;
    for (const WFDB_ANNOTATION& a : annotations) {
        EXPECT_GE(a.sample, previous);
        previous = a.sample;
        if (MitIsBeat(a.code)) ++beats[MitMnemonic(a.code)];
    }
    // The three counts add up to 2,273, the number of beats the conversion test expects for this
    // record.
    EXPECT_EQ(beats["N"], 2239);
    EXPECT_EQ(beats["A"], 33);
    EXPECT_EQ(beats["V"], 1);
    // Since the positions never fall, checking the last one bounds them all by the record length.
    EXPECT_LT(previous, 650000);
}

TEST(WfdbRecord, MissingOrBrokenRecordsGiveAReason) {
    testsupport::ScratchDir dir;
    WFDB_RECORD r;
    std::string error;
    EXPECT_FALSE(ReadWfdbRecord(dir.str() + "/none", &r, &error));
    EXPECT_NE(error.find("none.hea"), std::string::npos);
    // The header promises 1,000 frames. Format 212 packs two 12-bit samples into 3 bytes, so with
    // two signals the 300 bytes written next hold 100 frames.
    testsupport::WriteWholeFile(dir.path() / "cut.hea", "cut 2 360 1000\ncut.dat 212 200 11 1024 0 0 0 I\n"
                                                        "cut.dat 212 200 11 1024 0 0 0 II\n");
    testsupport::WriteWholeFile(dir.path() / "cut.dat", std::string(300, '\0'));
    EXPECT_FALSE(ReadWfdbRecord(dir.str() + "/cut", &r, &error));
    EXPECT_NE(error.find("frames, the header says"), std::string::npos);
    std::vector<WFDB_ANNOTATION> a;
    // Read as a little-endian word this is 0x0405: code 1 in the top six bits, an interval of 5
    // samples in the low ten. The length is given explicitly so that exactly these two bytes are
    // written.
    testsupport::WriteWholeFile(dir.path() / "cut.atr", std::string("\x05\x04", 2));  // one N, no end mark
    EXPECT_FALSE(ReadMitAnnotations(dir.str() + "/cut.atr", &a, &error));
    EXPECT_NE(error.find("without its end mark"), std::string::npos);
}

class RealEcg : public RecordingTest {};

TEST_F(RealEcg, Records100And119BecomeThirtyMinuteRecordings) {
    REQUIRE_MITDB();
    struct Expect {
        const char* record;
        long beats;
    };
    for (const Expect& e : {Expect{"100", 2273}, Expect{"119", 1987}}) {
        WFDB_CONVERSION result;
        std::string error;
        ASSERT_TRUE(ConvertWfdbRecord(MitdbFolder() + "/" + e.record, dir.str(), &result, &error)) << error;
        EXPECT_EQ(result.recordingPath, DataFolder() + e.record + ".X00");
        // 649,999 / 2.88 = 225,694.1, so the last output is number 225,694 and the count is one
        // more. Thirty minutes take 30 x 7,500 = 225,000; the other 695 samples fill no minute and
        // get no index row.
        EXPECT_EQ(result.samples, 225695);  // inputs 0..649,999 at steps of 2.88; the last minute unfinished
        EXPECT_EQ(Index(result.recordingPath).rowCount, 30) << e.record;

        // The reference beats: one line each, positions at 125/s, MIT labels.
        std::ifstream ref(result.referencePath);
        long lines = 0;
        long position = 0;
        std::string label;
        long last = -1;
        // The loop ends at the first line that does not parse, and at once if the file is missing;
        // either way the line count below fails.
        while (ref >> position >> label) {
            ++lines;
            EXPECT_GE(position, last);
            last = position;
        }
        EXPECT_EQ(lines, e.beats) << e.record;
        EXPECT_EQ(result.beats, e.beats);

        // The recording reads back as the resampled signal: exactly what the writer was
        // given (its step limit aside) and, within a tolerance, the original at 125/s.
        WFDB_RECORD wfdb;
        ASSERT_TRUE(ReadWfdbRecord(MitdbFolder() + "/" + e.record, &wfdb, &error));
        std::vector<std::vector<int>> channels = RecordingChannels(wfdb);
        for (int c = 0; c < 2; ++c) {
            std::vector<std::uint16_t> back = ReadChannel(result.recordingPath, c + 1);
            ASSERT_EQ(back.size(), 225000u);
            // The resampled channel is longer than what is stored, so it is cut to the thirty full
            // minutes before the comparison.
            std::vector<std::uint16_t> given(channels[c].begin(), channels[c].begin() + 225000);
            EXPECT_EQ(back, ExpectedStored(given)) << e.record << " channel " << c + 1;

            // Linear interpolation of the 360/s original, in sample units.
            double total = 0;
            int worse = 0;
            for (std::size_t n = 0; n < back.size(); ++n) {
                // Output n = 1 stands at t = 2.88, so k = 2, f = 0.88 and the value is 0.12 of
                // sample 2 plus 0.88 of sample 3. The last n, 224,999, needs sample 647,998, still
                // inside the record.
                double t = n * 360.0 / 125.0;
                std::size_t k = static_cast<std::size_t>(t);
                double f = t - k;
                double adc = wfdb.samples[c][k] * (1 - f) + wfdb.samples[c][k + 1] * f;
                // Baseline 1,024 and gain 200 are written out here, independent of the converter:
                // adc 1,224 is 1 mV and gives 326.68. The result is neither rounded nor limited to
                // 0..511.
                double units = 255 + (adc - 1024) / 200.0 * 71.68;
                double diff = std::fabs(back[n] - units);
                total += diff;
                if (diff > 8) ++worse;
            }
            // Interpolation does not low-pass, and the writer limits steps, so steep slopes may
            // differ. The mean must stay under 1.5 units, about 0.02 mV, and fewer than 1,125
            // samples may be more than 8 units, about 0.11 mV, away.
            EXPECT_LT(total / back.size(), 1.5) << e.record << " channel " << c + 1;
            EXPECT_LT(worse, 225000 / 200) << e.record << " channel " << c + 1;
        }
    }
}

TEST(Wfdb2RecTool, PrintsThePathAndTheDumpShowsThirtyMinutes) {
    REQUIRE_MITDB();
    testsupport::ScratchDir dir;
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    // If popen fails, *status keeps the caller's value, hence the start at -1. Otherwise it is the
    // wait status from pclose and not the bare exit code, so the callers compare it with 0 only.
    auto run = [](const std::string& command, int* status) {
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return output;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) output += line;
        *status = pclose(pipe);
        return output;
    };
    int status = -1;
    std::string printed = run(bin + "hx-wfdb2rec " + MitdbFolder() + "/119 " + dir.str() + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    // The command joins stderr to stdout, so this exact match also shows that the tool printed no
    // warnings.
    EXPECT_EQ(printed, dir.str() + "/119.X00\n");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "119.ref"));
    // Exactly the recording and its reference file: no working file may remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);

    std::string dump = run(bin + "hx-recdump " + dir.str() + "/119.X00 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(dump.find("minutes             30 (225000 samples"), std::string::npos) << dump;
    EXPECT_NE(dump.find("amplitude scale     350 512 2500 (71.68 sample units per mV)"), std::string::npos);
    EXPECT_NE(dump.find("      29  "), std::string::npos);

    run(bin + "hx-wfdb2rec " + dir.str() + "/none " + dir.str() + " 2>&1", &status);
    EXPECT_NE(status, 0);
    run(bin + "hx-wfdb2rec 2>&1", &status);
    EXPECT_NE(status, 0);
}

// A conversion that fails after the recording was written (its reference file cannot be
// made), or before (the annotations cannot be read), leaves no recording without its
// reference file in the folder.
TEST(Wfdb2RecTool, AFailedConversionLeavesNoRecordingWithoutItsReference) {
    REQUIRE_MITDB();
    testsupport::ScratchDir dir;
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    const std::filesystem::path source = dir.path() / "src";
    std::filesystem::create_directories(source);
    // The record is copied because the cases rename its files, which must not happen in the shared
    // folder.
    for (const char* ext : {".hea", ".dat", ".atr"})
        std::filesystem::copy_file(MitdbFolder() + "/100" + ext, source / (std::string("100") + ext));
    // The order of the cases matters: both work on the same source folder, and the second first
    // undoes the rename made by the first.
    const struct {
        const char* name;
        void (*damage)(const std::filesystem::path& source, const std::filesystem::path& out);
        const char* says;
        const char* stays;  // what the test put into the output folder
    } cases[] = {
        {"no annotation file", [](const std::filesystem::path& s, const std::filesystem::path&) {
             std::filesystem::rename(s / "100.atr", s / "100.atr.away");
         },
         "100.atr", nullptr},
        {"reference file cannot be made", [](const std::filesystem::path& s, const std::filesystem::path& o) {
             if (std::filesystem::exists(s / "100.atr.away")) std::filesystem::rename(s / "100.atr.away", s / "100.atr");
             // A folder under the reference file's name blocks the creation of the file even for a
             // user whom permission bits would not stop.
             std::filesystem::create_directories(o / "100.ref");
         },
         "cannot create", "100.ref"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path out = dir.path() / ("out" + std::to_string(n++));
        std::filesystem::create_directories(out);
        c.damage(source, out);
        int code = -1;
        const std::string printed =
            testsupport::RunCommand(bin + "hx-wfdb2rec " + (source / "100").string() + " " + out.string(), &code,
                                    dir.path() / "err.txt");
        const std::string err = testsupport::ReadWholeFile(dir.path() / "err.txt");
        EXPECT_EQ(code, 1);
        EXPECT_EQ(printed, "");
        // rfind with position 0 can match only at the start, so this tests the prefix.
        EXPECT_EQ(err.rfind("hx-wfdb2rec: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(out)) left.push_back(e.path().filename().string());
        // The order of a directory listing is unspecified, but at most one name is expected here,
        // so no sorting is needed.
        EXPECT_EQ(left, c.stays ? std::vector<std::string>{c.stays} : std::vector<std::string>{});
    }
}

// hx-recdump refuses a header whose amplitude scale words are unwritten (0xFFFF), with the
// words in its message, and leaves the file as it was.
TEST(Wfdb2RecTool, TheDumpRefusesUnwrittenScaleWords) {
    testsupport::ScratchDir dir;
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    int code = -1;
    testsupport::RunCommand(bin + "hx-synthrec --minutes 1 " + dir.str() + " s", &code);
    ASSERT_EQ(code, 0);
    const std::string clean = testsupport::ReadWholeFile(dir.path() / "s.X00");
    for (int word = 0; word < 3; ++word) {
        SCOPED_TRACE(word);
        std::string damaged = clean;
        // The words lie at bytes 18, 20 and 22; word 1 sets bytes 20 and 21. With both bytes 0xFF
        // the value is 65535 in either byte order.
        damaged[18 + 2 * word] = damaged[19 + 2 * word] = static_cast<char>(0xFF);
        const std::filesystem::path file = dir.path() / ("w" + std::to_string(word) + ".X00");
        testsupport::WriteWholeFile(file, damaged);
        const std::string printed = testsupport::RunCommand(bin + "hx-recdump " + file.string(), &code,
                                                            dir.path() / "err.txt");
        EXPECT_EQ(code, 1);
        EXPECT_EQ(printed, "");
        const std::string err = testsupport::ReadWholeFile(dir.path() / "err.txt");
        EXPECT_NE(err.find(file.string() + ": its amplitude scale words ("), std::string::npos) << err;
        EXPECT_NE(err.find("65535"), std::string::npos) << err;
        EXPECT_NE(err.find(") are not a recording's"), std::string::npos) << err;
        EXPECT_EQ(testsupport::ReadWholeFile(file), damaged);
    }
    // The undamaged file must still dump, which ties the refusals above to the overwritten words.
    testsupport::RunCommand(bin + "hx-recdump " + (dir.path() / "s.X00").string(), &code);
    EXPECT_EQ(code, 0);
}
