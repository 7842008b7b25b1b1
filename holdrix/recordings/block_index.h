// The block index of a recording and the readers of its plain signal blocks. A minute
// of the plain form is a chain of blocks: channel 1, channel 2, channel 3 (when
// recorded) and the pacemaker block (when recorded); a minute of the compressed ('Z')
// form is one block (z_block.h). The index keeps one row of four head offsets per minute
// (plain form: 0 where the block is absent; 'Z' form: the block's head four times), at
// most 1,500 rows.
//   BLOCK_INDEX                 the index with the facts of the recording it was built on
//   ZFormatFlag, ZChannelWordP1/P2   the form test's result
//   ReadZFormatFlag             the form test
//   ReadChannelFlags            which channels and pacemaker data a recording holds
//   BuildBlockIndex             one row per complete minute (either form)
//   CollectPaceSpikes           pacemaker spike positions inside a window (either form)
//   ReadSignalBlock             one minute of one channel into a linear buffer
//   ReadSignalBlockWithPacer    one minute of one block into a ring
// (the plain readers read nothing from a 'Z' index; its minutes go through z_block.h)
#pragma once

#include <cstddef>
#include <cstdint>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/plain_decoder.h"

constexpr int kBlockIndexRows = 1500;
constexpr std::uint8_t kStateReopened = 'R';

enum ChannelFlag { kFlagCh1 = 0, kFlagCh2, kFlagCh3, kFlagPacer };

struct BLOCK_INDEX {
    std::uint32_t row[kBlockIndexRows][4];
    int rowCount;
    std::uint8_t channelFlags[4];
    std::uint8_t stateByte;    // header byte 0 of the recording
    long signalEnd;            // offset behind the last signal block
    long wholeEnd;             // offset behind the last whole minute (the first head when none)
    int zForm;                 // 1 when the blocks are in the compressed 'Z' form
};

extern int ZFormatFlag;
extern std::uint16_t ZChannelWordP1;
extern std::uint16_t ZChannelWordP2;

int ReadZFormatFlag(const char* path);
// Fills flags[4]; header receives the 126-byte header. 1, or -1 when the file cannot be
// read or is not a recording.
int ReadChannelFlags(std::uint8_t* flags, std::uint8_t* header, const char* path);
// The number of rows (also kept in the index); 0 after a message when the recording
// cannot be indexed. pacemakerTotal receives the number of pacemaker spikes.
int BuildBlockIndex(BLOCK_INDEX* index, std::uint8_t* header, const char* path, std::uint32_t* pacemakerTotal);
// Window from, to in eighths of a sample; positions are stored in samples from the
// window's start. 1, or -1 when the file cannot be opened.
int CollectPaceSpikes(const BLOCK_INDEX* index, const char* path, std::uint32_t from, std::uint32_t to, int maximum,
                      int* count, std::uint32_t* positions);
// Writes the row's values of channel 1..3 (scaled, with midpoints unless midpoint word B
// is 12) into out. 1 when written; 0 when the row or block is absent (out untouched);
// -1 after a message when the block is damaged or out cannot hold the minute.
int ReadSignalBlock(const BLOCK_INDEX* index, PLAIN_BLOCK_BUFFER* buffer, int row, int channel, FileHandle handle,
                    int scaleWordA, int midpointWordB, std::uint16_t* out, std::size_t outCapacity);
// Column 1..3: the channel's values into the ring from *ringPosition (advanced); column
// 4: the minute's pacemaker marks from *ringPosition (not advanced). The head's status
// byte, or -1 when nothing was read (absent block, damaged block after a message).
int ReadSignalBlockWithPacer(const BLOCK_INDEX* index, PLAIN_BLOCK_BUFFER* buffer, int row, int column,
                             FileHandle handle, std::uint32_t* ringPosition, std::uint32_t ringMask,
                             std::uint16_t* ring, std::uint32_t* markPosition);
// The same through a window over the recording (block_walk.h): a reader going through the
// minutes in order reads the file in pieces, not with three reads a block.
struct HEAD_WINDOW;
int ReadSignalBlockWithPacer(const BLOCK_INDEX* index, PLAIN_BLOCK_BUFFER* buffer, int row, int column,
                             HEAD_WINDOW* window, std::uint32_t* ringPosition, std::uint32_t ringMask,
                             std::uint16_t* ring, std::uint32_t* markPosition);
