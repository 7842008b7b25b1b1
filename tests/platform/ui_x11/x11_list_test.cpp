// A combo box's dropped list worked with the operator's real pointer and keys on the display:
// a click on the top ink row of its 8th row picks what Home, seven Downs and Return pick; a
// click that closes the list, outside it or on a row, reaches nothing under it.
#include <string>

#include "platform/ui/controls.h"
#include "x11_fixture.h"

namespace x11test {
namespace {

// The event kinds of the record toolbar's combo box: more than a dropped list shows at once.
const char* const kKinds[] = {"Patient marker", "Pause", "Brady", "Tachy", "SVES", "S_PAIR", "S_FLU",
                              "VES",            "V_PAIR", "V_RUN", "BIGEMINY", "V_BIG"};
constexpr std::uint32_t kSelectionBlue = 0x0A246A;  // RGB(10, 36, 106) as the screen gives it

class X11ListTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        owner_ = CreateWindow("X11Picture", "kinds", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                              nullptr);
        combo_ = CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 30, 120, 22, owner_,
                              reinterpret_cast<HMENU>(5), nullptr, nullptr);
        ASSERT_NE(combo_, nullptr);
        for (const char* kind : kKinds) SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
        SendMessage(combo_, CB_SETCURSEL, 0, 0);
        place_ = PlaceOf(owner_, &bar_);
    }
    // One xdotool step, then until `done`.
    void Operate(const std::string& arguments, const std::function<bool()>& done) {
        X11Test::Operate({arguments}, 0);
        PumpUntil(done, 5000);
    }
    std::string At(int x, int y) const {
        return std::to_string(place_.left + x) + " " + std::to_string(place_.top + bar_ + y);
    }
    void Drop() {
        Operate("mousemove " + At(130, 41) + " click 1", [&] { return IsComboDropped(combo_); });
    }
    std::string Chosen() const {
        char text[64] = {};
        SendMessage(combo_, CB_GETLBTEXT, static_cast<WPARAM>(SendMessage(combo_, CB_GETCURSEL, 0, 0)),
                    reinterpret_cast<LPARAM>(text));
        return text;
    }
    HWND owner_ = nullptr;
    HWND combo_ = nullptr;
    RECT place_{};
    int bar_ = 0;
};

TEST_F(X11ListTest, AClickOnTheTopInkRowOfTheEighthRowPicksWhatHomeSevenDownsAndReturnPick) {
    // The keys' pick.
    Drop();
    ASSERT_TRUE(IsComboDropped(combo_));
    Operate("key --delay 30 Home Down Down Down Down Down Down Down Return", [&] { return !IsComboDropped(combo_); });
    const std::string keyed = Chosen();
    EXPECT_EQ(keyed, "VES");
    SendMessage(combo_, CB_SETCURSEL, 0, 0);

    // The list dropped again, its first row chosen: that row's band gives the rows' height;
    // the 8th row's top ink row is its first row of dark pixels.
    Drop();
    ASSERT_TRUE(IsComboDropped(combo_));
    const std::vector<HWND> lists = DroppedLists(owner_);
    ASSERT_EQ(lists.size(), 1u);
    RECT list{};
    ASSERT_TRUE(PumpUntil([&] { return X11WindowPlace(lists[0], &list, nullptr); }));
    testsupport::Screen screen;
    std::string error;
    ASSERT_TRUE(testsupport::CaptureSettled(
        &screen, [&](const testsupport::Screen& s) { return s.at(list.right - 10, list.top + 5) == kSelectionBlue; },
        10000, &error))
        << error;
    SaveScreenPng(screen, RECT{list.left - 20, list.top - 40, list.right + 20, list.bottom + 10},
                  "x11_event_kind_list_rows.png");
    int first = -1, last = -1;
    for (int y = list.top; y < list.bottom; ++y)
        if (screen.at(list.right - 10, y) == kSelectionBlue) {
            if (first < 0) first = y;
            last = y;
        }
    ASSERT_GE(first, 0);
    const int row = last - first + 1;
    int ink = -1;
    for (int y = first + 7 * row; y < first + 8 * row && ink < 0; ++y)
        for (int x = list.left + 3; x < list.right - 3 && ink < 0; ++x) {
            const std::uint32_t p = screen.at(x, y);
            if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) ink = y;
        }
    ASSERT_GE(ink, 0) << "no ink in the 8th row";
    Operate("mousemove " + std::to_string(list.left + 30) + " " + std::to_string(ink) + " click 1",
            [&] { return !IsComboDropped(combo_); });
    EXPECT_FALSE(IsComboDropped(combo_));
    EXPECT_EQ(Chosen(), keyed);
    // The window under the list heard nothing of the click the list took.
    const std::vector<Logged> log = TakeLog();
    EXPECT_TRUE(Of(log, WM_LBUTTONDOWN).empty() && Of(log, WM_LBUTTONUP).empty());
}

TEST_F(X11ListTest, AClickOutsideADroppedListClosesItAndReachesNothingElse) {
    Drop();
    ASSERT_TRUE(IsComboDropped(combo_));
    TakeLog();
    Operate("mousemove " + At(400, 300) + " click 1", [&] { return !IsComboDropped(combo_); });
    EXPECT_FALSE(IsComboDropped(combo_));
    EXPECT_EQ(Chosen(), "Patient marker");
    std::vector<Logged> log = TakeLog();
    EXPECT_TRUE(Of(log, WM_LBUTTONDOWN).empty()) << Of(log, WM_LBUTTONDOWN).size();
    EXPECT_TRUE(Of(log, WM_LBUTTONUP).empty()) << Of(log, WM_LBUTTONUP).size();
    // The list closed, the window takes a click (elsewhere: at the same place it would be a
    // double click).
    Operate("mousemove " + At(300, 400) + " click 1", [&] { return Of(g_log, WM_LBUTTONUP).size() > 0; });
    log = TakeLog();
    EXPECT_EQ(Of(log, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(log, WM_LBUTTONUP).size(), 1u);
}

}  // namespace
}  // namespace x11test
