// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's data disc command on the headless host: the whole folder with its user sort
// order, two selected photos with it, a disc album burnt whole and named after its folder, and
// an empty disc album said so; what goes on the disc read from the wizard's summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/album.h"
#include "kba/strings.h"
#include "klu/acquire/disc/burn_data_cd_pages.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/search/tests/sheet_page.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kBurnDataDisc = 10017;

class BrowserDiscTest : public BrowserWindowTest {
 protected:
  BrowserDiscTest() : BrowserWindowTest("Software\\KelvoBrowserDiscTest", L"BrowserDiscTestMain", "disc") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) browser_test::MakePhoto(root_ / "photos" / name, "64x48");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
  }
  void Open(const fs::path& folder, int items) {
    browser_.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == items; }, true));
  }
  // The summary of the disc the command's wizard shows, read on its second page; the wizard
  // then cancelled.
  std::wstring Summary() {
    std::wstring summary;
    Steps({[&] { ::SendMessageW(::GetActiveWindow(), PSM_PRESSBUTTON, PSBTN_NEXT, 0); },
           [&] {
             const HWND page = SheetPageWith(::GetActiveWindow(), CBurnDataCDSummary::kSummaryId);
             wchar_t text[256] = {};
             ::GetDlgItemTextW(page, CBurnDataCDSummary::kSummaryId, text, 256);
             summary = text;
             ::SendMessageW(::GetActiveWindow(), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
           }});
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kBurnDataDisc, 0);
    return summary;
  }
  static std::wstring Expected(int files, int folders, uint64_t bytes) {
    wchar_t size[64] = {};
    Kba::GenerateFileSizeTextW(static_cast<int64_t>(bytes), size, 64, 1, Kba::FileSizeAutomatic, 0, nullptr);
    return LoadTextFilled(CBurnDataCDSummary::kSummaryText, {std::to_wstring(files), std::to_wstring(folders), size});
  }
  uint64_t Sizes(std::initializer_list<const char*> names) const {
    uint64_t bytes = 0;
    for (const char* name : names) bytes += fs::file_size(root_ / "photos" / name);
    return bytes;
  }
};

}  // namespace

TEST_F(BrowserDiscTest, TheFolderGoesOnTheDiscWithItsSortOrderAndASelectionWithoutTheRest) {
  kelvo::test::WriteFileBytes(root_ / "photos" / "_@KdaSortData.kda", "[Sort]\n");
  Open(root_ / "photos", 4);  // the folder shows its sort-order file too; it goes on the disc once
  EXPECT_EQ(Expected(4, 0, Sizes({"a.jpg", "b.jpg", "c.jpg", "_@KdaSortData.kda"})), Summary());
  browser_.Folder().DeselectAll();
  for (const wchar_t* name : {L"a.jpg", L"c.jpg"}) {
    browser_.Folder().SelectByMouse(browser_.Folder().FindItemByFileName(name), false, true, true);
  }
  EXPECT_EQ(Expected(3, 0, Sizes({"a.jpg", "c.jpg", "_@KdaSortData.kda"})), Summary());
}

TEST_F(BrowserDiscTest, ADiscAlbumIsBurntWholeAndAnEmptyOneIsSaid) {
  const fs::path album = root_ / "A disc album of the summer";
  fs::create_directories(album / "Week 1");
  for (const char* name : {"x.jpg", "Week 1/y.jpg"}) browser_test::MakePhoto(album / name, "64x48");
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_CD_BURN;
  attributes.cdBurnAlbum = 1;
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(kp::Utf8ToWide(album.string()).c_str()));
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(kp::Utf8ToWide(album.string()).c_str(), &attributes));
  Open(album, 2);
  const uint64_t bytes = fs::file_size(album / "x.jpg") + fs::file_size(album / "Week 1" / "y.jpg");
  EXPECT_EQ(Expected(2, 1, bytes), Summary()) << "the album's own folder is not on the disc";

  fs::remove_all(album / "Week 1");
  fs::remove(album / "x.jpg");
  Open(album, 0);
  std::wstring message;
  Steps({[&] {
    message = ActiveMessage();
    ClickInActive(IDOK);
  }});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kBurnDataDisc, 0);
  EXPECT_EQ(LoadText(30110), message);
}
