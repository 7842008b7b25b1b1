// hx-y2wfdb YFILE RECORD.hea ANNOTATOR: writes the beat list of an analysis result file as
// the WFDB annotation file "<record>.<ANNOTATOR>" in the current folder (printed), at the
// sampling rate of the record the recording was made from, so that the public WFDB
// evaluators (bxb, rdann) read it beside the record's reference annotations. Positions are
// scaled from 125 samples a second; V as V, paced as /, fusion as F, S as A, artefacts and
// unmeasured beats as Q, N and B as N; filler records are left out.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/wfdb/wfdb_record.h"
#include "tools/y2wfdb/beat_annotations.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

const ToolUsage kUsage = {"usage: hx-y2wfdb YFILE RECORD.hea ANNOTATOR  (e.g. 100.Y00 mitdb/100.hea hx)",
                          "Writes the beat list of an analysis result as a WFDB annotation file."};

static int ToolMain(int argc, char** argv) {
    if (argc != 4) {
        return UsageError(kUsage);
    }
    const std::string annotator = argv[3];
    if (annotator.empty() || annotator.find('/') != std::string::npos) {
        std::fprintf(stderr, "hx-y2wfdb: the annotator name \"%s\" is no file extension\n", annotator.c_str());
        return 2;
    }
    std::string record = argv[2];
    if (record.size() > 4 && record.compare(record.size() - 4, 4, ".hea") == 0) record.resize(record.size() - 4);
    WFDB_RECORD header;
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    // A result file cut short is damaged, though its beat list may be whole: nothing is written
    // from it.
    if (!ReadWfdbHeader(record, &header, &error) || !CheckResultFile(argv[1], &error) ||
        !ReadBeatList(argv[1], &h, &beats, &error)) {
        std::fprintf(stderr, "hx-y2wfdb: %s\n", error.c_str());
        return 1;
    }
    const std::string out = header.name + "." + annotator;
    if (!WriteMitAnnotations(out, BeatListAnnotations(beats, header.frequency), &error)) {
        std::fprintf(stderr, "hx-y2wfdb: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
