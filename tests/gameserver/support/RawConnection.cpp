/*
 * Speaks HTTP over a bare socket, so a test controls which bytes go out and when. Received bytes
 * collect in pending_, from which readAnswer() cuts one answer at a time, while closedByServer()
 * looks at the socket alone. The free functions build a request to send and read the status from
 * an answer.
 */
#include "support/RawConnection.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace amorelle::gameserver::testing {

RawConnection::RawConnection(int port, const char* sourceAddress) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress, &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding first fixes the address the server sees; the source port stays 0, so the kernel
    // chooses it. A failed bind skips the connect.
    connected_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                 ::connect(socket_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
}

RawConnection::~RawConnection() {
    if (socket_ >= 0) ::close(socket_);
}

// The kernel-chosen port, which identifies this connection to serverHasReadAll().
int RawConnection::localPort() const {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

bool RawConnection::send(const std::string& bytes) {
    // MSG_NOSIGNAL turns writing to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. A partial write answers false.
    return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Bytes past the first answer stay in pending_ for the next call. With the blank line at 60 and a
// length of 5, the answer is 60 + 4 + 5 = 69 bytes.
std::optional<std::string> RawConnection::readAnswer(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t head = pending_.find("\r\n\r\n");
        if (head != std::string::npos) {
            size_t length = 0;
            size_t field = pending_.find("Content-Length: ");
            // The name with its colon and space is 16 characters. A match after the head belongs
            // to the body and does not count; without the field the body is taken as empty.
            if (field != std::string::npos && field < head) length = std::stoul(pending_.substr(field + 16));
            if (pending_.size() >= head + 4 + length) {
                std::string answer = pending_.substr(0, head + 4 + length);
                pending_.erase(0, head + 4 + length);
                return answer;
            }
        }
        // Recomputed each round, so a server that trickles bytes cannot stretch the total wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd ready{socket_, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
        char buffer[4096];
        ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<size_t>(got));
    }
}

bool RawConnection::closedByServer(int timeoutMs) {
    pollfd ready{socket_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) != 1) return false;
    char byte;
    // 0 is an orderly close and a negative result a reset; a byte of data answers false.
    return ::recv(socket_, &byte, 1, 0) <= 0;
}

std::string formPost(wire::Endpoint endpoint, const std::string& data) {
    std::string body = "data=";
    static constexpr char digits[] = "0123456789ABCDEF";
    // Everything but letters and digits is escaped, so '{' (0x7B) becomes %7B. Content-Length
    // below counts the escaped body.
    for (unsigned char c : data) {
        if (std::isalnum(c)) {
            body += static_cast<char>(c);
        } else {
            body += '%';
            body += digits[c >> 4];
            body += digits[c & 15];
        }
    }
    return "POST /Vesperine/" + std::string(wire::fileOf(endpoint)) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

int statusOf(const std::string& answer) {
    // In "HTTP/1.1 200 OK" the status fills positions 9 to 11, hence at least 12 characters.
    return answer.rfind("HTTP/1.", 0) == 0 && answer.size() >= 12 ? std::atoi(answer.c_str() + 9) : 0;
}

} // namespace amorelle::gameserver::testing
