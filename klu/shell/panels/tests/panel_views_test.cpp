// SPDX-License-Identifier: GPL-3.0-or-later
// The panel views and the module bars on the headless host: captions, their rectangles and the
// colour that follows the focus, the close command, the browser split modes of the Manager bar
// with the last browser kept, the browser's view and details columns kept in the layout, the
// single-panel module bars with their frames in the coordinator's window lists, the editor's panel
// asking about unsaved changes and the RAW panel asking the converter whether it may close, and the
// navigator's tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "klu/browser/thumbs/browser_columns.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/module_tab_bars.h"
#include "klu/shell/panels/navigator_panel_view.h"
#include "klu/shell/panels/tests/panel_host.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/control_pixels.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"

namespace {

// The RAW converter's window as the panel sees it: answers its question with the flags set.
LRESULT g_converterFlags = 0;
int g_converterCloses = 0;
// The private messages the windows of this class received, by window.
std::vector<std::pair<HWND, UINT>> g_privateMessages;
LRESULT ConverterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CRAWPanelView::kConverterMessage && wParam == CRAWPanelView::kMayCloseCode) return g_converterFlags;
  if (message == WM_CLOSE) ++g_converterCloses;
  if (message >= 0x8000) g_privateMessages.emplace_back(hwnd, message);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterConverterClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ConverterProc;
  wc.lpszClassName = L"PanelViewsTestConverter";
  RegisterClassExW(&wc);
}

using PanelViewsTest = PanelHostTest;

// Pixels of the caption text in the button-text colour and in the grey-text colour.
std::pair<int, int> CaptionInkCounts(CPanelView* panel) {
  const RECT text = panel->GetCaptionTextRect();
  const std::vector<COLORREF> pixels = control_pixels::PixelsAfter(SIZE{text.right, text.bottom}, text, [&](HDC dc) {
    ::SendMessageW(panel->GetSafeHwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  });
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  return {static_cast<int>(std::count(pixels.begin(), pixels.end(), scheme.clrButtonText)),
          static_cast<int>(std::count(pixels.begin(), pixels.end(), scheme.clrGrayText))};
}

// The windows of a coordinator list, first to last.
std::vector<CWnd*> Listed(const CKluCoordinator::WindowList& list) {
  std::vector<CWnd*> windows;
  for (auto* node = list.First(); node != nullptr; node = list.Next(node)) windows.push_back(node->value);
  return windows;
}

TEST_F(PanelViewsTest, CaptionsFollowTheTypeAndTheFilePanelsWindowText) {
  CManagerTabBar bar;
  Place(bar, CMasterTabBar::kManager);
  bar.LoadLayout(CManagerTabBar::kLayoutKey);
  const int h = CPanelView::CaptionHeight();
  EXPECT_EQ(h, CPanelView::CaptionMetric() + 4);
  CPanelView* preview = bar.FindPanelViewOfType(kPanelPreview);
  EXPECT_EQ(std::wstring(preview->GetCaption().GetString()), L"Preview");
  RECT client{};
  ::GetClientRect(preview->GetSafeHwnd(), &client);
  const RECT content = preview->GetContentRect();
  EXPECT_EQ(content.top, h);
  EXPECT_EQ(content.left, 4);
  EXPECT_EQ(content.right, client.right - 4);
  EXPECT_EQ(content.bottom, client.bottom - 4);
  const RECT frame = preview->GetFrameRect();
  EXPECT_EQ(frame.top, h - 1);
  EXPECT_EQ(frame.left, 3);
  const RECT strip = preview->GetTabStripRect();
  EXPECT_EQ(strip.bottom - strip.top, h + 4);
  // Across the panel's middle row: the face beside the frame, the frame's edge, and the window
  // colour within it, where the content lies.
  const int row = (frame.top + frame.bottom) / 2;
  const std::vector<COLORREF> across =
      control_pixels::PixelsAfter(SIZE{client.right, client.bottom}, RECT{0, row, client.right, row + 1}, [&](HDC dc) {
        ::SendMessageW(preview->GetSafeHwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      });
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  EXPECT_EQ(across[1], scheme.clrFace);
  EXPECT_EQ(across[frame.left], scheme.clrShadow);
  EXPECT_EQ(across[frame.left + 1], scheme.clrWindow);
  EXPECT_EQ(across[frame.right - 2], scheme.clrWindow);
  EXPECT_EQ(across[frame.right], scheme.clrFace);

  // A file panel takes its window text as caption; the navigator only its window text.
  ::SetWindowTextW(preview->GetSafeHwnd(), L"Histogram");
  EXPECT_EQ(std::wstring(preview->GetCaption().GetString()), L"Histogram");
  CPanelView* navigator = bar.FindPanelViewOfType(kPanelNavigator);
  ::SetWindowTextW(navigator->GetSafeHwnd(), L"Other");
  EXPECT_EQ(std::wstring(navigator->GetCaption().GetString()), L"Navigator");

  // The caption text is grey until the focus goes into the panel. A panel without a caption
  // paints nothing itself.
  CPanelView* browse = bar.FindPanelViewOfType(kPanelBrowse);
  const auto [darkBefore, greyBefore] = CaptionInkCounts(browse);
  EXPECT_EQ(darkBefore, 0);
  EXPECT_GT(greyBefore, 0);
  browse->FocusContent();
  EXPECT_TRUE(IsFocusWithin(browse->GetSafeHwnd()));
  EXPECT_FALSE(IsFocusWithin(preview->GetSafeHwnd()));
  const auto [darkAfter, greyAfter] = CaptionInkCounts(browse);
  EXPECT_GT(darkAfter, 0);
  EXPECT_EQ(greyAfter, 0);
  CViewerTabBar viewer;
  Place(viewer, CMasterTabBar::kViewer);
  viewer.CreateViewerPanel();
  const RECT top{0, 0, 40, 10};
  const std::vector<COLORREF> untouched = control_pixels::PixelsAfter(SIZE{40, 10}, top, [&](HDC dc) {
    FillSolidRect(dc, RECT{0, 0, 41, 11}, RGB(1, 2, 3));
    ::SendMessageW(viewer.GetPanel(0)->GetSafeHwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  });
  EXPECT_EQ(untouched, std::vector<COLORREF>(untouched.size(), RGB(1, 2, 3)));
  viewer.CloseAllPanelViews();

  // The close command removes the panel and remembers its place.
  ::SendMessageW(preview->GetSafeHwnd(), WM_COMMAND, kClosePanelCommand, 0);
  EXPECT_EQ(bar.FindPanelViewOfType(kPanelPreview), nullptr);
  EXPECT_EQ(KbaLoadRegIntW(L"Tabs\\0\\PosInfo\\Preview", L"iRow", -1, INT32_MIN, INT32_MAX, 0), 0);
  bar.CloseAllPanelViews();
}

TEST_F(PanelViewsTest, BrowserSplitModesOpenAndCloseTheSecondBrowser) {
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator});
  CManagerTabBar bar;
  Place(bar, CMasterTabBar::kManager);
  bar.LoadLayout(CManagerTabBar::kLayoutKey);
  ASSERT_EQ(bar.Browsers().size(), 1u);
  CKluBrowser* first = bar.GetActiveBrowser();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Listed(coordinator.Browsers()), std::vector<CWnd*>{first});
  EXPECT_EQ(bar.GetSinglePanelWindow(), first->GetSafeHwnd());
  CPanelView* firstPanel = bar.FindPanelViewOfType(kPanelBrowse);
  // The last browser stays, unless the application is closing.
  EXPECT_FALSE(firstPanel->CanClose());
  EXPECT_FALSE(bar.CanClose());
  bar.SetClosing(TRUE);
  EXPECT_TRUE(bar.CanClose());
  bar.SetClosing(FALSE);

  bar.SetSplitMode(1);
  ASSERT_EQ(bar.GetBrowsePanelCount(), 2);
  EXPECT_EQ(bar.GetSplitMode(), 1);
  CTabPanel* area = bar.Root().FindPanelOfType(CTabPanel::kBrowserArea);
  EXPECT_TRUE(area->IsStacked());
  EXPECT_NEAR(area->Child(0)->FractionY(), 0.5f, 0.01f);
  EXPECT_TRUE(firstPanel->IsCloseButtonVisible());
  EXPECT_TRUE(firstPanel->CanClose());
  EXPECT_EQ(bar.FindOtherBrowser(), bar.Browsers()[1]);

  // Side by side keeps both browsers.
  bar.SetSplitMode(2);
  EXPECT_EQ(bar.GetBrowsePanelCount(), 2);
  EXPECT_FALSE(area->IsStacked());
  bar.UpdateSplitMode();
  EXPECT_EQ(bar.GetSplitMode(), 2);

  // One browser again: the other one goes, the close button hides, the active browser stays.
  bar.SetSplitMode(0);
  EXPECT_EQ(bar.GetBrowsePanelCount(), 1);
  EXPECT_EQ(bar.Browsers(), std::vector<CKluBrowser*>{first});
  EXPECT_EQ(Listed(coordinator.Browsers()), std::vector<CWnd*>{first});
  EXPECT_FALSE(firstPanel->IsCloseButtonVisible());
  EXPECT_EQ(bar.GetSplitMode(), 0);
  EXPECT_TRUE(bar.ClearPanels());
  EXPECT_EQ(bar.GetPanelCount(), 0);
  EXPECT_TRUE(bar.Browsers().empty());
  EXPECT_TRUE(Listed(coordinator.Browsers()).empty());
  bar.CloseAllPanelViews();
  SetShellObjects({});
}

// The shown columns of a browser's details view: identifier and width in header order.
using ColumnLayout = std::vector<std::pair<int, int>>;
ColumnLayout ColumnsOf(CKluBrowser* browser) {
  const CKluBrowserColumnArray& shown = browser->Thumbs().GetColumns().GetColumnArray();
  ColumnLayout layout;
  for (int i = 0; i < shown.GetCount(); ++i) layout.emplace_back(ColumnIdOf(shown[i].def), shown[i].width);
  return layout;
}

// A notification as the browser's column header sends it to the thumbnail control.
void NotifyHeader(CKluBrowser* browser, UINT code, int item, HDITEMW* values) {
  const HWND header = browser->Thumbs().GetColumns().GetSafeHwnd();
  NMHEADERW notice{};
  notice.hdr.hwndFrom = header;
  notice.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(header));
  notice.hdr.code = code;
  notice.iItem = item;
  notice.pitem = values;
  ::SendMessageW(browser->Thumbs().GetSafeHwnd(), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

TEST_F(PanelViewsTest, TheBrowserPanelKeepsItsViewInTheLayoutAndASecondBrowserTakesIt) {
  constexpr wchar_t kKey[] = L"Tabs\\7\\Manager";
  KbaDeleteRegKeyRecursiveW(kKey, 0);
  ColumnLayout changed;
  {
    CManagerTabBar bar;
    Place(bar, CMasterTabBar::kManager);
    bar.LoadLayout(kKey);
    CKluBrowser* first = bar.GetActiveBrowser();
    ASSERT_NE(first, nullptr);
    // A new layout's browser has the default view.
    EXPECT_EQ(first->GetListMode(), 4);
    first->SetListMode(kViewDetails);
    first->SetSortOrder(-3);
    first->SetKeywordPanelWidth(321);
    // The last column is shown and dragged to the front, then the front one widened by its divider.
    CKluBrowserColumns& columns = first->Thumbs().GetColumns();
    ASSERT_TRUE(columns.ShowColumn(kBrowserLastColumn));
    HDITEMW order{};
    order.mask = HDI_ORDER;
    order.iOrder = 0;
    NotifyHeader(first, HDN_ENDDRAG, columns.GetColumnPosition(kBrowserLastColumn), &order);
    HDITEMW width{};
    width.mask = HDI_WIDTH;
    width.cxy = 333;
    NotifyHeader(first, HDN_ENDTRACKW, 0, &width);
    changed = ColumnsOf(first);
    ASSERT_EQ(changed.front(), std::make_pair(kBrowserLastColumn, 333));
    bar.SetSplitMode(1);
    ASSERT_EQ(bar.Browsers().size(), 2u);
    EXPECT_EQ(bar.Browsers()[1]->GetListMode(), kViewDetails);
    EXPECT_EQ(bar.Browsers()[1]->GetKeywordPanelWidth(), 321);
    bar.SetSplitMode(0);
    bar.SaveLayout(kKey);
    bar.CloseAllPanelViews();
  }
  CManagerTabBar bar;
  Place(bar, CMasterTabBar::kManager);
  bar.LoadLayout(kKey);
  CKluBrowser* loaded = bar.GetActiveBrowser();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetListMode(), kViewDetails);
  EXPECT_EQ(ColumnsOf(loaded), changed);
  EXPECT_EQ(loaded->GetSortOrder(), -3);
  EXPECT_EQ(loaded->GetKeywordPanelWidth(), 321);
  bar.CloseAllPanelViews();
  KbaDeleteRegKeyRecursiveW(kKey, 0);
}

// A column layout stored under the browser panel's key is taken only within the catalogue.
TEST_F(PanelViewsTest, AStoredColumnLayoutLoadsWithinTheCatalogue) {
  constexpr wchar_t kStored[] = L"Tabs\\7\\Stored";
  CManagerTabBar bar;
  Place(bar, CMasterTabBar::kManager);
  bar.LoadLayout(L"Tabs\\7\\Manager");
  CKluBrowser* browser = bar.GetActiveBrowser();
  CPanelView* panel = bar.FindPanelViewOfType(kPanelBrowse);
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(panel, nullptr);
  const ColumnLayout defaults = ColumnsOf(browser);
  struct Case {
    const char* what;
    std::vector<std::pair<const wchar_t*, int>> values;
    ColumnLayout expected;
  };
  const Case cases[] = {
      {"an identifier past the catalogue and widths out of range",
       {{L"ColumnCfgVersion", 1},
        {L"ColumnCount", 2},
        {L"Column0_Id", 4000},
        {L"Column0_Width", -40},
        {L"Column1_Id", 2},
        {L"Column1_Width", 90000}},
       {{kBrowserLastColumn, 0}, {2, CKluBrowserColumns::kMaxStoredWidth}}},
      {"more positions than columns, one of them missing",
       {{L"ColumnCfgVersion", 1}, {L"ColumnCount", 5000}, {L"Column0_Id", 2}},
       defaults},
  };
  for (const Case& c : cases) {
    KbaDeleteRegKeyRecursiveW(kStored, 0);
    for (const auto& [name, value] : c.values) KbaSaveRegIntW(kStored, name, value, 0);
    panel->LoadSettings(kStored);
    EXPECT_EQ(ColumnsOf(browser), c.expected) << c.what;
  }
  bar.CloseAllPanelViews();
  KbaDeleteRegKeyRecursiveW(kStored, 0);
}

TEST_F(PanelViewsTest, SinglePanelBarsGiveTheModuleFrameTheWholeBar) {
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator});
  CViewerTabBar viewer;
  Place(viewer, CMasterTabBar::kViewer);
  CEditorTabBar editor;
  Place(editor, CMasterTabBar::kEditor);
  CVectorEditorTabBar vector;
  Place(vector, CMasterTabBar::kVectorEditor);
  struct Case {
    const char* name;
    CMasterTabBar* bar;
    CWnd* frame;
    int type;
    CKluCoordinator::WindowList* list;
  };
  const std::vector<Case> cases = {
      {"viewer", &viewer, viewer.CreateViewerPanel(), kPanelViewer, &coordinator.Viewers()},
      {"editor", &editor, editor.CreateEditorPanel(), kPanelEditor, &coordinator.Editors()},
      {"vector editor", &vector, vector.CreateVectorEditorPanel(), kPanelVectorEditor, &coordinator.VectorEditors()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.frame, nullptr);
    EXPECT_EQ(Listed(*c.list), std::vector<CWnd*>{c.frame});
    EXPECT_EQ(c.bar->GetSinglePanelWindow(), c.frame->GetSafeHwnd());
    CPanelView* panel = c.bar->FindPanelViewOfType(c.type);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->HasCaption());
    RECT rect{};
    ::GetClientRect(c.frame->GetSafeHwnd(), &rect);
    EXPECT_EQ(rect.right, kWidth);
    EXPECT_EQ(rect.bottom, kHeight);
    c.bar->CloseAllPanelViews();
    EXPECT_TRUE(Listed(*c.list).empty());
  }
  // A bar that goes without closing its panels takes its frame out of the list too.
  {
    CViewerTabBar leaving;
    Place(leaving, CMasterTabBar::kViewer);
    leaving.CreateViewerPanel();
    EXPECT_EQ(Listed(coordinator.Viewers()).size(), 1u);
  }
  EXPECT_TRUE(Listed(coordinator.Viewers()).empty());
  SetShellObjects({});
}

// Closing the editor's tab asks about unsaved changes first: Cancel keeps the tab, as does Yes
// when the save does not happen (its dialog cancelled); No lets it close. A picture without
// changes closes without a question.
TEST_F(PanelViewsTest, TheEditorPanelAsksAboutUnsavedChangesBeforeClosing) {
  const kp::ui::null_host::Scope host;
  CEditorTabBar bar;
  Place(bar, CMasterTabBar::kEditor);
  CKluEditor* editor = bar.CreateEditorPanel();
  ASSERT_NE(editor, nullptr);
  std::vector<std::wstring> asked;
  // Each box or dialog opened in turn is answered by the next button; its longest text noted.
  auto answer = [&asked](std::vector<int> buttons) {
    for (int button : buttons) {
      kp::ui::null_host::WhenIdle([button, &asked] {
        const HWND box = GetActiveWindow();
        std::wstring longest;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          wchar_t line[512]{};
          GetWindowTextW(child, line, 512);
          if (wcslen(line) > longest.size()) longest = line;
        }
        asked.push_back(longest);
        SendDlgItemMessageW(box, button, BM_CLICK, 0, 0);
      });
    }
  };
  EXPECT_TRUE(bar.CanClose()) << "no picture";
  ASSERT_TRUE(editor->TakeImage(KIMCreateImage(40, 30, 24), nullptr));
  ASSERT_TRUE(editor->IsModified()) << "a picture from no file is new work";
  const std::wstring question = LoadTextFilled(30387, {L"Untitled"});
  struct Step {
    const char* what;
    std::vector<int> buttons;
    BOOL mayClose;
    size_t questions;
  };
  for (const Step& step : std::vector<Step>{{"Cancel", {IDCANCEL}, FALSE, 1},
                                             {"Yes, save dialog cancelled", {IDYES, IDCANCEL}, FALSE, 2},
                                             {"No", {IDNO}, TRUE, 1}}) {
    SCOPED_TRACE(step.what);
    asked.clear();
    answer(step.buttons);
    EXPECT_EQ(bar.CanClose(), step.mayClose);
    ASSERT_EQ(asked.size(), step.questions);
    EXPECT_EQ(asked.front(), question);
    EXPECT_EQ(editor->IsModified(), !step.mayClose) << "only No drops the changes";
  }
  asked.clear();
  EXPECT_TRUE(bar.CanClose()) << "nothing left to lose";
  EXPECT_TRUE(asked.empty());
  bar.CloseAllPanelViews();
}

TEST_F(PanelViewsTest, TheRawPanelAsksTheConverterBeforeClosing) {
  RegisterConverterClass();
  const HWND converter = CreateWindowExW(0, L"PanelViewsTestConverter", L"Converter", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                         nullptr, nullptr);
  CRAWTabBar bar;
  Place(bar, CMasterTabBar::kRaw);
  CTabPanel* node = bar.CreateRAWPanel(converter);
  ASSERT_NE(node, nullptr);
  CPanelView* panel = node->View();
  EXPECT_EQ(std::wstring(panel->GetCaption().GetString()), L"RAW");
  EXPECT_EQ(bar.GetSinglePanelWindow(), converter);
  struct Answer {
    LRESULT flags;
    BOOL mayClose;
  };
  for (const Answer& answer : std::vector<Answer>{{0, TRUE}, {CRAWPanelView::kBusyFlag, FALSE},
                                                   {CRAWPanelView::kBusyFlag | CRAWPanelView::kUnsavedFlag, FALSE}}) {
    g_converterFlags = answer.flags;
    EXPECT_EQ(panel->CanClose(), answer.mayClose) << answer.flags;
  }
  // Closing the panel hands the converter back: no parent, no style, asked to close.
  ::SetParent(converter, panel->GetSafeHwnd());
  bar.CloseAllPanelViews();
  EXPECT_EQ(::GetParent(converter), nullptr);
  EXPECT_EQ(::GetWindowLongPtrW(converter, GWL_STYLE), 0);
  MSG msg{};
  while (::PeekMessageW(&msg, converter, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(g_converterCloses, 1);
  ::DestroyWindow(converter);
}

TEST_F(PanelViewsTest, RepaintsReachThePanelsAndThePreviewsWindows) {
  RegisterConverterClass();
  CManagerTabBar bar;
  Place(bar, CMasterTabBar::kManager);
  bar.LoadLayout(CManagerTabBar::kLayoutKey);
  // A window inside the preview panel and one inside the information panel.
  auto inside = [](CPanelView* panel) {
    return CreateWindowExW(0, L"PanelViewsTestConverter", L"Inside", WS_CHILD, 0, 0, 10, 10, panel->GetSafeHwnd(),
                           nullptr, nullptr, nullptr);
  };
  const HWND inPreview = inside(bar.FindPanelViewOfType(kPanelPreview));
  const HWND inInformation = inside(bar.FindPanelViewOfType(kPanelInformation));
  g_privateMessages.clear();
  bar.BroadcastRepaint();
  EXPECT_EQ(g_privateMessages, (std::vector<std::pair<HWND, UINT>>{{inPreview, CMasterTabBar::kRepaintAllMessage}}));
  bar.CloseAllPanelViews();
}

// A panel view that counts the options notices it gets.
class CountingPanelView : public CPanelView {
 public:
  int applied = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CMasterTabBar::kOptionsAppliedMessage) ++applied;
    return CPanelView::WindowProc(message, wParam, lParam);
  }
};

TEST_F(PanelViewsTest, OnlyASinglePanelHearsThatTheOptionsWereApplied) {
  CMasterTabBar bar;
  Place(bar, CMasterTabBar::kEditor);
  std::vector<CountingPanelView*> views;
  for (int i = 0; i < 2; ++i) {
    views.push_back(new CountingPanelView);
    ASSERT_TRUE(views.back()->CreatePanel(&bar, kPanelTasks));
    bar.AddPanel(views.back());
    bar.InsertPanelAsColumn(views.back());
    bar.ForwardOptionsApplied();
  }
  EXPECT_EQ(views[0]->applied, 1);
  EXPECT_EQ(views[1]->applied, 0);
  bar.CloseAllPanelViews();
}

}  // namespace

namespace {

LPARAM CentreOfTab(const CPanelViewTabCtrl& strip, int index) {
  const RECT rect = strip.GetTabRect(index);
  return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

TEST_F(PanelViewsTest, TheNavigatorsTabsSwitchItsModeAndFollowIt) {
  CManagerTabBar bar;
  Place(bar, CMasterTabBar::kManager);
  bar.LoadLayout(CManagerTabBar::kLayoutKey);
  auto* navigator = dynamic_cast<CNavigatorPanelView*>(bar.FindPanelViewOfType(kPanelNavigator));
  ASSERT_NE(navigator, nullptr);
  CPanelViewTabCtrl* strip = navigator->GetTabStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->GetTabCount(), 3);
  EXPECT_EQ(strip->GetSelectedTab(), 0);
  // Tabs follow each other from the left margin; the strip sits above the panel's bottom border.
  EXPECT_EQ(strip->GetTabRect(0).left, 4);
  EXPECT_EQ(strip->GetTabRect(1).left, strip->GetTabRect(0).right);
  EXPECT_GT(strip->GetTabRect(0).right - strip->GetTabRect(0).left, 20);
  EXPECT_EQ(strip->GetTabRect(2).bottom, CPanelView::CaptionHeight() - 1);
  EXPECT_EQ(navigator->GetContentRect().bottom, navigator->GetTabStripRect().top);

  // Each click selects and reports its tab, the selected one too; a click beside the tabs
  // changes nothing.
  struct Click {
    int tab;
    int mode;
  };
  const HWND window = strip->GetSafeHwnd();
  // The menu button of the folder tree's roots shows on its tab only.
  for (const Click& click : std::vector<Click>{{1, 8}, {2, 9}, {2, 9}, {0, 1}}) {
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, CentreOfTab(*strip, click.tab));
    EXPECT_EQ(strip->GetSelectedTab(), click.tab);
    EXPECT_EQ(navigator->GetMode(), click.mode) << click.tab;
    EXPECT_EQ(navigator->IsMenuButtonVisible(), click.tab == 0) << click.tab;
  }
  const RECT last = strip->GetTabRect(2);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(last.right + 10, 5));
  EXPECT_EQ(strip->GetSelectedTab(), 0);
  strip->SelectTab(3);
  EXPECT_EQ(strip->GetSelectedTab(), 0);
  strip->SelectTab(-4);
  EXPECT_EQ(strip->GetSelectedTab(), -1);

  // The tab under the mouse is hot until the mouse leaves the strip.
  ::SendMessageW(window, WM_MOUSEMOVE, 0, CentreOfTab(*strip, 1));
  EXPECT_EQ(strip->GetHotTab(), 1);
  ::SendMessageW(window, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(strip->GetHotTab(), -1);

  // The folder-tree mode is stored with the layout, clamped when read.
  navigator->OnTabSelected(1);
  bar.SaveLayout(CManagerTabBar::kLayoutKey);
  EXPECT_EQ(KbaLoadRegIntW(L"Tabs\\0\\Manager\\Panel0\\Panel0", L"OldShellNavigatorMode", 0, 0, 0, 0), 1);
  KbaSaveRegIntW(L"Tabs\\0\\Manager\\Panel0\\Panel0", L"OldShellNavigatorMode", 40, 0);
  bar.LoadLayout(CManagerTabBar::kLayoutKey);
  navigator = dynamic_cast<CNavigatorPanelView*>(bar.FindPanelViewOfType(kPanelNavigator));
  ASSERT_NE(navigator, nullptr);
  EXPECT_EQ(navigator->GetTreeMode(), 9);
  bar.CloseAllPanelViews();
}

}  // namespace

TEST_F(PanelViewsTest, TheTasksPanelHoldsTheTaskListsInItsContent) {
  CManagerTabBar bar;
  Place(bar, CMasterTabBar::kManager);
  bar.LoadLayout(CManagerTabBar::kLayoutKey);
  bar.ShowPanelOfType(kPanelTasks);
  auto* view = dynamic_cast<CTasksPanelView*>(bar.FindPanelViewOfType(kPanelTasks));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::wstring(view->GetCaption().GetString()), L"Tasks");
  EXPECT_TRUE(view->IsCloseButtonVisible());
  CHowToPanel& tasks = view->GetTasks();
  ASSERT_EQ(view->GetContent(), tasks.GetSafeHwnd());
  RECT window{}, panel{};
  ::GetClientRect(tasks.GetSafeHwnd(), &window);
  panel = view->GetContentRect();
  EXPECT_EQ(window.right, panel.right - panel.left);
  EXPECT_EQ(window.bottom, panel.bottom - panel.top);
  EXPECT_EQ(tasks.CategoryList().GetItemCount(), CHowToPanel::kCategoryCount);
  EXPECT_GT(tasks.TaskList().GetItemCount(), 0);
  // Closing the panel takes the lists with it and remembers the category.
  tasks.FillTaskList(2);
  ::SendMessageW(view->GetSafeHwnd(), WM_COMMAND, kClosePanelCommand, 0);
  EXPECT_EQ(bar.FindPanelViewOfType(kPanelTasks), nullptr);
  EXPECT_EQ(KbaLoadRegIntW(CHowToPanel::kSettingsKey, L"category", -1, -100, 100, 0), 2);
  KbaDeleteRegKeyRecursiveW(CHowToPanel::kSettingsKey, 0);
  bar.CloseAllPanelViews();
}
