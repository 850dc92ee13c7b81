// SPDX-License-Identifier: GPL-3.0-or-later
// The groups dialog on the headless host: its rows and title from the language module, the
// mask of the ticked rows after OK with the output groups never in it, ticks kept under the
// registry key and read back held to 0 or 1, Cancel and an unticked list giving 0 with
// nothing written on Cancel, Ctrl+A with Space ticking or clearing every row, and an empty
// key that always starts ticked and keeps nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kdrk/app/groups_dialog.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

namespace null_host = kp::ui::null_host;

constexpr wchar_t kKey[] = L"Dialogs\\Kdrk";
constexpr int kAllRows = 0x5FFF;

// Ctrl+A selects every row; Space then ticks or clears them all.
void FlipEveryTick(HWND, HWND list) {
  ::SetFocus(list);
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey('A');
  null_host::KeyUp(VK_CONTROL);
  null_host::PressKey(VK_SPACE);
}

class GroupsDialog : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoKdrkGroupsDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  // Runs the dialog; `act` gets the dialog and its list once it idles, then `button` ends it.
  static int Run(const wchar_t* key, const std::function<void(HWND, HWND)>& act, int button = IDOK) {
    null_host::WhenIdle([&act, button] {
      const HWND dialog = ::GetActiveWindow();
      act(dialog, ::GetDlgItem(dialog, CDlgGroupsSettings::kListId));
      ::SendDlgItemMessageW(dialog, button, BM_CLICK, 0, 0);
    });
    return RunGroupsDialog(nullptr, key);
  }

  static int Stored(const wchar_t* name) { return KbaLoadRegIntW(kKey, name, -1, -100, 100, 0); }

  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(GroupsDialog, FirstUseTicksEveryGroupAndKeepsTheTicks) {
  std::wstring title, second_row;
  int rows = 0;
  const int mask = Run(kKey, [&](HWND dialog, HWND list) {
    wchar_t text[128] = {};
    ::GetWindowTextW(dialog, text, 128);
    title = text;
    rows = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    ::SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    second_row = text;
  });
  EXPECT_EQ(mask, kAllRows) << "neither output group is offered";
  EXPECT_EQ(title, L"Groups of settings");
  EXPECT_EQ(rows, 14);
  EXPECT_EQ(second_row, L"White balance");
  EXPECT_EQ(Stored(L"GCSCnt"), 14);
  for (int row = 0; row < 14; ++row) EXPECT_EQ(Stored((L"GCS" + std::to_wstring(row)).c_str()), 1) << row;
}

TEST_F(GroupsDialog, CancelWritesNothingAndNoTickGivesNoMask) {
  EXPECT_EQ(Run(kKey, [](HWND, HWND) {}, IDCANCEL), 0);
  EXPECT_EQ(Stored(L"GCSCnt"), -1);
  EXPECT_EQ(Run(kKey, FlipEveryTick), 0);
  EXPECT_EQ(Stored(L"GCS13"), 0);
  // The next use starts with every tick cleared; Ctrl+A and Space tick them all again.
  EXPECT_EQ(Run(kKey, FlipEveryTick), kAllRows);
}

TEST_F(GroupsDialog, StoredTicksAreHeldToOneOrNone) {
  KbaSaveRegIntW(kKey, L"GCS0", 0, 0);
  KbaSaveRegIntW(kKey, L"GCS1", 5, 0);
  KbaSaveRegIntW(kKey, L"GCS13", -3, 0);
  EXPECT_EQ(Run(kKey, [](HWND, HWND) {}), kAllRows & ~0x1 & ~0x1000);
  EXPECT_EQ(Stored(L"GCS1"), 1);
}

TEST_F(GroupsDialog, WithoutAKeyEveryRowStartsTickedAndNothingIsKept) {
  KbaSaveRegIntW(kKey, L"GCS0", 0, 0);
  EXPECT_EQ(Run(L"", [](HWND, HWND) {}), kAllRows);
  EXPECT_EQ(Stored(L"GCSCnt"), -1);
  EXPECT_EQ(Stored(L"GCS0"), 0);
}

}  // namespace
}  // namespace kdrk
