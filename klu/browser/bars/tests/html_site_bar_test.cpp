// SPDX-License-Identifier: GPL-3.0-or-later
// The web site bar in the browser window on a real site: which gallery it works on for each
// selection, what it lets edit in the site's root, a gallery and the generated pages, the
// galleries marked for generating again after typing, the switch between the site's settings
// and the gallery's own, the link to the address of the site's stored FTP connection, and
// pictures and folders dropped on it. The site's album data are read back from its files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/album.h"
#include "kba/registry.h"
#include "kba/kim.h"
#include "klu/browser/bars/tests/album_bars_test.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using Bar = CKluBrowserHtmlSiteBar;

constexpr int kDarkScheme = 3;

// Starts from a zeroed buffer, so a lookup that writes nothing reads as an empty string, which is
// how the drop test recognises a removed picture.
std::wstring Preview(const fs::path& folder) {
  wchar_t picture[MAX_PATH] = {};
  KdaAlbumGetFolderPreviewW(Wide(folder).c_str(), picture, MAX_PATH);
  return picture;
}

// A dropped file list of wide names, as the window layer hands it over.
HGLOBAL DropOf(const std::vector<std::wstring>& files) {
  // Each name ends in a null and one more null closes the list, so "a" and "b" become a, null, b,
  // null, null. An empty vector leaves just the closing null, which stands for a drop without
  // files.
  std::wstring names;
  for (const std::wstring& file : files) names += file + L'\0';
  names += L'\0';
  // The string's length counts the embedded nulls too, but in characters, so it is scaled to bytes
  // before it is added to the header's size.
  const size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  // GHND asks for a movable, zeroed block. Being movable, it has to be locked to get a pointer for
  // writing and unlocked again before it is handed on.
  const HGLOBAL block = ::GlobalAlloc(GHND, size);
  auto* bytes = static_cast<BYTE*>(::GlobalLock(block));
  DROPFILES header{};
  // Offset in bytes from the start of the block to the first name; the names follow the header
  // directly, and fWide tells the reader to take them as wide characters.
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(bytes, &header, sizeof header);
  std::memcpy(bytes + sizeof header, names.data(), names.size() * sizeof(wchar_t));
  ::GlobalUnlock(block);
  // The block is not freed here. It travels as the WPARAM of WM_DROPFILES, and by Windows
  // convention the receiver of that message releases it with DragFinish.
  return block;
}

// A site with a home page picture (tall), a gallery "Harbour" with its own picture (wide), a
// gallery inside it and the generated pages.
class HtmlSiteBarTest : public AlbumBarsTest {
 protected:
  // The base class runs first because the paths below are built on root_. The album is made before
  // any value or preview is stored in it.
  void SetUp() override {
    AlbumBarsTest::SetUp();
    site_ = root_ / "site";
    harbour_ = site_ / "Harbour";
    MakeAlbum(site_, false, true);
    fs::create_directories(harbour_ / "Night");
    fs::create_directories(site_ / "_!_Output" / "Harbour");
    // The two shapes let a test tell from the proportions alone which picture the bar shows: 40x60
    // is taller than wide, 64x40 wider than tall. Replacing either with the other orientation
    // would break that check.
    browser_test::MakePhoto(site_ / "pier.jpg", "40x60");
    browser_test::MakePhoto(harbour_ / "boat.jpg", "64x40");
    SetValue(site_, L"HtmlSite", L"Title", L"Home");
    SetValue(site_, L"HtmlSite", L"Description", L"Welcome");
    SetValue(harbour_, L"HtmlSite", L"Title", L"Boats");
    SetValue(harbour_, L"HtmlSite", L"Description", L"At dawn");
    // Both previews are stored by bare file name, relative to their own folder.
    ASSERT_TRUE(KdaAlbumSetFolderPreviewW(Wide(site_).c_str(), L"pier.jpg"));
    ASSERT_TRUE(KdaAlbumSetFolderPreviewW(Wide(harbour_).c_str(), L"boat.jpg"));
  }

  HWND BarWindow() { return browser_.HtmlSiteBar().GetSafeHwnd(); }
  std::wstring Text(int id) {
    wchar_t text[256] = {};
    ::GetDlgItemTextW(BarWindow(), id, text, 256);
    return text;
  }
  bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(BarWindow(), id)) != FALSE; }
  void Click(int id) { ClickControl(BarWindow(), id); }

  fs::path site_;
  fs::path harbour_;
};

// The site stays the open folder in every row. Only one selected folder moves the bar to a
// gallery; a folder together with a picture, a picture alone, or nothing selected all fall back to
// the site's root.
TEST_F(HtmlSiteBarTest, TheSingleSelectedFolderIsTheGalleryElseTheOpenFolder) {
  const struct {
    std::vector<std::wstring> selected;
    std::wstring name, title, description;
    bool widePicture;
  } cases[] = {
      {{L"Harbour"}, L"Harbour", L"Boats", L"At dawn", true},
      {{L"Harbour", L"pier.jpg"}, LoadText(30732), L"Home", L"Welcome", false},
      {{L"pier.jpg"}, LoadText(30732), L"Home", L"Welcome", false},
      {{}, LoadText(30732), L"Home", L"Welcome", false},
  };
  for (const auto& c : cases) {
    const std::string label = c.selected.empty() ? "nothing" : kp::WideToUtf8(c.selected.front());
    OpenAndSelect(site_, c.selected);
    EXPECT_EQ(Text(Bar::kNameId), c.name) << label;
    EXPECT_EQ(Text(Bar::kTitleId), c.title) << label;
    EXPECT_EQ(Text(Bar::kDescriptionId), c.description) << label;
    const HIMAGE picture = browser_.HtmlSiteBar().Preview().GetImage();
    ASSERT_TRUE(picture != 0) << label;
    // Harbour's 64x40 picture gives 64 > 40, true; the root's 40x60 gives 40 > 60, false.
    EXPECT_EQ(KIMWidth(picture) > KIMHeight(picture), c.widePicture) << label;
    // An item id is expected for the Harbour row alone. The row with just pier.jpg also has one
    // selected item, but its widePicture is false, so there the id must be null.
    EXPECT_EQ(browser_.HtmlSiteBar().GetContext().itemId != nullptr, c.selected.size() == 1 && c.widePicture) << label;
  }
  // Takes the browser out of the site before the fixture is torn down, as the other tests here do
  // at their end.
  Open(root_, false, false);
}

TEST_F(HtmlSiteBarTest, EveryControlIsDrawnInTheThemesColours) {
  // A dark scheme, so that the theme's colours differ from the plain ones.
  ASSERT_TRUE(theThemeManager.Initialize(kDarkScheme, 0, 100, 0));
  const ColorScheme* themed = theThemeManager.GetColorScheme(TRUE);
  // If the themed and plain faces were equal, the button checks below would pass even for buttons
  // drawn without the theme.
  ASSERT_NE(themed->clrFace, theThemeManager.GetColorScheme(FALSE)->clrFace);
  OpenAndSelect(site_, {L"Harbour"});
  // A button's face at the left end of its middle row, clear of its caption or picture.
  for (const int id : {Bar::kSiteSettingsId, Bar::kPublishId, Bar::kChoosePictureId, Bar::kRemovePictureId,
                       Bar::kNewGalleryId}) {
    const HWND button = ::GetDlgItem(BarWindow(), id);
    RECT client{};
    ::GetClientRect(button, &client);
    const int middle = client.bottom / 2;
    // The rectangle is one pixel wide and high: a client height of 24 gives middle 12 and the
    // pixel at 2, 12. Hence the single colour expected next.
    const std::vector<COLORREF> face = themed_test::Shown(button, RECT{2, middle, 3, middle + 1});
    ASSERT_EQ(face.size(), 1u) << id;
    EXPECT_TRUE(themed_test::Near(face[0], themed->clrFace, 24)) << "button " << id << " face " << std::hex << face[0];
  }
  for (const int id : {Bar::kTitleId, Bar::kDescriptionId}) {
    const HWND edit = ::GetDlgItem(BarWindow(), id);
    // An edit's colours are chosen by its parent, which answers WM_CTLCOLOREDIT with the
    // background brush and sets the text colour on the DC it was given. The text colour must
    // therefore be read from this same DC before it is released.
    const HDC dc = ::GetDC(edit);
    const auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(BarWindow(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    LOGBRUSH logged{};
    ::GetObjectW(brush, sizeof logged, &logged);
    EXPECT_EQ(logged.lbColor, themed->clrWindow) << "edit " << id;
    EXPECT_EQ(::GetTextColor(dc), themed->clrWindowText) << "edit " << id;
    ::ReleaseDC(edit, dc);
  }
  const HWND own = ::GetDlgItem(BarWindow(), Bar::kOwnSettingsId);
  RECT caption{};
  ::GetClientRect(own, &caption);
  // Searches the whole client area, so the test does not depend on where the caption is drawn; one
  // pixel close to the text colour is enough.
  EXPECT_GT(themed_test::ShownNear(own, caption, themed->clrButtonText, themed_test::kTextTolerance), 0);
  Open(root_, false, false);
  // The scheme was set on the shared theme manager, not on the fixture, so it is undone here, once
  // the browser has left the site.
  theThemeManager.Release();
}

// The root can be edited but has no switch for own settings, a nested gallery has both, and the
// output folder and a folder inside it have neither. A gallery's name is its path from the site's
// root, as in Harbour/Night.
TEST_F(HtmlSiteBarTest, TheRootAndTheGeneratedPagesLimitWhatCanBeEdited) {
  const struct {
    fs::path folder;
    std::wstring name;
    bool editable, ownSettingsSwitch;
  } cases[] = {
      {site_, LoadText(30732), true, false},
      {harbour_ / "Night", L"Harbour/Night", true, true},
      {site_ / "_!_Output", LoadText(30729), false, false},
      {site_ / "_!_Output" / "Harbour", LoadText(30729), false, false},
  };
  for (const auto& c : cases) {
    OpenAndSelect(c.folder, {});
    EXPECT_EQ(Text(Bar::kNameId), c.name) << c.folder;
    for (int id : {Bar::kTitleId, Bar::kDescriptionId, Bar::kPreviewId, Bar::kChoosePictureId, Bar::kRemovePictureId}) {
      EXPECT_EQ(Enabled(id), c.editable) << c.folder << " control " << id;
    }
    EXPECT_EQ(Enabled(Bar::kOwnSettingsId), c.ownSettingsSwitch) << c.folder;
    // Disabled in every row, even for Night, whose switch is available: no folder here has its own
    // settings turned on.
    EXPECT_FALSE(Enabled(Bar::kGallerySettingsId)) << c.folder;
    // Where editing is off the bar must also be blank, with no title or picture left from a folder
    // shown earlier.
    if (!c.editable) {
      EXPECT_EQ(Text(Bar::kTitleId), L"") << c.folder;
      EXPECT_TRUE(browser_.HtmlSiteBar().Preview().GetImage() == 0) << c.folder;
    }
  }
  Open(root_, false, false);
}

// A stored count of 0 is the mark. It reaches one level up and no further: typing in Harbour/Night
// marks Night and Harbour but not the site, and typing in the root marks neither a parent nor the
// galleries below.
TEST_F(HtmlSiteBarTest, TypingMarksTheGalleryAndItsParentForGeneratingAgain) {
  const struct {
    fs::path gallery;
    std::vector<fs::path> marked, unmarked;
  } cases[] = {
      {harbour_ / "Night", {harbour_ / "Night", harbour_}, {site_}},
      {site_, {site_}, {harbour_}},
  };
  for (const auto& c : cases) {
    // All three folders go back to a nonzero count in each round, since the round before left
    // zeros behind.
    for (const fs::path& folder : {site_, harbour_, harbour_ / "Night"}) {
      SetValue(folder, L"HtmlSite_GeneratedFiles", L"ConfigVer", L"5");
    }
    OpenAndSelect(c.gallery, {});
    ::SetDlgItemTextW(BarWindow(), Bar::kDescriptionId, L"Lights on the water");
    // Read back with no click or change of folder in between, so the text has to be stored as soon
    // as the control changes.
    EXPECT_EQ(Value(c.gallery, L"HtmlSite", L"Description"), L"Lights on the water") << c.gallery;
    for (const fs::path& folder : c.marked) {
      EXPECT_EQ(Value(folder, L"HtmlSite_GeneratedFiles", L"ConfigVer"), L"0") << c.gallery << " marks " << folder;
    }
    for (const fs::path& folder : c.unmarked) {
      EXPECT_EQ(Value(folder, L"HtmlSite_GeneratedFiles", L"ConfigVer"), L"5") << c.gallery << " leaves " << folder;
    }
  }
  Open(root_, false, false);
}

// The rounds build on each other: each click flips the switch left by the one before, giving on,
// off, on. The order of the rows therefore matters.
TEST_F(HtmlSiteBarTest, OwnSettingsCopyTheSitesWithoutItsConnectionAndSwitchingOffDropsThem) {
  SetValue(site_, L"HtmlSite", L"FtpConnID", L"9");
  // Differs from every count expected for the gallery, so a count copied from the site would show.
  // The gallery counts its own switches instead: 1, 2, 3.
  SetValue(site_, L"HtmlSite", L"ConfigVer", L"4");
  SetValue(site_, L"HtmlSite_PublishSettings", L"Theme", L"Dark");
  OpenAndSelect(site_, {L"Harbour"});
  const struct {
    bool own;
    std::wstring version, theme, gallerySettingsEnabled;
  } switches[] = {
      {true, L"1", L"Dark", L"yes"},
      {false, L"2", kUnset, L"no"},
      {true, L"3", L"Dark", L"yes"},
  };
  for (const auto& turn : switches) {
    Click(Bar::kOwnSettingsId);
    const std::string label = turn.own ? "on" : "off";
    // Switching off stores "false" rather than removing the value, while the copied Theme is
    // removed altogether.
    EXPECT_EQ(Value(harbour_, L"HtmlSite", L"LocalConfig"), turn.own ? L"true" : L"false") << label;
    EXPECT_EQ(Value(harbour_, L"HtmlSite", L"ConfigVer"), turn.version) << label;
    EXPECT_EQ(Value(harbour_, L"HtmlSite_PublishSettings", L"Theme"), turn.theme) << label;
    EXPECT_EQ(Value(harbour_, L"HtmlSite", L"FtpConnID"), kUnset) << label;
    // The gallery's own texts stay its own either way.
    EXPECT_EQ(Value(harbour_, L"HtmlSite", L"Title"), L"Boats") << label;
    EXPECT_EQ(Value(harbour_, L"HtmlSite", L"Description"), L"At dawn") << label;
    EXPECT_EQ(browser_.HtmlSiteBar().GetContext().ownSettings, turn.own) << label;
    EXPECT_EQ(Enabled(Bar::kGallerySettingsId) ? L"yes" : L"no", turn.gallerySettingsEnabled) << label;
  }
  // Three switches in the gallery must leave the site's own count alone.
  EXPECT_EQ(Value(site_, L"HtmlSite", L"ConfigVer"), L"4");
  Open(root_, false, false);
}

// 7 becomes 8, and 2147483647, the largest 32-bit signed value, stays as it is instead of
// wrapping. Text that is no number, or a number too large for that range, counts as 0 and so
// becomes 1.
TEST_F(HtmlSiteBarTest, EachSwitchRaisesTheGallerysStoredConfigurationCountByOneUpToTheLargest) {
  const struct {
    const wchar_t* stored;
    std::wstring raised;
  } cases[] = {{L"7", L"8"}, {L"2147483647", L"2147483647"}, {L"seven", L"1"}, {L"99999999999", L"1"}};
  OpenAndSelect(site_, {L"Harbour"});
  for (const auto& c : cases) {
    // Stored after the gallery was selected, so the click has to work from the count in the file
    // and not from one remembered at selection. The clicks alternate between on and off, and both
    // directions raise it.
    SetValue(harbour_, L"HtmlSite", L"ConfigVer", c.stored);
    Click(Bar::kOwnSettingsId);
    EXPECT_EQ(Value(harbour_, L"HtmlSite", L"ConfigVer"), c.raised) << kp::WideToUtf8(c.stored);
  }
  Open(root_, false, false);
}

// Connections are looked up by their ID, not by their place in the list: the site's number 9 is
// found under subkey 2.
TEST_F(HtmlSiteBarTest, TheLinkShowsTheAddressOfTheSitesStoredConnection) {
  const wchar_t key[] = L"Dialogs\\FtpConnMan";
  KbaSaveRegIntW(key, L"CountOfConnections", 3, 0);
  const struct {
    int id;
    const wchar_t* url;
  } stored[] = {{4, L"http://photos.example.org/"}, {7, L""}, {9, L"https://gallery.example.net/harbour/"}};
  for (size_t i = 0; i < std::size(stored); ++i) {
    const std::wstring sub = std::wstring(key) + L"\\" + std::to_wstring(i);
    KbaSaveRegIntW(sub.c_str(), L"ID", stored[i].id, 0);
    KbaSaveRegStringW(sub.c_str(), L"URL", stored[i].url, 0);
  }
  // The link stays hidden when the site names no connection, when no stored ID matches (-1 and
  // 12), and when the match has an empty address (7).
  const struct {
    const wchar_t* connection;  // null: the site names none
    std::wstring shown;         // empty: hidden
  } cases[] = {
      {nullptr, L""}, {L"-1", L""}, {L"12", L""}, {L"7", L""}, {L"9", L"https://gallery.example.net/harbour/"},
      {L"4", L"http://photos.example.org/"},
  };
  for (const auto& c : cases) {
    const std::string label = c.connection ? kp::WideToUtf8(c.connection) : "none";
    SetValue(site_, L"HtmlSite", L"FtpConnID", c.connection);
    // A gallery shows the site's connection.
    OpenAndSelect(harbour_, {});
    const CHyperLink& link = browser_.HtmlSiteBar().SiteLink();
    EXPECT_EQ(::IsWindowVisible(link.GetSafeHwnd()) != FALSE, !c.shown.empty()) << label;
    if (!c.shown.empty()) {
      EXPECT_EQ(std::wstring(link.GetURL().GetString()), c.shown) << label;
      EXPECT_EQ(Text(Bar::kSiteLinkId), c.shown) << label;
    }
  }
  Open(root_, false, false);
}

// The first row drops two files and expects the first, pier.jpg, although the second is the
// picture already set. The other rows show that the gallery's folder is recognised with a trailing
// slash, in other letter case and through a link.
TEST_F(HtmlSiteBarTest, ADroppedPictureBecomesThePictureAndTheGallerysOwnFolderRemovesIt) {
  fs::create_symlink(harbour_, root_ / "harbour link");
  const std::wstring boat = Wide(harbour_ / "boat.jpg");
  const std::wstring pier = Wide(site_ / "pier.jpg");
  std::wstring upper = Wide(harbour_);
  // Replaces the last seven characters, the length of "Harbour", so only the gallery's own name
  // changes case and the path before it stays as it was.
  upper.replace(upper.size() - 7, 7, L"HARBOUR");
  const struct {
    const char* label;
    std::vector<std::wstring> dropped;
    std::wstring before, after;
  } cases[] = {
      {"a picture", {pier, boat}, L"boat.jpg", pier},
      {"the gallery's folder", {Wide(harbour_) + L"/"}, pier, L""},
      {"its folder in other letters", {upper}, pier, L""},
      {"a link to its folder", {Wide(root_ / "harbour link")}, pier, L""},
      {"nothing", {}, pier, pier},
  };
  OpenAndSelect(site_, {L"Harbour"});
  for (const auto& c : cases) {
    // Sets the starting picture directly in the album data, not through the bar, so each row is
    // independent of what the previous drop left.
    ASSERT_TRUE(KdaAlbumSetFolderPreviewW(Wide(harbour_).c_str(), c.before.c_str()));
    for (const fs::path& folder : {site_, harbour_}) SetValue(folder, L"HtmlSite_GeneratedFiles", L"ConfigVer", L"5");
    ::SendMessageW(BarWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(c.dropped)), 0);
    EXPECT_EQ(Preview(harbour_), c.after) << c.label;
    // Setting and removing a picture both mark the gallery and its parent with 0; an empty drop
    // changes nothing, so both keep their 5.
    const std::wstring mark = c.dropped.empty() ? L"5" : L"0";
    for (const fs::path& folder : {site_, harbour_}) {
      EXPECT_EQ(Value(folder, L"HtmlSite_GeneratedFiles", L"ConfigVer"), mark) << c.label << " " << folder;
    }
    if (!c.after.empty()) {
      EXPECT_TRUE(browser_.HtmlSiteBar().Preview().GetImage() != 0) << c.label;
    }
  }
  Open(root_, false, false);
}

}  // namespace
