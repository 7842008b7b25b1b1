// The probe client: a 16-byte request of four little-endian words (12, -1, 0, 0) and a
// 16-byte reply whose second word is 12 when the program already runs.
// And the single-instance lock file.
//   ProbePort, ProbeRunningInstance, ReceiveAll, TakeInstanceLock, ReleaseInstanceLock
#include "holdrix/frame/instance_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/kernel/file.h"

int ProbePort = kDefaultProbePort;

namespace {

plat::KFile* g_instanceLock = nullptr;

void PutWord(char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetWord(const char* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return v;
}

void CloseSocket(int s) {
    shutdown(s, SHUT_RDWR);
    close(s);
}

}  // namespace

int ReceiveAll(int socket, char* buffer, int length, int flags) {
    int total = 0;
    while (total < length) {
        ssize_t n = recv(socket, buffer + total, static_cast<std::size_t>(length - total), flags);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;  // the other side closed before the block was whole
        total += static_cast<int>(n);
    }
    return total;
}

int ProbeRunningInstance(const char* address, int port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    if (!address || inet_pton(AF_INET, address, &peer.sin_addr) != 1) return 0;
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    if (connect(s, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        CloseSocket(s);
        return 0;
    }
    char block[kProbeBlockSize] = {};
    PutWord(block, kProbeRequestCode);
    PutWord(block + 4, 0xFFFFFFFFu);
    if (send(s, block, sizeof block, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof block)) {
        CloseSocket(s);
        return 0;
    }
    // A peer that accepts but never answers must not hold the start-up for ever.
    timeval wait{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    int got = ReceiveAll(s, block, static_cast<int>(sizeof block), 0);
    int runs = got == static_cast<int>(sizeof block) && GetWord(block + 4) == kProbeRequestCode ? 1 : 0;
    CloseSocket(s);
    return runs;
}

int TakeInstanceLock(const char* path, int* error) {
    if (error) *error = 0;
    if (g_instanceLock) return 1;
    plat::KFile* f = plat::KFileOpen(path, plat::Access::ReadWrite, plat::Creation::OpenAlways);
    const int made = f ? 0 : plat::LastError();
    // A folder the run may not write in still lets an existing lock file be locked.
    if (!f) f = plat::KFileOpen(path, plat::Access::Read, plat::Creation::OpenExisting);
    if (!f) {
        // The file is not there because it could not be made: that is the cause to tell (a
        // read-only folder), not the second open's "not found".
        if (error) *error = plat::LastError() == ENOENT && made != 0 ? made : plat::LastError();
        return -1;
    }
    if (!plat::KFileTryLock(f)) {
        plat::KFileClose(f);
        return 0;
    }
    g_instanceLock = f;
    return 1;
}

void ReleaseInstanceLock() {
    if (g_instanceLock) plat::KFileClose(g_instanceLock);
    g_instanceLock = nullptr;
}
