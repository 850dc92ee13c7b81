// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog and the print setup dialog.
#include "platform/ui/print_dialog.h"

#include "platform/ui/dialog/src/common_dialog.h"

extern "C" KPLATFORM_API BOOL PrintDlgW(LPPRINTDLGW lppd) {
  kp::ui::last_error = lppd == nullptr ? CDERR_INITIALIZATION : PDERR_NODEVICES;
  return FALSE;
}
