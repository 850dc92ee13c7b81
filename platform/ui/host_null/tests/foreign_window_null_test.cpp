// SPDX-License-Identifier: GPL-3.0-or-later
// Embedding another program's window checks what it is given before any host sees it, and the
// headless host, which has no desktop windows, refuses it cleanly.
#include <gtest/gtest.h>

#include "platform/ui/foreign_window.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

TEST(HeadlessForeignWindow, BadArgumentsAndTheHeadlessHostAreRefused) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log{L"HeadlessForeignLog"};
  const HWND top = CreateWindowExW(0, log.ClassName().c_str(), L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                   nullptr, nullptr, nullptr, nullptr);
  const HWND child = CreateWindowExW(0, log.ClassName().c_str(), L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, top,
                                     nullptr, nullptr, nullptr);
  ASSERT_TRUE(top && child);
  // Created only to be destroyed: its handle is not null but names no window any more, a different
  // case from passing nullptr.
  const HWND gone = CreateWindowExW(0, log.ClassName().c_str(), L"", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  // A row spoils one thing and leaves the other argument acceptable, so the error code shows which
  // check refused.
  struct Case {
    const char* what;
    HWND child;
    uint64_t id;
    DWORD error;
  };
  // 0x20000000 is 1 << 29, the smallest id that needs a thirtieth bit. The last row has a live
  // child and an id in range, so it gets past the argument checks and meets the host's own
  // refusal.
  for (const Case& c : {Case{"no window", nullptr, 0x400001, ERROR_INVALID_WINDOW_HANDLE},
                        Case{"a destroyed window", gone, 0x400001, ERROR_INVALID_WINDOW_HANDLE},
                        Case{"id 0", child, 0, ERROR_INVALID_PARAMETER},
                        Case{"an id beyond 29 bits", child, 0x20000000, ERROR_INVALID_PARAMETER},
                        Case{"no desktop windows", child, 0x400001, ERROR_NOT_SUPPORTED}}) {
    // Cleared for each row, so an error left by the row before cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(kp::ui::EmbedForeignWindow(c.child, c.id), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  DestroyWindow(top);
}

}  // namespace
