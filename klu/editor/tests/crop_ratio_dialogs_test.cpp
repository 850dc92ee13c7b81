// SPDX-License-Identifier: GPL-3.0-or-later
// The crop presets dialogs on the headless host: a preset added with nothing chosen starts as
// a 1:1 ratio of the default name, which turns into the size name with the kind; the list's
// texts; OK stores the list in its order and answers the chosen preset counting the built-ins;
// Cancel stores nothing.
#include "klu/editor/crop_ratio_dialogs.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/button.h"
#include "platform/ui/listbox.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace null_host = kp::ui::null_host;

const wchar_t kPresets[] = L"Preferences\\Editor\\Crop12";

class CropRatioDialogs : public DialogTestHost {
 protected:
  CropRatioDialogs() : DialogTestHost("Software\\KelvoCropRatioDialogsTest", RECT{100, 80, 700, 480}) {}

  static std::vector<std::wstring> ListItems(HWND dialog) {
    const HWND list = GetDlgItem(dialog, CDlgCropCustom::kList);
    std::vector<std::wstring> items;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[300] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  static std::wstring Field(HWND dialog, int id) {
    wchar_t text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return text;
  }
  // The spin's value as its format shows it.
  static std::wstring Spin(HWND dialog, int id) {
    CThemeSpin* spin = static_cast<CThemeSpin*>(CWnd::FromHandle(GetDlgItem(dialog, id)));
    return spin->FormatValue(spin->GetValueFromEdit()).GetString();
  }
  static void SetSpin(HWND dialog, int id, float value) {
    static_cast<CThemeSpin*>(CWnd::FromHandle(GetDlgItem(dialog, id)))->SetValue(value, TRUE, TRUE);
  }
  static int Stored() { return KbaLoadRegIntW(kPresets, L"PresetCount", -1, -1, INT_MAX, 0); }
};

TEST_F(CropRatioDialogs, ANewPresetStartsAsASquareRatioAndOkStoresTheListInItsOrder) {
  CDlgCropCustom dialog(Owner(), 0);
  std::wstring proposed, renamed;
  std::vector<std::wstring> before, after;
  null_host::WhenIdle([&] {
    const HWND outer = GetActiveWindow();
    before = ListItems(outer);
    SendDlgItemMessageW(outer, CDlgCropCustom::kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // The preset dialog: proposed as "Ratio" 1:1, renamed "Size" with the kind, 1920 x 1080.
    null_host::WhenIdle([&, outer] {
      const HWND inner = GetActiveWindow();
      proposed = Field(inner, CDlgCropCustomAdd::kName) + L" " + Spin(inner, CDlgCropCustomAdd::kValueX) + L":" +
                 Spin(inner, CDlgCropCustomAdd::kValueY);
      CheckRadioButton(inner, CDlgCropCustomAdd::kRatio, CDlgCropCustomAdd::kSize, CDlgCropCustomAdd::kSize);
      Press(inner, CDlgCropCustomAdd::kSize);
      null_host::WhenIdle([&, inner, outer] {
        renamed = Field(inner, CDlgCropCustomAdd::kName);
        SetSpin(inner, CDlgCropCustomAdd::kValueX, 1920);
        SetSpin(inner, CDlgCropCustomAdd::kValueY, 1080);
        Press(inner, IDOK);
        // Back in the list: the new preset is last and chosen; it moves up once, then OK.
        null_host::WhenIdle([&, outer] {
          Press(outer, CDlgCropCustom::kUp);
          null_host::WhenIdle([&, outer] {
            after = ListItems(outer);
            Press(outer, IDOK);
          });
        });
      });
    });
    Press(outer, CDlgCropCustom::kAdd);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(proposed, L"Ratio 1.0:1.0");
  EXPECT_EQ(renamed, L"Size");
  ASSERT_EQ(before.size(), 10u);
  EXPECT_EQ(before[1], L"Ratio (3:2)");
  ASSERT_EQ(after.size(), 11u);
  EXPECT_EQ(after[9], L"Size (1920x1080)");
  EXPECT_EQ(after[10], L"Size (1600x1200)");
  EXPECT_EQ(dialog.GetSelectedPreset(), 4 + 9);
  EXPECT_EQ(Stored(), 11);
  CCropPresetList stored;
  stored.AttachCombo(nullptr);
  ASSERT_EQ(stored.Count(), 4 + 11);
  EXPECT_EQ(CCropPresetList::FormatPresetText(stored.At(4 + 9)), CString(L"Size (1920x1080)"));
}

TEST_F(CropRatioDialogs, CancelAfterDeletingStoresNothingAndDefaultsComeBack) {
  CDlgCropCustom dialog(Owner(), 6);
  int chosen = -1;
  null_host::WhenIdle([&] {
    const HWND outer = GetActiveWindow();
    chosen = static_cast<int>(SendDlgItemMessageW(outer, CDlgCropCustom::kList, LB_GETCURSEL, 0, 0));
    Press(outer, CDlgCropCustom::kDelete);
    Press(outer, CDlgCropCustom::kDelete);
    Press(outer, IDCANCEL);
  });
  ASSERT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(chosen, 2) << "preset 6 is the third of the user's";
  EXPECT_EQ(Stored(), -1);

  // Two deleted and OK: eight stored; then the defaults restored and OK with the first chosen.
  CDlgCropCustom deleting(Owner(), 4);
  null_host::WhenIdle([&] {
    const HWND outer = GetActiveWindow();
    Press(outer, CDlgCropCustom::kDelete);
    Press(outer, CDlgCropCustom::kDelete);
    Press(outer, IDOK);
  });
  ASSERT_EQ(deleting.DoModal(), IDOK);
  EXPECT_EQ(Stored(), 8);
  EXPECT_EQ(deleting.GetSelectedPreset(), 4);
  CDlgCropCustom restoring(Owner(), 4);
  std::vector<std::wstring> items;
  null_host::WhenIdle([&] {
    const HWND outer = GetActiveWindow();
    Press(outer, CDlgCropCustom::kDefaults);
    null_host::WhenIdle([&, outer] {
      items = ListItems(outer);
      Press(outer, IDOK);
    });
  });
  ASSERT_EQ(restoring.DoModal(), IDOK);
  EXPECT_EQ(items.size(), 10u);
  EXPECT_EQ(Stored(), 10);
}

}  // namespace
