#pragma once
// How polarune-ctl prints the cooler's state: human text, one JSON object, one watch line.
#include <QString>
#include <QVariantMap>

namespace polarune::ctl {

// Several lines "Label: value"; absent readings read "-".
QString statusText(const QVariantMap& properties);
// One JSON object keyed by the interface's property names; NaN becomes null.
QString statusJson(const QVariantMap& properties);
// "2026-12-15T10:42:58Z Mode=expert WaterTemperature=27" (names sorted).
QString changeLine(const QString& isoTime, const QVariantMap& changed);
// One line per rule: "* 2 Night  on  time 22:00-07:00 mon  document  in force" ("*" marks
// the rule in force); "No rules." when there are none.
QString rulesText(const QList<QVariantMap>& rules);
// A value as text: numbers without trailing zeros, lists comma-separated, NaN as "-".
QString valueText(const QVariant& value);

}  // namespace polarune::ctl
