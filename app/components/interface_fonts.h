#pragma once

#include <QString>
#include <QStringList>

namespace polarune::app {

// The faces Chinese text is drawn with, in the order to try them: the build's cut of
// WenQuanYi Micro Hei (only the characters of the program's own texts, in a file of some
// 100 kB), then the full face for every other character. The cut is used only where the full
// face is installed, so text looks the same as with the full face alone; without it the
// desktop's own fallback applies, as before.
QStringList hanFamilies();

// The family list of the whole interface: the family the settings chose (by its key, say
// "kuaile", or by name; empty for the default), then a Latin face, because the Chinese
// faces draw some signs (the degree sign "℃" among them) as blanks, then the Chinese faces.
QStringList interfaceFamilies(const QString& chosen);

}  // namespace polarune::app
