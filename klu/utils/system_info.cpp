// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/system_info.h"

#include "platform/ui/layered.h"

BOOL IsWinXPOrLater() { return TRUE; }

BOOL IsVistaOrLater() { return TRUE; }

// The composition query is part of the platform layer itself, so there is no library to
// look it up in at run time.
BOOL IsCompositionEnabled() {
  BOOL enabled = FALSE;
  return DwmIsCompositionEnabled(&enabled) == 0 && enabled ? TRUE : FALSE;
}
