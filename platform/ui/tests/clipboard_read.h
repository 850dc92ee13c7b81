// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests read back from the clipboard as a program would: the clipboard opened, one
// format's block copied and the clipboard closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

// The whole block of the format; empty when the clipboard could not be opened or has none.
inline std::vector<uint8_t> ClipboardBytes(UINT format) {
  std::vector<uint8_t> bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (const HANDLE data = GetClipboardData(format)) {
    const auto* memory = static_cast<const uint8_t*>(GlobalLock(data));
    bytes.assign(memory, memory + GlobalSize(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return bytes;
}

// The CF_UNICODETEXT text up to its terminator; "<closed>" when the clipboard could not be opened.
inline std::wstring ClipboardText() {
  if (!OpenClipboard(nullptr)) return L"<closed>";
  std::wstring text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}
