// SPDX-License-Identifier: GPL-3.0-or-later
// Window fields (Get/SetWindowLongPtr), text, properties and the queries of the window tree.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/paint.h"
#include "platform/ui/core/src/window_create.h"
#include "platform/ui/core/src/window_pos.h"
#include "platform/ui/ipc/src/peer_windows.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

// Property names: strings compare without case; atoms become "#<number>", as Windows
// names integer atoms.
std::wstring PropertyKey(LPCWSTR name) {
  // An atom is a small number in place of a pointer and must not be read as text. Atom 5 becomes
  // "#5", so the string "#5" names the same property.
  if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name));
  return name;
}

// Call with the lock held and compare the result with properties.end(); the iterator is invalid
// once the list changes.
auto FindProperty(Window& window, const std::wstring& key) {
  return std::find_if(window.properties.begin(), window.properties.end(),
                      [&](const auto& entry) { return kp::EqualsNoCase(entry.first, key); });
}

LONG_PTR ReadField(const Window& window, int index) {
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window.proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window.instance);
    // One index serves two relations: a top-level window reports its owner, since its parent is
    // just the desktop, and a child reports its parent.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(IsTopLevel(window) ? window.owner : window.parent);
    case GWLP_ID: return window.id;
    case GWLP_USERDATA: return window.user_data;
    // Going through LONG extends the sign, so a style with the top bit set, such as WS_POPUP,
    // comes back as a negative number, equal to what GetWindowLongW returns.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(window.style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(window.ex_style));
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}

// An index from 0 up is a byte offset into the window's extra memory, where `size` tells how much
// to read; negative ones name the fixed fields, which ignore `size`.
LONG_PTR GetLong(HWND hwnd, int index, size_t size) {
  const WindowGuard lock(WindowLock());
  const Window* window = CheckedWindow(hwnd);
  if (!window) return 0;
  if (index >= 0) return ReadExtra(window->extra, index, size);
  return ReadField(*window, index);
}

// Styles change with WM_STYLECHANGING (which may alter the new value) and WM_STYLECHANGED.
LONG_PTR SetStyle(HWND hwnd, int index, DWORD value) {
  DWORD old_value = 0;
  {
    // The lock covers only the reading of the old style, because the window procedure called next
    // must run without it.
    const WindowGuard lock(WindowLock());
    const Window* window = CheckedWindow(hwnd);
    if (!window) return 0;
    old_value = index == GWL_STYLE ? window->style : window->ex_style;
  }
  STYLESTRUCT change{old_value, value};
  SendToWindow(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  {
    const WindowGuard lock(WindowLock());
    // Looked up again because the procedure may have destroyed the window while handling
    // WM_STYLECHANGING; the earlier pointer cannot be kept across that call.
    Window* const window = FindWindowLocked(hwnd);
    if (!window) return 0;
    (index == GWL_STYLE ? window->style : window->ex_style) = change.styleNew;
    DcPlacesChanged();
  }
  SendToWindow(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  return static_cast<LONG_PTR>(static_cast<LONG>(old_value));
}

// Writes a fixed field and answers its former value, read beforehand by ReadField. For an unknown
// index ReadField has already set ERROR_INVALID_INDEX, and the result is 0.
LONG_PTR SetField(Window& window, int index, LONG_PTR value) {
  LONG_PTR previous = ReadField(window, index);
  switch (index) {
    case GWLP_WNDPROC: window.proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: window.instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      // Only the owner of a top-level window changes here. A child keeps its parent, as moving it
      // needs the list and surface work done by Reparent.
      if (IsTopLevel(window)) window.owner = reinterpret_cast<HWND>(value);
      break;
    case GWLP_ID: window.id = value; break;
    case GWLP_USERDATA: window.user_data = value; break;
    default: previous = 0; break;
  }
  return previous;
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t size) {
  // Windows of other processes are not in the local table, so this must be tested before any local
  // lookup.
  if (index == GWL_STYLE && ipc::IsPeerWindow(hwnd)) return ipc::SetPeerWindowStyle(hwnd, value);
  // Styles leave before the lock is taken, since SetStyle sends messages.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) return SetStyle(hwnd, index, static_cast<DWORD>(value));
  const WindowGuard lock(WindowLock());
  Window* const window = CheckedWindow(hwnd);
  if (!window) return 0;
  if (index >= 0) return WriteExtra(window->extra, index, size, value);
  // A previous value of 0 looks like a failure, so the error is cleared to let callers tell them
  // apart. It must happen before SetField, which may set ERROR_INVALID_INDEX.
  SetLastError(ERROR_SUCCESS);
  return SetField(*window, index, value);
}

// Answers the commands about the window itself first, then those that need its siblings. An empty
// result is null without an error, while an unknown window or command sets one.
HWND Relative(HWND hwnd, UINT command) {
  const WindowGuard lock(WindowLock());
  const Window* window = CheckedWindow(hwnd);
  if (!window) return nullptr;
  if (command == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  if (command == GW_OWNER) return window->owner;
  if (command == GW_ENABLEDPOPUP) return nullptr;
  if (command > GW_ENABLEDPOPUP) {
    SetLastError(ERROR_INVALID_GW_COMMAND);
    return nullptr;
  }
  // The desktop has no parent and therefore no siblings.
  const Window* parent = FindWindowLocked(window->parent);
  if (!parent || parent->children.empty()) return nullptr;
  const auto& list = parent->children;
  const auto self = std::find(list.begin(), list.end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    // The list runs from top to bottom, so the next window is the one below it in z-order.
    case GW_HWNDNEXT: return (self == list.end() || self + 1 == list.end()) ? nullptr : *(self + 1);
    // Only GW_HWNDPREV is left at this point, because the larger commands have returned above. The
    // first window has nothing above it.
    default: return (self == list.begin() || self == list.end()) ? nullptr : *(self - 1);
  }
}

HWND Ancestor(HWND hwnd, UINT flags) {
  const WindowGuard lock(WindowLock());
  Window* window = CheckedWindow(hwnd);
  // The desktop has no ancestor of any kind.
  if (!window || hwnd == DesktopHandle()) return nullptr;
  if (flags == GA_PARENT) return window->parent;
  // The start for GA_ROOT and GA_ROOTOWNER; any flag other than these and GA_PARENT is treated as
  // GA_ROOT.
  Window* root = TopLevelOf(*window);
  if (flags == GA_ROOTOWNER) {
    while (root && root->owner) root = FindWindowLocked(root->owner);
  }
  return root ? root->handle : nullptr;
}

bool IsDescendant(HWND parent, HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  // Stops at the first window without WS_CHILD, so an ordinary top-level window is not a child of
  // the desktop. Only parents are compared, so a window is not its own descendant.
  while (window && (window->style & WS_CHILD)) {
    if (window->parent == parent) return true;
    window = FindWindowLocked(window->parent);
  }
  return false;
}

// Works on a list of handles collected earlier and holds no lock while `proc` runs, so the
// callback may create, move or destroy windows. An empty list counts as a complete run and gives
// TRUE.
BOOL EnumList(const std::vector<HWND>& windows, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  for (HWND hwnd : windows) {
    // Skips windows that an earlier callback destroyed. The first FALSE from `proc` ends the
    // enumeration and becomes the result.
    if (IsWindow(hwnd) && !proc(hwnd, lParam)) return FALSE;
  }
  return TRUE;
}

// Null accepts any class, a small number is compared as an atom, and a string is compared by name
// without case.
bool ClassMatches(const Window& window, LPCWSTR name) {
  if (!name) return true;
  if (IS_INTRESOURCE(name)) return window.window_class->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return kp::EqualsNoCase(window.window_class->name, name);
}

HWND FindChild(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR window_name) {
  const WindowGuard lock(WindowLock());
  if (parent == HWND_MESSAGE) return nullptr;
  // A null parent means the desktop, so its children, the top-level windows, are searched.
  const Window* level = parent ? CheckedWindow(parent) : &DesktopWindowLocked();
  if (!level) return nullptr;
  const auto& list = level->children;
  auto it = list.begin();
  // The search resumes behind `after`, which lets a caller walk through all matches by passing the
  // last result back. If `after` is not a child of this parent, the iterator is at the end and
  // nothing is found.
  if (after) {
    it = std::find(list.begin(), list.end(), after);
    if (it != list.end()) ++it;
  }
  for (; it != list.end(); ++it) {
    const Window* window = FindWindowLocked(*it);
    if (window && ClassMatches(*window, class_name) && (!window_name || kp::EqualsNoCase(window->text, window_name))) {
      return *it;
    }
  }
  // Finding no match is not an error, which sets it apart from a bad parent handle.
  SetLastError(ERROR_SUCCESS);
  return nullptr;
}

// The child leaves its old parent, whose area under it is painted again, and shows in the new
// one; its rectangle keeps its numbers, now in the new parent's client coordinates.
HWND Reparent(HWND child, HWND new_parent) {
  HWND previous = nullptr;
  RECT uncovered{};
  bool was_visible = false;
  {
    const WindowGuard lock(WindowLock());
    Window* const window = CheckedWindow(child);
    if (!window) return nullptr;
    Window* const target = new_parent ? CheckedWindow(new_parent) : &DesktopWindowLocked();
    if (!target || child == DesktopHandle()) return nullptr;
    // The parent, rectangle and visibility have to be noted before the relinking, as visibility
    // depends on the old chain of ancestors.
    previous = window->parent;
    uncovered = window->window_rect;
    was_visible = VisibleLocked(*window);
    if (Window* old_parent = FindWindowLocked(previous)) UnlinkWindow(*old_parent, child);
    window->parent = target->handle;
    // The window joins its new siblings at the top of the z-order.
    LinkWindow(*target, child, HWND_TOP);
    // Only top-level windows have a surface, so one that becomes top-level gets it fitted and one
    // that becomes a child gives it up.
    if (IsTopLevel(*window)) {
      FitSurface(*window);
    } else {
      window->surface.reset();
      DcPlacesChanged();
    }
  }
  // Repainting is requested after the lock is released. A window that was hidden, itself or
  // through an ancestor, covered nothing in the old parent.
  if (was_visible && previous != new_parent) InvalidateUncovered(previous, uncovered);
  InvalidateWindow(child, true, true, true);
  return previous;
}

}  // namespace
}  // namespace kp::ui

BOOL IsWindow(HWND hWnd) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    // Handles of other processes are asked about first, as they do not appear in the local table.
    if (kp::ui::ipc::IsPeerWindow(hWnd)) return kp::ui::ipc::IsLivePeerWindow(hWnd);
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    return kp::ui::FindWindowLocked(hWnd) != nullptr;
  });
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
  return kp::ui::RunGuarded<LONG_PTR>(0, [&] { return kp::ui::GetLong(hWnd, nIndex, sizeof(LONG_PTR)); });
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return kp::ui::RunGuarded<LONG_PTR>(0, [&] { return kp::ui::SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR)); });
}

LONG GetWindowLongW(HWND hWnd, int nIndex) {
  // Asks for 4 bytes of extra memory and cuts fixed fields down to 32 bits, so pointers need
  // GetWindowLongPtrW.
  return kp::ui::RunGuarded<LONG>(0, [&] { return static_cast<LONG>(kp::ui::GetLong(hWnd, nIndex, sizeof(LONG))); });
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return kp::ui::RunGuarded<LONG>(
      0, [&] { return static_cast<LONG>(kp::ui::SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG))); });
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The text is set by the window's own procedure through WM_SETTEXT, so a control can treat it in
  // its own way. No lock is held during the call.
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  // The buffer is emptied first, so it holds a terminated string even if the window is unknown or
  // its procedure writes nothing.
  lpString[0] = L'\0';
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(
      SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthW(HWND hWnd) { return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    kp::ui::Window* const window = kp::ui::CheckedWindow(hWnd);
    // Null has to be refused before PropertyKey, which would take it for atom 0 and make the key
    // "#0".
    if (!window || !lpString) return FALSE;
    const std::wstring key = kp::ui::PropertyKey(lpString);
    const auto found = kp::ui::FindProperty(*window, key);
    if (found != window->properties.end()) {
      // A name occurs once in the list: setting it again replaces the value. The handle is only
      // stored; the window never releases it.
      found->second = hData;
    } else {
      window->properties.emplace_back(key, hData);
    }
    return TRUE;
  });
}

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) {
  return kp::ui::RunGuarded<HANDLE>(nullptr, [&]() -> HANDLE {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    kp::ui::Window* const window = kp::ui::CheckedWindow(hWnd);
    if (!window || !lpString) return nullptr;
    const auto found = kp::ui::FindProperty(*window, kp::ui::PropertyKey(lpString));
    // Null means that the property is absent or that null was stored under it.
    return found == window->properties.end() ? nullptr : found->second;
  });
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) {
  return kp::ui::RunGuarded<HANDLE>(nullptr, [&]() -> HANDLE {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    kp::ui::Window* const window = kp::ui::CheckedWindow(hWnd);
    if (!window || !lpString) return nullptr;
    const auto found = kp::ui::FindProperty(*window, kp::ui::PropertyKey(lpString));
    if (found == window->properties.end()) return nullptr;
    // Copied out before the erase, which invalidates the iterator. The caller gets the handle back
    // and decides what happens to it.
    const HANDLE data = found->second;
    window->properties.erase(found);
    return data;
  });
}

DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* lpdwProcessId) {
  const DWORD thread = kp::ui::WindowThread(hWnd);
  if (!thread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The table holds only windows of this process, so one process id fits them all.
  if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(getpid());
  return thread;
}

BOOL IsWindowUnicode(HWND hWnd) { return IsWindow(hWnd); }

HWND GetDesktopWindow() { return kp::ui::RunGuarded<HWND>(nullptr, [] { return kp::ui::DesktopHandle(); }); }

HWND GetParent(HWND hWnd) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&]() -> HWND {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    const kp::ui::Window* window = kp::ui::CheckedWindow(hWnd);
    if (!window) return nullptr;
    // WS_CHILD is tested before WS_POPUP, so a window with both reports its parent. A window with
    // neither reports null even when it has an owner; GetWindow with GW_OWNER shows that one.
    if (window->style & WS_CHILD) return window->parent;
    return (window->style & WS_POPUP) ? window->owner : nullptr;
  });
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&] {
    if (kp::ui::ipc::IsPeerWindow(hWndChild)) return kp::ui::ipc::ReparentPeerWindow(hWndChild, hWndNewParent);
    return kp::ui::Reparent(hWndChild, hWndNewParent);
  });
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&] { return kp::ui::Relative(hWnd, uCmd); });
}

HWND GetNextWindow(HWND hWnd, UINT wCmd) { return GetWindow(hWnd, wCmd); }

HWND GetTopWindow(HWND hWnd) { return GetWindow(hWnd ? hWnd : GetDesktopWindow(), GW_CHILD); }

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&] { return kp::ui::Ancestor(hwnd, gaFlags); });
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::IsDescendant(hWndParent, hWnd) ? TRUE : FALSE; });
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    // The whole tree is listed before the first callback, so windows created during the
    // enumeration are not visited.
    return kp::ui::EnumList(kp::ui::Descendants(hWndParent ? hWndParent : GetDesktopWindow()), lpEnumFunc, lParam);
  });
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  return kp::ui::RunGuarded<BOOL>(
      FALSE, [&] { return kp::ui::EnumList(kp::ui::ChildrenOf(GetDesktopWindow()), lpEnumFunc, lParam); });
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    std::vector<HWND> windows = kp::ui::ChildrenOf(GetDesktopWindow());
    // Filtering happens before any callback runs. A window destroyed in the meantime has thread 0
    // and drops out for any real thread id.
    std::erase_if(windows, [&](HWND hwnd) { return kp::ui::WindowThread(hwnd) != dwThreadId; });
    return kp::ui::EnumList(windows, lpfn, lParam);
  });
}

int GetDlgCtrlID(HWND hWnd) {
  return kp::ui::RunGuarded<int>(0, [&]() -> int {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    const kp::ui::Window* window = kp::ui::CheckedWindow(hWnd);
    // For a window without WS_CHILD the field may hold a menu, so 0 is answered instead.
    return window && (window->style & WS_CHILD) ? static_cast<int>(window->id) : 0;
  });
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&]() -> HWND {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    const kp::ui::Window* dialog = kp::ui::CheckedWindow(hDlg);
    if (!dialog) return nullptr;
    // Looks at direct children only. When several share an id, the topmost in z-order wins.
    for (HWND child : dialog->children) {
      const kp::ui::Window* window = kp::ui::FindWindowLocked(child);
      if (window && static_cast<int>(window->id) == nIDDlgItem) return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
  });
}

// Top-level windows of this process come first, then those that other processes publish.
HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&]() -> HWND {
    const bool top_level = !hWndParent || hWndParent == GetDesktopWindow();
    // A starting window from another process means the local ones have been passed already, so the
    // search continues among the published ones only.
    if (top_level && kp::ui::ipc::IsPeerWindow(hWndChildAfter)) {
      return kp::ui::ipc::FindPeerWindow(hWndChildAfter, lpszClass, lpszWindow);
    }
    const HWND local = kp::ui::FindChild(hWndParent, hWndChildAfter, lpszClass, lpszWindow);
    // Other processes are searched only for top-level windows; a search within a given parent ends
    // with the local result.
    if (local || !top_level) return local;
    // Starts from the first published window, because the local list has just been used up.
    return kp::ui::ipc::FindPeerWindow(nullptr, lpszClass, lpszWindow);
  });
}
