// Synthetic recordings: WriteSyntheticRecording.
#include "tools/synthrec/synthetic_recording.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <memory>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/record_writer.h"
#include "platform/kernel/file.h"

namespace {

// Makes recordings in two ways: from a beat plan computed first and then rendered sample by sample
// as sums of Gaussians, or by copying a source recording's minutes round and round. Both paths
// open through OpenWriter, pass one value per lead to each CompressWrite call and end in
// CloseWriter, which renames the finished file or deletes a failed one. The settings record must
// exist first, since OpenWriter borrows its DataPath. Random draws start from fixed seeds, so
// equal options give equal samples.
struct WAVE {
    double centre, width, amplitude;  // samples after R, sigma in samples, sample units
};

// Lead shapes of a normal and a ventricular beat (about 70 units a mV).
const WAVE kNormal[3][4] = {
    {{-22, 3.0, 10}, {-2, 1.2, -8}, {0, 1.3, 90}, {30, 6.0, 20}},
    {{-22, 3.0, 7}, {0, 1.4, 60}, {3, 1.4, -15}, {32, 6.0, 14}},
    {{-22, 3.0, 5}, {0, 1.3, -50}, {3, 1.5, 12}, {30, 6.0, -10}},
};
const WAVE kVentricular[3][4] = {
    {{0, 0, 0}, {0, 4.0, -70}, {6, 4.0, 40}, {35, 8.0, 25}},
    {{0, 0, 0}, {0, 4.5, 80}, {8, 4.0, -20}, {36, 8.0, -20}},
    {{0, 0, 0}, {0, 4.0, 50}, {7, 4.0, -20}, {35, 8.0, 12}},
};

// The P wave of each lead alone (the first wave of kNormal), taken away in fibrillation.
const WAVE kPWave[3][4] = {
    {kNormal[0][0], {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {kNormal[1][0], {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {kNormal[2][0], {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
};

// Adds up the Gaussians at k samples from R. A width of 0 marks an unused slot and must be
// skipped, as it would divide by zero. For kNormal[0] at k = 0 the R wave gives 90 and the wave at
// -2 about -2, near 88 in all.
double Shape(const WAVE (&waves)[4], double k) {
    double v = 0;
    for (const WAVE& w : waves)
        if (w.width > 0) v += w.amplitude * std::exp(-0.5 * std::pow((k - w.centre) / w.width, 2));
    return v;
}

// Opens the writer for a recording in outdir; the written file's path in *written.
bool OpenWriter(int leads, bool pacer, const std::string& outdir, std::string* written, std::string* error,
                int startHour, int startMinute) {
    char saved[kIniStringLength];
    // The folder is swapped in only around CompressOpen and put back before the result is looked
    // at, so a failed open leaves the settings as they were.
    std::memcpy(saved, Settings->DataPath, sizeof saved);
    // An empty outdir stays empty: with a slash added it would name the root folder.
    std::string folder = outdir.empty() || outdir.back() == '/' ? outdir : outdir + "/";
    std::snprintf(Settings->DataPath, sizeof Settings->DataPath, "%s", folder.c_str());
    COMPRESS_PARAMS p{};
    p.streamFlags[kStreamCh1] = p.streamFlags[kStreamCh2] = 1;
    p.streamFlags[kStreamCh3] = leads == 3 ? 1 : 0;
    p.streamFlags[kStreamPacer] = pacer ? 1 : 0;
    p.stateByte = 0xFF;
    // kUnitsPerMillivolt (71.68) is computed from these same three words; change both together, or
    // ST shifts and fibrillation waves get the wrong height.
    p.recordingParams[0] = 350;
    p.recordingParams[1] = 512;
    p.recordingParams[2] = 2500;
    const std::uint16_t start[5] = {2026, 1, 2, static_cast<std::uint16_t>(startHour),
                                    static_cast<std::uint16_t>(startMinute)};
    std::memcpy(p.start, start, sizeof start);
    p.formatMark = kFormatMarkConverted;
    const int opened = CompressOpen(&p);
    std::memcpy(Settings->DataPath, saved, sizeof saved);
    if (opened != 1) {
        *error = "the recording could not be created in " + outdir;
        return false;
    }
    *written = DownloadTargetPath;
    return true;
}

// Called after failed writes too, because the writer must be closed before its file is deleted or
// renamed.
bool CloseWriter(bool ok, const std::string& written, const std::string& outdir, const std::string& name,
                 std::string* error) {
    CompressClose();
    if (!ok) {
        plat::KFileDelete(written);
        *error = "writing the recording failed";
        return false;
    }
    std::string folder = outdir.empty() || outdir.back() == '/' ? outdir : outdir + "/";
    const std::string target = folder + name + ".X00";
    if (!plat::KFileReplace(written, target)) {
        *error = "cannot rename " + written + " to " + target + "; it was removed";
        plat::KFileDelete(written);
        return false;
    }
    return true;
}

// Units a millivolt of the scale words 350/512/2500.
constexpr double kUnitsPerMillivolt = 350.0 * 512.0 / 2500.0;

// The fibrillation waves of the --af minutes, which have no P wave: per lead, an oscillation
// whose every cycle takes a frequency of 4 to 9 Hz and an amplitude of 0.05 to 0.1 mV at
// random (fixed seed), so that the baseline before a QRS neither holds still nor repeats.
struct FIBRILLATION_WAVES {
    std::uint32_t seed = 7;
    double phase[3] = {0, 2, 4};
    double hz[3] = {6, 5, 7};
    double amplitude[3] = {7, 6, 5};
    double Draw() {  // 0 .. 1
        // Unsigned arithmetic wraps modulo 2^32. The low 8 bits, which repeat soonest in such a
        // generator, are dropped.
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    }
    // Advances the lead's phase, so it must be called once per sample and lead, in order; outside
    // the fibrillation minutes the phase stands still. New values are drawn only as a cycle ends,
    // where the sine is near 0, so a new amplitude (3.6 to 7.2 units) makes no large jump.
    double Next(const SYNTHETIC_OPTIONS& o, std::int64_t i, int lead) {
        const std::int64_t from = static_cast<std::int64_t>(o.afFrom) * kSamplesPerMinute;
        const std::int64_t to = static_cast<std::int64_t>(o.afTo) * kSamplesPerMinute;
        if (o.afTo <= o.afFrom || i < from || i >= to) return 0;
        const double kTwoPi = 2 * 3.14159265358979323846;
        phase[lead] += kTwoPi * hz[lead] / kSamplesPerSecond;
        if (phase[lead] >= kTwoPi) {
            phase[lead] -= kTwoPi;
            hz[lead] = 4 + 5 * Draw();
            amplitude[lead] = kUnitsPerMillivolt * 0.1 * (0.5 + 0.5 * Draw());
        }
        return amplitude[lead] * std::sin(phase[lead]);
    }
};

}  // namespace

bool WriteSyntheticRecording(const SYNTHETIC_OPTIONS& o, const std::string& outdir, const std::string& name,
                             std::vector<SYNTHETIC_BEAT>* beats, std::string* error) {
    if (!Settings) {
        *error = "no settings record";
        return false;
    }
    if (o.leads < 2 || o.leads > 3 || o.minutes < 1 || o.rate < 20 || o.rate > 250) {
        *error = "options out of range";
        return false;
    }
    const std::int64_t total = static_cast<std::int64_t>(o.minutes) * kSamplesPerMinute;
    const int rr = kSamplesPerMinute / o.rate;
    beats->clear();
    std::uint32_t seed = 2026;
    // The RR that starts at sample p, with the sinusoidal modulation when one is asked for.
    auto rrAt = [&](std::int64_t p) -> std::int64_t {
        if (o.rrSineSeconds <= 0 || o.rrSineMs == 0) return rr;
        const double seconds = static_cast<double>(p) / kSamplesPerSecond;
        const double samples = o.rrSineMs * kSamplesPerSecond / 1000.0;
        return rr + std::lround(samples * std::sin(2 * 3.14159265358979323846 * seconds / o.rrSineSeconds));
    };
    // p is where beat n falls if nothing moves it. The 40 samples kept free at the end leave room
    // for the last T wave's peak. Beats in fibrillation count in n too, as continue still runs
    // ++n.
    for (std::int64_t p = rr, n = 1; p < total - 40; ++n) {
        const std::int64_t minute = p / kSamplesPerMinute;
        const std::int64_t step = rrAt(p);
        if (o.afTo > o.afFrom && minute >= o.afFrom && minute < o.afTo) {
            beats->push_back(SYNTHETIC_BEAT{p, 'N', true});
            seed = seed * 1103515245u + 12345u;
            const double u = ((seed >> 8) & 0xFFFF) / 32767.5 - 1.0;  // -1 .. 1
            p += std::lround(step * (1.0 + 0.25 * u));
            continue;
        }
        const bool v = o.ventricularEvery > 0 && n % o.ventricularEvery == 0;
        // A beat due as both is ventricular. A premature beat resets the rhythm: with p = 1000 and
        // a step of 100 it falls at 970 and the next is due at 1070.
        if (!v && o.supraEvery > 0 && n % o.supraEvery == 0) {
            const std::int64_t early = p - step * 3 / 10;
            beats->push_back(SYNTHETIC_BEAT{early, 'S'});
            p = early + step;
            continue;
        }
        // A ventricular beat comes a third early while p still moves on by a full step, so the
        // rhythm keeps its place: with p = 1000 and a step of 100 it falls at 967, the next at
        // 1100.
        beats->push_back(SYNTHETIC_BEAT{v ? p - step / 3 : p, v ? 'V' : 'N'});
        // Ventricular and premature beats start no pause, even when their number is due for one.
        // 3000 ms makes 375 samples.
        const bool pause = !v && o.pauseEvery > 0 && o.pauseMs > 0 && n % o.pauseEvery == 0;
        p += pause ? static_cast<std::int64_t>(o.pauseMs) * kSamplesPerSecond / 1000 : step;
    }

    std::string written;
    if (!OpenWriter(o.leads, o.paced, outdir, &written, error, o.startHour, o.startMinute)) return false;
    const double stShift = o.stShiftMicrovolts * kUnitsPerMillivolt / 1000.0;

    FIBRILLATION_WAVES fibrillation;
    bool eventThisMinute = false;
    std::size_t next = 0;  // the first beat that may still reach the current sample
    bool ok = true;
    // Beats up to 60 samples away on either side are summed, as neighbours overlap at high rates;
    // the T waves have faded to about 0.2 units by then. next only moves forward, which relies on
    // the beats being in ascending order.
    for (std::int64_t i = 0; i < total && ok; ++i) {
        while (next < beats->size() && (*beats)[next].position < i - 60) ++next;
        double v[3] = {0, 0, 0};
        bool spike = false;
        for (std::size_t b = next; b < beats->size() && (*beats)[b].position <= i + 60; ++b) {
            const double k = static_cast<double>(i - (*beats)[b].position);
            const bool vent = (*beats)[b].label == 'V';
            for (int l = 0; l < o.leads; ++l)
                v[l] += Shape(vent ? kVentricular[l] : kNormal[l], k) -
                        ((*beats)[b].noP ? Shape(kPWave[l], k) : 0.0);
            // The beat's own minute decides, not the sample's, so an ST segment that crosses into
            // another minute is not cut. stShiftTo is included, unlike afTo.
            const std::int64_t minute = (*beats)[b].position / kSamplesPerMinute;
            if (stShift != 0 && minute >= o.stShiftFrom && minute <= o.stShiftTo)
                for (int l = 0; l < o.leads; ++l) v[l] += stShift * StShift(k);
            if (o.paced && !vent && i == (*beats)[b].position - 10) spike = true;
        }
        std::uint16_t s[3];
        // The third lead is worked out for two-lead recordings too: the leads draw from one seed,
        // so leads 1 and 2 get the same fibrillation waves either way.
        for (int l = 0; l < 3; ++l) {
            const double wobble = o.noise * std::sin(0.37 * static_cast<double>(i) + l);
            const long x = std::lround(255.0 + v[l] + wobble + fibrillation.Next(o, i, l));
            s[l] = static_cast<std::uint16_t>(x < 0 ? 0 : x > 511 ? 511 : x);
        }
        // The first spike of a minute also marks the minute's event position.
        const bool event = spike && !eventThisMinute;
        if (event) eventThisMinute = true;
        // Cleared after the event is taken, so a spike on a minute's last sample still belongs to
        // that minute.
        if ((i + 1) % kSamplesPerMinute == 0) eventThisMinute = false;
        ok = CompressWrite(s[0], s[1], s[2], spike ? 1 : 0, event ? 1 : 0, 0, 0, 0) == 1;
    }
    return CloseWriter(ok, written, outdir, name, error);
}

// Half cosines smooth both ramps: k = 5.5 gives 0.5 on the way up and k = 24.5 gives 0.5 on the
// way down. Before R the share is 0.
double StShift(double k) {
    const double kPi = 3.14159265358979323846;
    if (k <= 4 || k >= 27) return 0;
    if (k < 7) return 0.5 - 0.5 * std::cos(kPi * (k - 4) / 3);
    if (k <= 22) return 1;
    return 0.5 + 0.5 * std::cos(kPi * (k - 22) / 5);
}

// Output minute m comes from source minute m % rows, so three minutes copied to seven run 0 1 2 0
// 1 2 0. The copy is opened without the pacer stream and passes 0 for the spike, so a paced
// source's spike marks are not carried over.
bool WriteRepeatedRecording(const std::string& source, int minutes, int leads, const std::string& outdir,
                            const std::string& name, std::string* error, int startHour, int startMinute) {
    if (!Settings) {
        *error = "no settings record";
        return false;
    }
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t header[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    const int rows = BuildBlockIndex(index.get(), header, source.c_str(), &spikes);
    if (rows <= 0) {
        *error = source + ": no minutes to read";
        return false;
    }
    const int sourceLeads = index->channelFlags[kFlagCh3] ? 3 : 2;
    FileHandle file = FileOpen(source.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + source;
        return false;
    }
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::vector<std::uint16_t>> lead(3, std::vector<std::uint16_t>(kPlainValuesPerBlock, 255));
    std::string written;
    if (!OpenWriter(leads, false, outdir, &written, error, startHour, startMinute)) {
        FileClose(file);
        return false;
    }
    bool ok = true;
    for (int m = 0; m < minutes && ok; ++m) {
        for (int l = 0; l < sourceLeads && ok; ++l)
            ok = ReadSignalBlock(index.get(), buffer.get(), m % rows, l + 1, file, 9, 12, lead[l].data(),
                                 lead[l].size()) == 1;
        for (int i = 0; i < kPlainValuesPerBlock && ok; ++i) {
            // Both leads carry the zero line of 255, so one is taken off: 300 + 270 - 255 = 315.
            // The sum can leave 0 to 511 and is clamped.
            int third = sourceLeads == 3 ? lead[2][i] : lead[0][i] + lead[1][i] - 255;
            third = third < 0 ? 0 : third > 511 ? 511 : third;
            ok = CompressWrite(lead[0][i], lead[1][i], static_cast<std::uint16_t>(third), 0, 0, 0, 0, 0) == 1;
        }
    }
    FileClose(file);
    return CloseWriter(ok, written, outdir, name, error);
}
