// SPDX-License-Identifier: GPL-3.0-or-later
// Controls holding much content: an edit control with a megabyte of text and no practical
// limit, and a sorted list box with a hundred thousand items added out of order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/controls/tests/edit_listbox_tooltip_support.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::MakeSettledControl;
using testing::RecordingParent;

constexpr RECT kRect{10, 10, 210, 130};

TEST(LargeContent, EditWithoutLimitTakesAMegabyteAndKeepsEditingIt) {
  RecordingParent parent;
  HWND edit = MakeSettledControl(parent, WC_EDITW, L"", ES_AUTOHSCROLL, RECT{10, 10, 210, 34}, 3);
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  SetFocus(edit);
  const std::wstring big(1u << 20, L'a');
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(big.c_str()));
  ASSERT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(big.size()));
  SendMessageW(edit, EM_SETSEL, big.size(), big.size());
  SendMessageW(edit, WM_CHAR, L'z', 1);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"end"));
  null_host::PumpMessages();
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(big.size() + 4));
  EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  DWORD start = 0;
  DWORD end = 0;
  // Positions past 0xFFFF do not fit the packed answer, which is then -1.
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)), -1);
  EXPECT_EQ(start, big.size() + 4);
  EXPECT_EQ(end, big.size() + 4);
  const std::vector<WORD> codes = parent.Commands(edit);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 3);
  EXPECT_EQ(codes.back(), EN_CHANGE);
}

TEST(LargeContent, SortedListTakesAHundredThousandItemsInOrder) {
  RecordingParent parent;
  HWND list = MakeSettledControl(parent, WC_LISTBOXW, nullptr, LBS_SORT | WS_VSCROLL, kRect, 4);
  constexpr int kCount = 100000;
  for (int i = 0; i < kCount; ++i) {
    // A permutation of 0..kCount-1, so that items land all over the list.
    const int key = static_cast<int>((static_cast<long long>(i) * 7919) % kCount);
    wchar_t text[16];
    swprintf(text, 16, L"%06d", key);
    ASSERT_GE(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)), 0);
  }
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), kCount);
  for (const int index : {0, 1, 4321, kCount - 1}) {
    wchar_t text[16] = {};
    SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    wchar_t expected[16];
    swprintf(expected, 16, L"%06d", index);
    EXPECT_STREQ(text, expected);
  }
}

// Storage that cannot be had is refused with LB_ERRSPACE; the list stays as it was.
TEST(LargeContent, ListRefusesStorageItCannotHave) {
  RecordingParent parent;
  HWND list = MakeSettledControl(parent, WC_LISTBOXW, nullptr, LBS_NOTIFY, kRect, 4);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"kept"));
  for (const WPARAM items : {static_cast<WPARAM>(-1), static_cast<WPARAM>(-1) / 2}) {
    EXPECT_EQ(SendMessageW(list, LB_INITSTORAGE, items, 0), LB_ERRSPACE);
  }
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
  EXPECT_GE(SendMessageW(list, LB_INITSTORAGE, 100, 0), 101);
}

}  // namespace
}  // namespace kp::ui
