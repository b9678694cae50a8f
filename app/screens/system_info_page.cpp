/*
 * Lays out two title and value rows, for the hardware model and the firmware version. The values
 * are read once, in the constructor, and nothing subscribes to changes, so a new reading needs a
 * new page.
 */
#include "screens/system_info_page.h"

#include "common/global.h"
#include "common/my_localizations.h"
#include "common/util.h"
#include "screens/sync_config_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace polarune::app {

// Several numbers share one name: 3, 4 and 5 all give "Quenhal". Numbers outside 1 to 7, such as 0
// or 8, give the empty string.
std::string hardwareModelName(int version) {
  switch (version) {
    case 1:
      return "Velmora1代";
    case 2:
      return "Velmora2代";
    case 3:
    case 4:
    case 5:
      return "Quenhal";
    case 6:
    case 7:
      return "Drisket";
    default:
      return "";
  }
}

namespace {

QWidget* infoRow(QWidget* parent, const QString& title, const QString& value,
                 const char* valueName) {
  auto* row = new QWidget(parent);
  row->setMinimumHeight(56);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(24, 6, 24, 6);
  auto* t = new QLabel(title, row);
  QFont f = t->font();
  f.setPointSizeF(f.pointSizeF() * 1.15);
  t->setFont(f);
  h->addWidget(t, 1);
  auto* v = new QLabel(value, row);
  v->setObjectName(valueName);
  // By default a QLabel guesses whether its text is rich text; plain text shows a value containing
  // "<" or "&" exactly as it is.
  v->setTextFormat(Qt::PlainText);
  h->addWidget(v);
  return row;
}

}  // namespace

SystemInfoPage::SystemInfoPage(QWidget* parent) : QWidget(parent) {
  setObjectName("systemInfoPage");
  const Global& g = Global::instance();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(infoRow(this, app::tr("硬件版本"), app::tr(hardwareModelName(g.fan.version)),
                            "hardwareModelLabel"));
  layout->addWidget(infoRow(this, app::tr("当前固件版本"),
                            QString::fromStdString(Util::getVersion()), "firmwareVersionLabel"));
  layout->addStretch(1);
  addSubPageBackButton(this);
}

}  // namespace polarune::app
