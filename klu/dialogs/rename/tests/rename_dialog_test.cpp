// SPDX-License-Identifier: GPL-3.0-or-later
// The rename dialog on the headless host over real files: the title, the item's name shown
// for editing, the new full path of a typed name, and OK without a usable name or without an
// item giving no path.
#include "klu/dialogs/rename/rename_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/tests/language_module.h"
#include "platform/com/unknown.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Runs CRenameDlg modally with no user present. Run queues a callback on the null host and then
// enters DoModal; the callback reads the open dialog, types if asked to and presses OK, which lets
// DoModal return. What it read travels back through the caller's string pointers, and the test
// then asks the dialog object for name and path. The fixture keeps the host and the language
// module alive around each run.
constexpr UINT kRenameTitle = 45205;

class RenameDialog : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    KbaSetRegRoot("Software\\KelvoRenameDialogTest");
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    host_.emplace();
    texts_.emplace();
  }
  // Takes things down in the reverse order of SetUp. The optionals make this possible: the
  // language module and the host end here, before the base fixture's own teardown, and not later
  // with the members.
  void TearDown() override {
    texts_.reset();
    host_.reset();
    fs::remove_all(dir_);
    StartedMedia::TearDown();
  }

  // The file is written first so that the item names something that exists. Attach takes over the
  // reference KdaCreateShellItem returns without adding another.
  kp::ComPtr<IKdaItem> Item(const std::string& name) {
    kelvo::test::WriteFileBytes(dir_ / name, "x");
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide((dir_ / name).string()).c_str(), 0));
    return item;
  }
  // Runs the dialog; `type` replaces the name by typing (null: leave it), then OK.
  INT_PTR Run(CRenameDlg& dialog, const wchar_t* type, std::wstring* title, std::wstring* shown) {
    // Queued before DoModal because that call blocks until the dialog closes. The capture copies
    // the pointers, so the strings they point to must outlive the run.
    null_host::WhenIdle([=] {
      const HWND open = ::GetActiveWindow();
      wchar_t text[256] = {};
      ::GetWindowTextW(open, text, 256);
      *title = text;
      *shown = ItemText(open, CRenameDlg::kNameId);
      // With the whole name selected, the typed text replaces it instead of being inserted into
      // it.
      if (type) {
        ::SendDlgItemMessageW(open, CRenameDlg::kNameId, EM_SETSEL, 0, -1);
        null_host::TypeText(type);
      }
      Press(open, IDOK);
    });
    return dialog.DoModal();
  }

  std::optional<null_host::Scope> host_;
  std::optional<KluLanguageModule> texts_;
  const fs::path dir_ = kelvo::test::MakeTempDir("rename_dialog");
};

TEST_F(RenameDialog, ATypedNameGivesTheNewPathBesideTheOldOne) {
  const struct {
    const wchar_t* typed;
    const wchar_t* name;  // what GetNewName answers, null for none
    bool path;
  } cases[] = {{L"Sunset 2.jpg", L"Sunset 2.jpg", true}, {nullptr, L"IMG_1.jpg", true}, {L"..", nullptr, false}};
  for (const auto& test : cases) {
    CRenameDlg dialog(kRenameTitle, Item("IMG_1.jpg").Get(), nullptr);
    std::wstring title, shown;
    // The result is IDOK for ".." as well, so it alone does not tell a caller that there is a new
    // name; GetNewName and GetNewPath have to be tested for null.
    EXPECT_EQ(Run(dialog, test.typed, &title, &shown), IDOK);
    EXPECT_EQ(title, L"Rename");
    EXPECT_EQ(shown, L"IMG_1.jpg");
    if (test.name) {
      ASSERT_NE(dialog.GetNewName(), nullptr);
      EXPECT_EQ(std::wstring(dialog.GetNewName()), test.name);
    } else {
      EXPECT_EQ(dialog.GetNewName(), nullptr) << "a dot name reads back as no name";
    }
    if (test.path) {
      ASSERT_NE(dialog.GetNewPath(), nullptr);
      EXPECT_EQ(fs::path(kp::WideToUtf8(dialog.GetNewPath())), dir_ / kp::WideToUtf8(test.name));
    } else {
      EXPECT_EQ(dialog.GetNewPath(), nullptr) << "OK closes the dialog all the same";
    }
  }
  EXPECT_TRUE(fs::exists(dir_ / "IMG_1.jpg")) << "the dialog itself renames nothing";

  CRenameDlg empty(kRenameTitle, nullptr, nullptr);
  std::wstring title, shown;
  EXPECT_EQ(Run(empty, nullptr, &title, &shown), IDOK);
  EXPECT_EQ(empty.GetNewPath(), nullptr);
  EXPECT_EQ(empty.GetNewName(), nullptr);
}

}  // namespace
