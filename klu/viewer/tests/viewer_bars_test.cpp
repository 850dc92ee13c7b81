// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's rebar and full-screen bar on the headless host: the bands and tool bars they
// build from the stored layouts and their fixed tables, their sizes for both icon options, the
// context menu that marks and switches the bands, a hidden band kept over a restart, the
// commands and update requests of their buttons reaching the viewer frame, the full-screen
// bar's layout for a width and its separator line on the edge that faces the image.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/dialogs/customize/customize_ui_sheet.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/tests/control_pixels.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/language_loader.h"
#include "klu/viewer/viewer_commands.h"
#include "klu/viewer/viewer_fs_bar.h"
#include "klu/viewer/viewer_rebar.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/rebar.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;
namespace cmd = viewer_command;

constexpr wchar_t kRebarKey[] = L"Rebars\\Viewer";

// The viewer frame as the bars see it: it keeps the commands that reach it and answers the
// update requests, disabling the commands it is told to.
class RecordingFrame : public CWnd {
 public:
  ~RecordingFrame() override {
    if (m_hWnd != nullptr) DestroyWindow();
  }
  BOOL Make() {
    return CreateEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr, nullptr);
  }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (code != CN_UPDATE_COMMAND_UI) return CWnd::OnCmdMsg(id, code, extra, info);
    asked.insert(id);
    static_cast<CCmdUI*>(extra)->Enable(disabled.count(id) == 0);
    return TRUE;
  }

  std::vector<int> commands;
  std::set<UINT> asked;
  std::set<UINT> disabled;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      commands.push_back(LOWORD(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// An open viewer as the tool-bar layouts see it: it passes what they tell it to its rebar.
class OpenViewer : public CWnd, public CToolBarLayoutsClient {
 public:
  void RefreshToolBar(int bar, int iconSizeChanged, int largeIcons) override {
    rebar.Refresh(bar, iconSizeChanged, largeIcons);
  }
  void ShowToolBar(int bar, BOOL show) override { rebar.ShowBand(bar, show); }

  CViewerReBar rebar;
};

// What a click on the button sends up from its tool bar.
void Click(CExtToolBarCtrl& bar, int id) {
  ::SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(bar.FindItem(id)->window));
}

// Whether the item's window is enabled.
bool Enabled(CExtToolBarCtrl& bar, int id) { return ::IsWindowEnabled(bar.FindItem(id)->window) != FALSE; }

REBARBANDINFOW Band(const CViewerReBar& rebar, UINT bandId) {
  REBARBANDINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
  rebar.GetBandInfo(static_cast<UINT>(rebar.BandIndex(bandId)), &info);
  return info;
}

std::vector<SExtToolBarEntry> Entries(std::initializer_list<SExtToolBarEntry> entries) { return entries; }

class ViewerBarsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoViewerBarsTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    ASSERT_TRUE(frame_.Make());
  }
  void TearDown() override {
    // The layouts are the application's one record: the next test starts with both bars shown.
    theToolBarLayouts.SetVisible(CViewerReBar::kMainLayout, TRUE);
    theToolBarLayouts.SetVisible(CViewerReBar::kAttributesLayout, TRUE);
    theThemeManager.Release();
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  // A rebar under the frame, as the viewer makes it.
  void MakeRebar(CViewerReBar& rebar, int largeIcons = 0) {
    rebar.SetIconSize(largeIcons);
    ASSERT_TRUE(rebar.CreateBars(RECT{0, 0, 1200, 80}, &frame_, CViewerReBar::kControlId));
  }
  void MakeFSBar(CViewerFSBar& bar, int width, int largeIcons = 0) {
    bar.SetIconSize(largeIcons);
    ASSERT_TRUE(bar.Create(&frame_, RECT{0, 0, width, bar.GetBarHeight()}));
  }

  HMODULE module_ = nullptr;
  null_host::Scope host_;
  RecordingFrame frame_;
};

TEST_F(ViewerBarsTest, TheRebarHoldsTheTwoStoredToolBarsInTheirBands) {
  CViewerReBar rebar;
  MakeRebar(rebar);
  EXPECT_FALSE(rebar.IsWindowVisible()) << "the module tab set shows the rebar";
  EXPECT_EQ(rebar.registryKey, CString(kRebarKey));
  EXPECT_EQ(rebar.useScheme, 0);
  ASSERT_EQ(rebar.GetBandCount(), 2u);
  struct Case {
    UINT band;
    CExtToolBarCtrl* bar;
    int layout;
    BOOL separators;
  };
  for (const Case& c : {Case{CViewerReBar::kMainBand, &rebar.GetMainToolBar(), 6, TRUE},
                        Case{CViewerReBar::kAttributesBand, &rebar.GetSecondToolBar(), 11, FALSE}}) {
    SCOPED_TRACE(c.layout);
    const REBARBANDINFOW band = Band(rebar, c.band);
    EXPECT_EQ(band.hwndChild, c.bar->m_hWnd);
    EXPECT_EQ(band.fStyle & ~RBBS_HIDDEN, static_cast<UINT>(RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS));
    EXPECT_EQ(band.cyMinChild, 24u);
    EXPECT_EQ(band.cxMinChild, static_cast<UINT>(c.bar->CalcGroupWidth(1)));
    EXPECT_EQ(band.cx, band.cxMinChild);
    EXPECT_GT(band.cxMinChild, 0u);
    EXPECT_EQ(c.bar->nLayoutIndex, c.layout);
    EXPECT_EQ(c.bar->GetItemGroup(), 1);
    EXPECT_EQ(c.bar->bDrawSeparators, c.separators);
    EXPECT_EQ(c.bar->Entries(), theToolBarLayouts.GetLayout(c.layout)->items);
  }
  // The attribute bar shows the image's rating and colour label.
  EXPECT_EQ(rebar.GetSecondToolBar().FindItem(cmd::kRatingIndicator)->kind, TBI_RATING);
  EXPECT_EQ(rebar.GetSecondToolBar().FindItem(cmd::kLabelIndicator)->kind, TBI_COLORLABELS);
  rebar.SetRatingIndicator(cmd::kRatingIndicator, 4);
  rebar.SetLabelText(cmd::kLabelIndicator, L"Green");
  CExtToolBarCtrl& attributes = rebar.GetSecondToolBar();
  const auto* rating = static_cast<CExtRatingCtrl*>(attributes.FindItem(cmd::kRatingIndicator)->control.get());
  const auto* label = static_cast<CExtColorLabelCtrl*>(attributes.FindItem(cmd::kLabelIndicator)->control.get());
  EXPECT_EQ(rating->GetRating(), 4);
  EXPECT_EQ(label->GetValue(), CString(L"Green"));
}

TEST_F(ViewerBarsTest, BothBarsTakeTheirSizesFromTheIconOption) {
  struct Case {
    int largeIcons;
    int buttonHeight;
    int iconSize;
    int barHeight;
  };
  for (const Case& c : {Case{0, 24, 16, 34}, Case{1, 30, 24, 40}}) {
    SCOPED_TRACE(c.largeIcons);
    // Opened with the option.
    CViewerReBar rebar;
    MakeRebar(rebar, c.largeIcons);
    CViewerFSBar bar;
    MakeFSBar(bar, 1280, c.largeIcons);
    EXPECT_EQ(rebar.GetButtonHeight(), c.buttonHeight);
    EXPECT_EQ(rebar.GetIconSize(), c.iconSize);
    EXPECT_EQ(Band(rebar, CViewerReBar::kMainBand).cyMinChild, static_cast<UINT>(c.buttonHeight));
    EXPECT_EQ(bar.GetBarHeight(), c.barHeight);
    EXPECT_EQ(bar.GetButtonHeight(), c.buttonHeight);
    EXPECT_EQ(bar.GetIconSize(), c.iconSize);
    EXPECT_EQ(bar.GetCentreToolBar().GetToolButton(cmd::kNext)->GetIconSize(), c.iconSize);

    // Switched while open: both bands and tool bars, and the bar's layout, follow.
    const int other = 1 - c.largeIcons;
    const Case& to = c.largeIcons == 0 ? Case{1, 30, 24, 40} : Case{0, 24, 16, 34};
    const UINT mainWidth = Band(rebar, CViewerReBar::kMainBand).cxMinChild;
    ::SendMessageW(rebar.m_hWnd, CViewerReBar::kIconSizeChangedMessage, static_cast<WPARAM>(other), 0);
    bar.SetIconSize(other);
    for (const auto& [band, toolBar] : {std::pair{CViewerReBar::kMainBand, &rebar.GetMainToolBar()},
                                        std::pair{CViewerReBar::kAttributesBand, &rebar.GetSecondToolBar()}}) {
      SCOPED_TRACE(band);
      EXPECT_EQ(Band(rebar, band).cyMinChild, static_cast<UINT>(to.buttonHeight));
      EXPECT_EQ(Band(rebar, band).cxMinChild, static_cast<UINT>(toolBar->CalcGroupWidth(1)));
    }
    EXPECT_NE(Band(rebar, CViewerReBar::kMainBand).cxMinChild, mainWidth);
    EXPECT_EQ(rebar.GetMainToolBar().GetToolButton(cmd::kNext)->GetIconSize(), to.iconSize);
    EXPECT_EQ(bar.GetBarHeight(), to.barHeight);
    EXPECT_EQ(bar.GetCentreToolBar().GetToolButton(cmd::kNext)->GetIconSize(), to.iconSize);
    RECT next{};
    ::GetWindowRect(bar.GetCentreToolBar().m_hWnd, &next);
    EXPECT_EQ(next.bottom - next.top, to.buttonHeight);
  }
}

TEST_F(ViewerBarsTest, TheFullScreenBarHoldsItsFixedButtons) {
  CViewerFSBar bar;
  MakeFSBar(bar, 1280);
  EXPECT_FALSE(bar.IsWindowVisible()) << "the viewer's timers show the bar";
  EXPECT_EQ(::GetWindow(bar.m_hWnd, GW_OWNER), frame_.m_hWnd);
  wchar_t name[64]{};
  ::GetClassNameW(bar.m_hWnd, name, 64);
  EXPECT_STREQ(name, L"WND_KLUVIEWERFSBAR");
  EXPECT_EQ(::GetWindowLongW(bar.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED, WS_EX_LAYERED);

  constexpr int kSeparator = TBI_SEPARATOR, kButton = TBI_BUTTON, kText = TBI_BUTTONTEXT, kLabel = TBI_TEXT;
  struct Case {
    CExtToolBarCtrl* bar;
    std::vector<SExtToolBarEntry> entries;
  };
  const Case cases[] = {
      {&bar.GetLeftToolBar(), Entries({{1, cmd::kShowInBrowser, kText}, {1, cmd::kEdit, kText}})},
      {&bar.GetCentreToolBar(),
       Entries({{1, cmd::kPrevious, kButton},        {1, cmd::kNext, kButton},
                {1, 0, kSeparator},                  {1, cmd::kPlayPause, kButton},
                {1, 0, kSeparator},                  {1, cmd::kOpen, kButton},
                {1, cmd::kCopyToClipboard, kButton}, {1, cmd::kDelete, kButton},
                {1, 0, kSeparator},                  {1, 22613, kLabel},
                {1, cmd::kTurnLeft, kButton},        {1, cmd::kTurnRight, kButton},
                {1, 0, kSeparator},                  {1, 22624, kLabel},
                {1, cmd::kThumbnailStrip, kButton},  {1, cmd::kInfoPanel, kButton},
                {1, 0, kSeparator},                  {1, cmd::kImageProperties, kButton},
                {1, cmd::kGpsPosition, kButton},     {1, 0, kSeparator},
                {1, cmd::kZoomIn, kButton},          {1, cmd::kZoomOut, kButton},
                {1, cmd::kRealSize, kButton},        {1, cmd::kFitToWindow, kButton},
                {1, cmd::kZoomLock, kButton}})},
      {&bar.GetRightToolBar(), Entries({{1, cmd::kClose, kText}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bar->Entries(), c.entries);
    EXPECT_TRUE(c.bar->bDrawSeparators);
    EXPECT_EQ(c.bar->GetItemGroup(), 1);
    EXPECT_EQ(::GetParent(c.bar->m_hWnd), bar.m_hWnd);
  }
  // The labels read the language module's texts; the button texts are the commands'.
  wchar_t text[64]{};
  for (const auto& [item, string] : {std::pair{22613, 31537u}, std::pair{22624, 31532u}}) {
    CString expected;
    expected.LoadStringW(module_, string);
    ::GetWindowTextW(bar.GetCentreToolBar().FindItem(item)->window, text, 64);
    EXPECT_FALSE(expected.IsEmpty());
    EXPECT_EQ(CString(text), expected);
  }
  EXPECT_GT(bar.GetRightToolBar().FindItem(cmd::kClose)->width, bar.GetCentreToolBar().FindItem(cmd::kNext)->width)
      << "the close button shows its text";
}

TEST_F(ViewerBarsTest, TheFullScreenBarKeepsItsGroupsAtTheEdgesAndCentred) {
  struct Case {
    int width;
    int height;
  };
  CViewerFSBar bar;
  // Every case is a new size: the viewer sizes the bar to the monitor before it shows it.
  MakeFSBar(bar, 640);
  for (const Case& c : {Case{1280, 34}, Case{1920, 34}, Case{900, 50}, Case{1025, 35}}) {
    SCOPED_TRACE(c.width);
    bar.SetWindowPos(nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const auto place = [&](CExtToolBarCtrl& toolBar) {
      RECT r{};
      ::GetWindowRect(toolBar.m_hWnd, &r);
      ::MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(r.right - r.left, toolBar.CalcGroupWidth(1));
      EXPECT_EQ(r.bottom - r.top, 24);
      EXPECT_EQ(r.top, static_cast<int>((c.height - 24) * 0.5 + 0.5));
      return r;
    };
    EXPECT_EQ(place(bar.GetLeftToolBar()).left, 5);
    EXPECT_EQ(place(bar.GetRightToolBar()).right, c.width - 5);
    const RECT centre = place(bar.GetCentreToolBar());
    EXPECT_EQ(centre.left, static_cast<int>((c.width - (centre.right - centre.left)) * 0.5 + 0.5));
  }
}

TEST_F(ViewerBarsTest, TheSeparatorLineFacesTheImage) {
  CViewerFSBar bar;
  MakeFSBar(bar, 400);
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  struct Case {
    BOOL lineAtBottom;
    // The colours of the two top rows and the two bottom rows.
    COLORREF rows[4];
  };
  const COLORREF top = OffsetColor(scheme.clrFace, 15);
  const COLORREF bottom = OffsetColor(scheme.clrFace, -15);
  const Case cases[] = {
      // At the top of the monitor: the image lies below the bar.
      {TRUE, {top, 0, scheme.clrFace, scheme.clrShadow}},
      // At the bottom of the monitor: the image lies above.
      {FALSE, {scheme.clrShadow, scheme.clrLight, 0, bottom}},
  };
  const int h = bar.GetBarHeight();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineAtBottom);
    bar.lineAtBottom = c.lineAtBottom;
    const std::vector<COLORREF> pixels = control_pixels::PixelsAfter(SIZE{400, h}, RECT{0, 0, 400, h}, [&](HDC dc) {
      EXPECT_EQ(::SendMessageW(bar.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    });
    const int rows[] = {0, 1, h - 2, h - 1};
    for (int i = 0; i < 4; ++i) {
      if (c.rows[i] == 0) continue;  // the gradient, not a line
      for (const int x : {0, 199, 399}) EXPECT_EQ(pixels[static_cast<size_t>(rows[i] * 400 + x)], c.rows[i]) << rows[i];
    }
    // Away from the lines the face runs from light to dark.
    const COLORREF middleTop = pixels[static_cast<size_t>(3 * 400)];
    const COLORREF middleBottom = pixels[static_cast<size_t>((h - 4) * 400)];
    EXPECT_GT(GetRValue(middleTop) + GetGValue(middleTop) + GetBValue(middleTop),
              GetRValue(middleBottom) + GetGValue(middleBottom) + GetBValue(middleBottom));
  }
}

TEST_F(ViewerBarsTest, CommandsAndUpdateRequestsReachTheViewerFrame) {
  // The viewer outlives its bars.
  RecordingFrame viewer;
  ASSERT_TRUE(viewer.Make());
  CViewerReBar rebar;
  MakeRebar(rebar);
  CViewerFSBar bar;
  MakeFSBar(bar, 1280);
  // Until the viewer names itself, the rebar works for its parent and the bar for its owner.
  EXPECT_EQ(rebar.GetNotifyWindow(), &frame_);
  EXPECT_EQ(bar.GetNotifyWindow(), &frame_);
  rebar.SetNotifyWindow(&viewer);
  bar.SetNotifyWindow(&viewer);

  struct Case {
    CExtToolBarCtrl* toolBar;
    int command;
  };
  const Case cases[] = {{&rebar.GetMainToolBar(), cmd::kNext},         {&rebar.GetMainToolBar(), cmd::kZoomLock},
                        {&bar.GetLeftToolBar(), cmd::kShowInBrowser},   {&bar.GetCentreToolBar(), cmd::kPlayPause},
                        {&bar.GetCentreToolBar(), cmd::kGpsPosition},   {&bar.GetRightToolBar(), cmd::kClose}};
  std::vector<int> expected;
  for (const Case& c : cases) {
    Click(*c.toolBar, c.command);
    expected.push_back(c.command);
  }
  EXPECT_EQ(viewer.commands, expected);
  EXPECT_TRUE(frame_.commands.empty());

  // The viewer's update handlers decide the buttons' states.
  viewer.disabled = {static_cast<UINT>(cmd::kNext), static_cast<UINT>(cmd::kDelete)};
  for (const Case& c : cases) c.toolBar->UpdateCommandStates();
  EXPECT_FALSE(Enabled(rebar.GetMainToolBar(), cmd::kNext));
  EXPECT_FALSE(Enabled(bar.GetCentreToolBar(), cmd::kNext));
  EXPECT_FALSE(Enabled(bar.GetCentreToolBar(), cmd::kDelete));
  EXPECT_TRUE(Enabled(bar.GetCentreToolBar(), cmd::kPrevious));
  EXPECT_TRUE(viewer.asked.count(cmd::kClose));
  EXPECT_TRUE(viewer.asked.count(cmd::kZoomLock));
  EXPECT_TRUE(frame_.asked.empty());
}

TEST_F(ViewerBarsTest, TheContextMenuMarksAndSwitchesTheBands) {
  CViewerReBar rebar;
  MakeRebar(rebar);
  struct Case {
    int hiddenLayout;  // -1: none
    UINT checkedMain;
    UINT checkedAttributes;
  };
  for (const Case& c : {Case{-1, MF_CHECKED, MF_CHECKED}, Case{11, MF_CHECKED, MF_UNCHECKED},
                        Case{6, MF_UNCHECKED, MF_CHECKED}}) {
    SCOPED_TRACE(c.hiddenLayout);
    rebar.ShowBand(6, TRUE);
    rebar.ShowBand(11, TRUE);
    if (c.hiddenLayout != -1) rebar.ShowBand(c.hiddenLayout, FALSE);
    HMENU root = nullptr;
    const HMENU menu = rebar.LoadContextMenu(&root);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(::GetMenuState(menu, CViewerReBar::kMainBarCommand, MF_BYCOMMAND) & MF_CHECKED, c.checkedMain);
    EXPECT_EQ(::GetMenuState(menu, CViewerReBar::kAttributesBarCommand, MF_BYCOMMAND) & MF_CHECKED,
              c.checkedAttributes);
    // No customize sheet is open: its command is offered.
    EXPECT_EQ(::GetMenuState(menu, CViewerReBar::kCustomizeCommand, MF_BYCOMMAND) & MF_GRAYED, 0u);
    ::DestroyMenu(root);
  }

  // A choice turns the bar's stored visibility over; the viewer hides the band as told.
  rebar.ShowBand(6, TRUE);
  rebar.ShowBand(11, TRUE);
  rebar.OnContextCommand(CViewerReBar::kAttributesBarCommand);
  EXPECT_FALSE(theToolBarLayouts.IsVisible(11));
  EXPECT_TRUE(theToolBarLayouts.IsVisible(6));
  rebar.ShowBand(11, FALSE);
  EXPECT_FALSE(rebar.IsBandShown(CViewerReBar::kAttributesBand));
  rebar.OnContextCommand(CViewerReBar::kAttributesBarCommand);
  EXPECT_TRUE(theToolBarLayouts.IsVisible(11)) << "chosen while hidden, the bar shows again";
  rebar.OnContextCommand(CViewerReBar::kMainBarCommand);
  EXPECT_FALSE(theToolBarLayouts.IsVisible(6));
  // Other layouts are not the viewer's.
  rebar.ShowBand(2, FALSE);
  EXPECT_TRUE(rebar.IsBandShown(CViewerReBar::kMainBand));
}

// The customize choice opens the sheet on the tool bar page with the viewer's bar; while it
// is open the choice is grey.
TEST_F(ViewerBarsTest, TheCustomizeChoiceOpensTheSheetOnTheViewersBar) {
  CKluCoordinator coordinator;
  SetShellObjects({nullptr, &coordinator, nullptr, nullptr});
  CViewerReBar rebar;
  MakeRebar(rebar);
  int page = -1;
  int bar = -1;
  UINT greyWhileOpen = 0;
  null_host::WhenIdle([&] {
    const HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, L"Customize");
    auto* sheet = dynamic_cast<CCustomizeUISheet*>(CWnd::FromHandlePermanent(window));
    ASSERT_NE(sheet, nullptr);
    page = sheet->GetActiveIndex();
    bar = sheet->ToolBarPage().GetToolbar();
    HMENU root = nullptr;
    const HMENU menu = rebar.LoadContextMenu(&root);
    greyWhileOpen = ::GetMenuState(menu, CViewerReBar::kCustomizeCommand, MF_BYCOMMAND) & MF_GRAYED;
    ::DestroyMenu(root);
    sheet->PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  rebar.OnContextCommand(CViewerReBar::kCustomizeCommand);
  EXPECT_EQ(page, static_cast<int>(CCustomizeUISheet::kToolBarPage));
  EXPECT_EQ(bar, CViewerReBar::kMainLayout);
  EXPECT_EQ(greyWhileOpen, static_cast<UINT>(MF_GRAYED));
  SetShellObjects({});
}

TEST_F(ViewerBarsTest, ABarSwitchedInTheMenuFollowsInEveryOpenViewer) {
  CKluCoordinator coordinator;
  SetShellObjects({nullptr, &coordinator, nullptr, nullptr});
  OpenViewer first, second;
  for (OpenViewer* viewer : {&first, &second}) {
    MakeRebar(viewer->rebar);
    // The module tab set shows the rebar with its module.
    viewer->rebar.ShowWindow(SW_SHOW);
    coordinator.AddViewer(viewer);
  }
  // Through the menu itself: the user right-clicks the first viewer's rebar and picks the
  // rating and label bar by its mnemonic.
  const auto choose = [&](UINT key) {
    null_host::WhenIdle([key] {
      kp::ui::InjectKey(key, true);
      kp::ui::InjectKey(key, false);
    });
    ::SendMessageW(first.rebar.m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(first.rebar.m_hWnd),
                   MAKELPARAM(100, 100));
  };
  choose('R');
  for (OpenViewer* viewer : {&first, &second}) {
    EXPECT_FALSE(viewer->rebar.IsBandShown(CViewerReBar::kAttributesBand));
    EXPECT_TRUE(viewer->rebar.IsBandShown(CViewerReBar::kMainBand));
  }
  choose('R');
  for (OpenViewer* viewer : {&first, &second}) EXPECT_TRUE(viewer->rebar.IsBandShown(CViewerReBar::kAttributesBand));
  // Escape chooses nothing.
  choose(VK_ESCAPE);
  EXPECT_TRUE(second.rebar.IsBandShown(CViewerReBar::kAttributesBand));

  // The icon option reaches every viewer's bands through the layouts too.
  theToolBarLayouts.Refresh(-1, 1, 1);
  for (OpenViewer* viewer : {&first, &second}) {
    EXPECT_EQ(Band(viewer->rebar, CViewerReBar::kAttributesBand).cyMinChild, 30u);
  }
  for (OpenViewer* viewer : {&first, &second}) coordinator.RemoveViewer(viewer);
  SetShellObjects({});
}

TEST_F(ViewerBarsTest, AHiddenBandStaysHiddenAfterTheNextStart) {
  {
    CViewerReBar rebar;
    MakeRebar(rebar);
    // Band 2 first and hidden by the menu; the layouts store their visibility when the rebar goes.
    rebar.MoveBand(1, 0);
    rebar.OnContextCommand(CViewerReBar::kAttributesBarCommand);
    rebar.ShowBand(11, FALSE);
    rebar.DestroyWindow();
  }
  EXPECT_EQ(KbaLoadRegIntW(kRebarKey, L"BandCount", 0, 0, 10, 0), 2);
  EXPECT_EQ(KbaLoadRegIntW(L"ToolBars11\\ViewerAttributes", L"bVisible", 1, 0, 1, 0), 0);
  EXPECT_EQ(KbaLoadRegIntW(L"ToolBars11\\ViewerMain", L"bVisible", 0, 0, 1, 0), 1);

  CViewerReBar rebar;
  MakeRebar(rebar);
  EXPECT_EQ(rebar.BandIndex(CViewerReBar::kAttributesBand), 0);
  EXPECT_FALSE(rebar.IsBandShown(CViewerReBar::kAttributesBand));
  EXPECT_TRUE(rebar.IsBandShown(CViewerReBar::kMainBand));
}

TEST_F(ViewerBarsTest, ARefreshRebuildsTheChangedLayoutAndFitsItsBand) {
  CViewerReBar rebar;
  MakeRebar(rebar);
  const std::vector<SExtToolBarEntry> fewer = {{1, cmd::kPrevious, TBI_BUTTON}, {1, cmd::kNext, TBI_BUTTON}};
  const std::vector<SExtToolBarEntry> attributes = rebar.GetSecondToolBar().Entries();
  const std::vector<SExtToolBarEntry> stored = theToolBarLayouts.GetLayout(6)->items;
  theToolBarLayouts.SetLayout(6, fewer);
  // Another bar's change leaves the viewer's bars as they are.
  rebar.Refresh(0, FALSE, 0);
  EXPECT_NE(rebar.GetMainToolBar().Entries(), fewer);
  rebar.Refresh(6, FALSE, 0);
  EXPECT_EQ(rebar.GetMainToolBar().Entries(), fewer);
  EXPECT_EQ(rebar.GetSecondToolBar().Entries(), attributes);
  const UINT width = static_cast<UINT>(rebar.GetMainToolBar().CalcGroupWidth(1));
  EXPECT_EQ(Band(rebar, CViewerReBar::kMainBand).cxMinChild, width);
  EXPECT_EQ(Band(rebar, CViewerReBar::kMainBand).cx, width);
  // An icon-size change resizes both bands.
  rebar.Refresh(-1, TRUE, 1);
  EXPECT_EQ(Band(rebar, CViewerReBar::kMainBand).cyMinChild, 30u);
  EXPECT_EQ(Band(rebar, CViewerReBar::kAttributesBand).cyMinChild, 30u);
  theToolBarLayouts.SetLayout(6, stored);
}

}  // namespace
