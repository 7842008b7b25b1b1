// The link to the recorders behind the EZ-USB devices "Ezusb-0" to "Ezusb-3": the Oka-I
// recorder (interface type 2, road 66), whose memory is read minute by minute into the
// recording writer, and the Brevel memory device (type 8, road 67), whose memory is copied
// whole into a file for the Brevel import.
//   OpenEzusbDevice / CloseEzusbDevice   a device slot by name; its pipes aborted and reset
//   ClassifyEzusbDevice      the interface classes from the product string (bits 2 and 8)
//   OpenEzusbInterface / CloseEzusbInterface / EzusbInterfaceSlot   the slot serving a type
//   FindBrevelInterface      1 when a device has exactly class 8 (start-up keeps the answer
//                            in BrevelInterfaceFound)
//   SendEzusbCommand         one 9-byte command and its reply
//   ReadEzusbMemory          command 4 and the memory bytes
//   PollOkaStatus / PollBrevelStatus / EzusbLastStatus   the status poll (command 3)
//   WaitEzusbReady           the polls after command 1: at most 20, 100 ms apart
//   DecodeOkaBlock / FetchOkaBlock   one Oka-I minute block
//   ReadEzusbRecorder        the Oka-I record into a new recording
//   DownloadBrevelMemory     the Brevel memory image into a file
//
// Oka-I memory (device addresses): 1 the record state byte; 2 the 20-byte record header;
// per stream (channel 1, channel 2, marks) 1,440 u32 block addresses (0xFFFFFFFF ends them)
// and 1,440 check bytes:
//   channel 1  8,192 / 14,336     channel 2  16,384 / 22,528     marks  32,768 / 38,912
// Record header: 0 'K'; 1 year - 2001; 2 month - 1; 3 day - 1; 4 hour; 5 minute; 6 channel
// bits; 7-8 recorder number; 9 reserved; 10-11 record number; 12-17 three recording
// parameters; 18 'J'; 19 (sum of bytes 0..18 + 90) mod 256.
// Minute block: 0-1 minute value, 2 unused, 3-4 start value, then codes from bit 40, most
// significant bit first: '1' + 8-bit signed delta, or '0' + 4-bit count (0 = 16) + 4-bit
// signed base and count 2-bit steps; 7,500 samples, the value 16 bits wide.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kEzusbSlots = 4;
constexpr int kEzusbCommandSize = 9;
constexpr int kEzusbPipes = 8;
constexpr int kEzusbCommandPipe = 3;
constexpr int kEzusbReplyPipe = 7;
constexpr int kEzusbMemoryPipe = 5;
constexpr int kOkaInterface = 2;
constexpr int kBrevelInterface = 8;
constexpr int kEzusbStart = 1;
constexpr int kEzusbEnd = 2;
constexpr int kEzusbStatus = 3;
constexpr int kEzusbMemoryRead = 4;
constexpr int kEzusbPrepareOka = 16;
constexpr int kEzusbPrepareBrevel = 17;
constexpr std::uint16_t kStatusReady = 0x8915;
constexpr std::uint16_t kStatusReadyLowBase = 0x8900;
constexpr int kReadyPolls = 20;
constexpr int kReadyPollMs = 100;
constexpr int kEzusbCommandFailed = -11;
constexpr int kEzusbReplyFailed = -12;
constexpr int kMemoryCommandFailed = 0xFFF5;
constexpr int kMemoryReplyFailed = 0xFFF4;
constexpr int kMemoryDataFailed = 0xFFF2;

constexpr int kOkaStateAddress = 1;
constexpr int kOkaHeaderAddress = 2;
constexpr int kOkaHeaderSize = 20;
constexpr int kOkaTableEntries = 1440;
constexpr std::uint32_t kOkaTableEnd = 0xFFFFFFFFu;
constexpr std::uint32_t kOkaAddressTables[3] = {8192, 16384, 32768};
constexpr std::uint32_t kOkaCheckTables[3] = {14336, 22528, 38912};
constexpr int kOkaBlockLimit = 16384;
constexpr int kOkaBlockHead = 5;
constexpr int kOkaSamples = 7500;

constexpr std::uint32_t kBrevelLowBase = 0x10000;
constexpr std::uint32_t kBrevelHighBase = 0x20000;
constexpr std::uint32_t kBrevelFullEnd = 0xFFFC00;
constexpr int kBrevelHeaderSize = 126;
constexpr int kBrevelChunk = 16384;

extern int BrevelInterfaceFound;

bool OpenEzusbDevice(int slot, const char* name);
void CloseEzusbDevice(int slot);
int ClassifyEzusbDevice(int slot);
bool OpenEzusbInterface(int type);
void CloseEzusbInterface(int type);
// The slot serving the type, or -1.
int EzusbInterfaceSlot(int type);
int FindBrevelInterface();

int SendEzusbCommand(int slot, int code);
int ReadEzusbMemory(int slot, std::uint8_t* destination, std::uint32_t address, std::uint32_t length);
int PollOkaStatus();
int PollBrevelStatus();
std::uint16_t EzusbLastStatus();
// true once poll() reported ready; false after kReadyPolls polls or a cancel request.
bool WaitEzusbReady(int (*poll)());

// Decodes one minute block of `size` bytes into 7,500 samples; the codes stop at the end of
// the block (the samples left keep the last value). Returns the block's minute value.
std::uint16_t DecodeOkaBlock(const std::uint8_t* block, std::size_t size, std::int16_t* samples);
// Fetches block i of a stream's table into `block` (room for kOkaBlockLimit bytes); the
// bytes fetched, 0 when the table's addresses give no block, -1 on a device error.
int FetchOkaBlock(int slot, const std::uint32_t* addresses, const std::uint8_t* checks, int i, std::uint8_t* block,
                  bool* checksumShown);
int ReadEzusbRecorder();
int DownloadBrevelMemory(const char* path);
