// Examination upload and removal (see archive_upload.h).
#include "holdrix/patients/archive_upload.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/patients/db_text.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"

// Sends one finished examination, an ident file and its recording, to a public and a private
// database, and deletes one again by its key. FillToCvrDB drives the path: it reads the file
// parts, decodes the beats, stores the recording in chunks, then the table rows in one
// transaction, then the identity row, and at last fetches the recording back to compare it. The
// upload helpers stamp their records with the key through FillKey and hand them to InsertRec,
// where 0 means success. UploadMinuteCount is shared state: DecodeRRBlocks sets it and UploadEvent
// and UploadTrend take their length from it, so decoding must come first.
std::atomic<int> UploadMinuteCount{0};

// Ends the process on the spot when the environment variable names this step. SIGKILL can't be
// caught, so no cleanup runs and databases and files stay as they stand: step 1 is after the
// public commit, 2 after the hidden row, 3 after the read-back and before the files go. Without
// the variable nothing happens.
void UploadKillStep(int step) {
    const char* killStep = std::getenv("HOLDRIX_UPLOAD_KILL_STEP");
    if (killStep && std::atoi(killStep) == step) raise(SIGKILL);
}

namespace {

// Callers without a progress display pass null, as FillToCvrDB does for its clean-up removal.
void SetPercent(std::atomic<std::int16_t>* percent, int value) {
    if (percent) percent->store(value);
}

// A null word means that the upload can't be cancelled.
bool Cancelled(const std::atomic<int>* cancel) { return cancel && cancel->load() != 0; }

std::FILE* OpenRead(const char* path) { return std::fopen(plat::NativePath(path).c_str(), "rb"); }

// The file's numbers are little-endian. They are put together byte by byte, so neither the
// alignment of p nor the byte order of the machine matters: bytes 34 12 (hex) give 0x1234.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A code item's text when its set flag is on, else empty.
std::string ItemText(const std::uint8_t* item) {
    if (!item[0]) return std::string();
    const char* text = reinterpret_cast<const char*>(item + 1);
    // The length is bounded at 13 because a text that fills its item has no terminating zero; the
    // next byte is already the next item's flag.
    return std::string(text, strnlen(text, 13));
}

// Asks for at most capacity - 1 characters, so that the field's last byte is left for the
// terminating zero. A longer text is cut.
void CopyText(char* out, std::size_t capacity, const std::string& text) { CopyN(out, text.c_str(), capacity - 1); }

// Works for the record types that carry the common `key` head. The update time is taken anew for
// each record, so the rows of one examination can differ in DB_UPD; the other three fields are
// what ties them together.
template <typename Rec>
void FillKey(Rec* record, const UPLOAD_KEY& key) {
    NowTm(&record->key.DB_UPD);
    record->key.DB_P_CODE = key.patientCode;
    TimeCodeToTm(key.examinationCode, &record->key.DB_T_CODE);
    record->key.DB_S_CODE = key.stationCode;
}

// The blob only borrows the vector's bytes: the vector must live, unchanged, until InsertRec has
// returned. An empty vector gives length 0 with a null pointer.
DB_BLOB_TYPE BlobOf(const std::vector<std::uint8_t>& bytes) {
    return {static_cast<std::uint32_t>(bytes.size()),
            bytes.empty() ? nullptr : const_cast<unsigned char*>(bytes.data())};
}

std::string Number(long long value) { return std::to_string(value); }

void JournalBanner(const char* title, const char* mark) {
    Journal("--- -----------------", "", 0);
    Journal(title, mark, 0);
    Journal("--- -----------------", "", 0);
}

// Runs a statement whose result set nobody needs, such as START TRANSACTION or COMMIT. A failure
// is journalled without a box; what it means for the upload is decided by the caller.
bool Statement(MYSQL* connection, const char* sql) {
    if (mysql_query(connection, sql) == 0) return true;
    Journal("*** statement error", mysql_error(connection), 0);
    return false;
}

// A small integer select that tells a failed query (false) from an empty answer (true, 0).
bool SelectCount(MYSQL* connection, const std::string& query, long long* value) {
    *value = 0;
    int answer = 0;
    if (DBSelectInt(connection, query.c_str(), &answer)) {
        *value = answer;
        return true;
    }
    // No value came back. With error number 0 the query itself ran, so the answer is "nothing
    // there" and *value keeps its 0. UploadXFile needs this difference: nothing stored means start
    // at byte 0, a failed query means stop.
    return mysql_errno(connection) == 0;
}

// Ties a DB_TYPE name to the row's place in the trend block. The upload order is not the row
// order: EL_1 is sent right after ST_1 but lies in row 10, so the row number must stay with its
// name when entries are moved.
struct TrendName {
    const char* name;
    int row;
};
// In upload order.
const TrendName kTrendRows[] = {{"HR_X", 0},  {"HR_A", 1},  {"HR_N", 2},  {"AFIB", 3},  {"ST_1", 4},  {"EL_1", 10},
                                {"ST_2", 5},  {"EL_2", 11}, {"ST_3", 6},  {"EL_3", 12}, {"SVES", 7},  {"VES", 8},
                                {"PM", 9},    {"AQRS", 13}, {"QT_1", 14}, {"QT_2", 15}, {"QT_3", 16}};

// The index is the slot number in the diary area, so the order is part of the file format: PALP is
// entry 14 and is read from 2123 + 14 * 189 = 4769.
const char* const kDiaryWords[18] = {"MED1", "MED2", "MED3", "MED4", "MED5", "MED6", "MED7", "MED8", "MED9",
                                     "MED10", "CIG",  "COF",  "ALC",  "CHP",  "PALP", "DYSP", "IND",  "FAI"};

// One group of code items in the 6103-byte table: `items` entries of 14 bytes from `offset`,
// stored under the field name with `list` as their code type.
struct CodeField {
    const char* field;
    std::size_t offset;
    int items;
    const char* list;
};
// The groups must not reach into their neighbours, and offset + 14 * items shows it: CADI ends at
// 681 + 224 = 905, where CAOP starts, and CAOP at 905 + 84 = 989, where FODI starts. MEDD ends at
// 1983 + 140 = 2123, the first diary slot.
const CodeField kCodeFields[] = {{"CADI", 681, 16, "ICD"}, {"FODI", 989, 16, "ICD"}, {"AMI", 1213, 6, "ICD"},
                                 {"OTDI", 1325, 16, "ICD"}, {"CAOP", 905, 6, "ICD"},  {"PASS", 1605, 6, "PASS"},
                                 {"MEDC", 1703, 10, "ATC"}, {"MEDB", 1843, 10, "ATC"}, {"MEDD", 1983, 10, "ATC"}};

constexpr std::size_t kDiarySlotOffset = 2123;
// One flag byte and 188 bytes of minute bits, room for 1504 minutes.
constexpr std::size_t kDiarySlotBytes = 189;

// The three arguments are finished SQL literals from KeyLiterals, quoted where their type asks for
// it; nothing is escaped here. The word WHERE is left to the caller.
std::string ExamTableCondition(const std::string& p, const std::string& t, const std::string& s) {
    return "DB_P_CODE = " + p + " AND DB_T_CODE = " + t + " AND DB_S_CODE = " + s;
}

// The caller owns the connection and gives it back through DBCloseLogged. Null means that it could
// not be opened.
MYSQL* OpenPublic() {
    const DB_CONN_SETTINGS& s = DbSettings;
    MYSQL* connection = nullptr;
    if (DBOpenLogged(&connection, s.publicHost, s.user.c_str(), s.password.c_str(), s.publicDatabase, s.port) != 0)
        return nullptr;
    return connection;
}

// The private database has a host and name of its own but shares user, password and port with the
// public one. Of the tables here only HIDDEN is written and deleted through it.
MYSQL* OpenPrivate() {
    const DB_CONN_SETTINGS& s = DbSettings;
    MYSQL* connection = nullptr;
    if (DBOpenLogged(&connection, s.privateHost, s.user.c_str(), s.password.c_str(), s.privateDatabase.c_str(),
                     s.port) != 0)
        return nullptr;
    return connection;
}

// The stored recording fetched back from the database beside its copy, byte for byte the
// same: only then may the data folder's recording go.
// `tell`: a failure is journalled as an error (with its box).
bool StoredCopyReadsBack(const UPLOAD_KEY& key, const std::string& copyPath, bool tell) {
    // The fetched file gets a folder of its own beside the copy, so that it can't overwrite the
    // copy it is to be compared with. A path without a separator puts the folder into the current
    // directory.
    const std::size_t slash = copyPath.find_last_of("\\/");
    const std::string folder = (slash == std::string::npos ? std::string() : copyPath.substr(0, slash + 1)) + "readback";
    plat::KMakeDirectory(folder);
    DB_KEY_HEAD head{};
    head.DB_P_CODE = key.patientCode;
    TimeCodeToTm(key.examinationCode, &head.DB_T_CODE);
    head.DB_S_CODE = key.stationCode;
    char name[81];
    const int fetched = GetArchXFile(head, folder.c_str(), name, sizeof name, nullptr, nullptr);
    if (fetched != 0) {
        Journal("*** read back error", ("the stored recording cannot be fetched, code " + Number(fetched)).c_str(),
                tell ? 1 : 0);
        return false;
    }
    const std::string back = folder + "\\" + name;
    bool same = false;
    std::FILE* a = OpenRead(copyPath.c_str());
    std::FILE* b = OpenRead(back.c_str());
    if (a && b) {
        std::vector<unsigned char> x(65536), y(65536);
        for (;;) {
            // Both files are read in step, 65536 bytes at a time. They are the same only when both
            // end in the same round: two files of 70000 bytes compare 65536, then 4464, then 0
            // bytes, and the round with 0 settles it. A shorter or longer file shows in n != m.
            const std::size_t n = std::fread(x.data(), 1, x.size(), a), m = std::fread(y.data(), 1, y.size(), b);
            if (n != m || std::memcmp(x.data(), y.data(), n) != 0) break;
            if (n == 0) {
                same = true;
                break;
            }
        }
    }
    if (a) std::fclose(a);
    if (b) std::fclose(b);
    // The file has to go first, since a folder that still holds something can't be removed.
    std::remove(plat::NativePath(back).c_str());
    std::remove(plat::NativePath(folder).c_str());
    if (!same) Journal("*** read back error", ("the stored recording differs from " + copyPath).c_str(), tell ? 1 : 0);
    return same;
}

}  // namespace

// The fields lie back to back without padding: 177 bytes of identity, then the codes at 177, 181
// and 185, up to byte 187. They are taken one at a time because the struct's own layout may hold
// gaps. EncodeIdentRecord must keep the same offsets.
void DecodeIdentRecord(const std::uint8_t* bytes, EXAM_IDENT_TYPE* ident) {
    std::memcpy(ident->identity, bytes, sizeof ident->identity);
    ident->patientCode = U32(bytes + 177);
    ident->examinationCode = U32(bytes + 181);
    ident->stationCode = U16(bytes + 185);
}

void EncodeIdentRecord(const EXAM_IDENT_TYPE& ident, std::uint8_t* bytes) {
    std::memcpy(bytes, ident.identity, sizeof ident.identity);
    PutU32(bytes + 177, ident.patientCode);
    PutU32(bytes + 181, ident.examinationCode);
    PutU16(bytes + 185, ident.stationCode);
}

// An ident file and its recording differ only in the third character from the end, so a name
// ending in .I01 leads to one ending in .X01. A path shorter than three characters comes back as
// it is.
std::string RecordingPathOfIdent(const char* identPath) {
    std::string path = identPath;
    if (path.size() >= 3) path[path.size() - 3] = 'X';
    return path;
}

// Returns 1 only for a whole record. On 0 `ident` is untouched, because decoding starts after the
// full read.
int ReadIdentRecord(const char* path, EXAM_IDENT_TYPE* ident) {
    std::FILE* file = OpenRead(path);
    if (!file) return 0;
    std::uint8_t bytes[kIdentFileSize];
    std::size_t read = std::fread(bytes, kIdentFileSize, 1, file);
    std::fclose(file);
    if (read != 1) return 0;
    DecodeIdentRecord(bytes, ident);
    return 1;
}

// Returns how many parts were read, in the order head, table, trend block; each is tried only when
// the one before came in whole. FillToCvrDB accepts nothing but 3. `ihTab` needs room for 6103
// bytes and `trendBlock` for kTrendBlockSize.
int ReadRecordingParts(const char* path, RR_HEAD* head, std::uint8_t* ihTab, std::uint8_t* trendBlock) {
    std::FILE* file = OpenRead(path);
    if (!file) return 0;
    int items = 0;
    std::uint8_t raw[kRrHeadSize];
    if (std::fseek(file, kRrHeadOffset, SEEK_SET) == 0 && std::fread(raw, kRrHeadSize, 1, file) == 1) {
        for (int i = 0; i < 8; ++i) head->word[i] = U32(raw + 4 * i);
        ++items;
        // There is no seek before this read: the table follows the head directly in the file.
        if (std::fread(ihTab, 6103, 1, file) == 1) {
            ++items;
            if (std::fseek(file, kTrendBlockOffset, SEEK_SET) == 0 && std::fread(trendBlock, kTrendBlockSize, 1, file) == 1)
                ++items;
        }
    }
    std::fclose(file);
    return items;
}

// Unpacks the RR blocks into one byte per beat for each of five buffers, and for each minute notes
// the index of its first beat. A missing file, or a block start past the end, gives no beats and
// one minute. Sets UploadMinuteCount, so it must run before UploadEvent and UploadTrend.
int DecodeRRBlocks(const char* path, const RR_HEAD& head, RR_BUFFERS* buffers) {
    *buffers = RR_BUFFERS{};
    std::uint32_t blocks = 0;
    std::FILE* file = OpenRead(path);
    long long length = file ? FileLength(file) : 0;
    const std::uint32_t first = head.word[1];
    if (file && first < length) {
        blocks = head.word[2];
        // The head's block count is limited to the whole blocks that fit behind the start, so a
        // wrong count can't size the buffers. With 10 blocks of room and 12 in the head, 10 are
        // kept and the journal says so.
        long long room = (length - first) / static_cast<long long>(kRrBlockSize);
        if (blocks > room) {
            Journal("*** RR blocks past the end of the file", ("kept: " + Number(room) + " of " + Number(blocks)).c_str(),
                    0);
            blocks = static_cast<std::uint32_t>(room);
        }
    }
    const std::size_t beatRoom = static_cast<std::size_t>(blocks) * kRrEntriesPerBlock;
    // Sized for the largest possible number of beats, so the loop can write by index; the unused
    // rest is cut off at the end.
    for (auto* v : {&buffers->fmrr, &buffers->qrs, &buffers->pm, &buffers->minHi, &buffers->minLo}) v->assign(beatRoom, 0);
    for (auto* v : {&buffers->rrHi, &buffers->rrMi, &buffers->rrLo}) v->assign(kUploadMinutes, 0);

    std::uint32_t i = 0, m = 0, carry = 0, elapsed = 0;
    bool full = false;
    if (blocks && std::fseek(file, static_cast<long>(first), SEEK_SET) == 0) {
        std::uint8_t block[kRrBlockSize];
        for (std::uint32_t b = 0; b < blocks && !full; ++b) {
            // A short read ends the decoding, and the beats unpacked so far are kept.
            if (std::fread(block, kRrBlockSize, 1, file) != 1) break;
            int entries = U16(block + 4);
            // The count in the block is held to what a block can carry. Without this a larger
            // value would read past `block` and write past the beat buffers.
            if (entries > kRrEntriesPerBlock) entries = kRrEntriesPerBlock;
            for (int e = 0; e < entries; ++e) {
                const std::uint8_t* entry = block + 6 + 8 * e;
                // The stored byte is v / 8, and the remainder goes over to the next beat so that
                // cutting off doesn't add up. Three entries of 203 give v = 203, 206 and 209,
                // stored as 25, 25 and 26.
                std::uint32_t v = (U16(entry) + carry) % 65536u;
                carry = v % 8;
                // Asked before anything is written: this beat would open minute m + 1, for which
                // the minute buffers have no place. The beat is left out and `full` ends the outer
                // loop too.
                if (elapsed + (v % 2048) * 4 > 60000 && m + 1 >= kUploadMinutes) {
                    Journal("*** RR beats past minute 1,499 left out", ("beats: " + Number(i)).c_str(), 0);
                    full = true;
                    break;
                }
                buffers->fmrr[i] = static_cast<std::uint8_t>((v / 8) % 256);
                elapsed += (v % 2048) * 4;
                std::uint16_t label = U16(entry + 2);
                // Packs the label into one byte: the low seven bits stay and bit 12 moves to bit
                // 7. 0x1005 becomes 0x85.
                buffers->qrs[i] = static_cast<std::uint8_t>((label & 0x7F) | ((label & 0x1000) ? 0x80 : 0));
                buffers->pm[i] = entry[6];
                // One step is enough. The low 11 bits allow at most 2047 * 4 = 8188 for a beat, so
                // a beat can't pass two minute borders.
                if (elapsed > 60000) {
                    ++m;
                    // The index of the beat that crossed the border is split over three byte
                    // buffers: beat 70000 is stored as 1, 17, 112 (65536 + 4352 + 112). Minute 0
                    // needs no entry, as its zeros already mean beat 0.
                    buffers->rrHi[m] = static_cast<std::uint8_t>((i / 65536) % 256);
                    buffers->rrMi[m] = static_cast<std::uint8_t>((i / 256) % 256);
                    buffers->rrLo[m] = static_cast<std::uint8_t>(i % 256);
                    elapsed -= 60000;
                }
                // Set after the minute step, so the crossing beat counts to the new minute, in
                // agreement with rrHi, rrMi and rrLo. Minute 300 is stored as 1 and 44.
                buffers->minHi[i] = static_cast<std::uint8_t>((m / 256) % 256);
                buffers->minLo[i] = static_cast<std::uint8_t>(m % 256);
                ++i;
            }
        }
    }
    if (file) std::fclose(file);
    for (auto* v : {&buffers->fmrr, &buffers->qrs, &buffers->pm, &buffers->minHi, &buffers->minLo}) v->resize(i);
    // m is the index of the last minute, hence one more entry than borders crossed.
    for (auto* v : {&buffers->rrHi, &buffers->rrMi, &buffers->rrLo}) v->resize(m + 1);
    buffers->beats = i;
    buffers->minutes = m + 1;
    UploadMinuteCount = static_cast<int>(m + 1);
    return static_cast<int>(m + 1);
}

// Turns the three key values into SQL literals by the table's own column descriptions, so that a
// condition compares in the form in which the columns are declared. `head` is copied because the
// field references point into the struct being read.
void KeyLiterals(MYSQL* connection, const TABLE_DESC_TYPE* desc, const DB_KEY_HEAD& head, std::string* p,
                 std::string* t, std::string* s) {
    DB_KEY_HEAD key = head;
    struct One {
        const char* name;
        DbFieldRef ref;
        std::string* out;
    } ones[] = {{"DB_P_CODE", {&key.DB_P_CODE, sizeof key.DB_P_CODE, true}, p},
                {"DB_T_CODE", {&key.DB_T_CODE, sizeof key.DB_T_CODE, false}, t},
                {"DB_S_CODE", {&key.DB_S_CODE, sizeof key.DB_S_CODE, false}, s}};
    for (One& one : ones) {
        one.out->clear();
        int index = 0;
        if (FindDescField(desc, one.name, &index)) {
            ValueToSqlLiteral(connection, one.out, &desc->fields[index], one.ref);
        } else {
            // Without a description the literal is formed as the key columns' types ask.
            FIELD_DESC_TYPE field{};
            field.type = std::strcmp(one.name, "DB_T_CODE") == 0 ? 'D' : 'N';
            field.width = 1;
            ValueToSqlLiteral(connection, one.out, &field, one.ref);
        }
    }
}

// The same for codes as the files hold them: the examination code becomes a date and time first,
// since DB_T_CODE is a time column and not a number.
void KeyLiterals(MYSQL* connection, const TABLE_DESC_TYPE* desc, std::uint32_t patientCode,
                 std::uint32_t examinationCode, std::uint16_t stationCode, std::string* p, std::string* t,
                 std::string* s) {
    DB_KEY_HEAD key{};
    key.DB_P_CODE = patientCode;
    TimeCodeToTm(examinationCode, &key.DB_T_CODE);
    key.DB_S_CODE = stationCode;
    KeyLiterals(connection, desc, key, p, t, s);
}

// Gives the condition without the word WHERE and returns its length. The key columns are described
// by HIDDEN here; RemoveFromCvrDB uses the condition for the public tables as well, so the key
// columns must keep the same form in all of them.
int BuildExamWhere(MYSQL* connection, std::uint32_t patientCode, std::uint32_t examinationCode,
                   std::uint16_t stationCode, std::string* out) {
    TABLE_DESC_TYPE desc;
    ReadTableDesc("HIDDEN", &desc);
    std::string p, t, s;
    KeyLiterals(connection, &desc, patientCode, examinationCode, stationCode, &p, &t, &s);
    *out = ExamTableCondition(p, t, s);
    return static_cast<int>(out->size());
}

// FillToCvrDB stores the public rows under this key, while the hidden row and the clean-up take
// the codes of the ident record. The two files must therefore carry the same codes, or the parts
// of an examination can't be found together.
UPLOAD_KEY KeyOfIhTab(const std::uint8_t* ihTab) {
    UPLOAD_KEY key;
    key.patientCode = U32(ihTab + 182);
    key.examinationCode = U32(ihTab + 186);
    key.stationCode = U16(ihTab + 190);
    return key;
}

// The diary's minute 0 is 07:00, and the result is the minute at which the recording started.
// 2403150930 (09:30) gives 2 * 60 + 30 = 150; a start at 06:30 belongs to the end of that day and
// gives 23 * 60 + 30 = 1410. A time that doesn't exist gives 0.
int DiaryStartIndex(std::uint32_t examinationCode) {
    int hour = static_cast<int>(examinationCode / 100 % 100);
    int minute = static_cast<int>(examinationCode % 100);
    if (hour > 23 || minute > 59) return 0;
    return hour >= 7 ? (hour - 7) * 60 + minute : (hour + 17) * 60 + minute;
}

// Trend rows begin at a full hour, so only the minute counts: a start at 09:30 gives 30. A minute
// above 59 gives 0.
int TrendStartIndex(std::uint32_t examinationCode) {
    int minute = static_cast<int>(examinationCode % 100);
    return minute > 59 ? 0 : minute;
}

// Stores the recording as XFILE rows, each with its offset and length. The rows go in ahead of the
// caller's transaction, so those of a stopped run remain and the next run goes on behind them. A
// cancel is noticed between chunks, not within one. An unreadable file gives kDbReadFailed, which
// makes the caller keep the files.
int UploadXFile(MYSQL* connection, const UPLOAD_KEY& key, const char* path, std::int32_t chunkSize,
                std::atomic<std::int16_t>* percent, int first, int last, const std::atomic<int>* cancel) {
    TABLE_DESC_TYPE desc;
    ReadTableDesc("XFILE", &desc);
    auto record = std::make_unique<XFILE_REC_TYPE>();
    FillKey(record.get(), key);
    std::string name = path;
    std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // Only the bare name is stored; the folder of the copy means nothing in the database.
    CopyText(record->DB_X_FNAME, sizeof record->DB_X_FNAME, name);

    std::FILE* file = OpenRead(path);
    if (!file) {
        Journal("*** XFILE error", ("File not found: " + std::string(path)).c_str(), 1);
        return kDbReadFailed;
    }
    if (chunkSize <= 0) chunkSize = kDefaultChunkSize;
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[static_cast<std::size_t>(chunkSize)]);
    if (!chunk) {
        std::fclose(file);
        Journal("*** XFILE error", "not enough memory", 1);
        return 3;
    }
    FileDateTm(file, &record->DB_X_FDATE);
    const long long length = FileLength(file);
    record->DB_X_FLENGTH = static_cast<std::int32_t>(length);

    std::string p, t, s;
    KeyLiterals(connection, &desc, key.patientCode, key.examinationCode, key.stationCode, &p, &t, &s);
    const std::string where = " WHERE " + ExamTableCondition(p, t, s);
    // The end of the furthest stored chunk is where sending goes on. With 100000-byte chunks, a
    // run stopped after two rows leaves MAX = 200000. It is a byte position and not a row count,
    // so a changed chunk size does no harm.
    long long start = 0;
    if (!SelectCount(connection, "SELECT MAX(DB_X_SEEK+DB_X_LENGTH) FROM XFILE" + where, &start)) {
        std::fclose(file);
        return static_cast<int>(mysql_errno(connection));
    }
    {
        // A TAB row marks an examination as completely stored, because it is committed together
        // with the other tables. Chunks without it belong to a run that did not finish.
        std::string query = "SELECT DB_P_CODE FROM TAB" + where;
        int rows = DBSelectNr(connection, query.c_str());
        if (rows == 0 && mysql_errno(connection) != 0) {
            std::fclose(file);
            return static_cast<int>(mysql_errno(connection));
        }
        if (rows > 0) {
            // Told by the caller once it knows whether the stored examination is this one.
            std::fclose(file);
            Journal("*** XFILE error", "duplicate entry", 0);
            return kDbDuplicate;
        }
    }
    if (start < 0 || start > length) start = 0;

    long long steps = length / chunkSize;
    // Spreads first to last over the chunks, counting those already stored. From 4 to 89 with ten
    // chunks a step is 8.5, and a run that goes on after three of them starts at 29. A file
    // smaller than one chunk counts as one step, which avoids a division by zero.
    double step = static_cast<double>(last - first) / static_cast<double>(steps > 0 ? steps : 1);
    double progress = first + static_cast<double>(start / chunkSize) * step;
    SetPercent(percent, static_cast<int>(progress));

    int result = 0;
    long long offset = start;
    // When an earlier run had stored the last chunk too, the loop is not entered and the result is
    // 0: only the tables are still to come.
    while (offset < length) {
        if (Cancelled(cancel)) {
            result = kDbUploadBroken;
            break;
        }
        long long size = length - offset < chunkSize ? length - offset : chunkSize;
        if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
            std::fread(chunk.get(), 1, static_cast<std::size_t>(size), file) != static_cast<std::size_t>(size)) {
            Journal("*** XFILE error", ("Can't read " + Number(size) + " byte").c_str(), 1);
            result = 2;
            break;
        }
        record->DB_X_SEEK = static_cast<std::int32_t>(offset);
        record->DB_X_LENGTH = static_cast<std::int32_t>(size);
        // The record points into the one chunk buffer, which the next round overwrites; the row
        // has to be inserted before that.
        record->DB_X_FILE = {static_cast<std::uint32_t>(size), chunk.get()};
        result = InsertRec(connection, record.get(), &desc);
        progress += step;
        SetPercent(percent, static_cast<int>(progress));
        offset += size;
        if (result != 0) break;
    }
    std::fclose(file);
    return result;
}

// Stores the examination's single TAB row from 14-byte items at fixed offsets. An item that isn't
// set leaves its field as the empty record has it. The row must stay inside the caller's
// transaction, as its presence tells UploadXFile and KeyHeldByAnother that the examination is
// stored.
int UploadTab(MYSQL* connection, const UPLOAD_KEY& key, const std::uint8_t* ihTab) {
    TABLE_DESC_TYPE desc;
    ReadTableDesc("TAB", &desc);
    TAB_REC_TYPE r{};
    FillKey(&r, key);
    std::string text = ItemText(ihTab + 541);
    // tm_year counts from 1900, so the text "1948" is stored as 48.
    if (!text.empty()) r.DB_YOFB.tm_year = std::atoi(text.c_str()) - 1900;
    text = ItemText(ihTab + 555);
    if (!text.empty()) r.DB_SEX = text[0];
    auto number = [&](std::size_t offset, double* out) {
        std::string t = ItemText(ihTab + offset);
        if (!t.empty()) GetTokenReal(t.c_str(), 1, out);
    };
    number(569, &r.DB_WEIGHT);
    number(583, &r.DB_HEIGHT);
    CopyText(r.DB_RACE, sizeof r.DB_RACE, ItemText(ihTab + 597));
    CopyText(r.DB_COLL_ID, sizeof r.DB_COLL_ID, ItemText(ihTab + 611));
    CopyText(r.DB_S_COND, sizeof r.DB_S_COND, ItemText(ihTab + 625));
    CopyText(r.DB_GROUP, sizeof r.DB_GROUP, ItemText(ihTab + 639));
    text = ItemText(ihTab + 653);
    if (!text.empty()) DateTextToTm(text.c_str(), &r.DB_DEATH_DATE);
    CopyText(r.DB_DEATH_CAUSE, sizeof r.DB_DEATH_CAUSE, ItemText(ihTab + 667));
    CopyText(r.DB_VEF, sizeof r.DB_VEF, ItemText(ihTab + 1297));
    CopyText(r.DB_PM_TYPE, sizeof r.DB_PM_TYPE, ItemText(ihTab + 1311));
    number(1549, &r.DB_BLPRESS_D);
    number(1563, &r.DB_BLPRESS_S);
    CopyText(r.DB_ELPOS, sizeof r.DB_ELPOS, ItemText(ihTab + 1689));
    return InsertRec(connection, &r, &desc);
}

// One row for each item whose flag is set; gaps between set items are skipped. The first failed
// insert ends the group and its code goes up, where the transaction is rolled back.
int UploadTabCode(MYSQL* connection, const UPLOAD_KEY& key, const std::uint8_t* firstItem, int items,
                  const char* field, const char* list) {
    TABLE_DESC_TYPE desc;
    ReadTableDesc("TAB_CODE", &desc);
    const bool ami = std::strcmp(field, "AMI") == 0;
    for (int k = 0; k < items; ++k) {
        const std::uint8_t* item = firstItem + 14 * k;
        if (!item[0]) continue;
        TAB_CODE_REC_TYPE r{};
        FillKey(&r, key);
        CopyText(r.DB_FLD_TYPE, sizeof r.DB_FLD_TYPE, field);
        CopyText(r.DB_CODE_TYPE, sizeof r.DB_CODE_TYPE, list);
        std::string text = ItemText(item);
        // An AMI item holds a date instead of a code. The code is therefore always I21 and the
        // item's text goes to DB_DAT, which the other groups leave empty.
        if (ami) {
            CopyText(r.DB_CODE, sizeof r.DB_CODE, "I21");
            DateTextToTm(text.c_str(), &r.DB_DAT);
        } else {
            CopyText(r.DB_CODE, sizeof r.DB_CODE, text);
        }
        if (int result = InsertRec(connection, &r, &desc)) return result;
    }
    return 0;
}

// Turns one diary slot into a text of '0' and '1', one character per recorded minute, beginning
// with the recording's first minute. A slot without its flag has no row and counts as success.
int UploadEvent(MYSQL* connection, const UPLOAD_KEY& key, const std::uint8_t* slot, const char* type) {
    if (!slot[0]) return 0;
    TABLE_DESC_TYPE desc;
    ReadTableDesc("EVENT", &desc);
    // Read once into a local, so that the vector's size and the loop agree even if the shared word
    // changes. The limit keeps the ring index below within one turn.
    int minutes = UploadMinuteCount;
    if (minutes < 0) minutes = 0;
    if (minutes > kUploadMinutes) minutes = kUploadMinutes;
    int start = DiaryStartIndex(key.examinationCode);
    std::vector<std::uint8_t> text(static_cast<std::size_t>(minutes));
    for (int k = 0; k < minutes; ++k) {
        int index = start + k;
        // The bits form a ring: a recording that started late in the diary day goes on at its
        // beginning.
        if (index >= kUploadMinutes) index -= kUploadMinutes;
        // The highest bit of a byte is the earliest minute. Index 150 is read from slot[19],
        // shifted by 1 (150 / 8 = 18, remainder 6).
        bool set = (slot[1 + index / 8] >> (7 - index % 8)) & 1;
        text[static_cast<std::size_t>(k)] = set ? '1' : '0';
    }
    EVENT_REC_TYPE r{};
    FillKey(&r, key);
    CopyText(r.DB_TYPE, sizeof r.DB_TYPE, type);
    r.DB_MINEVE = BlobOf(text);
    return InsertRec(connection, &r, &desc);
}

// Stores one trend row, turned so that its first byte is the recording's first minute. A row whose
// first four bytes are zero is empty: no record is written and the result is 0.
int UploadTrend(MYSQL* connection, const UPLOAD_KEY& key, const std::uint8_t* row, const char* type) {
    if (U32(row) == 0) return 0;
    TABLE_DESC_TYPE desc;
    ReadTableDesc("TREND", &desc);
    int minutes = UploadMinuteCount;
    if (minutes < 0) minutes = 0;
    if (minutes > kUploadMinutes) minutes = kUploadMinutes;
    int start = TrendStartIndex(key.examinationCode);
    std::vector<std::uint8_t> values(static_cast<std::size_t>(minutes));
    for (int k = 0; k < minutes; ++k) {
        int index = start + k;
        if (index >= kUploadMinutes) index -= kUploadMinutes;
        // The minute values start at byte 15 of the row; byte 4 is stored as the artefact code
        // below.
        values[static_cast<std::size_t>(k)] = row[15 + index];
    }
    TREND_REC_TYPE r{};
    FillKey(&r, key);
    CopyText(r.DB_TYPE, sizeof r.DB_TYPE, type);
    r.DB_ARTEF_CODE = row[4];
    r.DB_MINTRE = BlobOf(values);
    return InsertRec(connection, &r, &desc);
}

// Stores one per-beat buffer as a single blob. FMRR, QRS and PM come from the same decoding and
// share their index, so byte n of each belongs to the same beat.
int UploadRRBuff(MYSQL* connection, const UPLOAD_KEY& key, const std::vector<std::uint8_t>& buffer,
                 const char* type) {
    TABLE_DESC_TYPE desc;
    ReadTableDesc("RRBUFF", &desc);
    RRBUFF_REC_TYPE r{};
    FillKey(&r, key);
    CopyText(r.DB_TYPE, sizeof r.DB_TYPE, type);
    r.DB_DATA = BlobOf(buffer);
    return InsertRec(connection, &r, &desc);
}

// The way from a beat to its minute: two blobs as long as the beat buffers, with minute = hi * 256
// + lo.
int UploadRRMin(MYSQL* connection, const UPLOAD_KEY& key, const RR_BUFFERS& buffers) {
    TABLE_DESC_TYPE desc;
    ReadTableDesc("RR_MIN", &desc);
    RR_MIN_REC_TYPE r{};
    FillKey(&r, key);
    r.DB_MIN_HI = BlobOf(buffers.minHi);
    r.DB_MIN_LO = BlobOf(buffers.minLo);
    return InsertRec(connection, &r, &desc);
}

// The way back, from a minute to its first beat: three blobs with one byte per minute. Both
// directions must come from the same RR_BUFFERS, or they contradict each other.
int UploadMinRR(MYSQL* connection, const UPLOAD_KEY& key, const RR_BUFFERS& buffers) {
    TABLE_DESC_TYPE desc;
    ReadTableDesc("MIN_RR", &desc);
    MIN_RR_REC_TYPE r{};
    FillKey(&r, key);
    r.DB_RR_HI = BlobOf(buffers.rrHi);
    r.DB_RR_MI = BlobOf(buffers.rrMi);
    r.DB_RR_LO = BlobOf(buffers.rrLo);
    return InsertRec(connection, &r, &desc);
}

// Stores the patient's identity, as columns and within the whole table as a blob. FillToCvrDB
// calls it on the private connection only, so the identity doesn't reach the public tables through
// here.
int UploadHidden(MYSQL* connection, const EXAM_IDENT_TYPE& ident, const std::uint8_t* ihTab) {
    TABLE_DESC_TYPE desc;
    ReadTableDesc("HIDDEN", &desc);
    std::unique_ptr<std::uint8_t[]> table(new (std::nothrow) std::uint8_t[6103]);
    if (!table) {
        Journal("*** HIDDEN error", "not enough memory", 1);
        return 3;
    }
    // A copy is changed, not the caller's table. The identity fills +4 to +180 and ends right
    // before +181.
    std::memcpy(table.get(), ihTab, 6103);
    std::memcpy(table.get() + 4, ident.identity, sizeof ident.identity);
    HIDDEN_REC_TYPE r{};
    UPLOAD_KEY key{ident.patientCode, ident.examinationCode, ident.stationCode};
    FillKey(&r, key);
    // The identity fields have fixed widths and may fill them without a terminating zero.
    auto text = [&](std::size_t offset, std::size_t width) {
        const char* p = reinterpret_cast<const char*>(ident.identity + offset);
        return std::string(p, strnlen(p, width));
    };
    CopyText(r.DB_ID_NAME2, sizeof r.DB_ID_NAME2, text(1, 40));
    CopyText(r.DB_ID_ADDR2, sizeof r.DB_ID_ADDR2, text(63, 60));
    CopyText(r.DB_ID_PHONE2, sizeof r.DB_ID_PHONE2, text(124, 20));
    CopyText(r.DB_ID_PLACE_OFB, sizeof r.DB_ID_PLACE_OFB, text(145, 20));
    // Year, month and day lie at 166, 171 and 174 with one byte between them, which is skipped.
    YmdToTm(text(166, 4).c_str(), text(171, 2).c_str(), text(174, 2).c_str(), &r.DB_ID_DATE_OFB);
    r.DB_IH_TAB = {6103, table.get()};
    return InsertRec(connection, &r, &desc);
}

// Result 0 means stored in both databases and read back. kDbReadFailed keeps the two files; with
// the other results they are removed, since they are working copies. kDbUploadBroken leaves the
// stored chunks for the next run, kDbAlreadyStored leaves the stored examination alone, and the
// remaining failures take back what was written. `storedWhole` is what tells a caller that the
// data folder's recording may go.
int FillToCvrDB(const char* identPath, std::atomic<std::int16_t>* percent, const std::atomic<int>* cancel,
                bool* storedWhole) {
    if (storedWhole) *storedWhole = false;
    JournalOpenDay();
    JournalBanner("--- FillToCvrDB -----", "<START>");
    SetPercent(percent, 1);

    int result = 0;
    const std::string recordingPath = RecordingPathOfIdent(identPath);
    EXAM_IDENT_TYPE ident{};
    RR_HEAD head{};
    std::vector<std::uint8_t> ihTab(6103), trends(kTrendBlockSize);
    if (!ReadIdentRecord(identPath, &ident)) {
        Journal("*** File can't open", identPath, 1);
        result = kDbReadFailed;
    } else if (ReadRecordingParts(recordingPath.c_str(), &head, ihTab.data(), trends.data()) != 3) {
        Journal("*** File can't open", recordingPath.c_str(), 1);
        result = kDbReadFailed;
    }
    if (result == kDbReadFailed) {
        // Nothing was read: nothing is written, and the files stay for a look.
        JournalBanner("--- FillToCvrDB -----", "<STOP>");
        Journal(("--- result:" + Number(result)).c_str(), "", 0);
        Journal("--- -----------------", "", 0);
        SetPercent(percent, 100);
        return result;
    }
    char line[200];
    std::snprintf(line, sizeof line, "--- p_code:%u, t_code:%u, s_code:%u", ident.patientCode, ident.examinationCode,
                  static_cast<unsigned>(ident.stationCode));
    Journal(line, "", 0);
    Journal(("--- I_fname:" + std::string(identPath) + ", X_fname:" + recordingPath).c_str(), "", 0);
    SetPercent(percent, 3);

    RR_BUFFERS buffers;
    bool decoded = true;
    try {
        DecodeRRBlocks(recordingPath.c_str(), head, &buffers);
    } catch (const std::bad_alloc&) {
        // The buffers are allocated together, so which one failed isn't known and the messages
        // name them all. kDbUploadBroken keeps chunks that an earlier run stored.
        for (const char* what : {"*** RR_BUFF_FMRR error", "*** RR_BUFF_QRS error", "*** RR_BUFF_PM error",
                                 "*** RR_BUFF_MIN_HI error", "*** RR_BUFF_MIN_LO error", "*** RR_BUFF_MIN_HI error",
                                 "*** RR_BUFF_MIN_MI error", "*** RR_BUFF_MIN_LO error"})
            Journal(what, "not enough memory", 1);
        decoded = false;
        result = kDbUploadBroken;
    }

    const UPLOAD_KEY key = KeyOfIhTab(ihTab.data());
    bool readBack = false;
    MYSQL* connection = decoded ? OpenPublic() : nullptr;
    if (decoded && !connection) result = kDbNotReachable;
    if (connection) {
        result = UploadXFile(connection, key, recordingPath.c_str(), DbSettings.chunkSize, percent, 4, 89, cancel);
        // Trouble while sending chunks, a cancel included, becomes kDbUploadBroken, so the chunks
        // stay and the next run goes on from them. The duplicate and the unreadable file keep
        // their own codes, as they are handled differently below.
        if (result != 0 && result != kDbDuplicate && result != kDbReadFailed) result = kDbUploadBroken;
        SetPercent(percent, 90);
        // The tables behind the chunks form one transaction: a lost server leaves no TAB row
        // that would make the examination look stored.
        bool inTransaction = result == 0 && Statement(connection, "START TRANSACTION");
        if (result == 0 && !inTransaction) result = kDbStepFailed;
        if (result == 0) result = UploadTab(connection, key, ihTab.data());
        SetPercent(percent, 91);
        // From here on each step runs only while the result is 0, so the first failure skips the
        // rest and leads to the ROLLBACK. The percent values are set either way.
        for (const CodeField& f : kCodeFields) {
            if (result != 0) break;
            result = UploadTabCode(connection, key, ihTab.data() + f.offset, f.items, f.field, f.list);
        }
        SetPercent(percent, 92);
        for (int k = 0; k < 18 && result == 0; ++k)
            result = UploadEvent(connection, key, ihTab.data() + kDiarySlotOffset + kDiarySlotBytes * k, kDiaryWords[k]);
        SetPercent(percent, 93);
        for (const TrendName& t : kTrendRows) {
            if (result != 0) break;
            result = UploadTrend(connection, key, trends.data() + kTrendRowSize * t.row, t.name);
        }
        SetPercent(percent, 94);
        if (result == 0) result = UploadRRBuff(connection, key, buffers.fmrr, "FMRR");
        if (result == 0) result = UploadRRBuff(connection, key, buffers.qrs, "QRS");
        if (result == 0) result = UploadRRBuff(connection, key, buffers.pm, "PM");
        SetPercent(percent, 95);
        if (result == 0) result = UploadRRMin(connection, key, buffers);
        SetPercent(percent, 96);
        if (result == 0) result = UploadMinRR(connection, key, buffers);
        if (inTransaction) {
            if (result == 0) {
                if (!Statement(connection, "COMMIT")) result = kDbStepFailed;
            } else {
                Statement(connection, "ROLLBACK");
            }
        }
        // Sorts the remaining codes into two: a taken key may still turn out to be this
        // examination's, while a failed step is cleaned up at the end.
        if (result != 0 && result != kDbUploadBroken && result != kDbReadFailed)
            result = result == kDbDuplicate ? kDbAlreadyStored : kDbStepFailed;
        DBCloseLogged(connection);
        if (result == 0) UploadKillStep(1);
        SetPercent(percent, 97);
        // The key is taken. When it is this very examination's (its copy reads back byte for
        // byte), a run killed after the commit stored it: its hidden row is added when that run
        // left it out, and the send is done. Another examination under the key stays as it is
        // and the send is refused.
        const bool finishing = result == kDbAlreadyStored && StoredCopyReadsBack(key, recordingPath, false);
        if (result == kDbAlreadyStored && !finishing) Journal("*** XFILE error", "duplicate entry", 1);
        if (result == 0 || finishing) {
            MYSQL* hidden = OpenPrivate();
            if (!hidden) {
                result = finishing ? kDbNotReachable : kDbStepFailed;
            } else {
                SetPercent(percent, 98);
                int stored = UploadHidden(hidden, ident, ihTab.data());
                // This examination's own hidden row, when the killed run got as far as it.
                if (finishing && stored == kDbDuplicate) stored = 0;
                // A hidden row that already exists is good only when finishing. After a fresh
                // upload it belongs to something else, and the send ends as already stored.
                result = stored == 0 ? 0 : stored == kDbDuplicate ? kDbAlreadyStored : kDbStepFailed;
                DBCloseLogged(hidden);
            }
            if (finishing && result == 0) Journal("--- stored by an earlier run that was stopped: finished", "", 0);
            readBack = finishing && result == 0;
        }
    }
    if (result == 0) UploadKillStep(2);
    // Nothing leaves the data folder on the strength of an upload alone.
    if (result == 0 && !readBack && !StoredCopyReadsBack(key, recordingPath, true)) result = kDbStepFailed;
    else if (result == 0) readBack = true;
    // Set only after the comparison has succeeded. It stays false on the early return and for a
    // failed step, whatever has been written by then.
    if (storedWhole) *storedWhole = readBack && result == 0;
    if (result == 0) UploadKillStep(3);
    SetPercent(percent, 99);
    if (result != kDbReadFailed) {
        std::remove(plat::NativePath(identPath).c_str());
        std::remove(plat::NativePath(recordingPath).c_str());
    }
    // kDbUploadBroken is left out because removal would delete the chunks to go on from, and
    // kDbAlreadyStored because the rows under the key would be another examination's. No progress
    // word is passed, as the removal would set it back to 0.
    if (result != 0 && result != kDbUploadBroken && result != kDbAlreadyStored && result != kDbReadFailed)
        RemoveFromCvrDB(ident.patientCode, ident.examinationCode, ident.stationCode, nullptr);
    JournalBanner("--- FillToCvrDB -----", "<STOP>");
    Journal(("--- result:" + Number(result)).c_str(), "", 0);
    Journal("--- -----------------", "", 0);
    SetPercent(percent, 100);
    return result;
}

// The probes of a key and of a station's serials connect without a box: a server that can't
// be reached is the upload's to tell.
static MYSQL* OpenPublicQuietly() {
    const DB_CONN_SETTINGS& s = DbSettings;
    MYSQL* connection = nullptr;
    if (DBOpen(&connection, s.publicHost, s.user.c_str(), s.password.c_str(), s.publicDatabase, s.port, 0) != 0)
        return nullptr;
    return connection;
}

// 1 when the key holds another recording, 0 when it is free or holds this very one, -1 when the
// database couldn't be asked. A stored recording that can't be fetched back counts as another's,
// so its key is not used again.
int KeyHeldByAnother(const UPLOAD_KEY& key, const char* copyPath) {
    MYSQL* connection = OpenPublicQuietly();
    if (!connection) return -1;
    TABLE_DESC_TYPE desc;
    ReadTableDesc("TAB", &desc);
    std::string p, t, s;
    KeyLiterals(connection, &desc, key.patientCode, key.examinationCode, key.stationCode, &p, &t, &s);
    const std::string query = "SELECT DB_P_CODE FROM TAB WHERE " + ExamTableCondition(p, t, s);
    const int rows = DBSelectNr(connection, query.c_str());
    const bool failed = rows == 0 && mysql_errno(connection) != 0;
    DBCloseLogged(connection);
    if (failed) return -1;
    if (rows == 0) return 0;
    return StoredCopyReadsBack(key, copyPath, false) ? 0 : 1;
}

// The highest patient code below `limit` stored for the station, 0 when there is none, -1 when the
// database couldn't be asked. The limit leaves out examination codes that stand in as patient
// codes; one of them as the maximum would lift the serials far out of their range.
long long HighestStationSerial(std::uint16_t stationCode, std::uint32_t limit) {
    MYSQL* connection = OpenPublicQuietly();
    if (!connection) return -1;
    TABLE_DESC_TYPE desc;
    ReadTableDesc("TAB", &desc);
    std::string p, t, s;
    // Only the station literal is used; patient and examination code are zeros to fill the call.
    KeyLiterals(connection, &desc, 0, 0, stationCode, &p, &t, &s);
    long long highest = 0;
    const bool read = SelectCount(connection,
                                  "SELECT MAX(DB_P_CODE) FROM TAB WHERE DB_S_CODE = " + s + " AND DB_P_CODE < " +
                                      Number(limit),
                                  &highest);
    DBCloseLogged(connection);
    return read ? highest : -1;
}

// Deletes an examination's rows from both databases. The two sides are independent: the private
// one is tried even when the public one can't be reached, and the other way round. `result` keeps
// the last failure, so the journal's two lines tell more than the return value.
int RemoveFromCvrDB(std::uint32_t patientCode, std::uint32_t examinationCode, std::uint16_t stationCode,
                    std::atomic<std::int16_t>* percent) {
    JournalOpenDay();
    JournalBanner("--- RemoveFromCvrDB -", "<START>");
    SetPercent(percent, 0);
    int result = 0, publicResult = 0, privateResult = 0;
    if (MYSQL* connection = OpenPublic()) {
        std::string where;
        BuildExamWhere(connection, patientCode, examinationCode, stationCode, &where);
        const std::pair<const char*, int> tables[] = {{"XFILE", 20}, {"TAB", 30},    {"TAB_CODE", 40}, {"EVENT", 50},
                                                      {"TREND", 60}, {"RRBUFF", 70}, {"RR_MIN", 80},   {"MIN_RR", 80}};
        for (const auto& [table, progress] : tables) {
            int count = 0;
            // The codes are added up and the loop goes on after a failed table, so that as much as
            // possible is removed. A sum other than 0 becomes kDbDeleteFailed.
            publicResult += DBDeleteWhere(connection, table, where.c_str(), &count);
            SetPercent(percent, progress);
        }
        if (publicResult != 0) result = kDbDeleteFailed;
        DBCloseLogged(connection);
    } else {
        result = kDbNotReachable;
    }
    if (MYSQL* connection = OpenPrivate()) {
        std::string where;
        BuildExamWhere(connection, patientCode, examinationCode, stationCode, &where);
        int count = 0;
        privateResult = DBDeleteWhere(connection, "HIDDEN", where.c_str(), &count);
        SetPercent(percent, 90);
        if (privateResult != 0) result = kDbDeleteFailed;
        DBCloseLogged(connection);
    } else {
        result = kDbNotReachable;
    }
    JournalBanner("--- RemoveFromCvrDB -", "<STOP>");
    Journal(("--- result_public :" + Number(publicResult)).c_str(), "", 0);
    Journal(("--- result_private:" + Number(privateResult)).c_str(), "", 0);
    Journal("--- -----------------", "", 0);
    SetPercent(percent, 100);
    return result;
}
