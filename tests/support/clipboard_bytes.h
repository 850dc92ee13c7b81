// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the clipboard back in tests: the bytes of one format's block, and the text forms.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

// The block's bytes up to its size, read after opening the clipboard; empty without the format.
inline std::string ClipboardBytes(UINT format) {
  EXPECT_TRUE(OpenClipboard(nullptr));
  std::string bytes;
  if (const HANDLE block = GetClipboardData(format)) {
    const auto* data = static_cast<const char*>(GlobalLock(block));
    bytes.assign(data, GlobalSize(block));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return bytes;
}

// The Unicode text up to its terminator.
inline std::wstring ClipboardUnicodeText() {
  const std::string bytes = ClipboardBytes(CF_UNICODETEXT);
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

// The narrow text up to its terminator.
inline std::string ClipboardNarrowText() {
  const std::string bytes = ClipboardBytes(CF_TEXT);
  return bytes.substr(0, bytes.find('\0'));
}
