// WinMain: the start-up steps in their order, the message loop, and the shutdown steps.
//   WinMain
#include "holdrix/frame/startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "holdrix/base/run_control.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/hover_labels.h"
#include "holdrix/base/info_window.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/run_outcome.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/toolbar_bitmap_cache.h"
#include "holdrix/frame/diagnosis_entry.h"
#include "holdrix/frame/instance_probe.h"
#include "holdrix/frame/record_load.h"
#include "holdrix/frame/run_start.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/frame/window_classes.h"
#include "holdrix/patients/db_connect.h"
#include "holdrix/recordings/cut_intake.h"
#include "holdrix/recordings/ezusb_link.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/folder_claim.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/review/review_services.h"
#include "holdrix/script/prg_editor.h"
#include "platform/ui/automation.h"
#include "platform/ui/backend.h"
#include "platform/ui/end_signals.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/kernel/error_number.h"
#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/ui/resources.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"


namespace {

const char kIniPath[] = "..\\params\\Corventa.ini";
// Held for the whole run: a second copy on the same runtime tree finds it taken.
const char kInstanceLockPath[] = "..\\params\\holdrix.lock";
constexpr std::uint32_t kMainWindowStyle = 0x80040000u;   // pop-up with a sizing frame
constexpr std::uint32_t kHiddenChildStyle = 0x42000000u;  // child that clips its children

// Step 1: the program-wide start state.
void SetStartState() {
    if (!getcwd(WorkingDirectory, sizeof WorkingDirectory)) WorkingDirectory[0] = 0;
    ResetDispatchState();
    ResetRunOutcome();
    AnalysisMode = 0;
    TransferStatus = 0;
    ReadDialogWindow = nullptr;
    RecordDoc = nullptr;
    MainWindow = nullptr;
    ResetMainWindowState();
    // Nothing of an earlier run in this process (tests run the program many times) is kept.
    DestroyLanguageMenus();
    FreeLanguageLibrary();
    FreeMemoryFiles();
    CreateToolbarBitmapCache();
    // Every dialog of the program is built from these templates.
    InstallProgramResources();
}

// Shutdown step 3: the current view is closed by its kind; each test reads the mode anew.
void CloseCurrentView() {
    if (!RecordDoc) return;
    // A QRS-mix list whose write-back failed when its screen was left is written again here.
    if (RecordDoc->screenMode == 37 || IsQrsMixOpen()) CloseQrsMix();
    if (RecordDoc->screenMode == 28) FreeQtAnalysis();
    if (RecordDoc->screenMode == 24) FreeHrt2();
    if (RecordDoc->screenMode == 29) ClosePrgProgram();
}

// Headless, only an automation script gives the program commands, Exit among them: without
// one the run waits for good, so whoever started it is told that, and how it ends.
void SayWhenNothingDrivesTheRun() {
    if (plat::CurrentUiBackend().Interactive() || plat::AutomationActive()) return;
    std::fprintf(stderr,
                 "holdrix: running headless with no script: nothing drives the program and it runs until it is "
                 "stopped (Ctrl-C, or kill %ld); --script FILE drives a headless run and ends it, a display (DISPLAY) "
                 "shows the desktop\n",
                 static_cast<long>(getpid()));
}

int RunMessageLoop(plat::HWND main, plat::HACCEL accelerators) {
    plat::MSG msg;
    while (plat::GetMessage(&msg, nullptr, 0, 0)) {
        if (!plat::TranslateAccelerator(main, accelerators, &msg)) {
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

// The box of a start without the ini file: where it was looked for, and how a station's tree
// is made from the template of the program's own install.
std::string MissingIniText() {
    std::error_code error;
    std::filesystem::path looked = std::filesystem::current_path(error) / plat::NativePath(kIniPath);
    const std::string templateTree =
        (std::filesystem::path(plat::ProgramFolder()) / ".." / "share" / "holdrix" / "runtime").lexically_normal().string();
    return "Corventa.ini file can't loaded !\n" + looked.lexically_normal().string() +
           " is not there. The program starts in the RELEASE folder of a runtime tree: make one as a copy of the "
           "template (cp -r " + templateTree + " ~/station) and start it there (cd ~/station/RELEASE && holdrix).";
}

// The ini file must exist; the settings record is made from it (NormaliseIni writes it
// straight back once the run holds its tree, so that every start normalises the file). An
// empty or damaged file, or one whose base folder does not exist, stops the start before any
// write: running on default paths would lose the journal and the parameter files, and
// rewriting would lose the operator's paths.
bool ReadSettings() {
    FileHandle ini = FileOpen(kIniPath, "rb");
    if (!ini) {
        plat::SystemMessageBox(MissingIniText(), "ERROR");
        return false;
    }
    FileClose(ini);
    std::string refusal = CheckIniFile(kIniPath);
    delete Settings;
    Settings = nullptr;
    if (refusal.empty()) {
        Settings = new SETTINGS_TYPE(kIniPath);
        refusal = CheckBaseFolder(*Settings);
    }
    if (!refusal.empty()) {
        plat::SystemMessageBox(refusal.c_str(), "ERROR");
        return false;
    }
    return true;
}

void NormaliseIni() {
    WriteAllIniKeys(kIniPath);
    // Whether a downloaded recording takes its patient from the admissions: fixed for the run.
    AdmissionMode = plat::GetProfileInt("Main", "AdmissionMode", 0, kIniPath) != 0 ? 1 : 0;
}

void WriteStartLine() {
    char line[400];
    std::snprintf(line, sizeof line, "    | | | | | W8 start (4.57)  <%s> | | |   ", WorkingDirectory);
    WriteJournal(line);
}

// The info-window record, the journal and its start line.
void OpenJournal() {
    InfoWindow = INFO_WINDOW_TYPE{};
    RotateJournal();
    WriteStartLine();
}

// The stops before the language library is loaded say their texts in the station's
// language themselves: Hungarian (Language 2) or English.
bool Hungarian() { return Settings && Settings->Language == 2; }

// Another copy running? The lock file (`locked`, as TakeInstanceLock gave it) finds a copy
// of this user's on this runtime tree; the probe asks a service of this user's on this
// machine (another account's is not asked, and said). Either stops the start
// before anything of the tree is written but the two journal lines that say so, and so does
// a lock file that can be neither created nor opened: without it a second copy could not be
// told. The exit code of a stopped start; 0 when the start goes on.
int AnotherCopyRuns(int locked, int lockError, const std::string& lockWhy) {
    if (locked < 0) {
        // The number as every file message shows it, the cause in words (the account whose file
        // stands there), the file where it is.
        const std::string error = std::to_string(plat::SystemErrorNumber(lockError));
        const std::size_t owner = lockWhy.find("belongs to account ");
        const std::string text = "The lock file \"" + std::filesystem::absolute(plat::NativePath(kInstanceLockPath))
                                     .lexically_normal().string() + "\" " +
                                 (owner != std::string::npos ? lockWhy.substr(owner)
                                                             : std::string("can't be created or opened: ") +
                                                                   std::strerror(lockError)) +
                                 " (error " + error + "). Without it, whether another copy "
                                 "of the program runs on this runtime tree can't be told, so this one does not start.";
        plat::SystemMessageBox(text.c_str(), "ERROR");
        WriteStartLine();
        WriteJournal(("    | | | | | W8 stop (lock file not usable, error " + error + ") | | | | |   ").c_str());
        return 1;
    }
    std::string probeWhy;
    const bool answered = locked != 0 && ProbeRunningInstance("127.0.0.1", ProbePort, &probeWhy);
    // Another account's service on the port stops nothing; it is said.
    if (!probeWhy.empty()) std::fprintf(stderr, "holdrix: %s\n", probeWhy.c_str());
    if (locked == 0 || answered) {
        plat::SystemMessageBox(Hungarian() ? "W8 már fut a számítógépen!" : "The program already runs on this computer!",
                               Hungarian() ? "Figyelem!" : "Warning!");
        WriteStartLine();
        WriteJournal("    | | | | | W8 stop (already run) | | | | |   ");
        return -1;
    }
    return 0;
}

// The data folder is this run's for its whole life, as a download or an import holds it for
// theirs: a copy on another runtime tree whose settings name the same folder, or a tool's
// import into it, is refused meanwhile, and so is this start while one of them runs.
struct DATA_FOLDER_SCOPE {
    DATA_FOLDER_SCOPE() {
        // A data folder that is not there holds nothing to keep apart; the reads that need it
        // say so.
        if (access(plat::NativePath(Settings->DataPath).c_str(), F_OK) != 0) return;
        std::string refusal;
        if (ClaimFolder(Settings->DataPath, "a copy of the program on another runtime tree, a download or an import",
                        &refusal) == 1) {
            folder = Settings->DataPath;
            return;
        }
        stopped = true;
        plat::SystemMessageBox(refusal.c_str(), Hungarian() ? "Figyelem!" : "Warning!");
        WriteStartLine();
        WriteJournal(("    | | | | | W8 stop (data folder taken) " + refusal).c_str());
    }
    ~DATA_FOLDER_SCOPE() {
        if (!folder.empty()) ReleaseFolder(folder);
    }
    bool stopped = false;
    std::string folder;  // the claimed folder as the settings named it
};

// The recorder interface, the analysis parameters, the language library, the print
// options, the menus, the window classes, the view state of the review screens and the
// working files; false when a window class cannot be registered.
bool PrepareServices() {
    // The memory recorder behind the EZ-USB driver.
    BrevelInterfaceFound = FindBrevelInterface();
    // The analysis parameters start from their defaults.
    CreateParamsFile();
    // The language library (a failure only warns).
    LoadLanguageLibrary(Settings->Language);
    CreatePrintOptionFile();
    ProgramInstance = plat::GetModuleHandle(nullptr);
    LoadLanguageMenus();
    if (!RegisterProgramClasses(ProgramInstance)) return false;
    // The review screens, the turbulence view and the script editor start afresh.
    QrsMixOpen = 0;
    ResetQtView();
    ResetHrt2();
    InitPrgEditor();
    AllocMemoryFiles();
    return true;
}

// The main window (its creation makes the status line and starts the timer), the hidden
// print-preview host and the hidden info window.
plat::HWND CreateMainWindows() {
    plat::HWND main = plat::CreateWindow(kMainClassName, kMainClassName, kMainWindowStyle, plat::CW_USEDEFAULT,
                                         plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, nullptr,
                                         nullptr, ProgramInstance, nullptr);
    if (!main) return nullptr;
    PreviewWindow = plat::CreateWindow(kPrintClassName, "", kHiddenChildStyle, 0, 0, 0, 0, main, nullptr,
                                       ProgramInstance, nullptr);
    InfoWindow.window = plat::CreateWindow(kInfoWindowClass, "", kHiddenChildStyle, 1, 1, 2, 2, main, nullptr,
                                           ProgramInstance, nullptr);
    plat::SetAutomationMainWindow(main);
    return main;
}

// The window shown, the wait cursor, the menu items offered from the start (Read Recorder
// and Port Address) and the hover labels.
void ShowMainWindow(plat::HWND main) {
    plat::ShowWindow(main, plat::SW_SHOWMAXIMIZED);
    plat::UpdateWindow(main);
    WaitCursor = plat::LoadCursor(ProgramInstance, IDCUR_WAIT);
    for (plat::HMENU menu : {MainMenu, StartMenu})
        for (int id : {kCmdReadRecorder, kCmdPortAddress}) plat::EnableMenuItem(menu, id, plat::MF_ENABLED);
    StartHoverLabels(main);
}

// The exit code of a loop that ended. A lost display ended the loop as Exit does; the
// files are still written back, but the operator's session was cut short: said, and a
// failure to whoever started the run. A signal that asked the program to end (SIGTERM,
// SIGHUP, SIGINT) did the same: said, and the code a shell gives a run ended by that signal,
// 128 and its number. Work the run was asked for failed (and said so where it failed).
int ExitCodeOfRun(int exitCode) {
    if (plat::CurrentUiBackend().DisplayLost()) {
        std::fprintf(stderr, "holdrix: the X display was lost; the working files are written back and the program ends\n");
        WriteJournal("    | | | | | W8 display lost | | | | |   ");
        if (exitCode == 0) exitCode = 1;
    }
    if (const int signal = plat::EndSignal()) {
        const char* name = plat::EndSignalName(signal);
        std::fprintf(stderr, "holdrix: %s received; the working files are written back and the program ends\n", name);
        WriteJournal((std::string("    | | | | | W8 ") + name + " received | | | | |   ").c_str());
        exitCode = 128 + signal;
    }
    if (RunFailed() && exitCode == 0) exitCode = 1;
    return exitCode;
}

// The end of the run could not write the working files back (a full disk, a folder that
// refuses them): their changes go with the program. Exit asked the operator first; a lost
// display or an end signal had no one to ask, so it is said where it can be read afterwards.
void SayLostChanges() {
    const std::string names = UnwrittenWorkingFiles();
    if (names.empty()) return;
    const std::string results = UnwrittenReanalysisResults();
    const std::string text = "the working files could not be written back at the end of the run; " +
                             (results.empty() ? "the changes of " + names + " are lost (the files keep their earlier contents)"
                                              : results);
    std::fprintf(stderr, "holdrix: %s\n", text.c_str());
    WriteJournal(("  ->-> !!! " + text).c_str());
}

// Shutdown: no thread may run after the working files are written back; then the current
// view, the working files, the info window, the menus and accelerators, the toolbar
// bitmaps, the document, the stop line and the settings.
void ShutDown(plat::HACCEL accelerators) {
    KeepUnaskedDiagnosis();
    StopArchiveThreads();
    StopHoverLabels();
    CloseCurrentView();
    if (FlushMemoryFiles() < 0) SayLostChanges();
    NotePendingReanalysis();
    FreeMemoryFiles();
    InfoWindow = INFO_WINDOW_TYPE{};
    DestroyLanguageMenus();
    plat::DestroyAcceleratorTable(accelerators);
    FreeToolbarBitmapCache();
    CloseRecordDocument();
    WriteJournal("| | | | | | | W8 stop  | | | | | | | |");
    delete Settings;
    Settings = nullptr;
}

}  // namespace

int WinMain(void*, void*, const char*, int) {
    InstallFrameHooks();
    SetStartState();
    // A start that fails returns 1: a failure to whoever started the program.
    if (!ReadSettings()) return 1;
    // The tree is this run's before its ini is rewritten or its journal turned over.
    int lockError = 0;
    std::string lockWhy;
    const int locked = TakeInstanceLock(kInstanceLockPath, &lockError, &lockWhy);
    struct LOCK_SCOPE {
        ~LOCK_SCOPE() { ReleaseInstanceLock(); }
    } lockScope;
    if (const int stopped = AnotherCopyRuns(locked, lockError, lockWhy)) return stopped;
    DATA_FOLDER_SCOPE dataFolder;
    if (dataFolder.stopped) return -1;
    NormaliseIni();
    OpenJournal();
    if (!PrepareServices()) return 1;
    plat::HWND main = CreateMainWindows();
    if (!main) return 1;
    // The accelerators; without them the program cannot run.
    plat::HACCEL accelerators = plat::LoadAccelerators(ProgramInstance, IDA_MAIN);
    if (!accelerators) return 1;
    // From here a SIGTERM, SIGHUP or SIGINT closes the main window as a lost display does; on
    // the way out it is only noted, so that the write-back runs to its end.
    struct END_SIGNALS_SCOPE {
        explicit END_SIGNALS_SCOPE(plat::HWND main) { plat::WatchEndSignals(main); }
        ~END_SIGNALS_SCOPE() { plat::StopWatchingEndSignals(); }
    } endSignals(main);
    ShowMainWindow(main);
    SayWhenNothingDrivesTheRun();
    // A download a killed run left unfinished, or hidden (read whole, its patient not yet
    // written), is taken as the next read would take it and listed before the operator looks
    // for it; with the folder held, no other run writes one.
    if (!dataFolder.folder.empty()) {
        for (const std::string& text : RecoverCutDownloads()) ShowMessageBox(main, text.c_str(), "WARNING", 0);
        for (const std::string& text : RecoverCutIntakes(dataFolder.folder)) ShowMessageBox(main, text.c_str(), "WARNING", 0);
    }
    const int loopCode = RunMessageLoop(main, accelerators);
    plat::HoldEndSignals();
    const int exitCode = ExitCodeOfRun(loopCode);
    ShutDown(accelerators);
    return exitCode;
}
