// The toolbar object driven by synthetic mouse messages, its painting, and the bitmap cache.
#include <gtest/gtest.h>

#include "frame_window_fixture.h"
#include "holdrix/base/toolbar_bitmap_cache.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/resources/toolbar_pictures.h"
#include "platform/gdi/bitmap_resources.h"

using namespace frametest;

namespace {

// Drives a toolbar of four buttons with mouse messages sent straight to its window and checks the
// button states, the commands gathered in g_commands and the painted pixels. Commands are posted,
// so a test pumps before it reads them; the same goes for a picture changed by a state or image
// set call. The buttons take their images from a shared bitmap cache, which is why the cache is
// created before the first button and freed after the toolbar. The cache tests follow its load and
// entry counts instead of the screen.
constexpr int kOpen = 4091;
constexpr int kTrends = 4101;
constexpr int kPrint = 4096;
constexpr int kHidden = 4052;

// The four buttons cover the cases that treat the mouse differently: a push button, a two-state
// button, a disabled one and a hidden one.
class ToolbarTest : public FrameWindowTest {
protected:
    void SetUp() override {
        FrameWindowTest::SetUp();
        InstallProgramResources();
        CreateToolbarBitmapCache();
        toolbar_ = CreateToolbar(nullptr, main_);
        ASSERT_NE(toolbar_, nullptr);
        plat::POINT next{};
        // Only this button carries a value other than 0, so the 17 can be recognised later in the
        // posted lParam. Each following button starts from the position handed back in next.
        Add("Open record", kOpen, 17, kPushButton, kButtonUp, kPictureOpenRecord, 4, &next);
        Add("Trends", kTrends, 0, kTwoStateButton, kButtonUp, kPictureTrends, next.x + 1, &next);
        Add("Print", kPrint, 0, kPushButton, kButtonDisabled, kPicturePrint, next.x + 1, &next);
        Add(nullptr, kHidden, 0, kPushButton, kButtonHidden, kPictureHelp, next.x + 1, &next);
        SetToolbarRect(toolbar_, 0, 0, 800, toolbar_->height);
        ShowToolbar(toolbar_, true);
        Pump();
    }
    void TearDown() override {
        // The toolbar goes first because its buttons hold bitmap handles that belong to the cache.
        DestroyToolbar(toolbar_);
        FreeToolbarBitmapCache();
        FrameWindowTest::TearDown();
    }
    void Add(const char* label, int id, plat::LPARAM value, int kind, int state, ToolbarPicture p, int x,
             plat::POINT* next) {
        ASSERT_EQ(AddToolbarButton(toolbar_, label, id, value, kind, state, ToolbarBitmapId(p, 0),
                                   ToolbarBitmapId(p, 1), ToolbarBitmapId(p, 2), x, 2, next),
                  1);
    }
    TOOLBAR_BUTTON* Button(int id) {
        for (TOOLBAR_BUTTON* b = toolbar_->buttons; b != nullptr; b = b->next) {
            if (b->commandId == id) return b;
        }
        return nullptr;
    }
    // A mouse message at the middle of a button (or at a point) through the window procedure.
    void Mouse(plat::UINT message, int x, int y) { plat::SendMessage(toolbar_->window, message, 0, At(x, y)); }
    // The id must be on the toolbar: Button returns null for an unknown one, and the result is
    // used here without a check.
    void MouseOn(plat::UINT message, int id) {
        const plat::RECT r = Button(id)->rect;
        Mouse(message, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    TOOLBAR_TYPE* toolbar_ = nullptr;
};

TEST_F(ToolbarTest, ButtonsAreLaidOutFromTheirBitmapsSize) {
    const plat::RECT r = Button(kOpen)->rect;
    EXPECT_EQ(r.left, 4);
    // The image sits 1 pixel inside the left and right edges, hence + 2; the height has 1 pixel
    // above the image and 2 below, hence + 3.
    EXPECT_EQ(r.right, 4 + kToolbarImageWidth + 2);
    EXPECT_EQ(r.bottom, 2 + kToolbarImageHeight + 3);
    // The next position is one past the right edge and SetUp adds 1 more. With an image 24 wide,
    // right is 30, next.x is 31 and the second button starts at 32.
    EXPECT_EQ(Button(kTrends)->rect.left, r.right + 2);
    EXPECT_EQ(toolbar_->height, r.bottom + 2);
    EXPECT_EQ(GetButtonState(toolbar_, kPrint), kButtonDisabled);
    // An id that is on no button gives 0 from both calls.
    EXPECT_EQ(GetButtonState(toolbar_, 1), 0);
    EXPECT_EQ(SetButtonState(toolbar_, 1, kButtonUp), 0);
}

TEST_F(ToolbarTest, APushButtonPostsOnReleaseAndStaysDownWhenReleasedOutside) {
    MouseOn(plat::WM_LBUTTONDOWN, kOpen);
    EXPECT_EQ(GetButtonState(toolbar_, kOpen), kButtonDown);
    MouseOn(plat::WM_LBUTTONUP, kOpen);
    Pump();
    EXPECT_EQ(GetButtonState(toolbar_, kOpen), kButtonUp);
    ASSERT_EQ(g_commands.size(), 1u);
    // The whole wParam is compared, so the high word of a push button's command must be 0.
    EXPECT_EQ(g_commands[0].wParam, static_cast<plat::WPARAM>(kOpen));
    EXPECT_EQ(g_commands[0].lParam, 17);

    // Pressed, then released away from every button: it stays down and posts nothing ...
    g_commands.clear();
    MouseOn(plat::WM_LBUTTONDOWN, kOpen);
    Mouse(plat::WM_LBUTTONUP, 700, 10);
    Pump();
    EXPECT_EQ(GetButtonState(toolbar_, kOpen), kButtonDown);
    EXPECT_TRUE(g_commands.empty());
    // ... until the next left button up over it.
    MouseOn(plat::WM_LBUTTONUP, kOpen);
    Pump();
    EXPECT_EQ(GetButtonState(toolbar_, kOpen), kButtonUp);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].wParam, static_cast<plat::WPARAM>(kOpen));
    // A release over an up button that was never pressed posts nothing.
    MouseOn(plat::WM_LBUTTONUP, kOpen);
    Pump();
    EXPECT_EQ(g_commands.size(), 1u);
}

TEST_F(ToolbarTest, ATwoStateButtonAlternatesBetweenHighWordOneAndZero) {
    // The second round shows that two releases bring the button back to exactly where it began.
    for (int round = 0; round < 2; ++round) {
        g_commands.clear();
        MouseOn(plat::WM_LBUTTONDOWN, kTrends);
        EXPECT_EQ(GetButtonState(toolbar_, kTrends), kButtonUp);  // only the release acts
        MouseOn(plat::WM_LBUTTONUP, kTrends);
        Pump();
        EXPECT_EQ(GetButtonState(toolbar_, kTrends), kButtonDown);
        // This release comes without a press before it and still toggles the button, since the
        // state alone decides what a release does.
        MouseOn(plat::WM_LBUTTONUP, kTrends);
        Pump();
        EXPECT_EQ(GetButtonState(toolbar_, kTrends), kButtonUp);
        ASSERT_EQ(g_commands.size(), 2u);
        // The high word tells the new state: 1 when the button goes down, making 65536 + 4101 =
        // 69637, and 0 when it comes up, leaving the bare id.
        EXPECT_EQ(g_commands[0].wParam, plat::MAKEWPARAM(kTrends, 1));
        EXPECT_EQ(g_commands[1].wParam, static_cast<plat::WPARAM>(kTrends));
    }
}

TEST_F(ToolbarTest, DisabledAndHiddenButtonsNeverFrameOrPost) {
    for (int id : {kPrint, kHidden}) {
        for (plat::UINT m : {plat::WM_MOUSEMOVE, plat::WM_LBUTTONDOWN, plat::WM_LBUTTONUP}) MouseOn(m, id);
        EXPECT_EQ(Button(id)->frameShown, 0);
    }
    Pump();
    EXPECT_TRUE(g_commands.empty());
    EXPECT_EQ(GetButtonState(toolbar_, kPrint), kButtonDisabled);
    EXPECT_EQ(GetButtonState(toolbar_, kHidden), kButtonHidden);
    // No frame colour on the disabled button's edge.
    const plat::RECT r = Button(kPrint)->rect;
    // These are the points where an enabled button under the mouse shows its frame colours, 77 at
    // the left and 78 at the right.
    EXPECT_NE(Pixel(r.left, r.top + 5), SettingsColor(77));
    EXPECT_NE(Pixel(r.right - 1, r.top + 5), SettingsColor(78));
}

TEST_F(ToolbarTest, TheHoverFrameFollowsTheMouse) {
    const plat::RECT r = Button(kOpen)->rect;
    MouseOn(plat::WM_MOUSEMOVE, kOpen);
    // Read without a Pump in between: the frame is drawn while the mouse message is being handled.
    EXPECT_EQ(Button(kOpen)->frameShown, 1);
    EXPECT_EQ(Pixel(r.left, r.top + 5), SettingsColor(77));
    EXPECT_EQ(Pixel(r.left + 5, r.top), SettingsColor(77));
    EXPECT_EQ(Pixel(r.right - 1, r.top + 5), SettingsColor(78));
    EXPECT_EQ(Pixel(r.left + 5, r.bottom - 1), SettingsColor(78));
    MouseOn(plat::WM_MOUSEMOVE, kTrends);
    EXPECT_EQ(Button(kOpen)->frameShown, 0);
    EXPECT_EQ(Button(kTrends)->frameShown, 1);
    // The old frame is wiped by drawing its edges in colour 75, the toolbar's own.
    EXPECT_EQ(Pixel(r.left, r.top + 5), SettingsColor(75));
    EXPECT_EQ(Pixel(r.right - 1, r.top + 5), SettingsColor(75));
}

TEST_F(ToolbarTest, PaintingShowsTheImageOfEachStateAndASunkenEdgeWhenDown) {
    const plat::RECT r = Button(kOpen)->rect;
    // The up image's face at its top-left corner, 1 pixel inside the rectangle.
    const plat::COLORREF faceUp = Pixel(r.left + 1, r.top + 1);
    SetButtonState(toolbar_, kOpen, kButtonDown);
    Pump();
    EXPECT_NE(Pixel(r.left + 1, r.top + 1), faceUp);
    EXPECT_EQ(Pixel(r.left, r.top + 5), SettingsColor(76));
    EXPECT_EQ(Pixel(r.right - 1, r.top + 5), SettingsColor(18));
    // Hidden buttons are not drawn: the toolbar colour shows there.
    const plat::RECT h = Button(kHidden)->rect;
    EXPECT_EQ(Pixel((h.left + h.right) / 2, (h.top + h.bottom) / 2), SettingsColor(75));
    // The frame line of the toolbar's top edge.
    EXPECT_EQ(Pixel(300, 0), SettingsColor(76));
}

TEST_F(ToolbarTest, EachBitmapIdIsLoadedOnceAndAFailedLoadIsReportedOnce) {
    // Loads are compared with this count because SetUp has already loaded the images of its own
    // buttons.
    const int loads = ToolbarBitmapLoads();
    plat::POINT next{};
    Add("Again", 4500, 0, kPushButton, kButtonUp, kPictureOpenRecord, 300, &next);
    EXPECT_EQ(ToolbarBitmapLoads(), loads);
    // Both buttons hold the very same handle, so a bitmap must not be deleted on behalf of one
    // button alone.
    EXPECT_EQ(Button(4500)->bitmaps[0][0], Button(kOpen)->bitmaps[0][0]);

    // The answer to message box 277 has to be scripted before the load that opens it.
    // AutomationFinished then tells that the box really came and used up the script.
    ASSERT_TRUE(plat::SetAutomationScript("dialog 277\nclick 1\n", nullptr));
    EXPECT_EQ(GetToolbarBitmap(nullptr, 9999), nullptr);
    EXPECT_TRUE(plat::AutomationFinished());
    bool reported = false;
    for (const auto& e : plat::TakeAutomationRecord()) {
        reported = reported || plat::FormatAutomationEntry(e) == "message-box 277 ERROR! | LoadBitmap error";
    }
    EXPECT_TRUE(reported);
    // Taken after the failed load, so an unchanged count below shows that the second request added
    // no entry.
    const int count = ToolbarBitmapCacheCount();
    EXPECT_EQ(GetToolbarBitmap(nullptr, 9999), nullptr);  // the null is cached: no second box
    EXPECT_EQ(ToolbarBitmapCacheCount(), count);
    plat::ClearAutomationScript();
}

TEST_F(ToolbarTest, EmptyingTheCacheKeepsWhatAToolbarStillShows) {
    plat::HBITMAP shown = Button(kOpen)->bitmaps[0][0];
    GetToolbarBitmap(nullptr, ToolbarBitmapId(kPictureExit, 0));  // cached, on no button
    const int before = ToolbarBitmapCacheCount();
    EmptyToolbarBitmapCache();
    // Only the exit picture, which no button uses, is dropped.
    EXPECT_EQ(ToolbarBitmapCacheCount(), before - 1);
    plat::SIZE size;
    EXPECT_TRUE(plat::GetBitmapSize(shown, &size));  // still alive
    const int loads = ToolbarBitmapLoads();
    // The same handle without a new load means that the entry itself was kept, not removed and
    // loaded again.
    EXPECT_EQ(GetToolbarBitmap(nullptr, ToolbarBitmapId(kPictureOpenRecord, 0)), shown);
    EXPECT_EQ(ToolbarBitmapLoads(), loads);
}

TEST_F(ToolbarTest, TheCacheWarnsAtItsFourHundredNinetyEighthEntryAndNeverOverruns) {
    const std::uint32_t pixel = 0x123456;
    // Registers more bitmaps than the cache has room for, so that a null at the end can only come
    // from a full cache and not from a missing resource.
    for (int id = 20000; id < 20000 + kToolbarBitmapCacheSize + 5; ++id) {
        plat::RegisterBitmapResource(nullptr, id, 1, 1, &pixel);
    }
    ASSERT_TRUE(plat::SetAutomationScript("dialog 277\nclick 1\n", nullptr));
    int id = 20000;
    while (ToolbarBitmapCacheCount() < kToolbarBitmapCacheSize) {
        // Entries from the warning onwards must still load: the warning refuses nothing.
        ASSERT_NE(GetToolbarBitmap(nullptr, id++), nullptr);
    }
    EXPECT_TRUE(plat::AutomationFinished());
    std::vector<std::string> boxes;
    for (const auto& e : plat::TakeAutomationRecord()) {
        const std::string line = plat::FormatAutomationEntry(e);
        if (line.rfind("message-box", 0) == 0) boxes.push_back(line);
    }
    // Exactly one box is expected for the whole filling, so the warning belongs to one entry count
    // and is not repeated for the entries after it.
    EXPECT_EQ(boxes, std::vector<std::string>{"message-box 277 ERROR! | MAX_TOOLBAR_NR !!"});
    // A full cache loads nothing more; what it holds is still served.
    const int loads = ToolbarBitmapLoads();
    // The toolbar's own bitmaps took some of the places, so the loop stopped before the registered
    // ids ran out and this id does exist as a resource.
    EXPECT_EQ(GetToolbarBitmap(nullptr, id), nullptr);
    EXPECT_EQ(ToolbarBitmapLoads(), loads);
    // Id 20010 was loaded early in the loop, so it is found in the cache although nothing new
    // fits.
    EXPECT_NE(GetToolbarBitmap(nullptr, 20000 + 10), nullptr);
    plat::ClearAutomationScript();
}

TEST_F(ToolbarTest, ThreeImageSetsAndTheSetShown) {
    // Nine ids make three sets of three images, set after set: the next picture is set 0, the
    // previous picture set 1 and the exit picture set 2.
    const int ids[9] = {ToolbarBitmapId(kPictureNext, 0),    ToolbarBitmapId(kPictureNext, 1),
                        ToolbarBitmapId(kPictureNext, 2),    ToolbarBitmapId(kPicturePrevious, 0),
                        ToolbarBitmapId(kPicturePrevious, 1), ToolbarBitmapId(kPicturePrevious, 2),
                        ToolbarBitmapId(kPictureExit, 0),    ToolbarBitmapId(kPictureExit, 1),
                        ToolbarBitmapId(kPictureExit, 2)};
    ASSERT_EQ(AddToolbarButtonSets(toolbar_, nullptr, 2370, 0, kPushButton, kButtonUp, ids, 400, 2, nullptr), 1);
    ShowToolbar(toolbar_, true);
    Pump();
    const plat::RECT r = Button(2370)->rect;
    auto picture = [&] {
        std::vector<plat::COLORREF> p;
        // These bounds take in the image and leave out the button's edges: the rectangle is 3
        // higher and 2 wider than the image, which starts 1 pixel in from the top left.
        for (int y = r.top + 1; y < r.bottom - 2; ++y) {
            for (int x = r.left + 1; x < r.right - 1; ++x) p.push_back(Pixel(x, y));
        }
        return p;
    };
    const std::vector<plat::COLORREF> set0 = picture();
    SetButtonImageSet(toolbar_, 2370, 2);
    Pump();
    const std::vector<plat::COLORREF> set2 = picture();
    EXPECT_NE(set0, set2);
    // The exit cross is red in its middle.
    EXPECT_EQ(Pixel(r.left + 1 + kToolbarImageWidth / 2, r.top + 1 + kToolbarImageHeight / 2), plat::RGB(0xD0, 0x10, 0x10));
    // Going back must give set 0 again pixel for pixel, so showing another set neither replaces
    // nor alters it.
    SetButtonImageSet(toolbar_, 2370, 0);
    Pump();
    EXPECT_EQ(picture(), set0);
}

TEST_F(ToolbarTest, ComboEntriesAndSelection) {
    // The null ends the list and is not an entry itself, which is why three entries are counted at
    // the end.
    const char* kinds[] = {"SVES", "VES", "ST", nullptr};
    // For an id on no button, filling gives 0 and the selection reads -1, so -1 cannot be mistaken
    // for the first entry.
    EXPECT_EQ(FillToolbarCombo(toolbar_, 1234, kinds), 0);
    EXPECT_EQ(GetToolbarComboSel(toolbar_, 1234), -1);
    // The entries are accepted by a plain push button, and filling selects the first of them,
    // index 0.
    ASSERT_EQ(FillToolbarCombo(toolbar_, kOpen, kinds), 1);
    EXPECT_EQ(GetToolbarComboSel(toolbar_, kOpen), 0);
    EXPECT_EQ(SetToolbarComboSel(toolbar_, kOpen, 2), 2);
    EXPECT_EQ(GetToolbarComboSel(toolbar_, kOpen), 2);
    EXPECT_EQ(Button(kOpen)->comboEntries.size(), 3u);
}

}  // namespace
