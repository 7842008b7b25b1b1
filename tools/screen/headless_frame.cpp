// The headless frame of hx-screen and the review benchmark.
//   StartHeadlessFrame, StopHeadlessFrame, SettleFrame, LastFrameWork, DrainFrameQueue, TagDataRecordings,
//   OpenDataRecord, ModeCommand, ModeEntered
#include "tools/screen/headless_frame.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/base/command_ids.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/base/info_window.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/settings.h"
#include "holdrix/frame/startup.h"
#include "holdrix/frame/window_classes.h"
#include "holdrix/patients/record_tag.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/review/review_services.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_program.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace {

constexpr char kIni[] = "..\\params\\Corventa.ini";
constexpr char kWatchClass[] = "HxScreenWatch";
constexpr std::uintptr_t kWatchTimer = 1;
bool g_leaveToScript = false;
int g_questionAnswer = plat::IDOK;
const char* g_toolName = "hx-screen";
std::chrono::steady_clock::time_point g_lastWork = std::chrono::steady_clock::now();

// The import's worker has ended without a recording.
bool ImportEndedWithout() {
    return DownloadWorker.load() == nullptr && (TransferStatus == kTransferBreak || TransferStatus == kTransferError);
}

// The program's message boxes are answered as they open (a question with the answer set for
// it), and said on stderr: those of the UI thread and those a worker shows on its own thread
// (an import's refusal), which would otherwise wait for ever.
plat::LRESULT WatchProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    static std::vector<plat::HWND> answered;
    if (message == plat::WM_TIMER) {
        const std::vector<plat::HWND> open = plat::ModalDialogsOfAllThreads();
        std::erase_if(answered, [&](plat::HWND h) { return std::find(open.begin(), open.end(), h) == open.end(); });
        const bool scripted = g_leaveToScript && plat::AutomationActive();
        for (plat::HWND dialog : open) {
            const int id = plat::ModalDialogTemplateId(dialog);
            if (scripted || std::find(answered.begin(), answered.end(), dialog) != answered.end()) continue;
            if (id == IDD_IMPORT_DATA && ImportEndedWithout()) {
                // "Import Data" stays up after a failed import until the operator cancels it.
                answered.push_back(dialog);
                plat::PostMessage(dialog, plat::WM_COMMAND, plat::IDCANCEL, 0);
                continue;
            }
            if (id != IDD_MESSAGE_ONE && id != IDD_MESSAGE_TWO) continue;
            answered.push_back(dialog);
            // A path on a drive the tool mapped is said as the folder the user gave.
            std::fprintf(stderr, "%s: message box %s: %s\n", g_toolName, plat::GetDlgItemTextString(dialog, IDC_CAPTION_TEXT).c_str(),
                         plat::NativePathsInText(plat::GetDlgItemTextString(dialog, IDC_MESSAGE_TEXT)).c_str());
            plat::PostMessage(dialog, plat::WM_COMMAND, id == IDD_MESSAGE_TWO ? g_questionAnswer : plat::IDOK, 0);
        }
        return 0;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

void SetHeadlessToolName(const char* name) { g_toolName = name; }

// Handles what is queued (paints included) and runs the script's steps until nothing is left;
// a script that answers the steps' dialogs runs only inside those dialogs. Waits end as soon as
// anything arrives; the frame is settled after three waits of 5 ms in a row in which nothing did
// (a worker may still be about to post).
void SettleFrame() {
    plat::MSG msg;
    for (int idle = 0, guard = 0; idle < 3 && guard < 200000; ++guard) {
        plat::MarkLooking();
        if (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
            idle = 0;
            if (msg.message == plat::WM_QUIT) return;
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
            g_lastWork = std::chrono::steady_clock::now();
        } else if (plat::AutomationActive() && !g_leaveToScript) {
            idle = 0;
            if (plat::RunAutomationStep()) g_lastWork = std::chrono::steady_clock::now();
            else plat::WaitSinceLooking(5);
        } else {
            idle = plat::WaitSinceLooking(5) ? 0 : idle + 1;
        }
    }
}


std::chrono::steady_clock::time_point LastFrameWork() { return g_lastWork; }

void DrainFrameQueue() {
    plat::MSG msg;
    for (int guard = 0; guard < 200000 && plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE); ++guard) {
        if (msg.message == plat::WM_QUIT) return;
        plat::TranslateMessage(&msg);
        plat::DispatchMessage(&msg);
    }
}

void TagDataRecordings() {
    // The browser lists only recordings that name their patient: one made by the tools is
    // given its file's name (in this scratch tree).
    std::string data = plat::NativePath(Settings->DataPath);
    if (!data.empty() && data.back() == '/') data.pop_back();
    for (const plat::FoundFile& f : plat::FindFiles(data + "/*.x??")) {
        const std::string path = data + "/" + f.name;
        if (!f.isDirectory && !RecordingListed(path.c_str()))
            TagRecordingPatient(path.c_str(), f.name.substr(0, f.name.rfind('.')).c_str(), nullptr);
    }
}

bool OpenDataRecord() {
    TagDataRecordings();
    std::string error;
    plat::SetAutomationScript("timeout 30000\ncommand 4091\ndialog 744\nclick 1\n", &error);
    SettleFrame();
    return !plat::AutomationFailed() && RecordDoc != nullptr;
}

// The frame as the program's start brings it up (without the instance probe, the recorder
// search and the hover labels).
plat::HWND StartHeadlessFrame(int width, int height) {
    // A window whose image can't be made would have no device context to paint with.
    if (width < 1 || height < 1 || width > kHeadlessFrameMostSide || height > kHeadlessFrameMostSide) return nullptr;
    // No operator answers here: an import never replaces a recording on its own.
    ImportAsksOverwrite = false;
    plat::SetScreenSize(width, height);
    Settings = new SETTINGS_TYPE(kIni);
    CreateParamsFile();
    LoadLanguageLibrary(Settings->Language);
    CreatePrintOptionFile();
    ProgramInstance = plat::GetModuleHandle(nullptr);
    InstallProgramResources();
    LoadLanguageMenus();
    if (!RegisterProgramClasses(ProgramInstance)) return nullptr;
    plat::WNDCLASS watch{};
    watch.lpfnWndProc = WatchProc;
    watch.lpszClassName = kWatchClass;
    plat::RegisterClass(watch);
    QrsMixOpen = 0;
    ResetQtView();
    ResetHrt2();
    InitPrgEditor();
    AllocMemoryFiles();
    plat::HWND main = plat::CreateWindow(kMainClassName, kMainClassName, 0x80040000u, plat::CW_USEDEFAULT,
                                         plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, nullptr,
                                         nullptr, ProgramInstance, nullptr);
    if (!main) return nullptr;
    PreviewWindow = plat::CreateWindow(kPrintClassName, "", 0x42000000u, 0, 0, 0, 0, main, nullptr, ProgramInstance,
                                       nullptr);
    InfoWindow.window = plat::CreateWindow(kInfoWindowClass, "", 0x42000000u, 1, 1, 2, 2, main, nullptr,
                                           ProgramInstance, nullptr);
    plat::HWND watcher = plat::CreateWindow(kWatchClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, ProgramInstance, nullptr);
    plat::SetTimer(watcher, kWatchTimer, 20, nullptr);
    plat::SetAutomationMainWindow(main);
    plat::ShowWindow(main, plat::SW_SHOWMAXIMIZED);
    plat::UpdateWindow(main);
    WaitCursor = plat::LoadCursor(ProgramInstance, IDCUR_WAIT);
    return main;
}

void StopHeadlessFrame() {
    // No worker outlives the frame: one still running would meet the frame's state freed.
    WaitForDownloadWorker();
    if (RecordDoc) {
        if (RecordDoc->screenMode == 37) CloseQrsMix();
        if (RecordDoc->screenMode == 28) FreeQtAnalysis();
        if (RecordDoc->screenMode == 24) FreeHrt2();
        if (RecordDoc->screenMode == 29) ClosePrgProgram();
    }
    CloseRecordDocument();
    FreeMemoryFiles();
    plat::ResetThreadUi();
    MainWindow = nullptr;
    PreviewWindow = nullptr;
    InfoWindow = INFO_WINDOW_TYPE{};
    DestroyLanguageMenus();
    FreeLanguageLibrary();
    delete Settings;
    Settings = nullptr;
}

int ModeCommand(int mode, bool singleFileForm) {
    switch (mode) {
    case 5: return kCmdEventTotals;
    case 6: return kCmdEvent;
    case 7: return singleFileForm ? kCmdExtreme : 0;
    case 8: return singleFileForm ? 0 : kCmdExtreme;
    case 9: return kCmdTrend;
    case 10: return kCmdStTrend;
    case 11: return kCmdPmTrend;
    case 12: return kCmdQtTrend;
    case 13: return kCmdAllTrends;
    case 14: return singleFileForm ? 0 : kCmdHrvT;
    case 15: return kCmdHrvF;
    case 16: return singleFileForm ? kCmdHrvT : 0;
    case 17: case 18: case 19: case 20: return kCmdBarSves + mode - 17;
    case 21: return kCmdSFib;
    case 22: return kCmdArtefact;
    case 24: return kCmdTurbulence;
    case 25: return kCmdTurbulenceFile;
    case 28: return kCmdQtAnalysis;
    case 29: return kCmdScript;
    case 30: return kCmdDiagnosis;
    case 31: return kCmdFullDisclosure;
    case 34: return kCmdQrsClassification;
    case 36: return kCmdPrintPreview;
    case 37: return kCmdQrsMix;
    default: return 0;
    }
}

void LeaveMessageBoxesToScript(bool leave) { g_leaveToScript = leave; }
void SetHeadlessQuestionAnswer(int answer) { g_questionAnswer = answer; }

bool ModeEntered(int mode) {
    if (mode == 36) return PreviewWindow && plat::IsWindowVisible(PreviewWindow);
    return RecordDoc && RecordDoc->screenMode == mode;
}
