// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests put on the clipboard as a program would: the clipboard opened (for `owner`),
// emptied, given one block of a format and closed.
#pragma once

#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

// Puts `size` bytes of `format` on the clipboard; false when it could not be opened, emptied or
// given the block, or would not close.
inline bool PutOnClipboard(UINT format, const void* bytes, size_t size, HWND owner = nullptr) {
  if (!OpenClipboard(owner)) return false;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  bool put = block != nullptr && EmptyClipboard();
  if (put) {
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    put = SetClipboardData(format, block) != nullptr;
  }
  if (!put && block) GlobalFree(block);
  return CloseClipboard() && put;
}

inline bool PutOnClipboard(UINT format, const std::vector<uint8_t>& bytes, HWND owner = nullptr) {
  return PutOnClipboard(format, bytes.data(), bytes.size(), owner);
}

// Puts the text, with its terminator, on the clipboard as CF_UNICODETEXT.
inline bool PutTextOnClipboard(const std::wstring& text, HWND owner = nullptr) {
  return PutOnClipboard(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t), owner);
}
