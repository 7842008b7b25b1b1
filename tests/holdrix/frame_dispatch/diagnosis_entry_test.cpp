// The Diagnosis page's text entry: typing, line ends, deleting and the word reflow of the ten
// lines, the short one-line entry, and the keys on another screen.
#include "holdrix/frame/diagnosis_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/view_services.h"

namespace {

class DiagnosisEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordDoc = &doc_;
        doc_.screenMode = kDiagnosisScreenMode;
        PaneCalls.clear();
    }
    void TearDown() override { RecordDoc = nullptr; }
    void Type(const std::string& text) {
        for (char c : text) DiagnosisChar(static_cast<unsigned char>(c));
    }
    // A line as text: empty places end it, a line end shows as '|'.
    std::string Line(int line) const {
        std::string out;
        for (int c = 0; c < kDiagnosisColumns && doc_.diagnosis[line][c]; ++c)
            out += doc_.diagnosis[line][c] == 13 ? '|' : doc_.diagnosis[line][c];
        return out;
    }
    std::string Short() const { return std::string(doc_.diagnosisShort, strnlen(doc_.diagnosisShort, 20)); }
    RECORD_DOC_TYPE doc_;
};

TEST_F(DiagnosisEntryTest, TypedTextFillsTheLineAndEnterEndsIt) {
    Type("ab\rcd");
    EXPECT_EQ(Line(0), "ab|");
    EXPECT_EQ(Line(1), "cd");
    EXPECT_EQ(doc_.diagnosisLine, 1);
    EXPECT_EQ(doc_.diagnosisColumn, 2);
    EXPECT_EQ(PaneCalls["RepaintDiagnosisField"], 5);  // every character repaints its field
}

// A word that would cross column 89 is carried whole to the next line, typed or reflowed.
TEST_F(DiagnosisEntryTest, AWordRunningPastTheLineEndMovesToTheNextLine) {
    Type(std::string(85, 'a') + " bcdefghij");
    EXPECT_EQ(Line(0), std::string(85, 'a') + " ");
    EXPECT_EQ(Line(1), "bcdefghij");
    EXPECT_EQ(doc_.diagnosisLine, 1);
    EXPECT_EQ(doc_.diagnosisColumn, 9);
    // Inserting in front of the first line pushes its last word over as well.
    doc_.diagnosisLine = 0;
    doc_.diagnosisColumn = 0;
    EXPECT_EQ(DiagnosisTextEdit(kDiagInsert, 'x'), 1);
    EXPECT_EQ(Line(0), "x" + std::string(85, 'a') + " ");
    EXPECT_EQ(Line(1), "bcdefghij");
    EXPECT_EQ(doc_.diagnosisColumn, 1);
}

TEST_F(DiagnosisEntryTest, AWordLongerThanALineIsCutAtTheLineEnd) {
    Type(std::string(95, 'w'));
    EXPECT_EQ(Line(0), std::string(90, 'w'));
    EXPECT_EQ(Line(1), std::string(5, 'w'));
    EXPECT_EQ(doc_.diagnosisColumn, 5);
}

TEST_F(DiagnosisEntryTest, BackspaceAtTheStartChangesNothing) {
    EXPECT_EQ(DiagnosisTextEdit(kDiagDeleteBefore, 0), 0);
    Type("abc");
    doc_.diagnosisColumn = 0;
    DiagnosisChar(8);
    EXPECT_EQ(Line(0), "abc");
    EXPECT_EQ(doc_.diagnosisColumn, 0);
}

TEST_F(DiagnosisEntryTest, DeletingJoinsAndShortensTheText) {
    Type("ab\rcd");
    DiagnosisChar(8);  // removes 'd'
    EXPECT_EQ(Line(1), "c");
    doc_.diagnosisColumn = 0;
    DiagnosisChar(8);  // at the start of line 2: removes the line end
    EXPECT_EQ(Line(0), "abc");
    EXPECT_EQ(doc_.diagnosisLine, 0);
    EXPECT_EQ(doc_.diagnosisColumn, 2);
    doc_.diagnosisColumn = 0;
    DiagnosisKeyDown(46);  // Delete at the cursor
    EXPECT_EQ(Line(0), "bc");
    EXPECT_EQ(doc_.diagnosisColumn, 0);
}

TEST_F(DiagnosisEntryTest, TextBeyondTenLinesIsRefusedAndLeftAsItWas) {
    for (int i = 0; i < 9; ++i) Type("x\r");
    EXPECT_EQ(doc_.diagnosisLine, 9);
    Type("\r");  // a line end on the tenth line is dropped
    EXPECT_EQ(Line(9), "");
    Type(std::string(90, 'y'));
    EXPECT_EQ(Line(9), std::string(90, 'y'));
    char before[kDiagnosisLines][kDiagnosisLineSize];
    std::memcpy(before, doc_.diagnosis, sizeof before);
    doc_.diagnosisLine = 9;
    doc_.diagnosisColumn = 90;  // stands for a line that does not exist
    EXPECT_EQ(DiagnosisTextEdit(kDiagInsert, 'z'), 0);
    doc_.diagnosisColumn = 10;
    EXPECT_EQ(DiagnosisTextEdit(kDiagInsert, 'z'), 0);
    EXPECT_EQ(std::memcmp(before, doc_.diagnosis, sizeof before), 0);
}

TEST_F(DiagnosisEntryTest, ArrowKeysStayWithinTheText) {
    const struct {
        int key, line, column, wantLine, wantColumn;
    } cases[] = {
        {37, 0, 0, 0, 0}, {37, 3, 5, 3, 4}, {38, 0, 5, 0, 5},  {38, 3, 5, 2, 5},
        {39, 0, 90, 0, 90}, {39, 0, 89, 0, 90}, {40, 9, 1, 9, 1}, {40, 8, 1, 9, 1},
    };
    for (const auto& c : cases) {
        doc_.diagnosisLine = c.line;
        doc_.diagnosisColumn = c.column;
        DiagnosisKeyDown(c.key);
        EXPECT_EQ(doc_.diagnosisLine, c.wantLine) << "key " << c.key;
        EXPECT_EQ(doc_.diagnosisColumn, c.wantColumn) << "key " << c.key;
    }
}

TEST_F(DiagnosisEntryTest, TheShortLineTakesTwentyCharactersUntilOneIsDeleted) {
    doc_.diagnosisField = 2;
    doc_.diagnosisColumn = 0;
    Type("abcdefghijklmnopqrstuvw");
    EXPECT_EQ(Short(), "abcdefghijklmnopqrst");
    EXPECT_EQ(doc_.diagnosisColumn, 20);
    Type("\r");
    EXPECT_EQ(Short(), "abcdefghijklmnopqrst");
    DiagnosisChar(8);
    EXPECT_EQ(Short(), "abcdefghijklmnopqrs");
    doc_.diagnosisColumn = 0;
    Type("X");
    EXPECT_EQ(Short(), "Xabcdefghijklmnopqrs");
    doc_.diagnosisColumn = 1;
    DiagnosisKeyDown(46);
    EXPECT_EQ(Short(), "Xbcdefghijklmnopqrs");
    DiagnosisKeyDown(38);  // up and down belong to the text only
    EXPECT_EQ(doc_.diagnosisColumn, 1);
    doc_.diagnosisColumn = 20;
    DiagnosisKeyDown(39);
    EXPECT_EQ(doc_.diagnosisColumn, 20);
    Type("Z");  // not full, but there is no place behind the twentieth
    EXPECT_EQ(Short(), "Xbcdefghijklmnopqrs");
}

TEST_F(DiagnosisEntryTest, KeysOnAnotherScreenOrWithoutARecordDoNothing) {
    doc_.screenMode = 9;
    Type("abc");
    DiagnosisKeyDown(39);
    EXPECT_EQ(Line(0), "");
    EXPECT_EQ(doc_.diagnosisColumn, 0);
    EXPECT_EQ(PaneCalls["RepaintDiagnosisField"], 0);
    RecordDoc = nullptr;
    DiagnosisChar('a');
    DiagnosisKeyDown(39);
    EXPECT_EQ(doc_.diagnosisColumn, 0);
}

}  // namespace
