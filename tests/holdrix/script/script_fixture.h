// Test set-up for the script programs: a settings record whose base folder is a scratch
// folder with an empty "cs", a document over a small analysis file written here, messages
// captured instead of echoed, and programs built from listings.
//   SYNTH_BEAT / AnalysisBytes    beat blocks of a result file, from per-beat fields
//   ScriptTest                    the fixture: Settings, RecordDoc, cs folder, message capture
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_environment.h"
#include "holdrix/script/prg_interpreter.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"
#include "tools/script/prg_listing.h"

namespace scripttest {

// One beat: the RR word at 0, the label at 4, and further (offset, byte) pairs.
struct SYNTH_BEAT {
    std::uint16_t rrWord = 0;
    std::uint16_t label = 2;
    std::vector<std::pair<int, std::uint8_t>> bytes = {};
};

// A result file: a 338-byte header ('3', beat blocks from 53,226 to their end), zero
// sections, then one 18,262-byte block per entry of `blocks`.
inline std::string AnalysisBytes(const std::vector<std::vector<SYNTH_BEAT>>& blocks) {
    constexpr std::size_t kFirst = 53226, kBlock = 18262;
    std::vector<std::uint8_t> f(kFirst + blocks.size() * kBlock, 0);
    f[0] = '3';
    PutU32(&f[1], kFirst);
    PutU32(&f[5], static_cast<std::uint32_t>(f.size()));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        std::uint8_t* block = &f[kFirst + b * kBlock];
        PutU16(block + 4, static_cast<std::uint16_t>(blocks[b].size()));
        for (std::size_t i = 0; i < blocks[b].size() && i < 108; ++i) {
            std::uint8_t* r = block + 10 + i * 169;
            PutU16(r, blocks[b][i].rrWord);
            PutU16(r + 4, blocks[b][i].label);
            for (auto [at, v] : blocks[b][i].bytes) r[at] = v;
        }
    }
    return std::string(f.begin(), f.end());
}

inline std::vector<SYNTH_BEAT> Beats(int n, std::uint16_t rrWord = 100, std::uint16_t label = 2) {
    return std::vector<SYNTH_BEAT>(n, SYNTH_BEAT{rrWord, label});
}

class ScriptTest : public ::testing::Test {
public:
    RECORD_DOC_TYPE* doc() { return doc_.get(); }

public:  // the cases reach the set-up through lambdas too
    void SetUp() override {
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        const std::string ini = (dir_.path() / "Corventa.ini").string();
        testsupport::WriteWholeFile(ini, "[Main]\r\nLanguage=1\r\nCorventaPath=" + dir_.str() + "/\r\n");
        settings_ = std::make_unique<SETTINGS_TYPE>(ini.c_str());
        previousSettings_ = Settings;
        Settings = settings_.get();
        std::filesystem::create_directories(dir_.path() / "cs");
        InitPrgEditor();
        doc_ = std::make_unique<RECORD_DOC_TYPE>();
        doc_->sampleRate = 125.0;
        previousDoc_ = RecordDoc;
        RecordDoc = doc_.get();
        SetUpDocument();
    }
    void SetUpDocument() { SetAnalysis({Beats(3)}); }
    void TearDown() override {
        PrgChanged = 0;  // no question box at the end of a case
        ClosePrgProgram();
        RecordDoc = previousDoc_;
        Settings = previousSettings_;
        plat::TakeShownMessageBoxes();
        plat::SetMessageBoxEcho(true);
    }

    // The document's analysis file and its header copy.
    void SetAnalysis(const std::vector<std::vector<SYNTH_BEAT>>& blocks) { SetAnalysisBytes(AnalysisBytes(blocks)); }
    void SetAnalysisBytes(const std::string& bytes) {
        const std::string path = (dir_.path() / "REC.Y00").string();
        testsupport::WriteWholeFile(path, bytes);
        std::snprintf(doc_->ownPath, sizeof doc_->ownPath, "%s", path.c_str());
        std::memcpy(doc_->analysisHeader, bytes.data(), sizeof doc_->analysisHeader);
    }

    std::filesystem::path ProgramFile(const std::string& name) const { return dir_.path() / "cs" / (name + ".prg"); }

    // Builds a listing into cs/NAME.prg.
    void WriteListing(const std::string& name, const std::string& listing) {
        PRG_PROGRAM p;
        std::string error;
        ASSERT_TRUE(BuildPrgFromListing(listing, &p, &error)) << error;
        ASSERT_TRUE(WritePrgFile(ProgramFile(name).string(), p, "can't write"));
    }

    // Opens cs/NAME.prg as the loaded program; 1 when it opened.
    int Open(const std::string& name) {
        std::snprintf(PrgName, sizeof PrgName, "%s", name.c_str());
        return LoadPrgProgram();
    }

    // The texts of the messages shown since the last call.
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& m : plat::TakeShownMessageBoxes()) out.push_back(m.caption + ": " + m.text);
        return out;
    }

    static std::vector<std::int32_t> Ints(const CS_VAR_ENTRY_TYPE& e) {
        const auto* v = static_cast<const std::int32_t*>(e.data);
        return std::vector<std::int32_t>(v, v + e.count);
    }
    static double Double(const CS_VAR_ENTRY_TYPE& e, int i = 0) { return static_cast<const double*>(e.data)[i]; }

    testsupport::ScratchDir dir_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
    SETTINGS_TYPE* previousSettings_ = nullptr;
    std::unique_ptr<RECORD_DOC_TYPE> doc_;
    RECORD_DOC_TYPE* previousDoc_ = nullptr;
};

}  // namespace scripttest
