/*
 * Formats property maps, as they come from D-Bus, into the text polarune-ctl prints. valueText is
 * the shared step: the status listing and the watch lines both send each value through it, so an
 * absent reading looks the same in both. The JSON form converts values itself, because it has to
 * keep their types. The functions only build strings and leave the printing to the caller.
 */
#include "ctl_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace polarune::ctl {

namespace {

struct Line {
  const char* label;
  const char* property;
  const char* unit;
};
// The rows fix the order of the status output. A property without a row shows up only in the JSON
// and watch output.
const Line kLines[] = {{"Connected", "Connected", ""},
                       {"Cooler", "CoolerName", ""},
                       {"Mode", "Mode", ""},
                       {"CPU", "CpuTemperature", " °C"},
                       {"Water", "WaterTemperature", " °C"},
                       {"Ambient", "AmbientTemperature", " °C"},
                       {"Left plate", "LeftPlateTemperature", " °C"},
                       {"Right plate", "RightPlateTemperature", " °C"},
                       {"Pump", "PumpPower", " %"},
                       {"Fan", "FanPower", " %"},
                       {"Applied", "AppliedState", ""},
                       {"Alerts", "Alerts", ""},
                       {"Sleep", "SleepState", ""},
                       {"Rule", "ActiveRule", ""},
                       {"Decision", "Decision", ""}};

// NaN marks a missing double and a negative number a missing int; 0 is a real reading.
bool absent(const QVariant& v) {
  if (v.typeId() == QMetaType::Double) return std::isnan(v.toDouble());
  if (v.typeId() == QMetaType::Int) return v.toInt() < 0;
  return false;
}

}  // namespace

QString valueText(const QVariant& value) {
  if (absent(value)) return "-";
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? "yes" : "no";
    case QMetaType::Double:
      // Ten significant digits without padding: 27.0 prints as "27", 27.5 as "27.5".
      return QString::number(value.toDouble(), 'g', 10);
    case QMetaType::QStringList: {
      const QStringList list = value.toStringList();
      return list.isEmpty() ? "none" : list.join(',');
    }
    default: {
      const QString s = value.toString();
      return s.isEmpty() ? "-" : s;
    }
  }
}

QString statusText(const QVariantMap& properties) {
  QString out;
  for (const Line& l : kLines) {
    // A property the map lacks gives an invalid QVariant, whose empty text valueText turns into
    // "-".
    const QVariant v = properties.value(l.property);
    const QString text = valueText(v);
    // The unit goes only with a real value: "Water: 27 °C", but "Water: -". The three-string arg()
    // replaces all places at once, so a "%1" inside a cooler's name is left alone.
    out += QString("%1: %2%3\n")
               .arg(QString::fromUtf8(l.label), text, text == "-" ? "" : QString::fromUtf8(l.unit));
  }
  return out;
}

QString statusJson(const QVariantMap& properties) {
  QJsonObject o;
  for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
    const QVariant& v = it.value();
    // JSON has no NaN.
    if (v.typeId() == QMetaType::Double && std::isnan(v.toDouble())) {
      o.insert(it.key(), QJsonValue::Null);
    } else if (v.typeId() == QMetaType::QStringList) {
      o.insert(it.key(), QJsonArray::fromStringList(v.toStringList()));
    } else {
      o.insert(it.key(), QJsonValue::fromVariant(v));
    }
  }
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + "\n";
}

QString changeLine(const QString& isoTime, const QVariantMap& changed) {
  QString line = isoTime;
  // QVariantMap iterates in key order, which keeps the names sorted.
  for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
    line += " " + it.key() + "=" + valueText(it.value());
  }
  return line + "\n";
}

QString rulesText(const QList<QVariantMap>& rules) {
  if (rules.isEmpty()) return "No rules.\n";
  QString out;
  for (qsizetype i = 0; i < rules.size(); ++i) {
    const QVariantMap& r = rules[i];
    const bool broken = r.value("state").toString() == "broken";
    QStringList fields;
    // The space in place of "*" keeps the numbers in line; they count from 1.
    fields << (r.value("inForce").toBool() ? "*" : " ") + QString::number(i + 1)
           << r.value("name").toString() << (r.value("enabled").toBool() ? "on" : "off")
           << r.value("condition").toString();
    // A broken rule has no mode column, so its line has five fields instead of six.
    if (!broken) fields << r.value("mode").toString();
    fields << r.value("state").toString();
    out += fields.join("\t") + "\n";
  }
  return out;
}

}  // namespace polarune::ctl
