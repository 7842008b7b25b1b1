// The 25-byte head of a plain signal block and the head transform shared by the writer
// and the readers. This system stores the head words plain: the transform only sets the
// record's two head bytes (22-23) and byte 24, and undoing it is the identity step.
//
//   offset  size  content
//   0       u8    type: 1, 2, 3 channels; 4 pacemaker; 5, 6 streams 5 and 6
//   1       u32   sample position of the minute's first sample
//   5       u16   part 1 (data) length in bytes
//   7       u16   part 2 (mask) length in bytes
//   9       u16   start value
//   11      6     9, 12, 4, 4, 2, 3 (byte 11: low 7 bits 9 = 9-bit scale; bit 7 in a
//                 pacemaker block: the minute starts inside a marked segment)
//   17      u32   type 1: event or mark offset within the minute, 0xFFFFFFFF none
//   21      u8    type 1: minute status byte
//   22      2     the record's head bytes
//   24      u8    transform byte
//
//   BLOCK_HEAD, DecodeBlockHead / EncodeBlockHead, SetupHeadTransform,
//   ApplyHeadTransform / UndoHeadTransform, TransformRecorderNumber / UndoRecorderNumberTransform
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kBlockHeadSize = 25;
constexpr std::uint32_t kNoEvent = 0xFFFFFFFF;

struct BLOCK_HEAD {
    std::uint8_t type;
    std::uint32_t firstSample;
    std::uint16_t dataLength;
    std::uint16_t maskLength;
    std::uint16_t startValue;
    std::uint8_t scaleByte;        // byte 11
    std::uint8_t codeBytes[5];     // bytes 12..16
    std::uint32_t eventOffset;
    std::uint8_t status;
    std::uint8_t recordBytes[2];
    std::uint8_t transformByte;
};

void DecodeBlockHead(const std::uint8_t* bytes, BLOCK_HEAD* head);
void EncodeBlockHead(const BLOCK_HEAD& head, std::uint8_t* bytes);

// Chooses the record's head bytes for a new recording (the writer's open).
void SetupHeadTransform();
// Applied to a stored head before it is written / undone after it is read.
void ApplyHeadTransform(std::uint8_t* head);
void UndoHeadTransform(std::uint8_t* head);
// The recorder number as the file header stores it, and back.
std::uint16_t TransformRecorderNumber(std::uint16_t number);
std::uint16_t UndoRecorderNumberTransform(std::uint16_t stored);
