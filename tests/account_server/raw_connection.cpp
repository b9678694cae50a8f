/*
 * Exchanges raw bytes with a server over one loopback socket and cuts whole HTTP responses out of
 * what arrives. Received bytes gather in pending_, which receiveMore fills and the two public
 * receive calls empty, so bytes read past one response wait for the next call. fd_ is -1 while no
 * socket is open, and sending or reading more then reports false.
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

RawConnection::RawConnection(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A refused connection does not throw: fd_ goes back to -1 and connected() tells the caller.
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // The kernel may take only part of the bytes, so the loop goes on from `sent`. MSG_NOSIGNAL
    // turns a write to a closed peer into an error instead of a SIGPIPE that would end the test
    // program.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

bool RawConnection::receiveMore(std::chrono::steady_clock::time_point end) {
  if (fd_ < 0) return false;
  // Worked out afresh from a fixed end, so a server that trickles bytes cannot stretch the limit.
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
  char buf[4096];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) return false;
  pending_.append(buf, static_cast<std::size_t>(n));
  return true;
}

std::string RawConnection::receiveUntilClosed(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (receiveMore(end)) {
  }
  return std::exchange(pending_, {});
}

std::string RawConnection::receiveResponse(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto blank = pending_.find("\r\n\r\n");
    if (blank != std::string::npos) {
      std::size_t length = 0;
      const std::string head = pending_.substr(0, blank);
      for (const char* name : {"\r\nContent-Length: ", "\r\ncontent-length: "}) {
        if (const auto at = head.find(name); at != std::string::npos) {
          length = std::stoul(head.substr(at + std::string(name).size()));
        }
      }
      // For "HTTP/1.1 200 OK" with "Content-Length: 5" as its one header, blank is 34, so 34 + 4 +
      // 5 = 43 bytes must be there.
      if (pending_.size() >= blank + 4 + length) {
        std::string response = pending_.substr(0, blank + 4 + length);
        pending_.erase(0, blank + 4 + length);
        return response;
      }
    }
    if (!receiveMore(end)) return {};
  }
}

void RawConnection::reset() {
  if (fd_ < 0) return;
  // Lingering switched on with a zero timeout makes close() send a reset instead of an orderly
  // end.
  const linger abort{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(fd_);
  fd_ = -1;
}

int statusOf(const std::string& response) {
  // The prefix is 9 characters long, so the three status digits need at least 12.
  if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) return 0;
  return std::stoi(response.substr(9, 3));
}

std::string bodyOf(const std::string& response) {
  const auto blank = response.find("\r\n\r\n");
  return blank == std::string::npos ? "" : response.substr(blank + 4);
}
