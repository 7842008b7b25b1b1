// Keeping the frames of a recorder download at their true time. Every frame carries its
// number (8 bits CVR-4, 17 bits CVR-5, counting on from 0 at the record's start and
// wrapping); a frame the decoder drops leaves a hole in that count, and the frames behind it
// belong one frame time later each.
//   FRAME_SEQUENCE        the count so far and a frame held back until the next confirms it
//   FramePlacer           where the sequence hands each frame, with the lost frames before it
//   InitFrameSequence     a new download of a CVR-4 or CVR-5 record
//   NoteRejectedFrame     the decoder's flags closed a frame that did not decode
//   PlaceStreamFrame      one good frame from the decoder
//   EndFrameSequence      the stream has ended (a frame still held back is dropped); the
//                         frames that did not decode behind the last one placed are kept in
//                         `trailing`, for the caller to set against the record's announced end
//
// A hole's length is its number distance, modulo the count. A CVR-4 number wraps every 256
// frames (51.2 seconds), so a hole's length is also read from the stream: the frames that did
// not decode in it, each closed by its flag. The hole is the length of the number distance
// plus whole turns of the count that lies nearest to that tally, so a spoiled minute (300
// frames) is 300 frames, not 44. Rejected frames before the first good one are a hole at the
// record's start, whose frames count from 0: the first good frame keeps its own time.
//
// A frame whose number does not follow is held back, not trusted at once: a CVR-4 frame's
// check is not compared, so a damaged frame can still parse and carry a wrong number. The
// next frame decides:
//   it follows the held one        frames were lost before the held one: both are placed
//                                  behind the gap
//   it takes the slot after the    the held frame stood in the right place with a damaged
//   expected one                   number: its slot is lost (its samples are not trusted)
//   it is the expected one         the held frame was a stray: dropped
//   anything else                  the held frame is dropped and the new one is judged
//                                  against the count in its place (a later gap covers it)
#pragma once

#include <cstdint>

#include "holdrix/recordings/stream_frame.h"

// Places `frame`, with `lostBefore` lost frames in front of it; false stops the download
// (the recording could not be written).
using FramePlacer = bool (*)(void* context, long lostBefore, const STREAM_FRAME& frame);

struct FRAME_SEQUENCE {
    std::uint32_t modulus;     // 256 (CVR-4) or 131,072 (CVR-5)
    bool started;
    std::uint32_t expected;    // the number of the next frame in place
    bool holding;
    STREAM_FRAME held;
    long lostFrames;           // frames counted lost so far (held frames dropped included)
    long gaps;                 // stretches of lost frames
    long rejected;             // frames that did not decode since the last one placed (or held)
    long heldRejected;         // those before the held frame
    long trailing;             // EndFrameSequence: frames that did not decode behind the last placed
    bool droppedAtEnd;         // EndFrameSequence: a held frame was dropped there
};

void InitFrameSequence(FRAME_SEQUENCE* sequence, StreamKind kind);
void NoteRejectedFrame(FRAME_SEQUENCE* sequence);
bool PlaceStreamFrame(FRAME_SEQUENCE* sequence, const STREAM_FRAME& frame, FramePlacer place, void* context);
void EndFrameSequence(FRAME_SEQUENCE* sequence);
