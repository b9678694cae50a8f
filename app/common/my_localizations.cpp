/*
 * Reads two JSON language files into tables in memory and answers text lookups from the one for
 * the configured language. The language is read from Global at each lookup, so a changed langCode
 * takes effect with the next text asked for, without loading again. While a language has no table,
 * get falls back to the key itself.
 */
#include "common/my_localizations.h"

#include <QFile>
#include <QStringDecoder>

#include <polarune/bounded_json.h>
#include <nlohmann/json.hpp>

#include "common/global.h"
#include "common/log_util.h"

namespace polarune::app {

namespace {

// Reads one language file; nullopt (logged) when it is missing, not UTF-8 or not an object.
std::optional<std::map<std::string, std::string>> readTable(const QString& path, bool& clean) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogUtil::info("local: cannot read " + path.toStdString());
    clean = false;
    return std::nullopt;
  }
  const QByteArray bytes = file.readAll();
  QStringDecoder decoder(QStringDecoder::Utf8);
  // Decoded just to test the encoding; the JSON parser below gets the raw bytes.
  const QString text = decoder.decode(bytes);
  (void)text;
  if (decoder.hasError()) {
    LogUtil::info("local: " + path.toStdString() + " is not UTF-8");
    clean = false;
    return std::nullopt;
  }
  auto parsed = polarune::json::parseBounded({bytes.constData(), std::size_t(bytes.size())});
  if (parsed.is_discarded() || !parsed.is_object()) {
    LogUtil::info("local: " + path.toStdString() + " is not a JSON object");
    clean = false;
    return std::nullopt;
  }
  std::map<std::string, std::string> table;
  int skipped = 0;
  for (const auto& [key, value] : parsed.items()) {
    if (value.is_string()) {
      table.emplace(key, value.get<std::string>());
    } else {
      ++skipped;
    }
  }
  // Bad entries do not cost the whole table: the rest is still used, but the load no longer counts
  // as clean.
  if (skipped > 0) {
    LogUtil::info("local: " + path.toStdString() + ": " + std::to_string(skipped) +
                  " entries are not texts; skipped");
    clean = false;
  }
  return table;
}

}  // namespace

MyLocalizations& MyLocalizations::instance() {
  static MyLocalizations* local = new MyLocalizations();  // lives until the process ends
  return *local;
}

void MyLocalizations::init(const std::string& assetsDir, std::function<void(bool)> done) {
  bool clean = true;
  const QString dir = QString::fromStdString(assetsDir) + "/assets/lang/";
  for (const char* code : {"zh", "en"}) {
    // One flag serves both files, so a failure in zh still shows after en loads well. A failed
    // file leaves a table set earlier in place.
    auto table = readTable(dir + code + ".json", clean);
    if (table) {
      setTable(code, std::move(*table));
    }
  }
  LogUtil::print("local init");
  // The loading is synchronous, so done runs before init returns.
  if (done) done(clean);
}

void MyLocalizations::setTable(const std::string& code, std::map<std::string, std::string> table) {
  // Copied into a map with std::less<>, which lets find take a string_view without building a
  // std::string.
  tables_[code] = std::map<std::string, std::string, std::less<>>(table.begin(), table.end());
}

void MyLocalizations::clear() { tables_.clear(); }

bool MyLocalizations::hasTable(const std::string& code) const { return tables_.count(code) > 0; }

// The pointer leads into tables_, so replacing or clearing that table makes it dangle; copy the
// text to keep it. A missing text is not logged here, unlike in get.
const std::string* MyLocalizations::find(std::string_view key) const {
  const std::string& lang = Global::instance().config.langCode;
  auto table = tables_.find(lang.empty() ? std::string("zh") : lang);
  if (table == tables_.end()) return nullptr;
  auto it = table->second.find(key);
  return it == table->second.end() ? nullptr : &it->second;
}

std::string MyLocalizations::get(std::string_view key) const {
  const std::string& lang = Global::instance().config.langCode;
  auto table = tables_.find(lang.empty() ? std::string("zh") : lang);
  if (table == tables_.end()) return std::string(key);
  auto it = table->second.find(key);
  if (it != table->second.end()) return it->second;
  LogUtil::v("not find " + std::string(key));
  return std::string(key);
}

QString tr(std::string_view key) {
  return QString::fromStdString(MyLocalizations::instance().get(key));
}

std::string trStd(std::string_view key) { return MyLocalizations::instance().get(key); }

}  // namespace polarune::app
