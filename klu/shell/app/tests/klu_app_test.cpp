// SPDX-License-Identifier: GPL-3.0-or-later
// The application object on the headless host: a start that reaches the main frame with its
// Manager tab and a shut-down that takes everything down again, the one-time reset of the
// settings, which messages restart idle processing, and the process reference that keeps the
// process alive for other threads.
#include "klu/shell/app/klu_app.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "kba/components.h"
#include "kba/kim_settings.h"
#include "kba/media_context.h"
#include "kba/orv_global.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/shell/app/help_topics.h"
#include "klu/shell/app/idle_processing.h"
#include "klu/shell/files/exit_deletions.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_fs_bar.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/help_request.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/master_tab_bar.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/settings/settings_commands.h"
#include "klu/shell/services/document_classes.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/window_placement.h"
#include "klu/wizards/first_run/first_run_wizard.h"
#include "klu/wizards/support_dialog.h"
#include "platform/com/com.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/hooks.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/web_page.h"
#include "platform/ui/window_host.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kPreferences[] = L"Preferences";

std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}

std::wstring WindowText(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

bool ValueExists(const wchar_t* key, const wchar_t* name) {
  return KbaLoadRegIntW(key, name, -12345, INT32_MIN, INT32_MAX, 0) != -12345;
}

class KluApp : public testing::Test {
 protected:
  // Closes the main window as the user does and shuts the application down.
  void CloseAndExit() {
    CMainFrame* frame = app_.GetFrame();
    ASSERT_NE(frame, nullptr);
    const HWND hwnd = frame->GetSafeHwnd();
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    app_.ExitInstance();
  }

  // The windows the full-screen tests watch.
  struct FullScreenWindows {
    CMainFrame* frame;
    HWND hwnd;
    HWND fsBar;
    HWND mainBar;
  };
  // An earlier test may have left the program in full screen, which a start restores.
  FullScreenWindows StartWindowed() {
    CMainFrame* frame = app_.GetFrame();
    if (frame->IsFullScreen()) frame->LeaveFullScreen();
    return {frame, frame->GetSafeHwnd(), theModuleTabSet.GetFSBar()->GetSafeHwnd(),
            theModuleTabSet.GetMainBar()->GetSafeHwnd()};
  }

  // The first-run wizard, when the start shows one, is cancelled as soon as it waits; `seen`
  // tells whether it showed before the media context and the main frame existed.
  static void CancelTheFirstRunWizard(bool& seen) {
    kp::ui::null_host::WhenIdle([&seen] {
      const HWND shown = ::GetActiveWindow();
      seen = dynamic_cast<CFirstRunWizard*>(CWnd::FromHandlePermanent(shown)) != nullptr &&
             GetAppMediaContext() == nullptr && GetMainFrame() == nullptr;
      if (shown) ::PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
    });
  }

  kp::ui::null_host::Scope host_;
  CKluApp app_;
};

TEST_F(KluApp, AFirstStartShowsTheFirstRunWizardBeforeTheOptionsAndNotAgain) {
  KbaInit();
  KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
  KbaSaveRegIntW(kPreferences, L"PreventFirstRunWizard", 0, 0);
  KbaDone();
  bool seen = false;
  CancelTheFirstRunWizard(seen);
  ASSERT_TRUE(app_.InitInstance());
  EXPECT_TRUE(seen);
  EXPECT_EQ(KbaLoadRegIntW(kPreferences, L"PreventFirstRunWizard", 0, 0, 1, 0), 1);
  CloseAndExit();
}

TEST_F(KluApp, StartsWithTheManagerTabAndEndsInReverse) {
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(GetTheApp(), &app_);
  EXPECT_EQ(GetCoordinator(), &app_.GetCoordinatorRecord());
  EXPECT_EQ(GetMainFrame(), frame);
  EXPECT_EQ(AfxGetMainWnd(), frame);
  ASSERT_NE(app_.GetMediaContext(), nullptr);
  EXPECT_EQ(GetAppMediaContext(), app_.GetMediaContext());
  EXPECT_EQ(WindowText(frame->GetSafeHwnd()), Text(100) + L" x64");
  EXPECT_EQ(KimGetMessageCallback(), &KluMessageCallback);
  EXPECT_TRUE(IsIdleHookInstalled());
  EXPECT_NE(kp::ui::CreateSchemeRequest(kp::ui::kMemoryImageScheme), nullptr);  // the pages' pictures are served

  // One Manager tab, its module window below the main bar and the Manager's rebar with the
  // browser's tool bars.
  ASSERT_EQ(theModuleTabSet.GetTabCount(), 1);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
  EXPECT_EQ(std::wstring(theModuleTabSet.GetTab(0).szCaption), Text(31746));
  const HWND browser = theModuleTabSet.GetTab(0).pBar->GetSafeHwnd();
  EXPECT_TRUE(::IsWindowVisible(browser));
  RECT rect{};
  ::GetWindowRect(browser, &rect);
  ::MapWindowPoints(nullptr, frame->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
  const int rebarHeight = theModuleTabSet.GetReBarPanel()->GetReBarHeight();
  EXPECT_GT(rebarHeight, 0);
  EXPECT_EQ(rect.top, theModuleTabSet.GetMainBar()->GetFullHeight() + rebarHeight);

  CloseAndExit();
  EXPECT_EQ(GetTheApp(), nullptr);
  EXPECT_EQ(GetMainFrame(), nullptr);
  EXPECT_EQ(GetAppMediaContext(), nullptr);
  EXPECT_EQ(app_.GetMediaContext(), nullptr);
  EXPECT_FALSE(IsIdleHookInstalled());
  EXPECT_EQ(KimGetMessageCallback(), nullptr);
  EXPECT_EQ(kp::ui::CreateSchemeRequest(kp::ui::kMemoryImageScheme), nullptr);
  // The frame stored its placement on the way out.
  KbaInit();
  EXPECT_TRUE(ValueExists(L"Windows\\Main", L"ShowState"));
  KbaDone();
}

// The start makes the page engine's start object and its global object, which hears the
// events of the program's thread; the end releases both.
TEST_F(KluApp, TheStartMakesThePageEnginesGlobalObjectForItsThread) {
  ASSERT_TRUE(app_.InitInstance());
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made), S_OK);
  auto* global = static_cast<IOrvGlobal*>(made);
  made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_OrvGlobalTest, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made), S_OK);
  EXPECT_EQ(made, global);  // one object behind both classes
  static_cast<IOrvGlobal*>(made)->Release();
  int heard = 0;
  void* node = nullptr;
  ASSERT_EQ(global->AddListener([](void* count, IUnknown*, uint32_t, void*) { ++*static_cast<int*>(count); }, &heard,
                                &node),
            S_OK);
  EXPECT_EQ(global->FireEvent(nullptr, 450, nullptr), S_OK);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(global->RemoveListener(node), S_OK);
  global->Release();
  CloseAndExit();
}

// A background copy of one large file, paused before it starts; removed with its folders at the end.
class PausedCopy {
 public:
  PausedCopy()
      : from_(std::filesystem::temp_directory_path() / ("klu-end-from-" + std::to_string(::getpid()))),
        to_(std::filesystem::temp_directory_path() / ("klu-end-to-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(from_);
    std::filesystem::create_directories(to_);
    std::ofstream(from_ / "big.tif", std::ios::binary) << std::string(8 << 20, 'k');
    std::wstring files = (from_ / "big.tif").wstring();
    files.push_back(L'\0');
    started_ = RunFileOperation(nullptr, to_.wstring().c_str(), files.c_str(), FileOperationCopy, FALSE, FALSE) &&
               !RunningFileOperations().empty();
    if (started_) RunningFileOperations().back()->PressPauseButton();
  }
  ~PausedCopy() {
    std::filesystem::remove_all(from_);
    std::filesystem::remove_all(to_);
  }
  bool Started() const { return started_; }
  // Nothing was written and the source stays.
  bool LeftNoTrace() const { return std::filesystem::is_empty(to_) && std::filesystem::exists(from_ / "big.tif"); }

 private:
  std::filesystem::path from_;
  std::filesystem::path to_;
  bool started_ = false;
};

// A close pressed while a background copy runs brings the copy's progress forward and keeps the
// frame (the running copy window program shows it). The copy still ends with the program: when
// the frame is destroyed without that question, and when the program ends with its frame still
// open, as it does once the display is gone.
TEST_F(KluApp, TheFramesEndCancelsABackgroundCopyAndWaitsForItsThread) {
  ASSERT_TRUE(app_.InitInstance());
  const PausedCopy copy;
  ASSERT_TRUE(copy.Started());
  ::DestroyWindow(app_.GetFrame()->GetSafeHwnd());
  EXPECT_TRUE(RunningFileOperations().empty());
  EXPECT_TRUE(copy.LeftNoTrace());
  app_.ExitInstance();
}

TEST_F(KluApp, AnEndWithTheFrameStillOpenCancelsABackgroundCopyToo) {
  ASSERT_TRUE(app_.InitInstance());
  const PausedCopy copy;
  ASSERT_TRUE(copy.Started());
  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  app_.ExitInstance();
  EXPECT_TRUE(RunningFileOperations().empty());
  EXPECT_TRUE(copy.LeftNoTrace());
  ::DestroyWindow(frame);  // the process's own end would take it
}

// A web fetch worker handed to the application outlives its window but not the program: the
// end waits for its thread and deletes it.
class SlowWorker : public CThread {
 public:
  explicit SlowWorker(std::atomic<int>& state) : CThread(nullptr, nullptr), state_(state) {}
  ~SlowWorker() override { state_ = state_ == 1 ? 2 : -1; }

 protected:
  DWORD Run() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    state_ = 1;
    return 0;
  }

 private:
  std::atomic<int>& state_;
};

TEST_F(KluApp, TheEndWaitsForTheWebFetchWorkersAndDeletesThem) {
  ASSERT_TRUE(app_.InitInstance());
  std::atomic<int> state{0};
  auto* worker = new SlowWorker(state);
  worker->Start();
  app_.GetWebFetchThreads().Add(worker);
  CloseAndExit();
  EXPECT_EQ(state, 2) << "the worker ended its run and was deleted at the end (0: still there, -1: deleted early)";
}

TEST_F(KluApp, LoadDefaultSettingsResetsOnceAndKeepsTheCacheAndTheRootValues) {
  KbaInit();
  KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
  KbaSaveRegStringW(kPreferences, L"LoadSettingsAtStartup", L"Load Default Settings", 0);
  KbaSaveRegIntW(L"Preferences\\Cache", L"Kept", 1, 0);
  KbaSaveRegIntW(L"Preferences\\General", L"Dropped", 1, 0);
  KbaSaveRegIntW(L"Browser", L"Dropped", 1, 0);
  KbaSaveRegIntW(L"", L"CPUAccel", 0, 0);
  KbaDone();

  // The reset forgets that the first start was done.
  bool wizard = false;
  CancelTheFirstRunWizard(wizard);
  ASSERT_TRUE(app_.InitInstance());
  EXPECT_TRUE(wizard);
  EXPECT_TRUE(ValueExists(L"Preferences\\Cache", L"Kept"));
  EXPECT_TRUE(ValueExists(L"", L"CPUAccel"));
  EXPECT_FALSE(ValueExists(L"Preferences\\General", L"Dropped"));
  EXPECT_FALSE(ValueExists(L"Browser", L"Dropped"));
  EXPECT_EQ(LoadRegString(kPreferences, L"LoadSettingsAtStartup", L"none"), L"none");
  CloseAndExit();
}

TEST_F(KluApp, StartRegistersTheDocumentTypesAndExitDeletesTheListedFiles) {
  const std::filesystem::path handedOut = std::filesystem::path(testing::TempDir()) / "klu_app_handed_out.jpg";
  std::ofstream(handedOut) << "x";
  KbaInit();
  KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
  ASSERT_TRUE(AddFileToDeleteAtExit(kp::Utf8ToWide(handedOut.string()).c_str()));
  KbaDone();

  ASSERT_TRUE(app_.InitInstance());
  // The page document and the archive's medium files are the suite's; nothing is left to update.
  EXPECT_EQ(GetSoftwareString(L"Classes\\.kvp", L"", L"", FALSE), L"KLU130.Document");
  for (const wchar_t* extension : {L"Classes\\._kdaoameddef", L"Classes\\._kdaoamedcd"}) {
    EXPECT_EQ(GetSoftwareString(extension, L"", L"", FALSE).rfind(L"KLU130.Document", 0), 0u) << extension;
  }
  EXPECT_FALSE(RegisterArchiveTypes());
  EXPECT_TRUE(std::filesystem::exists(handedOut));
  CloseAndExit();
  EXPECT_FALSE(std::filesystem::exists(handedOut));
}

// The kinds of the nodes of a stored panel tree.
std::set<int> StoredPanelTypes(const std::wstring& key) {
  std::set<int> types{KbaLoadRegIntW(key.c_str(), L"PanelType", -1, INT32_MIN, INT32_MAX, 0)};
  const int count = KbaLoadRegIntW(key.c_str(), L"PanelCount", 0, 0, 64, 0);
  for (int i = 0; i < count; ++i) {
    const std::set<int> child = StoredPanelTypes(key + L"\\Panel" + std::to_wstring(i));
    types.insert(child.begin(), child.end());
  }
  return types;
}

TEST_F(KluApp, TheManagerTabHoldsItsPanelsAndTheirCommandsShowCloseAndSplitThem) {
  ASSERT_TRUE(app_.InitInstance());
  CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetSafeHwnd(), theModuleTabSet.GetTab(0).pBar->GetSafeHwnd());
  // The default layout: navigator, preview and information beside the browser, whose window is
  // the tab's browser and is known to the options record.
  for (const int type : {kPanelNavigator, kPanelPreview, kPanelInformation, kPanelBrowse}) {
    EXPECT_NE(bar->FindPanelViewOfType(type), nullptr) << type;
  }
  ASSERT_NE(theModuleTabSet.GetActiveBrowser(), nullptr);
  EXPECT_EQ(theModuleTabSet.GetActiveBrowser(), bar->GetActiveBrowser());
  EXPECT_TRUE(::IsChild(bar->GetSafeHwnd(), theModuleTabSet.GetActiveBrowser()->GetSafeHwnd()));
  EXPECT_FALSE(app_.GetCoordinatorRecord().Browsers().Empty());

  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  const auto command = [frame](UINT id) { ::SendMessageW(frame, WM_COMMAND, id, 0); };
  const struct {
    UINT command;
    int type;
    bool shownBefore;
  } toggles[] = {{10529, kPanelNavigator, true}, {10537, kPanelPreview, true},
                 {10536, kPanelInformation, true}, {10520, kPanelTasks, false}};
  for (const auto& toggle : toggles) {
    command(toggle.command);
    EXPECT_EQ(bar->FindPanelViewOfType(toggle.type) != nullptr, !toggle.shownBefore) << toggle.command;
    command(toggle.command);
    EXPECT_EQ(bar->FindPanelViewOfType(toggle.type) != nullptr, toggle.shownBefore) << toggle.command;
  }

  // Two browsers side by side, stacked, then one again.
  const struct {
    UINT command;
    int mode;
    int browsers;
  } splits[] = {{10505, 1, 2}, {10508, 2, 2}, {10507, 0, 1}};
  for (const auto& split : splits) {
    command(split.command);
    EXPECT_EQ(bar->GetSplitMode(), split.mode) << split.command;
    EXPECT_EQ(bar->GetBrowsePanelCount(), split.browsers) << split.command;
  }

  // The information panel closed by its command stays closed in the layout stored at the close.
  command(10536);
  CloseAndExit();
  KbaInit();
  KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
  EXPECT_EQ(KbaLoadRegIntW(CManagerTabBar::kLayoutKey, L"version", -1, INT32_MIN, INT32_MAX, 0), 1);
  // The last split chosen is kept for the next start.
  EXPECT_EQ(KbaLoadRegIntW(L"Windows\\Browse", L"BrowseSplitMode", -1, INT32_MIN, INT32_MAX, 0), 2);
  const std::set<int> types = StoredPanelTypes(CManagerTabBar::kLayoutKey);
  EXPECT_FALSE(types.count(kPanelInformation));
  for (const int type : {kPanelNavigator, kPanelPreview, kPanelBrowse}) EXPECT_TRUE(types.count(type)) << type;
  KbaDone();
}

// Presses the button of the next message box.
void AnswerNextBox(int button) {
  kp::ui::null_host::WhenIdle(
      [button] { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); });
}

// Types the path into the next file dialog and presses its OK button.
void ChooseInNextFileDialog(const std::wstring& path) {
  kp::ui::null_host::WhenIdle([path] {
    const HWND dialog = ::GetActiveWindow();
    ::SetDlgItemTextW(dialog, kFileNameId, path.c_str());
    ::SetFocus(::GetDlgItem(dialog, kFileNameId));
    ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
}

std::wstring LoadRequest() { return LoadRegString(kPreferences, kLoadSettingsRequest, L""); }

TEST_F(KluApp, TheSettingsCommandsSaveResetAndLoadTheSettingsThroughTheFrame) {
  ASSERT_TRUE(app_.InitInstance());
  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  const std::wstring file = kp::Utf8ToWide(testing::TempDir()) + L"/saved settings.reg";

  ChooseInNextFileDialog(file);
  AnswerNextBox(IDOK);  // saved
  ::SendMessageW(frame, WM_COMMAND, CMainFrame::kExportSettingsCommand, 0);
  EXPECT_TRUE(IsImportableSettingsFile(file.c_str()));

  AnswerNextBox(IDYES);
  AnswerNextBox(IDOK);  // at the next start
  ::SendMessageW(frame, WM_COMMAND, CMainFrame::kDefaultSettingsCommand, 0);
  EXPECT_EQ(LoadRequest(), kLoadDefaultSettingsRequest);

  AnswerNextBox(IDYES);
  ChooseInNextFileDialog(file);
  AnswerNextBox(IDOK);  // at the next start
  ::SendMessageW(frame, WM_COMMAND, CMainFrame::kImportSettingsCommand, 0);
  const std::wstring request = LoadRequest();
  EXPECT_NE(request, kLoadDefaultSettingsRequest);
  EXPECT_EQ(request.substr(request.rfind(L'/') + 1), L"saved settings.reg");
  CloseAndExit();
}

TEST_F(KluApp, TheSupportCommandOpensTheSupportDialogOverTheFrame) {
  ASSERT_TRUE(app_.InitInstance());
  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  HWND owner = nullptr;
  bool placeholderShown = false, boxTicked = false;
  kp::ui::null_host::WhenIdle([&] {
    const HWND dialog = ::GetActiveWindow();
    owner = ::GetWindow(dialog, GW_OWNER);
    // No page can be shown here: the placeholder keeps its place and the mail still works.
    placeholderShown = ::IsWindowVisible(::GetDlgItem(dialog, CMSgCenterHotlineDlg::kPlaceholderId));
    boxTicked = ::IsDlgButtonChecked(dialog, CMSgCenterHotlineDlg::kAttachReportId) == BST_CHECKED;
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  ::SendMessageW(frame, WM_COMMAND, CMainFrame::kSupportCommand, 0);
  EXPECT_EQ(owner, frame);
  EXPECT_TRUE(placeholderShown);
  EXPECT_TRUE(boxTicked);
  EXPECT_TRUE(::IsWindowEnabled(frame));
  CloseAndExit();
}

TEST_F(KluApp, TheJournalWatchWindowOpensOnceAndGoesWithTheFrame) {
  ASSERT_TRUE(app_.InitInstance());
  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  ::SendMessageW(frame, WM_COMMAND, CMainFrame::kJournalWatchCommand, 0);
  const HWND watch = ::FindWindowW(CKluJournalWatchWnd::kClassName, nullptr);
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(::GetWindow(watch, GW_OWNER), frame);
  EXPECT_TRUE(::IsWindowVisible(watch));
  ::SendMessageW(frame, WM_COMMAND, CMainFrame::kJournalWatchCommand, 0);
  EXPECT_EQ(::FindWindowW(CKluJournalWatchWnd::kClassName, nullptr), watch);
  // Closed by the user, the next command opens it again.
  ::SendMessageW(watch, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(watch));
  ::SendMessageW(frame, WM_COMMAND, CMainFrame::kJournalWatchCommand, 0);
  const HWND again = ::FindWindowW(CKluJournalWatchWnd::kClassName, nullptr);
  ASSERT_NE(again, nullptr);
  CloseAndExit();
  EXPECT_FALSE(::IsWindow(again));
}

// A point of the tab control in screen coordinates.
POINT TabPoint(const RECT& rect, int dx = 0) {
  CMainTabCtrl& tabs = theModuleTabSet.GetMainBar()->Tabs();
  POINT point{(rect.left + rect.right) / 2 + dx, (rect.top + rect.bottom) / 2};
  ::ClientToScreen(tabs.GetSafeHwnd(), &point);
  return point;
}

TEST_F(KluApp, ClicksOnTheTabStripOpenSwitchAndCloseTabs) {
  ASSERT_TRUE(app_.InitInstance());
  CMainTabCtrl& tabs = theModuleTabSet.GetMainBar()->Tabs();
  // The new-tab button after the Manager tab opens an editor tab and activates it.
  kp::ui::null_host::Click(TabPoint(tabs.GetTabRect(1)));
  kp::ui::null_host::PumpMessages();
  ASSERT_EQ(theModuleTabSet.GetTabCount(), 2);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kEditor);
  EXPECT_EQ(theModuleTabSet.GetOrder(), (std::vector<int>{1, 0}));
  // A click on the Manager tab, also where other tabs have their close box, switches back.
  const RECT managerBox = tabs.GetCloseBoxRect(0);
  kp::ui::null_host::Click(TabPoint(managerBox));
  kp::ui::null_host::PumpMessages();
  EXPECT_EQ(theModuleTabSet.GetActiveIndex(), 0);
  EXPECT_EQ(theModuleTabSet.GetOrder(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(::IsWindowVisible(theModuleTabSet.GetTab(0).pBar->GetSafeHwnd()));
  EXPECT_FALSE(::IsWindowVisible(theModuleTabSet.GetTab(1).pBar->GetSafeHwnd()));
  // The Manager tab never closes; the editor tab's close box closes it.
  theModuleTabSet.CloseTab(0);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), 2);
  kp::ui::null_host::Click(TabPoint(tabs.GetCloseBoxRect(1)));
  kp::ui::null_host::PumpMessages();
  ASSERT_EQ(theModuleTabSet.GetTabCount(), 1);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
  CloseAndExit();
}

TEST_F(KluApp, CtrlTabWalksTheTabsInTheOrderOfUseAndCtrlF4ClosesOne) {
  namespace host = kp::ui::null_host;
  ASSERT_TRUE(app_.InitInstance());
  // A single tab takes no keys.
  host::KeyDown(VK_CONTROL);
  EXPECT_EQ(theModuleTabSet.HandleKey(VK_TAB, 0), 0);
  host::KeyUp(VK_CONTROL);
  theModuleTabSet.OpenEditorTab();
  theModuleTabSet.OpenViewerTab();
  ASSERT_EQ(theModuleTabSet.GetOrder(), (std::vector<int>{2, 1, 0}));
  const struct {
    std::vector<UINT> keys;  // pressed while Ctrl is held
    int active;
    std::vector<int> order;
  } cases[] = {
      {{VK_TAB, VK_TAB}, 0, {0, 2, 1}},  // the third most recently used
      {{VK_SHIFT}, 1, {1, 0, 2}},        // Shift+Tab walks back, round to the last
      {{VK_TAB}, 0, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    host::KeyDown(VK_CONTROL);
    for (UINT key : c.keys) {
      if (key == VK_SHIFT) {
        host::KeyDown(VK_SHIFT);
        host::PressKey(VK_TAB);
        host::KeyUp(VK_SHIFT);
      } else {
        host::PressKey(key);
      }
      host::PumpMessages();
    }
    EXPECT_TRUE(theModuleTabSet.IsCycling());
    host::KeyUp(VK_CONTROL);
    host::PumpMessages();
    EXPECT_FALSE(theModuleTabSet.IsCycling());
    EXPECT_EQ(theModuleTabSet.GetActiveIndex(), c.active);
    EXPECT_EQ(theModuleTabSet.GetOrder(), c.order);
  }
  // Ctrl+F4 closes the active tab, but never the Manager tab.
  host::KeyDown(VK_CONTROL);
  host::PressKey(VK_F4);
  host::KeyUp(VK_CONTROL);
  host::PumpMessages();
  EXPECT_EQ(theModuleTabSet.GetTabCount(), 3);
  theModuleTabSet.Activate(2, FALSE);
  host::KeyDown(VK_CONTROL);
  host::PressKey(VK_F4);
  host::KeyUp(VK_CONTROL);
  host::PumpMessages();
  ASSERT_EQ(theModuleTabSet.GetTabCount(), 2);
  EXPECT_EQ(theModuleTabSet.GetTabKind(1), ModuleTab::kEditor);
  CloseAndExit();
}

// The windows each message of interest was sent to, seen by a call-window hook of the thread.
std::map<UINT, std::set<HWND>>& SentTo() {
  static std::map<UINT, std::set<HWND>> sent;
  return sent;
}

LRESULT RecordSent(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code >= 0 && (sent->message == WM_KLU_OPTIONSCHANGED || sent->message == WM_KLU_SCHEMECHANGED ||
                    sent->message == CMasterTabBar::kRepaintAllMessage)) {
    SentTo()[sent->message].insert(sent->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(KluApp, AppliedOptionsReachTheFrameAndEveryModuleWindow) {
  ASSERT_TRUE(app_.InitInstance());
  theModuleTabSet.OpenEditorTab();
  theModuleTabSet.OpenViewerTab();
  std::set<HWND> modules;
  for (int i = 0; i < theModuleTabSet.GetTabCount(); ++i) {
    modules.insert(theModuleTabSet.GetTab(i).pBar->GetSinglePanelWindow());
  }
  SentTo().clear();
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordSent, nullptr, GetCurrentThreadId());
  CKluCoordinator& options = app_.GetCoordinatorRecord();
  const int scheme = options.GetUIColorTheme() == 1 ? 2 : 1;
  options.SetUIColorTheme(scheme);
  options.ApplyChanges();
  UnhookWindowsHookEx(hook);
  const std::set<HWND>& told = SentTo()[WM_KLU_OPTIONSCHANGED];
  EXPECT_TRUE(told.count(app_.GetFrame()->GetSafeHwnd()));
  for (HWND module : modules) {
    EXPECT_TRUE(told.count(module)) << "options";
    EXPECT_TRUE(SentTo()[WM_KLU_SCHEMECHANGED].count(module)) << "scheme";
  }
  EXPECT_EQ(theThemeManager.GetScheme(TRUE), scheme);
  // A closed tab's window leaves the record.
  theModuleTabSet.CloseTab(1);
  EXPECT_TRUE(options.Editors().Empty());
  CloseAndExit();
}

TEST_F(KluApp, TheFilterPreviewDelayReachesTheLookAtStartAndWhenApplied) {
  KbaInit();
  KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
  KbaSaveRegIntW(L"Preferences\\General", L"FilterPreviewTimer", 5, 0);
  KbaDone();
  ASSERT_TRUE(app_.InitInstance());
  // Below the option's range: the look, which the value controls ask, gets the least delay.
  EXPECT_EQ(theThemeManager.GetFilterPreviewTimer(), 10);
  CKluCoordinator& options = app_.GetCoordinatorRecord();
  // The delay marks no change of its own: it goes with the other options of the page.
  options.SetFilterPreviewTimer(700);
  options.SetImageQuality(options.GetImageQuality() == 1 ? 2 : 1);
  options.ApplyChanges();
  EXPECT_EQ(theThemeManager.GetFilterPreviewTimer(), 700);
  CloseAndExit();
}

TEST_F(KluApp, OnAnotherMonitorEveryTabsPanelsRepaintEverything) {
  constexpr UINT kRepaintAll = CMasterTabBar::kRepaintAllMessage;
  ASSERT_TRUE(app_.InitInstance());
  theModuleTabSet.OpenEditorTab();
  theModuleTabSet.OpenViewerTab();
  std::set<HWND> panels;
  for (int i = 1; i < theModuleTabSet.GetTabCount(); ++i) {
    panels.insert(::GetParent(theModuleTabSet.GetTab(i).pBar->GetSinglePanelWindow()));
  }
  SentTo().clear();
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordSent, nullptr, GetCurrentThreadId());
  // A move that ends on the same monitor repaints nothing.
  ::SendMessageW(app_.GetFrame()->GetSafeHwnd(), WM_EXITSIZEMOVE, 0, 0);
  const bool repaintedOnTheSameMonitor = !SentTo()[kRepaintAll].empty();
  theModuleTabSet.OnMonitorChanged();
  UnhookWindowsHookEx(hook);
  EXPECT_FALSE(repaintedOnTheSameMonitor);
  for (HWND panel : panels) EXPECT_TRUE(SentTo()[kRepaintAll].count(panel));
  CloseAndExit();
}

// A process that ends at once; its handle, which the caller closes or hands on.
HANDLE EndedProcess() {
  PROCESS_INFORMATION info{};
  if (!kp::CreateProcessFromArguments({"true"}, &info)) return nullptr;
  CloseHandle(info.hThread);
  WaitForSingleObject(info.hProcess, 10000);
  return info.hProcess;
}

TEST_F(KluApp, TheFrameWatchesSixteenProcessesAndFreesTheSlotsOfEndedOnes) {
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetFrame();
  for (size_t i = 0; i < CMainFrame::kWatchSlots; ++i) {
    HANDLE process = EndedProcess();
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(frame->WatchProcess(process));
  }
  // The 17th is not watched: its caller keeps the handle.
  HANDLE extra = EndedProcess();
  ASSERT_NE(extra, nullptr);
  EXPECT_FALSE(frame->WatchProcess(extra));
  // The watch timer finds them ended and frees their slots.
  kp::ui::null_host::AdvanceClock(250);
  kp::ui::null_host::PumpMessages();
  EXPECT_TRUE(frame->WatchProcess(extra));
  CloseAndExit();
}

TEST_F(KluApp, HelpCommandsShowThatNoHelpIsAvailable) {
  ASSERT_TRUE(app_.InitInstance());
  EXPECT_EQ(GetHelpTopicOpener(), &ShowHelpTopic) << "the libraries' help requests reach the application";
  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  for (const UINT command : {CKluApp::kHelpCommand, CKluApp::kHelpContentsCommand}) {
    kp::ui::null_host::WhenIdle([] {
      kp::ui::InjectKey(VK_RETURN, true);
      kp::ui::InjectKey(VK_RETURN, false);
    });
    testing::internal::CaptureStderr();
    ::SendMessageW(frame, WM_COMMAND, command, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(kp::WideToUtf8(Text(30694))), std::string::npos) << command;
  }
  CloseAndExit();
}

TEST_F(KluApp, F11CoversTheMonitorWithoutFrameAndComesBackToThePlacement) {
  namespace host = kp::ui::null_host;
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetFrame();
  const HWND hwnd = frame->GetSafeHwnd();
  RECT before{};
  ::GetWindowRect(hwnd, &before);
  RECT monitor{};
  GetWindowMonitorRect(&monitor, hwnd, FALSE);
  host::PressKey(VK_F11);
  host::PumpMessages();
  ASSERT_TRUE(frame->IsFullScreen());
  RECT covered{};
  ::GetWindowRect(hwnd, &covered);
  EXPECT_TRUE(EqualRect(&covered, &monitor));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  // The client area is the whole window, and the tabs sit at its top.
  RECT client{};
  ::GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, monitor.right - monitor.left);
  EXPECT_EQ(client.bottom, monitor.bottom - monitor.top);
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  host::PressKey(VK_F11);
  host::PumpMessages();
  EXPECT_FALSE(frame->IsFullScreen());
  RECT after{};
  ::GetWindowRect(hwnd, &after);
  EXPECT_TRUE(EqualRect(&after, &before));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // Leaving the program in full screen is remembered for the next start.
  host::PressKey(VK_F11);
  host::PumpMessages();
  CloseAndExit();
  KbaInit();
  EXPECT_TRUE(KbaLoadRegBOOLW(L"Windows\\Main", L"FullScreen", 0, 0));
  KbaDone();
}

TEST_F(KluApp, TheMinimumSizeHoldsOnceTheFrameIsPlaced) {
  ASSERT_TRUE(app_.InitInstance());
  MINMAXINFO info{};
  ::SendMessageW(app_.GetFrame()->GetSafeHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, CMainFrame::kMinWidth);
  EXPECT_EQ(info.ptMinTrackSize.y, CMainFrame::kMinHeight);
  CloseAndExit();
}

TEST_F(KluApp, TimersAndRegisteredMessagesDoNotRestartIdleProcessing) {
  const struct {
    UINT message;
    BOOL forced;
    BOOL idle;
  } cases[] = {
      {WM_KEYDOWN, FALSE, TRUE}, {WM_APP + 1, FALSE, TRUE}, {WM_TIMER, FALSE, FALSE},
      {0xC123, FALSE, FALSE},    {WM_PAINT, FALSE, FALSE},  {WM_TIMER, TRUE, TRUE},
  };
  for (const auto& c : cases) {
    if (c.forced) app_.RequestIdle();
    MSG msg{};
    msg.message = c.message;
    EXPECT_EQ(app_.IsIdleMessage(&msg), c.idle) << std::hex << c.message;
  }
  // The forced pass is used up by one message.
  MSG timer{};
  timer.message = WM_TIMER;
  EXPECT_FALSE(app_.IsIdleMessage(&timer));
}

TEST_F(KluApp, TheProcessReferenceWaitsForOtherThreadsToLetGo) {
  CKluApp::ProcessReference& reference = app_.GetProcessReference();
  EXPECT_EQ(reference.QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);
  void* object = &reference;
  constexpr IID kOther = {0x12345678, 0x1, 0x2, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(reference.QueryInterface(kOther, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(reference.QueryInterface(IID_IUnknown, &object), S_OK);
  EXPECT_EQ(object, static_cast<IUnknown*>(&reference));
  EXPECT_EQ(reference.Count(), 2u);
  // Another thread holds the reference a while; the wait ends when it lets go.
  std::thread holder([&reference] {
    Sleep(200);
    reference.Release();
  });
  reference.WaitForHolders();
  EXPECT_EQ(reference.Count(), 0u);
  holder.join();
}

}  // namespace

TEST_F(KluApp, TheFullScreenKeysSwitchModesAndMoveTheBarsIntoTheFullScreenBar) {
  namespace host = kp::ui::null_host;
  ASSERT_TRUE(app_.InitInstance());
  const auto [frame, hwnd, fsBar, mainBar] = StartWindowed();
  const HWND rebarPanel = ::GetDlgItem(hwnd, 2);
  ASSERT_NE(rebarPanel, nullptr);
  wchar_t name[64] = {};
  ::GetWindowTextW(fsBar, name, 64);
  EXPECT_STREQ(name, L"KluMainFSBar");
  EXPECT_EQ(::GetWindow(fsBar, GW_OWNER), hwnd);
  EXPECT_FALSE(::IsWindowVisible(fsBar));
  // A window inside the active module hears each enter and leave.
  host::MessageLog log(L"FULL_SCREEN_LISTENER");
  const HWND module = theModuleTabSet.GetTab(theModuleTabSet.GetActiveIndex()).pBar->GetSafeHwnd();
  const HWND listener = ::CreateWindowExW(0, L"FULL_SCREEN_LISTENER", L"", WS_CHILD, 0, 0, 10, 10, module, nullptr,
                                          nullptr, nullptr);
  ASSERT_NE(listener, nullptr);
  struct Step {
    UINT key;
    bool ctrl;
    BOOL on;
    int mode;
    HWND mainBarParent;
    HWND rebarParent;
  };
  const Step steps[] = {
      {VK_F11, false, TRUE, 0, hwnd, hwnd},
      // A mode change while on re-enters without leaving; the same keys again leave.
      {VK_F11, true, TRUE, 1, fsBar, hwnd},
      {VK_F11, true, FALSE, 1, hwnd, hwnd},
      {VK_F12, false, TRUE, 2, fsBar, fsBar},
      {VK_F11, false, TRUE, 0, hwnd, hwnd},
      {VK_F11, false, FALSE, 0, hwnd, hwnd},
  };
  for (const Step& step : steps) {
    if (step.ctrl) host::KeyDown(VK_CONTROL);
    host::PressKey(step.key);
    if (step.ctrl) host::KeyUp(VK_CONTROL);
    host::PumpMessages();
    const std::string where = "key " + std::to_string(step.key) + " mode " + std::to_string(step.mode);
    EXPECT_EQ(frame->IsFullScreen(), step.on) << where;
    EXPECT_EQ(frame->GetFullScreenMode(), step.mode) << where;
    EXPECT_EQ(frame->GetFullScreenTimer() != 0, step.on != FALSE) << where;
    EXPECT_EQ(::GetParent(mainBar), step.mainBarParent) << where;
    EXPECT_EQ(::GetParent(rebarPanel), step.rebarParent) << where;
    EXPECT_FALSE(::IsWindowVisible(fsBar)) << where;
    // The module window starts right below the bars that stayed in the frame.
    RECT module{};
    ::GetWindowRect(theModuleTabSet.GetTab(theModuleTabSet.GetActiveIndex()).pBar->GetSafeHwnd(), &module);
    POINT origin{module.left, module.top};
    ::ScreenToClient(hwnd, &origin);
    const int barsAbove = (step.mainBarParent == hwnd ? theModuleTabSet.GetMainBar()->GetFullHeight() : 0);
    if (step.rebarParent == fsBar) EXPECT_EQ(origin.y, 0) << where;
    else EXPECT_GE(origin.y, barsAbove) << where;
  }
  std::vector<std::pair<WPARAM, LPARAM>> heard;
  for (const host::LoggedMessage& entry : log.Entries()) {
    if (entry.message == WM_KLU_FULLSCREEN) heard.emplace_back(entry.wParam, entry.lParam);
  }
  const std::vector<std::pair<WPARAM, LPARAM>> told{{1, 0}, {1, 1}, {0, 1}, {1, 2}, {1, 0}, {0, 0}};
  EXPECT_EQ(heard, told);
  ::DestroyWindow(listener);
  // The main-bar commands: the switch enters in the current mode and leaves; a mode's command
  // toggles that mode.
  ::SendMessageW(hwnd, WM_COMMAND, kSwitchFullScreenCommand, 0);
  EXPECT_TRUE(frame->IsFullScreenMode(0));
  ::SendMessageW(hwnd, WM_COMMAND, kFullScreenMode2Command, 0);
  EXPECT_TRUE(frame->IsFullScreenMode(2));
  ::SendMessageW(hwnd, WM_COMMAND, kSwitchFullScreenCommand, 0);
  EXPECT_FALSE(frame->IsFullScreen());
  // A double click on the main bar's lower row switches too; leaving a full screen entered
  // from a maximized frame ends maximized with the normal rectangle kept.
  ::SendMessageW(hwnd, WM_COMMAND, kFullScreenMode0Command, 0);
  ::SendMessageW(hwnd, WM_COMMAND, kFullScreenMode0Command, 0);
  ASSERT_FALSE(frame->IsFullScreen());
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  ::SetWindowPos(hwnd, nullptr, 100, 100, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(hwnd, SW_MAXIMIZE);
  host::PumpMessages();
  RECT lower{};
  ::GetWindowRect(mainBar, &lower);
  const POINT onTheBar{lower.left + 300, lower.bottom - 5};
  host::DoubleClick(onTheBar);
  EXPECT_TRUE(frame->IsFullScreenMode(0));
  ::GetWindowRect(mainBar, &lower);
  host::DoubleClick(POINT{lower.left + 300, lower.bottom - 5});
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_TRUE(::IsZoomed(hwnd));
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  ::GetWindowPlacement(hwnd, &placement);
  EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 800);
  CloseAndExit();
}

TEST_F(KluApp, TheTopEdgeShowsTheFullScreenBarAndMovingDownHidesIt) {
  namespace host = kp::ui::null_host;
  ASSERT_TRUE(app_.InitInstance());
  const auto [frame, hwnd, fsBar, mainBar] = StartWindowed();
  const int barHeight = theModuleTabSet.GetMainBar()->GetFullHeight();
  RECT monitor{};
  GetWindowMonitorRect(&monitor, hwnd, FALSE);
  // One tick of the auto-hide timer at the mouse's new place (the frame runs the timer; the
  // tick is sent, as the thread's virtual clock may hold timers of earlier tests).
  const auto mouseAt = [window = hwnd](int y) {
    host::MoveMouse(POINT{300, y});
    ::SendMessageW(window, WM_TIMER, 1, 0);
  };
  // In mode 0 the top edge shows nothing, though the timer runs.
  host::PressKey(VK_F11);
  mouseAt(monitor.top);
  EXPECT_NE(frame->GetFullScreenTimer(), 0u);
  EXPECT_FALSE(::IsWindowVisible(fsBar));
  host::KeyDown(VK_CONTROL);
  host::PressKey(VK_F11);
  host::KeyUp(VK_CONTROL);
  ASSERT_TRUE(frame->IsFullScreenMode(1));
  mouseAt(monitor.top + 2);
  ASSERT_TRUE(::IsWindowVisible(fsBar));
  RECT shown{};
  ::GetWindowRect(fsBar, &shown);
  const RECT expected = FSBarRect(monitor, 1, barHeight, 0);
  EXPECT_TRUE(EqualRect(&shown, &expected));
  EXPECT_NE(GetWindowLongPtrW(fsBar, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(::GetActiveWindow(), hwnd);
  RECT inside{};
  ::GetWindowRect(mainBar, &inside);
  EXPECT_TRUE(EqualRect(&inside, &expected));
  // Just short of ten pixels below the bar it stays; at ten it goes.
  mouseAt(monitor.top + barHeight + 9);
  EXPECT_TRUE(::IsWindowVisible(fsBar));
  mouseAt(monitor.top + barHeight + 10);
  EXPECT_FALSE(::IsWindowVisible(fsBar));
  // Leaving hides the bar and brings the main bar back to the frame's top.
  mouseAt(monitor.top);
  ASSERT_TRUE(::IsWindowVisible(fsBar));
  host::KeyDown(VK_CONTROL);
  host::PressKey(VK_F11);
  host::KeyUp(VK_CONTROL);
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_FALSE(::IsWindowVisible(fsBar));
  EXPECT_EQ(::GetParent(mainBar), hwnd);
  CloseAndExit();
}

TEST_F(KluApp, AnInactiveFullScreenFrameGoesBehindThePlaceholder) {
  namespace host = kp::ui::null_host;
  ASSERT_TRUE(app_.InitInstance());
  const HWND hwnd = StartWindowed().hwnd;
  const HWND placeholder = ::FindWindowExW(nullptr, nullptr, L"KLU_WND_SAVEDTOP", nullptr);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_FALSE(::IsWindowVisible(placeholder));
  host::PressKey(VK_F11);
  ASSERT_NE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  const HWND other = ::CreateWindowExW(0, L"KLU_WND_EXTPANEL", L"other", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100,
                                       nullptr, nullptr, nullptr, nullptr);
  ::SetActiveWindow(other);
  host::PumpMessages();
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(::GetWindow(hwnd, GW_HWNDPREV), placeholder);
  ::SetActiveWindow(hwnd);
  host::PumpMessages();
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  ::DestroyWindow(other);
  CloseAndExit();
}

TEST_F(KluApp, AStartRestoresTheStoredFullScreenMode) {
  namespace host = kp::ui::null_host;
  KbaInit();
  KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
  KbaSaveRegBOOLW(L"Windows\\Main", L"FullScreen", TRUE, 0);
  KbaSaveRegIntW(L"Windows\\Main", L"FullScreenMode", 1, 0);
  KbaDone();
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetFrame();
  EXPECT_TRUE(frame->IsFullScreenMode(1));
  EXPECT_TRUE(::IsWindowVisible(frame->GetSafeHwnd()));
  EXPECT_EQ(::GetParent(theModuleTabSet.GetMainBar()->GetSafeHwnd()), theModuleTabSet.GetFSBar()->GetSafeHwnd());
  host::KeyDown(VK_CONTROL);
  host::PressKey(VK_F11);
  host::KeyUp(VK_CONTROL);
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_EQ(::GetParent(theModuleTabSet.GetMainBar()->GetSafeHwnd()), frame->GetSafeHwnd());
  CloseAndExit();
}
