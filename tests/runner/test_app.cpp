// A stand-in app module for the runner tests: it reports what the engine handed it on
// standard output, one fact per line, and acts on a few options of its own.
//   --close-when-ready   closes the main window once the event loop runs
//   --change-font        changes the application font once the event loop runs
//   --fail-start         returns an error from the entry point
#include <cstdio>
#include <string>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "polarune/engine/app_entry.h"
#include "polarune/engine/engine.h"
#include "polarune/engine/ui_method_channel.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool has(const polarune::engine::AppContext* context, const std::string& option) {
  for (const auto& a : context->arguments)
    if (a == option) return true;
  return false;
}

// Lives as long as the app's root widget; its end is the app's teardown.
class AppState final : public QObject {
 public:
  AppState(QWidget* root, polarune::engine::BinaryMessenger* messenger)
      : QObject(root), system(messenger, polarune::engine::Engine::kSystemChannel) {
    system.setMethodCallHandler([](const polarune::engine::MethodCall& call) {
      say("system " + call.method);
      return polarune::engine::MethodReply::noReply();
    });
  }
  ~AppState() override { say("teardown"); }

  polarune::engine::UiMethodChannel system;
};

}  // namespace

extern "C" int PolaruneAppMain(const polarune::engine::AppContext* context) {
  say("args " + std::to_string(context->arguments.size()));
  for (const auto& a : context->arguments) say("arg [" + a + "]");
  say("assets " + context->assetsDir);
  if (has(context, "--fail-start")) return 3;

  QWidget* root = context->root;
  new AppState(root, context->messenger);
  const bool closeWhenReady = has(context, "--close-when-ready");
  const bool changeFont = has(context, "--change-font");
  QTimer::singleShot(0, root, [root, closeWhenReady, changeFont] {
    QWidget* window = root->window();
    const QRect g = window->geometry();
    const QRect r = root->geometry();
    say("window " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
        std::to_string(g.width()) + "x" + std::to_string(g.height()) +
        " dpr=" + std::to_string(window->devicePixelRatioF()) + " title=[" +
        window->windowTitle().toStdString() + "]");
    say("view " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
        std::to_string(r.width()) + "x" + std::to_string(r.height()) +
        " focus=" + (window->focusWidget() == root ? "yes" : "no"));
    say("ready");
    if (changeFont) {
      QFont font = QApplication::font();
      font.setPointSize(font.pointSize() + 3);
      QApplication::setFont(font);
    }
    if (closeWhenReady) window->close();
  });
  return 0;
}
