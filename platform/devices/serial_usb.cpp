// The serial-over-USB converter over libftdi1, and the dispatch of the eight calls.
//   FTDI_PORT          an open converter and the bytes received ahead of a read
//   Ftdi*              the calls over libftdi1
//   Serial*            dispatch to the tables in force
#include "platform/devices/serial_usb.h"

#include <ftdi.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/devices/device_sim.h"

namespace plat {
namespace {

// Runs a serial converter through libftdi1 and passes the eight public calls to the table in
// force. An open port pairs the libftdi context with a queue of bytes that have arrived but were
// not yet read. Both the status call and the read call drain the converter into that queue, and
// reads are served from its front, so counting the waiting bytes loses none of them. A handle is
// the address of the port, created by open and dead after close.
struct FTDI_PORT {
    ftdi_context* ctx;
    std::vector<std::uint8_t> pending;   // received, not yet handed to a read
    std::uint32_t readTimeoutMs;
};

constexpr int kDefaultTimeoutMs = 5000;

FTDI_PORT* Port(SerialHandle handle) { return static_cast<FTDI_PORT*>(handle); }

int FtdiList(std::uint32_t* count) {
    if (count) *count = 0;
    ftdi_context* ctx = ftdi_new();
    if (!ctx) return kSerialIoError;
    ftdi_device_list* list = nullptr;
    const int found = ftdi_usb_find_all(ctx, &list, 0, 0);  // 0, 0: the converter's own ids
    // The list and the context are freed before found is tested, so the failing road releases them
    // too.
    ftdi_list_free(&list);
    ftdi_free(ctx);
    if (found < 0) return kSerialIoError;
    if (count) *count = static_cast<std::uint32_t>(found);
    return kSerialOk;
}

int FtdiOpen(int index, SerialHandle* handle) {
    *handle = nullptr;
    ftdi_context* ctx = ftdi_new();
    if (!ctx) return kSerialIoError;
    ftdi_device_list* list = nullptr;
    const int found = ftdi_usb_find_all(ctx, &list, 0, 0);
    ftdi_device_list* entry = list;
    for (int i = 0; entry && i < index; ++i) entry = entry->next;
    // entry->dev belongs to the list, so the device must be opened before ftdi_list_free. A
    // negative index, one past the end and a failed open all end as device not found.
    const bool opened = found > index && index >= 0 && entry && ftdi_usb_open_dev(ctx, entry->dev) == 0;
    ftdi_list_free(&list);
    if (!opened) {
        // Once opened, the context passes to the FTDI_PORT instead and lives until FtdiClose.
        ftdi_free(ctx);
        return kSerialDeviceNotFound;
    }
    *handle = new FTDI_PORT{ctx, {}, kDefaultTimeoutMs};
    return kSerialOk;
}

int FtdiTimeouts(SerialHandle handle, std::uint32_t readMs, std::uint32_t writeMs) {
    if (!handle) return kSerialInvalidHandle;
    FTDI_PORT* p = Port(handle);
    // Zero asks for the default of 5000 ms, not for no wait. The read limit is kept twice: in the
    // context for a USB transfer, and in the port for the overall deadline in FtdiRead.
    p->readTimeoutMs = readMs ? readMs : kDefaultTimeoutMs;
    p->ctx->usb_read_timeout = static_cast<int>(p->readTimeoutMs);
    p->ctx->usb_write_timeout = writeMs ? static_cast<int>(writeMs) : kDefaultTimeoutMs;
    return kSerialOk;
}

int FtdiReset(SerialHandle handle) {
    if (!handle) return kSerialInvalidHandle;
    // Without this, the next read would hand out bytes that arrived before the reset.
    Port(handle)->pending.clear();
    return ftdi_usb_reset(Port(handle)->ctx) == 0 ? kSerialOk : kSerialIoError;
}

int FtdiClose(SerialHandle handle) {
    if (!handle) return kSerialInvalidHandle;
    FTDI_PORT* p = Port(handle);
    ftdi_usb_close(p->ctx);
    ftdi_free(p->ctx);
    delete p;
    return kSerialOk;
}

int FtdiWrite(SerialHandle handle, const void* buffer, std::uint32_t length, std::uint32_t* written) {
    if (written) *written = 0;
    if (!handle) return kSerialInvalidHandle;
    const int n = ftdi_write_data(Port(handle)->ctx, static_cast<const unsigned char*>(buffer), static_cast<int>(length));
    if (n < 0) return kSerialIoError;
    if (written) *written = static_cast<std::uint32_t>(n);
    return kSerialOk;
}

// Takes what the converter has received into pending.
int Pull(FTDI_PORT* p) {
    // One pull takes at most 4096 bytes. Getting none is a success and leaves pending as it was.
    unsigned char chunk[4096];
    const int n = ftdi_read_data(p->ctx, chunk, sizeof chunk);
    if (n < 0) return kSerialIoError;
    p->pending.insert(p->pending.end(), chunk, chunk + n);
    return kSerialOk;
}

int FtdiStatus(SerialHandle handle, std::uint32_t* waiting) {
    if (waiting) *waiting = 0;
    if (!handle) return kSerialInvalidHandle;
    FTDI_PORT* p = Port(handle);
    // The count is found by actually reading; the bytes then wait in pending for FtdiRead. The
    // test relies on kSerialOk being zero.
    if (const int status = Pull(p)) return status;
    if (waiting) *waiting = static_cast<std::uint32_t>(p->pending.size());
    return kSerialOk;
}

int FtdiRead(SerialHandle handle, void* buffer, std::uint32_t length, std::uint32_t* got) {
    if (got) *got = 0;
    if (!handle) return kSerialInvalidHandle;
    FTDI_PORT* p = Port(handle);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(p->readTimeoutMs);
    // If enough bytes are pending already, the converter is not touched. Running out of time is no
    // error: the call returns kSerialOk with a short count in got. A failed pull returns with got
    // at 0 and leaves the earlier bytes queued.
    while (p->pending.size() < length && std::chrono::steady_clock::now() < deadline)
        if (const int status = Pull(p)) return status;
    const std::size_t n = p->pending.size() < length ? p->pending.size() : length;
    std::memcpy(buffer, p->pending.data(), n);
    // With 10 bytes pending and a length of 4, the first 4 are handed out and 6 move to the front
    // for the next read.
    p->pending.erase(p->pending.begin(), p->pending.begin() + static_cast<std::ptrdiff_t>(n));
    if (got) *got = static_cast<std::uint32_t>(n);
    return kSerialOk;
}

// The order must follow SERIAL_USB_OPS. Reset and close share a signature, so swapping them would
// still compile.
const SERIAL_USB_OPS kFtdi = {FtdiList, FtdiOpen, FtdiTimeouts, FtdiReset, FtdiClose, FtdiWrite, FtdiStatus, FtdiRead};

}  // namespace

const SERIAL_USB_OPS& FtdiSerialOps() { return kFtdi; }

int SerialListDevices(std::uint32_t* count) { return ActiveSerialOps().listDevices(count); }
int SerialOpen(int index, SerialHandle* handle) { return ActiveSerialOps().open(index, handle); }
int SerialSetTimeouts(SerialHandle h, std::uint32_t r, std::uint32_t w) { return ActiveSerialOps().setTimeouts(h, r, w); }
int SerialReset(SerialHandle h) { return ActiveSerialOps().reset(h); }
int SerialClose(SerialHandle h) { return ActiveSerialOps().close(h); }
int SerialWrite(SerialHandle h, const void* b, std::uint32_t n, std::uint32_t* w) { return ActiveSerialOps().write(h, b, n, w); }
int SerialQueueStatus(SerialHandle h, std::uint32_t* n) { return ActiveSerialOps().queueStatus(h, n); }
int SerialRead(SerialHandle h, void* b, std::uint32_t n, std::uint32_t* got) { return ActiveSerialOps().read(h, b, n, got); }

}  // namespace plat
