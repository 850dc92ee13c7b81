// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/templates/template_editors.h"

#include <algorithm>
#include <cwchar>

#include "klu/controls/menus/ext_menu.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"

// Keeps file-name and folder-path templates free of forbidden characters and inserts tokens picked
// from popup menus. An edit update reaches the combo as a WM_COMMAND, and the combo filters the
// text before its base class sees the message. The menus end in a token cut out of the chosen
// item's caption, which replaces the edit's selection. Because a button or menu can take the
// focus, the edits save their selection on WM_KILLFOCUS. Filtering works once SubclassEdit has
// attached the edit child.
const wchar_t kNameForbidden[] = L"\\/:*?\"|<>";
// Unlike a name, a path may hold slashes and backslashes, so its folders can be separated.
const wchar_t kPathForbidden[] = L":*?\"|<>";

namespace {

struct TokenOfCommand {
  UINT command;
  const wchar_t* token;
};
// Fallback for menu captions that carry no brace; NameTokenOfItem looks here by command.
constexpr TokenOfCommand kNameTokens[] = {
    {10605, L"{A}"}, {10606, L"{C}"}, {10607, L"{D}"}, {10608, L"{E}"}, {10609, L"{h}"}, {10610, L"{m}"},
    {10611, L"{M}"}, {10612, L"{N}"}, {10613, L"{s}"}, {10614, L"{T}"}, {10615, L"{Y}"},
};

struct LongForm {
  const wchar_t* shortToken;
  const wchar_t* longToken;
};
// Case matters: {M} is the month and {m} the minute. {A} and {T} have no entry and keep their
// short form.
constexpr LongForm kLongForms[] = {
    {L"{N}", L"{NAME}"},   {L"{E}", L"{EXT}"},      {L"{Y}", L"{YEAR}"},
    {L"{M}", L"{MONTH}"},  {L"{D}", L"{DAY}"},      {L"{h}", L"{HOUR}"},
    {L"{m}", L"{MINUTE}"}, {L"{s}", L"{SECOND}"},   {L"{C}", L"{COUNTER}"},
};

constexpr int kMenuTextLength = 260;

std::wstring WindowText(const CWnd& wnd) {
  CString text;
  wnd.GetWindowText(text);
  return std::wstring(text.GetString());
}

// `flags` decides whether `item` is a position or a command. The zeroed buffer yields an empty
// string when nothing is copied, and a caption is cut at 260 characters.
std::wstring MenuItemText(HMENU menu, UINT item, UINT flags) {
  wchar_t text[kMenuTextLength + 1] = {};
  GetMenuStringW(menu, item, text, kMenuTextLength + 1, flags);
  return text;
}

// TPM_RETURNCMD asks for the chosen command as the result instead of a WM_COMMAND to the owner;
// callers take 0 as no choice.
UINT TrackTokenMenu(HMENU menu, POINT screen, HWND owner) {
  return ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, owner, nullptr, TRUE);
}

// Filters the edit child's text on each update, as the user types.
void FilterEdit(CEdit& edit, const wchar_t* forbidden, bool allowAsterisk) {
  edit.LimitText(kTemplateTextLimit);
  if (!edit.GetModify()) return;
  int start = 0, end = 0;
  // The selection is read first because setting the window text resets it. Should that call bring
  // another update, the filtered text has nothing left to remove and the nested pass stops.
  edit.GetSel(start, end);
  std::wstring text = WindowText(edit);
  if (!FilterTemplateText(text, forbidden, allowAsterisk, start, end)) return;
  edit.SetWindowText(text.c_str());
  edit.SetSel(start, end);
}

bool IsControlCharacter(wchar_t c) { return c < L' ' || c == L'\x7f'; }

bool IsEditUpdate(UINT message, WPARAM wParam) {
  return message == WM_COMMAND && LOWORD(wParam) == CHistoryComboBox::kEditId && HIWORD(wParam) == EN_UPDATE;
}

bool IsRightRelease(const MSG* msg, HWND edit) { return msg->message == WM_RBUTTONUP && msg->hwnd == edit; }

}  // namespace

// Removes control and forbidden characters in place and returns whether it removed one. With "a:b"
// and the caret at 2, the colon at index 1 goes, leaving "ab" with the caret at 1. Where asterisks
// are allowed, text that begins with one is left wholly unfiltered; an asterisk further on, as in
// "a*b", is still removed.
bool FilterTemplateText(std::wstring& text, const wchar_t* forbidden, bool allowAsterisk, int& selStart,
                        int& selEnd) {
  if (allowAsterisk && !text.empty() && text[0] == L'*') return false;
  bool changed = false;
  for (size_t i = 0; i < text.size();) {
    if (!IsControlCharacter(text[i]) && !std::wcschr(forbidden, text[i])) {
      ++i;
      continue;
    }
    text.erase(i, 1);
    changed = true;
    // Only the ends behind the removed character move with the text.
    const int index = static_cast<int>(i);
    if (selStart > index) --selStart;
    if (selEnd > index) --selEnd;
  }
  return changed;
}

// Refuses a leading separator, a control character or a component that is exactly "..". So
// "a/../b" fails while "a..b/c" passes, as does empty text.
bool IsContainedFolderTemplate(std::wstring_view text) {
  const auto separator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
  if (!text.empty() && separator(text.front())) return false;
  if (std::any_of(text.begin(), text.end(), IsControlCharacter)) return false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !separator(text[end])) ++end;
    if (text.substr(start, end - start) == L"..") return false;
    start = end + 1;
  }
  return true;
}

// Replaces one token: the first in table order that occurs in the text, at its first occurrence.
// "Year {Y}" becomes "Year {YEAR}"; text without a listed token comes back unchanged, which tells
// the caller to leave the item alone.
std::wstring LongFormItemText(const std::wstring& text) {
  for (const LongForm& form : kLongForms) {
    const size_t at = text.find(form.shortToken);
    if (at == std::wstring::npos) continue;
    std::wstring out = text;
    out.replace(at, std::wcslen(form.shortToken), form.longToken);
    return out;
  }
  return text;
}

// The caption wins over the command, so an item rewritten to "{YEAR}" inserts the long form. An
// unclosed brace yields the rest of the caption.
std::wstring NameTokenOfItem(const std::wstring& text, UINT command) {
  const size_t open = text.find(L'{');
  if (open != std::wstring::npos) {
    const size_t close = text.find(L'}', open);
    return close == std::wstring::npos ? text.substr(open) : text.substr(open, close - open + 1);
  }
  for (const TokenOfCommand& entry : kNameTokens) {
    if (entry.command == command) return entry.token;
  }
  return {};
}

// The token is what follows the first tab; without a tab the result is empty and nothing is
// inserted.
std::wstring PathTokenOfItem(const std::wstring& text) {
  const size_t tab = text.find(L'\t');
  return tab == std::wstring::npos ? std::wstring() : text.substr(tab + 1);
}

// ---- name template ----

BOOL CNameTemplateEdit::IsExtendedText() const {
  if (extended) return TRUE;
  const std::wstring text = WindowText(*this);
  return !text.empty() && text[0] == L'*' ? TRUE : FALSE;
}

void CNameTemplateEdit::ShowTokenMenu(POINT client) {
  const HMENU menu = LoadLanguagePopupMenu(kNameTemplateMenu);
  if (!menu) return;
  if (IsExtendedText()) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      const UINT command = GetMenuItemID(menu, i);
      // Separators report 0 and submenus -1; neither has a token to lengthen.
      if (command == 0 || command == static_cast<UINT>(-1)) continue;
      const std::wstring text = MenuItemText(menu, i, MF_BYPOSITION);
      const std::wstring shown = LongFormItemText(text);
      // The command is kept, since the chosen item's caption is later looked up by it.
      if (shown != text) ModifyMenuW(menu, i, MF_BYPOSITION | MF_STRING, command, shown.c_str());
    }
  }
  RECT window{};
  GetWindowRect(&window);
  const UINT chosen = TrackTokenMenu(menu, POINT{window.left + client.x, window.top + client.y}, m_hWnd);
  // The caption must be read before DestroyMenu.
  const std::wstring token = chosen ? NameTokenOfItem(MenuItemText(menu, chosen, MF_BYCOMMAND), chosen) : L"";
  DestroyMenu(menu);
  if (!token.empty()) ReplaceSel(token.c_str(), FALSE);
}

BOOL CNameTemplateEdit::PreTranslateMessage(MSG* msg) {
  if (IsRightRelease(msg, m_hWnd)) {
    ShowTokenMenu(POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)});
    // Swallowing the release keeps the edit's own context menu from opening as well.
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

LRESULT CNameTemplateEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KILLFOCUS) GetSel(savedStart, savedEnd);
  return CEdit::WindowProc(message, wParam, lParam);
}

// Destroys the subclassed window while its `edit` object still exists.
CNameTemplateCombo::~CNameTemplateCombo() {
  if (edit.m_hWnd) edit.DestroyWindow();
}

void CNameTemplateCombo::SubclassEdit() {
  if (edit.m_hWnd) return;
  const HWND child = ::GetDlgItem(m_hWnd, CHistoryComboBox::kEditId);
  if (child) edit.SubclassWindow(child);
}

void CNameTemplateCombo::RestoreSelection() { edit.SetSel(edit.savedStart, edit.savedEnd); }

// Saves the caret after inserting, so repeated calls line up: from 2, "{N}" moves it to 5, where
// the next token goes.
void CNameTemplateCombo::InsertToken(const wchar_t* text) {
  RestoreSelection();
  edit.ReplaceSel(text, TRUE);
  edit.GetSel(edit.savedStart, edit.savedEnd);
}

LRESULT CNameTemplateCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsEditUpdate(message, wParam) && edit.m_hWnd) FilterEdit(edit, kNameForbidden, allowAsterisk != FALSE);
  return CComboBox::WindowProc(message, wParam, lParam);
}

LRESULT CNameTemplateButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // For WM_SETFOCUS, wParam is the window that lost the focus, possibly null.
  if (message == WM_SETFOCUS) previousFocus = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
  return CKBitmapButton::WindowProc(message, wParam, lParam);
}

// ---- path template ----

void CPathTemplateEdit::ShowTokenMenu(POINT screen) {
  const HMENU menu = LoadLanguagePopupMenu(static_cast<UINT>(menuId));
  if (!menu) return;
  const UINT chosen = TrackTokenMenu(menu, screen, m_hWnd);
  const std::wstring token = chosen ? PathTokenOfItem(MenuItemText(menu, chosen, MF_BYCOMMAND)) : L"";
  DestroyMenu(menu);
  if (token.empty()) return;
  // While the edit has the focus its live selection counts, and the saved one may be stale.
  if (::GetFocus() != m_hWnd) SetSel(savedStart, savedEnd);
  ReplaceSel(token.c_str(), FALSE);
}

BOOL CPathTemplateEdit::PreTranslateMessage(MSG* msg) {
  // A zero menuId leaves the right click to the edit.
  if (menuId != 0 && IsRightRelease(msg, m_hWnd)) {
    POINT at{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    ClientToScreen(&at);
    ShowTokenMenu(at);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

LRESULT CPathTemplateEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KILLFOCUS) GetSel(savedStart, savedEnd);
  return CEdit::WindowProc(message, wParam, lParam);
}

CPathTemplateCombo::~CPathTemplateCombo() {
  if (edit.m_hWnd) edit.DestroyWindow();
}

// The menu is fixed by the first successful call; later calls return early and don't change it.
void CPathTemplateCombo::SubclassEdit(int menuId) {
  if (edit.m_hWnd) return;
  const HWND child = ::GetDlgItem(m_hWnd, kEditId);
  if (!child) return;
  edit.SubclassWindow(child);
  edit.menuId = menuId;
}

LRESULT CPathTemplateCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsEditUpdate(message, wParam) && edit.m_hWnd) FilterEdit(edit, kPathForbidden, false);
  return CHistoryComboBox::WindowProc(message, wParam, lParam);
}

LRESULT CPathTemplateButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class finishes the click before the menu opens, and its result is still what is
  // returned.
  const LRESULT result = CKBitmapButton::WindowProc(message, wParam, lParam);
  if (message == WM_LBUTTONUP && combo && combo->GetEdit().m_hWnd) {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(&at);
    combo->GetEdit().ShowTokenMenu(at);
  }
  return result;
}
