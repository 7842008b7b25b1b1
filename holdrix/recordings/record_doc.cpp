// The document's life, its own file and the record load.
//   RecordDoc, CurrentRecordPath, IsDForm, DocPaneSize, ConstructRecordDoc, DestroyRecordDoc, OpenDocFile, CloseDocFile,
//   IdleCloseDocFile, AllocStTrend, BuildStTrend, FreeStTrend, FreeDocAuxBlock, ReadDocHeader,
//   LoadRecordDoc (X and D form), PosToClockTime
#include "holdrix/recordings/record_doc.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"

namespace {

long FileSizeOf(FileHandle handle) {
    return WorkingFileLength(handle);
}

// Reads size bytes at offset when they lie within the file; false leaves out alone.
bool ReadAt(FileHandle handle, long fileSize, std::uint32_t offset, void* out, std::size_t size) {
    if (offset == 0 || static_cast<long>(offset) + static_cast<long>(size) > fileSize) return false;
    return xFileSeek(handle, static_cast<long>(offset), 0) == 0 && xFileRead(out, size, 1, handle) == 1;
}

// What the recording tells of its recorder, for the service dialog: the stop mode is the
// recorder's record state (header byte 5), the measurement number the record number (header
// u16 at 8), the hardware identifier the recorder number (header u16 at 6, stored through
// the head transform; an anonymised archive copy carries 0x80C1 there instead) and the
// software version byte 20 of the summary head (the converted outside-reader files keep the
// recorder's version nibble there; the other roads leave it 0).
constexpr std::uint16_t kArchiveCopyRecorder = 0x80C1;
constexpr long kSummaryHeadSoftware = 20;

void TakeRecorderFacts(RECORD_DOC_TYPE* doc, const std::uint8_t* header, FileHandle recording) {
    doc->stopMode = header[5];
    doc->measurementNumber = GetU16(header + 8);
    const std::uint16_t stored = GetU16(header + 6);
    doc->recorderHardwareId = stored == kArchiveCopyRecorder ? kRecorderFromArchive : UndoRecorderNumberTransform(stored);
    doc->recorderSoftware = 0;
    std::uint8_t software = 0;
    // The old layout has no info block.
    if (GetU16(header + 10) == 0 && xFileSeek(recording, kInfoBlockOffset + kSummaryHeadSoftware, 0) == 0 &&
        xFileRead(&software, 1, 1, recording) == 1)
        doc->recorderSoftware = software;
}

bool CopyPath(char* out, const char* path) {
    if (std::strlen(path) >= kDocPathSize) {
        ReportRecordError(std::string("The record name \"") + path + "\" is too long to be opened.");
        return false;
    }
    std::strcpy(out, path);
    return true;
}

int LoadXForm(RECORD_DOC_TYPE* doc, const char* path) {
    doc->form = kDocFormX;
    doc->formWord = 1;
    doc->formSizeWord = 10;
    if (!CopyPath(doc->recordingPath, path)) return 0;
    std::string own = RecordSiblingName(path, 'y');
    std::strcpy(doc->ownPath, own.c_str());
    if (doc->holdFlags[0] == 0) doc->holdFlags[1] = 0;
    doc->holdFlags[0] = 0;

    std::memset(doc->analysisHeader, 0, sizeof doc->analysisHeader);
    std::memset(doc->extremes, 0, sizeof doc->extremes);
    std::memset(doc->parameterTail, 0, sizeof doc->parameterTail);
    doc->analysisSize = 0;
    if (OpenDocFile(doc) && doc->file) {
        doc->analysisSize = FileSizeOf(doc->file);
        // The file layer's positions are signed 32-bit: a longer file is larger than an analysis
        // file can be, told by its size and read as none, not as a damaged one.
        plat::KFileInformation info;
        if (plat::KPathInfo(doc->ownPath, &info) && info.size > kLargestLayerFile) {
            doc->analysisSize = 0;
            ReportRecordError("The analysis file \"" + std::string(doc->ownPath) + "\" is " + std::to_string(info.size) +
                              " bytes, larger than an analysis file can be (" + std::to_string(kLargestLayerFile) +
                              " at most); it is not read.");
        } else if (xFileSeek(doc->file, 0, 0) != 0 ||
                   xFileRead(doc->analysisHeader, kDocAnalysisHeaderSize, 1, doc->file) != 1) {
            std::memset(doc->analysisHeader, 0, sizeof doc->analysisHeader);
        } else {
            ReadAt(doc->file, doc->analysisSize, GetU32(doc->analysisHeader + 181), doc->extremes, kExtremesBlockSize);
            // The beat list is read within the file; a list that runs past it is said once here.
            if (static_cast<long>(GetU32(doc->analysisHeader + 5)) > doc->analysisSize)
                ReportRecordError("The analysis file \"" + std::string(doc->ownPath) +
                                  "\" is damaged: its beat list runs past the end of the file; only the beats it "
                                  "holds are shown.");
            // Bytes 86..91 of the analysis parameter copy (header offset 246).
            std::memcpy(doc->parameterTail, doc->analysisHeader + 246 + 86, 6);
        }
    }

    // The recording's header: 126 bytes, with the date words when the layout has them.
    std::memset(doc->recordingHeader, 0, sizeof doc->recordingHeader);
    std::memset(doc->recordingDate, 0, sizeof doc->recordingDate);
    FileHandle recording = xFileOpen(path, "rb");
    if (!recording) return 0;
    std::uint8_t header[kRecordHeaderSize] = {};
    bool ok = xFileRead(header, kDocRecordingHeaderSize, 1, recording) == 1;
    if (ok && header[0] >= 24 && header[0] != 32 &&
        xFileRead(header + kDocRecordingHeaderSize, kRecordHeaderSize - kDocRecordingHeaderSize, 1, recording) == 1) {
        doc->recordingDate[0] = GetU16(header + 126);
        doc->recordingDate[1] = GetU16(header + 128);
        doc->recordingDate[2] = GetU16(header + 130);
    }
    if (ok) TakeRecorderFacts(doc, header, recording);
    xFileClose(recording);
    if (!ok) return 0;
    std::memcpy(doc->recordingHeader, header, kDocRecordingHeaderSize);
    doc->amplitudeScale = GetU16(header + 18);
    doc->amplitudeRange = 1024;
    doc->calibration = GetU16(header + 22) * 0.001;

    ReadZFormatFlag(path);
    std::uint8_t scratch[kOldRecordHeaderSize];
    ReadChannelFlags(doc->channelFlags, scratch, path);
    doc->channelCount = doc->channelFlags[2] ? 3 : 2;

    ReadMarkBlocks(doc);
    // The length runs up to the last beat: the last block's position (half samples) and
    // the distances its marks keep in bits 0..10, not only to that block's first beat.
    doc->recordingLength = 0;
    if (doc->markBlockCount) {
        const std::uint8_t* last = doc->markBlocks.data() + (doc->markBlockCount - 1) * kMarkBlockSize;
        std::uint64_t position = GetU32(last);
        const std::uint32_t inLast = doc->markBeatCount - (doc->markBlockCount - 1) * kMarksPerBlock;
        for (std::uint32_t i = 1; i < inLast; ++i) position += GetU16(last + 4 + 2 * i) & 0x7FF;
        doc->recordingLength = static_cast<std::uint32_t>(position / 250);
    }
    return 1;
}

int LoadDForm(RECORD_DOC_TYPE* doc, const char* path) {
    if (!CopyPath(doc->ownPath, path)) return 0;
    doc->recordingPath[0] = 0;
    doc->channelCount = 2;
    doc->amplitudeScale = kDFormAmplitudeScale;
    doc->amplitudeRange = 1024;
    doc->calibration = 3.5;
    std::memset(doc->channelFlags, 0, sizeof doc->channelFlags);
    doc->channelFlags[0] = doc->channelFlags[1] = 1;
    if (!ReadDocHeader(doc)) return 0;
    ReadMarkBlocks(doc);
    return 1;
}

}  // namespace

RECORD_DOC_TYPE* RecordDoc = nullptr;

namespace {
// The working files close the document's handles before they load another record.
[[maybe_unused]] const bool kDocumentFileHook = (CloseDocumentFile = [] {
    if (RecordDoc) CloseDocFile(RecordDoc);
}, true);
}  // namespace

bool IsDForm(const RECORD_DOC_TYPE* doc) { return doc && doc->storageForm == 'D'; }

void DocPaneSize(const SCREEN_METRICS& s, std::uint32_t* width, std::uint32_t* height) {
    *width = s.widthMillimetres;
    *height = s.heightMillimetres;
    switch (s.widthPixels) {
        case 800: *width = 266; *height = 200; break;
        case 1024: *width = 256; *height = 192; break;
        case 1280:
            if (s.widthMillimetres < 300) {
                *width = 256;
                *height = 192;
            } else {
                *width = 320;
                *height = 240;
            }
            break;
        case 1400: *width = 280; *height = 210; break;
        case 1600: *width = 320; *height = 240; break;
        default: break;
    }
}

void ConstructRecordDoc(RECORD_DOC_TYPE* doc, const SCREEN_METRICS& screen) {
    *doc = RECORD_DOC_TYPE{};
    doc->amplitudeScale = kDFormAmplitudeScale;
    doc->amplitudeRange = 1024;
    doc->calibration = 3.5;
    doc->sampleRate = 125.0;
    doc->dFormConstant = kDFormConstant;
    doc->screenWidth = screen.widthPixels;
    doc->screenHeight = screen.heightPixels;
    DocPaneSize(screen, &doc->paneWidth, &doc->paneHeight);
}

void DestroyRecordDoc(RECORD_DOC_TYPE* doc) {
    if (!doc) return;
    doc->beatWindow.clear();
    doc->beatWindowCount = 0;
    FreeDocAuxBlock(doc);
    FreeStTrend(doc);
    // The panes are freed by the review screens that made them.
    CloseDocFile(doc);
    doc->events.clear();
    doc->eventCount = doc->eventCapacity = 0;
}

bool OpenDocFile(RECORD_DOC_TYPE* doc) {
    if (!doc->file && doc->ownPath[0]) doc->file = xFileOpen(doc->ownPath, "r+b");
    const std::time_t now = std::time(nullptr);
    doc->lastUse = now > 0 ? static_cast<std::uint32_t>(now) : 1u;
    return doc->file != 0 || doc->form == kDocFormX;
}

void CloseDocFile(RECORD_DOC_TYPE* doc) {
    if (!doc || !doc->file) return;
    xFileClose(doc->file);
    doc->file = 0;
}

void IdleCloseDocFile(RECORD_DOC_TYPE* doc, int holdOpen) {
    if (!doc) return;
    if (doc->lastUse == 0 && holdOpen != 1) CloseDocFile(doc);
    doc->lastUse = 0;
}

int AllocStTrend(RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    if (doc->stTrend) return 1;
    doc->stTrend = new (std::nothrow) ST_TREND_TYPE{};
    if (!doc->stTrend) {
        ReportRecordError("malloc ST_TREND_TYPE!");
        return 0;
    }
    return 1;
}

int BuildStTrend(RECORD_DOC_TYPE* doc) { return AllocStTrend(doc); }

void FreeStTrend(RECORD_DOC_TYPE* doc) {
    if (!doc) return;
    delete doc->stTrend;
    doc->stTrend = nullptr;
}

void FreeDocAuxBlock(RECORD_DOC_TYPE* doc) {
    if (!doc) return;
    doc->auxBlock = nullptr;
    doc->auxBlockFilled = 0;
}

int ReadDocHeader(RECORD_DOC_TYPE* doc) {
    std::memset(doc->dHeader, 0, sizeof doc->dHeader);
    if (!OpenDocFile(doc) || !doc->file) return 0;
    if (xFileSeek(doc->file, 0, 0) != 0 || xFileRead(doc->dHeader, kDHeaderSize, 1, doc->file) != 1) {
        std::memset(doc->dHeader, 0, sizeof doc->dHeader);
        return 0;
    }
    return 1;
}

int LoadRecordDoc(RECORD_DOC_TYPE* doc, const char* path) {
    CloseDocFile(doc);
    doc->form = kDocFormD;
    doc->formWord = 0;
    doc->formSizeWord = 8;
    doc->markBlocks.clear();
    doc->markBlockCount = 0;
    doc->storedStripCount = 0;
    doc->recordingLength = 0;
    doc->recorderSoftware = 0;
    doc->recorderHardwareId = 0;
    doc->measurementNumber = 0;
    doc->stopMode = 0;
    const std::size_t length = std::strlen(path);
    const char letter = length >= 3 ? path[length - 3] : 0;
    int result;
    if (letter == 'D' || letter == 'd')
        result = LoadDForm(doc, path);
    else if (letter == 'X' || letter == 'x')
        result = LoadXForm(doc, path);
    else
        return 1;
    if (!result) return 0;
    std::snprintf(doc->path, sizeof doc->path, "%s", path);
    doc->hrtWindowLength = 900000;
    doc->hrtMinCount = 5;
    doc->storageForm = doc->form == kDocFormD ? 'D' : 'X';
    doc->channels = static_cast<int>(doc->channelCount);
    return ReloadDocTables(doc);
}

std::uint32_t PosToClockTime(const RECORD_DOC_TYPE* doc, std::uint16_t low, std::uint16_t high, int step, int* hour,
                             int* minute, int* second) {
    std::uint64_t start;
    if (doc->form == kDocFormX)
        start = (doc->recordingHeader[12] + 60ull * doc->recordingHeader[13]) * 60000ull;
    else
        start = (doc->dHeader[5] + 60ull * (doc->dHeader[6] + 60ull * doc->dHeader[7])) * 1000ull;
    const std::uint64_t time = start + (static_cast<std::uint64_t>(high) * 65536u + low) * static_cast<unsigned>(step);
    *second = static_cast<int>((time / 1000) % 60);
    *minute = static_cast<int>((time / 60000) % 60);
    *hour = static_cast<int>((time / 3600000) % 24);
    return static_cast<std::uint32_t>(time);
}
