// The request message as datagrams, and the answer events (see broadcast.h).
//   BroadcastFolder, SocketPrefix, Reach     where the sockets live and how one is reached
//   ZelBroadcastPost, ZelBroadcastListen, ZelBroadcastReceive, ZelBroadcastClose,
//   ZelBroadcastOtherListeners, ZelAnswerEventsCreate, ZelAnswerEventsRemove
#include "zeliolib/broadcast.h"

#include "zeliolib/command_block.h"
#include "zeliolib/library_setup.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The folder of the sockets, made when missing; "" when it is not a private folder of ours.
std::string BroadcastFolder() {
    std::string folder = "/tmp/zeliolib-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder;
}

// "<session>.msgXXXX." : every socket of this session listening for the request message.
std::string SocketPrefix() {
    char word[16];
    std::snprintf(word, sizeof word, "msg%04X.", ZelRequestMessage());
    return ZelObjectName("").substr(1) + word;
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The sockets of the session other than `own`; those of servers that have gone are removed.
// With `sweep`, the dead sockets of every session go too (a session whose test or server
// crashed may never come back to remove its own).
std::vector<std::string> LiveSockets(const std::string& own, bool sweep = false) {
    std::vector<std::string> live;
    std::string folder = BroadcastFolder();
    if (folder.empty()) return live;
    std::string prefix = SocketPrefix();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return live;
    int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        bool ours = name.compare(0, prefix.size(), prefix) == 0;
        if (!ours && (!sweep || entry->d_type != DT_SOCK)) continue;
        std::string path = folder + "/" + name;
        if (path == own) continue;
        sockaddr_un address;
        if (probe < 0 || !FillAddress(path, &address)) continue;
        if (connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            if (ours) live.push_back(path);
            // Undo the association so the probe can reach the next one.
            sockaddr unspecified = {};
            unspecified.sa_family = AF_UNSPEC;
            connect(probe, &unspecified, sizeof unspecified);
        } else if (errno == ECONNREFUSED) {
            unlink(path.c_str());
        }
    }
    if (probe >= 0) close(probe);
    closedir(dir);
    return live;
}

}  // namespace

int ZelBroadcastPost(const ZEL_BROADCAST_MESSAGE& message) {
    uint8_t bytes[kBroadcastMessageSize];
    ZelPutU32(bytes + 0, message.message);
    ZelPutU32(bytes + 4, message.wparam);
    ZelPutU32(bytes + 8, message.lparam);
    int sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sender < 0) return 0;
    int reached = 0;
    for (const std::string& path : LiveSockets({})) {
        sockaddr_un address;
        if (!FillAddress(path, &address)) continue;
        ssize_t sent = sendto(sender, bytes, sizeof bytes, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address),
                              sizeof address);
        if (sent == static_cast<ssize_t>(sizeof bytes)) ++reached;
        else if (errno == ECONNREFUSED) unlink(path.c_str());
    }
    close(sender);
    return reached;
}

bool ZelBroadcastListen(ZEL_BROADCAST_LISTENER* listener) {
    *listener = ZEL_BROADCAST_LISTENER{};
    std::string folder = BroadcastFolder();
    if (folder.empty()) return false;
    std::string path = folder + "/" + SocketPrefix() + std::to_string(getpid());
    sockaddr_un address;
    if (!FillAddress(path, &address)) return false;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unlink(path.c_str());  // a socket of an earlier process with our id
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return false;
    }
    listener->fd = fd;
    listener->path = path;
    LiveSockets(path, true);  // removes what crashed servers left
    return true;
}

bool ZelBroadcastReceive(ZEL_BROADCAST_LISTENER* listener, int timeout_ms, ZEL_BROADCAST_MESSAGE* message) {
    if (listener->fd < 0) return false;
    pollfd wait = {listener->fd, POLLIN, 0};
    if (poll(&wait, 1, timeout_ms) <= 0) return false;
    uint8_t bytes[kBroadcastMessageSize + 1];
    ssize_t got = recv(listener->fd, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got != kBroadcastMessageSize) return false;  // not one of ours
    message->message = ZelGetU32(bytes + 0);
    message->wparam = ZelGetU32(bytes + 4);
    message->lparam = ZelGetU32(bytes + 8);
    return true;
}

void ZelBroadcastClose(ZEL_BROADCAST_LISTENER* listener) {
    if (listener->fd >= 0) {
        close(listener->fd);
        unlink(listener->path.c_str());
    }
    *listener = ZEL_BROADCAST_LISTENER{};
}

int ZelBroadcastOtherListeners(const ZEL_BROADCAST_LISTENER* listener) {
    return static_cast<int>(LiveSockets(listener->path).size());
}

bool ZelAnswerEventsCreate(const ZEL_BROADCAST_LISTENER* listener, ZEL_NAMED_EVENT* success,
                           ZEL_NAMED_EVENT* failed) {
    std::string success_name = ZelUserObjectName(kOperationSuccessName);
    std::string failed_name = ZelUserObjectName(kOperationFailedName);
    bool alone = ZelBroadcastOtherListeners(listener) == 0;
    bool ok = alone ? ZelNamedEventCreate(success_name, success) && ZelNamedEventCreate(failed_name, failed)
                    : ZelNamedEventOpenOrCreate(success_name, success) &&
                          ZelNamedEventOpenOrCreate(failed_name, failed);
    if (!ok) {
        ZelNamedEventClose(success);
        ZelNamedEventClose(failed);
    }
    return ok;
}

void ZelAnswerEventsRemove(const ZEL_BROADCAST_LISTENER* listener, ZEL_NAMED_EVENT* success,
                           ZEL_NAMED_EVENT* failed) {
    if (ZelBroadcastOtherListeners(listener) == 0) {
        ZelUnlinkEvent(ZelUserObjectName(kOperationSuccessName));
        ZelUnlinkEvent(ZelUserObjectName(kOperationFailedName));
    }
    ZelNamedEventClose(success);
    ZelNamedEventClose(failed);
}
