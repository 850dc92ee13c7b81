// SPDX-License-Identifier: GPL-3.0-or-later
// A text on the clipboard, read back in both text forms: every character of a non-ASCII
// report survives as Unicode text and as UTF-8 narrow text; a clipboard held open
// elsewhere keeps what it had.
#include "klu/utils/clipboard_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/clipboard_bytes.h"

namespace {

TEST(ClipboardText, TheTextReadsBackWholeInBothTextForms) {
  kp::ui::null_host::Scope host;
  for (const std::wstring report :
       {std::wstring(L"---- File ----\r\nName                            a.jpg\r\n"),
        std::wstring(L"Titel                           Hafen bei D\u00e4mmerung \u6771\u4eac "
                     L"\U0001F5FA\r\n"),
        std::wstring()}) {
    ASSERT_TRUE(PutTextOnClipboard(nullptr, report));
    EXPECT_EQ(ClipboardUnicodeText(), report);
    EXPECT_EQ(ClipboardNarrowText(), kp::WideToUtf8(report)) << "the narrow form is the whole UTF-8 text";
  }
}

TEST(ClipboardText, AClipboardHeldElsewhereKeepsItsContents) {
  kp::ui::null_host::Scope host;
  ASSERT_TRUE(PutTextOnClipboard(nullptr, L"earlier report"));
  std::promise<void> opened, release;
  std::thread holder([&] {
    EXPECT_TRUE(OpenClipboard(nullptr));
    opened.set_value();
    release.get_future().wait();
    CloseClipboard();
  });
  opened.get_future().wait();
  EXPECT_FALSE(PutTextOnClipboard(nullptr, L"new report"));
  release.set_value();
  holder.join();
  EXPECT_EQ(ClipboardUnicodeText(), L"earlier report");
}

}  // namespace
