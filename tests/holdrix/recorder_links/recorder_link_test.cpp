// The CVR-4 and CVR-5 links against the simulated recorder: the record list, the reads a
// download asks for, the writer's scale parameter, the clock, the programmed patient and
// the not-connected messages.
#include <cstring>

#include "holdrix/patients/recorder_programming.h"
#include "holdrix/recordings/cvr4_link.h"
#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/dated_name.h"
#include "link_fixture.h"
#include "platform/kernel/byte_order.h"

namespace {

// One row per link, so a test that loops over the rows holds both links to the same expectations.
// `directory` returns the record count and hands back a new[] array that the caller must free;
// `read` takes one entry of that array.
struct Kind {
    const char* name;
    StreamKind kind;
    int (*directory)(std::uint8_t**);
    int (*read)(const std::uint8_t*);
    int (*setClock)();
};
const Kind kKinds[2] = {{"CVR-4", StreamKind::Cvr4, ReadCvr4Directory, ReadCvr4Recorder, SetCvr4RecorderClock},
                        {"CVR-5", StreamKind::Cvr5, ReadCvr5Directory, ReadCvr5Recorder, SetCvr5RecorderClock}};

// Where directory entry i lies in the simulator's files.
std::pair<const char*, std::size_t> EntryPlace(StreamKind kind, int i) {
    // Entries lie a whole sector apart here, while the array that `directory` returns packs them
    // kDirEntrySize apart, so an offset into one is no offset into the other.
    if (kind == StreamKind::Cvr5) return {"memory.bin", static_cast<std::size_t>(i) * kSectorSize};
    return {"bytes.bin", static_cast<std::size_t>(i) * kDirEntrySize};
}

using RecorderLinkTest = LinkTest;

TEST_F(RecorderLinkTest, DirectoryCountsTheRunOfRisingRecordNumbers) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        o.firstRecordNumber = 7;
        Make(o, {SampleRecord(7500, 1), SampleRecord(7500, 2), SampleRecord(7500, 3)});
        std::uint8_t* entries = nullptr;
        ASSERT_EQ(k.directory(&entries), 3);
        // Takes ownership at once, because a failing ASSERT further down returns from the test and
        // would skip a delete[] at the end.
        std::unique_ptr<std::uint8_t[]> owned(entries);
        EXPECT_EQ(GetU16(entries + kDirRecordNumber), 7);
        EXPECT_EQ(GetU16(entries + kDirEntrySize + kDirRecorderNumber), 6015);
        if (k.kind == StreamKind::Cvr5) {
            // Sectors 0 to 7, one by one.
            const std::vector<SIM_READ> reads = SimReadLog();
            // Eight reads for three records: the CVR-5 link fetches the whole directory area and
            // does not stop where the run of records ends.
            ASSERT_EQ(reads.size(), 8u);
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(reads[static_cast<std::size_t>(i)].first, static_cast<std::uint32_t>(i));
                EXPECT_EQ(reads[static_cast<std::size_t>(i)].count, 1);
            }
        }
        // Record numbers 7 and 9: one record.
        const auto [file, offset] = EntryPlace(k.kind, 1);
        // The low byte comes first, so {9, 0} is 9. Entry 1 held 8; with 7, 9 the run breaks after
        // entry 0 and the count falls from 3 to 1, although the later entries are still there.
        PatchSimFile(file, offset + kDirRecordNumber, {9, 0});
        std::uint8_t* again = nullptr;
        EXPECT_EQ(k.directory(&again), 1);
        delete[] again;
    }
}

TEST_F(RecorderLinkTest, DownloadReadsInTransfersOfTheLinksSize) {
    // `counts` lists the expected sector count of each transfer of the record, in order, without
    // the single read of sector 0 before them.
    struct Case {
        const Kind* kind;
        std::uint32_t sectors;
        std::vector<int> counts;
    };
    // The cases sit on the limits of 32 sectors for CVR-5 and 64 for CVR-4. 33 sectors split into
    // 32 + 1 on CVR-5 but go in one transfer on CVR-4, and exactly 64 on CVR-5 gives two full
    // transfers with no empty third.
    const Case cases[] = {{&kKinds[1], 33, {32, 1}}, {&kKinds[1], 64, {32, 32}}, {&kKinds[0], 33, {33}},
                          {&kKinds[0], 65, {64, 1}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind->name) + " " + std::to_string(c.sectors));
        SetClock(2026, 3, 14, 9, n++, 0);
        SIM_MAKE_OPTIONS o;
        o.kind = c.kind->kind;
        Make(o, {SampleRecord(7500 * 3, 1)});
        std::uint8_t* entries = nullptr;
        ASSERT_EQ(c.kind->directory(&entries), 1);
        std::unique_ptr<std::uint8_t[]> owned(entries);
        const std::uint32_t first = GetU32(entries + kDirFirstSector);
        ASSERT_GE(GetU32(entries + kDirEndSector) - first, c.sectors);
        // The end sector is exclusive, so first + sectors leaves exactly the wanted length. Only
        // the copy in memory is shortened, which works because the download takes its range from
        // the entry it is given. The check above makes sure the simulated record is at least that
        // long.
        PutU32(entries + kDirEndSector, first + c.sectors);
        ASSERT_EQ(c.kind->read(entries), 1) << LastRecorderLinkMessage();
        const std::vector<SIM_READ> reads = SimReadLog();
        // The log must hold the download's reads alone; the eight sector reads of the CVR-5
        // directory call before it are not expected here.
        ASSERT_EQ(reads.size(), c.counts.size() + 1);
        EXPECT_EQ(reads[0].first, 0u);  // sector 0 once, before the record
        EXPECT_EQ(reads[0].count, 1);
        // Transfers must join without gap or overlap: with 33 sectors on CVR-5, one starts at
        // `first` and the next at `first` + 32.
        std::uint32_t at = first;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            EXPECT_EQ(reads[i + 1].first, at);
            EXPECT_EQ(reads[i + 1].count, c.counts[i]);
            at += static_cast<std::uint32_t>(c.counts[i]);
        }
    }
}

TEST_F(RecorderLinkTest, RecorderNumberChoosesTheCvr4ScaleParameter) {
    struct Case {
        const Kind* kind;
        std::uint16_t recorder;
        std::uint16_t scale;
    };
    // The same number 6016 gives 240 on CVR-4 and 350 on CVR-5, so the scale depends on the link
    // as well as on the recorder number.
    const Case cases[] = {{&kKinds[0], 6015, 350}, {&kKinds[0], 6016, 240}, {&kKinds[1], 6016, 350}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind->name) + " " + std::to_string(c.recorder));
        SetClock(2026, 3, 14, 10, n++, 0);
        SIM_MAKE_OPTIONS o;
        o.kind = c.kind->kind;
        o.recorderNumber = c.recorder;
        Make(o, {SampleRecord(7500, 4)});
        std::uint8_t* entries = nullptr;
        ASSERT_EQ(c.kind->directory(&entries), 1);
        std::unique_ptr<std::uint8_t[]> owned(entries);
        ASSERT_EQ(c.kind->read(entries), 1) << LastRecorderLinkMessage();
        std::ifstream in(DownloadTargetPath, std::ios::binary);
        // 24 bytes reach just to the end of the last field checked, the 16-bit value at offset 22.
        std::uint8_t header[24];
        in.read(reinterpret_cast<char*>(header), sizeof header);
        EXPECT_EQ(GetU16(header + 6), c.recorder);
        EXPECT_EQ(GetU16(header + 18), c.scale);
        EXPECT_EQ(GetU16(header + 20), 512);
        EXPECT_EQ(GetU16(header + 22), 2500);
    }
}

TEST_F(RecorderLinkTest, ClockIsRefusedBefore2005AndSentAsTheRecorderTakesIt) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        Make(o, {SampleRecord(7500, 1)});
        // The last second that is refused; the next date tried, 1 January 2005, is accepted. A
        // refusal returns 0, unlike the -1 of a recorder that isn't connected.
        SetClock(2004, 12, 31, 23, 59, 59);
        EXPECT_EQ(k.setClock(), 0);
        EXPECT_EQ(LastRecorderLinkMessage(), "PC date fault!");
        EXPECT_EQ(SimFile("state.txt"), "");  // nothing reached the recorder
        SetClock(2005, 1, 1, 0, 0, 7);
        EXPECT_EQ(k.setClock(), 1);
        EXPECT_NE(SimFile("state.txt").find("clock 05 01 01 00 00 07\n"), std::string::npos) << SimFile("state.txt");
    }
}

// The address is filled in on purpose: ExpectedEntry() has no place for it, so the exact byte
// comparison fails if it is ever sent.
IH_TAB Admission(const char* name) {
    IH_TAB t;
    ClearAdmissionTable(&t);
    std::snprintf(t.identity.name, sizeof t.identity.name, "%s", name);
    std::snprintf(t.identity.birthPlace, sizeof t.identity.birthPlace, "%s", "Szeged");
    std::snprintf(t.identity.birthYear, sizeof t.identity.birthYear, "%s", "1970");
    std::snprintf(t.identity.birthMonth, sizeof t.identity.birthMonth, "%s", "05");
    std::snprintf(t.identity.birthDay, sizeof t.identity.birthDay, "%s", "06");
    std::snprintf(t.identity.address, sizeof t.identity.address, "%s", "not sent");
    return t;
}

// The 72-byte patient entry expected for a name.
std::vector<std::uint8_t> ExpectedEntry(const std::string& name) {
    // Starting from zeros supplies the terminators: "1970" takes bytes 62-65 and leaves 66 at 0.
    // The day ends at byte 71, the last of the entry, so its terminator lies outside these 72
    // bytes. A name may have at most 40 characters to keep a 0 before the birth place at 41.
    std::vector<std::uint8_t> e(72, 0);
    std::memcpy(e.data(), name.data(), name.size());
    std::memcpy(e.data() + 41, "Szeged", 6);
    std::memcpy(e.data() + 62, "1970", 4);
    std::memcpy(e.data() + 67, "05", 2);
    std::memcpy(e.data() + 70, "06", 2);
    return e;
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    // Two digits make one byte, and an odd digit at the end is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST_F(RecorderLinkTest, ProgrammingSendsTheClockAndThePatientBytesExactly) {
    // The longest name that still leaves its terminating 0, at byte 40, ahead of the birth place.
    const std::string longName(40, 'N');
    for (const std::string& name : {longName, std::string("Doe John")}) {
        for (const Kind& k : kKinds) {
            SCOPED_TRACE(std::string(k.name) + " " + name);
            SIM_MAKE_OPTIONS o;
            o.kind = k.kind;
            Make(o, {SampleRecord(7500, 1)});
            SetClock(2026, 3, 14, 8, 30, 15);
            const int result = k.kind == StreamKind::Cvr5 ? ProgramCvr5WithAdmission(Admission(name.c_str()))
                                                           : ProgramCvr4WithAdmission(Admission(name.c_str()));
            ASSERT_EQ(result, 1);
            EXPECT_EQ(LastRecorderLinkMessage(), "");
            const std::string state = SimFile("state.txt");
            EXPECT_NE(state.find("clock 26 03 14 08 30 15\n"), std::string::npos) << state;
            const std::size_t at = state.find("patient ");
            ASSERT_NE(at, std::string::npos);
            // The hex text starts 8 characters after `at`, past "patient ", and runs to the end of
            // that line, hence the length newline - at - 8.
            const std::vector<std::uint8_t> sent = FromHex(state.substr(at + 8, state.find('\n', at) - at - 8));
            ASSERT_EQ(sent.size(), 100u);
            const std::vector<std::uint8_t> entry = ExpectedEntry(name);
            std::vector<std::uint8_t> expected(100, 0);
            if (k.kind == StreamKind::Cvr4) {
                expected[26] = 1;  // a patient is stored; the texts from byte 27, a 0 at byte 99
                // 27 + 72 = 99, so the zero left at byte 99 ends the day text.
                std::memcpy(expected.data() + 27, entry.data(), entry.size());
                // The recorder keeps it as directory entry 0.
                EXPECT_EQ(SimFile("bytes.bin").substr(0, 100), std::string(expected.begin(), expected.end()));
            } else {
                std::memcpy(expected.data(), entry.data(), entry.size());  // sector 9, bytes 0-71
                const std::string sector = SimFile("memory.bin").substr(9 * kSectorSize, kSectorSize);
                EXPECT_EQ(sector.substr(0, 72), std::string(entry.begin(), entry.end()));
                // The patient text takes 72 bytes and the rest of the sector must be zero, with
                // nothing left from earlier contents.
                EXPECT_EQ(sector.substr(72), std::string(kSectorSize - 72, '\0'));
            }
            EXPECT_EQ(sent, expected);
        }
    }
    // A PC clock before 2005 sends nothing.
    SetClock(2004, 6, 1, 12, 0, 0);
    // The programming runs above wrote this file, so it has to go before its absence can show that
    // nothing was sent. The simulator still holds the CVR-5 recorder of the last loop pass, which
    // matches the call below.
    std::filesystem::remove(SimFolder() + "/state.txt");
    EXPECT_EQ(ProgramCvr5WithAdmission(Admission("Doe John")), 0);
    EXPECT_EQ(LastRecorderLinkMessage(), "PC date fault!");
    EXPECT_FALSE(std::filesystem::exists(SimFolder() + "/state.txt"));
}

TEST_F(RecorderLinkTest, NotConnectedTextsFollowTheLanguage) {
    unsetenv(plat::kRecorderSimEnv);  // no recorder on the bus
    // Language 2 alone selects the Hungarian text for CVR-4; 0 and 9 fall back to the English one
    // like 1 and 3.
    const struct {
        int language;
        const char* text;
    } cases[] = {{1, "CVR-4 recorder isn't connect!"},
                 {2, "CVR-4 nincs csatlakoztatva!"},
                 {3, "CVR-4 recorder isn't connect!"},
                 {0, "CVR-4 recorder isn't connect!"},
                 {9, "CVR-4 recorder isn't connect!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Settings->Language = c.language;
        // Empties the message, so that a text left by the previous call cannot satisfy the check.
        RecorderLinkMessage("", "");
        // A non-null start value, never dereferenced: the nullptr found afterwards must have been
        // written by the failing call.
        std::uint8_t* entries = reinterpret_cast<std::uint8_t*>(1);
        EXPECT_EQ(ReadCvr4Directory(&entries), -1);
        EXPECT_EQ(entries, nullptr);
        EXPECT_EQ(LastRecorderLinkMessage(), c.text);
        RecorderLinkMessage("", "");
        EXPECT_EQ(ReadCvr5Directory(&entries), -1);
        // The CVR-5 text is the same in all five languages tried, unlike the CVR-4 one.
        EXPECT_EQ(LastRecorderLinkMessage(), "CVR-5 nincs csatlakoztatva!");
    }
    // A recorder of the other kind is not this one.
    SIM_MAKE_OPTIONS o;
    o.kind = StreamKind::Cvr5;
    Make(o, {SampleRecord(7500, 1)});
    // Undoes the unsetenv at the start of the test, so the -1 below comes from the recorder's kind
    // and not from an empty bus; the CVR-5 call at the end succeeds on the same simulator.
    setenv(plat::kRecorderSimEnv, SimFolder().c_str(), 1);
    Settings->Language = 2;
    EXPECT_EQ(SetCvr4RecorderClock(), -1);
    EXPECT_EQ(LastRecorderLinkMessage(), "CVR-4 nincs csatlakoztatva!");
    EXPECT_EQ(SetCvr5RecorderClock(), 1);
}

}  // namespace
