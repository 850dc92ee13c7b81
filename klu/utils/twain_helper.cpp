// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/twain_helper.h"

BOOL CTwainHelper::Start(HWND notifyWindow) {
  m_hNotifyWnd = notifyWindow;
  return FALSE;
}
