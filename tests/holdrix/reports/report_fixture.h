// Test helper: a runtime tree with its settings, the English language library, the GDI pool,
// the default print options and an open X-form record (no strips) of a named patient.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/frame/gdi_pool.h"
#include "holdrix/frame/lang_strings.h"
#include "holdrix/frame/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/print_page_list.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/profile.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace reporttest {

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        cwd_ = std::make_unique<testsupport::WorkingDir>(release_);
        settings_ = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
        Settings = settings_.get();
        plat::SetSystemProfile("");
        ASSERT_EQ(LoadLanguageLibrary(1), 1);
        CreateGdiPool();
        PrintOptions = DefaultPrintOptions("Cardiology");
        PrintPageList = PrintListCreate();
        doc_.storageForm = 'X';
        doc_.form = kDocFormX;
        doc_.channels = 2;
        std::strcpy(doc_.path, "..\\data\\119.X00");
        // The recorder number 42 and the record number 7; the patient's name with blanks.
        doc_.recordingHeader[6] = 42;
        doc_.recordingHeader[8] = 7;
        std::memcpy(doc_.recordingHeader + 25, "Kovacs Janos   ", 15);
        RecordDoc = &doc_;
    }
    void TearDown() override {
        RecordDoc = nullptr;
        PrintListDestroy(PrintPageList);
        PrintPageList = nullptr;
        ClearPrintListEdited();
        PrintOptions = PRINT_OPTION_TYPE{};
        FreeGdiPool();
        FreeLanguageLibrary();
        Settings = nullptr;
        plat::SetPrintOutputFolder("");
        cwd_.reset();
        plat::TakeShownMessageBoxes();
        plat::SetMessageBoxEcho(true);
    }

    // A stored strip of the event kind.
    static EVENT_ITEM Strip(int kind) {
        EVENT_ITEM item{};
        item.kind = 2;
        item.copied[6] = static_cast<std::uint8_t>(kind);
        return item;
    }

    std::filesystem::path Root() const { return dir_.path(); }
    std::filesystem::path PrintFolder() const { return dir_.path() / "print"; }

    testsupport::ScratchDir dir_;
    std::filesystem::path release_;
    std::unique_ptr<testsupport::WorkingDir> cwd_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
    RECORD_DOC_TYPE doc_;
};

// The recorded calls of what `draw` does on a metafile DC.
template <typename Draw>
std::vector<std::string> Recorded(Draw draw) {
    plat::HDC meta = plat::CreateMetaFile(nullptr);
    draw(meta);
    plat::HMETAFILE mf = plat::CloseMetaFile(meta);
    std::vector<std::string> listing = plat::MetaFileListing(mf);
    plat::DeleteMetaFile(mf);
    return listing;
}

// The line that holds `part`, or "".
inline std::string LineWith(const std::vector<std::string>& listing, const std::string& part) {
    for (const std::string& line : listing)
        if (line.find(part) != std::string::npos) return line;
    return "";
}

}  // namespace reporttest
