// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/preferences_opener.h"

#include "platform/ui/dialog.h"

namespace {

// Holds one process-wide opener: a later registration replaces the earlier one, and a null makes
// OpenPreferencesSheet answer IDCANCEL again.
PreferencesOpener registered = nullptr;

}  // namespace

void SetPreferencesOpener(PreferencesOpener opener) { registered = opener; }

INT_PTR OpenPreferencesSheet(CWnd* parent, UINT startTemplate) {
  return registered != nullptr ? registered(parent, startTemplate) : IDCANCEL;
}
