// SPDX-License-Identifier: GPL-3.0-or-later
// The browser window on a real folder of ImageMagick photos, on the headless host: the status
// bar's panes, the status text after the focus timer on the virtual clock, the parent, back and
// forward commands and the mouse's back button, a burst of refresh requests, and a photo made
// by another program appearing; its sort, view and header commands and their update states.
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/selection_flags.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "kba/folder_api.h"
#include "kba/kim_info.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/strings.h"
#include "klu/browser/archive/restore_folder_dialog.h"
#include "klu/browser/commands/browser_menus.h"
#include "klu/browser/commands/command_rules.h"
#include "klu/browser/commands/sort_commands.h"
#include "klu/browser/drop/tests/drop_data.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/items/browser_item_parts.h"
#include "klu/browser/command_numbers.h"
#include "klu/shell/tasks/how_to_panel.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/browser/photo_edits/rating_label_edits.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/thumbs/thumb_drop_target.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/wildcard/wildcard_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/plugin_menu_items.h"
#include "klu/shell/pane_paths.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/folder_entries.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/global_memory.h"
#include "platform/ui/ole.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/keys.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

using browser_test::MakePhoto;

class BrowserFrameTest : public BrowserWindowTest {
 protected:
  BrowserFrameTest() : BrowserWindowTest("Software\\KelvoBrowserFrameTest", L"BrowserFrameTestMain", "frame") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) MakePhoto(root_ / "photos" / name, "64x48");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
  }
  bool WaitUntil(const std::function<bool()>& done) { return browser_test::WaitUntil(done, true); }
  std::string Pane(int pane) const { return kp::WideToUtf8(std::wstring(browser_.GetStatusPaneText(pane))); }
  std::string Shown() {
    wchar_t text[MAX_PATH] = {};
    browser_.GetCurrentFolderText(text, MAX_PATH);
    return kp::WideToUtf8(text);
  }
  std::string SizeText(uint64_t size) {
    wchar_t text[100] = {};
    Kba::GenerateFileSizeTextW(static_cast<int64_t>(size), text, 100, 1, Kba::FileSizeBytes, 0, nullptr);
    return kp::WideToUtf8(text);
  }
};

TEST_F(BrowserFrameTest, StatusBarCountsTheFolderAndShowsTheFocusedPhotoAfterTheTimer) {
  const fs::path photos = root_ / "photos";
  browser_.BrowseToPath(kp::Utf8ToWide((photos / "b.jpg").string()).c_str());
  EXPECT_EQ(Shown(), photos.string());
  ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 3 items"; })) << Pane(1);
  uint64_t all = 0;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) all += fs::file_size(photos / name);
  // The photo named on the way in is focused and selected.
  EXPECT_EQ(Pane(2), " 1 selected, " + SizeText(fs::file_size(photos / "b.jpg")));
  browser_.Folder().DeselectAll();
  browser_.UpdateStatusBar();
  EXPECT_EQ(Pane(2), " 3 items, " + SizeText(all));

  // The status text follows the focus once the focus timer has run out.
  browser_.Folder().FocusNextItem(false, false);
  null_host::PumpMessages();
  EXPECT_EQ(Pane(0), "");
  null_host::AdvanceClock(310);
  null_host::PumpMessages();
  EXPECT_EQ(Pane(0).rfind("c.", 0), 0u) << Pane(0);

  // Ten refresh requests in one burst are answered by one refresh.
  for (int i = 0; i < 10; ++i) ::PostMessageW(browser_.GetSafeHwnd(), CKluBrowser::kStatusRefreshMessage, 0, 0);
  ::SendMessageW(browser_.GetSafeHwnd(), CKluBrowser::kStatusRefreshMessage, 0, 0);
  MSG queued;
  EXPECT_FALSE(::PeekMessageW(&queued, browser_.GetSafeHwnd(), CKluBrowser::kStatusRefreshMessage,
                              CKluBrowser::kStatusRefreshMessage, PM_NOREMOVE));

  // A photo made by another program appears in the counts and gets its cell.
  MakePhoto(photos / "d.jpg", "32x32");
  EXPECT_TRUE(WaitUntil([&] { return Pane(1) == " 4 items"; })) << Pane(1);
  const KDAITEM added = browser_.Folder().FindItemByFileName(L"d.jpg");
  ASSERT_NE(added, nullptr);
  SThumbLayoutEntry entry;
  null_host::AdvanceClock(60);
  null_host::PumpMessages();
  EXPECT_TRUE(browser_.Thumbs().GetItemEntry(added, &entry));
}

// The status bar paints markup: names that look like markup or entities are escaped, so the
// painter shows them as they are typed.
TEST_F(BrowserFrameTest, StatusTextEscapesFileNamesForTheMarkupPainter) {
  const struct {
    const char* name;
    const char* shown;  // the start of the pane's text
  } cases[] = {
      {"a&lt;b.jpg", "a&amp;lt;b."},
      {"<b>bold & more.jpg", "&lt;b&gt;bold &amp; more."},
  };
  for (const auto& c : cases) {
    const fs::path folder = root_ / ("escaped-" + std::to_string(&c - cases));
    fs::create_directories(folder);
    MakePhoto(folder / c.name, "32x32");
    browser_.BrowseToPath(kp::Utf8ToWide((folder / c.name).string()).c_str());
    ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 1 items"; })) << Pane(1);
    browser_.UpdateStatusText();
    null_host::PumpMessages();
    EXPECT_EQ(Pane(0).rfind(c.shown, 0), 0u) << c.name << ": " << Pane(0);
  }
}

TEST_F(BrowserFrameTest, UpBackAndForwardCommandsAndTheMouseBackButton) {
  const fs::path photos = root_ / "photos";
  browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
  const HWND window = browser_.GetSafeHwnd();
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kUpCommand, 0);
  EXPECT_EQ(Shown(), root_.string());
  ASSERT_TRUE(WaitUntil([&] { return browser_.Folder().GetFocusItem() != nullptr; }));
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kBackCommand, 0);
  EXPECT_EQ(Shown(), photos.string());
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kForwardCommand, 0);
  EXPECT_EQ(Shown(), root_.string());

  // The mouse's back and forward buttons and the keyboard's back key go through the browser.
  MSG back{window, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), 0};
  EXPECT_TRUE(browser_.PreTranslateMessage(&back));
  EXPECT_EQ(Shown(), photos.string());
  MSG forward{window, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), 0};
  EXPECT_TRUE(browser_.PreTranslateMessage(&forward));
  EXPECT_EQ(Shown(), root_.string());
  MSG key{window, WM_KEYDOWN, static_cast<WPARAM>(VK_BROWSER_BACK), 0};
  EXPECT_TRUE(browser_.PreTranslateMessage(&key));
  EXPECT_EQ(Shown(), photos.string());
  MSG other{window, WM_KEYDOWN, static_cast<WPARAM>('A'), 0};
  EXPECT_FALSE(browser_.PreTranslateMessage(&other));
  // The parent-folder hot key of the command table.
  ASSERT_TRUE(CCommandTable::ResetHotkeys());
  MSG up{window, WM_KEYDOWN, static_cast<WPARAM>(VK_BACK), 0};
  EXPECT_TRUE(browser_.PreTranslateMessage(&up));
  EXPECT_EQ(Shown(), root_.string());

  // The open folder is deleted: the browser shows its parent.
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kBackCommand, 0);
  ASSERT_EQ(Shown(), photos.string());
  fs::remove_all(photos);
  EXPECT_TRUE(WaitUntil([&] { return Shown() == root_.string(); })) << Shown();
}

}  // namespace

namespace {

// A fresh key of the test's registry root for one browser's settings.
HKEY SettingsKey(const wchar_t* name) {
  const std::wstring path = std::wstring(L"Software\\KelvoBrowserFrameTest\\") + name;
  KbaDeleteRegKeyW(HKEY_CURRENT_USER, path.c_str());
  HKEY key = nullptr;
  EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

void Store(HKEY key, const wchar_t* name, int value) {
  const DWORD stored = static_cast<DWORD>(value);
  ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof(stored));
}

int Stored(HKEY key, const wchar_t* name) {
  DWORD value = 0, type = 0, size = sizeof(value);
  return ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS
             ? static_cast<int>(value)
             : -12345;
}

}  // namespace

TEST_F(BrowserFrameTest, SettingsAreBroughtIntoTheirRangesAndSavedBack) {
  const struct {
    const char* what;
    std::vector<std::pair<const wchar_t*, int>> stored;
    int listMode, width;
    BOOL keywords, info;
  } cases[] = {
      {"nothing stored gives the defaults", {}, 4, 200, FALSE, FALSE},
      {"out of range above", {{L"ListMode", 9}, {L"KeywordPanelWidth", 20000}}, 7, 9999, FALSE, FALSE},
      {"out of range below", {{L"ListMode", -3}, {L"KeywordPanelWidth", 50}}, 0, 100, FALSE, FALSE},
      {"panels shown", {{L"ListMode", 1}, {L"KeywordPanel", 1}, {L"InformationInputPanel", 1}}, 1, 200, TRUE, TRUE},
  };
  for (const auto& c : cases) {
    const HKEY key = SettingsKey(L"Ranges");
    for (const auto& [name, value] : c.stored) Store(key, name, value);
    CKluBrowser browser;
    ASSERT_TRUE(browser.CreateIn(CWnd::FromHandle(main_), 2));
    browser.LoadSettings(key);
    EXPECT_EQ(browser.GetListMode(), c.listMode) << c.what;
    EXPECT_EQ(browser.GetKeywordPanelWidth(), c.width) << c.what;
    EXPECT_EQ(browser.GetKeywordPanel(), c.keywords) << c.what;
    EXPECT_EQ(browser.GetInfoInputPanel(), c.info) << c.what;
    browser.DestroyWindow();
    ::RegCloseKey(key);
  }

  // A descending sort order is taken as stored; saving writes every value and the location.
  const HKEY key = SettingsKey(L"Saved");
  Store(key, L"SortOrder", -5);
  Store(key, L"ListModeVariableSize", 10);
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
  browser_.LoadSettings(key);
  EXPECT_EQ(browser_.GetSortOrder(), -5);
  EXPECT_EQ(browser_.GetVariableSize(), 32) << "the item size is at least 32";
  browser_.SetKeywordPanelWidth(50);
  browser_.SetListMode(2);
  browser_.SaveSettings(key);
  EXPECT_EQ(Stored(key, L"ListMode"), 2);
  EXPECT_EQ(Stored(key, L"SortOrder"), -5);
  EXPECT_EQ(Stored(key, L"KeywordPanelWidth"), 100);
  DWORD type = 0, size = 0;
  ASSERT_EQ(::RegQueryValueExW(key, L"PathObj", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_GT(size, 16u) << "a class id and the location's own data";
  ::RegCloseKey(key);
}

TEST_F(BrowserFrameTest, ViewModesCycleAndTheVariableSizeFollowsTheThumbnailOption) {
  const bool extraLarge = KdaFolderGetExtraLargeImageList() != nullptr;
  const struct {
    int mode, next;
  } cycle[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 7}, {7, extraLarge ? 5 : 0}, {5, 0}, {6, 4}};
  for (const auto& step : cycle) EXPECT_EQ(browser_.NextListMode(step.mode), step.next) << step.mode;

  coordinator_.SetThumbSize(200, 150);
  browser_.SetListMode(6);
  EXPECT_EQ(browser_.GetVariableSize(), 200);
  browser_.SetListMode(7);
  EXPECT_EQ(browser_.GetVariableSize(), 200) << "switching between the variable modes keeps the size";
  coordinator_.SetThumbSize(400, 90);
  browser_.SetListMode(7);
  EXPECT_EQ(browser_.GetVariableSize(), 256) << "a new thumbnail size, at most 256";
  coordinator_.SetThumbSize(20, 10);
  browser_.SetListMode(1);
  EXPECT_EQ(browser_.GetVariableSize(), 256) << "a fixed mode keeps the variable size";
  browser_.SetListMode(5);
  EXPECT_EQ(browser_.GetListMode(), extraLarge ? 5 : 0);

  // A new thumbnail size reaches a variable mode when the coordinator says the options changed.
  browser_.SetListMode(6);
  const int before = browser_.GetVariableSize();
  coordinator_.SetThumbSize(100, 80);
  const struct {
    uint32_t mask;
    int size;
  } changes[] = {{0x10, before}, {0x40000, 100}};
  for (const auto& change : changes) {
    coordinator_.ChangeMask = change.mask;
    EXPECT_EQ(::SendMessageW(browser_.GetSafeHwnd(), WM_KLU_OPTIONSCHANGED, 0, 0), 0);
    EXPECT_EQ(browser_.GetVariableSize(), change.size) << change.mask;
  }
  coordinator_.ClearChanges();
}

TEST_F(BrowserFrameTest, TheThumbnailsFillWhatTheRebarAndStatusBarLeaveAndShowTheFolder) {
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 3 items"; })) << Pane(1);
  CRect thumbs, status, rebar;
  browser_.Thumbs().GetWindowRect(&thumbs);
  ::GetWindowRect(::GetDlgItem(browser_.GetSafeHwnd(), CKluBrowser::kStatusBarId), &status);
  browser_.GetReBar().GetWindowRect(&rebar);
  CRect client;
  browser_.GetClientRect(&client);
  ASSERT_GT(rebar.Height(), 0);
  EXPECT_EQ(rebar.Width(), client.Width());
  EXPECT_EQ(thumbs.Width(), client.Width());
  EXPECT_EQ(rebar.Height() + thumbs.Height() + status.Height(), client.Height());
  EXPECT_EQ(rebar.bottom, thumbs.top);
  EXPECT_EQ(thumbs.bottom, status.top);

  // Every photo has its cell, and the focused one is drawn focused.
  IKdaFolder* folder = browser_.Folder().GetFolder();
  ASSERT_EQ(browser_.Thumbs().GetFolder(), folder);
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  int cells = 0;
  while (folder->GetNextItem(&item, &position, 0) == S_OK && item) {
    SThumbLayoutEntry entry;
    cells += browser_.Thumbs().GetItemEntry(item, &entry) ? 1 : 0;
  }
  EXPECT_EQ(cells, 3);

  // A client area of 0 by 0 leaves the children where they are; 0 wide is laid out.
  browser_.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE);
  browser_.RecalcLayout();
  CRect kept;
  browser_.Thumbs().GetWindowRect(&kept);
  EXPECT_EQ(kept, thumbs);
  browser_.SetWindowPos(nullptr, 0, 0, 0, 300, SWP_NOZORDER | SWP_NOMOVE);
  browser_.RecalcLayout();
  browser_.Thumbs().GetWindowRect(&kept);
  EXPECT_EQ(kept.Width(), 0);
  browser_.GetReBar().GetWindowRect(&rebar);
  EXPECT_EQ(rebar.Height() + kept.Height() + status.Height(), 300);
}

// The rebar's band holds the navigation bar of the stored layouts; its buttons work for the
// browser, take their states from its rules on idle, and the band hides and shows as the layouts
// say.
TEST_F(BrowserFrameTest, TheNavigationBarWorksForTheBrowserAndFollowsItsLayout) {
  const fs::path photos = root_ / "photos";
  browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
  CKluBrowserReBar& rebar = browser_.GetReBar();
  ASSERT_EQ(::GetDlgCtrlID(rebar.GetSafeHwnd()), static_cast<int>(CKluBrowserReBar::kControlId));
  const int index = rebar.BandIndexOfBar(CKluBrowserReBar::kNavigateToolBar);
  ASSERT_GE(index, 0);
  REBARBANDINFOW band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_ID | RBBIM_STYLE | RBBIM_CHILD;
  ASSERT_TRUE(rebar.GetBandInfo(static_cast<UINT>(index), &band));
  CExtToolBarCtrl* bar = rebar.GetToolBar(CKluBrowserReBar::kNavigateToolBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(band.wID, CKluBrowserReBar::kNavigateBand);
  EXPECT_EQ(band.fStyle & 0x85u, 0x85u);
  EXPECT_EQ(band.hwndChild, bar->GetSafeHwnd());
  EXPECT_EQ(bar->Entries(), theToolBarLayouts.GetLayout(CKluBrowserReBar::kNavigateToolBar)->items);
  for (const UINT id : {CKluBrowser::kBackCommand, CKluBrowser::kForwardCommand, CKluBrowser::kUpCommand, 10365u,
                        10655u, 10502u}) {
    const SExtToolBarItem* item = bar->FindItem(static_cast<int>(id));
    ASSERT_NE(item, nullptr) << id;
    EXPECT_TRUE(::IsWindowVisible(item->window)) << id;
  }
  // Nothing to go back to yet: the idle update greys the back button.
  const HWND back = bar->FindItem(static_cast<int>(CKluBrowser::kBackCommand))->window;
  bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_FALSE(::IsWindowEnabled(back));
  // A click on the up button takes the browser up; now back is there.
  const HWND up = bar->FindItem(static_cast<int>(CKluBrowser::kUpCommand))->window;
  ::SendMessageW(up, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(up, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(Shown(), root_.string());
  bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(::IsWindowEnabled(back));

  // The layouts hide the bar: the band with the address combo goes and the thumbnails take its
  // room; then it returns.
  const auto thumbsTop = [&] {
    CRect rect;
    browser_.Thumbs().GetWindowRect(&rect);
    browser_.ScreenToClient(&rect);
    return rect.top;
  };
  browser_.ShowToolBar(CKluBrowserReBar::kNavigateToolBar, FALSE);
  EXPECT_EQ(thumbsTop(), 0);
  EXPECT_FALSE(browser_.GetReBar().GetDriveBox().IsWindowVisible());
  browser_.ShowToolBar(CKluBrowserReBar::kNavigateToolBar, TRUE);
  EXPECT_GT(thumbsTop(), 0);
  EXPECT_TRUE(browser_.GetReBar().GetDriveBox().IsWindowVisible());
}

TEST_F(BrowserFrameTest, TheAddressComboStretchesWithTheNavigationBandAndFitsItsHeight) {
  CKluBrowserReBar& rebar = browser_.GetReBar();
  CExtToolBarCtrl* bar = rebar.GetToolBar(CKluBrowserReBar::kNavigateToolBar);
  ASSERT_NE(bar, nullptr);
  CDriveComboBox& address = rebar.GetDriveBox();
  const SExtToolBarItem* item = bar->FindItem(static_cast<int>(CKluBrowserReBar::kDriveBoxId));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->window, address.GetSafeHwnd());
  EXPECT_EQ(::GetParent(address.GetSafeHwnd()), bar->GetSafeHwnd());
  EXPECT_EQ(::GetDlgItem(browser_.GetSafeHwnd(), kAddressComboId), nullptr) << "no address bar of its own";
  const auto place = [&](HWND window) {
    CRect rect;
    ::GetWindowRect(window, &rect);
    browser_.ScreenToClient(&rect);
    return rect;
  };
  // Inside the band, below none of the browser's other children, and out to the bar's right end.
  for (const int width : {800, 1000, 640}) {
    browser_.SetWindowPos(nullptr, 0, 0, width, 600, SWP_NOZORDER);
    const CRect combo = place(address.GetSafeHwnd());
    const CRect band = place(bar->GetSafeHwnd());
    const CRect all = place(rebar.GetSafeHwnd());
    EXPECT_EQ(all.Width(), width);
    EXPECT_GE(combo.top, band.top) << width;
    EXPECT_LE(combo.bottom, band.bottom) << width;
    EXPECT_LE(band.bottom, all.bottom) << width;
    EXPECT_EQ(combo.right, band.right - 3) << width;
    EXPECT_GT(combo.Width(), width / 2) << width;
    EXPECT_EQ(place(browser_.Thumbs().GetSafeHwnd()).top, all.bottom) << width;
  }
  // The band is as high as the bar's buttons, with room for the combo's field.
  REBARBANDINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = RBBIM_CHILDSIZE;
  ASSERT_TRUE(rebar.GetBandInfo(static_cast<UINT>(rebar.BandIndexOfBar(CKluBrowserReBar::kNavigateToolBar)), &info));
  int icon = 0;
  int button = 0;
  CThemeManager::GetToolButtonSize(FALSE, &icon, &button);
  EXPECT_EQ(static_cast<int>(info.cyMinChild), button);
  EXPECT_GE(place(bar->GetSafeHwnd()).Height(), place(address.GetSafeHwnd()).Height());
}

// The filter bar (id 1001) is shown above the thumbnails only while a catalogue query is open;
// its notice that its height changed lays the browser out again and is answered 1; it goes
// with the browser.
TEST_F(BrowserFrameTest, TheFilterBarShowsOnlyForCatalogueLocationsAndGoesWithTheBrowser) {
  const HWND bar = browser_.FilterBar().GetSafeHwnd();
  ASSERT_EQ(bar, ::GetDlgItem(browser_.GetSafeHwnd(), CKluBrowserFilterBar::kControlId));
  const auto shown = [&] { return (::GetWindowLongW(bar, GWL_STYLE) & WS_VISIBLE) != 0; };
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }));
  EXPECT_FALSE(shown()) << "a disk folder";
  kp::ComPtr<IKluPath> query;
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://ft:harbour", query.Put()), S_OK);
  browser_.BrowseToFolder(query.Get());
  ASSERT_TRUE(browser_.Folder().IsCatalogueLocation());
  EXPECT_TRUE(shown()) << "a catalogue query";
  RECT barPlace{}, thumbs{};
  ::GetWindowRect(bar, &barPlace);
  ::GetWindowRect(browser_.Thumbs().GetSafeHwnd(), &thumbs);
  EXPECT_EQ(thumbs.top, barPlace.top + browser_.FilterBar().GetPanelsHeight()) << "the thumbnails begin below it";

  EXPECT_TRUE(browser_.FilterBar().RequestLayout());
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }));
  EXPECT_FALSE(shown()) << "back on a disk folder";
  browser_.DestroyWindow();
  EXPECT_FALSE(::IsWindow(bar));
}

// Hidden at the start, the notice bars, the album bars, the filter bar and the information
// input panel are not made with the browser's window: the browser makes them, hidden, once the
// window has shown and the thread has done the work it queued (the start folder's open among
// it), when its timer comes. A catalogue query opened before that makes them at once and shows
// the filter bar; the panel shown by the settings is made by the layout that shows it.
TEST_F(BrowserFrameTest, TheHiddenBarsAreMadeAfterTheWindowShows) {
  const UINT ids[] = {CKluBrowser::kFilterInfoBarId, CKluBrowser::kSearchBarId, CKluBrowser::kBurnBarId,
                      CKluBrowser::kHtmlSiteBarId, CKluBrowserFilterBar::kControlId, CInformationInputPanel::kPanelId};
  for (const UINT id : ids) EXPECT_EQ(::GetDlgItem(browser_.GetSafeHwnd(), id), nullptr) << id << " not with the window";
  null_host::PumpMessages();
  for (const UINT id : ids) EXPECT_EQ(::GetDlgItem(browser_.GetSafeHwnd(), id), nullptr) << id << " not with the queued work";
  null_host::AdvanceClock(USER_TIMER_MINIMUM);
  null_host::PumpMessages();
  for (const UINT id : ids) {
    const HWND bar = ::GetDlgItem(browser_.GetSafeHwnd(), id);
    ASSERT_NE(bar, nullptr) << id << " made by the posted work";
    EXPECT_EQ(::GetWindowLongW(bar, GWL_STYLE) & WS_VISIBLE, 0) << id << " and hidden";
  }
}

TEST_F(BrowserFrameTest, TheInformationPanelShownBeforeTheFirstShowIsMadeByItsLayout) {
  ASSERT_EQ(::GetDlgItem(browser_.GetSafeHwnd(), CInformationInputPanel::kPanelId), nullptr);
  browser_.SetInfoInputPanel(TRUE);
  const HWND panel = ::GetDlgItem(browser_.GetSafeHwnd(), CInformationInputPanel::kPanelId);
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(::GetWindowLongW(panel, GWL_STYLE) & WS_VISIBLE, 0);
}

TEST_F(BrowserFrameTest, ACatalogueQueryBeforeTheFirstShowMakesAndShowsTheFilterBar) {
  ASSERT_EQ(::GetDlgItem(browser_.GetSafeHwnd(), CKluBrowserFilterBar::kControlId), nullptr);
  kp::ComPtr<IKluPath> query;
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://ft:harbour", query.Put()), S_OK);
  browser_.BrowseToFolder(query.Get());
  const HWND bar = ::GetDlgItem(browser_.GetSafeHwnd(), CKluBrowserFilterBar::kControlId);
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(::GetWindowLongW(bar, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_TRUE(CKluBrowserFilterBar::IsPanelShown(&browser_.FilterBar().TextPanel())) << "the query's words in its panel";
}

// The folders opened before stay in the address combo's history under the rebar's key when the
// rebar goes, and a new rebar lists them again.
TEST_F(BrowserFrameTest, TheAddressCombosHistoryOutlivesTheRebarUnderItsKey) {
  const std::wstring photos = kp::Utf8ToWide((root_ / "photos").string());
  browser_.BrowseToPath(photos.c_str());
  ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 3 items"; })) << Pane(1);
  browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
  ASSERT_EQ(Shown(), root_.string());
  const auto lists = [&photos](const CDriveComboBox& address) {
    return address.combo.SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(photos.c_str())) >= 0;
  };
  ASSERT_TRUE(lists(browser_.GetReBar().GetDriveBox()));
  browser_.GetReBar().DestroyWindow();
  EXPECT_GE(KbaLoadRegIntW(L"Rebars11\\BrowserRebar", L"DriveComboBoxHistoryCount", 0, 0, 100, 0), 2);
  CKluBrowserReBar again;
  ASSERT_TRUE(again.Create(RECT{0, 0, 600, 40}, &browser_, CKluBrowserReBar::kControlId, &browser_));
  EXPECT_TRUE(lists(again.GetDriveBox()));
  again.DestroyWindow();
}

TEST_F(BrowserFrameTest, SelectAllAndDeselectAllShowInTheCellsAndTheStatusBar) {
  const fs::path photos = root_ / "photos";
  browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 3 items"; })) << Pane(1);
  uint64_t all = 0;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) all += fs::file_size(photos / name);
  const struct {
    UINT command;
    std::string sizes;
  } steps[] = {{CKluBrowser::kSelectAllCommand, " 3 selected, " + SizeText(all)},
               {CKluBrowser::kDeselectAllCommand, " 3 items, " + SizeText(all)}};
  for (const auto& step : steps) {
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, step.command, 0);
    null_host::PumpMessages();
    EXPECT_EQ(Pane(2), step.sizes) << step.command;
  }
}

TEST_F(BrowserFrameTest, TheStartFolderFollowsTheCommandLineTheOptionTheKeptLocationAndTheDefault) {
  const fs::path photos = root_ / "photos";
  const fs::path other = root_ / "other";
  const fs::path gone = root_ / "old" / "gone" / "deeper";
  fs::create_directories(other);
  fs::create_directories(gone);
  kp::ComPtr<IKluPath> kept;
  ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(gone.string()).c_str(), kept.Put()), S_OK);
  fs::remove_all(root_ / "old" / "gone");
  coordinator_.SetMyPicturesFolder(kp::Utf8ToWide(other.string()).c_str());
  const std::string file = (photos / "b.jpg").string();
  const struct {
    const char* what;
    std::string commandLine;
    std::string startupOption;
    IKluPath* kept;
    fs::path shown;
    std::string focused;
  } cases[] = {
      {"a file on the command line opens its folder focused", file, other.string(), kept.Get(), photos, "b.jpg"},
      {"the start-up option before the kept location", "", photos.string(), kept.Get(), photos, ""},
      {"a vanished start-up option and kept location walk up", "", (root_ / "nothing").string(), kept.Get(),
       root_ / "old", ""},
      {"nothing kept opens the pictures folder", "", "", nullptr, other, ""},
  };
  for (const auto& c : cases) {
    coordinator_.SetBrowserStartupFolder(kp::Utf8ToWide(c.startupOption).c_str());
    browser_.ScheduleStartFolder(c.commandLine.empty() ? nullptr : kp::Utf8ToWide(c.commandLine).c_str(), c.kept);
    null_host::PumpMessages();
    EXPECT_EQ(Shown(), c.shown.string()) << c.what;
    if (c.focused.empty()) continue;
    wchar_t focused[MAX_PATH] = {};
    EXPECT_TRUE(WaitUntil([&] { return browser_.Folder().GetFocusedFilePath(focused, MAX_PATH) == TRUE; })) << c.what;
    EXPECT_EQ(fs::path(kp::WideToUtf8(focused)).filename().string(), c.focused) << c.what;
  }

  // A folder opened before the posted command runs stays open.
  browser_.ScheduleStartFolder(kp::Utf8ToWide(file).c_str(), nullptr);
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "old").string()).c_str());
  null_host::PumpMessages();
  EXPECT_EQ(Shown(), (root_ / "old").string());
}

// Counts the locations the browsers tell the coordinator they opened.
class OpenedCounter : public CKluCoordinator::Events {
 public:
  void OnBrowserFolderOpened(CWnd*, IKluPath*) override { ++opened; }
  int opened = 0;
};

TEST_F(BrowserFrameTest, ABrowserStartingBehindTheOthersFallsBackToTheDefaultFolderQuietly) {
  const fs::path pictures = root_ / "pictures";
  fs::create_directories(pictures);
  coordinator_.SetMyPicturesFolder(kp::Utf8ToWide(pictures.string()).c_str());
  coordinator_.SetBrowserStartupFolder(L"");
  // The first start of the process always tells the coordinator.
  browser_.ScheduleStartFolder(nullptr, nullptr);
  null_host::PumpMessages();
  OpenedCounter counter;
  coordinator_.AddListener(&counter);
  const struct {
    bool focused;
    int told;
  } cases[] = {{false, 0}, {true, 1}};
  for (const auto& c : cases) {
    browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
    null_host::PumpMessages();
    ::SetFocus(c.focused ? browser_.Thumbs().GetSafeHwnd() : nullptr);
    counter.opened = 0;
    browser_.ScheduleStartFolder(nullptr, nullptr);
    null_host::PumpMessages();
    EXPECT_EQ(Shown(), pictures.string()) << c.focused;
    EXPECT_EQ(counter.opened, c.told) << "focused: " << c.focused;
  }
  coordinator_.RemoveListener(&counter);
}

// A navigator that notes when it is painted, in the same log as the folders the browsers tell
// the coordinator they opened.
class PaintedAndOpened : public CWnd, public CKluCoordinator::Events {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) events.push_back("painted");
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void OnBrowserFolderOpened(CWnd*, IKluPath*) override { events.push_back("opened"); }
  std::vector<std::string> events;
};

TEST_F(BrowserFrameTest, TheProcesssFirstStartFolderDrawsTheNavigatorBeforeItOpens) {
  coordinator_.SetMyPicturesFolder(kp::Utf8ToWide(root_.string()).c_str());
  coordinator_.SetBrowserStartupFolder(L"");
  PaintedAndOpened navigator;
  ASSERT_TRUE(navigator.CreateEx(0, nullptr, L"Navigator", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  null_host::PumpMessages();
  coordinator_.SetNavigator(&navigator);
  coordinator_.AddListener(&navigator);
  fs::create_directories(root_ / "elsewhere");
  for (const auto& expected : {std::vector<std::string>{"painted", "opened"}, std::vector<std::string>{"opened"}}) {
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "elsewhere").string()).c_str());
    null_host::PumpMessages();
    ::SetFocus(browser_.Thumbs().GetSafeHwnd());
    navigator.events.clear();
    browser_.ScheduleStartFolder(nullptr, nullptr);
    null_host::PumpMessages();
    EXPECT_EQ(navigator.events, expected) << "only the first start draws the navigator first";
  }
  coordinator_.RemoveListener(&navigator);
  coordinator_.ClearNavigator(&navigator);
  navigator.DestroyWindow();
}

// The windows whose panel the host was asked to repaint.
std::vector<HWND> g_panelRedraws;

TEST_F(BrowserFrameTest, ThePanelAroundTheBrowserIsRepaintedWhenTheThumbnailsGainOrLoseTheFocus) {
  const HWND thumbs = browser_.Thumbs().GetSafeHwnd();
  ::SetFocus(thumbs);
  ::SetFocus(nullptr);
  EXPECT_TRUE(g_panelRedraws.empty()) << "outside a panel there is nothing to repaint";
  browser_.SetPanelRedraw([](HWND window) { g_panelRedraws.push_back(window); });
  ::SetFocus(thumbs);
  EXPECT_EQ(g_panelRedraws, std::vector<HWND>{thumbs}) << "gained";
  ::SetFocus(nullptr);
  EXPECT_EQ(g_panelRedraws, (std::vector<HWND>{thumbs, thumbs})) << "lost";
  browser_.SetPanelRedraw(nullptr);
}

TEST_F(BrowserFrameTest, ARunningFileOperationKeepsTheBrowserAndComesToTheFront) {
  EXPECT_TRUE(browser_.ActivateRunningFileOperation()) << "no operation runs";
  constexpr wchar_t kClass[] = L"{39D5670B-8952-4429-8D50-EF0130FDE32F}";
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = kClass;
  ::RegisterClassW(&windowClass);
  // The progress window of this process is titled with its id in hexadecimal.
  char own[16] = {};
  std::snprintf(own, sizeof(own), "%X", static_cast<unsigned>(getpid()));
  const struct {
    std::wstring title;
    BOOL closes;
  } cases[] = {{L"1", TRUE}, {kp::Utf8ToWide(own), FALSE}};
  for (const auto& c : cases) {
    const HWND progress = ::CreateWindowExW(0, kClass, c.title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr,
                                            nullptr, nullptr, nullptr);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(browser_.ActivateRunningFileOperation(), c.closes) << kp::WideToUtf8(c.title);
    if (!c.closes) EXPECT_EQ(::GetForegroundWindow(), progress);
    ::DestroyWindow(progress);
  }
}

namespace {

// Cells of 50 by 40 that keep the state each item was drawn with.
class StateRecordingLayout final : public klu::browser::CKluBrowserItem {
 public:
  HRESULT Initialize() override { return S_OK; }
  int GetLayoutKind() const override { return klu::browser::kLayoutRows; }
  int GetItemWidth() const override { return 50; }
  int GetItemHeight() const override { return 40; }
  int GetSpacingX() const override { return 4; }
  int GetSpacingY() const override { return 4; }
  HRESULT DrawItem(const klu::browser::BrowserCellDrawing& cell) override {
    states[cell.entry] = cell.state;
    return S_OK;
  }
  std::map<KDAITEM, uint32_t> states;
};

}  // namespace

TEST_F(BrowserFrameTest, EachViewModeHasItsLayoutAndTheFocusedPhotoIsDrawnFocused) {
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos" / "b.jpg").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 3 items"; })) << Pane(1);
  CKluBrowserThumbCtrl& thumbs = browser_.Thumbs();
  const struct {
    int mode;
    BOOL made;
    int kind;
  } modes[] = {{kViewList, TRUE, klu::browser::kLayoutColumns},
               {kViewTiles, TRUE, klu::browser::kLayoutRows},
               {kViewDetails, TRUE, klu::browser::kLayoutSingleColumn},
               {9, FALSE, klu::browser::kLayoutSingleColumn},
               {kViewThumbnails, TRUE, klu::browser::kLayoutRows}};
  for (const auto& m : modes) {
    const klu::browser::CKluBrowserItem* before = thumbs.GetItemClass();
    EXPECT_EQ(thumbs.SetViewMode(m.mode, 96), m.made) << m.mode;
    if (!m.made) EXPECT_EQ(thumbs.GetItemClass(), before) << "mode " << m.mode << " keeps the layout";
    ASSERT_NE(thumbs.GetItemClass(), nullptr);
    EXPECT_EQ(thumbs.GetItemClass()->GetLayoutKind(), m.kind) << m.mode;
    EXPECT_EQ(thumbs.GetFolder(), browser_.Folder().GetFolder()) << "the folder stays attached";
  }

  auto* layout = new StateRecordingLayout;
  thumbs.SetItemClass(layout);
  thumbs.Redraw(TRUE);
  ASSERT_EQ(layout->states.size(), 3u);
  const KDAITEM focused = browser_.Folder().GetFocusItem();
  for (const auto& [item, state] : layout->states) {
    EXPECT_EQ((state & klu::browser::kItemStateFocused) != 0, item == focused);
    EXPECT_EQ((state & klu::browser::kItemStateSelected) != 0, item == focused) << "b.jpg alone is selected";
  }
}

TEST_F(BrowserFrameTest, RatingAndLabelCommandsWriteTheSelectedPhotos) {
  const fs::path photos = root_ / "photos";
  browser_.BrowseToPath(kp::Utf8ToWide((photos / "b.jpg").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 3 items"; })) << Pane(1);
  const auto read = [&](const char* tag, const char* name) {
    const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", std::string("-") + tag,
                                                                    (photos / name).string()});
    std::string value = tool.out;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
  };
  int count = 0;
  sLabelInfo table[10] = {};
  const bool labels = coordinator_.GetLabelInfo(&count, nullptr) && count > 0 && coordinator_.GetLabelInfo(&count, table);
  const struct {
    UINT command;
    const char* tag;
    std::string value;
  } steps[] = {{kKluCommandRatingFirst + 2, "Rating", "3"},
               {kKluCommandRatingClear, "Rating", "0"},
               {kKluCommandLabelNone + 1, "Label", labels ? kp::WideToUtf8(table[0].name) : ""}};
  for (const auto& step : steps) {
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, step.command, 0);
    EXPECT_EQ(read(step.tag, "b.jpg"), step.value) << step.command;
    EXPECT_EQ(read(step.tag, "a.jpg"), "") << "a photo not selected keeps its file";
  }
}

TEST_F(BrowserFrameTest, InvertAndCopyCommandsReachTheSelection) {
  const fs::path photos = root_ / "photos";
  browser_.BrowseToPath(kp::Utf8ToWide((photos / "b.jpg").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 3 items"; })) << Pane(1);
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, 10089, 0);
  null_host::PumpMessages();
  EXPECT_EQ(Pane(2), " 2 selected, " + SizeText(fs::file_size(photos / "a.jpg") + fs::file_size(photos / "c.jpg")));

  // Copy puts the two selected photos on the clipboard as a file list.
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, 10386, 0);
  std::vector<std::string> files;
  ASSERT_TRUE(::OpenClipboard(nullptr));
  if (const HANDLE drop = ::GetClipboardData(CF_HDROP)) {
    const auto* header = static_cast<const DROPFILES*>(::GlobalLock(drop));
    const auto* name = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(header) + header->pFiles);
    for (; *name; name += std::wcslen(name) + 1) files.push_back(fs::path(kp::WideToUtf8(name)).filename().string());
    ::GlobalUnlock(drop);
  }
  ::CloseClipboard();
  EXPECT_EQ(files, (std::vector<std::string>{"a.jpg", "c.jpg"}));
}

// The browser window's own menu commands: sort, view-mode and column-header commands through its
// command routing, the states its update requests get from the enabling rules and its selection
// record, and the pop-up completion of its sort menu.
namespace {

// An update request that records what the browser set.
class Request : public CCmdUI {
 public:
  explicit Request(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  void SetRadio(BOOL on) override { radio = on; }
  int enabled = -1, checked = -1, radio = -1;
};

class BrowserMenuCommands : public BrowserFrameTest {
 protected:
  void SetUp() override {
    BrowserFrameTest::SetUp();
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    ASSERT_TRUE(WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }));
  }
  void Send(UINT command) { ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, command, 0); }
  Request Update(UINT command) {
    Request request(command);
    EXPECT_TRUE(browser_.OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &request, nullptr)) << command;
    return request;
  }
};

}  // namespace

TEST_F(BrowserMenuCommands, SortViewAndHeaderCommandsThroughTheRouting) {
  Send(10660);
  EXPECT_EQ(browser_.GetSortOrder(), 3);
  Send(10658);
  EXPECT_EQ(browser_.GetSortOrder(), -3);
  Send(10657);
  EXPECT_EQ(browser_.GetSortOrder(), -12);
  Send(2230);
  EXPECT_EQ(browser_.GetSortOrder(), -1090);
  Send(10655);
  EXPECT_EQ(browser_.GetSortOrder(), -2);

  Send(10499);
  EXPECT_EQ(browser_.GetListMode(), 4);
  Send(10500);
  EXPECT_EQ(browser_.GetListMode(), 7);
  const int next = browser_.NextListMode(7);
  Send(10502);
  EXPECT_EQ(browser_.GetListMode(), next);

  const BOOL header = browser_.Thumbs().IsColumnHeaderVisible();
  Send(10665);
  EXPECT_NE(browser_.Thumbs().IsColumnHeaderVisible(), header);
}

TEST_F(BrowserMenuCommands, UpdateRequestsFollowTheRulesAndTheSelectionRecord) {
  Send(10660);
  Send(10499);
  EXPECT_EQ(Update(10660).radio, TRUE);
  EXPECT_EQ(Update(10663).radio, FALSE);
  EXPECT_EQ(Update(10656).radio, TRUE);
  EXPECT_EQ(Update(10499).radio, TRUE);
  EXPECT_EQ(Update(10664).enabled, FALSE) << "no user order";
  EXPECT_EQ(Update(10367).enabled, TRUE) << "the folder has a parent";
  EXPECT_EQ(Update(10364).enabled, FALSE) << "nothing behind the first folder";

  // The turn by the proportions of photos with a path: refused until they are selected.
  browser_.Folder().DeselectAll();
  EXPECT_EQ(Update(10112).enabled, FALSE);
  browser_.Folder().SelectAll();
  EXPECT_EQ(Update(10112).enabled, TRUE);
  EXPECT_EQ(Update(10074).enabled, TRUE) << "the page publisher takes the selected photos";
  EXPECT_EQ(Update(10037).enabled, TRUE) << "the EXIF removal has its handler";
  EXPECT_EQ(Update(10096).enabled, FALSE) << "three photos are not one";
  Request other(10087);
  EXPECT_FALSE(browser_.OnCmdMsg(10087, CN_UPDATE_COMMAND_UI, &other, nullptr)) << "left to its own handler";
  // A focused photo opens in the editor, reusing a window or in a new tab; without a focused
  // item neither command is enabled.
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"b.jpg"));
  EXPECT_EQ(Update(10029).enabled, TRUE);
  EXPECT_EQ(Update(10030).enabled, TRUE);
  browser_.Folder().SetFocusItem(nullptr, selection_flags::kFocus);
  EXPECT_EQ(Update(10029).enabled, FALSE);
  EXPECT_EQ(Update(10030).enabled, FALSE);
  EXPECT_EQ(Update(10078).enabled, FALSE) << "a disk folder holds no archived medium";
  // The keyword panel's browse filters answer through the quick filter's test mode.
  for (const UINT command : {10489u, 10490u, 10491u, 10492u, 10493u}) {
    EXPECT_EQ(Update(command).enabled, TRUE) << command;
  }
}

TEST_F(BrowserMenuCommands, ThePopUpOfTheSortDropDownGetsItsRowsOnce) {
  const HMENU root = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kSortDropDownMenu));
  ASSERT_NE(root, nullptr);
  const HMENU menu = GetSubMenu(root, 0);
  browser_.OnInitMenuPopup(menu, 0, FALSE);
  HMENU rows = nullptr;
  for (int i = 0; i < GetMenuItemCount(menu) && !rows; ++i) rows = GetSubMenu(menu, i);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(GetMenuItemID(rows, 0), kFirstSortRowCommand);
  const int filled = GetMenuItemCount(rows);
  browser_.OnInitMenuPopup(menu, 0, FALSE);
  EXPECT_EQ(GetMenuItemCount(rows), filled);
  // The update pass ran: the current sort key carries its mark.
  EXPECT_NE(GetMenuState(menu, 10663, MF_BYCOMMAND) & MF_CHECKED, 0u);
  DestroyMenu(root);
}

namespace {

// The items of the folder in their order, and the same items in the order of their cells on the
// screen, row by row.
std::vector<KDAITEM> FolderOrder(IKdaFolder* folder) {
  std::vector<KDAITEM> items;
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (folder->GetNextItem(&item, &position, 0) == S_OK && item) items.push_back(item);
  return items;
}

std::vector<KDAITEM> ScreenOrder(const CKluBrowserThumbCtrl& thumbs, IKdaFolder* folder) {
  std::vector<std::pair<std::pair<int, int>, KDAITEM>> cells;
  for (KDAITEM item : FolderOrder(folder)) {
    SThumbLayoutEntry entry;
    if (thumbs.GetItemEntry(item, &entry)) cells.push_back({{entry.top, entry.left}, item});
  }
  std::sort(cells.begin(), cells.end());
  std::vector<KDAITEM> items;
  for (const auto& cell : cells) items.push_back(cell.second);
  return items;
}

}  // namespace

TEST_F(BrowserMenuCommands, ASortCommandLaysTheThumbnailsOutInTheNewOrder) {
  IKdaFolder* folder = browser_.Folder().GetFolder();
  const std::vector<KDAITEM> before = ScreenOrder(browser_.Thumbs(), folder);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(before, FolderOrder(folder));
  ASSERT_EQ(browser_.GetSortOrder(), 2);  // by name
  Send(10658);                            // descending
  null_host::PumpMessages();
  ASSERT_EQ(browser_.GetSortOrder(), -2);
  const std::vector<KDAITEM> after = ScreenOrder(browser_.Thumbs(), folder);
  EXPECT_EQ(after, FolderOrder(folder));
  EXPECT_EQ(after, std::vector<KDAITEM>(before.rbegin(), before.rend()));
}

namespace {

// The main frame's side of the hand-over of the panes' folders while it collects them.
class CollectingCarrier final : public IPanePathCarrier {
 public:
  BOOL IsCollectingPanePaths() const override { return TRUE; }
  BOOL IsRestoringPanePaths() const override { return FALSE; }
  void AddPanePath(IKluPath* path) override { paths.emplace_back(path); }
  void TakePanePath(IKluPath** out) override { *out = nullptr; }
  std::vector<kp::ComPtr<IKluPath>> paths;
};

LRESULT Notify(HWND window, int id, UINT code, IKluPath** path) {
  NMDRIVECOMBO notice{{nullptr, static_cast<UINT_PTR>(id), code}, path != nullptr ? *path : nullptr};
  const LRESULT answer = ::SendMessageW(window, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&notice));
  if (path != nullptr) *path = notice.path;
  return answer;
}

}  // namespace

TEST_F(BrowserMenuCommands, TheAddressComboAndTheInformationPanelReachTheFolder) {
  const HWND window = browser_.GetSafeHwnd();
  IKdaFolder* folder = browser_.Folder().GetFolder();
  const std::vector<KDAITEM> items = FolderOrder(folder);
  // The information panel steps through the photos.
  const struct {
    UINT code;
    size_t focused;
  } steps[] = {{kInfoInputNext, 0}, {kInfoInputNext, 1}, {kInfoInputNext, 2}, {kInfoInputPrev, 1}};
  for (const auto& step : steps) {
    EXPECT_EQ(Notify(window, kInfoInputPanelId, step.code, nullptr), 1);
    EXPECT_EQ(browser_.Folder().GetFocusItem(), items[step.focused]) << step.code << " " << step.focused;
  }

  // Asked for the location, the browser hands out its own; a location chosen there opens.
  IKluPath* asked = nullptr;
  EXPECT_EQ(Notify(window, kAddressComboId, kAddressAskLocation, &asked), 1);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->IsEqual(browser_.GetCurrentFolder()), S_OK);
  asked->Release();
  kp::ComPtr<IKluPath> up;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(kp::Utf8ToWide(root_.string()).c_str(), up.Put()));
  IKluPath* chosen = up.Get();
  EXPECT_EQ(Notify(window, kAddressComboId, kAddressOpen, &chosen), 1);
  EXPECT_EQ(Shown(), root_.string());
  // The address bar shows the path of the folder that opened.
  const HWND chooser = browser_.GetReBar().GetDriveBox().combo.GetSafeHwnd();
  const LRESULT selected = ::SendMessageW(chooser, CB_GETCURSEL, 0, 0);
  ASSERT_GE(selected, 0);
  wchar_t text[MAX_PATH] = {};
  ::SendMessageW(chooser, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(kp::WideToUtf8(text), root_.string());
  // Another control's notification is not the browser's.
  EXPECT_EQ(Notify(window, 777, kAddressOpen, &chosen), 0);
}

namespace {

// A browser that records the commands its own handlers left unanswered: those reach the frame's
// command routing after the browser's WM_COMMAND handling gave up.
class AnswerWatchingBrowser : public CKluBrowser {
 public:
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    const BOOL answered = CKluBrowser::OnCmdMsg(id, code, extra, info);
    if (code == CN_COMMAND && info == nullptr && !answered) unanswered.insert(id);
    return answered;
  }
  std::set<UINT> unanswered;
};

}  // namespace

// The commands shown disabled because nothing answers them are checked against the browser
// itself: none of them finds a handler (one that gets its handler leaves the list), and while
// the photos are selected each is still shown disabled.
TEST_F(BrowserMenuCommands, CommandsShownAsNotBuiltYetHaveNoHandlerInTheBrowser) {
  AnswerWatchingBrowser browser;
  ASSERT_TRUE(browser.CreateIn(CWnd::FromHandle(main_), 2));
  browser.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return browser.Folder().GetCounts().items == 3; }));
  browser.Folder().SelectAll();
  ::SendMessageW(browser.GetSafeHwnd(), WM_COMMAND, 10089, 0);
  EXPECT_EQ(browser.unanswered.count(10089), 0u) << "the invert command has its handler";
  browser.Folder().SelectAll();
  for (UINT command = 1; command < 0x10000; ++command) {
    if (!IsBrowserCommandNotBuiltYet(command)) continue;
    ::SendMessageW(browser.GetSafeHwnd(), WM_COMMAND, command, 0);
    EXPECT_EQ(browser.unanswered.count(command), 1u) << command << " has a handler now: take it out of the list";
    Request request(command);
    EXPECT_TRUE(browser.OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &request, nullptr)) << command;
    EXPECT_EQ(request.enabled, FALSE) << command;
  }
  EXPECT_EQ(browser.Folder().GetCounts().items, 3) << "nothing was done to the photos";
  browser.DestroyWindow();
}

namespace {

// The command ids of a menu resource and its sub-menus, as the resource spells them.
void CollectMenuCommands(HMENU menu, const std::string& source, std::map<UINT, std::string>* offered) {
  for (int index = 0; index < GetMenuItemCount(menu); ++index) {
    if (const HMENU sub = GetSubMenu(menu, index)) {
      CollectMenuCommands(sub, source, offered);
      continue;
    }
    const UINT id = GetMenuItemID(menu, index);
    const CommandRecord* record = CCommandTable::FindRecord(static_cast<int>(id));
    // A placeholder stands for items the menu gets when it opens (plug-ins, applications).
    if (record && (record->flags & kCommandPlaceholder)) continue;
    if (id != 0 && id != static_cast<UINT>(-1)) offered->emplace(id, source);
  }
}

// Every command the browser offers, read from the tables its menus, tool bars, hot keys, task
// links, link names, thumbnail marks and middle click come from; each with where it comes from.
std::map<UINT, std::string> CommandsTheBrowserOffers() {
  std::map<UINT, std::string> offered;
  for (const UINT id : {kContextMenuSelected, kContextMenuNothingSelected, kViewDropDownMenu, kSortDropDownMenu}) {
    const HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    EXPECT_NE(menu, nullptr) << id;
    if (!menu) continue;
    CollectMenuCommands(menu, "menu " + std::to_string(id), &offered);
    DestroyMenu(menu);
  }
  // The Manager's main and user bars (the first two layouts) and the browser's own navigation bar;
  // their buttons send commands, their boxes, texts and drop-down menus do not.
  const auto offerButton = [&](const SExtToolBarEntry& entry, const std::string& source) {
    if (entry.id > 0 && (entry.kind == TBI_BUTTON || entry.kind == TBI_BUTTONTEXT || entry.kind == TBI_COMBOBUTTON)) {
      offered.emplace(static_cast<UINT>(entry.id), source);
    }
  };
  for (const int bar : {0, 1, CKluBrowserReBar::kNavigateToolBar}) {
    const std::string source = "tool bar " + std::to_string(bar);
    for (const SExtToolBarEntry& entry : theToolBarLayouts.GetLayout(bar)->items) offerButton(entry, source);
    for (const SExtToolBarEntry* entry = theToolBarLayouts.GetAvailableCommands(bar); entry && entry->group != -1;
         ++entry) {
      offerButton(*entry, source);
    }
  }
  // The hot keys the browser runs: the key's and its command's contexts both hold the browser.
  for (int position = 0; position < CCommandTable::HotkeyCount(); ++position) {
    const HotkeyEntry* key = CCommandTable::HotkeyAt(position);
    const CommandRecord* record = CCommandTable::FindRecord(key->command);
    if ((key->flags & kContextBrowser) && record && (record->flags & kContextBrowser)) {
      offered.emplace(static_cast<UINT>(key->command), "hot key");
    }
  }
  for (const int command : HowToTaskCommands()) offered.emplace(static_cast<UINT>(command), "task link");
  for (int position = 0; const wchar_t* name = CommandLinkNameAt(position); ++position) {
    offered.emplace(static_cast<UINT>(CommandFromName(name)), "menu:// link");
  }
  for (const klu::browser::MarkCommand& mark : klu::browser::kMarkCommands) offered.emplace(mark.command, "mark");
  offered.emplace(klu::browser::kGpsViewerCommand, "mark");
  offered.emplace(klu::browser::kGpsPositionsCommand, "mark");
  offered.emplace(klu::browser::kMiddleClickCommand, "middle click");
  return offered;
}

}  // namespace

// The other way round: every command the browser offers, shown enabled with the photos selected
// or with none, finds its handler in the browser. The commands are sent with nothing selected,
// where they change no photo; a window one of them opens is closed with Escape.
TEST_F(BrowserMenuCommands, EveryCommandTheBrowserOffersIsAnsweredOrShownDisabled) {
  CCommandTable::Initialize();
  const std::map<UINT, std::string> offered = CommandsTheBrowserOffers();
  ASSERT_TRUE(offered.count(10100)) << "the slide show is on the main tool bar's list";
  AnswerWatchingBrowser browser;
  ASSERT_TRUE(browser.CreateIn(CWnd::FromHandle(main_), 2));
  browser.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return browser.Folder().GetCounts().items == 3; }));
  const auto shownEnabled = [&](UINT command) {
    Request request(command);
    browser.OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &request, nullptr);
    return request.enabled != FALSE;
  };
  std::set<UINT> enabled;
  browser.Folder().SelectAll();
  for (const auto& [command, source] : offered) {
    if (shownEnabled(command)) enabled.insert(command);
  }
  browser.Folder().DeselectAll();
  for (const auto& [command, source] : offered) {
    if (shownEnabled(command)) enabled.insert(command);
  }
  // Nothing focused either: no photo opens elsewhere.
  browser.Folder().SetFocusItem(nullptr, 0);
  for (const UINT command : enabled) {
    null_host::WhenIdle([] {
      kp::ui::InjectKey(VK_ESCAPE, true);
      kp::ui::InjectKey(VK_ESCAPE, false);
    });
    ::SendMessageW(browser.GetSafeHwnd(), WM_COMMAND, command, 0);
    null_host::PumpMessages();
    EXPECT_EQ(browser.unanswered.count(command), 0u)
        << command << " (" << offered.at(command) << ") is shown enabled and nothing answers it";
  }
  browser.DestroyWindow();
  CCommandTable::Shutdown(false);
  for (const fs::path name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_TRUE(fs::exists(root_ / "photos" / name)) << name;
}

TEST_F(BrowserMenuCommands, APlainClickOnTheSelectedPhotosNameStartsItsRenameUnlessAnotherPressComes) {
  const HWND thumbs = browser_.Thumbs().GetSafeHwnd();
  const std::vector<KDAITEM> items = FolderOrder(browser_.Folder().GetFolder());
  browser_.ClickItem(items[1], FALSE, FALSE, TRUE);
  ::SetFocus(thumbs);
  SThumbLayoutEntry cell;
  ASSERT_TRUE(browser_.Thumbs().GetItemEntry(items[1], &cell));
  RECT name{};
  ASSERT_TRUE(browser_.Thumbs().GetItemClass()->GetPartRect(klu::browser::kPartLabel, name));
  POINT at{cell.left + (name.left + name.right) / 2, cell.top + (name.top + name.bottom) / 2};
  browser_.Thumbs().ConvertPoint(&at, kThumbSpaceContent, kThumbSpaceClient, nullptr);
  const LPARAM point = MAKELPARAM(at.x, at.y);
  const auto renameAsked = [&](bool secondPress) {
    null_host::PumpMessages();
    ::SendMessageW(thumbs, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::SendMessageW(thumbs, WM_LBUTTONUP, 0, point);
    if (secondPress) ::SendMessageW(thumbs, WM_RBUTTONDOWN, MK_RBUTTON, point);
    // The pending-focus timer runs out and posts the rename to the browser.
    ::SendMessageW(browser_.GetSafeHwnd(), WM_TIMER, kPendingFocusTimer, 0);
    MSG request;
    const bool asked =
        ::PeekMessageW(&request, browser_.GetSafeHwnd(), kDeferredRenameMessage, kDeferredRenameMessage, PM_REMOVE);
    null_host::PumpMessages();
    return asked;
  };
  EXPECT_TRUE(renameAsked(false));
  EXPECT_FALSE(renameAsked(true));
  EXPECT_EQ(browser_.Folder().GetFocusItem(), items[1]);
}

TEST_F(BrowserFrameTest, ABrowserGoingAwayHandsItsFolderToTheMainFrame) {
  CollectingCarrier carrier;
  SetPanePathCarrier(&carrier);
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
  kp::ComPtr<IKluPath> shown(browser_.GetCurrentFolder());
  browser_.DestroyWindow();
  SetPanePathCarrier(nullptr);
  ASSERT_EQ(carrier.paths.size(), 1u);
  EXPECT_EQ(carrier.paths[0]->IsEqual(shown.Get()), S_OK);
}

TEST_F(BrowserFrameTest, AStartScheduledTwiceOpensOnceAndKeepsTheHistoryAfterIt) {
  const fs::path photos = root_ / "photos";
  // The panel's settings and the command line each schedule the start.
  browser_.ScheduleStartFolder(nullptr, nullptr);
  browser_.ScheduleStartFolder(kp::Utf8ToWide(photos.string()).c_str(), nullptr);
  null_host::PumpMessages();
  ASSERT_EQ(Shown(), photos.string());
  const HWND window = browser_.GetSafeHwnd();
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kUpCommand, 0);
  null_host::PumpMessages();
  ASSERT_EQ(Shown(), root_.string());
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kBackCommand, 0);
  EXPECT_EQ(Shown(), photos.string());
}

TEST_F(BrowserFrameTest, PhotosDroppedOnTheThumbnailsAreCopiedIntoTheFolderAndShown) {
  const fs::path photos = root_ / "photos";
  browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 3 items"; })) << Pane(1);
  fs::create_directories(root_ / "card");
  MakePhoto(root_ / "card" / "d.jpg", "40x30");
  CThumbCtrlDropTarget* target = browser_.Thumbs().DropTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->RegisteredWindow(), browser_.Thumbs().GetSafeHwnd());
  // Below the cells, where the open folder takes the drop; Ctrl asks for a copy.
  RECT thumbs{};
  browser_.Thumbs().GetWindowRect(&thumbs);
  const POINTL below{thumbs.right - 20, thumbs.bottom - 20};
  const kp::ComPtr<IDataObject> data = FileData({root_ / "card" / "d.jpg"});
  const DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  DWORD effect = allowed;
  ASSERT_EQ(target->DragEnter(data.Get(), MK_LBUTTON | MK_CONTROL, below, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  effect = allowed;
  ASSERT_EQ(target->Drop(data.Get(), MK_CONTROL, below, &effect), S_OK);
  EXPECT_TRUE(WaitUntil([&] { return Pane(1) == " 4 items"; })) << Pane(1);
  EXPECT_TRUE(fs::exists(photos / "d.jpg"));
  EXPECT_TRUE(fs::exists(root_ / "card" / "d.jpg"));
  EXPECT_EQ(fs::file_size(photos / "d.jpg"), fs::file_size(root_ / "card" / "d.jpg"));
}

// The browser's item, selection, layout and workspace commands sent as WM_COMMAND to the real
// browser on a real folder: the selection they leave, the files on disk, the commands handed to
// the main frame, and the in-place rename.
namespace {

class BrowserItemCommands : public BrowserMenuCommands {
 protected:
  std::vector<std::string> Selected() {
    std::vector<std::string> names;
    for (const KDAITEM item : browser_.Folder().GetItemArray(KDA_LIST_SELECTION_ORDERED)) {
      kp::ComPtr<IKdaItem> object;
      wchar_t path[MAX_PATH] = {};
      if (SUCCEEDED(browser_.Folder().GetFolder()->GetItem(item, object.Put(), 0))) object->GetFilePath(path, MAX_PATH);
      names.push_back(fs::path(kp::WideToUtf8(path)).filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Queues the answer of the next modal window: the text into the control, then OK.
  static void AnswerDialog(int control, const std::wstring& text) {
    null_host::WhenIdle([control, text] {
      const HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, control, text.c_str());
      ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
  }
  // Queues closing the next modal window; `texts` receives the texts of its children.
  static void CloseMessageBox(std::wstring* texts) {
    null_host::WhenIdle([texts] {
      const HWND box = ::GetActiveWindow();
      for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[256] = {};
        ::GetWindowTextW(child, text, 256);
        *texts += text;
        *texts += L"|";
      }
      ::SendMessageW(box, WM_COMMAND, IDOK, 0);
    });
  }
  std::string FocusedName() {
    wchar_t path[MAX_PATH] = {};
    browser_.Folder().GetFocusedFilePath(path, MAX_PATH);
    return fs::path(kp::WideToUtf8(path)).filename().string();
  }
};

}  // namespace

TEST_F(BrowserItemCommands, ShapeAndPatternCommandsSelectWhatTheyName) {
  const fs::path photos = root_ / "photos";
  MakePhoto(photos / "p.jpg", "48x64");
  MakePhoto(photos / "s.jpg", "32x32");
  ASSERT_TRUE(WaitUntil([&] { return browser_.Folder().GetCounts().items == 5; }));
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"s.jpg"));
  using Names = std::vector<std::string>;
  const struct {
    UINT command;
    const wchar_t* pattern;  // null: the command opens no dialog
    Names selected;
  } steps[] = {
      {10091, nullptr, {"p.jpg"}},  // the square photo selected before is let go
      {10090, nullptr, {"a.jpg", "b.jpg", "c.jpg"}},
      {10093, L"b*", {"b.jpg"}},
      {10086, L"p*", {"b.jpg", "p.jpg"}},
      {10092, L"b*", {"p.jpg"}},
      {10093, L"", {"a.jpg", "b.jpg", "c.jpg", "p.jpg", "s.jpg"}},  // an empty pattern is "*"
  };
  for (const auto& step : steps) {
    if (step.pattern) AnswerDialog(CWildcardDialog::kPatternId, step.pattern);
    Send(step.command);
    EXPECT_EQ(Selected(), step.selected) << step.command;
  }
}

TEST_F(BrowserItemCommands, CopyAndMoveToAChosenFolderAndARefusedFolder) {
  const fs::path photos = root_ / "photos";
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"b.jpg"));
  const uint64_t size = fs::file_size(photos / "b.jpg");
  // The copy goes into a folder made with its missing parents.
  AnswerDialog(CCopyMoveToDlg::kTargetId, kp::Utf8ToWide((root_ / "copies" / "deep").string()));
  Send(10387);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(root_ / "copies" / "deep" / "b.jpg"); }));
  EXPECT_EQ(fs::file_size(root_ / "copies" / "deep" / "b.jpg"), size);
  EXPECT_TRUE(fs::exists(photos / "b.jpg"));

  // A folder where no file can be written is reported and nothing moves.
  std::wstring texts;
  AnswerDialog(CCopyMoveToDlg::kTargetId, L"/proc");
  CloseMessageBox(&texts);
  Send(10412);
  EXPECT_NE(texts.find(LoadText(30230)), std::wstring::npos) << kp::WideToUtf8(texts);
  EXPECT_TRUE(fs::exists(photos / "b.jpg"));

  AnswerDialog(CCopyMoveToDlg::kTargetId, kp::Utf8ToWide((root_ / "moved").string()));
  Send(10412);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(root_ / "moved" / "b.jpg") && !fs::exists(photos / "b.jpg"); }));
}

TEST_F(BrowserItemCommands, GoToTheItemsFolderFollowsAShortcutToItsTarget) {
  const fs::path photos = root_ / "photos";
  fs::create_directories(root_ / "other");
  MakePhoto(root_ / "other" / "x.jpg", "40x30");
  fs::create_symlink(root_ / "other" / "x.jpg", photos / "link.jpg");
  ASSERT_TRUE(WaitUntil([&] { return browser_.Folder().GetCounts().items == 4; }));
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"a.jpg"));
  EXPECT_EQ(Update(10049).enabled, FALSE) << "a photo of the open folder is shown already";
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"link.jpg"));
  EXPECT_EQ(Update(10049).enabled, TRUE);
  Send(10049);
  EXPECT_EQ(Shown(), (root_ / "other").string());
  EXPECT_TRUE(WaitUntil([&] { return FocusedName() == "x.jpg"; })) << FocusedName();
}

TEST_F(BrowserItemCommands, PanelCommandsToggleAndManagerCommandsGoToTheMainFrame) {
  const BOOL keywords = browser_.GetKeywordPanel();
  const BOOL info = browser_.GetInfoInputPanel();
  Send(10055);
  Send(10409);
  EXPECT_NE(browser_.GetKeywordPanel(), keywords);
  EXPECT_NE(browser_.GetInfoInputPanel(), info);
  EXPECT_EQ(Update(10055).checked, keywords ? 0 : 1);

  const auto sentToFrame = [&] {
    std::vector<WPARAM> commands;
    for (const auto& entry : log_.Entries()) {
      if (entry.hwnd == main_ && entry.message == WM_COMMAND) commands.push_back(entry.wParam);
    }
    return commands;
  };
  log_.Clear();
  for (const UINT command : {10505u, 10529u, 10114u, 10544u, 1530u}) Send(command);
  EXPECT_EQ(sentToFrame(), (std::vector<WPARAM>{10505, 10529, 10114, 10544, 1530}));
  // Without an open folder nothing is shown in the viewer.
  browser_.Folder().CloseFolder();
  log_.Clear();
  Send(10115);
  EXPECT_TRUE(sentToFrame().empty());
}

TEST_F(BrowserItemCommands, RenameOpensAnEditOverTheFocusedPhotoAndRenamesItOnDisk) {
  const fs::path photos = root_ / "photos";
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"b.jpg"));
  Send(10434);
  ASSERT_TRUE(browser_.IsRenaming());
  EXPECT_TRUE(browser_.IsTextInputActive()) << "the hot keys stay with the edit";
  const HWND edit = browser_.RenameSession()->Edit()->m_hWnd;
  RECT cell{};
  ::GetWindowRect(edit, &cell);
  EXPECT_GT(cell.right - cell.left, 10);
  ::SetWindowTextW(edit, L"renamed.jpg");
  // The edit lets go of the keyboard: the name is taken.
  browser_.Thumbs().SetFocus();
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(photos / "renamed.jpg") && !fs::exists(photos / "b.jpg"); }));
  EXPECT_FALSE(browser_.IsRenaming());
  EXPECT_FALSE(browser_.IsTextInputActive());
  EXPECT_TRUE(WaitUntil([&] { return Pane(0).rfind("renamed.", 0) == 0; })) << "the status bar names it anew: " << Pane(0);
}

// A rename belongs to the folder and the item it began on. The rename a second click asks for is
// posted: when another folder opened before it arrived, no edit opens over the new folder's
// photo. An open edit goes without renaming anything when its folder closes, and renames its own
// photo even when another one took the focus before the edit let go of the keyboard.
TEST_F(BrowserItemCommands, ARenameStaysWithTheFolderAndThePhotoItBeganOn) {
  const fs::path photos = root_ / "photos";
  const fs::path others = root_ / "others";
  fs::create_directories(others);
  MakePhoto(others / "x.jpg", "64x48");
  const auto open = [&](const fs::path& folder, int items) {
    browser_.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    return WaitUntil([&] { return Shown() == folder.string() && browser_.Folder().GetCounts().items == items; });
  };
  const auto askRename = [&](const wchar_t* name) {
    ASSERT_TRUE(browser_.Folder().FocusItemByName(name));
    browser_.Folder().SetPendingFocus(browser_.Folder().GetFocusItem());
    ::SendMessageW(browser_.GetSafeHwnd(), WM_TIMER, kPendingFocusTimer, 0);
  };

  askRename(L"b.jpg");
  ASSERT_TRUE(open(others, 1));
  null_host::PumpMessages();
  EXPECT_FALSE(browser_.IsRenaming()) << "the rename asked in the other folder was dropped";

  ASSERT_TRUE(open(photos, 3));
  askRename(L"b.jpg");
  null_host::PumpMessages();
  ASSERT_TRUE(browser_.IsRenaming());
  ::SetWindowTextW(browser_.RenameSession()->Edit()->m_hWnd, L"typed.jpg");
  ASSERT_TRUE(open(others, 1));
  null_host::PumpMessages();
  EXPECT_FALSE(browser_.IsRenaming()) << "the edit went with its folder";
  EXPECT_EQ(folder_entries::EntryNames(others), (std::set<std::string>{"x.jpg"}));
  EXPECT_EQ(folder_entries::EntryNames(photos), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg"}));

  ASSERT_TRUE(open(photos, 3));
  askRename(L"b.jpg");
  null_host::PumpMessages();
  ASSERT_TRUE(browser_.IsRenaming());
  ::SetWindowTextW(browser_.RenameSession()->Edit()->m_hWnd, L"typed.jpg");
  // A click on another photo: it takes the focus before the edit's end arrives.
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"a.jpg"));
  browser_.Thumbs().SetFocus();
  EXPECT_TRUE(WaitUntil([&] { return !browser_.IsRenaming() && fs::exists(photos / "typed.jpg"); }));
  EXPECT_EQ(folder_entries::EntryNames(photos), (std::set<std::string>{"a.jpg", "c.jpg", "typed.jpg"}));
}

TEST_F(BrowserItemCommands, APluginCommandHandsTheSelectionToTheApplicationsPlugin) {
  const fs::path plugin = root_ / "plugin";
  fs::create_directories(plugin);
  fs::create_symlink(kelvo::test::TestBinDir() / "recording_plugin", plugin / "recorder");
  const fs::path record = root_ / "argv.record";
  setenv("KELVO_PLUGIN_RECORD", record.c_str(), 1);
  CKLUPlugins_MenuItemArray plugins(1);
  plugins[0].pluginFolder = kp::Utf8ToWide(plugin.string());
  plugins[0].kind = CKLUPlugins_MenuItem::kPublish;
  plugins[0].hasFileTemplate = 1;
  plugins[0].executable = L"%PLUGIN_PATH%/recorder";
  plugins[0].parameters = L"\"%FOLDER_PATH%\" %XML_FILENAME%";
  SetAppPluginMenuItems(&plugins);
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"b.jpg"));
  // The record read before keeps what the items allowed without the plug-in.
  browser_.Folder().ReevaluateSelection();
  EXPECT_EQ(Update(kFirstPluginCommand).enabled, TRUE) << "the plug-in takes the selected photo";
  Send(kFirstPluginCommand);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(record); }));
  std::vector<std::string> argv;
  std::ifstream recorded(record);
  for (std::string argument; std::getline(recorded, argument, '\0');) argv.push_back(argument);
  ASSERT_EQ(argv.size(), 3u);
  EXPECT_EQ(argv[1], (root_ / "photos").string());
  std::ifstream handOver(argv[2]);
  const std::string document((std::istreambuf_iterator<char>(handOver)), std::istreambuf_iterator<char>());
  EXPECT_NE(document.find((root_ / "photos").string()), std::string::npos) << document;
  fs::remove(argv[2]);
  SetAppPluginMenuItems(nullptr);
  unsetenv("KELVO_PLUGIN_RECORD");
}

TEST_F(BrowserItemCommands, CopyingToDiskPutsTheSelectionIntoTheChosenFolderAndShowsIt) {
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"c.jpg"));
  const fs::path target = root_ / "restored";
  fs::create_directories(target);
  AnswerDialog(CMediumMaterializeDialog::kFolderId, kp::Utf8ToWide(target.string()));
  Send(10059);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(target / "c.jpg"); }));
  EXPECT_FALSE(fs::exists(target / "a.jpg")) << "only the selection is copied";
  EXPECT_EQ(Shown(), target.string());
}
