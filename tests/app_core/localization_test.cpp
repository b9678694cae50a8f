/*
 * Checks the translation tables and scans the app's sources for texts that miss them. Tables are
 * filled either directly with setTable or by init from assets/lang/zh.json and en.json, and tr
 * picks one by the langCode in the global settings. A key is itself the Chinese text, so a failed
 * lookup still shows something readable. The scans at the end read every .cpp and .h file under
 * APP_SOURCE_DIR as plain text and match patterns, so they see how a call is spelled and not what
 * it resolves to.
 */
#include "common/my_localizations.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <set>

#include "common/global.h"
#include "common/log_util.h"
#include "common/my_local.h"

namespace polarune::app {
namespace {

// The tables and the chosen language both sit in process-wide objects, so both are cleared before
// and after each test.
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::instance().reset();
    MyLocalizations::instance().clear();
  }
  void TearDown() override {
    MyLocalizations::instance().clear();
    Global::instance().reset();
  }
  // ASSERT needs a function returning void, and on failure it leaves only this helper, not the
  // calling test. The folder must already exist. The file is closed when `f` goes out of scope, so
  // the bytes are on disk before init reads them.
  static void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

TEST_F(LocalizationTest, LookupByLanguageCode) {
  auto& local = MyLocalizations::instance();
  local.setTable("zh", {{"连接", "连接"}});
  // The second key is stored without its trailing blank, so the lookup with the blank must miss
  // it; a lookup that trimmed keys would show "no trailing blank".
  local.setTable("en", {{"连接", "Connect"}, {"用户名 手机号 邮箱", "no trailing blank"}});
  struct Case {
    const char* lang;
    const char* key;
    const char* shown;
  };
  const Case cases[] = {
      {"en", "连接", "Connect"},
      {"", "连接", "连接"},    // empty code selects zh
      {"fr", "连接", "连接"},  // no table: the key itself
      {"en", "断开", "断开"},  // missing English key: the Chinese text
      {"en", "用户名 手机号 邮箱 ",
       "用户名 手机号 邮箱 "},  // the trailing blank is part of the key
  };
  for (const auto& c : cases) {
    // tr reads the language at each call, so changing the setting is enough and no table is
    // reloaded.
    Global::instance().config.langCode = c.lang;
    EXPECT_EQ(tr(c.key).toStdString(), c.shown) << c.lang << " " << c.key;
  }
}

TEST_F(LocalizationTest, MissingKeyIsLoggedOnlyWhenVerbose) {
  // An empty table still counts as a table. That makes "断开" a missing key for "en", while "fr" has
  // no table at all.
  MyLocalizations::instance().setTable("en", {});
  Global::instance().config.langCode = "en";
  // The switch is global, so it is turned off again below to keep later tests quiet.
  LogUtil::debuggable = true;
  testing::internal::CaptureStdout();
  tr("断开");
  Global::instance().config.langCode = "fr";
  tr("断开");
  const std::string out = testing::internal::GetCapturedStdout();
  LogUtil::debuggable = false;
  // Two lookups failed but only one line appears: the miss in "en" is logged, and a language
  // without a table is not.
  EXPECT_EQ(out, "log   v  not find 断开\n");
}

TEST_F(LocalizationTest, ShippedFilesLoadAndEnglishCoversEveryKey) {
  bool ok = false;
  // `ok` is checked right after the call, so init has to run its callback before it returns.
  MyLocalizations::instance().init(APP_SOURCE_DIR, [&](bool clean) { ok = clean; });
  EXPECT_TRUE(ok);
  Global::instance().config.langCode = "en";
  // Written out by hand because some of these keys reach tr through variables, where the source
  // scan below cannot see them. The empty text is a key as well and needs its own entry.
  const char* const keys[] = {"左冷凌板",
                              "右冷凌板",
                              "环境温度",
                              "水温",
                              "风扇功率",
                              "水泵功率",
                              "CPU温度",
                              "连接",
                              "断开",
                              "设备未连接",
                              "未连接状态",
                              "文档模式",
                              "娱乐模式",
                              "专家模式",
                              "自动模式",
                              "自荐",
                              "debug",
                              "冷却",
                              "待机",
                              "夜间",
                              "蓝牙连接",
                              "手动控制",
                              "联机控制",
                              "高级设置",
                              "登录",
                              "欢迎您，",
                              "退出",
                              "提示",
                              "确定",
                              "取消",
                              "冷凌板",
                              "温度",
                              "电脑温度",
                              "设定温度",
                              "冷凌板当前温度",
                              "当前环境温度",
                              "制冷功率",
                              "功率",
                              "文档模式:",
                              "娱乐模式:",
                              "专家模式:",
                              "温差",
                              "根据CPU温度自动切换模式",
                              "安全方案",
                              "暴力方案",
                              "自定义",
                              "水泵风扇功率详细设置>>",
                              "温差控制",
                              "温度控制",
                              "功率控制",
                              "切换至精简版",
                              "切换至高级版",
                              "应用",
                              "制冷值",
                              "读取",
                              "切换",
                              "水泵",
                              "风扇",
                              "参数",
                              "线性控制",
                              "拟和制冷",
                              "拟和温差",
                              "请连接设备后点击高级版！",
                              "请先登录！",
                              "当前设备不支持！",
                              "当前用户没有高级权限，请联系卖家！",
                              "蓝牙自动连接",
                              "多语言",
                              "字体",
                              "默认",
                              "重启软件生效",
                              "软件版本",
                              "硬件版本",
                              "当前固件版本",
                              "上传成功",
                              "同步成功",
                              "Velmora1代",
                              "Velmora2代",
                              "Quenhal",
                              "Drisket",
                              "",
                              "用户名 手机号 邮箱 ",
                              "密码",
                              "忘记密码？",
                              "没有账号？",
                              "点击注册",
                              "请输入用户名、手机号或邮箱",
                              "请输入密码",
                              "注册",
                              "用户名",
                              "邮箱",
                              "手机号",
                              "确认密码",
                              "2次输入的密码不一致",
                              "已注册？",
                              "点击登录"};
  for (const char* key : keys) {
    const std::string* en = MyLocalizations::instance().find(key);
    // Stops the test before the null pointer would be dereferenced below.
    ASSERT_NE(en, nullptr) << "en.json lacks " << key;
    // English for every Chinese text (names of models may stay as they are).
    EXPECT_FALSE(QString::fromStdString(*en).contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")))
        << key;
  }
  EXPECT_EQ(MyLocalizations::instance().get("连接"), "Connect");
}

TEST_F(LocalizationTest, BrokenOrMissingFilesLeaveTheirLanguageUntranslated) {
  struct Case {
    const char* name;
    QByteArray zh;  // empty: file missing
    QByteArray en;
    // Whether each language should have a table after init.
    bool zhTable, enTable;
  };
  // A file that is missing, malformed, not an object or not UTF-8 gives no table for its language
  // and leaves the other one alone. A single value of the wrong type costs only that entry: with
  // "断开":7 the table stays and "连接" still reads "Connect".
  const Case cases[] = {
      {"both missing", {}, {}, false, false},
      {"zh not JSON", "{oops", R"({"连接":"Connect"})", false, true},
      {"en not an object", R"({"连接":"连接"})", "[1,2]", true, false},
      {"en not UTF-8", R"({})", "{\"\xff\":\"x\"}", true, false},
      {"one value not a text", R"({})", R"({"连接":"Connect","断开":7})", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a table from the row before could satisfy hasTable.
    MyLocalizations::instance().clear();
    // A new folder for each row, removed at the end of the pass, so no file carries over.
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/assets/lang");
    if (!c.zh.isEmpty()) write(dir.path() + "/assets/lang/zh.json", c.zh);
    if (!c.en.isEmpty()) write(dir.path() + "/assets/lang/en.json", c.en);
    // Left empty until the callback runs, which tells "never called" apart from "called with
    // false".
    std::optional<bool> clean;
    MyLocalizations::instance().init(dir.path().toStdString(), [&](bool ok) { clean = ok; });
    ASSERT_TRUE(clean.has_value());  // init always completes
    // False in every row, even where both tables were loaded, because one dropped value is enough.
    EXPECT_FALSE(*clean);
    EXPECT_EQ(MyLocalizations::instance().hasTable("zh"), c.zhTable);
    EXPECT_EQ(MyLocalizations::instance().hasTable("en"), c.enTable);
    Global::instance().config.langCode = "en";
    EXPECT_EQ(tr("连接").toStdString(), c.enTable ? "Connect" : "连接");
    // No row has a usable English text for this key, so the key itself comes back each time.
    EXPECT_EQ(tr("断开").toStdString(), "断开");
  }
}

TEST_F(LocalizationTest, QtLookupsReachTheSameTables) {
  MyLocalizations::instance().setTable("en", {{"取消", "Cancel"}});
  Global::instance().config.langCode = "en";
  MyLocalizationsDelegate delegate;
  // The arguments follow Qt's translator interface: context, source text, disambiguation and
  // plural number. An unknown text gives an empty result here, unlike tr, which returns the key.
  EXPECT_EQ(delegate.translate("QObject", "取消", nullptr, -1), "Cancel");
  EXPECT_TRUE(delegate.translate("QObject", "确定", nullptr, -1).isEmpty());  // Qt falls back
  EXPECT_TRUE(MyLocalizationsDelegate::isSupported("en"));
  EXPECT_FALSE(MyLocalizationsDelegate::isSupported("fr"));
}

// Every text the module looks up by a literal key must have English in the shipped en.json,
// or an English user sees Chinese. Keys are taken from the sources, so a new screen cannot
// forget its entries. Keys reached through tables (mode names, chart words) are listed above.
TEST(TrLintTest, EveryLiteralKeyHasAnEnglishEntry) {
  QFile enFile(QStringLiteral(APP_SOURCE_DIR) + "/assets/lang/en.json");
  ASSERT_TRUE(enFile.open(QIODevice::ReadOnly));
  const QByteArray enBytes = enFile.readAll();
  // The final false turns exceptions off: malformed JSON gives a discarded value, which the
  // is_object check below catches.
  const auto en = nlohmann::json::parse(enBytes.begin(), enBytes.end(), nullptr, false);
  ASSERT_TRUE(en.is_object());

  const QRegularExpression lineComment(R"((^|\s)//[^\n]*)");
  // Captures the first string literal of a tr or trStd call, with or without the namespace:
  // app::tr("确定") gives 确定. The look-behind skips names that merely end in tr, such as ptr(, and
  // member calls after . or ->. A call that passes a variable does not match.
  const QRegularExpression call(
      R"re((?<![\w.>])(?:(?:polarune::)?app::)?tr(?:Std)?\s*\(\s*"((?:[^"\\]|\\.)*)")re");
  // This range holds the common Chinese characters but not Chinese punctuation, so a full-width
  // mark alone does not count as untranslated.
  const QRegularExpression han("[\\x{4e00}-\\x{9fff}]");
  QDirIterator it(APP_SOURCE_DIR, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  // Collects every key found, including translated ones, for the check after the loop that the
  // scan found anything.
  std::set<std::string> keys;
  std::vector<std::string> missing;
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(lineComment, "\\1");
    for (auto m = call.globalMatch(text); m.hasNext();) {
      const std::string key = m.next().captured(1).toStdString();
      keys.insert(key);
      const auto entry = en.find(key);
      // An entry fails if it is absent, is not a text, or still contains Chinese characters.
      if (entry == en.end() || !entry->is_string() ||
          QString::fromStdString(entry->get<std::string>()).contains(han)) {
        missing.push_back(QFileInfo(path).fileName().toStdString() + ": " + key);
      }
    }
  }
  // The scan must see the module's calls at all, or it would pass on nothing.
  EXPECT_TRUE(keys.count("确定") && keys.count("返回")) << ::testing::PrintToString(keys);
  // Misses are collected and reported together, so one run names every file and key to fix.
  EXPECT_TRUE(missing.empty()) << "no English for " << ::testing::PrintToString(missing);
}

// A Chinese text put straight into a string or a widget reaches an English user as it is:
// every shown text goes through the tables. Keys handed to tr later and log lines are not
// written this way.
TEST(TrLintTest, NoChineseTextBypassesTheTables) {
  const QRegularExpression lineComment(R"((^|\s)//[^\n]*)");
  // Matches only when the literal follows the opening bracket directly and has a Chinese character
  // before its closing quote: setText("确定") is found, setText(app::tr("确定")) is not. The two raw
  // strings join into one pattern, so the list of names runs on across the line break.
  const QRegularExpression direct(
      R"re((?:QStringLiteral|QString|fromUtf8|QLatin1String|setText|setToolTip|setWindowTitle|)re"
      R"re(setAccessibleName|setPlaceholderText)\s*\(\s*"[^"\n]*[\x{4e00}-\x{9fff}])re");
  QDirIterator it(APP_SOURCE_DIR, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  std::vector<std::string> found;
  // Counted because a wrong source folder would yield no files, and the empty result would look
  // like a pass.
  int files = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(lineComment, "\\1");
    ++files;
    for (auto m = direct.globalMatch(text); m.hasNext();) {
      found.push_back(QFileInfo(path).fileName().toStdString() + ": " +
                      m.next().captured(0).toStdString());
    }
  }
  // A lower bound only, so adding files never breaks it; shrinking the module to 50 files or fewer
  // would.
  EXPECT_GT(files, 50);
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// Inside QObject subclasses a bare tr(...) is QObject::tr, which never reads our tables.
// Every lookup in the module must be qualified (app::tr / polarune::app::tr).
TEST(TrLintTest, NoUnqualifiedTrCallsInTheAppModule) {
  // The look-behind also excludes a colon, unlike the key scan above, so app::tr( passes and a
  // bare tr( is caught.
  const QRegularExpression call(R"((?<![\w:.>])tr\s*\()");
  // Exempts lines that declare or define the function itself, where the name follows its return
  // type and has to stand bare.
  const QRegularExpression declaration(R"(\b(QString|std::string)\s+tr\s*\()");
  QDirIterator it(APP_SOURCE_DIR, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  std::vector<std::string> offenders;
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    int lineNo = 0;
    // Goes line by line, unlike the scans above, so that an offender can be reported with its line
    // number.
    while (!f.atEnd()) {
      // Raised before the line is read, so the first line is 1.
      ++lineNo;
      QString line = QString::fromUtf8(f.readLine());
      // Drops everything from the first // on, so a tr( mentioned in a comment is not reported.
      const int comment = line.indexOf("//");
      if (comment >= 0) line.truncate(comment);
      if (call.match(line).hasMatch() && !declaration.match(line).hasMatch()) {
        offenders.push_back(path.toStdString() + ":" + std::to_string(lineNo));
      }
    }
  }
  EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

}  // namespace
}  // namespace polarune::app
