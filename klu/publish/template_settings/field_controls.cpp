// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/template_settings/field_controls.h"

#include "klu/publish/template_settings/template_variables.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"

namespace {

// Implements the controls of the settings pages; a field pairs child windows with one template
// variable. A constructor creates the children at positions that X and Y convert, shows the
// variable's value and calls SetReady last; with no window of its own it stops before creating
// any. GetExtent states the size wanted, OnSizeChanged refits the children to m_cx and m_cy, and
// OnChildCommand writes the user's input back to the variable and then calls ReportChange. A field
// without a variable ignores its children's commands.
constexpr UINT kFieldId = 1, kButtonId = 2;
constexpr wchar_t kAllFilesFilter[] = L"All files (*.*)|*.*||";

CRect At(int x, int y, int cx, int cy) { return CRect(x, y, x + cx, y + cy); }

void Resize(CWnd& window, int cx, int cy) {
  // Children a control did not create, such as an unused info button, have no handle and are
  // passed over, so OnSizeChanged need not ask which exist. The zeros for the position are ignored
  // because of SWP_NOMOVE.
  if (window.GetSafeHwnd() != nullptr) {
    ::SetWindowPos(window.GetSafeHwnd(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Move(CWnd& window, int x, int y) {
  if (window.GetSafeHwnd() != nullptr) {
    ::SetWindowPos(window.GetSafeHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

std::wstring TextOf(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return text.GetString();
}

// The "wide" one-line field's extent.
CRect FieldExtent(const CCtrlWnd& control) {
  // With an indent of 40, a field created at indent + 5 and 60 wide covers 45 to 105, so the
  // extent of 106 leaves one unit at the right. The 14 in height are 12 for the field and one
  // above and below.
  return CRect(0, 0, control.X(60 + control.GetIndent() + 6), control.Y(14));
}

}  // namespace

std::vector<std::wstring> SplitComboItems(const std::wstring& text) {
  const std::wstring lines = ReplaceAllOf(text, L"\r\n", L"\n");
  std::vector<std::wstring> items;
  size_t start = 0;
  // An empty line in the middle stays an empty item, but a final break adds none: "A\n\nB\n" gives
  // "A", "" and "B", and an empty text gives no items.
  for (size_t end = lines.find(L'\n'); end != std::wstring::npos; end = lines.find(L'\n', start)) {
    items.push_back(lines.substr(start, end - start));
    start = end + 1;
  }
  if (start < lines.size()) items.push_back(lines.substr(start));
  return items;
}

std::wstring WithWindowsLineBreaks(const std::wstring& text) {
  // Breaks are first reduced to a bare \n so that an existing \r\n does not gain a second \r:
  // "a\r\nb\nc" becomes "a\nb\nc" and then has \r\n at both places.
  return ReplaceAllOf(ReplaceAllOf(text, L"\r\n", L"\n"), L"\n", L"\r\n");
}

CLineCtrl::CLineCtrl(const CtrlSetup& setup, const LineCtrlOptions* options) : CCtrlWnd(setup) {
  if (options != nullptr) m_options = *options;
  if (m_hWnd == nullptr) return;
  const int i = static_cast<int>(m_indent);
  CreateFieldLabel(m_labelStatic);
  const DWORD caseStyle = m_options.changeCase == 0 ? ES_LOWERCASE : m_options.changeCase == 2 ? ES_UPPERCASE : 0;
  CreateEdit(m_edit, ES_AUTOHSCROLL | WS_TABSTOP | caseStyle,
             At(X(i + 5), Y(1), m_options.infoButton ? X(48) : X(60), Y(12)), kFieldId);
  if (m_options.limit > 0) m_edit.SetLimitText(static_cast<UINT>(m_options.limit));
  if (m_options.infoButton) CreateButton(m_info, L">", BS_PUSHBUTTON, At(X(i + 54), Y(1), X(9), Y(12)), kButtonId);
  if (m_variable != nullptr) m_edit.SetWindowText(m_variable->GetString().c_str());
  SetReady();
}

CRect CLineCtrl::GetExtent() { return FieldExtent(*this); }

void CLineCtrl::OnSizeChanged() {
  const int i = static_cast<int>(m_indent);
  // The field starts at indent + 5, so without a button it ends one unit before the right edge;
  // with one it ends 13 before, leaving a gap of 4 to the button that takes the last 9.
  Resize(m_edit, m_options.infoButton ? m_cx - X(i + 18) : m_cx - X(i + 6), Y(12));
  Move(m_info, m_cx - X(9), Y(1));
}

void CLineCtrl::OnChildCommand(int id, int code) {
  if (m_variable == nullptr) return;
  if (id == static_cast<int>(kFieldId) && code == EN_CHANGE) {
    m_variable->SetString(TextOf(m_edit));
    ReportChange();
  } else if (id == static_cast<int>(kButtonId) && code == BN_CLICKED &&
             InsertItemTextIntoEdit(this, 2, 1, kFieldId, m_options.sampleFile.c_str(), nullptr)) {
    m_variable->SetString(TextOf(m_edit));
    ReportChange();
  }
}

CSpinCtrl::CSpinCtrl(const CtrlSetup& setup, const SpinCtrlOptions* options) : CCtrlWnd(setup) {
  if (m_hWnd == nullptr) return;
  const SpinCtrlOptions chosen = options != nullptr ? *options : SpinCtrlOptions();
  const int i = static_cast<int>(m_indent);
  CreateFieldLabel(m_labelStatic);
  m_spin.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, At(X(i + 5), Y(1), X(60), Y(12)), this, kFieldId);
  UseDefaultFont(m_spin);
  m_spin.Setup(static_cast<float>(chosen.minimum), static_cast<float>(chosen.maximum), static_cast<float>(chosen.step),
               static_cast<float>(chosen.increment), FALSE, FALSE, FALSE);
  // An empty format falls back to four decimals, so 1.5 is shown as 1.5000.
  m_spin.SetFormat(CString(chosen.format.empty() ? L"%.4f" : chosen.format.c_str()));
  if (CFloatSpin* button = m_spin.GetSpin()) {
    button->ModifyFlags(0, 3);
    ::SetWindowPos(button->GetSafeHwnd(), HWND_TOP, X(50 + i + 5), Y(1), X(10), Y(12), SWP_NOACTIVATE);
  }
  if (m_variable != nullptr) m_spin.SetValue(static_cast<float>(m_variable->GetDouble()));
  SetReady();
}

CRect CSpinCtrl::GetExtent() { return FieldExtent(*this); }

void CSpinCtrl::OnChildCommand(int id, int code) {
  if (m_variable == nullptr || id != static_cast<int>(kFieldId) || code != EN_CHANGE) return;
  m_variable->SetDouble(m_spin.GetValue());
  ReportChange();
}

CPathCtrl::CPathCtrl(const CtrlSetup& setup) : CCtrlWnd(setup) {
  if (m_hWnd == nullptr) return;
  const int i = static_cast<int>(m_indent);
  CreateFieldLabel(m_labelStatic);
  CreateEdit(m_edit, ES_AUTOHSCROLL | WS_TABSTOP, At(X(i + 5), Y(1), X(44), Y(12)), kFieldId);
  CreateButton(m_browse, L"...", BS_PUSHBUTTON | WS_TABSTOP, At(X(i + 53), Y(1), X(12), Y(12)), kButtonId);
  if (m_variable != nullptr) m_edit.SetWindowText(m_variable->GetString().c_str());
  SetReady();
}

CRect CPathCtrl::GetExtent() { return FieldExtent(*this); }

void CPathCtrl::OnSizeChanged() {
  Resize(m_edit, m_cx - X(static_cast<int>(m_indent) + 22), Y(12));
  Move(m_browse, m_cx - X(13), Y(1));
}

// path is written only when true is returned, so a cancelled dialog leaves the edit's text as it
// was. CFileCtrl's Browse keeps the same rule.
bool CPathCtrl::Browse(std::wstring& path) {
  wchar_t chosen[MAX_PATH] = {};
  if (!BrowseForFolder(m_hWnd, 0, chosen)) return false;
  path = chosen;
  return true;
}

void CPathCtrl::OnChildCommand(int id, int code) {
  if (m_variable == nullptr) return;
  if (id == static_cast<int>(kFieldId) && code == EN_CHANGE) {
    m_variable->SetString(TextOf(m_edit));
    ReportChange();
  } else if (id == static_cast<int>(kButtonId) && code == BN_CLICKED) {
    if (m_parent != nullptr) m_parent->SendMessage(kCtrlClickedMessage, reinterpret_cast<WPARAM>(this));
    std::wstring path = TextOf(m_edit);
    // Only the text is set here. For a one-line edit that raises EN_CHANGE, and the branch above
    // stores the path and reports the change.
    if (Browse(path)) m_edit.SetWindowText(path.c_str());
  }
}

// A null filter means all files, while an empty one is kept empty and reaches the dialog as null.
CFileCtrl::CFileCtrl(const CtrlSetup& setup, const std::wstring* filter)
    : CPathCtrl(setup), m_filter(filter != nullptr ? *filter : std::wstring(kAllFilesFilter)) {}

bool CFileCtrl::Browse(std::wstring& path) {
  CFileDialog dialog(TRUE, nullptr, path.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING,
                     m_filter.empty() ? nullptr : m_filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName().GetString();
  return true;
}

CCombCtrl::CCombCtrl(const CtrlSetup& setup, const CombCtrlOptions* options) : CCtrlWnd(setup) {
  if (m_hWnd == nullptr) return;
  const CombCtrlOptions chosen = options != nullptr ? *options : CombCtrlOptions();
  const int i = static_cast<int>(m_indent);
  CreateFieldLabel(m_labelStatic);
  // The height of 100 units is for the opened list, not for the closed field.
  CreateComboBox(m_combo,
                 (chosen.listOnly ? CBS_DROPDOWNLIST : CBS_DROPDOWN) | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP,
                 At(X(i + 5), Y(1), X(60), Y(100)), kFieldId);
  for (const std::wstring& item : SplitComboItems(chosen.items)) m_combo.AddString(item.c_str());
  if (m_variable != nullptr) m_combo.SelectString(-1, m_variable->GetString().c_str());
  SetReady();
}

CRect CCombCtrl::GetExtent() {
  RECT client{};
  // The closed combo box sets its own height, so it is measured and not computed; without a window
  // the height is just the two units of margin.
  if (m_combo.GetSafeHwnd() != nullptr) ::GetClientRect(m_combo.GetSafeHwnd(), &client);
  return CRect(0, 0, X(60 + m_indent + 6), client.bottom - client.top + Y(2));
}

void CCombCtrl::OnSizeChanged() { Resize(m_combo, m_cx - X(static_cast<int>(m_indent) + 6), Y(100)); }

void CCombCtrl::OnChildCommand(int id, int code) {
  if (m_variable == nullptr || id != static_cast<int>(kFieldId)) return;
  if (code == CBN_SELCHANGE) {
    // At CBN_SELCHANGE the edit part still shows the former text, so the new one is taken from the
    // list; at CBN_EDITCHANGE the window text is already current.
    CString text;
    const int chosen = m_combo.GetCurSel();
    if (chosen >= 0) m_combo.GetLBText(chosen, text);
    m_variable->SetString(text.GetString());
  } else if (code == CBN_EDITCHANGE) {
    m_variable->SetString(TextOf(m_combo));
  } else {
    return;
  }
  ReportChange();
}

CColrCtrl::CColrCtrl(const CtrlSetup& setup) : CCtrlWnd(setup) {
  if (m_hWnd == nullptr) return;
  const int i = static_cast<int>(m_indent);
  CreateFieldLabel(m_labelStatic);
  CreateEdit(m_edit, ES_AUTOHSCROLL | WS_TABSTOP, At(X(i + 5), Y(1), X(40), Y(12)), kFieldId);
  CreateButton(m_button, L"", BS_OWNERDRAW, At(X(i + 49), Y(1), X(16), Y(12)), kButtonId);
  if (m_variable != nullptr) {
    const COLORREF colour = static_cast<COLORREF>(m_variable->GetInt());
    m_edit.SetColor(colour);
    m_button.SetColor(colour);
  }
  SetReady();
}

CRect CColrCtrl::GetExtent() { return FieldExtent(*this); }

void CColrCtrl::OnChildCommand(int id, int code) {
  if (m_variable == nullptr) return;
  if (id == static_cast<int>(kFieldId) && code == EN_CHANGE) {
    const COLORREF colour = m_edit.GetColor();
    m_variable->SetInt(static_cast<int>(colour));
    m_button.SetColor(colour);
    ReportChange();
  } else if (id == static_cast<int>(kButtonId) && code == BN_CLICKED && m_button.GetColor() != m_edit.GetColor()) {
    // A click only moves the button's colour into the edit; the variable is written in the
    // EN_CHANGE branch. Equal colours leave the edit untouched.
    m_edit.SetColor(m_button.GetColor());
  }
}

CChckCtrl::CChckCtrl(const CtrlSetup& setup, const int* pushLike) : CCtrlWnd(setup) {
  if (m_hWnd == nullptr) return;
  const DWORD style = BS_AUTOCHECKBOX | WS_TABSTOP | (pushLike != nullptr && *pushLike ? BS_PUSHLIKE : 0);
  CreateButton(m_button, setup.label, style, At(X(1), Y(1), X(124), Y(10)), kFieldId);
  if (m_variable != nullptr) m_button.SetCheck(m_variable->GetBool() ? BST_CHECKED : BST_UNCHECKED);
  SetReady();
}

CRect CChckCtrl::GetExtent() { return CRect(0, 0, X(126), Y(12)); }

void CChckCtrl::OnSizeChanged() { Resize(m_button, m_cx - X(2), Y(10)); }

void CChckCtrl::OnChildCommand(int id, int code) {
  if (m_variable == nullptr || id != static_cast<int>(kFieldId) || code != BN_CLICKED) return;
  // An automatic check box has already switched when BN_CLICKED arrives, so GetCheck gives the new
  // state.
  m_variable->SetBool(m_button.GetCheck() == BST_CHECKED);
  ReportChange();
}

LRESULT CSettingsTextEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A multi-line edit would take Tab as text. The key press moves the focus, and the WM_CHAR that
  // follows is swallowed so that no tab character lands in the field.
  if ((message == WM_KEYDOWN || message == WM_CHAR) && (wParam == VK_TAB || wParam == L'\t')) {
    if (message == WM_KEYDOWN) {
      for (HWND up = ::GetParent(m_hWnd); up != nullptr; up = ::GetParent(up)) {
        auto* host = dynamic_cast<CTemplateSettingsHost*>(CWnd::FromHandlePermanent(up));
        // Parents without a permanent object or of another class give null and the climb goes on;
        // with no host at all, the Tab has no effect.
        if (host == nullptr) continue;
        const HWND next = ::GetNextDlgTabItem(host->GetTabHost(), m_hWnd, (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
        if (next != nullptr) ::SetFocus(next);
        break;
      }
    }
    return 0;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

CTextCtrl::CTextCtrl(const CtrlSetup& setup, const TextCtrlOptions* options) : CCtrlWnd(setup) {
  if (options != nullptr) m_options = *options;
  if (m_hWnd == nullptr) return;
  CreateStatic(m_labelStatic, m_label, SS_LEFT | SS_CENTERIMAGE, At(X(1), Y(1), X(m_indent), Y(10)));
  CreateEdit(m_edit, ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP,
             At(X(1), Y(12), m_options.infoButton ? X(112) : X(124), Y(48)), kFieldId);
  if (m_options.infoButton) {
    CreateButton(m_info, L">", BS_PUSHBUTTON | WS_TABSTOP, At(X(115), Y(12), X(9), Y(12)), kButtonId);
  }
  // A multi-line edit breaks lines at \r\n, while the variable may hold a bare \n.
  if (m_variable != nullptr) m_edit.SetWindowText(WithWindowsLineBreaks(m_variable->GetString()).c_str());
  SetReady();
}

CRect CTextCtrl::GetExtent() { return CRect(0, 0, X(126), Y(38)); }

void CTextCtrl::OnSizeChanged() {
  Resize(m_labelStatic, m_cx - X(2), Y(10));
  // At the 38 units of height GetExtent asks for, the text box gets 25 and covers 12 to 37, one
  // unit short of the bottom.
  Resize(m_edit, m_options.infoButton ? m_cx - X(14) : m_cx - X(2), m_cy - Y(13));
  Move(m_info, m_cx - X(9), Y(12));
}

void CTextCtrl::OnChildCommand(int id, int code) {
  if (m_variable == nullptr) return;
  const bool typed = id == static_cast<int>(kFieldId) && code == EN_CHANGE;
  // The id and code are tested first, so the insert runs only for a click on the button; when it
  // returns false, the variable is left alone.
  const bool inserted = id == static_cast<int>(kButtonId) && code == BN_CLICKED &&
                        InsertItemTextIntoEdit(this, 2, 0, kFieldId, m_options.sampleFile.c_str(), nullptr);
  if (!typed && !inserted) return;
  m_variable->SetString(TextOf(m_edit));
  ReportChange();
}

CVoidCtrl::CVoidCtrl(const CtrlSetup& setup, const SIZE* extent) : CCtrlWnd(setup) {
  if (extent != nullptr) m_extent = *extent;
  if (m_hWnd == nullptr) return;
  CreateStatic(m_text, setup.label, SS_LEFT, At(X(1), Y(1), X(m_indent), Y(10)));
  SetReady();
}

// The extent is kept in the template's units and converted at each call.
CRect CVoidCtrl::GetExtent() { return CRect(0, 0, X(m_extent.cx), Y(m_extent.cy)); }

void CVoidCtrl::OnSizeChanged() { Resize(m_text, m_cx - X(2), m_cy - Y(2)); }
