/*
 * Turns loaded range data into CSV text and saves it. csvText builds the header and the rows with
 * the same loop over metrics and the same aggregated test, which keeps cells under their headings;
 * writeCsv builds the whole text in memory before the file is opened.
 */
#include "history/history_csv.h"

#include <QDateTime>
#include <QSaveFile>
#include <QString>

namespace polarune::app::history {

namespace {

// QString::number ignores the locale, so the decimal sign is a point and cannot clash with the
// comma between cells: 45.5 gives 45.50.
std::string number(double v) { return QString::number(v, 'f', 2).toStdString(); }

}  // namespace

std::string isoUtc(std::int64_t utcMs) {
  return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC)
      .toString("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")
      .toStdString();
}

std::string csvText(const RangeData& data, const std::vector<Metric>& metrics) {
  std::string out = "time (UTC)";
  for (Metric m : metrics) {
    const std::string name(metricName(m));
    const std::string unit = " (" + std::string(metricUnit(m)) + ")";
    out += "," + name + unit;
    if (data.aggregated) out += "," + name + " min" + unit + "," + name + " max" + unit;
  }
  out += "\n";
  for (const Row& r : data.rows) {
    out += isoUtc(r.timeMs);
    for (Metric m : metrics) {
      const auto& s = r[m];
      out += "," + (s ? number(s->avg) : std::string());
      if (data.aggregated) {
        out += "," + (s ? number(s->min) : std::string());
        out += "," + (s ? number(s->max) : std::string());
      }
    }
    out += "\n";
  }
  return out;
}

bool writeCsv(const RangeData& data, const std::vector<Metric>& metrics, const std::string& path,
              std::string* error) {
  QSaveFile file(QString::fromStdString(path));
  const std::string text = csvText(data, metrics);
  // commit is reached only after a full write; otherwise the temporary file is discarded and an
  // existing target stays unchanged.
  const bool ok = file.open(QIODevice::WriteOnly) &&
                  file.write(text.data(), static_cast<qint64>(text.size())) ==
                      static_cast<qint64>(text.size()) &&
                  file.commit();
  if (!ok && error) *error = file.errorString().toStdString();
  return ok;
}

}  // namespace polarune::app::history
