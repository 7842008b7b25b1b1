// hx-detect: lists the detections of a recording ('X' file) or of a plain sample file (one
// line per sample, 2 or 3 columns of 0..511 values centred on 255, 125 samples a second),
// and compares them with a reference beat file (position and label a line) when one is
// given: matched within 150 ms over the part of the input the detector examined.
//   hx-detect [--intensive] [--second-filter] [--wave] SAMPLES [REFERENCE]
// With --wave it also lists each change of the waveform check's flags and codes. With
// --classify every beat is also measured and decided: its result word (2 normal, 8
// ventricular, 64 paced, 1021 artefact, 1023 none), decision reason and the shape codes of
// leads 1 and 2; with a reference the matched beats are counted by reference label (V or
// another beat label) and result.
//   hx-detect --classes YFILE SAMPLES
// runs detection with the QRS mixer and the classification stages (template ranking,
// class merging, N/V classification, class re-learning, QRS-mix classes), writes the beat
// list with each beat in its class's label to YFILE (for hx-beatcmp) and prints the
// classes and their beats by label.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classify_run.h"
#include "detect_harness.h"
#include "recording_samples.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

const ToolUsage kUsage = {"usage: hx-detect [--intensive] [--second-filter] [--wave] [--classify] SAMPLES [REFERENCE]\n"
                          "       hx-detect --classes YFILE SAMPLES",
                          "Lists the QRS detections of a recording or sample file and compares them with a reference."};

static int ToolMain(int argc, char** argv) {
    HARNESS_OPTIONS options;
    std::vector<std::string> files;
    bool wave = false;
    std::string classesOut;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--classes") == 0 && i + 1 < argc) {
            classesOut = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--intensive") == 0) options.intensiveFilter = true;
        else if (std::strcmp(argv[i], "--second-filter") == 0) options.secondFilter = true;
        else if (std::strcmp(argv[i], "--wave") == 0) wave = true;
        else if (std::strcmp(argv[i], "--classify") == 0) options.classify = true;
        else files.push_back(argv[i]);
    }
    if (files.empty() || files.size() > 2) {
        return UsageError(kUsage);
    }
    std::vector<std::vector<std::uint16_t>> samples;
    std::string error;
    if (LooksLikeRecordingName(files[0])) {
        RECORDING_SAMPLES recording;
        if (!ReadRecordingSamples(files[0], &recording, &error)) {
            std::fprintf(stderr, "hx-detect: %s\n", error.c_str());
            return 1;
        }
        samples = std::move(recording.leads);
        options.a = recording.a;
        options.b = recording.b;
        options.c = recording.c;
    } else if (!ReadSampleText(files[0], &samples, &error)) {
        std::fprintf(stderr, "hx-detect: %s\n", error.c_str());
        return 1;
    }
    if (!classesOut.empty()) {
        CLASSIFY_SUMMARY sum;
        if (!RunClassifiedBeatList(samples, options, classesOut, &sum, &error)) {
            std::fprintf(stderr, "hx-detect: %s\n", error.c_str());
            return 1;
        }
        std::printf("records=%u mix=%u templates=%d,%d classes=%d\n", sum.records, sum.mixItems, sum.templates[0],
                    sum.templates[1], sum.classes);
        const char* names[7] = {"N", "V", "B", "A", "1", "undecided", "other"};
        for (int k = 0; k < 7; ++k)
            std::printf("%s classes=%d beats=%ld\n", names[k], sum.classCount[k], sum.beatCount[k]);
        for (const std::string& line : sum.classLines) std::printf("%s\n", line.c_str());
        return 0;
    }
    std::vector<HARNESS_WAVE_EVENT> events;
    auto detections = RunDetectionHarness(samples, options, nullptr, wave ? &events : nullptr);
    if (wave) {
        std::printf("# wave: position detected code reason flat flat_code\n");
        for (const auto& e : events)
            std::printf("wave %lld %u %u %u %u %u\n", static_cast<long long>(e.position), e.waveDetected, e.waveCode,
                        e.waveReason, e.flatState, e.flatCode);
    }
    std::printf("# position detector_sample rr alt wave_reason wave flat%s\n",
                options.classify ? " result reason shape1 shape2 score" : "");
    for (const auto& d : detections) {
        std::printf("%lld %d %u %u %u %u %u", static_cast<long long>(d.position), static_cast<int>(d.peakSample),
                    d.rr, d.altMode, d.waveReason, d.waveDetected, d.flatState);
        if (options.classify) {
            if (d.decided) std::printf(" %u %u %u %u %d", d.result, d.reason, d.shapeCode[0], d.shapeCode[1], d.ectopyScore);
            else std::printf(" - - - - -");
        }
        std::printf("\n");
    }
    if (files.size() == 2) {
        std::vector<REFERENCE_BEAT> ref;
        if (!ReadReferenceBeats(files[1], &ref, &error)) {
            std::fprintf(stderr, "hx-detect: %s\n", error.c_str());
            return 1;
        }
        std::vector<std::int64_t> refPos, detPos;
        const std::int64_t examined = static_cast<std::int64_t>(samples[0].size()) - 187;
        for (const auto& r : ref)
            if (IsBeatLabel(r.label) && r.position < examined) refPos.push_back(r.position);
        for (const auto& d : detections) detPos.push_back(d.position);
        MATCH_RESULT m = MatchBeats(detPos, refPos, 18, 0);  // 150 ms at 125 samples a second (18.75)
        std::printf("beats=%d detections=%d Se=%.2f +P=%.2f\n", m.reference, m.detected, m.sensitivity,
                    m.positivePredictivity);
        if (options.classify) {
            const CLASS_COUNTS cc = CountClassified(detections, ref);
            const auto& counts = cc.counts;
            const long unmatched = cc.unmatched;
            std::printf("classified: reference other-beat -> N %ld V %ld none %ld other %ld; reference V -> N %ld V %ld "
                        "none %ld other %ld; unmatched detections %ld\n",
                        counts[0][0], counts[0][1], counts[0][2], counts[0][3], counts[1][0], counts[1][1], counts[1][2],
                        counts[1][3], unmatched);
        }
    }
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
