/*
 * Two flat rows each open a file dialog, and the chosen path goes to exportTo or importFrom. An
 * export writes the file at once and reports the outcome. An import is read first, turned into a
 * readable list by changeList and put to the user as a question; only the confirm callback applies
 * it. Failures on both ways are logged and shown with their reason.
 */
#include "screens/settings_transfer_rows.h"

#include "common/events.h"
#include "common/log_util.h"
#include "common/my_localizations.h"
#include "components/app_style.h"
#include "components/confirm_dialog.h"
#include "components/dialogs.h"
#include "components/file_choice.h"
#include "transfer/settings_files_on_disk.h"
#include "transfer/settings_import.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

// At most this many changes are listed; the rest are counted.
constexpr int kListedChanges = 12;

// The label is created empty and handed back through `title`, because the texts are set later, in
// refresh, and again at each language change.
QPushButton* transferRow(QWidget* parent, const char* name, QLabel** title) {
  auto* row = new QPushButton(parent);
  row->setObjectName(name);
  row->setFlat(true);
  row->setCursor(Qt::PointingHandCursor);
  row->setMinimumHeight(56);
  setStyleRole(row, "row");
  auto* h = new QHBoxLayout(row);
  // The margin of the icon column the other entries have.
  h->setContentsMargins(50, 6, 16, 6);
  *title = new QLabel(row);
  (*title)->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont f = (*title)->font();
  f.setPointSizeF(f.pointSizeF() * 1.15);
  (*title)->setFont(f);
  h->addWidget(*title, 1);
  return row;
}

// Builds the text of the confirm question. With 15 changes the first 12 are listed, and at i == 12
// one line counts the remaining 3; with exactly 12 the loop ends before that line is added.
QString changeList(const SettingsImport& import) {
  QStringList lines;
  if (import.changes.empty()) lines << app::tr("导入的设置与当前相同");
  for (int i = 0; i < static_cast<int>(import.changes.size()); ++i) {
    if (i == kListedChanges) {
      lines << app::tr("另有 %1 项").arg(import.changes.size() - kListedChanges);
      break;
    }
    const SettingsChange& c = import.changes[static_cast<size_t>(i)];
    // The three-argument arg fills all the places in one pass, so a value that itself contains
    // "%1" is not taken for a place marker.
    lines << QStringLiteral("%1: %2 → %3")
                 .arg(QString::fromStdString(c.field),
                      c.before.empty() ? QStringLiteral("-") : QString::fromStdString(c.before),
                      QString::fromStdString(c.after));
  }
  if (!import.unknownFields.empty()) {
    QStringList names;
    for (const auto& f : import.unknownFields) names << QString::fromStdString(f);
    lines << app::tr("较新版本的设置将被跳过:") + " " + names.join(", ");
  }
  return app::tr("导入将更改:") + "\n" + lines.join("\n");
}

}  // namespace

// Initialising the two row members also writes exportTitle_ and importTitle_ through the out
// parameter. The titles are declared after the rows, so giving them a default initialiser in the
// header would overwrite these pointers again.
SettingsTransferRows::SettingsTransferRows(QWidget* parent)
    : QWidget(parent),
      exportRow_(transferRow(this, "exportSettingsTile", &exportTitle_)),
      importRow_(transferRow(this, "importSettingsTile", &importTitle_)) {
  setObjectName("settingsTransferRows");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(exportRow_);
  v->addWidget(importRow_);
  connect(exportRow_, &QPushButton::clicked, this, [this] {
    chooseFile(this, FileChoice::Save, exportTitle_->text(),
               QStringLiteral("polarune-settings.json"),
               [this](const QString& path) { exportTo(path); });
  });
  connect(importRow_, &QPushButton::clicked, this, [this] {
    chooseFile(this, FileChoice::Open, importTitle_->text(), QString(),
               [this](const QString& path) { importFrom(path); });
  });
  events_ = eventBus.on<LangChangeEvent>([this](const LangChangeEvent&) { refresh(); });
  refresh();
}

void SettingsTransferRows::refresh() {
  exportTitle_->setText(app::tr("导出设置"));
  importTitle_->setText(app::tr("导入设置"));
  exportRow_->setAccessibleName(exportTitle_->text());
  importRow_->setAccessibleName(importTitle_->text());
}

void SettingsTransferRows::exportTo(const QString& path) {
  std::string error;
  if (!exportSettingsFile(path.toStdString(), error)) {
    LogUtil::info("settings: " + error);
    alter(this, app::tr("无法导出设置") + "\n" + QString::fromStdString(error));
    return;
  }
  alter(this, app::tr("设置已导出") + "\n" + path);
}

void SettingsTransferRows::importFrom(const QString& path) {
  const SettingsFileRead read = readSettingsFileAt(path.toStdString());
  if (!read.import) {
    LogUtil::info("settings: " + path.toStdString() + " refused: " + read.error);
    alter(this, app::tr("无法导入设置") + "\n" + QString::fromStdString(read.error));
    return;
  }
  // The callback holds its own copy, so it needs nothing from this call's locals, and what gets
  // applied is what was listed, without reading the file a second time.
  const SettingsImport import = *read.import;
  askConfirm(this, changeList(import), [this, import] {
    std::string error;
    if (!applySettingsImport(import, error)) {
      LogUtil::info("settings: " + error);
      alter(this, app::tr("无法导入设置") + "\n" + QString::fromStdString(error));
    }
  });
}

}  // namespace polarune::app
