// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/rename/rename_file_edit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "kba/folder_items.h"
#include "kba/kim_formats.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/browser/safe_file_names.h"
#include "klu/shell/rename/rename_history.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/edit.h"
#include "platform/ui/ime.h"
#include "platform/ui/tooltip.h"
#include "platform/win/text.h"

namespace {

constexpr int kNameChars = 260;
constexpr int kMaxTipWidth = 600;
// The GetDriveType value that makes BeginRename take the item's display name instead of a path on
// disk.
constexpr int32_t kArchiveStorage = 8;
constexpr std::wstring_view kShortcut = L".lnk";
// Applies only to typed characters, in OnChar. Text that arrives by paste, undo or an input method
// is held to the shorter list in HasForbiddenCharacter.
constexpr std::wstring_view kRefusedTyped = L"\"*/:<>?\\|";

// Compares character by character after lowering each one, so names of different lengths never
// match.
bool SameText(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

size_t LastSlash(std::wstring_view path) { return path.find_last_of(L"/\\"); }

// The extension with its dot: from the last dot after the last slash; empty without one.
std::wstring_view ExtensionOf(std::wstring_view name) {
  // "a.tar.gz" gives ".gz", "dir.d/name" gives nothing because its dot lies before the slash, and
  // "name." gives just ".".
  const size_t slash = LastSlash(name);
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring_view::npos || (slash != std::wstring_view::npos && dot < slash)) return {};
  return name.substr(dot);
}

// A name no folder can hold under it: one with a slash or NUL in it.
bool HasForbiddenCharacter(std::wstring_view text) { return text.find_first_of(std::wstring_view(L"/\0", 2)) != std::wstring_view::npos; }

bool IsDotName(std::wstring_view name) { return name == L"." || name == L".."; }

bool PathExists(const std::wstring& path) {
  struct stat info {};
  // lstat does not follow links, so a link whose target is gone still counts as a name in use. Any
  // failure of the call counts as "not there".
  return lstat(kp::WideToUtf8(path).c_str(), &info) == 0;
}

// Parents for which PreTranslateMessage leaves Return and Escape alone: dialogs, list views and
// tree views.
bool IsListParent(HWND parent) {
  wchar_t name[64] = {};
  GetClassNameW(parent, name, 64);
  const std::wstring_view cls(name);
  return cls == L"#32770" || cls == L"SysListView32" || cls == L"SysTreeView32";
}

}  // namespace

CRenameFileEdit::CRenameFileEdit()
    : showExtensions(KdaHideFileExtensionInShell() ? 0 : 1),
      quickHints(KbaLoadRegBOOLW(L"Preferences\\General", L"RenameQuickHint", TRUE, 0) ? 1 : 0) {}

// CommitHistory works from lastText and the other fields, not from the window, which may already
// be gone here.
CRenameFileEdit::~CRenameFileEdit() {
  CommitHistory();
  DestroyBalloon();
}

BOOL CRenameFileEdit::PreCreateWindow(CREATESTRUCTW& cs) {
  // Without this style the edit would take no more text than fits its width.
  cs.style |= ES_AUTOHSCROLL;
  return CThemeEdit::PreCreateWindow(cs);
}

// ---- The balloon ----

void CRenameFileEdit::CreateBalloon() {
  // Callers need not check first: a second call, or one before the edit has a window, does
  // nothing.
  if (balloon.m_hWnd || !m_hWnd) return;
  if (!balloon.Create(this, TTS_BALLOON | TTS_NOPREFIX)) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // A tracking tool ignores the mouse: it appears and goes only with TTM_TRACKACTIVATE, at the
  // point given by TTM_TRACKPOSITION.
  tool.uFlags = TTF_TRACK;
  tool.hwnd = m_hWnd;
  tool.uId = 0;
  tool.lpszText = const_cast<LPWSTR>(L"");
  ::GetClientRect(m_hWnd, &tool.rect);
  balloon.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Setting a maximum width also lets the tip wrap onto several lines.
  balloon.SetMaxTipWidth(kMaxTipWidth);
}

void CRenameFileEdit::ShowBalloon(const std::wstring& text) {
  if (text.empty()) return HideBalloon();
  CreateBalloon();
  if (!balloon.m_hWnd) return;
  // TTTOOLINFOW takes a non-const pointer, so the text is passed from a local copy.
  std::wstring shown = text;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // The window and uId 0 identify the tool, so they must match what CreateBalloon registered.
  tool.hwnd = m_hWnd;
  tool.uId = 0;
  tool.lpszText = shown.data();
  balloon.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The balloon points at the middle of the edit: a client area of 200 by 20 gives (100, 10),
  // which is then turned into the screen coordinates that TTM_TRACKPOSITION expects.
  POINT middle{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ::ClientToScreen(m_hWnd, &middle);
  balloon.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(middle.x), static_cast<WORD>(middle.y)));
  balloon.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  shownBalloon = text;
}

void CRenameFileEdit::ShowBalloonString(UINT id) {
  // If the string cannot be loaded the buffer stays empty, and ShowBalloon then hides the balloon.
  wchar_t text[512] = {};
  LoadStringW(AfxGetResourceHandle(), id, text, 512);
  ShowBalloon(text);
}

void CRenameFileEdit::HideBalloon() {
  shownBalloon.clear();
  if (!balloon.m_hWnd) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = m_hWnd;
  balloon.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void CRenameFileEdit::DestroyBalloon() {
  shownBalloon.clear();
  if (balloon.m_hWnd) balloon.DestroyWindow();
}

// ---- Beginning a rename ----

void CRenameFileEdit::ResetFields() {
  fullPath.clear();
  oldName.clear();
  hiddenExtension.clear();
  hiddenShortcut.clear();
  noExtensionSplit = extensionAlwaysShown = htmlSiteAlbum = cancelled = accepted = 0;
  // With kNone, ValidateName and CommitHistory do nothing and GetNewPath gives no path, so a
  // failed BeginRename leaves an idle edit.
  kindValue = kNone;
  lastText.clear();
}

HRESULT CRenameFileEdit::ReadArchiveItem(IKdaItem* item) {
  wchar_t name[kNameChars] = {};
  if (const HRESULT hr = item->GetDisplayName(name, kNameChars); FAILED(hr)) return hr;
  if (!name[0]) return E_RENAME_NO_ITEM;
  oldName = name;
  kindValue = kArchiveItem;
  // The name is treated as a whole: all of it is selected and a changed extension brings no
  // warning. fullPath stays empty, which also skips the check for an existing file.
  noExtensionSplit = 1;
  return S_OK;
}

// A path that names both a file and a folder counts as a folder.
HRESULT CRenameFileEdit::ReadFileItem(IKdaItem* item) {
  wchar_t path[kNameChars] = {};
  if (const HRESULT hr = item->GetFilePath(path, kNameChars); FAILED(hr)) return hr;
  std::wstring text = path;
  if (text.empty()) return E_RENAME_NO_ITEM;
  // "/p/album/" becomes "/p/album", so that the last slash separates the folder from the name. A
  // lone "/" is kept.
  if (text.size() > 1 && (text.back() == L'/' || text.back() == L'\\')) text.pop_back();
  struct stat info {};
  // stat follows links, so a link counts as whatever it points to, and one without a target is
  // refused.
  if (stat(kp::WideToUtf8(text).c_str(), &info) != 0) return E_RENAME_NO_ITEM;
  if (S_ISDIR(info.st_mode)) {
    kindValue = kFolder;
  } else if (S_ISREG(info.st_mode)) {
    kindValue = kFile;
  } else {
    return E_RENAME_NO_ITEM;
  }
  const size_t slash = LastSlash(text);
  // Takes back the kind set above, so that a failure never leaves a rename half begun.
  if (slash == std::wstring::npos) return kindValue = kNone, E_FAIL;
  fullPath = text;
  // "/p/a.jpg" gives the name "a.jpg" and the folder "/p".
  oldName = text.substr(slash + 1);
  htmlSiteAlbum = InWebSiteAlbum(text.substr(0, slash)) ? 1 : 0;
  int32_t kind = 0;
  // The item's own kind is asked as well as the disk's. extensionAlwaysShown matters only where
  // the two differ, since WM_SETTEXT hides extensions for kFile alone.
  if (SUCCEEDED(item->GetKind(&kind)) && kind == KDA_KIND_FOLDER) {
    noExtensionSplit = 1;
    uint32_t flags = 0;
    if (SUCCEEDED(item->TestFlags(1, &flags)) && (flags & 1)) extensionAlwaysShown = 1;
  }
  return S_OK;
}

// An album published as a web site: the folder lies in an album whose attributes say so.
bool CRenameFileEdit::InWebSiteAlbum(const std::wstring& folder) { return IsInWebSiteAlbum(folder); }

HRESULT CRenameFileEdit::BeginRename(IKdaItem* item) {
  if (!m_hWnd) return E_UNEXPECTED;
  CreateBalloon();
  HideBalloon();
  // Must come before ResetFields: it needs the previous rename's lastText, oldName, kind and
  // accepted flag. ResetFields then clears accepted, so the same name is not committed again into
  // the emptied history.
  CommitHistory();
  ResetFields();
  if (!item) return E_INVALIDARG;
  int32_t storage = 0;
  // An item that cannot tell its drive type is treated as a file or folder on disk.
  const bool archive = SUCCEEDED(item->GetDriveType(&storage)) && storage == kArchiveStorage;
  const HRESULT hr = archive ? ReadArchiveItem(item) : ReadFileItem(item);
  if (FAILED(hr)) return hr;
  // The kind must be known by now, because the WM_SETTEXT handler uses it to decide what to hide.
  // The selection comes after, as it refers to the text just set.
  SetWindowTextW(m_hWnd, oldName.c_str());
  SelectBaseName();
  LoadHistory();
  return S_OK;
}

// ---- Quick hints ----

void CRenameFileEdit::LoadHistory() {
  completionState = 0;
  lastText.clear();
  history.clear();
  if (quickHints && kindValue != kNone) history = rename_history::Load(kindValue);
}

// Only a name the host accepted teaches the history.
void CRenameFileEdit::CommitHistory() {
  if (quickHints && accepted && kindValue != kNone) {
    // lastText is the last non-empty name read through WM_GETTEXT, so the name learnt is the one
    // that was read from the edit, not necessarily what it shows now.
    if (const auto pattern = rename_history::MakePattern(lastText, oldName, kindValue == kFile)) {
      rename_history::Add(history, pattern->pattern);
      rename_history::Save(kindValue, history);
    }
  }
  history.clear();
}

void CRenameFileEdit::Autocomplete(const std::wstring& text) {
  if (!quickHints || history.empty()) return;
  // A text that yields no pattern returns the state to 0, from which the next typed character can
  // start completion again.
  if (text.empty() || !rename_history::MakePattern(text, oldName, kindValue == kFile)) {
    completionState = 0;
    return;
  }
  // completionState is 0 when idle, 1 while completing and 2 after an editing key. Typing "a"
  // moves 0 to 1; Backspace then sets 2, and further typing completes nothing until a text without
  // a pattern resets it to 0.
  if (completionState != 1) return;
  const auto completion = rename_history::Complete(text, oldName, kindValue == kFile, history);
  if (!completion) return;
  // This passes through WindowProc's WM_SETTEXT, which splits the hidden parts off again, so the
  // completion must be a complete name including its extension.
  SetWindowTextW(m_hWnd, completion->text.c_str());
  SetSel(static_cast<int>(completion->selectionStart), static_cast<int>(completion->selectionEnd));
  SendMessage(EM_SCROLLCARET);
  ShowOneTimeHint();
}

// The explanation shows once per process, and only until the user has seen it once.
void CRenameFileEdit::ShowOneTimeHint() {
  static bool shown = false;
  if (!quickHints || shown) return;
  // Set before the registry is read, so the stored flag is looked up at most once per process,
  // whichever edit comes first.
  shown = true;
  if (!KbaLoadRegBOOLW(L"RenameQuickHint", L"OneTimeInfo", TRUE, 0)) return;
  ShowBalloonString(IDS_RENAME_QUICK_HINT);
  KbaSaveRegBOOLW(L"RenameQuickHint", L"OneTimeInfo", FALSE, 0);
}

// ---- The text ----

void CRenameFileEdit::SetVisibleText(const std::wstring& text) {
  // Goes straight to the base class. WindowProc's own WM_SETTEXT would split again: with "a.b"
  // visible and ".jpg" hidden, it would take ".b" for the extension and lose ".jpg".
  CThemeEdit::WindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring CRenameFileEdit::VisibleText() {
  const auto length = static_cast<size_t>(CThemeEdit::WindowProc(WM_GETTEXTLENGTH, 0, 0));
  // WM_GETTEXT counts the terminator in the size it is given but not in its result, hence one
  // character more here and the trim afterwards.
  std::wstring text(length + 1, L'\0');
  text.resize(static_cast<size_t>(CThemeEdit::WindowProc(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// The visible text with the hidden extension and ".lnk" after it (none when it is empty).
std::wstring CRenameFileEdit::CompleteText() {
  std::wstring text = VisibleText();
  // The order reverses the split in WM_SETTEXT: "photo", then ".jpg", then ".lnk".
  if (!text.empty()) text += hiddenExtension + hiddenShortcut;
  return text;
}

// "." and ".." name no new file: they read back as no name.
LRESULT CRenameFileEdit::OnGetText(WPARAM size, wchar_t* buffer) {
  std::wstring text = CompleteText();
  if (IsDotName(text)) text.clear();
  // Kept for CommitHistory, even when the caller's buffer is missing. An empty reading leaves the
  // earlier name in place.
  if (!text.empty()) lastText = text;
  if (!buffer || size == 0) return 0;
  // The size includes the terminator: with room for 5, "photo" is returned as "phot" and the
  // result is 4.
  const size_t count = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::copy_n(text.data(), count, buffer);
  buffer[count] = L'\0';
  return static_cast<LRESULT>(count);
}

void CRenameFileEdit::SelectBaseName() {
  if (showExtensions && !noExtensionSplit) {
    std::wstring_view name = oldName;
    // WM_SETTEXT has taken a file's ".lnk" out of the visible text, so it must not count here:
    // "photo.jpg.lnk" shows as "photo.jpg", and characters 0 to 5 are selected.
    if (SameText(ExtensionOf(name), kShortcut)) name.remove_suffix(kShortcut.size());
    const std::wstring_view extension = kindValue == kFile ? ExtensionOf(name) : std::wstring_view();
    SetSel(0, static_cast<int>(name.size() - extension.size()));
  } else {
    SetSel(0, -1);
  }
  SendMessage(EM_SCROLLCARET);
}

HRESULT CRenameFileEdit::GetNewPath(wchar_t* buffer, int size) {
  // The result is 1 when a path was written and 0 when there is none. Both pass SUCCEEDED, so a
  // caller has to compare the value. Only an archive item, which has no path, gives a failure
  // code.
  if (!buffer || size <= 0) return 0;
  buffer[0] = L'\0';
  if (kindValue == kArchiveItem) return E_FAIL;
  const size_t slash = LastSlash(fullPath);
  const std::wstring name = CompleteText();
  if (kindValue == kNone || slash == std::wstring::npos || IsDotName(name) || HasForbiddenCharacter(name)) return 0;
  const std::wstring path = fullPath.substr(0, slash + 1) + name;
  const size_t count = std::min(path.size(), static_cast<size_t>(size) - 1);
  std::copy_n(path.data(), count, buffer);
  buffer[count] = L'\0';
  return 1;
}

// ---- Checking the name ----

bool CRenameFileEdit::HasSameExtension(const std::wstring& a, const std::wstring& b) const {
  // Two names of the same known format match even if their extensions are spelled differently.
  // Format 0 on both sides decides nothing, so the extensions themselves are compared, ignoring
  // case.
  const UINT format_a = KIMGetFormatFileNDAW(a.c_str()), format_b = KIMGetFormatFileNDAW(b.c_str());
  if (format_a != format_b) return false;
  if (format_a != 0) return true;
  return SameText(ExtensionOf(a), ExtensionOf(b));
}

void CRenameFileEdit::ValidateName(const std::wstring& text) {
  // A change of case alone stops here; further down, a file system that ignores case would report
  // the file as its own duplicate.
  if (kindValue == kNone || text.empty() || SameText(text, oldName)) return;
  // The checks only inform and never alter the text. There is one balloon, so the first check that
  // fails decides what it says.
  if (IsDotName(text) || HasForbiddenCharacter(text)) return ShowBalloonString(IDS_RENAME_BAD_CHARACTER);
  if (showExtensions && !noExtensionSplit && !HasSameExtension(oldName, text)) {
    return ShowBalloonString(IDS_RENAME_EXTENSION_CHANGES);
  }
  const size_t slash = LastSlash(fullPath);
  if (slash != std::wstring::npos && PathExists(fullPath.substr(0, slash + 1) + text)) {
    return ShowBalloonString(IDS_RENAME_NAME_EXISTS);
  }
  wchar_t safe[kNameChars] = {};
  if (slash != std::wstring::npos && htmlSiteAlbum && !MakeSafeFileName(text.c_str(), safe, kNameChars)) {
    return ShowBalloonString(IDS_RENAME_NOT_WEB_SAFE);
  }
  HideBalloon();
}

// ---- Messages ----

// Whatever the message puts into the edit (a paste, an input method's text, an undo), a "/"
// or NUL it brings is refused: the text and selection before it come back. A typed character
// has the new name checked.
LRESULT CRenameFileEdit::GuardedChange(UINT message, WPARAM wParam, LPARAM lParam, bool typed) {
  // Only the visible part is saved and put back; the hidden extension is not touched by these
  // messages.
  const std::wstring before = VisibleText();
  int start = 0, end = 0;
  GetSel(start, end);
  const LRESULT result = CThemeEdit::WindowProc(message, wParam, lParam);
  if (HasForbiddenCharacter(VisibleText())) {
    SetVisibleText(before);
    SetSel(start, end);
    ShowBalloonString(IDS_RENAME_BAD_CHARACTER);
  } else if (typed) {
    const std::wstring text = CompleteText();
    ValidateName(text);
    // Control characters such as Backspace (8) arrive as typed too, but must not start completion.
    if (quickHints && wParam >= 32 && completionState == 0) completionState = 1;
    Autocomplete(text);
  }
  return result;
}

LRESULT CRenameFileEdit::OnChar(UINT message, WPARAM wParam, LPARAM lParam) {
  // NUL is tested separately because kRefusedTyped, built from a literal, ends before its
  // terminator. Returning here keeps the character from ever reaching the edit.
  if (kRefusedTyped.find(static_cast<wchar_t>(wParam)) != std::wstring_view::npos || wParam == 0) {
    ShowBalloonString(IDS_RENAME_BAD_CHARACTER);
    return 0;
  }
  return GuardedChange(message, wParam, lParam, true);
}

BOOL CRenameFileEdit::PreTranslateMessage(MSG* pMsg) {
  if (endOnReturn && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    const HWND parent = ::GetParent(m_hWnd);
    if (parent && !IsListParent(parent)) {
      // Set before the focus moves, because SetFocus sends WM_KILLFOCUS at once and its handlers
      // may already need to tell Escape from Return.
      cancelled = pMsg->wParam == VK_ESCAPE;
      ::SetFocus(parent);
      return TRUE;
    }
  }
  return CThemeEdit::PreTranslateMessage(pMsg);
}

LRESULT CRenameFileEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CThemeEdit::WindowProc(message, wParam, lParam);
      // A result of -1 means the window is being refused, so no balloon is made for it.
      if (result != -1) CreateBalloon();
      return result;
    }
    case WM_DESTROY:
      DestroyBalloon();
      return CThemeEdit::WindowProc(message, wParam, lParam);
    case WM_SETTEXT: {
      // Whatever an earlier text had hidden must go first, or CompleteText would append it to the
      // new one.
      hiddenExtension.clear();
      hiddenShortcut.clear();
      std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
      if (kindValue == kFile) {
        // ".lnk" is hidden from a file's name even when extensions are shown. It comes off first,
        // so that "photo.jpg.lnk" next yields ".jpg" as the extension and leaves "photo" visible.
        if (const std::wstring_view link = ExtensionOf(text); SameText(link, kShortcut)) {
          hiddenShortcut = link;
          text.resize(text.size() - link.size());
        }
        if (!showExtensions && !extensionAlwaysShown) {
          hiddenExtension = ExtensionOf(text);
          text.resize(text.size() - hiddenExtension.size());
        }
      }
      return CThemeEdit::WindowProc(message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    }
    case WM_GETTEXT:
      return OnGetText(wParam, reinterpret_cast<wchar_t*>(lParam));
    case WM_GETTEXTLENGTH: {
      const std::wstring text = CompleteText();
      // Must agree with OnGetText, since callers size their buffers by this: the hidden parts
      // count, and "." and ".." have length 0.
      return IsDotName(text) ? 0 : static_cast<LRESULT>(text.size());
    }
    case WM_CHAR:
      return OnChar(message, wParam, lParam);
    case WM_KEYDOWN:
      // Editing keys suspend the completion until the name stops yielding a pattern.
      if (quickHints && completionState == 1 &&
          (wParam == VK_BACK || wParam == VK_DELETE || (wParam >= VK_END && wParam <= VK_DOWN))) {
        // The range from VK_END to VK_DOWN covers End, Home and the four arrows. State 2 rather
        // than 0 keeps the next typed character from bringing back a completion the user has just
        // removed.
        completionState = 2;
      }
      return GuardedChange(message, wParam, lParam, false);
    case WM_PASTE:
    case WM_IME_COMPOSITION:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
      // These changes are only guarded against forbidden characters: they bring neither a name
      // check nor a completion.
      return GuardedChange(message, wParam, lParam, false);
    default:
      return CThemeEdit::WindowProc(message, wParam, lParam);
  }
}
