#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>

#include "plugin_registration.h"

namespace polarune::runner {

MainWindow::MainWindow(engine::EngineProject project) : project_(std::move(project)) {
  setObjectName("mainWindow");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

MainWindow::~MainWindow() { destroyEngine(); }

bool MainWindow::open(const QString& title, int x, int y, int width, int height, std::string* error,
                      bool show) {
  destroyEngine();
  setWindowTitle(title);
  // The client area gets the given size; the frame, if any, goes around it.
  setGeometry(x, y, width, height);
  // The window is mapped before the app module and the plug-ins are loaded: its first frame
  // needs neither (the app fills the view once its start-up is done), and the desktop shows
  // it that much sooner.
  if (show) {
    this->show();
    activateWindow();
  }

  controller_ = std::make_unique<engine::ViewController>(width, height, project_);
  if (!controller_->engine() || !controller_->view()) {
    *error = controller_->error();
    controller_.reset();
    hide();
    return false;
  }
  registerPlugins(*controller_->engine());

  QWidget* view = controller_->view();
  layout()->addWidget(view);
  setFocusProxy(view);
  if (show) view->show();
  view->setFocus();
  return controller_->engine()->runApp(view, error);
}

void MainWindow::bringToFront() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing ends the program: the app's widgets go with the view, the plug-ins with the
  // engine, and the event loop ends even if the app left other windows open.
  destroyEngine();
  event->accept();
  QApplication::quit();
}

void MainWindow::destroyEngine() {
  if (!controller_) return;
  setFocusProxy(nullptr);
  controller_.reset();
}

}  // namespace polarune::runner
