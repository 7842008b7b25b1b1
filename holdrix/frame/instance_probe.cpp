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
#include <cstdio>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/kernel/user_lock.h"

int ProbePort = kDefaultProbePort;

namespace {

int g_instanceLock = -1;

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

// The account that owns the other end of a loopback connection: its line in the system's
// table of TCP sockets, the one whose own address is the peer's and whose remote address is
// ours. -1 when it is not found.
long PeerAccount(int s) {
    sockaddr_in own{}, peer{};
    socklen_t length = sizeof own;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&own), &length) != 0) return -1;
    length = sizeof peer;
    if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return -1;
    // The table's spelling: the address as the stored 32-bit word, the port as a number.
    auto spelled = [](const sockaddr_in& a) {
        char text[32];
        std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(a.sin_addr.s_addr),
                      static_cast<unsigned>(ntohs(a.sin_port)));
        return std::string(text);
    };
    const std::string local = spelled(peer), remote = spelled(own);
    std::FILE* table = std::fopen("/proc/net/tcp", "re");
    if (!table) return -1;
    char line[512];
    long uid = -1;
    while (uid < 0 && std::fgets(line, sizeof line, table)) {
        char at[64], to[64];
        unsigned long owner = 0;
        if (std::sscanf(line, " %*s %63s %63s %*s %*s %*s %*s %lu", at, to, &owner) == 3 && local == at && remote == to)
            uid = static_cast<long>(owner);
    }
    std::fclose(table);
    return uid;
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

int ProbeRunningInstance(const char* address, int port, std::string* why) {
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
    // Only a service of this user's own speaks for the user's copies: another account's is
    // neither asked nor waited for.
    const long owner = PeerAccount(s);
    if (owner != static_cast<long>(geteuid())) {
        if (why)
            *why = "the service on " + std::string(address) + ":" + std::to_string(port) + " belongs to " +
                   (owner < 0 ? std::string("an account that can't be told")
                              : "account " + plat::AccountName(static_cast<uid_t>(owner))) +
                   ", not to this user: it is not asked whether the program runs";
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

int TakeInstanceLock(const char* path, int* error, std::string* why) {
    if (error) *error = 0;
    if (g_instanceLock >= 0) return 1;
    // A file of this user's, made 0600 and never through a link: no other account can open it
    // and hold its lock, and one of theirs is not taken for it.
    std::string refusal;
    const int fd = plat::TakeOwnLockFile(plat::NativePath(path), &refusal);
    if (fd < 0) {
        if (errno == EWOULDBLOCK || errno == EAGAIN) return 0;
        if (error) *error = errno;
        if (why) *why = refusal;
        return -1;
    }
    g_instanceLock = fd;
    return 1;
}

void ReleaseInstanceLock() {
    if (g_instanceLock >= 0) close(g_instanceLock);
    g_instanceLock = -1;
}
