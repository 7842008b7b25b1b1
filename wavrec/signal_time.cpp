// Time and unit conversions of a signal stream.
//   ToU32 (file-static)       a truncated, range-checked conversion of a double
//   ParseMITTime (file-static) the MIT time texts
//   WAVREC_SignalStreamSamplesTomS, WAVREC_SignalStreammSToSamples,
//   WAVREC_SignalStreamMITTimeToSampleNumber, WAVREC_SignalStreamSampleToTOD,
//   WAVREC_SignalStreamADUToPhys, WAVREC_SignalStreamPhysToADU
//
// The creation time "local" is a count of seconds in the local clock of the recorder, so a
// time of day is broken down and built up again as if it were universal time: a sample's time
// of day and the bracketed MIT time of that time of day are then each other's inverse in every
// time zone of the machine that reads the record.
#include "wavrec/signal_stream.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace wavrec {
namespace {

constexpr uint32_t kNoSample = 0xFFFFFFFFu;

// Truncated; a value outside 0 .. 2^32 - 1 (or not a number) gives 0xFFFFFFFF.
uint32_t ToU32(double v) {
    if (!(v >= 0.0) || v >= 4294967296.0) return kNoSample;
    return static_cast<uint32_t>(v);
}

double Rate(const WavrecSignalStream* s) { return static_cast<double>(s->parameters.rate_x65536); }

// "[hh:mm:ss dd/mm/yyyy]": a time of day, optionally with its date (a day needs its month, the
// month counts from 1). Without a date the creation day is meant. The result counts from the
// creation time; a time before it has no sample.
uint32_t BracketedTime(const WavrecSignalStream* s, const char* text) {
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    const int fields = std::sscanf(text, "[%d:%d:%d %d/%d/%d]", &hour, &minute, &second, &day, &month, &year);
    if (fields < 3 || (fields >= 4 && day > 0 && fields < 5)) return kNoSample;
    const time_t start = static_cast<time_t>(s->creation_time_local);
    struct tm tm {};
    if (gmtime_r(&start, &tm) == nullptr) return kNoSample;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    if (fields >= 5 && day > 0) {
        if (month < 1 || month > 12) return kNoSample;
        tm.tm_mday = day;
        tm.tm_mon = month - 1;
        if (fields == 6) {
            if (year < 1900) return kNoSample;
            tm.tm_year = year - 1900;
        }
    }
    tm.tm_isdst = 0;
    const time_t t = timegm(&tm);
    const double seconds = static_cast<double>(t) - static_cast<double>(start);
    return ToU32(seconds * 1000.0 * Rate(s) / 65536000.0);
}

// "s", "m:s" or "h:m:s", each part a decimal number that may have a fraction.
uint32_t ClockTime(const WavrecSignalStream* s, const char* text) {
    double parts[3] = {};
    int count = 0;
    const char* p = text;
    while (true) {
        if (count == 3 || !std::isdigit(static_cast<unsigned char>(*p))) return kNoSample;
        char* end = nullptr;
        parts[count++] = std::strtod(p, &end);
        p = end;
        if (*p == '\0') break;
        if (*p != ':') return kNoSample;
        ++p;
    }
    double seconds = 0;
    for (int i = 0; i < count; ++i) seconds = seconds * 60.0 + parts[i];
    return ToU32(seconds * Rate(s) / 65536.0);
}

uint32_t ParseMITTime(const WavrecSignalStream* s, const char* text) {
    switch (text[0]) {
    case '[':
        return BracketedTime(s, text);
    case 'e':
        return s->length - 1;
    case 's': {
        if (!std::isdigit(static_cast<unsigned char>(text[1]))) return kNoSample;
        char* end = nullptr;
        const unsigned long long v = std::strtoull(text + 1, &end, 10);
        return (*end != '\0' || v >= kNoSample) ? kNoSample : static_cast<uint32_t>(v);
    }
    default:
        if (std::isdigit(static_cast<unsigned char>(text[0]))) return ClockTime(s, text);
        return kNoSample;  // "c", "i", "o" and anything else
    }
}

}  // namespace
}  // namespace wavrec

using namespace wavrec;

extern "C" {

WAVREC_API uint32_t WAVREC_SignalStreamSamplesTomS(WavrecSignalStream* s, uint32_t samples) {
    if (s == nullptr || s->parameters.rate_x65536 == 0) return 0;
    return ToU32(samples * 65536000.0 / Rate(s));
}

WAVREC_API uint32_t WAVREC_SignalStreammSToSamples(WavrecSignalStream* s, uint32_t ms) {
    if (s == nullptr) return 0;
    return ToU32(ms * Rate(s) / 65536000.0);
}

WAVREC_API uint32_t WAVREC_SignalStreamMITTimeToSampleNumber(WavrecSignalStream* s, const char* text) {
    if (s == nullptr || text == nullptr) return kNoSample;
    return ParseMITTime(s, text);
}

WAVREC_API int WAVREC_SignalStreamSampleToTOD(WavrecSignalStream* s, uint32_t sample, char* out, uint8_t size) {
    if (s == nullptr || out == nullptr || size == 0) return 0;
    const uint32_t ms = WAVREC_SignalStreamSamplesTomS(s, sample);
    const time_t t = static_cast<time_t>(s->creation_time_local) + ms / 1000;
    struct tm tm {};
    char date[64] = "";
    if (gmtime_r(&t, &tm) != nullptr) std::strftime(date, sizeof date, "%m/%d/%Y %H:%M:%S.", &tm);
    std::snprintf(out, size, "%s%03lu", date, static_cast<unsigned long>(ms % 1000));
    return 0;
}

WAVREC_API double WAVREC_SignalStreamADUToPhys(WavrecSignalStream* s, double adu) {
    if (s == nullptr) return 0.0;
    ReadPhysicalRange(s);
    const double top = std::ldexp(1.0, s->parameters.resolution) - 1.0;
    return s->physical_min + (s->physical_max - s->physical_min) / top * adu;
}

WAVREC_API double WAVREC_SignalStreamPhysToADU(WavrecSignalStream* s, double value) {
    if (s == nullptr) return 0.0;
    ReadPhysicalRange(s);
    // Without a range (no entries, or Max equal to Min) there is no scale to divide by.
    if (s->physical_max == s->physical_min) return 0.0;
    const double top = std::ldexp(1.0, s->parameters.resolution) - 1.0;
    return top / (s->physical_max - s->physical_min) * (value - s->physical_min);
}

}
