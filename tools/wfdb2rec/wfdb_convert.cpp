// WFDB record -> recording.
//   ResampleLowPass, MillivoltsToSample, RecordingChannels, WriteReferenceBeats, ConvertWfdbRecord
#include "tools/wfdb2rec/wfdb_convert.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/record_writer.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The window takes in inputs k0 - 71 to k0 + 72, so one output value is the weighted sum of 144
// inputs.
constexpr int kHalfWidth = 72;  // input samples on each side

// x is exactly 0 when an output falls on an input sample; sin(0) / 0 would be NaN there and spoil
// the whole sum, so the limit 1 is returned.
double Sinc(double x) { return x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x); }

// The weights of one output position at fractional offset `fraction` behind input k0.
void Weights(double fraction, double cutoff, std::vector<double>* w) {
    w->resize(2 * kHalfWidth);
    double sum = 0;
    for (int j = 0; j < 2 * kHalfWidth; ++j) {
        // For fraction 0 the distances run from -71 to 72, for 0.88 from -71.88 to 71.12, so x
        // stays within -1..1 and the window fades to 0 at its edges.
        double d = (j - kHalfWidth + 1) - fraction;  // input k0 - H + 1 + j lies d from t
        double x = d / kHalfWidth;                   // -1..1 across the window
        double window = std::fabs(x) >= 1 ? 0 : 0.42 + 0.5 * std::cos(kPi * x) + 0.08 * std::cos(2 * kPi * x);
        (*w)[j] = 2 * cutoff * Sinc(2 * cutoff * d) * window;
        sum += (*w)[j];
    }
    // The cut-off sinc does not add up to exactly 1, and its sum varies with the fraction. Without
    // this division a flat input would come out with a slightly wrong level that changes from
    // output to output.
    for (double& v : *w) v /= sum;  // unit gain at 0 Hz
}

}  // namespace

std::vector<double> ResampleLowPass(const std::vector<double>& in, double fromRate, double toRate) {
    std::vector<double> out;
    if (in.empty() || fromRate <= 0 || toRate <= 0) return out;
    // For 360 -> 125 this is 0.4 * 125 / 360 = 0.139 cycles per input sample. When the rate goes
    // up, the input rate is the lower one and the result is 0.4.
    const double cutoff = 0.4 * std::min(fromRate, toRate) / fromRate;  // cycles per input sample
    const double step = fromRate / toRate;
    // The last output lies at or before the last input: 360 inputs at step 2.88 give floor(359 /
    // 2.88) + 1 = 125 outputs.
    const long count = static_cast<long>(std::floor((static_cast<double>(in.size()) - 1) / step)) + 1;
    // Integer rates repeat their phases: 360 -> 125 has 25 of them.
    long period = 0;
    // The fraction repeats once a whole number of steps covers a whole number of inputs: 360 and
    // 125 have the common divisor 5, and 125 / 5 = 25 steps of 2.88 cover exactly 72 inputs. Rates
    // that are not whole numbers keep period 0 and get their weights computed for each output.
    if (std::floor(fromRate) == fromRate && std::floor(toRate) == toRate) {
        long g = std::gcd(static_cast<long>(fromRate), static_cast<long>(toRate));
        period = static_cast<long>(toRate) / g;
        // The cap bounds the cache to 10000 sets of 144 doubles, about 11.5 MB; above it the
        // weights are recomputed instead.
        if (period > 10000) period = 0;
    }
    std::vector<std::vector<double>> phases(static_cast<std::size_t>(period));
    std::vector<double> w;
    const long last = static_cast<long>(in.size()) - 1;
    out.reserve(static_cast<std::size_t>(count));
    for (long n = 0; n < count; ++n) {
        double t = n * step;
        long k0 = static_cast<long>(std::floor(t));
        double fraction = t - k0;
        const std::vector<double>* weights = &w;
        if (period) {
            std::vector<double>& cached = phases[static_cast<std::size_t>(n % period)];
            // A phase is computed on its first use, and an empty vector marks it as not yet done.
            if (cached.empty()) Weights(fraction, cutoff, &cached);
            weights = &cached;
        } else {
            Weights(fraction, cutoff, &w);
        }
        double y = 0;
        for (int j = 0; j < 2 * kHalfWidth; ++j) {
            // k must be signed: for the first output it starts at -71, before the clamp below.
            long k = k0 - kHalfWidth + 1 + j;
            if (k < 0) k = 0;  // the ends are held
            if (k > last) k = last;
            y += (*weights)[j] * in[static_cast<std::size_t>(k)];
        }
        out.push_back(y);
    }
    return out;
}

int MillivoltsToSample(double millivolts) {
    // 1 mV gives 255 + 71.68 = 326.68, rounded to 327. The limits are reached near -3.56 mV and
    // +3.57 mV, and anything beyond them is flattened.
    long v = std::lround(255.0 + millivolts * kUnitsPerMillivolt);
    return static_cast<int>(v < 0 ? 0 : v > 511 ? 511 : v);
}

std::vector<std::vector<int>> RecordingChannels(const WFDB_RECORD& record) {
    std::vector<std::vector<int>> channels;
    // Signals after the third are dropped without an error.
    std::size_t count = std::min<std::size_t>(3, record.signals.size());
    for (std::size_t s = 0; s < count; ++s) {
        const WFDB_SIGNAL_INFO& info = record.signals[s];
        std::vector<double> mv(record.samples[s].size());
        // The gain cannot be 0 after ReadWfdbRecord, because ParseHeader replaces a 0 by 200. With
        // baseline 1024 and gain 200, the value 1224 becomes 1 mV.
        for (std::size_t i = 0; i < mv.size(); ++i) mv[i] = (record.samples[s][i] - info.baseline) / info.gain;
        std::vector<double> resampled = ResampleLowPass(mv, record.frequency, kSamplesPerSecond);
        std::vector<int> units(resampled.size());
        for (std::size_t i = 0; i < units.size(); ++i) units[i] = MillivoltsToSample(resampled[i]);
        channels.push_back(std::move(units));
    }
    return channels;
}

namespace {

std::string BaseName(const std::string& record) {
    std::size_t slash = record.find_last_of('/');
    return slash == std::string::npos ? record : record.substr(slash + 1);
}

bool WriteReferenceBeats(const std::vector<WFDB_ANNOTATION>& annotations, double frequency, const std::string& path,
                         long* beats, std::string* error) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        *error = "cannot create " + path;
        return false;
    }
    *beats = 0;
    for (const WFDB_ANNOTATION& a : annotations) {
        if (!MitIsBeat(a.code)) continue;
        // Output n of ResampleLowPass lies at input n * frequency / 125, so this is the inverse:
        // at 360 Hz, sample 370 becomes 128.47 and is written as 128. Changing one rate without
        // the other would shift the beats against the signal.
        long position = std::lround(a.sample * kSamplesPerSecond / frequency);
        out << position << ' ' << MitMnemonic(a.code) << '\n';
        ++*beats;
    }
    // Output is buffered, so a full disk may show up only on the flush; the check has to come
    // after it.
    out.flush();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool ConvertWfdbRecord(const std::string& record, const std::string& outdir, WFDB_CONVERSION* result,
                       std::string* error, int startHour, int startMinute) {
    WFDB_RECORD wfdb;
    if (!ReadWfdbRecord(record, &wfdb, error)) return false;
    // The annotations are read before anything is written: a record whose annotations
    // fail leaves no recording without its reference file.
    std::vector<WFDB_ANNOTATION> annotations;
    if (!ReadMitAnnotations(record + ".atr", &annotations, error, wfdb.frequency)) return false;
    // Streams 1 and 2 are switched on unconditionally below, so both need a signal behind them.
    if (wfdb.signals.size() < 2) {
        *error = "a recording needs at least two signals";
        return false;
    }
    if (!Settings) {
        *error = "no settings record";
        return false;
    }
    std::vector<std::vector<int>> channels = RecordingChannels(wfdb);

    char savedDataPath[kIniStringLength];
    // CompressOpen is steered through the global settings, so the caller's path is saved first and
    // must be put back on every way out.
    std::memcpy(savedDataPath, Settings->DataPath, sizeof savedDataPath);
    std::string folder = outdir;
    // The paths below are made by plain concatenation and rely on this slash.
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::snprintf(Settings->DataPath, sizeof Settings->DataPath, "%s", folder.c_str());

    COMPRESS_PARAMS p{};
    p.streamFlags[kStreamCh1] = p.streamFlags[kStreamCh2] = 1;
    // Without a third signal the stream stays off, and the write loop passes 0 in its place.
    p.streamFlags[kStreamCh3] = channels.size() > 2 ? 1 : 0;
    p.stateByte = 0xFF;
    // Record "mitdb/100" gives number 100; a name that does not start with digits gives 0.
    p.recordNumber = static_cast<std::uint16_t>(std::atoi(BaseName(record).c_str()));
    p.recordingParams[0] = 350;
    p.recordingParams[1] = 512;
    p.recordingParams[2] = 2500;
    plat::LocalTime now = plat::GetLocalTime();
    // Hour and minute fall back to the clock separately, each when it is negative.
    const int start[5] = {now.year, now.month, now.day, startHour < 0 ? now.hour : startHour,
                          startMinute < 0 ? now.minute : startMinute};
    for (int i = 0; i < 5; ++i) p.start[i] = static_cast<std::uint16_t>(start[i]);
    p.formatMark = kFormatMarkConverted;
    int opened = CompressOpen(&p);
    // Restored before the result is looked at, so a failed open leaves the settings unchanged too.
    std::memcpy(Settings->DataPath, savedDataPath, sizeof savedDataPath);
    if (opened != 1) {
        *error = "the recording could not be created in " + outdir;
        return false;
    }
    // Copied from the global right after the open, since the delete and the rename below both need
    // this name.
    std::string written = DownloadTargetPath;
    const std::size_t n = channels[0].size();
    bool ok = true;
    for (std::size_t i = 0; i < n && ok; ++i) {
        auto at = [&](std::size_t c) { return static_cast<std::uint16_t>(c < channels.size() ? channels[c][i] : 0); };
        ok = CompressWrite(at(0), at(1), at(2), 0, 0, 0, 0, 0) == 1;
    }
    // The writer is closed after a failed write as well, and before the file is deleted or
    // renamed.
    CompressClose();
    if (!ok) {
        plat::KFileDelete(written);
        *error = "writing the recording failed";
        return false;
    }
    // A stable name for the converted record, replacing an earlier conversion of it.
    result->recordingPath = folder + BaseName(record) + ".X00";
    if (!plat::KFileReplace(written, result->recordingPath)) {
        *error = "cannot rename " + written + " to " + result->recordingPath;
        return false;
    }
    result->samples = static_cast<long>(n);
    result->referencePath = folder + BaseName(record) + ".ref";
    // If the reference file fails, the recording already in place is deleted with it, so the two
    // files exist only as a pair.
    if (WriteReferenceBeats(annotations, wfdb.frequency, result->referencePath, &result->beats, error)) return true;
    plat::KFileDelete(result->recordingPath);
    plat::KFileDelete(result->referencePath);
    return false;
}
