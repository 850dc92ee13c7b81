// SPDX-License-Identifier: GPL-3.0-or-later
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/src/afx_ddx.h"
#include "platform/ui/afx/src/afx_scopes.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/listbox.h"
#include "platform/ui/scroll.h"
#include "platform/win/format.h"

namespace {

constexpr wchar_t kEnterInteger[] = L"Please enter an integer.";
constexpr wchar_t kEnterNumber[] = L"Please enter a number.";
constexpr wchar_t kIntegerRange[] = L"Enter an integer between %1 and %2.";
constexpr wchar_t kNumberRange[] = L"Enter a number between %1 and %2.";
constexpr wchar_t kMaxChars[] = L"Enter no more than %1 characters.";

// ---- Notification lockout ----

// The window whose UpdateData the calling thread runs.
HWND& LockedOutWindow() {
  thread_local HWND window = nullptr;
  return window;
}

// ---- Messages to the user ----

// The pattern with %1 and %2 replaced by the texts given.
std::wstring Insert(std::wstring_view pattern, std::wstring_view first, std::wstring_view second = {}) {
  std::wstring text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t next = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
    if (pattern[i] != L'%' || (next != L'1' && next != L'2')) {
      text.push_back(pattern[i]);
      continue;
    }
    text += next == L'1' ? first : second;
    ++i;
  }
  return text;
}

// Tells the user what is wrong (the window exchanged owns the box), then fails the exchange.
void PromptAndFail(CDataExchange* pDX, const std::wstring& text) {
  MessageBoxW(pDX->m_pDlgWnd->m_hWnd, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

// ---- Numbers as text ----

template <typename T>
std::wstring NumberText(T value) {
  if constexpr (std::is_integral_v<T>) {
    return std::to_wstring(value);
  } else {
    // As many digits as the type keeps exactly, so that a value shown is read back the same.
    constexpr int digits = std::is_same_v<T, float> ? FLT_DIG : DBL_DIG;
    return kp::FormatW(L"%.*g", digits, static_cast<double>(value));
  }
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The text of a number in ASCII without the blanks around it and without a plus sign; nothing
// for any other character or for two signs.
std::optional<std::string> NumberChars(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // The parser takes a minus sign but no plus sign.
  const bool plus = !text.empty() && text.front() == L'+';
  if (plus) text.remove_prefix(1);
  if (plus && !text.empty() && text.front() == L'-') return std::nullopt;
  std::string chars;
  for (const wchar_t c : text) {
    if (c <= L' ' || c > L'~') return std::nullopt;
    chars.push_back(static_cast<char>(c));
  }
  return chars;
}

// The value of the whole text, in the type's range (a finite value for floating types).
template <typename T>
std::optional<T> ParseNumber(std::wstring_view text) {
  const std::optional<std::string> chars = NumberChars(text);
  if (!chars) return std::nullopt;
  using Parsed = std::conditional_t<std::is_integral_v<T>, T, double>;
  Parsed value{};
  const char* end = chars->data() + chars->size();
  const auto [stop, error] = std::from_chars(chars->data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  if constexpr (!std::is_integral_v<T>) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<T>::max())) {
      return std::nullopt;
    }
  }
  return static_cast<T>(value);
}

// ---- Controls ----

// Sets the text only when it differs, so that an unchanged control neither flickers nor
// reports a change.
void ShowText(HWND control, const std::wstring& text) {
  if (kp::ui::ControlText(control) != text) SetWindowTextW(control, text.c_str());
}

template <typename T>
void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (control == nullptr) return;
  if (!pDX->m_bSaveAndValidate) {
    ShowText(control, NumberText(value));
    return;
  }
  const std::optional<T> parsed = ParseNumber<T>(kp::ui::ControlText(control));
  if (!parsed) {
    PromptAndFail(pDX, std::is_integral_v<T> ? kEnterInteger : kEnterNumber);
    return;
  }
  value = *parsed;
}

template <typename T>
void CheckRange(CDataExchange* pDX, T value, T minVal, T maxVal) {
  if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  const wchar_t* pattern = std::is_integral_v<T> ? kIntegerRange : kNumberRange;
  PromptAndFail(pDX, Insert(pattern, NumberText(minVal), NumberText(maxVal)));
}

// The text of the list box's selected item; empty when none is selected.
CString SelectedItemText(HWND list) {
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? CString() : kp::afx::ListItemText(list, static_cast<int>(index));
}

// Saving reads the selected item's text; loading selects the item `find` answers for the value
// (LB_FINDSTRING or LB_FINDSTRINGEXACT), or none.
void ExchangeListText(CDataExchange* pDX, int nIDC, CString& value, UINT find) {
  HWND list = pDX->PrepareCtrl(nIDC);
  if (list == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = SelectedItemText(list);
    return;
  }
  const LRESULT index = SendMessageW(list, find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Saving reads the combo box's text; loading selects the item `find` answers for the value
// (CB_FINDSTRING or CB_FINDSTRINGEXACT), or, when none has it, sets the text of its edit.
void ExchangeComboText(CDataExchange* pDX, int nIDC, CString& value, UINT find) {
  HWND combo = pDX->PrepareCtrl(nIDC);
  if (combo == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = CString(kp::ui::ControlText(combo));
    return;
  }
  const LRESULT index = SendMessageW(combo, find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  if (index == CB_ERR) {
    SetWindowTextW(combo, value.GetString());
  } else {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

// Saving reads the list's selected index with `get`; loading selects the index with `set`.
void ExchangeSelection(CDataExchange* pDX, int nIDC, int& index, UINT get, UINT set) {
  HWND list = pDX->PrepareCtrl(nIDC);
  if (list == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    index = static_cast<int>(SendMessageW(list, get, 0, 0));
  } else {
    SendMessageW(list, set, static_cast<WPARAM>(index), 0);
  }
}

bool IsRadioButton(HWND control) { return (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; }

bool StartsGroup(HWND control) { return (GetWindowLongW(control, GWL_STYLE) & WS_GROUP) != 0; }

}  // namespace

namespace kp::afx {

bool NotificationsLockedOut(HWND window) { return window != nullptr && LockedOutWindow() == window; }

}  // namespace kp::afx

// ---- UpdateData ----

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  const kp::afx::ScopedValue<HWND> lockout(LockedOutWindow(), m_hWnd);
  CDataExchange exchange(this, bSaveAndValidate);
  try {
    DoDataExchange(&exchange);
    // On failure the user has been told and the focus is on the control concerned.
    return exchange.m_bFailed ? FALSE : TRUE;
  } catch (...) {
    // Nothing may leave UpdateData; the exchange simply did not complete.
    return FALSE;
  }
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---- CDataExchange ----

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  if (m_bFailed) return nullptr;
  m_idLastControl = 0;
  m_bEditLastControl = FALSE;
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  if (control == nullptr) {
    Fail();
    return nullptr;
  }
  m_idLastControl = nIDC;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND control = PrepareCtrl(nIDC);
  if (control != nullptr) m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  HWND control = m_idLastControl != 0 ? ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl) : nullptr;
  if (m_bSaveAndValidate && control != nullptr) {
    ::SetFocus(control);
    if (m_bEditLastControl) SendMessageW(control, EM_SETSEL, 0, -1);
  }
  m_bFailed = TRUE;
}

// ---- DDX ----

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd != nullptr) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  // A control that another object already holds cannot be given to this one.
  if (control != nullptr && !rControl.SubclassWindow(control)) pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = CString(kp::ui::ControlText(control));
  } else {
    ShowText(control, value.str());
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeNumber(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { ExchangeNumber(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { ExchangeNumber(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeNumber(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeNumber(pDX, nIDC, value); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND button = pDX->PrepareCtrl(nIDC);
  if (button == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(SendMessageW(button, BM_GETCHECK, 0, 0));
    return;
  }
  const bool known = value == BST_UNCHECKED || value == BST_CHECKED || value == BST_INDETERMINATE;
  SendMessageW(button, BM_SETCHECK, known ? static_cast<WPARAM>(value) : BST_UNCHECKED, 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND first = pDX->PrepareCtrl(nIDC);
  if (first == nullptr) return;
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND button = first; button != nullptr; button = GetWindow(button, GW_HWNDNEXT)) {
    if (button != first && StartsGroup(button)) break;
    if (!IsRadioButton(button)) continue;
    if (!pDX->m_bSaveAndValidate) {
      SendMessageW(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (value == -1 && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) {
      value = index;
    }
    ++index;
  }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) { ExchangeSelection(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL); }

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) { ExchangeListText(pDX, nIDC, value, LB_FINDSTRING); }

void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  ExchangeListText(pDX, nIDC, value, LB_FINDSTRINGEXACT);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) { ExchangeSelection(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL); }

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) { ExchangeComboText(pDX, nIDC, value, CB_FINDSTRING); }

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  ExchangeComboText(pDX, nIDC, value, CB_FINDSTRINGEXACT);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  HWND scroll_bar = pDX->PrepareCtrl(nIDC);
  if (scroll_bar == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = GetScrollPos(scroll_bar, SB_CTL);
  } else {
    SetScrollPos(scroll_bar, SB_CTL, value, TRUE);
  }
}

// ---- DDV ----

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (pDX->m_bFailed) return;
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() > nChars) PromptAndFail(pDX, Insert(kMaxChars, std::to_wstring(nChars)));
    return;
  }
  if (pDX->m_idLastControl == 0 || !pDX->m_bEditLastControl || nChars < 0) return;
  SendDlgItemMessageW(pDX->m_pDlgWnd->m_hWnd, pDX->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { CheckRange(pDX, value, minVal, maxVal); }

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}
