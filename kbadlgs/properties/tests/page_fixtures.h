// SPDX-License-Identifier: GPL-3.0-or-later
// What the properties tests and their window programs share: pages made from a template in
// memory, and where a window lies in its parent.
#pragma once

#include <vector>

#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/user.h"

// A page of class Base made from the template bytes (kept alive by the caller).
template <typename Base>
class IndirectPage : public Base {
 public:
  explicit IndirectPage(const std::vector<std::byte>& bytes) {
    this->m_psp.dwFlags |= PSP_DLGINDIRECT;
    this->m_psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
  }
};

// A window's rectangle in its parent's client coordinates.
inline RECT InParent(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}
