// SPDX-License-Identifier: GPL-3.0-or-later
// What the properties tests and their window programs share: pages made from a template in
// memory, where a window lies in its parent, the texts and lists of controls, and a dialog to
// host a sheet.
#pragma once

#include <cwchar>
#include <string>
#include <vector>

#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/styles.h"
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

// A history combo box's list, top first.
inline std::vector<std::wstring> HistoryEntries(HWND combo) {
  std::vector<std::wstring> entries;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text(static_cast<size_t>(::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                      L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::wcslen(text.c_str()));
    entries.push_back(text);
  }
  return entries;
}

// A window's text (up to 1023 characters).
inline std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

// A control's text (up to 1023 characters).
inline std::wstring DlgItemText(HWND page, int id) { return WindowText(::GetDlgItem(page, id)); }

// The template of an empty top-level dialog, 300 by 220 units, to host a sheet.
inline std::vector<std::byte> HostDialogTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  spec.cx = 300;
  spec.cy = 220;
  spec.title = L"Properties";
  return kp::ui::DialogTemplateBytes(spec);
}
