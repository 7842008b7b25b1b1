// hx-report: the report of an analysed recording, printed headless in a scratch copy of the
// runtime tree (HOLDRIX_RUNTIME, else the install's template) as one PDF.
//   hx-report [--set A..H] [--options FILE] [--fd HH:MM-HH:MM[/PRESET]]... [--preview PAGE[,ZOOM] PNG]
//             [--list] [--times] RECORDING [OUT.pdf]
//   hx-report --form admission|diary [--base DIR] OUT.pdf
// One line "N section" per page, then "pages=N"; --list only counts. --times prints, after
// the pages are printed, "time SECTION SECONDS" for each section (its pages drawn and
// played onto the printer, summed) and "time all SECONDS". The PDF is printed by
// the tree's default printer (params/win.ini) and moved to OUT.pdf, by default the job's
// own name ("<recording file name>.pdf") in the current folder; its path is the last line.
// --options takes that option file instead of the defaults; --fd adds a full-disclosure
// stretch as the page-list dialog reads it (PRESET 0..9, 6 when left out); a refused
// stretch gives "out of range" and exit 1. --preview shows page PAGE (from 1) in a preview
// window of 640 x 520 pixels as the Print Preview command does, fitted, or zoomed to ZOOM
// percent by a click in its middle, and saves the window as PNG.
// --form prints the blank admission form or the patient diary as the admission menu does,
// one page, into OUT.pdf; the admission form takes the code lists of the scratch tree, or
// those of DIR/ih_codes with --base.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/settings.h"
#include "holdrix/frame/record_load.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/page_entry_fields.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/print_page.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/reports/print_run.h"
#include "holdrix/reports/print_worker.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/review_services.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"
#include "tools/input_file.h"
#include "tools/runtime/analysed_input.h"
#include "tools/runtime/scratch_runtime.h"
#include "tools/runtime_template.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace fs = std::filesystem;

namespace {

const ToolUsage kUsage = {"usage: hx-report [--set A..H] [--options FILE] [--fd HH:MM-HH:MM[/PRESET]]... "
                          "[--preview PAGE[,ZOOM] PNG] [--list] [--times] RECORDING [OUT.pdf]\n"
                          "       hx-report --form admission|diary [--base DIR] OUT.pdf",
                          "Prints the report of an analysed recording, or a blank form, as one PDF."};

int Usage() {
    return UsageError(kUsage);
}

struct Arguments {
    int set = -1;
    std::string options;
    std::vector<std::string> stretches;
    bool list = false;
    bool times = false;
    std::string recording;
    std::string pdf;
    int previewPage = 0;  // from 1; 0: no preview
    int previewZoom = 0;  // 0: fitted
    std::string previewPng;
    std::string form;  // "admission" or "diary"; empty: the report
    std::string base;
};

constexpr int kPreviewWidth = 640;
constexpr int kPreviewHeight = 520;

bool Parse(int argc, char** argv, Arguments* a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--set" && more) {
            const std::string letter = argv[++i];
            if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'H') return false;
            a->set = letter[0] - 'A';
        } else if (arg == "--options" && more) {
            a->options = argv[++i];
        } else if (arg == "--fd" && more) {
            a->stretches.push_back(argv[++i]);
        } else if (arg == "--preview" && i + 2 < argc) {
            const std::string page = argv[++i];
            const std::size_t comma = page.find(',');
            a->previewPage = std::atoi(page.c_str());
            if (comma != std::string::npos) a->previewZoom = std::atoi(page.c_str() + comma + 1);
            if (a->previewPage < 1 || (comma != std::string::npos && (a->previewZoom < 10 || a->previewZoom > 1000)))
                return false;
            a->previewPng = argv[++i];
        } else if (arg == "--form" && more) {
            a->form = argv[++i];
            if (a->form != "admission" && a->form != "diary") return false;
        } else if (arg == "--base" && more) {
            a->base = argv[++i];
        } else if (arg == "--list") {
            a->list = true;
        } else if (arg == "--times") {
            a->times = true;
        } else if (!arg.empty() && arg[0] != '-' && a->recording.empty()) {
            a->recording = arg;
        } else if (!arg.empty() && arg[0] != '-' && a->pdf.empty()) {
            a->pdf = arg;
        } else {
            return false;
        }
    }
    if (!a->form.empty()) {
        // The form's only file is its PDF; nothing of the report goes with it.
        const bool alone = a->set < 0 && a->options.empty() && a->stretches.empty() && !a->list && a->previewPage == 0;
        if (!alone || a->recording.empty() || !a->pdf.empty()) return false;
        a->pdf = a->recording;
        a->recording.clear();
        return true;
    }
    return !a->recording.empty() && a->base.empty() && (a->pdf.empty() || !a->list);
}

// "HH:MM-HH:MM[/PRESET]" into the dialog's fields: channel 1, the preset or none.
bool StretchFields(const std::string& text, PAGE_ENTRY_FIELDS* f) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    std::string end = text.substr(dash + 1);
    const std::size_t slash = end.find('/');
    if (slash != std::string::npos) {
        const std::string preset = end.substr(slash + 1);
        if (preset.size() != 1 || preset[0] < '0' || preset[0] > '9') return false;
        f->preset = preset[0] - '0';
        end.resize(slash);
    }
    f->start = text.substr(0, dash);
    f->end = end;
    return true;
}

// Why 362 bytes are no print option record as the program writes one, or empty: the report
// types numbered 0..7, every choice of a type 0 or 1, the institute a text ended within its
// field.
std::string OptionRecordDamage(const std::string& bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[i])); };
    const char* typeNames[] = {"current", "default"};
    for (std::size_t i = 0; i < 2; ++i)
        if (at(i) >= kPrintOptionSets)
            return std::string("its ") + typeNames[i] + " report type is " + std::to_string(at(i)) +
                   " (the types are 0 to 7, 'A' to 'H')";
    const std::size_t institute = offsetof(PRINT_OPTION_TYPE, institute);
    const std::size_t end = bytes.find('\0', institute);
    if (end == std::string::npos || end >= institute + kInstituteNameSize)
        return "its institute name is not ended within its " + std::to_string(kInstituteNameSize) + " bytes";
    for (std::size_t i = institute; i < end; ++i)
        if (at(i) < 0x20 || at(i) == 0x7F) return "its institute name holds control characters";
    const std::size_t sets = offsetof(PRINT_OPTION_TYPE, sets);
    for (std::size_t set = 0; set < kPrintOptionSets; ++set)
        for (std::size_t b = 0; b < kPrintOptionSetSize; ++b)
            if (const unsigned value = at(sets + set * kPrintOptionSetSize + b); value > 1)
                return "byte " + std::to_string(b) + " of its report type '" + static_cast<char>('A' + set) + "' is " +
                       std::to_string(value) + " (a choice is 0 or 1)";
    return {};
}

// The stretches go to the end of the current page list; 1 when one was refused.
int AddStretches(const std::vector<std::string>& stretches, ScratchRuntime& tree) {
    const CLOCK_START start{RecordDoc->recordingHeader[13], RecordDoc->recordingHeader[12]};
    const std::uint32_t samples = StretchSamples(RecordDoc);
    for (const std::string& text : stretches) {
        PAGE_ENTRY_FIELDS fields;
        PRINT_PAGE_ENTRY entry;
        if (!StretchFields(text, &fields)) return tree.Fail("--fd " + text + ": not HH:MM-HH:MM[/0..9]") ? 0 : 1;
        const PageEntryCheck check = ReadPageEntryFields(&fields, samples, start, &entry);
        if (check == kPageEntryOutOfRange) return tree.Fail("--fd " + text + ": out of range") ? 0 : 1;
        if (check != kPageEntryValid) return tree.Fail("--fd " + text + ": not a clock time") ? 0 : 1;
        if (!PrintListInsert(entry, -1)) return tree.Fail("no memory for the page list") ? 0 : 1;
    }
    return 0;
}

void ListLayout(const REPORT_LAYOUT& layout) {
    for (std::size_t p = 0; p < layout.pages.size(); ++p)
        std::printf("%zu %s\n", p + 1, ReportSlotName(layout.pages[p].slot));
    std::printf("pages=%zu\n", layout.pages.size());
}

plat::LRESULT PreviewHostProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return plat::DefWindowProc(window, message, wParam, lParam);
}

// The preview window on page `page` (from 1) as the Print Preview command shows it, saved
// as PNG; zoom: a click in its middle at that click zoom.
int SavePreview(int page, int zoom, const fs::path& png, const ScratchRuntime& tree) {
    plat::WNDCLASS cls;
    cls.lpfnWndProc = PreviewHostProc;
    cls.lpszClassName = "hx-report preview";
    plat::RegisterClass(cls);
    PreviewWindow = plat::CreateWindow(cls.lpszClassName, "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, kPreviewWidth,
                                       kPreviewHeight, nullptr, nullptr, nullptr, nullptr);
    if (!PreviewWindow) return tree.Fail("no preview window") ? 0 : 1;
    const bool xForm = !IsDForm(RecordDoc);
    if (xForm && PrintOptionsUseDefaultList()) PrintListSelectDefault();
    RecordDoc->previewState = 1;
    UpdatePrintPreview(0, 1);
    int code = 0;
    if (page > PreviewPageCount) {
        code = tree.Fail("the report has no page " + std::to_string(page)) ? 0 : 1;
    } else {
        PreviewGotoPage(page - 1);
        if (zoom) {
            PreviewView.clickZoom = zoom;
            PreviewClick(PreviewWindow, kPreviewWidth / 2, kPreviewHeight / 2, plat::WM_LBUTTONDOWN);
        }
        UpdatePrintPreview(1, 0);
        if (!plat::SaveWindowPng(PreviewWindow, png.string())) code = tree.Fail("can't write " + png.string()) ? 0 : 1;
    }
    HidePrintPreview();
    if (xForm) PrintListSelectEdited();
    plat::DestroyWindow(PreviewWindow);
    PreviewWindow = nullptr;
    return code;
}

// Moves the printed job to its place through a temporary file beside it.
bool PlacePdf(const fs::path& printed, const fs::path& target, const ScratchRuntime& tree) {
    const fs::path temporary = target.string() + ".tmp";
    std::error_code error;
    fs::copy_file(printed, temporary, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return tree.Fail("can't write " + target.string());
    }
    return true;
}

// The seconds each page took, by the print loop's hooks.
std::vector<double> PageSeconds;
std::chrono::steady_clock::time_point PageStart;

void PageStarts(int) { PageStart = std::chrono::steady_clock::now(); }
void PageEnds(int page) {
    if (page < 0) return;
    if (PageSeconds.size() <= static_cast<std::size_t>(page)) PageSeconds.resize(static_cast<std::size_t>(page) + 1);
    PageSeconds[static_cast<std::size_t>(page)] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - PageStart).count();
}

// "time SECTION SECONDS" per section in the order of the pages, then the whole.
void PrintTimes(const REPORT_LAYOUT& layout) {
    std::vector<std::pair<std::string, double>> sections;
    double all = 0;
    for (std::size_t p = 0; p < layout.pages.size() && p < PageSeconds.size(); ++p) {
        const std::string name = ReportSlotName(layout.pages[p].slot);
        if (sections.empty() || sections.back().first != name) sections.emplace_back(name, 0.0);
        sections.back().second += PageSeconds[p];
        all += PageSeconds[p];
    }
    for (const auto& s : sections) std::printf("time %s %.3f\n", s.first.c_str(), s.second);
    std::printf("time all %.3f\n", all);
}

// The whole report as the Print command makes it: set 'B' on an X-form record prints the
// default page list. Lists its pages; unless listOnly, prints them into one job.
// pdf: the target, or empty for the job's own name in the folder `here`.
int PrintPages(bool listOnly, bool times, const fs::path& pdf, const fs::path& here, const ScratchRuntime& tree) {
    const bool xForm = !IsDForm(RecordDoc);
    if (xForm && PrintOptionsUseDefaultList()) PrintListSelectDefault();
    const REPORT_LAYOUT layout = CurrentReportLayout();
    ListLayout(layout);
    int code = 0;
    if (!listOnly) {
        REPORT_JOB job;
        if (!BeginReportJob(&job, ReportJobName().c_str())) {
            code = 1;
        } else {
            PRINT_RUN_HOOKS hooks;
            if (times) {
                hooks.printing = PageStarts;
                hooks.printed = PageEnds;
            }
            // The document prints as under the Print command: the painters take their
            // paper road (print pens, beat marks and captions, no screen colours).
            RecordDoc->previewState = 1;
            const int printed = PrintReportPages(&job, PreviewView.currentZoom, nullptr, hooks);
            RecordDoc->previewState = 0;
            if (times) PrintTimes(layout);
            const bool all = printed == static_cast<int>(layout.pages.size());
            if (!EndReportJob(&job, all && printed > 0)) {
                code = tree.Fail(printed == 0 ? "the report has no page" : "the report was not printed whole") ? 0 : 1;
            } else {
                const fs::path target = pdf.empty() ? here / fs::path(job.file).filename() : pdf;
                if (PlacePdf(job.file, target, tree))
                    std::printf("%s\n", target.c_str());
                else
                    code = 1;
            }
        }
    }
    if (xForm) PrintListSelectEdited();
    return code;
}

// The admission menu's print of a blank form: the admission form with the code lists of the
// scratch tree (DIR's with --base: its codes replace the tree's), or the diary.
int PrintForm(const Arguments& a, const std::string& runtimeTree) {
    ScratchRuntime tree("hx-report");
    const fs::path pdf = fs::absolute(a.pdf);
    const fs::path codes = a.base.empty() ? fs::path() : fs::absolute(fs::path(a.base) / "ih_codes");
    std::error_code folderError;
    if (!codes.empty() && !fs::is_directory(codes, folderError)) return tree.Fail("no folder " + codes.string()) ? 0 : 1;
    if (!tree.Make(runtimeTree)) return 1;
    std::error_code error;
    if (!codes.empty()) {
        fs::remove(tree.root() / "ih_codes" / "codes.v01", error);
        if (!error)
            fs::copy(codes, tree.root() / "ih_codes",
                     fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
        if (error) return tree.Fail("can't copy " + codes.string() + ": " + error.message()) ? 0 : 1;
    }
    if (!tree.Enter()) return 1;
    auto settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
    Settings = settings.get();
    LoadLanguageLibrary(Settings->Language);
    CreateGdiPool();
    const int printed = a.form == "admission" ? PrintPatientDataPage() : PrintDiaryPage();
    const std::string file = plat::LastPrintedFile();
    int code = 0;
    if (printed != 1 || file.empty())
        code = tree.Fail("the " + a.form + " form was not printed") ? 0 : 1;
    else if (PlacePdf(file, pdf, tree))
        std::printf("%s\n", pdf.c_str());
    else
        code = 1;
    FreeGdiPool();
    FreeLanguageLibrary();
    Settings = nullptr;
    return code;
}

int Run(const Arguments& a, const std::string& runtimeTree) {
    ScratchRuntime tree("hx-report");
    const fs::path record = fs::absolute(a.recording);
    const fs::path pdf = a.pdf.empty() ? fs::path() : fs::absolute(a.pdf);
    const fs::path png = a.previewPng.empty() ? fs::path() : fs::absolute(a.previewPng);
    const fs::path here = fs::current_path();
    const fs::path analysis = ResultFileOf(record, 'Y');
    const std::string refusal = AnalysedRecordingRefusal(a.recording, record);
    if (!refusal.empty()) return tree.Fail(refusal) ? 0 : 1;
    if (!a.options.empty()) {
        // A missing option file, a folder or one of another size is refused before anything is made.
        if (const std::string refusal = InputFileRefusal(a.options); !refusal.empty())
            return tree.Fail(refusal + ": no print option file") ? 0 : 1;
        std::error_code sizeError;
        if (fs::file_size(a.options, sizeError) != static_cast<std::uintmax_t>(kPrintOptionSize) || sizeError)
            return tree.Fail(a.options + " is no print option file (362 bytes)") ? 0 : 1;
        std::string bytes, why;
        if (!ReadInputFile(a.options, &bytes, &why)) return tree.Fail(why + ": no print option file") ? 0 : 1;
        if (bytes.size() != kPrintOptionSize) return tree.Fail(a.options + " is no print option file (362 bytes)") ? 0 : 1;
        if (const std::string damage = OptionRecordDamage(bytes); !damage.empty())
            return tree.Fail(a.options + " is no print option file: " + damage + "; nothing was printed") ? 0 : 1;
    }
    if (!tree.Make(runtimeTree)) return 1;
    std::error_code error;
    for (const fs::path& file : {record, analysis, ResultFileOf(record, 'Q')})
        if (!error && fs::is_regular_file(file)) fs::copy_file(file, tree.root() / "data" / file.filename(), error);
    if (!error && !a.options.empty()) {
        fs::create_directories(tree.root() / "params", error);
        if (!error)
            fs::copy_file(a.options, tree.root() / "params" / "prn_opt.dat", fs::copy_options::overwrite_existing,
                          error);
    }
    if (error) return tree.Fail("can't copy into the scratch tree: " + error.message()) ? 0 : 1;
    if (!tree.Enter()) return 1;

    auto settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
    Settings = settings.get();
    AllocMemoryFiles();
    LoadLanguageLibrary(Settings->Language);
    CreateGdiPool();
    int code = CreatePrintOptionFile() ? 0 : 1;
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "..\\data\\%s", record.filename().c_str());
    ClearPrintListEdited();
    if (code == 0 && (!LoadEcgRecord(nullptr) || !RecordDoc)) {
        tree.Fail("the recording " + a.recording + " can't be opened");
        code = 1;
    }
    if (code == 0) {
        if (a.set >= 0) PrintOptions.currentSet = static_cast<std::uint8_t>(a.set);
        code = AddStretches(a.stretches, tree);
    }
    if (code == 0 && a.previewPage) code = SavePreview(a.previewPage, a.previewZoom, png, tree);
    if (code == 0) code = PrintPages(a.list, a.times, pdf, here, tree);
    CloseRecordDocument();
    PrintListDestroy(PrintPageList);
    PrintPageList = nullptr;
    FreeMemoryFiles();
    FreeGdiPool();
    FreeLanguageLibrary();
    Settings = nullptr;
    return code;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    Arguments a;
    if (!Parse(argc, argv, &a)) return Usage();
    // The folders it is to write in, before the recording is read.
    if (!a.pdf.empty() && !a.list && !OutputFileFolderThere("hx-report", a.pdf)) return 1;
    if (!a.previewPng.empty() && !OutputFileFolderThere("hx-report", a.previewPng)) return 1;
    std::string tree;
    if (!FindRuntimeTemplate("hx-report", &tree)) return 1;
    return a.form.empty() ? Run(a, tree) : PrintForm(a, tree);
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
