// The CVR-4 link.
//   g_link / g_command            the converter handle and the command block
//   Cvr4Command                   one command block out
//   Cvr4Sync / Cvr4ReadBytes / Cvr4ReadSectors   the commands that expect bytes back
//   OpenCvr4Link, CloseCvr4Link, Cvr4Send, Cvr4Receive, Cvr4Drain, ShowCvr4NotConnected,
//   ReadCvr4Directory, ReadCvr4Recorder, SetCvr4RecorderClock, ProgramCvr4Recorder
#include "holdrix/recordings/cvr4_link.h"

#include <cstring>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/recorder_download.h"
#include "platform/devices/serial_usb.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"

namespace {

plat::SerialHandle g_link = nullptr;
int g_status = 0;
std::uint8_t g_command[kCvr4CommandSize];

constexpr std::uint32_t kReadTimeoutMs = 500;
constexpr std::uint32_t kWriteTimeoutMs = 500;
constexpr int kQueuePolls = 50;

bool Cvr4Command(std::uint32_t opcode, std::uint32_t first, std::uint32_t second) {
    PutU32(g_command, opcode);
    PutU32(g_command + 4, first);
    PutU32(g_command + 8, second);
    return Cvr4Send(g_command, kCvr4CommandSize) == kCvr4CommandSize;
}

bool Cvr4Sync() {
    std::uint8_t answer[2];
    return Cvr4Command(kCvr4Sync, 0, 0) && Cvr4Receive(answer, 2) == 2;
}

bool Cvr4ReadBytes(std::uint8_t* out, std::uint32_t offset, std::uint32_t length) {
    return Cvr4Command(kCvr4ReadBytes, offset & 0xFFFF, length & 0xFFFF) &&
           Cvr4Receive(out, static_cast<int>(length)) == static_cast<int>(length);
}

bool Cvr4SetClock(const std::uint8_t* clock) {
    return Cvr4Command(kCvr4SetClock, GetU32(clock), GetU16(clock + 4));
}

bool Cvr4ReadSectors(std::uint8_t* buffer, std::uint32_t first, int count) {
    const int length = count * kSectorSize;
    if (!Cvr4Command(kCvr4ReadSectors, first, static_cast<std::uint32_t>(count))) return false;
    if (Cvr4Receive(buffer, length) == length) return true;
    // What is left of a short answer must not be taken for the next one.
    Cvr4Drain();
    return false;
}

// Opens the link or shows the not-connected message.
bool OpenOrTell() {
    if (OpenCvr4Link() == 0) return true;
    ShowCvr4NotConnected();
    return false;
}

}  // namespace

int Cvr4LastStatus() { return g_status; }

int OpenCvr4Link() {
    if (g_link) {
        // The handle of the previous use.
        g_status = plat::SerialReset(g_link);
        g_status = plat::SerialSetTimeouts(g_link, kReadTimeoutMs, 0);
        CloseCvr4Link();
    }
    std::uint32_t count = 0;
    g_status = plat::SerialListDevices(&count);
    if (g_status != plat::kSerialOk) return -1;
    g_status = plat::SerialOpen(0, &g_link);
    if (g_status != plat::kSerialOk) {
        g_link = nullptr;
        return -1;
    }
    g_status = plat::SerialSetTimeouts(g_link, kReadTimeoutMs, kWriteTimeoutMs);
    Cvr4Drain();
    return 0;
}

void CloseCvr4Link() {
    if (!g_link) return;
    g_status = plat::SerialClose(g_link);
    g_link = nullptr;
}

int Cvr4Send(const void* buffer, int length) {
    std::uint32_t written = 0;
    g_status = plat::SerialWrite(g_link, buffer, static_cast<std::uint32_t>(length), &written);
    return g_status == plat::kSerialOk ? static_cast<int>(written) : 0;
}

int Cvr4Receive(void* buffer, int length) {
    for (int poll = 0; poll < kQueuePolls; ++poll) {
        std::uint32_t waiting = 0;
        g_status = plat::SerialQueueStatus(g_link, &waiting);
        if (g_status != plat::kSerialOk || waiting >= static_cast<std::uint32_t>(length)) break;
    }
    std::uint32_t got = 0;
    g_status = plat::SerialRead(g_link, buffer, static_cast<std::uint32_t>(length), &got);
    return g_status == plat::kSerialOk ? static_cast<int>(got) : 0;
}

void Cvr4Drain() {
    // Kept: the recorder's last bytes are still on the line; the serial link has no signal for
    // "nothing more comes", so what arrived within 50 ms is thrown away.
    plat::Sleep(50);
    std::uint32_t waiting = 0;
    if (plat::SerialQueueStatus(g_link, &waiting) != plat::kSerialOk) return;
    std::uint8_t scrap[512];
    while (waiting > 0) {
        const std::uint32_t n = waiting < sizeof scrap ? waiting : sizeof scrap;
        std::uint32_t got = 0;
        if (plat::SerialRead(g_link, scrap, n, &got) != plat::kSerialOk || got == 0) return;
        waiting -= got;
    }
}

void ShowCvr4NotConnected() {
    // Any Language other than Hungarian gets the English text, not silence.
    const int language = Settings ? Settings->Language : 1;
    if (language == 2)
        RecorderLinkMessage("CVR-4 nincs csatlakoztatva!", "Error!");
    else
        RecorderLinkMessage("CVR-4 recorder isn't connect!", "Error!");
}

int ReadCvr4Directory(std::uint8_t** entries) {
    *entries = nullptr;
    if (!OpenOrTell()) return -1;
    auto* area = new std::uint8_t[kDirAreaSize]();
    bool ok = Cvr4Sync();
    for (int i = 0; i < kDirEntryCount && ok; ++i)
        ok = Cvr4ReadBytes(area + i * kDirEntrySize, static_cast<std::uint32_t>(i * kDirEntrySize), kDirEntrySize);
    CloseCvr4Link();
    if (!ok) {
        delete[] area;
        RecorderLinkMessage("The recorder's record list could not be read!", "Error!");
        return -1;
    }
    *entries = area;
    return CountRecorderRecords(area);
}

int ReadCvr4Recorder(const std::uint8_t* entry) {
    TransferPercent = 2;
    if (!OpenOrTell()) return -1;
    if (!Cvr4Sync()) {
        CloseCvr4Link();
        ShowCvr4NotConnected();
        return -1;
    }
    const SECTOR_SOURCE source{StreamKind::Cvr4, kCvr4SectorsPerRead,
                               static_cast<std::uint16_t>(GetU16(entry + kDirRecorderNumber) < 6016 ? 350 : 240),
                               Cvr4ReadSectors};
    const int result = RunRecorderDownload(entry, source);
    CloseCvr4Link();
    return result;
}

int SetCvr4RecorderClock() {
    std::uint8_t clock[kClockValueSize];
    if (!RecorderClockValue(clock)) return 0;
    if (!OpenOrTell()) return -1;
    const bool ok = Cvr4Sync() && Cvr4SetClock(clock);
    CloseCvr4Link();
    if (!ok) {
        ShowCvr4NotConnected();
        return -1;
    }
    return 1;
}

int ProgramCvr4Recorder(const std::uint8_t* clock, const std::uint8_t* patient) {
    // The programmed entry: byte 26 = 1 and the patient entry from byte 27, ending with a 0
    // at byte 99; every other byte 0.
    std::uint8_t entry[kCvr4ProgrammedEntrySize] = {};
    entry[kDirPatientFlag] = 1;
    std::memcpy(entry + kDirTexts, patient, kPatientEntrySize);
    if (!OpenOrTell()) return -1;
    std::uint8_t answer[2];
    const bool ok = Cvr4Sync() && Cvr4SetClock(clock) &&
                    Cvr4Command(kCvr4WriteBytes, 0, kCvr4ProgrammedEntrySize) &&
                    Cvr4Send(entry, kCvr4ProgrammedEntrySize) == kCvr4ProgrammedEntrySize && Cvr4Receive(answer, 2) == 2;
    CloseCvr4Link();
    if (!ok) {
        ShowCvr4NotConnected();
        return -1;
    }
    return 1;
}
