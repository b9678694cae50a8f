/*
 * Decodes each argument after the program name, keeping one entry per argument.
 */
#include "arguments.h"

#include <QStringDecoder>

namespace polarune::runner {

std::vector<std::string> engineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) {
      arguments.emplace_back();
      continue;
    }
    // Made anew for each argument, so hasError() speaks of this one alone.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(argv[i]));
    arguments.push_back(utf8.hasError() ? std::string() : text.toStdString());
  }
  return arguments;
}

}  // namespace polarune::runner
