// Wrapper codec and recorder command blocks (see command_block.h).
#include "zeliolib/command_block.h"

#include <cstring>

// Converts the command wrapper to and from its byte layout and builds the command blocks it
// carries. Each ZelMake function fills only wrapper->block, with the command code in byte 0; the
// other wrapper fields are set when the command is sent through the channel. ZelEncodeWrapper and
// ZelDecodeWrapper must keep the same offsets, as client and server each use one of them.
void ZelEncodeWrapper(const ZEL_CBW& wrapper, uint8_t out[kWrapperSize]) {
    ZelPutU32(out + 0, wrapper.signature);
    ZelPutU32(out + 4, wrapper.tag);
    ZelPutU32(out + 8, wrapper.transfer_length);
    out[12] = wrapper.flags;
    out[13] = wrapper.lun;
    out[14] = wrapper.command_length;
    std::memcpy(out + 15, wrapper.block, kCommandBlockSize);
    // Stops the build if the block, which starts at byte 15, no longer ends exactly at the
    // wrapper's end.
    static_assert(15 + kCommandBlockSize == kWrapperSize);
}

void ZelDecodeWrapper(const uint8_t in[kWrapperSize], ZEL_CBW* wrapper) {
    wrapper->signature = ZelGetU32(in + 0);
    wrapper->tag = ZelGetU32(in + 4);
    wrapper->transfer_length = ZelGetU32(in + 8);
    wrapper->flags = in[12];
    wrapper->lun = in[13];
    wrapper->command_length = in[14];
    std::memcpy(wrapper->block, in + 15, kCommandBlockSize);
}

namespace {

void StartBlock(ZEL_CBW* wrapper, uint8_t code) {
    // Clears what an earlier command left, so a reused wrapper carries no old name or argument
    // bytes.
    std::memset(wrapper->block, 0, kCommandBlockSize);
    wrapper->block[0] = code;
}

void PutHandle(ZEL_CBW* wrapper, uint16_t handle) { ZelPutU16(wrapper->block + 1, handle); }

}  // namespace

bool ZelMakeOpenCommand(ZEL_CBW* wrapper, uint8_t mode, const std::string& name) {
    std::memset(wrapper->block, 0, kCommandBlockSize);
    // Refuses a name with a zero byte inside, which a reader stopping at the first zero would cut
    // short. The block is already cleared, so a refusal leaves no command code in it.
    if (name.empty() || name.size() > kMaxDeviceNameLength || name.find('\0') != std::string::npos)
        return false;
    StartBlock(wrapper, kCommandOpen);
    wrapper->block[1] = mode;
    // Copied without a terminator; the bytes after the name are zero from StartBlock.
    std::memcpy(wrapper->block + 2, name.data(), name.size());
    return true;
}

void ZelMakeCloseCommand(ZEL_CBW* wrapper, uint16_t handle) {
    StartBlock(wrapper, kCommandClose);
    PutHandle(wrapper, handle);
}

void ZelMakeReadCommand(ZEL_CBW* wrapper, uint16_t handle, uint32_t length) {
    StartBlock(wrapper, kCommandRead);
    PutHandle(wrapper, handle);
    ZelPutU32(wrapper->block + 3, length);
}

void ZelMakeWriteCommand(ZEL_CBW* wrapper, uint16_t handle, uint32_t length) {
    StartBlock(wrapper, kCommandWrite);
    PutHandle(wrapper, handle);
    // Only the count goes into the block, after the handle in bytes 1 and 2; the data itself
    // travels in the packet through SendOutCommand.
    ZelPutU32(wrapper->block + 3, length);
}

void ZelMakeSeekCommand(ZEL_CBW* wrapper, uint16_t handle, uint32_t offset, uint8_t origin) {
    StartBlock(wrapper, kCommandSeek);
    PutHandle(wrapper, handle);
    ZelPutU32(wrapper->block + 3, offset);
    // Follows the offset, which fills bytes 3 to 6.
    wrapper->block[7] = origin;
}

void ZelMakeTellCommand(ZEL_CBW* wrapper, uint16_t handle) {
    StartBlock(wrapper, kCommandTell);
    PutHandle(wrapper, handle);
}

void ZelMakeReadDirectoryCommand(ZEL_CBW* wrapper) { StartBlock(wrapper, kCommandReadDirectory); }

namespace {

// Writes from byte 2 and expects a block cleared by StartBlock. An empty name passes here, so
// callers that need one must test for it.
bool PutName(ZEL_CBW* wrapper, const std::string& name) {
    if (name.size() > kMaxDeviceNameLength || name.find('\0') != std::string::npos) return false;
    std::memcpy(wrapper->block + 2, name.data(), name.size());
    return true;
}

}  // namespace

bool ZelMakeSetAttributesCommand(ZEL_CBW* wrapper, uint8_t attributes, const std::string& name) {
    StartBlock(wrapper, kCommandSetAttributes);
    wrapper->block[1] = attributes;
    if (name.empty() || !PutName(wrapper, name)) {
        // Wipes the code and attributes already written, so a refused name leaves an all-zero
        // block as in ZelMakeOpenCommand.
        std::memset(wrapper->block, 0, kCommandBlockSize);
        return false;
    }
    return true;
}

void ZelMakeSetClockCommand(ZEL_CBW* wrapper, uint32_t time) {
    StartBlock(wrapper, kCommandSetClock);
    // No handle in this command, so the time starts at byte 1.
    ZelPutU32(wrapper->block + 1, time);
}

bool ZelMakeDeviceOperationCommand(ZEL_CBW* wrapper, uint8_t operation, const std::string& name) {
    StartBlock(wrapper, kCommandDeviceOperation);
    wrapper->block[1] = operation;
    // Unlike ZelMakeSetAttributesCommand, accepts an empty name, which leaves the name bytes zero.
    if (!PutName(wrapper, name)) {
        std::memset(wrapper->block, 0, kCommandBlockSize);
        return false;
    }
    return true;
}
