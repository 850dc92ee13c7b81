// SPDX-License-Identifier: GPL-3.0-or-later
// The rasterize pages dialog on the headless host: pixel sizes from the resolution choices, a
// typed width switching to a custom resolution, the page files' names and preview, the
// settings kept, and the question on existing files, whose answer Yes leaves them as they are
// until the caller writes them.
#include "klu/acquire/rasterize/rasterize_multi_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/tiff/tests/tiff_files.h"
#include "klu/tests/owned_dialog_test.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kelvo::test::tiff::Wide;

namespace {

// An A4 page, upright, in thousandths of a millimetre (drawn from the bottom up).
constexpr RECT kA4 = {0, 297000, 210000, 0};

// Checks the size and name arithmetic directly, then the dialog through its controls. The dialog
// tests queue their input before DoModal, because that call blocks until the dialog ends; the
// queued steps fill in the fields and press OK. What the controls show is copied into locals
// captured by reference and compared after the dialog has closed. Page files go to a temporary
// folder, so the tests can also see what OK leaves on disk.
TEST(RasterizeSizes, PixelSizesFollowTheResolutionChoice) {
  const RasterPage page(kA4);
  const struct {
    int dpiType;
    float custom;
    LONG width, height;
  } cases[] = {{0, 0, 620, 877}, {1, 0, 1240, 1754}, {2, 300, 2480, 3508}, {7, 0, 1240, 1754}};
  for (const auto& c : cases) {
    const SIZE size = PixelSizeAt(page, ResolutionOfChoice(c.dpiType, c.custom));
    EXPECT_EQ(c.width, size.cx) << c.dpiType;
    EXPECT_EQ(c.height, size.cy) << c.dpiType;
  }
  // 2480 / (297 / 210) is 3507.4; 3508 x (210 / 297) is 2480.4; 2480 pixels over 210 mm are 299.96 dpi.
  EXPECT_EQ(3507, HeightForWidth(page, 2480));
  // The two conversions round separately, so they need not undo each other: 2480 wide gives 3507
  // high, while 3508 high gives 2480 wide.
  EXPECT_EQ(2480, WidthForHeight(page, 3508));
  EXPECT_NEAR(299.96f, ResolutionForWidth(page, 2480), 0.005f);
}

TEST(RasterizeSizes, PageFilesCarryTheCounterOnlyWithSeveralPages) {
  // The blanks around the folder and its missing closing slash are deliberate; the full path
  // expected below shows both being put right.
  RasterNaming naming{L" /tmp/pages ", L"page", L".png", 1, 1, 3, 3};
  EXPECT_EQ(L"/tmp/pages/page001.png", RasterFileName(naming, 1, false));
  EXPECT_EQ(L"page003.png", RasterFileName(naming, 3, true));
  EXPECT_EQ(L"page001.png ... page003.png", RasterNamePreview(naming));
  naming.start = 10;
  naming.step = 5;
  // The digit count is a minimum, so the number 20 keeps both its digits although only one is
  // asked for.
  naming.digits = 1;
  EXPECT_EQ(L"page20.png", RasterFileName(naming, 3, true));
  // With one page the counter disappears altogether, and the start, step and digits set above no
  // longer matter.
  naming.pageCount = 1;
  EXPECT_EQ(L"/tmp/pages/page.png", RasterFileName(naming, 1, false));
  EXPECT_EQ(L"page.png", RasterNamePreview(naming));
}

class RasterizeDialog : public OwnedDialogTest {
 protected:
  RasterizeDialog() : OwnedDialogTest("Software\\KelvoRasterizeTest", L"RasterizeOwner") {}
  // The runtime is initialised before the base fixture's own set-up runs.
  void SetUp() override {
    KbaInit();
    OwnedDialogTest::SetUp();
  }
  // Sends the notification a real button click would. SendMessage returns only after the dialog
  // has handled it, so a test can read the new state on its next line.
  static void Click(HWND dialog, int id) { ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  const fs::path folder_ = kelvo::test::MakeTempDir("rasterize");
};

TEST_F(RasterizeDialog, ATypedWidthSwitchesToTheResolutionThatGivesIt) {
  std::wstring height, custom, preview;
  bool customChosen = false, pixelsEnabled = false, dpiEnabled = true;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CRasterizeMultiDlg::kFolderId, Wide(folder_).c_str());
    SetDlgItemTextW(dialog, CRasterizeMultiDlg::kNameId, L"leaf");
    // Choosing the size in pixels enables the width field and disables the resolution buttons;
    // both states are read before anything is typed.
    Click(dialog, CRasterizeMultiDlg::kInPixelsId);
    pixelsEnabled = IsWindowEnabled(GetDlgItem(dialog, CRasterizeMultiDlg::kWidthId));
    dpiEnabled = IsWindowEnabled(GetDlgItem(dialog, CRasterizeMultiDlg::kDpi150Id));
    // Setting the text counts as typing: the height becomes 2480 / (210 / 297) = 3507.4, shown as
    // 3507, and the custom resolution 2480 / (210000 / 25400) = 299.96.
    SetDlgItemTextW(dialog, CRasterizeMultiDlg::kWidthId, L"2480");
    height = ItemText(dialog, CRasterizeMultiDlg::kHeightId);
    custom = ItemText(dialog, CRasterizeMultiDlg::kCustomDpiId);
    customChosen = IsDlgButtonChecked(dialog, CRasterizeMultiDlg::kDpiCustomId) == BST_CHECKED &&
                   IsDlgButtonChecked(dialog, CRasterizeMultiDlg::kDpi150Id) == BST_UNCHECKED;
    preview = ItemText(dialog, CRasterizeMultiDlg::kPreviewId);
    Press(dialog, IDOK);
  });
  CRasterizeMultiDlg dialog(&ownerWnd_, 3, kA4);
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_TRUE(pixelsEnabled);
  EXPECT_FALSE(dpiEnabled);
  EXPECT_EQ(L"3507", height);
  EXPECT_EQ(L"299.96", custom);
  EXPECT_TRUE(customChosen);
  EXPECT_EQ(L"leaf001.png ... leaf003.png", preview);
  EXPECT_EQ(2480, dialog.pixelWidth);
  EXPECT_EQ(3507, dialog.pixelHeight);
  EXPECT_NEAR(299.96f, dialog.outputDpi, 0.005f);
  wchar_t name[MAX_PATH] = {};
  // The naming values remain usable after the dialog has closed, which is when the caller asks for
  // names.
  dialog.MakeFileName(2, name, FALSE);
  EXPECT_EQ(Wide(folder_ / "leaf002.png"), name);
  // The default of -1 differs from the expected value, so a setting that was not stored fails the
  // check.
  EXPECT_EQ(2, KbaLoadRegIntW(CRasterizeMultiDlg::kSettingsKey, L"DPIType", -1, -9, 9, 0));
  EXPECT_EQ(1, KbaLoadRegIntW(CRasterizeMultiDlg::kSettingsKey, L"SizeType", -1, -9, 9, 0));
  EXPECT_TRUE(fs::is_empty(folder_)) << "the test file of the first page is removed again";
}

TEST_F(RasterizeDialog, ExistingFilesAreAskedAboutAndKeptUntilWritten) {
  // The first two of the three page names are taken, so OK has to ask.
  kelvo::test::WriteFileBytes(folder_ / "leaf002.png", "older");
  kelvo::test::WriteFileBytes(folder_ / "leaf001.png", "first");
  std::vector<std::wstring> messages;
  bool stillOpen = false;
  null_host::WhenIdle([&] {
    SetDlgItemTextW(GetActiveWindow(), CRasterizeMultiDlg::kFolderId, Wide(folder_).c_str());
    SetDlgItemTextW(GetActiveWindow(), CRasterizeMultiDlg::kNameId, L"leaf");
    Press(GetActiveWindow(), IDOK);
  });
  kelvo::test::tiff::AnswerMessages({IDNO}, messages);
  // The second round runs after the No: finding the name field again shows that the dialog is
  // still the active window, and OK then repeats the question.
  null_host::WhenIdle([&] {
    stillOpen = GetDlgItem(GetActiveWindow(), CRasterizeMultiDlg::kNameId) != nullptr;
    Press(GetActiveWindow(), IDOK);
  });
  kelvo::test::tiff::AnswerMessages({IDYES}, messages);
  CRasterizeMultiDlg dialog(&ownerWnd_, 3, kA4);
  EXPECT_EQ(IDOK, dialog.DoModal());
  // One question for each press of OK: the No did not settle the matter for the second press.
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(Text(CRasterizeMultiDlg::kFilesExistText), messages[0]);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ("first", kelvo::test::ReadFileBytes(folder_ / "leaf001.png"));
  EXPECT_EQ("older", kelvo::test::ReadFileBytes(folder_ / "leaf002.png"));
}

}  // namespace
