/*
 * Checks how the settings record is written as JSON and read back. Writing fixes the key order and
 * the values of a new record; reading takes each key on its own and falls back where a value is
 * missing or has the wrong type. The two sides differ on purpose in the tests: a new record writes
 * modeIndex 0, while an object without that key reads as -1. The last tests join both directions,
 * comparing records through their written text.
 */
#include "models/config.h"

#include <gtest/gtest.h>

namespace polarune::app {
namespace {

using json = nlohmann::ordered_json;

TEST(ConfigTest, WritesAll24KeysInOrderAsCompactJson) {
  const std::vector<std::string> expected = {"startTemperatureOfDocMode",
                                             "endTemperatureOfDocMode",
                                             "docModeDifference",
                                             "startTemperatureOfEntertainmentMode",
                                             "endTemperatureOfEntertainmentMode",
                                             "entertainmentModeDifference",
                                             "startTemperatureOfExpertMode",
                                             "expertModeDifference",
                                             "blueAutoConnect",
                                             "blueAutoConnectName",
                                             "fanMode",
                                             "modeIndex",
                                             "schemeIndex",
                                             "langCode",
                                             "fontCode",
                                             "diffCtl",
                                             "temperCtl",
                                             "powerCtl",
                                             "fanPowerCtl",
                                             "waterPowerCtl",
                                             "isAdvanced",
                                             "manualControlIsAdvanced",
                                             "waterScheme",
                                             "fanScheme"};
  std::vector<std::string> keys;
  // The JSON object is kept in a variable because items() only refers to it; a temporary used
  // directly in the loop header could be destroyed before the first pass.
  const auto written = Config().toJson();
  for (const auto& [k, v] : written.items()) keys.push_back(k);
  // Comparing whole vectors checks names, count and order together, so an added, dropped or moved
  // key fails here.
  EXPECT_EQ(keys, expected);

  // Lists that are not set are written as null and not left out, and no blanks stand between the
  // tokens.
  EXPECT_EQ(Config().toJsonText(),
            "{\"startTemperatureOfDocMode\":0,\"endTemperatureOfDocMode\":60,"
            "\"docModeDifference\":0,\"startTemperatureOfEntertainmentMode\":60,"
            "\"endTemperatureOfEntertainmentMode\":80,\"entertainmentModeDifference\":3,"
            "\"startTemperatureOfExpertMode\":80,\"expertModeDifference\":7,"
            "\"blueAutoConnect\":true,\"blueAutoConnectName\":\"\",\"fanMode\":0,\"modeIndex\":0,"
            "\"schemeIndex\":0,\"langCode\":\"zh\",\"fontCode\":\"\",\"diffCtl\":null,"
            "\"temperCtl\":null,\"powerCtl\":null,\"fanPowerCtl\":null,\"waterPowerCtl\":null,"
            "\"isAdvanced\":false,\"manualControlIsAdvanced\":false,\"waterScheme\":0,"
            "\"fanScheme\":0}");
}

// What a stored object reads as, key by key: missing, null and wrong-typed values all take
// the reading fallback (or leave the field unset), and the other keys still load.
TEST(ConfigTest, ReadingFallbacks) {
  struct Case {
    const char* stored;
    // Runs on the record read from `stored`; each row checks only the fields it is about.
    std::function<void(const Config&)> check;
  };
  const std::vector<Case> cases = {
      {"{}",
       [](const Config& c) {
         // Not the 0 of a new record: without the key the index reads as -1.
         EXPECT_EQ(c.modeIndex, -1);
         EXPECT_EQ(c.docModeDifference, 0);
         EXPECT_EQ(c.entertainmentModeDifference, 3);
         EXPECT_EQ(c.expertModeDifference, 7);
         EXPECT_EQ(c.schemeIndex, 0);
         EXPECT_EQ(c.waterScheme, 0);
         EXPECT_EQ(c.fanScheme, 0);
         EXPECT_EQ(c.langCode, "zh");
         EXPECT_EQ(c.fontCode, "");
         // Optional fields stay unset here instead of taking the new record's 0, 80 or true, so a
         // caller can tell "never stored" from a stored value.
         EXPECT_FALSE(c.startTemperatureOfDocMode.has_value());
         EXPECT_FALSE(c.startTemperatureOfExpertMode.has_value());
         EXPECT_FALSE(c.blueAutoConnect.has_value());
         EXPECT_FALSE(c.blueAutoConnectName.has_value());
         EXPECT_FALSE(c.fanMode.has_value());
         // A null pointer means no list was stored; the row with "diffCtl":[] shows that a stored
         // empty list is a different state.
         EXPECT_FALSE(c.diffCtl);
         EXPECT_FALSE(c.isAdvanced);
         // Unset values count as the new record's bounds and as auto-connect off.
         EXPECT_EQ(c.startExpert(), 80);
         EXPECT_FALSE(c.autoConnect());
       }},
      {R"({"modeIndex":null,"langCode":null,"fontCode":null,"diffCtl":null,"isAdvanced":null})",
       [](const Config& c) {
         EXPECT_EQ(c.modeIndex, -1);
         EXPECT_EQ(c.langCode, "zh");
         EXPECT_EQ(c.fontCode, "");
         EXPECT_FALSE(c.diffCtl);
         EXPECT_FALSE(c.isAdvanced);
       }},
      {R"({"diffCtl":[],"temperCtl":[4]})",
       [](const Config& c) {
         // ASSERT leaves this lambda at once, so the next line never dereferences a null list.
         ASSERT_TRUE(c.diffCtl);
         EXPECT_TRUE(c.diffCtl->empty());
         ASSERT_TRUE(c.temperCtl);
         // Reading does not ask for a full row: a list with one value is kept as it is.
         EXPECT_EQ(*c.temperCtl, std::vector<int>{4});
       }},
      {R"({"modeIndex":"2","expertModeDifference":7.5,"blueAutoConnect":1,"langCode":5,)"
       R"("diffCtl":[1,"2"],"powerCtl":{},"isAdvanced":"true","schemeIndex":1,"langCode2":0,)"
       R"("blueAutoConnectName":"Cooler-A","startTemperatureOfDocMode":9999999999})",
       [](const Config& c) {
         // The text "2" is not converted to a number, so the fallback -1 applies.
         EXPECT_EQ(c.modeIndex, -1);
         EXPECT_EQ(c.expertModeDifference, 7);
         // The number 1 does not count as true; only a JSON boolean sets the field.
         EXPECT_FALSE(c.blueAutoConnect.has_value());
         EXPECT_EQ(c.langCode, "zh");
         // One wrong element drops the whole list: [1,"2"] gives no list, not {1}.
         EXPECT_FALSE(c.diffCtl);
         EXPECT_FALSE(c.powerCtl);
         EXPECT_FALSE(c.isAdvanced);
         // 9999999999 is above the int limit of 2147483647, so it is treated like a wrong type and
         // is not wrapped into range.
         EXPECT_FALSE(c.startTemperatureOfDocMode.has_value());
         // Good values beside the bad ones still load, and the unknown key langCode2 does no harm.
         EXPECT_EQ(c.schemeIndex, 1);
         EXPECT_EQ(c.blueAutoConnectName, "Cooler-A");
       }},
      {R"({"isAdvanced":true,"manualControlIsAdvanced":true,"langCode":"","fontCode":"快乐字体"})",
       [](const Config& c) {
         EXPECT_TRUE(c.isAdvanced);
         EXPECT_TRUE(c.manualControlIsAdvanced);
         // An empty text is a valid stored value and is kept, whereas null or a number gives "zh".
         EXPECT_EQ(c.langCode, "");
         EXPECT_EQ(c.fontCode, "快乐字体");
       }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.stored);
    tc.check(Config::fromJson(json::parse(tc.stored)));
  }
}

TEST(ConfigTest, NonObjectReadsAsNewRecord) {
  for (const char* text : {"[]", "3", "\"x\"", "null"}) {
    SCOPED_TRACE(text);
    // The result equals a new record in full, modeIndex 0 included, unlike "{}", which reads as
    // -1.
    EXPECT_EQ(Config::fromJson(json::parse(text)).toJsonText(), Config().toJsonText());
  }
}

TEST(ConfigTest, RoundTripKeepsEveryField) {
  // Every plain value set below differs from both the new record's value and the reading fallback,
  // so a key lost on the way shows up in the comparison.
  Config c;
  c.startTemperatureOfDocMode = 5;
  c.endTemperatureOfDocMode = 55;
  c.docModeDifference = 1;
  c.startTemperatureOfEntertainmentMode = 56;
  c.endTemperatureOfEntertainmentMode = 77;
  c.entertainmentModeDifference = 4;
  c.startTemperatureOfExpertMode = 78;
  c.expertModeDifference = 9;
  c.fanMode = 2;
  c.blueAutoConnect = false;
  c.blueAutoConnectName = "Velmora";
  c.modeIndex = 2;
  c.schemeIndex = 2;
  c.waterScheme = 1;
  c.fanScheme = 2;
  c.langCode = "en";
  c.fontCode = "Noto Sans";
  c.diffCtl = std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3});
  // An empty list must come back as [] and not as null; powerCtl and waterPowerCtl stay unset, so
  // the test covers null, empty and filled lists.
  c.temperCtl = std::make_shared<std::vector<int>>();
  c.fanPowerCtl =
      std::make_shared<std::vector<int>>(std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
  c.isAdvanced = true;
  c.manualControlIsAdvanced = true;
  const Config back = Config::fromJson(json::parse(c.toJsonText()));
  EXPECT_EQ(back.toJsonText(), c.toJsonText());
  // Lists come back as new lists, not shared with the written record.
  EXPECT_NE(back.diffCtl, c.diffCtl);
}

TEST(ConfigTest, InvalidUtf8TextIsWrittenWithoutFailing) {
  Config c;
  // The byte 0xff never occurs in valid UTF-8. The blank after it also ends the hex escape, which
  // would otherwise take in any hex digits that follow.
  c.blueAutoConnectName = std::string("bad\xff name");
  const auto text = c.toJsonText();
  // The bad byte comes back as EF BF BD, the UTF-8 form of the replacement character U+FFFD, and
  // the text around it is unchanged.
  EXPECT_EQ(Config::fromJson(json::parse(text)).blueAutoConnectName, "bad\xEF\xBF\xBD name");
}

}  // namespace
}  // namespace polarune::app
