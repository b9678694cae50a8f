#pragma once
// The entry point the engine resolves in the app module (data/app.so) with dlsym and runs on
// the UI thread, once, after the view exists and the plug-ins are registered.
#include <string>
#include <vector>

class QWidget;

namespace polarune::engine {
class BinaryMessenger;

struct AppContext {
  QWidget* root;                       // the view controller's widget; the app draws into it
  BinaryMessenger* messenger;          // UI-side messenger (UI thread only)
  std::string assetsDir;               // absolute path of data/app_assets; the app reads
                                       // e.g. assetsDir + "/assets/lang/zh.json"
  std::vector<std::string> arguments;  // command line without the program name, UTF-8
};

}  // namespace polarune::engine

// Name of the symbol: "PolaruneAppMain". Returns 0 when the app started.
extern "C" int PolaruneAppMain(const polarune::engine::AppContext* context);
#define POLARUNE_APP_ENTRY_SYMBOL "PolaruneAppMain"
