#pragma once
// The program's own translations. Texts are written in Chinese in the program; each one is
// looked up by its Chinese text in the table of Config.langCode ("" means "zh") when it is
// drawn. Tables come from assets/lang/zh.json and en.json.
//
// Inside QObject subclasses an unqualified tr(...) finds QObject::tr, not this one: write
// app::tr(...) (or polarune::app::tr). A test scans app/ for unqualified calls.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <QString>

namespace polarune::app {

class MyLocalizations {
 public:
  static MyLocalizations& instance();

  // Loads "<assetsDir>/assets/lang/zh.json" then "en.json" and prints "local init". A file
  // that is missing, not UTF-8 or not a JSON object leaves its language without a table
  // (texts show their keys); entries whose value is not a text are skipped. done(ok) with
  // ok = both files loaded cleanly.
  void init(const std::string& assetsDir, std::function<void(bool ok)> done = {});

  // Replaces one language's table (tests, tools).
  void setTable(const std::string& code, std::map<std::string, std::string> table);
  void clear();
  bool hasTable(const std::string& code) const;

  std::string get(std::string_view key) const;
  // Translation for `key` in the current language, or nullopt when the table lacks it.
  const std::string* find(std::string_view key) const;

 private:
  MyLocalizations() = default;
  std::map<std::string, std::map<std::string, std::string, std::less<>>> tables_;
};

// The one text lookup.
QString tr(std::string_view key);
std::string trStd(std::string_view key);

}  // namespace polarune::app
