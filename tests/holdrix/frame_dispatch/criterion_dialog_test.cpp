// The criterion dialog driven through the Criterion command by automation scripts: what it
// shows of parms.dat, what OK and Cancel write, and the re-analysis marks, journal line and
// trend screen that a change brings.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "dispatch_fixture.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/review/view_services.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace dispatchtest {
namespace {

// Runs on each timer tick of the probe window with the innermost modal dialog (or null).
std::function<void(plat::HWND)> g_probe;

// Hands each tick to g_probe together with the dialog open at that moment, which is how a test
// sees or disturbs the dialog while Run is still busy with its script. An empty g_probe makes the
// tick a no-op.
plat::LRESULT ProbeProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_TIMER && g_probe) g_probe(plat::CurrentModalDialog());
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

// Each test starts with an open record, a screen other than the trends and an emptied journal. It
// then writes parms.dat if it needs special values, starts the probe, lets Run play one script to
// its end, and compares file, journal, marks and screen afterwards. The maps filled by the probe
// are therefore read only once Run has returned.
class CriterionDialogTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        // SetUp runs once per test in the same process and TearDown leaves the class registered,
        // so the old registration is dropped first.
        plat::UnregisterClass("CriterionProbe");
        plat::WNDCLASS c{};
        c.lpszClassName = "CriterionProbe";
        c.lpfnWndProc = ProbeProc;
        plat::RegisterClass(c);
        probe_ = plat::CreateWindow("CriterionProbe", "", 0, 0, 0, 10, 10, nullptr, nullptr, ProgramInstance, nullptr);
        OpenRecord();
        // The trend screen shows after the open; another screen shows that the dialog
        // brought the trends back.
        Command(kCmdHrvT);
        mode_ = RecordDoc->screenMode;
        // Reading the journal empties it. Dropping the lines of the open and of kCmdHrvT here lets
        // the tests compare the whole journal with what the dialog alone wrote.
        Journal();
    }
    void TearDown() override {
        // The probe set by WatchDialog holds this fixture's pointer, so it goes before the base
        // class tears down; a later tick would otherwise reach a destroyed object.
        g_probe = nullptr;
        DispatchTest::TearDown();
    }
    static std::string ParmsPath() { return Settings->ProgPath(kPathParms); }
    static std::string ParmsBytes() {
        std::string bytes(kAnalParmsSize, '\0');
        FileHandle f = FileOpen(ParmsPath().c_str(), "rb");
        EXPECT_NE(f, 0);
        if (f) {
            // One item of the full block size is asked for, so a file that is too short gives 0
            // and fails here. After a failure the caller still gets a string of kAnalParmsSize
            // bytes.
            EXPECT_EQ(FileRead(bytes.data(), kAnalParmsSize, 1, f), 1u);
            FileClose(f);
        }
        return bytes;
    }
    // Must run before the script opens the dialog. The ASSERT macros leave only this function, so
    // after a failure the calling test goes on.
    static void WriteParms(const ANAL_PARMS_TYPE& p) {
        std::uint8_t bytes[kAnalParmsSize];
        EncodeAnalParms(p, bytes);
        FileHandle f = FileOpen(ParmsPath().c_str(), "w+b");
        ASSERT_NE(f, 0);
        ASSERT_EQ(FileWrite(bytes, kAnalParmsSize, 1, f), 1u);
        FileClose(f);
    }
    static ANAL_PARMS_TYPE Parms() {
        const std::string b = ParmsBytes();
        return DecodeAnalParms(reinterpret_cast<const std::uint8_t*>(b.data()));
    }
    // Looks at the dialog once it is up: each combo's selection and each edit's text.
    void WatchDialog() {
        plat::SetTimer(probe_, 1, 10, nullptr);
        // Every tick overwrites the three maps, so after Run they hold the last look before the
        // dialog closed, including what the script selected or ticked. The two shown copies are
        // taken once and keep the first state.
        g_probe = [this](plat::HWND dialog) {
            // Ticks without a dialog, and dialogs with a template id below 359, are passed over so
            // that they cannot overwrite the values already gathered.
            if (!dialog || ModalDialogTemplateId(dialog) < 359) return;
            seenTemplate_ = plat::ModalDialogTemplateId(dialog);
            for (int item : {1115, 1007, 1009, 1116, 1117, 1011, 1012, 1013, 1014, 1016, 1125})
                selection_[item] = static_cast<int>(plat::SendDlgItemMessage(dialog, item, plat::CB_GETCURSEL, 0, 0));
            for (int item : {1129, 1130, 1132, 1133}) text_[item] = plat::GetDlgItemTextString(dialog, item);
            for (int item : {1215, 1216, 1217})
                ticked_[item] = plat::IsDlgButtonChecked(dialog, item) == plat::BST_CHECKED;
            // The boxes and lists as the dialog first shows them, once its figures are up: a later look
            // may come after the script has ticked them.
            if (!shownTicked_ && text_[1129].find('%') != std::string::npos) {
                shownTicked_ = ticked_;
                shownSelection_ = selection_;
            }
        };
    }
    // The marks are read by the trend command that the dialog sends: it starts the
    // re-analysis they ask for, so a test follows them by the runs and the journal.
    bool Marked() const { return ClassReanalysisNeeded != 0 || !AnalysisRuns.empty(); }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::string Runs() { return ::testing::PrintToString(AnalysisRuns); }

    plat::HWND probe_ = nullptr;
    int mode_ = 0;
    int seenTemplate_ = 0;
    std::map<int, int> selection_;
    std::map<int, std::string> text_;
    std::map<int, bool> ticked_;
    std::optional<std::map<int, bool>> shownTicked_;
    std::optional<std::map<int, int>> shownSelection_;
};

TEST_F(CriterionDialogTest, OkUntouchedChangesNoByteNoJournalAndNoScreen) {
    const std::string before = ParmsBytes();
    const std::filesystem::path out = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(out);
    WatchDialog();
    // The until step holds the script back until the percentage is filled in, and the wait leaves
    // the timer room for looks at the finished dialog before OK closes it.
    Run("command 4114\ndialog 745\nuntil 1129 %\nwait 200\nsnapshot " + (out / "criterion-745.png").string() +
        "\nclick 1\n");
    EXPECT_EQ(seenTemplate_, 745) << "QRS-MIX classification on: template 745";
    // The defaults: 8, 140, 8, 80, 5, 3, 16, 50, 250, 150 and "medium".
    const std::map<int, int> defaults{{1115, 1}, {1007, 2}, {1009, 1}, {1116, 1}, {1117, 1}, {1011, 1},
                                      {1012, 3}, {1013, 3}, {1014, 4}, {1016, 2}, {1125, 2}};
    // Selections count from 0, so 1 is the second entry of a list. The whole map is compared,
    // which means an extra or absent item fails as well.
    EXPECT_EQ(selection_, defaults);
    EXPECT_EQ(text_[1129], "30%");
    EXPECT_EQ(text_[1132], "30%");
    EXPECT_EQ(text_[1130], "0%") << "the recording's copy of the parameters holds 0";
    EXPECT_EQ(ticked_, (std::map<int, bool>{{1215, false}, {1216, true}, {1217, false}}));
    EXPECT_EQ(ParmsBytes(), before);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"  -> CRITERION"}));
    EXPECT_EQ(RecordDoc->screenMode, mode_);
    EXPECT_FALSE(Marked());
    const std::string record = Record();
    // The record line carries the template id and the dialog's result: 1 for an accepted OK, 0
    // after Cancel or an OK that failed.
    EXPECT_NE(record.find("end 745 1"), std::string::npos) << record;
}

TEST_F(CriterionDialogTest, AValueOffTheListShowsNoSelectionAndSurvivesOk) {
    ANAL_PARMS_TYPE p = DefaultAnalParms();
    p.longRr = 12;
    p.qrsMixClassification = 0;  // template 359
    WriteParms(p);
    WatchDialog();
    Run("command 4114\ndialog 359\nuntil 1129 %\nwait 200\nselect 1009 2\nclick 1\n");
    EXPECT_EQ(seenTemplate_, 359);
    // Stops the test if the probe never saw the filled dialog, since reading an empty optional is
    // undefined.
    ASSERT_TRUE(shownSelection_.has_value());
    // With 12 absent from the list the combo reports -1. OK has to leave such a field as it was,
    // which the check of longRr below confirms.
    EXPECT_EQ((*shownSelection_)[1012], -1);
    EXPECT_EQ((*shownSelection_)[1009], 1);
    const ANAL_PARMS_TYPE after = Parms();
    EXPECT_EQ(after.longRr, 12);
    // The script moved item 1009 from index 1, the default 8, to index 2, which stands for 9.
    EXPECT_EQ(after.vesPrematurity, 9);
    // A threshold alone: the class re-analysis (mode 2), then the trends.
    const std::vector<std::string> journal = Journal();
    EXPECT_TRUE(Has(journal, "  ->-> anal_need")) << ::testing::PrintToString(journal);
    ASSERT_EQ(AnalysisRuns.size(), 1u);
    EXPECT_EQ(AnalysisRuns[0].find("#1#"), std::string::npos) << Runs();
    EXPECT_EQ(journal.back(), "  -> VIEW_TREND");
}

TEST_F(CriterionDialogTest, WithoutTheValidMarkTheTwoSwitchesChangeNothing) {
    ANAL_PARMS_TYPE p = DefaultAnalParms();
    // With 7 here the stored QRS-MIX value of 1 still brings up template 745, yet box 1216 appears
    // unticked.
    p.flagsValid = 7;
    p.qrsMixClassification = 1;
    p.intensivePtFilter = 0;
    WriteParms(p);
    const std::string before = ParmsBytes();
    WatchDialog();
    Run("command 4114\ndialog 745\nuntil 1129 %\nwait 200\ncheck 1216 1\ncheck 1217 1\nclick 1\n");
    ASSERT_TRUE(shownTicked_.has_value());
    EXPECT_EQ((*shownTicked_)[1216], false) << "shown unticked without the mark";
    // The filter is the telling part: box 1217 was ticked, yet its stored 0 must stay 0.
    EXPECT_EQ(ParmsBytes(), before);
    EXPECT_FALSE(Marked());
    EXPECT_EQ(QrsMixSwitchChanged, 0);
    EXPECT_EQ(FullAnalysisNeeded[1], 0);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"  -> CRITERION"}));
}

TEST_F(CriterionDialogTest, PacemakerAndFilterAskForAFullAnalysisAndQrsMixForItsMarks) {
    struct CASE {
        const char* steps;
        bool full;
        int rebuilds;  // RebuildBeatMarks runs: the QRS-MIX switch went on
    } cases[] = {
        {"check 1215 1\n", true, 0},
        {"check 1217 1\n", true, 0},
        {"check 1216 1\n", false, 1},
    };
    for (const CASE& c : cases) {
        ANAL_PARMS_TYPE p = DefaultAnalParms();
        p.qrsMixClassification = 0;
        // Each round starts from a fresh file. Otherwise the box ticked in one round would already
        // be set in the next, and a single run could no longer be put down to a single box.
        WriteParms(p);
        AnalysisRuns.clear();
        PaneCalls.clear();
        Run(std::string("command 4114\ndialog 359\n") + c.steps + "click 1\n");
        ASSERT_EQ(AnalysisRuns.size(), 1u) << c.steps;
        // The text "#1#" in a run marks the full analysis; the QRS-MIX round must start a run
        // without it.
        EXPECT_EQ(AnalysisRuns[0].find("#1#") != std::string::npos, c.full) << c.steps << Runs();
        EXPECT_EQ(PaneCalls["RebuildBeatMarks"], c.rebuilds) << c.steps;
        EXPECT_EQ(FullAnalysisNeeded[0] + FullAnalysisNeeded[1] + QrsMixSwitchChanged, 0) << "taken by the run";
    }
    // Only the last round shows in the file: QRS-MIX is on, while the filter ticked in the round
    // before is back at its default of 0.
    const ANAL_PARMS_TYPE after = Parms();
    EXPECT_EQ(after.qrsMixClassification, 1u);
    EXPECT_EQ(after.intensivePtFilter, 0u);
}

TEST_F(CriterionDialogTest, TakingTheRecordingsArtefactValueIsAChangeJournalledOnce) {
    RecordDoc->parameterTail[3] = 25;  // the recording's channel-1 artefact percentage
    WatchDialog();
    // Button 1128 copies the recording's 25 over the 30% in item 1129. The until step waits for
    // that new text, so OK is not pressed on the old value.
    Run("command 4114\ndialog 745\nclick 1128\nuntil 1129 25%\nwait 200\nclick 1\n");
    EXPECT_EQ(text_[1129], "25%");
    EXPECT_EQ(text_[1130], "25%");
    EXPECT_EQ(Parms().artefactPercent[0], 25);
    // The second channel keeps its default of 30, as the button was pressed for the first one
    // only.
    EXPECT_EQ(Parms().artefactPercent[1], 30);
    ASSERT_EQ(AnalysisRuns.size(), 1u);
    std::vector<std::string> journal = Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "  ->-> anal_need"), 1) << ::testing::PrintToString(journal);
    EXPECT_EQ(journal.front(), "  -> CRITERION");
    EXPECT_EQ(journal.back(), "  -> VIEW_TREND");
    EXPECT_NE(RecordDoc->screenMode, mode_);
}

TEST_F(CriterionDialogTest, CancelWritesNothingWhateverWasChosen) {
    const std::string before = ParmsBytes();
    // Changes a list, a box and a percentage before button 2 cancels, so that each kind of input
    // would show if it leaked into the file or the marks.
    Run("command 4114\ndialog 745\nselect 1115 0\ncheck 1215 1\nclick 1128\nclick 2\n");
    EXPECT_EQ(ParmsBytes(), before);
    EXPECT_FALSE(Marked());
    EXPECT_EQ(ArtefactSettingsChanged + FullAnalysisNeeded[0], 0);
    EXPECT_NE(Record().find("end 745 0"), std::string::npos);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"  -> CRITERION"}));
}

TEST_F(CriterionDialogTest, AnOkWhoseFileCannotBeOpenedMarksNothingAndEndsWithZero) {
    WatchDialog();
    // The file goes away while the dialog is open.
    g_probe = [](plat::HWND dialog) {
        // The probe assigned here replaces the one from WatchDialog, whose timer keeps ticking.
        // Later ticks find no file, and remove then simply returns false.
        if (dialog && plat::ModalDialogTemplateId(dialog) == 745) std::filesystem::remove(plat::NativePath(ParmsPath()));
    };
    // Selecting another entry makes this a real change, so the absence of marks comes from the
    // failed OK and not from an untouched dialog.
    Run("command 4114\ndialog 745\nuntil 1129 %\nwait 200\nselect 1115 0\nclick 1\n");
    const std::string record = Record();
    EXPECT_NE(record.find("end 745 0"), std::string::npos) << record;
    bool told = false;
    // The message may turn up as a shown box or in the script's record, so either one counts.
    for (const plat::ShownMessageBox& box : plat::TakeShownMessageBoxes()) told = told || box.caption == "FILE I/O";
    EXPECT_TRUE(told || record.find("FILE I/O") != std::string::npos) << record;
    EXPECT_FALSE(Marked());
    EXPECT_EQ(RecordDoc->screenMode, mode_);
}

TEST_F(CriterionDialogTest, AnOkWhoseFileCannotBeWrittenSaysSoAndChangesNothing) {
    ANAL_PARMS_TYPE p = DefaultAnalParms();
    p.qrsMixClassification = 0;  // template 359, the QRS-MIX box offered
    WriteParms(p);
    const std::string before = ParmsBytes();
    // Once the dialog is open, a disk that takes no whole parameter block (files may not grow
    // to its size): the replacement cannot be written.
    static struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    // Going past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the dialog can report.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    static rlim_t small = 0;
    // One byte less than the block is enough to stop a complete write. The variables are static so
    // that the probe can use them without capturing anything.
    small = before.size() - 1;
    WatchDialog();
    g_probe = [](plat::HWND dialog) {
        if (dialog && plat::ModalDialogTemplateId(dialog) == 359) {
            struct rlimit limit = was;
            // Only the soft limit is lowered; the hard limit stays, so the test may raise the soft
            // one again afterwards.
            limit.rlim_cur = small;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    };
    Run("command 4114\ndialog 359\nuntil 1129 %\nwait 200\nselect 1115 0\ncheck 1215 1\ncheck 1216 1\n"
        "check 1217 1\nclick 1\n");
    // The limit holds for the whole process, so it is lifted before anything else is written, and
    // before SIGXFSZ gets its former handling back.
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, previous);
    const std::string record = Record();
    EXPECT_NE(record.find("end 359 0"), std::string::npos) << record;
    std::string told;
    for (const plat::ShownMessageBox& box : plat::TakeShownMessageBoxes())
        if (box.caption == "FILE I/O") told += box.text;
    if (told.empty() && record.find("FILE I/O") != std::string::npos) told = record;
    EXPECT_NE(told.find("Could not write file"), std::string::npos) << told;
    EXPECT_NE(told.find("parms.dat"), std::string::npos) << told;
    // The old block must survive byte for byte: a failed replacement may not leave a shortened or
    // half-changed file behind.
    EXPECT_EQ(ParmsBytes(), before);
    EXPECT_FALSE(Marked());
    EXPECT_EQ(FullAnalysisNeeded[0] + FullAnalysisNeeded[1] + QrsMixSwitchChanged + ArtefactSettingsChanged, 0);
    EXPECT_EQ(QrsMixInUse, 0) << "the panes keep the QRS-MIX mode they had";
    EXPECT_EQ(Journal(), (std::vector<std::string>{"  -> CRITERION"}));
    EXPECT_EQ(RecordDoc->screenMode, mode_);
}

}  // namespace
}  // namespace dispatchtest
