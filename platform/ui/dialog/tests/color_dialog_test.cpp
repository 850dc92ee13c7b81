// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/color_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

using namespace dialog_test;
using ColorDialogs = OwnerTest;

// The value the slider dialogs start from: red 83, green 97, blue 153, palette-relative.
constexpr COLORREF kStart = 0x02996153;

std::wstring FieldText(HWND dialog, int id) {
  wchar_t text[16] = {};
  GetDlgItemTextW(dialog, id, text, 16);
  return text;
}

TEST_F(ColorDialogs, StartsFromTheColourAndAnswersTheOneChosen) {
  COLORREF custom[16];
  std::fill(std::begin(custom), std::end(custom), kStart);
  CHOOSECOLORW request{sizeof request, owner_, nullptr, kStart, custom, CC_FULLOPEN | CC_RGBINIT, 0, nullptr, nullptr};
  std::wstring started;
  COLORREF swatch = 0;
  OnIdle() = [&](HWND dialog) {
    if (!started.empty()) return;
    started = FieldText(dialog, kColorRedId) + L"," + FieldText(dialog, kColorGreenId) + L"," +
              FieldText(dialog, kColorBlueId);
    SendDlgItemMessageW(dialog, kColorBasicFirstId + 10, BM_CLICK, 0, 0);
    swatch = RGB(0, GetDlgItemInt(dialog, kColorGreenId, nullptr, FALSE), GetDlgItemInt(dialog, kColorBlueId, nullptr, FALSE));
    SetDlgItemTextW(dialog, kColorRedId, L"999");  // more than 255 counts as 255
    SendDlgItemMessageW(dialog, kColorAddCustomId, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  };
  ASSERT_TRUE(ChooseColorW(&request));
  EXPECT_EQ(started, L"83,97,153") << "CC_RGBINIT starts from the colour without its high byte";
  EXPECT_EQ(request.rgbResult, swatch | RGB(255, 0, 0));
  EXPECT_EQ(custom[0], request.rgbResult) << "added to the first custom colour";
  EXPECT_EQ(custom[1], kStart);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(ColorDialogs, CancelChangesNothing) {
  COLORREF custom[16] = {};
  CHOOSECOLORW request{sizeof request, owner_, nullptr, RGB(1, 2, 3), custom, 0, 0, nullptr, nullptr};
  bool define_enabled = false;
  OnIdle() = [&](HWND dialog) {
    define_enabled = IsWindowEnabled(GetDlgItem(dialog, kColorDefineId)) != FALSE;
    SendDlgItemMessageW(dialog, kColorBasicFirstId, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog, kColorAddCustomId, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
  };
  EXPECT_FALSE(ChooseColorW(&request));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(request.rgbResult, RGB(1, 2, 3));
  EXPECT_EQ(custom[0], 0u);
  EXPECT_TRUE(define_enabled) << "not opened in full, so it can be";
}

TEST_F(ColorDialogs, RefusesWhatItDoesNotOffer) {
  COLORREF custom[16] = {};
  struct Case {
    DWORD size;
    COLORREF* custom;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {sizeof(CHOOSECOLORW) - 1, custom, 0, CDERR_STRUCTSIZE},
      {sizeof(CHOOSECOLORW), nullptr, 0, CDERR_INITIALIZATION},
      {sizeof(CHOOSECOLORW), custom, CC_ENABLETEMPLATE, CDERR_NOTEMPLATE},
      {sizeof(CHOOSECOLORW), custom, CC_ENABLEHOOK, CDERR_NOHOOK},
  };
  for (const Case& c : cases) {
    CHOOSECOLORW request{c.size, owner_, nullptr, 0, c.custom, c.flags, 0, nullptr, nullptr};
    EXPECT_FALSE(ChooseColorW(&request));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
  EXPECT_FALSE(ChooseColorW(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace
