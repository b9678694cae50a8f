/*
 * Writes a double in fixed notation, never with an exponent; infinities and NaN stay words without
 * ".0".
 */
#include "components/number_text.h"

#include <charconv>
#include <cmath>

namespace polarune::app {

QString shortestDecimal(double value) {
  // Room for the longest fixed form, which stays under 330 characters.
  char buffer[400];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  QString text = QString::fromLatin1(buffer, r.ptr - buffer);
  if (std::isfinite(value) && !text.contains('.')) {
    text += ".0";
  }
  return text;
}

}  // namespace polarune::app
