// The QRS mixer and the beat list of the result file.
//   InitQrsMixer, SaturateSigned, DetectionHandoff, QRS_MIX, SwitchOverFilterSet,
//   StartAnalysisFile, EndBeatList, WriteQrsMixItems
#include "holdrix/analysis/beats/qrs_mixer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"

namespace {

constexpr std::uint16_t kLabelUnmeasured = 0x1000;
constexpr std::uint16_t kLabelArtefactRecord = 0x9000;
constexpr std::uint16_t kClassMeasured = 1022;
constexpr std::uint16_t kClassNone = 1023;
constexpr std::uint16_t kWaveBit = 0x0400;
constexpr std::uint16_t kPacerBit = 0x0800;
constexpr std::uint8_t kNoValue = 126;
constexpr std::uint32_t kSwitchCounterStart = 9121;
constexpr std::uint32_t kSwitchCounterEnd = 9128;
constexpr std::uint32_t kStretchWithoutBeats = 7500;  // a minute of samples

std::uint8_t AtMost250(std::uint32_t v) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 250)); }

int Leads(const DETECTION_CHANNEL& ch) { return ch.rings.thirdLead ? 3 : 2; }

void NotMeasuredLevels(BEAT_LEAD_LEVELS* l) {
    l->stPosition = 0;
    l->preQrsPosition = 0;
    l->isoelectric = kNoValue;
    l->prLevel = static_cast<std::int8_t>(kNoValue);
    l->preOnsetLevel = static_cast<std::int8_t>(kNoValue);
    for (std::int8_t& s : l->stLevels) s = static_cast<std::int8_t>(kNoValue);
}

void MeasuredLevels(const BEAT_CONTEXT& c, BEAT_LEAD_LEVELS* l) {
    l->stPosition = c.stPosition;
    l->preQrsPosition = c.preQrsPosition;
    l->isoelectric = static_cast<std::uint16_t>(c.isoelectricLevel);
    l->prLevel = SaturateSigned(c.prLevel - c.isoelectricLevel);
    l->preOnsetLevel = SaturateSigned(c.preOnsetLevel - c.isoelectricLevel);
    for (int k = 0; k < kStLevels; ++k) l->stLevels[k] = SaturateSigned(c.stLevels[k] - c.isoelectricLevel);
}

// The fields every record takes from the waveform check when it is built.
void WaveCheckWords(const WAVE_CHECK_STATE& w, BEAT_RECORD* r) {
    r->waveCheck[0] = static_cast<std::uint16_t>(8 * w.rhythm[0].rrDeviation);
    r->waveCheck[1] = w.lead[0].flatness;
    r->waveCheck[2] = static_cast<std::uint16_t>(8 * w.rhythm[1].rrDeviation);
    r->waveCheck[3] = w.lead[1].flatness;
    r->waveReason[0] = w.rhythmReason;
    r->waveReason[1] = w.waveDetected ? w.waveReason : 0;
}

// A record whose leads were not measured (fillers, artefacts, beats without a usable lead).
void NotMeasuredRecord(const DETECTION_CHANNEL& ch, std::uint16_t label, BEAT_RECORD* r) {
    *r = BEAT_RECORD{};
    r->label = label;
    r->leadWord[0] = ch.wave.waveDetected ? 2047 : 1023;
    r->leadWord[1] = 1023;
    r->leadWord[2] = 1023;
    r->classIndex = kClassNone;
    for (BEAT_LEAD_LEVELS& l : r->levels) NotMeasuredLevels(&l);
    r->mixItem = 0xFFFFFFFFu;
    WaveCheckWords(ch.wave, r);
}

void FillLead(const BEAT_CONTEXT& c, int lead, bool waveDetected, BEAT_RECORD* r) {
    const std::uint16_t firstNoise = static_cast<std::uint16_t>((c.detectorByte[0] & 3) << 14);
    MeasuredLevels(c, &r->levels[lead]);
    r->noiseScore[lead] = static_cast<std::uint8_t>(c.noiseScore[0]);
    r->shapeNoiseScore[lead] = static_cast<std::uint8_t>(c.noiseScore[1]);
    r->peakToPeak[lead] = AtMost250(c.peakToPeak);
    r->morphology[lead] = static_cast<std::uint8_t>(c.morphologyCode);
    r->postFit1[lead] = static_cast<std::uint8_t>(c.postQrsFit[0]);
    r->postFit2[lead] = static_cast<std::uint8_t>(c.postQrsFit[1]);
    r->postFit3[lead] = static_cast<std::int16_t>(c.postQrsFit[2]);
    if (lead == 2) {
        // Lead 3 has no shape code: bits 0-9 stay 0, so a measured lead 3 never reads 1023.
        r->leadWord[2] = static_cast<std::uint16_t>((((c.morphologyClass - 1u) & 63u) << 10) | firstNoise);
        r->postAmplitudeLead3 = static_cast<std::int16_t>(c.postQrsAmplitude);
        return;
    }
    r->leadWord[lead] = static_cast<std::uint16_t>((c.shapeCode & 1023) | firstNoise);
    if (lead == 0 && waveDetected) r->leadWord[0] |= kWaveBit;
    r->qrsDurationHalf[lead] = static_cast<std::uint8_t>(c.qrsDuration / 2);
    r->detectorValue1[lead] = AtMost250(c.detectorValue[0]);
    r->detectorValue3[lead] = AtMost250(c.detectorValue[2]);
    r->waveWidth[lead][0] = static_cast<std::uint8_t>(c.initialWidth);
    r->waveWidth[lead][1] = static_cast<std::uint8_t>(c.mainWidth);
    r->waveWidth[lead][2] = static_cast<std::uint8_t>(c.terminalWidth);
    r->waveArea[lead][0] = static_cast<std::int16_t>(c.initialArea);
    r->waveArea[lead][1] = static_cast<std::int16_t>(c.mainArea);
    r->waveArea[lead][2] = static_cast<std::int16_t>(c.terminalArea);
    r->postAmplitude[lead] = static_cast<std::int16_t>(c.postQrsAmplitude);
    r->atrialDistance[lead] = static_cast<std::uint8_t>(c.atrialDistance);
    r->filteredAtrial[lead] = static_cast<std::uint8_t>(c.atrialDistanceFiltered);
    r->ectopyScore[lead] = static_cast<std::int16_t>(c.ectopyScore);
}

std::uint8_t MixWaveByte(std::uint16_t sample, std::int32_t level) {
    int v = level < 256 ? sample / 2 + (255 - level) / 2 : sample / 2 - (level - 255) / 2;
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

void AppendMixItem(QRS_MIXER* m, const BEAT_CONTEXT* lead[2], std::uint32_t position) {
    if (!m->mixItems) return;
    QRSMIX_LIST& items = *m->mixItems;
    // A list sized by its owner is filled in place; one only reserved grows an item at a
    // time within its reserve (never moved), so the run touches only the room it uses.
    const bool room = m->mixCount < items.size() || (m->mixCount == items.size() && items.size() < items.capacity());
    if (m->mixCount < kQrsMixCapacity && room) {
        if (m->mixCount == items.size()) items.emplace_back();
        QRSMIX_ITEM& item = items[m->mixCount++];
        item.classIndex = 0xFFFFFFFFu;
        item.classCode = 0x2000;
        item.mark = 0;
        item.position = position;
        for (int l = 0; l < 2; ++l)
            for (int k = 0; k < kTemplateSamples; ++k)
                item.wave[l][k] = lead[l]->labelWord != kLabelNone
                                      ? MixWaveByte(lead[l]->templateSamples[k], lead[l]->isoelectricLevel)
                                      : 127;
    }
    // One message a run: once full, every further beat would show it again.
    if (m->mixCount > kQrsMixFullCount && !m->tooManyShown) {
        m->tooManyShown = true;
        ShowMessageBox(m->owner, "Too many QRS detected!", "Copy QrsMix", 0);
        WriteJournal("  ->-> Too many QRS detected! /QRS_MIX/");
    }
}

// Spike entries at or before `upTo` become distances and belong to the record.
void AttachSpikes(QRS_MIXER* m, BEAT_RECORD* r, std::uint32_t upTo) {
    r->spikeIndex = 0;
    r->spikeCount = 0;
    PACER_SPIKE_LIST* s = m->spikes;
    if (!s) return;
    r->spikeIndex = s->readIndex;
    int attached = 0;
    while (s->readIndex < s->count) {
        std::uint32_t& e = s->entries[s->readIndex];
        const std::uint32_t at = e & kSpikePositionMask;
        if (at > upTo) break;
        e = (e & kSpikeFlagMask) | ((upTo - at) & kSpikePositionMask);
        ++s->readIndex;
        ++attached;
    }
    r->spikeCount = static_cast<std::uint8_t>(std::min(attached, 255));
}

void WriteBlock(QRS_MIXER* m) {
    m->block.count = m->blockCount;
    EncodeBeatBlock(m->block, m->blockBytes);
    if (f_FileWrite(m->blockBytes, kBeatBlockSize, 1, m->file) != 1) m->writeFailed = true;
    ++m->blocksWritten;
}

// Places the held record into the block, holds `next` and moves the last position on.
void PlaceHeld(QRS_MIXER* m, const BEAT_RECORD& next, std::uint32_t position) {
    if (m->blockCount == 0) {
        m->block.spare[0] = m->block.spare[1] = 0;
        m->block.basePosition = m->lastEmitted - ((m->held.rrWord >> 1) & 1023);
    }
    m->block.records[m->blockCount++] = m->held;
    m->held = next;
    m->lastEmitted = position;
    ++m->beatsEmitted;
    if (m->blockCount == kBeatsPerWrittenBlock) {
        WriteBlock(m);
        m->blockCount = 0;
    }
}

void ScoreNewestBeat(DETECTION_CHANNEL* ch, std::uint16_t ringPos, std::uint16_t rr) {
    for (int l = 0; l < Leads(*ch); ++l) {
        BEAT_CONTEXT* c = CurrentContext(ch, l);
        BEAT_NOISE_SUMMARY s{};
        s.lead = l + 1;
        s.peakPos = ringPos;
        s.rr = rr;
        s.measure = c->peakToPeak;
        s.secondWidth = c->qrsWidth;
        s.qrsAtPeak = c->detectorValue[0];
        s.minActivity = c->detectorValue[2];
        s.sourceFlag = c->flutter;
        c->noiseScore[0] = static_cast<std::uint32_t>(BeatNoiseScore(*ch, s));
        c->noiseScore[1] = static_cast<std::uint32_t>(BeatShapeNoiseScore(*ch, s));
        PushBeatNoiseRecord(&ch->noise.lead[l],
                            BEAT_NOISE_RECORD{1, c->peakToPeak, c->detectorValue[0], c->detectorValue[1],
                                              c->detectorValue[2], c->flutter});
    }
}

}  // namespace

void InitQrsMixer(QRS_MIXER* m, DETECTION_CHANNEL* ch, FileHandle file, plat::HWND owner,
                  QRSMIX_LIST* mixItems, PACER_SPIKE_LIST* spikes, std::uint32_t blockCount) {
    m->channel = ch;
    m->file = file;
    m->owner = owner;
    m->writeFailed = false;
    m->held = BEAT_RECORD{};
    m->holding = false;
    m->lastEmitted = 0;
    m->block = BEAT_BLOCK{};
    m->blockCount = 0;
    m->blocksWritten = 0;
    m->pacerMarker = kNoMarker;
    m->lastRr = 0;
    m->sampleBase = 0;
    m->mixItems = mixItems;
    m->mixCount = 0;
    m->tooManyShown = false;
    m->spikes = spikes;
    if (spikes) spikes->readIndex = 0;
    m->switchCounter = kSwitchCounterStart;
    m->secondFilterAllowed = false;
    m->blockCountOfRun = blockCount;
    m->detections = 0;
    m->beatsEmitted = 0;
    m->fillers = 0;
}

std::int8_t SaturateSigned(int value) {
    if (value >= 120) return 125;
    if (value <= -120) return -125;
    return static_cast<std::int8_t>(value);
}

void SwitchOverFilterSet(QRS_MIXER* m) {
    if (m->switchCounter >= kSwitchCounterEnd) return;
    ++m->switchCounter;
    if (m->blockCountOfRun > 41 && m->secondFilterAllowed) SwitchToSecondDetectFilter(m->channel);
}

void DetectionHandoff(DETECTION_CHANNEL* ch, const DETECTION& beat, void* user) {
    auto* m = static_cast<QRS_MIXER*>(user);
    // The detector counts its samples from -8 at the sample it began at (the recording's start,
    // or the first behind a stretch without signal): the recording's sample index is 8 on.
    const std::uint32_t position = m->sampleBase + beat.peakSample + 8;
    m->lastRr = beat.rr[0];
    QRS_MIX(m, beat.peakPos, beat.peakPos, position);
    NoteBeatForWaveCheck(&ch->wave);
    // The next beat goes into the next slot, whose minimum activity starts afresh.
    ch->contextSlot = (ch->contextSlot + 1) % kContextSlots;
    for (int l = 0; l < 3; ++l) CurrentContext(ch, l)->detectorValue[2] = ch->levels[L2400];
}

void QRS_MIX(QRS_MIXER* m, std::uint16_t ringPos, std::uint16_t secondPos, std::uint32_t position) {
    DETECTION_CHANNEL* ch = m->channel;
    const int leads = Leads(*ch);
    ++m->detections;
    CollectPaceSpikes(ch, ringPos, secondPos, position);
    CheckArtefactMarks(ch, ringPos, secondPos);
    for (int l = 0; l < leads; ++l) {
        MeasureBeat(ch, ringPos, secondPos, position, CurrentContext(ch, l));
        SwitchOverFilterSet(m);
    }
    for (int l = 0; l < leads; ++l) {
        BEAT_CONTEXT* c = CurrentContext(ch, l);
        c->measured = 1;
        c->ringPosition = ringPos;
        c->secondRingPosition = secondPos;
        c->beatTime = c->referenceTime = position;
        c->detectorByte[0] = ch->noise.lead[l].baselineNoiseState;
        c->detectorByte[1] = ch->noise.lead[l].beatNoiseState;
    }
    const int slot = ch->contextSlot;
    if (!ch->contexts[0][(slot + 1) % kContextSlots].measured) return;
    const int emitted = (slot - 3 + kContextSlots) % kContextSlots;

    MeasureValleyDepth(ch, slot);
    UpdateFlutterState(ch, slot);
    if (ch->detector.altMode) ch->measure.flutterState = 1;
    CurrentContext(ch, 0)->flutter = CurrentContext(ch, 1)->flutter = ch->measure.flutterState;
    ScoreNewestBeat(ch, ringPos, m->lastRr);

    const std::uint16_t result = CheckBeat(ch, emitted);
    BEAT_CONTEXT* e[3] = {&ch->contexts[0][emitted], &ch->contexts[1][emitted], &ch->contexts[2][emitted]};
    e[2]->labelWord = result == kLabelArtefact ? kLabelNone : result;
    const std::uint32_t at = e[0]->beatTime;
    const bool wave = ch->wave.waveDetected != 0;

    BEAT_RECORD r;
    if (result == kLabelNone || result == kLabelArtefact) {
        NotMeasuredRecord(*ch, result == kLabelNone ? kLabelUnmeasured : kLabelArtefactRecord, &r);
    } else {
        for (int l = 0; l < 2; ++l) {
            if (e[l]->labelWord == kLabelNone) continue;
            ShapeTreeClassify(e[l], ch->levels);
            if (ch->beatTables) AddBeatToTemplate(ch->beatTables->templates[l].data(), *e[l]);
        }
        if (e[0]->labelWord != kLabelNone || e[1]->labelWord != kLabelNone) {
            const BEAT_CONTEXT* pair[2] = {e[0], e[1]};
            AppendMixItem(m, pair, at);
        }
        NotMeasuredRecord(*ch, result, &r);
        r.classIndex = kClassMeasured;
        for (int l = 0; l < leads; ++l)
            if (l == 2 || e[l]->labelWord != kLabelNone) FillLead(*e[l], l, wave, &r);
    }

    // A first beat a minute or more into the recording follows a stretch without beats from
    // its start (a first minute without signal): fillers from the start carry the beat
    // list's clock over it, as over a gap, so that every minute clock of the analysis counts
    // from the recording's start and not from the first beat.
    if (!m->holding && at >= kStretchWithoutBeats) {
        NotMeasuredRecord(*ch, kLabelUnmeasured, &m->held);
        m->held.rrWord = 2 * kGapLimit;
        AttachSpikes(m, &m->held, kGapLimit);
        m->holding = true;
        m->lastEmitted = kGapLimit;
        ++m->fillers;
    }
    // Fillers keep every RR within its 10 bits.
    if (m->holding) {
        while (at - m->lastEmitted > kGapLimit) {
            BEAT_RECORD filler;
            NotMeasuredRecord(*ch, kLabelUnmeasured, &filler);
            filler.rrWord = 2 * kGapLimit;
            AttachSpikes(m, &filler, m->lastEmitted + kGapLimit);
            PlaceHeld(m, filler, m->lastEmitted + kGapLimit);
            ++m->fillers;
        }
    }

    // The first record of a run has no beat before it: its RR is kept within the field's
    // 1,000 samples (a wider one would spill into the flag bits) and the block's base
    // position takes up the rest.
    const std::uint32_t rr = m->holding ? at - m->lastEmitted : std::min<std::uint32_t>(at, kGapLimit);
    r.rrWord = static_cast<std::uint16_t>(2 * rr);
    if (m->pacerMarker != kNoMarker && at > m->pacerMarker) {
        r.rrWord |= kPacerBit;
        m->pacerMarker = kNoMarker;
    }
    // The held record learns the second noise states at its following beat.
    if (m->holding)
        for (int l = 0; l < 2; ++l)
            m->held.leadWord[l] |= static_cast<std::uint16_t>((e[l]->detectorByte[1] & 3) << 12);
    if (wave) r.leadWord[0] |= kWaveBit;

    if (!m->holding) {
        m->held = r;
        m->holding = true;
        m->lastEmitted = at;
        return;
    }
    AttachSpikes(m, &r, at);
    PlaceHeld(m, r, at);
}

bool StartAnalysisFile(FileHandle file, ANALYSIS_FILE_HEADER* header) {
    header->mark = kAnalysisMark;
    header->creationBlockOffset = static_cast<std::uint32_t>(kCreationBlockAt);
    header->minuteRecordsOffset = static_cast<std::uint32_t>(kMinuteRecordsAt);
    std::memset(header->bytes209, 0, sizeof header->bytes209);
    std::uint8_t bytes[kAnalysisHeaderSize];
    EncodeAnalysisHeader(*header, bytes);
    bool ok = xFileSeek(file, 0, 0) == 0 && f_FileWrite(bytes, sizeof bytes, 1, file) == 1;
    std::uint8_t block[kCreationBlockSize] = {};
    std::memset(block, 0xFF, 4);
    ok = ok && f_FileWrite(block, sizeof block, 1, file) == 1;
    const std::uint8_t minute[kMinuteRecordSize] = {};
    for (int i = 0; ok && i < kMinuteRecordCount; ++i) ok = f_FileWrite(minute, sizeof minute, 1, file) == 1;
    if (!ok) return false;
    header->beatListStart = static_cast<std::uint32_t>(xFileTell(file));
    EncodeAnalysisHeader(*header, bytes);
    return xFileSeek(file, 0, 0) == 0 && f_FileWrite(bytes, sizeof bytes, 1, file) == 1 &&
           xFileSeek(file, static_cast<long>(header->beatListStart), 0) == 0;
}

bool EndBeatList(QRS_MIXER* m, ANALYSIS_FILE_HEADER* header, std::uint32_t spikeTotal) {
    WriteBlock(m);
    if (m->writeFailed) return false;
    header->beatListEnd = static_cast<std::uint32_t>(xFileTell(m->file));
    header->spikeTotal = spikeTotal;
    const PACER_SPIKE_LIST* s = m->spikes;
    if (s && s->readIndex > 0) {
        std::unique_ptr<std::uint8_t[]> words(new (std::nothrow) std::uint8_t[2 * s->readIndex + 10]);
        if (!words) {
            ShowMessageBox(m->owner, "malloc error!", "ERROR", 0);
            return false;
        }
        for (std::uint32_t i = 0; i < s->readIndex; ++i) {
            const std::uint32_t e = s->entries[i];
            const std::uint16_t w = static_cast<std::uint16_t>((e & 0x7FF) | ((e >> 27) << 11));
            words[2 * i] = static_cast<std::uint8_t>(w);
            words[2 * i + 1] = static_cast<std::uint8_t>(w >> 8);
        }
        if (f_FileWrite(words.get(), 2, s->readIndex, m->file) != s->readIndex) return false;
    }
    header->sectionsStart = static_cast<std::uint32_t>(xFileTell(m->file));
    std::uint8_t bytes[kAnalysisHeaderSize];
    EncodeAnalysisHeader(*header, bytes);
    const long end = xFileTell(m->file);
    return xFileSeek(m->file, 0, 0) == 0 && f_FileWrite(bytes, sizeof bytes, 1, m->file) == 1 &&
           xFileSeek(m->file, end, 0) == 0;
}

bool WriteQrsMixItems(FileHandle file, const QRSMIX_LIST& items, std::uint32_t count) {
    // Encoded into a block of items and written a block at a time.
    constexpr std::size_t kBlockItems = 512;
    std::vector<std::uint8_t> block(kBlockItems * kQrsMixItemSize);
    const std::size_t total = std::min<std::size_t>(count, items.size());
    for (std::size_t first = 0; first < total; first += kBlockItems) {
        const std::size_t n = std::min(kBlockItems, total - first);
        for (std::size_t i = 0; i < n; ++i) EncodeQrsMixItem(items[first + i], block.data() + i * kQrsMixItemSize);
        if (f_FileWrite(block.data(), kQrsMixItemSize, n, file) != n) return false;
    }
    return true;
}
