// Block-head codec and the head transform.
//   DecodeBlockHead, EncodeBlockHead, SetupHeadTransform, ApplyHeadTransform,
//   UndoHeadTransform, TransformRecorderNumber, UndoRecorderNumberTransform
#include "holdrix/recordings/block_head.h"

#include <cstring>

#include "platform/kernel/byte_order.h"

namespace {
// The record's head bytes: zero for every record this system writes.
std::uint8_t g_recordBytes[2] = {0, 0};
}  // namespace

// The stored head is packed, with firstSample at the odd offset 1, so each field is read from its
// own offset rather than copying the struct whole. Nothing is checked here: b must hold 25 bytes,
// and the callers judge type and lengths.
void DecodeBlockHead(const std::uint8_t* b, BLOCK_HEAD* h) {
    h->type = b[0];
    h->firstSample = GetU32(b + 1);
    h->dataLength = GetU16(b + 5);
    h->maskLength = GetU16(b + 7);
    h->startValue = GetU16(b + 9);
    h->scaleByte = b[11];
    std::memcpy(h->codeBytes, b + 12, 5);
    h->eventOffset = GetU32(b + 17);
    h->status = b[21];
    h->recordBytes[0] = b[22];
    h->recordBytes[1] = b[23];
    h->transformByte = b[24];
}

// Writes the same offsets DecodeBlockHead reads, so a change to one must be made in both.
void EncodeBlockHead(const BLOCK_HEAD& h, std::uint8_t* b) {
    b[0] = h.type;
    PutU32(b + 1, h.firstSample);
    PutU16(b + 5, h.dataLength);
    PutU16(b + 7, h.maskLength);
    PutU16(b + 9, h.startValue);
    b[11] = h.scaleByte;
    std::memcpy(b + 12, h.codeBytes, 5);
    PutU32(b + 17, h.eventOffset);
    b[21] = h.status;
    b[22] = h.recordBytes[0];
    b[23] = h.recordBytes[1];
    b[24] = h.transformByte;
}

void SetupHeadTransform() { g_recordBytes[0] = g_recordBytes[1] = 0; }

// Works on encoded bytes and must run after EncodeBlockHead, which fills bytes 22 to 24 from the
// struct.
void ApplyHeadTransform(std::uint8_t* head) {
    head[22] = g_recordBytes[0];
    head[23] = g_recordBytes[1];
    head[24] = 0;
}

// Readers call this on the raw bytes before decoding any field.
void UndoHeadTransform(std::uint8_t*) {}

std::uint16_t TransformRecorderNumber(std::uint16_t number) { return number; }
std::uint16_t UndoRecorderNumberTransform(std::uint16_t stored) { return stored; }
