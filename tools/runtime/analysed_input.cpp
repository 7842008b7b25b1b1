// AnalysedRecordingRefusal
#include "tools/runtime/analysed_input.h"

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_list_reader.h"

namespace fs = std::filesystem;

std::string AnalysedRecordingRefusal(const std::string& shown, const fs::path& record) {
    if (!fs::is_regular_file(record)) return "no recording " + shown;
    const fs::path analysis = MakeResultFileName(record.string(), 'Y');
    if (analysis.empty() || !fs::is_regular_file(analysis))
        return shown + " is not analysed (its result file " + analysis.string() + " is missing)";
    std::string why;
    if (!CheckResultFile(analysis.string(), &why))
        return shown + "'s result file cannot be read: " + why;
    return {};
}
