// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer frame on the headless host over real folders of photos made by ImageMagick: the
// list it builds from a path, a folder and one item, the title that follows the image shown, full
// screen on the chosen one of two monitors, the full-screen bar's conditions and fade on the
// virtual clock, the layout and what it remembers when it closes, the slide show's play button
// and its settings sheet while it runs.
#include "klu/viewer/viewer_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/kim_info.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/editor/color_picker.h"
#include "klu/shell/files/folder_object.h"
#include "klu/shell/menus/run_time_submenus.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/language_loader.h"
#include "klu/viewer/slide_show_progress.h"
#include "klu/viewer/slide_show_sheet.h"
#include "klu/viewer/slide_show_transition.h"
#include "klu/viewer/tests/sheet_controls.h"
#include "klu/viewer/viewer_commands.h"
#include "klu/viewer/viewer_shell.h"
#include "platform/gdi/blit.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/button.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/hooks.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Key below the registry root that SetUp chooses. The tests read the frame's remembered state back
// from it, such as bFullScreen and NormalPositionLeft, to see what closing or leaving full screen
// has stored.
constexpr wchar_t kWindowKey[] = L"Windows\\Viewer";
// The headless host's two screens.
constexpr RECT kPrimary{0, 0, 1920, 1080};
// This screen is 1280 by 1024 and starts 100 below the primary one's top. Its size and both
// offsets differ from kPrimary, so a frame that took the wrong screen's origin or size cannot
// match it. The point (2000, 200) used by the tests lies on it, (100, 100) on the primary.
constexpr RECT kSecond{1920, 100, 3200, 1124};

// RECT has no equality operator, so rectangles are compared as vectors; a failed expectation then
// also prints all four edges, in the order left, top, right, bottom.
std::vector<LONG> Corners(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The edges are in screen coordinates, for a child window too. Use WindowRectIn to compare a child
// with positions inside its parent.
RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// A child's window rectangle in its parent's client coordinates.
RECT WindowRectIn(HWND child, HWND parent) {
  RECT rect = WindowRect(child);
  // A null source window means screen coordinates, and the count of 2 lets the rectangle be mapped
  // as two points, its top left and its bottom right corner.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The text is cut at MAX_PATH - 1 characters, enough for the short photo names used here. A window
// without a title gives an empty string.
std::wstring Title(HWND window) {
  wchar_t text[MAX_PATH] = {};
  GetWindowTextW(window, text, MAX_PATH);
  return text;
}

// Fixture with two lifetimes. The picture folders are made once for the whole suite, while the
// runtime, registry branch, media context and viewers are made anew for each test. The shared
// pictures must stay unchanged, since later tests count and name them: a test that writes a rating
// or label works on its own copy.
class ViewerFrameTest : public testing::Test {
 protected:
  // Makes the folders once, because each picture costs a run of ImageMagick. The picture in "sub"
  // and the text file are there to be left out: a list of photos that names either has gone too
  // far. The web cache folder holds two pictures, so a list of one shows that the neighbour was
  // not taken along.
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("viewer_frame") / "photos");
    fs::create_directories(*dir_ / "sub");
    const char* colours[] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i) Make(colours[i], Photo(i));
    Make("yellow", *dir_ / "sub" / "inner.jpg");
    others_ = new fs::path(dir_->parent_path() / "others");
    fs::create_directories(*others_);
    for (int i = 0; i < 2; ++i) Make("orange", Other(i));
    kelvo::test::WriteFileBytes(*dir_ / "notes.txt", "no picture");
    webCache_ = new fs::path(kelvo::test::MakeTempDir("viewer_frame") / "Temporary Internet Files");
    fs::create_directories(*webCache_);
    for (int i = 0; i < 2; ++i) Make("purple", *webCache_ / ("cached" + std::to_string(i) + ".jpg"));
  }
  // others_ lies beside dir_ under the same parent, so removing that parent takes both folders;
  // webCache_ is removed through its own parent. The paths are read for this first and deleted
  // afterwards.
  static void TearDownTestSuite() {
    fs::remove_all(dir_->parent_path());
    fs::remove_all(webCache_->parent_path());
    delete dir_;
    delete others_;
    delete webCache_;
  }
  // Writes a 320 by 240 picture, a 4:3 shape that the background check of the settings sheet test
  // relies on. The function returns void because ASSERT_EQ needs that; a failed conversion ends
  // this helper and marks the test failed, but does not by itself stop the caller.
  static void Make(const char* colour, const fs::path& out) {
    const auto run = kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", "320x240",
                                                              std::string("plasma:") + colour, out.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  static fs::path Photo(int i) { return *dir_ / ("photo" + std::to_string(i) + ".jpg"); }
  // The photos of a second folder.
  static fs::path Other(int i) { return *others_ / ("other" + std::to_string(i) + ".jpg"); }

  // The order matters. The registry root is chosen before the key is deleted, so that the delete
  // works on the tests' own branch, and the language module is loaded before it becomes the
  // resource handle. Emptying the branch keeps a placement or setting stored by one test from
  // steering the next one.
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoViewerFrameTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_EQ(KdaInit(), 1);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    SetAppMediaContext(context_);
    null_host::UseTwoMonitors();
  }
  // Undoes SetUp from the inside out. The viewers go first, while the media context, the theme and
  // the language module still exist; the registry branch is emptied before KbaDone ends the
  // registry layer.
  void TearDown() override {
    for (CKluViewer* viewer : viewers_) delete viewer;
    viewers_.clear();
    null_host::UseOneMonitor();
    SetAppMediaContext(nullptr);
    KdaContextClose(context_);
    theThemeManager.Release();
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    KdaDone();
    KbaDone();
  }

  // The fixture owns the viewer and deletes it in TearDown. The vector holds pointers, so a
  // returned reference stays valid when more viewers are added. No window exists yet: opening a
  // path or CreateIn makes it, and a test that calls DestroyWindow ends the window but not the
  // object.
  CKluViewer& NewViewer(int mode = CKluViewer::kViewerFace) {
    viewers_.push_back(new CKluViewer(mode));
    return *viewers_.back();
  }
  // The file names of the list, in order.
  static std::vector<std::string> Names(CKluViewer& viewer) {
    std::vector<std::string> names;
    // Follows the nodes' next pointers, so the names come out in stepping order, and checks on the
    // way that each node holds its path object. An empty list gives an empty vector.
    for (ViewerImageNode* node = viewer.GetImageList().first; node; node = node->next) {
      EXPECT_NE(node->entry.pathObject, nullptr);
      names.push_back(fs::path(kp::WideToUtf8(node->entry.path)).filename().string());
    }
    return names;
  }
  // A windowed frame at the rectangle (a viewer of its own opens maximized at first).
  static void Place(CKluViewer& viewer, const RECT& rect) {
    // Restoring comes first, so that the new rectangle becomes that of a normal window and not of
    // one still flagged as maximized.
    viewer.ShowWindow(SW_RESTORE);
    // SetWindowPos takes a size, not the far corner: {100, 100, 900, 700} becomes 800 by 600 at
    // (100, 100). With SWP_NOZORDER the null window before it is ignored.
    viewer.SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER);
  }
  // Lets the media layer deliver and the messages run until `done` holds, or half a minute
  // passes on the clock: the media layer's threads deliver in real time, which a count of turns
  // runs out of sooner on an optimised build of a busy machine. Whether `done` holds.
  template <typename Condition>
  static bool PumpUntil(Condition done) {
    // The deadline is taken from the steady clock, not from the host's virtual clock that
    // AdvanceClock moves, since the awaited work runs in threads in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      // The time is looked at after `done` has failed, so a condition that holds by then counts as
      // met even when the deadline has passed. Without the limit a picture that never arrives
      // would hang the whole run.
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Deliveries come before the messages, so that messages posted by a delivery are handled in
      // the same turn, before `done` is asked again.
      KdaCheckForEvents(0);
      null_host::PumpMessages();
    }
    return true;
  }
  // Lets the media layer deliver until the image window shows its image.
  static void Settle(CKluViewer& viewer) {
    // The result is dropped on purpose of the callers: after a time-out the test goes on and its
    // own expectations on the image, title or file report the trouble. Do not call this for an
    // empty viewer, where it would wait out the full half minute.
    PumpUntil([&] { return viewer.GetSlideShow().HasImage() != FALSE; });
    null_host::PumpMessages();
  }

  // Shared by all tests of the suite and reachable from the static helpers Photo and Other. They
  // are null until SetUpTestSuite has run.
  static fs::path* dir_;
  static fs::path* others_;
  static fs::path* webCache_;
  // As a member it is constructed before SetUp and destroyed after TearDown, so the window calls
  // of both still run inside the headless host.
  null_host::Scope host_;
  HMODULE module_ = nullptr;
  tagKdaContext* context_ = nullptr;
  // Owned here. Objects put in by hand, such as a subclass that counts messages, are deleted by
  // TearDown like those from NewViewer.
  std::vector<CKluViewer*> viewers_;
};

fs::path* ViewerFrameTest::dir_ = nullptr;
fs::path* ViewerFrameTest::others_ = nullptr;
fs::path* ViewerFrameTest::webCache_ = nullptr;

// Each case opens its path in a fresh viewer, so neither a list nor a start index carries over.
// The cases cover the three outcomes: a list with a shown photo, a window without a file for an
// empty path, and a refusal without a window for a missing file.
TEST_F(ViewerFrameTest, APathOpensItsFolderWithThatPhotoFirstAndTheTitleNamesIt) {
  using Names_ = std::vector<std::string>;
  const struct Case {
    const char* what;
    std::wstring path;
    BOOL opened;
    BOOL hasFile;
    Names_ names;
    // Zero-based place of the opened photo in the list; -1 for the cases that show no photo.
    int startIndex;
    std::wstring title;
  } cases[] = {
      {"a photo of the folder", Photo(1).wstring(), TRUE, TRUE, {"photo0.jpg", "photo1.jpg", "photo2.jpg"}, 1,
       L"photo1.jpg - Slide show"},
      {"the first photo", Photo(0).wstring(), TRUE, TRUE, {"photo0.jpg", "photo1.jpg", "photo2.jpg"}, 0,
       L"photo0.jpg - Slide show"},
      {"a file from the web cache alone", (*webCache_ / "cached1.jpg").wstring(), TRUE, TRUE, {"cached1.jpg"}, 0,
       L"cached1.jpg - Slide show"},
      {"no path: an empty viewer", L"", TRUE, FALSE, {}, -1, L"Slide show"},
      {"a missing file", (*dir_ / "gone.jpg").wstring(), FALSE, FALSE, {}, -1, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKluViewer& viewer = NewViewer();
    EXPECT_EQ(viewer.OpenPath(c.path.c_str(), FALSE), c.opened);
    EXPECT_EQ(Names(viewer), c.names);
    EXPECT_EQ(viewer.HasFile(), c.hasFile);
    // A refused path leaves no window, so the checks on title and position below do not apply to
    // it.
    if (!c.opened) {
      EXPECT_EQ(viewer.GetSafeHwnd(), nullptr) << "nothing is shown";
      continue;
    }
    ASSERT_NE(viewer.GetSafeHwnd(), nullptr);
    // Cases without a photo skip this block, above all Settle, which would wait for an image that
    // never comes. The settings count from zero and the slide show from one: photo1.jpg has start
    // index 1 and current index 2.
    if (c.startIndex >= 0) {
      EXPECT_EQ(viewer.GetSettings()->StartIndex, c.startIndex);
      Settle(viewer);
      EXPECT_EQ(viewer.GetSlideShow().GetCurrentIndex(), c.startIndex + 1);
    }
    EXPECT_EQ(Title(viewer.GetSafeHwnd()), c.title);
    // An empty list is not a single file either: the case without a path has no names, so FALSE is
    // expected there.
    EXPECT_EQ(viewer.IsSingleFile(), c.names.size() == 1);
  }
}

// Starting at photo 0, the steps lead to 1, 2, 1, 0 and 2. No step runs past an end of the list,
// so wrapping is not covered here.
TEST_F(ViewerFrameTest, StepsThroughThePhotosAndTheTitleAndCurrentFileFollow) {
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
  Settle(viewer);
  const struct Step {
    unsigned action;
    int photo;
  } steps[] = {{CKluSlideShow::kNext, 1}, {CKluSlideShow::kNext, 2}, {CKluSlideShow::kPrevious, 1},
               {CKluSlideShow::kFirst, 0}, {CKluSlideShow::kLast, 2}};
  for (const Step& step : steps) {
    viewer.GetSlideShow().DoAction(step.action);
    // Just the waiting messages are run, without Settle. The current file and the title have to
    // follow the step itself and not the arrival of the new image.
    null_host::PumpMessages();
    const std::wstring name = L"photo" + std::to_wstring(step.photo) + L".jpg";
    EXPECT_EQ(viewer.GetCurrentFile(), Photo(step.photo).wstring());
    EXPECT_EQ(Title(viewer.GetSafeHwnd()), name + L" - Slide show");
  }
}

// Presses Cancel of a folder walk's progress window as soon as the window is made: the click
// waits in the window's queue until the walk lets the window's messages through after a node.
LRESULT CancelTheWalk(int code, WPARAM wParam, LPARAM lParam) {
  // For HCBT_CREATEWND the hook's wParam is the handle of the window being created.
  const HWND window = reinterpret_cast<HWND>(wParam);
  wchar_t className[64] = {};
  // The class name picks out the progress window; other windows created on this thread while the
  // hook is set pass through untouched.
  if (code == HCBT_CREATEWND && GetClassNameW(window, className, 64) &&
      std::wstring(className) == CSlideShowProgress::kClassName) {
    // Posted and not sent, because the window is still being created at this moment and could not
    // handle the click yet.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(CSlideShowProgress::kCancelId, BN_CLICKED), 0);
  }
  // The answer of the next hook is passed on. A non-zero answer to HCBT_CREATEWND would forbid the
  // window, and there would be no walk to cancel.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A walk that is cancelled has to leave the earlier list, position, title and thumbnail strip as
// they were. The test then steps through the old list and opens the second folder again without
// the cancel, to show that nothing of the broken-off walk stays behind.
TEST_F(ViewerFrameTest, ACancelledWalkLeavesTheEarlierPhotosShownAndSteppable) {
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
  Settle(viewer);
  CKluSlideShow& show = viewer.GetSlideShow();
  // Moves to the second photo, so that a kept position can be told from one reset to the start of
  // the list.
  show.DoAction(CKluSlideShow::kNext);
  null_host::PumpMessages();
  // The strip's handle is remembered to show later that the strip is still the same window and was
  // not destroyed and made again.
  const HWND strip = show.GetThumbStrip().m_hWnd;

  // The hook covers this one call on this thread. It is removed straight afterwards, because the
  // later OpenPath has to finish its walk.
  const HHOOK hook = SetWindowsHookExW(WH_CBT, CancelTheWalk, nullptr, GetCurrentThreadId());
  EXPECT_FALSE(viewer.OpenPath(Other(0).wstring().c_str(), FALSE));
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(viewer.listWalk.listingCancelled);
  // The second folder holds two photos, so a count of one shows that the walk was broken off
  // midway and not at its end.
  EXPECT_EQ(viewer.GetListedCount(), 1) << "the walk stopped after its first photo";
  null_host::PumpMessages();

  EXPECT_EQ(Names(viewer), (std::vector<std::string>{"photo0.jpg", "photo1.jpg", "photo2.jpg"}));
  EXPECT_TRUE(viewer.HasFile());
  EXPECT_EQ(viewer.GetCurrentFile(), Photo(1).wstring());
  EXPECT_EQ(Title(viewer.GetSafeHwnd()), L"photo1.jpg - Slide show");
  // Compares node addresses, not names: the slide show has to point at a node of the list the
  // viewer still holds. Photo 1 is the zero-based place, the position before the walk.
  EXPECT_EQ(show.GetCurrent(), viewer.GetImageList().GetAt(1));
  EXPECT_EQ(show.GetImageCount(), 3);
  EXPECT_EQ(show.GetThumbStrip().m_hWnd, strip);
  EXPECT_EQ(show.GetThumbStrip().imageList, &viewer.GetImageList());
  EXPECT_TRUE(show.HasImage());
  const struct Step {
    unsigned action;
    int photo;
  } steps[] = {{CKluSlideShow::kNext, 2}, {CKluSlideShow::kFirst, 0}, {CKluSlideShow::kNext, 1}};
  // Stepping follows the nodes' links, so these steps, from photo 1 to 2, 0 and 1, show that the
  // old list is still linked up and in use.
  for (const Step& step : steps) {
    show.DoAction(step.action);
    null_host::PumpMessages();
    EXPECT_EQ(viewer.GetCurrentFile(), Photo(step.photo).wstring());
    EXPECT_EQ(show.GetCurrent(), viewer.GetImageList().GetAt(step.photo));
  }

  // A walk that completes puts its folder in the place of the earlier list.
  ASSERT_TRUE(viewer.OpenPath(Other(1).wstring().c_str(), FALSE));
  Settle(viewer);
  EXPECT_EQ(Names(viewer), (std::vector<std::string>{"other0.jpg", "other1.jpg"}));
  EXPECT_EQ(viewer.GetCurrentFile(), Other(1).wstring());
  EXPECT_EQ(show.GetImageCount(), 2);
  EXPECT_EQ(show.GetThumbStrip().imageList, &viewer.GetImageList());
  // The completed walk opened other1.jpg, the second of the two, so one step back must reach
  // other0.jpg. That shows that the position was set inside the new list.
  show.DoAction(CKluSlideShow::kPrevious);
  null_host::PumpMessages();
  EXPECT_EQ(viewer.GetCurrentFile(), Other(0).wstring());
}

// The viewer holds three photos and stands on the second when the cached file is opened. Both the
// list and the position therefore have to be replaced: one name, and a current node that is the
// first of the new list.
TEST_F(ViewerFrameTest, AFileFromTheWebCacheOpenedOverShownPhotosIsShownAlone) {
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(Photo(1).wstring().c_str(), FALSE));
  Settle(viewer);
  const fs::path cached = *webCache_ / "cached0.jpg";
  ASSERT_TRUE(viewer.OpenPath(cached.wstring().c_str(), FALSE));
  Settle(viewer);
  EXPECT_EQ(Names(viewer), std::vector<std::string>{"cached0.jpg"});
  EXPECT_EQ(viewer.GetCurrentFile(), cached.wstring());
  EXPECT_EQ(Title(viewer.GetSafeHwnd()), L"cached0.jpg - Slide show");
  CKluSlideShow& show = viewer.GetSlideShow();
  EXPECT_EQ(show.GetImageCount(), 1);
  EXPECT_EQ(show.GetCurrent(), viewer.GetImageList().first);
  EXPECT_EQ(show.GetThumbStrip().imageList, &viewer.GetImageList());
}

// Builds lists from an open folder instead of a path. The list type in the settings decides
// between the whole folder and the selection, and asking for all kinds overrides it.
TEST_F(ViewerFrameTest, AFolderListsByTypeAndOneItemListsAlone) {
  IUnknown* folder = KdaFolderOpenFromPathW(context_, dir_->wstring().c_str());
  ASSERT_NE(folder, nullptr);
  SettleFolder(folder);
  const kp::ComPtr<IKdaFolder> object = FolderObject(folder);
  ASSERT_TRUE(object);
  object->SelectByName(L"photo2.jpg");
  KDAITEM selected = nullptr;
  KDAPOSITION position = nullptr;
  // Fetches the first selected item, which is photo2.jpg. The cases use it as the start node, and
  // the last part opens it as a lone item.
  object->GetNextItem(&selected, &position, KDA_LIST_SELECTION);
  ASSERT_NE(selected, nullptr);

  // photo2.jpg is the selected item and the start node. A list of the whole folder therefore
  // starts at index 2; the list of the selection alone expects -1, no start index.
  const struct Case {
    const char* what;
    int type;
    BOOL allKinds;
    std::vector<std::string> names;
    int startIndex;
  } cases[] = {
      {"all files, the start node first", kViewerListAllFiles, FALSE, {"photo0.jpg", "photo1.jpg", "photo2.jpg"}, 2},
      {"the selected files only", kViewerListSelected, FALSE, {"photo2.jpg"}, -1},
      {"all kinds asked: every file", kViewerListSelected, TRUE, {"photo0.jpg", "photo1.jpg", "photo2.jpg"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKluViewer& viewer = NewViewer(CKluViewer::kSlideShowFace);
    // Set before the list is built, since the type in the settings is what tells the cases apart.
    viewer.GetSettings()->Type = c.type;
    EXPECT_TRUE(viewer.BuildImageList(folder, FALSE, c.allKinds, nullptr, selected));
    EXPECT_EQ(Names(viewer), c.names);
    EXPECT_EQ(viewer.GetSettings()->StartIndex, c.startIndex);
    EXPECT_EQ(viewer.GetSettings()->ProgressWindow, nullptr) << "the progress window is gone";
    EXPECT_TRUE(viewer.IsPlaying());
    EXPECT_TRUE(viewer.IsFullScreen());
    // Ends this full-screen show before the next case opens its own.
    viewer.CloseNow();
  }

  // An item alone, whatever its folder holds.
  kp::ComPtr<IKdaItem> item;
  ASSERT_EQ(object->GetItem(selected, item.Put(), 5), S_OK);
  CKluViewer& single = NewViewer();
  EXPECT_TRUE(single.OpenItem(item.Get()));
  EXPECT_EQ(Names(single), std::vector<std::string>{"photo2.jpg"});
  EXPECT_TRUE(single.IsSingleFile());
  EXPECT_EQ(single.GetCurrentFile(), Photo(2).wstring());
  // A null item is refused with FALSE instead of opening an empty viewer.
  EXPECT_FALSE(single.OpenItem(nullptr));
  KdaFolderClose(folder);
}

// The same empty list has two outcomes: the slide-show face refuses and makes no window, while the
// viewer face opens with nothing in it.
TEST_F(ViewerFrameTest, AnEmptyListShowsNoSlideShowButAnEmptyViewer) {
  IUnknown* folder = KdaFolderOpenFromPathW(context_, (*dir_ / "sub").wstring().c_str());
  ASSERT_NE(folder, nullptr);
  SettleFolder(folder);
  for (const int mode : {CKluViewer::kSlideShowFace, CKluViewer::kViewerFace}) {
    SCOPED_TRACE(mode);
    CKluViewer& viewer = NewViewer(mode);
    // The folder's one file is inner.jpg, so skipping bitmaps leaves nothing to list.
    viewer.GetSettings()->SkipBitmap = TRUE;
    // Without all kinds the bitmap skip holds: nothing is listed.
    EXPECT_EQ(viewer.BuildImageList(folder, FALSE, FALSE, nullptr, nullptr), mode == CKluViewer::kViewerFace);
    EXPECT_EQ(viewer.GetImageList().first, nullptr);
    EXPECT_FALSE(viewer.HasFile());
    EXPECT_EQ(viewer.GetSafeHwnd() != nullptr, mode == CKluViewer::kViewerFace);
  }
  KdaFolderClose(folder);
}

// Shows the order in which the monitor is chosen: a valid number in the settings, then the monitor
// of the source window, then that of the frame itself. With two monitors the number 3 fits none,
// so the source window at (2000, 200) decides and the frame goes to kSecond.
TEST_F(ViewerFrameTest, FullScreenCoversTheChosenMonitor) {
  // A window on the second monitor as the browser the list came from.
  const HWND source = CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP | WS_VISIBLE, 2000, 200, 400, 300, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(source, nullptr);
  // In each case the frame or the source window stands on a monitor other than the expected one,
  // or the number is unusable, so a wrong order of choice shows in the rectangle.
  const struct Case {
    const char* what;
    int monitor;
    HWND source;
    RECT frame;
    BOOL maximized;
    RECT expected;
  } cases[] = {
      {"the second monitor by number", 2, nullptr, {100, 100, 900, 700}, FALSE, kSecond},
      {"the first monitor by number", 1, source, {2000, 200, 2800, 800}, FALSE, kPrimary},
      {"no number: the source window's monitor", 0, source, {100, 100, 900, 700}, FALSE, kSecond},
      {"no number, no source: the frame's monitor", 0, nullptr, {2000, 200, 2800, 800}, FALSE, kSecond},
      {"a number past the last monitor: the source's", 3, source, {100, 100, 900, 700}, FALSE, kSecond},
      {"maximized on the smaller monitor: restored, then moved", 1, nullptr, {2000, 200, 2800, 800}, TRUE, kPrimary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKluViewer& viewer = NewViewer();
    ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
    Place(viewer, c.frame);
    if (c.maximized) {
      // Maximized over the frame's monitor (the host maximizes over the primary one alone).
      viewer.ShowWindow(SW_MAXIMIZE);
      viewer.SetWindowPos(nullptr, kSecond.left, kSecond.top, kSecond.right - kSecond.left,
                          kSecond.bottom - kSecond.top, SWP_NOZORDER);
      // Makes sure that the move just made left the frame flagged as maximized; without that the
      // case would repeat an ordinary windowed one.
      ASSERT_TRUE(IsZoomed(viewer.GetSafeHwnd()));
    }
    viewer.GetSettings()->Monitor = c.monitor;
    viewer.SetSourceWindow(c.source);
    viewer.EnterFullScreen(TRUE, FALSE, TRUE);
    EXPECT_TRUE(viewer.IsFullScreen());
    // The frame covers the monitor by its own rectangle and not as a maximized window, which could
    // be fitted to another area than the full screen.
    EXPECT_FALSE(IsZoomed(viewer.GetSafeHwnd()));
    EXPECT_EQ(Corners(WindowRect(viewer.GetSafeHwnd())), Corners(c.expected));
    EXPECT_EQ(GetWindowLongW(viewer.GetSafeHwnd(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_NE(GetWindowLongW(viewer.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // The image window covers the whole monitor.
    EXPECT_EQ(Corners(WindowRect(viewer.GetSlideShow().m_hWnd)), Corners(c.expected));

    // Leaving puts the stored placement back, with its frame.
    viewer.LeaveFullScreen();
    EXPECT_FALSE(viewer.IsFullScreen());
    EXPECT_NE(GetWindowLongW(viewer.GetSafeHwnd(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(GetWindowLongW(viewer.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // The windowed rectangle is also in the registry, where it was stored on the way into full
    // screen. The maximized case is not compared, as that frame was moved again after Place.
    if (!c.maximized) EXPECT_EQ(Corners(KbaGetRegWndNormalRect(kWindowKey)), Corners(c.frame));
    viewer.DestroyWindow();
  }
  DestroyWindow(source);
}

// Drives the bar with two timers on the virtual clock: a poll that looks at the cursor and a fade
// that changes the alpha. The caption bars are checked along with it, since they have to make room
// while the bar shows and go back when it has gone.
TEST_F(ViewerFrameTest, TheFullScreenBarFadesInAtAnEdgeAndOutWhenTheCursorLeaves) {
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
  Place(viewer, RECT{100, 100, 900, 700});
  // Fixes the show to the primary monitor, so that the cursor points and rectangles below can be
  // written for a screen of 1920 by 1080.
  viewer.GetSettings()->Monitor = 1;
  // The frame is made active right after this, because an inactive frame shows no bar at the
  // edges.
  viewer.EnterFullScreen(TRUE, FALSE, FALSE);
  ::SetActiveWindow(viewer.GetSafeHwnd());
  Settle(viewer);
  ASSERT_TRUE(viewer.GetSlideShow().HasImage());
  const HWND bar = viewer.GetFullScreenBar().m_hWnd;
  // Taken from the bar itself; the expected positions are worked out from it instead of from a
  // fixed number.
  const int height = viewer.GetFullScreenBar().GetBarHeight();
  // One poll of the bar, then the fade to its end.
  const auto poll = [] { null_host::AdvanceClock(CKluViewer::kBarPollInterval); null_host::PumpMessages(); };
  // Runs 20 fade intervals and writes down the alpha when it has changed. A full fade takes 12
  // steps of 20, from 0 to 240, so the intervals left over show that the alpha stops at its end
  // and does not run on or turn back.
  const auto fade = [&viewer] {
    std::vector<int> alphas;
    for (int i = 0; i < 20; ++i) {
      null_host::AdvanceClock(CKluViewer::kBarFadeInterval);
      null_host::PumpMessages();
      if (alphas.empty() || alphas.back() != viewer.GetBarAlpha()) alphas.push_back(viewer.GetBarAlpha());
    }
    return alphas;
  };
  const std::vector<int> fadeIn{20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240};
  const std::vector<int> fadeOut{220, 200, 180, 160, 140, 120, 100, 80, 60, 40, 20, 0};

  // The caption bars over the image, each where its alignment puts it across the screen and with
  // its top and bottom edges as given.
  CKluSlideShow& show = viewer.GetSlideShow();
  // Both captions are switched on in the settings first; UpdateCaptionWindows then brings the
  // windows in line with them.
  viewer.GetSettings()->Header = viewer.GetSettings()->Footer = TRUE;
  show.UpdateCaptionWindows();
  // Alignment 0 is the left edge, 2 the right and anything else the centre of the 1920 wide
  // screen. A bar 400 wide is expected at 0, 1520 or 760. An odd width is rounded: 401 leaves
  // 759.5 and gives 760.
  const auto expectCaptions = [&show](int headerAlign, LONG headerTop, int footerAlign, LONG footerBottom) {
    const auto left = [](int align, LONG width) {
      return align == 0 ? 0 : align == 2 ? 1920 - width : std::lround((1920 - width) / 2.0);
    };
    const RECT header = WindowRectIn(show.GetHeaderBar().m_hWnd, show.m_hWnd);
    const RECT footer = WindowRectIn(show.GetFooterBar().m_hWnd, show.m_hWnd);
    // A bar without height would have no meaningful position. The ASSERT ends this lambda alone,
    // and the test goes on behind the call.
    ASSERT_GT(header.bottom - header.top, 0) << "the header has no text";
    ASSERT_GT(footer.bottom - footer.top, 0) << "the footer has no text";
    EXPECT_EQ(header.top, headerTop);
    EXPECT_EQ(header.left, left(headerAlign, header.right - header.left));
    EXPECT_EQ(footer.bottom, footerBottom);
    EXPECT_EQ(footer.left, left(footerAlign, footer.right - footer.left));
  };

  null_host::MoveMouse(POINT{960, 500});
  poll();
  EXPECT_FALSE(IsWindowVisible(bar)) << "the middle of the image";
  EXPECT_EQ(viewer.GetFullScreenBarHeight(), 0);
  expectCaptions(1, 0, 1, 1080);

  // While the bar is at the top the header starts below it, and while it is at the bottom the
  // footer ends above it; the other caption keeps its screen edge. With the strip shown the bar
  // lies over the strip, so the header stays at kStripHeight and is not pushed down further.
  const struct Edge {
    const char* what;
    POINT cursor;
    BOOL top;
    LONG barTop;
    BOOL strip;
    int headerAlign;
    LONG headerTop;  // while the bar shows
    int footerAlign;
    LONG footerBottom;
  } edges[] = {
      {"the top edge", {960, 2}, TRUE, 0, FALSE, 0, height, 2, 1080},
      {"the bottom edge", {960, 1079}, FALSE, 1080 - height, FALSE, 2, 0, 0, 1080 - height},
      {"the top edge over the thumbnail strip", {960, 2}, TRUE, 0, TRUE, 1, CKluSlideShow::kStripHeight, 1, 1080},
  };
  for (const Edge& edge : edges) {
    SCOPED_TRACE(edge.what);
    show.GetHeaderBar().windowAlign = edge.headerAlign;
    show.GetFooterBar().windowAlign = edge.footerAlign;
    // The strip is toggled on here and off again at the end of the round, so the next edge starts
    // without it.
    if (edge.strip) show.DoAction(CKluSlideShow::kToggleStrip);
    const LONG imageTop = edge.strip ? CKluSlideShow::kStripHeight : 0;
    null_host::MoveMouse(edge.cursor);
    poll();
    ASSERT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(viewer.IsBarAtTop(), edge.top);
    EXPECT_EQ(viewer.GetFullScreenBar().lineAtBottom, edge.top);
    EXPECT_EQ(Corners(WindowRect(bar)), Corners(RECT{0, edge.barTop, 1920, edge.barTop + height}));
    EXPECT_EQ(viewer.GetFullScreenBarHeight(), height);
    expectCaptions(edge.headerAlign, edge.headerTop, edge.footerAlign, edge.footerBottom);
    EXPECT_EQ(fade(), fadeIn);
    // A second poll with the cursor still at the edge must not start the fade out.
    poll();
    EXPECT_EQ(viewer.GetBarAlpha(), 240) << "the bar stays while the cursor does";
    null_host::MoveMouse(POINT{960, 500});
    // One poll notices that the cursor has left; the fade that follows hides the window once the
    // alpha has come down to 0.
    poll();
    EXPECT_EQ(fade(), fadeOut);
    EXPECT_FALSE(IsWindowVisible(bar));
    expectCaptions(edge.headerAlign, imageTop, edge.footerAlign, 1080);
    if (edge.strip) show.DoAction(CKluSlideShow::kToggleStrip);
  }

  // The bottom edge is the information panel's while it shows, and nothing shows while busy.
  const struct Blocked {
    const char* what;
    POINT cursor;
    BOOL infoPanel;
    BOOL busy;
  } blocked[] = {{"bottom, information panel on", {960, 1079}, TRUE, FALSE},
                 {"top, busy", {960, 2}, FALSE, TRUE}};
  for (const Blocked& b : blocked) {
    SCOPED_TRACE(b.what);
    viewer.GetSettings()->InformationInputPanel = b.infoPanel;
    viewer.SetBusy(b.busy);
    null_host::MoveMouse(b.cursor);
    poll();
    EXPECT_FALSE(IsWindowVisible(bar));
    viewer.GetSettings()->InformationInputPanel = FALSE;
    viewer.SetBusy(FALSE);
    null_host::MoveMouse(POINT{960, 500});
    poll();
  }

  // An inactive frame shows no bar; out of full screen the poll stops.
  viewer.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  null_host::MoveMouse(POINT{960, 2});
  poll();
  EXPECT_FALSE(IsWindowVisible(bar));
  // The frame is made active again while the cursor is still at the top edge. That way the missing
  // bar below is due to leaving full screen and not to the inactive frame.
  viewer.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  viewer.LeaveFullScreen();
  poll();
  EXPECT_FALSE(IsWindowVisible(bar));
}

// What is stored on closing depends on the state: a windowed viewer stores its placement and a 0
// for full screen, a full-screen viewer stores a 1, and a playing show writes neither.
TEST_F(ViewerFrameTest, ClosingRemembersPlacementAndFullScreenOnlyWhenNotPlayingOrFullScreen) {
  const struct Case {
    const char* what;
    int mode;
    BOOL fullScreen;
    int storedFullScreen;  // -1: not written
    BOOL placementStored;
  } cases[] = {
      {"a windowed viewer", CKluViewer::kViewerFace, FALSE, 0, TRUE},
      {"a full-screen viewer", CKluViewer::kViewerFace, TRUE, 1, FALSE},
      {"a playing slide show", CKluViewer::kSlideShowFace, TRUE, -1, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that a value written by the case before cannot pass for one
    // written now; the -1 given as the default then stands for "not written".
    KbaDeleteRegKeyW(nullptr, nullptr);
    CKluViewer& viewer = NewViewer(c.mode);
    ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
    if (!c.fullScreen) Place(viewer, RECT{120, 130, 820, 630});
    // The slide-show face goes full screen by itself when it opens; the viewer face has to be sent
    // there.
    if (c.fullScreen && !viewer.IsFullScreen()) viewer.EnterFullScreen(FALSE, TRUE, FALSE);
    viewer.DestroyWindow();
    EXPECT_EQ(KbaLoadRegIntW(kWindowKey, L"bFullScreen", -1, -1, 1, 0), c.storedFullScreen);
    // 120 is the left edge that Place gave the windowed case, so finding it shows that this very
    // placement was stored.
    EXPECT_EQ(KbaLoadRegIntW(kWindowKey, L"NormalPositionLeft", -1, -1, 10000, 0) == 120, c.placementStored);
  }
}

// The smallest size is asked for with the message Windows sends for it, on a zeroed record, so the
// values seen come from the frame. Then a wide and a tall frame show that the image window follows
// both dimensions.
TEST_F(ViewerFrameTest, TheFrameKeepsItsMinimumSizeAndTheImageFillsItsClientArea) {
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
  MINMAXINFO info{};
  viewer.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, CKluViewer::kMinTrackSize);
  EXPECT_EQ(info.ptMinTrackSize.y, CKluViewer::kMinTrackSize);
  for (const SIZE size : {SIZE{800, 600}, SIZE{400, 900}}) {
    Place(viewer, RECT{0, 0, size.cx, size.cy});
    RECT client{}, show{};
    GetClientRect(viewer.GetSafeHwnd(), &client);
    GetClientRect(viewer.GetSlideShow().m_hWnd, &show);
    EXPECT_EQ(Corners(show), Corners(client));
  }
}

// A hosted viewer differs from one with its own window in three ways checked here: its title ends
// in "Viewer", WM_CLOSE leaves it standing, and destroying it stores no full-screen state.
TEST_F(ViewerFrameTest, AHostedViewerIsAChildOfItsPanelNamedAfterTheModuleThatOnlyItsTabCloses) {
  const HWND panel = CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                     nullptr, nullptr);
  CWnd panelWnd;
  // The panel is a bare window that panelWnd just borrows. It is detached before DestroyWindow at
  // the end, so that the wrapper no longer holds the handle when the window goes and its
  // destructor runs.
  panelWnd.Attach(panel);
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.CreateIn(&panelWnd, 0));
  const HWND frame = viewer.GetSafeHwnd();
  EXPECT_EQ(GetParent(frame), panel);
  EXPECT_NE(GetWindowLongW(frame, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_FALSE(viewer.HasFile());
  EXPECT_TRUE(viewer.OpenPath(Photo(2).wstring().c_str(), FALSE));
  Settle(viewer);
  EXPECT_EQ(Title(frame), L"photo2.jpg - Viewer");
  // Escape in the image asks the frame to close: the module stays in its panel.
  viewer.SendMessage(WM_CLOSE);
  EXPECT_TRUE(IsWindow(frame));
  viewer.DestroyWindow();
  EXPECT_EQ(KbaLoadRegIntW(kWindowKey, L"bFullScreen", -1, -1, 1, 0), -1) << "a panel's place is not remembered";
  panelWnd.Detach();
  DestroyWindow(panel);
}

// The viewer's image commands reach its slide show; what the settings keep is saved at once.
TEST_F(ViewerFrameTest, ImageCommandsRunOnTheSlideShowAndSaveWhatTheSettingsKeep) {
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
  Settle(viewer);
  viewer.SendMessage(WM_COMMAND, viewer_command::kNext);
  null_host::PumpMessages();
  EXPECT_EQ(viewer.GetCurrentFile(), Photo(1).wstring());

  // The header state is read before the command and compared with a record freshly loaded from the
  // registry. The viewer is still open at that point, so the value was stored by the command and
  // not on closing.
  const BOOL header = viewer.GetSettings()->Header;
  viewer.SendMessage(WM_COMMAND, viewer_command::kHeaderBar);
  SlideShowSettings stored;
  LoadSlideShowSettings(L"Dialogs\\Viewer\\LastUsed", stored, FALSE, FALSE);
  EXPECT_EQ(stored.Header, !header) << "saved under the viewer face's key";
  Settle(viewer);

  struct Request : CCmdUI {
    explicit Request(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    // Starts at -1, which is neither TRUE nor FALSE, so a handler that never calls Enable does not
    // pass for either state.
    BOOL enabled = -1;
  };
  // The full-screen command turns full screen on and off again.
  viewer.SendMessage(WM_COMMAND, viewer_command::kFullScreen);
  null_host::PumpMessages();
  EXPECT_TRUE(viewer.IsFullScreen());
  viewer.SendMessage(WM_COMMAND, viewer_command::kFullScreen);
  null_host::PumpMessages();
  EXPECT_FALSE(viewer.IsFullScreen());

  // Stop is expected to be off, since nothing plays in this viewer. OnCmdMsg still answers TRUE
  // for it: the command is handled, even though it is disabled.
  for (const auto& [id, enabled] : {std::pair{viewer_command::kNext, TRUE}, {viewer_command::kZoomIn, TRUE},
                                     {viewer_command::kCopyToClipboard, TRUE}, {viewer_command::kFullScreen, TRUE},
                                     {viewer_command::kStop, FALSE}}) {
    Request request(id);
    EXPECT_TRUE(viewer.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &request, nullptr)) << id;
    EXPECT_EQ(request.enabled, enabled) << id;
  }
}

// The frame's rating and label messages and its label commands write into the shown photo (read
// back by exiftool) and answer 0; a label number past the defined labels removes the label. The
// rebar's rating and label items follow the photo.
TEST_F(ViewerFrameTest, RatingAndLabelMessagesAndLabelCommandsWriteTheShownPhoto) {
  // Label numbers count from one in this order, and 0 is no label. So kNoLabel + 1 sets "Approved"
  // and kNoLabel + 2 sets "Second", while 5 and 7 lie past the two entries and clear the label.
  const sLabelInfo labels[] = {{L"Approved", RGB(0, 160, 0)}, {L"Second", RGB(200, 0, 0)}};
  ASSERT_TRUE(KimInfoSetLabelInfo(2, labels));
  // The test writes into the file, so it works on a copy in a folder of its own; the shared photos
  // stay as the other tests expect them.
  const fs::path own = kelvo::test::MakeTempDir("viewer_frame_labels") / "rated.jpg";
  fs::copy_file(Photo(0), own);
  const auto tag = [&](const std::string& name) {
    // With -s3 exiftool prints the bare value, and nothing at all for a missing tag. A removed
    // label therefore reads as an empty string once the line end is cut off.
    std::string value = kelvo::test::RunProgram("/usr/bin/env", {"exiftool", "-s3", "-" + name, own.string()}).out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  };
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(own.wstring().c_str(), FALSE));
  Settle(viewer);

  // The number travels in the high word of wParam: MAKEWPARAM(0, 3) is a rating of 3. The label
  // message is packed the same way.
  EXPECT_EQ(viewer.SendMessage(CKluViewer::kSetRatingMessage, MAKEWPARAM(0, 3)), 0);
  EXPECT_EQ(tag("XMP:Rating"), "3");
  // The label goes from "Second" to "Approved", none, "Second" and none. Each step expects
  // something other than the one before it, so a step that wrote nothing is noticed. Messages and
  // commands are mixed to cover both ways in.
  const struct {
    UINT message;
    WPARAM wParam;
    const char* label;
  } steps[] = {
      {CKluViewer::kSetLabelMessage, MAKEWPARAM(0, 2), "Second"},
      {WM_COMMAND, static_cast<WPARAM>(viewer_command::kNoLabel + 1), "Approved"},
      {CKluViewer::kSetLabelMessage, MAKEWPARAM(0, 7), ""},
      {WM_COMMAND, static_cast<WPARAM>(viewer_command::kNoLabel + 2), "Second"},
      {WM_COMMAND, static_cast<WPARAM>(viewer_command::kNoLabel + 5), ""},
  };
  for (const auto& step : steps) {
    const LRESULT answer = viewer.SendMessage(step.message, step.wParam);
    // The answer of 0 is promised for the frame's own messages; what WM_COMMAND returns is not
    // checked.
    if (step.message != WM_COMMAND) EXPECT_EQ(answer, 0) << step.label;
    null_host::PumpMessages();
    EXPECT_EQ(tag("XMP:Label"), step.label);
  }
  // The rebar's rating and label items show what the update requests read.
  ASSERT_EQ(viewer.SendMessage(CKluViewer::kSetLabelMessage, MAKEWPARAM(0, 1)), 0);
  // The changed file comes back through the media layer's events.
  KdaCheckForEvents(0);
  Settle(viewer);
  CExtToolBarCtrl& attributes = viewer.GetReBar().GetSecondToolBar();
  for (const UINT id : {viewer_command::kRatingIndicator, viewer_command::kLabelIndicator}) {
    struct Request : CCmdUI {
      void Enable(BOOL on) override { enabled = on; }
      BOOL enabled = -1;
    } request;
    request.m_nID = id;
    EXPECT_TRUE(viewer.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &request, nullptr));
    EXPECT_EQ(request.enabled, TRUE) << id;
  }
  // Reaches the control embedded in the toolbar item with this id. The casts below depend on the
  // pairing of ids and control types, a rating control and a colour label control.
  const auto control = [&](UINT id) { return attributes.FindItem(id)->control.get(); };
  // The rating of 3 was written before all the label steps, so this also shows that changing
  // labels leaves it alone.
  EXPECT_EQ(static_cast<CExtRatingCtrl*>(control(viewer_command::kRatingIndicator))->GetRating(), 3);
  EXPECT_EQ(static_cast<CExtColorLabelCtrl*>(control(viewer_command::kLabelIndicator))->GetValue(),
            CString(L"Approved"));
  fs::remove_all(own.parent_path());
}

// A popup menu opened over the frame lists the label table in its colour labels' submenu, each
// label checked and enabled for the shown photo; the system menu is left as it is.
TEST_F(ViewerFrameTest, TheColourLabelsSubmenuListsTheLabelsWithTheShownPhotosChecked) {
  const sLabelInfo labels[] = {{L"Approved", RGB(0, 160, 0)}, {L"Second", RGB(200, 0, 0)}};
  ASSERT_TRUE(KimInfoSetLabelInfo(2, labels));
  const fs::path own = kelvo::test::MakeTempDir("viewer_frame_label_menu") / "labelled.jpg";
  fs::copy_file(Photo(0), own);
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(own.wstring().c_str(), FALSE));
  Settle(viewer);
  ASSERT_EQ(viewer.SendMessage(CKluViewer::kSetLabelMessage, MAKEWPARAM(0, 2)), 0);
  KdaCheckForEvents(0);
  Settle(viewer);
  // Builds a menu with nothing but the placeholder item, which the frame is expected to replace by
  // the labels when the menu opens.
  const auto placeholder = [] {
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, ID_COLOR_LABEL_PLACEHOLDER, L"PLACEHOLDER");
    return menu;
  };
  const HMENU popup = placeholder();
  const HMENU system = placeholder();
  // The high word of lParam tells whether the menu is a window's system menu. The two menus start
  // out alike, so this flag alone explains why one is filled and the other is not.
  viewer.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, FALSE));
  viewer.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system), MAKELPARAM(0, TRUE));

  const struct {
    UINT id;
    const wchar_t* text;  // nullptr: the language module's text for no label
    bool checked;
  } items[] = {{ID_COLOR_LABEL_NONE, nullptr, false}, {ID_COLOR_LABEL_FIRST, L"Approved", false},
               {ID_COLOR_LABEL_FIRST + 1, L"Second", true}};
  // An ASSERT, because the loop uses the menu position as an index into items and must not run
  // past its three entries.
  ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(std::size(items)));
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GetMenuItemID(popup, i), items[i].id);
    wchar_t text[128] = {};
    GetMenuStringW(popup, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    // The text may end in the command's hot key after a tab.
    const std::wstring shown(text);
    // Without a tab find gives npos, and substr then returns the whole text, so entries with and
    // without a hot key compare alike.
    if (items[i].text != nullptr) EXPECT_EQ(shown.substr(0, shown.find(L'\t')), items[i].text);
    const UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
    EXPECT_EQ(state & MF_GRAYED, 0u);
    EXPECT_EQ((state & MF_CHECKED) != 0, items[i].checked);
  }
  ASSERT_EQ(GetMenuItemCount(system), 1);
  EXPECT_EQ(GetMenuItemID(system, 0), ID_COLOR_LABEL_PLACEHOLDER);
  DestroyMenu(popup);
  DestroyMenu(system);
  fs::remove_all(own.parent_path());
}

// A shell that writes down what the viewer hands to it.
struct RecordingShell : IKluViewerShell {
  void OpenInEditor(HWND viewer, const wchar_t* path) override { Note("edit", viewer, path); }
  void ShowInBrowser(HWND viewer, const wchar_t* path) override { Note("browse", viewer, path); }
  // Answers by the file's extension, so the .jpg photos of the tests can be edited, and the edit
  // command's state depends on whether this shell is registered.
  BOOL CanEditFile(const wchar_t* path) override { return fs::path(path).extension() == ".jpg"; }
  void PrintFile(const wchar_t* path) override { Note("print", nullptr, path); }
  void StartSlideShow(const wchar_t* path, BOOL showSettings) override {
    Note(showSettings ? "show with sheet" : "show", nullptr, path);
  }
  void ToggleFullScreen() override { Note("main full screen", nullptr, L""); }
  void CloseViewerTab(HWND viewer) override { Note("close tab", viewer, L""); }
  // Also notes whether a window was already asked to close when the call came.
  void Note(const char* what, HWND viewer, const wchar_t* path) {
    // Looks for WM_CLOSE alone, for any window of this thread, and leaves it in the queue with
    // PM_NOREMOVE, so that the close being watched still takes place afterwards.
    MSG pending{};
    calls.push_back({what, viewer, path, PeekMessageW(&pending, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE});
  }
  // One call as it arrived. The path is copied into a string, so it can be compared after the call
  // has returned. The viewer is null for the calls that name no window, such as printing.
  struct Call {
    std::string what;
    HWND viewer;
    std::wstring path;
    bool closing;
  };
  std::vector<Call> calls;
};

// The hand-overs reach the registered shell: a hosted viewer names its own window so its tab
// closes first; a slide-show window closes itself once it has handed the file over; without a
// shell nothing happens.
TEST_F(ViewerFrameTest, HandOversReachTheShellAndTheirFacesDecideWhatCloses) {
  const HWND panel = CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                     nullptr, nullptr);
  CWnd panelWnd;
  panelWnd.Attach(panel);
  RecordingShell shell;
  SetViewerShell(&shell);
  const std::wstring photo = Photo(1).wstring();
  namespace cmd = viewer_command;
  enum Face { kHosted, kSlideShow };
  // A hosted viewer passes its window along for edit, browse and close and never closes itself.
  // The slide-show face passes no window and closes after edit and browse. It keeps starting a
  // show and full screen to itself, so there the shell hears nothing.
  const struct Case {
    Face face;
    UINT command;
    const char* call;  // nullptr: nothing reaches the shell
    bool namesViewer;
    bool windowCloses;
  } cases[] = {
      {kHosted, cmd::kEdit, "edit", true, false},
      {kHosted, cmd::kShowInBrowser, "browse", true, false},
      {kHosted, cmd::kPrint, "print", false, false},
      {kHosted, cmd::kPlayPause, "show", false, false},
      {kHosted, cmd::kPause, "show", false, false},
      {kHosted, cmd::kPlayWithSettings, "show with sheet", false, false},
      {kHosted, cmd::kSlideShowSettings, "show with sheet", false, false},
      {kHosted, cmd::kFullScreen, "main full screen", false, false},
      {kHosted, cmd::kClose, "close tab", true, false},
      {kSlideShow, cmd::kEdit, "edit", false, true},
      {kSlideShow, cmd::kShowInBrowser, "browse", false, true},
      {kSlideShow, cmd::kPrint, "print", false, false},
      {kSlideShow, cmd::kPlayWithSettings, nullptr, false, false},
      {kSlideShow, cmd::kFullScreen, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << (c.face == kHosted ? " hosted" : " slide show"));
    CKluViewer& viewer = NewViewer(c.face == kHosted ? CKluViewer::kViewerFace : CKluViewer::kSlideShowFace);
    if (c.face == kHosted) {
      ASSERT_TRUE(viewer.CreateIn(&panelWnd, 0));
      ASSERT_TRUE(viewer.OpenPath(photo.c_str(), FALSE));
    } else {
      ASSERT_TRUE(viewer.OpenPath(photo.c_str(), FALSE));
    }
    Settle(viewer);
    const HWND frame = viewer.GetSafeHwnd();
    // Drops what opening the photo may have noted, so that the count of one call belongs to the
    // command.
    shell.calls.clear();
    viewer.SendMessage(WM_COMMAND, c.command);
    // A close that was posted is carried out here, so the check on the window further down sees
    // its effect.
    null_host::PumpMessages();
    if (c.call == nullptr) {
      EXPECT_TRUE(shell.calls.empty());
    } else {
      ASSERT_EQ(shell.calls.size(), 1u);
      EXPECT_EQ(shell.calls[0].what, c.call);
      EXPECT_EQ(shell.calls[0].viewer, c.namesViewer ? frame : nullptr);
      EXPECT_FALSE(shell.calls[0].closing) << "the file is handed over before the window closes";
      // The full-screen and close calls carry no path; their entries hold an empty one.
      if (c.command != cmd::kFullScreen && c.command != cmd::kClose) {
        EXPECT_EQ(shell.calls[0].path, photo);
      }
    }
    EXPECT_EQ(!IsWindow(frame), c.windowCloses);
    // A frame that is still there is destroyed before the next case, so that two hosted viewers
    // never share the panel.
    if (IsWindow(frame)) viewer.DestroyWindow();
  }

  // Without a shell the hand-overs do nothing and a hosted frame stays in its panel.
  SetViewerShell(nullptr);
  CKluViewer& alone = NewViewer();
  ASSERT_TRUE(alone.CreateIn(&panelWnd, 0));
  ASSERT_TRUE(alone.OpenPath(photo.c_str(), FALSE));
  for (const UINT command : {cmd::kEdit, cmd::kShowInBrowser, cmd::kClose}) alone.SendMessage(WM_COMMAND, command);
  null_host::PumpMessages();
  EXPECT_TRUE(IsWindow(alone.GetSafeHwnd()));
  alone.DestroyWindow();
  panelWnd.Detach();
  DestroyWindow(panel);
}

// The hand-overs' update states follow the file, the face and what the shell can open.
TEST_F(ViewerFrameTest, HandOverCommandsAreEnabledByTheFileTheFaceAndTheShell) {
  struct Request : CCmdUI {
    explicit Request(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    BOOL enabled = -1;  // -1: left alone
  };
  RecordingShell shell;
  namespace cmd = viewer_command;
  // The states follow three conditions: a shown photo, the face, and a shell that can edit the
  // file. Showing in the browser expects -1: its update request is answered, but the enabled state
  // is left alone.
  const struct Case {
    const char* what;
    int face;
    bool withShell;
    bool open;  // a photo is shown
    UINT command;
    BOOL enabled;
  } cases[] = {
      {"edit with a photo", CKluViewer::kViewerFace, true, true, cmd::kEdit, TRUE},
      {"print with a photo", CKluViewer::kViewerFace, true, true, cmd::kPrint, TRUE},
      {"edit without a shell", CKluViewer::kViewerFace, false, true, cmd::kEdit, FALSE},
      {"print with nothing shown", CKluViewer::kViewerFace, true, false, cmd::kPrint, FALSE},
      {"browser is always enabled", CKluViewer::kViewerFace, false, false, cmd::kShowInBrowser, -1},
      {"show with sheet in the viewer face", CKluViewer::kViewerFace, true, true, cmd::kPlayWithSettings, TRUE},
      {"show with sheet in the slide-show face", CKluViewer::kSlideShowFace, true, true, cmd::kPlayWithSettings, FALSE},
      {"show with sheet with nothing shown", CKluViewer::kViewerFace, true, false, cmd::kPlayWithSettings, FALSE},
      {"settings with a photo", CKluViewer::kSlideShowFace, true, true, cmd::kSlideShowSettings, TRUE},
      {"settings with nothing shown", CKluViewer::kViewerFace, true, false, cmd::kSlideShowSettings, FALSE},
      {"open while not playing", CKluViewer::kSlideShowFace, false, false, cmd::kOpen, TRUE},
  };
  for (const Case& c : cases) {
    SetViewerShell(c.withShell ? &shell : nullptr);
    CKluViewer& viewer = NewViewer(c.face);
    // Cases with nothing shown do not open anything, so their viewer has no window at all and
    // still has to answer the update request. The slide-show face is not playing then either,
    // which is why its open command is enabled.
    if (c.open) {
      ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE)) << c.what;
      Settle(viewer);
    }
    Request request(c.command);
    EXPECT_TRUE(viewer.OnCmdMsg(c.command, CN_UPDATE_COMMAND_UI, &request, nullptr)) << c.what;
    EXPECT_EQ(request.enabled, c.enabled) << c.what;
  }
  SetViewerShell(nullptr);
}

// The open command shows the open dialog; a chosen photo opens as the list, a cancel keeps what
// shows.
TEST_F(ViewerFrameTest, TheOpenCommandOpensTheChosenPhotoAndACancelKeepsTheList) {
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
  Settle(viewer);
  // Static because the timer's callback is a plain function: a lambda that becomes one cannot
  // capture, so it reads the text to type from here.
  static std::wstring typed;
  const struct Case {
    const char* what;
    std::wstring typed;  // empty: cancel
    fs::path shown;
  } cases[] = {
      {"cancelled", L"", Photo(0)},
      {"chosen", Photo(2).wstring(), Photo(2)},
  };
  for (const Case& c : cases) {
    typed = c.typed;
    // Answers the dialog from a timer inside its own loop, once it has come up.
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
      const HWND dialog = GetActiveWindow();
      // The timer may fire before the dialog has come up or has its file name field. The callback
      // then returns and tries again 10 ms later.
      if (!dialog || !GetDlgItem(dialog, kFileNameId)) return;
      // Stopped before answering, since the clicks below run messages and the callback must not
      // answer a second time.
      KillTimer(nullptr, timer);
      if (!typed.empty()) {
        SetDlgItemTextW(dialog, kFileNameId, typed.c_str());
        SetFocus(GetDlgItem(dialog, kFileNameId));
        SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
      }
      // Covers the cancelled case, and also a dialog that OK has not closed. Without it the
      // dialog's loop would go on and the SendMessage below would not come back.
      if (IsWindow(dialog) && IsWindowVisible(dialog)) SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
    });
    viewer.SendMessage(WM_COMMAND, viewer_command::kOpen);
    Settle(viewer);
    EXPECT_EQ(viewer.GetCurrentFile(), c.shown.wstring()) << c.what;
  }
}

namespace cmd = viewer_command;

// The icon of the full-screen bar's play button.
int PlayButtonIcon(CKluViewer& viewer) {
  // The button is found under kPlayPause whatever it shows at the moment; a change of state swaps
  // the icon, not the command id.
  return viewer.GetFullScreenBar().GetCentreToolBar().GetToolButton(cmd::kPlayPause)->GetIcon();
}

// The play button of a playing show shows pause, of a paused or stopped one play.
TEST_F(ViewerFrameTest, ThePlayButtonShowsWhatAPressDoesNext) {
  // Were the two icons the same, the comparisons below would hold for any state.
  ASSERT_NE(CCommandTable::GetImageIndex(cmd::kPause), CCommandTable::GetImageIndex(cmd::kPlayPause));
  CKluViewer& viewer = NewViewer(CKluViewer::kSlideShowFace);
  ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
  Settle(viewer);
  // The show starts out playing. Play/pause halts it, the pause command then starts it again, so
  // both work as a switch; stop ends it, and play/pause starts it once more.
  const struct Step {
    UINT command;  // 0: the show as it started
    BOOL playing;
  } steps[] = {{0, TRUE},
               {cmd::kPlayPause, FALSE},
               {cmd::kPause, TRUE},
               {cmd::kStop, FALSE},
               {cmd::kPlayPause, TRUE}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    if (step.command) viewer.SendMessage(WM_COMMAND, step.command);
    null_host::PumpMessages();
    EXPECT_EQ(viewer.IsPlaying(), step.playing);
    // The frame and its slide show each answer for their own playing state, and the two have to
    // agree after each command.
    EXPECT_EQ(viewer.GetSlideShow().IsPlaying(), step.playing);
    EXPECT_EQ(PlayButtonIcon(viewer), CCommandTable::GetImageIndex(step.playing ? cmd::kPause : cmd::kPlayPause));
  }
}

// The settings command of a running show pauses it, with the cursor shown, while the sheet edits
// a copy of its settings with what it shows locked. OK makes the copy the show's settings and
// redraws on the new background; Cancel keeps the old record. The show plays on either way.
TEST_F(ViewerFrameTest, TheSettingsSheetOfARunningShowAppliesOnlyWhatOkConfirms) {
  using namespace sheet_controls;
  constexpr wchar_t kLastUsed[] = L"Dialogs\\Slideshow\\LastUsed";
  constexpr COLORREF kChosen = RGB(200, 0, 0);
  for (const int button : {IDOK, IDCANCEL}) {
    const bool ok = button == IDOK;
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    KbaDeleteRegKeyW(nullptr, nullptr);
    SlideShowSettings stored;
    // Loads a complete record first and changes three fields of it, so that the saved settings are
    // otherwise ordinary ones. They are saved before the viewer opens, because the slide-show face
    // works from this key.
    LoadSlideShowSettings(kLastUsed, stored, TRUE, FALSE);
    stored.ManualMode11 = TRUE;  // the show stays on its photo
    stored.UseEffects = FALSE;
    stored.BgColor = 0;
    SaveSlideShowSettings(kLastUsed, stored, FALSE);
    CKluViewer& viewer = NewViewer(CKluViewer::kSlideShowFace);
    ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
    Settle(viewer);
    CKluSlideShow& show = viewer.GetSlideShow();
    null_host::MoveMouse(POINT{960, 540});
    // With the mouse at rest, 1200 ms on the virtual clock are enough for the playing show to hide
    // the cursor. This has to be so beforehand, or the shown cursor during the sheet would prove
    // nothing.
    null_host::AdvanceClock(1200);
    ASSERT_TRUE(show.IsCursorHidden()) << "the playing show hid the idle cursor";
    // Kept for comparing addresses later. After OK the viewer holds another record, so this
    // pointer must not be read through any more.
    SlideShowSettings* const before = viewer.GetSettings();
    before->Interval11 = 7000;  // not stored yet: the sheet still opens with it

    // What the callback sees while the sheet is up. The flags start with the opposite of what is
    // expected and the icon with -1, so a sheet that never appeared fails the checks below.
    struct Seen {
      BOOL playing = TRUE, showPlaying = TRUE, cursorHidden = TRUE;
      int playIcon = -1;
      std::vector<int> enabledContent;
      std::wstring interval;
    } seen;
    // Registered before the command is sent, since the SendMessage below returns after the sheet
    // has closed. The callback runs inside the sheet's own loop and has to close it with the
    // button under test.
    null_host::WhenIdle([&] {
      const HWND dialog = ::GetActiveWindow();
      seen.playing = viewer.IsPlaying();
      seen.showPlaying = show.IsPlaying();
      seen.cursorHidden = show.IsCursorHidden();
      seen.playIcon = PlayButtonIcon(viewer);
      // Collects the controls for the content and the monitor that can still be used; the list is
      // expected to stay empty while a show runs.
      for (const int id : CSlideshowGeneralPage::kContentIds) {
        if (IsEnabled(dialog, id)) seen.enabledContent.push_back(id);
      }
      seen.interval = Text(dialog, CSlideshowGeneralPage::kIntervalId);
      Click(dialog, CSlideshowOptionsPage::kCheckIds[3]);  // random order
      // The background button's colour picker takes red 200.
      null_host::WhenIdle([] {
        // This inner callback is set up before the click on the background button, because the
        // picker runs its own loop inside that click. The colour starts as black, so red 200 alone
        // makes RGB(200, 0, 0), the value of kChosen.
        const HWND picker = ::GetActiveWindow();
        ::SetDlgItemTextW(::GetDlgItem(picker, CColorPicker::kRed), kValueEditId, L"200");
        ::SendDlgItemMessageW(picker, IDOK, BM_CLICK, 0, 0);
      });
      ::SendMessageW(Control(dialog, CSlideshowGeneralPage::kBackgroundId), WM_LBUTTONDOWN, MK_LBUTTON, 0);
      ::SendDlgItemMessageW(dialog, button, BM_CLICK, 0, 0);
    });
    viewer.SendMessage(WM_COMMAND, cmd::kSlideShowSettings);
    null_host::PumpMessages();
    EXPECT_FALSE(seen.playing);
    EXPECT_FALSE(seen.showPlaying);
    EXPECT_FALSE(seen.cursorHidden);
    EXPECT_EQ(seen.playIcon, CCommandTable::GetImageIndex(cmd::kPlayPause));
    EXPECT_EQ(seen.enabledContent, std::vector<int>{}) << "what the show shows and its monitor stay";
    EXPECT_EQ(seen.interval, L"7.0 s");

    const SlideShowSettings& after = *viewer.GetSettings();
    // Read afresh from the registry, to compare what was stored with what the viewer holds in
    // memory.
    SlideShowSettings reread;
    LoadSlideShowSettings(kLastUsed, reread, FALSE, FALSE);
    EXPECT_EQ(&after != before, ok) << "OK keeps the copy";
    // The same three checks run on both records. The interval of 7000 was set in memory alone, and
    // it is expected in the stored record after Cancel as well as after OK. The cast gives both
    // list entries the same pointer type.
    for (const SlideShowSettings* record : {&after, static_cast<const SlideShowSettings*>(&reread)}) {
      EXPECT_EQ(record->RandomOrder != FALSE, ok);
      EXPECT_EQ(record->BgColor, ok ? kChosen : 0);
      EXPECT_EQ(record->Interval11, 7000);
    }
    // Once the photo is painted again, the margin beside it shows the background.
    const HWND image = show.GetPreviewCtrl().m_hWnd;
    // The photos are 4:3. At the full height of a 1920 by 1080 screen one is 1440 wide and leaves
    // 240 on either side, so a point 2 from the left edge lies in the margin and the centre lies
    // in the photo.
    RECT client{};
    GetClientRect(image, &client);
    const HDC dc = GetDC(image);
    // The repaint arrives through the media layer and the message queue, so the centre pixel is
    // asked for until it is no longer black. The expectation after it reports a wait that ran out.
    PumpUntil([&] { return GetPixel(dc, client.right / 2, client.bottom / 2) != 0; });
    EXPECT_NE(GetPixel(dc, client.right / 2, client.bottom / 2), 0u) << "the photo is painted";
    EXPECT_EQ(GetPixel(dc, 2, client.bottom / 2), after.BgColor);
    ReleaseDC(image, dc);

    EXPECT_TRUE(viewer.IsPlaying());
    EXPECT_TRUE(show.IsPlaying());
    EXPECT_EQ(PlayButtonIcon(viewer), CCommandTable::GetImageIndex(cmd::kPause));
    // The mouse has not moved since, so it is the resumed show that hides the cursor again.
    null_host::AdvanceClock(1200);
    EXPECT_TRUE(show.IsCursorHidden()) << "hidden again once the show plays on";
    viewer.DestroyWindow();
  }
}

// Dragging the frame's border while an effect runs stops the effect: the image window's own
// sizing step runs after the frame's.
TEST_F(ViewerFrameTest, SizingTheFrameStopsARunningEffect) {
  CKluViewer& viewer = NewViewer();
  ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
  Settle(viewer);
  CKluSlideShow& show = viewer.GetSlideShow();
  // The effects are switched on before Play, and all of them, so that whichever one the show picks
  // is allowed to run.
  viewer.GetSettings()->UseEffects = TRUE;
  for (BOOL& on : viewer.GetSettings()->Effect) on = TRUE;
  show.Play(FALSE);
  // Play has to have made the transition object, since the wait and the checks below reach through
  // this pointer.
  ASSERT_NE(show.GetTransition(), nullptr);
  show.DoAction(CKluSlideShow::kNext);
  // The effect starts once the next photo is there.
  ASSERT_TRUE(PumpUntil([&] { return show.GetTransition()->IsRunning() != FALSE; }));
  RECT dragged = WindowRect(viewer.GetSafeHwnd());
  dragged.right -= 40;
  // WM_SIZING carries the proposed rectangle in screen coordinates. Just this message is sent and
  // the frame itself is not resized, so the stop is owed to the sizing step and not to a change of
  // size.
  viewer.SendMessage(WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&dragged));
  EXPECT_FALSE(show.GetTransition()->IsRunning());
  show.StopPlaying(TRUE);
}

// A fade of the full-screen bar that runs when full screen ends is not left ticking while the
// frame is windowed.
TEST_F(ViewerFrameTest, LeavingFullScreenDuringAFadeEndsTheFadeTimer) {
  // Counts the ticks of the fade timer.
  struct FadeCountingViewer : CKluViewer {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // Counts the tick and still passes it on, so that the fade runs as in an ordinary viewer.
      if (message == WM_TIMER && wParam == kBarFadeTimer) ++fadeTicks;
      return CKluViewer::WindowProc(message, wParam, lParam);
    }
    int fadeTicks = 0;
  };
  // Made by hand because NewViewer builds the plain class. Adding it to viewers_ hands it to
  // TearDown for deletion.
  auto* counting = new FadeCountingViewer;
  viewers_.push_back(counting);
  CKluViewer& viewer = *counting;
  ASSERT_TRUE(viewer.OpenPath(Photo(0).wstring().c_str(), FALSE));
  Place(viewer, RECT{100, 100, 900, 700});
  viewer.EnterFullScreen(FALSE, FALSE, FALSE);
  ::SetActiveWindow(viewer.GetSafeHwnd());
  Settle(viewer);
  null_host::MoveMouse(POINT{960, 2});
  null_host::AdvanceClock(CKluViewer::kBarPollInterval);
  ASSERT_TRUE(IsWindowVisible(viewer.GetFullScreenBar().m_hWnd));
  // Three intervals bring the fade partway: at 20 a step that is about 60 of the full alpha.
  null_host::AdvanceClock(3 * CKluViewer::kBarFadeInterval);
  ASSERT_GT(counting->fadeTicks, 0);
  // Together with the tick count this makes sure that the fade has begun and is not yet done.
  // Otherwise leaving full screen would find no running timer to end.
  ASSERT_LT(viewer.GetBarAlpha(), CKluViewer::kBarFullAlpha) << "the fade runs";
  viewer.LeaveFullScreen();
  EXPECT_FALSE(IsWindowVisible(viewer.GetFullScreenBar().m_hWnd));
  // Leaves two intervals for a tick that was already under way before the count is taken. A timer
  // still alive would then add many more during the 1000 ms that follow.
  null_host::AdvanceClock(2 * CKluViewer::kBarFadeInterval);
  const int ticks = counting->fadeTicks;
  null_host::AdvanceClock(1000);
  EXPECT_EQ(counting->fadeTicks, ticks) << "the fade timer still ticks";
}

}  // namespace
