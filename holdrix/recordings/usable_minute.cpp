// HoldsUsableMinute, SurveyMinutes, UnreadableMinutesText
#include "holdrix/recordings/usable_minute.h"

#include <cstdint>
#include <memory>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/record_file.h"

namespace {

// The channel block at position decodes into one minute; nothing is reported.
bool MinuteDecodes(FileHandle handle, long position, long signalEnd, int type, PLAIN_BLOCK_BUFFER* b) {
    // Reusing one buffer for every block is fine for the caller, but b->head, data and mask hold
    // only the last block tried.
    if (!ReadPreparedHead(handle, position, signalEnd, &b->head) || b->head.type != type) return false;
    // The part lengths come from the file, so they are bounded before the reads below use them as
    // byte counts.
    if (b->head.dataLength > kPart1Size || b->head.maskLength > kPart2Size || BlockEnd(position, b->head) > signalEnd)
        return false;
    // The data part begins right behind the head and the mask right behind the data, so one seek
    // serves both reads.
    if (xFileSeek(handle, position + static_cast<long>(kBlockHeadSize), 0) != 0) return false;
    if (b->head.dataLength && xFileRead(b->data, b->head.dataLength, 1, handle) != 1) return false;
    if (b->head.maskLength && xFileRead(b->mask, b->head.maskLength, 1, handle) != 1) return false;
    // A block that decodes to fewer values than a full minute's counts as unreadable.
    return DecodePlainChannel(b) == kPlainValuesPerBlock;
}

// The recording's block index; 0 rows when it cannot be read as a recording.
int IndexOf(const char* path, BLOCK_INDEX* index) {
    // This sets the global ZFormatFlag tested below, which is why the public functions reach
    // IndexOf only through KeepingFormFlags.
    ReadZFormatFlag(path);
    std::uint8_t flags[4];
    std::uint8_t header[kOldRecordHeaderSize];
    if (!ZFormatFlag && ReadChannelFlags(flags, header, path) != 1) return 0;
    std::uint32_t spikes = 0;
    return BuildBlockIndex(index, header, path, &spikes);
}

bool Holds(const char* path) {
    auto index = std::make_unique<BLOCK_INDEX>();
    const int rows = IndexOf(path, index.get());
    if (rows <= 0) return false;
    // In the 'Z' form one indexed row is enough; no block is decoded.
    if (index->zForm) return true;
    FileHandle handle = FileOpen(path, "rb");
    if (!handle) return false;
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    bool found = false;
    // Only channel 1 (column 0) is tried, and the first minute that decodes ends the search.
    for (int r = 0; r < rows && !found; ++r)
        found = MinuteDecodes(handle, static_cast<long>(index->row[r][0]), index->signalEnd, 1, buffer.get());
    FileClose(handle);
    return found;
}

bool Survey(const char* path, MINUTE_SURVEY* survey) {
    *survey = MINUTE_SURVEY{};
    auto index = std::make_unique<BLOCK_INDEX>();
    const int rows = IndexOf(path, index.get());
    survey->minutes = rows;
    // A 'Z' recording returns true with its minutes counted but none of them tested, so its
    // unreadable list stays empty.
    if (rows <= 0 || index->zForm) return rows > 0;
    survey->bytesBehind = index->signalEnd > index->wholeEnd ? index->signalEnd - index->wholeEnd : 0;
    FileHandle handle = FileOpen(path, "rb");
    if (!handle) return false;
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    for (int r = 0; r < rows; ++r) {
        bool decodes = true;
        for (int column = 0; column < 3 && decodes; ++column) {
            const long position = static_cast<long>(index->row[r][column]);
            // Column 0 holds type 1, column 1 type 2, column 2 type 3. Position 0 means the row
            // has no such block, which does not make the minute unreadable.
            if (position) decodes = MinuteDecodes(handle, position, index->signalEnd, column + 1, buffer.get());
        }
        // One failing channel lists the minute once; rows run upwards, which gives MinuteListText
        // the ascending order it needs.
        if (!decodes) survey->unreadable.push_back(r);
    }
    FileClose(handle);
    return true;
}

// The form flags of the current recording outlive a look at another one.
template <typename LOOK>
auto KeepingFormFlags(LOOK look) {
    const int form = ZFormatFlag;
    const std::uint16_t p1 = ZChannelWordP1, p2 = ZChannelWordP2;
    // The result is taken before the flags are put back, since the look itself overwrites them.
    const auto result = look();
    ZFormatFlag = form;
    ZChannelWordP1 = p1;
    ZChannelWordP2 = p2;
    return result;
}

std::string Grouped(long n) {
    // Built forwards, a comma before each group of three digits but the first.
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // With 1234567, commas fall where 6 and 3 digits remain, giving 1,234,567. The test for
        // '-' keeps -123456 from becoming -,123,456.
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

}  // namespace

bool HoldsUsableMinute(const char* path) {
    return KeepingFormFlags([&] { return Holds(path); });
}

bool SurveyMinutes(const char* path, MINUTE_SURVEY* survey) {
    return KeepingFormFlags([&] { return Survey(path, survey); });
}

std::string MinuteListText(const std::vector<int>& u) {
    // Three or more minutes in a row are written "4 to 9".
    std::string text;
    // The loop header does not advance i; the body steps over a whole span or a single number.
    for (std::size_t i = 0; i < u.size();) {
        std::size_t j = i;
        while (j + 1 < u.size() && u[j + 1] == u[j] + 1) ++j;
        if (i) text += ", ";
        text += std::to_string(u[i]);
        // For 4, 5, 6 at i = 0, j reaches 2 and "4 to 6" is written. For 4, 5 it reaches only 1,
        // so they come out singly as "4, 5".
        if (j >= i + 2) {
            text += " to " + std::to_string(u[j]);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return text;
}

std::string UnreadableMinutesText(const MINUTE_SURVEY& survey, bool cut) {
    // Signal behind the last minute is enough for a text even when each minute decodes.
    const bool behind = !cut && survey.bytesBehind > 0;
    if (survey.unreadable.empty() && !behind) return "";
    std::string text;
    if (!survey.unreadable.empty()) {
        text = std::to_string(survey.unreadable.size()) + " of its " + std::to_string(survey.minutes) + " minute" +
               (survey.minutes == 1 ? "" : "s") + " cannot be read whole (minute" + (survey.unreadable.size() == 1 ? "" : "s") +
               " ";
        text += MinuteListText(survey.unreadable) + ")";
    }
    // Minutes are named from 0, so with 30 of them the last is minute 29. Survey sets bytesBehind
    // only when there is at least one row, so this never names minute -1.
    if (behind)
        text += std::string(text.empty() ? "" : ", and ") + "the " + Grouped(survey.bytesBehind) +
                " bytes of signal behind its minute " + std::to_string(survey.minutes - 1) + " cannot be read";
    // No full stop is added, because ImportVentrixFile continues the sentence with its own.
    return text;
}
