#pragma once

// What the control screens' number fields accept. The records and curve rows hold integers
// and commands are built from them, so a text counts only when it is a whole number.

#include <QString>

#include <optional>

namespace polarune::app {

// The whole number in `text`: an optional sign and decimal digits, blanks around allowed.
// nullopt for anything else ("", "-", "1.5", "4e1", letters) and for numbers outside int.
std::optional<int> parseWholeNumber(const QString& text);

}  // namespace polarune::app
