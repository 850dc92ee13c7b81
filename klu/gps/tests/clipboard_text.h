// SPDX-License-Identifier: GPL-3.0-or-later
// Puts a text on the clipboard as another program would, for the GPS dialogs' paste tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

inline void PutClipboardText(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
}
