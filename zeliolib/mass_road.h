// The mass-storage road: the recorder's own commands carried in verify requests, the volume
// sync and the device report (over the device interface of mass_device.h).
//   kVerify...                 the verify commands: start sector and length
//   ZelIsMassStorageRecorder   the vendor test: the device's vendor id is exactly "Stenvik "
//   ZelMassSendToLetter        open the drive, one verify, close
//   ZelMassAccessNotice        the begin- or end-access notice around direct file access
//   ZelMassSendParameter       verify 7, then one verify per parameter byte
//   ZelMassSyncFlushing        lock, dismount, unlock, reporting each failure (zelsync)
//   ZelMassSyncQuiet           the same after direct file operations, failures to debug output
//   ZelMassDeviceReport        has the recorder write its device report; 0 sent, 1 not
//
// Verify commands (start sector s, length n sectors):
//   s 1 n 25 begin access | s 2 n 25 end access | s 3 n 25 reset | s 4 n 25 format (after a
//   name) | s 5 n 25 device report (after a name) | s 6 n 25 set the clock (after four time
//   bytes) | s 7 n 25 start of a parameter | s 0..255 n 27 one parameter byte
#pragma once

#include "zeliolib/mass_device.h"

#include <cstdint>
#include <string>

constexpr uint32_t kVerifyCommandLength = 25;
constexpr uint32_t kVerifyParameterLength = 27;
enum : uint32_t {
    kVerifyBeginAccess = 1,
    kVerifyEndAccess = 2,
    kVerifyReset = 3,
    kVerifyFormat = 4,
    kVerifyDeviceReport = 5,
    kVerifySetClock = 6,
    kVerifyParameter = 7,
};

bool ZelIsMassStorageRecorder(char letter);
bool ZelMassSendToLetter(char letter, uint32_t start_sector, uint32_t sectors);
void ZelMassAccessNotice(char letter, bool begin);
// False as soon as one request was not sent.
bool ZelMassSendParameter(ZEL_MASS_DRIVE* drive, const uint8_t* bytes, std::size_t count);
void ZelMassSyncFlushing(char letter);
void ZelMassSyncQuiet(char letter);
int ZelMassDeviceReport(const char* drive);
