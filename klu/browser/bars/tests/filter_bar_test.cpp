// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar in a browser window on the headless host, with small condition panels of the
// test's own in the text, attribute and GPS places: which locations it rewrites and how, the
// panels a query shows and the buttons checked after it, one refilter for changes in quick
// succession, no refilter asked for while the panels load, Escape closing the condition panels
// so that the next opening drops their conditions, and a bar of no size moving nothing.
#include "klu/browser/bars/filter_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kba/catalog.h"
#include "kba/folder_items.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;
using Slot = CKluBrowserFilterBar::PanelSlot;

// What a test panel holds of its kind of condition.
struct Condition {
  // Each kind fills its own part: text for full text, mode and value for a rating, the three
  // doubles for a GPS position. The other fields keep their defaults and are not read by that
  // kind's functions.
  std::wstring text;
  int32_t mode = 0, value = 0;
  double latitude = 0, longitude = 0, radius = 0;
};

// One kind of condition: read (true when the query holds one), write, remove.
struct KindOps {
  // Plain function pointers, so the lambdas in the tables below cannot capture anything; whatever
  // they need has to come in through the query and the condition.
  bool (*read)(IKluIndexQuery* query, Condition* condition);
  void (*write)(IKluIndexQuery* query, const Condition& condition);
  void (*remove)(IKluIndexQuery* query);
};

// Reading compares with S_OK instead of using SUCCEEDED, so another success code such as S_FALSE
// counts as no condition. The second argument is null both ways, which means this panel neither
// learns nor writes what it carries. Removal is the same setter with a null text.
const KindOps kText{[](IKluIndexQuery* q, Condition* c) { return q->GetFullText(&c->text, nullptr) == S_OK; },
                    [](IKluIndexQuery* q, const Condition& c) { q->SetFullText(c.text.c_str(), nullptr); },
                    [](IKluIndexQuery* q) { q->SetFullText(nullptr, nullptr); }};
// The count is checked first, so entry 0 is asked for only when there is one. Further ratings in
// the query are not read. Removal goes through the same setter as writing, with mode 1 and value
// 0.
const KindOps kRating{[](IKluIndexQuery* q, Condition* c) {
                        int32_t count = 0;
                        return SUCCEEDED(q->GetRatingCount(&count)) && count > 0 &&
                               SUCCEEDED(q->GetRating(0, &c->mode, &c->value));
                      },
                      [](IKluIndexQuery* q, const Condition& c) { q->SetRating(TRUE, c.mode, c.value); },
                      [](IKluIndexQuery* q) { q->SetRating(TRUE, 1, 0); }};
// Built like the rating: only position 0 is read, after the count, and zeros for place and radius
// take the condition out.
const KindOps kGps{
    [](IKluIndexQuery* q, Condition* c) {
      int32_t count = 0;
      return SUCCEEDED(q->GetGpsPositionCount(&count)) && count > 0 &&
             SUCCEEDED(q->GetGpsPosition(0, &c->latitude, &c->longitude, &c->radius));
    },
    [](IKluIndexQuery* q, const Condition& c) { q->SetGpsPosition(TRUE, c.latitude, c.longitude, c.radius); },
    [](IKluIndexQuery* q) { q->SetGpsPosition(TRUE, 0, 0, 0); }};

// A panel of one kind that keeps the condition it loaded and writes it back while it holds one.
// While it loads it asks for refilters, as a panel whose controls are set from the query does.
class KindPanel : public CKluBrowserFilterBar_PanelBase {
 public:
  // The table is kept by reference and has to outlive the panel, which the constants at namespace
  // scope do.
  KindPanel(const KindOps& ops, SHORT height) : ops_(ops), height_(height) {}

  BOOL CreatePanel(CWnd* parent) override {
    kp::ui::DialogSpec spec;
    spec.style = DS_CONTROL | DS_SETFONT | WS_CHILD;
    spec.cx = 300;
    spec.cy = height_;
    // bytes_ owns the memory that the template pointer refers to, so it is filled before the
    // window is created and must not change during the call.
    bytes_ = kp::ui::DialogTemplateBytes(spec);
    return CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()), parent);
  }
  BOOL LoadFromQuery(IKluIndexQuery* query, BOOL reset) override {
    // Thrown before the refilter requests and before the held condition is touched, so a failed
    // load leaves the panel as it was.
    if (failLoad) throw std::bad_alloc();
    // Both kinds of request, the delayed and the immediate one, are made in the middle of loading.
    // A bar that honoured them would start a pass over a query it is still reading, and the pass
    // counts in the tests would rise.
    CKluBrowserFilterBar::ScheduleRefilter(this, 10);
    if (CKluBrowserFilterBar* bar = CKluBrowserFilterBar::FromPanel(this)) bar->RefilterNow();
    // Read into a local first: a read that fails halfway, say after the count but before the
    // values, cannot damage the condition already held.
    Condition found;
    if (ops_.read(query, &found)) {
      held_ = true;
      condition_ = found;
      return TRUE;
    }
    // Without reset, a query that lacks this kind leaves an earlier condition held, although the
    // result is still FALSE.
    if (reset) Reset();
    return FALSE;
  }
  void Reset() override { held_ = false; }
  void ApplyToQuery(IKluIndexQuery* query) override {
    // Counted even when nothing is held and nothing gets written. With the count in
    // RemoveFromQuery, one pass of the bar therefore adds one per panel, shown or hidden, which is
    // what the sums of three in the tests rely on.
    ++passes;
    if (held_) ops_.write(query, condition_);
  }
  // Only the query changes here. The panel goes on holding its condition and would write it back
  // if it were applied again without a load or Reset in between.
  void RemoveFromQuery(IKluIndexQuery* query) override {
    ++passes;
    ops_.remove(query);
  }
  void UpdateState() override { ++stateUpdates; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Noted on the way through; the base class still gets the message.
    if (message == CKluBrowserFilterBar::kOptionsChangedMessage) options.push_back({wParam, lParam});
    return CKluBrowserFilterBar_PanelBase::WindowProc(message, wParam, lParam);
  }

  // Loading runs out of memory.
  bool failLoad = false;
  // How often an opening wrote or removed this panel's kind.
  int passes = 0;
  int stateUpdates = 0;
  std::vector<std::pair<WPARAM, LPARAM>> options;

 private:
  const KindOps& ops_;
  SHORT height_;
  std::vector<std::byte> bytes_;
  bool held_ = false;
  Condition condition_;
};

std::wstring QueryText(IKluPath* path) {
  kp::ComPtr<IKluIndexQuery> query;
  std::wstring text;
  if (path != nullptr && SUCCEEDED(path->BindToObject(GetAppMediaContext(), IID_IKluIndexQuery, query.PutVoid()))) {
    query->GetQueryText(&text);
  }
  return text;
}

// Window rectangles are in screen coordinates; mapping both corners from the null window gives
// them in the parent's client area. With the parent's client area starting at 50 down the screen,
// a child at 74 gets top 24.
RECT PlaceInParent(HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

class FilterBarTest : public BrowserWindowTest {
 protected:
  FilterBarTest() : BrowserWindowTest("Software\\KelvoTest\\FilterBar", L"FilterBarMain", "filter-bar", true) {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    // A fixed size keeps the bar's layout from depending on the size the window was created with.
    browser_.SetWindowPos(nullptr, 0, 0, 780, 540, SWP_NOZORDER);
    // The bar is handed pointers to members of the fixture, which keeps ownership. The panels have
    // their windows after this, so tests may take their handles from the start.
    Bar().AddPanel(CKluBrowserFilterBar::kTextPanel, &text_);
    Bar().AddPanel(CKluBrowserFilterBar::kAttrPanel, &attr_);
    Bar().AddPanel(CKluBrowserFilterBar::kGpsPanel, &gps_);
  }
  void TearDown() override {
    // The bar's window, and its child windows with it, goes while the panels still exist. They are
    // members of this class and so are destroyed before the browser in the base class.
    Bar().DestroyWindow();
    BrowserWindowTest::TearDown();
  }
  CKluBrowserFilterBar& Bar() { return browser_.FilterBar(); }
  KindPanel* Panel(Slot slot) {
    return slot == CKluBrowserFilterBar::kTextPanel   ? &text_
           : slot == CKluBrowserFilterBar::kAttrPanel ? &attr_
                                                      : &gps_;
  }
  std::vector<Slot> ShownPanels() {
    std::vector<Slot> shown;
    // Listed in this fixed order whatever the order of opening, so the result can be compared
    // directly with a literal list.
    for (const Slot slot : {CKluBrowserFilterBar::kMainPanel, CKluBrowserFilterBar::kTextPanel,
                            CKluBrowserFilterBar::kAttrPanel, CKluBrowserFilterBar::kGpsPanel}) {
      if (CKluBrowserFilterBar::IsPanelShown(Bar().GetPanel(slot))) shown.push_back(slot);
    }
    return shown;
  }
  std::vector<BOOL> Checks() {
    std::vector<BOOL> checks;
    // Buttons 0 to 2 belong to the text, attribute and GPS panels; button 3 is the one checked
    // while none of them is shown.
    for (int i = 0; i < CKluBrowserFilterBar_Main::kButtonCount; ++i)
      checks.push_back(Bar().MainPanel().Button(i).GetCheck());
    return checks;
  }
  void Browse(const wchar_t* text) {
    kp::ComPtr<IKluPath> query;
    // A failed ASSERT returns from this helper only, not from the test that called it; the test is
    // marked as failed but runs on.
    ASSERT_EQ(KluCreateIndexQueryPath(text, query.Put()), S_OK);
    browser_.BrowseToFolder(query.Get());
    ASSERT_TRUE(browser_.Folder().IsCatalogueLocation());
  }
  // The browser or one of its windows has the keyboard, but no window of the bar.
  bool KeyboardInBrowserOutsideBar() {
    // No focus at all counts as false. IsChild does not count a window as its own child, hence the
    // separate comparisons with the browser and the bar themselves.
    const HWND focus = ::GetFocus();
    return focus != nullptr && (focus == browser_.GetSafeHwnd() || ::IsChild(browser_.GetSafeHwnd(), focus)) &&
           focus != Bar().GetSafeHwnd() && !::IsChild(Bar().GetSafeHwnd(), focus);
  }
  int Passes() { return text_.passes + attr_.passes + gps_.passes; }

  // The three heights differ, so a panel measured or placed with another's height would not go
  // unnoticed.
  KindPanel text_{kText, 24};
  KindPanel attr_{kRating, 30};
  KindPanel gps_{kGps, 36};
};

constexpr Slot kMain = CKluBrowserFilterBar::kMainPanel;
constexpr Slot kTextSlot = CKluBrowserFilterBar::kTextPanel;
constexpr Slot kAttrSlot = CKluBrowserFilterBar::kAttrPanel;
constexpr Slot kGpsSlot = CKluBrowserFilterBar::kGpsPanel;

TEST_F(FilterBarTest, CatalogueQueriesComeBackWithThePanelsConditionsAndShowThePanelsOfTheirKinds) {
  const struct {
    const wchar_t* query;
    // Whether the panels first take their conditions from the query. If not, what comes out
    // depends on the panels shown before the call.
    BOOL load;
    const wchar_t* rewritten;
    std::vector<Slot> shown;
  } rows[] = {
      {L"index://*", TRUE, L"index://*", {kMain}},
      {L"index://ft:harbour", TRUE, L"index://ft:harbour", {kMain, kTextSlot}},
      {L"index://rating: >=3", TRUE, L"index://rating: >=3", {kMain, kAttrSlot}},
      {L"index://gps:50-5-15.00-N,14-25-16.68-E,1km",
       TRUE,
       L"index://gps:50-5-15.00-N,14-25-16.68-E,1000m",
       {kMain, kGpsSlot}},
      // Shown panels write their kinds back; the query keeps its own order of kinds.
      {L"index://ft:harbour;rating: >=3", TRUE, L"index://rating: >=3;ft:harbour", {kMain, kTextSlot, kAttrSlot}},
      // Without loading, hidden panels drop their kinds.
      {L"index://ft:harbour;rating: >=3", FALSE, L"index://*", {kMain}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.query) + (row.load ? " loaded" : " not loaded"));
    Bar().MainPanel().CloseAllPanels();
    kp::ComPtr<IKluPath> source, out;
    ASSERT_EQ(KluCreateIndexQueryPath(row.query, source.Put()), S_OK);
    Bar().ApplyToPath(source.Get(), out.Put(), row.load, TRUE);
    ASSERT_TRUE(out);
    EXPECT_EQ(kp::WideToUtf8(QueryText(out.Get())), kp::WideToUtf8(row.rewritten));
    EXPECT_EQ(ShownPanels(), row.shown);
    const auto shown = [&](Slot slot) {
      return std::find(row.shown.begin(), row.shown.end(), slot) != row.shown.end();
    };
    // The last button's state follows from the list's length: {kMain} has size 1 and gives it
    // TRUE, while main, text and attribute give TRUE, TRUE, FALSE, FALSE.
    EXPECT_EQ(Checks(),
              (std::vector<BOOL>{shown(kTextSlot), shown(kAttrSlot), shown(kGpsSlot), row.shown.size() == 1}));
  }
  // A query that cannot be read, and a bar without a window that still writes the query back.
  kp::ComPtr<IKluPath> broken, unread;
  // Creating the path succeeds even though the query cannot be read; that shows only in the bar's
  // pass, which leaves the output null.
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://gps: none;gps: any", broken.Put()), S_OK);
  Bar().ApplyToPath(broken.Get(), unread.Put(), TRUE, TRUE);
  EXPECT_FALSE(unread);
  CKluBrowserFilterBar windowless;
  kp::ComPtr<IKluPath> source, rewritten;
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://ft:harbour", source.Put()), S_OK);
  windowless.ApplyToPath(source.Get(), rewritten.Put(), TRUE, TRUE);
  EXPECT_EQ(kp::WideToUtf8(QueryText(rewritten.Get())), "index://ft:harbour");
  // A disk folder passes untouched and hides the bar.
  kp::ComPtr<IKluPath> disk, out;
  ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(root_.string()).c_str(), disk.Put()), S_OK);
  Bar().ApplyToPath(disk.Get(), out.Put(), TRUE, TRUE);
  // Null here stands for nothing to rewrite, the same outcome as for the unreadable query, so a
  // caller cannot tell the two apart by the output.
  EXPECT_FALSE(out);
  // The bar is made visible first, as otherwise finding it hidden after the disk folder would
  // prove nothing.
  Browse(L"index://ft:harbour");
  EXPECT_TRUE(Bar().IsWindowVisible());
  browser_.BrowseToFolder(disk.Get());
  EXPECT_FALSE(Bar().IsWindowVisible());
}

TEST_F(FilterBarTest, ChangesWithinTheDelayGiveOneRefilterAndRefilteringNowDropsThePendingOne) {
  Browse(L"index://ft:harbour");
  // Opening the query may already have run a pass, so the later counts are taken relative to this
  // one.
  const int opened = Passes();
  CKluBrowserFilterBar::ScheduleRefilter(&text_, 500);
  null_host::AdvanceClock(300);
  CKluBrowserFilterBar::ScheduleRefilter(&attr_, 500);
  // 600 ms have now gone by since the first request but only 300 since the second. The next 200
  // complete the second one's 500.
  null_host::AdvanceClock(300);
  EXPECT_EQ(Passes(), opened) << "the second request restarted the timer";
  null_host::AdvanceClock(200);
  EXPECT_EQ(Passes(), opened + 3) << "one opening: every panel wrote or removed its kind once";
  EXPECT_FALSE(Bar().IsRefilterPending());

  CKluBrowserFilterBar::ScheduleRefilter(&text_, 500);
  // Runs the pass within the call, while the request of the line above still has its whole 500 ms
  // to go.
  Bar().RefilterNow();
  EXPECT_EQ(Passes(), opened + 6);
  null_host::AdvanceClock(1000);
  EXPECT_EQ(Passes(), opened + 6) << "the pending request went with the immediate one";
}

TEST_F(FilterBarTest, RefilterRequestsWhileThePanelsLoadAreIgnored) {
  Browse(L"index://ft:harbour;rating: >=3");
  EXPECT_FALSE(Bar().IsRefilterPending());
  EXPECT_EQ(Passes(), 0) << "the two panels took their conditions from the opened query and write none back";
  // Each panel asked for a refilter after 10 ms while it loaded; a timer left running from that
  // would have fired well within this time.
  null_host::AdvanceClock(1000);
  EXPECT_EQ(Passes(), 0);
}

TEST_F(FilterBarTest, APanelThatFailsWhileLoadingLeavesTheBarTakingRefilterRequests) {
  kp::ComPtr<IKluPath> path;
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://ft:harbour", path.Put()), S_OK);
  kp::ComPtr<IKluIndexQuery> query;
  ASSERT_TRUE(SUCCEEDED(path->BindToObject(GetAppMediaContext(), IID_IKluIndexQuery, query.PutVoid())));
  attr_.failLoad = true;
  // Calling the sync directly lets the exception arrive here instead of passing through the
  // browser's navigation.
  EXPECT_THROW(Bar().SyncWithQuery(query.Get(), TRUE, FALSE), std::bad_alloc);
  // The mark has to be cleared on the way out by exception too. Left set, it would make the bar
  // ignore requests for good, as it does during a load.
  EXPECT_FALSE(Bar().IsSyncing());
  CKluBrowserFilterBar::ScheduleRefilter(&text_, 10);
  EXPECT_TRUE(Bar().IsRefilterPending());
}

TEST_F(FilterBarTest, EscapeClosesTheConditionPanelsAndTheNextOpeningDropsTheirConditions) {
  // Two ways to the same closing: the cancel command sent to the panel itself and the browser's
  // own command sent to its window. Only the first is expected to move the keyboard out of the
  // bar.
  const struct {
    const char* how;
    HWND target;
    WPARAM command;
    bool focusesBrowser;
  } rows[] = {
      {"Escape in a panel", text_.GetSafeHwnd(), IDCANCEL, true},
      {"the browser's cancel command", browser_.GetSafeHwnd(), CKluBrowser::kEscapeCommand, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    Browse(L"index://ft:harbour;rating: >=3;gps:50-5-15.00-N,14-25-16.68-E,1km");
    // All three condition panels must be open here, or their closing and the three removals below
    // would not be shown.
    ASSERT_EQ(ShownPanels(), (std::vector<Slot>{kMain, kTextSlot, kAttrSlot, kGpsSlot}));
    const int before = Passes();
    ::SetFocus(text_.GetSafeHwnd());
    ::SendMessageW(row.target, WM_COMMAND, row.command, 0);
    EXPECT_EQ(ShownPanels(), std::vector<Slot>{kMain});
    EXPECT_EQ(Checks(), (std::vector<BOOL>{FALSE, FALSE, FALSE, TRUE}));
    // Closing the panels does not rewrite the location by itself; that waits for the delay, which
    // the clock is then moved by exactly.
    EXPECT_TRUE(Bar().IsRefilterPending());
    EXPECT_EQ(KeyboardInBrowserOutsideBar(), row.focusesBrowser);
    null_host::AdvanceClock(CKluBrowserFilterBar_Main::kRefilterDelayMs);
    // The panels are hidden now, so each one's kind is removed from the query instead of written.
    EXPECT_EQ(Passes(), before + 3);
    // The location now open is the query without the three conditions.
    kp::ComPtr<IKdaItem> own;
    // A null item asks the folder for its own item, and that item's path is the location that is
    // open.
    ASSERT_TRUE(SUCCEEDED(browser_.Folder().GetFolder()->GetItem(nullptr, own.Put(), 5)));
    kp::ComPtr<IKluPath> opened;
    ASSERT_TRUE(SUCCEEDED(own->GetPath(opened.Put())));
    EXPECT_EQ(kp::WideToUtf8(QueryText(opened.Get())), "index://*");
    // The row's location is left, by way of no folder and then a disk folder, before the next row
    // opens the same query again.
    browser_.BrowseToFolder(nullptr);
    kp::ComPtr<IKluPath> disk;
    ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(root_.string()).c_str(), disk.Put()), S_OK);
    browser_.BrowseToFolder(disk.Get());
  }
}

TEST_F(FilterBarTest, EnterInAPanelGivesTheKeyboardToTheBrowserAndLeavesThePanelsAsTheyAre) {
  Browse(L"index://ft:harbour");
  ::SetFocus(text_.GetSafeHwnd());
  // IDOK is the command a dialog gets for Enter, as IDCANCEL is for Escape.
  text_.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(KeyboardInBrowserOutsideBar());
  EXPECT_EQ(ShownPanels(), (std::vector<Slot>{kMain, kTextSlot}));
  EXPECT_FALSE(Bar().IsRefilterPending());
}

TEST_F(FilterBarTest, ABarWithoutWidthOrHeightMovesNoPanelAndAnyOtherStacksThemInOrder) {
  Browse(L"index://ft:harbour;gps:50-5-15.00-N,14-25-16.68-E,1km");
  const struct {
    int cx, cy;
    bool stacks;
  } rows[] = {{0, 0, false}, {300, 0, false}, {0, 300, false}, {300, 300, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.cx) + " x " + std::to_string(row.cy));
    // Both panels go to a spot the stacking would not give them, so one that was left alone can be
    // told by its 7 and 400. SWP_NOSIZE makes the 50 and 40 ignored and keeps the heights.
    for (KindPanel* panel : {&text_, &gps_}) panel->SetWindowPos(nullptr, 7, 400, 50, 40, SWP_NOZORDER | SWP_NOSIZE);
    Bar().SetWindowPos(nullptr, 0, 0, row.cx, row.cy, SWP_NOZORDER | SWP_NOMOVE);
    // Called outright, so the check does not rest on the change of size having caused a layout.
    Bar().RecalcLayout();
    const RECT main = PlaceInParent(Bar().MainPanel().GetSafeHwnd());
    const RECT text = PlaceInParent(text_.GetSafeHwnd()), gps = PlaceInParent(gps_.GetSafeHwnd());
    // One side of zero is enough: 300 by 0 and 0 by 300 must leave the panels in place just as 0
    // by 0 does.
    if (!row.stacks) {
      EXPECT_EQ(text.left, 7);
      EXPECT_EQ(text.top, 400);
      EXPECT_EQ(gps.top, 400);
      continue;
    }
    EXPECT_EQ(main.top, 0);
    EXPECT_EQ(text.left, 0);
    EXPECT_EQ(text.right, row.cx);
    EXPECT_EQ(text.top, main.bottom);
    EXPECT_EQ(gps.top, text.bottom) << "the hidden attribute panel takes no room";
    // The height the bar reports ends at the last shown panel, not at the bar's own 300.
    EXPECT_EQ(Bar().GetPanelsHeight(), gps.bottom);
  }
}

TEST_F(FilterBarTest, AClickOnAToggleButtonShowsItsPanelAndTheThumbnailsMoveDownByItsHeight) {
  Browse(L"index://*");
  ASSERT_EQ(ShownPanels(), std::vector<Slot>{kMain});
  const HWND thumbs = browser_.Thumbs().GetSafeHwnd();
  RECT before{};
  ::GetWindowRect(thumbs, &before);
  const HWND button = Bar().MainPanel().Button(1).GetSafeHwnd();
  RECT place{};
  ::GetWindowRect(button, &place);
  // The middle of the button in screen coordinates; one reaching from 100 to 160 is clicked at
  // 130.
  null_host::Click(POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2});
  EXPECT_EQ(ShownPanels(), (std::vector<Slot>{kMain, kAttrSlot}));
  EXPECT_EQ(Checks(), (std::vector<BOOL>{FALSE, TRUE, FALSE, FALSE}));
  RECT after{}, panel{};
  ::GetWindowRect(thumbs, &after);
  ::GetWindowRect(attr_.GetSafeHwnd(), &panel);
  // The thumbnails give up exactly the height the new panel takes, neither overlapping it nor
  // leaving a gap.
  EXPECT_EQ(after.top - before.top, panel.bottom - panel.top);
  EXPECT_EQ(panel.top, before.top) << "the panel stands where the thumbnails began";
}

TEST_F(FilterBarTest, TheButtonsRowUpAsWideAsTheirTextsWithDividersAndStayCentredAsTheBarWidens) {
  Browse(L"index://*");
  CKluBrowserFilterBar_Main& panel = Bar().MainPanel();
  // Buttons and dividers alternate in the list: button i is at 2i and divider i at 2i + 1, so the
  // fourth button is at 6.
  const auto row = [&] {
    std::vector<RECT> places;
    for (int i = 0; i < CKluBrowserFilterBar_Main::kButtonCount; ++i) {
      places.push_back(PlaceInParent(panel.Button(i).GetSafeHwnd()));
      if (i < CKluBrowserFilterBar_Main::kDividerCount) {
        places.push_back(
            PlaceInParent(::GetDlgItem(panel.GetSafeHwnd(), CKluBrowserFilterBar_Main::kFirstDividerId + i)));
      }
    }
    return places;
  };
  const std::vector<RECT> first = row();
  for (int i = 0; i < CKluBrowserFilterBar_Main::kButtonCount; ++i) {
    SCOPED_TRACE(i);
    const RECT& button = first[2 * i];
    EXPECT_EQ(button.right - button.left, CKluBrowserFilterBar_Main::MeasureButton(&panel.Button(i)));
    // The last button has no divider after it; going on would read past the end of the list.
    if (i == CKluBrowserFilterBar_Main::kDividerCount) break;
    const RECT& divider = first[2 * i + 1];
    EXPECT_EQ(divider.left, button.right + 8);
    EXPECT_EQ(divider.right - divider.left, 2);
    // 8 pixels of gap, 2 of divider and 8 of gap again make the 18 between neighbouring buttons.
    EXPECT_EQ(first[2 * i + 2].left, button.right + 18);
  }
  RECT bar{};
  Bar().GetClientRect(&bar);
  Bar().SetWindowPos(nullptr, 0, 0, bar.right + 100, bar.bottom, SWP_NOZORDER | SWP_NOMOVE);
  const std::vector<RECT> wider = row();
  for (size_t i = 0; i < first.size(); ++i) {
    // Centred content moves by half of what the bar gains, 50 of the 100, and keeps its widths.
    EXPECT_EQ(wider[i].left - first[i].left, 50) << i;
    EXPECT_EQ(wider[i].right - wider[i].left, first[i].right - first[i].left) << i;
  }
}

TEST_F(FilterBarTest, TheOptionsBroadcastReachesEveryPanel) {
  Bar().SendMessage(CKluBrowserFilterBar::kOptionsChangedMessage, 7, 9);
  for (KindPanel* panel : {&text_, &attr_, &gps_}) {
    // Comparing the whole list also shows that the message came once and not repeatedly.
    EXPECT_EQ(panel->options, (std::vector<std::pair<WPARAM, LPARAM>>{{7, 9}}));
  }
}

TEST_F(FilterBarTest, AFocusChangeLetsEveryPanelReevaluateItsState) {
  Browse(L"index://*");
  std::vector<int> before;
  for (KindPanel* panel : {&text_, &attr_, &gps_}) before.push_back(panel->stateUpdates);
  // Leaving the folder drops its focused item.
  Browse(L"index://ft:harbour");
  // Greater, not one more: how many updates a change of folder causes is left open. The macro
  // evaluates its arguments once, so i moves on by one per panel.
  for (int i = 0; KindPanel * panel : {&text_, &attr_, &gps_}) EXPECT_GT(panel->stateUpdates, before[i++]);
}

}  // namespace
