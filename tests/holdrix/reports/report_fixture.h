// Test helper: a runtime tree with its settings, the English language library, the GDI pool,
// the default print options and an open X-form record (no strips) of a named patient.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_options.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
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

// Plays a recorded report page onto an image of the paper at 100 dpi.
struct PageImage {
    static constexpr int kDpi = 100;
    PageImage() {
        bitmap = plat::CreateBitmapOfSize(Px(210), Px(295), plat::RGB(255, 255, 255));
        dc = plat::CreateCompatibleDC(nullptr);
        plat::SelectObject(dc, bitmap);
    }
    ~PageImage() {
        plat::DeleteDC(dc);
        plat::DeleteObject(bitmap);
    }
    static int Px(double mm) { return static_cast<int>(mm * kDpi / 25.4); }
    void Play(plat::HMETAFILE mf) {
        plat::SetMapMode(dc, plat::MM_ANISOTROPIC);
        plat::SetViewportExtEx(dc, kDpi, kDpi, nullptr);
        plat::SetWindowExtEx(dc, 2540, 2540, nullptr);
        plat::PlayMetaFile(dc, mf);
        plat::SetMapMode(dc, plat::MM_TEXT);  // pixels read back in pixels
    }
    // Any pixel darker than mid grey in the square of 3 pixels about the millimetre point.
    bool InkAt(double xMm, double yMm) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const plat::COLORREF c = plat::GetPixel(dc, Px(xMm) + dx, Px(yMm) + dy);
                if ((c & 0xFF) < 128) return true;
            }
        return false;
    }
    plat::HBITMAP bitmap;
    plat::HDC dc;
};

// The line that holds `part`, or "".
inline std::string LineWith(const std::vector<std::string>& listing, const std::string& part) {
    for (const std::string& line : listing)
        if (line.find(part) != std::string::npos) return line;
    return "";
}

}  // namespace reporttest
