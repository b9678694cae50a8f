#pragma once

// The fourth tab of the home page: Bluetooth auto-connect, language, font, settings sync,
// factory reset, system information, the alerts and the software version. Every change is stored at
// once.

#include "common/subscription.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVector>
#include <QWidget>

#include <string>

class QRadioButton;

namespace polarune::app {

// Registers the fonts shipped in <assetsDir>/assets/fonts/ and maps the settings' font key
// "kuaile" to the family they provide. Without the files "kuaile" falls back to the default
// font.
void registerAppFonts(const std::string& assetsDir);

// An on/off switch drawn as a rounded track with a knob.
class ToggleSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {46, 26}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class AdvancedSetting : public QWidget {
  Q_OBJECT

 public:
  explicit AdvancedSetting(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Sets every text and state from Global again (language, choices, device generation).
  void refresh();
  QWidget* _buildLang(QWidget* parent);
  QWidget* _buildFont(QWidget* parent);
  void chooseLang(int index);
  void chooseFont(int index);

  struct Tile {
    QWidget* row = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QLabel* trailing = nullptr;
  };

  ToggleSwitch* autoConnect_ = nullptr;
  Tile autoConnectTile_;
  Tile langTile_;
  Tile fontTile_;
  Tile syncTile_;
  Tile resetTile_;
  Tile infoTile_;
  Tile alertsTile_;
  Tile rulesTile_;
  ToggleSwitch* scripting_ = nullptr;
  Tile scriptingTile_;
  Tile versionTile_;
  QWidget* langItems_ = nullptr;
  QWidget* fontItems_ = nullptr;
  QVector<QRadioButton*> langButtons_;
  QVector<QRadioButton*> fontButtons_;
  Subscription events_;
};

}  // namespace polarune::app
