// SPDX-License-Identifier: GPL-3.0-or-later
// The bars of the browser's albums on real folders: the size a disc album gathers (links
// counted as their targets with their side files, the album's own files and sort file left out, a target of
// 5 GiB counted whole), and in the browser window the disc album bar and the web site bar at
// the bottom of the view for their albums only, the size button storing the size in the album
// data, and the web site bar naming the gallery and storing its title there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kba/album.h"
#include "klu/browser/bars/burn_cd_bar.h"
#include "klu/browser/bars/tests/album_bars_test.h"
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
  WriteBytes(album / "plain.bin", 4000);
  WriteBytes(album / "desktop.ini", 123);
  WriteBytes(album / "_@KdaCDBurn.ico", 500);
  WriteBytes(album / "day two" / "_@KdaSortData.kda", 40);

  const uint64_t expected = 1000 + 300 + 70 + (uint64_t{5} << 30) + 50 + 4000;
  EXPECT_EQ(DiscAlbumContentSize(kp::Utf8ToWide(album.string())), expected);
  fs::remove_all(root);
}

// The bytes the file system gives the path, links followed.
uint64_t StatSize(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return static_cast<uint64_t>(info.st_size);
}

// Linked folders are walked as their targets, each folder once however many links lead there,
// so the sum is what a walk that follows links and enters every folder once adds up.
TEST(DiscAlbumSize, LinkedFoldersAddTheirFilesOnceAndALinkBackToAnAncestorEndsTheWalk) {
  const fs::path root = kelvo::test::MakeTempDir("disc-album-links");
  const fs::path album = root / "album";
  const fs::path outside = root / "outside";
  MakeAlbum(album, true, false);
  WriteBytes(album / "a" / "x.bin", 100);
  WriteBytes(album / "a" / "_@KdaSortData.kda", 40);  // the album's own file below: not counted
  WriteBytes(album / "b" / "y.bin", 200);
  WriteBytes(album / "big.bin", 0);
  fs::resize_file(album / "big.bin", uint64_t{4} << 30);  // sparse: no disk space, its full size counts
  WriteBytes(outside / "z.bin", 300);
  const uint64_t own = StatSize(album / "a" / "x.bin") + StatSize(album / "b" / "y.bin") + StatSize(album / "big.bin");
  const uint64_t linked = StatSize(outside / "z.bin");
  ASSERT_EQ(own, 300 + (uint64_t{4} << 30));

  const struct {
    const char* what;
    std::vector<std::pair<fs::path, fs::path>> links;  // target, link
    uint64_t expected;
  } rows[] = {
      {"no link", {}, own},
      {"a link back to the album's root", {{album, album / "a" / "back"}}, own},
      {"a link to a sibling folder", {{album / "b", album / "a" / "to b"}}, own},
      {"a link to a folder outside", {{outside, album / "a" / "outside"}}, own + linked},
      {"two links to one folder outside", {{outside, album / "a" / "one"}, {outside, album / "b" / "two"}}, own + linked},
      {"a link out whose folder links back in",
       {{outside, album / "a" / "out"}, {album / "b", outside / "in"}},
       own + linked},
      {"a link whose target is gone", {{root / "gone", album / "b" / "gone"}}, own},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& [target, link] : row.links) fs::create_symlink(target, link);
    EXPECT_EQ(DiscAlbumContentSize(kp::Utf8ToWide(album.string())), row.expected);
    for (const auto& link : row.links) fs::remove(link.second);
  }
  fs::remove_all(root);
}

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

  // The idle pass enables the burn button, whose command the browser answers, and leaves the bar's
  // own compute button as it is.
  ::SendMessageW(browser_.BurnBar().GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(::IsWindowEnabled(browser_.BurnBar().Button(0).GetSafeHwnd())) << "burn to disc";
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
