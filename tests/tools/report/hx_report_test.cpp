// hx-report as a user runs it on MIT-BIH record 119, converted and analysed: the pages of
// option sets 'C', 'A' with full-disclosure stretches and 'B' with the default page list,
// a refused stretch, and an option file of the operator's. The blank admission form and
// the patient diary as one-page PDFs.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "holdrix/recordings/code_lists.h"
#include "holdrix/reports/print_options.h"
#include "analysed_record.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

class HxReportTest : public testsupport::AnalysedRecordSuite<HxReportTest> {
protected:

    // The recording's start on the clock plus some minutes, "HH:MM".
    std::string Clock(int minutes) const {
        const std::string header = testsupport::ReadWholeFile(folder_->path() / "119.X00").substr(0, 14);
        const int at = static_cast<unsigned char>(header[13]) * 60 + static_cast<unsigned char>(header[12]) + minutes;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", at / 60 % 24, at % 60);
        return text;
    }

};

TEST_F(HxReportTest, SetCListsFourPages) {
    std::string out, errors;
    EXPECT_EQ(Run(kBin + "hx-report --set C --list " + Record(), &out, &errors), 0) << errors;
    EXPECT_EQ(out, "1 Summary\n2 Trends\n3 Extremes\n4 Turbulence\npages=4\n");
}

TEST_F(HxReportTest, StretchesAddFullDisclosurePages) {
    std::string out, errors;
    // 11 minutes in 5-minute pages, then 20 minutes in 30-minute pages (no preset).
    const std::string fd = " --fd " + Clock(0) + "-" + Clock(11) + "/2 --fd " + Clock(5) + "-" + Clock(25);
    EXPECT_EQ(Run(kBin + "hx-report --set A" + fd + " --list " + Record(), &out, &errors), 0) << errors;
    EXPECT_NE(out.find("4 Turbulence\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Full Disclosure\npages="), std::string::npos) << out;
    const std::size_t pages = out.find("pages=");
    ASSERT_NE(pages, std::string::npos);
    const int total = std::atoi(out.c_str() + pages + 6);
    int fdPages = 0;
    for (std::size_t at = out.find("Full Disclosure"); at != std::string::npos; at = out.find("Full Disclosure", at + 1))
        ++fdPages;
    EXPECT_EQ(fdPages, 3 + 1);
    EXPECT_GE(total, 4 + 4);

    // A stretch past the recording's end (about 30 minutes) is refused.
    EXPECT_EQ(Run(kBin + "hx-report --fd " + Clock(0) + "-" + Clock(200) + " --list " + Record(), &out, &errors), 1);
    EXPECT_NE(errors.find("out of range"), std::string::npos) << errors;
    EXPECT_EQ(out, "");
}

TEST_F(HxReportTest, SetBCountsTheDefaultListAndAnOptionFileIsTaken) {
    std::string out, errors;
    EXPECT_EQ(Run(kBin + "hx-report --set B --list " + Record(), &out, &errors), 0) << errors;
    // The default list: one hour-page over the 30-minute recording; ST per channel.
    EXPECT_NE(out.find("4 ST 1\n5 ST 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Full Disclosure\npages="), std::string::npos) << out;
    EXPECT_EQ(out.find("Full Disclosure\n", out.find("Full Disclosure") + 1), std::string::npos) << out;

    // An option file whose default set 'H' holds the summary only.
    PRINT_OPTION_TYPE options = DefaultPrintOptions("Ward");
    options.defaultSet = 7;
    std::memset(options.sets[7].bytes, 0, kPrintOptionSetSize);
    options.sets[7].bytes[kOptSummary] = 1;
    const fs::path file = folder_->path() / "summary_only.dat";
    testsupport::WriteWholeFile(file, std::string(reinterpret_cast<const char*>(&options), sizeof options));
    EXPECT_EQ(Run(kBin + "hx-report --options " + file.string() + " --list " + Record(), &out, &errors), 0) << errors;
    EXPECT_EQ(out, "1 Summary\n2 Turbulence\npages=2\n");

    EXPECT_EQ(Run(kBin + "hx-report --set Z --list " + Record(), &out, &errors), 2);
    EXPECT_NE(errors.find("usage"), std::string::npos);
}

TEST_F(HxReportTest, SetCPrintsOneFourPagePdf) {
    std::string out, errors;
    const fs::path pdf = folder_->path() / "report C.pdf";
    EXPECT_EQ(Run(kBin + "hx-report --set C " + Record() + " '" + pdf.string() + "'", &out, &errors), 0) << errors;
    EXPECT_EQ(out, "1 Summary\n2 Trends\n3 Extremes\n4 Turbulence\npages=4\n" + pdf.string() + "\n");
    std::string info;
    ASSERT_EQ(Run("pdfinfo '" + pdf.string() + "'", &info), 0) << info;
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    std::string last;
    ASSERT_EQ(Run("pdftotext -f 4 -l 4 '" + pdf.string() + "' -", &last), 0);
    EXPECT_NE(last.find("Page 4 of 4"), std::string::npos) << last;
    EXPECT_NE(last.find("turbulence"), std::string::npos) << last;

    // Without a target the job's own name lands in the current folder; --list prints nothing.
    const fs::path here = folder_->path() / "here";
    fs::create_directories(here);
    EXPECT_EQ(Run("cd '" + here.string() + "' && " + kBin + "hx-report --set C " + Record(), &out, &errors), 0) << errors;
    EXPECT_TRUE(fs::exists(here / "119.X00.pdf")) << out;
    EXPECT_EQ(Run("cd '" + here.string() + "' && " + kBin + "hx-report --set A --list " + Record(), &out, &errors), 0);
    EXPECT_EQ(testsupport::FilesEndingIn(here, ".pdf"), "119.X00.pdf");
    EXPECT_EQ(Run(kBin + "hx-report --list " + Record() + " x.pdf", &out, &errors), 2);
}

TEST_F(HxReportTest, PreviewWindowIsSavedOnItsPage) {
    std::string out, errors;
    const fs::path png = folder_->path() / "preview.png";
    EXPECT_EQ(Run(kBin + "hx-report --set C --preview 2 '" + png.string() + "' --list " + Record(), &out, &errors), 0)
        << errors;
    EXPECT_EQ(out, "1 Summary\n2 Trends\n3 Extremes\n4 Turbulence\npages=4\n");
    const std::string image = testsupport::ReadWholeFile(png);
    ASSERT_GT(image.size(), 24u);
    EXPECT_EQ(image.substr(1, 3), "PNG");
    // The IHDR's width and height: the 640 x 520 window.
    auto u32 = [&](std::size_t at) {
        return static_cast<unsigned char>(image[at]) << 24 | static_cast<unsigned char>(image[at + 1]) << 16 |
               static_cast<unsigned char>(image[at + 2]) << 8 | static_cast<unsigned char>(image[at + 3]);
    };
    EXPECT_EQ(u32(16), 640);
    EXPECT_EQ(u32(20), 520);
    const fs::path zoomed = folder_->path() / "zoomed.png";
    EXPECT_EQ(Run(kBin + "hx-report --set C --preview 1,100 '" + zoomed.string() + "' --list " + Record(), &out, &errors),
              0)
        << errors;
    EXPECT_TRUE(fs::exists(zoomed));
    EXPECT_NE(testsupport::ReadWholeFile(zoomed), image);
    EXPECT_EQ(Run(kBin + "hx-report --set C --preview 5 x.png --list " + Record(), &out, &errors), 1);
    EXPECT_NE(errors.find("no page 5"), std::string::npos) << errors;
    EXPECT_EQ(Run(kBin + "hx-report --preview 0 x.png --list " + Record(), &out, &errors), 2);
}

// The record's summary values and hour rows against the beat list of its result file.
struct BEAT_COUNTS {
    long ves = 0;         // V beats (no artefact) after the ninth N, B or P beat (no artefact)
    long hourTotal = 0;   // beats without the artefact bit, less one per unbroken run of them
};

BEAT_COUNTS CountBeats(const std::string& ydump) {
    BEAT_COUNTS c;
    long normals = 0;
    bool previousGood = false;
    std::size_t at = 0;
    while (at < ydump.size()) {
        const std::size_t end = ydump.find('\n', at);
        const std::string line = ydump.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? ydump.size() : end + 1;
        if (line.empty() || line[0] == '#') continue;
        char label[16] = {};
        long n = 0, position = 0, rr = 0;
        if (std::sscanf(line.c_str(), "%ld %ld %ld %15s", &n, &position, &rr, label) != 4) continue;
        const unsigned word = static_cast<unsigned>(std::strtoul(label, nullptr, 16));
        const bool good = (word & 0x1000) == 0;
        if (good && previousGood) ++c.hourTotal;
        previousGood = good;
        if (!good) continue;
        if (word & (0x0002 | 0x0010 | 0x0040)) ++normals;
        if ((word & 0x0008) && normals >= 9) ++c.ves;
    }
    return c;
}

// The ink inside a page's body frame (14-194 x 29-257 mm) with the page rendered in grey at
// 30 dpi: the mean darkness of its pixels (0 white, 1 black); -1 when it does not render.
double BodyInk(const std::string& pdf, int page, const std::string& stem) {
    const std::string command = "pdftoppm -gray -r 30 -singlefile -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf + "' '" + stem + "'";
    if (std::system(command.c_str()) != 0) return -1;
    const std::string image = testsupport::ReadWholeFile(stem + ".pgm");
    int width = 0, height = 0, depth = 0, header = 0;
    if (std::sscanf(image.c_str(), "P5 %d %d %d%n", &width, &height, &depth, &header) != 3 || depth != 255) return -1;
    const std::size_t pixels = static_cast<std::size_t>(header) + 1;
    if (image.size() < pixels + static_cast<std::size_t>(width) * height) return -1;
    auto px = [](double mm) { return static_cast<int>(mm * 30 / 25.4); };
    double ink = 0;
    long all = 0;
    for (int y = px(29); y <= px(257) && y < height; ++y)
        for (int x = px(14); x <= px(194) && x < width; ++x) {
            ++all;
            ink += (255 - static_cast<unsigned char>(image[pixels + static_cast<std::size_t>(y) * width + x])) / 255.0;
        }
    return all ? ink / all : -1;
}

TEST_F(HxReportTest, SetBPrintsEveryBodyAndItsSummaryAgreesWithTheBeats) {
    testsupport::ScratchDir work;
    for (const char* name : {"119.X00", "119.Y00", "119.Q00"}) fs::copy_file(folder_->path() / name, work.path() / name);
    // The patient's name in the identity block, in the recording's code page (byte 24 no
    // longer marks the name, ID and address blank).
    std::string recording = testsupport::ReadWholeFile(work.path() / "119.X00");
    const std::string name = "Pr\xF3" "ba \xD6" "d\xF6" "n";
    recording[24] = 0;
    recording.replace(25, 21, name + std::string(21 - name.size(), '\0'));
    testsupport::WriteWholeFile(work.path() / "119.X00", recording);
    const std::string record = (work.path() / "119.X00").string();
    const std::string pdf = (work.path() / "119-B.pdf").string();

    std::string out, errors;
    ASSERT_EQ(Run(kBin + "hx-report --set B " + record + " " + pdf, &out, &errors), 0) << errors;
    for (const char* section : {"1 Summary\n", "2 Trends\n", "3 Extremes\n", "4 ST 1\n", "5 ST 2\n", "6 HRV-T\n",
                                "7 HRV-F\n", "8 Pacemaker\n", "9 Turbulence\n"})
        EXPECT_NE(out.find(section), std::string::npos) << section << out;
    const std::size_t pagesAt = out.find("pages=");
    ASSERT_NE(pagesAt, std::string::npos);
    const int pages = std::atoi(out.c_str() + pagesAt + 6);

    // Every page for a person to look at.
    const fs::path shown = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(shown);
    EXPECT_EQ(Run("pdftoppm -png -r 80 " + pdf + " " + (shown / "hx-report-119-setB").string(), nullptr), 0);

    // The name reads back from the header of a later page and from the identity box.
    std::string text;
    ASSERT_EQ(Run("pdftotext -f 2 -l 2 " + pdf + " -", &text), 0);
    EXPECT_NE(text.find("patient: Próba Ödön"), std::string::npos) << text;
    ASSERT_EQ(Run("pdftotext -r 254 -x 540 -y 270 -W 600 -H 60 -f 1 -l 1 " + pdf + " -", &text), 0);
    EXPECT_NE(text.find("Próba Ödön"), std::string::npos) << text;

    // The summary read where the page puts it (254 dpi: 10 pixels a millimetre).
    std::string ydump;
    ASSERT_EQ(Run(kBin + "hx-ydump " + (work.path() / "119.Y00").string(), &ydump), 0);
    const BEAT_COUNTS counts = CountBeats(ydump);
    ASSERT_EQ(Run("pdftotext -r 254 -x 640 -y 2040 -W 200 -H 60 -f 1 -l 1 " + pdf + " -", &text), 0);
    EXPECT_EQ(std::atol(text.c_str()), counts.ves) << text;
    ASSERT_EQ(Run("pdftotext -layout -r 254 -x 360 -y 1210 -W 106 -H 700 -f 1 -l 1 " + pdf + " -", &text), 0);
    long sum = 0;
    int rows = 0;
    for (const char* p = text.c_str(); *p;) {
        char* next = nullptr;
        const long v = std::strtol(p, &next, 10);
        if (next == p) {
            ++p;
            continue;
        }
        sum += v;
        ++rows;
        p = next;
    }
    EXPECT_GE(rows, 1) << text;
    EXPECT_EQ(sum, counts.hourTotal) << text;
    EXPECT_GT(pages, 9);

    // The extremes page prints its strips as the Print command does: with the beats' letters
    // and the RR intervals in milliseconds under them ("N 832").
    ASSERT_EQ(Run("pdftotext -f 3 -l 3 " + pdf + " -", &text), 0);
    bool captioned = false;
    for (std::size_t at = text.find("N "); at != std::string::npos && !captioned; at = text.find("N ", at + 1))
        captioned = at + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 2]));
    EXPECT_TRUE(captioned) << text;

    // Every full-disclosure page shows its rows of signal: at 30 dpi the ink inside its frame
    // (14-194 x 29-257 mm) covers at least 4 % (the frame and scale line alone 1.3 %, the
    // extremes page 13 %).
    int disclosurePages = 0;
    for (int page = 1; page <= pages; ++page) {
        const std::string line = std::to_string(page) + " Full Disclosure\n";
        if (out.find(line) == std::string::npos) continue;
        ++disclosurePages;
        const double ink = BodyInk(pdf, page, (work.path() / "fd").string());
        EXPECT_GE(ink, 0.04) << "page " << page;
    }
    EXPECT_EQ(disclosurePages, 1) << out;

    // The ST page of lead 1 measured its lead: the J-ST distance and the table are numbers.
    ASSERT_EQ(Run("pdftotext -f 4 -l 4 " + pdf + " -", &text), 0);
    const std::size_t js = text.find("J <-> ST : ");
    ASSERT_NE(js, std::string::npos) << text;
    EXPECT_GE(std::atoi(text.c_str() + js + 11), 80) << text.substr(js, 30);
    EXPECT_NE(text.find("ST Analisys: Ch1"), std::string::npos);
}

// The forms need no recording.
class HxReportFormTest : public ::testing::Test {
protected:
    int Run(const std::string& command, std::string* out, std::string* errors = nullptr) {
        const fs::path o = dir_.path() / "out.txt", e = dir_.path() / "err.txt";
        const int status = std::system((command + " >" + o.string() + " 2>" + e.string()).c_str());
        if (out) *out = testsupport::ReadWholeFile(o);
        if (errors) *errors = testsupport::ReadWholeFile(e);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The PDF's one page: its text, and its picture in test-output for a person to look at.
    std::string OnePage(const fs::path& pdf, const std::string& png) {
        std::string info, text;
        EXPECT_EQ(Run("pdfinfo '" + pdf.string() + "'", &info), 0) << info;
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
        EXPECT_EQ(Run("pdftotext '" + pdf.string() + "' -", &text), 0);
        const fs::path out = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
        fs::create_directories(out);
        EXPECT_EQ(Run("pdftoppm -png -r 100 -singlefile '" + pdf.string() + "' '" + (out / png).string() + "'", nullptr),
                  0);
        return text;
    }
    testsupport::ScratchDir dir_;
};

CODE_LIST_ENTRY FormEntry(const char* code, const char* description, int firstPage) {
    CODE_LIST_ENTRY e{};
    std::snprintf(e.code, sizeof e.code, "%s", code);
    std::snprintf(e.description, sizeof e.description, "%s", description);
    e.listed = 1;
    e.firstPage = static_cast<std::uint8_t>(firstPage);
    return e;
}

TEST_F(HxReportFormTest, AdmissionFormShowsTheFirstPageCodes) {
    CODE_LISTS lists{};
    lists.list[kListAtc] = {FormEntry("C01AA05", "digoxin", 1), FormEntry("C03CA01", "furosemide", 1),
                            FormEntry("B01AC06", "acetylsalicylic acid", 1), FormEntry("N05BA01", "diazepam", 0)};
    lists.list[kListCardiacDisease] = {FormEntry("I25.1", "Atherosclerotic heart disease", 1),
                                       FormEntry("I48", "Atrial fibrillation", 1), FormEntry("I99", "other", 0)};
    lists.list[kListOtherDisease] = {FormEntry("E11", "Type 2 diabetes mellitus", 1)};
    const fs::path base = dir_.path() / "station";
    fs::create_directories(base / "ih_codes");
    testsupport::WriteWholeFile(base / "ih_codes" / "codes.v01", EncodeCodeLists(lists));
    const fs::path pdf = dir_.path() / "admission form.pdf";
    std::string out, errors;
    ASSERT_EQ(Run(kBin + "hx-report --form admission --base " + base.string() + " '" + pdf.string() + "'", &out, &errors),
              0)
        << errors;
    EXPECT_EQ(out, pdf.string() + "\n");
    const std::string text = OnePage(pdf, "form_admission");
    for (const char* code : {"C01AA05", "C03CA01", "B01AC06", "I25.1", "I48", "E11", "PATIENT ADMISSION",
                             "Cardiac medicine:", "Other disease:", "Electr. pos.:"})
        EXPECT_NE(text.find(code), std::string::npos) << code << "\n" << text;
    for (const char* code : {"N05BA01", "I99"}) EXPECT_EQ(text.find(code), std::string::npos) << code;

    // The shipped lists of the runtime tree, and a base without lists (empty boxes, said on stderr,
    // exit 1).
    ASSERT_EQ(Run(kBin + "hx-report --form admission '" + (dir_.path() / "shipped.pdf").string() + "'", &out, &errors), 0)
        << errors;
    // Every first-page code of the shipped lists is on it (a medicine group's heading shows
    // its description only).
    const std::string shipped = OnePage(dir_.path() / "shipped.pdf", "form_admission_shipped");
    CODE_LISTS shippedLists{};
    std::string why;
    ASSERT_TRUE(ParseCodeLists(
        testsupport::ReadWholeFile(fs::path(HOLDRIX_SOURCE_DIR) / "runtime" / "ih_codes" / "codes.v01"), &shippedLists, &why))
        << why;
    int firstPage = 0;
    for (int k : {kListAtc, kListCardiacDisease, kListOtherDisease})
        for (const CODE_LIST_ENTRY& e : shippedLists.list[k]) {
            const std::string code(e.code, strnlen(e.code, sizeof e.code));
            if (!e.firstPage || (k == kListAtc && code.size() >= 2 && code.size() <= 6)) continue;
            ++firstPage;
            EXPECT_NE(shipped.find(code), std::string::npos) << code << "\n" << shipped;
        }
    EXPECT_GE(firstPage, 20);
    fs::remove(base / "ih_codes" / "codes.v01");
    // The form is still printed, but the error it said makes the run a failure.
    ASSERT_EQ(Run(kBin + "hx-report --form admission --base " + base.string() + " '" + pdf.string() + "'", &out, &errors),
              1);
    EXPECT_NE(errors.find("ih_codes file (codes.v] not present!"), std::string::npos) << errors;
    EXPECT_EQ(OnePage(pdf, "form_admission_unloaded").find("C01AA05"), std::string::npos);
    // Wrong uses: a form with a recording's options, an unknown form, a base without ih_codes.
    EXPECT_EQ(Run(kBin + "hx-report --form admission --set A x.pdf", &out, &errors), 2);
    EXPECT_EQ(Run(kBin + "hx-report --form consent x.pdf", &out, &errors), 2);
    EXPECT_EQ(Run(kBin + "hx-report --form diary --base " + dir_.path().string() + "/none x.pdf", &out, &errors), 1);
    EXPECT_NE(errors.find("no folder"), std::string::npos) << errors;
}

TEST_F(HxReportFormTest, DiaryShowsItsElevenCaptions) {
    const fs::path pdf = dir_.path() / "diary.pdf";
    std::string out, errors;
    ASSERT_EQ(Run(kBin + "hx-report --form diary '" + pdf.string() + "'", &out, &errors), 0) << errors;
    const std::string text = OnePage(pdf, "form_diary");
    for (const char* caption : {"Medicine (1):", "Medicine (2):", "Medicine (3):", "Cigarette:", "Coffee:", "Alcoholic:",
                                "Chest pain:", "Palpitation:", "Dyspnoea:", "Indisposition:", "Faint:",
                                "PATIENT DIARY", "Signature:"})
        EXPECT_NE(text.find(caption), std::string::npos) << caption << "\n" << text;
}

}  // namespace
