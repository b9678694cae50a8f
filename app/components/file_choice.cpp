/*
 * Gets a JSON file path and passes it to a callback, either from a file dialog or straight from a
 * preset. With a preset the callback runs before chooseFile() returns; otherwise it runs later,
 * from the dialog's signal, so it must not rely on the caller's locals.
 */
#include "components/file_choice.h"

#include <QDir>
#include <QFileDialog>

namespace polarune::app {

namespace {

std::optional<QString> gPresetPath;

}  // namespace

void chooseFile(QWidget* context, FileChoice mode, const QString& title,
                const QString& suggestedName, std::function<void(const QString&)> chosen) {
  if (gPresetPath) {
    if (!gPresetPath->isEmpty()) chosen(*gPresetPath);
    return;
  }
  auto* dialog =
      new QFileDialog(context ? context->window() : nullptr, title,
                      QDir::homePath() + "/" + suggestedName, QStringLiteral("JSON (*.json)"));
  dialog->setObjectName("fileChoiceDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(mode == FileChoice::Save ? QFileDialog::AcceptSave
                                                 : QFileDialog::AcceptOpen);
  // AnyFile accepts a name that does not exist yet, which saving needs; opening is limited to
  // files that are there.
  dialog->setFileMode(mode == FileChoice::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A typed name without an extension gets one: "backup" becomes "backup.json".
  if (mode == FileChoice::Save) dialog->setDefaultSuffix(QStringLiteral("json"));
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                   [chosen = std::move(chosen)](const QString& path) { chosen(path); });
  dialog->open();
}

void FileChoiceSeam::setPresetPath(std::optional<QString> path) { gPresetPath = std::move(path); }

}  // namespace polarune::app
