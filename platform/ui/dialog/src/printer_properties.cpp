// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog/src/printer_properties.h"

namespace kp::ui {

bool ShowPrinterProperties(HWND, const kp::print::Destination&, DEVMODEW*) { return false; }

}  // namespace kp::ui
