// SPDX-License-Identifier: GPL-3.0-or-later
// The module tab set inside a started application on the headless host: which tab a close
// leaves active and when closing ends the program, the keys it takes, the captions of documents,
// the frame's layout around a rebar of a known height (also in full screen), the messages tabs
// and bars are sent, the Manager's browsers and navigator, the keyboard after a panel drag, and
// what the set stores when the frame closes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/manager_rebar.h"
#include "klu/browser/navigator_window.h"
#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_frame.h"
#include "klu/editor/image_document.h"
#include "klu/editor/undo_history.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_fs_bar.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/frame/raw_converter_link.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/navigator_panel_view.h"
#include "klu/shell/panels/tests/next_menu_choice.h"
#include "klu/shell/panels/panel_context_menu.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/tests/warning_dialog_reading.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/rebar.h"
#include "tests/support/test_support.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

namespace host = kp::ui::null_host;

std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}

// Left, top, right and bottom of the window in the parent's client coordinates.
using Edges = std::array<LONG, 4>;
Edges WindowRectIn(HWND window, HWND parent) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

// The windows each message of interest was sent to, seen by a call-window hook of the thread.
std::map<UINT, std::set<HWND>>& SentTo() {
  static std::map<UINT, std::set<HWND>> sent;
  return sent;
}

LRESULT RecordSent(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code >= 0) SentTo()[sent->message].insert(sent->hwnd);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class ModuleTabSetTest : public testing::Test {
 protected:
  // Later starts of the suite hand their file to a running instance: this one has its own.
  void SetUp() override {
    runtime_ = std::filesystem::temp_directory_path() / ("kelvo-tabset-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(runtime_); }

  bool Start(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), "klu");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    app_.SetCommandLine(static_cast<int>(argv.size()), argv.data());
    return app_.InitInstance();
  }

  void CloseAndExit() {
    const HWND hwnd = app_.GetFrame()->GetSafeHwnd();
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    app_.ExitInstance();
  }

  HWND ModuleWindow(int index) const { return theModuleTabSet.GetTab(index).pBar->GetSinglePanelWindow(); }

  std::filesystem::path runtime_;
  host::Scope host_;
  CKluApp app_;
};

TEST_F(ModuleTabSetTest, ClosingTheLastTabOfAViewerStartEndsTheProgram) {
  const std::string photo = (runtime_ / "photo.jpg").string();
  ASSERT_TRUE(Start({"/v", photo}));
  ASSERT_EQ(theModuleTabSet.GetTabCount(), 1);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kViewer);
  // Without a Manager tab there is no navigator and no browser to forward to.
  EXPECT_EQ(theModuleTabSet.GetNavigator(), nullptr);
  EXPECT_EQ(theModuleTabSet.GetActiveBrowserWindow(), nullptr);
  EXPECT_EQ(theModuleTabSet.GetOrCreateBrowser(), nullptr);
  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  theModuleTabSet.CloseTab(0);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), 0);
  host::PumpMessages();
  EXPECT_FALSE(::IsWindow(frame));
  app_.ExitInstance();
}

TEST_F(ModuleTabSetTest, ClosingActivatesTheMostRecentlyUsedTabAndTellsTheWindowsOfBoth) {
  ASSERT_TRUE(Start());
  theModuleTabSet.OpenEditorTab();
  theModuleTabSet.OpenViewerTab();
  theModuleTabSet.OpenEditorTab();
  theModuleTabSet.Activate(1, FALSE);
  ASSERT_EQ(theModuleTabSet.GetOrder(), (std::vector<int>{1, 3, 2, 0}));
  const HWND closing = ModuleWindow(1);
  const HWND lastUsed = ModuleWindow(3);
  SentTo().clear();
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordSent, nullptr, GetCurrentThreadId());
  theModuleTabSet.CloseTab(1);
  UnhookWindowsHookEx(hook);
  // The editor used before the closed one comes back, not the viewer beside it.
  ASSERT_EQ(theModuleTabSet.GetTabCount(), 3);
  EXPECT_EQ(theModuleTabSet.GetActiveIndex(), 2);
  EXPECT_EQ(ModuleWindow(2), lastUsed);
  EXPECT_EQ(theModuleTabSet.GetOrder(), (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(SentTo()[WM_KLU_TABACTIVATED].count(lastUsed));
  EXPECT_FALSE(SentTo()[WM_KLU_TABACTIVATED].count(closing));

  // Switching tells the module windows of the tab that leaves and of the one that comes.
  SentTo().clear();
  const HHOOK again = SetWindowsHookExW(WH_CALLWNDPROC, RecordSent, nullptr, GetCurrentThreadId());
  theModuleTabSet.Activate(1, FALSE);
  UnhookWindowsHookEx(again);
  EXPECT_TRUE(SentTo()[WM_KLU_TABDEACTIVATED].count(lastUsed));
  EXPECT_TRUE(SentTo()[WM_KLU_TABACTIVATED].count(ModuleWindow(1)));
  EXPECT_FALSE(SentTo()[WM_KLU_TABACTIVATED].count(lastUsed));

  // A middle click on the Manager tab leaves it open; on another tab it closes that one.
  CMainTabCtrl& tabs = theModuleTabSet.GetMainBar()->Tabs();
  const auto middleClick = [&tabs](int index) {
    const RECT rect = tabs.GetTabRect(index);
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(tabs.GetSafeHwnd(), &point);
    host::Click(point, kp::ui::MouseButton::kMiddle);
    host::PumpMessages();
  };
  middleClick(0);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), 3);
  EXPECT_EQ(theModuleTabSet.GetTabKind(0), ModuleTab::kManager);
  middleClick(1);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), 2);
  CloseAndExit();
}

// ImageMagick's reading of the pixel at the file's upper left corner.
std::string CornerPixel(const std::filesystem::path& file) {
  const auto read = kelvo::test::RunProgram("/usr/bin/convert", {file.string(), "-format", "%[pixel:p{0,0}]", "info:"});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  return read.out;
}

// An editor tab behind the Manager's asks about its picture only once it is in front again:
// unsaved changes (Yes saving, No dropping them, Cancel keeping the tab) and a selection on an
// unchanged picture. Yes and No drop the selection before the picture is saved or discarded.
TEST_F(ModuleTabSetTest, TheEditorAsksAboutItsPictureWithItsTabInFront) {
  const std::filesystem::path photo = runtime_ / "photo.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "40x30", "xc:#336699", photo.string()}).exit_code, 0);
  const std::string blue = CornerPixel(photo);
  const std::filesystem::path black = runtime_ / "black.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "1x1", "xc:black", black.string()}).exit_code, 0);
  ASSERT_TRUE(Start());
  CKluEditor* editor = theModuleTabSet.OpenEditorTab();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(theModuleTabSet.GetActiveIndex(), 1);
  CKluEditorView& view = editor->View();
  CKluImageDocument& document = view.Document();
  const struct {
    const char* what;
    bool changed;
    int button;
    BOOL mayClose;
    bool selectionKept;
    bool fileBlack;  // the file as the cases so far left it: only Yes saves
  } cases[] = {
      {"Cancel", true, IDCANCEL, FALSE, true, false},
      {"No", true, IDNO, TRUE, false, false},
      {"Yes", true, IDYES, TRUE, false, true},
      {"the selection warning's OK", false, IDOK, TRUE, false, true},
      {"the selection warning's Cancel", false, IDCANCEL, FALSE, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view.Deselect();  // what Cancel kept, so that the next load asks nothing
    document.MarkSaved();
    ASSERT_TRUE(editor->LoadPath(photo.wstring().c_str()));
    CKluImageDocument::EditTransaction* edit = nullptr;
    if (c.changed) {
      ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image), S_OK);
      const HIMAGE dark = KIMCreateImage(40, 30, 24);
      ASSERT_EQ(document.ReplaceImage(edit, dark, true), S_OK);
      KIMDeleteImage(dark);
      ASSERT_EQ(document.CommitEdit(&edit, L"Black"), S_OK);
    }
    ASSERT_EQ(document.BeginEdit(&edit, KluChange_Selection), S_OK);
    ASSERT_EQ(document.SelectAll(edit), S_OK);
    ASSERT_EQ(document.CommitEdit(&edit, L"Select all"), S_OK);
    ASSERT_EQ(document.IsModified(), c.changed);
    theModuleTabSet.Activate(0, FALSE);
    int frontAtQuestion = -1;
    bool selectedAtQuestion = false;
    host::WhenIdle([&] {
      frontAtQuestion = theModuleTabSet.GetActiveIndex();
      selectedAtQuestion = view.HasSelection();
      const HWND box = GetActiveWindow();
      // The selection warning answers with its own buttons.
      const bool warning = GetDlgItem(box, CWarningDlg::kTextId) != nullptr;
      SendDlgItemMessageW(box, warning ? warning_reading::ButtonFor(box, c.button) : c.button, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(theModuleTabSet.GetTab(1).pBar->CanClose(), c.mayClose);
    EXPECT_EQ(frontAtQuestion, 1) << "the question came over the Manager";
    EXPECT_TRUE(selectedAtQuestion);
    EXPECT_EQ(view.HasSelection(), c.selectionKept);
    EXPECT_EQ(document.IsModified(), c.changed && c.button == IDCANCEL);
    EXPECT_EQ(CornerPixel(photo), c.fileBlack ? CornerPixel(black) : blue);
  }
  view.Deselect();
  CloseAndExit();
}

// The editor's close command closes its own tab, from behind another tab too, after the
// editor's question about unsaved changes: Cancel keeps the tab, No lets it go.
TEST_F(ModuleTabSetTest, TheEditorsCloseCommandClosesItsTabAfterItsQuestion) {
  const std::filesystem::path photo = runtime_ / "photo.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "40x30", "xc:#336699", photo.string()}).exit_code, 0);
  ASSERT_TRUE(Start());
  CKluEditor* first = theModuleTabSet.OpenEditorTab();
  ASSERT_NE(first, nullptr);
  CKluEditor* editor = theModuleTabSet.OpenEditorTab();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(theModuleTabSet.GetTabCount(), 3);
  ASSERT_TRUE(editor->LoadPath(photo.wstring().c_str()));
  CKluImageDocument& document = editor->View().Document();
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image), S_OK);
  const HIMAGE dark = KIMCreateImage(40, 30, 24);
  ASSERT_EQ(document.ReplaceImage(edit, dark, true), S_OK);
  KIMDeleteImage(dark);
  ASSERT_EQ(document.CommitEdit(&edit, L"Black"), S_OK);
  theModuleTabSet.Activate(1, FALSE);

  const HWND window = editor->GetSafeHwnd();
  for (const int button : {IDCANCEL, IDNO}) {
    SCOPED_TRACE(button);
    host::WhenIdle([button] { SendDlgItemMessageW(GetActiveWindow(), button, BM_CLICK, 0, 0); });
    ::SendMessageW(window, WM_COMMAND, IDM_EDITOR_CLOSE, 0);
    host::PumpMessages();
    const bool kept = button == IDCANCEL;
    EXPECT_EQ(theModuleTabSet.GetTabCount(), kept ? 3 : 2);
    EXPECT_EQ(::IsWindow(window) != FALSE, kept);
  }
  ASSERT_EQ(theModuleTabSet.GetTabCount(), 2);
  EXPECT_EQ(ModuleWindow(1), first->GetSafeHwnd()) << "the other editor's tab stays";
  CloseAndExit();
}

TEST_F(ModuleTabSetTest, TheFullScreenKeysTakeF12OnlyWithoutCtrl) {
  ASSERT_TRUE(Start());
  CMainFrame* frame = app_.GetFrame();
  if (frame->IsFullScreen()) frame->LeaveFullScreen();
  const struct {
    UINT key;
    bool ctrl;
    int consumed;
    int mode;  // the full-screen mode afterwards, -1 for none
  } cases[] = {
      {VK_F12, true, 0, -1},  // Ctrl+F12 goes on to the window
      {VK_F11, true, 1, 1},
      {VK_F11, true, 1, -1},
      {VK_F12, false, 1, 2},
      {VK_F11, false, 1, 0},
      {VK_F11, false, 1, -1},
  };
  for (const auto& c : cases) {
    if (c.ctrl) host::KeyDown(VK_CONTROL);
    EXPECT_EQ(theModuleTabSet.HandleKey(c.key, 0), c.consumed) << c.key << " ctrl " << c.ctrl;
    if (c.ctrl) host::KeyUp(VK_CONTROL);
    EXPECT_EQ(frame->IsFullScreen() ? frame->GetFullScreenMode() : -1, c.mode) << c.key << " ctrl " << c.ctrl;
  }
  CloseAndExit();
}

TEST_F(ModuleTabSetTest, KeysGoPastTheTabsWhileAWindowOfTheThreadHoldsTheMouse) {
  ASSERT_TRUE(Start());
  theModuleTabSet.OpenEditorTab();
  const HWND browser = theModuleTabSet.GetTab(0).pBar->GetSafeHwnd();
  for (const bool captured : {true, false}) {
    if (captured) ::SetCapture(browser);
    host::KeyDown(VK_CONTROL);
    host::PressKey(VK_TAB);
    EXPECT_EQ(theModuleTabSet.IsCycling(), !captured) << "captured " << captured;
    host::KeyUp(VK_CONTROL);
    if (captured) ::ReleaseCapture();
    host::PumpMessages();
  }
  // The walk that was not held back ended on the Manager tab.
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
  CloseAndExit();
}

TEST_F(ModuleTabSetTest, ADocumentNamesItsTabAndChangesMarkIt) {
  ASSERT_TRUE(Start());
  theModuleTabSet.OpenEditorTab();
  theModuleTabSet.OpenViewerTab();
  const CMasterTabBar* editor = theModuleTabSet.GetTab(1).pBar.get();
  const CMasterTabBar* viewer = theModuleTabSet.GetTab(2).pBar.get();
  const std::wstring editorName = Text(31743);
  const std::wstring viewerName = Text(31750);
  const std::wstring untitled = Text(30417);
  ASSERT_FALSE(untitled.empty());
  const struct {
    const CMasterTabBar* bar;
    const wchar_t* path;
    BOOL modified;
    std::wstring caption;
    std::wstring fullText;
  } cases[] = {
      {editor, nullptr, TRUE, editorName, L""},
      {editor, L"", FALSE, untitled, L""},
      {editor, L"", TRUE, untitled + L"*", L""},
      {editor, L"/home/me/Evening.tif", TRUE, L"Evening.tif*", L"/home/me/Evening.tif"},
      {editor, L"C:\\Photos\\dawn.jpg", FALSE, L"dawn.jpg", L"C:\\Photos\\dawn.jpg"},
      {editor, L"name-only.png", FALSE, L"name-only.png", L"name-only.png"},
      {viewer, L"", TRUE, viewerName, L""},
      {viewer, L"/home/me/a.jpg", FALSE, L"a.jpg", L"/home/me/a.jpg"},
  };
  for (const auto& c : cases) {
    theModuleTabSet.SetTabTitleOfBar(c.bar, c.path, c.modified);
    const ModuleTab& tab = theModuleTabSet.GetTab(theModuleTabSet.FindTabOfBar(c.bar));
    EXPECT_EQ(std::wstring(tab.szCaption), c.caption) << (c.path ? c.path : L"(none)");
    EXPECT_EQ(std::wstring(tab.szFullText), c.fullText) << (c.path ? c.path : L"(none)");
  }
  // A bar no tab holds changes nothing; the Manager's texts follow only while it is active.
  theModuleTabSet.SetTabTitleOfBar(nullptr, L"/x/y.jpg", FALSE);
  theModuleTabSet.SetActiveManagerTabTexts(L"/home/me", L"me");
  EXPECT_EQ(std::wstring(theModuleTabSet.GetTab(0).szCaption), Text(31746));
  theModuleTabSet.Activate(0, FALSE);
  theModuleTabSet.SetActiveManagerTabTexts(L"/home/me", L"me");
  EXPECT_EQ(std::wstring(theModuleTabSet.GetTab(0).szCaption), L"me");
  EXPECT_EQ(std::wstring(theModuleTabSet.GetTab(0).szFullText), L"/home/me");
  // No tab shows a converter window yet.
  EXPECT_EQ(theModuleTabSet.FindRawTab(ModuleWindow(1)), -1);
  EXPECT_FALSE(theModuleTabSet.SetRawTabTexts(ModuleWindow(1), L"x", L"x"));
  CloseAndExit();
}

TEST_F(ModuleTabSetTest, AViewerTabShowsTheViewersRebarWhileActiveAndIsNamedAfterThePhotoShown) {
  ASSERT_TRUE(Start());
  const HWND managerRebar = theModuleTabSet.GetTab(0).hReBar;
  ASSERT_NE(managerRebar, nullptr);
  CKluViewer* viewer = theModuleTabSet.OpenViewerTab();
  ASSERT_NE(viewer, nullptr);
  const int index = theModuleTabSet.FindTabOfWindow(viewer->GetSafeHwnd());
  ASSERT_GE(index, 0);
  const HWND rebar = viewer->GetReBar().GetSafeHwnd();
  EXPECT_EQ(theModuleTabSet.GetTab(index).hReBar, rebar);
  EXPECT_EQ(::GetParent(rebar), ::GetParent(managerRebar));
  EXPECT_EQ(viewer->GetReBar().GetNotifyWindow(), viewer) << "the tool bars' commands still reach the viewer";
  const struct {
    int active;
    bool viewerShown;
  } steps[] = {{index, true}, {0, false}, {index, true}};
  for (const auto& step : steps) {
    theModuleTabSet.Activate(step.active, FALSE);
    EXPECT_EQ(::IsWindowVisible(rebar) != 0, step.viewerShown) << step.active;
    EXPECT_EQ(::IsWindowVisible(managerRebar) != 0, !step.viewerShown) << step.active;
  }
  // The tab is named after the photo shown.
  const std::filesystem::path photo = runtime_ / "harbour.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", "64x48", "xc:navy", photo.string()}).exit_code,
            0);
  ASSERT_TRUE(viewer->OpenPath(photo.wstring().c_str(), FALSE));
  EXPECT_EQ(std::wstring(theModuleTabSet.GetTab(index).szCaption), L"harbour.jpg");
  EXPECT_EQ(std::wstring(theModuleTabSet.GetTab(index).szFullText), photo.wstring());
  CloseAndExit();
}

TEST_F(ModuleTabSetTest, TheModuleSitsBelowTheRebarAsHighAsItsBarsAlsoInFullScreen) {
  ASSERT_TRUE(Start());
  CMainFrame* frame = app_.GetFrame();
  if (frame->IsFullScreen()) frame->LeaveFullScreen();
  const HWND hwnd = frame->GetSafeHwnd();
  CMainReBarPanel* panel = theModuleTabSet.GetReBarPanel();
  const HWND rebar = theModuleTabSet.GetTab(0).hReBar;
  ASSERT_NE(rebar, nullptr);
  EXPECT_EQ(::GetParent(rebar), panel->GetSafeHwnd());
  EXPECT_EQ(::GetDlgCtrlID(rebar), static_cast<int>(CKluManagerReBar::kControlId));
  // One band 30 pixels high.
  const HWND tool = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, rebar, nullptr, nullptr,
                                    nullptr);
  REBARBANDINFOW band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_SIZE;
  band.hwndChild = tool;
  band.cyMinChild = 30;
  band.cxMinChild = 200;
  band.cx = 200;
  band.wID = 1;
  ASSERT_TRUE(::SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)));
  theModuleTabSet.OnRebarHeightChange(panel);
  const int barHeight = static_cast<int>(::SendMessageW(rebar, RB_GETBARHEIGHT, 0, 0));
  ASSERT_GE(barHeight, 30);
  const int mainHeight = theModuleTabSet.GetMainBar()->GetFullHeight();
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const HWND module = theModuleTabSet.GetTab(0).pBar->GetSafeHwnd();
  EXPECT_EQ(WindowRectIn(panel->GetSafeHwnd(), hwnd), (Edges{0, mainHeight, client.right, mainHeight + barHeight}));
  EXPECT_EQ(WindowRectIn(rebar, panel->GetSafeHwnd()), (Edges{0, 0, client.right, barHeight}));
  EXPECT_EQ(WindowRectIn(module, hwnd), (Edges{0, mainHeight + barHeight, client.right, client.bottom}));

  // Mode 1: the rebar stays at the top of the frame; mode 2: the module takes the whole frame
  // and the full-screen bar holds both bars.
  const struct {
    UINT key;
    int panelParentIsFrame;
    int moduleTop;
    int fsBarHeight;
  } cases[] = {
      {VK_F11, 1, barHeight, mainHeight},
      {VK_F12, 0, 0, mainHeight + barHeight + 1},
  };
  const HWND fsBar = theModuleTabSet.GetFSBar()->GetSafeHwnd();
  for (const auto& c : cases) {
    if (c.key == VK_F11) host::KeyDown(VK_CONTROL);
    theModuleTabSet.HandleKey(c.key, 0);
    if (c.key == VK_F11) host::KeyUp(VK_CONTROL);
    ::GetClientRect(hwnd, &client);
    EXPECT_EQ(::GetParent(panel->GetSafeHwnd()) == hwnd, c.panelParentIsFrame != 0) << c.key;
    EXPECT_EQ(WindowRectIn(module, hwnd), (Edges{0, c.moduleTop, client.right, client.bottom})) << c.key;
    theModuleTabSet.ShowFullScreenBar();
    RECT shown{};
    ::GetWindowRect(fsBar, &shown);
    EXPECT_EQ(shown.bottom - shown.top, c.fsBarHeight) << c.key;
    if (!c.panelParentIsFrame) {
      EXPECT_EQ(WindowRectIn(panel->GetSafeHwnd(), fsBar)[1], mainHeight);
      EXPECT_EQ(WindowRectIn(panel->GetSafeHwnd(), fsBar)[3], mainHeight + barHeight);
    }
    theModuleTabSet.HideFullScreenBar();
  }
  frame->LeaveFullScreen();
  ::GetClientRect(hwnd, &client);
  EXPECT_EQ(::GetParent(panel->GetSafeHwnd()), hwnd);
  EXPECT_EQ(WindowRectIn(module, hwnd), (Edges{0, mainHeight + barHeight, client.right, client.bottom}));

  // An editor tab has no rebar of its own: the panel shows nothing and the editor comes up.
  theModuleTabSet.OpenEditorTab();
  EXPECT_FALSE(::IsWindowVisible(rebar));
  EXPECT_EQ(WindowRectIn(theModuleTabSet.GetTab(1).pBar->GetSafeHwnd(), hwnd)[1], mainHeight);
  theModuleTabSet.Activate(0, FALSE);
  EXPECT_TRUE(::IsWindowVisible(rebar));
  CloseAndExit();
}

TEST_F(ModuleTabSetTest, FrameActivationReachesTheMainBarsDescendantsAndOtherMessagesTheBarItself) {
  ASSERT_TRUE(Start());
  const HWND mainBar = theModuleTabSet.GetMainBar()->GetSafeHwnd();
  const HWND tabs = theModuleTabSet.GetMainBar()->Tabs().GetSafeHwnd();
  const HWND browser = theModuleTabSet.GetActiveBrowserWindow();
  ASSERT_NE(browser, nullptr);
  SentTo().clear();
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordSent, nullptr, GetCurrentThreadId());
  theModuleTabSet.Broadcast(WM_KLU_FRAMEACTIVATION, 1, 0);
  theModuleTabSet.Broadcast(WM_KLU_NCMETRICSCHANGED, 0, 0);
  UnhookWindowsHookEx(hook);
  const auto& activation = SentTo()[WM_KLU_FRAMEACTIVATION];
  EXPECT_TRUE(activation.count(tabs));
  EXPECT_FALSE(activation.count(mainBar));
  EXPECT_TRUE(activation.count(browser));
  const auto& metrics = SentTo()[WM_KLU_NCMETRICSCHANGED];
  EXPECT_TRUE(metrics.count(mainBar));
  EXPECT_FALSE(metrics.count(tabs));
  EXPECT_TRUE(metrics.count(browser));
  CloseAndExit();
}

TEST_F(ModuleTabSetTest, TheManagerForwardsReachItsBrowsersAndTheRebarWorksForTheActiveOne) {
  ASSERT_TRUE(Start());
  CManagerTabBar* manager = theModuleTabSet.GetActiveManagerBar();
  ASSERT_NE(manager, nullptr);
  CKluManagerReBar* rebar = manager->GetManagerRebar();
  ASSERT_NE(rebar, nullptr);
  CKluBrowser* first = theModuleTabSet.GetActiveBrowser();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(rebar->GetCommandTarget(), first);
  EXPECT_EQ(theModuleTabSet.GetActiveBrowserCount(), 1);
  // The navigator lives while the Manager tab does, and the options record knows it.
  ASSERT_NE(theModuleTabSet.GetNavigator(), nullptr);
  EXPECT_EQ(app_.GetCoordinatorRecord().GetNavigator(), theModuleTabSet.GetNavigator());

  // A second browser opens in the last split mode; asked again, the other one is focused.
  CKluBrowser* second = theModuleTabSet.GetOrCreateBrowser();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(theModuleTabSet.GetActiveBrowserCount(), 2);
  EXPECT_EQ(theModuleTabSet.GetActiveSplitMode(), theModuleTabSet.GetBrowseSplitMode());
  theModuleTabSet.SetActiveBrowser(second);
  EXPECT_EQ(theModuleTabSet.GetActiveBrowser(), second);
  EXPECT_EQ(rebar->GetCommandTarget(), second);
  EXPECT_EQ(theModuleTabSet.GetOrCreateBrowser(), first);
  EXPECT_EQ(::GetFocus(), first->Thumbs().GetSafeHwnd()) << "the browser hands the keyboard to its thumbnails";
  // The browser whose thumbnails took the keyboard is the active one.
  EXPECT_EQ(theModuleTabSet.GetActiveBrowser(), first);
  EXPECT_EQ(rebar->GetCommandTarget(), first);
  theModuleTabSet.FocusActiveBrowser();
  EXPECT_EQ(::GetFocus(), first->Thumbs().GetSafeHwnd());
  theModuleTabSet.FocusOtherBrowser();
  EXPECT_EQ(::GetFocus(), second->Thumbs().GetSafeHwnd()) << "the browser hands the keyboard to its thumbnails";
  EXPECT_EQ(theModuleTabSet.GetActiveBrowser(), second);

  // From an editor tab, the browser's Manager tab comes back; the forwards answer nothing there.
  theModuleTabSet.OpenEditorTab();
  EXPECT_EQ(theModuleTabSet.GetActiveBrowserWindow(), nullptr);
  EXPECT_EQ(theModuleTabSet.GetActiveBrowserCount(), 0);
  theModuleTabSet.ActivateManagerTabOfBrowser(second);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
  theModuleTabSet.ActivateTabOfWindow(ModuleWindow(1));
  EXPECT_EQ(theModuleTabSet.GetActiveIndex(), 1);
  theModuleTabSet.ActivateTabOfBar(theModuleTabSet.GetTab(0).pBar.get());
  EXPECT_EQ(theModuleTabSet.GetActiveIndex(), 0);

  // Back to one browser: the remaining one takes the keyboard and with it the rebar.
  theModuleTabSet.SetActiveSplitMode(0);
  EXPECT_EQ(theModuleTabSet.GetActiveBrowserCount(), 1);
  CKluBrowser* remaining = theModuleTabSet.GetActiveBrowser();
  ASSERT_NE(remaining, nullptr);
  EXPECT_EQ(rebar->GetCommandTarget(), remaining);
  CloseAndExit();
}

// A panel dragged by its caption, dropped on a dock spot or sent back with Escape, leaves the
// keyboard in the panel the tab set names for the active tab: its active browser's thumbnails.
// The navigator panel's menu button lists the folder tree's roots on the tree tab, the shown one
// checked and named; choosing another root switches the tree, and the other tabs hide it.
TEST_F(ModuleTabSetTest, TheNavigatorsMenuButtonSwitchesTheFolderTreesRoot) {
  ASSERT_TRUE(Start());
  CManagerTabBar* manager = theModuleTabSet.GetActiveManagerBar();
  ASSERT_NE(manager, nullptr);
  auto* panel = dynamic_cast<CNavigatorPanelView*>(manager->FindPanelViewOfType(kPanelNavigator));
  ASSERT_NE(panel, nullptr);
  auto* navigator = dynamic_cast<CKluNavigator*>(theModuleTabSet.GetNavigator());
  ASSERT_NE(navigator, nullptr);
  navigator->SetMode(1, 1);
  const auto caption = [&] {
    CString text;
    panel->GetMenuButton()->GetWindowText(text);
    return std::wstring(text.GetString());
  };
  ASSERT_TRUE(panel->IsMenuButtonVisible());
  EXPECT_EQ(caption(), L"Computer");

  ListedMenuItems listed;
  ChooseInNextMenu(2, listed);
  ::SendMessageW(panel->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kPanelMenuButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(panel->GetMenuButton()->GetSafeHwnd()));
  ASSERT_EQ(listed.size(), 7u);
  EXPECT_EQ(listed[0], std::make_pair(std::wstring(L"&Computer"), true));
  for (size_t index = 1; index < listed.size(); ++index) EXPECT_FALSE(listed[index].second) << index;
  EXPECT_EQ(navigator->GetMode(), 3);
  EXPECT_EQ(caption(), L"My Pictures");

  // The favourites' tab has no menu button; back on the tree's tab it names the root again.
  panel->OnTabSelected(2);
  EXPECT_FALSE(panel->IsMenuButtonVisible());
  panel->OnTabSelected(0);
  EXPECT_TRUE(panel->IsMenuButtonVisible());
  EXPECT_EQ(navigator->GetMode(), 3);
  EXPECT_EQ(caption(), L"My Pictures");
  CloseAndExit();
}

TEST_F(ModuleTabSetTest, APanelDragEndsWithTheKeyboardInTheActiveTabsPanel) {
  ASSERT_TRUE(Start());
  CManagerTabBar* manager = theModuleTabSet.GetActiveManagerBar();
  ASSERT_NE(manager, nullptr);
  CKluBrowser* second = theModuleTabSet.GetOrCreateBrowser();
  ASSERT_NE(second, nullptr);
  theModuleTabSet.SetActiveBrowser(second);
  const struct {
    const char* end;
    UINT message;
    WPARAM key;
    bool moves;
  } ends[] = {{"dropped on a spot", WM_LBUTTONUP, 0, true}, {"Escape", WM_KEYDOWN, VK_ESCAPE, false}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.end);
    CPanelView* info = manager->FindPanelViewOfType(kPanelInformation);
    ASSERT_NE(info, nullptr);
    PanelDockInfo before;
    ASSERT_TRUE(manager->Root().GetDockInfo(info, &before));
    ::SendMessageW(info->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 8));
    ::SendMessageW(manager->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 300));
    ASSERT_TRUE(manager->IsDragging());
    ASSERT_FALSE(manager->DockSpots().empty());
    EXPECT_NE(::GetFocus(), second->Thumbs().GetSafeHwnd()) << "the bar holds the keyboard while it tracks";
    RECT spot{};
    ::GetWindowRect(manager->DockSpots()[0]->GetSafeHwnd(), &spot);
    POINT over{spot.left + 5, spot.top + 5};
    ::ScreenToClient(manager->GetSafeHwnd(), &over);
    ::SendMessageW(manager->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
    ::SendMessageW(manager->GetSafeHwnd(), end.message, end.key, MAKELPARAM(over.x, over.y));
    EXPECT_FALSE(manager->IsDragging());
    PanelDockInfo after;
    ASSERT_TRUE(manager->Root().GetDockInfo(info, &after));
    EXPECT_EQ(std::make_pair(after.iRow, after.iPos) != std::make_pair(before.iRow, before.iPos), end.moves);
    EXPECT_EQ(theModuleTabSet.GetActiveBrowser(), second);
    EXPECT_EQ(::GetFocus(), second->Thumbs().GetSafeHwnd());
  }
  EXPECT_NE(CMasterTabBar::GetFocusReturn(), nullptr) << "the set names where a drag leaves the keyboard";
  CloseAndExit();
  EXPECT_EQ(CMasterTabBar::GetFocusReturn(), nullptr) << "a bar outlives the set on its own focus";
}

// A tool bar in the Manager's rebar works for the active browser: its buttons' commands and its
// drop-down arrows' notices reach the browser.
TEST_F(ModuleTabSetTest, TheManagerRebarsToolBarsWorkForTheActiveBrowser) {
  ASSERT_TRUE(Start());
  CManagerTabBar* manager = theModuleTabSet.GetActiveManagerBar();
  ASSERT_NE(manager, nullptr);
  CKluManagerReBar* rebar = manager->GetManagerRebar();
  ASSERT_NE(rebar, nullptr);
  const HWND browser = theModuleTabSet.GetActiveBrowserWindow();
  ASSERT_NE(browser, nullptr);
  CExtToolBarCtrl bar;
  const RECT place{0, 0, 300, 35};
  ASSERT_TRUE(bar.Create(rebar, &place));
  ASSERT_TRUE(bar.AddComboButton(CKluBrowser::kBackCommand));
  const SExtToolBarEntry table[] = {{0, static_cast<int>(CKluBrowser::kBackCommand), TBI_COMBOBUTTON},
                                    {0, static_cast<int>(CKluBrowser::kUpCommand), TBI_BUTTON}, {-1, 0, 0}};
  bar.AddButtons(table);
  bar.SelectItemGroup(0);
  struct Notice {
    HWND window;
    UINT message;
    UINT code;
  };
  static std::vector<Notice> notices;
  notices.clear();
  const HHOOK hook = SetWindowsHookExW(
      WH_CALLWNDPROC,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code >= 0 && (sent->message == WM_NOTIFY || sent->message == WM_COMMAND)) {
          const UINT what = sent->message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(sent->lParam)->code
                                                       : LOWORD(sent->wParam);
          notices.push_back({sent->hwnd, sent->message, what});
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  const HWND back = bar.FindItem(CKluBrowser::kBackCommand)->window;
  RECT button{};
  ::GetClientRect(back, &button);
  const int arrow = button.right - 3;  // the arrow part is the button's right end
  ::SendMessageW(back, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(arrow, 5));
  ::SendMessageW(back, WM_LBUTTONUP, 0, MAKELPARAM(arrow, 5));
  const HWND up = bar.FindItem(CKluBrowser::kUpCommand)->window;
  ::SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(CKluBrowser::kUpCommand, BN_CLICKED), reinterpret_cast<LPARAM>(up));
  UnhookWindowsHookEx(hook);
  const auto reached = [&](UINT message, UINT what) {
    return std::any_of(notices.begin(), notices.end(),
                       [&](const Notice& n) { return n.window == browser && n.message == message && n.code == what; });
  };
  EXPECT_TRUE(reached(WM_NOTIFY, kToolBarDropDownNotify));
  EXPECT_TRUE(reached(WM_COMMAND, CKluBrowser::kUpCommand));
  bar.DestroyWindow();
  CloseAndExit();
}

// The Manager's rebar holds the browser's main and user bars of the stored layouts in bands 1
// and 3: their buttons take the active browser's states on idle, a drop-down button hands the
// keyboard back to the browser, and a bar's band hides and shows.
TEST_F(ModuleTabSetTest, TheManagerRebarsBandsShowTheBrowsersBarsWithItsStates) {
  ASSERT_TRUE(Start());
  CKluManagerReBar* rebar = theModuleTabSet.GetActiveManagerBar()->GetManagerRebar();
  ASSERT_NE(rebar, nullptr);
  auto* browser = static_cast<CKluBrowser*>(CWnd::FromHandlePermanent(theModuleTabSet.GetActiveBrowserWindow()));
  ASSERT_NE(browser, nullptr);
  for (const auto [layout, bandId] : {std::pair{CKluManagerReBar::kMainToolBar, CKluManagerReBar::kMainBand},
                                      std::pair{CKluManagerReBar::kUserToolBar, CKluManagerReBar::kUserBand}}) {
    const int index = rebar->BandIndexOfBar(layout);
    ASSERT_GE(index, 0) << layout;
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_ID | RBBIM_STYLE | RBBIM_CHILD;
    ASSERT_TRUE(rebar->GetBandInfo(static_cast<UINT>(index), &band));
    CExtToolBarCtrl* bar = rebar->GetToolBar(layout);
    EXPECT_EQ(band.wID, bandId);
    EXPECT_EQ(band.fStyle & 0x84u, 0x84u);
    EXPECT_EQ(band.hwndChild, bar->GetSafeHwnd());
    EXPECT_EQ(bar->Entries(), theToolBarLayouts.GetLayout(layout)->items);
    // Each button is enabled as the browser's rules answer.
    bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    for (const SExtToolBarEntry& entry : bar->Entries()) {
      const SExtToolBarItem* item = bar->FindItem(entry.id);
      if (entry.kind == TBI_SEPARATOR || item == nullptr || !item->control) continue;
      CExtToolBarCmdUI answer;
      answer.m_nID = static_cast<UINT>(entry.id);
      answer.DoUpdate(browser, FALSE);
      EXPECT_EQ(::IsWindowEnabled(item->window) != FALSE, answer.enabled != FALSE) << entry.id;
    }
  }
  // The user bar's filter button, clicked, leaves the keyboard with the browser.
  const HWND filter = rebar->GetToolBar(CKluManagerReBar::kUserToolBar)->FindItem(10413)->window;
  ::SetFocus(filter);
  ::SendMessageW(filter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  ::SendMessageW(filter, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  host::PumpMessages();
  const HWND focus = ::GetFocus();
  EXPECT_TRUE(focus == browser->GetSafeHwnd() || ::IsChild(browser->GetSafeHwnd(), focus));
  // The user bar's band hides and comes back.
  const auto hidden = [&] {
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE;
    rebar->GetBandInfo(static_cast<UINT>(rebar->BandIndexOfBar(CKluManagerReBar::kUserToolBar)), &band);
    return (band.fStyle & RBBS_HIDDEN) != 0;
  };
  rebar->ShowToolBar(CKluManagerReBar::kUserToolBar, FALSE);
  EXPECT_TRUE(hidden());
  rebar->ShowToolBar(CKluManagerReBar::kUserToolBar, TRUE);
  EXPECT_FALSE(hidden());
  CloseAndExit();
}

// The stored layouts reach the Manager's rebar through the tab set: a bar's visibility shows or
// hides its band, a new layout rebuilds the bar, and a new icon size resizes every band; the
// browser's own bar follows bar 2 only.
TEST_F(ModuleTabSetTest, TheLayoutsShowHideRebuildAndResizeTheManagersBands) {
  ASSERT_TRUE(Start());
  CKluManagerReBar* rebar = theModuleTabSet.GetActiveManagerBar()->GetManagerRebar();
  ASSERT_NE(rebar, nullptr);
  auto* browser = static_cast<CKluBrowser*>(CWnd::FromHandlePermanent(theModuleTabSet.GetActiveBrowserWindow()));
  ASSERT_NE(browser, nullptr);
  const auto band = [&](int layout) {
    REBARBANDINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = RBBIM_STYLE | RBBIM_CHILDSIZE;
    rebar->GetBandInfo(static_cast<UINT>(rebar->BandIndexOfBar(layout)), &info);
    return info;
  };
  const auto hidden = [&](int layout) { return (band(layout).fStyle & RBBS_HIDDEN) != 0; };
  for (const int layout : {CKluManagerReBar::kMainToolBar, CKluManagerReBar::kUserToolBar}) {
    const int other = layout == CKluManagerReBar::kMainToolBar ? CKluManagerReBar::kUserToolBar
                                                               : CKluManagerReBar::kMainToolBar;
    theToolBarLayouts.SetVisible(layout, FALSE);
    EXPECT_TRUE(hidden(layout)) << layout;
    EXPECT_FALSE(hidden(other)) << layout;
    theToolBarLayouts.SetVisible(layout, TRUE);
    EXPECT_FALSE(hidden(layout)) << layout;
  }
  // A shorter main bar: the bar holds just that, and its band is as wide as its items.
  const std::vector<SExtToolBarEntry> before = theToolBarLayouts.GetLayout(CKluManagerReBar::kMainToolBar)->items;
  const std::vector<SExtToolBarEntry> shorter(before.begin(), before.begin() + 2);
  theToolBarLayouts.SetLayout(CKluManagerReBar::kMainToolBar, shorter);
  CExtToolBarCtrl* main = rebar->GetToolBar(CKluManagerReBar::kMainToolBar);
  EXPECT_EQ(main->Entries(), shorter);
  EXPECT_EQ(static_cast<int>(band(CKluManagerReBar::kMainToolBar).cxMinChild),
            main->CalcGroupWidth(main->GetItemGroup()));
  theToolBarLayouts.SetLayout(CKluManagerReBar::kMainToolBar, before);
  EXPECT_EQ(main->Entries(), before);
  // Large icons: every band takes the large buttons' height, and the small ones' again.
  for (const int mode : {1, 0}) {
    theToolBarLayouts.Refresh(-1, TRUE, mode);
    int icon = 0;
    int button = 0;
    CThemeManager::GetToolButtonSize(mode == 1, &icon, &button);
    for (const int layout : {CKluManagerReBar::kMainToolBar, CKluManagerReBar::kUserToolBar}) {
      EXPECT_EQ(static_cast<int>(band(layout).cyMinChild), button) << mode << " " << layout;
    }
    CKluBrowserReBar& own = browser->GetReBar();
    REBARBANDINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = RBBIM_CHILDSIZE;
    own.GetBandInfo(static_cast<UINT>(own.BandIndexOfBar(CKluBrowserReBar::kNavigateToolBar)), &info);
    EXPECT_EQ(static_cast<int>(info.cyMinChild), button) << mode;
  }
  CloseAndExit();
}

// The menu a right click on a rebar's tool bar opens: the bars this rebar holds, checked while
// they show, and the customize item; choosing a bar hides its band and choosing it again brings
// it back. A bar hidden there is stored hidden for the next start.
TEST_F(ModuleTabSetTest, TheRebarsMenuTogglesTheBarsItHolds) {
  ASSERT_TRUE(Start());
  CKluManagerReBar* manager = theModuleTabSet.GetActiveManagerBar()->GetManagerRebar();
  ASSERT_NE(manager, nullptr);
  auto* browser = static_cast<CKluBrowser*>(CWnd::FromHandlePermanent(theModuleTabSet.GetActiveBrowserWindow()));
  ASSERT_NE(browser, nullptr);
  // The navigation bar shows in the browser's own rebar for this test.
  theToolBarLayouts.SetVisible(CKluBrowserReBar::kNavigateToolBar, TRUE);
  const struct {
    CKluNavigationReBar* rebar;
    int bar;
    std::vector<UINT> commands;
    std::vector<bool> shownBeforeEachChoice;
  } rows[] = {
      {manager, CKluManagerReBar::kMainToolBar, {10700, 10701, 10704}, {true, false}},
      {manager, CKluManagerReBar::kUserToolBar, {10700, 10701, 10704}, {true, false}},
      {&browser->GetReBar(), CKluBrowserReBar::kNavigateToolBar, {10702, 10704}, {true, false, true}},
  };
  for (const auto& row : rows) {
    const UINT command = CKluNavigationReBar::kFirstBarCommand + static_cast<UINT>(row.bar);
    for (const bool shown : row.shownBeforeEachChoice) {
      std::vector<ExtMenuItem> items;
      host::WhenIdle([&] {
        const HWND popup = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr);
        auto* level = static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(popup));
        if (level == nullptr) return;
        int chosen = -1;
        for (int i = 0; i < level->ItemCount(); ++i) {
          items.push_back(level->Item(i));
          if (level->Item(i).nCommand == command) chosen = i;
        }
        // The choice closes the menu and its popup.
        if (chosen >= 0) level->ActivateItem(chosen);
      });
      // A right click on the bar reaches its rebar.
      const HWND bar = row.rebar->GetToolBar(row.bar)->GetSafeHwnd();
      RECT place{};
      ::GetWindowRect(bar, &place);
      ::SendMessageW(bar, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar), MAKELPARAM(place.left + 2, place.top + 2));
      std::vector<UINT> listed;
      for (const ExtMenuItem& item : items) {
        if (item.bSeparator) continue;
        listed.push_back(item.nCommand);
        if (item.nCommand == command) EXPECT_EQ(item.bChecked != FALSE, shown) << row.bar;
        if (item.nCommand == CKluNavigationReBar::kCustomizeCommand) EXPECT_FALSE(item.bGrayed) << "no sheet is open";
      }
      EXPECT_EQ(listed, row.commands) << row.bar;
      EXPECT_EQ(theToolBarLayouts.IsVisible(row.bar) != FALSE, !shown) << row.bar;
      REBARBANDINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = RBBIM_STYLE;
      row.rebar->GetBandInfo(static_cast<UINT>(row.rebar->BandIndexOfBar(row.bar)), &info);
      EXPECT_EQ((info.fStyle & RBBS_HIDDEN) != 0, shown) << row.bar;
    }
  }
  CloseAndExit();
  for (const auto& row : rows) {
    const int stored = KbaLoadRegIntW(theToolBarLayouts.GetLayout(row.bar)->key, L"bVisible", -1, -1, 1, 0);
    EXPECT_EQ(stored, row.shownBeforeEachChoice.size() % 2 == 0 ? 1 : 0) << row.bar;
  }
}

TEST_F(ModuleTabSetTest, TheClosingFrameStoresTheSplitModeAndTheManagerLayout) {
  ASSERT_TRUE(Start());
  KbaDeleteRegKeyRecursiveW(CManagerTabBar::kLayoutKey, 0);
  theModuleTabSet.SetActiveSplitMode(2);
  theModuleTabSet.SetActiveSplitMode(0);
  const HWND navigator = theModuleTabSet.GetNavigator()->GetSafeHwnd();
  CloseAndExit();
  EXPECT_EQ(KbaLoadRegIntW(L"Windows\\Browse", L"BrowseSplitMode", -1, INT32_MIN, INT32_MAX, 0), 2);
  EXPECT_EQ(KbaLoadRegIntW(CManagerTabBar::kLayoutKey, L"version", -1, INT32_MIN, INT32_MAX, 0),
            CManagerTabBar::kLayoutVersion);
  EXPECT_FALSE(::IsWindow(navigator));
  EXPECT_EQ(theModuleTabSet.GetNavigator(), nullptr);
  EXPECT_EQ(app_.GetCoordinatorRecord().GetNavigator(), nullptr);

}

}  // namespace

namespace {

// The commands of a menu from the top, 0 for a separator, with the grey ones marked negative.
std::vector<int> MenuItems(HMENU menu) {
  std::vector<int> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const int id = static_cast<int>(GetMenuItemID(menu, i));
    const bool grey = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
    items.push_back(grey ? -id : id);
  }
  return items;
}

// The command table takes its texts from the main bar's menus; the panel commands get theirs here.
void GiveCommandTexts(std::initializer_list<int> ids) {
  for (int id : ids) {
    CommandRecord* record = CCommandTable::FindRecord(id);
    ASSERT_NE(record, nullptr) << id;
    if (record->text != nullptr) continue;
    const std::wstring text = L"Command " + std::to_wstring(id);
    record->text = new wchar_t[text.size() + 1];
    std::copy(text.c_str(), text.c_str() + text.size() + 1, record->text);
  }
}

// The frame's pixel at a point of a window's client area, as a COLORREF.
COLORREF FramePixel(HWND frame, HWND window, POINT point) {
  ::ClientToScreen(window, &point);
  RECT frameRect{};
  ::GetWindowRect(frame, &frameRect);
  const kp::ui::SurfaceView view = kp::ui::TopLevelSurface(frame);
  const size_t x = static_cast<size_t>(point.x - frameRect.left);
  const size_t y = static_cast<size_t>(point.y - frameRect.top);
  const uint32_t pixel = view.pixels[y * static_cast<size_t>(view.stride) + x];
  return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

// The navigator panel takes the tab set's navigator window into its content area, with the
// panel's frame painted all around it also on the first paint, and gives it back hidden.
TEST_F(ModuleTabSetTest, TheNavigatorPanelShowsTheNavigatorInsideItsFrame) {
  ASSERT_TRUE(Start());
  CManagerTabBar* manager = theModuleTabSet.GetActiveManagerBar();
  ASSERT_NE(manager, nullptr);
  CPanelView* panel = manager->FindPanelViewOfType(kPanelNavigator);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(theModuleTabSet.GetNavigator(), nullptr);
  const HWND navigator = theModuleTabSet.GetNavigator()->GetSafeHwnd();
  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  EXPECT_EQ(::GetAncestor(navigator, GA_PARENT), panel->GetSafeHwnd());
  EXPECT_EQ(panel->GetContent(), navigator);
  const RECT content = panel->GetContentRect();
  ASSERT_FALSE(::IsRectEmpty(&content));
  EXPECT_EQ(WindowRectIn(navigator, panel->GetSafeHwnd()),
            (Edges{content.left, content.top, content.right, content.bottom}));

  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  const LONG middle = (content.top + content.bottom) / 2;
  const auto expectFramed = [&](const char* when) {
    host::PumpMessages();
    EXPECT_TRUE(::IsWindowVisible(navigator)) << when;
    EXPECT_EQ(FramePixel(frame, panel->GetSafeHwnd(), POINT{content.left - 1, middle}), scheme.clrShadow) << when;
    EXPECT_EQ(FramePixel(frame, panel->GetSafeHwnd(), POINT{content.right, middle}), scheme.clrHighlight) << when;
    EXPECT_EQ(FramePixel(frame, panel->GetSafeHwnd(), POINT{content.left + 1, middle}), scheme.clrWindow) << when;
    // The right edge inside is the navigator's tree (its scroll bar), not the frame's line.
    EXPECT_NE(FramePixel(frame, panel->GetSafeHwnd(), POINT{content.right - 1, middle}), scheme.clrHighlight) << when;
  };
  expectFramed("first paint");
  theModuleTabSet.OpenEditorTab();
  theModuleTabSet.ActivateTabOfBar(manager);
  ASSERT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
  expectFramed("back from an editor tab");

  // Closed, the panel hands the window back hidden and without a parent; the tab set keeps it.
  RunPanelMenuCommand(*panel, kClosePanelCommand, theModuleTabSet.GetActiveBrowserWindow());
  EXPECT_EQ(manager->FindPanelViewOfType(kPanelNavigator), nullptr);
  ASSERT_TRUE(::IsWindow(navigator));
  EXPECT_EQ(::GetAncestor(navigator, GA_PARENT), ::GetDesktopWindow());
  EXPECT_FALSE(::IsWindowVisible(navigator));
  EXPECT_EQ(theModuleTabSet.GetNavigator()->GetSafeHwnd(), navigator);
  CloseAndExit();
  EXPECT_FALSE(::IsWindow(navigator));
}

TEST_F(ModuleTabSetTest, ThePanelMenuOffersTheManagersCommandsAndRunsThemThroughTheTabs) {
  ASSERT_TRUE(Start());
  GiveCommandTexts({10507, 10505, 10508, 10511, 10529, 10537, 10536, 10520});
  ASSERT_EQ(GetPanelMenuHost(), &theModuleTabSet);
  CManagerTabBar* manager = theModuleTabSet.GetActiveManagerBar();
  ASSERT_NE(manager, nullptr);
  CPanelView* browserPanel = manager->FindPanelViewOfType(kPanelBrowse);
  CPanelView* navigatorPanel = manager->FindPanelViewOfType(kPanelNavigator);
  ASSERT_NE(browserPanel, nullptr);
  ASSERT_NE(navigatorPanel, nullptr);
  HWND browser = theModuleTabSet.GetActiveBrowserWindow();
  const struct {
    CPanelView* view;
    int browsers;  // the split mode before the menu opens
    std::vector<int> items;
  } cases[] = {
      // The last browser panel cannot close.
      {browserPanel, 0, {10507, 10505, 10508, 0, 10511, 0, -static_cast<int>(kClosePanelCommand)}},
      {browserPanel, 2, {10507, 10505, 10508, 0, 10511, 0, static_cast<int>(kClosePanelCommand)}},
      {navigatorPanel, 0, {10529, 10537, 10536, 10520, 0, static_cast<int>(kClosePanelCommand)}},
  };
  for (const auto& c : cases) {
    theModuleTabSet.SetActiveSplitMode(c.browsers);
    const HMENU menu = BuildPanelContextMenu(*c.view, browser);
    ASSERT_NE(menu, nullptr);
    std::vector<int> items = MenuItems(menu);
    // Only the commands the browser cannot carry out are grey; the module's own stay as they are.
    for (int& item : items) {
      if (item < 0 && -item != static_cast<int>(kClosePanelCommand)) item = -item;
    }
    EXPECT_EQ(items, c.items) << c.view->GetPanelType() << " with split " << c.browsers;
    DestroyMenu(menu);
  }

  // The split commands go through the tabs, a new editor tab through the frame, and the panel
  // commands to the browser.
  RunPanelMenuCommand(*browserPanel, 10508, browser);
  EXPECT_EQ(theModuleTabSet.GetActiveSplitMode(), 2);
  RunPanelMenuCommand(*browserPanel, 10507, browser);
  EXPECT_EQ(theModuleTabSet.GetActiveBrowserCount(), 1);
  // The second browser took the keyboard when it opened, so it is the one that stays.
  browser = theModuleTabSet.GetActiveBrowserWindow();
  SentTo().clear();
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordSent, nullptr, GetCurrentThreadId());
  RunPanelMenuCommand(*navigatorPanel, 10529, browser);
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(SentTo()[WM_COMMAND].count(browser));
  // The browser hands the panel command on to the frame, whose tabs toggle the navigator.
  EXPECT_EQ(manager->FindPanelViewOfType(kPanelNavigator), nullptr);
  ::SendMessageW(browser, WM_COMMAND, 10529, 0);
  navigatorPanel = manager->FindPanelViewOfType(kPanelNavigator);
  ASSERT_NE(navigatorPanel, nullptr);
  RunPanelMenuCommand(*navigatorPanel, kClosePanelCommand, browser);
  EXPECT_EQ(manager->FindPanelViewOfType(kPanelNavigator), nullptr);
  RunPanelMenuCommand(*browserPanel, 10511, browser);
  host::PumpMessages();
  ASSERT_EQ(theModuleTabSet.GetTabCount(), 2);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kEditor);
  CloseAndExit();
  EXPECT_EQ(GetPanelMenuHost(), nullptr);
}

// The panel menu's split radios and panel checks come from the browser's update requests, which
// read the active Manager tab's split mode and panels through the tab set.
TEST_F(ModuleTabSetTest, ThePanelMenuMarksTheManagersSplitModeAndShownPanels) {
  ASSERT_TRUE(Start());
  GiveCommandTexts({10507, 10505, 10508, 10511, 10529, 10537, 10536, 10520});
  ASSERT_EQ(GetManagerLayoutState(), &theModuleTabSet);
  CManagerTabBar* manager = theModuleTabSet.GetActiveManagerBar();
  ASSERT_NE(manager, nullptr);
  CPanelView* browserPanel = manager->FindPanelViewOfType(kPanelBrowse);
  ASSERT_NE(browserPanel, nullptr);
  HWND browser = theModuleTabSet.GetActiveBrowserWindow();
  const auto marked = [&](const CPanelView& view, UINT command) {
    const HMENU menu = BuildPanelContextMenu(view, browser);
    const UINT state = menu != nullptr ? GetMenuState(menu, command, MF_BYCOMMAND) : static_cast<UINT>(-1);
    EXPECT_NE(state, static_cast<UINT>(-1)) << command << " is not in the menu";
    const bool on = state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
    if (menu) DestroyMenu(menu);
    return on;
  };
  for (const int mode : {0, 2, 1}) {
    theModuleTabSet.SetActiveSplitMode(mode);
    EXPECT_EQ(std::vector<bool>({marked(*browserPanel, 10507), marked(*browserPanel, 10505),
                                 marked(*browserPanel, 10508)}),
              std::vector<bool>({mode == 0, mode == 1, mode == 2}))
        << "split " << mode;
  }
  theModuleTabSet.SetActiveSplitMode(0);
  // The second browser took the keyboard when it opened, so it is the one that stays.
  browser = theModuleTabSet.GetActiveBrowserWindow();
  // The Manager starts with its navigator and without the task list; the checks follow the
  // panels as the browser's commands show and close them.
  CPanelView* navigator = manager->FindPanelViewOfType(kPanelNavigator);
  ASSERT_NE(navigator, nullptr);
  ASSERT_EQ(manager->FindPanelViewOfType(kPanelTasks), nullptr);
  const uint32_t shown = theModuleTabSet.GetActivePanelTypesShown();
  EXPECT_NE(shown & (1u << kPanelNavigator), 0u);
  EXPECT_TRUE(marked(*navigator, 10529));
  EXPECT_FALSE(marked(*navigator, 10520));
  EXPECT_EQ(marked(*navigator, 10537), (shown & (1u << kPanelPreview)) != 0);
  ::SendMessageW(browser, WM_COMMAND, 10520, 0);
  CPanelView* tasks = manager->FindPanelViewOfType(kPanelTasks);
  ASSERT_NE(tasks, nullptr);
  EXPECT_TRUE(marked(*tasks, 10520));
  ::SendMessageW(browser, WM_COMMAND, 10529, 0);
  EXPECT_EQ(manager->FindPanelViewOfType(kPanelNavigator), nullptr);
  EXPECT_FALSE(marked(*tasks, 10529));
  EXPECT_TRUE(marked(*tasks, 10520));
  CloseAndExit();
  EXPECT_EQ(GetManagerLayoutState(), nullptr);
}

}  // namespace

// A close that reaches the frame while a module's context menu runs its loop ends the menu and
// waits until that loop has returned: the module is still there when its menu call comes back,
// and the frame closes afterwards.
TEST_F(ModuleTabSetTest, AFrameCloseDuringAContextMenuWaitsUntilTheMenuHasReturned) {
  ASSERT_TRUE(Start());
  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  const HWND browser = theModuleTabSet.GetActiveBrowserWindow();
  ASSERT_TRUE(::IsWindow(browser));
  const HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, 100, L"Name");
  ::PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  const UINT chosen = ExtTrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, browser, nullptr, 0);
  ::DestroyMenu(menu);
  EXPECT_EQ(chosen, 0u);
  EXPECT_TRUE(::IsWindow(browser)) << "the module was destroyed under its own menu";
  host::PumpMessages();
  EXPECT_FALSE(::IsWindow(frame));
  app_.ExitInstance();
}

namespace {

// A converter window of this process: it names its tool window and rebar (none when asked for
// a bare one).
struct FakeConverter {
  HWND window = nullptr;
  HWND tool = nullptr;
  HWND rebar = nullptr;
};
std::map<HWND, FakeConverter>& Converters() {
  static std::map<HWND, FakeConverter> converters;
  return converters;
}

LRESULT FakeConverterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KLU_RAWCONVERTER) {
    const FakeConverter& converter = Converters()[hwnd];
    if (wParam == raw_converter::kToolWindow) return reinterpret_cast<LRESULT>(converter.tool);
    if (wParam == raw_converter::kRebarWindow) return reinterpret_cast<LRESULT>(converter.rebar);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

FakeConverter MakeConverter(const wchar_t* title, bool bare = false) {
  static const bool registered = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = FakeConverterProc;
    type.lpszClassName = L"ModuleTabSetTestConverter";
    return RegisterClassW(&type) != 0;
  }();
  EXPECT_TRUE(registered);
  FakeConverter converter;
  converter.window = CreateWindowExW(0, L"ModuleTabSetTestConverter", title, WS_POPUP, 0, 0, 300, 200, nullptr,
                                     nullptr, nullptr, nullptr);
  // Like the converter's own, its tool window and rebar are children of its window.
  const auto child = [&converter](const wchar_t* text) {
    return CreateWindowExW(0, L"ModuleTabSetTestConverter", text, WS_CHILD, 0, 0, 100, 20, converter.window, nullptr,
                           nullptr, nullptr);
  };
  if (!bare) {
    converter.tool = child(L"tool");
    converter.rebar = child(L"rebar");
  }
  Converters()[converter.window] = converter;
  return converter;
}

}  // namespace

// Code 1 hosts the converter's window in a RAW tab of its own: the window inside the tab's
// panel, its tool window on the main bar's tool place, its rebar in the rebar panel. Each tab
// follows its own converter's title; the capture of a converter's thread is seen; code 3 and
// a vanished window close the tab, handing the window back as a top-level window.
TEST_F(ModuleTabSetTest, AConverterWindowIsHostedInARawTabOfItsOwnUntilItGoes) {
  ASSERT_TRUE(Start());
  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  const auto send = [frame](WPARAM code, HWND converter) {
    return ::SendMessageW(frame, WM_KLU_RAWCONVERTER, code, reinterpret_cast<LPARAM>(converter));
  };
  const int tabs = theModuleTabSet.GetTabCount();
  const FakeConverter first = MakeConverter(L"Kdrk - /raw/IMG_1.CR2");
  theModuleTabSet.SetRawPending(TRUE);
  EXPECT_EQ(send(raw_converter::kHostMe, nullptr), 0) << "a null window is not hosted";
  ASSERT_EQ(send(raw_converter::kHostMe, first.window), 1);
  EXPECT_FALSE(theModuleTabSet.IsRawPending());
  ASSERT_EQ(theModuleTabSet.GetTabCount(), tabs + 1);
  const int index = theModuleTabSet.FindRawTab(first.window);
  ASSERT_EQ(index, tabs);
  EXPECT_EQ(theModuleTabSet.GetActiveIndex(), index);
  const ModuleTab& tab = theModuleTabSet.GetTab(index);
  EXPECT_EQ(tab.nKind, ModuleTab::kRaw);
  EXPECT_EQ(::GetParent(first.window), tab.pBar->GetSinglePanelView()->GetSafeHwnd());
  EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrW(first.window, GWL_STYLE)),
            static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN));
  const HWND mainBar = theModuleTabSet.GetMainBar()->GetSafeHwnd();
  EXPECT_EQ(::GetParent(first.tool), mainBar);
  EXPECT_TRUE(::IsWindowVisible(first.tool));
  const RECT place = theModuleTabSet.GetMainBar()->GetToolRect();
  EXPECT_EQ(WindowRectIn(first.tool, mainBar), (Edges{place.left, place.top, place.right, place.bottom}));
  EXPECT_EQ(::GetParent(first.rebar), theModuleTabSet.GetReBarPanel()->GetSafeHwnd());
  EXPECT_EQ(tab.hReBar, first.rebar);
  EXPECT_EQ(tab.hMainBarTool, first.tool);
  EXPECT_EQ(send(raw_converter::kHostMe, first.window), 0) << "a window is hosted once";
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs + 1);

  // A second converter gets a second tab, without tool window or rebar; titles stay apart.
  const FakeConverter second = MakeConverter(L"/raw/IMG_2.NEF", true);
  ASSERT_EQ(send(raw_converter::kHostMe, second.window), 1);
  const int secondIndex = theModuleTabSet.FindRawTab(second.window);
  ASSERT_EQ(secondIndex, tabs + 1);
  EXPECT_EQ(theModuleTabSet.GetTab(secondIndex).hReBar, nullptr);
  EXPECT_EQ(theModuleTabSet.GetTab(secondIndex).hMainBarTool, nullptr);
  EXPECT_EQ(send(raw_converter::kTitleChanged, first.window), 1);
  EXPECT_EQ(send(raw_converter::kTitleChanged, second.window), 1);
  EXPECT_EQ(std::wstring(theModuleTabSet.GetTab(index).szCaption), L"IMG_1.CR2");
  EXPECT_EQ(std::wstring(theModuleTabSet.GetTab(index).szFullText), L"/raw/IMG_1.CR2");
  EXPECT_EQ(std::wstring(theModuleTabSet.GetTab(secondIndex).szCaption), L"IMG_2.NEF");

  EXPECT_FALSE(theModuleTabSet.IsRawWindowCapturing());
  ::SetCapture(second.window);
  EXPECT_TRUE(theModuleTabSet.IsRawWindowCapturing());
  ::ReleaseCapture();
  EXPECT_FALSE(theModuleTabSet.IsRawWindowCapturing());

  // The first converter closes: its window is a top-level window without style again, and is
  // told to close.
  theModuleTabSet.SetRawPending(TRUE);
  EXPECT_EQ(send(raw_converter::kClosing, first.window), 1);
  EXPECT_EQ(theModuleTabSet.FindRawTab(first.window), -1);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs + 1);
  EXPECT_FALSE(theModuleTabSet.IsRawPending());
  ASSERT_TRUE(::IsWindow(first.window));
  EXPECT_EQ(::GetParent(first.window), nullptr);
  EXPECT_EQ(::GetWindowLongPtrW(first.window, GWL_STYLE), 0);
  host::PumpMessages();
  EXPECT_FALSE(::IsWindow(first.window));
  EXPECT_EQ(send(raw_converter::kClosing, first.window), 1) << "a window no tab holds changes nothing";
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs + 1);
  // The second one's window vanishes and a watched process ends: the watch's sweep closes the
  // tab whose window is gone, nothing else.
  ASSERT_GE(theModuleTabSet.FindRawTab(second.window), 0);
  ::DestroyWindow(second.window);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs + 1);
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(kp::CreateProcessFromArguments({"true"}, &info));
  ::CloseHandle(info.hThread);
  ASSERT_TRUE(app_.GetFrame()->WatchProcess(info.hProcess));
  theModuleTabSet.SetRawPending(TRUE);
  for (int i = 0; i < 600 && theModuleTabSet.GetTabCount() > tabs; ++i) {
    host::AdvanceClock(250);
    host::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(theModuleTabSet.IsRawPending());
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs);
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kRaw), 0);
  for (HWND window : {first.tool, first.rebar}) ::DestroyWindow(window);
  CloseAndExit();
}
