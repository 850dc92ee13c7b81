// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame's module opening on the headless host: which editor or viewer takes a file,
// the limit of sixteen editor tabs, the single full-screen viewer, the module switches of the
// tab set, and the link to the RAW converter with a stand-in converter program
// (tests/peers/fake_raw_converter.cpp, started as "kdrk" beside this program).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/browser_module_host.h"
#include "klu/browser/panels/file_preview_panel.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/editor/editor_frame.h"
#include "klu/publish/publish_wizards.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_tab_ctrl.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/frame/raw_converter_link.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/viewer/viewer_commands.h"
#include "klu/viewer/viewer_frame.h"
#include "klu/wizards/anaglyph_sheet.h"
#include "platform/print/printers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/host_null.h"
#include "platform/ui/window_host.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// What xmllint reads at the path in the file.
std::string XmlValue(const fs::path& file, const char* xpath) {
  std::string value = kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", xpath, file.string()}).out;
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// A real photo for the viewer, which opens only files that exist; made once per name.
std::wstring MadePhoto(const std::string& relative) {
  static const fs::path root = kelvo::test::MakeTempDir("opening_photos");
  const fs::path file = root / relative;
  if (!fs::exists(file)) {
    fs::create_directories(file.parent_path());
    kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", "64x48", "xc:gray", file.string()});
  }
  return file.wstring();
}

template <typename Module>
Module* ModuleOfTab(int index) {
  return dynamic_cast<Module*>(CWnd::FromHandlePermanent(theModuleTabSet.GetTab(index).pBar->GetSinglePanelWindow()));
}

template <typename Module>
Module* ActiveModule() {
  return ModuleOfTab<Module>(theModuleTabSet.GetActiveIndex());
}

// Runs `action` while a message box or notice it opens is answered with Enter; what the box said
// on the headless host's error output.
template <typename Action>
std::string AnsweringBoxes(Action action) {
  kp::ui::null_host::WhenIdle([] {
    kp::ui::InjectKey(VK_RETURN, true);
    kp::ui::InjectKey(VK_RETURN, false);
  });
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

// The texts of the window that is active when the program waits, and of its children; the
// window is then answered with Enter.
template <typename Action>
std::wstring TextsOfModalWindow(Action action) {
  std::wstring texts;
  kp::ui::null_host::WhenIdle([&texts] {
    const HWND active = ::GetActiveWindow();
    wchar_t text[512] = {};
    ::GetWindowTextW(active, text, 512);
    texts += text;
    for (HWND child = ::GetWindow(active, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      ::GetWindowTextW(child, text, 512);
      texts += L"|" + std::wstring(text);
    }
    kp::ui::InjectKey(VK_RETURN, true);
    kp::ui::InjectKey(VK_RETURN, false);
  });
  action();
  return texts;
}

class ModuleOpening : public testing::Test {
 protected:
  // No printer: the hand-overs that end in the editor's print command then show its notice
  // instead of a print dialog, whatever printers the machine has.
  void SetUp() override {
    kp::print::UseFakeDestinations({});
    ASSERT_TRUE(app_.InitInstance());
    frame_ = app_.GetFrame();
    ASSERT_NE(frame_, nullptr);
  }
  // The tests' editors hold made-up changes (or a picture handed over without a file): they are
  // discarded first, so that the close asks nothing.
  void TearDown() override {
    for (int index = 0; index < theModuleTabSet.GetTabCount(); ++index) {
      if (auto* editor = ModuleOfTab<CKluEditor>(index)) editor->SetModified(FALSE);
    }
    if (frame_ != nullptr) ::SendMessageW(frame_->GetSafeHwnd(), WM_CLOSE, 0, 0);
    app_.ExitInstance();
    kp::print::UseCupsDestinations();
  }

  kp::ui::null_host::Scope host_;
  CKluApp app_;
  CMainFrame* frame_ = nullptr;
};

TEST_F(ModuleOpening, AReusedEditorIsTheFirstIdleOneWithoutChanges) {
  CKluEditor* modified = frame_->OpenInNewEditorTab(L"/photos/a.jpg", nullptr);
  CKluEditor* unchanged = frame_->OpenInNewEditorTab(L"/photos/b.jpg", nullptr);
  ASSERT_NE(modified, nullptr);
  ASSERT_NE(unchanged, nullptr);
  modified->SetModified(TRUE);
  frame_->OpenInNewEditorTab(L"/photos/other.jpg", nullptr);  // now the active tab

  EXPECT_EQ(frame_->OpenInEditor(L"/photos/c.jpg", nullptr), unchanged);
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), 3);
  EXPECT_EQ(ActiveModule<CKluEditor>(), unchanged);
  EXPECT_EQ(unchanged->GetFileName(), L"/photos/c.jpg");
  EXPECT_EQ(modified->GetFileName(), L"/photos/a.jpg");

  // Busy or modified editors are not reused: a new tab takes the file.
  for (int index = 0; index < theModuleTabSet.GetTabCount(); ++index) {
    if (auto* editor = ModuleOfTab<CKluEditor>(index)) editor->SetBusy(editor != modified);
  }
  CKluEditor* fresh = frame_->OpenInEditor(L"/photos/d.jpg", nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, unchanged);
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), 4);
  EXPECT_EQ(ActiveModule<CKluEditor>(), fresh);
  EXPECT_EQ(fresh->GetFileName(), L"/photos/d.jpg");
}

TEST_F(ModuleOpening, SixteenEditorTabsRefuseANewTabButStillReuseAnIdleEditor) {
  std::vector<CKluEditor*> editors;
  while (theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor) < CMainFrame::kMaxEditorTabs) {
    CKluEditor* editor = frame_->OpenInNewEditorTab(L"/photos/x.jpg", nullptr);
    ASSERT_NE(editor, nullptr);
    editor->SetModified(TRUE);
    editors.push_back(editor);
  }
  const int tabs = theModuleTabSet.GetTabCount();
  const int active = theModuleTabSet.GetActiveIndex();
  const std::string tooMany = kp::WideToUtf8(Text(30415));

  CKluEditor* refused = reinterpret_cast<CKluEditor*>(1);
  EXPECT_NE(AnsweringBoxes([&] { refused = frame_->OpenInNewEditorTab(L"/photos/y.jpg", nullptr); }).find(tooMany),
            std::string::npos);
  EXPECT_EQ(refused, nullptr);
  // Every editor holds changes: the reusing open needs a new tab too.
  EXPECT_NE(AnsweringBoxes([&] { refused = frame_->OpenInEditor(L"/photos/y.jpg", nullptr); }).find(tooMany),
            std::string::npos);
  EXPECT_EQ(refused, nullptr);
  // The tab control's new-tab command is refused the same way.
  EXPECT_NE(AnsweringBoxes([&] {
              ::SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, CMainTabCtrl::kNewEditorTabCommand, 0);
            }).find(tooMany),
            std::string::npos);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs);
  EXPECT_EQ(theModuleTabSet.GetActiveIndex(), active);

  editors[5]->SetModified(FALSE);
  EXPECT_EQ(frame_->OpenInEditor(L"/photos/z.jpg", nullptr), editors[5]);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs);
  EXPECT_EQ(editors[5]->GetFileName(), L"/photos/z.jpg");
}

TEST_F(ModuleOpening, TheEditorStartTakesPageDocumentsToTheVectorEditorAndBadTextToAnEmptyEditor) {
  frame_->m_bViewerStart = TRUE;
  CWnd* vector = nullptr;
  const std::string missing = AnsweringBoxes([&] { vector = frame_->OpenPathInEditor(L"/drawings/plan.kvp"); });
  EXPECT_TRUE(frame_->m_bEditorStart);
  EXPECT_FALSE(frame_->m_bViewerStart);
  ASSERT_NE(dynamic_cast<CKluVectorEditor*>(vector), nullptr);
  // The drawing is not there: the vector editor says so and shows no document.
  EXPECT_NE(missing.find("cannot be opened"), std::string::npos) << missing;
  EXPECT_TRUE(static_cast<CKluVectorEditor*>(vector)->GetFileName().empty());
  // A known vector editor takes the next page document in its own tab.
  CWnd* second = nullptr;
  AnsweringBoxes([&] { second = frame_->OpenPathInEditor(L"/drawings/second.kvp"); });
  EXPECT_EQ(second, vector);
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kVectorEditor), 1);

  auto* empty = dynamic_cast<CKluEditor*>(frame_->OpenPathInEditor(L""));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->GetFileName().empty());

  // The viewer's edit command: the loading module in a new tab, nothing for other files.
  EXPECT_TRUE(frame_->CanEditFile(L"/photos/a.jpg"));
  EXPECT_TRUE(frame_->CanEditFile(L"/drawings/plan.kvp"));
  EXPECT_FALSE(frame_->CanEditFile(L"/notes/readme.txt"));
  EXPECT_FALSE(frame_->CanEditFile(L""));
  const int tabs = theModuleTabSet.GetTabCount();
  EXPECT_EQ(frame_->EditFileFromViewer(L"/notes/readme.txt"), nullptr);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs);
  // The new tab gets the print command, which without a printer says so.
  CKluEditor* edited = nullptr;
  const std::string told =
      AnsweringBoxes([&] { edited = dynamic_cast<CKluEditor*>(frame_->EditFileFromViewer(L"/photos/a.jpg")); });
  EXPECT_NE(told.find(kp::WideToUtf8(Text(30926))), std::string::npos) << told;
  ASSERT_NE(edited, nullptr);
  EXPECT_NE(edited, empty);
  EXPECT_EQ(edited->GetFileName(), L"/photos/a.jpg");
}

TEST_F(ModuleOpening, TheReusingViewerIsTheFirstOneButNeverTheSecondMonitorViewer) {
  CKluViewer* first = frame_->OpenInViewer(MadePhoto("a.jpg").c_str(), nullptr, FALSE);
  CKluViewer* second = frame_->OpenInViewer(MadePhoto("b.jpg").c_str(), nullptr, FALSE);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, first);
  EXPECT_EQ(frame_->OpenInViewer(MadePhoto("c.jpg").c_str(), nullptr, TRUE), first);
  EXPECT_EQ(ActiveModule<CKluViewer>(), first);
  EXPECT_EQ(first->GetCurrentFile(), MadePhoto("c.jpg"));
  first->SetSecondMonitorViewer(TRUE);
  CKluViewer* third = frame_->OpenInViewer(MadePhoto("d.jpg").c_str(), nullptr, TRUE);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kViewer), 3);
}

TEST_F(ModuleOpening, ASecondFullScreenViewerClosesTheFirst) {
  // Without its settings sheet the show starts at once, full screen.
  ASSERT_TRUE(frame_->StartSlideShow(MadePhoto("a.jpg").c_str(), FALSE));
  CKluViewer* first = frame_->GetFullScreenViewer();
  ASSERT_NE(first, nullptr);
  const HWND firstWindow = first->GetSafeHwnd();
  EXPECT_TRUE(::IsWindowVisible(firstWindow));
  EXPECT_TRUE(first->IsSlideShow());
  EXPECT_TRUE(first->IsFullScreen());
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_EQ(first->GetCurrentFile(), MadePhoto("a.jpg"));

  ASSERT_TRUE(frame_->StartSlideShow(MadePhoto("b.jpg").c_str(), FALSE));
  EXPECT_FALSE(::IsWindow(firstWindow));
  CKluViewer* second = frame_->GetFullScreenViewer();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsSlideShow());
  EXPECT_EQ(second->GetCurrentFile(), MadePhoto("b.jpg"));

  // Closing itself, the viewer makes the frame forget it.
  second->CloseFullScreen();
  EXPECT_EQ(frame_->GetFullScreenViewer(), nullptr);
  // A slide show of the browser's folder, once the browser lists the photos there.
  CKluBrowser* browser = theModuleTabSet.GetActiveBrowser();
  ASSERT_NE(browser, nullptr);
  theModuleTabSet.ShowInManager(MadePhoto("a.jpg").c_str());
  ASSERT_TRUE(browser_test::WaitUntil(
      [&] {
        int32_t count = 0;
        return browser->Folder().GetFolder() != nullptr &&
               SUCCEEDED(browser->Folder().GetFolder()->GetItemCount(&count, KDA_LIST_ITEMS)) && count > 0;
      },
      true));
  ASSERT_TRUE(frame_->ShowFullScreenViewer(browser, TRUE, FALSE));
  EXPECT_NE(frame_->GetFullScreenViewer(), nullptr);
}

TEST_F(ModuleOpening, ModuleSwitchesMoveTheActiveDocumentToAnotherModule) {
  const std::wstring photo = MadePhoto("trip/beach.jpg");
  ASSERT_NE(frame_->OpenInViewerTab(photo.c_str()), nullptr);
  auto kinds = [] {
    std::vector<int> kinds;
    for (int index = 0; index < theModuleTabSet.GetTabCount(); ++index) kinds.push_back(theModuleTabSet.GetTabKind(index));
    return kinds;
  };
  // The main bar's module buttons: 1 Manager, 2 Viewer, 3 Editor.
  const struct {
    const char* what;
    UINT button;
    std::vector<int> kinds;
    int active;
  } steps[] = {
      {"viewer to editor", 3, {ModuleTab::kManager, ModuleTab::kEditor}, ModuleTab::kEditor},
      {"editor to viewer", 2, {ModuleTab::kManager, ModuleTab::kViewer}, ModuleTab::kViewer},
      {"a viewer stays a viewer", 2, {ModuleTab::kManager, ModuleTab::kViewer}, ModuleTab::kViewer},
      {"viewer to manager", 1, {ModuleTab::kManager}, ModuleTab::kManager},
  };
  const HWND mainBar = theModuleTabSet.GetMainBar()->GetSafeHwnd();
  for (const auto& step : steps) {
    ::SendMessageW(mainBar, WM_COMMAND, step.button, 0);
    EXPECT_EQ(kinds(), step.kinds) << step.what;
    EXPECT_EQ(theModuleTabSet.GetActiveKind(), step.active) << step.what;
    if (auto* editor = ActiveModule<CKluEditor>()) EXPECT_EQ(editor->GetFileName(), photo) << step.what;
    if (auto* viewer = ActiveModule<CKluViewer>()) EXPECT_EQ(viewer->GetCurrentFile(), photo) << step.what;
  }
  // The Manager's browser was sent to the photo: it shows the photo's folder.
  CKluBrowser* browser = theModuleTabSet.GetActiveBrowser();
  ASSERT_NE(browser, nullptr);
  wchar_t sent[MAX_PATH] = {};
  ASSERT_TRUE(browser->GetCurrentFolderText(sent, MAX_PATH));
  EXPECT_EQ(std::wstring(sent), fs::path(photo).parent_path().wstring());
  // An existing file shows in its folder, which a browser already there keeps.
  const fs::path folder = kelvo::test::MakeTempDir("shown");
  std::ofstream(folder / "kept.jpg") << "x";
  theModuleTabSet.ShowInManager((folder / "kept.jpg").wstring().c_str());
  wchar_t current[MAX_PATH] = {};
  ASSERT_TRUE(browser->GetCurrentFolderText(current, MAX_PATH));
  EXPECT_EQ(std::wstring(current), folder.wstring());
  const IKluPath* const shown = browser->GetCurrentFolder();
  theModuleTabSet.ShowInManager((folder / "kept.jpg").wstring().c_str());
  EXPECT_EQ(browser->GetCurrentFolder(), shown) << "the folder shown is kept, not opened again";

  // A photo that is no camera RAW file stays where it is, with the notice.
  ASSERT_NE(frame_->OpenInViewerTab(photo.c_str()), nullptr);
  const std::wstring notice = TextsOfModalWindow([] { theModuleTabSet.OnModuleButton(4); });
  EXPECT_NE(notice.find(L"beach.jpg"), std::wstring::npos) << kp::WideToUtf8(notice);
  EXPECT_EQ(kinds(), (std::vector<int>{ModuleTab::kManager, ModuleTab::kViewer}));
  // While a started converter has not shown its window, the module buttons wait.
  theModuleTabSet.SetRawPending(TRUE);
  theModuleTabSet.OnModuleButton(1);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kViewer);
  theModuleTabSet.SetRawPending(FALSE);
}

// A converter that cannot start is refused before anything closes: the user's tab stays, with
// the notice, and nothing waits for a converter.
TEST_F(ModuleOpening, TheRawButtonKeepsTheTabWhenTheConverterCannotStart) {
  // The notice shows though an earlier one was asked not to show again.
  KbaDeleteRegKeyRecursiveW(kShowOnceKey, 0);
  const fs::path raw = kelvo::test::MakeTempDir("raw kept") / "IMG_0003.CR2";
  std::ofstream(raw) << "raw";
  ASSERT_NE(frame_->OpenInViewerTab(raw.wstring().c_str()), nullptr);
  const int tabs = theModuleTabSet.GetTabCount();
  // The converter's files folder opened up to others is refused, so the converter cannot start.
  const std::string files = kp::WideToUtf8(CRawConverterLink::FilesFolder());
  ASSERT_FALSE(files.empty());
  chmod(files.c_str(), 0755);
  const std::wstring notice = TextsOfModalWindow([] { theModuleTabSet.OnModuleButton(4); });
  EXPECT_NE(notice.find(L"IMG_0003.CR2"), std::wstring::npos) << kp::WideToUtf8(notice);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kViewer);
  EXPECT_EQ(ActiveModule<CKluViewer>()->GetCurrentFile(), raw.wstring());
  EXPECT_FALSE(theModuleTabSet.IsRawPending());
  // The Manager's browser hands its photos over to a converter that cannot start: no message
  // (a modal one would never be answered here), nothing pending, the Manager tab kept.
  theModuleTabSet.OnModuleButton(1);
  ASSERT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
  const int managerTabs = theModuleTabSet.GetTabCount();
  theModuleTabSet.OnModuleButton(4);
  chmod(files.c_str(), 0700);
  EXPECT_FALSE(theModuleTabSet.IsRawPending());
  EXPECT_EQ(theModuleTabSet.GetTabCount(), managerTabs);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
}

// The Manager's viewer button hands the browser's own list to the viewer: what the browser
// shows, a video included, from its focused item on. A file's folder alone lists only images.
TEST_F(ModuleOpening, TheViewerButtonAndTheOpenCommandShowTheBrowsersListFromItsFocusedItem) {
  const std::wstring photo = MadePhoto("mixed/b.jpg");
  MadePhoto("mixed/a.jpg");
  const fs::path folder = fs::path(photo).parent_path();
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                                     "testsrc=size=64x48:rate=10", "-t", "1", "-y",
                                                     (folder / "clip.mp4").string()})
                .exit_code,
            0);
  // The main bar's viewer button, and the command a file panel's double click sends the main
  // window to open the focused photo through a module tab.
  const struct {
    const char* what;
    HWND target;
    UINT command;
  } routes[] = {{"the viewer button", theModuleTabSet.GetMainBar()->GetSafeHwnd(), 2},
                {"the open command to the main window", frame_->GetSafeHwnd(), CKluFilePreviewPanel_Preview::kOpenCommand}};
  for (const auto& route : routes) {
    theModuleTabSet.ShowInManager(photo.c_str());
    CKluBrowser* browser = theModuleTabSet.GetActiveBrowser();
    ASSERT_NE(browser, nullptr) << route.what;
    ASSERT_TRUE(browser_test::WaitUntil(
        [&] { return KdaFolderGetItemCount(browser->Folder().GetFolderHandle()) == 3; }, true));
    ASSERT_TRUE(browser->Folder().FocusItemByName(L"b.jpg"));
    ASSERT_EQ(browser->GetFocusedFilePath(), photo);
    ::SendMessageW(route.target, WM_COMMAND, route.command, 0);
    auto* viewer = ActiveModule<CKluViewer>();
    ASSERT_NE(viewer, nullptr) << route.what;
    EXPECT_EQ(viewer->GetCurrentFile(), photo) << route.what;
    EXPECT_EQ(viewer->GetListedCount(), 3) << route.what << ": the browser's photos and its video";
  }
  // The same photo opened by its path: its folder's images only.
  CKluViewer* byPath = frame_->OpenInViewerTab(photo.c_str());
  ASSERT_NE(byPath, nullptr);
  EXPECT_EQ(byPath->GetListedCount(), 2);
}

TEST_F(ModuleOpening, AHostedViewersHandOversSwitchTheTabsAndReachTheMainWindow) {
  const std::wstring photo = MadePhoto("trip/harbour.jpg");
  auto kinds = [] {
    std::vector<int> kinds;
    for (int index = 0; index < theModuleTabSet.GetTabCount(); ++index) kinds.push_back(theModuleTabSet.GetTabKind(index));
    return kinds;
  };
  namespace cmd = viewer_command;
  const struct {
    const char* what;
    UINT command;
    std::vector<int> kinds;  // the tabs afterwards, the viewer's own included when it stays
    int active;
  } steps[] = {
      {"edit closes the viewer tab", cmd::kEdit, {ModuleTab::kManager, ModuleTab::kEditor}, ModuleTab::kEditor},
      {"the browser shows the file", cmd::kShowInBrowser, {ModuleTab::kManager}, ModuleTab::kManager},
      {"the viewer closes its own tab", cmd::kClose, {ModuleTab::kManager}, ModuleTab::kManager},
      {"print opens the file in an editor", cmd::kPrint, {ModuleTab::kManager, ModuleTab::kViewer, ModuleTab::kEditor},
       ModuleTab::kEditor},
      {"play starts a slide-show window", cmd::kPlayPause, {ModuleTab::kManager, ModuleTab::kViewer}, ModuleTab::kViewer},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    while (theModuleTabSet.GetTabCount() > 1) theModuleTabSet.CloseTab(theModuleTabSet.GetTabCount() - 1);
    CKluViewer* viewer = frame_->OpenInViewerTab(photo.c_str());
    ASSERT_NE(viewer, nullptr);
    const std::string told = AnsweringBoxes([&] {
      viewer->SendMessage(WM_COMMAND, step.command);
      kp::ui::null_host::PumpMessages();
    });
    // The print hand-over reaches the editor's print command, which without a printer says so.
    if (step.command == cmd::kPrint) EXPECT_NE(told.find(kp::WideToUtf8(Text(30926))), std::string::npos) << told;
    EXPECT_EQ(kinds(), step.kinds);
    EXPECT_EQ(theModuleTabSet.GetActiveKind(), step.active);
    if (auto* editor = ActiveModule<CKluEditor>()) EXPECT_EQ(editor->GetFileName(), photo);
    if (step.command == cmd::kShowInBrowser) {
      CKluBrowser* browser = theModuleTabSet.GetActiveBrowser();
      ASSERT_NE(browser, nullptr);
      wchar_t shown[MAX_PATH] = {};
      ASSERT_TRUE(browser->GetCurrentFolderText(shown, MAX_PATH));
      EXPECT_EQ(std::wstring(shown), fs::path(photo).parent_path().wstring());
    }
    if (step.command == cmd::kPlayPause) {
      CKluViewer* show = frame_->GetFullScreenViewer();
      ASSERT_NE(show, nullptr);
      EXPECT_TRUE(show->IsSlideShow());
      EXPECT_EQ(show->GetCurrentFile(), photo);
      show->CloseFullScreen();
    }
  }
  // A hosted viewer's full screen is the main window's, without both bars.
  CKluViewer* viewer = frame_->OpenInViewerTab(photo.c_str());
  ASSERT_NE(viewer, nullptr);
  viewer->SendMessage(WM_COMMAND, cmd::kFullScreen);
  EXPECT_TRUE(frame_->IsFullScreenMode(2));
  viewer->SendMessage(WM_COMMAND, cmd::kFullScreen);
  EXPECT_FALSE(frame_->IsFullScreen());
}

TEST_F(ModuleOpening, ASwitchOutOfTheOnlyTabOfAViewerStartOpensTheManagerInsteadOfEnding) {
  // A frame started in the viewer has no Manager tab until the first switch to it.
  ::SendMessageW(frame_->GetSafeHwnd(), WM_CLOSE, 0, 0);
  app_.ExitInstance();
  frame_ = nullptr;
  CKluApp viewerStart;
  const std::wstring photo = (kelvo::test::MakeTempDir("viewer") / "photo.jpg").wstring();
  std::ofstream(fs::path(photo)) << "x";
  const std::string path = kp::WideToUtf8(photo);
  char program[] = "klu";
  char viewer[] = "/v";
  char* argv[] = {program, viewer, const_cast<char*>(path.c_str())};
  viewerStart.SetCommandLine(3, argv);
  ASSERT_TRUE(viewerStart.InitInstance());
  ASSERT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kManager), 0);
  theModuleTabSet.ShowActiveInManager();
  kp::ui::null_host::PumpMessages();
  ASSERT_NE(viewerStart.GetFrame(), nullptr);
  EXPECT_TRUE(::IsWindow(viewerStart.GetFrame()->GetSafeHwnd()));
  EXPECT_EQ(theModuleTabSet.GetTabCount(), 1);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
  EXPECT_TRUE(viewerStart.GetFrame()->m_bBrowserStart);
  ::SendMessageW(viewerStart.GetFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
  viewerStart.ExitInstance();
}

TEST_F(ModuleOpening, AHandedOverFileWaitsForABusyEditorAndGoesToTheModuleOfItsType) {
  EXPECT_TRUE(theModuleTabSet.CanAcceptFile());
  CKluEditor* editor = frame_->OpenInNewEditorTab(L"/photos/a.jpg", nullptr);
  ASSERT_NE(editor, nullptr);
  editor->SetBusy(TRUE);
  EXPECT_FALSE(theModuleTabSet.CanAcceptFile());
  editor->SetBusy(FALSE);
  EXPECT_TRUE(theModuleTabSet.CanAcceptFile());
  ::EnableWindow(frame_->GetSafeHwnd(), FALSE);
  EXPECT_FALSE(theModuleTabSet.CanAcceptFile());
  ::EnableWindow(frame_->GetSafeHwnd(), TRUE);

  CWnd* vector = nullptr;
  AnsweringBoxes([&] { vector = theModuleTabSet.OpenInEditor(L"/drawings/plan.kvp"); });
  EXPECT_NE(dynamic_cast<CKluVectorEditor*>(vector), nullptr);
  auto* image = dynamic_cast<CKluEditor*>(theModuleTabSet.OpenInEditor(L"/photos/b.jpg"));
  ASSERT_NE(image, nullptr);
  EXPECT_NE(image, editor);  // always a new tab
  EXPECT_EQ(image->GetFileName(), L"/photos/b.jpg");
}

// A one-shot start runs its wizard with the key, page set and prepared folder it asks for, and
// ends without the frame showing.
// The browser's slide-show commands run the full-screen show of its folder from the focused
// photo; without an open folder they do nothing, not even close a show that runs.
TEST_F(ModuleOpening, TheBrowsersSlideShowCommandsShowItsFolderOnlyWhileOneIsOpen) {
  CKluBrowser* browser = theModuleTabSet.GetActiveBrowser();
  ASSERT_NE(browser, nullptr);
  const HWND window = browser->GetSafeHwnd();
  const std::wstring photo = MadePhoto("show/b.jpg");
  MadePhoto("show/a.jpg");
  // A show of a file runs; without a folder the commands leave it running.
  ASSERT_TRUE(frame_->StartSlideShow(photo.c_str(), FALSE));
  CKluViewer* running = frame_->GetFullScreenViewer();
  browser->Folder().CloseFolder();
  for (const UINT command : {10100u, 10101u, 10102u}) {
    ::SendMessageW(window, WM_COMMAND, command, 0);
    EXPECT_EQ(frame_->GetFullScreenViewer(), running) << command << " without a folder";
  }
  running->CloseFullScreen();
  theModuleTabSet.ShowInManager(photo.c_str());
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser->Folder().GetCounts().items == 2; }, true));
  browser->Folder().FocusItemByName(L"b.jpg");
  for (const UINT command : {10100u}) {
    ::SendMessageW(window, WM_COMMAND, command, 0);
    CKluViewer* show = frame_->GetFullScreenViewer();
    ASSERT_NE(show, nullptr) << command;
    EXPECT_TRUE(show->IsSlideShow()) << command;
    EXPECT_TRUE(show->IsFullScreen()) << command;
    EXPECT_EQ(show->GetCurrentFile(), photo) << command;
  }
  frame_->GetFullScreenViewer()->CloseFullScreen();
  kp::ui::null_host::PumpMessages();
  EXPECT_EQ(frame_->GetFullScreenViewer(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(frame_->GetSafeHwnd()));
  EXPECT_EQ(::GetActiveWindow(), frame_->GetSafeHwnd());
}

// What the anaglyph wizard that a start ran was given; the wizard is cancelled once it is up.
struct AnaglyphRun {
  bool seen = false;
  std::wstring key;
  UINT options = 0;
  tagKdaContext* context = nullptr;
};

void CancelAnaglyphWizard(AnaglyphRun* run, int turns = 5000) {
  kp::ui::null_host::WhenIdle([=] {
    auto* sheet = dynamic_cast<CAnaglyphSheet*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    if (sheet == nullptr) {
      if (turns > 0) CancelAnaglyphWizard(run, turns - 1);
      return;
    }
    *run = {true, sheet->registryKey.GetString(), sheet->GetOptions(), sheet->m_pContext};
    sheet->PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
}

TEST(OneShotStart, EachTaskRunsItsWizardOnThePreparedFolder) {
  kp::ui::null_host::Scope host;
  const fs::path photos = kelvo::test::MakeTempDir("publish");
  std::ofstream(photos / "a.jpg") << "x";
  const std::string folder = photos.string();
  AnaglyphRun anaglyph;
  CancelAnaglyphWizard(&anaglyph);
  // The publishing wizards' runs are answered in their place: the requests are what is checked.
  CHtmlPublishWizard::AnswerWith([] { return static_cast<INT_PTR>(IDCANCEL); });
  CPublishWizard::AnswerWith([](CPublishWizard&) { return static_cast<INT_PTR>(IDCANCEL); });
  const struct {
    std::vector<std::string> arguments;
    std::function<void()> check;
  } starts[] = {
      {{"/anaglyph"},
       [&anaglyph] {
         EXPECT_TRUE(anaglyph.seen);
         EXPECT_EQ(anaglyph.key, L"Dialogs\\Anaglyph");
         EXPECT_EQ(anaglyph.options, 7u);
         EXPECT_NE(anaglyph.context, nullptr);
       }},
      {{"/publish:" + folder, "/output:/tmp/out.pdf"},
       [] {
         const auto& asked = CPublishWizard::LastRequest();
         EXPECT_EQ(asked.registryKey, L"Dialogs\\Publish");
         EXPECT_EQ(asked.pageSet, 19);
         EXPECT_NE(asked.folder, nullptr);
         EXPECT_EQ(asked.outputPath, L"/tmp/out.pdf");
         EXPECT_EQ(asked.last, -1);
       }},
      {{"/htmlpublish:" + folder},
       [] {
         const auto& asked = CHtmlPublishWizard::LastRequest();
         EXPECT_EQ(asked.registryKey, L"Dialogs\\HTMLPublish");
         EXPECT_EQ(asked.pageSet, 3);
         EXPECT_NE(asked.folder, nullptr);
         EXPECT_TRUE(asked.outputPath.empty());
       }},
  };
  for (const auto& start : starts) {
    CKluApp app;
    std::vector<std::string> arguments{"klu"};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    app.SetCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_FALSE(app.InitInstance()) << start.arguments.front();
    start.check();
    app.ExitInstance();
  }
  CHtmlPublishWizard::AnswerWith(nullptr);
  CPublishWizard::AnswerWith(nullptr);
}

// ---- The RAW converter link ----

TEST(RawConverterLink, TheHandOffFileEscapesThePathAndReadsBackInAnXmlReader) {
  const std::wstring paths[] = {L"/photos/Tom & Jerry/a.cr2", L"/photos/line\nbreak/\r b.nef",
                                L"/photos/\"quoted\" 'single' <angle>.arw", L"/photos/plain.dng"};
  const fs::path folder = kelvo::test::MakeTempDir("handoff");
  const HWND frame = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1a2b3c4d5eULL));
  for (const std::wstring& path : paths) {
    const std::string text = CRawConverterLink::HandOffText(frame, path);
    const size_t start = text.find("<file path=\"") + 12;
    const std::string attribute = text.substr(start, text.find('"', start) - start);
    EXPECT_EQ(attribute.find_first_of("\r\n<>'"), std::string::npos) << "only entities: " << attribute;
    // Two elements at the top, as the converter reads them: wrapped for the reader.
    std::ofstream(folder / "handoff.xml", std::ios::binary) << "<r>" << text << "</r>";
    const fs::path file = folder / "handoff.xml";
    EXPECT_EQ(XmlValue(file, "string(/r/files/file/@path)"), kp::WideToUtf8(path));
    EXPECT_EQ(XmlValue(file, "string(/r/klu/@mainframe)"), "1a2b3c4d5e");
    EXPECT_EQ(XmlValue(file, "string(/r/files/@filescount)"), "1");
  }
}

TEST(RawConverterLink, TheBrowsersListNamesEachPhotoInOrderAndTheFocus) {
  const HWND frame = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1a2b3c4d5eULL));
  const std::vector<std::wstring> three{L"/p/a.cr2", L"/p/b.cr2", L"/p/c.cr2"};
  const struct {
    std::wstring focus;
    std::string text;
  } cases[] = {
      {L"/p/b.cr2",
       "<klu mainframe=\"1a2b3c4d5e\" />\r\n<files filescount=\"3\" focus=\"/p/b.cr2\">\r\n<file path=\"/p/a.cr2\"/>\r\n"
       "<file path=\"/p/b.cr2\"/>\r\n<file path=\"/p/c.cr2\"/>\r\n</files>"},
      {L"",
       "<klu mainframe=\"1a2b3c4d5e\" />\r\n<files filescount=\"3\">\r\n<file path=\"/p/a.cr2\"/>\r\n"
       "<file path=\"/p/b.cr2\"/>\r\n<file path=\"/p/c.cr2\"/>\r\n</files>"},
  };
  for (const auto& c : cases) EXPECT_EQ(CRawConverterLink::HandOffListText(frame, three, c.focus), c.text);

  // Paths with the characters XML reserves and in other scripts read back whole in a reader.
  const std::vector<std::wstring> odd{L"/photos/Tom & Jerry/\"a\" 'b' <c>.cr2", L"/photos/line\nbreak\r.nef",
                                      L"/фото/写真.arw"};
  const std::string text = CRawConverterLink::HandOffListText(frame, odd, odd[2]);
  const fs::path file = kelvo::test::MakeTempDir("handofflist") / "handoff.xml";
  std::ofstream(file, std::ios::binary) << "<r>" << text << "</r>";
  EXPECT_EQ(XmlValue(file, "string(/r/files/@filescount)"), "3");
  EXPECT_EQ(XmlValue(file, "string(/r/files/@focus)"), kp::WideToUtf8(odd[2]));
  for (size_t i = 0; i < odd.size(); ++i) {
    EXPECT_EQ(XmlValue(file, ("string(/r/files/file[" + std::to_string(i + 1) + "]/@path)").c_str()), kp::WideToUtf8(odd[i]));
  }
}

TEST(RawConverterLink, TitlesGiveTheTabsTipAndCaption) {
  const struct {
    const wchar_t* title;
    const wchar_t* fullText;
    const wchar_t* caption;
  } cases[] = {
      {L"Kdrk - /home/ann/raw/IMG_1.CR2", L"/home/ann/raw/IMG_1.CR2", L"IMG_1.CR2"},
      {L"/home/ann/raw/IMG_2.NEF", L"/home/ann/raw/IMG_2.NEF", L"IMG_2.NEF"},  // no "-": used whole
      {L"C:\\raw\\IMG_3.ARW", L"C:\\raw\\IMG_3.ARW", L"IMG_3.ARW"},
      {L"Kdrk - /a\\b/c\\d.dng", L"/a\\b/c\\d.dng", L"d.dng"},  // whichever separator comes later
      {L"Kdrk - /raw/x-y.orf", L"/raw/x-y.orf", L"x-y.orf"},  // only the first "-" counts
      {L"Kdrk", L"Kdrk", L"Kdrk"},
      {L"Kdrk -", L"", L""},
  };
  for (const auto& c : cases) {
    const std::wstring fullText = CRawConverterLink::TitleFullText(c.title);
    EXPECT_EQ(fullText, c.fullText) << kp::WideToUtf8(c.title);
    EXPECT_EQ(CRawConverterLink::TitleCaption(fullText), c.caption) << kp::WideToUtf8(c.title);
  }
}

TEST(RawConverterLink, OnlyAWholeNoteWithATerminatedPathNamesTheSource) {
  const fs::path folder = kelvo::test::MakeTempDir("notes");
  const std::wstring source = L"/photos/Ünïcode & co/IMG_0001.CR2";
  std::string whole = kp::WideToUtf16LEBytes(source, true);
  whole.resize(raw_converter::kNoteBytes, '\0');
  std::string unterminated(raw_converter::kNoteBytes, '\0');
  for (size_t i = 0; i < unterminated.size(); i += 2) unterminated[i] = 'a';
  const struct {
    const char* what;
    std::string bytes;
    std::wstring read;
  } cases[] = {
      {"whole", whole, source},
      {"short", whole.substr(0, raw_converter::kNoteBytes - 1), L""},
      {"longer", whole + "tail", source},
      {"unterminated", unterminated, L""},
      {"empty", std::string(), L""},
  };
  for (const auto& c : cases) {
    const fs::path path = folder / (std::string(c.what) + ".nfo");
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(CRawConverterLink::ReadNote(path.wstring()), c.read) << c.what;
  }
  EXPECT_EQ(CRawConverterLink::ReadNote((folder / "missing.nfo").wstring()), L"");
}

TEST(RawConverterLink, TheFilesFolderIsTheUsersAlone) {
  const std::wstring folder = CRawConverterLink::FilesFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), L'/');
  struct stat info{};
  ASSERT_EQ(lstat(kp::WideToUtf8(folder).c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, geteuid());
  // Opened up to others, the folder is refused rather than used.
  chmod(kp::WideToUtf8(folder).c_str(), 0755);
  EXPECT_TRUE(CRawConverterLink::FilesFolder().empty());
  chmod(kp::WideToUtf8(folder).c_str(), 0700);
  EXPECT_EQ(CRawConverterLink::FilesFolder(), folder);
  EXPECT_EQ(CRawConverterLink::ImagePath(folder, 0xabc0ULL), folder + L"abc0.tif");
  EXPECT_EQ(CRawConverterLink::NotePath(folder, 0x7ULL), folder + L"7.nfo");
}

class RawConverterProcess : public ModuleOpening {
 protected:
  // Answers the frame's messages until the process ends (at most 60 s); FALSE when it did not.
  static bool PumpUntilEnded(HANDLE process) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      kp::ui::null_host::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kp::ui::null_host::PumpMessages();
    return true;
  }
  // Answers the frame's messages until the file exists (at most 60 s); FALSE when it did not.
  static bool PumpUntilExists(const fs::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
      kp::ui::null_host::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fs::exists(file);
  }
  // Runs the frame's watch until the module buttons no longer wait for a converter's window
  // (at most 200 rounds); whether they wait still.
  static bool PumpWhileRawPending() {
    for (int i = 0; i < 200 && theModuleTabSet.IsRawPending(); ++i) {
      kp::ui::null_host::AdvanceClock(250);
      kp::ui::null_host::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return theModuleTabSet.IsRawPending();
  }
  // The hand-off files in the converter's folder, as the converter found them.
  static std::vector<fs::path> HandOffFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kp::WideToUtf8(CRawConverterLink::FilesFolder()))) {
      const fs::path extension = entry.path().extension();
      if (entry.path().filename().string().rfind("kdrk", 0) == 0 && extension != ".answers" && extension != ".requests") {
        files.push_back(entry.path());
      }
    }
    return files;
  }
  static std::vector<fs::path> DevelopedFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kp::WideToUtf8(CRawConverterLink::FilesFolder()))) {
      if (entry.path().extension() == ".tif" || entry.path().extension() == ".nfo") files.push_back(entry.path());
    }
    return files;
  }
};

TEST_F(RawConverterProcess, TheStartedConverterHandsBackADevelopedImageThatOpensInAnEditor) {
  const fs::path raw = kelvo::test::MakeTempDir("raw Tom & Jerry") / "IMG_0001.CR2";
  std::ofstream(raw) << "raw";
  const int editors = theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor);
  ASSERT_TRUE(frame_->StartRawConverter(raw.wstring().c_str(), nullptr));
  EXPECT_TRUE(theModuleTabSet.IsRawPending());

  // The frame watches the converter; the converter answers into a file beside its hand-off.
  const std::vector<fs::path> handOffs = HandOffFiles();
  ASSERT_EQ(handOffs.size(), 1u);
  EXPECT_EQ(handOffs.front().extension(), ".tmp") << "the converter knows a hand-off by its extension";
  const fs::path answers = handOffs.front().string() + ".answers";
  ASSERT_TRUE(PumpUntilExists(answers)) << "the converter did not answer";
  // The headless host cannot embed another program's window: the converter hears FALSE and goes
  // on as a window of its own. While it waited, the tab's window calls on its window were carried
  // out there: the child style (a pop-up style for its own top-level window), the size of the
  // new panel (not laid out yet), the hand-over that hides it, and then, refused, its old style.
  EXPECT_EQ(ReadFile(answers), "host 0\nimage 1\ntitle 1\n");
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kRaw), 0);
  const std::string requests = ReadFile(handOffs.front().string() + ".requests");
  EXPECT_EQ(requests, "style 92000000\nsize 0 0\nshown 0\nstyle 80000000\n");

  ASSERT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), editors + 1);
  auto* editor = ActiveModule<CKluEditor>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->Recorded().size(), 1u);
  EXPECT_EQ(fs::path(editor->Recorded().front()).extension(), ".tif");
  EXPECT_EQ(editor->GetFileName(), raw.wstring());
  EXPECT_TRUE(editor->IsModified());
  EXPECT_EQ(editor->GetSaveFormat(), kDevelopedImageSaveFormat);
  EXPECT_TRUE(DevelopedFiles().empty()) << "the image and its note are deleted";

  // Once the converter ended, the module buttons no longer wait for its window.
  EXPECT_FALSE(PumpWhileRawPending());
  for (const fs::path& file : handOffs) fs::remove(file.string() + ".requests");
  for (const fs::path& file : handOffs) fs::remove(file);
  fs::remove(answers);
}

TEST_F(RawConverterProcess, ABrowsersPhotosGoToTheStartedConverterInItsHandOffFile) {
  const std::vector<std::wstring> photos{L"/photos/IMG_1.CR2", L"/photos/IMG_2.NEF"};
  // As a browser asks for it, through the frame's module host.
  IBrowserModuleHost* host = GetBrowserModuleHost();
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(host->StartRawConverter({}, L"")) << "nothing starts for no photos";
  ASSERT_TRUE(host->StartRawConverter(photos, photos[1]));
  EXPECT_TRUE(theModuleTabSet.IsRawPending());
  const std::vector<fs::path> handOffs = HandOffFiles();
  ASSERT_EQ(handOffs.size(), 1u);
  EXPECT_EQ(ReadFile(handOffs.front()), CRawConverterLink::HandOffListText(frame_->GetSafeHwnd(), photos, photos[1]));
  const fs::path answers = handOffs.front().string() + ".answers";
  ASSERT_TRUE(PumpUntilExists(answers)) << "the converter did not answer";
  EXPECT_EQ(ReadFile(answers), "host 0\nimage 1\ntitle 1\n") << "the started converter is heard";
  EXPECT_FALSE(PumpWhileRawPending());
  for (const fs::path& file : handOffs) fs::remove(file.string() + ".requests");
  for (const fs::path& file : handOffs) fs::remove(file);
  fs::remove(answers);
}

TEST_F(RawConverterProcess, ADevelopedImageFromAProgramTheFrameDidNotStartIsRefused) {
  const std::wstring folder = CRawConverterLink::FilesFolder();
  ASSERT_FALSE(folder.empty());
  const fs::path handOff = kp::WideToUtf8(folder + L"kdrk-foreign");
  std::ofstream(handOff, std::ios::binary)
      << CRawConverterLink::HandOffText(frame_->GetSafeHwnd(), L"/photos/IMG_0002.CR2");
  const int tabs = theModuleTabSet.GetTabCount();

  PROCESS_INFORMATION info{};
  ASSERT_TRUE(kp::CreateProcessFromArguments({(kelvo::test::TestBinDir() / "kdrk").string(), handOff.string()}, &info));
  ASSERT_TRUE(PumpUntilEnded(info.hProcess));
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  EXPECT_EQ(code, 0u);

  EXPECT_EQ(ReadFile(handOff.string() + ".answers"), "host 0\nimage 0\ntitle 1\n");
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs);
  // Nothing was opened or deleted for it.
  EXPECT_EQ(DevelopedFiles().size(), 2u);
  for (const fs::path& file : DevelopedFiles()) fs::remove(file);
  // Not started here, it is not hosted either: nothing was asked of its window.
  EXPECT_EQ(ReadFile(handOff.string() + ".requests"), "");
  fs::remove(handOff);
  fs::remove(handOff.string() + ".answers");
  fs::remove(handOff.string() + ".requests");
}

}  // namespace
