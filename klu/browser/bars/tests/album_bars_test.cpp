// SPDX-License-Identifier: GPL-3.0-or-later
// The bars of the browser's albums on real folders: the size a disc album gathers (links
// counted as their targets with their side files, the album's own files and sort file left out, a target of
// 5 GiB counted whole), and in the browser window the disc album bar and the web site bar at
// the bottom of the view for their albums only, the size button storing the size in the album
// data, and the web site bar naming the gallery and storing its title there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kba/album.h"
#include "klu/browser/bars/burn_cd_bar.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, size_t count) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(count, 'k');
}

// A folder the folder model takes for an album of the kind.
void MakeAlbum(const fs::path& folder, bool disc, bool site) {
  fs::create_directories(folder);
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(kp::Utf8ToWide(folder.string()).c_str()));
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_CD_BURN | KDA_ALBUM_HTML_SITE;
  attributes.cdBurnAlbum = disc ? 1 : 0;
  attributes.htmlSiteAlbum = site ? 1 : 0;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(kp::Utf8ToWide(folder.string()).c_str(), &attributes));
}

std::string AlbumData(const fs::path& folder) { return kelvo::test::ReadFileBytes(folder / "_@KdaAlbumData.kda"); }

TEST(DiscAlbumSize, LinksCountAsTheirTargetsWithSideFilesAndTheAlbumsOwnFilesCountNothing) {
  const fs::path root = kelvo::test::MakeTempDir("disc-album-size");
  const fs::path photos = root / "photos";
  const fs::path album = root / "album";
  MakeAlbum(album, true, false);
  WriteBytes(photos / "pier.jpg", 1000);
  WriteBytes(photos / "pier.wav", 300);           // the photo's voice note
  WriteBytes(photos / "pier.jpg.exifbak", 70);    // its EXIF backup
  WriteBytes(photos / "notes.txt", 50);
  WriteBytes(photos / "notes.wav", 9);            // no side file of a text: not counted
  WriteBytes(photos / "big.tif", 0);
  fs::resize_file(photos / "big.tif", uint64_t{5} << 30);
  fs::create_symlink(photos / "pier.jpg", album / "pier.jpg");
  fs::create_symlink(photos / "big.tif", album / "big.tif");
  fs::create_symlink(photos / "gone.jpg", album / "gone.jpg");
  fs::create_directories(album / "day two");
  fs::create_symlink(photos / "notes.txt", album / "day two" / "notes.txt");
  fs::create_symlink(photos, album / "day two" / "all photos");  // a link to a folder is not walked
  WriteBytes(album / "plain.bin", 4000);
  WriteBytes(album / "desktop.ini", 123);
  WriteBytes(album / "_@KdaCDBurn.ico", 500);
  WriteBytes(album / "day two" / "_@KdaSortData.kda", 40);

  const uint64_t expected = 1000 + 300 + 70 + (uint64_t{5} << 30) + 50 + 4000;
  EXPECT_EQ(DiscAlbumContentSize(kp::Utf8ToWide(album.string())), expected);
  fs::remove_all(root);
}

class AlbumBarsTest : public BrowserWindowTest {
 protected:
  AlbumBarsTest() : BrowserWindowTest("Software\\KelvoAlbumBarsTest", L"AlbumBarsTestMain", "album-bars") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    browser_.SetWindowPos(nullptr, 0, 0, 780, 560, SWP_NOZORDER | SWP_SHOWWINDOW);
  }

  static bool Shown(const CWnd& bar) { return bar.GetSafeHwnd() != nullptr && ::IsWindowVisible(bar.GetSafeHwnd()); }
  RECT Place(HWND window) {
    RECT place{};
    ::GetWindowRect(window, &place);
    ::MapWindowPoints(nullptr, browser_.GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
    return place;
  }
  // Opens the folder and waits until the browser shows it with the bars as asked.
  void Open(const fs::path& folder, bool burn, bool site) {
    browser_.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    EXPECT_TRUE(browser_test::WaitUntil(
        [&] {
          wchar_t shown[MAX_PATH] = {};
          return browser_.GetCurrentFolderText(shown, MAX_PATH) && fs::path(kp::WideToUtf8(shown)) == folder &&
                 Shown(browser_.BurnBar()) == burn && Shown(browser_.HtmlSiteBar()) == site;
        },
        true))
        << folder;
  }
  std::wstring SiteBarName() {
    wchar_t text[MAX_PATH] = {};
    ::GetDlgItemTextW(browser_.HtmlSiteBar().GetSafeHwnd(), CKluBrowserHtmlSiteBar::kNameId, text, MAX_PATH);
    return text;
  }
};

TEST_F(AlbumBarsTest, ADiscAlbumShowsItsBarAboveTheStatusBarAndItsButtonStoresTheAlbumsSize) {
  const fs::path album = root_ / "disc";
  MakeAlbum(album, true, false);
  WriteBytes(album / "beach.jpg", 2500);
  Open(root_, false, false);
  Open(album, true, false);
  const RECT bar = Place(browser_.BurnBar().GetSafeHwnd());
  const RECT status = Place(::GetDlgItem(browser_.GetSafeHwnd(), CKluBrowser::kStatusBarId));
  const RECT thumbs = Place(browser_.Thumbs().GetSafeHwnd());
  EXPECT_EQ(bar.bottom, status.top);
  EXPECT_EQ(bar.bottom - bar.top, browser_.BurnBar().GetBarHeight());
  EXPECT_EQ(thumbs.bottom, bar.top);

  // The idle pass greys the burn button, whose command nothing answers yet, and leaves the bar's
  // own compute button as it is.
  ::SendMessageW(browser_.BurnBar().GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_FALSE(::IsWindowEnabled(browser_.BurnBar().Button(0).GetSafeHwnd())) << "burn to disc";
  EXPECT_TRUE(::IsWindowEnabled(browser_.BurnBar().Button(1).GetSafeHwnd())) << "compute the size";

  // The second button computes the size; the album data keep it and the bar shows it.
  const HWND compute = browser_.BurnBar().Button(1).GetSafeHwnd();
  ::SendMessageW(browser_.BurnBar().GetSafeHwnd(), WM_COMMAND,
                 MAKEWPARAM(CKluBrowserBurnCDBar::kComputeSizeCommand, BN_CLICKED), reinterpret_cast<LPARAM>(compute));
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_CD_BURN_SIZE;
  ASSERT_TRUE(KdaAlbumGetAlbumAttrW(kp::Utf8ToWide(album.string()).c_str(), &attributes));
  EXPECT_EQ(attributes.cdBurnSize, 2500u);
  EXPECT_NE(std::wstring(browser_.BurnBar().GetText().GetString()).find(L"2"), std::wstring::npos);
  EXPECT_EQ(std::wstring(browser_.BurnBar().GetText().GetString()).rfind(LoadText(30069).substr(0, 4), 0), 0u);

  Open(root_, false, false);
}

TEST_F(AlbumBarsTest, AWebSiteShowsItsBarNamingTheGalleryAndTypingATitleStoresItForThePublishing) {
  const fs::path site = root_ / "site";
  MakeAlbum(site, false, true);
  fs::create_directories(site / "Harbour");
  fs::create_directories(site / "_!_Output");
  Open(site, false, true);
  EXPECT_EQ(SiteBarName(), LoadText(30732));
  EXPECT_EQ(Place(browser_.HtmlSiteBar().GetSafeHwnd()).bottom,
            Place(::GetDlgItem(browser_.GetSafeHwnd(), CKluBrowser::kStatusBarId)).top);

  Open(site / "Harbour", false, true);
  EXPECT_EQ(SiteBarName(), L"Harbour");
  const HWND bar = browser_.HtmlSiteBar().GetSafeHwnd();
  ::SetDlgItemTextW(bar, CKluBrowserHtmlSiteBar::kTitleId, L"Boats at dawn");
  EXPECT_NE(AlbumData(site / "Harbour").find("Title=Boats at dawn"), std::string::npos) << AlbumData(site / "Harbour");
  for (const fs::path& folder : {site / "Harbour", site}) {
    EXPECT_NE(AlbumData(folder).find("ConfigVer=0"), std::string::npos) << folder;
  }

  // The generated pages cannot be edited.
  Open(site / "_!_Output", false, true);
  EXPECT_EQ(SiteBarName(), LoadText(30729));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar, CKluBrowserHtmlSiteBar::kTitleId)));
  Open(root_, false, false);
}

}  // namespace
