#pragma once

// Opens a sub-page over the main window: a white panel the window's width that starts
// 150 px below the window's top and fills the rest of its height. The page closes with
// PopRoute::pop.

#include "components/pop_route.h"

namespace polarune::app {

PopRoute* pushPage(QWidget* context, QWidget* page);

}  // namespace polarune::app
