// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/d3d_sprite_view.h"

void CD3DSpriteView::CreateD3DSprite(HWND) {
  m_bValid = FALSE;
  m_windowRect = RECT{};
}
