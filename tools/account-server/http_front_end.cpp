#include "http_front_end.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace account {

namespace {

// Threads for the cheap requests, and for the ones that hash a password (at most two hash
// at once; the others wait for the database or for a hashing slot).
constexpr std::size_t kQuickThreads = 8;
constexpr std::size_t kHashingThreads = 4;
// Seconds a connection may stay silent (between requests or within one) before it is
// closed.
constexpr unsigned kIdleTimeout = 5;
// Connections the kernel holds for us until they are accepted: a burst of new (or idle)
// clients waits there rather than being turned away.
constexpr int kAcceptQueue = 1024;
// How far over the limit a declared body may be and still be read to its end and dropped,
// so the client reads its 413 on a connection still in order. Beyond it the answer goes out
// at once and the connection ends.
constexpr std::uint64_t kDroppedExcess = 1024 * 1024;
// How long stop() waits for answers still on their way out.
constexpr auto kStopGrace = std::chrono::seconds(10);

std::string numericAddress(const sockaddr* address) {
  if (address == nullptr) return {};
  const socklen_t length =
      address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  char host[NI_MAXHOST] = "";
  if (::getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) {
    return {};
  }
  return host;
}

MHD_Result addHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
  static_cast<HttpRequest*>(cls)->headers.emplace_back(key, value != nullptr ? value : "");
  return MHD_YES;
}

std::optional<std::uint64_t> declaredLength(MHD_Connection* connection) {
  const char* text =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  if (text == nullptr) return std::nullopt;
  std::uint64_t n = 0;
  const char* end = text;
  while (*end != '\0') ++end;
  const auto [p, ec] = std::from_chars(text, end, n);
  // The library refuses a malformed length itself before the request reaches us.
  if (ec != std::errc() || p != end) return std::nullopt;
  return n;
}

void logLine(const HttpRequest& request, int status) {
  std::printf("%s %s %d %s\n", request.method.c_str(), request.path.c_str(), status,
              request.remoteAddress.c_str());
  std::fflush(stdout);
}

}  // namespace

// One request from its headers to its answer; the library keeps it in the request's slot
// and hands it back with every call, and onCompleted frees it.
struct HttpFrontEnd::Exchange {
  enum class Stage { Receiving, Working, Answered };

  MHD_Connection* connection = nullptr;
  HttpRequest request;
  Stage stage = Stage::Receiving;
  std::size_t received = 0;
  bool dropBody = false;  // declared a little over the limit: read to its end, then 413
  bool dispatched = false;
  // Filled by the worker before it takes the connection up again.
  std::mutex mutex;
  std::optional<HttpResponse> response;
};

HttpFrontEnd::HttpFrontEnd(Routes routes, Limits limits)
    : routes_(std::move(routes)),
      limits_(limits),
      quickLane_(kQuickThreads),
      hashingLane_(kHashingThreads) {}

HttpFrontEnd::~HttpFrontEnd() {
  stop();
  if (listenFd_ >= 0) ::close(listenFd_);
}

int HttpFrontEnd::bind(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  for (const addrinfo* a = found; a != nullptr && listenFd_ < 0; a = a->ai_next) {
    const int fd =
        ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    const int yes = 1;
    const int no = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // An IPv6 wildcard takes IPv4 clients too.
    if (a->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, kAcceptQueue) == 0) {
      listenFd_ = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (listenFd_ < 0) return -1;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return -1;
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                           : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

bool HttpFrontEnd::start() {
  if (listenFd_ < 0) return false;
  daemon_ = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
      nullptr, &HttpFrontEnd::onRequest, this, MHD_OPTION_LISTEN_SOCKET, listenFd_,
      MHD_OPTION_CONNECTION_LIMIT, limits_.maxConnections, MHD_OPTION_CONNECTION_TIMEOUT,
      kIdleTimeout, MHD_OPTION_NOTIFY_COMPLETED, &HttpFrontEnd::onCompleted, this, MHD_OPTION_END);
  return daemon_ != nullptr;
}

void HttpFrontEnd::stop() {
  if (daemon_ == nullptr) return;
  // No new connections; the listening socket comes back to us to close.
  const MHD_socket listening = MHD_quiesce_daemon(daemon_);
  if (listening != MHD_INVALID_SOCKET) {
    ::close(listening);
    listenFd_ = -1;
  }
  // Every request handed to a worker is answered; requests completed from now on are
  // answered on the event loop itself (the pools take no more jobs), so no connection is
  // left set aside when the library stops.
  quickLane_.close();
  hashingLane_.close();
  {
    std::unique_lock lock(inFlightMutex_);
    inFlightDone_.wait_for(lock, kStopGrace, [this] { return inFlight_ == 0; });
  }
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

MHD_Result HttpFrontEnd::onRequest(void* self, MHD_Connection* connection, const char* url,
                                   const char* method, const char*, const char* uploadData,
                                   std::size_t* uploadSize, void** slot) {
  return static_cast<HttpFrontEnd*>(self)->receive(connection, url, method, uploadData, uploadSize,
                                                   slot);
}

void HttpFrontEnd::onCompleted(void* self, MHD_Connection*, void** slot,
                               MHD_RequestTerminationCode) {
  static_cast<HttpFrontEnd*>(self)->finished(static_cast<Exchange*>(*slot));
  *slot = nullptr;
}

HttpFrontEnd::Exchange* HttpFrontEnd::begin(MHD_Connection* connection, const char* url,
                                            const char* method) {
  auto* exchange = new Exchange;
  exchange->connection = connection;
  exchange->request.method = method;
  exchange->request.path = url;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &addHeader, &exchange->request);
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  exchange->request.remoteAddress = numericAddress(info != nullptr ? info->client_addr : nullptr);
  return exchange;
}

MHD_Result HttpFrontEnd::receive(MHD_Connection* connection, const char* url, const char* method,
                                 const char* uploadData, std::size_t* uploadSize, void** slot) {
  auto* exchange = static_cast<Exchange*>(*slot);
  if (exchange == nullptr) {
    // The headers are in; the body (if any) follows in the calls after this one.
    exchange = begin(connection, url, method);
    *slot = exchange;
    if (const auto declared = declaredLength(connection); declared && *declared > limits_.maxBody) {
      // Far over the limit: answered before any of it is read, and the connection ends.
      if (*declared > limits_.maxBody + kDroppedExcess) {
        HttpResponse refusal = routes_.refusal(413);
        refusal.closeConnection = true;
        return answer(*exchange, refusal);
      }
      exchange->dropBody = true;
    }
    return MHD_YES;
  }

  if (*uploadSize > 0) {
    const std::size_t n = *uploadSize;
    *uploadSize = 0;
    if (exchange->stage != Exchange::Stage::Receiving) return MHD_YES;
    exchange->received += n;
    if (exchange->dropBody) return MHD_YES;
    if (exchange->received > limits_.maxBody) {
      // A body of no declared length (chunked) passed the limit: refused at once, and
      // nothing more of it is read.
      refuseMidBody(*exchange, routes_.refusal(413));
      return MHD_NO;
    }
    exchange->request.body.append(uploadData, n);
    return MHD_YES;
  }

  switch (exchange->stage) {
    case Exchange::Stage::Receiving:
      if (exchange->dropBody) return answer(*exchange, routes_.refusal(413));
      dispatch(*exchange);
      return MHD_YES;
    case Exchange::Stage::Working: {
      // Taken up again by the worker: its answer is ready.
      std::optional<HttpResponse> response;
      {
        std::lock_guard lock(exchange->mutex);
        response.swap(exchange->response);
      }
      if (!response) return MHD_YES;
      return answer(*exchange, *response);
    }
    case Exchange::Stage::Answered:
      break;
  }
  return MHD_YES;
}

void HttpFrontEnd::dispatch(Exchange& exchange) {
  exchange.stage = Exchange::Stage::Working;
  exchange.dispatched = true;
  {
    std::lock_guard lock(inFlightMutex_);
    ++inFlight_;
  }
  // Set aside before the job can run: the worker takes the connection up again when done,
  // and the library calls receive() once more to send the answer.
  MHD_suspend_connection(exchange.connection);
  Exchange* e = &exchange;
  auto job = [this, e] { run(*e); };
  WorkerPool& lane = routes_.hashesPassword(exchange.request) ? hashingLane_ : quickLane_;
  if (!lane.post(job)) job();  // stopping: answered here and now
}

void HttpFrontEnd::run(Exchange& exchange) {
  HttpResponse response;
  try {
    response = routes_.handle(exchange.request);
  } catch (...) {
    // The routes answer their own failures; this is the last resort.
    response = HttpResponse{500, "text/plain", "internal server error", true};
  }
  MHD_Connection* connection = exchange.connection;
  {
    std::lock_guard lock(exchange.mutex);
    exchange.response = std::move(response);
  }
  // The exchange may be answered and freed on the event loop from here on.
  MHD_resume_connection(connection);
}

MHD_Result HttpFrontEnd::answer(Exchange& exchange, const HttpResponse& response) {
  exchange.stage = Exchange::Stage::Answered;
  MHD_Response* r = MHD_create_response_from_buffer(
      response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
  if (r == nullptr) return MHD_NO;
  if (!response.contentType.empty()) {
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
  }
  if (response.closeConnection) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued =
      MHD_queue_response(exchange.connection, static_cast<unsigned>(response.status), r);
  MHD_destroy_response(r);
  logLine(exchange.request, response.status);
  return queued;
}

// Once a body has begun this library takes no answer until it has all been read, which is
// what the limit must prevent. So the refusal is written to the socket here, whole (a few
// hundred bytes into an empty send buffer), and the library then closes the connection.
void HttpFrontEnd::refuseMidBody(Exchange& exchange, const HttpResponse& response) {
  exchange.stage = Exchange::Stage::Answered;
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(exchange.connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (info != nullptr) {
    const char* reason = MHD_get_reason_phrase_for(static_cast<unsigned>(response.status));
    std::string text =
        "HTTP/1.1 " + std::to_string(response.status) + " " + reason + "\r\nConnection: close\r\n";
    if (!response.contentType.empty()) text += "Content-Type: " + response.contentType + "\r\n";
    text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n" + response.body;
    const int fd = info->connect_fd;
    // Best effort: a client that has gone gets nothing either way.
    [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    const int off = 0;
    ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &off, sizeof off);  // out now, before the close
  }
  logLine(exchange.request, response.status);
}

void HttpFrontEnd::finished(Exchange* exchange) {
  if (exchange == nullptr) return;
  if (exchange->dispatched) {
    std::lock_guard lock(inFlightMutex_);
    if (--inFlight_ == 0) inFlightDone_.notify_all();
  }
  delete exchange;
}

}  // namespace account
