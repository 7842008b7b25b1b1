// A synthetic examination for the archive transfer's tests: a recording file of a chosen
// length in the current layout with an admission table, a diary, trend rows and RR blocks at
// its end, and the identity file the transfer writes beside its anonymous copy.
//   EXAM_SPEC, MakeExamRecording, MakeIdentFile, RrEntry
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace testsupport {

struct RrEntry {
    std::uint16_t rr;
    std::uint16_t label;
    std::uint16_t pm;
};

struct EXAM_SPEC {
    std::size_t length = 250000;
    std::uint32_t patientCode = 4711;
    std::uint32_t examinationCode = 2603011415u;  // 2026-03-01 14:15
    std::uint16_t stationCode = 7;
    std::uint8_t keyFlag = 1;
    std::uint32_t completion = 1;
    std::uint8_t consent = 0;
    std::uint16_t version = 3;
    std::uint8_t databaseCopy = 0;
    int openYear = 126;  // years since 1900
    int openDay = 59;    // day of the year from 0
    std::string name = "Kovacs Janos";
    std::string typedCode;                 // +5905
    std::string birthYear = "1950", birthMonth = "4", birthDay = "17";  // identity +166, +171, +174 ("": none)
    int headerYear = 2026, headerMonth = 3, headerDay = 1, startHour = 14, startMinute = 15;
    std::vector<std::vector<RrEntry>> rrBlocks;  // one inner list per 870-byte block
};

inline void PutU16At(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
inline void PutU32At(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutTextAt(std::string& b, std::size_t at, const std::string& text) {
    std::memcpy(&b[at], text.data(), text.size());
}
// A code item of the admission table (table offset) set to a text.
inline void PutItem(std::string& b, std::size_t tableOffset, const std::string& text) {
    b[1264 + tableOffset] = 1;
    PutTextAt(b, 1264 + tableOffset + 1, text);
}

// Bytes of every value in an order that shows a shifted or dropped byte, outside the parts the
// upload reads.
inline std::string MakeExamRecording(const EXAM_SPEC& spec) {
    std::string b(spec.length, '\0');
    for (std::size_t i = 147817; i < b.size(); ++i) b[i] = static_cast<char>((i * 131 + (i >> 8)) & 0xFF);
    // Header: year, month, day at 126; start hour and minute at 13 and 12; texts.
    PutU16At(b, 126, static_cast<std::uint16_t>(spec.headerYear));
    PutU16At(b, 128, static_cast<std::uint16_t>(spec.headerMonth));
    PutU16At(b, 130, static_cast<std::uint16_t>(spec.headerDay));
    b[13] = static_cast<char>(spec.startHour);
    b[12] = static_cast<char>(spec.startMinute);
    PutTextAt(b, 25, "Kovacs Janos");
    PutTextAt(b, 59, "head text");
    // Summary head.
    PutU16At(b, 132, spec.version);
    b[132 + 8] = static_cast<char>(spec.databaseCopy);
    PutU16At(b, 132 + 9, static_cast<std::uint16_t>(spec.openYear));
    PutU16At(b, 132 + 11, static_cast<std::uint16_t>(spec.openDay));
    // Admission table.
    const std::size_t t = 1264;
    PutU32At(b, t, spec.completion);
    b[t + 4] = 0;
    PutTextAt(b, t + 5, spec.name);
    PutTextAt(b, t + 67, "Budapest, Fo utca 1.");
    PutTextAt(b, t + 128, "+36 1 234 5678");
    PutTextAt(b, t + 149, "Szeged");
    PutTextAt(b, t + 170, spec.birthYear);
    PutTextAt(b, t + 175, spec.birthMonth);
    PutTextAt(b, t + 178, spec.birthDay);
    b[t + 181] = static_cast<char>(spec.keyFlag);
    if (spec.keyFlag) {
        PutU32At(b, t + 182, spec.patientCode);
        PutU32At(b, t + 186, spec.examinationCode);
        PutU16At(b, t + 190, spec.stationCode);
    }
    PutItem(b, 541, "1950");
    PutItem(b, 555, "M");
    PutItem(b, 569, "82.5 kg");
    PutItem(b, 583, "178");
    PutItem(b, 597, "EUR");
    PutItem(b, 639, "GRP1");
    PutItem(b, 681 + 14 * 2, "I25.1");
    PutItem(b, 681 + 14 * 5, "I48");
    PutItem(b, 1213, "2024.05.06");
    PutItem(b, 1311, "-");
    PutItem(b, 1549, "80");
    PutItem(b, 1563, "130");
    PutItem(b, 1703, "C07AB02");
    b[t + 5903] = static_cast<char>(spec.consent);
    if (!spec.typedCode.empty()) {
        b[t + 5904] = 1;
        PutTextAt(b, t + 5905, spec.typedCode);
    }
    // Diary: slot 0 (MED1) with 14:15 and 14:17 marked, slot 11 (COF) checked but empty.
    auto slot = [&](int k) { return t + 2123 + 189 * static_cast<std::size_t>(k); };
    b[slot(0)] = 1;
    for (int minute : {(14 - 7) * 60 + 15, (14 - 7) * 60 + 17})
        b[slot(0) + 1 + minute / 8] = static_cast<char>(b[slot(0) + 1 + minute / 8] | (0x80 >> (minute % 8)));
    b[slot(11)] = 1;
    // Trend rows 0 (HR_X) and 10 (EL_1) present; the minute value at index i is i mod 251.
    for (int row : {0, 10}) {
        std::size_t at = 113887 + 1515 * static_cast<std::size_t>(row);
        PutU32At(b, at, 1);
        b[at + 4] = static_cast<char>(0xEE);
        for (int i = 0; i < 1500; ++i) b[at + 15 + i] = static_cast<char>((i + row) % 251);
    }
    // RR blocks at the end of the file.
    const std::size_t blocks = spec.rrBlocks.size();
    const std::size_t first = b.size() - 870 * blocks;
    PutU32At(b, 1232, blocks ? 1 : 0);
    PutU32At(b, 1236, blocks ? static_cast<std::uint32_t>(first) : 0);
    PutU32At(b, 1240, static_cast<std::uint32_t>(blocks));
    for (std::size_t k = 0; k < blocks; ++k) {
        std::size_t at = first + 870 * k;
        std::memset(&b[at], 0, 870);
        PutU16At(b, at + 4, static_cast<std::uint16_t>(spec.rrBlocks[k].size()));
        for (std::size_t e = 0; e < spec.rrBlocks[k].size() && e < 108; ++e) {
            PutU16At(b, at + 6 + 8 * e, spec.rrBlocks[k][e].rr);
            PutU16At(b, at + 6 + 8 * e + 2, spec.rrBlocks[k][e].label);
            PutU16At(b, at + 6 + 8 * e + 6, spec.rrBlocks[k][e].pm);
        }
    }
    return b;
}

// The identity file of an examination: the admission table's identity block and the codes.
inline std::string MakeIdentFile(const std::string& recording, const EXAM_SPEC& spec) {
    std::string b(187, '\0');
    std::memcpy(&b[0], &recording[1268], 177);
    PutU32At(b, 177, spec.patientCode);
    PutU32At(b, 181, spec.examinationCode);
    PutU16At(b, 185, spec.stationCode);
    return b;
}

// 200 beats of 1,024 ms (256 units of 4 ms, no carry), labels N and a V every tenth, spread over two blocks.
inline std::vector<std::vector<RrEntry>> SteadyRrBlocks(int beats = 200) {
    std::vector<std::vector<RrEntry>> blocks(1);
    for (int i = 0; i < beats; ++i) {
        if (blocks.back().size() == 108) blocks.emplace_back();
        blocks.back().push_back(RrEntry{256, static_cast<std::uint16_t>(i % 10 == 9 ? 0x1002 : 0x0001),
                                        static_cast<std::uint16_t>(i % 7)});
    }
    return blocks;
}

}  // namespace testsupport
