// Keeping downloaded frames at their true time.
//   Distance                 frames from one number to another, modulo the count
//   Span                     a hole's length from its number distance and the frames rejected in it
//   Place                    hands a frame on with the lost frames before it, and counts them
//   InitFrameSequence, NoteRejectedFrame, PlaceStreamFrame, EndFrameSequence
#include "holdrix/recordings/frame_sequence.h"

#include <cstring>

namespace {

std::uint32_t Distance(const FRAME_SEQUENCE* s, std::uint32_t from, std::uint32_t to) {
    return (to + s->modulus - from % s->modulus) % s->modulus;
}

// The number distance plus the whole turns of the count nearest to the frames rejected in the
// hole (a CVR-5 count turns only after 7 hours, a CVR-4 one every 256 frames).
long Span(const FRAME_SEQUENCE* s, std::uint32_t distance, long rejected) {
    long lost = distance;
    while (lost + static_cast<long>(s->modulus / 2) < rejected) lost += s->modulus;
    return lost;
}

bool Place(FRAME_SEQUENCE* s, long lost, const STREAM_FRAME& frame, FramePlacer place, void* context) {
    s->rejected = 0;
    if (lost > 0) {
        s->lostFrames += lost;
        ++s->gaps;
    }
    s->expected = (frame.frameNumber + 1) % s->modulus;
    return place(context, lost, frame);
}

}  // namespace

void InitFrameSequence(FRAME_SEQUENCE* s, StreamKind kind) {
    std::memset(s, 0, sizeof *s);
    s->modulus = kind == StreamKind::Cvr5 ? 1u << 17 : 1u << 8;
}

bool PlaceStreamFrame(FRAME_SEQUENCE* s, const STREAM_FRAME& frame, FramePlacer place, void* context) {
    const std::uint32_t number = frame.frameNumber % s->modulus;
    if (!s->started) {
        s->started = true;
        // Frames that did not decode before the first good one: the record began with them.
        return Place(s, s->rejected > 0 ? Span(s, number, s->rejected) : 0, frame, place, context);
    }
    if (!s->holding) {
        if (number == s->expected) return Place(s, Span(s, 0, s->rejected), frame, place, context);
        s->held = frame;
        s->holding = true;
        s->heldRejected = s->rejected;
        s->rejected = 0;
        return true;
    }
    s->holding = false;
    const std::uint32_t heldNumber = s->held.frameNumber % s->modulus;
    if (number == (heldNumber + 1) % s->modulus) {
        // A real gap: the held frame and this one both stand behind it.
        const STREAM_FRAME held = s->held;
        return Place(s, Span(s, Distance(s, s->expected, heldNumber), s->heldRejected), held, place, context) &&
               Place(s, 0, frame, place, context);
    }
    if (number == (s->expected + 1) % s->modulus) {
        // The held frame filled the expected slot under a damaged number.
        return Place(s, 1, frame, place, context);
    }
    if (number == s->expected) return Place(s, 0, frame, place, context);  // the held one was a stray
    // Nothing confirms the held frame: it is dropped, and this one is judged in its place.
    s->heldRejected += 1 + s->rejected;
    s->rejected = 0;
    s->held = frame;
    s->holding = true;
    return true;
}

void NoteRejectedFrame(FRAME_SEQUENCE* s) { ++s->rejected; }

void EndFrameSequence(FRAME_SEQUENCE* s) {
    // The last frame could not be confirmed: nothing behind it can shift, so it is only lost.
    s->droppedAtEnd = s->holding;
    s->trailing = s->holding ? s->heldRejected + 1 + s->rejected : s->rejected;
    if (s->holding) ++s->lostFrames;
    s->holding = false;
}
