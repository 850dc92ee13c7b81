// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the browser's album bars share: albums of each kind made on real folders,
// their album data read back, and the browser window opening folders with its bars.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/album.h"
#include "klu/browser/bars/html_site_bar.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

// A folder the folder model takes for an album of the kind.
inline void MakeAlbum(const std::filesystem::path& folder, bool disc, bool site) {
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(kp::Utf8ToWide(folder.string()).c_str()));
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_CD_BURN | KDA_ALBUM_HTML_SITE;
  attributes.cdBurnAlbum = disc ? 1 : 0;
  attributes.htmlSiteAlbum = site ? 1 : 0;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(kp::Utf8ToWide(folder.string()).c_str(), &attributes));
}

// What the album data reads for a missing value.
inline constexpr wchar_t kUnset[] = L"<unset>";

inline std::wstring Wide(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }

inline std::wstring Value(const std::filesystem::path& folder, const wchar_t* section, const wchar_t* key) {
  wchar_t text[256] = {};
  KdaAlbumGetAttrW(Wide(folder).c_str(), section, key, kUnset, text, 256);
  return text;
}

inline void SetValue(const std::filesystem::path& folder, const wchar_t* section, const wchar_t* key,
                     const wchar_t* value) {
  ASSERT_TRUE(KdaAlbumSetAttrW(Wide(folder).c_str(), section, key, value));
}

inline std::string AlbumData(const std::filesystem::path& folder) {
  return kelvo::test::ReadFileBytes(folder / "_@KdaAlbumData.kda");
}

// A click of the mouse on the dialog's control, as its window gets it.
inline void ClickControl(HWND dialog, int id) {
  const HWND control = ::GetDlgItem(dialog, id);
  ::SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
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
  void Open(const std::filesystem::path& folder, bool burn, bool site) {
    browser_.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    EXPECT_TRUE(browser_test::WaitUntil(
        [&] {
          wchar_t shown[MAX_PATH] = {};
          return browser_.GetCurrentFolderText(shown, MAX_PATH) && std::filesystem::path(kp::WideToUtf8(shown)) == folder &&
                 Shown(browser_.BurnBar()) == burn && Shown(browser_.HtmlSiteBar()) == site;
        },
        true))
        << folder;
  }
  // Opens a folder of a web site and selects the items of those names there; the site bar
  // follows the selection by itself.
  void OpenAndSelect(const std::filesystem::path& folder, const std::vector<std::wstring>& names) {
    Open(folder, false, true);
    CBrowserFolder& shown = browser_.Folder();
    for (const std::wstring& name : names) {
      ASSERT_TRUE(browser_test::WaitUntil([&] { return shown.FindItemByFileName(name.c_str()) != nullptr; }, true))
          << kp::WideToUtf8(name);
    }
    shown.DeselectAll();
    for (const std::wstring& name : names) shown.SelectByMouse(shown.FindItemByFileName(name.c_str()), false, true, true);
  }
  std::wstring SiteBarName() {
    wchar_t text[MAX_PATH] = {};
    ::GetDlgItemTextW(browser_.HtmlSiteBar().GetSafeHwnd(), CKluBrowserHtmlSiteBar::kNameId, text, MAX_PATH);
    return text;
  }
};

