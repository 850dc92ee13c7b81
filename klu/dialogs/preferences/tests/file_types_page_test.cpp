// SPDX-License-Identifier: GPL-3.0-or-later
// The file types page in a sheet of its own on the headless host, in the test's private XDG
// folders: ticked types become the desktop's defaults for the program (xdg-mime query default,
// desktop-file-validate), unticked ones go back to the program that had them, the viewer type
// is committed only on OK, the defaults clear every type, and the desktop extension's check
// stays off and grey.
#include "klu/dialogs/preferences/file_types_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "kba/media_context.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/services/desktop_associations.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// Asks xdg-mime as a desktop session would. With XDG_CURRENT_DESKTOP empty the tool takes its
// generic path instead of that of the desktop the tests happen to run under. The trailing newline
// is cut so that "kelvo.desktop\n" compares equal to "kelvo.desktop"; a type without a default
// gives an empty string.
std::string DefaultFor(const std::string& mimeType) {
  std::string out =
      kelvo::test::RunProgram("/usr/bin/xdg-mime", {"query", "default", mimeType}, {{"XDG_CURRENT_DESKTOP", ""}}).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class FileTypesPageTest : public ShellDialogTest {
 protected:
  FileTypesPageTest() : ShellDialogTest("Software\\KelvoFileTypesPageTest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    // Read only after the base class has set up: fs::path cannot be built from the null that
    // getenv gives for an unset variable.
    applications_ = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
    fs::create_directories(applications_);
    // Another program is the user's default for JPEG photos.
    kelvo::test::WriteFileBytes(applications_ / "other.desktop",
                                "[Desktop Entry]\nType=Application\nName=Other\nExec=true %F\nMimeType=image/jpeg;\n");
    // JPEG thus has an earlier default to go back to, while PNG and GIF have none in this list.
    kelvo::test::WriteFileBytes(MimeAppsListPath(), "[Default Applications]\nimage/jpeg=other.desktop\n");
  }
  static void Run(const std::function<void(CSetupFileTypesPage&)>& steps, UINT end) { RunInOwnSheet(steps, end); }
  static void Command(CWnd& page, UINT id, UINT code = BN_CLICKED) {
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
  }
  // Sets the row's check and then sends the list's click command by hand, since the page learns of
  // a changed tick through that command. A type the page does not list ends the helper with a
  // fatal failure.
  static void Tick(CSetupFileTypesPage& page, const char* extension, int check) {
    const int row = page.TypeRow(extension);
    ASSERT_GE(row, 0) << extension;
    page.Types().SetCheck(row, check);
    Command(page, kFormatsListClickId, 0);
  }
  // The extension must be one the page lists, because its row goes to GetCheck untested.
  static bool Ticked(CSetupFileTypesPage& page, const char* extension) {
    return page.Types().GetCheck(page.TypeRow(extension)) == 1;
  }

  fs::path applications_;
};

TEST_F(FileTypesPageTest, TickedTypesBecomeTheProgramsAndUntickedOnesGoBack) {
  Run(
      [&](CSetupFileTypesPage& page) {
        EXPECT_FALSE(Ticked(page, ".jpg"));
        EXPECT_EQ(page.TypeRow(".tif") >= 0, true);
        EXPECT_FALSE(Modified(page));
        // The two types cover both ways back: JPEG has an earlier default to restore, PNG has
        // none.
        Tick(page, ".jpg", 1);
        Tick(page, ".png", 1);
        EXPECT_TRUE(Modified(page));
        const HWND extension = ::GetDlgItem(page.m_hWnd, CSetupFileTypesPage::kShellExtension);
        EXPECT_FALSE(::IsWindowEnabled(extension));
        EXPECT_EQ(::SendMessageW(extension, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "never registered here";
      },
      IDOK);
  EXPECT_EQ(DefaultFor("image/jpeg"), "kelvo.desktop");
  EXPECT_EQ(DefaultFor("image/png"), "kelvo.desktop");
  // The tool's exit code is 0 only for a desktop entry without errors; its output is added to the
  // failure message.
  const kelvo::test::RunResult valid = kelvo::test::RunProgram("/usr/bin/desktop-file-validate", {DesktopEntryPath()});
  EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;

  Run(
      [&](CSetupFileTypesPage& page) {
        // This is a new page in a new sheet, so the ticks can come only from what the first run
        // stored.
        EXPECT_TRUE(Ticked(page, ".jpg")) << "read back from the associations";
        EXPECT_TRUE(Ticked(page, ".png"));
        EXPECT_FALSE(Ticked(page, ".gif"));
        Command(page, CSetupFileTypesPage::kClearAll);
      },
      IDOK);
  EXPECT_EQ(DefaultFor("image/jpeg"), "other.desktop") << "the previous default is back";
  // No earlier PNG default was set up, so the test asks only that the program is no longer the
  // answer; an empty answer passes too.
  EXPECT_NE(DefaultFor("image/png"), "kelvo.desktop");
}

// A user's list that does not read as a key file is reported and left as it was.
TEST_F(FileTypesPageTest, ADamagedListOfDefaultsIsReportedAndLeftAlone) {
  // The last line is neither a group, a comment nor a key with "=", which makes the whole list
  // unreadable as a key file.
  const std::string damaged = "[Default Applications]\nimage/jpeg=other.desktop\nthis is no entry\n";
  kelvo::test::WriteFileBytes(MimeAppsListPath(), damaged);
  std::wstring reported;
  Run(
      [&](CSetupFileTypesPage& page) {
        Tick(page, ".jpg", 1);
        // Queued before the sheet ends with OK, because the message box raised by the commit holds
        // up the run until it is answered. The callback reads the box's text from control 0xFFFF,
        // the id of a message box's static text, and then posts OK.
        host::WhenIdle([&] {
          const HWND box = ::GetActiveWindow();
          wchar_t text[512]{};
          ::GetDlgItemTextW(box, 0xFFFF, text, 512);
          reported = text;
          ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
      },
      IDOK);
  EXPECT_EQ(reported, LoadText(31101));
  // Compared byte for byte, so even a rewrite with the same entries would fail.
  EXPECT_EQ(kelvo::test::ReadFileBytes(MimeAppsListPath()), damaged);
}

TEST_F(FileTypesPageTest, TheViewerTypeAndTheTicksAreCommittedOnlyOnOk) {
  // Cancel has to come first: it expects viewer type 0 and a foreign GIF default, which would no
  // longer hold once the OK round has committed type 1 and the tick.
  for (const UINT end : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(end);
    Run(
        [&](CSetupFileTypesPage& page) {
          auto* viewer = static_cast<CComboBox*>(page.GetDlgItem(CSetupFileTypesPage::kViewerType));
          viewer->SetCurSel(1);
          // SetCurSel sends no notice to the parent, so the change is announced here as the user's
          // choice would be.
          Command(page, CSetupFileTypesPage::kViewerType, CBN_SELCHANGE);
          EXPECT_TRUE(Modified(page));
          Tick(page, ".gif", 1);
        },
        end);
    EXPECT_EQ(coordinator_->GetShellViewerType(), end == IDOK ? 1 : 0);
    EXPECT_EQ(DefaultFor("image/gif") == "kelvo.desktop", end == IDOK);
  }
  Run(
      [&](CSetupFileTypesPage& page) {
        // The defaults change what the page shows, and the sheet is then cancelled, so the record
        // keeps the 1 from the OK round.
        Command(page, kPreferencesDefaultsCommand);
        EXPECT_FALSE(Ticked(page, ".gif"));
        EXPECT_EQ(static_cast<CComboBox*>(page.GetDlgItem(CSetupFileTypesPage::kViewerType))->GetCurSel(), 0);
      },
      IDCANCEL);
  EXPECT_EQ(coordinator_->GetShellViewerType(), 1) << "the defaults are not committed by themselves";
}

}  // namespace
