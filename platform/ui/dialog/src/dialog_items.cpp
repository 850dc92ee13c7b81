// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog item helpers: text, numbers and check states of controls named by id.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/button.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/dialog.h"

namespace kp::ui {

namespace {

// The control with `id`; ERROR_CONTROL_ID_NOT_FOUND when there is none.
HWND FindItem(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return item;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view Trimmed(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Decimal digits with a minus sign where the value is signed, blanks around them; nothing for
// any other character or a value out of range.
std::optional<UINT> ParseInteger(std::wstring_view text, bool is_signed) {
  text = Trimmed(text);
  const bool negative = is_signed && !text.empty() && text.front() == L'-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - L'0');
    if (value > std::numeric_limits<UINT>::max()) return std::nullopt;
  }
  if (!is_signed) return static_cast<UINT>(value);
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (value > limit) return std::nullopt;
  const int64_t signed_value = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  return static_cast<UINT>(static_cast<int32_t>(signed_value));
}

std::wstring FormatInteger(UINT value, bool is_signed) {
  return is_signed ? std::to_wstring(static_cast<int32_t>(value)) : std::to_wstring(value);
}

}  // namespace

}  // namespace kp::ui

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    HWND item = kp::ui::FindItem(hDlg, nIDDlgItem);
    return item != nullptr && SetWindowTextW(item, lpString);
  });
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  return kp::ui::RunGuarded<UINT>(0, [&]() -> UINT {
    if (lpString != nullptr && cchMax > 0) lpString[0] = L'\0';
    HWND item = kp::ui::FindItem(hDlg, nIDDlgItem);
    if (item == nullptr) return 0;
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
  });
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    const std::wstring text = kp::ui::FormatInteger(uValue, bSigned != FALSE);
    return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
  });
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  return kp::ui::RunGuarded<UINT>(0, [&]() -> UINT {
    if (lpTranslated != nullptr) *lpTranslated = FALSE;
    HWND item = kp::ui::FindItem(hDlg, nIDDlgItem);
    if (item == nullptr) return 0;
    const std::optional<UINT> value = kp::ui::ParseInteger(kp::ui::ControlText(item), bSigned != FALSE);
    if (!value) return 0;
    if (lpTranslated != nullptr) *lpTranslated = TRUE;
    return *value;
  });
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    HWND item = kp::ui::FindItem(hDlg, nIDButton);
    if (item == nullptr) return FALSE;
    SendMessageW(item, BM_SETCHECK, uCheck, 0);
    return TRUE;
  });
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return kp::ui::RunGuarded<UINT>(0, [&]() -> UINT {
    HWND item = kp::ui::FindItem(hDlg, nIDButton);
    return item == nullptr ? 0 : static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0));
  });
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!IsWindow(hDlg)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    for (HWND child = GetWindow(hDlg, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      const int id = GetDlgCtrlID(child);
      if (id < nIDFirstButton || id > nIDLastButton) continue;
      SendMessageW(child, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
  });
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<LRESULT>(0, [&]() -> LRESULT {
    HWND item = kp::ui::FindItem(hDlg, nIDDlgItem);
    return item == nullptr ? 0 : SendMessageW(item, Msg, wParam, lParam);
  });
}
