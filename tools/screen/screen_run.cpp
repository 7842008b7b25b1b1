// hx-screen's run.
//   ModeCommand, ParseStep, RunScreen
#include "tools/screen/screen_run.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/patients/record_tag.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/paint_dispatch.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/review_services.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/text_watch.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/script/prg_dialogs.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/paths.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "tools/input_file.h"
#include "tools/runtime/analysed_input.h"
#include "tools/runtime/scratch_runtime.h"
#include "tools/screen/headless_frame.h"

namespace fs = std::filesystem;

namespace {

bool Fail(const std::string& text) {
    std::fprintf(stderr, "hx-screen: %s\n", text.c_str());
    return false;
}

// The files of the recording (X, Y and the Q when there is one).
std::vector<fs::path> RecordFiles(const fs::path& record) {
    std::vector<fs::path> files = {record};
    std::error_code error;
    for (char letter : {'Y', 'Q'}) {
        const fs::path f = ResultFileOf(record, letter);
        if (!f.empty() && fs::is_regular_file(f, error)) files.push_back(f);
    }
    // The turbulence reference file of the record's folder goes with it (screen mode 25).
    if (const fs::path reference = record.parent_path() / "hrt.__d"; fs::is_regular_file(reference, error))
        files.push_back(reference);
    return files;
}

// A file copied over another through a temporary file beside it, renamed when whole.
bool ReplaceFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    const fs::path temporary = to.string() + ".tmp";
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(temporary, to, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Fail("can't write " + to.string() + " back: " + error.message());
    }
    return true;
}

// The browser lists only recordings that name their patient: a copy without one is given
// its file's name as it is made (written into the copy the tool has just made, before the
// program sees it), so that no rewrite of the whole copy follows.
bool NameScratchCopy(const fs::path& copy) {
    const std::string path = copy.string();
    if (RecordingListed(path.c_str())) return true;
    std::uint8_t header[kTaggedHeaderSize];
    if (!TaggedRecordingHeader(path.c_str(), copy.stem().string().c_str(), nullptr, header)) return false;
    std::fstream out(copy, std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.close();
    return static_cast<bool>(out);
}

void PrintLayout() {
    const RECORD_DOC_TYPE* doc = RecordDoc;
    for (int i = 0; i < kDocPaneCount; ++i) {
        const DRAW_WIN_TYPE* p = doc->panes[i];
        if (!p || !p->hwnd || !plat::IsWindowVisible(p->hwnd)) continue;
        const bool toolbarShown = p->toolbar && p->toolbar->window && plat::IsWindowVisible(p->toolbar->window);
        const int width = toolbarShown ? PanelToolbarWidth(doc->screenMode, p->viewType, ScreenLeftMargin) : 0;
        std::printf("pane %d view %d rect %d %d %d %d toolbar %d", i, p->viewType, p->rect.left, p->rect.top,
                    p->rect.right, p->rect.bottom, width);
        // The strip painters: the recording positions their beat pass visited.
        const bool strip = p->viewType == 1 || p->viewType == 3 || p->viewType == 4 || p->viewType == 44 ||
                           p->viewType == 82;
        if (strip && p->windowFirst >= 0) std::printf(" window %d %d", p->windowFirst, p->windowLast);
        std::printf("\n");
    }
}

// Each main-toolbar button in layout order, in the main window's client coordinates.
void PrintToolbar() {
    if (!MainToolbar) return;
    for (const TOOLBAR_BUTTON* b = MainToolbar->buttons; b; b = b->next) {
        const int x = MainToolbar->rect.left + b->rect.left + b->offset.x;
        const int y = MainToolbar->rect.top + b->rect.top + b->offset.y;
        std::printf("button %d rect %d %d %d %d\n", b->commandId, x, y, x + (b->rect.right - b->rect.left),
                    y + (b->rect.bottom - b->rect.top));
    }
}

bool WriteCalls(int paneIndex, const std::string& file) {
    DRAW_WIN_TYPE* pane = RecordDoc->panes[paneIndex];
    if (!pane) return Fail("no pane " + std::to_string(paneIndex));
    plat::HDC dc = plat::CreateMetaFile(nullptr);
    PaintDrawPanel(pane, pane->hwnd, dc);
    const std::vector<std::string> calls = plat::MetaFileListing(dc);
    plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : calls) out << line << "\n";
    out.close();
    return out ? true : Fail("can't write " + file);
}

// Every window of the tree marked for painting, whatever clips what.
void InvalidateAll(plat::HWND window) {
    plat::InvalidateRect(window, nullptr, true);
    for (plat::HWND child : plat::ChildWindows(window)) InvalidateAll(child);
}

// One more paint of the whole main window, its texts noted.
bool WriteTexts(plat::HWND main, const std::string& file) {
    std::vector<plat::DRAWN_TEXT> texts;
    InvalidateAll(main);
    plat::WatchDrawnTexts(&texts);
    SettleFrame();
    plat::WatchDrawnTexts(nullptr);
    std::ofstream out(file, std::ios::binary);
    for (const plat::DRAWN_TEXT& t : texts)
        out << "text " << t.box.left << " " << t.box.top << " " << t.box.right << " " << t.box.bottom << " base "
            << t.baseline << " in "
            << t.visible.left << " " << t.visible.top << " " << t.visible.right << " " << t.visible.bottom << " "
            << t.text << "\n";
    out.close();
    return out ? true : Fail("can't write " + file);
}

bool RunStep(plat::HWND main, const SCREEN_STEP& step) {
    if (step.kind == SCREEN_STEP::kCommand) {
        plat::LPARAM lParam = 0;
        if (step.pane >= 0) {
            if (!RecordDoc || !RecordDoc->panes[step.pane]) return Fail("no pane " + std::to_string(step.pane));
            lParam = reinterpret_cast<plat::LPARAM>(RecordDoc->panes[step.pane]->hwnd);
        }
        const plat::WPARAM wParam = plat::MAKEWPARAM(static_cast<std::uint16_t>(step.id), static_cast<std::uint16_t>(step.high));
        plat::SendMessage(main, plat::WM_COMMAND, wParam, lParam);
        SettleFrame();
        return true;
    }
    if (!RecordDoc || !RecordDoc->panes[step.id] || !RecordDoc->panes[step.id]->hwnd)
        return Fail("no pane " + std::to_string(step.id));
    plat::HWND pane = RecordDoc->panes[step.id]->hwnd;
    plat::RECT client{};
    plat::GetClientRect(pane, &client);
    const int x = step.x < 0 ? client.right + step.x : step.x;
    const int y = step.y < 0 ? client.bottom + step.y : step.y;
    plat::WPARAM buttons = 0;
    if (step.message == plat::WM_LBUTTONDOWN) buttons = plat::MK_LBUTTON;
    if (step.message == plat::WM_RBUTTONDOWN) buttons = plat::MK_RBUTTON;
    plat::PostMessage(pane, static_cast<plat::UINT>(step.message), buttons,
                      plat::MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
    SettleFrame();
    return true;
}


// The program of --prg: a plain name of at most 20 characters with the extension ".prg".
bool ProgramAccepted(const fs::path& program) {
    const std::string name = program.stem().string();
    if (program.extension() != ".prg" || name.empty() || name.size() > static_cast<std::size_t>(kPrgListedNameMax))
        return Fail("the program " + program.string() + " is not NAME.prg with a name of 1 to 20 characters");
    std::error_code error;
    if (!fs::is_regular_file(program, error)) return Fail("no program " + program.string());
    return true;
}

// The program list of mode 29 answered with the program's line.
bool ChooseProgram(const std::string& name) {
    const std::vector<std::string> names = ListPrgPrograms();
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) return Fail("the program " + name + " is not listed");
    std::string error;
    const std::string script = "timeout 30000\ndialog " + std::to_string(IDD_PRG_LIST) + "\nselect " +
                               std::to_string(IDC_PRG_FIELD) + " " + std::to_string(at - names.begin()) +
                               "\nclick 1\n";
    return plat::SetAutomationScript(script, &error) || Fail(error);
}

// The programs of the scratch "cs" folder copied back: the chosen one over its file, those
// the steps saved under another name beside it when no file there has that name.
bool CopyProgramsBack(const fs::path& csFolder, const fs::path& program) {
    std::error_code error;
    std::error_code fileError;
    for (const auto& entry : fs::directory_iterator(csFolder, error)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".prg" || !entry.is_regular_file(fileError)) continue;
        if (file.filename() == program.filename()) {
            if (!ReplaceFile(file, program)) return false;
        } else if (const fs::path beside = program.parent_path() / file.filename(); !fs::exists(beside, fileError)) {
            if (!ReplaceFile(file, beside)) return false;
        }
    }
    return !error || Fail("can't list " + csFolder.string() + ": " + error.message());
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file name of the record the program has open, in lower case.
// The name of the file the program opened, as it lies on disk: its record path goes through
// the same translation as every open, so a backslash that is part of a file name stays in it.
std::string OpenedFileName() {
    return Lower(fs::path(plat::NativePath(CurrentRecordPath)).filename().string());
}

void PrintAutomationRecord() {
    for (const plat::AutomationEntry& e : plat::TakeAutomationRecord())
        std::fprintf(stderr, "hx-screen: automation: %s\n", plat::FormatAutomationEntry(e).c_str());
}

}  // namespace

bool ParseStep(const std::string& text, SCREEN_STEP* step) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
    auto number = [](const std::string& s, int* out) {
        if (s.empty()) return false;
        char* end = nullptr;
        const long v = std::strtol(s.c_str(), &end, 10);
        if (*end || v < -65535 || v > 65535) return false;
        *out = static_cast<int>(v);
        return true;
    };
    if (parts.size() >= 2 && parts.size() <= 4 && parts[0] == "command") {
        step->kind = SCREEN_STEP::kCommand;
        if (!number(parts[1], &step->id) || step->id <= 0) return false;
        step->pane = -1;
        step->high = 0;
        if (parts.size() >= 3 && !(number(parts[2], &step->pane) && step->pane >= 0 && step->pane < kDocPaneCount))
            return false;
        return parts.size() < 4 || (number(parts[3], &step->high) && step->high >= 0);
    }
    if (parts.size() == 5 && parts[0] == "mouse") {
        step->kind = SCREEN_STEP::kMouse;
        const std::string& b = parts[2];
        step->message = b == "ldown" ? plat::WM_LBUTTONDOWN
                      : b == "lup"   ? plat::WM_LBUTTONUP
                      : b == "rdown" ? plat::WM_RBUTTONDOWN
                      : b == "rup"   ? plat::WM_RBUTTONUP
                                     : 0;
        return step->message != 0 && number(parts[1], &step->id) && step->id >= 0 && step->id < kDocPaneCount &&
               number(parts[3], &step->x) && number(parts[4], &step->y);
    }
    return false;
}

int RunScreen(const SCREEN_REQUEST& r, const std::string& runtimeTree) {
    const fs::path record = fs::absolute(r.recording);
    // Paths given relative to where the tool was started, which the scratch tree replaces.
    const std::string out = fs::absolute(r.out).string();
    const std::string callsFile = r.callsFile.empty() ? std::string() : fs::absolute(r.callsFile).string();
    const std::string textsFile = r.textsFile.empty() ? std::string() : fs::absolute(r.textsFile).string();
    const std::string refusal = AnalysedRecordingRefusal(r.recording, record);
    if (!refusal.empty()) return Fail(refusal) ? 0 : 1;
    // Every file copied or read is refused by its size before a byte of it is copied.
    const std::vector<fs::path> files = RecordFiles(record);
    for (const fs::path& file : files)
        if (const std::string tooLarge = InputTooLarge(file.string()); !tooLarge.empty()) return Fail(tooLarge) ? 0 : 1;
    std::string answers;
    if (!r.answers.empty()) {
        std::string why = InputTooLarge(r.answers);
        if (!why.empty() || !plat::ReadAutomationScriptFile(r.answers, &answers, &why))
            return Fail("the answers " + r.answers + ": " + why) ? 0 : 1;
    }
    // The scratch data folder holds the recording alone: the record browser's first entry,
    // which Open Data opens, is the recording, whatever recordings the runtime tree's holds.
    ScratchRuntime tree("hx-screen");
    if (!tree.Make(runtimeTree)) return 1;
    std::error_code error;
    for (const fs::path& file : files)
        if (!error) fs::copy_file(file, tree.root() / "data" / file.filename(), error);
    if (error) return Fail("can't copy into the scratch tree: " + error.message()) ? 0 : 1;
    if (!NameScratchCopy(tree.root() / "data" / record.filename()))
        return Fail("can't name the patient of the recording's copy " + (tree.root() / "data" / record.filename()).string()) ? 0 : 1;
    const fs::path program = r.program.empty() ? fs::path() : fs::absolute(r.program);
    if (!program.empty()) {
        if (!ProgramAccepted(program)) return 1;
        fs::create_directories(tree.root() / "cs", error);
        if (!error) fs::copy_file(program, tree.root() / "cs" / program.filename(), fs::copy_options::overwrite_existing, error);
        if (error) return Fail("can't copy the program into the scratch tree: " + error.message()) ? 0 : 1;
    }
    if (!tree.Enter()) return 1;

    plat::HWND main = StartHeadlessFrame(r.width, r.height);
    int code = 0;
    if (!main) {
        Fail("the program's frame can't be made");
        code = 1;
    }
    if (code == 0) {
        // Open Data: the record browser lists the one recording of the data folder.
        if (!OpenDataRecord()) {
            Fail("the recording " + r.recording + " can't be opened");
            code = 1;
        } else if (const std::string opened = OpenedFileName(); opened != Lower(record.filename().string())) {
            Fail("Open Data opened " + opened + ", not the recording " + r.recording);
            code = 1;
        }
    }
    if (code == 0) {
        const int command = ModeCommand(r.mode, IsDForm(RecordDoc));
        if (command && r.mode == 29 && !program.empty() && !ChooseProgram(program.stem().string())) code = 1;
        if (command && code == 0) {
            plat::SendMessage(main, plat::WM_COMMAND, static_cast<plat::WPARAM>(command), 0);
            SettleFrame();
        }
        if (!command || !ModeEntered(r.mode)) {
            Fail("mode " + std::to_string(r.mode) + " not entered");
            code = 1;
        }
    }
    if (code == 0 && !answers.empty()) {
        plat::TakeAutomationRecord();
        std::string parseError;
        plat::SetAutomationScript(answers, &parseError);
        LeaveMessageBoxesToScript(true);
    }
    for (std::size_t i = 0; code == 0 && i < r.steps.size(); ++i)
        if (!RunStep(main, r.steps[i])) code = 1;
    if (!answers.empty()) {
        PrintAutomationRecord();
        LeaveMessageBoxesToScript(false);
        if (code == 0 && (plat::AutomationFailed() || plat::AutomationActive()))
            code = Fail("the answers were not all taken") ? 0 : 1;
        plat::ClearAutomationScript();
    }
    if (code == 0 && !RecordDoc) code = Fail("the record was closed by the steps") ? 0 : 1;
    if (code == 0 && r.layout) PrintLayout();
    if (code == 0 && r.toolbar) PrintToolbar();
    if (code == 0 && r.callsPane >= 0 && !WriteCalls(r.callsPane, callsFile)) code = 1;
    if (code == 0 && !textsFile.empty() && !WriteTexts(main, textsFile)) code = 1;
    if (code == 0 && !plat::SaveWindowPng(main, out)) code = Fail("can't write " + out) ? 0 : 1;
    if (code == 0 && r.save) {
        // As closing the record does: the QRS-mix list of its screen and the changed working
        // files written back, here over the recording's own files.
        if (IsQrsMixOpen()) CloseQrsMix();
        if (FlushMemoryFiles() < 0) code = Fail("the working files can't be written back") ? 0 : 1;
        for (const fs::path& file : files)
            if (code == 0 && !ReplaceFile(tree.root() / "data" / file.filename(), file)) code = 1;
    }
    // Leaving the frame closes the script screen, which saves an edited program (its question
    // is answered OK): only then does the program's file hold the operator's work.
    StopHeadlessFrame();
    if (code == 0 && !program.empty() && !CopyProgramsBack(tree.root() / "cs", program)) code = 1;
    return code;
}
