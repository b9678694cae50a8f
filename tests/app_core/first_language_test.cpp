// The first language: a stored choice wins; without one the system's locale decides.
#include "common/first_language.h"

#include <gtest/gtest.h>

namespace polarune::app {
namespace {

using nlohmann::ordered_json;

TEST(FirstLanguageTest, StoredChoiceWinsElseTheLocaleDecides) {
  struct Case {
    const char* record;  // nullptr: no settings record at all (a first start)
    const char* locale;
    const char* expected;
  };
  const Case cases[] = {
      // First start: the system's language.
      {nullptr, "zh_CN.UTF-8", "zh"},
      {nullptr, "zh-Hans-CN", "zh"},
      {nullptr, "zh_TW", "zh"},
      {nullptr, "ZH", "zh"},
      {nullptr, "zh", "zh"},
      {nullptr, "en_US.UTF-8", "en"},
      {nullptr, "en-GB", "en"},
      {nullptr, "de_DE", "en"},
      {nullptr, "ja-JP", "en"},
      {nullptr, "C", "en"},
      {nullptr, "POSIX", "en"},
      {nullptr, "", "en"},
      {nullptr, "zu_ZA", "en"},  // Zulu is not Chinese
      {nullptr, "zha", "en"},    // nor is Zhuang's three-letter code
      // A record without a choice (older or hand-written): the system's language too.
      {R"({"blueAutoConnect":true})", "zh_CN", "zh"},
      {R"({"blueAutoConnect":true})", "en_US", "en"},
      {R"({"langCode":null})", "en_US", "en"},
      {R"({"langCode":5})", "en_US", "en"},
      // A stored choice always wins.
      {R"({"langCode":"zh"})", "en_US", "zh"},
      {R"({"langCode":"en"})", "zh_CN", "en"},
      {R"({"langCode":""})", "en_US", ""},  // "" is the old spelling of Chinese
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record ? c.record : "(none)") + " " + c.locale);
    ordered_json record;
    if (c.record) record = ordered_json::parse(c.record);
    EXPECT_EQ(startLanguage(c.record ? &record : nullptr, c.locale), c.expected);
  }
}

}  // namespace
}  // namespace polarune::app
