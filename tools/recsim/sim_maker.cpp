// Making a simulated recorder folder.
//   ReadRecordingForSim          a recording's minutes, channel by channel
//   EncodeRecordStream           a record's frames as the recorder's byte stream
//   DamageFrame                  a frame the decoder must reject
//   WriteSectors / FillEntry     the record's sectors and its directory entry
//   MakeSimRecorder
#include "tools/recsim/sim_maker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "platform/kernel/byte_order.h"
#include "tools/output_file.h"
#include "tools/recsim/frame_encoder.h"

namespace {

// The same size as the device uses for bytes.bin; the two constants have to change together.
constexpr std::size_t kByteAreaSize = 4096;
constexpr std::uint32_t kCvr4FirstDataSector = 1;
// Sectors 0 to 7 hold the directory entries and the device takes sector 9 for the patient, so
// records begin behind them. A CVR-4 keeps its directory in bytes.bin and needs no such room.
constexpr std::uint32_t kCvr5FirstDataSector = 10;
// The first two bytes of every sector carry the record number, which leaves 510 of 512 for the
// stream.
constexpr int kStreamBytesPerSector = kSectorSize - 2;

// A damaged frame the decoder must drop: a CVR-5 frame with one changed byte fails its
// CRC; a CVR-4 frame, whose check is not compared, gets a field tag above 9.
void DamageFrame(StreamKind kind, std::uint8_t* raw, int length) {
    if (kind == StreamKind::Cvr5) {
        std::uint8_t& b = raw[length / 2];
        b ^= 0x01;
        // A flag byte in the middle would split the frame in two instead of spoiling it. The
        // second change makes the total 0x01 ^ 0x03 = 0x02, so the byte still differs from the
        // original in one bit.
        if (b == kStreamFlag) b ^= 0x03;
    } else {
        std::memset(raw, 0xA0, static_cast<std::size_t>(length));  // frame number 0xA0, then tag 10
    }
}

bool EncodeRecordStream(const SIM_MAKE_OPTIONS& o, const SIM_RECORD& r, long frameBase, const std::vector<long>& damaged,
                        std::vector<std::uint8_t>* stream, long* frames, std::string* error) {
    // The longest channel sets the number of frames; samples that do not fill a last frame are
    // dropped. MakeSimRecorder counts its total the same way, and the two must agree for the
    // damage to land where it was planned.
    std::size_t samples = 0;
    for (const auto& c : r.channel) samples = c.size() > samples ? c.size() : samples;
    const long count = static_cast<long>(samples / kFrameSamples);
    // One flag opens the stream and one follows each frame, so neighbouring frames share the flag
    // between them.
    stream->assign(1, kStreamFlag);
    // The numbers in damaged count frames over the whole recorder, and frameBase is the number of
    // frames in the records before this one. With frameBase 100, the entry 40 is passed over and
    // 130 means this record's frame 30.
    std::size_t nextDamage = 0;
    while (nextDamage < damaged.size() && damaged[nextDamage] < frameBase) ++nextDamage;
    for (long f = 0; f < count; ++f) {
        FRAME_CONTENT c{};
        // Frame numbers start from 0 in every record.
        c.frameNumber = static_cast<std::uint32_t>(f);
        for (int ch = 0; ch < 3; ++ch) {
            // An empty channel is sent as absent, not as zeros.
            c.present[ch] = !r.channel[ch].empty();
            if (c.present[ch])
                std::memcpy(c.channel[ch], r.channel[ch].data() + f * kFrameSamples, sizeof c.channel[ch]);
        }
        if (!r.marks.empty()) {
            for (int i = 0; i < kFrameSamples; ++i) {
                c.marks[i] = r.marks[static_cast<std::size_t>(f * kFrameSamples + i)];
                // Set by the first marked sample, so a frame without spikes carries no marks at
                // all.
                if (c.marks[i]) c.haveMarks = true;
            }
        }
        std::uint8_t raw[kMaxFrameBytes];
        const int n = EncodeStreamFrame(o.kind, c, raw);
        // One frame that cannot be coded fails the whole recorder; nothing is clipped to make it
        // fit.
        if (n < 0) {
            *error = "frame " + std::to_string(f) + " cannot be coded (a sample step beyond 127)";
            return false;
        }
        if (nextDamage < damaged.size() && damaged[nextDamage] == frameBase + f) {
            DamageFrame(o.kind, raw, n);
            ++nextDamage;
        }
        // Damage keeps a frame's length, so a damaged recorder has the same sectors and directory
        // as an undamaged one.
        stream->insert(stream->end(), raw, raw + n);
        stream->push_back(kStreamFlag);
    }
    *frames = count;
    return true;
}

bool WriteSectors(std::FILE* memory, std::uint32_t first, std::uint16_t recordNumber, const std::vector<std::uint8_t>& stream,
                  std::uint32_t* sectors) {
    // Rounded up to whole sectors: with 510 stream bytes a sector, 1021 bytes give (1021 + 509) /
    // 510 = 3 sectors, the last with a single byte.
    const std::uint32_t n = static_cast<std::uint32_t>((stream.size() + kStreamBytesPerSector - 1) / kStreamBytesPerSector);
    std::uint8_t sector[kSectorSize];
    // One seek is enough, as the sectors are written one behind the other.
    if (std::fseek(memory, static_cast<long>(first) * kSectorSize, SEEK_SET) != 0) return false;
    for (std::uint32_t s = 0; s < n; ++s) {
        std::memset(sector, kStreamFlag, sizeof sector);  // the tail of the last sector: flags only
        PutU16(sector, recordNumber);
        const std::size_t from = static_cast<std::size_t>(s) * kStreamBytesPerSector;
        const std::size_t len = stream.size() - from < static_cast<std::size_t>(kStreamBytesPerSector) ? stream.size() - from
                                                                                                       : kStreamBytesPerSector;
        std::memcpy(sector + 2, stream.data() + from, len);
        if (std::fwrite(sector, 1, sizeof sector, memory) != sizeof sector) return false;
    }
    *sectors = n;
    return true;
}

void FillEntry(std::uint8_t* e, const SIM_MAKE_OPTIONS& o, const SIM_RECORD& r, int index, std::uint32_t first,
               std::uint32_t end, long frames, bool open) {
    std::memset(e, 0, kDirEntrySize);
    PutU16(e + kDirRecorderNumber, o.recorderNumber);
    // The same sum MakeSimRecorder passes to WriteSectors, so the entry and the heads of its
    // sectors agree on the record number.
    PutU16(e + kDirRecordNumber, static_cast<std::uint16_t>(o.firstRecordNumber + index));
    e[kDirNumberByte] = static_cast<std::uint8_t>(index + 1);
    // The year is stored as its distance from 2000 in one byte; the other four start fields go in
    // unchanged.
    e[kDirStart] = static_cast<std::uint8_t>(r.start[0] - 2000);
    for (int i = 1; i < 5; ++i) e[kDirStart + i] = static_cast<std::uint8_t>(r.start[i]);
    std::tm t{};
    t.tm_year = r.start[0] - 1900;
    t.tm_mon = r.start[1] - 1;
    t.tm_mday = r.start[2];
    t.tm_hour = r.start[3];
    // At 7500 samples a minute, with a part of a minute dropped. The sum may pass 59, and timegm
    // carries it on: a start at 23:50 with 45 minutes gives minute 95 and ends at 00:35 of the
    // next day. timegm and gmtime_r work in UTC, so the host's time zone and summer time do not
    // shift the result.
    t.tm_min = r.start[4] + static_cast<int>(frames * kFrameSamples / 7500);
    const std::time_t when = timegm(&t);
    std::tm endTime{};
    gmtime_r(&when, &endTime);
    // The end is stored as month, day, hour and minute, without a year.
    e[kDirEnd] = static_cast<std::uint8_t>(endTime.tm_mon + 1);
    e[kDirEnd + 1] = static_cast<std::uint8_t>(endTime.tm_mday);
    e[kDirEnd + 2] = static_cast<std::uint8_t>(endTime.tm_hour);
    e[kDirEnd + 3] = static_cast<std::uint8_t>(endTime.tm_min);
    PutU32(e + kDirFirstSector, first);
    // An open record gets its first sector as its end, so a program cannot take the length from
    // the directory. recorder.ini still lists the true end, on which the device measures the pull.
    PutU32(e + kDirEndSector, open ? first : end);
    e[kDirOpenFlag] = open ? kRecordStillOpen : 0;
}

}  // namespace

// Reads the header with one handle, lets BuildBlockIndex go over the file by its path, then opens
// it again for the signal. On false the record may be partly filled and must not be used.
bool ReadRecordingForSim(const std::string& path, SIM_RECORD* record, std::string* error) {
    *record = SIM_RECORD{};
    std::uint8_t headerBytes[kRecordHeaderSize] = {};
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) {
        *error = "cannot open " + path;
        return false;
    }
    const bool haveHeader = FileRead(headerBytes, kRecordHeaderSize, 1, h) == 1;
    FileClose(h);
    if (!haveHeader) {
        *error = path + " is too short for a recording";
        return false;
    }
    RECORD_HEADER header;
    DecodeRecordHeader(headerBytes, &header);
    const int start[5] = {header.year, header.month, header.day, header.startHour, header.startMinute};
    std::memcpy(record->start, start, sizeof start);
    for (int i = 0; i < 3; ++i) record->scale[i] = GetU16(headerBytes + 18 + 2 * i);

    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t oldHeader[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    const int rows = BuildBlockIndex(index.get(), oldHeader, path.c_str(), &spikes);
    // A row is one minute of the recording; a failed index and an empty one are refused alike.
    if (rows <= 0) {
        *error = path + ": no minutes to read";
        return false;
    }
    h = FileOpen(path.c_str(), "rb");
    if (!h) {
        *error = "cannot open " + path;
        return false;
    }
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> minute(kPlainValuesPerBlock);
    bool ok = true;
    for (int c = 0; c < 3 && ok; ++c) {
        // A channel the recording lacks stays empty, which EncodeRecordStream later sends as
        // absent.
        if (!index->channelFlags[c]) continue;
        record->channel[c].reserve(static_cast<std::size_t>(rows) * kPlainValuesPerBlock);
        for (int r = 0; r < rows && ok; ++r) {
            ok = ReadSignalBlock(index.get(), buffer.get(), r, c + 1, h, 9, 12, minute.data(), minute.size()) == 1;
            // The values are stored as unsigned 16-bit words and taken as signed samples. The
            // minute is appended even when its block failed, but ok then ends both loops and the
            // caller gets false.
            for (std::uint16_t v : minute) record->channel[c].push_back(static_cast<std::int16_t>(v));
        }
    }
    FileClose(h);
    if (!ok) *error = path + ": a signal block cannot be read";
    return ok;
}

bool MakeSimRecorder(const std::string& folder, const SIM_MAKE_OPTIONS& o, const std::vector<SIM_RECORD>& records,
                     std::string* error, long* framesWritten) {
    // The directory has a fixed number of entries and each record takes one.
    if (records.empty() || records.size() > kDirEntryCount) {
        *error = "a recorder holds 1 to 8 records";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    long totalFrames = 0;
    // The frames are counted before anything is encoded, because the damage is spread over the
    // total.
    for (const SIM_RECORD& r : records) {
        std::size_t samples = 0;
        for (const auto& c : r.channel) samples = c.size() > samples ? c.size() : samples;
        totalFrames += static_cast<long>(samples / kFrameSamples);
    }
    std::vector<long> damaged;
    // Puts each damaged frame in the middle of an equal share of the total: 3 over 600 frames
    // gives 600 / 6 = 100, then 300 and 500.
    for (int k = 0; k < o.damage && totalFrames > 0; ++k) damaged.push_back((2L * k + 1) * totalFrames / (2L * o.damage));
    constexpr long kFramesPerMinute = 7500 / kFrameSamples;
    // A negative start means no span. The last minute is included, so 0 to 4 covers five minutes,
    // and the span is cut off at the last frame.
    if (o.damageFromMinute >= 0)
        for (long f = o.damageFromMinute * kFramesPerMinute; f < (o.damageToMinute + 1L) * kFramesPerMinute && f < totalFrames; ++f)
            damaged.push_back(f);
    // The spread frames and the span are mixed here, while EncodeRecordStream goes through the
    // list once from front to back.
    std::sort(damaged.begin(), damaged.end());

    // Every file is written under a temporary name and renamed when all are whole: a write that
    // fails (a full disk) leaves the folder as it was, never a memory cut short.
    const std::string memoryPath = folder + "/memory.bin", iniPath = folder + "/recorder.ini",
                      bytesPath = folder + "/bytes.bin";
    // Asked for all three paths before anything is written. When the loop ends *error is empty,
    // and the error->empty() tests further down rely on that to keep the first message.
    for (const std::string& path : {memoryPath, iniPath, bytesPath}) {
        *error = OutputFileRefusal(path);
        if (!error->empty()) return false;
    }
    std::FILE* memory = std::fopen(TemporaryOutputPath(memoryPath).c_str(), "w+b");
    if (!memory) {
        *error = "cannot create " + memoryPath;
        return false;
    }
    std::vector<std::uint8_t> directory(kDirAreaSize, 0);
    std::ostringstream ini;
    ini << "kind " << (o.kind == StreamKind::Cvr5 ? "cvr5" : "cvr4") << '\n';
    ini << "pull-at " << o.pullAtPercent << '\n';
    ini << "rate " << o.rate << '\n';
    // A firstSector of 0 means the usual place for the kind.
    std::uint32_t sector = o.firstSector ? o.firstSector : o.kind == StreamKind::Cvr5 ? kCvr5FirstDataSector : kCvr4FirstDataSector;
    long frameBase = 0;
    bool ok = true;
    for (std::size_t i = 0; i < records.size() && ok; ++i) {
        std::vector<std::uint8_t> stream;
        long frames = 0;
        std::uint32_t sectors = 0;
        ok = EncodeRecordStream(o, records[i], frameBase, damaged, &stream, &frames, error);
        if (!ok) break;
        ok = WriteSectors(memory, sector, static_cast<std::uint16_t>(o.firstRecordNumber + i), stream, &sectors);
        if (!ok) {
            *error = "cannot write " + folder + "/memory.bin";
            break;
        }
        // Only the last record can be open.
        const bool open = o.openLast && i + 1 == records.size();
        FillEntry(directory.data() + i * kDirEntrySize, o, records[i], static_cast<int>(i), sector, sector + sectors, frames, open);
        ini << "record " << sector << ' ' << sector + sectors << '\n';
        // Each record begins on a fresh sector directly behind the one before.
        sector += sectors;
        frameBase += frames;
    }
    // On a CVR-5 the directory is part of the sector memory, one entry at the head of each of the
    // first sectors. Unused entries are written too, as zeros. The sectors between the directory
    // and the first record are not written and read as 0.
    if (ok && o.kind == StreamKind::Cvr5) {
        std::uint8_t s[kSectorSize];
        for (int i = 0; i < kDirEntryCount && ok; ++i) {
            std::memset(s, 0, sizeof s);
            std::memcpy(s, directory.data() + i * kDirEntrySize, kDirEntrySize);
            ok = std::fseek(memory, static_cast<long>(i) * kSectorSize, SEEK_SET) == 0 && std::fwrite(s, 1, sizeof s, memory) == sizeof s;
        }
    }
    // The data is forced to disk before the file gets its final name, so that name cannot end up
    // on contents that were never stored. The file is closed even when an earlier step failed.
    if (std::fflush(memory) != 0 || ::fsync(fileno(memory)) != 0) ok = false;
    if (std::fclose(memory) != 0) ok = false;
    if (!ok && error->empty()) *error = "cannot write " + memoryPath;
    std::vector<std::pair<std::string, std::string>> files = {{iniPath, ini.str()}};
    // A CVR-4 has its directory at the start of the byte area; the rest of the area is zeros. The
    // copy relies on kDirAreaSize not exceeding kByteAreaSize.
    if (o.kind == StreamKind::Cvr4) {
        std::string area(kByteAreaSize, '\0');
        std::memcpy(area.data(), directory.data(), directory.size());
        files.emplace_back(bytesPath, area);
    }
    std::string why;
    // The small files are written only when the memory is complete; the memory gets its final name
    // last.
    ok = ok && WriteOutputFiles(files, &why);
    if (!ok && error->empty()) *error = why;
    if (ok) {
        // A device made anew starts untouched: no state of an earlier one, no byte area of a cvr4.
        std::filesystem::remove(folder + "/state.txt", ec);
        // A folder remade from a CVR-4 to a CVR-5 loses its old byte area. ec takes any failure,
        // and a file that does not exist is not one.
        if (o.kind != StreamKind::Cvr4) std::filesystem::remove(bytesPath, ec);
    }
    ok = FinishOutputFile(TemporaryOutputPath(memoryPath), memoryPath, ok, error);
    if (!ok) *error += "; the recorder folder " + folder + " was left as it was";
    // Set on failure as well, and damaged frames are counted like the others.
    if (framesWritten) *framesWritten = totalFrames;
    return ok;
}
