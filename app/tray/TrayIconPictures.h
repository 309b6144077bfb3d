// The tray icons' pictures, painted pixel for pixel from their designs.
#pragma once

#include "ui/IconImage.h"

namespace tarnel {

// Icon `number`, 250 to 290; the bare grey square for any other number.
ui::IconImage trayIconImage(int number);

}  // namespace tarnel
