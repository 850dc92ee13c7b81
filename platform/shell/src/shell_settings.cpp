// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/shell_settings.h"

// Answers only the show-extensions flag, when the mask asks, leaving other fields untouched.
void SHGetSettings(LPSHELLFLAGSTATE lpsfs, DWORD dwMask) {
  if (lpsfs == nullptr) return;
  if (dwMask & SSF_SHOWEXTENSIONS) lpsfs->fShowExtensions = 1;
}
