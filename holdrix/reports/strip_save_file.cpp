// The strip that the strip save dialog's "Mentés" keeps: the 2,500 samples of channels 1 and
// 2 the dialog shows, in microvolts, under its caption, code, comment and date, as a text
// file beside the recording.
//   StripSaveFields, StripSaveFileName, SaveEcgStrip
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_dialogs.h"
#include "holdrix/review/strip_painter.h"
#include "platform/kernel/paths.h"

// Turns one stretch of a recording into a tab-separated text file. SaveEcgStrip checks the
// document, reads both channels, scales the samples and writes them under a header; the file name
// and the start time both come from the same sample position. The text goes into a temporary file
// that gets its final name as the last step. Each refusal shows a message box and returns 0.
// SaveEcgStrip writes the fields passed to it and does not read the global StripSaveFields.
STRIP_SAVE_FIELDS StripSaveFields;

namespace {

constexpr long kStripSamples = 2500;  // as the dialog shows: 20 s at 125 a second
constexpr int kSamplesPerSecond = 125;

namespace fs = std::filesystem;

void Refuse(const std::string& text) { ShowMessageBox(MainWindow, text.c_str(), LangText(428, "ECG save").c_str(), 0); }

// The first name of "<recording>-strip-HHMMSS.txt", "...-2.txt", ... that no file holds.
fs::path FreeName(const fs::path& folder, const std::string& stem) {
    fs::path name = folder / (stem + ".txt");
    std::error_code error;
    // Numbering starts at 2 because the plain name counts as the first: with a.txt and a-2.txt
    // present the result is a-3.txt. The error_code overload keeps a failed lookup from throwing.
    for (int n = 2; fs::exists(name, error); ++n) name = folder / (stem + "-" + std::to_string(n) + ".txt");
    return name;
}

}  // namespace

std::string StripClock(const RECORD_DOC_TYPE* doc, long position, const char* separator) {
    // Whole seconds since midnight of the starting day; the % 24 below wraps later days. A start
    // at 23:59 and position 10000 give 86340 + 80 = 86420, shown as 00:00:20.
    const long t = position / kSamplesPerSecond + static_cast<long>(DocStartMinuteOfDay(doc)) * 60;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02ld%s%02ld%s%02ld", t / 3600 % 24, separator, t % 3600 / 60, separator, t % 60);
    return clock;
}

std::string StripSaveFileName(const RECORD_DOC_TYPE* doc, long position) {
    // The recording's extension stays in the stem; FreeName appends .txt.
    return fs::path(plat::NativePath(doc->recordingPath)).filename().string() + "-strip-" +
           StripClock(doc, position, "");
}

int SaveEcgStrip(const RECORD_DOC_TYPE* doc, const STRIP_SAVE_FIELDS& fields) {
    // The two zero checks also protect the divisions in the microvolt factor below.
    if (!doc || !doc->recordingPath[0] || doc->amplitudeRange == 0 || doc->amplitudeScale == 0) {
        Refuse("No recording is open: no strip was saved.");
        return 0;
    }
    const long from = std::max(doc->stripSavePosition, 0);
    const long end = static_cast<long>(doc->recordingLength) * kSamplesPerSecond;
    // Near the end the strip gets shorter: 90 s make 11250 samples, so from 10000 only 1250
    // remain. Past the end the count is zero or negative, and nothing is read.
    const long count = std::min(kStripSamples, end - from);
    std::vector<std::uint16_t> channels[2];
    int read = count > 0 ? static_cast<int>(count) : 0;
    for (int lead = 0; lead < 2 && read > 0; ++lead) {
        channels[lead].resize(static_cast<std::size_t>(read));
        // A short read of the first channel also limits the second, so every row written has both
        // values.
        read = std::min(read, ReadEcgSamples(doc->recordingPath, lead, channels[lead].data(), from, from + read));
    }
    if (read <= 0) {
        Refuse("The strip lies past the end of the recording: no strip was saved.");
        return 0;
    }
    // Sample units to microvolts by the document's calibration, about the zero line.
    const double microvolts = doc->calibration * 1000000.0 / doc->amplitudeRange / doc->amplitudeScale;
    // Samples are unsigned, so those below mid-range come out negative. With calibration 1, range
    // 4096 and scale 1000, sample 2458 is 410 units above zero and prints as 100.
    const int zero = static_cast<int>(doc->amplitudeRange / 2);
    const fs::path recording = plat::NativePath(doc->recordingPath);
    const fs::path target = FreeName(recording.parent_path(), StripSaveFileName(doc, from));
    // Same folder as the target, so the rename needs no copy across volumes.
    const fs::path temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "caption: " << fields.caption << "\ncode: " << fields.code << "\ncomment: " << fields.comment
            << "\ndate: " << fields.date << "\nrecording: " << recording.filename().string() << "\nstart: "
            << StripClock(doc, from, ":") << " (sample " << from
            << ")\nsamples per second: " << kSamplesPerSecond << "\nunit: microvolt\nch1\tch2\n";
        for (int i = 0; i < read; ++i)
            out << static_cast<long>((channels[0][static_cast<std::size_t>(i)] - zero) * microvolts) << '\t'
                << static_cast<long>((channels[1][static_cast<std::size_t>(i)] - zero) * microvolts) << '\n';
        out.flush();
        if (!out) {
            // Closed before the removal, since some systems refuse to delete an open file.
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            Refuse("Could not write the strip file " + target.string() + ": no strip was saved.");
            return 0;
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        Refuse("Could not write the strip file " + target.string() + ": no strip was saved.");
        return 0;
    }
    return 1;
}
