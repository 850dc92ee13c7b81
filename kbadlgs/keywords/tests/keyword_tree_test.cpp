// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree on the headless host over a real keywords.xml: the pixels of
// its rows and markers, hit tests, scrolling and EnsureVisible, expansions kept
// when another writer changes the file, and a read-only file that disables the
// edit bar.
#include "kbadlgs/keywords/keyword_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "kbadlgs/library/library_object.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Node = CKwgKeywordTree::Node;

// Places { Europe { Prague }, Asia }, zoo; sorted: Places { Asia, Europe {
// Prague } }, zoo.
const char kSample[] =
    "<keywords version=\"2.0\"><hierarchy>"
    "<keyword name=\"Places\" category=\"yes\"><keyword name=\"Europe\" "
    "category=\"yes\">"
    "<keyword name=\"Prague\" category=\"no\"/></keyword><keyword "
    "name=\"Asia\" category=\"yes\"/></keyword>"
    "<keyword name=\"zoo\" category=\"no\"/>"
    "</hierarchy></keywords>";

// A long flat list of keywords for scrolling.
std::string ManyKeywords(int count) {
  // The first category and its child stand ahead of the counted keywords. A category loads
  // collapsed, so Hidden adds no row until Deep is opened: with a count of 40 the tree shows 41
  // rows, then 42.
  std::string xml =
      "<keywords version=\"2.0\"><hierarchy><keyword "
      "name=\"Deep\" category=\"yes\">"
      "<keyword name=\"Hidden\" category=\"no\"/></keyword>";
  // Numbering from 100 keeps three digits in a name for counts up to 900, so sorting by name gives
  // the same order as the loop. A count of 40 ends at k139.
  for (int i = 0; i < count; ++i) xml += "<keyword name=\"k" + std::to_string(100 + i) + "\" category=\"no\"/>";
  return xml + "</hierarchy></keywords>";
}

fs::path FolderWith(const std::string& content) {
  const auto folder = kelvo::test::MakeTempDir("tree");
  kelvo::test::WriteFileBytes(folder / "keywords.xml", content);
  return folder;
}

using themed_test::Canvas;

COLORREF At(const Canvas& canvas, int x, int y) { return GetPixel(canvas.dc(), x, y); }

// Halves round away from zero, unlike integer division: Half(9) is 5, where 9 / 2 would be 4. The
// expected marker positions below depend on this whenever the space left over is odd.
int Half(int n) { return static_cast<int>(std::lround(n / 2.0)); }

// The channels are compared one by one and the tolerance is inclusive, so with 12 a channel may be
// off by exactly 12 and still match. The BYTE values widen to int before the subtraction, so a
// negative difference reaches abs intact.
bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// SetUp makes only the theme and a bare owner window. A test creates the tree itself through Open,
// so options that must be set before the window exists can go on tree_ first, and each test picks
// its own size and file.
class KeywordTree : public testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(3, 0, 100, 0);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 400, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
  }
  // The order runs from the child outwards: the tree window goes while its parent still exists,
  // then parent_ lets go of the handle so that the explicit DestroyWindow is what ends the owner.
  // The theme is released last, after the windows that draw with it.
  void TearDown() override {
    tree_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  // The window is created before the folder is named, so the load meets a live window that can lay
  // out its rows. The function returns void because ASSERT_EQ leaves by a plain return.
  void Open(const fs::path& folder, int width, int height) {
    ASSERT_EQ(tree_.Create(RECT{0, 0, width, height}, &parent_, WS_VISIBLE, 0), S_OK);
    tree_.Store().SetKeywordStorage(folder.wstring().c_str());
  }
  // Gives null both for an unknown name and for a keyword that has no place in the hierarchy.
  // Tests that use the result directly must therefore name a placed keyword. Look a node up again
  // after a reload instead of keeping the pointer.
  Node* NodeOf(const wchar_t* name) {
    KwgKeywordSet::Entry* entry = tree_.Set().FindKeyword(name);
    return entry ? entry->value->place : nullptr;
  }
  // The flag is written straight into the node, which tells the tree nothing, so Layout has to run
  // before rows, hit tests and scroll ranges reflect the change. The name must exist, as the node
  // is not checked.
  void Expand(const wchar_t* name) {
    NodeOf(name)->value.payload.collapsed = 0;
    tree_.Layout();
  }
  const ColorScheme& Colours() const { return *theThemeManager.GetColorScheme(FALSE); }
  POINT ScreenOf(POINT client) const {
    ClientToScreen(tree_.m_hWnd, &client);
    return client;
  }
  // An empty result stands for a point that belongs to no row, which lets a table of cases compare
  // names without a separate check for null.
  std::wstring NameAt(POINT point) const {
    const CKwgKeywordTree::Hit hit = tree_.HitTest(point);
    return hit.node ? hit.node->value.keyword->value->name : L"";
  }

  // Members are built in this order and destroyed in reverse, so the headless host is there before
  // the log and the windows, and outlives them.
  null_host::Scope host_;
  null_host::MessageLog log_{L"TreeOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CKwgKeywordTree tree_;
};

TEST_F(KeywordTree, RowsAreRaisedBarsIndentedByDepthWithTheirMarkers) {
  Open(FolderWith(kSample), 250, 200);
  Expand(L"Places");
  NodeOf(L"Asia")->value.payload.selected = 1;
  NodeOf(L"zoo")->value.payload.grayed = 1;
  const int rh = tree_.RowHeight();
  const int line = theThemeManager.GetDialogFontHeight();
  // The font sets the height only once it outgrows the minimum: a line of 13 gives max(17, 21) =
  // 21, a line of 20 gives 24.
  EXPECT_EQ(rh, std::max(line + 4, 21));
  Canvas canvas(300, 200);
  // Asks the window to draw its client area into the canvas at once, with no need for an invalid
  // region. The selected and grayed flags set above need no Layout, since they change how a row
  // looks and not where it is.
  SendMessageW(tree_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);

  const ColorScheme& c = Colours();
  // With rh = 21, h is 16 and Half(h - 7) is 5. The rows are Places, Asia, Europe and zoo, at tops
  // 0, 21, 42 and 63. The open triangle is then sampled at (8, 9), Asia's closed one at (22, 31),
  // 15 pixels being one indent, and zoo's dot at (8, 73).
  const int h = rh - 5;  // the inner height of a row
  const struct {
    const char* what;
    int x, y;
    COLORREF colour;
  } pixels[] = {
      {"top edge of the first row", 40, 0, c.clrLight},
      {"left edge of the first row", 0, rh / 2, c.clrLight},
      {"bottom edge of the first row", 40, rh - 1, c.clrShadow},
      {"expanded category: a triangle pointing down", 2 + 6, 2 + 5 + Half(h - 7) - 3, c.clrButtonText},
      {"collapsed category one level down, selected", 2 + 15 + 5, rh + 2 + 3 + Half(h - 7), c.clrSelectionText},
      {"collapsed category one level down", 2 + 15 + 5, 2 * rh + 2 + 3 + Half(h - 7), c.clrButtonText},
      {"a grayed keyword's dot", 2 + 6, 3 * rh + 2 + Half(h - 5) + 2, c.clrGrayText},
      {"below the last row: the window colour", 40, 4 * rh + 3, c.clrWindow},
      // Rows are 300 pixels wide at least: the right edge lies outside this
      // view of 250.
      {"no right edge inside the narrow view", 249, rh / 2, c.clrFace},
  };
  for (const auto& p : pixels) {
    SCOPED_TRACE(p.what);
    EXPECT_TRUE(Near(At(canvas, p.x, p.y), p.colour, 12)) << std::hex << At(canvas, p.x, p.y) << " " << p.colour;
  }
  EXPECT_TRUE(Near(At(canvas, 200, rh + rh / 2), c.clrSelection, 12))
      << "a selected row is filled in the selection colour";
  // Same column as Europe's triangle but 7 pixels higher, y = 45 for rh = 21. It proves the marker
  // is a small shape and not a filled column, which the positive samples alone would not show.
  EXPECT_FALSE(Near(At(canvas, 2 + 15 + 5, 2 * rh + 2 + 3 + Half(h - 7) - 5 - 2), c.clrButtonText, 12))
      << "nothing above the collapsed triangle";
}

TEST_F(KeywordTree, ADisabledTreeDrawsGreyAndAFocusMonitorMixesTheSelection) {
  Open(FolderWith(kSample), 250, 200);
  tree_.EnableFocusMonitor(1);
  NodeOf(L"Places")->value.payload.selected = 1;
  const int rh = tree_.RowHeight();
  const ColorScheme& c = Colours();
  // Each channel is the mean of selection and face, rounded up: 10 and 13 give (10 + 13 + 1) / 2 =
  // 12.
  const COLORREF mix = RGB((GetRValue(c.clrSelection) + GetRValue(c.clrFace) + 1) / 2,
                           (GetGValue(c.clrSelection) + GetGValue(c.clrFace) + 1) / 2,
                           (GetBValue(c.clrSelection) + GetBValue(c.clrFace) + 1) / 2);
  // Focus is put on the owner explicitly, so the first picture shows the tree without it. The same
  // row is then painted again with focus in the tree and must have the full selection colour. The
  // sample at x = 200 lies to the right of the short name, on plain fill.
  SetFocus(owner_);
  Canvas unfocused(300, 200);
  SendMessageW(tree_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(unfocused.dc()), PRF_CLIENT);
  EXPECT_TRUE(Near(At(unfocused, 200, rh / 2), mix, 12)) << std::hex << At(unfocused, 200, rh / 2);
  SetFocus(tree_.m_hWnd);
  Canvas focused(300, 200);
  SendMessageW(tree_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(focused.dc()), PRF_CLIENT);
  EXPECT_TRUE(Near(At(focused, 200, rh / 2), c.clrSelection, 12)) << std::hex << At(focused, 200, rh / 2);

  tree_.EnableWindow(FALSE);
  Canvas disabled(300, 200);
  SendMessageW(tree_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(disabled.dc()), PRF_CLIENT);
  const int h = rh - 5;
  // Places is still selected here, so grey must win over the selection's text colour. Nothing was
  // expanded, which makes zoo the second row and puts its dot one rh down.
  EXPECT_TRUE(Near(At(disabled, 2 + 5, 2 + 3 + Half(h - 7)), c.clrGrayText, 12)) << "the selected category in grey";
  EXPECT_TRUE(Near(At(disabled, 2 + 6, rh + 2 + Half(h - 5) + 2), c.clrGrayText, 12)) << "the keyword's dot in grey";
}

TEST_F(KeywordTree, HitTestsGiveTheRowAndItsMarkerZone) {
  Open(FolderWith(kSample), 250, 200);
  Expand(L"Places");
  // For rh = 21 the marker zone of an indented row runs from x = 15 to 31 inclusive, and 32
  // already counts as the row. A row answers on its first 20 lines; y = 20 is its shadow line and
  // gives no row.
  const int rh = tree_.RowHeight();
  const struct {
    const char* what;
    POINT point;
    const wchar_t* name;
    int zone;
  } cases[] = {
      {"the first row's marker", {3, 5}, L"Places", CKwgKeywordTree::kMarker},
      {"the first row's name", {60, 5}, L"Places", CKwgKeywordTree::kRow},
      {"the last line of a row belongs to none", {60, rh - 1}, L"", CKwgKeywordTree::kNoRow},
      {"left of an indented marker", {10, rh + 3}, L"Asia", CKwgKeywordTree::kRow},
      {"an indented marker", {15, rh + 3}, L"Asia", CKwgKeywordTree::kMarker},
      {"the last column of the indented marker", {15 + rh - 5, rh + 3}, L"Asia", CKwgKeywordTree::kMarker},
      {"just past it", {15 + rh - 4, rh + 3}, L"Asia", CKwgKeywordTree::kRow},
      {"the last row", {100, 3 * rh + 1}, L"zoo", CKwgKeywordTree::kRow},
      {"below the rows", {100, 4 * rh + 1}, L"", CKwgKeywordTree::kNoRow},
      {"the rows reach on to the minimum width", {290, 5}, L"Places", CKwgKeywordTree::kRow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NameAt(c.point), c.name);
    EXPECT_EQ(tree_.HitTest(c.point).zone, c.zone);
  }
  RECT row{};
  // Europe is the third row, so with rh = 21 it spans 42 to 62, the shadow line left out. The
  // rectangle is cut to the 250 pixels of the view, although the hit test above still finds the
  // row at x = 290.
  ASSERT_TRUE(tree_.RowRect(NodeOf(L"Europe"), &row));
  EXPECT_EQ(row.top, 2 * rh);
  EXPECT_EQ(row.bottom, 3 * rh - 1);
  EXPECT_EQ(row.right, 250);
  EXPECT_FALSE(tree_.RowRect(NodeOf(L"Prague"), &row)) << "inside a collapsed category";
}

TEST_F(KeywordTree, CollapsedChildrenTakeNoRowsAndEnsureVisibleScrollsToANode) {
  Open(FolderWith(ManyKeywords(40)), 250, 200);
  const int rh = tree_.RowHeight();
  ASSERT_TRUE(tree_.ScrollBarShown());
  SCROLLINFO info{};
  tree_.ScrollBar().GetBarInfo(&info, SIF_ALL);
  // The range is the height of the visible rows: Deep and 40 keywords at rh = 21 make 861.
  EXPECT_EQ(info.nMax, 41 * rh) << "Deep's child takes no row";
  EXPECT_EQ(static_cast<int>(info.nPage), 200);
  EXPECT_EQ(tree_.TreeRect().right, 250 - GetSystemMetrics(SM_CXVSCROLL));

  Node* first = NodeOf(L"k101");
  tree_.EnsureVisible(first);
  EXPECT_EQ(tree_.ScrollPosition(), 0) << "a row fully in view scrolls nothing";

  Node* hidden = NodeOf(L"Hidden");
  // The target lies inside a collapsed category, so its parent has to be opened and the rows
  // counted again before a position can be worked out. The new row is the second one, already in
  // view, hence no scrolling.
  tree_.EnsureVisible(hidden);
  EXPECT_EQ(NodeOf(L"Deep")->value.payload.collapsed, 0);
  EXPECT_EQ(tree_.ScrollPosition(), 0);
  tree_.ScrollBar().GetBarInfo(&info, SIF_ALL);
  EXPECT_EQ(info.nMax, 42 * rh) << "the expanded child counts now";

  Node* last = NodeOf(L"k139");
  tree_.EnsureVisible(last);
  RECT row{};
  ASSERT_TRUE(tree_.RowRect(last, &row));
  // The row's bottom less the tree height less 1: the name in view, the row's
  // last line (its shadow, which belongs to no row) just below.
  EXPECT_EQ(tree_.ScrollPosition(), 42 * rh - 200 - 1);
  EXPECT_EQ(row.top, 200 - rh + 1);
  EXPECT_EQ(NameAt(POINT{100, 199}), L"k139");

  // One wheel notch towards the user scrolls down a tenth of the page.
  SendMessageW(tree_.m_hWnd, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(tree_.ScrollPosition(), 0);
  // The wheel distance travels in the high word; the cast to WORD keeps the bits of -120 so that
  // it reads back as a negative number. The step is 200 / 10 = 20.
  SendMessageW(tree_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(tree_.ScrollPosition(), 20);
  SendMessageW(tree_.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  // A page step moves by 160, four fifths of the 200 in view, so some rows stay visible across the
  // jump.
  EXPECT_EQ(tree_.ScrollPosition(), 20 + 160);
  EXPECT_EQ(NameAt(POINT{100, 1}), L"k" + std::to_wstring(100 + (181 / rh) - 2)) << "the rows move with the position";
}

TEST_F(KeywordTree, AnotherWritersChangeIsLoadedOnTheTimerWithExpansionsKept) {
  const auto folder = FolderWith(kSample);
  Open(folder, 250, 200);
  Expand(L"Places");
  NodeOf(L"Asia")->value.payload.selected = 1;
  {
    // A second store on the same folder plays the other program. No batch is open, so its
    // AddKeyword writes the file before returning, and the tree has something to find when its
    // timer next fires.
    CKwgKeywordStore other;
    other.SetKeywordStorage(folder.wstring().c_str());
    ASSERT_EQ(other.AddKeyword(other.Set().FindKeyword(L"Europe"), L"Berlin", L"", nullptr, false, nullptr, nullptr), S_OK);
  }
  EXPECT_EQ(tree_.Set().FindKeyword(L"Berlin"), nullptr) << "not before the timer";
  null_host::AdvanceClock(1100);
  ASSERT_NE(tree_.Set().FindKeyword(L"Berlin"), nullptr);
  EXPECT_EQ(NodeOf(L"Places")->value.payload.collapsed, 0);
  EXPECT_EQ(NodeOf(L"Europe")->value.payload.collapsed, 1);
  EXPECT_EQ(tree_.GetSelectionCount(), 0);
  // Selection is not carried over a reload, but open categories are. Berlin sits inside Europe,
  // which stays collapsed, so it adds no row and zoo remains the fourth.
  EXPECT_EQ(NameAt(POINT{100, 2 * tree_.RowHeight() + 3}), L"Europe") << "laid out with Places open";
  EXPECT_EQ(NameAt(POINT{100, 3 * tree_.RowHeight() + 3}), L"zoo");
}

TEST_F(KeywordTree, AClippedNameShowsWholeInATipOverTheRowAndAFittingNameShowsNone) {
  const std::string longName = "A keyword whose name is far too long for the narrow tree";
  Open(FolderWith("<keywords version=\"2.0\"><hierarchy><keyword name=\"Long\" category=\"yes\">"
                  "<keyword name=\"" +
                  longName +
                  "\" category=\"no\"/></keyword>"
                  "<keyword name=\"short\" category=\"no\"/></hierarchy></keywords>"),
       200, 150);
  Expand(L"Long");
  // Pending painting is forced through before the clipped flags are read and the tip's tools are
  // counted.
  UpdateWindow(tree_.m_hWnd);
  // Copying char by char widens correctly only because the name is plain ASCII.
  const std::wstring wide(longName.begin(), longName.end());
  Node* clipped = NodeOf(wide.c_str());
  EXPECT_EQ(clipped->value.payload.clipped, 1);
  EXPECT_EQ(NodeOf(L"short")->value.payload.clipped, 0);
  CKwgMultiLineToolTip* tip = tree_.RowTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->SendMessage(TTM_GETTOOLCOUNT), 3) << "one tool for each row in view";

  const int rh = tree_.RowHeight();
  null_host::MoveMouse(ScreenOf(POINT{100, rh + rh / 2}));
  null_host::AdvanceClock(50);
  null_host::MoveMouse(ScreenOf(POINT{101, rh + rh / 2}));
  null_host::AdvanceClock(50);
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->Text(), wide);
  // Over the name: the row's left plus one indent and the marker, through the tip's frame.
  RECT text{0, rh, 200, 2 * rh - 1};
  text.left = 15 + rh - 3;
  // The RECT is passed as two points, which is why the count is 2. After the move to screen
  // coordinates, TTM_ADJUSTRECT with TRUE turns the wanted text rectangle into the window
  // rectangle that surrounds it, so it can be compared with GetWindowRect.
  MapWindowPoints(tree_.m_hWnd, nullptr, reinterpret_cast<POINT*>(&text), 2);
  tip->SendMessage(TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&text));
  RECT shown{};
  GetWindowRect(tip->m_hWnd, &shown);
  EXPECT_EQ(shown.left, text.left - 3);
  EXPECT_EQ(shown.top, text.top + 2);

  null_host::MoveMouse(ScreenOf(POINT{100, 2 * rh + rh / 2}));
  null_host::AdvanceClock(50);
  null_host::MoveMouse(ScreenOf(POINT{101, 2 * rh + rh / 2}));
  null_host::AdvanceClock(50);
  EXPECT_FALSE(tip->IsWindowVisible()) << "a name that fits shows no tip";
}

TEST_F(KeywordTree, TheRegistryKeepsEachCategorysExpansion) {
  KbaSetRegRoot("Software\\Kelvo\\KeywordTreeTest");
  Open(FolderWith(kSample), 250, 200);
  Expand(L"Places");
  Expand(L"Europe");
  // This value belongs to no keyword in the tree. It is planted before the save to show that
  // saving adds and updates single values and does not clear the key.
  KbaSaveRegBOOLW(L"Panels\\Browser\\KeywordPanel", L"Elsewhere", 1, 0);
  tree_.SaveToRegistry(L"Panels\\Browser");
  // The third argument is the default. 7 is neither 0 nor 1, so getting it back means that no
  // value was written. The registry holds 1 for an open category, the reverse of the collapsed
  // flag in the node.
  EXPECT_EQ(KbaLoadRegBOOLW(L"Panels\\Browser\\KeywordPanel", L"Europe", 7, 0), 1);
  EXPECT_EQ(KbaLoadRegBOOLW(L"Panels\\Browser\\KeywordPanel", L"Asia", 7, 0), 0) << "collapsed, also written";
  EXPECT_EQ(KbaLoadRegBOOLW(L"Panels\\Browser\\KeywordPanel", L"Prague", 7, 0), 7) << "no category";

  // Every category is first set to the opposite of what was saved, so the checks can pass only if
  // the load really changes the flags: Places and Europe open, Asia closes.
  for (const wchar_t* name : {L"Places", L"Europe"}) NodeOf(name)->value.payload.collapsed = 1;
  NodeOf(L"Asia")->value.payload.collapsed = 0;
  tree_.LoadFromRegistry(L"Panels\\Browser\\");  // the same key with its backslash
  EXPECT_EQ(NodeOf(L"Places")->value.payload.collapsed, 0);
  EXPECT_EQ(NodeOf(L"Europe")->value.payload.collapsed, 0);
  EXPECT_EQ(NodeOf(L"Asia")->value.payload.collapsed, 1);
  // Prague is the fourth row only if both Places and Europe are open and the load has laid the
  // rows out itself; no Layout is called here.
  EXPECT_EQ(NameAt(POINT{100, 3 * tree_.RowHeight() + 3}), L"Prague") << "laid out again";
  EXPECT_EQ(KbaLoadRegBOOLW(L"Panels\\Browser\\KeywordPanel", L"Elsewhere", 0, 0), 1) << "left alone";

  tree_.LoadFromRegistry(L"Panels\\Other");
  EXPECT_EQ(NodeOf(L"Places")->value.payload.collapsed, 1) << "no value: collapsed";
  tree_.SaveToRegistry(L"");
  tree_.LoadFromRegistry(nullptr);
  EXPECT_EQ(NodeOf(L"Places")->value.payload.collapsed, 1) << "no path does nothing";
}

TEST_F(KeywordTree, TheCaptionStripTakesTheTopOfTheWindow) {
  // Switched on before Open, so the window is created with its strip. The strip lies outside the
  // client area, which shrinks by its height and starts that much lower, while row coordinates are
  // unaffected.
  tree_.EnableCaption(1);
  Open(FolderWith(kSample), 250, 200);
  const int strip = tree_.CaptionHeight();
  RECT client{};
  GetClientRect(tree_.m_hWnd, &client);
  EXPECT_EQ(client.bottom, 200 - strip);
  POINT origin{0, 0};
  ClientToScreen(tree_.m_hWnd, &origin);
  RECT window{};
  GetWindowRect(tree_.m_hWnd, &window);
  EXPECT_EQ(origin.y - window.top, strip);
  const int rh = tree_.RowHeight();
  EXPECT_EQ(NameAt(POINT{100, rh + 3}), L"zoo") << "rows count from the client top";
}

TEST_F(KeywordTree, TheEditBarButtonPictureIsAPlusOnTheGreyMaskColour) {
  CKbaDlgsEntry library;  // the button takes its picture from the library's resources
  const HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(172));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(info.bmHeight, 16);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0xC0, 0xC0, 0xC0)) << "the corners are clear";
  EXPECT_EQ(GetPixel(dc, 15, 15), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_NE(GetPixel(dc, 8, 8), RGB(0xC0, 0xC0, 0xC0)) << "the plus crosses the middle";
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back in first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(KeywordTree, AReadOnlyFileDisablesTheEditBar) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    const auto folder = FolderWith(kSample);
    // The mode is changed before the folder is named, because the load is what finds the file
    // read-only.
    if (readOnly) chmod((folder / "keywords.xml").c_str(), 0444);
    // A local tree gives each pass a fresh window and store. The edit bar is switched on before
    // the load, so the load must update a bar that already exists.
    CKwgKeywordTree tree;
    ASSERT_EQ(tree.Create(RECT{0, 0, 250, 200}, &parent_, WS_VISIBLE, 0), S_OK);
    tree.EnableEditBar(true);
    tree.Store().SetKeywordStorage(folder.wstring().c_str());
    EXPECT_EQ(tree.ReadOnly(), readOnly);
    ASSERT_TRUE(IsWindow(tree.EditField().m_hWnd));
    ASSERT_TRUE(IsWindow(tree.EditButton().m_hWnd));
    EXPECT_EQ(IsWindowEnabled(tree.EditField().m_hWnd) != FALSE, !readOnly);
    EXPECT_EQ(IsWindowEnabled(tree.EditButton().m_hWnd) != FALSE, !readOnly);
    RECT field{};
    GetWindowRect(tree.EditField().m_hWnd, &field);
    // The bar is one row high and is taken from the bottom: with rh = 21 the rows keep 179 of the
    // 200 pixels.
    EXPECT_EQ(field.bottom - field.top, tree.RowHeight());
    EXPECT_EQ(tree.TreeRect().bottom, 200 - tree.RowHeight());
    tree.EnableEditBar(false);
    EXPECT_FALSE(IsWindow(tree.EditField().m_hWnd));
    if (readOnly) chmod((folder / "keywords.xml").c_str(), 0644);
  }
}

}  // namespace
