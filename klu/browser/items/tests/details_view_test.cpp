// SPDX-License-Identifier: GPL-3.0-or-later
// The details view inside a real browser on the headless host: photos written by ImageMagick
// and exiftool, the rows laid out over the control's column header, the header placed above the
// view, fitting a column to its widest cell, sorting by a header click, and the header's
// settings stored, loaded and copied.
#include "klu/browser/items/details_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/header.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using klu::browser::CKluBrowserItem_Details;
using klu::browser::kPartColumnValue;
using klu::browser::kPartLabel;

// These are column ids, which stay the same while a column's place in the header changes. Calls
// that take a position need the id turned into one through GetColumnPosition first.
constexpr int kIsoColumn = 20;
constexpr int kNameColumn = 0;
constexpr int kCityColumn = 61;  // not among the default columns

// With -s3 exiftool prints the bare value and a line end, which the loop strips, so "800\n"
// becomes "800". The exit code is not looked at: a tag that is absent comes back as an empty
// string, and the caller has to check for that.
std::string Exif(const std::filesystem::path& file, const std::string& tag) {
  std::string out = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-" + tag, file.string()}).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Each test starts from a browser in details mode showing three tagged photos. The helpers read
// rows and cells through the control's own folder and columns, and send header notifications
// straight to the control, so no mouse input is needed.
class DetailsViewTest : public BrowserWindowTest {
 protected:
  DetailsViewTest() : BrowserWindowTest("Software\\KelvoTest\\DetailsView", L"DetailsViewMain", "details") {}

  void SetUp() override {
    BrowserWindowTest::SetUp();
    dir_ = root_ / "photos";
    std::filesystem::create_directories(dir_);
    // ISO and title differ from the names' order, so a sort by them reorders the rows.
    const struct {
      const char* name;
      const char* iso;
      // Ascending ISO gives b (100), c (400), a (800), while ascending title gives c (Beacon), b
      // (Harbour), a (Quay). Neither matches the order of the names.
      const char* title;
    } photos[] = {{"a.jpg", "800", "Quay"}, {"b.jpg", "100", "Harbour"}, {"c.jpg", "400", "Beacon"}};
    for (const auto& photo : photos) {
      const std::filesystem::path file = dir_ / photo.name;
      browser_test::MakePhoto(file, "64x48");
      // Without -overwrite_original exiftool would leave a copy such as a.jpg_original beside each
      // photo. The two Subject arguments add up to one list of two keywords.
      const auto run = kelvo::test::RunProgram(
          "/usr/bin/exiftool", {"-q", "-overwrite_original", std::string("-EXIF:ISO=") + photo.iso,
                                std::string("-XMP-dc:Title=") + photo.title, "-XMP-xmp:Rating=3",
                                "-EXIF:ExposureTime=1/250", "-EXIF:FNumber=5.6", "-XMP-dc:Subject=boats",
                                "-XMP-dc:Subject=sea", "-XMP-photoshop:City=Bergen", "-XMP-xmp:Label=Red",
                                file.string()});
      // A fatal failure here leaves SetUp early, and GoogleTest then skips the test body, so no
      // test runs on photos without their tags.
      ASSERT_EQ(run.exit_code, 0) << run.err;
    }
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.SetListMode(kViewDetails);
    browser_.BrowseToPath(kp::Utf8ToWide((dir_ / "a.jpg").string()).c_str());
    // Listing may not be finished when BrowseToPath returns, so the tests start only once all
    // three files are listed.
    ASSERT_TRUE(browser_test::WaitUntil([&] { return Names().size() == 3; }, true));
  }

  CKluBrowserThumbCtrl& Thumbs() { return browser_.Thumbs(); }
  CKluBrowserColumns& Columns() { return Thumbs().GetColumns(); }
  // Null whenever the current item class is not the details one, for example after switching to
  // thumbnails.
  CKluBrowserItem_Details* Details() { return dynamic_cast<CKluBrowserItem_Details*>(Thumbs().GetItemClass()); }

  // The folder's items in the order the view lists them.
  std::vector<kp::ComPtr<IKdaItem>> Items() {
    std::vector<kp::ComPtr<IKdaItem>> items;
    IKdaFolder* folder = Thumbs().GetFolder();
    // No folder gives an empty list instead of a failure, which lets Names() be polled by
    // WaitUntil before the folder is there.
    if (!folder) return items;
    KDAITEM entry = nullptr;
    // A null position starts the enumeration, and each call moves it on. The loop ends at the
    // first result other than S_OK or at a null entry.
    KDAPOSITION position = nullptr;
    while (folder->GetNextItem(&entry, &position, KDA_LIST_ITEMS) == S_OK && entry) {
      kp::ComPtr<IKdaItem> object;
      // An entry whose item cannot be had is left out, so the result can be shorter than the
      // folder's listing.
      if (folder->GetItem(entry, object.Put(), 5) == S_OK) items.push_back(object);
    }
    return items;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& item : Items()) {
      wchar_t path[MAX_PATH] = {};
      item->GetFilePath(path, MAX_PATH);
      names.push_back(std::filesystem::path(kp::WideToUtf8(path)).filename().string());
    }
    return names;
  }
  // Takes a header position, not a column id.
  std::wstring Cell(IKdaItem* item, int position) {
    std::wstring text;
    BOOL pending = FALSE;
    Columns().GetColumnArray().GetCellText(position, item, &text, &pending);
    return text;
  }
  // Plays the header's part by sending its WM_NOTIFY to the thumbnail control. SendMessage returns
  // only after the handler has run, so callers can check the effect at once. The pitem member
  // stays null, so a notification that carries item data has to be built by hand.
  LRESULT Notify(UINT code, int position) {
    NMHEADERW header{};
    header.hdr.hwndFrom = Columns().m_hWnd;
    header.hdr.idFrom = kThumbHeaderId;
    header.hdr.code = code;
    header.iItem = position;
    return ::SendMessageW(Thumbs().m_hWnd, WM_NOTIFY, kThumbHeaderId, reinterpret_cast<LPARAM>(&header));
  }
  // The ids of the shown columns in header order.
  std::vector<int> ShownIds() {
    std::vector<int> ids;
    const CKluBrowserColumnArray& shown = Columns().GetColumnArray();
    for (int i = 0; i < shown.GetCount(); ++i) ids.push_back(ColumnIdOf(shown[i].def));
    return ids;
  }
  int HeaderFormat(int position) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Columns().GetItem(position, &item);
    // Keeps just the sort arrow bits: 0 means that the column has no arrow, whatever its alignment
    // flags are.
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
  }

  std::filesystem::path dir_;
};

TEST_F(DetailsViewTest, RowsHoldOnePartPerColumnAtTheHeaderWidths) {
  CKluBrowserItem_Details* details = Details();
  ASSERT_NE(details, nullptr);
  EXPECT_FALSE(Columns().IsCompactMode());
  for (const int id : {kIsoColumn, 18, 19, 52, 53, 59, 61, 67}) Columns().ShowColumn(id);
  // A header drag moves the ISO column to the front of the values.
  const int iso = Columns().GetColumnPosition(kIsoColumn);
  NMHEADERW drag{};
  HDITEMW target{};
  // The mask marks iOrder as the only valid member. Order 1 is the place right after the name
  // column, which stays at 0.
  target.mask = HDI_ORDER;
  target.iOrder = 1;
  drag.hdr = NMHDR{Columns().m_hWnd, kThumbHeaderId, HDN_ENDDRAG};
  drag.iItem = iso;
  drag.pitem = &target;
  ::SendMessageW(Thumbs().m_hWnd, WM_NOTIFY, kThumbHeaderId, reinterpret_cast<LPARAM>(&drag));
  ASSERT_EQ(Columns().GetColumnPosition(kIsoColumn), 1);

  const CKluBrowserColumnArray& shown = Columns().GetColumnArray();
  std::vector<int> order;
  // Running left edge of the current column. With widths of 200 and 60, the part at position 1
  // must lie between 200 and 260.
  int left = 0;
  for (const auto& part : details->parts()) {
    if (part.kind != kPartLabel && part.kind != kPartColumnValue) continue;
    // A part's data is its column's header position, which ties the part to its definition and
    // width.
    const int position = static_cast<int>(part.data);
    order.push_back(position);
    // Has to be fatal, because the next lines index the array with this position.
    ASSERT_LT(position, shown.GetCount());
    EXPECT_EQ(part.kind, shown[position].def->kind == kColumnDisplayName ? kPartLabel : kPartColumnValue);
    // Inside its own column.
    EXPECT_GE(part.x, left) << position;
    EXPECT_LE(part.x + part.width, left + shown[position].width) << position;
    left += shown[position].width;
  }
  // Comparing with 0, 1, 2 and so on catches a missing part, a doubled one and a wrong order in
  // one check.
  std::vector<int> expected(static_cast<size_t>(shown.GetCount()));
  for (int i = 0; i < shown.GetCount(); ++i) expected[static_cast<size_t>(i)] = i;
  EXPECT_EQ(order, expected);
  // After the loop left is the sum of the widths of the visited columns, so a row is exactly as
  // wide as its columns together.
  EXPECT_EQ(details->GetItemWidth(), left);

  // Each cell holds what exiftool reads from the file, in the view's units.
  const auto same = [](const std::string& value) { return value; };
  // Pairs a column id with the exiftool tag and the change that turns exiftool's text into the
  // cell's: "1/250" becomes "1/250 s" and "5.6" becomes "f/5.6". The # after FileSize asks for the
  // plain number of bytes.
  const struct {
    int id;
    const char* tag;
    std::function<std::string(const std::string&)> shown;
  } cases[] = {{kNameColumn, "FileName", same},
               {1, "FileSize#", [](const std::string& value) { return value + " bytes"; }},
               {kIsoColumn, "ISO", same},
               {18, "ExposureTime", [](const std::string& value) { return value + " s"; }},
               {19, "FNumber", [](const std::string& value) { return "f/" + value; }},
               {52, "XMP-dc:Title", same},
               {53, "XMP-dc:Subject", [](std::string value) {
                  // exiftool joins list values as "boats, sea" while the cell shows "boats,sea".
                  // This removes every space, so it suits only keywords without spaces of their
                  // own.
                  value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
                  return value;
                }},
               {59, "XMP-xmp:Rating", same},
               {61, "XMP-photoshop:City", same},
               {67, "XMP-xmp:Label", same}};
  for (const auto& item : Items()) {
    wchar_t path[MAX_PATH] = {};
    item->GetFilePath(path, MAX_PATH);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.tag);
      const std::string value = Exif(kp::WideToUtf8(path), c.tag);
      // Stops a tag that was never written from matching an equally empty cell.
      ASSERT_FALSE(value.empty());
      EXPECT_EQ(kp::WideToUtf8(Cell(item.Get(), Columns().GetColumnPosition(c.id))), c.shown(value));
    }
  }
}

TEST_F(DetailsViewTest, HeaderStandsAboveTheViewWhereItIsShown) {
  // The details view shows the header whatever the flag says, while thumbnails follow the flag.
  // Compact mode depends on the view mode alone.
  const struct {
    int mode;
    bool flag;
    bool shown;
    bool compact;
  } cases[] = {{kViewDetails, false, true, false},
               {kViewThumbnails, false, false, true},
               {kViewThumbnails, true, true, true},
               {kViewDetails, true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flag " << c.flag);
    // The flag can only be flipped here, and it carries over from one case to the next, so it is
    // toggled just when it differs from the wanted value.
    if (Thumbs().IsColumnHeaderVisible() != c.flag) Thumbs().ToggleColumnHeader();
    browser_.SetListMode(c.mode);
    EXPECT_EQ(::IsWindowVisible(Columns().m_hWnd) != FALSE, c.shown);
    EXPECT_EQ(Columns().IsCompactMode() != FALSE, c.compact);
    EXPECT_EQ(::GetDlgItem(Thumbs().m_hWnd, static_cast<int>(kThumbHeaderId)), Columns().m_hWnd);
    RECT header{};
    ::GetWindowRect(Columns().m_hWnd, &header);
    // A hidden window still has a rectangle, so the expected height is forced to 0 when the header
    // is not shown.
    const int height = c.shown ? header.bottom - header.top : 0;
    EXPECT_EQ(Thumbs().GetViewRect().top, height);
    EXPECT_EQ(height > 0, c.shown);
  }
}

TEST_F(DetailsViewTest, RowsScrollUnderTheHeader) {
  // Together with the three photos of SetUp this makes 63 rows, enough content to scroll by 200
  // pixels in the 600 pixel high browser.
  for (int i = 0; i < 60; ++i) browser_test::MakePhoto(dir_ / ("m" + std::to_string(i) + ".jpg"), "8x8");
  browser_.BrowseToPath(kp::Utf8ToWide((dir_ / "a.jpg").string()).c_str());
  ASSERT_TRUE(browser_test::WaitUntil([&] { return Names().size() == 63; }, true));
  Thumbs().Relayout();
  RECT before{};
  ::GetWindowRect(Columns().m_hWnd, &before);
  Thumbs().ScrollTo(-1, 200, TRUE);
  RECT after{};
  ::GetWindowRect(Columns().m_hWnd, &after);
  EXPECT_EQ(before.top, after.top);
  EXPECT_EQ(before.bottom, after.bottom);
  POINT content{0, 0};
  // The view's top left corner must map to content y 200, which shows that the rows moved while
  // the header's screen rectangle did not.
  Thumbs().ConvertPoint(&content, kThumbSpaceView, kThumbSpaceContent, nullptr);
  EXPECT_EQ(content.y, 200);
}

TEST_F(DetailsViewTest, DividerDoubleClickFitsTheWidestCell) {
  Columns().ShowColumn(52);
  const HDC dc = ::CreateCompatibleDC(nullptr);
  // Text extents depend on the selected font, so the cells are measured in the theme's message
  // font; the DC's default font would give other widths.
  const HGDIOBJ font = ::SelectObject(dc, theThemeManager.GetMessageFont());
  for (const int id : {kNameColumn, 52}) {
    SCOPED_TRACE(id);
    const int position = Columns().GetColumnPosition(id);
    int widest = 0;
    for (const auto& item : Items()) {
      const std::wstring text = Cell(item.Get(), position);
      SIZE extent{};
      ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      widest = std::max(widest, static_cast<int>(extent.cx));
    }
    // Added to the widest text of a value column. The name column instead adds the small icon's
    // width plus 14: with a 16 pixel icon and 90 pixels of text the column becomes 120 wide.
    int margin = 11;
    if (id == kNameColumn) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(KdaFolderGetSmallImageList(), &cx, &cy);
      margin = cx + 14;
    }
    EXPECT_EQ(Thumbs().MeasureColumnWidth(position), widest + margin);
    Notify(HDN_DIVIDERDBLCLICKW, position);
    HDITEMW item{};
    // The width is read back from the header control itself, to show that the double click applied
    // the measured value.
    item.mask = HDI_WIDTH;
    Columns().GetItem(position, &item);
    EXPECT_EQ(item.cxy, widest + margin);
  }
  ::SelectObject(dc, font);
  ::DeleteDC(dc);
  browser_.SetListMode(kViewThumbnails);
  // Outside the details view there is no column to measure, and -1 says so.
  EXPECT_EQ(Thumbs().MeasureColumnWidth(0), -1);
}

TEST_F(DetailsViewTest, HeaderClickSortsTheRows) {
  Columns().ShowColumn(kIsoColumn);
  const int iso = Columns().GetColumnPosition(kIsoColumn);
  // The entries are successive clicks on the same column: the first sorts ascending, the second
  // reverses it.
  const struct {
    std::vector<std::string> names;
    int mark;
  } clicks[] = {{{"b.jpg", "c.jpg", "a.jpg"}, HDF_SORTUP}, {{"a.jpg", "c.jpg", "b.jpg"}, HDF_SORTDOWN}};
  for (const auto& click : clicks) {
    Notify(HDN_ITEMCLICKW, iso);
    EXPECT_TRUE(browser_test::WaitUntil([&] { return Names() == click.names; }, true));
    EXPECT_EQ(HeaderFormat(iso), click.mark);
    // Only the sorted column may carry an arrow.
    EXPECT_EQ(HeaderFormat(Columns().GetColumnPosition(kNameColumn)), 0);
  }
  // A sort set by the browser moves the mark.
  browser_.SetSortOrder(ColumnSortCode(kNameColumn));
  EXPECT_EQ(HeaderFormat(iso), 0);
  EXPECT_EQ(HeaderFormat(Columns().GetColumnPosition(kNameColumn)), HDF_SORTUP);
}

TEST_F(DetailsViewTest, SettingsAreStoredLoadedAndCopied) {
  // Showing a column outside the defaults, hiding a default one and flipping the header flag make
  // the state differ from a new control's, so one that ignored the settings would fail the checks
  // below.
  Columns().ShowColumn(kCityColumn);
  Columns().HideColumn(1);
  Thumbs().ToggleColumnHeader();
  const std::vector<int> ids = ShownIds();
  const bool flag = Thumbs().IsColumnHeaderVisible() != FALSE;
  HKEY root = KbaGetRegRootKey(0, 0);
  ASSERT_NE(root, nullptr);
  Thumbs().SaveSettings(root, L"Thumbs");

  CKluBrowserThumbCtrl loaded;
  loaded.LoadSettings(root, L"Thumbs");
  CKluBrowserThumbCtrl copied;
  // Copies from the live control, not from the registry, so the two ways of passing settings on
  // are checked separately against the same ids and flag.
  copied.CopySettingsFrom(Thumbs());
  for (CKluBrowserThumbCtrl* control : {&loaded, &copied}) {
    const CKluBrowserColumnArray& shown = control->GetColumns().GetColumnArray();
    std::vector<int> got;
    for (int i = 0; i < shown.GetCount(); ++i) got.push_back(ColumnIdOf(shown[i].def));
    EXPECT_EQ(got, ids);
    EXPECT_EQ(control->IsColumnHeaderVisible() != FALSE, flag);
  }
  // Hiding the header also brings the default columns back.
  loaded.HideColumnHeader();
  EXPECT_FALSE(loaded.IsColumnHeaderVisible());
  EXPECT_TRUE(loaded.GetColumns().IsColumnShown(1));
  EXPECT_FALSE(loaded.GetColumns().IsColumnShown(kCityColumn));
  ::RegCloseKey(root);
}

}  // namespace
