// Conversion of the files the outside reader program leaves behind ("*.sd91") into
// recordings in the compressed 'Z' form.
//
//   offset   size     content of a "*.sd91" file
//   0        6,103    admission table IH_TAB
//   6,103    45       head: 0 u8 state byte, 8 u32 start time (calendar seconds),
//                     14 u16 'Z' channel word P1, 16 u32 recorder number (low 16 bits;
//                     bits 24-27 go to summary byte 20), 24 u16 record number,
//                     28/30/32 u16 recording parameters, 34 u16 'Z' count
//   6,148    ...      'Z' blocks (42-byte head, u16 data length at 2, the data)
//   end-10   10       not copied
//
//   ConvertSd91File    one file into "YYMMDDhhmm_NNNN.xSS" in the data folder
//   ConvertSd91Files   deletes the selected-patient file, then converts every "*.sd91"
//                      of the params folder; a converted file is deleted
#pragma once

constexpr long kSd91HeadOffset = 6103;
constexpr long kSd91HeadSize = 45;
constexpr long kSd91FirstBlock = kSd91HeadOffset + kSd91HeadSize;
constexpr long kSd91TailSize = 10;
static_assert(kSd91FirstBlock == 6148);

// 1 when the recording was written whole; -1 after a message when the file cannot be read
// or is damaged (no recording is left behind then).
int ConvertSd91File(const char* path);
// Converts every "*.sd91" file; a file that does not convert is kept. 1.
int ConvertSd91Files();
