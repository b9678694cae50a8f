#pragma once
// The built-in tables of the automatic cooling control: the curve tables (three scheme rows
// of ten CPU-temperature bands each) and the names of the cooler's pump/fan algorithms.
//
// Rows 0 and 1 never change. Row 2 (custom) starts with built-in values and may be replaced
// by a settings list; the row then IS that list (same shared vector), so editing the row
// edits Config's list and the other way round.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/config.h"

namespace polarune::app {

enum class CurveTable {
  tempDiffModeTempers,     // target temperature difference (modeIndex 0), row by schemeIndex
  tempModeTempers,         // target temperature (modeIndex 1), row by schemeIndex
  powerModeTempers,        // target power (modeIndex 2), row by schemeIndex
  tempDiffModeFanPower,    // fan power, row by fanScheme
  tempDiffModeWaterPower,  // pump power, row by waterScheme
};

class Const {
 public:
  static constexpr int kSchemes = 3;
  static constexpr int kColumns = 10;
  static constexpr int kCustomScheme = 2;
  using Table = std::array<CurveList, kSchemes>;

  // The live table (rows are shared vectors). Screens edit row 2 through this.
  static Table& table(CurveTable which);
  static Table& tempDiffModeTempers() { return table(CurveTable::tempDiffModeTempers); }
  static Table& tempModeTempers() { return table(CurveTable::tempModeTempers); }
  static Table& powerModeTempers() { return table(CurveTable::powerModeTempers); }
  static Table& tempDiffModeFanPower() { return table(CurveTable::tempDiffModeFanPower); }
  static Table& tempDiffModeWaterPower() { return table(CurveTable::tempDiffModeWaterPower); }

  // The target table of a control kind (Config.modeIndex): 1 temperature, 2 power, any
  // other the temperature difference.
  static CurveTable targetTableOfKind(int kind);

  // The built-in values of a row (row 2: its initial values).
  static const std::array<int, kColumns>& initialRow(CurveTable which, int scheme);

  // The ten values the lookup uses for a row: a row shorter than ten keeps the initial
  // values for its missing columns; extra values are ignored. nullopt for a scheme outside
  // 0..2 (a hand-edited settings file), so no command is built from it.
  static std::optional<std::array<int, kColumns>> row(CurveTable which, int scheme);
  // One cell of row(); nullopt for a scheme or column out of range.
  static std::optional<int> value(CurveTable which, int scheme, int column);

  // Puts each non-empty custom list of `config` (diffCtl, temperCtl, powerCtl,
  // waterPowerCtl, fanPowerCtl) into row 2 of its table, shared. Run after the settings are
  // loaded at start-up, after a download replaced them, and when the curve screens open.
  static void applyCustomRows(Config& config);
  // Only the three target tables (temperature-setting screen) or only the two power tables
  // (pump and fan power screen).
  static void applyTargetCustomRows(Config& config);
  static void applyPowerCustomRows(Config& config);

  // Puts the built-in row 2 back into every table (a fresh process's state).
  static void resetCustomRows();

  // Pump/fan algorithm number -> translation key, in number order.
  static const std::map<int, std::string>& KMoreControls();
};

}  // namespace polarune::app
