// Running a program over a recording in a scratch runtime tree.
//   RunPrgOnRecording, PrgRunReport
#include "tools/script/script_run.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/settings.h"
#include "holdrix/frame/record_load.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/review/review_services.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_environment.h"
#include "holdrix/script/prg_interpreter.h"
#include "platform/ui/system_message_box.h"
#include "tools/runtime/analysed_input.h"
#include "tools/runtime/scratch_runtime.h"

namespace fs = std::filesystem;

namespace {

// The result is the constant false, so a caller's "Fail(...) ? 0 : 1" prints the message and gives
// exit code 1.
bool Fail(const std::string& text) {
    std::fprintf(stderr, "hx-script: %s\n", text.c_str());
    return false;
}

void AppendValue(std::string& line, std::int32_t v) { line.append(1, ' ').append(std::to_string(v)); }
// to_chars gives the shortest digits that read back as the same double, whatever the locale. It
// writes no terminating zero, so the text is appended up to result.ptr.
void AppendValue(std::string& line, double v) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, v);
    line.append(1, ' ').append(text, result.ptr);
}

// T has to match the element type behind the untyped e.data; PrgRunReport picks it by the list an
// entry comes from.
template <typename T>
void VariableLine(std::string& out, const CS_VAR_ENTRY_TYPE& e, bool nonzeroOnly) {
    if (!e.inUse || !e.data) return;
    const T* v = static_cast<const T*>(e.data);
    // With nonzeroOnly just the trailing zeros go: 5 0 3 0 0 leaves last = 3 and prints "5 0 3".
    // Inner zeros stay, so a value's place in the line is still its index. All zeros, or a count
    // of 0, give no line.
    std::uint32_t last = e.count;
    if (nonzeroOnly) {
        while (last > 0 && v[last - 1] == 0) --last;
        if (last == 0) return;
    }
    // strnlen stops at the array's size, so a name that fills it without a terminating zero is
    // still read within bounds.
    std::string line(e.name, strnlen(e.name, sizeof e.name));
    for (std::uint32_t i = 0; i < last; ++i) AppendValue(line, v[i]);
    out += line + "\n";
}

}  // namespace

std::string PrgRunReport() {
    std::string out;
    if (PrgSysVars.size() > kSysQrsNum && PrgSysVars[kSysQrsNum].data)
        out += "qrs_num " + std::to_string(static_cast<std::int32_t*>(PrgSysVars[kSysQrsNum].data)[0]) + "\n";
    for (const auto& e : Prg.intVars) VariableLine<std::int32_t>(out, e, false);
    for (const auto& e : Prg.doubleVars) VariableLine<double>(out, e, false);
    for (const auto& e : PrgOutputs) VariableLine<std::int32_t>(out, e, true);
    return out;
}

int RunPrgOnRecording(const std::string& programFile, const std::string& recording, const std::string& runtimeTree,
                      std::string* report) {
    // Both paths are made absolute before tree.Enter(), while relative ones still refer to the
    // caller's folder.
    const fs::path program = fs::absolute(programFile), record = fs::absolute(recording);
    const std::string name = program.stem().string();
    if (program.extension() != ".prg" || name.empty() || name.size() > kPrgNameMaxLength)
        return Fail(programFile + " is no program file (NAME.prg, at most 12 characters before .prg)") ? 0 : 1;
    if (!fs::is_regular_file(program)) return Fail("no program file " + programFile) ? 0 : 1;
    const fs::path analysis = ResultFileOf(record, 'Y');
    const std::string refusal = AnalysedRecordingRefusal(recording, record);
    if (!refusal.empty()) return Fail(refusal) ? 0 : 1;

    ScratchRuntime tree("hx-script");
    if (!tree.Make(runtimeTree)) return 1;
    std::error_code error;
    fs::copy_file(program, tree.root() / "cs" / (name + ".prg"), error);
    // An absent file is skipped without a message. The first copy error stays in `error` and stops
    // the later copies, so the one check below covers them all.
    for (const fs::path& file : {record, analysis, ResultFileOf(record, 'Q')})
        if (!error && fs::is_regular_file(file)) fs::copy_file(file, tree.root() / "data" / file.filename(), error);
    if (error) return Fail("can't copy into the scratch tree: " + error.message()) ? 0 : 1;
    if (!tree.Enter()) return 1;

    // Boxes noted earlier are dropped here, so that the check after the run counts this run's
    // alone.
    plat::TakeShownMessageBoxes();
    auto settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
    // The global borrows the pointer that `settings` owns, so it is set back to null before this
    // function returns.
    Settings = settings.get();
    AllocMemoryFiles();
    // As at the program's start: the print option file that every record load reads.
    CreatePrintOptionFile();
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "..\\data\\%s", record.filename().c_str());
    InitPrgEditor();
    std::snprintf(PrgName, sizeof PrgName, "%s", name.c_str());
    int code = 0;
    if (!LoadEcgRecord(nullptr) || !RecordDoc) {
        Fail("the recording " + recording + " can't be opened");
        code = 1;
    } else if (!LoadPrgProgram()) {
        code = 1;
    } else {
        // The report reads the global program and outputs, so it is taken before ClosePrgProgram.
        // On a failed load *report is left untouched.
        RunPrgProgram();
        *report = PrgRunReport();
    }
    // A shown box turns the code to 1 even after a completed run, whose report is still filled in.
    if (!plat::TakeShownMessageBoxes().empty()) code = 1;
    ClosePrgProgram();
    CloseRecordDocument();
    FreeMemoryFiles();
    Settings = nullptr;
    return code;
}
