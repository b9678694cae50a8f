// Bodies of the account server's answers, through the whole client road: the user-info
// refresh goes out through Request, its network client answers with the input as the body
// of a 200 response, Request reads the envelope, and a successful "data" goes through
// acceptServerUser into Global and the preference store. Every exchange must end, whatever
// the body.
//
// The answer comes from a network client made here rather than an HTTP server on loopback:
// a socket, the client's HTTP thread and a spun event loop cost milliseconds per input, and
// the HTTP layer (Qt's) passes the body through unchanged anyway. Everything of ours between
// the request going out and the exchange ending runs as it does against a real server.
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/global.h"
#include "common/native_method.h"
#include "common/request.h"
#include "common/storage_manager.h"
#include "common/util.h"

using namespace polarune::app;

namespace {

// A finished 200 response with a fixed body, announced on the next pass of the event queue,
// as a network reply announces its end.
class AnswerReply : public QNetworkReply {
 public:
  AnswerReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
              const QByteArray& body, QObject* parent)
      : QNetworkReply(parent), body_(body) {
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
    setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setHeader(QNetworkRequest::ContentLengthHeader, body_.size());
    QMetaObject::invokeMethod(
        this,
        [this] {
          setFinished(true);
          emit finished();
        },
        Qt::QueuedConnection);
  }
  void abort() override {}
  // Random access with a known size, so readAll() takes the body in one piece of its size.
  bool isSequential() const override { return false; }
  qint64 size() const override { return body_.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = std::min<qint64>(maxSize, body_.size() - read_);
    if (n <= 0) return 0;
    std::memcpy(data, body_.constData() + read_, static_cast<std::size_t>(n));
    read_ += n;
    return n;
  }

 private:
  QByteArray body_;
  qint64 read_ = 0;
};

// The client Request makes for the exchange: every request it sends gets the input back.
class AnswerClient : public QNetworkAccessManager {
 public:
  explicit AnswerClient(QByteArray body) : body_(std::move(body)) {}

 protected:
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                               QIODevice*) override {
    return new AnswerReply(operation, request, body_, this);
  }

 private:
  QByteArray body_;
};

// The application object and a preference store in a temporary folder (no keyring), made on
// the first input and kept to the end.
void setUp() {
  static const bool done = [] {
    static int argc = 1;
    static char name[] = "fuzz_account_reply";
    static char* argv[] = {name, nullptr};
    // Qt's own event dispatcher: registering the exchange's timer costs less than with GLib's.
    qputenv("QT_NO_GLIB", "1");
    new QCoreApplication(argc, argv);
    static QTemporaryDir dir;
    if (!dir.isValid()) std::abort();
    StorageOptions options;
    options.iniPath = dir.filePath("polarune.ini").toStdString();
    options.useKeyring = false;
    QEventLoop loop;
    bool open = false;
    StorageManager::init(
        [&] {
          open = true;
          loop.quit();
        },
        options);
    if (!open) loop.exec();
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  setUp();
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  Request::instance().setClientFactory([&body] { return new AnswerClient(body); });

  Global& global = Global::instance();
  global.reset();
  User user;
  user.token = "fuzz-token";
  global.user = user;

  Util::loadUserInfo({});
  if (Request::instance().outstanding() != 1) std::abort();
  // Delivers the answer and everything it queues, then deletes the finished client.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (Request::instance().outstanding() != 0) std::abort();
  Request::instance().setClientFactory({});
  return 0;
}
