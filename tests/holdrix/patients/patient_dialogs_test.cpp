// The admission list, the code-list choosers and the station's drug and diagnosis lists,
// driven by the automation as an operator drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/admission_list_dialog.h"
#include "holdrix/patients/code_chooser_dialogs.h"
#include "holdrix/patients/code_list_text.h"
#include "holdrix/patients/select_list_dialog.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/resources.h"
#include "platform/ui/system_message_box.h"
#include "patient_ui_fixture.h"
#include "scratch_dir.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

using patienttest::Entry;
using patienttest::ListLines;

// The list boxes' lines after the dialog opened and after each command.
std::vector<std::vector<std::string>> g_code, g_chosen;

// Adds a record of both list boxes to the patient fixture. The base class's Run sends messages
// through Observed, which calls g_after once the dialog procedure has handled WM_INITDIALOG or a
// WM_COMMAND. Entry 0 is therefore the dialog as it opened and back() the state after the last
// command.
class PatientDialogsTest : public patienttest::PatientUiTest {
protected:
    // The base SetUp resets g_after to null, so the callback has to be installed after that call.
    void SetUp() override {
        PatientUiTest::SetUp();
        g_code.clear();
        g_chosen.clear();
        patienttest::g_after = [](HWND dialog, UINT, WPARAM) {
            g_code.push_back(ListLines(dialog, IDC_CODE_LINES));
            g_chosen.push_back(ListLines(dialog, IDC_CHOSEN_LINES));
        };
    }
    // Hides the base Run to empty both records first, so that index 0 belongs to this run even
    // when a test opens several dialogs. Scripts started with SetAutomationScript directly don't
    // pass through Observed and leave g_code and g_chosen as they were.
    INT_PTR Run(int dialogId, DLGPROC procedure, const std::string& script) {
        g_code.clear();
        g_chosen.clear();
        return PatientUiTest::Run(dialogId, procedure, script);
    }
};

// The record line expected when a heading of a code list is picked, shared by the chooser and
// select-list tests.
const std::string kComment = "message-box 277 Warning | This is a comment line! Please select other line!";

}  // namespace

TEST_F(PatientDialogsTest, AdmissionListLinesAndTheSelectWarning) {
    Store("Szabo Ilona Margit Katalin", "1938", "Kossuth Lajos utca 112., Hodmezovasarhely, 6800", 1);
    // The literal is split after \xD6 because a hex escape takes in every hex digit that follows,
    // and the d of the name would be read as one.
    Store("T\xF3th \xD6" "d\xF6n", "1972", "", 2);  // Windows-1250 as stored
    ASSERT_EQ(ReadAdmissionIndex(&AdmissionListEntries), 1);
    EXPECT_EQ(Run(IDD_ADMISSION_LIST, AdmissionListDlgProc,
                  "dialog 751\nclick 1\ndialog 277\nclick 1\nselect 1387 1\nclick 1\n"),
              1);
    EXPECT_EQ(AdmissionListChoice, 1);
    ASSERT_FALSE(g_chosen.empty());
    // Name 20, two blanks, birth 15, two blanks, address 40; the newest admission first.
    EXPECT_EQ(g_chosen[0], (std::vector<std::string>{
                               "Tóth Ödön" + std::string(11, ' ') + "  19720109       " + "  " + std::string(40, ' '),
                               "Szabo Ilona Margit K  19380109         Kossuth Lajos utca 112., Hodmezovasarhel"}));
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 751", "dialog 277",
                                                  "message-box 277 Warning | Please select the patient!", "end 277 1",
                                                  "end 751 1"}));
    // The entries are a global that outlives this test, so they are emptied here.
    AdmissionListEntries.clear();
}

// Follows one selection from the list to selected_pat.dat, then the two ways it can yield -1:
// Cancel, and a listed admission whose file can't be opened.
TEST_F(PatientDialogsTest, SelectAdmissionAndTheSelectedPatientFile) {
    Store("Alpha", "1950", "a", 1);
    const std::string beta = Store("Beta", "1960", "b", 2);
    ASSERT_TRUE(SetAutomationScript("dialog 751\nselect 1387 0\nclick 1\n", nullptr));
    EXPECT_EQ(SaveSelectedAdmission(owner_), 1);
    const std::string stored = ReadWholeFile(dir.path() / "PARAMS" / "selected_pat.dat");
    ASSERT_EQ(stored.size(), kIhTabSize);
    // The admission file is named after the test clock: 2 December 2026, 10:00 gives 2612021000.
    // Its head is cut off before comparing, because the selected-patient file holds the table
    // alone.
    EXPECT_EQ(stored, ReadWholeFile(dir.path() / "adm" / "2612021000.S00").substr(kAdmissionHeadSize));
    // Cancel picks nothing and leaves the file.
    ASSERT_TRUE(SetAutomationScript("dialog 751\nclick 2\n", nullptr));
    EXPECT_EQ(SaveSelectedAdmission(owner_), -1);
    EXPECT_EQ(ReadWholeFile(dir.path() / "PARAMS" / "selected_pat.dat"), stored);
    // A chosen line whose file went away: its message and -1.
    fs::remove(dir.path() / "adm" / "2612021000.S00");
    ASSERT_TRUE(SetAutomationScript("dialog 752\nselect 1387 0\nclick 1\ndialog 277\nclick 1\n", nullptr));
    std::string path;
    ADMISS_FILE_HEAD head;
    auto table = std::make_unique<IH_TAB>();
    EXPECT_EQ(SelectAdmission(owner_, &path, &head, table.get(), IDD_ADMISSION_LIST_READ), -1);
    // Record hands out what has gathered since it was last called. This is the first call in the
    // test, so lines of all three scripts are in it, and the message is searched for instead of
    // comparing the whole record.
    const std::vector<std::string> record = Record();
    EXPECT_NE(std::find(record.begin(), record.end(), "message-box 277 Warning | Can't open the ADMISSION file!"),
              record.end());
    EXPECT_EQ(record.front(), "dialog 751");  // from the first road
    (void)beta;
}

TEST_F(PatientDialogsTest, SingleChooserRefusesCommentLines) {
    // Kind 2 makes a comment line, and a listed value of 0 keeps an entry out of the box. The four
    // entries thus give three lines, and from X on the line number and the list index differ.
    UseLists(kListPacemaker, {Entry("", "--- paced ---", 2), Entry("VVI", "Ventricular", 0, 2), Entry("X", "hidden", 0, 0, 0),
                              Entry("DDD", "Dual", 0, 3)});
    ChooserList = kListPacemaker;
    ChooserResult = CODE_ITEM{};
    // The first OK has no selection and leaves no trace in the record: no message, and the dialog
    // stays open. Only the second, on the comment line, brings the warning.
    EXPECT_EQ(Run(IDD_CODE_LIST, CodeListDlgProc, "dialog 747\nclick 1\nselect 1388 0\nclick 1\ndialog 277\nclick 1\n"
                                                  "click 2\n"),
              0);
    EXPECT_EQ(ChooserResult.set, 0);  // nothing chosen
    // The code column is 13 characters wide. Behind it, indent 2 adds four blanks and indent 3
    // adds eight, while the comment line has none.
    EXPECT_EQ(g_code[0], (std::vector<std::string>{std::string(13, ' ') + "--- paced ---",
                                                   "VVI" + std::string(10 + 4, ' ') + "Ventricular",
                                                   "DDD" + std::string(10 + 8, ' ') + "Dual"}));
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 747", "dialog 277", kComment, "end 277 1", "end 747 0"}));
    // Line 2 maps past the unlisted entry to DDD.
    EXPECT_EQ(Run(IDD_CODE_LIST, CodeListDlgProc, "dialog 747\nselect 1388 2\nclick 1\n"), 7);
    EXPECT_EQ(ChooserResult.set, 1);
    EXPECT_STREQ(ChooserResult.text, "DDD");
}

// Runs the multiple chooser on the disease items of a table. The dialog edits the items through
// ChooserTarget while it is open, so both the order of the items and the restoring on Cancel are
// checked in the table itself.
TEST_F(PatientDialogsTest, MultiChooserAddDeleteClearAndCancel) {
    std::vector<CODE_LIST_ENTRY> icdc = {Entry("", "--- group ---", 2)};
    for (int i = 0; i < 20; ++i) icdc.push_back(Entry("I" + std::to_string(20 + i), "disease " + std::to_string(i), 0, 2));
    UseLists(kListCardiacDisease, icdc);
    auto table = std::make_unique<IH_TAB>();
    ClearAdmissionTable(table.get());
    ChooserList = kListCardiacDisease;
    ChooserTarget = table->cardiacDisease;
    ChooserMaxItems = 16;
    // The comment line is refused; 16 codes go in, the 17th brings the maximal-line message.
    std::string script = "dialog 746\nselect 1388 0\nclick 1395\ndialog 277\nclick 1\n";
    for (int i = 1; i <= 17; ++i) script += "select 1388 " + std::to_string(i) + "\nclick 1395\n";
    script += "dialog 277\nclick 1\nclick 1\n";
    EXPECT_EQ(Run(IDD_MULTI_CODE_LIST, MultiCodeListDlgProc, script), 1);
    const std::vector<std::string> record = Record();
    EXPECT_EQ(record, (std::vector<std::string>{"dialog 746", "dialog 277", kComment, "end 277 1", "dialog 277",
                                                "message-box 277 Warning | The maximal selected line:16", "end 277 1",
                                                "end 746 1"}));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(table->cardiacDisease[i].set, 1);
        EXPECT_EQ(std::string(table->cardiacDisease[i].text), "I" + std::to_string(20 + i));
    }
    EXPECT_EQ(g_chosen.back().size(), 16u);
    EXPECT_EQ(g_chosen.back()[0], "I20    disease 0");

    // Deleting the first of three moves the others up and clears the third.
    ClearAdmissionTable(table.get());
    // Four bytes are copied over an item: the set byte 1 and three characters. The end of the text
    // comes from the clearing just before, and the copy relies on the text standing directly
    // behind the set byte.
    std::memcpy(&table->cardiacDisease[0], "\x01I21", 4);
    std::memcpy(&table->cardiacDisease[1], "\x01I22", 4);
    std::memcpy(&table->cardiacDisease[2], "\x01I23", 4);
    EXPECT_EQ(Run(IDD_MULTI_CODE_LIST, MultiCodeListDlgProc, "dialog 746\nselect 1387 0\nclick 1396\nclick 1\n"), 1);
    EXPECT_STREQ(table->cardiacDisease[0].text, "I22");
    EXPECT_STREQ(table->cardiacDisease[1].text, "I23");
    EXPECT_EQ(table->cardiacDisease[2].set, 0);
    EXPECT_EQ(table->cardiacDisease[2].text[0], 0);
    EXPECT_EQ(g_chosen.back(), (std::vector<std::string>{"I22    disease 2", "I23    disease 3"}));

    // Cancel puts back what Add, Delete and Clear (all) changed; a code the list lacks is kept
    // but not shown.
    std::memcpy(&table->cardiacDisease[2], "\x01Q99", 4);
    auto before = std::make_unique<IH_TAB>(*table);
    EXPECT_EQ(Run(IDD_MULTI_CODE_LIST, MultiCodeListDlgProc,
                  "dialog 746\nselect 1388 5\nclick 1395\nselect 1387 0\nclick 1396\nclick 1397\nclick 2\n"),
              0);
    EXPECT_EQ(g_chosen[0], (std::vector<std::string>{"I22    disease 2", "I23    disease 3"}));
    // The last entry belongs to Cancel, so the one before it shows the list after Clear (all).
    EXPECT_TRUE(g_chosen[g_chosen.size() - 2].empty());  // after Clear (all)
    // Compares all 16 items byte by byte, including the hidden Q99 and whatever stands behind the
    // end of a text.
    EXPECT_EQ(std::memcmp(table->cardiacDisease, before->cardiacDisease, sizeof table->cardiacDisease), 0);

    // The read-only view lists the same lines and has only OK.
    EXPECT_EQ(Run(IDD_VIEW_LIST, MultiCodeListDlgProc, "dialog 754\nclick 1\n"), 1);
    EXPECT_EQ(g_chosen[0], (std::vector<std::string>{"I22    disease 2", "I23    disease 3"}));
    // The table is freed at the end of the test, and the global must not keep pointing into it.
    ChooserTarget = nullptr;
}

TEST_F(PatientDialogsTest, SelectListButtonsInBothModes) {
    // Every entry starts with listed 0, so the system list is empty until the first mode fills it.
    std::vector<CODE_LIST_ENTRY> atc = {Entry("", "--- cardio ---", 2, 0, 0), Entry("C01AA05", "digoxin", 0, 2, 0),
                                        Entry("C07AB02", "metoprolol", 0, 3, 0), Entry("N02BE01", "paracetamol", 0, 2, 0)};
    UseLists(kListAtc, atc);
    // Drops the lists UseLists loaded, so that the editing starts without any in memory.
    FreeCodeLists();
    // First mode: Add (a comment line refused), Add all, Delete, Delete all, then Add and OK.
    SelectListMode = kTotalToSystem;
    ASSERT_TRUE(SetAutomationScript("dialog 755\nselect 1388 0\nclick 1395\ndialog 277\nclick 1\n"
                                    "click 1398\nselect 1387 1\nclick 1396\nclick 1399\nselect 1388 2\nclick 1395\n"
                                    "select 1388 3\nclick 1395\nclick 1\n",
                                    nullptr));
    ASSERT_EQ(EditDrugOrDiagnosisList(owner_, kListAtc), 1);
    EXPECT_TRUE(AutomationFinished());
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 755", "dialog 277", kComment, "end 277 1", "end 755 1"}));
    // No selection file before: it is written at OK, with the system list in list order.
    EXPECT_EQ(ReadWholeFile(dir.path() / "ih_codes" / "atc_pa1.cod"),
              std::string("C07AB02\0\0\0\0\0\0\0", 14) + std::string("N02BE01\0\0\0\0\0\0\0", 14));

    // Second mode: the source is the system list; Add, Add all, Delete, Delete all; Cancel
    // keeps the file.
    SelectListMode = kSystemToFirstPage;
    const std::string codes = ReadWholeFile(dir.path() / "ih_codes" / "codes.v01");
    ASSERT_TRUE(SetAutomationScript("dialog 755\nselect 1388 1\nclick 1395\nclick 1398\nselect 1387 0\nclick 1396\n"
                                    "click 1399\nclick 2\n",
                                    nullptr));
    // The return value is 1 after Cancel as well, so it doesn't tell whether anything was saved;
    // the file comparison does.
    ASSERT_EQ(EditDrugOrDiagnosisList(owner_, kListAtc), 1);
    EXPECT_EQ(ReadWholeFile(dir.path() / "ih_codes" / "codes.v01"), codes);
    // Add one and OK: the first-page byte lands in both files.
    ASSERT_TRUE(SetAutomationScript("dialog 755\nselect 1388 1\nclick 1395\nclick 1\n", nullptr));
    ASSERT_EQ(EditDrugOrDiagnosisList(owner_, kListAtc), 1);
    EXPECT_EQ(ReadWholeFile(dir.path() / "ih_codes" / "atc_pa1.cod"),
              std::string("C07AB02\0\0\0\0\0\0\0", 14) + std::string("N02BE01\0\0\0\0\0\0\1", 14));
    // Loading again reads codes.v01, which checks the second file. In the whole list the heading
    // has index 0, so N02BE01 is 3 and C07AB02 is 2.
    ASSERT_EQ(LoadCodeLists(), 1);
    EXPECT_EQ(GetCodeList(kListAtc)[3].firstPage, 1);
    EXPECT_EQ(GetCodeList(kListAtc)[2].firstPage, 0);
}

TEST_F(PatientDialogsTest, FirstPageFullMessagesAndASelectionCodeNotInTheList) {
    std::vector<CODE_LIST_ENTRY> icdc;
    // Codes I100 to I208, with the first-page flag 0 in the list; the selection file below is what
    // puts 108 of them on the first page.
    for (int i = 0; i < 109; ++i) icdc.push_back(Entry("I" + std::to_string(100 + i), "disease", 0, 2));
    UseLists(kListCardiacDisease, icdc);
    FreeCodeLists();
    // A selection file naming codes the list lacks: they are ignored.
    std::string records;
    for (int i = 0; i < 108; ++i) {
        std::string r(14, '\0');
        std::memcpy(r.data(), ("I" + std::to_string(100 + i)).c_str(), 4);
        r[13] = 1;
        records += r;
    }
    records += std::string("Z99\0\0\0\0\0\0\0\0\0\0\1", 14) + std::string("I208\0\0\0\0\0\0\0\0\0\0", 14);
    WriteWholeFile(dir.path() / "ih_codes" / "icdc_pa1.cod", records);
    SelectListMode = kSystemToFirstPage;
    // 108 lines do not fill the field; the 109th brings the message.
    ASSERT_TRUE(SetAutomationScript("dialog 755\nselect 1388 108\nclick 1395\ndialog 277\nclick 1\nclick 1\n",
                                    nullptr));
    ASSERT_EQ(EditDrugOrDiagnosisList(owner_, kListCardiacDisease), 1);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 755", "dialog 277",
                                                  "message-box 277 Warning | The field of Cardiac Disease is full!",
                                                  "end 277 1", "end 755 1"}));
    const std::string written = ReadWholeFile(dir.path() / "ih_codes" / "icdc_pa1.cod");
    // Of the 110 records read, 109 are written back: I208 stays and Z99 is dropped.
    EXPECT_EQ(written.size(), 109u * 14);
    EXPECT_EQ(written.find("Z99"), std::string::npos);

    // A 31-character cardiac medicine on a full field brings the medicine message.
    std::vector<CODE_LIST_ENTRY> atc;
    for (int i = 0; i < 107; ++i) atc.push_back(Entry("C" + std::to_string(1000 + i), "x", 0, 2, 1, 1));
    atc.push_back(Entry("C2000", std::string(31, 'm'), 0, 2, 1, 0));
    UseLists(kListAtc, atc);
    FreeCodeLists();
    ASSERT_TRUE(SetAutomationScript("dialog 755\nselect 1388 107\nclick 1395\ndialog 277\nclick 1\nclick 2\n",
                                    nullptr));
    ASSERT_EQ(EditDrugOrDiagnosisList(owner_, kListAtc), 1);
    // The earlier Record call took the lines of the disease dialog, so only this dialog's are
    // left. It ends with 0 for Cancel although the edit call returned 1.
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 755", "dialog 277",
                                                  "message-box 277 Warning | The field of Cardiac Medicine is full!",
                                                  "end 277 1", "end 755 0"}));
}
