// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/clipboard.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gdi/objects.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/win/global_memory.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr UINT kLastRegisteredFormat = 0xFFFF;

struct Clipboard {
  std::mutex lock;
  std::thread::id opener;  // default: nobody has it open
  HWND opening_window = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HANDLE> data;
  std::map<std::wstring, UINT> registered;  // upper-cased names
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

bool OpenedHere(const Clipboard& clipboard) {
  if (clipboard.opener == std::this_thread::get_id()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

void FreeData(UINT format, HANDLE data) {
  if (format == CF_BITMAP || format == CF_PALETTE) {
    DeleteObject(data);
  } else {
    GlobalFree(data);
  }
}

void FreeAll(Clipboard& clipboard) {
  for (const auto& [format, data] : clipboard.data) FreeData(format, data);
  clipboard.data.clear();
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  if (clipboard.opener != std::thread::id() && clipboard.opener != std::this_thread::get_id()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clipboard.opener = std::this_thread::get_id();
  clipboard.opening_window = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard)) return FALSE;
  clipboard.opener = std::thread::id();
  clipboard.opening_window = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard)) return FALSE;
  FreeAll(clipboard);
  clipboard.owner = clipboard.opening_window;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  return kp::ui::RunGuarded<HANDLE>(nullptr, [&]() -> HANDLE {
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard guard(clipboard.lock);
    if (!OpenedHere(clipboard)) return nullptr;
    if (!data) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    HANDLE& slot = clipboard.data[format];
    if (slot && slot != data) FreeData(format, slot);
    slot = data;
    return data;
  });
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard)) return nullptr;
  const auto found = clipboard.data.find(format);
  return found == clipboard.data.end() ? nullptr : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  return clipboard.data.count(format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  return static_cast<int>(clipboard.data.size());
}

HWND GetClipboardOwner() {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  return clipboard.owner;
}

UINT RegisterClipboardFormatW(LPCWSTR name) {
  return kp::ui::RunGuarded<UINT>(0, [&]() -> UINT {
    if (!name || !*name) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard guard(clipboard.lock);
    const auto [entry, added] = clipboard.registered.emplace(
        kp::ToUpperSimple(name), kFirstRegisteredFormat + static_cast<UINT>(clipboard.registered.size()));
    if (added && entry->second > kLastRegisteredFormat) {
      clipboard.registered.erase(entry);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    return entry->second;
  });
}
