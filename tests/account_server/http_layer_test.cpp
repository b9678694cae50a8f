// The server's HTTP layer where an event loop that hands requests to worker threads can go
// wrong: a connection kept for several requests (each set aside while its endpoint runs,
// then taken up again), requests sent together, bodies that come in pieces after such a
// hand-over, clients that leave while their request runs, and a stop while requests run.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "server_process.h"

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Password hashing under the sanitizers is slow; only a stall runs into this.
constexpr auto kAnswerLimit = 120s;

std::string request(const std::string& method, const std::string& path, const std::string& body,
                    const std::string& token = "") {
  std::string text = method + " " + path +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                     "Content-Length: " +
                     std::to_string(body.size()) + "\r\n";
  if (!token.empty()) text += "token: " + token + "\r\n";
  return text + "\r\n" + body;
}

std::string loginBody(const std::string& name, const std::string& password) {
  return withCommonFields({{"username", name}, {"password", password}}).dump();
}

// One chunk of a chunked body: its size in hex, the data.
std::string chunk(const std::string& data) {
  std::ostringstream text;
  text << std::hex << data.size() << "\r\n" << data << "\r\n";
  return text.str();
}

json envelopeOf(const std::string& response) {
  return json::parse(bodyOf(response), nullptr, false);
}

// The request lines of the server's log, in order.
std::vector<std::string> requestLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    for (const char* method : {"GET ", "POST ", "HEAD "}) {
      if (line.rfind(method, 0) == 0) lines.push_back(line);
    }
  }
  return lines;
}

class HttpLayer : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
};

TEST_P(HttpLayer, OneConnectionCarriesRequestsInTurnAndSentTogetherEachAnsweredInOrder) {
  ServerProcess server(GetParam());
  RawConnection connection(server.port());
  ASSERT_TRUE(connection.connected());
  // In turn: a registration and a login, both on the password-hashing threads.
  const std::string registration =
      withCommonFields(
          {{"userName", "kept"}, {"email", ""}, {"phoneNumber", ""}, {"password", "pw"}})
          .dump();
  ASSERT_TRUE(connection.send(request("POST", "/m/api/register", registration)));
  const std::string registered = connection.receiveResponse(kAnswerLimit);
  ASSERT_EQ(statusOf(registered), 200) << registered;
  EXPECT_EQ(envelopeOf(registered)["code"], 0);
  ASSERT_TRUE(connection.send(request("POST", "/m/api/login", loginBody("kept", "pw"))));
  const json login = envelopeOf(connection.receiveResponse(kAnswerLimit));
  ASSERT_EQ(login["code"], 0) << login;
  const std::string token = login["data"]["token"];

  // Sent together, a slow request first: a wrong password is checked on the hashing threads
  // while the cheap ones behind it would be done at once. The answers still come whole, in
  // the order asked, on the one connection.
  const std::string common = withCommonFields({}).dump();
  ASSERT_TRUE(connection.send(
      request("POST", "/m/api/login", loginBody("kept", "wrong")) +
      request("POST", "/m/api/user_info", common, token) + request("GET", "/banners/1.png", "") +
      request("POST", "/m/api/nowhere", common) + request("POST", "/m/api/swiper_images", common)));
  const std::string refused = connection.receiveResponse(kAnswerLimit);
  EXPECT_EQ(envelopeOf(refused)["code"], 403) << refused;
  const std::string info = connection.receiveResponse(kAnswerLimit);
  EXPECT_EQ(envelopeOf(info)["data"]["user_name"], "kept") << info;
  const std::string banner = connection.receiveResponse(kAnswerLimit);
  EXPECT_EQ(statusOf(banner), 200);
  EXPECT_EQ(bodyOf(banner).substr(1, 3), "PNG");
  const std::string nowhere = connection.receiveResponse(kAnswerLimit);
  EXPECT_EQ(statusOf(nowhere), 404);
  EXPECT_EQ(envelopeOf(nowhere)["msg"], "no such endpoint");
  const std::string images = connection.receiveResponse(kAnswerLimit);
  EXPECT_EQ(envelopeOf(images)["code"], 0) << images;
  EXPECT_EQ(envelopeOf(images)["data"].size(), 3u);

  EXPECT_EQ(requestLines(server.log()),
            (std::vector<std::string>{
                "POST /m/api/register 200 127.0.0.1", "POST /m/api/login 200 127.0.0.1",
                "POST /m/api/login 200 127.0.0.1", "POST /m/api/user_info 200 127.0.0.1",
                "GET /banners/1.png 200 127.0.0.1", "POST /m/api/nowhere 404 127.0.0.1",
                "POST /m/api/swiper_images 200 127.0.0.1"}));
}

TEST_P(HttpLayer, BodiesThatComeInPiecesOnAKeptConnectionAreReadWhole) {
  ServerProcess server(GetParam());
  const std::string token = server.registerAndLogin("pieces", "", "", "pw");
  RawConnection connection(server.port());
  ASSERT_TRUE(connection.connected());
  // A first request answered by a worker, so the connection has been set aside and taken up
  // again before the next request's body starts to arrive.
  ASSERT_TRUE(
      connection.send(request("POST", "/m/api/user_info", withCommonFields({}).dump(), token)));
  ASSERT_EQ(envelopeOf(connection.receiveResponse(kAnswerLimit))["code"], 0);

  // A declared length, the body in three pieces with pauses.
  const std::string first =
      withCommonFields({{"langCode", "en"}, {"fanCurve", {30, 40, 55}}}).dump();
  const std::string head = request("POST", "/m/api/upload_config", first, token);
  const std::size_t bodyAt = head.size() - first.size();
  ASSERT_TRUE(connection.send(head.substr(0, bodyAt)));
  for (std::size_t at = bodyAt; at < head.size(); at += first.size() / 3 + 1) {
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(connection.send(head.substr(at, first.size() / 3 + 1)));
  }
  const std::string stored = connection.receiveResponse(kAnswerLimit);
  EXPECT_EQ(envelopeOf(stored)["code"], 0) << stored;

  // Chunked, the chunks apart, the last one split in the middle of its size line.
  const std::string second = withCommonFields({{"langCode", "zh"}, {"pumpSpeed", 2400}}).dump();
  ASSERT_TRUE(connection.send("POST /m/api/upload_config HTTP/1.1\r\nHost: 127.0.0.1\r\ntoken: " +
                              token + "\r\nTransfer-Encoding: chunked\r\n\r\n"));
  const std::size_t half = second.size() / 2;
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(connection.send(chunk(second.substr(0, half))));
  const std::string rest = chunk(second.substr(half)) + "0\r\n\r\n";
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(connection.send(rest.substr(0, 1)));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(connection.send(rest.substr(1)));
  const std::string storedAgain = connection.receiveResponse(kAnswerLimit);
  EXPECT_EQ(envelopeOf(storedAgain)["code"], 0) << storedAgain;

  ASSERT_TRUE(connection.send(
      request("POST", "/m/api/download_config", withCommonFields({}).dump(), token)));
  const json down = envelopeOf(connection.receiveResponse(kAnswerLimit));
  ASSERT_EQ(down["code"], 0) << down;
  EXPECT_EQ(json::parse(down["data"].get<std::string>()),
            json({{"langCode", "zh"}, {"pumpSpeed", 2400}}));
}

TEST_P(HttpLayer, ClientsLeavingMidRequestAndAStopMidRequestDoNoHarm) {
  ServerProcess server(GetParam());
  server.registerAndLogin("stays", "", "", "pw");
  // Logins still waiting for their answers when the server is told to stop.
  std::vector<std::unique_ptr<RawConnection>> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(waiting.back()->send(request("POST", "/m/api/login", loginBody("stays", "pw"))));
  }
  // Logins whose clients leave while the password is checked: half close, half reset. (For
  // a name nobody has, so their failures hold back no login of "stays".)
  for (int i = 0; i < 6; ++i) {
    RawConnection leaving(server.port());
    ASSERT_TRUE(leaving.send(request("POST", "/m/api/login", loginBody("ghost", "wrong"))));
    if (i % 2) leaving.reset();
  }
  // Meanwhile other clients are served.
  const auto images = server.post("/m/api/swiper_images", withCommonFields({}));
  EXPECT_EQ(images.body.value("code", -1), 0);

  // A clean stop: the requests already running are answered first, and nothing is left
  // behind (a leak fails the exit status under the address sanitizer).
  EXPECT_EQ(server.stop(), 0);
  for (auto& connection : waiting) {
    const std::string answer = connection->receiveResponse(kAnswerLimit);
    EXPECT_EQ(envelopeOf(answer)["code"], 0) << answer;
  }
  const std::string log = server.log();
  EXPECT_TRUE(log.ends_with("stopped\n")) << log;
}

INSTANTIATE_TEST_SUITE_P(Backends, HttpLayer, ::testing::ValuesIn(allBackends()), backendName);

}  // namespace
