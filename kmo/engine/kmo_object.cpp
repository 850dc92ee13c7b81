// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/kmo_object.h"

#include <cwchar>

#include "platform/win/sync.h"

LONG CKmoObject::Release() {
  const LONG count = InterlockedDecrement(&m_nRefCount);
  if (count == 0) delete this;
  return count;
}

LONG CKmoObject::AddRef() { return InterlockedIncrement(&m_nRefCount); }

CKmoCallbackString::CKmoCallbackString(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return;
  const size_t length = std::wcslen(text) + 1;
  m_pszText = std::make_unique<wchar_t[]>(length);
  std::wmemcpy(m_pszText.get(), text, length);
}
