// The program on a real X display (the tests' Xvfb), driven by xdotool: how it chooses its
// display at start-up, its menu bar and the Open Data road end to end, a run that gives the
// headless run's record and journal, the main toolbar's QT and turbulence buttons clicked on
// the screen, the event-kind combo's list dropped over the screen and a kind picked there, the
// diagnosis form worked with the mouse and the menus while it is open, and the end of the
// program when the display goes away (said, and exit code 1).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <cairo.h>

#include <cstring>
#include <regex>
#include <sstream>

#include "holdrix/base/command_ids.h"
#include "holdrix/frame/main_toolbar.h"
#include "platform/ui/controls.h"
#include "png_image.h"
#include "program_run.h"
#include "scratch_dir.h"
#include "x11_display.h"

namespace fs = std::filesystem;

namespace {

// Whether a shown window titled " Corventa " (the main window) is on the display now.
bool MainWindowShown() { return testsupport::Xdotool("search --onlyvisible --name '^ Corventa $'") == 0; }

// Runs the program on another thread while `watch` runs here; the program's exit code.
int RunWhile(const fs::path& release, const std::string& arguments, const std::string& environment,
             const std::function<void(const std::atomic<bool>& ended)>& watch) {
    std::atomic<bool> ended{false};
    int code = -1;
    std::thread program([&] {
        code = testsupport::RunProgram(release, arguments, environment);
        ended = true;
    });
    watch(ended);
    program.join();
    return code;
}

std::string DisplayEnvironment() {
    return std::string("DISPLAY=") + std::getenv("DISPLAY") + " XAUTHORITY=" + std::getenv("XAUTHORITY");
}

class HoldrixOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string skip = testsupport::UseTestDisplay();
        if (!skip.empty()) GTEST_SKIP() << skip;
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        testsupport::WriteWholeFile(release_ / "short.script", "wait 1500\ncommand 4093\n");
    }
    testsupport::ScratchDir dir_;
    fs::path release_;
};

TEST_F(HoldrixOnX11, StartsOnTheDisplayWhenOneIsSetAndHeadlessWhenAsked) {
    const std::string display = DisplayEnvironment();
    struct Case {
        const char* arguments;
        bool shown;
    } cases[] = {
        {"--script short.script", true},
        {"--display x11 --script short.script", true},
        {"--headless --script short.script", false},
    };
    for (const Case& c : cases) {
        bool seen = false;
        const int code = RunWhile(release_, c.arguments, display, [&](const std::atomic<bool>& ended) {
            while (!ended && !seen) {
                seen = MainWindowShown();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        EXPECT_EQ(code, 0) << c.arguments << "\n" << testsupport::ReadWholeFile(release_ / "program.out");
        EXPECT_EQ(seen, c.shown) << c.arguments;
    }
    // Without a display the program runs headless; asked for one it cannot open, it refuses.
    EXPECT_EQ(testsupport::RunProgram(release_, "--script short.script"), 0);
    EXPECT_EQ(testsupport::RunProgram(release_, "--display x11 --script short.script"), 1);
    EXPECT_NE(testsupport::ReadWholeFile(release_ / "program.out").find("no display"), std::string::npos);
    EXPECT_EQ(testsupport::RunProgram(release_, "--headless --display x11"), 2);
}

using Png = testsupport::PngImage;

// Pixels of the program's image of its main window that the screen shows otherwise (the
// client area lies below the 20-pixel menu bar); -1 when the sizes do not fit.
int DifferingPixels(const testsupport::Screen& screen, const Png& image) {
    if (!image.ok() || image.width() != screen.width || image.height() + 20 != screen.height) return -1;
    int differ = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) differ += screen.at(x, y + 20) != image.at(x, y);
    return differ;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Waits (at most 10 s) until the window titled `title` has the keyboard, and a little more:
// a dialog takes the keyboard as it is shown, which on a loaded machine can come some time
// after the window appears, and keys typed before it go elsewhere.
void WaitForFocus(const std::string& title) {
    WaitFor([&] {
        int code = 0;
        return testsupport::RunCommand("xdotool getwindowfocus getwindowname 2>/dev/null", &code).find(title) !=
               std::string::npos;
    }, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

fs::path TestOutput() {
    const fs::path dir = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(dir);
    return dir;
}

// Writes the screen as PNG for a person to look at.
void SaveScreen(const testsupport::Screen& screen, const std::string& name) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width, screen.height);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < screen.height; ++y)
        std::memcpy(data + y * stride, screen.pixels.data() + static_cast<size_t>(y) * screen.width,
                    static_cast<size_t>(screen.width) * 4);
    cairo_surface_mark_dirty(image);
    cairo_surface_write_to_png(image, (TestOutput() / name).string().c_str());
    cairo_surface_destroy(image);
}

// The centre of a main-toolbar button on the screen: its place in the 1280-pixel main window,
// as the toolbar lays it out, 20 pixels lower under the menu bar; -1, -1 when it has none.
plat::POINT ButtonOnScreen(int id) {
    const std::vector<MAIN_BUTTON_LAYOUT> layout = MainToolbarLayout(true);
    const std::vector<plat::POINT> at = MainToolbarPositions(layout, 1280);
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].id == id) return plat::POINT{at[i].x + 13, at[i].y + 12 + 20};
    return plat::POINT{-1, -1};
}

bool MakeRecording(const fs::path& root, const std::string& record) {
    const std::string shared = testsupport::SharedDataDir();
    const std::string convert = "'" + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-wfdb2rec' '" + shared + "/mitdb/" +
                                record + "' '" + (root / "data").string() + "' > '" + (root / "convert.out").string() +
                                "' 2>&1 && '" + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-records' tag '" +
                                (root / "data" / (record + ".X00")).string() + "' " + record;
    return std::system(convert.c_str()) == 0;
}

// The journal without its time stamps.
std::string JournalLines(const fs::path& root) {
    static const std::regex stamp(R"(^/\d{4}\.\d{2}\.\d{2}/ <\d{2}:\d{2}\.\d{2}>)");
    std::istringstream in(testsupport::ReadWholeFile(root / "params" / "journal.txt"));
    std::string line, out;
    while (std::getline(in, line)) out += std::regex_replace(line, stamp, "") + "\n";
    return out;
}

std::string LastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

TEST_F(HoldrixOnX11, OpenDataFromTheMenuBarAnalysesTheTypedRecordingAndTheScreenIsTheProgramsImage) {
    const std::string shared = testsupport::SharedDataDir();
    if (!fs::exists(fs::path(shared) / "mitdb" / "100.hea") || !fs::exists(fs::path(shared) / "mitdb" / "119.hea"))
        GTEST_SKIP() << "no MIT-BIH data in " << shared;
    ASSERT_TRUE(MakeRecording(dir_.path(), "119"));
    ASSERT_TRUE(MakeRecording(dir_.path(), "100"));
    // The operator acts through the display; the script only takes the program's own
    // snapshots at the moments the test compares the screen with them.
    testsupport::WriteWholeFile(release_ / "look.script",
                                "timeout 300000\n"
                                "dialog 744\n"
                                "dialog 101\n"
                                "until 1004 Percent: \n"
                                "snapshot analysis.png\n"
                                "ended 101\n"
                                "wait 500\n"
                                "snapshot main after1.png\n"
                                "wait 1100\n"
                                "snapshot main after2.png\n"
                                "wait 1100\n"
                                "snapshot main after3.png\n");
    bool menuOpen = false;
    int matching = 0;
    std::vector<int> differing;
    const int code = RunWhile(release_, "--script look.script", DisplayEnvironment(), [&](const std::atomic<bool>& ended) {
        if (!WaitFor([&] { return ended || MainWindowShown(); }, 60000) || ended) return;
        // The first menu of the bar ("Patient" in English) drops down.
        testsupport::Xdotool("mousemove 20 10 click 1");
        testsupport::Screen screen;
        std::string error;
        // The open title wears the highlight colour; its list lies over the toolbar.
        menuOpen = testsupport::CaptureSettled(&screen, [](const testsupport::Screen& s) {
            return s.at(8, 5) == 0x0A246Au && s.at(60, 60) != s.at(600, 60);
        }, 10000, &error);
        if (!screen.pixels.empty()) SaveScreen(screen, "x11_main_menu_open.png");
        // Its second item is Open Data.
        testsupport::Xdotool("mousemove 50 49 click 1");
        if (testsupport::Xdotool("search --sync --onlyvisible --name '^File Open$'") != 0) return;
        // The dialog takes the keyboard as it is shown; on a loaded machine that can come
        // some time after the window appears, and keys typed before it go elsewhere.
        WaitForFocus("File Open");
        // The name typed into the list of recordings chooses it; Enter loads it.
        testsupport::Xdotool("type --delay 80 100");
        testsupport::Xdotool("key Return");
        if (WaitFor([&] { return ended || fs::exists(release_ / "analysis.png"); }, 120000) && !ended &&
            testsupport::CaptureScreen(&screen, &error))
            SaveScreen(screen, "x11_analysis.png");
        for (const char* name : {"after1.png", "after2.png", "after3.png"}) {
            if (!WaitFor([&] { return ended || fs::exists(release_ / name); }, 120000) || ended) return;
            // The clock of the status line may tick between the two pictures: one of three
            // pairs must agree to the pixel.
            if (!testsupport::CaptureScreen(&screen, &error)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int d = DifferingPixels(screen, Png(release_ / name));
            differing.push_back(d);
            matching += d == 0;
            if (d == 0) SaveScreen(screen, "x11_main_after_analysis.png");
        }
        // Alt+F4 ends the program.
        testsupport::Xdotool("key alt+F4");
        WaitFor([&] { return ended.load(); }, 60000);
    });
    EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(release_ / "program.out");
    EXPECT_TRUE(menuOpen);
    EXPECT_GE(matching, 1) << "differing pixels per pair: " << ::testing::PrintToString(differing);
    for (int d : differing) EXPECT_GE(d, 0);
    // The typed name was the recording loaded, its analysis ran, and the journal ends with
    // the stop line.
    const std::string journal = JournalLines(dir_.path());
    EXPECT_NE(journal.find("load ECG record:<..\\data\\100.X00>"), std::string::npos) << journal;
    EXPECT_NE(journal.find("anal_end"), std::string::npos);
    EXPECT_NE(LastLine(journal).find("W8 stop"), std::string::npos) << journal;
    // The analysis dialog showed its moving bar (the program's own picture of it).
    Png analysis(release_ / "analysis.png");
    ASSERT_TRUE(analysis.ok());
    int dark = 0;
    for (int y = 0; y < std::min(analysis.height(), 70); ++y)
        for (int x = 0; x < analysis.width(); ++x) dark += analysis.at(x, y) < 0x404040;
    EXPECT_GT(dark, 50);
}

TEST_F(HoldrixOnX11, ARunOnTheDisplayGivesTheHeadlessRunsRecordAndJournal) {
    const std::string shared = testsupport::SharedDataDir();
    if (!fs::exists(fs::path(shared) / "mitdb" / "100.hea")) GTEST_SKIP() << "no MIT-BIH data in " << shared;
    std::string records[2];
    std::string journals[2];
    for (int run = 0; run < 2; ++run) {
        fs::remove_all(dir_.path());
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        ASSERT_TRUE(MakeRecording(dir_.path(), "100"));
        // Open Data on the recording, its analysis to the end, Exit.
        testsupport::WriteWholeFile(release_ / "run.script",
                                    "timeout 300000\ncommand 4091\ndialog 744\nclick 1\ndialog 101\nended 101\n"
                                    "wait 300\ncommand 4093\n");
        const std::string arguments = std::string(run == 0 ? "--headless" : "--display x11") +
                                      " --script run.script --record record.txt";
        ASSERT_EQ(testsupport::RunProgram(release_, arguments, DisplayEnvironment()), 0)
            << testsupport::ReadWholeFile(release_ / "program.out");
        records[run] = testsupport::ReadWholeFile(release_ / "record.txt");
        // The start-up's archive connect falls on the fifth timer tick, which a run reaches
        // before its Exit or not as the machine goes: its line is left out.
        std::istringstream in(JournalLines(dir_.path()));
        for (std::string line; std::getline(in, line);)
            if (line.find("-> DB connect:") == std::string::npos) journals[run] += line + "\n";
    }
    EXPECT_NE(records[0].find("dialog 101"), std::string::npos) << records[0];
    // Where the script's own command falls among the dialogs the program opens after the
    // analysis depends on the moment it runs, not on the display: the commands are compared
    // apart from the dialogs.
    auto split = [](const std::string& record, bool commands) {
        std::istringstream in(record);
        std::string line, out;
        while (std::getline(in, line))
            if ((line.rfind("command ", 0) == 0) == commands) out += line + "\n";
        return out;
    };
    EXPECT_EQ(split(records[0], false), split(records[1], false));
    EXPECT_EQ(split(records[0], true), split(records[1], true));
    EXPECT_EQ(journals[0], journals[1]);
}

TEST_F(HoldrixOnX11, ARightDragOnTheStripAndFusionRelabelTheBeatsInTheResultFile) {
    const std::string shared = testsupport::SharedDataDir();
    if (!fs::exists(fs::path(shared) / "mitdb" / "119.hea")) GTEST_SKIP() << "no MIT-BIH data in " << shared;
    ASSERT_TRUE(MakeRecording(dir_.path(), "119"));
    // Open Data analyses the recording; the full-disclosure screen (mode 31) shows its strip
    // in pane 2 (client rectangle 0, 729 - 1280, 1002). The operator right-drags over the
    // strip on the display; the script then gives TO_F and Exit.
    testsupport::WriteWholeFile(release_ / "drag.script",
                                "timeout 300000\ncommand 4091\ndialog 744\nclick 1\ndialog 101\nended 101\n"
                                "wait 2000\ncommand 4108\nwait 1000\nsnapshot main ready.png\nwait 6000\n"
                                "command 2373\nwait 500\nsnapshot main relabelled.png\ncommand 4093\n");
    bool dragged = false;
    const int code = RunWhile(release_, "--script drag.script", DisplayEnvironment(), [&](const std::atomic<bool>& ended) {
        if (!WaitFor([&] { return ended || fs::exists(release_ / "ready.png"); }, 240000) || ended) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Client y 729 + 130 lies 20 pixels lower on the screen, under the menu bar.
        dragged = testsupport::Xdotool("mousemove 150 879 mousedown 3 mousemove 700 879 mousemove 1250 879 mouseup 3") == 0;
        testsupport::Screen screen;
        std::string error;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (testsupport::CaptureScreen(&screen, &error)) SaveScreen(screen, "x11_strip_range.png");
        WaitFor([&] { return ended.load(); }, 120000);
    });
    EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(release_ / "program.out");
    EXPECT_TRUE(dragged);
    // The result file on the disk holds the range's beats as F, edited by hand (0x1000).
    // The beats of the result file on the disk with the label `code` (F 0x20, V 0x08).
    auto count = [&](int code) { return testsupport::BeatsLabelled(dir_.path() / "data" / "119.Y00", code); };
    const int fusion = count(0x20);
    EXPECT_GE(fusion, 2);
    const std::string journal = JournalLines(dir_.path());
    EXPECT_NE(journal.find("  -> TO_F"), std::string::npos);
    EXPECT_NE(journal.find("  ->-> anal_need"), std::string::npos) << journal;

    // A second run on the analysed recording relabels the right part of the same strip as V:
    // the first run's F beats before that part stay beside the second run's V beats.
    const int ventricular = count(0x08);
    testsupport::WriteWholeFile(release_ / "again.script",
                                "timeout 300000\ncommand 4091\ndialog 744\nclick 1\nwait 2000\ncommand 4108\n"
                                "wait 1000\nsnapshot main ready2.png\nwait 6000\ncommand 2374\nwait 500\ncommand 4093\n");
    bool draggedAgain = false;
    const int again = RunWhile(release_, "--script again.script", DisplayEnvironment(), [&](const std::atomic<bool>& ended) {
        if (!WaitFor([&] { return ended || fs::exists(release_ / "ready2.png"); }, 240000) || ended) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        draggedAgain = testsupport::Xdotool("mousemove 900 879 mousedown 3 mousemove 1100 879 mousemove 1250 879 mouseup 3") == 0;
        testsupport::Screen screen;
        std::string error;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (testsupport::CaptureScreen(&screen, &error)) SaveScreen(screen, "x11_strip_range_again.png");
        WaitFor([&] { return ended.load(); }, 120000);
    });
    EXPECT_EQ(again, 0) << testsupport::ReadWholeFile(release_ / "program.out");
    EXPECT_TRUE(draggedAgain);
    const int fusionLeft = count(0x20);
    EXPECT_GE(fusionLeft, 1);
    EXPECT_LT(fusionLeft, fusion) << JournalLines(dir_.path());
    EXPECT_GT(count(0x08), ventricular);
    EXPECT_NE(JournalLines(dir_.path()).find("  -> TO_V"), std::string::npos);
}

TEST_F(HoldrixOnX11, TheQtAndTurbulenceButtonsOfTheMainToolbarAreClickedOnTheDisplay) {
    const std::string shared = testsupport::SharedDataDir();
    if (!fs::exists(fs::path(shared) / "mitdb" / "119.hea")) GTEST_SKIP() << "no MIT-BIH data in " << shared;
    ASSERT_TRUE(MakeRecording(dir_.path(), "119"));
    const plat::POINT qt = ButtonOnScreen(kCmdQtAnalysis), turbulence = ButtonOnScreen(kCmdTurbulence);
    ASSERT_GE(qt.x, 0);
    ASSERT_GE(turbulence.x, 0);
    // Both lie on the screen now (they used to lie far past its right edge).
    EXPECT_LT(qt.x, 1280);
    EXPECT_LT(turbulence.x, 1280);
    // Open Data analyses the recording; then the operator clicks the two buttons and ends the
    // program with Alt+F4 (the script's Exit comes only when that fails).
    testsupport::WriteWholeFile(release_ / "click.script",
                                "timeout 300000\ncommand 4091\ndialog 744\nclick 1\ndialog 101\nended 101\n"
                                "wait 1500\nsnapshot main ready.png\nwait 60000\ncommand 4093\n");
    bool clicked = true;
    std::vector<int> changed;  // pixels under the toolbar that each click changed
    const int code = RunWhile(release_, "--script click.script", DisplayEnvironment(), [&](const std::atomic<bool>& ended) {
        if (!WaitFor([&] { return ended || fs::exists(release_ / "ready.png"); }, 240000) || ended) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::Screen before;
        std::string error;
        if (!testsupport::CaptureScreen(&before, &error)) return;
        struct Click {
            plat::POINT at;
            const char* line;  // the journal line of the command it gives
            const char* png;
        };
        const Click clicks[] = {{qt, "  -> QTA", "x11_qt_screen.png"}, {turbulence, "  -> HRT2", "x11_turbulence_screen.png"}};
        for (const Click& k : clicks) {
            // The operator points at the button and clicks; a program still busy with the
            // analysis's end lets the click pass, and the operator clicks once more.
            const std::string move = "mousemove " + std::to_string(k.at.x) + " " + std::to_string(k.at.y);
            bool reached = false;
            for (int attempt = 0; attempt < 3 && !reached && !ended; ++attempt) {
                clicked = clicked && testsupport::Xdotool(move) == 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                clicked = clicked && testsupport::Xdotool("click 1") == 0;
                reached = WaitFor([&] { return JournalLines(dir_.path()).find(k.line) != std::string::npos; }, 5000);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            testsupport::Screen after;
            if (!testsupport::CaptureScreen(&after, &error)) break;
            SaveScreen(after, k.png);
            int n = 0;
            for (int y = 100; y < after.height - 30 && y < before.height; ++y)
                for (int x = 0; x < after.width && x < before.width; ++x) n += after.at(x, y) != before.at(x, y);
            changed.push_back(n);
            before = after;
        }
        // Alt+F4 ends the program.
        testsupport::Xdotool("key alt+F4");
        WaitFor([&] { return ended.load(); }, 120000);
    });
    EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(release_ / "program.out");
    EXPECT_TRUE(clicked);
    // The clicks reached the commands: the QT screen and then the turbulence screen opened.
    const std::string journal = JournalLines(dir_.path());
    const std::size_t qtLine = journal.find("  -> QTA");
    const std::size_t hrtLine = journal.find("  -> HRT2");
    EXPECT_NE(qtLine, std::string::npos) << journal;
    EXPECT_NE(hrtLine, std::string::npos) << journal;
    EXPECT_LT(qtLine, hrtLine);
    // Each click put up a screen of its own.
    ASSERT_EQ(changed.size(), 2u);
    for (int n : changed) EXPECT_GT(n, 20000);
}

TEST_F(HoldrixOnX11, TheEventKindCombosListDropsUnderTheToolbarAndAKindPickedThereShowsItsEvents) {
    const std::string shared = testsupport::SharedDataDir();
    if (!fs::exists(fs::path(shared) / "mitdb" / "119.hea")) GTEST_SKIP() << "no MIT-BIH data in " << shared;
    ASSERT_TRUE(MakeRecording(dir_.path(), "119"));
    // The combo box stands over button 1 of the record toolbar, 120 x 22 pixels one pixel
    // below the button's top; on the screen 20 pixels lower, under the menu bar.
    const std::vector<MAIN_BUTTON_LAYOUT> layout = MainToolbarLayout(true);
    const std::vector<plat::POINT> at = MainToolbarPositions(layout, 1280);
    plat::RECT combo{-1, -1, -1, -1};
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].id == kCmdEventKindCombo) combo = plat::RECT{at[i].x, at[i].y + 21, at[i].x + 120, at[i].y + 43};
    ASSERT_GE(combo.left, 0);
    // The list below the box: eight rows and its frame.
    const int rowHeight = plat::ListRowHeight();
    const plat::RECT list{combo.left, combo.bottom, combo.right, combo.bottom + 8 * rowHeight + 4};
    // Open Data through the record browser analyses the recording; the event screen
    // (command 4099) shows its first events; the operator works the combo on the display.
    testsupport::WriteWholeFile(release_ / "combo.script",
                                "timeout 300000\ncommand 4091\ndialog 744\nclick 1\ndialog 101\nended 101\n"
                                "wait 1500\ncommand 4099\nwait 1500\nsnapshot main ready.png\nwait 60000\ncommand 4093\n");
    testsupport::Screen before, dropped, picked, keyed, first, again, clicked;
    int inkRow = -1;
    const plat::RECT field{combo.left + 2, combo.top + 2, combo.right - 20, combo.bottom - 2};  // the box's text
    auto changedIn = [](const testsupport::Screen& a, const testsupport::Screen& b, const plat::RECT& box) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) n += a.at(x, y) != b.at(x, y);
        return n;
    };
    bool shot = false;
    std::string error;
    const int code = RunWhile(release_, "--script combo.script", DisplayEnvironment(), [&](const std::atomic<bool>& ended) {
        if (!WaitFor([&] { return ended || fs::exists(release_ / "ready.png"); }, 240000) || ended) return;
        shot = testsupport::CaptureSettled(&before, [](const testsupport::Screen&) { return true; }, 10000, &error);
        // A click on the box's arrow drops the list; the screen shows VES (kind 7), the first
        // kind with events: Down moves the list's choice to V_BIG (kind 11), which brings it
        // into the list's eight rows as the last, and a click there picks it.
        const int arrowX = combo.right - 9, arrowY = (combo.top + combo.bottom) / 2;
        testsupport::Xdotool("mousemove " + std::to_string(arrowX) + " " + std::to_string(arrowY) + " click 1");
        // Each step waits until the screen shows its effect and has stopped changing: the
        // list dropped over the panes, its choice moved, the list gone after the pick.
        // A screen that never shows it is judged below as it last was.
        auto settled = [&](testsupport::Screen* screen, const std::function<bool(const testsupport::Screen&)>& ready) {
            return testsupport::CaptureSettled(screen, ready, 10000, &error) || !screen->pixels.empty();
        };
        shot = shot && settled(&dropped, [&](const testsupport::Screen& s) {
            return changedIn(s, before, list) > (list.right - list.left) * (list.bottom - list.top) / 3;
        });
        if (shot) SaveScreen(dropped, "x11_event_kind_dropped.png");
        testsupport::Xdotool("key --delay 60 Down Down Down Down Down Down Down Down Down Down Down");
        testsupport::Screen moved;
        shot = shot && settled(&moved, [&](const testsupport::Screen& s) { return changedIn(s, dropped, list) > 0; });
        testsupport::Xdotool("mousemove " + std::to_string(list.left + 30) + " " + std::to_string(list.top + 2 + 7 * rowHeight + rowHeight / 2) +
                             " click 1");
        const plat::RECT below{0, list.bottom + 10, before.width, before.height - 30};
        shot = shot && settled(&picked, [&](const testsupport::Screen& s) {
            return changedIn(s, before, below) > 1000 && changedIn(s, moved, list) > 0;
        });
        if (shot) SaveScreen(picked, "x11_event_kind_picked.png");
        // The keys' pick of the 8th row (Home, seven Downs, Return), then the first row's; the
        // list dropped again shows its rows from the first, chosen on the selection's colour:
        // that band gives the rows' height, and a click on the top ink row of the 8th row must
        // pick what the keys picked.
        const std::string arrow = "mousemove " + std::to_string(arrowX) + " " + std::to_string(arrowY) + " click 1";
        // The list's sunken frame: its left column grey from top to foot.
        auto listShown = [&](const testsupport::Screen& s) {
            for (int y = list.top + 2; y < list.bottom - 2; ++y)
                if (s.at(list.left, y) != 0x808080u) return false;
            return true;
        };
        auto listGone = [&](const testsupport::Screen& s) { return !listShown(s); };
        testsupport::Screen shown;
        testsupport::Xdotool(arrow);
        shot = shot && settled(&shown, listShown);
        testsupport::Xdotool("key --delay 60 Home Down Down Down Down Down Down Down Return");
        shot = shot && settled(&keyed, [&](const testsupport::Screen& s) { return listGone(s) && changedIn(s, picked, field) > 0; });
        testsupport::Xdotool(arrow);
        shot = shot && settled(&shown, listShown);
        testsupport::Xdotool("key --delay 60 Home Return");
        shot = shot && settled(&first, [&](const testsupport::Screen& s) { return listGone(s) && changedIn(s, keyed, field) > 0; });
        testsupport::Xdotool(arrow);
        shot = shot && settled(&again, [&](const testsupport::Screen& s) {
            return listShown(s) && s.at(list.right - 10, list.top + 4) == 0x0A246Au;
        });
        if (shot) SaveScreen(again, "x11_event_kind_rows.png");
        int bandTop = -1, bandBottom = -1;
        for (int y = list.top; y < list.bottom; ++y)
            if (again.at(list.right - 10, y) == 0x0A246Au) {
                if (bandTop < 0) bandTop = y;
                bandBottom = y;
            }
        const int band = bandBottom - bandTop + 1;
        for (int y = bandTop + 7 * band; bandTop >= 0 && y < bandTop + 8 * band && inkRow < 0; ++y)
            for (int x = list.left + 3; x < list.right - 3 && inkRow < 0; ++x) {
                const std::uint32_t p = again.at(x, y);
                if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) inkRow = y;
            }
        if (inkRow >= 0) {
            testsupport::Xdotool("mousemove " + std::to_string(list.left + 30) + " " + std::to_string(inkRow) + " click 1");
            shot = shot && settled(&clicked, [&](const testsupport::Screen& s) { return listGone(s) && changedIn(s, first, field) > 0; });
        }
        testsupport::Xdotool("key alt+F4");
        WaitFor([&] { return ended.load(); }, 120000);
    });
    EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(release_ / "program.out");
    // The click on the top ink row of the 8th row picked what the keys did: the box shows the
    // same kind, which the first row's kind did not.
    ASSERT_GE(inkRow, 0) << "no ink in the 8th row of the list";
    EXPECT_GT(changedIn(keyed, first, field), 0);
    EXPECT_EQ(changedIn(clicked, keyed, field), 0);
    ASSERT_TRUE(shot) << error;
    // The dropped list covers the screen under the box: a white field with the letters of a
    // kind in each of its rows (the chosen one on the selection's colour) and the screen's own
    // picture beside it unchanged.
    int white = 0, changedBeside = 0;
    std::vector<int> dark(8, 0);
    for (int y = list.top; y < list.bottom; ++y)
        for (int x = list.left; x < list.right; ++x) {
            const std::uint32_t p = dropped.at(x, y);
            white += p == 0xFFFFFFu;
            const int row = (y - list.top - 2) / rowHeight;
            if (y >= list.top + 2 && row < 8 && x > list.left + 2 && x < list.right - 2 && p != 0xFFFFFFu)
                ++dark[static_cast<std::size_t>(row)];
        }
    for (int y = list.top; y < list.bottom; ++y)
        for (int x = list.right + 20; x < list.right + 200; ++x) changedBeside += dropped.at(x, y) != before.at(x, y);
    EXPECT_GT(white, (list.right - list.left) * (list.bottom - list.top) / 3);
    for (int n : dark) EXPECT_GT(n, 10) << ::testing::PrintToString(dark);
    EXPECT_EQ(changedBeside, 0);
    // The pick closed the list and the event panes moved to the chosen kind's events: the
    // screen below the toolbar changed far from where the list stood.
    int changedPanes = 0;
    for (int y = list.bottom + 10; y < picked.height - 30; ++y)
        for (int x = 0; x < picked.width; ++x) changedPanes += picked.at(x, y) != before.at(x, y);
    EXPECT_GT(changedPanes, 1000);
    int listLeft = 0;
    for (int y = list.top + 4; y < list.bottom; ++y)
        for (int x = list.left; x < list.right; ++x) listLeft += picked.at(x, y) != before.at(x, y) && picked.at(x, y) == 0xFFFFFFu;
    EXPECT_LT(listLeft, (list.right - list.left) * (list.bottom - list.top) / 10);
}

// How many lines of the journal end in `line`.
int Count(const std::string& journal, const std::string& line) {
    std::istringstream in(journal);
    int n = 0;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        n += l.size() >= line.size() && l.compare(l.size() - line.size(), line.size(), line) == 0;
    }
    return n;
}

// The diagnosis form worked with the mouse on the display: a click in a field puts the caret
// there and the typing goes in at that place, a menu chosen while the form is open works (once
// the box asked for the typed text), OK writes the texts into the recording and leaves, Cancel
// and Escape leave without writing.
TEST_F(HoldrixOnX11, TheDiagnosisFormsFieldsOkCancelAndTheMenusAnswerTheMouse) {
    const std::string shared = testsupport::SharedDataDir();
    if (!fs::exists(fs::path(shared) / "mitdb" / "119.hea")) GTEST_SKIP() << "no MIT-BIH data in " << shared;
    ASSERT_TRUE(MakeRecording(dir_.path(), "119"));
    const plat::POINT diagnosis = ButtonOnScreen(kCmdDiagnosis);
    ASSERT_GE(diagnosis.x, 0);
    // The form in the 1280 x 1024 main window (client coordinates; 20 pixels lower on the
    // screen, under the menu bar): the text 330, 420 - 1050, 600, the doctor field 330, 620 -
    // 490, 638, OK 330, 658 - 430, 683 and Cancel 480, 658 - 580, 683.
    auto screenAt = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y + 20); };
    testsupport::WriteWholeFile(release_ / "form.script",
                                "timeout 300000\ncommand 4091\ndialog 744\nclick 1\ndialog 101\nended 101\n"
                                "wait 1500\nsnapshot main ready.png\nwait 120000\ncommand 4093\n");
    bool opened[3] = {}, left[3] = {}, menuAsked = false, menuWorked = false, menuLeftTheForm = false;
    std::string error;
    const int code = RunWhile(release_, "--script form.script", DisplayEnvironment(), [&](const std::atomic<bool>& ended) {
        if (!WaitFor([&] { return ended || fs::exists(release_ / "ready.png"); }, 240000) || ended) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto journalHas = [&](const std::string& line, int n) {
            return WaitFor([&] { return ended || Count(JournalLines(dir_.path()), line) >= n; }, 10000) && !ended;
        };
        auto click = [&](const std::string& where) {
            testsupport::Xdotool("mousemove " + where);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            testsupport::Xdotool("click 1");
        };
        auto type = [&](const std::string& text) {
            testsupport::Xdotool("type --delay 80 '" + text + "'");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        };
        const int views = Count(JournalLines(dir_.path()), "  -> VIEW_TREND");
        // The toolbar's Diagnosis button opens the form (a program still busy with the
        // analysis's end lets a click pass: the operator clicks once more).
        auto openForm = [&](int n) {
            for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
                click(std::to_string(diagnosis.x) + " " + std::to_string(diagnosis.y));
                if (journalHas("  -> DIAGNOSIS", n)) return true;
            }
            return false;
        };
        if (!(opened[0] = openForm(1))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        click(screenAt(330 + 300, 420 + 100));  // past the empty text: its start
        type("sinus");
        click(screenAt(330 + 100, 620 + 9));  // the doctor field
        type("dr q");
        click(screenAt(330 + 2, 420 + 9));  // before the text's first letter
        type("X");
        testsupport::Screen screen;
        if (testsupport::CaptureSettled(&screen, [](const testsupport::Screen&) { return true; }, 10000, &error))
            SaveScreen(screen, "x11_diagnosis_form.png");
        // Patient > Open Data while the form holds text not yet saved: the box asks first, and
        // Enter (its Save) writes it; then the record browser comes, Esc closes it and the
        // form is there as it was.
        click("20 10");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        click("50 49");
        menuAsked = WaitFor([] { return testsupport::Xdotool("search --onlyvisible --name '^Diagnosis$'") == 0; }, 10000);
        if (menuAsked) {
            WaitForFocus("Diagnosis");
            testsupport::Xdotool("key Return");
        }
        menuWorked = WaitFor([] { return testsupport::Xdotool("search --onlyvisible --name '^File Open$'") == 0; }, 10000);
        if (menuWorked) {
            WaitForFocus("File Open");
            testsupport::Xdotool("key Escape");
            WaitFor([] { return testsupport::Xdotool("search --onlyvisible --name '^File Open$'") != 0; }, 10000);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        // OK writes and leaves: the trend screen comes back.
        click(screenAt(380, 670));
        left[0] = journalHas("  -> VIEW_TREND", views + 1);
        // Cancel leaves without writing what was typed since.
        if ((opened[1] = openForm(2))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            type("Z");
            click(screenAt(530, 670));
            left[1] = journalHas("  -> VIEW_TREND", views + 2);
        }
        // Escape leaves as Cancel does.
        if ((opened[2] = openForm(3))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            type("W");
            testsupport::Xdotool("key Escape");
            left[2] = journalHas("  -> VIEW_TREND", views + 3);
        }
        // View > Extreme from the keyboard while the form is open shows that view.
        if (openForm(4)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            testsupport::Xdotool("key alt+v");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            testsupport::Xdotool("key x");
            menuLeftTheForm = journalHas("  -> VIEW_EXTR", 1);
        }
        testsupport::Xdotool("key alt+F4");
        WaitFor([&] { return ended.load(); }, 120000);
    });
    EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(release_ / "program.out");
    const std::string journal = JournalLines(dir_.path());
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(opened[k]) << k << "\n" << journal;
        EXPECT_TRUE(left[k]) << k << "\n" << journal;
    }
    EXPECT_TRUE(menuAsked) << journal;
    EXPECT_TRUE(menuWorked) << journal;
    EXPECT_TRUE(menuLeftTheForm) << journal;
    // The recording keeps what OK wrote: the text with the X typed before its first letter,
    // the doctor's name; neither the Z that Cancel dropped nor the W before Escape, nor an Escape.
    const std::string file = testsupport::ReadWholeFile(dir_.path() / "data" / "119.X00");
    ASSERT_GE(file.size(), 297u + 935u);
    const std::string stored = file.substr(297, 935);
    EXPECT_EQ(stored.substr(4, 7), std::string("Xsinus\0", 7));
    EXPECT_EQ(stored.substr(914, 5), std::string("dr q\0", 5));
}

TEST_F(HoldrixOnX11, WhenTheDisplayGoesAwayTheProgramSaysSoEndsAsOnExitAndFails) {
    // A short synthetic recording, analysed and then relabelled by the script (a right drag
    // over the full-disclosure strip, then TO_F); the display goes while the edit is only in
    // the working files.
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    const std::string data = (dir_.path() / "data").string();
    ASSERT_EQ(std::system((bin + "hx-synthrec --minutes 3 '" + data + "' rec > /dev/null && " + bin + "hx-records tag '" +
                           data + "/rec.X00' rec")
                              .c_str()),
              0);
    testsupport::WriteWholeFile(release_ / "edit.script",
                                "timeout 120000\ncommand 4091\ndialog 744\nclick 1\ndialog 101\nended 101\n"
                                "wait 2000\ncommand 4108\nwait 1000\nmouse rdown 150 859\nmouse move 700 859\n"
                                "mouse move 1250 859\nmouse rup 1250 859\ncommand 2373\nwait 500\n"
                                "snapshot main relabelled.png\nwait 600000\n");
    // A display of its own, to be taken away.
    const fs::path own = dir_.path() / "own-display";
    ASSERT_EQ(std::system(("'" + std::string(HOLDRIX_SOURCE_DIR) + "/scripts/xvfb' start '" + own.string() + "'").c_str()), 0);
    std::string display, xauthority;
    {
        std::istringstream env(testsupport::ReadWholeFile(own / "env"));
        std::string line;
        while (std::getline(env, line)) {
            if (line.rfind("export DISPLAY=", 0) == 0) display = line.substr(15);
            if (line.rfind("export XAUTHORITY=", 0) == 0) xauthority = line.substr(18);
        }
    }
    ASSERT_FALSE(display.empty());
    bool shown = false;
    bool edited = false;
    const int code = RunWhile(release_, "--display x11 --script edit.script", "DISPLAY=" + display + " XAUTHORITY=" + xauthority,
                              [&](const std::atomic<bool>& ended) {
                                  const std::string search = "DISPLAY=" + display + " XAUTHORITY=" + xauthority +
                                                             " xdotool search --onlyvisible --name '^ Corventa $' > /dev/null 2>&1";
                                  shown = WaitFor([&] { return ended || std::system(search.c_str()) == 0; }, 60000) && !ended;
                                  edited = WaitFor([&] { return ended || fs::exists(release_ / "relabelled.png"); }, 180000) && !ended;
                                  std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                  std::system(("'" + std::string(HOLDRIX_SOURCE_DIR) + "/scripts/xvfb' stop '" + own.string() + "'").c_str());
                                  WaitFor([&] { return ended.load(); }, 60000);
                              });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(edited);
    // The session was cut short: said on stderr and in the journal, and not a success; the
    // program still took its own way out (the journal's stop line comes last) and wrote the
    // working files back: the result file on the disk holds the relabelled beats (F, 0x20).
    const std::string out = testsupport::ReadWholeFile(release_ / "program.out");
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("holdrix: the X display was lost"), std::string::npos) << out;
    const std::string journal = JournalLines(dir_.path());
    EXPECT_NE(journal.find("W8 start"), std::string::npos);
    EXPECT_NE(journal.find("W8 display lost"), std::string::npos) << journal;
    EXPECT_NE(LastLine(journal).find("W8 stop"), std::string::npos) << journal;
    EXPECT_NE(journal.find("  -> TO_F"), std::string::npos) << journal;
    const int fusion = testsupport::BeatsLabelled(data + "/rec.Y00", 0x20);
    EXPECT_GE(fusion, 2);
}

}  // namespace
