#pragma once
// python3-dbusmock standing in for the desktop's Settings portal on the test's private session
// bus: org.freedesktop.portal.Desktop at /org/freedesktop/portal/desktop, with the methods a
// test adds and the SettingChanged signals it sends.
#include <QProcess>
#include <QString>
#include <QVariant>

namespace polarune::test {

class PortalMock {
 public:
  ~PortalMock();

  // Starts the mock, whose color-scheme is `scheme` (through ReadOne, or only through the
  // older Read), and waits until it owns the portal's name.
  void start(uint scheme, bool readOne = true);
  // Ends it (the portal leaves the bus) and waits until the name is gone.
  void stop();

  // SettingChanged(nameSpace, key, value) with the value as a variant of what `value` holds.
  void emitChange(const QString& nameSpace, const QString& key, const QVariant& value);

 private:
  QProcess process_;
};

}  // namespace polarune::test
