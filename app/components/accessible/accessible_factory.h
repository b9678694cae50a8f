#pragma once

// Accessible interfaces for the widgets the program draws itself (charts, the items of the
// segmented selector, the banner), for Qt's accessibility bridge (AT-SPI on Linux). Widgets Qt
// knows keep Qt's own interfaces; they get their names where they are made.

namespace polarune::app {

// Installs the factory once; later calls do nothing.
void installAccessibleInterfaces();

}  // namespace polarune::app
