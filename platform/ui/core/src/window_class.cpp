// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/window_class.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/window.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

// Names of classes and registered messages share one table of numbers from 0xC000 on, so
// a class and a message of the same name get the same number, as on Windows.
constexpr ATOM kFirstAtom = 0xC000;

struct ClassTable {
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::vector<std::wstring> atom_names;  // index + kFirstAtom is the atom
};

ClassTable& Classes() {
  static ClassTable* const table = new ClassTable;
  return *table;
}

ATOM AtomOfName(std::wstring_view name) {
  auto& names = Classes().atom_names;
  const auto found =
      std::find_if(names.begin(), names.end(), [&](const std::wstring& n) { return kp::EqualsNoCase(n, name); });
  if (found != names.end()) return static_cast<ATOM>(kFirstAtom + (found - names.begin()));
  if (names.size() >= 0x10000u - kFirstAtom) return 0;
  names.emplace_back(name);
  return static_cast<ATOM>(kFirstAtom + names.size() - 1);
}

bool NameMatches(const WindowClass& cls, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return cls.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return kp::EqualsNoCase(cls.name, name);
}

// A class of this instance comes before a global one of the same name.
std::shared_ptr<WindowClass> LookupLocked(LPCWSTR name, HINSTANCE instance) {
  std::shared_ptr<WindowClass> global;
  for (const auto& cls : Classes().classes) {
    if (!NameMatches(*cls, name)) continue;
    if (cls->instance == instance && instance) return cls;
    if ((cls->style & CS_GLOBALCLASS) || !cls->instance || !instance) global = cls;
  }
  return global;
}

ATOM Register(const WNDCLASSEXW& wc) {
  if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      (!IS_INTRESOURCE(wc.lpszClassName) && !*wc.lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WindowGuard lock(WindowLock());
  for (const auto& cls : Classes().classes) {
    if (NameMatches(*cls, wc.lpszClassName) && cls->instance == wc.hInstance) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto cls = std::make_shared<WindowClass>();
  if (IS_INTRESOURCE(wc.lpszClassName)) {
    cls->atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(wc.lpszClassName));
  } else {
    cls->name = wc.lpszClassName;
    cls->atom = AtomOfName(cls->name);
  }
  cls->style = wc.style;
  cls->proc = wc.lpfnWndProc;
  cls->class_extra = wc.cbClsExtra;
  cls->window_extra = wc.cbWndExtra;
  cls->instance = wc.hInstance;
  cls->icon = wc.hIcon;
  cls->small_icon = wc.hIconSm;
  cls->cursor = wc.hCursor;
  cls->background = wc.hbrBackground;
  cls->menu_name = wc.lpszMenuName;
  cls->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
  Classes().classes.push_back(cls);
  return cls->atom;
}

BOOL Unregister(LPCWSTR name, HINSTANCE instance) {
  const WindowGuard lock(WindowLock());
  auto& classes = Classes().classes;
  const auto found = std::find_if(classes.begin(), classes.end(), [&](const auto& cls) {
    return NameMatches(*cls, name) && (cls->instance == instance || !instance);
  });
  if (found == classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if ((*found)->window_count > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  classes.erase(found);
  return TRUE;
}

WNDCLASSEXW Describe(const WindowClass& cls) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = cls.style;
  wc.lpfnWndProc = cls.proc;
  wc.cbClsExtra = cls.class_extra;
  wc.cbWndExtra = cls.window_extra;
  wc.hInstance = cls.instance;
  wc.hIcon = cls.icon;
  wc.hIconSm = cls.small_icon;
  wc.hCursor = cls.cursor;
  wc.hbrBackground = cls.background;
  wc.lpszMenuName = cls.menu_name;
  wc.lpszClassName = cls.name.empty() ? MAKEINTATOM(cls.atom) : cls.name.c_str();
  return wc;
}

// The class field at `index`; null (ERROR_INVALID_INDEX) for an unknown index.
ULONG_PTR* ClassField(WindowClass& cls, int index, ULONG_PTR& scratch) {
  switch (index) {
    case GCLP_HBRBACKGROUND: scratch = reinterpret_cast<ULONG_PTR>(cls.background); break;
    case GCLP_HCURSOR: scratch = reinterpret_cast<ULONG_PTR>(cls.cursor); break;
    case GCLP_HICON: scratch = reinterpret_cast<ULONG_PTR>(cls.icon); break;
    case GCLP_HICONSM: scratch = reinterpret_cast<ULONG_PTR>(cls.small_icon); break;
    case GCLP_HMODULE: scratch = reinterpret_cast<ULONG_PTR>(cls.instance); break;
    case GCLP_WNDPROC: scratch = reinterpret_cast<ULONG_PTR>(cls.proc); break;
    case GCLP_MENUNAME: scratch = reinterpret_cast<ULONG_PTR>(cls.menu_name); break;
    case GCL_STYLE: scratch = cls.style; break;
    case GCL_CBWNDEXTRA: scratch = static_cast<ULONG_PTR>(cls.window_extra); break;
    case GCL_CBCLSEXTRA: scratch = static_cast<ULONG_PTR>(cls.class_extra); break;
    case GCW_ATOM: scratch = cls.atom; break;
    default: SetLastError(ERROR_INVALID_INDEX); return nullptr;
  }
  return &scratch;
}

void StoreClassField(WindowClass& cls, int index, ULONG_PTR value) {
  switch (index) {
    case GCLP_HBRBACKGROUND: cls.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: cls.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: cls.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: cls.small_icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HMODULE: cls.instance = reinterpret_cast<HINSTANCE>(value); break;
    case GCLP_WNDPROC: cls.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCLP_MENUNAME: cls.menu_name = reinterpret_cast<LPCWSTR>(value); break;
    case GCL_STYLE: cls.style = static_cast<UINT>(value); break;
    default: break;  // sizes and the atom do not change
  }
}

// Extra bytes of a class or window: a pointer-sized value at a byte offset.
bool ExtraInRange(const std::vector<BYTE>& extra, int index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) + size <= extra.size();
}

}  // namespace

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance, bool for_info) {
  if (!name) {
    SetLastError(for_info ? ERROR_CLASS_DOES_NOT_EXIST : ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const WindowGuard lock(WindowLock());
  auto cls = LookupLocked(name, instance);
  if (!cls) SetLastError(for_info ? ERROR_CLASS_DOES_NOT_EXIST : ERROR_CANNOT_FIND_WND_CLASS);
  return cls;
}

LONG_PTR ReadExtra(const std::vector<BYTE>& extra, int index, size_t size) {
  if (!ExtraInRange(extra, index, size)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR value = 0;
  if (size == sizeof(LONG)) {
    LONG narrow = 0;
    std::memcpy(&narrow, extra.data() + index, sizeof narrow);
    value = narrow;
  } else {
    std::memcpy(&value, extra.data() + index, sizeof value);
  }
  return value;
}

LONG_PTR WriteExtra(std::vector<BYTE>& extra, int index, size_t size, LONG_PTR value) {
  const LONG_PTR previous = ReadExtra(extra, index, size);
  if (!ExtraInRange(extra, index, size)) return 0;
  if (size == sizeof(LONG)) {
    const auto narrow = static_cast<LONG>(value);
    std::memcpy(extra.data() + index, &narrow, sizeof narrow);
  } else {
    std::memcpy(extra.data() + index, &value, sizeof value);
  }
  return previous;
}

UINT RegisterMessageName(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WindowGuard lock(WindowLock());
  return AtomOfName(name);
}

ULONG_PTR ClassLong(HWND hwnd, int index, size_t size) {
  const WindowGuard lock(WindowLock());
  Window* const window = CheckedWindow(hwnd);
  if (!window) return 0;
  WindowClass& cls = *window->window_class;
  if (index >= 0) return static_cast<ULONG_PTR>(ReadExtra(cls.extra, index, size));
  ULONG_PTR scratch = 0;
  const ULONG_PTR* field = ClassField(cls, index, scratch);
  return field ? *field : 0;
}

ULONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value, size_t size) {
  const WindowGuard lock(WindowLock());
  Window* const window = CheckedWindow(hwnd);
  if (!window) return 0;
  WindowClass& cls = *window->window_class;
  if (index >= 0) return static_cast<ULONG_PTR>(WriteExtra(cls.extra, index, size, value));
  ULONG_PTR scratch = 0;
  const ULONG_PTR* field = ClassField(cls, index, scratch);
  if (!field) return 0;
  const ULONG_PTR previous = *field;
  StoreClassField(cls, index, static_cast<ULONG_PTR>(value));
  return previous;
}

}  // namespace kp::ui

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  return kp::ui::RunGuarded<ATOM>(0, [&]() -> ATOM {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    return kp::ui::Register(*wc);
  });
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  return kp::ui::RunGuarded<ATOM>(0, [&]() -> ATOM {
    if (!wc) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,         wc->lpfnWndProc,   wc->cbClsExtra,
                         wc->cbWndExtra,      wc->hInstance,     wc->hIcon,         wc->hCursor,
                         wc->hbrBackground,   wc->lpszMenuName,  wc->lpszClassName, nullptr};
    return kp::ui::Register(ex);
  });
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::Unregister(lpClassName, hInstance); });
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpwcx) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const auto cls = kp::ui::FindClass(lpszClass, hInstance, true);
    if (!cls) return FALSE;
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    *lpwcx = kp::ui::Describe(*cls);
    return cls->atom;
  });
}

BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass) {
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof ex;
  const BOOL found = GetClassInfoExW(hInstance, lpClassName, &ex);
  if (found && lpWndClass) {
    *lpWndClass = WNDCLASSW{ex.style,     ex.lpfnWndProc,   ex.cbClsExtra,     ex.cbWndExtra,   ex.hInstance,
                            ex.hIcon,     ex.hCursor,       ex.hbrBackground,  ex.lpszMenuName, ex.lpszClassName};
  }
  return found;
}

ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex) {
  return kp::ui::RunGuarded<ULONG_PTR>(0, [&] { return kp::ui::ClassLong(hWnd, nIndex, sizeof(ULONG_PTR)); });
}

ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return kp::ui::RunGuarded<ULONG_PTR>(
      0, [&] { return kp::ui::SetClassLong(hWnd, nIndex, dwNewLong, sizeof(ULONG_PTR)); });
}

DWORD GetClassLongW(HWND hWnd, int nIndex) {
  return kp::ui::RunGuarded<DWORD>(
      0, [&] { return static_cast<DWORD>(kp::ui::ClassLong(hWnd, nIndex, sizeof(DWORD))); });
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  return kp::ui::RunGuarded<int>(0, [&]() -> int {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    const kp::ui::Window* window = kp::ui::CheckedWindow(hWnd);
    if (!window || !lpClassName || nMaxCount <= 0) return 0;
    const std::wstring& name = window->window_class->name;
    const size_t count = std::min(name.size(), static_cast<size_t>(nMaxCount - 1));
    name.copy(lpClassName, count);
    lpClassName[count] = L'\0';
    return static_cast<int>(count);
  });
}

UINT RegisterWindowMessageW(LPCWSTR lpString) {
  return kp::ui::RunGuarded<UINT>(0, [&] { return kp::ui::RegisterMessageName(lpString); });
}
