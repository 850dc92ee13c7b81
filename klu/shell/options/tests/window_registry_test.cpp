// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's registry of module windows (stand-in windows here: the module windows are
// the application shell's), batch listeners, and option changes sent to every window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/host_null.h"

namespace {

namespace null_host = kp::ui::null_host;

// Each test drives one CKluCoordinator and then reads back what reached the other side. StandIn
// windows append a Told entry to the fixture's shared log when the options message arrives, and
// Listener objects record batch and browser notices in their own vectors. The log therefore shows
// both who was told and in which order, together with the masks that stood at that moment. Windows
// and listeners are locals of the test bodies, while the coordinator and the log belong to the
// fixture and outlive them.
struct Told {
  std::wstring window;
  uint32_t mask, mask2;
};

// A module window that writes down each options message with the masks it read then, and
// can take itself out of the registry while told.
class StandIn : public CWnd {
 public:
  // The log is held by reference, so all windows of a test write into one sequence and their
  // relative order can be compared.
  StandIn(std::wstring name, CKluCoordinator& coordinator, std::vector<Told>& log)
      : name_(std::move(name)), coordinator_(coordinator), log_(log) {
    // The name also becomes the window text, which Listener::Note reads back to identify the
    // browser.
    CreateEx(0, nullptr, name_.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  }
  // Destroying the window here, while the object is still a StandIn, keeps its own message map in
  // force for the last messages.
  ~StandIn() override { DestroyWindow(); }
  // The message carries no data, so the masks are read from the coordinator during the call; they
  // are cleared once the sending is over. The entry is written before the callback runs, so it
  // stands whatever the callback does to the registry.
  LRESULT OnOptionsChanged(WPARAM, LPARAM) {
    log_.push_back({name_, coordinator_.ChangeMask, coordinator_.ChangeMask2});
    if (on_told) on_told();
    return 0;
  }
  // Empty by default; a test sets it to change the registry in the middle of a walk.
  std::function<void()> on_told;

 private:
  std::wstring name_;
  CKluCoordinator& coordinator_;
  std::vector<Told>& log_;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StandIn, CWnd)
ON_MESSAGE(WM_KLU_OPTIONSCHANGED, OnOptionsChanged)
END_MESSAGE_MAP()

class Listener : public CKluCoordinator::Events {
 public:
  // True stands for a begin and false for an end, in the order heard.
  void OnBatchOperation(bool begin) override { heard.push_back(begin); }
  void OnBrowserActivated(CWnd* browser, IUnknown* /*folder*/) override { Note(L"active", browser, nullptr); }
  void OnBrowserFolderOpened(CWnd* browser, IKluPath* /*location*/) override { Note(L"opened", browser, nullptr); }
  void OnBrowserFocusChanged(CWnd* browser, IUnknown* /*folder*/, KDAITEM item) override {
    Note(L"focus", browser, item);
  }
  void OnBrowserItemRemoved(CWnd* browser, IUnknown* /*folder*/, KDAITEM item) override {
    Note(L"removed", browser, item);
  }
  std::vector<bool> heard;
  // "what browser item" for each browser notice; the browser by its window text.
  std::vector<std::wstring> notices;

 private:
  // Needs a non-null browser. Only the presence of the item is noted, so a focus notice for window
  // "b" with an item gives "focus b item", and one with a null item gives "focus b none".
  void Note(const wchar_t* what, CWnd* browser, KDAITEM item) {
    CString name;
    browser->GetWindowText(name);
    notices.push_back(std::wstring(what) + L" " + name.GetString() + (item ? L" item" : L" none"));
  }
};

class WindowRegistry : public testing::Test {
 protected:
  static void SetUpTestSuite() { KbaInit(); }
  static void TearDownTestSuite() { KbaDone(); }
  // Runs before each test body but after the fixture's members are built, so the coordinator
  // already exists when the root is set.
  void SetUp() override { KbaSetRegRoot("Software\\KelvoWindowRegistryTest"); }

  std::unique_ptr<StandIn> Make(const wchar_t* name) { return std::make_unique<StandIn>(name, options_, log_); }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const Told& told : log_) names.push_back(told.window);
    return names;
  }

  // Declared first, so it is built before the coordinator and destroyed after it.
  null_host::Scope host_;
  CKluCoordinator options_;
  std::vector<Told> log_;
};

TEST_F(WindowRegistry, ChangesReachEveryWindowInListOrderBeforeTheMasksClear) {
  CWinApp app;
  auto frame = Make(L"frame"), browser1 = Make(L"browser1"), browser2 = Make(L"browser2"), editor = Make(L"editor"),
       vector = Make(L"vector"), holder = Make(L"holder"), viewer = Make(L"viewer"), navigator = Make(L"navigator");
  // ApplyChanges finds the frame through AfxGetMainWnd; the frame is in none of the lists.
  app.m_pMainWnd = frame.get();
  // The windows are registered in a different order from the one expected below, which proves that
  // the order comes from the fixed sequence of lists in ApplyChanges. Only within one list does
  // the order of adding count: browser1 before browser2.
  options_.AddViewer(viewer.get());
  options_.AddBrowser(browser1.get());
  options_.AddEditor(editor.get());
  options_.AddFilePanelHolder(holder.get());
  options_.AddVectorEditor(vector.get());
  options_.AddBrowser(browser2.get());
  options_.SetNavigator(navigator.get());

  // With both masks at zero ApplyChanges returns before it sends anything; the argument true
  // leaves out the saving.
  options_.ClearChanges();
  options_.ApplyChanges(true);
  EXPECT_TRUE(log_.empty()) << "no change, no message";

  options_.SetViewerLoop(FALSE);  // a viewer option alone still reaches every window
  options_.ApplyChanges(true);
  const std::vector<std::wstring> order = {L"frame",  L"browser1", L"browser2", L"editor",
                                           L"vector", L"holder",   L"viewer",   L"navigator"};
  EXPECT_EQ(order, Names());
  for (const Told& told : log_) EXPECT_EQ(OC2_VIEWER, told.mask2) << told.window;
  EXPECT_EQ(0u, options_.ChangeMask | options_.ChangeMask2);

  log_.clear();
  options_.RefreshAll();
  // An assertion that ends the test, because the next check reads the first log entry.
  ASSERT_EQ(order.size(), log_.size());
  EXPECT_EQ(OC_FULL_REFRESH, log_[0].mask);
  // A full refresh must carry none of these bits, so adding one of them to OC_FULL_REFRESH fails
  // here.
  EXPECT_EQ(0u, OC_FULL_REFRESH & (OC_CACHE | OC_LOOK | OC_INFO_REINDEX | OC_THUMB_REBUILD | OC_CACHE_SIZE |
                                   OC_INDEX_EXCLUDE | OC_INDEX_INCLUDE | OC_INDEX_TOKENIZER));

  log_.clear();
  // Goes straight to the given window without walking a list, so one entry is logged although
  // eight windows are known.
  options_.RefreshWindow(editor.get());
  EXPECT_EQ(std::vector<std::wstring>{L"editor"}, Names());
  EXPECT_EQ(OC2_FULL_REFRESH, log_[0].mask2);
  EXPECT_EQ(0u, options_.ChangeMask | options_.ChangeMask2);
  // The frame is destroyed before the application object, which was declared first, so the pointer
  // is taken back while both exist.
  app.m_pMainWnd = nullptr;
}

TEST_F(WindowRegistry, AWindowThatLeavesWhileToldIsSkippedAndTheListStaysSound) {
  auto first = Make(L"first"), second = Make(L"second"), third = Make(L"third");
  options_.AddBrowser(first.get());
  options_.AddBrowser(second.get());
  options_.AddBrowser(third.get());
  // Removes the next window in line while the walk stands on the first one; the walk must still
  // get to the third.
  first->on_told = [&] { options_.RemoveBrowser(second.get()); };
  options_.RefreshAll();
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"third"}), Names());
  log_.clear();
  // The second pass runs without the callback, to show that the list itself is whole after the
  // removal and not only that one walk.
  first->on_told = nullptr;
  options_.RefreshAll();
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"third"}), Names());
}

TEST_F(WindowRegistry, TheMainBrowserAndEditorFollowTheLists) {
  auto a = Make(L"a"), b = Make(L"b"), c = Make(L"c");
  options_.AddBrowser(nullptr);
  EXPECT_EQ(nullptr, options_.GetMainBrowser());
  options_.AddBrowser(a.get());
  options_.AddBrowser(b.get());
  options_.AddBrowser(c.get());
  // The first browser added becomes the main one, and later additions do not displace it.
  EXPECT_EQ(a.get(), options_.GetMainBrowser());
  EXPECT_EQ(a->GetSafeHwnd(), options_.GetMainBrowserWindow());
  options_.ActivateBrowser(b.get());
  EXPECT_EQ(b.get(), options_.GetMainBrowser());
  // The main browser leaves while a and c remain, so the choice falls on c, the end of the list,
  // and not on a, which was main earlier.
  options_.RemoveBrowser(b.get());
  EXPECT_EQ(c.get(), options_.GetMainBrowser()) << "the last remaining browser";
  options_.RemoveBrowser(c.get());
  options_.RemoveBrowser(a.get());
  EXPECT_EQ(nullptr, options_.GetMainBrowser());
  EXPECT_EQ(nullptr, options_.GetMainBrowserWindow());

  options_.AddEditor(a.get());
  options_.AddEditor(b.get());
  options_.RemoveEditor(a.get());
  EXPECT_EQ(b.get(), options_.GetMainEditor());
  options_.AddVectorEditor(a.get());
  options_.AddVectorEditor(c.get());
  EXPECT_EQ(c.get(), options_.GetLastVectorEditor());
  // RemoveWindow is not told which list holds the window; afterwards the end of the vector editor
  // list is a again.
  options_.RemoveWindow(c.get());
  EXPECT_EQ(a.get(), options_.GetLastVectorEditor());

  options_.SetNavigator(a.get());
  // Clearing with a window that is not the navigator must change nothing, so a window closing late
  // cannot drop its successor.
  options_.ClearNavigator(b.get());
  EXPECT_EQ(a.get(), options_.GetNavigator());
  options_.ClearNavigator(a.get());
  EXPECT_EQ(nullptr, options_.GetNavigator());
}

TEST_F(WindowRegistry, ListenersHearTheFirstBeginAndTheLastEnd) {
  Listener early, late, gone;
  options_.AddListener(&early);
  options_.AddListener(&gone);
  // The nesting count runs 1, 2, 3, 2, 1, 0 over the six calls. Listeners are told only at the
  // first 1 and at the final 0; the late one joins at 2 and hears its begin from AddListener, and
  // the one removed at 2 never hears the end.
  options_.NotifyBatchOperation(true);
  options_.NotifyBatchOperation(true);
  options_.AddListener(&late);  // told at once that a batch runs
  options_.RemoveListener(&gone);
  options_.NotifyBatchOperation(true);
  options_.NotifyBatchOperation(false);
  options_.NotifyBatchOperation(false);
  options_.NotifyBatchOperation(false);
  EXPECT_EQ((std::vector<bool>{true, false}), early.heard);
  EXPECT_EQ((std::vector<bool>{true, false}), late.heard);
  EXPECT_EQ(std::vector<bool>{true}, gone.heard);
}

TEST_F(WindowRegistry, TheBrowsersNoticesReachEveryListenerAndAnActivatedBrowserBecomesTheMainOne) {
  auto a = Make(L"a"), b = Make(L"b");
  options_.AddBrowser(a.get());
  options_.AddBrowser(b.get());
  Listener first, second;
  options_.AddListener(&first);
  options_.AddListener(&second);
  // Listener only tests the item for null, so any non-null address will do.
  const KDAITEM item = reinterpret_cast<KDAITEM>(&first);
  options_.SetActiveBrowser(b.get(), nullptr);
  EXPECT_EQ(b.get(), options_.GetMainBrowser());
  options_.BrowserFolderOpened(b.get(), nullptr);
  options_.BrowserFocusChanged(b.get(), nullptr, item);
  options_.BrowserFocusChanged(b.get(), nullptr, nullptr);
  options_.BrowserItemRemoved(a.get(), nullptr, item);
  const std::vector<std::wstring> heard{L"active b none", L"opened b none", L"focus b item", L"focus b none",
                                        L"removed a item"};
  EXPECT_EQ(heard, first.notices);
  EXPECT_EQ(heard, second.notices);
  EXPECT_TRUE(first.heard.empty()) << "no batch operation was told";
  // The listeners are locals that end before the coordinator, so they are taken out while they
  // still exist.
  options_.RemoveListener(&first);
  options_.RemoveListener(&second);
  options_.RemoveBrowser(a.get());
  options_.RemoveBrowser(b.get());
}

}  // namespace
