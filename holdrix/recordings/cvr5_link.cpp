// The CVR-5 link.
//   g_device / g_command     the open device and the command block
//   Cvr5Command              one command out
//   FindUsbDevice, OpenCvr5Link, CloseCvr5Link, Cvr5ReadSectors, Cvr5WriteSector,
//   Cvr5SetClock, ReadCvr5Directory, ReadCvr5Recorder, SetCvr5RecorderClock,
//   ProgramCvr5Recorder
#include "holdrix/recordings/cvr5_link.h"

#include <cstring>

#include "holdrix/recordings/recorder_download.h"
#include "platform/devices/usb_bus.h"
#include "platform/kernel/byte_order.h"

namespace {

// Runs the recorder over USB bulk transfers: a 9-byte command goes out from one shared block, then
// sector data follows in or out. The open handle and the command block are file-wide state, so the
// sector and clock functions need a successful OpenCvr5Link before them and their calls must not
// overlap. The directory, download, clock and programming functions open the link themselves and
// close it again before they return.
plat::UsbHandle g_device = nullptr;
// Not cleared between commands: a clock command fills only the opcode and the clock bytes, and the
// rest goes out as the command before left it.
std::uint8_t g_command[kCvr5CommandSize];

// The arguments must already stand in the block, since only the opcode is set here. A short write
// fails just as an error code does, because the result is compared with the full 9 bytes.
bool Cvr5Command(std::uint8_t opcode) {
    g_command[0] = opcode;
    return plat::UsbBulkWrite(g_device, kCvr5OutEndpoint, reinterpret_cast<const char*>(g_command), kCvr5CommandSize,
                              kCvr5TimeoutMs) == kCvr5CommandSize;
}

void ShowCvr5NotConnected() { RecorderLinkMessage("CVR-5 nincs csatlakoztatva!", "Error!"); }

bool OpenOrTell() {
    if (OpenCvr5Link() == 0) return true;
    ShowCvr5NotConnected();
    return false;
}

}  // namespace

// The busses are scanned again on each call, so a recorder plugged in since the last one is found.
// The first match decides: if opening it gives null, no second device is tried.
plat::UsbHandle FindUsbDevice(std::uint16_t vendor, std::uint16_t product) {
    plat::UsbInit();
    plat::UsbFindBusses();
    plat::UsbFindDevices();
    for (plat::USB_BUS_INFO* bus = plat::UsbGetBusses(); bus; bus = bus->next)
        for (plat::USB_DEVICE_INFO* dev = bus->devices; dev; dev = dev->next)
            if (dev->idVendor == vendor && dev->idProduct == product) return plat::UsbOpen(dev);
    return nullptr;
}

int OpenCvr5Link() {
    // A link still open is released first; otherwise its handle would be overwritten and its
    // interfaces would stay claimed.
    if (g_device) CloseCvr5Link();
    g_device = FindUsbDevice(kCvr5Vendor, kCvr5Product);
    if (!g_device) return -1;
    // libusb wants the configuration set before an interface is claimed. On failure the handle is
    // closed and cleared, so a non-null g_device means a configured link with both interfaces
    // claimed.
    if (plat::UsbSetConfiguration(g_device, 1) < 0 || plat::UsbClaimInterface(g_device, 0) < 0 ||
        plat::UsbClaimInterface(g_device, 1) < 0) {
        plat::UsbClose(g_device);
        g_device = nullptr;
        return -1;
    }
    return 0;
}

void CloseCvr5Link() {
    if (!g_device) return;
    plat::UsbReleaseInterface(g_device, 0);
    plat::UsbReleaseInterface(g_device, 1);
    plat::UsbClose(g_device);
    g_device = nullptr;
}

// The buffer must hold count sectors. Example: first 0x1234 and count 32 give bytes 34 12 00 00 20
// 00 00 00 after the opcode, and 16384 bytes must come back.
bool Cvr5ReadSectors(std::uint8_t* buffer, std::uint32_t first, int count) {
    PutU32(g_command + 1, first);
    PutU32(g_command + 5, static_cast<std::uint32_t>(count));
    if (!Cvr5Command(kCvr5OpRead)) return false;
    const int length = count * kSectorSize;
    return plat::UsbBulkRead(g_device, kCvr5InEndpoint, reinterpret_cast<char*>(buffer), length, kCvr5TimeoutMs) == length;
}

bool Cvr5WriteSector(const std::uint8_t* buffer, std::uint32_t sector) {
    PutU32(g_command + 1, sector);
    PutU32(g_command + 5, 1);
    return Cvr5Command(kCvr5OpWrite) && plat::UsbBulkWrite(g_device, kCvr5OutEndpoint, reinterpret_cast<const char*>(buffer),
                                                           kSectorSize, kCvr5TimeoutMs) == kSectorSize;
}

bool Cvr5SetClock(const std::uint8_t* clock) {
    std::memcpy(g_command + 1, clock, kClockValueSize);
    return Cvr5Command(kCvr5OpClock);
}

int ReadCvr5Directory(std::uint8_t** entries) {
    *entries = nullptr;
    if (!OpenOrTell()) return -1;
    auto* area = new std::uint8_t[kDirAreaSize]();
    std::uint8_t sector[kSectorSize];
    bool ok = true;
    for (int i = 0; i < kDirEntryCount && ok; ++i) {
        ok = Cvr5ReadSectors(sector, static_cast<std::uint32_t>(i), 1);
        // A whole sector is read but only its first 100 bytes are kept, so the entry of sector 3
        // lands at byte 300 of the area.
        if (ok) std::memcpy(area + i * kDirEntrySize, sector, kDirEntrySize);
    }
    CloseCvr5Link();
    if (!ok) {
        delete[] area;
        RecorderLinkMessage("The recorder's record list could not be read!", "Error!");
        return -1;
    }
    *entries = area;
    return CountRecorderRecords(area);
}

int ReadCvr5Recorder(const std::uint8_t* entry) {
    TransferPercent = 2;
    if (!OpenOrTell()) return -1;
    // The download fetches its sectors through Cvr5ReadSectors, so the link has to stay open until
    // RunRecorderDownload returns.
    const SECTOR_SOURCE source{StreamKind::Cvr5, kCvr5SectorsPerRead, 350, Cvr5ReadSectors};
    const int result = RunRecorderDownload(entry, source);
    CloseCvr5Link();
    return result;
}

int SetCvr5RecorderClock() {
    std::uint8_t clock[kClockValueSize];
    // Without a clock value the result is 0, neither done nor failed, and the link is not opened.
    if (!RecorderClockValue(clock)) return 0;
    if (!OpenOrTell()) return -1;
    const bool ok = Cvr5SetClock(clock);
    CloseCvr5Link();
    if (!ok) {
        ShowCvr5NotConnected();
        return -1;
    }
    return 1;
}

int ProgramCvr5Recorder(const std::uint8_t* clock, const std::uint8_t* patient) {
    // Sector 9: the patient entry in bytes 0-71, a 0 in byte 72 and the rest 0.
    std::uint8_t sector[kSectorSize] = {};
    std::memcpy(sector, patient, kPatientEntrySize);
    if (!OpenOrTell()) return -1;
    // The patient sector is written only after the clock command went out; if that write fails,
    // the clock command has already been sent.
    const bool ok = Cvr5SetClock(clock) && Cvr5WriteSector(sector, kCvr5PatientSector);
    CloseCvr5Link();
    if (!ok) {
        ShowCvr5NotConnected();
        return -1;
    }
    return 1;
}
