// A plain TCP connection to the server on loopback, for what an HTTP client library will not
// send: bodies in chunks of our choosing, requests left unfinished, connections left idle.
#pragma once

#include <chrono>
#include <string>

class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Sends all the bytes; false once the server has closed or reset the connection.
  bool send(const std::string& bytes);
  // Everything the server sends until it closes the connection, or until `limit` passes.
  std::string receiveUntilClosed(std::chrono::milliseconds limit);
  // One whole response (its headers and a body of the length they declare); what follows
  // it stays for the next call. "" when none came whole within `limit`.
  std::string receiveResponse(std::chrono::milliseconds limit);
  // Ends the connection with a reset, as a client that crashes or gives up does.
  void reset();

 private:
  // Waits at most until `end` for more bytes; false when none came or the peer closed.
  bool receiveMore(std::chrono::steady_clock::time_point end);

  int fd_ = -1;
  std::string pending_;  // received but not yet handed out
};

// The HTTP status of a response text ("HTTP/1.1 413 ..."), or 0.
int statusOf(const std::string& response);
// The body of a response text: what follows the blank line after the headers.
std::string bodyOf(const std::string& response);
