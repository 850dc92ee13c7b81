// SPDX-License-Identifier: GPL-3.0-or-later
// The main bar of a started application on the headless host: where its buttons and bars go in
// a window and in full screen, the menu set of each module kind, the news entries of the
// messages button, the check marks of the full-screen modes, the tips of the buttons and tabs.
#include "klu/shell/frame/main_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/dialogs/preferences/setup_sheet.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_fs_bar.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/messages/message_centre_list.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/updater_start.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/host_null.h"
#include "platform/ui/menu.h"
#include "platform/win/format.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// Loads a string resource and copies it out, so the result outlives the local CString.
std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}

// Looks the item up by position because separators have no command id. The zeroed buffer leaves an
// empty string for a row without text, which the news test relies on for its separators. Texts are
// cut at 255 characters.
std::wstring ItemText(HMENU menu, int position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return text;
}

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND child) {
  // A RECT is laid out as two POINTs, so mapping two points converts both corners in one call; the
  // null source window stands for screen coordinates.
  RECT rect{};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// RECT has no operator==, so the tests compare this text instead, and a failure prints readable
// numbers: {0, 4, 60, 28} becomes "0,4,60,28".
std::string Describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom);
}

// The result is in screen coordinates, the form in which the editor button test passes it to the
// host's Click.
POINT ScreenCentre(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The text of a tip: a whole window's (id null) or a rectangle's of the window.
std::wstring TipText(CToolTipCtrl& tips, HWND window, UINT_PTR id) {
  wchar_t text[256] = {};
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  // A tool is found by the pair of hwnd and uId. A tip for a whole window is registered under its
  // parent with the window handle as uId, and TTF_IDISHWND says so; a rectangle's tip is
  // registered under the window itself with a plain number.
  info.hwnd = id == 0 ? ::GetParent(window) : window;
  info.uFlags = id == 0 ? TTF_IDISHWND : 0;
  info.uId = id == 0 ? reinterpret_cast<UINT_PTR>(window) : id;
  info.lpszText = text;
  tips.SendMessage(TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
  return text;
}

// The check and enable states of the bar's update handlers for a loaded menu.
struct ItemState {
  bool checked;
  bool enabled;
};
// A command that isn't in the menu makes GetMenuState return all bits set, so it reads as checked
// and not enabled. MF_GRAYED alone decides about enabled.
ItemState StateOf(HMENU menu, UINT command) {
  const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  return {(state & MF_CHECKED) != 0, (state & MF_GRAYED) == 0};
}

// The caller owns the returned menu and must destroy it. The rows sit one level down: the tests go
// on with GetSubMenu(menu, 0).
HMENU LoadBarMenu(UINT id) {
  return CCommandTable::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), nullptr, nullptr, kContextAll, 0);
}

// Gives each test a started application in a window, not in full screen, and shuts it down again
// whatever state the test left the main window in.
class MainBar : public testing::Test {
 protected:
  void SetUp() override {
    // When the start fails, the test body is skipped but TearDown still runs. frameWindow_ is then
    // null, IsWindow answers false, and no close message is sent.
    ASSERT_TRUE(app_.InitInstance());
    frame_ = app_.GetFrame();
    // The raw handle is kept beside the frame pointer so that the closing tests and TearDown can
    // ask IsWindow without touching a frame object that may be gone.
    frameWindow_ = frame_->GetSafeHwnd();
    if (frame_->IsFullScreen()) frame_->LeaveFullScreen();
    // The bar is borrowed from the tab set and can be fetched only after InitInstance; the fixture
    // doesn't delete it.
    bar_ = theModuleTabSet.GetMainBar();
  }
  void TearDown() override {
    // A test may have closed the main window already.
    if (::IsWindow(frameWindow_)) ::SendMessageW(frameWindow_, WM_CLOSE, 0, 0);
    app_.ExitInstance();
  }

  // Declared before app_ so that the host exists before the application is constructed and is
  // still there while it is destroyed. Keep this order.
  kp::ui::null_host::Scope host_;
  CKluApp app_;
  CMainFrame* frame_ = nullptr;
  HWND frameWindow_ = nullptr;
  CMainBar* bar_ = nullptr;
};

// Drops down the first menu of the bar and chooses its close item as a click on the row does;
// answers whether the item was there to choose (present and enabled).
bool ChooseCloseItem(CExtMenuMaster& menu) {
  if (!menu.OpenBarItem(0) || menu.OpenLevel() == nullptr) return false;
  const CExtMenuPopup& level = *menu.OpenLevel();
  for (int index = 0; index < level.ItemCount(); ++index) {
    // A greyed row is passed over like a foreign one, so a disabled close item ends in false and
    // not in a click without effect.
    if (level.Item(index).nCommand != kCloseCommand || level.Item(index).bGrayed) continue;
    menu.OpenLevel()->ActivateItem(index);
    // Returns at once, because the choice may close the popup that level refers to.
    return true;
  }
  // Nothing was chosen, so the opened menu is closed again before the failure is reported.
  menu.CancelMenu();
  return false;
}

TEST(MainBarRows, TheLowerRowFollowsTheMenuFont) {
  // The cases fit a height of metric + 4 that never drops below 28: 24 is the last metric to give
  // 28, 25 gives 29 and 30 gives 34.
  const std::pair<int, int> cases[] = {{10, 28}, {24, 28}, {25, 29}, {30, 34}};
  for (const auto& [metric, height] : cases) EXPECT_EQ(MainBarLowerRowHeight(metric), height) << metric;
}

TEST_F(MainBar, ButtonsAndBarsTakeTheirPlacesInAWindowAndInFullScreen) {
  // The windowed pass has to come first: the second pass gets into full screen by toggling from
  // it.
  for (const BOOL fullScreen : {FALSE, TRUE}) {
    if (fullScreen) frame_->ToggleFullScreen(0);
    bar_->Layout();
    RECT client{};
    ::GetClientRect(bar_->GetSafeHwnd(), &client);
    const int width = client.right;
    const RECT close = ChildRect(bar_->CloseButton().GetSafeHwnd());
    const RECT minimize = ChildRect(bar_->MinimizeButton().GetSafeHwnd());
    EXPECT_EQ(::IsWindowVisible(bar_->CloseButton().GetSafeHwnd()), fullScreen);
    EXPECT_EQ(::IsWindowVisible(bar_->MinimizeButton().GetSafeHwnd()), fullScreen);
    // With a bar 1000 wide, the row of module buttons ends at 995 in a window. In full screen the
    // close button takes 977 to 995 and the minimize button 956 to 974, so the row ends at 956 -
    // 12 = 944.
    int right = width - 5;
    if (fullScreen) {
      EXPECT_EQ(Describe(close), Describe(RECT{width - 23, 6, width - 5, 24}));
      EXPECT_EQ(Describe(minimize), Describe(RECT{width - 44, 6, width - 26, 24}));
      right = minimize.left - 12;
    }
    // From the right: RAW, Editor, Viewer, Manager, 12 pixels apart, each 24 high from y 4.
    for (const UINT command : {kRawButton, kEditorButton, kViewerButton, kManagerButton}) {
      const RECT button = ChildRect(bar_->ModuleButton(command).GetSafeHwnd());
      EXPECT_EQ(button.right, right) << command << " full screen " << fullScreen;
      EXPECT_EQ(button.top, 4);
      EXPECT_EQ(button.bottom, 28);
      // The next button's expected right edge follows from the measured left edge of this one, so
      // the check holds for whatever width a button has.
      right = button.left - 12;
    }
    // The Manager button is the leftmost of the four, so the tabs get the room up to 5 pixels
    // before it, over the full height of the upper row.
    const RECT manager = ChildRect(bar_->ModuleButton(kManagerButton).GetSafeHwnd());
    EXPECT_EQ(Describe(ChildRect(bar_->Tabs().GetSafeHwnd())),
              Describe(RECT{0, 0, manager.left - 5, CMainBar::kUpperRowHeight}));
    // The lower row: the main menu at the right edge, the tool bar 10 pixels left of it.
    const RECT menu = ChildRect(bar_->MainMenuHost().GetSafeHwnd());
    EXPECT_EQ(menu.right, width - 2);
    EXPECT_GT(menu.left, CMainBar::kUpperRowHeight);
    const RECT tools = ChildRect(bar_->ToolBar().GetSafeHwnd());
    EXPECT_EQ(tools.right, menu.left - 10);
    EXPECT_GT(tools.right - tools.left, 0);
    // Its layout: the full-screen button with its drop-down, the second monitor, the messages.
    EXPECT_NE(bar_->ToolBar().GetComboButton(10512), nullptr);
    EXPECT_NE(bar_->ToolBar().GetToolButton(kSecondMonitorCommand), nullptr);
    EXPECT_NE(bar_->ToolBar().GetToolButton(kMessagesCommand), nullptr);
    // Checks just that the tool bar stays within the lower row; its exact height is left open.
    EXPECT_GE(tools.top, CMainBar::kUpperRowHeight);
    EXPECT_LE(tools.bottom, bar_->GetFullHeight());
  }
}

TEST_F(MainBar, EachModuleKindShowsItsMenuBarAndMarksItsButton) {
  struct Case {
    int kind;
    UINT button;
    const wchar_t* firstItem;  // the bar's first item, null for no bar
    const wchar_t* lastItem;
  };
  // Both editor kinds light the same Editor button, so the bar's last item is what tells their
  // menus apart: "F&ilters" against "&Page".
  const Case cases[] = {
      {ModuleTab::kEditor, kEditorButton, L"&File", L"F&ilters"},
      {ModuleTab::kVectorEditor, kEditorButton, L"&File", L"&Page"},
      {ModuleTab::kViewer, kViewerButton, L"&File", L"&View"},
      {ModuleTab::kManager, kManagerButton, L"&File", L"&Workspace"},
  };
  for (const Case& c : cases) {
    switch (c.kind) {
      case ModuleTab::kEditor: theModuleTabSet.OpenEditorTab(); break;
      case ModuleTab::kVectorEditor: theModuleTabSet.OpenVectorEditorTab(); break;
      case ModuleTab::kViewer: theModuleTabSet.OpenViewerTab(); break;
      // The Manager is the tab at index 0, so it is activated and not opened; the assertion below
      // confirms the kind.
      default: theModuleTabSet.Activate(0, FALSE); break;
    }
    ASSERT_EQ(theModuleTabSet.GetActiveKind(), c.kind);
    // Going through all four buttons also catches one that stayed active from the previous case,
    // not just a missing mark on the new one.
    for (const UINT button : {kManagerButton, kViewerButton, kEditorButton, kRawButton}) {
      EXPECT_EQ(bar_->ModuleButton(button).GetActive(), button == c.button) << c.kind << " button " << button;
    }
    CExtMenuMaster* menu = bar_->GetActiveMenuBar();
    ASSERT_NE(menu, nullptr);
    // The module master and the menu host must follow the active tab; a stale one would leave them
    // on the previous module's menu.
    EXPECT_EQ(CExtMenuMaster::ModuleBarMaster(), menu);
    EXPECT_EQ(bar_->ModuleMenuHost().pMaster, menu);
    ASSERT_GT(menu->BarItemCount(), 1);
    EXPECT_EQ(menu->BarItem(0).pszText, c.firstItem) << c.kind;
    EXPECT_EQ(menu->BarItem(menu->BarItemCount() - 1).pszText, c.lastItem) << c.kind;
  }
  // The main menu's two picture items stay the main-menu master's.
  EXPECT_EQ(CExtMenuMaster::MainMenuMaster(), &bar_->MainMenu());
  ASSERT_EQ(bar_->MainMenu().BarItemCount(), 2);
  EXPECT_EQ(bar_->MainMenu().BarItem(0).pszText, L"&Settings");
  EXPECT_EQ(bar_->MainMenu().BarItem(1).pszText, L"&Help");
}

// The close item of the Manager's File menu, whose commands go to the active browser, and of the
// main menu's first picture, whose commands go to the frame, closes the main window.
TEST_F(MainBar, TheManagersFileMenuClosesTheMainWindow) {
  theModuleTabSet.Activate(0, FALSE);
  CExtMenuMaster* menu = bar_->GetActiveMenuBar();
  ASSERT_NE(menu, nullptr);
  // The owner is the browser and not the frame, so this test covers the longer way: the close
  // command has to get from the browser to the main window.
  ASSERT_EQ(menu->GetOwner(), theModuleTabSet.GetActiveBrowserWindow());
  ASSERT_TRUE(ChooseCloseItem(*menu));
  // Lets the messages posted by the choice run before the window is checked. TearDown then finds
  // the handle dead and skips its own close.
  kp::ui::null_host::PumpMessages();
  EXPECT_FALSE(::IsWindow(frameWindow_));
}

TEST_F(MainBar, TheMainMenuClosesTheMainWindow) {
  // Here the frame itself owns the menu, so the command needs no forwarding by a browser.
  ASSERT_EQ(bar_->MainMenu().GetOwner(), frameWindow_);
  ASSERT_TRUE(ChooseCloseItem(bar_->MainMenu()));
  kp::ui::null_host::PumpMessages();
  EXPECT_FALSE(::IsWindow(frameWindow_));
}

TEST_F(MainBar, TheMainMenuOffersTheSettingsCommandsTheFrameCarriesOut) {
  const HMENU menu = LoadBarMenu(2026);  // the main menu
  ASSERT_NE(menu, nullptr);
  // Two steps down: the loaded menu's first popup is the main menu, and that one's first entry
  // holds the settings commands.
  const HMENU settings = GetSubMenu(GetSubMenu(menu, 0), 0);
  // The enable states come from the frame's update handlers, so they mean nothing before this
  // call.
  UpdateMenuCommands(settings, frameWindow_);
  for (const UINT command : {10534u, 10532u, 10531u, static_cast<UINT>(kCloseCommand)}) {
    EXPECT_TRUE(StateOf(settings, command).enabled) << command;
  }
  // Destroying the root also destroys its submenus, so settings needs no call of its own.
  DestroyMenu(menu);
}

// The frame's preferences command opens the sheet at the page it showed when it last closed.
TEST_F(MainBar, ThePreferencesCommandOpensTheSheetAtTheRememberedPage) {
  // Stored before the command is sent, since the sheet takes its start page from this value. The
  // page differs from 0, so a sheet that ignored the value would be noticed.
  KbaSaveRegIntW(CSetupSheet::kRegistryKey, CSetupSheet::kActivePageValue, 1, 0);
  // Stays -1 when the callback finds no sheet, which sets that failure apart from a sheet opened
  // at the wrong page.
  int opened = -1;
  // SendMessageW below returns after the command is done, so the open sheet must be inspected and
  // cancelled from inside that call, by this idle callback. For the same reason the captured
  // reference to opened is still valid.
  kp::ui::null_host::WhenIdle([&opened] {
    const HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, LoadText(CSetupSheet::kCaption).c_str());
    auto* sheet = dynamic_cast<CSetupSheet*>(CWnd::FromHandlePermanent(window));
    if (sheet == nullptr) return;
    opened = sheet->GetActiveIndex();
    ::SendDlgItemMessageW(window, IDCANCEL, BM_CLICK, 0, 0);
  });
  ::SendMessageW(frameWindow_, WM_COMMAND, CMainFrame::kPreferencesCommand, 0);
  EXPECT_EQ(opened, 1);
}

TEST_F(MainBar, TheFullScreenMenuChecksTheSwitchAndTheModeThatIsOn) {
  struct Case {
    BOOL on;
    int mode;
    bool checked[4];  // 10512, 10513, 10514, 10515
  };
  // The order matters: the frame stays in full screen from the second case on, so the later
  // toggles must change the mode and not leave full screen.
  const Case cases[] = {
      {FALSE, 0, {false, false, false, false}},
      {TRUE, 0, {true, true, false, false}},
      {TRUE, 1, {true, false, true, false}},
      {TRUE, 2, {true, false, false, true}},
  };
  for (const Case& c : cases) {
    if (c.on) {
      frame_->ToggleFullScreen(c.mode);
    } else if (frame_->IsFullScreen()) {
      frame_->LeaveFullScreen();
    }
    // A fresh menu for each case, so no check mark is carried over from the one before.
    const HMENU menu = LoadBarMenu(2027);
    ASSERT_NE(menu, nullptr);
    const HMENU modes = GetSubMenu(menu, 0);
    UpdateMenuCommands(modes, bar_->GetSafeHwnd());
    for (UINT i = 0; i < 4; ++i) {
      const ItemState state = StateOf(modes, 10512 + i);
      // Item 10512 is the switch and 10513 + mode the mode's own item: with mode 1 on, 10512 and
      // 10514 are checked.
      EXPECT_EQ(state.checked, c.checked[i]) << "on " << c.on << " mode " << c.mode << " item " << 10512 + i;
      EXPECT_TRUE(state.enabled);
    }
    DestroyMenu(menu);
  }
  // A mode chosen from the menu reaches the frame.
  ::SendMessageW(bar_->GetSafeHwnd(), WM_COMMAND, 10514, 0);
  // The loop ended in mode 2, so this shows a switch from one mode to another; 10512 then turns
  // full screen off.
  EXPECT_TRUE(frame_->IsFullScreenMode(1));
  ::SendMessageW(bar_->GetSafeHwnd(), WM_COMMAND, 10512, 0);
  EXPECT_FALSE(frame_->IsFullScreen());
}

TEST_F(MainBar, TheNewsMenuListsTheMessagesAboveItsOwnItems) {
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "main_bar_news.xml";
  std::ofstream(file) << "<messages>"
                         "<item id=\"7\" title=\"Spring update\" url=\"https://example.org/7\"/>"
                         "<group id=\"g\" title=\"Tips\">"
                         "<item id=\"8\" title=\"Sharper prints\" url=\"https://example.org/8\"/>"
                         "</group>"
                         "<item id=\"9\" title=\"Read already\" url=\"https://example.org/9\"/>"
                         "</messages>";
  CMsgCenterMessagesInKLU& messages = GetCoordinator()->GetMessages();
  messages.Load(file.wstring().c_str(), 13);
  // The group counts as an entry of its own: three items and one group make 4.
  ASSERT_EQ(messages.GetCount(), 4);
  // Indexes follow the document order with the group counted: 0 Spring update, 1 Tips, 2 Sharper
  // prints, 3 Read already.
  messages.MarkRead(3);

  const HMENU menu = LoadBarMenu(2028);
  ASSERT_NE(menu, nullptr);
  const HMENU news = GetSubMenu(menu, 0);
  InsertNewsItems(news, messages);
  struct Item {
    UINT command;  // 0 for a separator
    const wchar_t* text;
    ULONG_PTR isNew;
  };
  // An entry's command is 1624 plus its index in the list, so "Read already" at index 3 gets 1627.
  // Separators use up no number, the group does. A group's child is indented by four spaces, and a
  // group is not marked new.
  const Item expected[] = {
      {1624, L"Spring update", 1},    {0, L"", 0},  {1625, L"Tips", 0},
      {1626, L"    Sharper prints", 1}, {1627, L"Read already", 0}, {0, L"", 0},
      {10525, nullptr, 0},            {10526, nullptr, 0},
  };
  // Four entries, a separator before the group and one after the news make 6 rows; the menu's own
  // two items follow.
  ASSERT_EQ(GetMenuItemCount(news), static_cast<int>(std::size(expected)));
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
    const Item& item = expected[i];
    EXPECT_EQ(GetMenuItemID(news, i), item.command) << i;
    if (item.text != nullptr) EXPECT_EQ(ItemText(news, i), item.text) << i;
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    GetMenuItemInfoW(news, static_cast<UINT>(i), TRUE, &info);
    // The item data is compared for news entries alone, the rows whose commands lie from 1624 to
    // 1723.
    if (item.command >= 1624 && item.command <= 1723) EXPECT_EQ(info.dwItemData, item.isNew) << i;
  }
  UpdateMenuCommands(news, bar_->GetSafeHwnd());
  EXPECT_TRUE(StateOf(news, 10526).enabled);
  DestroyMenu(menu);

  // Mark all read: the next load finds nothing new; an entry's command opens nothing unsafe.
  ::SendMessageW(bar_->GetSafeHwnd(), WM_COMMAND, kMarkNewsReadCommand, 0);
  EXPECT_EQ(messages.GetNewCount(), 0);
  // Loading the same file again shows that the read marks outlast the list: entries 7 and 8 must
  // not come back as new.
  messages.Load(file.wstring().c_str(), 13);
  EXPECT_EQ(messages.GetNewCount(), 0);

  // Without messages the mark-all-read item is disabled.
  messages.RemoveAll();
  const HMENU empty = LoadBarMenu(2028);
  const HMENU own = GetSubMenu(empty, 0);
  InsertNewsItems(own, messages);
  // An empty list adds no separator either, so the two own items are all there is.
  EXPECT_EQ(GetMenuItemCount(own), 2);
  // The item is already disabled before the update pass, and the pass must not enable it again.
  EXPECT_FALSE(StateOf(own, 10526).enabled);
  UpdateMenuCommands(own, bar_->GetSafeHwnd());
  EXPECT_FALSE(StateOf(own, 10526).enabled);
  DestroyMenu(empty);
  std::filesystem::remove(file);
}

// The updater, another process of the user, stores news and announces them: the running
// application reads them again, and the news menu then lists them, the new one in bold.
TEST_F(MainBar, NewsAnnouncedByAnotherProcessAreReloadedAndTheNewOnesShowInBold) {
  CMsgCenterMessagesInKLU& messages = GetCoordinator()->GetMessages();
  // The wait below takes a count above 0 as the sign that the news were reloaded, so the list has
  // to start empty.
  ASSERT_EQ(messages.GetCount(), 0);
  const std::filesystem::path stored = kp::WideToUtf8(StoredMessagesPath(GetInstalledProduct().product));
  std::filesystem::create_directories(stored.parent_path());
  std::ofstream(stored) << "<messages>"
                           "<item id=\"21\" title=\"Autumn update\" url=\"https://example.org/21\"/>"
                           "<item id=\"22\" title=\"Opened before\" url=\"https://example.org/22\"/>"
                           "</messages>";
  // The id 22 was opened before: the updater's settings hold it.
  const std::wstring updaterKey = kp::FormatW(L"Software\\KELVO\\Autoupdater\\product.%04d", GetInstalledProduct().product);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, updaterKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring skip = L";22;";
  // The size is in bytes and includes the terminating null, as REG_SZ requires: four characters
  // and the null.
  RegSetValueExW(key, L"SkipMessages", 0, REG_SZ, reinterpret_cast<const BYTE*>(skip.c_str()),
                 static_cast<DWORD>((skip.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);

  PROCESS_INFORMATION info{};
  ASSERT_TRUE(kp::CreateProcessFromArguments({(kelvo::test::TestBinDir() / "klu_news_announcer").string()}, &info));
  // A limit, so that an announcement that doesn't arrive fails the test and doesn't hang it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for both the end of the process and the arrival of the news, as either can come first.
  // Pumping in between is needed because the announcement is handled on this thread; blocking on
  // the process handle would keep it from being delivered.
  while ((WaitForSingleObject(info.hProcess, 0) != WAIT_OBJECT_0 || messages.GetCount() == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    kp::ui::null_host::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Preset to a failure, so a GetExitCodeProcess that fails isn't taken for success. A process
  // still running at the deadline reports STILL_ACTIVE, which isn't 0 either.
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  EXPECT_EQ(code, 0u);
  ASSERT_EQ(messages.GetCount(), 2);
  // Both messages are listed, but id 22 is in SkipMessages, so 21 is the one new entry.
  EXPECT_EQ(messages.GetNewCount(), 1);

  const HMENU menu = LoadBarMenu(2028);
  ASSERT_NE(menu, nullptr);
  const HMENU news = GetSubMenu(menu, 0);
  InsertNewsItems(news, messages);
  const std::pair<const wchar_t*, ULONG_PTR> expected[] = {{L"Autumn update", 1}, {L"Opened before", 0}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ItemText(news, i), expected[i].first) << i;
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_DATA;
    GetMenuItemInfoW(news, static_cast<UINT>(i), TRUE, &item);
    EXPECT_EQ(item.dwItemData, expected[i].second) << i;  // the data asks the menu for bold
  }
  DestroyMenu(menu);
  std::filesystem::remove(stored);
}

TEST_F(MainBar, TheButtonsAndTabsShowTheirTips) {
  CToolTipCtrl& tips = bar_->ToolTip();
  const std::pair<UINT, UINT> buttons[] = {{kManagerButton, 30891}, {kViewerButton, 30893}, {kEditorButton, 30890},
                                           {kRawButton, 30892}};
  for (const auto& [command, tip] : buttons) {
    EXPECT_EQ(TipText(tips, bar_->ModuleButton(command).GetSafeHwnd(), 0), Text(tip)) << command;
  }
  EXPECT_EQ(TipText(tips, bar_->CloseButton().GetSafeHwnd(), 0), Text(30888));
  EXPECT_EQ(TipText(tips, bar_->MinimizeButton().GetSafeHwnd(), 0), Text(30889));

  // One tip per tab (its caption without a tip of its own) and the new-tab button's command.
  theModuleTabSet.OpenViewerTab();
  CMainTabCtrl& tabs = bar_->Tabs();
  // Brings the tab layout up to date after the new tab, before the tips that belong to its
  // rectangles are read.
  tabs.RecalcTabWidth();
  EXPECT_EQ(TipText(tabs.ToolTip(), tabs.GetSafeHwnd(), 1), Text(31746));
  EXPECT_EQ(TipText(tabs.ToolTip(), tabs.GetSafeHwnd(), 2), Text(31750));
  // Guards the next comparison, which would otherwise build on a null name.
  ASSERT_NE(CCommandTable::GetName(10511), nullptr);
  EXPECT_EQ(TipText(tabs.ToolTip(), tabs.GetSafeHwnd(), 3), CCommandTable::GetName(10511));
  // Tip ids count from 1: two tabs take 1 and 2, the new-tab button comes after them with 3.
  EXPECT_EQ(tabs.ToolTip().GetToolCount(), 3);
}

TEST_F(MainBar, TheSecondMonitorCommandNeedsASecondMonitor) {
  const HMENU menu = CreatePopupMenu();
  // The item starts out enabled, so the disabled state below can only come from the update pass.
  AppendMenuW(menu, MF_STRING, kSecondMonitorCommand, L"Second monitor");
  UpdateMenuCommands(menu, bar_->GetSafeHwnd());
  EXPECT_FALSE(StateOf(menu, kSecondMonitorCommand).enabled);
  EXPECT_FALSE(StateOf(menu, kSecondMonitorCommand).checked);
  DestroyMenu(menu);
}

TEST_F(MainBar, AClickOnTheModuleMenuBarDropsItsMenuDown) {
  // Also after the bar went into the full-screen bar and came back.
  frame_->ToggleFullScreen(1);
  theModuleTabSet.ShowFullScreenBar();
  theModuleTabSet.HideFullScreenBar();
  frame_->LeaveFullScreen();
  CExtMenuMaster* menu = bar_->GetActiveMenuBar();
  ASSERT_NE(menu, nullptr);
  // The item's rectangle is in the menu host's client coordinates, while Click takes a screen
  // point, hence the conversion.
  const RECT item = menu->BarItem(0).rcItem;
  POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ::ClientToScreen(bar_->ModuleMenuHost().GetSafeHwnd(), &point);
  kp::ui::null_host::Click(point);
  kp::ui::null_host::PumpMessages();
  EXPECT_NE(menu->OpenLevel(), nullptr);
  EXPECT_EQ(CExtMenuMaster::ActiveMaster(), menu);
  // Closes the popup so that no menu is open when TearDown closes the window.
  menu->CancelMenu();
}

TEST_F(MainBar, TheEditorButtonHasTheManagersBrowserEditItsPhotoUnlessAProgramIsStarting) {
  const HWND browser = theModuleTabSet.GetActiveBrowserWindow();
  ASSERT_NE(browser, nullptr);
  // Static because a hook procedure has to be a plain function: a lambda that captures can't
  // become one, but it may use a static. The loop clears it for each pass.
  static std::vector<HWND> edits;
  // WH_CALLWNDPROC sees sent messages before their window does, so the edit command is recorded
  // whatever the browser then does with it. The hook is limited to this thread.
  const HHOOK hook = SetWindowsHookExW(
      WH_CALLWNDPROC,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code >= 0 && sent->message == WM_COMMAND && LOWORD(sent->wParam) == 10029) edits.push_back(sent->hwnd);
        return CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  // Both passes make the same click; only the pending flag differs. Ending with FALSE leaves the
  // tab set without a pending program.
  for (const BOOL pending : {TRUE, FALSE}) {
    edits.clear();
    theModuleTabSet.SetRawPending(pending);
    kp::ui::null_host::Click(ScreenCentre(bar_->ModuleButton(kEditorButton).GetSafeHwnd()));
    kp::ui::null_host::PumpMessages();
    // Compares the whole list, so a command sent twice or to another window fails too.
    EXPECT_EQ(edits, pending ? std::vector<HWND>{} : std::vector<HWND>{browser}) << "pending " << pending;
  }
  UnhookWindowsHookEx(hook);
}

TEST_F(MainBar, AFrameThatLosesTheActivationEndsACtrlTabWalkAndHidesTheFullScreenBar) {
  namespace host = kp::ui::null_host;
  theModuleTabSet.OpenEditorTab();
  host::KeyDown(VK_CONTROL);
  // The first Tab with Ctrl held starts the walk and is reported as handled; the choice is still
  // open until Ctrl is released.
  EXPECT_EQ(theModuleTabSet.HandleKey(VK_TAB, 0), 1);
  EXPECT_TRUE(theModuleTabSet.IsCycling());
  // Ctrl is still held when another window takes the activation: nothing is activated.
  theModuleTabSet.Broadcast(WM_KLU_FRAMEACTIVATION, FALSE, 0);
  host::KeyUp(VK_CONTROL);
  EXPECT_FALSE(theModuleTabSet.IsCycling());
  // The release came after the walk had ended, so it must not switch to the tab the walk had
  // reached.
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kEditor);

  frame_->ToggleFullScreen(1);
  theModuleTabSet.ShowFullScreenBar();
  // Asserted first, so that the bar's later absence is the work of the broadcast and not of a bar
  // that never showed.
  ASSERT_TRUE(::IsWindowVisible(theModuleTabSet.GetFSBar()->GetSafeHwnd()));
  theModuleTabSet.Broadcast(WM_KLU_FRAMEACTIVATION, FALSE, 0);
  EXPECT_FALSE(::IsWindowVisible(theModuleTabSet.GetFSBar()->GetSafeHwnd()));
  frame_->LeaveFullScreen();
}

}  // namespace
