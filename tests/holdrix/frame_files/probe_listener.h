// A small loopback listener for the single-instance probe: accepts one connection, reads
// the 16-byte request and answers as told (or closes without answering).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace testsupport {

class ProbeListener {
public:
    // answer < 0: close the connection without a reply; else reply with `answer` in word 2.
    explicit ProbeListener(int answer) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 1);
        thread_ = std::thread([this, answer] {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            unsigned char block[16];
            std::size_t got = 0;
            while (got < 16) {
                ssize_t n = recv(c, block + got, 16 - got, 0);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            request_ = std::uint32_t(block[0]) | std::uint32_t(block[1]) << 8 | std::uint32_t(block[2]) << 16 |
                       std::uint32_t(block[3]) << 24;
            secondWord_ = std::uint32_t(block[4]) | std::uint32_t(block[5]) << 8 | std::uint32_t(block[6]) << 16 |
                          std::uint32_t(block[7]) << 24;
            if (answer >= 0) {
                unsigned char reply[16] = {};
                reply[4] = static_cast<unsigned char>(answer);
                send(c, reply, sizeof reply, MSG_NOSIGNAL);
            }
            close(c);
        });
    }
    ~ProbeListener() { Join(); }
    // Stops listening and waits for the connection to be served; request() is valid then.
    void Join() {
        if (!thread_.joinable()) return;
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    int port() const { return port_; }
    std::uint32_t request() const { return request_; }
    std::uint32_t secondWord() const { return secondWord_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::uint32_t request_ = 0;
    std::uint32_t secondWord_ = 0;
    std::thread thread_;
};

// A loopback port that nothing listens on (bound, then let go).
inline int UnusedLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

}  // namespace testsupport
