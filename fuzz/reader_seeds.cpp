// hx-fuzz-seeds RECORDING ANALYSED RUNTIME LISTINGS OUTDIR: writes the seeds of the reader
// targets into OUTDIR/<target>/, each in the input form its target reads, made from real files
// with the project's own writers and makers: RECORDING (a one-minute recording of the writer,
// from a real ECG record when scripts/fuzz has one), ANALYSED (a recording after its analysis,
// which holds a data end and a compact beat list), the shipped runtime tree RUNTIME and the
// script listings (*.lst) in LISTINGS.
//   recording readers   the header, info-block start and blocks of both recordings; the older
//                       layout of the Brevel import; the sibling monitor's first stream file
//   recorder streams    CVR-4 / CVR-5 frames of the recording's first second, an Oka-I minute
//                       block and the Oka-I recorder's memory image
//   RK450 card          a record-library record of the recording's first 20 seconds
//   WFDB                a two-second format-212 record and an annotation file
//   runtime files       code lists, descriptions, code-list texts, ini files, a print option
//                       file, a script program, admission files and an admission index
//   database rows       result sets of the examination list, a recording's chunks and a number
//   hrt.__d             a reference map (nothing in the project writes one: made here)
//   station files       the check list, a selection file, parms.dat, a set file and re-analysis
//                       marks, a patient serial, a small logo bitmap, win.ini
//   recorder directory  a CVR-4 / CVR-5 directory of one record and its sectors
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/admission_files.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/recordings/admission_table_convert.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/ezusb_link.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/stream_frame.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/script/prg_file.h"
#include "holdrix/script/prg_program.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"
#include "synthetic_db.h"
#include "tools/recsim/ezusb_maker.h"
#include "tools/recsim/frame_encoder.h"
#include "tools/script/prg_listing.h"
#include "tools/tool_options.h"
#include "tools/ventrix/ventrix_maker.h"
#include "tools/wfdb/wfdb_record.h"
#include "wavrec/include/wavrec.h"

namespace fs = std::filesystem;

std::string DefaultParmsRecord();  // parms_seed.cpp

namespace {

std::string g_out;
std::string g_scratch;

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(g_out + "/" + target);
    std::ofstream f(g_out + "/" + target + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Bytes(const void* data, std::size_t size) { return std::string(static_cast<const char*>(data), size); }

// The recording's channels 1..3 (absent ones empty), read through the block readers.
std::vector<std::vector<std::uint16_t>> Channels(const std::string& path) {
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t header[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    std::vector<std::vector<std::uint16_t>> channels(3);
    if (BuildBlockIndex(index.get(), header, path.c_str(), &spikes) <= 0) return channels;
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> minute(kPlainValuesPerBlock);
    FileHandle h = FileOpen(path.c_str(), "rb");
    for (int c = 0; c < 3 && h; ++c)
        for (int row = 0; row < index->rowCount; ++row)
            if (ReadSignalBlock(index.get(), buffer.get(), row, c + 1, h, 9, 12, minute.data(), minute.size()) == 1)
                channels[static_cast<std::size_t>(c)].insert(channels[static_cast<std::size_t>(c)].end(), minute.begin(),
                                                             minute.end());
    if (h) FileClose(h);
    return channels;
}

// The plain-recording target's form: header, the info block's first 1,136 bytes, the blocks.
void RecordingSeeds(const std::string& file, const std::string& name) {
    if (file.size() < kFirstSignalBlockOffset) return;
    Seed("fuzz_plain_recording", name, file.substr(0, kRecordHeaderSize + 1136) + file.substr(kFirstSignalBlockOffset));
    // The Brevel import's older layout: a 126-byte header, the blocks right behind it.
    std::string old = file.substr(0, kOldRecordHeaderSize);
    old[0] = 20;
    PutU16(reinterpret_cast<std::uint8_t*>(old.data()) + 10, 1);
    PutU32(reinterpret_cast<std::uint8_t*>(old.data()) + 14, kOldRecordHeaderSize);
    Seed("fuzz_brevel_import", name + "_older", old + file.substr(kFirstSignalBlockOffset));
}

void StreamSeeds(const std::vector<std::vector<std::uint16_t>>& ch) {
    for (StreamKind kind : {StreamKind::Cvr4, StreamKind::Cvr5}) {
        std::string stream;
        for (std::uint32_t f = 0; f < 6; ++f) {
            FRAME_CONTENT frame{};
            frame.frameNumber = f;
            for (int c = 0; c < 3; ++c) {
                frame.present[c] = !ch[static_cast<std::size_t>(c)].empty();
                for (int k = 0; k < kFrameSamples && frame.present[c]; ++k)
                    frame.channel[c][k] = static_cast<std::int16_t>(ch[static_cast<std::size_t>(c)][f * kFrameSamples + k]);
            }
            frame.haveMarks = f == 2;
            frame.marks[7] = frame.haveMarks ? 1 : 0;
            frame.event = f == 3;
            frame.haveValue = f == 4;
            frame.value = 72;
            std::uint8_t raw[kMaxFrameBytes];
            const int n = EncodeStreamFrame(kind, frame, raw);
            if (n < 0) continue;
            stream += static_cast<char>(kStreamFlag);
            stream += Bytes(raw, static_cast<std::size_t>(n));
        }
        stream += static_cast<char>(kStreamFlag);
        Seed("fuzz_stream_frame", kind == StreamKind::Cvr4 ? "cvr4" : "cvr5", stream);
    }
}

// A recorder's directory of one record (number 1, sectors 1 to n) and its sectors: the
// record's first seconds as frames, each sector its record number and 510 stream bytes.
void RecorderDirectorySeeds(const std::vector<std::vector<std::uint16_t>>& ch) {
    for (StreamKind kind : {StreamKind::Cvr4, StreamKind::Cvr5}) {
        std::string stream(1, static_cast<char>(kStreamFlag));
        for (std::uint32_t f = 0; f < 40 && (f + 1) * kFrameSamples <= ch[0].size(); ++f) {
            FRAME_CONTENT frame{};
            frame.frameNumber = f;
            for (int c = 0; c < 2; ++c) {
                frame.present[c] = true;
                for (int k = 0; k < kFrameSamples; ++k)
                    frame.channel[c][k] = static_cast<std::int16_t>(ch[static_cast<std::size_t>(c)][f * kFrameSamples + k]);
            }
            std::uint8_t raw[kMaxFrameBytes];
            const int n = EncodeStreamFrame(kind, frame, raw);
            if (n < 0) continue;
            stream += Bytes(raw, static_cast<std::size_t>(n));
            stream += static_cast<char>(kStreamFlag);
        }
        const std::size_t payload = kSectorSize - 2;
        const std::uint32_t sectors = static_cast<std::uint32_t>((stream.size() + payload - 1) / payload);
        std::string directory(kDirAreaSize, '\0');
        auto* entry = reinterpret_cast<std::uint8_t*>(directory.data());
        PutU16(entry + kDirRecorderNumber, 1234);
        PutU16(entry + kDirRecordNumber, 1);
        const std::uint8_t start[5] = {26, 3, 14, 8, 30}, end[4] = {3, 14, 9, 30};
        std::memcpy(entry + kDirStart, start, sizeof start);
        std::memcpy(entry + kDirEnd, end, sizeof end);
        PutU32(entry + kDirFirstSector, 1);
        PutU32(entry + kDirEndSector, 1 + sectors);
        entry[kDirPatientFlag] = 1;
        std::memcpy(entry + kDirTexts, "Minta Beteg", 11);
        std::string image(kSectorSize, '\0');  // sector 0, read before the record
        for (std::uint32_t s = 0; s < sectors; ++s) {
            std::string sector(kSectorSize, '\0');
            PutU16(reinterpret_cast<std::uint8_t*>(sector.data()), 1);
            const std::string part = stream.substr(s * payload, payload);
            std::memcpy(sector.data() + 2, part.data(), part.size());
            image += sector;
        }
        const bool cvr5 = kind == StreamKind::Cvr5;
        Seed("fuzz_recorder_directory", cvr5 ? "cvr5" : "cvr4", std::string(1, cvr5 ? '\1' : '\0') + directory + image);
    }
}

// The small files of a station and of a record's earlier session, as the program writes them.
void StationFileSeeds(const std::string& runtime) {
    Seed("fuzz_check_list", "shipped", ReadAll(runtime + "/ih_codes/chklst.v01"));
    // Selection records: a 13-byte code, its first-page byte (codes of the cardiac list, and
    // one that is in none).
    std::string selection;
    for (const char* code : {"I20", "I21", "I25.2", "I99"}) {
        std::string record(14, '\0');
        std::memcpy(record.data(), code, std::strlen(code));
        record[13] = selection.empty() ? 1 : 0;
        selection += record;
    }
    Seed("fuzz_selection_files", "four_codes", selection);
    Seed("fuzz_parms_file", "defaults", DefaultParmsRecord());
    Seed("fuzz_writeback_files", "whole_set", "X 1\nY 1\nQ 1\nend\n");
    Seed("fuzz_writeback_files", "result_only", "Y 1\nend\n");
    Seed("fuzz_writeback_files", "marks", "class 1\nevent 0\nqrs 1\nfull0 0\nfull1 0\nqrsmix 0\nartefact 0\nmixfile 0\n");
    Seed("fuzz_archive_serial", "serial", "10041\n");
    // A 4 x 3 picture of 24 bits, rows of 12 bytes.
    std::string bmp(54 + 36, '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(bmp.data());
    b[0] = 'B';
    b[1] = 'M';
    PutU32(b + 2, static_cast<std::uint32_t>(bmp.size()));
    PutU32(b + 10, 54);
    PutU32(b + 14, 40);
    PutU32(b + 18, 4);
    PutU32(b + 22, 3);
    PutU16(b + 26, 1);
    PutU16(b + 28, 24);
    for (std::size_t i = 54; i < bmp.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7);
    Seed("fuzz_logo_bitmap", "small", bmp);
    Seed("fuzz_win_ini", "shipped", ReadAll(runtime + "/params/win.ini"));
}

SIM_RECORD SimRecord(const std::vector<std::vector<std::uint16_t>>& ch, std::size_t samples) {
    SIM_RECORD r;
    for (int c = 0; c < 2; ++c)
        r.channel[c].assign(ch[static_cast<std::size_t>(c)].begin(),
                            ch[static_cast<std::size_t>(c)].begin() + static_cast<long>(samples));
    r.start[0] = 2026, r.start[1] = 3, r.start[2] = 14, r.start[3] = 8, r.start[4] = 30;
    return r;
}

void OkaSeeds(const std::vector<std::vector<std::uint16_t>>& ch) {
    const std::vector<std::int16_t> minute(ch[0].begin(), ch[0].begin() + kOkaSamples);
    const std::vector<std::uint8_t> block = EncodeOkaBlock(minute.data(), kOkaSamples, 72);
    Seed("fuzz_oka_block", "minute", Bytes(block.data(), block.size()));
    const std::string folder = g_scratch + "/oka";
    std::string error;
    if (MakeOkaRecorder(folder, EZ_MAKE_OPTIONS{}, SimRecord(ch, kOkaSamples), &error))
        Seed("fuzz_ezusb_image", "one_minute", ReadAll(folder + "/memory.bin"));
    else
        std::fprintf(stderr, "hx-fuzz-seeds: %s\n", error.c_str());
}

void VentrixSeed(const std::string& recording) {
    VENTRIX_MAKE make;
    make.folder = g_scratch + "/vtx";
    make.slot = 1;
    make.name = "Fuzz Anna";
    make.place = "Szeged";
    make.birth[0] = 1950, make.birth[1] = 5, make.birth[2] = 17;
    make.perFile = 1;
    make.closed = true;
    make.recordings = {recording};
    std::vector<std::string> files;
    std::string error;
    if (MakeVentrixStream(make, &files, &error) && !files.empty())
        Seed("fuzz_ventrix_import", "one_minute", ReadAll(files[0]));
    else
        std::fprintf(stderr, "hx-fuzz-seeds: %s\n", error.c_str());
}

// A card as the RK450 writes it: "default" at 128/s of 11-bit ADU, its "Info", "Events" and
// "Pacer" streams.
void Rk450Seed(const std::vector<std::vector<std::uint16_t>>& ch) {
    const std::string path = g_scratch + "/Stenvik.res";
    const std::uint32_t frames = 20 * 128;
    const std::uint8_t flags = WAVREC_WRITE | WAVREC_CREATE;
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), flags);
    if (!record) return;
    WavrecSignalStream* s = WAVREC_SignalStreamCreate(record, "default", 128u << 16, 11, 2, 0, 0, 0, frames, flags);
    if (s) {
        std::vector<short> piece(2 * frames);
        for (std::uint32_t k = 0; k < frames; ++k)
            for (std::size_t c = 0; c < 2; ++c) {
                // 128/s from the recording's 125/s, as 11-bit values around 1024.
                const std::size_t at = static_cast<std::size_t>(k) * 125 / 128;
                piece[c * frames + k] = static_cast<short>(ch[c][at] * 4);
            }
        WAVREC_SignalStreamWrite(s, piece.data(), static_cast<int>(frames));
        if (WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(s, "Info", flags)) {
            WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreator", "RK450", 0);
            WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreatorSN", "4711", 0);
            WAVREC_AnnotationStreamWriteProfileString(info, "Gain", "1.000000", 0);
            WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreationTimeLocal", "03/14/2026 08:30:00", 0);
            WAVREC_AnnotationStreamClose(info);
        }
        for (const char* name : {"Events", "Pacer"})
            if (WavrecAnnotationStream* a = WAVREC_AnnotationStreamOpen(s, name, flags)) {
                for (std::uint32_t sample : {300u, 1200u, 2000u}) WAVREC_AnnotationStreamWrite(a, sample, 1, 0, nullptr);
                WAVREC_AnnotationStreamClose(a);
            }
        WAVREC_SignalStreamClose(s);
    }
    WAVREC_RecordClose(record);
    Seed("fuzz_rk450_import", "twenty_seconds", ReadAll(path));
}

// A two-second record "fuzz" of two signals in format 212, its header naming "fuzz.dat";
// an annotation file of the project's writer.
void WfdbSeeds(const std::vector<std::vector<std::uint16_t>>& ch) {
    const int n = 250;
    std::string dat;
    int first[2] = {0, 0};
    int sum[2] = {0, 0};
    for (int k = 0; k < n; ++k) {
        int v[2];
        for (int c = 0; c < 2; ++c) {
            v[c] = (static_cast<int>(ch[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]) - 256) * 4;
            if (k == 0) first[c] = v[c];
            sum[c] += v[c];
        }
        const unsigned a = static_cast<unsigned>(v[0]) & 0xFFF, b = static_cast<unsigned>(v[1]) & 0xFFF;
        dat += static_cast<char>(a & 0xFF);
        dat += static_cast<char>((a >> 8) | ((b >> 8) << 4));
        dat += static_cast<char>(b & 0xFF);
    }
    char header[400];
    std::snprintf(header, sizeof header,
                  "fuzz 2 125 %d\nfuzz.dat 212 200 11 0 %d %d 0 MLII\nfuzz.dat 212 200 11 0 %d %d 0 V5\n", n, first[0],
                  static_cast<std::int16_t>(sum[0]), first[1], static_cast<std::int16_t>(sum[1]));
    const std::size_t length = std::strlen(header);
    std::string record(1, '\1');
    record += static_cast<char>(length & 0xFF);
    record += static_cast<char>(length >> 8);
    Seed("fuzz_wfdb_reader", "record", record + header + dat);

    std::vector<WFDB_ANNOTATION> list;
    for (int k = 0; k < 8; ++k) {
        WFDB_ANNOTATION a;
        a.sample = 40 + 95 * k;
        a.code = k == 5 ? 5 : 1;  // N, one V
        if (k == 3) a.aux = "(N";
        list.push_back(a);
    }
    std::string error;
    const std::string atr = g_scratch + "/fuzz.atr";
    if (WriteMitAnnotations(atr, list, &error)) Seed("fuzz_wfdb_reader", "annotations", std::string(1, '\0') + ReadAll(atr));
}

void RuntimeSeeds(const std::string& runtime) {
    Seed("fuzz_code_lists", "codes", ReadAll(runtime + "/ih_codes/codes.v01"));
    for (const auto& e : fs::directory_iterator(runtime + "/desc"))
        Seed("fuzz_table_desc", "desc_" + e.path().stem().string(), std::string(1, '\0') + ReadAll(e.path().string()));
    for (const auto& e : fs::directory_iterator(runtime + "/ih_lst"))
        Seed("fuzz_table_desc", "list_" + e.path().stem().string(), std::string(1, '\1') + ReadAll(e.path().string()));
    Seed("fuzz_ini_files", "corventa", ReadAll(runtime + "/params/Corventa.ini"));
    ARCHIVE_SETTINGS archive;
    archive.station = 7;
    archive.passwordBase = "base-secret";
    archive.adminPassword = "admin-secret";
    const std::string ini = g_scratch + "/archive.ini";
    if (WriteArchiveSettings(ini, archive)) Seed("fuzz_ini_files", "archive", ReadAll(ini));

    PRINT_OPTION_TYPE options = DefaultPrintOptions("Holter Centre");
    Seed("fuzz_print_options", "defaults", Bytes(&options, sizeof options));
    options.defaultSet = 1;
    options.currentSet = 2;
    Seed("fuzz_print_options", "set_b", Bytes(&options, sizeof options));
}

// A program built from a listing, its grid cut down to its used part and its reserved block
// left out (the target puts it back).
void ProgramSeed(const std::string& listing, const std::string& name) {
    PRG_PROGRAM program;
    std::string error;
    if (!BuildPrgFromListing(ReadAll(listing), &program, &error)) {
        std::fprintf(stderr, "hx-fuzz-seeds: %s: %s\n", listing.c_str(), error.c_str());
        return;
    }
    PRG_PROGRAM small = program;
    const int columns = std::max(program.header.usedColumns + 1, program.header.startColumn + 1);
    const int rows = std::max(program.header.usedRows + 1, program.header.startRow + 1);
    small.header.columns = columns;
    small.header.rows = rows;
    small.grid.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), CS_PRG_INSTRUCTION{});
    for (int r = 0; r < rows && r < program.header.rows; ++r)
        for (int c = 0; c < columns && c < program.header.columns; ++c)
            small.grid[static_cast<std::size_t>(r * columns + c)] =
                program.grid[static_cast<std::size_t>(r) * static_cast<std::size_t>(program.rowLength) + c];
    small.rowLength = columns;
    const std::string path = g_scratch + "/" + name + ".prg";
    if (!WritePrgFile(path, small, "*.prg file can't create!")) return;
    const std::string file = ReadAll(path);
    Seed("fuzz_prg_file", name, file.substr(0, kPrgHeaderSize) + file.substr(kPrgVarTablesAt));
    // The same program as a version-1 file, which the reader converts first.
    std::string older = file.substr(0, kPrgHeaderSize) + file.substr(kPrgVarTablesAt);
    PutU32(reinterpret_cast<std::uint8_t*>(older.data()) + 8, 1);
    Seed("fuzz_prg_file", name + "_v1", older);
}

void AdmissionSeeds(const std::string& recording) {
    std::unique_ptr<IH_TAB> table(new IH_TAB);
    DecodeIhTab(reinterpret_cast<const std::uint8_t*>(recording.data()) + kInfoBlockOffset + kIbIhTab, table.get());
    std::snprintf(table->identity.name, sizeof table->identity.name, "%s", "Fuzz Anna");
    ADMISS_FILE_HEAD head{126, 72, kNeverUsed, kNeverUsed};
    const std::string path = g_scratch + "/2603140830.S01";
    if (WriteAdmissionFile(path, head, *table)) {
        const std::string file = ReadAll(path);
        Seed("fuzz_admission", "admission", std::string(1, '\0') + file);
        // An admission file of the version before (its shorter table), converted at start-up.
        Seed("fuzz_admission", "admission_v2", std::string(1, '\0') + file.substr(0, kAdmissionHeadSize + kIhTabV2Size));
    }
    // An index of one entry naming a file of the base folder.
    std::string index(4 + kAdmissSortSize, '\0');
    PutU32(reinterpret_cast<std::uint8_t*>(index.data()), 1);
    const char name[] = "adm\\2603140830.S01";
    std::memcpy(index.data() + 4 + (kAdmissSortSize - kAdmissPathSize), name, sizeof name);
    Seed("fuzz_admission", "index", std::string(1, '\1') + index);
}

std::string Date(const char* text) { return text; }

// Result sets as the server gives them back, from the recording's admission table and bytes.
void DatabaseSeeds(const std::string& recording) {
    using hxfuzz::SYNTHETIC_RESULT;
    SYNTHETIC_RESULT status;
    status.columns = 15;
    status.rows.push_back(std::vector<std::optional<std::string>>(15, std::string("x")));
    status.rows[0][14] = std::string("utf8mb4_general_ci");
    SYNTHETIC_RESULT hidden;
    hidden.columns = 10;
    const std::string table = recording.substr(kInfoBlockOffset + kIbIhTab, kIhTabSize);
    for (const char* name : {"Fuzz Anna", "Minta Bela"})
        hidden.rows.push_back({Date("2026-03-14 09:00:00"), std::string("12345"), Date("2026-03-14 08:30:00"),
                               std::string("7"), std::string(name), std::string("Szeged, Fo utca 1"),
                               std::string("+36 62 123456"), std::string("Szeged"), Date("1950-05-17 00:00:00"),
                               table});
    Seed("fuzz_db_rows", "examinations", std::string(1, '\0') + hxfuzz::EncodeSyntheticResults({status, hidden}));

    // A file of 3,000 bytes in chunks of 1,200.
    const std::string file = recording.substr(0, 3000);
    std::vector<SYNTHETIC_RESULT> chunks;
    for (std::size_t at = 0; at < file.size(); at += 1200) {
        SYNTHETIC_RESULT chunk;
        chunk.columns = 10;
        const std::string piece = file.substr(at, 1200);
        chunk.rows.push_back({Date("2026-03-14 09:00:00"), std::string("12345"), Date("2026-03-14 08:30:00"),
                              std::string("7"), std::to_string(at), std::to_string(piece.size()),
                              std::string("C:\\cvr-work\\data\\03140830.X00"), Date("2026-03-14 08:30:00"),
                              std::to_string(file.size()), piece});
        chunks.push_back(chunk);
    }
    Seed("fuzz_db_rows", "chunks", std::string(1, '\1') + hxfuzz::EncodeSyntheticResults(chunks));
    SYNTHETIC_RESULT number;
    number.columns = 1;
    number.rows.push_back({std::string("41")});
    Seed("fuzz_db_rows", "number", std::string(1, '\2') + hxfuzz::EncodeSyntheticResults({number}));
}

// A reference map: rows of slope, columns of LF power, counts thinning out from a ridge.
void HrtSeed() {
    std::vector<std::uint8_t> bytes(30 * 60 * 4, 0);
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 60; ++col) {
            const int distance = std::abs(row - col / 3);
            const std::uint32_t n = distance < 6 ? static_cast<std::uint32_t>((6 - distance) * (60 - col)) : 0;
            PutU32(bytes.data() + 4 * (row * 60 + col), n);
        }
    Seed("fuzz_hrt_reference", "ridge", Bytes(bytes.data(), bytes.size()));
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-fuzz-seeds RECORDING ANALYSED RUNTIME LISTINGS OUTDIR",
                          "Writes the seeds of the reader fuzz targets, made from real files by the project's writers."};

static int SeedsMain(int argc, char** argv) {
    if (argc != 6) return UsageError(kUsage);
    g_out = argv[5];
    g_scratch = g_out + "/.scratch";
    fs::create_directories(g_scratch);
    plat::SetMessageBoxEcho(false);
    plat::LocalTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 14;
    t.hour = 8;
    t.minute = 30;
    plat::SetTestClock(t);
    const std::string ini = g_scratch + "/Corventa.ini";
    const std::string text = "[Main]\nDataPath=" + g_scratch + "/\nCorventaPath=" + g_scratch + "/\n";
    std::ofstream(ini) << text;
    static SETTINGS_TYPE settings(ini.c_str());
    Settings = &settings;

    const std::string recording = ReadAll(argv[1]);
    const std::vector<std::vector<std::uint16_t>> channels = Channels(argv[1]);
    if (recording.size() < kFirstSignalBlockOffset || channels[0].size() < kOkaSamples || channels[1].empty()) {
        std::fprintf(stderr, "hx-fuzz-seeds: %s is not a recording of a whole minute and two channels\n", argv[1]);
        return 1;
    }
    RecordingSeeds(recording, "recording");
    RecordingSeeds(ReadAll(argv[2]), "analysed");
    StreamSeeds(channels);
    OkaSeeds(channels);
    VentrixSeed(argv[1]);
    Rk450Seed(channels);
    WfdbSeeds(channels);
    RuntimeSeeds(argv[3]);
    StationFileSeeds(argv[3]);
    RecorderDirectorySeeds(channels);
    for (const auto& e : fs::directory_iterator(argv[4]))
        if (e.path().extension() == ".lst") ProgramSeed(e.path().string(), e.path().stem().string());
    AdmissionSeeds(recording);
    DatabaseSeeds(recording);
    HrtSeed();
    fs::remove_all(g_scratch);
    return 0;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, SeedsMain); }
