// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's catalogue folders command over a real folder: the dialog opens for the marked
// folder item, else the focused one, else for the open folder itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "klu/browser/catalogue/index_folders_dialog.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// The same command is sent to one browser window for three combinations of focused and marked
// item, and the folder text shown by the dialog is compared with the expected path. The dialog is
// modal, so a callback queued beforehand reads the text and cancels from inside its loop, which
// lets the send return.
constexpr UINT kCatalogueFoldersCommand = 10371;

class CatalogueCommand : public BrowserWindowTest {
 protected:
  CatalogueCommand() : BrowserWindowTest("Software\\KelvoCatalogueCommandTest", L"CatalogueMain", "catalogue") {}
};

TEST_F(CatalogueCommand, OpensTheDialogForTheMarkedOrFocusedFolderItemElseTheOpenFolder) {
  fs::create_directory(root_ / "album");
  kelvo::test::WriteFileBytes(root_ / "photo.jpg", "x");
  browser_.BrowseToPath(root_.wstring().c_str());
  CBrowserFolder& folder = browser_.Folder();
  // The item handles and focus changes below need both entries listed, so the test waits until the
  // folder view knows them.
  ASSERT_TRUE(browser_test::WaitUntil(
      [&] { return folder.FindItemByFileName(L"album") != nullptr && folder.FindItemByFileName(L"photo.jpg"); }, true));
  const KDAITEM album = folder.FindItemByFileName(L"album");
  const struct {
    const char* name;
    const wchar_t* focused;
    KDAITEM marked;
    fs::path shown;
  } cases[] = {
      {"a focused folder item", L"album", nullptr, root_ / "album"},
      {"a focused photo", L"photo.jpg", nullptr, root_},
      {"a marked folder item beside a focused photo", L"photo.jpg", album, root_ / "album"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(folder.FocusItemByName(c.focused)) << c.name;
    // Set in each round, since null is what clears a mark.
    folder.SetMarkedItem(c.marked);
    std::wstring shown;
    // Queued before the command is sent; afterwards would be too late, as the send does not return
    // while the dialog is open.
    null_host::WhenIdle([&] {
      const HWND dialog = GetActiveWindow();
      shown = ItemText(dialog, CCatalogueIndexFoldersDlg::kCurrentFolderId);
      Press(dialog, IDCANCEL);
    });
    browser_.SendMessage(WM_COMMAND, kCatalogueFoldersCommand, 0);
    EXPECT_EQ(shown, c.shown.wstring()) << c.name;
  }
  folder.SetMarkedItem(nullptr);
}

}  // namespace
