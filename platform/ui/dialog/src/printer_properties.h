// SPDX-License-Identifier: GPL-3.0-or-later
// The small properties dialog of a printer: its paper, the paper's turn and colour.
#pragma once

#include "platform/print/printers.h"
#include "platform/win/types.h"

namespace kp::ui {

// Shows the printer's options over `owner`, starting from *devmode; true with *devmode changed
// on OK, false (unchanged) on Cancel or when the dialog cannot be made.
bool ShowPrinterProperties(HWND owner, const kp::print::Destination& destination, DEVMODEW* devmode);

}  // namespace kp::ui
