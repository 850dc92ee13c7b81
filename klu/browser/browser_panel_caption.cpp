// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's part in the caption of the panel that hosts it: the caption shows whether the
// focus lies inside the panel, so it is repainted whenever the thumbnails gain or lose it.
#include "klu/browser/browser_frame.h"

void CKluBrowser::OnThumbCtrlFocus() {
  if (m_pfnRedrawPanel != nullptr) m_pfnRedrawPanel(m_wndThumbs.GetSafeHwnd());
}
