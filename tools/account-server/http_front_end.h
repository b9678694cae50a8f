// The server's HTTP side, on libmicrohttpd: one event loop thread reads every connection
// (idle keep-alive ones and slowly sent requests cost it nothing while they wait) and
// collects each request's body, refusing it once it passes the size limit whatever its
// transfer encoding. A whole request's connection is set aside while its endpoint runs on a
// small fixed pool of threads, then taken up again to send the answer. One line is printed
// per request: method, path, status and peer, never headers or bodies.
#pragma once

#include <microhttpd.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "http_exchange.h"
#include "worker_pool.h"

namespace account {

class HttpFrontEnd {
 public:
  struct Routes {
    // Answers a whole request; runs on a worker thread, several at once.
    std::function<HttpResponse(const HttpRequest&)> handle;
    // True for requests that hash a password: they run on threads of their own, so a burst
    // of them cannot hold up the cheap requests.
    std::function<bool(const HttpRequest&)> hashesPassword;
    // The answer for a request the HTTP layer refuses itself (413: the body is too large).
    std::function<HttpResponse(int status)> refusal;
  };
  struct Limits {
    std::size_t maxBody = 0;
    unsigned maxConnections = 0;  // open at once; further ones wait to be accepted
  };

  HttpFrontEnd(Routes routes, Limits limits);
  ~HttpFrontEnd();
  HttpFrontEnd(const HttpFrontEnd&) = delete;
  HttpFrontEnd& operator=(const HttpFrontEnd&) = delete;

  // Binds the address (port 0 picks a free one) with a wide accept queue; the port, or -1.
  int bind(const std::string& host, int port);
  // Starts serving on the bound address; false if the library would not start.
  bool start();
  // Accepts no more connections, lets the requests being answered finish, then closes every
  // connection.
  void stop();

 private:
  struct Exchange;

  static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url,
                              const char* method, const char* version, const char* uploadData,
                              std::size_t* uploadSize, void** slot);
  static void onCompleted(void* self, MHD_Connection* connection, void** slot,
                          MHD_RequestTerminationCode why);

  MHD_Result receive(MHD_Connection* connection, const char* url, const char* method,
                     const char* uploadData, std::size_t* uploadSize, void** slot);
  Exchange* begin(MHD_Connection* connection, const char* url, const char* method);
  void dispatch(Exchange& exchange);
  void run(Exchange& exchange);
  MHD_Result answer(Exchange& exchange, const HttpResponse& response);
  void refuseMidBody(Exchange& exchange, const HttpResponse& response);
  void finished(Exchange* exchange);

  Routes routes_;
  Limits limits_;
  int listenFd_ = -1;
  MHD_Daemon* daemon_ = nullptr;
  WorkerPool quickLane_;
  WorkerPool hashingLane_;
  // Requests handed to the workers whose answers have not gone out yet; stop() waits for
  // them.
  std::mutex inFlightMutex_;
  std::condition_variable inFlightDone_;
  int inFlight_ = 0;
};

}  // namespace account
