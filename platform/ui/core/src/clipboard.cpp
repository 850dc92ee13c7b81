// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/clipboard.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/objects.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/global_blocks.h"
#include "platform/win/errors.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

using kp::ui::BlockBytes;
using kp::ui::BlockOf;

constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr UINT kLastRegisteredFormat = 0xFFFF;

struct Clipboard {
  std::mutex lock;
  std::thread::id opener;  // default: nobody has it open
  HWND opening_window = nullptr;
  HWND owner = nullptr;
  bool emptied = false;  // EmptyClipboard was called since the current opener opened it
  std::map<UINT, HANDLE> data;
  std::map<std::wstring, UINT> registered;  // upper-cased names
  std::vector<std::wstring> names;          // as first registered, by format - 0xC000
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

std::atomic<kp::ui::ClipboardBridge*> g_bridge{nullptr};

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

UINT Register(Clipboard& clipboard, const std::wstring& name) {
  const auto [entry, added] = clipboard.registered.emplace(
      kp::ToUpperSimple(name), kFirstRegisteredFormat + static_cast<UINT>(clipboard.registered.size()));
  if (!added) return entry->second;
  if (entry->second > kLastRegisteredFormat) {
    clipboard.registered.erase(entry);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  clipboard.names.push_back(name);
  return entry->second;
}

std::wstring FormatName(const Clipboard& clipboard, UINT format) {
  if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= clipboard.names.size()) return {};
  return clipboard.names[format - kFirstRegisteredFormat];
}

// ---- Global blocks and bytes ----

// A bitmap as a packed DIB: a 40-byte header and 32-bit BI_RGB rows, bottom row first, as
// Windows makes CF_DIB from CF_BITMAP. Nothing for pixels beyond what a DIB section may hold
// (a large monochrome bitmap grows 32 times).
std::vector<uint8_t> DibOfBitmap(HBITMAP bitmap) {
  constexpr size_t kMaxPixelBytes = 0x7FFFFFFF;
  BITMAP shape{};
  if (GetObjectW(bitmap, sizeof shape, &shape) != sizeof shape || shape.bmWidth <= 0 || shape.bmHeight <= 0) return {};
  if (static_cast<size_t>(shape.bmWidth) * static_cast<size_t>(shape.bmHeight) > kMaxPixelBytes / 4) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = shape.bmWidth;
  info.bmiHeader.biHeight = shape.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const size_t pixel_bytes = size_t{4} * static_cast<size_t>(shape.bmWidth) * static_cast<size_t>(shape.bmHeight);
  info.bmiHeader.biSizeImage = static_cast<DWORD>(pixel_bytes);
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + pixel_bytes);
  const UINT rows = static_cast<UINT>(shape.bmHeight);
  if (GetDIBits(nullptr, bitmap, 0, rows, dib.data() + sizeof(BITMAPINFOHEADER), &info, DIB_RGB_COLORS) !=
      static_cast<int>(rows)) {
    return {};
  }
  std::memcpy(dib.data(), &info.bmiHeader, sizeof(BITMAPINFOHEADER));
  return dib;
}

// The CF_DIB block, made from the CF_BITMAP when only that was set.
HANDLE DibBlock(Clipboard& clipboard) {
  if (const auto found = clipboard.data.find(CF_DIB); found != clipboard.data.end()) return found->second;
  const auto bitmap = clipboard.data.find(CF_BITMAP);
  if (bitmap == clipboard.data.end()) return nullptr;
  const std::vector<uint8_t> dib = DibOfBitmap(static_cast<HBITMAP>(bitmap->second));
  if (dib.empty()) return nullptr;
  const HGLOBAL block = BlockOf(dib);
  if (block) clipboard.data[CF_DIB] = block;
  return block;
}

bool Available(const Clipboard& clipboard, UINT format) {
  if (clipboard.data.count(format)) return true;
  return format == CF_DIB && clipboard.data.count(CF_BITMAP);
}

// ---- The desktop's clipboard ----

// A copy of the contents for the desktop: global blocks as they are, the bitmap as CF_DIB.
std::vector<kp::ui::ClipboardItem> ItemsToPublish(Clipboard& clipboard) {
  DibBlock(clipboard);
  std::vector<kp::ui::ClipboardItem> items;
  for (const auto& [format, data] : clipboard.data) {
    if (format == CF_BITMAP || format == CF_PALETTE) continue;
    items.push_back(kp::ui::ClipboardItem{format, FormatName(clipboard, format), BlockBytes(data)});
  }
  return items;
}

// Replaces the contents with the desktop's; the calling thread has the clipboard open.
void TakeDesktopContents(Clipboard& clipboard, kp::ui::ClipboardBridge& bridge) {
  if (!bridge.HasForeignContents()) return;
  std::vector<kp::ui::ClipboardItem> items = bridge.Import();
  const std::lock_guard guard(clipboard.lock);
  FreeAll(clipboard);
  clipboard.owner = nullptr;
  for (const kp::ui::ClipboardItem& item : items) {
    const UINT format = item.name.empty() ? item.format : Register(clipboard, item.name);
    if (format == 0 || format == CF_BITMAP || format == CF_PALETTE || clipboard.data.count(format)) continue;
    if (const HGLOBAL block = BlockOf(item.bytes)) clipboard.data[format] = block;
  }
}

// Opens and closes the clipboard when nobody has it open, which takes in the desktop's
// contents.
void RefreshWhenClosed(Clipboard& clipboard) {
  if (!g_bridge.load()) return;
  {
    const std::lock_guard guard(clipboard.lock);
    if (clipboard.opener != std::thread::id()) return;
  }
  if (OpenClipboard(nullptr)) CloseClipboard();
}

}  // namespace

namespace kp::ui {

ClipboardBridge* SetClipboardBridge(ClipboardBridge* bridge) { return g_bridge.exchange(bridge); }

}  // namespace kp::ui

BOOL OpenClipboard(HWND owner) {
  Clipboard& clipboard = TheClipboard();
  {
    const std::lock_guard guard(clipboard.lock);
    if (clipboard.opener != std::thread::id() && clipboard.opener != std::this_thread::get_id()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    clipboard.opener = std::this_thread::get_id();
    clipboard.opening_window = owner;
  }
  // The clipboard is ours now, so the desktop's contents can be taken in without the lock;
  // when that fails the process's contents stay.
  if (kp::ui::ClipboardBridge* const bridge = g_bridge.load()) {
    kp::ui::RunGuarded<bool>(false, [&] {
      TakeDesktopContents(clipboard, *bridge);
      return true;
    });
  }
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& clipboard = TheClipboard();
  kp::ui::ClipboardBridge* const bridge = g_bridge.load();
  bool publish = false;
  std::vector<kp::ui::ClipboardItem> items;
  {
    const std::lock_guard guard(clipboard.lock);
    if (!OpenedHere(clipboard)) return FALSE;
    publish = bridge && clipboard.emptied;
    if (publish) {
      publish = kp::ui::RunGuarded<bool>(false, [&] {
        items = ItemsToPublish(clipboard);
        return true;
      });
    }
  }
  // Published while this thread still holds the clipboard, without the lock (the bridge may
  // take a while), so that nobody changes the contents meanwhile.
  if (publish) {
    kp::ui::RunGuarded<bool>(false, [&] {
      bridge->Publish(std::move(items));
      return true;
    });
  }
  const std::lock_guard guard(clipboard.lock);
  clipboard.opener = std::thread::id();
  clipboard.opening_window = nullptr;
  clipboard.emptied = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard)) return FALSE;
  FreeAll(clipboard);
  clipboard.owner = clipboard.opening_window;
  clipboard.emptied = true;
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
  return kp::ui::RunGuarded<HANDLE>(nullptr, [&]() -> HANDLE {
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard guard(clipboard.lock);
    if (!OpenedHere(clipboard)) return nullptr;
    if (format == CF_DIB) return DibBlock(clipboard);
    const auto found = clipboard.data.find(format);
    return found == clipboard.data.end() ? nullptr : found->second;
  });
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = TheClipboard();
  RefreshWhenClosed(clipboard);
  const std::lock_guard guard(clipboard.lock);
  return Available(clipboard, format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
  Clipboard& clipboard = TheClipboard();
  RefreshWhenClosed(clipboard);
  const std::lock_guard guard(clipboard.lock);
  const bool made_dib = clipboard.data.count(CF_BITMAP) && !clipboard.data.count(CF_DIB);
  return static_cast<int>(clipboard.data.size()) + (made_dib ? 1 : 0);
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
    return Register(clipboard, name);
  });
}

int GetClipboardFormatNameW(UINT format, LPWSTR name, int length) {
  return kp::ui::RunGuarded<int>(0, [&]() -> int {
    if (!name || length <= 0) return 0;
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard guard(clipboard.lock);
    const std::wstring text = FormatName(clipboard, format);
    if (text.empty()) return 0;
    const size_t count = std::min(text.size(), static_cast<size_t>(length - 1));
    text.copy(name, count);
    name[count] = L'\0';
    return static_cast<int>(count);
  });
}
