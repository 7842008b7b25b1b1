// The IH_TAB codec: one walk over the fields in file order serves decoding and
// encoding, and checks at every field that it stands at its stored offset.
//   WalkIhTab      visits every field with its offset
//   DecodeIhTab, EncodeIhTab, ClearAdmissionTable, IhTabDiaryMinuteSet, SetIhTabDiaryMinute,
//   DiaryMinuteClock, ListDiaryTimes, DiaryStripMinute, PacemakerSwitchFromTable
#include "holdrix/recordings/ih_tab.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

// Reads the fields out of the stored bytes.
struct Reader {
    const std::uint8_t* b;
    // Running total of the bytes visited so far. It moves on only in Check, so a field that is
    // skipped, repeated or given the wrong size makes the next offset disagree.
    std::size_t at = 0;
    void Check(std::size_t offset, std::size_t size) {
        // In a build with NDEBUG the assert vanishes. The accesses still go by the explicit
        // offset, so the running total serves only as a check.
        assert(offset == at);
        (void)offset;
        at += size;
    }
    void U8(std::size_t o, std::uint8_t& v) { Check(o, 1); v = b[o]; }
    void U16(std::size_t o, std::uint16_t& v) {
        Check(o, 2);
        // Low byte first: stored bytes DC 05 become 0x05DC, which is 1500.
        v = static_cast<std::uint16_t>(b[o] | (b[o + 1] << 8));
    }
    void U32(std::size_t o, std::uint32_t& v) {
        Check(o, 4);
        // Each byte is widened to 32 bits unsigned before its shift; as a plain int, a top byte of
        // 0x80 or more would be shifted into the sign bit.
        v = static_cast<std::uint32_t>(b[o]) | (static_cast<std::uint32_t>(b[o + 1]) << 8) |
            (static_cast<std::uint32_t>(b[o + 2]) << 16) | (static_cast<std::uint32_t>(b[o + 3]) << 24);
    }
    void Bytes(std::size_t o, void* field, std::size_t size) { Check(o, size); std::memcpy(field, b + o, size); }
};

// Writes the fields into the stored bytes.
struct Writer {
    std::uint8_t* b;
    std::size_t at = 0;
    void Check(std::size_t offset, std::size_t size) {
        assert(offset == at);
        (void)offset;
        at += size;
    }
    // The value comes by non-const reference although it is only read, so that Writer has the same
    // signatures as Reader and one template can drive both.
    void U8(std::size_t o, std::uint8_t& v) { Check(o, 1); b[o] = v; }
    void U16(std::size_t o, std::uint16_t& v) {
        Check(o, 2);
        b[o] = static_cast<std::uint8_t>(v);
        b[o + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void U32(std::size_t o, std::uint32_t& v) {
        Check(o, 4);
        for (int i = 0; i < 4; ++i) b[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void Bytes(std::size_t o, void* field, std::size_t size) { Check(o, size); std::memcpy(b + o, field, size); }
};

// Copies code items as raw bytes. That works because CODE_ITEM holds only byte members and is
// asserted to be 14 bytes, the same as the stored step. Single fields pass their address with a
// count of 1.
template <class Io>
void Items(Io& io, std::size_t offset, CODE_ITEM* items, int count) {
    for (int i = 0; i < count; ++i) io.Bytes(offset + 14 * i, &items[i], sizeof(CODE_ITEM));
}

// Goes field by field because IH_TAB in memory need not match the stored layout: dbPatientCode is
// stored at the unaligned offset 182, where a compiler would normally insert padding. A new or
// resized field has to keep the offsets contiguous here, and both directions then follow.
template <class Io>
void WalkIhTab(IH_TAB& t, Io& io) {
    io.U32(0, t.completionState);
    PATIENT_IDENTITY& id = t.identity;
    io.U8(4, id.state);
    io.Bytes(5, id.name, sizeof id.name);
    io.Bytes(46, id.secondId, sizeof id.secondId);
    io.Bytes(67, id.address, sizeof id.address);
    io.Bytes(128, id.phone, sizeof id.phone);
    io.Bytes(149, id.birthPlace, sizeof id.birthPlace);
    io.Bytes(170, id.birthYear, sizeof id.birthYear);
    io.Bytes(175, id.birthMonth, sizeof id.birthMonth);
    io.Bytes(178, id.birthDay, sizeof id.birthDay);
    io.U8(181, t.recordIdFlag);
    io.U32(182, t.dbPatientCode);
    io.U32(186, t.dbExaminationCode);
    io.U16(190, t.dbStationCode);
    io.Bytes(192, t.unused192, sizeof t.unused192);
    io.U8(265, t.emailFlag);
    io.Bytes(266, t.email, sizeof t.email);
    io.Bytes(347, t.unused347, sizeof t.unused347);
    Items(io, 541, &t.birthYearItem, 1);
    Items(io, 555, &t.sex, 1);
    Items(io, 569, &t.weight, 1);
    Items(io, 583, &t.height, 1);
    Items(io, 597, &t.race, 1);
    Items(io, 611, &t.collectionId, 1);
    Items(io, 625, &t.specialCondition, 1);
    Items(io, 639, &t.groupId, 1);
    Items(io, 653, &t.dateOfDeath, 1);
    Items(io, 667, &t.causeOfDeath, 1);
    Items(io, 681, t.cardiacDisease, 16);
    Items(io, 905, t.cardiacOperation, 6);
    Items(io, 989, t.findings, 16);
    Items(io, 1213, t.dateOfAmi, 6);
    Items(io, 1297, &t.lvef, 1);
    Items(io, 1311, &t.pacemakerType, 1);
    Items(io, 1325, t.otherDisease, 16);
    Items(io, 1549, t.bloodPressure, 2);
    io.Bytes(1577, t.unused1577, sizeof t.unused1577);
    Items(io, 1605, t.passion, 6);
    Items(io, 1689, &t.electrodePosition, 1);
    Items(io, 1703, t.medicineContinuous, 10);
    Items(io, 1843, t.medicineBefore, 10);
    Items(io, 1983, t.medicineDuring, 10);
    // 20 slots of 189 bytes take 3,780 bytes, so the diary ends at 2123 + 3780 = 5903, where the
    // next field starts.
    for (int k = 0; k < kDiarySlotCount; ++k) io.Bytes(2123 + 189 * k, &t.diary[k], sizeof(DIARY_SLOT));
    io.U8(5903, t.researchConsent);
    io.U8(5904, t.patientCodeFlag);
    io.Bytes(5905, t.patientCode, sizeof t.patientCode);
    io.Bytes(5918, t.unused5918, sizeof t.unused5918);
    // The last field covers 5918 to 6102. Each Check tests only where a field starts, so this one
    // is needed to catch a wrong size in the final field.
    assert(io.at == kIhTabSize);
}

}  // namespace

// The source must hold all kIhTabSize bytes. Texts are copied byte for byte, without adding a
// terminator.
void DecodeIhTab(const std::uint8_t* bytes, IH_TAB* table) {
    Reader r{bytes};
    WalkIhTab(*table, r);
}

void EncodeIhTab(const IH_TAB& table, std::uint8_t* bytes) {
    Writer w{bytes};
    WalkIhTab(const_cast<IH_TAB&>(table), w);  // the writer only reads the fields
}

void ClearAdmissionTable(IH_TAB* table) {
    std::memset(static_cast<void*>(table), 0, sizeof *table);
    // Has to follow the memset, which would otherwise wipe the 255 again.
    table->identity.state = 255;
}

bool IhTabDiaryMinuteSet(const DIARY_SLOT& slot, int minute) {
    if (minute < 0 || minute >= kDiaryMinutes) return false;
    // Minute 10 lies in byte 1 and is shifted down by 7 - 2 = 5, so it is tested with mask 0x20.
    return (slot.minutes[minute / 8] >> (7 - minute % 8)) & 1;
}

void SetIhTabDiaryMinute(DIARY_SLOT* slot, int minute, bool set) {
    // The bitmap has room for 188 x 8 = 1504 bits; this limit leaves the last four untouched and
    // keeps the index inside the array.
    if (minute < 0 || minute >= kDiaryMinutes) return;
    // Minute 0 gives 0x80 and minute 7 gives 0x01.
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (7 - minute % 8));
    if (set)
        slot->minutes[minute / 8] |= bit;
    else
        slot->minutes[minute / 8] &= static_cast<std::uint8_t>(~bit);
}

std::string DiaryMinuteClock(int minute) {
    char text[8];
    // Minute 1020 gives (17 + 7) mod 24 = 0, so "00:00". The strip spans 25 hours, so clock times
    // repeat in the last one: minutes 0 and 1440 both read "07:00", and 1499 reads "07:59".
    std::snprintf(text, sizeof text, "%02d:%02d", (minute / 60 + 7) % 24, minute % 60);
    return text;
}

std::vector<std::string> ListDiaryTimes(const DIARY_SLOT& slot) {
    std::vector<std::string> times;
    // The checked flag outranks the bitmap: minute bits still set in an unchecked slot are not
    // listed.
    if (!slot.checked) return times;
    for (int i = 0; i < kDiaryMinutes; ++i)
        if (IhTabDiaryMinuteSet(slot, i)) times.push_back(DiaryMinuteClock(i));
    return times;
}

int DiaryStripMinute(int x, int left, int right) {
    const int width = right - left;
    // The width test also keeps the divisor below positive.
    if (width <= 20 || x < left + 10 || x >= right - 10) return -1;
    // With left 0 and right 770, 750 pixels share 1500 minutes: x = 10 gives 0 and x = 759 gives
    // 1498. The offset stays below width - 20, so the result stays below kDiaryMinutes.
    return (x - left - 10) * kDiaryMinutes / (width - 20);
}

// Looks at the first character only and ignores the item's set flag, so a table fresh from
// ClearAdmissionTable counts as on.
bool PacemakerSwitchFromTable(const IH_TAB& table) { return table.pacemakerType.text[0] != '-'; }
