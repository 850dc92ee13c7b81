// SPDX-License-Identifier: GPL-3.0-or-later
// The information report on the clipboard, read back in both text forms: every character of a
// non-ASCII report survives as Unicode text and as UTF-8 narrow text; a clipboard held open
// elsewhere keeps what it had.
#include "kbadlgs/properties/report_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

// The block's bytes up to its size, read after opening the clipboard.
std::string ClipboardBytes(UINT format) {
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

std::wstring UnicodeText() {
  const std::string bytes = ClipboardBytes(CF_UNICODETEXT);
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

std::string NarrowText() {
  const std::string bytes = ClipboardBytes(CF_TEXT);
  return bytes.substr(0, bytes.find('\0'));
}

TEST(ReportClipboard, TheReportReadsBackWholeInBothTextForms) {
  kp::ui::null_host::Scope host;
  for (const std::wstring report :
       {std::wstring(L"---- File ----\r\nName                            a.jpg\r\n"),
        std::wstring(L"Titel                           Hafen bei D\u00e4mmerung \u6771\u4eac "
                     L"\U0001F5FA\r\n"),
        std::wstring()}) {
    ASSERT_TRUE(PutReportOnClipboard(nullptr, report));
    EXPECT_EQ(UnicodeText(), report);
    EXPECT_EQ(NarrowText(), kp::WideToUtf8(report)) << "the narrow form is the whole UTF-8 text";
  }
}

TEST(ReportClipboard, AClipboardHeldElsewhereKeepsItsContents) {
  kp::ui::null_host::Scope host;
  ASSERT_TRUE(PutReportOnClipboard(nullptr, L"earlier report"));
  std::promise<void> opened, release;
  std::thread holder([&] {
    EXPECT_TRUE(OpenClipboard(nullptr));
    opened.set_value();
    release.get_future().wait();
    CloseClipboard();
  });
  opened.get_future().wait();
  EXPECT_FALSE(PutReportOnClipboard(nullptr, L"new report"));
  release.set_value();
  holder.join();
  EXPECT_EQ(UnicodeText(), L"earlier report");
}

}  // namespace
