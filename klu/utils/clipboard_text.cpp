// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/clipboard_text.h"

#include <cstring>

#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

namespace {

// The text and its terminator in a movable block; null when no memory could be had.
HGLOBAL UnicodeBlock(const std::wstring& text) {
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return nullptr;
  void* data = GlobalLock(block);
  if (!data) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(data, text.c_str(), bytes);
  GlobalUnlock(block);
  return block;
}

}  // namespace

bool PutTextOnClipboard(HWND owner, const std::wstring& text) {
  const HGLOBAL block = UnicodeBlock(text);
  if (!block) return false;
  if (!OpenClipboard(owner)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  const bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  if (!placed) GlobalFree(block);
  CloseClipboard();
  return placed;
}
