// Paging through events and the pane buttons on documents whose event index is made in
// memory: pages of the event panes, the step bounds of strip and page panes, the
// event-bar click, the positions a view command resets.
#include <gtest/gtest.h>

#include <vector>

#include "holdrix/review/view_services.h"
#include "platform/ui/window.h"
#include "event_items.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

// Builds event indexes in memory and checks what a step, a button or a click does to the panes.
// Event appends an entry, so its index is its place in the order of the calls, and Shown reads
// back the entries a run of panes holds, with -1 for a pane that has none. The paging tests set
// mode and kind on the document before the first step and check the return value together with the
// panes, because a return of 0 can go with a page that stayed or one that was emptied. StepPanes
// pages by event, while ScrollPaneByButton moves a position counted in samples.
class PaneSteppingTest : public ReviewTest {
protected:
    // An event of a kind at a position, appended to the index.
    static void Event(RECORD_DOC_TYPE* doc, int kind, std::uint32_t position) {
        testsupport::AppendEventItem(doc, kind, position);
    }
    std::vector<int> Shown(int first, int last) {
        std::vector<int> shown;
        for (int i = first; i <= last; ++i) shown.push_back(Pane(i)->eventShown);
        return shown;
    }
};

TEST_F(PaneSteppingTest, SevenEventsInThreePanesPageForwardAndBack) {
    RECORD_DOC_TYPE* doc = MakeDocument(true);
    doc->screenMode = 6;
    // Seven VES (kind 7) between events of other kinds: their indices 1, 2, 4, 5, 6, 8, 10.
    const int kinds[] = {1, 7, 7, 1, 7, 7, 7, 18, 7, 1, 7};
    for (int i = 0; i < 11; ++i) Event(doc, kinds[i], 1000u * static_cast<std::uint32_t>(i + 1));
    doc->shownEventKind = 7;
    EXPECT_EQ(StepPanes(doc, 0), 1);
    EXPECT_EQ(Shown(0, 2), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(StepPanes(doc, 1), 1);
    EXPECT_EQ(Shown(0, 2), (std::vector<int>{5, 6, 8}));
    EXPECT_EQ(StepPanes(doc, 1), 1);
    // Seven events fill two pages of three and leave one over: entry 10 goes to the first pane and
    // the other two get -1 rather than keeping 6 and 8.
    EXPECT_EQ(Shown(0, 2), (std::vector<int>{10, -1, -1}));
    // A pane without an event has both its step buttons greyed, while 4015 stays up.
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 4013), kButtonDisabled);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 4014), kButtonDisabled);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 4015), kButtonUp);
    // Past the last event the page stays.
    EXPECT_EQ(StepPanes(doc, 1), 0);
    EXPECT_EQ(Shown(0, 2), (std::vector<int>{10, -1, -1}));
    EXPECT_EQ(StepPanes(doc, -1), 1);
    EXPECT_EQ(Shown(0, 2), (std::vector<int>{5, 6, 8}));
    EXPECT_EQ(StepPanes(doc, -1), 1);
    EXPECT_EQ(Shown(0, 2), (std::vector<int>{1, 2, 4}));
    // Before the first page it stays too.
    EXPECT_EQ(StepPanes(doc, -1), 1);
    // The return value does not tell that nothing moved here: a step back from the first page
    // gives 1, whereas the step past the last page gave 0.
    EXPECT_EQ(Shown(0, 2), (std::vector<int>{1, 2, 4}));
    // Every step from the first entry when asked.
    EXPECT_EQ(StepPanes(doc, 1), 1);
    // The page now shown is 5, 6, 8, so a plain step forward would reach entry 10. With the flag
    // set the same call searches from the first entry and gives 1, 2, 4 again.
    doc->stepFromStart = 1;
    EXPECT_EQ(StepPanes(doc, 1), 1);
    EXPECT_EQ(Shown(0, 2), (std::vector<int>{1, 2, 4}));
    doc->stepFromStart = 0;
    // A kind without events empties the page.
    doc->shownEventKind = 3;
    // Unlike the step past the last event, which also returns 0 but keeps its page, a fresh start
    // on a kind with no entries sets the panes to -1.
    EXPECT_EQ(StepPanes(doc, 0), 0);
    EXPECT_EQ(Shown(0, 2), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(StepPanes(nullptr, 1), 0);
}

TEST_F(PaneSteppingTest, TheSingleFileFormPagesItsStripsFromTheLast) {
    RECORD_DOC_TYPE* doc = MakeDocument(false);
    doc->screenMode = 17;
    for (int i = 0; i < 4; ++i) Event(doc, 1, 100u * static_cast<std::uint32_t>(i + 1));
    doc->shownEventKind = 1;
    // Displayed index d is array index count - d - 1: the newest strip first.
    EXPECT_EQ(StepPanes(doc, 0), 1);
    // With four events, 0 stands for array index 4 - 0 - 1 = 3, the event at 400. The next step
    // shows 1, which is array index 2, the event at 300.
    EXPECT_EQ(Pane(2)->eventShown, 0);
    EXPECT_EQ(StepPanes(doc, 1), 1);
    EXPECT_EQ(Pane(2)->eventShown, 1);
    EXPECT_EQ(EventKindOrder(doc), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PaneSteppingTest, StripAndPageStepsKeepTheirBounds) {
    RECORD_DOC_TYPE* doc = MakeDocument(true);
    doc->screenMode = 6;
    doc->recordingLength = 3600;
    DRAW_WIN_TYPE* strip = Pane(0);
    strip->viewType = 1;
    // A strip step is 125 samples, one second. In mode 6 it goes from 750 to 875 and stops there;
    // in mode 24 the limit is 2500. At a limit the result is 0 and the position stays, and 4015,
    // which is no step command, gives the same answer.
    const struct {
        int mode, from, command, to, result;
    } rows[] = {
        {6, 750, 4013, 875, 1}, {6, 875, 4013, 875, 0}, {6, 125, 4014, 0, 1}, {6, 0, 4014, 0, 0},
        {24, 875, 4013, 1000, 1}, {24, 2500, 4013, 2500, 0}, {6, 750, 4015, 750, 0},
    };
    for (const auto& r : rows) {
        doc->screenMode = r.mode;
        strip->shownPos = r.from;
        EXPECT_EQ(ScrollPaneByButton(doc, r.command, strip->hwnd), r.result) << r.mode << " " << r.from;
        EXPECT_EQ(strip->shownPos, r.to) << r.mode << " " << r.from << " " << r.command;
    }
    // The full-disclosure page steps its page less one minute.
    doc->screenMode = 31;
    DRAW_WIN_TYPE* page = Pane(21);
    page->viewType = 28;
    page->trendStep = 75000;
    page->shownPos = 0;
    EXPECT_EQ(ScrollPaneByButton(doc, 4013, page->hwnd), 1);
    // A minute is 60 x 125 = 7500 samples, so a page of 75000 moves by 67500 and the last minute
    // of one page is the first of the next.
    EXPECT_EQ(page->shownPos, 67500);
    EXPECT_EQ(doc->trendWindow[3], 60);
    EXPECT_EQ(ScrollPaneByButton(doc, 4014, page->hwnd), 1);
    EXPECT_EQ(page->shownPos, 0);
    page->shownPos = 3600 * 125;
    EXPECT_EQ(ScrollPaneByButton(doc, 4013, page->hwnd), 0) << "the recording's end";
    EXPECT_EQ(page->shownPos, 3600 * 125);
    // The trend cursor of views 44 and 82 on pane 4.
    Pane(5)->viewType = 82;
    // The command goes to pane 5's window, but the cursor it moves is kept in pane 4. At 0 the
    // step back is refused; the step forward adds 1250 samples, ten seconds.
    Pane(4)->trendCursor = 0;
    EXPECT_EQ(ScrollPaneByButton(doc, 4014, Pane(5)->hwnd), 0);
    EXPECT_EQ(ScrollPaneByButton(doc, 4013, Pane(5)->hwnd), 1);
    EXPECT_EQ(Pane(4)->trendCursor, 1250);
}

TEST_F(PaneSteppingTest, TheEventBarRowGivesTheKindByFormAndMode) {
    for (bool xForm : {true, false}) {
        RECORD_DOC_TYPE* doc = MakeDocument(xForm);
        doc->screenMode = 17;
        // Rows 20 pixels high: (163 - 23) / 7.
        plat::MoveWindow(Pane(0)->hwnd, 0, 0, 1000, 163, false);
        // The index is the same for both forms, so what differs below comes from the form alone.
        // Kind 1 has two events, at 15000 and 30000, so that the nearest one has to be chosen.
        Event(doc, 0, 7500);
        Event(doc, 1, 15000);
        Event(doc, 1, 30000);
        Event(doc, 2, 30000);
        doc->barRowCount = 0;
        EXPECT_EQ(JumpToEventAtPoint(doc, 0, plat::POINT{10, 10}), 0) << "no rows";
        doc->barRowCount = 7;
        EXPECT_EQ(JumpToEventAtPoint(doc, 29000, plat::POINT{10, 10}), 1);
        // The same row means a kind one higher in the single-file form. There 29000 lies 14000
        // from the event at 15000 and 1000 from the one at 30000, so array index 2 is taken.
        EXPECT_EQ(doc->shownEventKind, xForm ? 0 : 1) << "row 1";
        if (xForm)
            EXPECT_EQ(Pane(2)->eventShown, 0);
        else
            EXPECT_EQ(Pane(2)->eventShown, 4 - 2 - 1) << "the kind-1 event nearest to 29000, from the last";
        EXPECT_EQ(JumpToEventAtPoint(doc, 16000, plat::POINT{10, 30}), 1);
        EXPECT_EQ(doc->shownEventKind, xForm ? 1 : 2) << "row 2";
        EXPECT_EQ(JumpToEventAtPoint(doc, 0, plat::POINT{10, 2}), 0) << "above the rows";
        EXPECT_EQ(JumpToEventAtPoint(doc, 0, plat::POINT{10, 150}), 0) << "below the rows";
    }
}

TEST_F(PaneSteppingTest, AViewCommandPutsEveryStripAtItsStart) {
    for (bool xForm : {true, false}) {
        RECORD_DOC_TYPE* doc = MakeDocument(xForm);
        doc->screenMode = 6;
        Pane(1)->shownPos = 625;
        Pane(1)->doubled = 1;
        EXPECT_EQ(ResetPanePositions(), 1);
        // The start of a strip is 0 in the record form and 250 samples, two seconds, in the other.
        // In mode 14 the call returns 0 and leaves the position alone.
        EXPECT_EQ(Pane(1)->shownPos, xForm ? 0 : 250);
        EXPECT_EQ(Pane(1)->doubled, 0);
        EXPECT_EQ(Pane(1)->speed, 25.0);
        doc->screenMode = 14;
        Pane(1)->shownPos = 625;
        EXPECT_EQ(ResetPanePositions(), 0);
        EXPECT_EQ(Pane(1)->shownPos, 625);
    }
}

TEST_F(PaneSteppingTest, TheZoomButtonDoublesTheLastPaneOfItsWindow) {
    RECORD_DOC_TYPE* doc = MakeDocument(true);
    // The low word carries the button id and the high word the state: 1 doubles speed and gain, 0
    // restores them. The bare 4020 below is therefore the same command with state 0.
    EXPECT_EQ(SetPaneDoubleScale(doc, plat::MAKEWPARAM(4020, 1), Pane(2)->hwnd), 1);
    EXPECT_EQ(Pane(2)->doubled, 1);
    EXPECT_EQ(Pane(2)->speed, 50.0);
    EXPECT_EQ(Pane(2)->gain[0], 20.0);
    EXPECT_EQ(SetPaneDoubleScale(doc, 4020, Pane(2)->hwnd), 1);
    EXPECT_EQ(Pane(2)->doubled, 0);
    EXPECT_EQ(SetPaneDoubleScale(nullptr, 4020, Pane(2)->hwnd), 0);
}

}  // namespace
}  // namespace reviewtest
