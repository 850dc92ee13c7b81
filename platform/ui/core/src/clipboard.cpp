// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/clipboard.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/global_blocks.h"
#include "platform/ui/core/src/metafile_pictures.h"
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
  DWORD sequence = 1;     // counts every change of the contents
  std::map<UINT, HANDLE> data;
  std::set<UINT> made;  // formats in `data` made from another one on request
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
  } else if (format == kp::ui::kMetafilePictureFormat) {
    kp::ui::FreeMetafilePicture(static_cast<HGLOBAL>(data));
  } else if (format == kp::ui::kEnhancedMetafileFormat) {
    DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
  } else {
    GlobalFree(data);
  }
}

void FreeAll(Clipboard& clipboard) {
  ++clipboard.sequence;
  for (const auto& [format, data] : clipboard.data) FreeData(format, data);
  clipboard.data.clear();
  clipboard.made.clear();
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

// The characters of a text block before its first terminator, never past the block's end:
// other programs' blocks need not hold one.
template <typename Char>
std::basic_string_view<Char> BlockText(const void* memory, size_t bytes) {
  const auto* chars = static_cast<const Char*>(memory);
  const size_t count = bytes / sizeof(Char);
  return {chars, static_cast<size_t>(std::find(chars, chars + count, Char{}) - chars)};
}

template <typename Char>
std::vector<uint8_t> TerminatedBytes(const std::basic_string<Char>& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * sizeof(Char), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(Char));
  return bytes;
}

// A text block's characters converted into a terminated text of the other width.
template <typename From, typename Convert>
std::vector<uint8_t> ConvertedText(HANDLE block, Convert convert) {
  const void* memory = GlobalLock(block);
  if (!memory) return {};
  const auto text = convert(BlockText<From>(memory, GlobalSize(block)));
  GlobalUnlock(block);
  return TerminatedBytes(text);
}

// CF_TEXT from CF_UNICODETEXT and back. The narrow code page is UTF-8.
std::vector<uint8_t> NarrowOfWide(HANDLE block) { return ConvertedText<wchar_t>(block, kp::WideToUtf8); }
std::vector<uint8_t> WideOfNarrow(HANDLE block) { return ConvertedText<char>(block, kp::Utf8ToWide); }

std::vector<uint8_t> DibOfBitmapHandle(HANDLE bitmap) { return DibOfBitmap(static_cast<HBITMAP>(bitmap)); }

// A format the clipboard answers, as Windows does, from another one that was set without it.
struct Synthesis {
  UINT format;
  UINT source;
  std::vector<uint8_t> (*make)(HANDLE source);
};

constexpr Synthesis kSyntheses[] = {
    {CF_DIB, CF_BITMAP, DibOfBitmapHandle},
    {CF_TEXT, CF_UNICODETEXT, NarrowOfWide},
    {CF_UNICODETEXT, CF_TEXT, WideOfNarrow},
};

const Synthesis* SynthesisOf(UINT format) {
  const auto found = std::find_if(std::begin(kSyntheses), std::end(kSyntheses),
                                  [&](const Synthesis& synthesis) { return synthesis.format == format; });
  return found == std::end(kSyntheses) ? nullptr : found;
}

// The format's block: as set, or made from its source on first request and then kept with
// the rest until the source changes.
HANDLE DataBlock(Clipboard& clipboard, UINT format) {
  if (const auto found = clipboard.data.find(format); found != clipboard.data.end()) return found->second;
  const Synthesis* synthesis = SynthesisOf(format);
  if (!synthesis) return nullptr;
  const auto source = clipboard.data.find(synthesis->source);
  if (source == clipboard.data.end()) return nullptr;
  const std::vector<uint8_t> bytes = synthesis->make(source->second);
  if (bytes.empty()) return nullptr;
  const HGLOBAL block = BlockOf(bytes);
  if (!block) return nullptr;
  clipboard.data[format] = block;
  clipboard.made.insert(format);
  return block;
}

// A format set anew is no longer a made one, and what was made from it is made again.
void ForgetMadeFrom(Clipboard& clipboard, UINT format) {
  clipboard.made.erase(format);
  for (const Synthesis& synthesis : kSyntheses) {
    if (synthesis.source != format || !clipboard.made.count(synthesis.format)) continue;
    FreeData(synthesis.format, clipboard.data[synthesis.format]);
    clipboard.data.erase(synthesis.format);
    clipboard.made.erase(synthesis.format);
  }
}

bool MadeOnRequest(const Clipboard& clipboard, UINT format) {
  const Synthesis* synthesis = SynthesisOf(format);
  return synthesis && !clipboard.data.count(format) && clipboard.data.count(synthesis->source);
}

bool Available(const Clipboard& clipboard, UINT format) {
  return clipboard.data.count(format) || MadeOnRequest(clipboard, format);
}

// ---- The desktop's clipboard ----

// A copy of the contents for the desktop: global blocks as they are, the bitmap as CF_DIB;
// handles (metafiles too) mean nothing to another program.
std::vector<kp::ui::ClipboardItem> ItemsToPublish(Clipboard& clipboard) {
  DataBlock(clipboard, CF_DIB);
  std::vector<kp::ui::ClipboardItem> items;
  for (const auto& [format, data] : clipboard.data) {
    if (kp::ui::IsHandleFormat(format)) continue;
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
    // Another program's bytes are never taken as a handle of this process.
    if (format == 0 || kp::ui::IsHandleFormat(format) || clipboard.data.count(format)) continue;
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
  bool changed = false;
  {
    const std::lock_guard guard(clipboard.lock);
    changed = clipboard.emptied;
    clipboard.opener = std::thread::id();
    clipboard.opening_window = nullptr;
    clipboard.emptied = false;
  }
  if (changed) kp::ui::NotifyClipboardViewers();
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
    ForgetMadeFrom(clipboard, format);
    ++clipboard.sequence;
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
    return DataBlock(clipboard, format);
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
  const auto to_make = std::count_if(std::begin(kSyntheses), std::end(kSyntheses), [&](const Synthesis& synthesis) {
    return MadeOnRequest(clipboard, synthesis.format);
  });
  return static_cast<int>(clipboard.data.size() + static_cast<size_t>(to_make));
}

UINT EnumClipboardFormats(UINT format) {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard)) return 0;
  SetLastError(ERROR_SUCCESS);
  const auto next = clipboard.data.upper_bound(format);
  return next == clipboard.data.end() ? 0 : next->first;
}

DWORD GetClipboardSequenceNumber() {
  Clipboard& clipboard = TheClipboard();
  const std::lock_guard guard(clipboard.lock);
  return clipboard.sequence;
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
