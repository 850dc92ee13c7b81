// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/slideshow_item.h"

CSlideshowItem::~CSlideshowItem() { SetPrevious(nullptr); }

HRESULT CSlideshowItem::SetPrevious(CSlideshowItem* previous) {
  if (previous) previous->AddRef();
  if (m_pPrevious) m_pPrevious->Release();
  m_pPrevious = previous;
  return S_OK;
}
