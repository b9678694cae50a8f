/*
 * Lets the user choose between the desktop's colours, light and dark in a combo box. The position
 * in the box is the index into both kChoices and kChoiceTexts, which links what is shown to what
 * is stored. choose() stores a selection and has SchemeFollower apply it, while refresh() goes the
 * other way and also runs after a language change or a settings import.
 */
#include "screens/appearance_row.h"

#include "appearance/appearance_setting.h"
#include "common/events.h"
#include "common/my_localizations.h"
#include "components/scheme_follower.h"
#include "transfer/settings_import.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace polarune::app {

namespace {

// In the order of the choice's items.
constexpr Appearance kChoices[3] = {Appearance::System, Appearance::Light, Appearance::Dark};
// Must keep the order of kChoices. The texts are translation keys, looked up again at each
// refresh().
const char* const kChoiceTexts[3] = {"跟随系统", "浅色", "深色"};

}  // namespace

AppearanceRow::AppearanceRow(QWidget* parent)
    : QWidget(parent), choice_(new QComboBox(this)), title_(new QLabel(this)) {
  setObjectName("appearanceTile");
  choice_->setObjectName("appearanceCombo");
  // Its texts change with the language: the box follows their width.
  choice_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setMinimumHeight(56);
  auto* h = new QHBoxLayout(this);
  // The margin of the icon column the other entries have.
  h->setContentsMargins(50, 6, 16, 6);
  QFont f = title_->font();
  f.setPointSizeF(f.pointSizeF() * 1.15);
  title_->setFont(f);
  title_->setWordWrap(true);
  title_->setBuddy(choice_);
  h->addWidget(title_, 1);
  h->addWidget(choice_);
  // The items are created once, without text; refresh() only renames them, so a language change
  // keeps the selection.
  for (int i = 0; i < 3; ++i) choice_->addItem(QString());
  // activated reports only the user's choices, so setCurrentIndex() in refresh() does not store
  // the setting again.
  connect(choice_, &QComboBox::activated, this, &AppearanceRow::choose);
  events_ = eventBus.on([this](const Event& e) {
    if (dynamic_cast<const LangChangeEvent*>(&e) ||
        dynamic_cast<const SettingsImportedEvent*>(&e)) {
      refresh();
    }
  });
  refresh();
}

void AppearanceRow::refresh() {
  title_->setText(app::tr("外观"));
  choice_->setAccessibleName(title_->text());
  for (int i = 0; i < 3; ++i) choice_->setItemText(i, app::tr(kChoiceTexts[i]));
  const Appearance now = appearanceSetting();
  for (int i = 0; i < 3; ++i) {
    if (kChoices[i] == now) choice_->setCurrentIndex(i);
  }
}

void AppearanceRow::choose(int index) {
  // The index goes straight into a three-element array, and a combo box can use -1 for no item.
  if (index < 0 || index > 2) return;
  setAppearanceSetting(kChoices[index]);
  SchemeFollower::instance().update();
}

}  // namespace polarune::app
