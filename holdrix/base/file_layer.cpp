#include "holdrix/base/file_layer.h"
#include "holdrix/base/file_patch.h"

#include "platform/kernel/error_number.h"
#include "platform/kernel/file_copy.h"
#include "platform/ui/system_message_box.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include <sys/stat.h>

namespace {

constexpr const char* kCaption = "FILE I/O";

// The name each open file was opened by, and whether a failure of it was shown: a writer
// that goes on writing after a failed write (a full disk) gets one box for the file, not one
// a write.
struct OPEN_FILE {
    std::string name;
    bool told = false;
};
std::mutex g_openMutex;
std::unordered_map<plat::KFile*, OPEN_FILE> g_open;

void NoteOpen(plat::KFile* file, const char* name) {
    if (!file) return;
    std::lock_guard<std::mutex> hold(g_openMutex);
    g_open[file] = OPEN_FILE{name, false};
}

void NoteClosed(plat::KFile* file) {
    std::lock_guard<std::mutex> hold(g_openMutex);
    g_open.erase(file);
}

// "<what> <file name> (error <n>)\n" under "FILE I/O", once for an open file (the name is
// left out for a handle that is no open file).
void ShowFileError(const char* what, plat::KFile* file, int error) {
    std::string name;
    if (file) {
        std::lock_guard<std::mutex> hold(g_openMutex);
        auto found = g_open.find(file);
        if (found != g_open.end()) {
            if (found->second.told) return;
            found->second.told = true;
            name = " " + found->second.name;
        }
    }
    const std::string text =
        std::string(what) + name + " (error " + std::to_string(plat::SystemErrorNumber(error)) + ")\n";
    plat::SystemMessageBox(text.c_str(), kCaption);
}

FileHandle ToHandle(plat::KFile* file) { return reinterpret_cast<FileHandle>(file); }

plat::KFile* Opened(plat::KFile* file, const char* name) {
    NoteOpen(file, name);
    return file;
}

}  // namespace

plat::KFile* FileKernelHandle(FileHandle handle) {
    // Memory-file slots (1-30) and "no file" are not kernel files.
    if (handle >= 0 && handle <= 30) return nullptr;
    return reinterpret_cast<plat::KFile*>(handle);
}

FileHandle FileOpen(const char* name, const char* mode) {
    using plat::Access;
    using plat::Creation;
    if (!name || !mode) {
        plat::SystemMessageBox("Open file MODE error! \n", kCaption);
        return 0;
    }
    if (std::strstr(mode, "rb")) return ToHandle(Opened(plat::KFileOpen(name, Access::Read, Creation::OpenExisting), name));
    if (std::strstr(mode, "r+"))
        return ToHandle(Opened(plat::KFileOpen(name, Access::ReadWrite, Creation::OpenExisting), name));
    bool write = std::strstr(mode, "wb") != nullptr;
    if (write || std::strstr(mode, "w+b")) {
        // "x": the file is made only when no file has the name (a second run's file is never
        // taken over); else the old file is deleted first, then a new one is made.
        const bool exclusive = std::strchr(mode, 'x') != nullptr;
        if (!exclusive) plat::KFileDelete(name);
        plat::KFile* file = plat::KFileOpen(name, write ? Access::Write : Access::ReadWrite,
                                            exclusive ? Creation::CreateNew : Creation::CreateAlways);
        if (!file && exclusive && plat::LastError() == EEXIST) return 0;  // the caller says why
        if (!file) {
            // The box names the file: "error 2" alone does not tell the operator which one.
            const std::string text = std::string("Could not open file ") + name + " (error " +
                                     std::to_string(plat::SystemErrorNumber(plat::LastError())) + ")\n";
            plat::SystemMessageBox(text.c_str(), kCaption);
        }
        return ToHandle(Opened(file, name));
    }
    if (std::strstr(mode, "ab")) {
        // Appending writes land at the end even when another handle appends too.
        plat::KFile* file = plat::KFileOpen(name, Access::Append, Creation::OpenAlways);
        if (file && plat::KFileSeek(file, 0, plat::SeekFrom::End) < 0) {
            plat::KFileClose(file);
            return 0;
        }
        return ToHandle(Opened(file, name));
    }
    plat::SystemMessageBox("Open file MODE error! \n", kCaption);
    return 0;
}

std::size_t FileRead(void* buffer, std::size_t size, std::size_t count, FileHandle handle) {
    plat::KFile* file = FileKernelHandle(handle);
    if (!file) {
        ShowFileError("Could not read from file", nullptr, EBADF);
        return 0;
    }
    std::int64_t bytes = plat::KFileRead(file, buffer, static_cast<std::int64_t>(size * count));
    if (bytes < 0) {
        ShowFileError("Could not read from file", file, plat::LastError());
        return 0;
    }
    return size == 0 ? 0 : static_cast<std::size_t>(bytes) / size;
}

std::size_t FileWrite(const void* buffer, std::size_t size, std::size_t count, FileHandle handle) {
    plat::KFile* file = FileKernelHandle(handle);
    if (!file) {
        ShowFileError("Could not write to file", nullptr, EBADF);
        return 0;
    }
    std::int64_t bytes = plat::KFileWrite(file, buffer, static_cast<std::int64_t>(size * count));
    if (bytes < 0) {
        ShowFileError("Could not write to file", file, plat::LastError());
        return 0;
    }
    return size == 0 ? 0 : static_cast<std::size_t>(bytes) / size;
}

int FileWriteError(FileHandle handle) {
    plat::KFile* file = FileKernelHandle(handle);
    return file ? plat::KFileWriteError(file) : 0;
}

int FileSeek(FileHandle handle, long offset, int origin) {
    plat::KFile* file = FileKernelHandle(handle);
    // Only the start (0) and the end (2) are origins here; any other leaves the position.
    if (!file || (origin != 0 && origin != 2)) return -1;
    plat::SeekFrom from = origin == 0 ? plat::SeekFrom::Begin : plat::SeekFrom::End;
    return plat::KFileSeek(file, offset, from) < 0 ? -1 : 0;
}

long FileTell(FileHandle handle) {
    plat::KFile* file = FileKernelHandle(handle);
    if (!file) return -1;
    return static_cast<long>(static_cast<std::int32_t>(plat::KFileTell(file)));
}

int FileClose(FileHandle handle) {
    if (plat::KFile* file = FileKernelHandle(handle)) {
        NoteClosed(file);
        plat::KFileClose(file);
    }
    return 0;
}

int FileMove(const char* from, const char* to) { return plat::KFileMove(from, to) ? 0 : 1; }

int FileDelete(const char* name) { return plat::KFileDelete(name) ? 0 : -1; }

char* FileReadLine(char* buffer, int length, FileHandle handle) {
    plat::KFile* file = FileKernelHandle(handle);
    if (!file || !buffer || length < 3) return nullptr;
    int count = 0;
    for (;;) {
        char byte;
        // The end of the file ends no line: a last line without its newline gives null.
        if (plat::KFileRead(file, &byte, 1) != 1) return nullptr;
        buffer[count++] = byte;
        if (count >= length - 2) return nullptr;
        if (byte == '\n') {
            buffer[count] = 0;
            return buffer;
        }
    }
}

int FileGetInfo(FileHandle handle, plat::KFileInformation* information) {
    plat::KFile* file = FileKernelHandle(handle);
    if (!file || !information) {
        ShowFileError("GetFileInformationByHandle", nullptr, EBADF);
        return 0;
    }
    if (!plat::KFileInfo(file, information)) {
        ShowFileError("GetFileInformationByHandle", file, plat::LastError());
        return 0;
    }
    return 1;
}

std::size_t FilePrintf(FileHandle handle, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return 0;
    std::size_t length = std::strlen(text);
    return FileWrite(text, 1, length, handle);
}

int FileCopyRest(FileHandle from, FileHandle to) {
    plat::KFile* in = FileKernelHandle(from);
    plat::KFile* out = FileKernelHandle(to);
    if (!in || !out) {
        ShowFileError("Could not read from file", nullptr, EBADF);
        return 0;
    }
    const int writeErrorBefore = plat::KFileWriteError(out);
    if (plat::KFileCopyRest(in, out) >= 0) return 1;
    const int error = plat::LastError();
    const bool writing = plat::KFileWriteError(out) != writeErrorBefore;
    ShowFileError(writing ? "Could not write to file" : "Could not read from file", writing ? out : in, error);
    return 0;
}

namespace {

// The end of a rewrite through "<path>.tmp": the written temporary file flushed, closed and
// renamed over `path`; 1, or 0 with the temporary file deleted and `path` as it was.
int FinishReplacement(FileHandle file, bool written, const std::string& temp, const char* path) {
    if (written) written = plat::KFileFlush(FileKernelHandle(file)) == 0;
    const bool closed = FileClose(file) == 0;
    if (written && closed && plat::KFileReplace(temp, path)) return 1;
    FileDelete(temp.c_str());
    return 0;
}

}  // namespace

int FilePatchThroughCopy(const char* path, long offset, const void* bytes, std::size_t size) {
    FileHandle from = FileOpen(path, "rb");
    if (!from) return 0;
    plat::KFile* in = FileKernelHandle(from);
    const std::int64_t length = in ? plat::KFileSize(in) : -1;
    if (offset < 0 || length < offset + static_cast<std::int64_t>(size)) {
        FileClose(from);
        return 0;
    }
    std::string temp;
    FileHandle file = FileOpenTemporary(path, &temp);
    if (!file) {
        FileClose(from);
        return 0;
    }
    bool written = FileCopyRest(from, file) == 1;
    FileClose(from);
    written = written && FileSeek(file, offset, 0) == 0 && (size == 0 || FileWrite(bytes, size, 1, file) == 1);
    return FinishReplacement(file, written, temp, path);
}

int FileReplaceWhole(const char* path, const void* bytes, std::size_t size) {
    std::string temp;
    FileHandle file = FileOpenTemporary(path, &temp);
    if (!file) return 0;
    const bool written = size == 0 || FileWrite(bytes, size, 1, file) == 1;
    return FinishReplacement(file, written, temp, path);
}

int FileCreateWhole(const char* path, const void* bytes, std::size_t size) {
    std::string temp;
    FileHandle file = FileOpenTemporary(path, &temp);
    if (!file) return 0;
    const bool written = (size == 0 || FileWrite(bytes, size, 1, file) == 1) && plat::KFileFlush(FileKernelHandle(file)) == 0;
    const bool closed = FileClose(file) == 0;
    // The new file gets the mode a plain open would give it (the umask decides).
    if (written && closed && chmod(temp.c_str(), 0666 & ~plat::ProcessUmask()) == 0 && plat::KFileMove(temp, path))
        return 1;
    const int taken = plat::LastError() == EEXIST;
    FileDelete(temp.c_str());
    return taken ? -1 : 0;
}

FileHandle FileOpenTemporary(const char* path, std::string* temporary) {
    plat::KFile* file = plat::KFileCreateTemporary(path, temporary);
    if (!file) {
        const std::string text = std::string("Could not open file ") + path + ".XXXXXX.tmp (error " +
                                 std::to_string(plat::SystemErrorNumber(plat::LastError())) + ")\n";
        plat::SystemMessageBox(text.c_str(), kCaption);
        return 0;
    }
    return ToHandle(Opened(file, temporary->c_str()));
}
