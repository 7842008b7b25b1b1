// Test set-up of the chart painters: a small result file whose header words point at trend
// rows the test fills, a document of either form over it with the GDI pool made, and the
// drawing calls of a painter on a metafile parsed into lines, dots and texts with their pen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/byte_order.h"
#include "review_fixture.h"

namespace reviewtest {

// One drawing call of the listing with the pen (and text colour) in force.
struct DRAWN {
    std::string op;
    std::vector<int> args;
    std::string text;
    std::string pen;  // "0x......" of the pen selected before it
};

inline std::string HexColour(plat::COLORREF c) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%06x", static_cast<unsigned>(c));
    return b;
}

inline std::vector<DRAWN> ParseListing(const std::vector<std::string>& lines) {
    std::vector<DRAWN> out;
    std::string pen;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        DRAWN d;
        in >> d.op;
        if (d.op == "SelectObject") {
            const auto at = line.find(" pen ");
            if (at != std::string::npos) pen = line.substr(line.find("color=") + 6);
            continue;
        }
        const auto quote = line.find('"');
        std::string head = quote == std::string::npos ? line : line.substr(0, quote);
        if (quote != std::string::npos) d.text = line.substr(quote + 1, line.size() - quote - 2);
        std::istringstream args(head.substr(d.op.size()));
        std::string word;
        while (args >> word) {
            if (word.rfind("0x", 0) == 0) d.args.push_back(static_cast<int>(std::stoul(word, nullptr, 16)));
            else d.args.push_back(std::stoi(word));
        }
        d.pen = pen;
        out.push_back(d);
    }
    return out;
}

// A line piece of a polyline or a single line: from (x1, y1) to (x2, y2) with its pen.
struct SEGMENT {
    int x1, y1, x2, y2;
    std::string pen;
    bool startsPiece;  // a MoveToEx began it
};

inline std::vector<SEGMENT> Segments(const std::vector<DRAWN>& calls) {
    std::vector<SEGMENT> out;
    int x = 0, y = 0;
    bool moved = false;
    for (const DRAWN& d : calls) {
        if (d.op == "MoveToEx") {
            x = d.args[0];
            y = d.args[1];
            moved = true;
        } else if (d.op == "LineTo") {
            out.push_back({x, y, d.args[0], d.args[1], d.pen, moved});
            x = d.args[0];
            y = d.args[1];
            moved = false;
        }
    }
    return out;
}

inline std::vector<std::string> Texts(const std::vector<DRAWN>& calls) {
    std::vector<std::string> out;
    for (const DRAWN& d : calls)
        if (d.op == "TextOut" || d.op == "ExtTextOut") out.push_back(d.text);
    return out;
}

// Offsets of the small result file: header, then rows of 1,500 bytes placed in order.
constexpr long kRowsStart = 1024;

class ChartTest : public ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        ASSERT_EQ(LoadLanguageLibrary(1), 1);
        CreateGdiPool();
        bytes_.assign(static_cast<std::size_t>(kRowsStart), '\0');
        bytes_[0] = '3';
    }
    void TearDown() override {
        CloseRecordDocument();
        FreeGdiPool();
        FreeLanguageLibrary();
        ReviewTest::TearDown();
    }
    // A section of the given size at the file's end, its offset in header word `word`.
    std::uint8_t* AddSection(int word, std::size_t size, std::uint8_t fill = 0) {
        const long at = static_cast<long>(bytes_.size());
        bytes_.append(size, static_cast<char>(fill));
        PutU32(reinterpret_cast<std::uint8_t*>(&bytes_[word]), static_cast<std::uint32_t>(at));
        return reinterpret_cast<std::uint8_t*>(&bytes_[at]);
    }
    // A 1,500-byte row; the pointer stays valid until the next AddSection.
    std::uint8_t* AddRow(int word, std::uint8_t fill = 0) { return AddSection(word, kTrendPlaces, fill); }
    // Writes the file and opens it as the document (X form) starting at hour:minute and
    // lasting `minutes`.
    RECORD_DOC_TYPE* Open(int hour, int minute, int minutes, int level = 0) {
        bytes_[246 + 12] = static_cast<char>(level);
        const auto file = dir_.path() / "data" / "01020304.Y01";
        testsupport::WriteWholeFile(file, bytes_);
        RECORD_DOC_TYPE* doc = MakeDocument(true, 2);
        std::snprintf(doc->ownPath, sizeof doc->ownPath, "%s", file.c_str());
        std::memcpy(doc->analysisHeader, bytes_.data(), sizeof doc->analysisHeader);
        doc->analysisSize = static_cast<long>(bytes_.size());
        doc->recordingHeader[12] = static_cast<std::uint8_t>(minute);
        doc->recordingHeader[13] = static_cast<std::uint8_t>(hour);
        doc->recordingLength = static_cast<std::uint32_t>(minutes) * 60;
        doc->calibration = 3.5;
        doc->amplitudeScale = 313.0;
        doc->amplitudeRange = 1024;
        return doc;
    }
public:
    // The calls a routine makes on a metafile.
    template <typename F>
    std::vector<DRAWN> Record(F draw) {
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        draw(dc);
        std::vector<DRAWN> calls = ParseListing(plat::MetaFileListing(dc));
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        return calls;
    }
protected:
    // A pane of the view with a window of w x h.
    DRAW_WIN_TYPE* PaneOf(int view, int w, int h, int index = 0) {
        DRAW_WIN_TYPE* pane = Pane(index);
        pane->viewType = view;
        plat::MoveWindow(pane->hwnd, 0, 0, w, h, false);
        return pane;
    }
    static std::string Pen(int settingsColour) { return HexColour(SettingsColour(settingsColour)); }

    std::string bytes_;
};

}  // namespace reviewtest
