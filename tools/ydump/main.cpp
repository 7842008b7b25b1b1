// hx-ydump [--layout | --trends WORD | --minutes | --st LEAD | --af | --events | --extremes |
// --hrv | --spectra [ROW] | --hrt] YFILE: prints an
// analysis result file. Without an option: the header (with the start minute of the
// recording beside the file) and the beat list, one beat a line: number, position (sample
// index), RR, label word, class index, lead words, peak-to-peak, QRS duration / 2, attached
// spikes, a letter (N, S, V, P paced, A artefact, U unmeasured or filler, ? other) and the
// first word in hex (word0: RR in bits 0..10, flags above, 0x2000 atrial fibrillation).
//   --af           each fibrillation stretch "af FROM TO BEATS" (positions), then
//                  "af_beats=N of M"
//   --layout       one line NAME OFFSET SIZE per section in offset order, then file SIZE
//   --trends WORD  the row at header word WORD (a header byte offset: 9, 13, 17, .. 169, the
//                  rows' words lying four bytes apart): one line "m value" per minute
//   --minutes      each minute record with beats: m and all its fields, the eleven event
//                  counters among them (brady asy long vbeats ves vcou vsal sbeats sves scou ssal)
//   --events       "thresholds" and the ten thresholds, "kind K count N NAME" for the 21
//                  kinds, then "event I kind K position P selected S" per event record
//   --extremes     "extremes W VALUE" for the 90 words of the extremes block
//   --st LEAD      the lead's ST points, its six stored rows per minute (rows 0, 2, 4, 12,
//                  11, 8), then each run of beats with an ST episode code:
//                  "episode CODE FROM TO BEATS" (FROM, TO minute places of the rows)
//   --hrv          the variability block: "hours N", the whole recording's line "whole nn=
//                  mean= sdnn= sdann= sdnnidx= nn50= pnn50= rmssd=" ("-" for no value), the
//                  same for each hour covered ("hour H ..."), the non-zero histogram bins
//                  ("rrhist B N", "nnhist B N") and the grid totals ("rrpairs N", "nnpairs N")
//   --spectra      "row M peak B value V" for each spectrum row marked computed (B the
//                  largest of bins 1 .. 254, the first of equals); --spectra ROW: that row's
//                  256 bins, "B V" a line
//   --hrt          the turbulence record as the screen builds it (window 900,000 ticks,
//                  minimum count 5, the recording's start time): "hrt beats= seconds= window=
//                  mincount=", "ves count=N onset=X slope=Y" and "sves ..." over the whole
//                  recording (two decimals), then each row that holds a value: "row M
//                  vesonset= vesslope= vescount= svesonset= svesslope= svescount= lf= hf="
//                  ("-" for no value)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "tools/input_file.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"
#include "tools/ydump/af_stretches.h"
#include "tools/ydump/event_listing.h"
#include "tools/ydump/hrv_dump.h"

namespace {

char Letter(std::uint16_t label) {
    if (label == 0x9000) return 'A';
    if (label & 0x1000) return 'U';
    if (label & 0x0008) return 'V';
    if (label & 0x0040) return 'P';
    if (label & 0x0004) return 'S';
    if (label & 0x0002) return 'N';
    return '?';
}

// The whole result file, or empty with the reason in `why` (one larger than a result file can
// be is refused by its size, unread).
std::vector<std::uint8_t> ReadFile(const std::string& path, std::string* why) {
    std::string bytes;
    if (!ReadInputFile(path, &bytes, why)) return {};
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The start-minute byte (12) of the recording beside the result file ('X' in place of 'Y'),
// or -1; *hour its start hour (byte 13) when given.
int StartMinute(const std::string& yPath, int* hour = nullptr) {
    std::string x = MakeResultFileName(yPath, 'X');
    if (x.empty()) return -1;
    if (yPath[yPath.size() - 3] == 'y') x[x.size() - 3] = 'x';
    const std::vector<std::uint8_t> bytes = [&] {
        std::ifstream in(x, std::ios::binary);
        std::vector<std::uint8_t> b(14);
        if (!in.read(reinterpret_cast<char*>(b.data()), 14)) b.clear();
        return b;
    }();
    if (hour) *hour = bytes.size() == 14 ? bytes[13] : 0;
    return bytes.size() == 14 ? bytes[12] : -1;
}

// The section at header word `word`, or nullptr when it does not lie in the file.
const std::uint8_t* Section(const std::vector<std::uint8_t>& file, int word, std::size_t size) {
    const std::uint32_t at = HeaderWord(file.data(), word);
    if (at < kAnalysisHeaderSize || static_cast<std::uint64_t>(at) + size > file.size()) return nullptr;
    return file.data() + at;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "hx-ydump: %s\n", what.c_str());
    return 1;
}

int PrintLayout(const std::vector<std::uint8_t>& file) {
    for (const RESULT_SECTION& s : ListResultSections(file.data(), static_cast<long>(file.size())))
        std::printf("%s %u %u\n", s.name.c_str(), s.offset, s.size);
    std::printf("file %zu\n", file.size());
    return 0;
}

// Whether `word` is a trend row's header word: a header byte offset, 9, 13, 17, .. 169.
bool TrendRowWord(int word) { return word >= TrendWord::kMeanRate && word <= TrendWord::kArtefacts && TrendSectionSize(word) != 0; }

int PrintTrendRow(const std::string& path, const std::vector<std::uint8_t>& file, int word) {
    const std::size_t size = TrendSectionSize(word);
    const std::uint8_t* row = Section(file, word, size);
    if (!row) return Fail("the row of word " + std::to_string(word) + " does not lie in " + path);
    for (int m = 0; m < kTrendMinutes; ++m)
        std::printf("%d %u\n", m, size == kWideRowSize ? static_cast<unsigned>(row[2 * m] | (row[2 * m + 1] << 8)) : row[m]);
    return 0;
}

int PrintMinutes(const std::string& path, const std::vector<std::uint8_t>& file) {
    const std::uint8_t* records = Section(file, TrendWord::kMinuteRecords, kMinuteRecordCount * kMinuteRecordSize);
    if (!records) return Fail("the minute records do not lie in " + path);
    std::printf("# m beats max mean min brady asy long vbeats ves vcou vsal sbeats sves scou ssal pacemaker st1 st2 st3\n");
    for (int m = 0; m < kTrendMinutes; ++m) {
        const MINUTE_RECORD r = DecodeMinuteRecord(records + m * kMinuteRecordSize);
        if (!r.beats) continue;
        std::printf("%d %u %u %u %u", m, r.beats, r.maxRate, r.meanRate, r.minRate);
        for (std::uint16_t c : r.eventCounters) std::printf(" %u", c);
        std::printf(" %u %u %u %u\n", r.pacemaker, r.stSecondRow[0], r.stSecondRow[1], r.stSecondRow[2]);
    }
    return 0;
}

int PrintSt(const std::string& path, const std::vector<std::uint8_t>& file, int lead, int startMinute,
            const std::vector<BEAT_LIST_ENTRY>& beats) {
    const std::uint8_t* points = file.data() + 268 + 12 * (lead - 1);
    std::printf("# lead=%d points=%d %d %d\n", lead, static_cast<int>(HeaderWord(points, 0)),
                static_cast<int>(HeaderWord(points, 4)), static_cast<int>(HeaderWord(points, 8)));
    const std::uint8_t* rows[6];
    for (int k = 0; k < 6; ++k) {
        rows[k] = Section(file, StRowWord(lead, k), kByteRowSize);
        if (!rows[k]) return Fail("the ST rows of lead " + std::to_string(lead) + " do not lie in " + path);
    }
    std::printf("# m row0 row2 row4 row12 row11 row8\n");
    for (int m = 0; m < kTrendMinutes; ++m)
        std::printf("%d %d %d %d %u %d %d\n", m, static_cast<std::int8_t>(rows[0][m]), static_cast<std::int8_t>(rows[1][m]),
                    static_cast<std::int8_t>(rows[2][m]), rows[3][m], static_cast<std::int8_t>(rows[4][m]),
                    static_cast<std::int8_t>(rows[5][m]));
    const int start = startMinute < 0 ? 0 : startMinute;
    int code = 0;
    std::size_t from = 0;
    auto flush = [&](std::size_t end) {
        if (code)
            std::printf("episode %d %u %u %zu\n", code, start + beats[from].position / 7500u,
                        start + beats[end - 1].position / 7500u, end - from);
    };
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const int c = ((beats[i].record.bytes14[0] | (beats[i].record.bytes14[1] << 8)) >> (3 * (lead - 1))) & 7;
        if (c != code) {
            flush(i);
            code = c;
            from = i;
        }
    }
    flush(beats.size());
    return 0;
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-ydump [--layout | --trends WORD | --minutes | --st LEAD | --af | --events | --extremes | "
                          "--hrv | --spectra [ROW] | --hrt] YFILE",
                          "Prints an analysis result file: its beats, sections, trends, events, ST, HRV and spectra."};

static int ToolMain(int argc, char** argv) {
    constexpr int kNotARow = -2;
    std::string mode, path, given;
    int argument = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // One mode a run: of two, one would be printed and the other silently not.
        const std::string before = mode;
        if ((a == "--trends" || a == "--st") && i + 1 < argc) {
            mode = a;
            // Not a whole number: -1, which neither option takes.
            const char* text = argv[++i];
            given = text;
            char* end = nullptr;
            const long v = std::strtol(text, &end, 10);
            argument = end != text && *end == 0 && v >= 0 && v <= 100000 ? static_cast<int>(v) : -1;
        } else if (a == "--spectra") {
            mode = a;
            argument = -1;
            if (i + 1 < argc) given = argv[i + 1];
            if (i + 1 < argc && std::strspn(argv[i + 1], "0123456789") == std::strlen(argv[i + 1]) && argv[i + 1][0])
                argument = std::strlen(argv[i + 1]) > 6 ? 1500 : std::atoi(argv[i + 1]), ++i;
            // A word before the file that is no option is a ROW it does not take.
            else if (i + 2 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                argument = kNotARow, ++i;
        } else if (a == "--layout" || a == "--minutes" || a == "--af" || a == "--hrv" || a == "--hrt" ||
                   a == "--events" || a == "--extremes") {
            mode = a;
        } else if (path.empty() && a[0] != '-') {
            path = a;
        } else {
            path.clear();
            break;
        }
        if (!before.empty() && mode != before) {
            std::fprintf(stderr, "hx-ydump: %s and %s are two modes: give one; nothing was printed\n", before.c_str(),
                         mode.c_str());
            return UsageError(kUsage);
        }
    }
    if (path.empty()) {
        return UsageError(kUsage);
    }
    // A value an option does not take is a usage error, said before the file is read.
    const char* refusal = mode == "--trends" && !TrendRowWord(argument) ? "--trends takes a row's header word: 9, 13, 17, .. 169 (every fourth)"
                          : mode == "--st" && (argument < 1 || argument > 3) ? "--st takes LEAD 1, 2 or 3"
                          : mode == "--spectra" && (argument >= 1500 || argument == kNotARow) ? "--spectra takes ROW 0 .. 1499"
                                                                            : nullptr;
    if (refusal) {
        std::fprintf(stderr, "hx-ydump: %s, not \"%s\"\n", refusal, given.c_str());
        return 2;
    }
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    if (const std::string large = InputTooLarge(path); !large.empty()) return Fail(large);
    if (!ReadBeatList(path, &h, &beats, &error)) return Fail(error);
    const std::vector<std::uint8_t> file = ReadFile(path, &error);
    if (!error.empty()) return Fail(error);
    if (file.size() < kAnalysisHeaderSize) return Fail(path + " is shorter than a result file's header");
    const int startMinute = StartMinute(path);
    if (mode == "--layout") return PrintLayout(file);
    if (mode == "--trends") return PrintTrendRow(path, file, argument);
    if (mode == "--minutes") return PrintMinutes(path, file);
    if (mode == "--events") return PrintEventSection(file);
    if (mode == "--extremes") return PrintExtremesBlock(file);
    if (mode == "--st") return PrintSt(path, file, argument, startMinute, beats);
    if (mode == "--hrv") return PrintHrv(file) ? 0 : Fail("the variability block does not lie in " + path);
    if (mode == "--spectra") {
        return PrintSpectra(file, argument) ? 0 : Fail("the spectra do not lie in " + path);
    }
    if (mode == "--hrt") {
        int hour = 0;
        const int minute = StartMinute(path, &hour);
        return PrintHrt(path, hour, minute < 0 ? 0 : minute) ? 0 : Fail("no turbulence record could be built from " + path);
    }
    if (mode == "--af") {
        PrintFibrillationStretches(beats);
        return 0;
    }

    std::printf("# mark=%c beats_at=%u beats_end=%u sections_at=%u minutes_at=%u block_at=%u spike_total=%u\n",
                h.mark, h.beatListStart, h.beatListEnd, h.sectionsStart, h.minuteRecordsOffset, h.creationBlockOffset,
                h.spikeTotal);
    if (startMinute >= 0) std::printf("# start_minute=%d\n", startMinute);
    else std::printf("# start_minute=none (no recording beside the file)\n");
    std::printf("# records=%zu blocks=%u\n", beats.size(), (h.beatListEnd - h.beatListStart) / 18262u);
    std::printf("# n position rr label class lead1 lead2 lead3 p2p1 p2p2 qrs1 qrs2 spikes letter word0\n");
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const BEAT_RECORD& r = beats[i].record;
        std::printf("%zu %u %u 0x%04x %u 0x%04x 0x%04x 0x%04x %u %u %u %u %u %c 0x%04x\n", i, beats[i].position,
                    (r.rrWord >> 1) & 1023, r.label, r.classIndex & 1023, r.leadWord[0], r.leadWord[1], r.leadWord[2],
                    r.peakToPeak[0], r.peakToPeak[1], r.qrsDurationHalf[0], r.qrsDurationHalf[1], r.spikeCount,
                    Letter(r.label), r.rrWord);
    }
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
