/*
 * Holds the built-in curve numbers and, beside them, live tables of shared vectors that start as
 * copies. Lookups overlay the live row on the built-in one, so they give ten values even when a
 * settings list is short. The apply functions swap the custom row for the settings' own vector,
 * and the reset swaps in fresh copies. The live tables are static and shared by the whole process,
 * with no lock around them.
 */
#include "common/const.h"

namespace polarune::app {

namespace {

using Row = std::array<int, Const::kColumns>;
using Rows = std::array<Row, Const::kSchemes>;

const Rows& initialRows(CurveTable which) {
  static const Rows kTempDiff = {{{0, 0, 1, 3, 4, 5, 5, 5, 5, 5},
                                  {0, 0, 2, 5, 7, 8, 9, 10, 12, 12},
                                  {0, 0, 2, 5, 7, 8, 9, 9, 9, 9}}};
  static const Rows kTemp = {{{30, 30, 30, 28, 27, 25, 25, 25, 25, 25},
                              {30, 30, 27, 26, 25, 23, 20, 18, 15, 15},
                              {30, 30, 27, 26, 25, 24, 23, 22, 21, 20}}};
  static const Rows kPower = {{{0, 0, 15, 25, 35, 45, 50, 55, 60, 65},
                               {0, 0, 15, 25, 35, 50, 65, 75, 85, 90},
                               {0, 0, 15, 25, 35, 50, 55, 60, 65, 70}}};
  static const Rows kFan = {{{0, 35, 42, 42, 42, 42, 42, 42, 42, 42},
                             {0, 35, 41, 43, 45, 47, 49, 51, 53, 59},
                             {0, 35, 41, 42, 43, 44, 45, 46, 47, 48}}};
  static const Rows kWater = {{{0, 35, 42, 42, 42, 42, 42, 42, 42, 42},
                               {0, 35, 41, 43, 45, 47, 49, 51, 53, 55},
                               {0, 35, 41, 42, 43, 44, 45, 46, 47, 48}}};
  switch (which) {
    case CurveTable::tempDiffModeTempers:
      return kTempDiff;
    case CurveTable::tempModeTempers:
      return kTemp;
    case CurveTable::powerModeTempers:
      return kPower;
    case CurveTable::tempDiffModeFanPower:
      return kFan;
    case CurveTable::tempDiffModeWaterPower:
      // Leaves the switch for the return below it, so the function returns a table on every path.
      break;
  }
  return kWater;
}

CurveList makeRow(const Row& values) {
  return std::make_shared<std::vector<int>>(values.begin(), values.end());
}

Const::Table makeTable(CurveTable which) {
  const Rows& rows = initialRows(which);
  return {makeRow(rows[0]), makeRow(rows[1]), makeRow(rows[2])};
}

// Must stay in the enum's order: the live tables are built from this list by position but indexed
// by the enum's number.
constexpr CurveTable kAll[] = {CurveTable::tempDiffModeTempers, CurveTable::tempModeTempers,
                               CurveTable::powerModeTempers, CurveTable::tempDiffModeFanPower,
                               CurveTable::tempDiffModeWaterPower};

// Shares the pointer instead of copying, so later edits show on both sides. A null or empty list
// leaves the row as it is, including one put there earlier.
void applyRow(CurveTable which, const CurveList& list) {
  if (list && !list->empty()) Const::table(which)[Const::kCustomScheme] = list;
}

}  // namespace

Const::Table& Const::table(CurveTable which) {
  // Built on first use from the built-in rows; later calls return the same tables, with whatever
  // rows were put in since.
  static Table tables[] = {makeTable(kAll[0]), makeTable(kAll[1]), makeTable(kAll[2]),
                           makeTable(kAll[3]), makeTable(kAll[4])};
  return tables[static_cast<int>(which)];
}

CurveTable Const::targetTableOfKind(int kind) {
  switch (kind) {
    case 1:
      return CurveTable::tempModeTempers;
    case 2:
      return CurveTable::powerModeTempers;
    default:
      return CurveTable::tempDiffModeTempers;
  }
}

const std::array<int, Const::kColumns>& Const::initialRow(CurveTable which, int scheme) {
  // at() throws std::out_of_range for a bad scheme, a negative one too since it turns into a huge
  // index. Callers with unchecked numbers go through row() instead.
  return initialRows(which).at(static_cast<std::size_t>(scheme));
}

std::optional<std::array<int, Const::kColumns>> Const::row(CurveTable which, int scheme) {
  if (scheme < 0 || scheme >= kSchemes) return std::nullopt;
  // Starts from the built-in values and overwrites as many columns as the live list has. With a
  // custom fan list of 0, 30 the result is 0, 30, 41, 42 and so on up to 48.
  std::array<int, kColumns> values = initialRow(which, scheme);
  const CurveList& live = table(which)[static_cast<std::size_t>(scheme)];
  if (live) {
    for (std::size_t i = 0; i < values.size() && i < live->size(); ++i) values[i] = (*live)[i];
  }
  return values;
}

std::optional<int> Const::value(CurveTable which, int scheme, int column) {
  if (column < 0 || column >= kColumns) return std::nullopt;
  auto r = row(which, scheme);
  // The column was checked above, so an empty result here means the scheme was out of range.
  if (!r) return std::nullopt;
  return (*r)[static_cast<std::size_t>(column)];
}

void Const::applyCustomRows(Config& config) {
  applyTargetCustomRows(config);
  applyPowerCustomRows(config);
}

void Const::applyTargetCustomRows(Config& config) {
  applyRow(CurveTable::tempDiffModeTempers, config.diffCtl);
  applyRow(CurveTable::tempModeTempers, config.temperCtl);
  applyRow(CurveTable::powerModeTempers, config.powerCtl);
}

void Const::applyPowerCustomRows(Config& config) {
  applyRow(CurveTable::tempDiffModeWaterPower, config.waterPowerCtl);
  applyRow(CurveTable::tempDiffModeFanPower, config.fanPowerCtl);
}

void Const::resetCustomRows() {
  // Installs new vectors, so a settings list shared until now keeps its values but no longer
  // follows edits to the table.
  for (CurveTable which : kAll) table(which)[kCustomScheme] = makeRow(initialRows(which)[2]);
}

const std::map<int, std::string>& Const::KMoreControls() {
  static const std::map<int, std::string> kControls = {
      {1, "线性控制"}, {2, "功率控制"}, {3, "拟和制冷"}, {4, "拟和温差"}};
  return kControls;
}

}  // namespace polarune::app
