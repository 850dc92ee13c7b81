// SPDX-License-Identifier: GPL-3.0-or-later
// The list and combo wrappers answer what the controls answer; taking a window's queued
// messages leaves the program's quit request in place.
#include "klu/utils/control_messages.h"

#include <gtest/gtest.h>

#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

TEST(ControlMessages, ListsAndCombosTakeAndFindTheirTexts) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log{L"ControlParent"};
  kp::ui::RegisterStandardControlClasses();
  const HWND parent =
      CreateChildWindow(log.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 300, 200, nullptr, 0, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(GetWindowLongW(parent, GWL_EXSTYLE), 0);
  const HWND combo = CreateChildWindow(L"ComboBox", nullptr, WS_CHILD | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100,
                                       100, parent, 5, nullptr, nullptr);
  ASSERT_EQ(GetDlgCtrlID(combo), 5);
  EXPECT_EQ(ComboAddString(combo, L"Red"), 0);
  EXPECT_EQ(ComboAddString(combo, L"Blue"), 1);
  EXPECT_EQ(ComboInsertString(combo, 0, L"Green"), 0);
  EXPECT_EQ(ComboFindString(combo, -1, L"bl"), 2);
  EXPECT_EQ(ComboSelectString(combo, -1, L"Re"), 1);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  const HWND list =
      CreateChildWindow(L"ListBox", nullptr, WS_CHILD | LBS_HASSTRINGS, 0, 0, 100, 100, parent, 6, nullptr, nullptr);
  EXPECT_EQ(ListAddString(list, L"Photo"), 0);
  EXPECT_EQ(ListAddString(list, L"Photos"), 1);
  EXPECT_EQ(ListFindStringExact(list, -1, L"photos"), 1);
  wchar_t text[16] = {};
  EXPECT_EQ(ListGetText(list, 1, text), 6);
  EXPECT_STREQ(text, L"Photos");
  DestroyWindow(parent);
}

// A quit request posted before a redraw request: taking the redraws must not end the program's
// message loop's chance to see the quit.
TEST(ControlMessages, TakingQueuedMessagesKeepsTheQuitRequest) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log{L"QueueOwner"};
  const HWND window =
      CreateChildWindow(log.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 100, 100, nullptr, 0, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  constexpr UINT kRedraw = WM_APP + 3;
  PostMessageW(window, kRedraw, 1, 0);
  PostQuitMessage(4);
  MSG taken{};
  ASSERT_TRUE(TakeQueuedMessage(window, kRedraw, kRedraw, &taken));
  EXPECT_EQ(taken.message, kRedraw);
  EXPECT_FALSE(TakeQueuedMessage(window, kRedraw, kRedraw, &taken));
  MSG next{};
  EXPECT_EQ(GetMessageW(&next, nullptr, 0, 0), 0);
  EXPECT_EQ(next.wParam, 4u);
  DestroyWindow(window);
}

}  // namespace
