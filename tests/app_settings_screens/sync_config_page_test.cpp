// Settings sync through the page's entries against the reference server: the downloaded
// record replaces the settings as a whole and is stored before "同步成功" is shown.
#include "screens/sync_config_page.h"
#include "common/const.h"
#include "common/global.h"
#include "common/request.h"
#include "components/dialogs.h"
#include "components/pop_route.h"
#include "components/util_push.h"
#include "settings_fixture.h"

namespace polarune::app {
namespace {

class SyncConfigPageTest : public SettingsScreensTest {
 protected:
  SyncConfigPage* openSync() {
    // The window is shown before the page is pushed, so the page's tiles can be visible by the
    // time press() checks them.
    showWindow();
    auto* page = new SyncConfigPage;
    pushPage(window.get(), page);
    return page;
  }
};

TEST_F(SyncConfigPageTest, UploadThenDownloadReplacesAndStoresTheSettings) {
  logInAs("zoe");
  // A reference to the app's own record, not a copy: assigning Config() to it further down really
  // resets the settings in use, so the values checked at the end can have come from the download
  // alone.
  Config& config = Global::instance().config;
  config.langCode = "en";
  config.isAdvanced = true;
  config.expertModeDifference = 9;
  // Ten different values in rising order, so a curve that came back shortened or reordered would
  // not compare equal.
  config.diffCtl =
      std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  SyncConfigPage* page = openSync();
  press(child<QPushButton>(page, "uploadTile"));
  waitForExchanges();
  ASSERT_EQ(notices(), std::vector<QString>{"上传成功"});

  // Here the settings change; the download brings the uploaded ones back.
  config = Config();
  press(child<QPushButton>(page, "downloadTile"));
  waitForExchanges();
  // The last request can end before its result is stored and announced. The upload's dialog is the
  // first, so the second one marks the end of the download's work.
  waitFor([] { return DialogSeam::shown().size() == 2; });
  EXPECT_EQ(notices().back(), "同步成功");
  EXPECT_EQ(Global::instance().config.langCode, "en");
  EXPECT_TRUE(Global::instance().config.isAdvanced);
  EXPECT_EQ(Global::instance().config.expertModeDifference, 9);
  // Checked apart from the record in memory, since the download has to reach both.
  const auto stored = storedJson("KConfig");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ((*stored)["expertModeDifference"], 9);
  EXPECT_EQ((*stored)["diffCtl"], nlohmann::json({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // The custom curve is in the table's custom row at once.
  const auto row = Const::row(CurveTable::tempDiffModeTempers, 2);
  // Row 2 is the custom row; control code that looks curves up in the table sees the downloaded
  // values there without a restart.
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(std::vector<int>(row->begin(), row->end()),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SyncConfigPageTest, DownloadedRecordWithoutTheViewSwitchesTurnsThemOff) {
  logInAs("zoe");
  // Another installation uploaded a record that lacks the two view switches.
  Request::Json older = Config().toJson();
  older.erase("isAdvanced");
  older.erase("manualControlIsAdvanced");
  older["langCode"] = "en";
  // Posted straight to the server with the user's token, because the page could only upload the
  // app's own complete record.
  const ApiReply up = server().post("/m/api/upload_config", withCommonFields(older),
                                    Global::instance().user->token.value());
  ASSERT_EQ(up.body["code"], 0) << up.body.dump();

  // Both switches are on beforehand. Merging the download into the current settings would leave
  // them on, so finding them off shows that the record was replaced as a whole.
  Global::instance().config.isAdvanced = true;
  Global::instance().config.manualControlIsAdvanced = true;
  SyncConfigPage* page = openSync();
  press(child<QPushButton>(page, "downloadTile"));
  waitFor([] { return !DialogSeam::shown().empty(); });
  EXPECT_EQ(notices(), std::vector<QString>{"同步成功"});
  EXPECT_FALSE(Global::instance().config.isAdvanced);
  EXPECT_FALSE(Global::instance().config.manualControlIsAdvanced);
  const auto stored = storedJson("KConfig");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ((*stored)["isAdvanced"], false);
  EXPECT_EQ((*stored)["langCode"], "en");
}

TEST_F(SyncConfigPageTest, WithoutLoginTheServersRefusalIsTheNotice) {
  // Called for its side effect of pointing the client at a running server. Without it the request
  // would fail to connect, and there would be no refusal text to compare.
  server();
  SyncConfigPage* page = openSync();
  const Config before = Global::instance().config;
  press(child<QPushButton>(page, "downloadTile"));
  waitForExchanges();
  // Sends the same request without a token by hand to learn the server's own wording, so the test
  // does not depend on a fixed message.
  const ApiReply direct = server().post("/m/api/download_config", withCommonFields({}));
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0].toStdString(), direct.body["msg"].get<std::string>());
  EXPECT_EQ(Global::instance().config.toJson(), before.toJson());
  // A refused download must leave the store untouched too: not even the unchanged settings are
  // written.
  EXPECT_FALSE(storedJson("KConfig").has_value());
}

TEST_F(SyncConfigPageTest, DownloadAfterClosingStillReplacesButShowsNothing) {
  logInAs("zoe");
  Request::Json uploaded = Config().toJson();
  // 11 marks the uploaded record; it is set on the server side alone, so it can reach the app's
  // settings by the download and no other way.
  uploaded["expertModeDifference"] = 11;
  ASSERT_EQ(server()
                .post("/m/api/upload_config", withCommonFields(uploaded),
                      Global::instance().user->token.value())
                .body["code"],
            0);
  SyncConfigPage* page = openSync();
  press(child<QPushButton>(page, "downloadTile"));
  // Pressed without waiting for the download, so the page is closed while its request may still be
  // running.
  press(child<QPushButton>(page, "backButton"));
  EXPECT_TRUE(PopRoute::routes(window.get()).isEmpty());
  waitForExchanges();
  // With the page gone there is no dialog to wait for, so the record's arrival in the store serves
  // as the sign that the download is finished.
  waitFor([this] { return storedJson("KConfig").has_value(); });
  EXPECT_EQ(Global::instance().config.expertModeDifference, 11);
  EXPECT_EQ((*storedJson("KConfig"))["expertModeDifference"], 11);
  EXPECT_TRUE(notices().empty());
}

}  // namespace
}  // namespace polarune::app
