/*
 * Posts JSON to the account server and reports the outcome through at most one of two callbacks.
 * post adds the program's own fields and the user's token, then starts the request and a timer;
 * whichever finishes first settles the exchange. A 2xx body goes through deliver, which reads the
 * envelope's code to choose the callback; network errors, other statuses and the time limit go to
 * onFailure. The clean-up comes last, so outstanding_ still counts a request while its callback
 * runs.
 */
#include "common/request.h"

#include <polarune/bounded_json.h>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "common/global.h"
#include "common/log_util.h"
#include "common/native_method.h"

namespace polarune::app {

namespace {

using Json = Request::Json;

// What the envelope of a 2xx answer asks for.
void deliver(const QByteArray& body, const Request::Success& onSuccess,
             const Request::Failure& onFailure) {
  const Json parsed =
      polarune::json::parseBounded<Json>({body.constData(), std::size_t(body.size())});
  if (parsed.is_discarded() || !parsed.is_object()) {
    // Neither callback runs for such an answer; a bare JSON null is dropped without even the log
    // line.
    if (!parsed.is_null()) LogUtil::v("account server answer is not a JSON object; dropped");
    return;
  }
  const auto code = parsed.find("code");
  // The code must be the number 0: 0.0 passes, the text "0" is a refusal.
  if (code != parsed.end() && code->is_number() && code->get<double>() == 0) {
    const auto data = parsed.find("data");
    // nullopt means the answer has no data field; a data field of null arrives as a JSON null.
    if (onSuccess) onSuccess(data == parsed.end() ? std::nullopt : std::optional<Json>(*data));
    return;
  }
  std::string message;
  if (const auto msg = parsed.find("msg"); msg != parsed.end() && msg->is_string()) {
    message = msg->get<std::string>();
  } else if (msg != parsed.end() && !msg->is_null()) {
    message = msg->dump();
  } else {
    // A refusal without a message would show an empty dialog; name the code instead.
    message = "The account server refused the request (code " +
              (code == parsed.end() ? std::string("missing") : code->dump()) + ").";
  }
  if (onFailure) onFailure(message);
}

std::string describeLimit(std::chrono::milliseconds limit) {
  // 15000 ms reads "15 seconds", 1500 ms reads "1500 ms".
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " seconds";
  return std::to_string(limit.count()) + " ms";
}

}  // namespace

Request& Request::instance() {
  static Request request;
  return request;
}

std::string Request::baseUrl() {
  auto stored = NativeMethod::instance().getString(kBaseUrlKey);
  if (!stored) {
    NativeMethod::instance().setString(kBaseUrlKey, kDefaultBaseUrl);
    return kDefaultBaseUrl;
  }
  // An empty stored value means the default but is left in the store. Trailing slashes are cut
  // because post appends the endpoint directly, so the endpoint brings its own.
  std::string url = stored->empty() ? std::string(kDefaultBaseUrl) : *stored;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

void Request::post(QObject* context, const std::string& endpoint, Json params, Success onSuccess,
                   Failure onFailure) {
  if (context) {
    // Checked when the answer comes, not when it is sent: the sender may be gone by then.
    QPointer<QObject> owner(context);
    onSuccess = [owner, run = std::move(onSuccess)](const std::optional<Json>& data) {
      if (owner && run) run(data);
    };
    onFailure = [owner, run = std::move(onFailure)](const std::string& message) {
      if (owner && run) run(message);
    };
  }
  const Global& global = Global::instance();
  // params must be null or an object, since operator[] with a name throws on other JSON types. The
  // fields set below overwrite the caller's fields of the same names.
  if (params.is_null()) params = Json::object();
  params["version"] = global.softVersion ? Json(*global.softVersion) : Json(nullptr);
  params["build"] = global.softBuildVersion ? Json(*global.softBuildVersion) : Json(nullptr);
  params["dev_version"] = global.fan.version;
  params["serial_number"] = global.serialNumber;
  params["platform"] = global.platform;

  QNetworkRequest request(QUrl(QString::fromStdString(baseUrl() + endpoint)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json; charset=utf-8");
  if (global.user && global.user->token && !global.user->token->empty()) {
    request.setRawHeader("token", QByteArray::fromStdString(*global.user->token));
  }
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(0);  // the whole-exchange limit below is ours

  // A new client per call: no cookies or connections carried from one call to the next.
  auto* manager = makeClient_ ? makeClient_() : new QNetworkAccessManager();
  auto* timer = new QTimer(manager);
  timer->setSingleShot(true);
  // replace turns invalid UTF-8 into a replacement character, where the default handler would
  // throw.
  const std::string body = params.dump(-1, ' ', false, Json::error_handler_t::replace);
  QNetworkReply* reply = manager->post(request, QByteArray::fromStdString(body));
  ++outstanding_;
  // Whichever comes first, the answer or the time limit, ends the exchange; the other is
  // then ignored, so a late answer runs no callback.
  auto ended = std::make_shared<bool>(false);
  auto finish = [this, manager, ended] {
    *ended = true;
    // This runs inside a signal of the client's own timer or reply, so deletion has to wait for
    // the event loop. A client from makeClient_ is deleted here too, so it must be a new one for
    // each call.
    manager->deleteLater();
    this->ended();
  };

  QObject::connect(
      timer, &QTimer::timeout, manager, [reply, ended, finish, onFailure, limit = timeout_] {
        if (*ended) return;
        *ended = true;
        // abort() emits finished at once; ended is already set, so the other handler returns and
        // onFailure runs once.
        reply->abort();
        if (onFailure) {
          onFailure("The account server did not answer within " + describeLimit(limit) + ".");
        }
        finish();
      });
  QObject::connect(reply, &QNetworkReply::finished, manager,
                   [reply, timer, ended, finish, onSuccess, onFailure] {
                     if (*ended) return;
                     *ended = true;
                     timer->stop();
                     const int status =
                         reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                     // Qt reports 4xx and 5xx as errors, so those show its error text; the status
                     // test below catches what is left outside 2xx, such as 304.
                     if (reply->error() != QNetworkReply::NoError) {
                       if (onFailure) onFailure(reply->errorString().toStdString());
                     } else if (status < 200 || status > 299) {
                       if (onFailure) {
                         onFailure("The account server answered with HTTP status " +
                                   std::to_string(status) + ".");
                       }
                     } else {
                       deliver(reply->readAll(), onSuccess, onFailure);
                     }
                     finish();
                   });
  timer->start(timeout_);
}

// Lowered before the hook runs, so the hook sees the count without this request.
void Request::ended() {
  --outstanding_;
  if (endedHook_) endedHook_();
}

}  // namespace polarune::app
