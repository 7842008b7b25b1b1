// The EVENT stage's detector chain: pattern rules on beat labels and RR intervals. A
// detector that raises an event overwrites the pending one of the beat (the last raiser in
// chain order wins); its counters stay counted. Kinds 0 and 20 are written at once.
//   ResetEventState, UpdateRrAverage, DetectPatientMarker, DetectArtefactMark,
//   DetectAsystole, DetectRonT, DetectVentricularPatterns, DetectFibrillationOnset,
//   DetectSupraventricularPatterns, DetectLongRr, DetectStDepression, DetectStElevation,
//   DetectBradycardia
#include <cstdlib>

#include "holdrix/analysis/rhythm/event_state.h"

namespace {

// Thresholds of the event table used by the detectors (the other six ride along).
constexpr int kThresholdRonT = 4;
// Whole seconds; DetectAsystole multiplies them by 125 to compare with an RR.
constexpr int kThresholdAsy = 5;
constexpr int kThresholdLong = 6;
// Beats per minute; 0 switches the detector off.
constexpr int kThresholdBrady = 7;

// The move itself is enough: a change of 50 stays quiet, 51 raises.
constexpr int kStMove = 51;  // an ST episode raises again after this move from its reference

// Holds one event only and replaces an earlier one without a check, so the order in which the
// detectors are called decides which event the beat keeps.
void Raise(EVENT_STATE& s, std::uint8_t kind, std::uint32_t position) {
    s.pending = true;
    s.pendingKind = kind;
    s.pendingPosition = position;
}

void CountMinute(EVENT_STATE& s, int counter) { ++s.minute.eventCounters[counter]; }
// The value word of a {1, value} total.
void CountTotal(EVENT_STATE& s, int word) { ++s.extremes->words[word + 1]; }

const EVENT_HISTORY_SLOT& H(const EVENT_STATE& s, int k) { return s.history[k]; }

// Three bits per lead, lowest lead first. The third lead uses bits 6 to 8 and so crosses into the
// second byte, which is why both bytes are joined first. A word of 0x1A0 gives codes 0, 4 and 6.
int StCode(const BEAT_RECORD& r, int lead) { return ((r.bytes14[0] | (r.bytes14[1] << 8)) >> (3 * lead)) & 7; }
// From byte 2 on, each lead has three bytes: a presence byte and a 16-bit value, low byte first.
// For the second lead these are bytes 5, 6 and 7.
bool StPresent(const BEAT_RECORD& r, int lead) { return r.bytes14[2 + 3 * lead] != 0; }
std::int16_t StValue(const BEAT_RECORD& r, int lead) {
    // The cast restores the sign: bytes 0x38, 0xFF give -200.
    return static_cast<std::int16_t>(r.bytes14[3 + 3 * lead] | (r.bytes14[4 + 3 * lead] << 8));
}

// Depression (codes 4, 5, kind 19) or elevation (codes 2, 3, kind 18), lead by lead.
void DetectStEpisodes(EVENT_STATE& s, bool depression) {
    // An event already pending for this beat is never replaced by an ST event, and the episode
    // state is not advanced on such a beat either.
    if (s.pending) return;
    const BEAT_RECORD& r = *s.beat;
    for (int lead = 0; lead < (s.thirdLead ? 3 : 2); ++lead) {
        const int e = StCode(r, lead);
        const bool episodeCode = depression ? (e == 4 || e == 5) : (e == 2 || e == 3);
        // References, so that one body serves both directions; entering one kind of episode ends
        // the other on the same lead.
        bool& in = depression ? s.inDepression[lead] : s.inElevation[lead];
        bool& other = depression ? s.inElevation[lead] : s.inDepression[lead];
        if (!in) {
            if (episodeCode && StPresent(r, lead)) {
                in = true;
                // Entering raises nothing, it only sets the reference. With an entry at -160, a
                // value of -200 has moved 40 and stays quiet; -211 has moved 51, raises and
                // becomes the new reference.
                s.stReference[lead] = StValue(r, lead);
                other = false;
            }
            continue;
        }
        // Codes 6 and 7 do not open an episode but keep an open one going.
        if (!episodeCode && e != 6 && e != 7) {
            in = false;
            continue;
        }
        // A beat without a value for this lead neither raises nor ends the episode.
        if (!StPresent(r, lead)) continue;
        // Codes 6 and 7 skip the move test and leave the reference alone.
        if (episodeCode) {
            const int value = StValue(r, lead);
            if (std::abs(value - s.stReference[lead]) < kStMove) continue;
            s.stReference[lead] = static_cast<std::int16_t>(value);
        }
        Raise(s, depression ? kEventStDepression : kEventStElevation, H(s, 4).position);
    }
}

}  // namespace

void ResetEventState(EVENT_STATE& s) {
    // The copy is needed because the next line clears the whole state; the table, the lead
    // setting, the tolerance, the extremes and the file with its write position are then put back.
    const EVENT_STATE kept = s;
    s = EVENT_STATE{};
    s.table = kept.table;
    s.thirdLead = kept.thirdLead;
    s.stTolerance = kept.stTolerance;
    s.extremes = kept.extremes;
    s.file = kept.file;
    s.writeAt = kept.writeAt;
    s.runs[0] = EVENT_RUN_TRACK{kEventVes, ExtremesWord::kVesLongest, 0, 0, 0, 0, 30000};
    s.runs[1] = EVENT_RUN_TRACK{kEventSves, ExtremesWord::kSvesLongest, 0, 0, 0, 0, 30000};
    // The totals are pairs of words, hence the step of 2: the first becomes 1 and the second,
    // which CountTotal increments, starts at 0. Without extremes this is skipped.
    if (s.extremes)
        for (int w = ExtremesWord::kVBeats; w <= ExtremesWord::kSSalvos; w += 2) {
            s.extremes->words[w] = 1;
            s.extremes->words[w + 1] = 0;
        }
}

// Mean of the last four RR values, kept as a running sum: the oldest leaves, the new one takes its
// slot. Four values of 100 followed by 140 give 440 and an average of 110. The index wraps with &
// 3, so the ring must stay four long.
void UpdateRrAverage(EVENT_STATE& s) {
    s.rrFifoSum = static_cast<std::uint16_t>(s.rrFifoSum - s.rrFifo[s.rrAt] + s.rr);
    s.rrFifo[s.rrAt] = s.rr;
    s.rrAt = (s.rrAt + 1) & 3;
    s.averageRr = static_cast<std::uint16_t>(s.rrFifoSum >> 2);
}

void DetectPatientMarker(EVENT_STATE& s) {
    // Written at once and not raised, so it neither replaces nor is replaced by the beat's pending
    // event.
    if (s.beat->rrWord & EventWord0::kPatientMarker) WriteEventNow(s, kEventPatientMarker, H(s, 0).position, 0);
}

void DetectArtefactMark(EVENT_STATE& s) {
    if (s.beat->rrWord & EventWord0::kArtefactMark)
        WriteEventNow(s, kEventArtefact, s.position, (s.beat->rrWord & EventWord0::kSelected) ? 1 : 0);
}

void DetectAsystole(EVENT_STATE& s) {
    // RR counts 125 units to the second: a threshold of 3 gives 375, and only an RR above that is
    // an asystole.
    const long limit = static_cast<long>(s.table.thresholds[kThresholdAsy]) * 125;
    if (s.rr <= limit || (s.beat->label & (EventLabel::kArtefact | EventLabel::kNotRelabelled))) return;
    s.kind = kEventAsystole;
    // Clears the S history so that no S pattern is matched across the gap.
    s.sRegister = 0;
    CountMinute(s, MinuteCounter::kAsystoles);
    s.extremes->words[ExtremesWord::kAsystoles] = 1;
    CountTotal(s, ExtremesWord::kAsystoles);
    Raise(s, kEventAsystole, H(s, 0).position);
}

void DetectRonT(EVENT_STATE& s) {
    const BEAT_RECORD& r = *s.beat;
    if ((r.rrWord & EventWord0::kFibrillation) || !(r.label & EventLabel::kV) || (r.label & EventLabel::kArtefact)) return;
    const int k0 = H(s, 0).kind;
    if (k0 == kEventVes || k0 == kEventRonT || k0 == kEventArtefact) return;
    if (H(s, 1).kind == kEventArtefact || H(s, 2).kind == kEventArtefact) return;
    // Multiplied before dividing, to keep the tenths. With a threshold of 5 and an average of 100
    // the limit is 50: an RR of 49 raises, 50 does not.
    if (static_cast<long>(s.table.thresholds[kThresholdRonT]) * s.averageRr / 10 > s.rr)
        Raise(s, kEventRonT, H(s, 0).position);
}

void DetectVentricularPatterns(EVENT_STATE& s) {
    // An artefact beat leaves the register untouched, so the beats on both sides of it count as
    // neighbours.
    if (s.beat->label & EventLabel::kArtefact) return;
    s.vRegister = static_cast<std::uint8_t>(s.vRegister << 1);
    if (s.beat->label & EventLabel::kV) {
        s.vRegister |= 1;
        CountMinute(s, MinuteCounter::kVBeats);
        s.kind = kEventVes;
        CountTotal(s, ExtremesWord::kVBeats);
    }
    const std::uint8_t r = s.vRegister;
    // The register holds one bit per beat, newest lowest, and the OR masks out the older bits.
    // Here the last four beats must be 0010: a single V beat is recognised only when the next beat
    // is not V.
    if ((r | 0xF0) == 0xF2) {
        CountMinute(s, MinuteCounter::kVes);
        CountTotal(s, ExtremesWord::kVes);
        Raise(s, kEventVes, H(s, 1).position);
    } else if ((r | 0xF0) == 0xF6) {
        // 0110: two V beats, closed by the beat after them.
        CountMinute(s, MinuteCounter::kVCouplets);
        CountTotal(s, ExtremesWord::kVCouplets);
        Raise(s, kEventVCouplet, H(s, 1).position);
    } else if ((r | 0xF0) == 0xF7) {
        // 0111 matches at the third V beat of a run. A fourth makes it 1111, so a longer run
        // counts once.
        CountMinute(s, MinuteCounter::kVSalvos);
        CountTotal(s, ExtremesWord::kVSalvos);
        Raise(s, kEventVSalvo, H(s, 2).position);
    } else if ((r | 0xE0) == 0xEA) {
        // The last five beats are 01010. It counts as another single V beat but raises the
        // bigeminy kind.
        CountMinute(s, MinuteCounter::kVes);
        CountTotal(s, ExtremesWord::kVes);
        Raise(s, kEventVBigeminy, H(s, 2).position);
    } else if (r == 0x3F) {
        // The whole register is compared: two other beats, then six V beats. A seventh gives 0x7F,
        // so a run raises this once.
        Raise(s, kEventVt, H(s, 4).position);
    }
}

void DetectFibrillationOnset(EVENT_STATE& s) {
    s.fibRegister = static_cast<std::uint8_t>((s.fibRegister << 1) | ((s.beat->rrWord & EventWord0::kFibrillation) ? 1 : 0));
    // Needs four marked beats after four unmarked ones; a fifth marked beat gives 0x1F, so each
    // onset is raised once.
    if (s.fibRegister == 0x0F) Raise(s, kEventSFib, H(s, 2).position);
}

void DetectSupraventricularPatterns(EVENT_STATE& s) {
    // Unlike the V register, this one also shifts on artefact beats.
    s.sRegister = static_cast<std::uint8_t>(s.sRegister << 1);
    if (s.beat->label & EventLabel::kS) {
        s.sRegister |= 1;
        CountMinute(s, MinuteCounter::kSBeats);
        s.kind = kEventSves;
        CountTotal(s, ExtremesWord::kSBeats);
    }
    const std::uint8_t r = s.sRegister;
    // Only three beats are compared, 010, so one other beat before the S beat is enough where the
    // V rule asks for two. Alternating S beats therefore each count as single.
    if ((r | 0xF8) == 0xFA) {
        CountMinute(s, MinuteCounter::kSves);
        CountTotal(s, ExtremesWord::kSves);
        Raise(s, kEventSves, H(s, 0).position);
    } else if ((r | 0xF0) == 0xF6) {
        CountMinute(s, MinuteCounter::kSCouplets);
        CountTotal(s, ExtremesWord::kSCouplets);
        Raise(s, kEventSCouplet, H(s, 0).position);
    } else if ((r | 0xF0) == 0xF7) {
        CountMinute(s, MinuteCounter::kSSalvos);
        CountTotal(s, ExtremesWord::kSSalvos);
        Raise(s, kEventSSalvo, s.position);
    }
}

void DetectLongRr(EVENT_STATE& s) {
    // A beat that another detector has already given a kind is left alone.
    if ((s.beat->rrWord & EventWord0::kFibrillation) || s.kind != 0) return;
    const int k0 = H(s, 0).kind, k1 = H(s, 1).kind;
    if (k0 == kEventVes || k0 == kEventSves || k0 == kEventRonT || k0 == kEventArtefact) return;
    if (k1 == kEventVes || k1 == kEventSves || k1 == kEventArtefact) return;
    if (H(s, 2).kind == kEventArtefact || H(s, 3).kind == kEventArtefact) return;
    const long longRr = s.table.thresholds[kThresholdLong];
    if (longRr * s.averageRr / 10 >= s.rr) return;
    // The kind is set before the second test. With a threshold of 16, an average of 100 and a
    // previous RR of 120, an RR of 180 passes the first limit of 160 but not the second of 192:
    // the beat gets the kind, but no event is raised or counted.
    s.kind = kEventLongRr;
    if (longRr * H(s, 0).rr / 10 < s.rr) {
        CountMinute(s, MinuteCounter::kLongRr);
        Raise(s, kEventLongRr, H(s, 0).position);
    }
}

void DetectStDepression(EVENT_STATE& s) { DetectStEpisodes(s, true); }
void DetectStElevation(EVENT_STATE& s) { DetectStEpisodes(s, false); }

void DetectBradycardia(EVENT_STATE& s) {
    // Any V beat among the last eight the register took in ends the episode and blocks a new one.
    if (s.vRegister) {
        s.brady = 0;
        return;
    }
    // A Brady threshold of 0 never starts an episode.
    const long brady = s.table.thresholds[kThresholdBrady];
    if (!brady) return;
    // 7500 RR units make a minute, so a threshold of 50 gives a limit of 150; an average above it
    // starts an episode, which raises once.
    const long limit = 7500 / brady;
    if (s.averageRr > limit && s.brady == 0) {
        CountMinute(s, MinuteCounter::kBrady);
        s.kind = kEventBrady;
        s.brady = 1;
        Raise(s, kEventBrady, H(s, 0).position);
    } else if (s.averageRr <= limit && s.brady == 1 && s.averageRr < 5625 / brady) {
        // The episode ends only well below the starting limit: for 50 the bound is 5625 / 50 =
        // 112, so an average of 111 ends it. From 112 to 150 the state holds, which keeps a rate
        // near the limit from raising again and again.
        s.brady = 0;
    }
}
