#pragma once

// A file chosen through the platform's file dialog, to write to or to read from. Returns at
// once; `chosen` runs with the path when the user picks one (never when they cancel).
//
// Tests and tools set a preset path instead: the dialog is then not shown and `chosen` runs
// at once with it (an empty preset stands for a cancelled dialog).

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace polarune::app {

enum class FileChoice { Save, Open };

void chooseFile(QWidget* context, FileChoice mode, const QString& title,
                const QString& suggestedName, std::function<void(const QString&)> chosen);

class FileChoiceSeam {
 public:
  static void setPresetPath(std::optional<QString> path);
};

}  // namespace polarune::app
