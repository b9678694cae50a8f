#pragma once

// The home page's first tab: the coolers found by the last scan, one row each, with a
// connect button (busy for up to 3 seconds after it is pressed) or, for the connected
// cooler, a disconnect button; and a refresh button that starts a new scan. The device list
// and the connected name live in Global; this screen only reads them and asks the bridge.
//
// The screen state (the connecting flags and the event subscription) exists only while the
// screen is shown: showing the tab opens it (re-reads the connected name, scans 800 ms
// later), choosing another tab drops it.

#include "common/events.h"
#include "components/segmented_line.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace polarune::app {

class BluetoothListState2 {
 public:
  std::map<std::string, bool> connecting;  // a name without an entry is not connecting
  Subscription subscription;
  bool isConnecting(const std::string& name) const {
    auto it = connecting.find(name);
    return it != connecting.end() && it->second;
  }
};

class BluetoothList2 : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kScanDelay{800};
  static constexpr std::chrono::milliseconds kConnectBusy{3000};

  explicit BluetoothList2(QWidget* parent = nullptr);
  ~BluetoothList2() override;

  void eventHandle(const Event& event);
  // Draws the rows afresh from Global.scanResultList.
  void redraw();
  bool isOpen() const { return static_cast<bool>(state_); }
  // The open screen's state; null while closed.
  const BluetoothListState2* state() const { return state_.get(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void open();
  void close();
  QWidget* row(const std::string& name);
  void connectTo(const std::string& name);
  void disconnectDevice();

  std::shared_ptr<BluetoothListState2> state_;
  QWidget* body_;
  QVBoxLayout* rows_;
  QScrollArea* scroll_;
  QToolButton* refresh_;
  // The connected cooler's second line, rewritten at every tick; null while no row shows it.
  QPointer<SegmentedLine> linkHealth_;
};

}  // namespace polarune::app
