// Commands of the simulated recorder (see recorder_folder.h).
//   WrapperProblem        checks the fixed fields of a wrapper against its packet
//   NameAt, ValidName     file names in command blocks
//   Open, Close, Read, Write, Seek, Tell, ReadDirectory, SetAttributes, SetClock,
//   DeviceOperation   one per command code
//   SimDescribeCommand, SimExecuteCommand, SimSyncView, SimSyncWholeView, SimRemoveView,
//   SimRenewView
#include "tools/zelserver/recorder_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

// The search for the NUL stops at the end of the command block, so a name without one is cut there
// instead of being read on into other memory.
std::string NameAt(const ZEL_CBW& wrapper, int offset) {
    const char* start = reinterpret_cast<const char*>(wrapper.block + offset);
    std::size_t room = kCommandBlockSize - offset;
    return std::string(start, strnlen(start, room));
}

// Names are joined to a folder path as they stand: a "/" or ".." would lead out of the folder, and
// "." would name the folder itself.
bool ValidName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string DevicePath(const SIM_RECORDER& recorder, const std::string& name) {
    return recorder.device_folder + "/" + name;
}

uint16_t HandleOf(const ZEL_CBW& wrapper) { return ZelGetU16(wrapper.block + 1); }

// Handles are slot numbers counted from 1, so 0 is no file. A slot that has been closed gives null
// as well, which the callers answer with "bad handle".
SIM_OPEN_FILE* FileOf(SIM_RECORDER* recorder, uint16_t handle) {
    if (handle == 0 || handle > recorder->files.size()) return nullptr;
    SIM_OPEN_FILE* file = &recorder->files[handle - 1];
    return file->used ? file : nullptr;
}

// The note goes to the server's log line; the client is sent the status, result and data.
SIM_ANSWER Failed(const std::string& note) {
    SIM_ANSWER answer;
    answer.status = kSimStatusFailed;
    answer.note = note;
    return answer;
}

// What a well-made wrapper must say; "" when it does.
std::string WrapperProblem(const ZEL_SERVER_REQUEST& request) {
    const ZEL_CBW& w = request.wrapper;
    if (w.signature != kWrapperSignature) return "bad signature";
    if (w.tag != kWrapperTag) return "bad tag";
    if (w.lun != 0) return "bad LUN";
    if (w.command_length != kWrapperCommandLength) return "bad command length";
    // Any direction other than the two known ones must be refused before the flags are compared,
    // since the comparison takes everything that is not to-device as from-device.
    bool to_device = request.direction == kDirectionToDevice;
    if (!to_device && request.direction != kDirectionFromDevice) return "bad direction";
    if (w.flags != (to_device ? kWrapperFlagsOut : kWrapperFlagsIn)) return "flags do not match direction";
    if (w.transfer_length != request.data_length) return "transfer length differs from data length";
    return {};
}

// An open file is just a slot with name, mode and position. No descriptor is kept: Read and Write
// open the path again each time, so a file removed in between is reported as gone. Name and free
// slot are checked before the disk is touched, so an open refused for either does not empty an
// existing file.
SIM_ANSWER Open(SIM_RECORDER* recorder, const ZEL_CBW& wrapper) {
    uint8_t mode = wrapper.block[1];
    std::string name = NameAt(wrapper, 2);
    if (!ValidName(name)) return Failed("bad name");
    // The lowest free slot is taken, so the handle of a closed file is soon given out again.
    auto slot = std::find_if(recorder->files.begin(), recorder->files.end(),
                             [](const SIM_OPEN_FILE& f) { return !f.used; });
    if (slot == recorder->files.end()) return Failed("too many open files");
    std::string path = DevicePath(*recorder, name);
    if (mode == kOpenModeRead) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Failed("no such file");
    } else if (mode == kOpenModeWrite) {
        // The file is created or emptied right here, even if no write follows. Its view file is
        // not adjusted until Close.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return Failed("can't create");
        close(fd);
    } else {
        return Failed("bad mode");
    }
    *slot = SIM_OPEN_FILE{true, name, mode, 0};
    uint16_t handle = static_cast<uint16_t>(slot - recorder->files.begin() + 1);
    SIM_ANSWER answer;
    answer.result = 2;
    // Low byte first: the first slot is handle 1 and is sent as 01 00.
    answer.data = {static_cast<uint8_t>(handle), static_cast<uint8_t>(handle >> 8)};
    answer.note = "handle=" + std::to_string(handle);
    return answer;
}

SIM_ANSWER Close(SIM_RECORDER* recorder, const ZEL_CBW& wrapper) {
    SIM_OPEN_FILE* file = FileOf(recorder, HandleOf(wrapper));
    if (!file) return Failed("bad handle");
    // Write does not touch the view, so the final size is carried over here. This must come before
    // the slot is cleared, which wipes the name.
    if (file->mode == kOpenModeWrite) SimSyncView(*recorder, file->name);
    *file = SIM_OPEN_FILE{};
    return SIM_ANSWER{};
}

SIM_ANSWER Read(SIM_RECORDER* recorder, const ZEL_CBW& wrapper) {
    SIM_OPEN_FILE* file = FileOf(recorder, HandleOf(wrapper));
    if (!file || file->mode != kOpenModeRead) return Failed("bad handle");
    // A request for more than one packet holds is shortened, not refused; the client learns the
    // true count from the result.
    uint32_t length = std::min(ZelGetU32(wrapper.block + 3), kPacketDataCapacity);
    int fd = open(DevicePath(*recorder, file->name).c_str(), O_RDONLY);
    if (fd < 0) return Failed("file is gone");
    SIM_ANSWER answer;
    answer.data.resize(length);
    ssize_t got = pread(fd, answer.data.data(), length, static_cast<off_t>(file->position));
    close(fd);
    if (got < 0) return Failed("read failed");
    // At or past the end of the file pread gives 0, which is a successful answer with no data. The
    // position moves by the bytes got, not by those asked for.
    answer.data.resize(static_cast<std::size_t>(got));
    answer.result = static_cast<uint32_t>(got);
    file->position += static_cast<uint64_t>(got);
    answer.note = "result=" + std::to_string(got);
    return answer;
}

SIM_ANSWER Write(SIM_RECORDER* recorder, const ZEL_SERVER_REQUEST& request) {
    SIM_OPEN_FILE* file = FileOf(recorder, HandleOf(request.wrapper));
    if (!file || file->mode != kOpenModeWrite) return Failed("bad handle");
    uint32_t length = ZelGetU32(request.wrapper.block + 3);
    // The length in the command block is the client's own claim, so it is held against the data
    // that really came before pwrite reads that many bytes.
    if (length > request.data_length) return Failed("less data than the command says");
    // The limit holds for each file's end, not for the folder's total. With a limit of 1000 and
    // the position at 900, 100 bytes pass and 101 are refused before anything is written.
    if (file->position + length > recorder->max_file_bytes) return Failed("recorder full");
    int fd = open(DevicePath(*recorder, file->name).c_str(), O_WRONLY);
    if (fd < 0) return Failed("file is gone");
    ssize_t put = pwrite(fd, request.data, length, static_cast<off_t>(file->position));
    close(fd);
    // The position moves only after a whole write, so a client that tries again starts at the same
    // place.
    if (put != static_cast<ssize_t>(length)) return Failed("write failed");
    file->position += length;
    SIM_ANSWER answer;
    answer.result = length;
    return answer;
}

SIM_ANSWER Seek(SIM_RECORDER* recorder, const ZEL_CBW& wrapper) {
    SIM_OPEN_FILE* file = FileOf(recorder, HandleOf(wrapper));
    if (!file) return Failed("bad handle");
    uint32_t offset = ZelGetU32(wrapper.block + 3);
    int64_t base;
    switch (wrapper.block[7]) {
        case kDeviceSeekStart: base = 0; break;
        case kDeviceSeekCurrent: base = static_cast<int64_t>(file->position); break;
        case kDeviceSeekEnd: {
            struct stat st;
            if (stat(DevicePath(*recorder, file->name).c_str(), &st) != 0) return Failed("file is gone");
            base = st.st_size;
            break;
        }
        default: return Failed("bad origin");
    }
    // From the start the offset is unsigned and reaches up to 4294967295; from the current
    // position or the end it is signed. At position 10, offset 0xFFFFFFFC from the current
    // position means -4 and gives 6.
    int64_t target = wrapper.block[7] == kDeviceSeekStart ? static_cast<int64_t>(offset)
                                                          : base + static_cast<int32_t>(offset);
    // A refused seek leaves the position as it was. A target past the end is allowed, and a read
    // there gives no bytes.
    if (target < 0) return Failed("before the start");
    file->position = static_cast<uint64_t>(target);
    return SIM_ANSWER{};
}

SIM_ANSWER Tell(SIM_RECORDER* recorder, const ZEL_CBW& wrapper) {
    SIM_OPEN_FILE* file = FileOf(recorder, HandleOf(wrapper));
    if (!file) return Failed("bad handle");
    SIM_ANSWER answer;
    answer.data.resize(4);
    ZelPutU32(answer.data.data(), static_cast<uint32_t>(file->position));
    answer.result = 4;
    answer.note = "position=" + std::to_string(file->position);
    return answer;
}

// 32 entries of 24 bytes: name (14 bytes with its NUL), u32 size, DOS date, DOS time, attributes.
SIM_ANSWER ReadDirectory(SIM_RECORDER* recorder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(recorder->device_folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            struct stat st;
            if (name.size() <= kMaxDeviceNameLength && ValidName(name) &&
                stat(DevicePath(*recorder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir gives no fixed order. Sorting keeps the listing the same from call to call and
    // settles which files are left out when there are more than fit.
    std::sort(names.begin(), names.end());
    SIM_ANSWER answer;
    // The zeros serve as the NUL after each copied name, and they leave the unused entries blank.
    // The answer has its full size however few files there are.
    answer.data.assign(kDirectoryAnswerSize, 0);
    std::size_t count = std::min<std::size_t>(names.size(), kDirectoryAnswerSize / 24);
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t* entry = answer.data.data() + 24 * i;
        struct stat st;
        stat(DevicePath(*recorder, names[i]).c_str(), &st);
        std::memcpy(entry, names[i].data(), names[i].size());
        ZelPutU32(entry + 14, static_cast<uint32_t>(st.st_size));
        std::tm when{};
        localtime_r(&st.st_mtime, &when);
        // DOS years count from 1980 and can't be negative, so an earlier file gets year 0.
        int year = when.tm_year + 1900 < 1980 ? 0 : when.tm_year + 1900 - 1980;
        // 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 0x586F. tm_mon counts from 0, hence the + 1.
        ZelPutU16(entry + 18, static_cast<uint16_t>((year << 9) | ((when.tm_mon + 1) << 5) | when.tm_mday));
        // Seconds are kept in steps of two to fit five bits: 13:45:30 gives 13 << 11 | 45 << 5 |
        // 15 = 0x6DAF.
        ZelPutU16(entry + 20, static_cast<uint16_t>((when.tm_hour << 11) | (when.tm_min << 5) | (when.tm_sec / 2)));
        auto kept = recorder->attributes.find(names[i]);
        // 0x20, the DOS archive bit, stands for a file whose attributes were not set since it was
        // last removed or the recorder formatted.
        ZelPutU16(entry + 22, kept == recorder->attributes.end() ? 0x20 : kept->second);
    }
    answer.result = kDirectoryAnswerSize;
    answer.note = "entries=" + std::to_string(count);
    return answer;
}

// A forced answer or control status changes just the reply. The callers have done their work by
// now, so a remove that is made to report an error has still removed the file. Zero is a forced
// answer too; a negative value means none.
SIM_ANSWER U16Answer(const SIM_RECORDER& recorder, uint16_t value) {
    SIM_ANSWER answer;
    if (recorder.forced_answer >= 0) value = static_cast<uint16_t>(recorder.forced_answer);
    answer.status = recorder.control_status;
    answer.data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    answer.result = 2;
    answer.note = "answer=" + std::to_string(value);
    return answer;
}

bool IsDeviceFile(const SIM_RECORDER& recorder, const std::string& name) {
    struct stat st;
    return ValidName(name) && stat(DevicePath(recorder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Sets no limit on name length or count, unlike ReadDirectory, so a format also removes files that
// the directory answer leaves out. The names are gathered first, so nothing is deleted while the
// folder is being read.
std::vector<std::string> DeviceFiles(const SIM_RECORDER& recorder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(recorder.device_folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (IsDeviceFile(recorder, entry->d_name)) names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

SIM_ANSWER SetAttributes(SIM_RECORDER* recorder, const ZEL_CBW& wrapper) {
    std::string name = NameAt(wrapper, 2);
    if (!IsDeviceFile(*recorder, name)) return U16Answer(*recorder, 2);
    // Kept in memory alone: the file on disk is not changed, and the values are gone when the
    // server ends.
    recorder->attributes[name] = wrapper.block[1];
    return U16Answer(*recorder, 0);
}

SIM_ANSWER SetClock(SIM_RECORDER* recorder, const ZEL_CBW& wrapper) {
    SIM_ANSWER answer;
    answer.status = recorder->control_status;
    // Unlike the operations answered through U16Answer, a forced status other than 0 keeps this
    // command from taking effect.
    if (answer.status == 0) recorder->clock = ZelGetU32(wrapper.block + 1);
    answer.result = 2;
    return answer;
}

// Remove and format leave open handles in place; a later read or write through one finds the file
// gone. A reset leaves files, clock, attributes and open handles as they were and renews just the
// view.
SIM_ANSWER DeviceOperation(SIM_RECORDER* recorder, const ZEL_CBW& wrapper) {
    std::string name = NameAt(wrapper, 2);
    switch (wrapper.block[1]) {
        case 0:
            if (!IsDeviceFile(*recorder, name)) return U16Answer(*recorder, 2);
            std::remove(DevicePath(*recorder, name).c_str());
            SimRemoveView(*recorder, name);
            // Without this a new file of the same name would take over the old attributes.
            recorder->attributes.erase(name);
            return U16Answer(*recorder, 0);
        case 1:
            for (const std::string& file : DeviceFiles(*recorder)) {
                std::remove(DevicePath(*recorder, file).c_str());
                SimRemoveView(*recorder, file);
            }
            recorder->attributes.clear();
            return U16Answer(*recorder, 0);
        case 2:
            ++recorder->resets;
            SimRenewView(*recorder);
            return U16Answer(*recorder, 0);
        case 3: {
            std::string report = name.empty() ? std::string("REPORT.TXT") : name;
            if (!ValidName(report)) return U16Answer(*recorder, 2);
            if (FILE* out = std::fopen(DevicePath(*recorder, report).c_str(), "w")) {
                // The report file already exists when the files are counted, so it counts itself:
                // a new report in a folder of two files says "files 3".
                std::fprintf(out, "device report\nfiles %zu\nclock 0x%08X\nresets %d\n",
                             DeviceFiles(*recorder).size(), recorder->clock, recorder->resets);
                std::fclose(out);
            }
            // Comes after fclose, since the buffered text must be on disk before its size is
            // taken.
            SimSyncView(*recorder, report);
            return U16Answer(*recorder, 0);
        }
        default: return Failed("bad operation");
    }
}

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

// The server calls this before the wrapper is checked, and for commands it leaves unanswered, so
// it must cope with any block and change no state. Seek offsets are shown unsigned: -4 appears as
// 4294967292.
std::string SimDescribeCommand(const ZEL_SERVER_REQUEST& request) {
    const ZEL_CBW& w = request.wrapper;
    std::string handle = " handle=" + std::to_string(HandleOf(w));
    switch (w.block[0]) {
        case kCommandOpen:
            return "open mode=" + std::to_string(w.block[1]) + " name=" + NameAt(w, 2);
        case kCommandClose: return "close" + handle;
        case kCommandRead: return "read" + handle + " length=" + std::to_string(ZelGetU32(w.block + 3));
        case kCommandWrite: return "write" + handle + " length=" + std::to_string(ZelGetU32(w.block + 3));
        case kCommandSeek:
            return "seek" + handle + " offset=" + std::to_string(ZelGetU32(w.block + 3)) +
                   " origin=" + std::to_string(w.block[7]);
        case kCommandTell: return "tell" + handle;
        case kCommandReadDirectory: return "dir";
        case kCommandSetAttributes:
            return "attrib attributes=" + std::to_string(w.block[1]) + " name=" + NameAt(w, 2);
        case kCommandSetClock: return "clock time=" + Hex32(ZelGetU32(w.block + 1));
        case kCommandDeviceOperation: {
            // The order must match the operation numbers in DeviceOperation.
            static const char* const kWords[] = {"remove", "format", "reset", "report"};
            std::string word = w.block[1] < 4 ? kWords[w.block[1]] : "operation=" + std::to_string(w.block[1]);
            return word + " name=" + NameAt(w, 2);
        }
        default: return "command code=" + std::to_string(w.block[0]);
    }
}

SIM_ANSWER SimExecuteCommand(SIM_RECORDER* recorder, const ZEL_SERVER_REQUEST& request) {
    // Checked before the command code is looked at, so a malformed wrapper changes nothing in the
    // recorder.
    if (std::string problem = WrapperProblem(request); !problem.empty()) return Failed(problem);
    const ZEL_CBW& w = request.wrapper;
    switch (w.block[0]) {
        case kCommandOpen: return Open(recorder, w);
        case kCommandClose: return Close(recorder, w);
        case kCommandRead: return Read(recorder, w);
        case kCommandWrite: return Write(recorder, request);
        case kCommandSeek: return Seek(recorder, w);
        case kCommandTell: return Tell(recorder, w);
        case kCommandReadDirectory: return ReadDirectory(recorder);
        case kCommandSetAttributes: return SetAttributes(recorder, w);
        case kCommandSetClock: return SetClock(recorder, w);
        case kCommandDeviceOperation: return DeviceOperation(recorder, w);
        default: return Failed("not served");
    }
}

// The view file gets the size of the device file, not its contents. A name without a regular
// device file is passed over, and a view file left from it stays until SimRemoveView or
// SimRenewView.
void SimSyncView(const SIM_RECORDER& recorder, const std::string& name) {
    if (recorder.view_folder.empty()) return;
    struct stat device;
    if (stat(DevicePath(recorder, name).c_str(), &device) != 0 || !S_ISREG(device.st_mode)) return;
    std::string view = recorder.view_folder + "/" + name;
    struct stat shown;
    if (stat(view.c_str(), &shown) == 0 && shown.st_size == device.st_size) return;
    // Opened without O_TRUNC, as ftruncate sets the size either way: it cuts a longer file and
    // fills a shorter one up with zeros.
    int fd = open(view.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, device.st_size) != 0) {
        // Left as it is: the next read open finds the old size.
    }
    close(fd);
}

// Adds and resizes view files but removes none, so it does not clear out those whose device file
// is gone.
void SimSyncWholeView(const SIM_RECORDER& recorder) {
    DIR* dir = opendir(recorder.device_folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (ValidName(name)) SimSyncView(recorder, name);
    }
    closedir(dir);
}

void SimRemoveView(const SIM_RECORDER& recorder, const std::string& name) {
    if (!recorder.view_folder.empty() && ValidName(name)) std::remove((recorder.view_folder + "/" + name).c_str());
}

// Puts a new folder at the same path instead of refreshing the old one, so whoever still holds the
// old folder open does not see the new files. View files without a device file vanish with the old
// folder.
void SimRenewView(const SIM_RECORDER& recorder) {
    if (recorder.view_folder.empty()) return;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path old = recorder.view_folder + ".leaving";
    // A folder left from an earlier run must go first, because a rename onto a folder that is not
    // empty fails.
    fs::remove_all(old, error);
    fs::rename(recorder.view_folder, old, error);
    // If the rename failed, the folder is still there; this call then does nothing and the view is
    // brought up to date in place.
    fs::create_directories(recorder.view_folder, error);
    SimSyncWholeView(recorder);
    fs::remove_all(old, error);
}
