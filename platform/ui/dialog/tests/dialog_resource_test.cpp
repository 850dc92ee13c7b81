// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs from a resource module that the resource compiler made from a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/window_host.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace dialog_test;

// Compiles the script below, loads the result as a module and opens its dialog by number, once
// modeless and once modally. The fixture does the compiling and loading for each test and frees
// the module afterwards. The script includes no header, so it defines the styles it uses. The
// tests repeat its ids as plain numbers, 100 for the dialog and 1001 and 1002 for its controls,
// and these have to change together.
constexpr char kScript[] = R"(
#define WS_POPUP 0x80000000
#define WS_CAPTION 0x00C00000
#define WS_SYSMENU 0x00080000
#define WS_TABSTOP 0x00010000
#define DS_MODALFRAME 0x80
#define DS_SETFONT 0x40
#define IDD_RENAME 100
#define IDC_NAME 1001
#define IDC_KEEP 1002

IDD_RENAME DIALOGEX 0, 0, 180, 70
STYLE DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Rename"
FONT 8, "MS Shell Dlg"
BEGIN
  LTEXT "&Name:", -1, 7, 9, 30, 8
  EDITTEXT IDC_NAME, 40, 7, 130, 12
  AUTOCHECKBOX "&Keep the extension", IDC_KEEP, 40, 25, 100, 10, WS_TABSTOP
  DEFPUSHBUTTON "OK", 1, 66, 48, 50, 14
  PUSHBUTTON "Cancel", 2, 120, 48, 50, 14
END
)";

class ResourceDialog : public OwnerTest {
 protected:
  void SetUp() override {
    OwnerTest::SetUp();
    const std::filesystem::path dir = kelvo::test::MakeTempDir();
    const kelvo::test::RunResult result = kelvo::test::CompileResources(dir, kScript, "dialogs");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    module_ = LoadLibraryW(kp::Utf8ToWide((dir / "dialogs.res").string()).c_str());
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed assertion, and module_ is then still null.
    if (module_ != nullptr) FreeLibrary(module_);
    OwnerTest::TearDown();
  }
  HMODULE module_ = nullptr;
};

TEST_F(ResourceDialog, MakesTheDialogOfTheScript) {
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(100), owner_, TestDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(dialog), L"Rename");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, 1002)), L"&Keep the extension");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), L"Cancel");
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(IDOK, DC_HASDEFID)));
  // The edit asks for no tab stop in the script, yet gets the first focus, as EDITTEXT has
  // WS_TABSTOP by default.
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1001));
  DestroyWindow(dialog);
  SetLastError(0);
  // The script has no dialog 101, so creation must fail and leave an error.
  EXPECT_EQ(CreateDialogParamW(module_, MAKEINTRESOURCEW(101), owner_, TestDialogProc, 0), nullptr);
  EXPECT_NE(GetLastError(), 0u);
}

TEST_F(ResourceDialog, RunsModallyUntilTheUserAnswers) {
  // One key each time the dialog waits: Tab leaves the edit (where a letter would be text) for
  // the check box, whose mnemonic then clicks it; Enter on a check box presses the default.
  const UINT keys[] = {VK_TAB, 'K', VK_RETURN};
  size_t next = 0;
  OnIdle() = [&](HWND) {
    // Later idle calls do nothing once the three keys are used up.
    if (next == std::size(keys)) return;
    kp::ui::InjectKey(keys[next], true);
    kp::ui::InjectKey(keys[next], false);
    ++next;
  };
  UINT kept = 0;
  Handler() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
      // Read before EndDialog, while the check box still exists. It starts unchecked, so one click
      // by its mnemonic leaves it checked.
      kept = IsDlgButtonChecked(dialog, 1002);
      EndDialog(dialog, IDOK);
    }
    return message == WM_INITDIALOG;
  };
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(100), owner_, TestDialogProc, 0), IDOK);
  EXPECT_EQ(kept, static_cast<UINT>(BST_CHECKED));
}

}  // namespace
