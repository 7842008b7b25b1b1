// The QRS-mix list of screen mode 37 on small fixture files written here (a result file
// whose beats name their items, and the 'Q' file of those items): the palette, the kind
// lists and the dominant kind, relabelling, merging and splitting, the passes over the
// result file, the class pages' clicks and paints, and the write-back at close.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/settings.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/mix_pages.h"
#include "holdrix/review/qrs_mix.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/automation.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_message_box.h"
#include "random_bytes.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlock = 18262, kRecord = 169, kHead = 10, kFirst = 338;

// One beat and its item: class, code, the operator's label (0: none), both waves' value
// and one column with another value.
struct BEAT {
    int cls = 0;
    int code = 2;
    int operatorLabel = 0;
    int wave = 100;
    int column = -1, value = 0;
    int noise = 0;  // each of the four noise bytes
};

class QrsMixTest : public ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        ResetDispatchState();
    }
    void TearDown() override {
        QrsMixOpen = 0;
        MixState().items.clear();
        MixState().mix.reset();
        ReviewTest::TearDown();
    }
    // The record's files; blocks of at most perBlock beats.
    RECORD_DOC_TYPE* Open(const std::vector<BEAT>& beats, int perBlock = 100, std::size_t qExtra = 0) {
        RECORD_DOC_TYPE* doc = MakeDocument(true);
        const fs::path x = dir_.path() / "m.X00";
        y_ = dir_.path() / "m.Y00";
        q_ = dir_.path() / "m.Q00";
        testsupport::WriteWholeFile(x, std::string(1000, 'x'));
        const std::size_t blocks = (beats.size() + perBlock - 1) / perBlock;
        std::string yb(kFirst + blocks * kBlock, '\0');
        auto* b = reinterpret_cast<std::uint8_t*>(yb.data());
        b[0] = '3';
        PutU32(b + 1, kFirst);
        PutU32(b + 5, static_cast<std::uint32_t>(kFirst + blocks * kBlock));
        std::string qb;
        for (std::size_t i = 0; i < beats.size(); ++i) {
            const BEAT& beat = beats[i];
            std::uint8_t* block = b + kFirst + (i / perBlock) * kBlock;
            // The block's base position: its first beat lies one RR (100) behind it.
            if (i % perBlock == 0) PutU32(block, static_cast<std::uint32_t>(100 * i));
            PutU16(block + 4, static_cast<std::uint16_t>(GetU16(block + 4) + 1));
            std::uint8_t* r = block + kHead + (i % perBlock) * kRecord;
            PutU16(r, static_cast<std::uint16_t>(200 | (beat.operatorLabel ? 0x1000 : 0)));
            PutU16(r + 4, static_cast<std::uint16_t>(beat.operatorLabel ? beat.operatorLabel : beat.code == 6 ? 6 : beat.code));
            r[79] = r[80] = r[81] = r[82] = static_cast<std::uint8_t>(beat.noise);
            PutU32(r + 132, static_cast<std::uint32_t>(i));
            PutU16(r + 136, static_cast<std::uint16_t>(beat.cls));
            PutU16(r + 138, static_cast<std::uint16_t>(beat.code));
            QRSMIX_ITEM item{};
            item.classIndex = static_cast<std::uint32_t>(beat.cls);
            item.classCode = static_cast<std::uint16_t>(beat.code);
            item.position = static_cast<std::uint32_t>(100 * (i + 1));
            for (int w = 0; w < 2; ++w)
                for (int f = 0; f < 50; ++f) item.wave[w][f] = static_cast<std::uint8_t>(f == beat.column ? beat.value : beat.wave);
            std::uint8_t bytes[kQrsMixItemSize];
            EncodeQrsMixItem(item, bytes);
            qb.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        }
        qb.append(qExtra, 'z');
        testsupport::WriteWholeFile(y_, yb);
        testsupport::WriteWholeFile(q_, qb);
        std::snprintf(doc->recordingPath, sizeof doc->recordingPath, "%s", x.c_str());
        std::snprintf(doc->path, sizeof doc->path, "%s", x.c_str());
        std::snprintf(doc->ownPath, sizeof doc->ownPath, "%s", y_.c_str());
        return doc;
    }
    const MixClassRecord& Class(int c) { return *MixClassShapes(c); }
    std::vector<int> Classes() {
        std::vector<int> out;
        for (const QRSMIX_ITEM& item : MixState().items) out.push_back(static_cast<std::int32_t>(item.classIndex));
        return out;
    }
    // The beat's class number and code as the result file holds them now.
    std::pair<int, int> FileClass(int beat, int perBlock = 100) {
        const std::string y = testsupport::ReadWholeFile(y_);
        const auto* r = reinterpret_cast<const std::uint8_t*>(y.data()) + kFirst + (beat / perBlock) * kBlock + kHead +
                        (beat % perBlock) * kRecord;
        return {static_cast<std::int16_t>(GetU16(r + 136)), GetU16(r + 138)};
    }
    int FileLabel(int beat, int perBlock = 100) {
        const std::string y = testsupport::ReadWholeFile(y_);
        return GetU16(reinterpret_cast<const std::uint8_t*>(y.data()) + kFirst + (beat / perBlock) * kBlock + kHead +
                      (beat % perBlock) * kRecord + 4);
    }
    // Runs f while the program's message box that it shows is answered OK; the text shown.
    template <typename F>
    void Answering(F f) {
        std::string error;
        ASSERT_TRUE(plat::SetAutomationScript("timeout 3000\ndialog 277\nclick 1\n", &error)) << error;
        f();
        EXPECT_TRUE(plat::AutomationFinished()) << "no message box was shown";
        plat::SetAutomationScript("", &error);
    }
    fs::path y_, q_;
};

TEST_F(QrsMixTest, ThePaletteAndTheDensityColours) {
    BuildMixPalette();
    const struct {
        int index, r, g, b;
    } rows[] = {{0, 255, 0, 120}, {59, 4, 0, 252}, {60, 0, 0, 255}, {100, 0, 145, 141},
                {130, 49, 255, 56}, {150, 82, 182, 0}, {200, 164, 0, 0}, {255, 255, 0, 0}};
    for (const auto& row : rows) EXPECT_EQ(MixState().palette[row.index], plat::RGB(row.r, row.g, row.b)) << row.index;
    // L = trunc(100 log10 N); a count of c takes palette[trunc(min(100 log10 c, L) x 256 / L)].
    EXPECT_EQ(DensityColour(1, 1000), MixState().palette[0]);
    EXPECT_EQ(DensityColour(10, 1000), MixState().palette[85]);
    EXPECT_EQ(DensityColour(1000, 1000), MixState().palette[255]);
    EXPECT_EQ(DensityColour(5000, 1000), MixState().palette[255]);
    // One item has no scale: the densest colour.
    EXPECT_EQ(DensityColour(1, 1), MixState().palette[255]);
}

// The density scale's labels stand at bottom - 10 - 100 log10 v where the pane is high enough
// for the top one (1280 x 1024); in the 474-pixel pane of 1024 x 768 a decade is less high,
// so that 200000, 100000 and 50000 stay inside the pane too, in their order.
TEST_F(QrsMixTest, TheDensityScaleKeepsEveryLabelInsideItsPane) {
    BuildMixPalette();
    MixState().items.resize(3000);
    const int kLabels[] = {200000, 100000, 50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
    for (int height : {700, 474}) {
        SCOPED_TRACE(height);
        const plat::RECT rect{0, 0, 120, height};
        const auto listing = [&] {
            plat::HDC dc = plat::CreateMetaFile(nullptr);
            PaintMixScale(dc, rect);
            std::vector<std::string> calls = plat::MetaFileListing(dc);
            plat::DeleteMetaFile(plat::CloseMetaFile(dc));
            return calls;
        }();
        std::vector<int> ys;
        for (int v : kLabels) {
            const std::string quoted = "\"" + std::to_string(v) + "\"";
            int y = -1;
            for (const std::string& call : listing)
                if (call.rfind("TextOut ", 0) == 0 && call.size() > quoted.size() &&
                    call.compare(call.size() - quoted.size(), quoted.size(), quoted) == 0)
                    y = std::stoi(call.substr(call.find(' ', 8) + 1));
            ASSERT_GE(y, 0) << "no label " << v;
            // The label (its baseline at y) lies wholly inside the pane's frame.
            EXPECT_GE(y - kMixScaleLabelHeight, rect.top + 10) << v;
            EXPECT_LE(y, rect.bottom - 10) << v;
            if (height == 700) {
                EXPECT_EQ(y, rect.bottom - 10 - static_cast<int>(100 * std::log10(static_cast<double>(v)))) << v;
            }
            if (!ys.empty()) {
                EXPECT_GT(y, ys.back()) << v;
            }
            ys.push_back(y);
        }
    }
    // Looked at: the scale in the low pane, as PNG.
    const fs::path out = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(out);
    plat::HSURFACE image = plat::CreateImageSurface(120, 474, plat::RGB(255, 255, 255));
    plat::HDC dc = plat::CreateSurfaceDC(image, 0, 0, plat::RECT{0, 0, 120, 474});
    PaintMixScale(dc, plat::RECT{0, 0, 120, 474});
    plat::ReleaseSurfaceDC(dc);
    EXPECT_TRUE(plat::SaveSurfacePng(image, (out / "qrs-mix-scale-474.png").string()));
    plat::DestroyImageSurface(image);
}

TEST_F(QrsMixTest, AListWithAPartialItemLoadsItsWholeItemsAndIsWrittenBackShorter) {
    Open({{0, 2}, {0, 2}, {1, 8}}, 100, 50);
    ASSERT_EQ(OpenQrsMix(), 1);
    EXPECT_EQ(MixState().items.size(), 3u);
    EXPECT_EQ(OpenQrsMix(), 1) << "an open list is taken as it is";
    CloseQrsMix();
    EXPECT_EQ(QrsMixOpen, 0);
    EXPECT_EQ(fs::file_size(q_), 3 * kQrsMixItemSize);
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
}

// Leaving the screen writes the list only when it differs from the file.
TEST_F(QrsMixTest, LeavingAnUnchangedListRewritesNothingAndAChangedOneIsWritten) {
    Open({{0, 2}, {0, 2}, {1, 8}});
    auto inode = [&] {
        struct stat s {};
        return ::stat(q_.c_str(), &s) == 0 ? s.st_ino : 0;
    };
    const auto before = inode();
    const std::string bytes = testsupport::ReadWholeFile(q_);
    ASSERT_EQ(OpenQrsMix(), 1);
    CloseQrsMix();
    EXPECT_EQ(QrsMixOpen, 0);
    EXPECT_EQ(inode(), before) << "the file was replaced";
    EXPECT_TRUE(testsupport::ReadWholeFile(q_) == bytes);
    // A beat marked on the class page: the list goes to the file.
    ASSERT_EQ(OpenQrsMix(), 1);
    MixState().items[1].mark = 1;
    CloseQrsMix();
    EXPECT_NE(inode(), before);
    const std::string after = testsupport::ReadWholeFile(q_);
    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_EQ(DecodeQrsMixItem(reinterpret_cast<const std::uint8_t*>(after.data()) + kQrsMixItemSize).mark, 1);
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
}

TEST_F(QrsMixTest, KindListsAndTheDominantKind) {
    // Equal largest classes: normal first, then blocked, S, fusion, V, paced, undefined, artefact.
    const struct {
        std::vector<BEAT> beats;
        int dominant;
    } cases[] = {
        {{{0, 2}, {1, 8}}, 2},
        {{{0, 8}, {1, 16}}, 16},
        {{{0, 8}, {1, 6}}, 4},
        {{{0, 8}, {1, 32}}, 32},
        {{{0, 8192}, {1, 64}}, 64},
        {{{0, 4096}, {1, 8192}}, 8192},
        {{{0, 2}, {1, 8}, {1, 8}}, 8},
        {{{0, 4}}, -1},  // a bare 4 is counted but listed on no page
    };
    for (const auto& c : cases) {
        Open(c.beats);
        ASSERT_EQ(OpenQrsMix(), 1);
        EXPECT_EQ(GetDominantMixClass(), c.dominant);
        QrsMixOpen = 0;
    }
    // Largest first; equal counts keep class order.
    Open({{5, 2}, {3, 2}, {3, 2}, {7, 2}});
    ASSERT_EQ(OpenQrsMix(), 1);
    SelectMixClassKind(2);
    const MixKindList& list = MixState().lists[0];
    EXPECT_EQ(list[0].cls, 3);
    EXPECT_EQ(list[1].cls, 5);
    EXPECT_EQ(list[2].cls, 7);
    EXPECT_EQ(list[3].cls, -1);
    EXPECT_EQ(Class(3).beats, 2u);
    EXPECT_EQ(Class(3).mean1[0], 100u);
    EXPECT_EQ(Class(3).hist1[100][0], 2u);
}

TEST_F(QrsMixTest, RelabellingFixedClassesWantsAFreeClassFirst) {
    // Two selected mark classes relabelled together end up in one free class.
    Open({{0, 2}, {241, 2, 2}, {245, 8, 8}, {245, 8, 8}});
    ASSERT_EQ(OpenQrsMix(), 1);
    SelectMixClassKind(2);
    MixState().mix->classes[241].selected = 1;
    SelectMixClassKind(8);
    MixState().mix->classes[245].selected = 1;
    MixState().mix->classes[241].selected = 1;  // selected on the other page, not in this list
    RelabelMixClasses(32);
    EXPECT_EQ(Classes(), (std::vector<int>{0, 241, 1, 1}));
    EXPECT_EQ(Class(1).code, 32);
    EXPECT_EQ(FileClass(2), (std::pair<int, int>{1, 32}));
    QrsMixOpen = 0;

    // Without a free class nothing changes and the lists stay as they were.
    std::vector<BEAT> full;
    for (int c = 0; c < 237; ++c) full.push_back({c, 2});
    full.push_back({245, 8, 8});
    Open(full);
    ASSERT_EQ(OpenQrsMix(), 1);
    SelectMixClassKind(8);
    MixState().mix->classes[245].selected = 1;
    const std::vector<int> before = Classes();
    Answering([] { RelabelMixClasses(2); });
    EXPECT_EQ(Classes(), before);
    EXPECT_EQ(MixState().items.back().classCode, 8);
    EXPECT_EQ(Class(245).selected, 1u) << "not rebuilt";
}

TEST_F(QrsMixTest, MergeAndSplit) {
    // Merging with one selected class only clears its selection.
    Open({{0, 2}, {1, 2}, {2, 8}});
    ASSERT_EQ(OpenQrsMix(), 1);
    MixState().mix->classes[1].selected = 1;
    EXPECT_EQ(MergeMixClasses(), 1);
    EXPECT_EQ(Classes(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Class(1).selected, 0u);
    // Two: into the lower, the codes kept.
    MixState().mix->classes[2].selected = 1;
    MixState().mix->classes[0].selected = 1;
    MergeMixClasses();
    EXPECT_EQ(Classes(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(MixState().items[2].classCode, 8);
    EXPECT_EQ(FileClass(2).first, 0);
    // A split without a range or marked beats moves nothing and still rebuilds.
    MixState().page.currentClass = 0;
    EXPECT_EQ(SplitMixClass(), 1);
    EXPECT_EQ(Classes(), (std::vector<int>{0, 1, 0}));
    QrsMixOpen = 0;

    // Both range points equal (column 10, value 120): the beats whose value there is at or
    // below 120, or 255, go to the free class.
    Open({{4, 2, 0, 100, 10, 120}, {4, 2, 0, 100, 10, 121}, {4, 2, 0, 100, 10, 255}, {4, 2, 0, 100, 10, 30}, {0, 2}});
    ASSERT_EQ(OpenQrsMix(), 1);
    MIX_PAGE_STATE& p = MixState().page;
    p.currentClass = 4;
    p.rangeMode = p.preview = 1;
    p.startColumn = p.endColumn = 10;
    p.startValue = p.endValue = 120;
    p.rangeChannel = 1;
    EXPECT_EQ(SplitMixClass(), 1);
    EXPECT_EQ(Classes(), (std::vector<int>{1, 4, 1, 1, 0}));
    EXPECT_EQ(FileClass(3).first, 1);
}

TEST_F(QrsMixTest, AClassShowsTheHistogramsOfItsItemsAsTheyAreAfterEachEdit) {
    Open({{3, 2, 0, 100}, {3, 2, 0, 100}, {4, 2, 0, 40}, {5, 8, 0, 60}});
    ASSERT_EQ(OpenQrsMix(), 1);
    EXPECT_EQ(Class(3).hist1[100][0], 2u);
    EXPECT_EQ(Class(4).hist2[40][49], 1u);
    // Class 3 built before the merge must not keep its old histograms afterwards.
    MixState().mix->classes[4].selected = 1;
    MixState().mix->classes[3].selected = 1;
    MergeMixClasses();
    EXPECT_EQ(Class(3).beats, 3u);
    EXPECT_EQ(Class(3).hist1[100][0], 2u);
    EXPECT_EQ(Class(3).hist1[40][0], 1u);
    EXPECT_EQ(Class(3).mean1[0], 80u);
    EXPECT_EQ(Class(3).mean2[49], 80u);
    EXPECT_EQ(Class(4).beats, 0u);
    EXPECT_EQ(Class(4).hist1[40][0], 0u) << "an emptied class shows no beats";
    EXPECT_EQ(Class(5).hist1[60][0], 1u);
    QrsMixOpen = 0;
}

TEST_F(QrsMixTest, TheResultFilePassesRebuildBeatMarksAndFillArtefactRuns) {
    // The operator's labels take the mark classes; unlabelled artefacts class 240, 255 kept.
    Open({{3, 2, 0x8}, {3, 2, 0x4 | 0x10}, {3, 2}, {255, 4096}, {3, 2, 0x1000}});
    {
        // Beat 3 is an artefact by its label.
        std::string y = testsupport::ReadWholeFile(y_);
        PutU16(reinterpret_cast<std::uint8_t*>(y.data()) + kFirst + kHead + 3 * kRecord + 4, 0x1000);
        testsupport::WriteWholeFile(y_, y);
    }
    RebuildBeatMarks();
    EXPECT_EQ(FileClass(0), (std::pair<int, int>{245, 8}));
    EXPECT_EQ(FileClass(1), (std::pair<int, int>{243, 20}));
    EXPECT_EQ(FileClass(2), (std::pair<int, int>{3, 2}));
    EXPECT_EQ(FileClass(3), (std::pair<int, int>{255, 4096}));
    EXPECT_EQ(FileClass(4), (std::pair<int, int>{247, 4096}));

    // Artefact sensitivity 30 + 30 (s = 60: runs of 2, gaps under 1... s 40-59 gives run 1,
    // gap 1): noisy beats become artefacts, and a short gap between artefact runs is
    // filled, never across a block boundary.
    std::string parms(92, '\0');
    parms[89] = 25;
    parms[90] = 20;  // s = 45: r 1, g 1
    testsupport::WriteWholeFile(release_.parent_path() / "params" / "parms.dat", parms);
    std::vector<BEAT> beats(8, BEAT{0, 2});
    for (int i : {0, 1, 3, 5, 6}) beats[i].noise = 20;  // 40 > 25 and 40 > 20
    Open(beats, 4);
    MarkArtefactBeats();
    // Block 1: A A N A -> the single N between runs of span >= 1 is filled. Block 2: N A A N
    // -> beat 4 starts the block: no run before it there.
    const int expected[] = {4096, 4096, 4096, 4096, 2, 4096, 4096, 2};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(FileLabel(i, 4), expected[i]) << i;
    EXPECT_EQ(FileClass(2, 4), (std::pair<int, int>{240, 4096}));
}

TEST_F(QrsMixTest, TheClassPagesClicksAndPaints) {
    std::vector<BEAT> beats = {{0, 2}, {0, 2}, {0, 2}, {1, 2, 2}, {2, 2}};
    RECORD_DOC_TYPE* doc = Open(beats);
    ASSERT_EQ(OpenQrsMix(), 1);
    SetViewMode(doc, 37);
    SelectMixClassKind(2);
    LayoutPanes(0, 30, 1280, 1002);
    Drain();
    MIX_PAGE_STATE& p = MixState().page;
    ASSERT_EQ(p.classCells[0].valid, 1);
    EXPECT_EQ(p.classesPerPage, ClientSize(Pane(0)->hwnd).right / 100);
    auto inside = [](const plat::RECT& r) { return plat::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    // A left click on class 0's cell highlights it and shows its three beats.
    EXPECT_EQ(ClickMixGrid(inside(p.classCells[0].rect[1]), plat::WM_LBUTTONUP), 33);
    EXPECT_EQ(p.rangeMode, 1);
    Drain();
    plat::InvalidateRect(Pane(0)->hwnd, nullptr, true);
    Drain();
    EXPECT_EQ(p.highlightedCell, 0);
    EXPECT_EQ(p.beatCells[2].valid, 1);
    EXPECT_EQ(p.beatCells[3].valid, 0);
    // A right click on a beat marks it: marks mode, Split offered at the next paint;
    // marking it off again ends marks mode and greys Split.
    EXPECT_EQ(ClickMixGrid(inside(p.beatCells[1].rect[0]), plat::WM_RBUTTONUP), 44);
    EXPECT_EQ(p.marksMode, 1);
    EXPECT_EQ(MixState().previewS->beats, 1u);
    plat::InvalidateRect(Pane(2)->hwnd, nullptr, true);
    Drain();
    EXPECT_EQ(GetButtonState(Pane(22)->toolbar, 2433), kButtonUp);
    EXPECT_EQ(ClickMixGrid(inside(p.beatCells[1].rect[0]), plat::WM_RBUTTONUP), 44);
    EXPECT_EQ(p.marksMode, 0);
    plat::InvalidateRect(Pane(2)->hwnd, nullptr, true);
    Drain();
    EXPECT_EQ(GetButtonState(Pane(22)->toolbar, 2433), kButtonDisabled);
    // A press below the image's bottom starts the range at 255; a release outside the
    // image evaluates nothing.
    const plat::RECT image = ClientSize(Pane(2)->hwnd);
    EXPECT_EQ(PressMixImage1(Pane(2), {10, image.bottom + 40}), 1);
    EXPECT_EQ(p.startValue, 255);
    EXPECT_EQ(ReleaseMixImage1(Pane(2), {image.right / 2 + 5, 20}), 0);
    EXPECT_EQ(p.preview, 0);
    // Right-clicking the class the operator labelled: a warning, and it stays unselected.
    int fixedCell = -1;
    for (int i = 0; i < 3; ++i)
        if (MixState().lists[0][i].cls == 1) fixedCell = i;
    ASSERT_GE(fixedCell, 0);
    EXPECT_EQ(Class(1).fixed, 1);
    EXPECT_EQ(ClickMixGrid(inside(p.classCells[fixedCell].rect[0]), plat::WM_RBUTTONUP), 33);
    Answering([&] {
        plat::InvalidateRect(Pane(0)->hwnd, nullptr, true);
        Drain();
    });
    EXPECT_EQ(Class(1).selected, 0u);
    // A value row of an image lower than 256 pixels: only the middle rows are shown.
    EXPECT_EQ(MixImageValue(300, 300 - 22 - 1), 0);
    EXPECT_EQ(MixImageValue(100, 0), 177);
    EXPECT_EQ(MixImageValue(100, 99), 78);
}

TEST_F(QrsMixTest, NarrowGridsHaveNoCells) {
    RECORD_DOC_TYPE* doc = Open({{0, 2}, {0, 2}});
    ASSERT_EQ(OpenQrsMix(), 1);
    SetViewMode(doc, 37);
    SelectMixClassKind(2);
    LayoutPanes(0, 30, 1280, 1002);
    Drain();
    // At most 30 cells of either kind a page: a grid 3,100 pixels wide would want 31 and 62.
    for (int width : {3100, 99, 49}) {
        plat::MoveWindow(Pane(0)->hwnd, 0, 30, width, 400, true);
        MixState().page.highlighted = 1;
        MixState().page.highlightedCell = 0;
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        PaintMixGrid(false, Pane(0)->hwnd, dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        EXPECT_EQ(MixState().page.classesPerPage, std::min(width / 100, 30));
        EXPECT_EQ(MixState().page.classCells[0].valid, width >= 100 ? 1 : 0);
        EXPECT_EQ(MixState().page.beatsPerPage, std::min(width / 50, 30));
    }
}

TEST_F(QrsMixTest, AFailedWriteBackKeepsTheListOpenAndTheNextLeaveWritesIt) {
    Open({{0, 2}, {0, 2}, {1, 8}});
    ASSERT_EQ(OpenQrsMix(), 1);
    MixState().mix->classes[1].selected = 1;
    MixState().mix->classes[0].selected = 1;
    MergeMixClasses();
    const std::string before = testsupport::ReadWholeFile(q_);
    // The list's temporary file cannot be made: the write fails, the list stays open.
    const fs::path blocker = dir_.path() / "m.Q00.tmp";
    fs::create_directory(blocker);
    Answering([] { CloseQrsMix(); });
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(QrsMixOpen, 1);
    EXPECT_TRUE(testsupport::ReadWholeFile(q_) == before);
    // Its screen opens on it again, and the next leave writes it.
    EXPECT_EQ(OpenQrsMix(), 1);
    EXPECT_EQ(Classes(), (std::vector<int>{0, 0, 0}));
    fs::remove(blocker);
    CloseQrsMix();
    EXPECT_EQ(QrsMixOpen, 0);
    const std::string after = testsupport::ReadWholeFile(q_);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(GetU32(reinterpret_cast<const std::uint8_t*>(after.data()) + 2 * kQrsMixItemSize), 0u);
}

// Opening writes into the result file only what differs from it: a clean file stays byte
// for byte (with each class's fixed mark from its first beat), while an item named by two
// beats, a class out of range and a code taken from an operator's label are written.
TEST_F(QrsMixTest, OpeningWritesTheResultFileWhereItsBeatsDisagreeWithTheList) {
    Open({{0, 2, 8}, {0, 2}, {1, 8}});
    const std::string clean = testsupport::ReadWholeFile(y_);
    ASSERT_EQ(OpenQrsMix(), 1);
    EXPECT_TRUE(testsupport::ReadWholeFile(y_) == clean) << "a file that agrees is not rewritten";
    EXPECT_EQ(Class(0).fixed, 1);
    EXPECT_EQ(Class(1).fixed, 0);
    QrsMixOpen = 0;

    // Beat 1 names item 0 too: both beats take the class the item was given last.
    Open({{0, 2}, {5, 2}, {2, 8}});
    std::string y = testsupport::ReadWholeFile(y_);
    auto* b = reinterpret_cast<std::uint8_t*>(y.data()) + kFirst + kHead;
    PutU32(b + 1 * kRecord + 132, 0);
    PutU16(b + 2 * kRecord + 136, 300);  // beat 2: a class out of range, its item's class is written
    testsupport::WriteWholeFile(y_, y);
    ASSERT_EQ(OpenQrsMix(), 1);
    EXPECT_EQ(FileClass(0), (std::pair<int, int>{5, 2}));
    EXPECT_EQ(FileClass(1), (std::pair<int, int>{5, 2}));
    EXPECT_EQ(FileClass(2), (std::pair<int, int>{2, 8}));
    QrsMixOpen = 0;

    // With the QRS-mix classification on, a beat the operator labelled V gets the V code.
    QrsMixInUse = 1;
    Open({{0, 2, 8}, {0, 2}});
    ASSERT_EQ(OpenQrsMix(), 1);
    QrsMixInUse = 0;
    EXPECT_EQ(FileClass(0), (std::pair<int, int>{0, 8}));
    EXPECT_EQ(FileLabel(0), 8);
    EXPECT_EQ(FileClass(1), (std::pair<int, int>{0, 2}));
    EXPECT_EQ(Class(0).fixed, 1);
    QrsMixOpen = 0;
}

TEST_F(QrsMixTest, ABeatNamingAClassOutOfRangeIsSkipped) {
    Open({{0, 2}, {1, 8}, {2, 8}});
    std::string y = testsupport::ReadWholeFile(y_);
    auto* b = reinterpret_cast<std::uint8_t*>(y.data()) + kFirst + kHead;
    PutU16(b + 2 * kRecord + 136, 300);  // class 300
    testsupport::WriteWholeFile(y_, y);
    ASSERT_EQ(OpenQrsMix(), 1);
    // The beat keeps the class its item had.
    EXPECT_EQ(Classes(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Class(2).beats, 1u);
}

// A QRS-mix file that is not the analysis's own (random bytes, another recording's items, cut
// before items its beats name, empty, a folder) is refused with a message: the screen is not
// entered, nothing is read out of range, the file stays as it was with a second name
// "<name>.bad" (a folder is moved there), and a full analysis, which makes it anew carrying the
// beat list over, is asked for. A beat naming an item behind the end is refused the same way.
TEST_F(QrsMixTest, AQrsMixFileThatIsNotTheAnalysesOwnIsRefusedAndMadeAnew) {
    const std::string random = testsupport::RandomBytes(5 * kQrsMixItemSize, 79);
    const struct {
        const char* name;
        std::function<void()> damage;
        const char* says;
    } cases[] = {
        {"random bytes", [&] { testsupport::WriteWholeFile(q_, random); }, "beats of the analysis find none at their position"},
        {"another recording's items", [&] {
             std::string q = testsupport::ReadWholeFile(q_);
             for (std::size_t i = 0; i + kQrsMixItemSize <= q.size(); i += kQrsMixItemSize) q[i + 8] ^= 0x40;
             testsupport::WriteWholeFile(q_, q);
         }, "find none at their position (the first: beat 0)"},
        {"cut inside the items", [&] { fs::resize_file(q_, 2 * kQrsMixItemSize + 30); }, "3 beats of the analysis find none"},
        {"empty", [&] { fs::resize_file(q_, 0); }, "of its 0 items, 5 beats"},
        {"a folder", [&] {
             fs::remove(q_);
             fs::create_directory(q_);
         }, "it is a folder"},
        {"a beat naming an item behind the end", [&] {
             std::string y = testsupport::ReadWholeFile(y_);
             PutU32(reinterpret_cast<std::uint8_t*>(y.data()) + kFirst + kHead + 1 * kRecord + 132, 7);
             testsupport::WriteWholeFile(y_, y);
         }, "1 beats of the analysis find none at their position (the first: beat 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDispatchState();
        fs::remove_all(q_);
        fs::remove_all(q_.string() + ".bad");
        Open({{0, 2}, {1, 8}, {2, 8}, {1, 8}, {0, 2}});
        c.damage();
        const bool folder = fs::is_directory(q_);
        const std::string before = folder ? "" : testsupport::ReadWholeFile(q_);
        const std::string y = testsupport::ReadWholeFile(y_);
        plat::TakeAutomationRecord();
        Answering([&] { EXPECT_EQ(OpenQrsMix(), 0); });
        EXPECT_EQ(QrsMixOpen, 0);
        EXPECT_TRUE(MixState().items.empty());
        std::string text;
        for (const plat::AutomationEntry& e : plat::TakeAutomationRecord())
            if (e.kind == "message-box" && e.caption == "Error!") text = e.text;
        EXPECT_NE(text.find("is not this analysis's: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find("It is kept as \"" + q_.string() + ".bad\" and not shown. The recording is analysed "
                            "again at its next open, which makes the QRS-mix file anew; the beat list as it stands, "
                            "with the beats relabelled or inserted here, is carried over."),
                  std::string::npos)
            << text;
        EXPECT_EQ(MixFileNeeded, 1) << "a full analysis that keeps the edits makes the file anew";
        EXPECT_EQ(FullAnalysisNeeded[0], 0) << "not one that drops them";
        EXPECT_EQ(fs::is_directory(q_.string() + ".bad"), folder);
        if (!folder) {
            EXPECT_TRUE(testsupport::ReadWholeFile(q_) == before);
            EXPECT_TRUE(testsupport::ReadWholeFile(q_.string() + ".bad") == before);
        }
        EXPECT_TRUE(testsupport::ReadWholeFile(y_) == y);
    }
}

}  // namespace
}  // namespace reviewtest
