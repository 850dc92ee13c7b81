// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show window on the headless host over real JPEGs made by ImageMagick and loaded by
// the media layer: the actions driven by keys and calls, the timed advance on the virtual
// clock that waits for the next image, the walk past removed entries, loop and the end of the
// show, the random order, the idle cursor, and where the strip, the caption bars, the media bar
// and the image go.
#include "klu/viewer/slide_show_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/viewer/slide_show_transition.h"
#include "klu/viewer/tests/slide_show_fixture.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Entry = CKluPreviewImageCache::Entry;
using slide_show_test::kHeight;
using slide_show_test::kWidth;

// The parent sits off the screen's origin, so a mix-up of screen and client coordinates shows in
// the checks. Mouse gestures take screen points: 300, 200 inside the show is 340, 230 on the
// screen.
constexpr POINT kParentAt{40, 30};

// GetWindowRect answers in screen coordinates. MapWindowPoints with a null source maps from the
// screen and takes the RECT as two points, left/top and right/bottom, hence the count of 2.
RECT RectIn(HWND child, HWND parent) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// RECT has no operator==, while vectors compare by value and GoogleTest prints all four numbers
// when they differ.
std::vector<LONG> Corners(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Several shows at once over the parent, some bound to lists of their own, over photos made once
// for the whole suite.
class SlideShowWndTest : public slide_show_test::SlideShowFixture {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the base SetUp already finds the
  // position.
  SlideShowWndTest() { parentAt_ = kParentAt; }
  // Runs once before the first test of the suite. It leaves photo0.jpg to photo5.jpg, all
  // landscape at 320 by 240, beside an animation and a large photo. The tests share these files
  // and must not change them.
  static void SetUpTestSuite() {
    suiteDir_ = new fs::path(kelvo::test::MakeTempDir("slide_show_wnd"));
    const char* colours[] = {"red", "green", "blue", "yellow", "purple", "orange"};
    for (int i = 0; i < 6; ++i) {
      Make({"-size", "320x240", std::string("plasma:") + colours[i], "-seed", std::to_string(i + 1)},
           Photo(i).string());
    }
    // Two frames, each shown for 10 hundredths of a second, repeated without end. The animation
    // thus never finishes by itself, and a show can leave it only by its own wait or by an action.
    Make({"-delay", "10", "-size", "160x120", "xc:red", "xc:blue", "-loop", "0"}, (*suiteDir_ / "anim.gif").string());
    // Twice the show's size: zoomed in from fit it can be scrolled.
    Make({"-size", "1280x960", "plasma:", "-seed", "7"}, (*suiteDir_ / "large.jpg").string());
  }
  // Runs once after the last test and removes the directory with whatever single tests added to
  // it, such as clip.mp4.
  static void TearDownTestSuite() {
    fs::remove_all(*suiteDir_);
    delete suiteDir_;
  }
  // The vector is taken by value, so the tool's name and the output path are added to a copy. The
  // extension of the output path chooses the format, which is how the same helper writes JPEG and
  // GIF.
  static void Make(std::vector<std::string> arguments, const std::string& out) {
    arguments.insert(arguments.begin(), "convert");
    arguments.push_back(out);
    slide_show_test::RunTool(arguments);
  }
  // Only 0 to 5 exist on disk. A test that wants more entries repeats files, as with Photo(i % 6).
  static fs::path Photo(int i) { return *suiteDir_ / ("photo" + std::to_string(i) + ".jpg"); }

  // The base set-up comes first, so that nothing it does to the settings can replace the start
  // index given here. The index is zero-based, unlike GetCurrentIndex.
  void SetUp() override {
    SlideShowFixture::SetUp();
    settings_.StartIndex = 0;
  }
  // The shows go first, while the list, the settings and the parent window they were bound to
  // still exist. Left to the destructor, shows_ would outlive the base TearDown.
  void TearDown() override {
    shows_.clear();
    SlideShowFixture::TearDown();
  }

  static std::vector<fs::path> Photos(int count) {
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i) files.push_back(Photo(i));
    return files;
  }

  // A show over the whole parent, bound to the list and the settings.
  CKluSlideShow& Show(ViewerImageList& list, BOOL slideShowFace = TRUE) {
    // The fixture owns the show. The reference returned below stays valid when later shows are
    // added, because a growing vector moves only the unique_ptrs and not the windows they point
    // to.
    shows_.push_back(MakeShow(list, slideShowFace));
    // Handles what creating and binding the show posted, so that a test starts from a quiet queue.
    null_host::PumpMessages();
    return *shows_.back();
  }
  // Delivers the media layer's events until the shown entry's image is there.
  static void Settle(CKluSlideShow& show) {
    // A failed ASSERT below leaves only this helper, not the calling test. The test then runs on
    // with the failure recorded, so code after a call may still meet an entry without an image.
    SlideShowFixture::Settle(show);
    ASSERT_TRUE(show.GetCurrentEntry() && !show.GetCurrentEntry()->pending) << "the media layer delivered nothing";
  }
  // The file the cache shows, as a photo number; -1 for none.
  static int Shown(CKluSlideShow& show) {
    Entry* entry = show.GetCurrentEntry();
    if (!entry) return -1;
    // The stem of photo3.jpg is photo3, and the digits after the five letters give 3. Names
    // without that prefix, such as large or anim, also give -1. The number is zero-based, so it
    // equals the one-based position less one only while the list holds the photos in order and
    // complete.
    const std::string name = fs::path(entry->filePath).stem().string();
    return name.rfind("photo", 0) == 0 ? std::stoi(name.substr(5)) : -1;
  }
  // Counts every WM_CLOSE the parent has had since the log began, so tests compare running totals:
  // a second check for 1 means that nothing was added.
  int CloseRequests() const { return static_cast<int>(log_.MessagesOf(parent_, {WM_CLOSE}).size()); }

  static fs::path* suiteDir_;
  std::vector<std::unique_ptr<CKluSlideShow>> shows_;
};
// One path for all tests, allocated in SetUpTestSuite and deleted in TearDownTestSuite. It is null
// outside that span, so Photo must not be called from static initialisers.
fs::path* SlideShowWndTest::suiteDir_ = nullptr;

// Each row starts from the state the row before it left, so rows can't be moved or dropped alone.
// "Footer off again", for example, sets the bars for all rows that follow it.
TEST_F(SlideShowWndTest, KeysAndActionsWalkTheShowTurnBarsAndZoom) {
  Fill(list_, Photos(5));
  settings_.Loop = TRUE;
  CKluSlideShow& show = Show(list_);
  Settle(show);
  // Keys go to the window with the focus, so without this call the key rows would not reach the
  // show.
  SetFocus(show.m_hWnd);
  CKluPreviewCtrl& control = show.GetPreviewCtrl();
  constexpr UINT kNoKey = 0;
  // A row is a key when key is not zero, and an action otherwise; handled is compared for actions
  // only. A zoom of 0 stands for fit, not for a factor.
  const struct Step {
    const char* what;
    UINT key;          // pressed when not kNoKey
    unsigned action;   // else run
    BOOL handled;
    int index;         // one-based position afterwards
    bool header, footer, strip;
    float zoom;
    int requestKind;
  } steps[] = {
      {"Right: next", VK_RIGHT, 0, TRUE, 2, true, true, false, 0, 3},
      {"Down: next", VK_DOWN, 0, TRUE, 3, true, true, false, 0, 3},
      {"Left: previous", VK_LEFT, 0, TRUE, 2, true, true, false, 0, 3},
      {"Backspace: previous", VK_BACK, 0, TRUE, 1, true, true, false, 0, 3},
      {"previous from the first loops", kNoKey, 4, TRUE, 5, true, true, false, 0, 3},
      {"next from the last loops", kNoKey, 3, TRUE, 1, true, true, false, 0, 3},
      {"last", kNoKey, 2, TRUE, 5, true, true, false, 0, 3},
      {"first", kNoKey, 1, TRUE, 1, true, true, false, 0, 3},
      {"I hides both bars", 'I', 0, TRUE, 1, false, false, false, 0, 3},
      {"both bars again, neither wanted: both", kNoKey, 13, TRUE, 1, true, true, false, 0, 3},
      {"header off", kNoKey, 11, TRUE, 1, false, true, false, 0, 3},
      {"footer off", kNoKey, 12, TRUE, 1, false, false, false, 0, 3},
      {"header on", kNoKey, 11, TRUE, 1, true, false, false, 0, 3},
      {"both bars with one shown: off", kNoKey, 13, TRUE, 1, false, false, false, 0, 3},
      {"both bars, neither wanted any more: both", kNoKey, 13, TRUE, 1, true, true, false, 0, 3},
      {"footer off again", kNoKey, 12, TRUE, 1, true, false, false, 0, 3},
      {"strip on", kNoKey, 15, TRUE, 1, true, false, true, 0, 3},
      {"strip off", kNoKey, 15, TRUE, 1, true, false, false, 0, 3},
      {"key 0x2B zooms in", 0x2B, 0, TRUE, 1, true, false, false, 2, 3},
      {"Right while zoomed scrolls", VK_RIGHT, 0, TRUE, 1, true, false, false, 2, 3},
      {"scroll actions", kNoKey, 25, TRUE, 1, true, false, false, 2, 3},
      {"key 0x2D zooms out", 0x2D, 0, TRUE, 1, true, false, false, 1, 3},
      {"key 0 fits", '0', 0, TRUE, 1, true, false, false, 0, 3},
      {"F: real size of the full photo", 'F', 0, TRUE, 1, true, false, false, 1, 3},
      {"F again: fit", 'F', 0, TRUE, 1, true, false, false, 0, 3},
      {"key 0x2A: real size", 0x2A, 0, TRUE, 1, true, false, false, 1, 3},
      {"zoom out action", kNoKey, 22, TRUE, 1, true, false, false, 2.0f / 3, 3},
      {"fit action", kNoKey, 23, TRUE, 1, true, false, false, 0, 3},
      {"zoom lock on: delivered size", kNoKey, 29, TRUE, 1, true, false, false, 0, 1},
      {"zoom lock off", kNoKey, 29, TRUE, 1, true, false, false, 0, 3},
      {"wheel forward: previous", kNoKey, 0, TRUE, 5, true, false, false, 0, 3},
      {"wheel backward: next", kNoKey, 0, TRUE, 1, true, false, false, 0, 3},
  };
  // Every row is checked in full, so a step that changes something besides its own subject fails
  // too, such as a bar toggle that moves the position.
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.what);
    // The wheel rows are known by the start of their text, as both their key and action are zero.
    // Rewording one would send it to DoAction(0) instead.
    if (std::string(step.what).rfind("wheel", 0) == 0) {
      const POINT centre{kParentAt.x + kWidth / 2, kParentAt.y + kHeight / 2};
      // 120 is one notch of the wheel, with the sign giving the direction. The point is in screen
      // coordinates and lies in the middle of the show.
      null_host::Wheel(centre, std::string(step.what).find("forward") != std::string::npos ? 120 : -120);
    } else if (step.key != kNoKey) {
      null_host::PressKey(step.key);
    } else {
      EXPECT_EQ(show.DoAction(step.action), step.handled);
    }
    // Also after steps that load nothing, where the entry already has its image. The checks below
    // then never read a half-loaded entry.
    Settle(show);
    EXPECT_EQ(show.GetCurrentIndex(), step.index);
    // Compares the file with the position independently: at position 5 the cache must hold photo4.
    EXPECT_EQ(Shown(show), step.index - 1);
    EXPECT_EQ(IsWindowVisible(show.GetHeaderBar().m_hWnd) != 0, step.header);
    EXPECT_EQ(IsWindowVisible(show.GetFooterBar().m_hWnd) != 0, step.footer);
    EXPECT_EQ(IsWindowVisible(show.GetThumbStrip().m_hWnd) != 0, step.strip);
    EXPECT_EQ(settings_.ShowPreviewPane, step.strip);
    // Compared within float rounding, since a factor such as 2/3 has no exact value.
    EXPECT_FLOAT_EQ(control.GetZoom(), step.zoom);
    EXPECT_EQ(show.GetRequestKind(), step.requestKind);
  }
  // The strip was told the photo to select; the bars' settings follow what is shown.
  EXPECT_EQ(show.GetThumbStrip().currentIndex, 0);
  EXPECT_TRUE(settings_.Header);
  EXPECT_FALSE(settings_.Footer);

  // 10 is no action. The file commands have their own tests.
  for (unsigned action : {10u, 31u}) {
    // Action 31 is refused here with a list and settings bound, so the FALSE comes from the action
    // itself and not from an unbound show.
    EXPECT_FALSE(show.DoAction(action)) << action;
  }
  // The image's own sound and the music are switched, and the settings keep the choice.
  EXPECT_TRUE(show.DoAction(14));
  EXPECT_TRUE(show.IsImageSoundOn());
  EXPECT_TRUE(settings_.PlayImageAudio);
  // The same action switches both ways: the first call turns the music on and the second, below,
  // off again. The setting is read after each to see that it follows.
  EXPECT_TRUE(show.DoAction(20));
  EXPECT_TRUE(show.IsMusicOn());
  EXPECT_TRUE(settings_.PlayMusic);
  EXPECT_TRUE(show.DoAction(20));
  EXPECT_FALSE(settings_.PlayMusic);

  // Pause plays and pauses; Escape asks the viewer to close; Space holds the pan tool.
  null_host::PressKey(VK_PAUSE);
  EXPECT_TRUE(show.IsPlaying());
  null_host::PressKey(VK_PAUSE);
  EXPECT_FALSE(show.IsPlaying());
  // The key is held rather than pressed, because the tool lasts only while Space is down.
  // Meanwhile the show has the mouse capture; both must be given up on release, or later mouse
  // input would still go to the pan tool.
  null_host::KeyDown(VK_SPACE);
  EXPECT_EQ(control.GetActiveToolKind(), 2);
  EXPECT_EQ(GetCapture(), show.m_hWnd);
  null_host::KeyUp(VK_SPACE);
  EXPECT_EQ(control.GetActiveToolKind(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  // Checked just before Escape, so the single request counted afterwards can come only from that
  // key.
  EXPECT_EQ(CloseRequests(), 0);
  null_host::PressKey(VK_ESCAPE);
  EXPECT_EQ(CloseRequests(), 1);

  // The viewer's update handlers on the shown still image.
  slide_show_test::RecordingCmdUI blowOuts(0), histogram(0), file(0);
  // Switched on first so that the handler has a check mark to report. The histogram stays off and
  // must report 0, which shows that the two states are kept apart. The second toggle below
  // restores the control.
  show.ToggleBlowOuts();
  show.OnUpdateBlowOuts(&blowOuts);
  show.OnUpdateHistogram(&histogram);
  show.OnUpdateHasImageFile(&file);
  EXPECT_EQ(blowOuts.enabled, TRUE);
  EXPECT_EQ(blowOuts.checked, 1);
  EXPECT_EQ(histogram.enabled, TRUE);
  EXPECT_EQ(histogram.checked, 0);
  EXPECT_EQ(file.enabled, TRUE);
  EXPECT_TRUE(show.HasImage());
  show.ToggleBlowOuts();

  // Without a list, or with a list bound without settings, no action does anything.
  CKluSlideShow unbound(TRUE);
  // This show never got a window or a list. Position 0 means no entry, since real positions start
  // at 1.
  EXPECT_FALSE(unbound.DoAction(3));
  EXPECT_EQ(unbound.GetCurrentIndex(), 0);
  // Kept in shows_ like the others, so TearDown destroys its window before the parent's.
  shows_.push_back(std::make_unique<CKluSlideShow>(TRUE));
  CKluSlideShow& bare = *shows_.back();
  ASSERT_TRUE(bare.Create(&parentWnd_, RECT{0, 0, 100, 100}, 0));
  ASSERT_TRUE(bare.Init(context_, &coordinator_, FALSE));
  bare.Attach(&list_, nullptr, nullptr);
  // One action of each group: walking, bars, strip, music and zoom. GetCurrent stays null although
  // the list has entries, so a list without settings doesn't start the show.
  for (unsigned action : {1u, 11u, 13u, 15u, 20u, 23u}) EXPECT_FALSE(bare.DoAction(action)) << action;
  EXPECT_EQ(bare.GetCurrent(), nullptr);
}

// The interval is 1000 ms of virtual time. For each image the clock goes to 900, where the show
// must stay, and then to 1150, where it must have moved on.
TEST_F(SlideShowWndTest, TheTimedAdvanceWaitsForEachImageAndTheShowEndsPastTheLast) {
  Fill(list_, Photos(3));
  settings_.Loop = FALSE;
  settings_.ManualMode11 = FALSE;
  settings_.Interval11 = 1000;
  CKluSlideShow& show = Show(list_);
  show.Play(FALSE);
  // The first image is not there yet: however long, the show stays.
  null_host::AdvanceClock(5000);
  EXPECT_EQ(show.GetCurrentIndex(), 1);
  // The wait counts from the arrival of the image and not from Play: 5000 ms have already gone by,
  // yet 900 more after the first image is there must not advance the show.
  for (int index = 1; index <= 3; ++index) {
    SCOPED_TRACE(index);
    Settle(show);
    EXPECT_EQ(Shown(show), index - 1);
    null_host::AdvanceClock(900);
    EXPECT_EQ(show.GetCurrentIndex(), index) << "advanced before the interval";
    null_host::AdvanceClock(250);
    // The third image has no successor without loop, so its step is left to the checks after the
    // loop.
    if (index < 3) {
      EXPECT_EQ(show.GetCurrentIndex(), index + 1);
      // The next image is loading: the clock runs on and the show waits for it.
      if (show.GetCurrentEntry()->pending) {
        // Three whole intervals pass. If the wait ran on a pending image, the show would already
        // be past it. The condition covers an image that is ready at once, for which the longer
        // wait would rightly advance the show.
        null_host::AdvanceClock(3000);
        EXPECT_EQ(show.GetCurrentIndex(), index + 1);
      }
    }
  }
  // Past the last image without loop, the playing show asks the viewer to close.
  EXPECT_EQ(show.GetCurrent(), nullptr);
  // The close request is counted only once the queue has been emptied, so that a posted WM_CLOSE
  // has reached the parent's log.
  null_host::PumpMessages();
  EXPECT_EQ(CloseRequests(), 1);

  // Paused, next on the last image keeps it and closes nothing.
  show.StopPlaying(FALSE);
  // The show has run past its end and has no current entry, so it is first brought back to the
  // last photo.
  show.DoAction(2);
  Settle(show);
  show.DoAction(3);
  null_host::AdvanceClock(5000);
  EXPECT_EQ(show.GetCurrentIndex(), 3);
  EXPECT_EQ(Shown(show), 2);
  // Still the one request from the playing show; the paused step has added none.
  EXPECT_EQ(CloseRequests(), 1);
}

TEST_F(SlideShowWndTest, TheWalkPassesOverRemovedEntriesAndTheStartIndexIsKeptInRange) {
  Fill(list_, Photos(6));
  // With the list locked, removed entries are passed over until the lock is dropped and Compact
  // runs at the end of the test. GetAt counts only what is left: after photo1 goes, position 2 is
  // photo3.
  list_.locked = 1;
  list_.Remove(list_.GetAt(1), nullptr);
  list_.Remove(list_.GetAt(2), nullptr);  // photo3, now at position 2
  settings_.Loop = TRUE;
  settings_.ShowPreviewPane = TRUE;
  CKluSlideShow& show = Show(list_);
  EXPECT_EQ(show.GetImageCount(), 4);
  // The photos left are 0, 2, 4 and 5, and the fifth step shows the wrap to the first.
  const int expected[] = {0, 2, 4, 5, 0};
  for (int i = 0; i < 5; ++i) {
    Settle(show);
    EXPECT_EQ(Shown(show), expected[i]) << "step " << i;
    // Positions count only the entries left: photo4 is third, at position 3, though it was added
    // fifth. At i = 4 the remainder is 0 and the position is 1 again.
    EXPECT_EQ(show.GetCurrentIndex(), i % 4 + 1);
    show.DoAction(3);
  }
  Settle(show);
  // The loop above ended with one more step, from photo0 to photo2. Two steps back lead to photo0
  // and then, by the loop setting, to photo5. No image is awaited between them, so the walk must
  // not depend on loading.
  show.DoAction(4);
  show.DoAction(4);
  Settle(show);
  EXPECT_EQ(Shown(show), 5);
  EXPECT_EQ(show.GetCurrentIndex(), 4);
  show.GetThumbStrip().Fill();
  // GoTo takes a zero-based position among the entries left: 1 is photo2, which GetCurrentIndex
  // would call 2. The strip uses the same zero-based count.
  show.GoTo(1, TRUE);
  Settle(show);
  EXPECT_EQ(Shown(show), 2);
  // The strip is asked only after the queue has been emptied, so a selection that travels by
  // message has arrived.
  null_host::PumpMessages();
  EXPECT_EQ(show.GetThumbStrip().currentIndex, 1);

  // A start index past the end: the first image with loop, nothing without.
  const struct {
    BOOL loop;
    int shown;
  } cases[] = {{TRUE, 0}, {FALSE, -1}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.loop);
    settings_.Loop = test.loop;
    // Nine is past the end by either count, six entries added or four left.
    settings_.StartIndex = 9;
    CKluSlideShow& started = Show(list_);
    // Settle requires a current entry, and the show without loop has none, so it is skipped there.
    if (test.shown >= 0) Settle(started);
    EXPECT_EQ(Shown(started), test.shown);
    EXPECT_EQ(started.GetCurrent() != nullptr, test.shown >= 0);
  }
  // A show that starts past its end stays empty; unlike one that plays past its last image, it
  // doesn't ask the viewer to close.
  EXPECT_EQ(CloseRequests(), 0);
  list_.locked = 0;
  list_.Compact();
}

TEST_F(SlideShowWndTest, RandomOrderShufflesByTheClockKeepingTheStartEntry) {
  std::vector<fs::path> files;
  // Twelve entries over six files, so each file appears twice. The comparisons below are therefore
  // made on nodes, as paths couldn't tell the two apart.
  for (int i = 0; i < 12; ++i) files.push_back(Photo(i % 6));
  // Follows the links themselves, so it sees the real order of the nodes after a shuffle that
  // relinks them.
  auto order = [](ViewerImageList& list) {
    std::vector<ViewerImageNode*> nodes;
    for (ViewerImageNode* node = list.first; node; node = node->next) nodes.push_back(node);
    return nodes;
  };
  settings_.RandomOrder = TRUE;
  settings_.StartIndex = 4;
  const struct {
    const char* what;
    BOOL slideShowFace;
    int count;
    bool shuffled;
  } cases[] = {
      {"slide show", TRUE, 12, true},
      {"viewer face", FALSE, 12, false},
      {"one entry", TRUE, 1, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<std::vector<size_t>> orders;  // each round: the original places in the new order
    for (int round = 0; round < 2; ++round) {
      // Both rounds at the same tick of the clock: the same seed.
      auto list = std::make_unique<ViewerImageList>();
      Fill(*list, std::vector<fs::path>(files.begin(), files.begin() + test.count));
      const std::vector<ViewerImageNode*> original = order(*list);
      // Keeps the start inside the list: with a single entry, 4 would be out of range and GetAt
      // would have no entry to compare.
      settings_.StartIndex = test.count > 4 ? 4 : 0;
      // Taken before the show is made, because binding the list is what shuffles it.
      ViewerImageNode* start = list->GetAt(settings_.StartIndex);
      Show(*list, test.slideShowFace);
      const std::vector<ViewerImageNode*> now = order(*list);
      EXPECT_EQ(now.size(), original.size());
      // The start entry must be the same node at the same place, whatever happens to the others
      // around it.
      EXPECT_EQ(list->GetAt(settings_.StartIndex), start);
      EXPECT_EQ(now != original, test.shuffled);
      orders.push_back({});
      for (ViewerImageNode* node : now) {
        // Each round has nodes of its own, so their addresses can't be compared between rounds.
        // Places can: an order that begins with the third original entry begins with 2.
        orders.back().push_back(std::find(original.begin(), original.end(), node) - original.begin());
      }
      // The show object stays in shows_ until TearDown, but its list dies with this round. The
      // window is destroyed before the list is emptied, so it can't draw from entries that are
      // gone.
      shows_.back()->DestroyWindow();
      list->RemoveAll();
    }
    EXPECT_EQ(orders[0], orders[1]) << "the same seed gave another order";
  }
}

TEST_F(SlideShowWndTest, TheIdleCursorHidesWhilePlayingOverTheShowAndComesBackOnAMove) {
  Fill(list_, Photos(2));
  settings_.ManualMode11 = TRUE;
  settings_.CursorDelay = 1000;
  CKluSlideShow& show = Show(list_);
  Settle(show);
  const POINT over{kParentAt.x + 300, kParentAt.y + 200};
  null_host::MoveMouse(over);
  // Three times the cursor delay passes, so only the paused state can be what keeps the cursor
  // visible.
  null_host::AdvanceClock(3000);
  EXPECT_FALSE(show.IsCursorHidden()) << "hidden while paused";
  show.Play(FALSE);
  // The idle time counts afresh from Play. The mouse has rested for 3900 ms by now, but only 900
  // of them while playing; the next 300 pass the delay of 1000.
  null_host::AdvanceClock(900);
  EXPECT_FALSE(show.IsCursorHidden());
  null_host::AdvanceClock(300);
  EXPECT_TRUE(show.IsCursorHidden());
  // Three pixels are no movement; four are.
  null_host::MoveMouse(POINT{over.x + 3, over.y});
  EXPECT_TRUE(show.IsCursorHidden());
  null_host::MoveMouse(POINT{over.x + 7, over.y + 1});
  EXPECT_FALSE(show.IsCursorHidden());
  // The movement started the delay again, and 1200 ms is enough for the cursor to hide a second
  // time.
  null_host::AdvanceClock(1200);
  EXPECT_TRUE(show.IsCursorHidden());
  // Leaving the show brings it back at the next tick.
  null_host::MoveMouse(POINT{kParentAt.x + kWidth + 50, kParentAt.y + 10});
  // A tenth of the delay: the cursor comes back because the pointer has left, with no wait of its
  // own.
  null_host::AdvanceClock(100);
  EXPECT_FALSE(show.IsCursorHidden());
  show.StopPlaying(TRUE);
}

TEST_F(SlideShowWndTest, AClickAdvancesADragPansAndTheRightButtonGoesBackWhenAsked) {
  Fill(list_, Photos(5));
  settings_.Loop = TRUE;
  CKluSlideShow& show = Show(list_);
  const POINT at{kParentAt.x + 300, kParentAt.y + 200};
  const POINT outside{kParentAt.x + kWidth + 40, kParentAt.y + 40};
  bool menuOpened = false;
  // Press, one move and release, all at screen points. The offsets are the distance from the
  // press, which decides between a click and a pan.
  auto drag = [&](int dx, int dy) {
    null_host::MouseDown(at);
    null_host::MoveMouse(POINT{at.x + dx, at.y + dy});
    null_host::MouseUp(POINT{at.x + dx, at.y + dy});
  };
  // Each gesture starts at position 1 of 5, so index tells the direction: 2 is one step on, 3 two
  // steps, and 5 one step back through the loop. The threshold lies between the rows with offsets
  // 1, 1 and 2, 0.
  const struct {
    const char* what;
    BOOL mouseZoom, rightButton;
    std::function<void()> gesture;
    int index;
  } cases[] = {
      {"a click advances", FALSE, FALSE, [&] { null_host::Click(at); }, 2},
      {"a move of one pixel is still a click", FALSE, FALSE, [&] { drag(1, 1); }, 2},
      {"a drag of two pixels pans instead", FALSE, FALSE, [&] { drag(2, 0); }, 1},
      {"a double click steps twice", FALSE, FALSE, [&] { null_host::DoubleClick(at); }, 3},
      {"the click that activated the viewer does nothing",
       FALSE,
       FALSE,
       [&] {
         show.SwallowNextClick();
         null_host::Click(at);
       },
       1},
      {"mouse zoom: a click does not advance", TRUE, FALSE, [&] { null_host::Click(at); }, 1},
      {"right button set: a right click goes back", FALSE, TRUE,
       [&] { null_host::Click(at, kp::ui::MouseButton::kRight); }, 5},
      {"Ctrl with the right click opens the menu, nothing moves", FALSE, TRUE,
       [&] {
         // The menu runs its own message loop inside the click, so what looks at it and closes it
         // must be registered beforehand. The injected Escape ends that loop; otherwise the click
         // would not return.
         null_host::WhenIdle([&] {
           menuOpened = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr) != nullptr;
           kp::ui::InjectKey(VK_ESCAPE, true);
           kp::ui::InjectKey(VK_ESCAPE, false);
         });
         null_host::KeyDown(VK_CONTROL);
         null_host::Click(at, kp::ui::MouseButton::kRight);
         null_host::KeyUp(VK_CONTROL);
         // Proves that the callback ran while the popup existed. The position alone would also be
         // 1 if the click had done nothing.
         EXPECT_TRUE(menuOpened);
       },
       1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // The settings are changed in place without ApplySettings, so the show must read these two at
    // the time of the click through the pointer it was bound to.
    settings_.MouseZoom = test.mouseZoom;
    settings_.RightButton = test.rightButton;
    // Clears the tool an earlier row may have chosen, so a row depends only on its own settings.
    show.GetPreviewCtrl().SelectTool(0);
    show.DoAction(1);
    Settle(show);
    test.gesture();
    // Takes the pointer off the show after each gesture, so the next row doesn't begin with the
    // mouse resting over it.
    null_host::MoveMouse(outside);
    Settle(show);
    EXPECT_EQ(show.GetCurrentIndex(), test.index);
    EXPECT_EQ(show.GetPreviewCtrl().GetActiveToolKind(), 0) << "a tool stayed after the gesture";
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(SlideShowWndTest, MediaEntriesStayTwoSecondsLongerThanStillImages) {
  // The animation stands between two stills. The photo after it gives the show, which doesn't
  // loop, somewhere to go when the longer wait ends.
  Fill(list_, {Photo(0), *suiteDir_ / "anim.gif", Photo(1)});
  settings_.Loop = FALSE;
  settings_.ManualMode11 = FALSE;
  settings_.Interval11 = 1000;
  CKluSlideShow& show = Show(list_);
  show.Play(FALSE);
  // A still waits the interval of 1000 ms, and an animation 2000 more. For the animation the show
  // must stay at 2900 and have moved on at 3150; for the still the two points are 900 and 1150.
  const struct {
    int index;
    int wait;
  } cases[] = {{1, 1000}, {2, 3000}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.index);
    Settle(show);
    null_host::AdvanceClock(test.wait - 100);
    EXPECT_EQ(show.GetCurrentIndex(), test.index);
    null_host::AdvanceClock(250);
    EXPECT_EQ(show.GetCurrentIndex(), test.index + 1);
  }
  show.StopPlaying(TRUE);
}

// The show hands its mouse to the preview control's tools: with mouse zoom the zoom tool zooms
// in at a left click and out at a right one; Shift+Ctrl with the wheel zooms; a left drag and a
// middle drag pan the zoomed photo by the drag's length. None of them leaves the photo.
TEST_F(SlideShowWndTest, TheMouseToolsZoomAndPanThePhotoThroughTheShow) {
  // The second entry is there so that a click wrongly taken as an advance would change the
  // position to 2.
  Fill(list_, {*suiteDir_ / "large.jpg", Photo(0)});
  settings_.MouseZoom = TRUE;
  CKluSlideShow& show = Show(list_);
  Settle(show);
  SetFocus(show.m_hWnd);
  CKluPreviewCtrl& control = show.GetPreviewCtrl();
  ASSERT_EQ(control.GetActiveToolKind(), 1) << "mouse zoom chooses the zoom tool";
  const POINT at{kParentAt.x + 320, kParentAt.y + 240};
  const POINT outside{kParentAt.x + kWidth + 40, kParentAt.y + 40};
  using B = kp::ui::MouseButton;
  // Each move is an offset from the press point, not from the move before it. The button is
  // released at the last of them.
  auto drag = [&](std::vector<POINT> moves, B button) {
    null_host::MouseDown(at, button);
    POINT last = at;
    for (const POINT& move : moves) {
      last = POINT{at.x + move.x, at.y + move.y};
      null_host::MoveMouse(last);
    }
    null_host::MouseUp(last, button);
  };
  // Both modifier keys are held around the wheel turn and let go in reverse order, so no later
  // gesture sees them down.
  auto wheel = [&](int delta) {
    null_host::KeyDown(VK_SHIFT);
    null_host::KeyDown(VK_CONTROL);
    null_host::Wheel(at, delta);
    null_host::KeyUp(VK_CONTROL);
    null_host::KeyUp(VK_SHIFT);
  };
  // Rows check only the direction of a zoom and not the factor, which depends on the zoom steps of
  // the control.
  enum Zoom { kLarger, kSmaller, kSame };
  const struct {
    const char* what;
    BOOL mouseZoom;
    std::function<void()> gesture;
    Zoom zoom;
    POINT scrolled;  // offsets afterwards less before, with kSame
  } cases[] = {
      {"a left click zooms in", TRUE, [&] { null_host::Click(at); }, kLarger, {}},
      {"a right click zooms out", TRUE, [&] { null_host::Click(at, B::kRight); }, kSmaller, {}},
      {"Shift+Ctrl with the wheel forward zooms in", FALSE, [&] { wheel(120); }, kLarger, {}},
      {"and backward zooms out", FALSE, [&] { wheel(-120); }, kSmaller, {}},
      // Panning starts 3 pixels out; the pan tool takes the press there.
      {"a left drag pans", FALSE, [&] { drag({{-3, 0}, {-23, -10}, {-43, -30}}, B::kLeft); }, kSame, {40, 30}},
      {"a middle drag pans", FALSE, [&] { drag({{10, 0}, {30, 20}}, B::kMiddle); }, kSame, {-30, -20}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    settings_.MouseZoom = test.mouseZoom;
    // The tool is chosen directly, because changing the setting in place doesn't by itself switch
    // the control's tool.
    control.SelectTool(test.mouseZoom ? 1 : 0);
    // Zoomed in from fit, the photo is scrollable with room every way.
    show.DoAction(23);
    show.DoAction(21);
    // Without room to scroll, the offsets would stay put and the pan rows would say nothing about
    // panning.
    ASSERT_TRUE(control.IsScrollable());
    control.ScrollByKey(VK_RIGHT);
    control.ScrollByKey(VK_DOWN);
    // Zoom and offsets are taken after the preparation, so the checks measure the gesture alone.
    const float zoom = control.GetZoom();
    const POINT offsets = control.GetScrollOffsets();
    test.gesture();
    null_host::MoveMouse(outside);
    EXPECT_EQ(show.GetCurrentIndex(), 1);
    switch (test.zoom) {
      case kLarger:
        EXPECT_GT(control.GetZoom(), zoom);
        break;
      case kSmaller:
        EXPECT_LT(control.GetZoom(), zoom);
        break;
      case kSame: {
        EXPECT_EQ(control.GetZoom(), zoom);
        const POINT now = control.GetScrollOffsets();
        // The offsets move against the drag. The left drag ends 43 left and 30 up, but its first 3
        // pixels only start the pan, which leaves 40 and 30. The middle drag pans from the press:
        // 30 right and 20 down give -30 and -20.
        EXPECT_EQ(now.x - offsets.x, test.scrolled.x);
        EXPECT_EQ(now.y - offsets.y, test.scrolled.y);
        break;
      }
    }
    // A drag borrows the pan tool, so the tool from before the press must be back once the button
    // is up.
    EXPECT_EQ(control.GetActiveToolKind(), test.mouseZoom ? 1 : 0) << "the tool after the gesture";
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// Leaving a zoomed photo while playing with effects, the renderer takes the zoomed picture the
// window shows as the old picture of the coming transition.
TEST_F(SlideShowWndTest, LeavingAZoomedPhotoHandsItsPictureToTheTransition) {
  Fill(list_, {*suiteDir_ / "large.jpg", Photo(0)});
  settings_.UseEffects = TRUE;
  // At least one effect must be on: with none chosen, applying the settings clears UseEffects and
  // the show plays without a renderer.
  for (BOOL& on : settings_.Effect) on = TRUE;
  // No caption over the picture: the window's pixels are the control's own.
  settings_.Header = settings_.Footer = FALSE;
  CKluSlideShow& show = Show(list_);
  Settle(show);
  show.Play(FALSE);
  ASSERT_NE(show.GetTransition(), nullptr);
  show.DoAction(21);
  // Lets the control paint the zoomed photo before its pixels are read.
  null_host::PumpMessages();
  CKluPreviewCtrl& control = show.GetPreviewCtrl();
  ASSERT_TRUE(control.IsScrollable());
  const CKluSlideShowTransition& transition = *show.GetTransition();
  const int width = static_cast<int>(transition.Width()), height = static_cast<int>(transition.Height());
  RECT client{};
  GetClientRect(control.m_hWnd, &client);
  // The comparison goes pixel by pixel with the renderer's row width, so window and renderer must
  // agree in size before it makes sense.
  ASSERT_EQ(client.right, width);
  ASSERT_EQ(client.bottom, height);
  // Every 4th pixel of the window against the renderer's output (bottom-up rows).
  std::vector<std::pair<POINT, COLORREF>> shown;
  // The window is read before the step, since the step replaces the picture it shows.
  const HDC dc = GetDC(control.m_hWnd);
  for (int y = 0; y < height; y += 4) {
    for (int x = 0; x < width; x += 4) shown.push_back({POINT{x, y}, GetPixel(dc, x, y)});
  }
  ReleaseDC(control.m_hWnd, dc);
  // The clock isn't advanced after the step, so the output is still at the very start of the
  // transition, where it must be the old picture alone.
  show.DoAction(3);
  ASSERT_NE(transition.GetOutputBits(), nullptr);
  int differ = 0;
  for (const auto& [at, colour] : shown) {
    // The renderer's rows run bottom-up: with a height of 480, window row 0 is output row 479.
    const uint32_t pixel = transition.GetOutputBits()[(height - 1 - at.y) * width + at.x];
    // The output holds red in bits 16 to 23 and blue in the lowest byte, while a COLORREF has them
    // the other way round. A pixel of 0x112233 therefore becomes RGB(0x11, 0x22, 0x33), which is
    // the value 0x332211. Differences are counted, so a failure reports one number and not
    // thousands of lines.
    differ += RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF) != colour;
  }
  EXPECT_EQ(differ, 0);
  show.StopPlaying(TRUE);
}

// A playing video keeps the show past its wait until the video has played to its end.
TEST_F(SlideShowWndTest, TheTimedAdvanceWaitsForAVideoToEnd) {
  const fs::path clip = *suiteDir_ / "clip.mp4";
  // Three seconds of a test picture, longer than the wait of 500 plus 2000 ms, so that the wait
  // can run out while the video still plays.
  const auto made = kelvo::test::RunProgram(
      "/usr/bin/env", {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3",
                       "-pix_fmt", "yuv420p", clip.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  Fill(list_, {clip, Photo(0)});
  settings_.Loop = FALSE;
  settings_.ManualMode11 = FALSE;
  settings_.Interval11 = 500;
  CKluSlideShow& show = Show(list_);
  show.Play(FALSE);
  Settle(show);
  ASSERT_EQ(show.GetCurrentEntry()->kind, KDA_LOADED_VIDEO);
  CKluPreviewCtrl& control = show.GetPreviewCtrl();
  float duration = 0, position = 0;
  ASSERT_TRUE(control.GetDuration(&duration));
  EXPECT_NEAR(duration, 3, 0.1);
  // Past the wait of a media entry (interval and two seconds) the video still plays.
  null_host::AdvanceClock(2600);
  // The video plays in real time while AdvanceClock jumps the virtual clock, so hardly any of the
  // clip has been played here. The check guards the next one, which means something only while the
  // clip is unfinished.
  ASSERT_TRUE(control.GetPosition(&position));
  ASSERT_LT(position, duration) << "the clip ended before the wait was over";
  EXPECT_EQ(show.GetCurrentIndex(), 1);
  // A limit in real time, so that a video that never reports its end makes the test fail and not
  // hang. The loop also stops if the position can no longer be read.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (control.GetPosition(&position) && position < duration && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The end of the video alone doesn't move the show; its timer has to tick once more on the
  // virtual clock to notice it.
  null_host::AdvanceClock(200);
  EXPECT_EQ(show.GetCurrentIndex(), 2) << "played to its end, the video gives way";
  show.StopPlaying(TRUE);
}

TEST_F(SlideShowWndTest, SettingsKeepOnlyMusicThatExistsAndEffectsOnlyWhenOneIsChosen) {
  const std::wstring present = Photo(0).wstring(), missing = (*suiteDir_ / "gone.ogg").wstring();
  // Builds the list form of the setting: each path ends with a null and one more null closes the
  // list, so two files a and b give a, null, b, null, null. A std::wstring keeps the inner nulls,
  // and comparing two of them covers the whole list.
  auto music = [](const std::vector<std::wstring>& files) {
    std::wstring list;
    for (const std::wstring& file : files) list.append(file).push_back(L'\0');
    list.push_back(L'\0');
    return list;
  };
  const struct {
    const char* what;
    std::vector<std::wstring> listed;
    std::wstring kept;
    BOOL musicOn;
  } cases[] = {
      {"the missing file is left out", {missing, present}, music({present}), TRUE},
      {"none exists: silent", {missing}, L"", FALSE},
      {"no list: silent", {}, L"", FALSE},
  };
  Fill(list_, Photos(1));
  CKluSlideShow& show = Show(list_);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    settings_.PlayMusic = TRUE;
    // No list at all is a null pointer, which is a different input from a list that names only
    // missing files.
    if (test.listed.empty()) {
      settings_.MusicFiles.reset(nullptr);
    } else {
      const std::wstring list = music(test.listed);
      wchar_t* copy = new wchar_t[list.size()];
      // Copied by length, as a string copy would stop at the null after the first path. The
      // setting takes over the array from new[].
      std::wmemcpy(copy, list.data(), list.size());
      settings_.MusicFiles.reset(copy);
    }
    show.ApplySettings(&settings_, TRUE);
    EXPECT_EQ(show.GetMusicFiles(), test.kept);
    // The show's own state goes silent when no file is left, while the user's setting below stays
    // on and takes effect again once files exist.
    EXPECT_EQ(show.IsMusicOn(), test.musicOn);
    EXPECT_TRUE(settings_.PlayMusic) << "the setting stays as chosen";
  }

  // The image quality option gives the cache's resize quality (0, 1, then 3 for both higher
  // ones); the automatic rotation option decides the rotation by the file's flag.
  for (const auto& [quality, resize] : {std::pair{0, 0}, {1, 1}, {2, 3}, {3, 3}}) {
    coordinator_.SetImageQuality(quality);
    show.ApplySettings(&settings_, TRUE);
    EXPECT_EQ(show.GetImageCache()->GetEntry(0)->resizeQuality, resize) << quality;
  }
  for (const BOOL rotate : {FALSE, TRUE}) {
    coordinator_.SetAutoRotate(rotate);
    // Set to the opposite first, so the value found afterwards must have been written by
    // ApplySettings.
    settings_.RotateByFlag = !rotate;
    show.ApplySettings(&settings_, TRUE);
    EXPECT_EQ(settings_.RotateByFlag, rotate);
  }

  // Playing with effects draws through a renderer sized to the image area; stopping for good
  // takes it away. With no effect chosen the show changes images without one.
  settings_.UseEffects = TRUE;
  for (BOOL& on : settings_.Effect) on = TRUE;
  show.ApplySettings(&settings_, TRUE);
  show.Play(FALSE);
  ASSERT_NE(show.GetTransition(), nullptr);
  EXPECT_EQ(show.GetTransition()->Width(), static_cast<unsigned>(kWidth));
  EXPECT_EQ(show.GetTransition()->Height(), static_cast<unsigned>(kHeight));
  // Turns the strip on while the show plays. The image area loses the strip's height, and the
  // renderer must follow.
  show.DoAction(15);
  EXPECT_EQ(show.GetTransition()->Height(), static_cast<unsigned>(kHeight - CKluSlideShow::kStripHeight));
  show.StopPlaying(TRUE);
  EXPECT_EQ(show.GetTransition(), nullptr);
  // UseEffects is still on at this point; applying the settings with no effect chosen is what
  // clears it.
  for (BOOL& on : settings_.Effect) on = FALSE;
  show.ApplySettings(&settings_, TRUE);
  EXPECT_FALSE(settings_.UseEffects);
  show.Play(FALSE);
  EXPECT_EQ(show.GetTransition(), nullptr);
  show.StopPlaying(TRUE);
}

TEST_F(SlideShowWndTest, TurnsOfTheShownPhotoStayWithItsEntryAcrossTheWalk) {
  Fill(list_, Photos(3));
  // Both sources of automatic rotation are off, so the angle starts at 0 and changes only by the
  // actions.
  settings_.RotateByFlag = FALSE;
  coordinator_.SetAutoRotate(FALSE);
  CKluSlideShow& show = Show(list_);
  Settle(show);
  // Reads the size through the entry at each call, because a turn may put another image in its
  // place.
  auto held = [&] {
    const Entry* entry = show.GetCurrentEntry();
    return std::vector<int>{KIMWidth(entry->image), KIMHeight(entry->image)};
  };
  const std::vector<int> upright = held();
  // The photo must be wider than high; with a square one, a quarter turn couldn't be seen in the
  // size.
  ASSERT_GT(upright[0], upright[1]);
  // Action 16 subtracts 90 degrees and 17 adds 90, each to the angle the row before left: 0, -90,
  // -180, -90, 0, 90. Width and height are swapped at -90 and 90 and as they were at 0 and -180.
  const struct {
    unsigned action;
    int angle;
    bool turned;
  } turns[] = {{16, -90, true}, {16, -180, false}, {17, -90, true}, {17, 0, false}, {17, 90, true}};
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.angle);
    EXPECT_TRUE(show.DoAction(turn.action));
    EXPECT_EQ(show.GetCurrent()->entry.rotation, turn.angle);
    const std::vector<int> sideways{upright[1], upright[0]};
    // Read with no Settle after the action, so the image must be turned within the call itself.
    EXPECT_EQ(held(), turn.turned ? sideways : upright);
  }
  // Away and back: the photo comes back turned as it was left; the others were never turned.
  show.DoAction(3);
  Settle(show);
  EXPECT_EQ(held(), upright);
  EXPECT_EQ(show.GetCurrent()->entry.rotation, 0);
  show.DoAction(4);
  Settle(show);
  EXPECT_EQ(show.GetCurrent()->entry.rotation, 90);
  // The angle could be kept without being used; the swapped size shows that it was applied to the
  // image again.
  EXPECT_EQ(held(), (std::vector<int>{upright[1], upright[0]}));
}

TEST_F(SlideShowWndTest, TheStripCaptionBarsAndMediaBarFrameTheImage) {
  const fs::path anim = *suiteDir_ / "anim.gif";
  // The alignment values are 0 for left, 1 for centred and 2 for right. Header and footer often
  // differ within a row, so a mix-up of the two settings shows.
  const struct {
    const char* what;
    BOOL strip;
    uint16_t headerAlign, footerAlign;
    bool media;
    BOOL panel;
  } cases[] = {
      {"centred bars", FALSE, 1, 1, false, FALSE},
      {"strip, bars left and right", TRUE, 0, 2, false, FALSE},
      {"strip, bars right and left", TRUE, 2, 0, false, FALSE},
      {"animation: media bar under the image", FALSE, 1, 1, true, FALSE},
      {"animation with strip", TRUE, 0, 0, true, FALSE},
      {"information panel at the bottom", FALSE, 1, 1, false, TRUE},
      {"strip, panel and media bar", TRUE, 2, 1, true, TRUE},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    ViewerImageList list;
    Fill(list, {test.media ? anim : Photo(0)});
    settings_.ShowPreviewPane = test.strip;
    settings_.HeaderWndAlign = test.headerAlign;
    settings_.FooterWndAlign = test.footerAlign;
    settings_.Header = settings_.Footer = TRUE;
    settings_.InformationInputPanel = test.panel;
    CKluSlideShow& show = Show(list);
    Settle(show);
    // The captions come before the layout, since the bars need their text to have a size that the
    // layout can place.
    show.UpdateCaptions();
    show.RecalcLayout(TRUE);
    const int panel = show.GetInfoPanel().GetIdealHeight();
    ASSERT_GT(panel, 0);
    // From top to bottom the show holds the strip, the image, the media bar and the information
    // panel. Each one absent gives its height to the image, so top and bottom are the image's
    // edges and above is the lower edge of the media bar.
    const int top = test.strip ? CKluSlideShow::kStripHeight : 0;
    const int above = kHeight - (test.panel ? panel : 0);
    const int bottom = above - (test.media ? CKluPreviewRenderingBase::kMediaBarHeight : 0);
    EXPECT_EQ(IsWindowVisible(show.GetInfoPanel().m_hWnd) != 0, test.panel != 0);
    if (test.panel) {
      EXPECT_EQ(Corners(RectIn(show.GetInfoPanel().m_hWnd, show.m_hWnd)),
                (std::vector<LONG>{0, above, kWidth, kHeight}));
    }
    EXPECT_EQ(Corners(RectIn(show.GetPreviewCtrl().m_hWnd, show.m_hWnd)),
              (std::vector<LONG>{0, top, kWidth, bottom}));
    if (test.strip) {
      EXPECT_EQ(Corners(RectIn(show.GetThumbStrip().m_hWnd, show.m_hWnd)),
                (std::vector<LONG>{0, 0, kWidth, CKluSlideShow::kStripHeight}));
    }
    EXPECT_EQ(IsWindowVisible(show.GetThumbStrip().m_hWnd) != 0, test.strip != 0);
    if (test.media) {
      EXPECT_EQ(Corners(RectIn(show.GetMediaBar().m_hWnd, show.m_hWnd)),
                (std::vector<LONG>{0, bottom, kWidth, above}));
    }
    // The left edge for a bar of the given width. Centring rounds a half away from zero: in a show
    // 640 wide, a bar of 101 leaves 539, half of which is 269.5, so it starts at 270.
    auto expectedLeft = [](int align, int width) {
      return align == 0 ? 0 : align == 2 ? kWidth - width : static_cast<int>(std::lround((kWidth - width) / 2.0));
    };
    const RECT header = RectIn(show.GetHeaderBar().m_hWnd, show.m_hWnd);
    const RECT footer = RectIn(show.GetFooterBar().m_hWnd, show.m_hWnd);
    ASSERT_GT(header.right - header.left, 0) << "the header has no text";
    ASSERT_GT(footer.bottom - footer.top, 0) << "the footer has no text";
    // The caption bars lie over the image and take no room from it: the header hangs from the
    // image's top edge and the footer stands on its bottom edge.
    EXPECT_EQ(header.top, top);
    EXPECT_EQ(header.left, expectedLeft(test.headerAlign, header.right - header.left));
    EXPECT_EQ(footer.bottom, bottom);
    EXPECT_EQ(footer.left, expectedLeft(test.footerAlign, footer.right - footer.left));
    EXPECT_TRUE(IsWindowVisible(show.GetHeaderBar().m_hWnd));
    // The window goes before its list, which is a local of this round, while the show object
    // itself waits in shows_ for TearDown.
    shows_.back()->DestroyWindow();
    list.RemoveAll();
  }
}

TEST_F(SlideShowWndTest, TheInformationPanelFollowsTheShownPhotoAndStepsTheShow) {
  Fill(list_, Photos(3));
  CKluSlideShow& show = Show(list_);
  Settle(show);
  CInformationInputPanel& panel = show.GetInfoPanel();
  EXPECT_EQ(panel.GetLocation(), nullptr) << "hidden, the panel holds no file";
  show.ToggleInfoPanel();
  EXPECT_TRUE(show.IsInfoPanelShown());
  EXPECT_TRUE(settings_.InformationInputPanel);
  ASSERT_NE(panel.GetLocation(), nullptr);
  // Compares the pointers: the panel refers to the very path object of the shown entry. It must
  // therefore be given the new one at each step.
  EXPECT_EQ(panel.GetLocation(), show.GetCurrentEntry()->path.Get());

  // Enter and Shift+Enter in the panel arrive as its notifications: next and previous.
  const struct {
    UINT code;
    int index;
  } notes[] = {{CInformationInputPanel::kNextCode, 2}, {CInformationInputPanel::kNextCode, 3},
               {CInformationInputPanel::kPrevCode, 2}, {CInformationInputPanel::kWrittenCode, 2}};
  for (const auto& note : notes) {
    SCOPED_TRACE(note.code);
    // Sent as the panel would send it, with its window, id and code. The answer 1 means the show
    // took the notification, which also holds for the written code, though that one moves nothing.
    NMHDR header{panel.m_hWnd, CInformationInputPanel::kPanelId, note.code};
    EXPECT_EQ(SendMessageW(show.m_hWnd, WM_NOTIFY, CInformationInputPanel::kPanelId,
                           reinterpret_cast<LPARAM>(&header)),
              1);
    Settle(show);
    EXPECT_EQ(show.GetCurrentIndex(), note.index);
    EXPECT_EQ(panel.GetLocation(), show.GetCurrentEntry()->path.Get());
  }
  // Ctrl+Tab gives the panel the keyboard; hiding it gives the show the keyboard back.
  SetFocus(show.m_hWnd);
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey(VK_TAB);
  null_host::KeyUp(VK_CONTROL);
  const HWND focus = GetFocus();
  // The panel may pass the focus on to one of its fields, so a child counts as well.
  EXPECT_TRUE(focus == panel.m_hWnd || IsChild(panel.m_hWnd, focus));
  show.ToggleInfoPanel();
  EXPECT_EQ(GetFocus(), show.m_hWnd);
  EXPECT_FALSE(IsWindowVisible(panel.m_hWnd));
  EXPECT_EQ(panel.GetLocation(), nullptr);
  EXPECT_FALSE(settings_.InformationInputPanel);
}

TEST_F(SlideShowWndTest, TheContextMenuOffersPauseOrRunByThePlayStateAndPausesTheShowMeanwhile) {
  CCommandTable::Initialize();  // the menu keeps the commands the table makes visible
  Fill(list_, Photos(2));
  settings_.ManualMode11 = FALSE;
  CKluSlideShow& show = Show(list_);
  Settle(show);
  const POINT at{kParentAt.x + 300, kParentAt.y + 200};
  // Paused comes first, as the show is when made; the second round starts it. In both, the state
  // after the menu must be the one from before.
  for (const bool playing : {false, true}) {
    SCOPED_TRACE(playing ? "playing" : "paused");
    if (playing) show.Play(FALSE);
    std::vector<UINT> offered;
    bool pausedMeanwhile = false;
    // Registered before the click, because the click returns only after the menu has closed. The
    // callback copies the commands while the popup still exists, since its items can't be read
    // later.
    null_host::WhenIdle([&] {
      HWND menu = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr);
      // If no popup is found, level stays null and offered stays empty, which the ASSERT below
      // reports as a menu that didn't open.
      auto* level = menu ? static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(menu)) : nullptr;
      for (int i = 0; level && i < level->ItemCount(); ++i) offered.push_back(level->Item(i).nCommand);
      pausedMeanwhile = !show.IsPlaying();
      kp::ui::InjectKey(VK_ESCAPE, true);
      kp::ui::InjectKey(VK_ESCAPE, false);
    });
    null_host::Click(at, kp::ui::MouseButton::kRight);
    // Gives the show the chance to take up playing again before its state is compared.
    null_host::PumpMessages();
    auto has = [&](UINT command) { return std::find(offered.begin(), offered.end(), command) != offered.end(); };
    ASSERT_FALSE(offered.empty()) << "no menu opened";
    EXPECT_EQ(has(10645), !playing) << "run";
    EXPECT_EQ(has(10640), playing) << "pause";
    EXPECT_TRUE(has(10638)) << "next photo";
    EXPECT_TRUE(pausedMeanwhile);
    EXPECT_EQ(show.IsPlaying(), playing) << "the show goes on as it was";
    EXPECT_EQ(show.GetCurrentIndex(), 1);
  }
  show.StopPlaying(TRUE);
  CCommandTable::Shutdown(false);
}

// Whether the screen saver is active now.
BOOL ScreenSaverActive() {
  // Starts at a value that is neither TRUE nor FALSE, so a call that writes nothing can't pass for
  // an answer.
  BOOL active = -1;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  return active;
}

TEST_F(SlideShowWndTest, TheScreenSaverIsOffDuringTheShowAndRestoredAfterIt) {
  // Starting from both states tells restoring from simply switching on: a saver that was off
  // before the show must stay off after it.
  for (const BOOL active : {TRUE, FALSE}) {
    SCOPED_TRACE(active);
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active, nullptr, 0));
    ViewerImageList list;
    Fill(list, Photos(1));
    settings_.NoScreenSaver = TRUE;
    CKluSlideShow& show = Show(list);
    EXPECT_FALSE(ScreenSaverActive());
    // Destroying the window is what restores the state; the show object still exists at the check
    // below.
    show.DestroyWindow();
    EXPECT_EQ(ScreenSaverActive(), active);
    list.RemoveAll();
  }
}

// Settings applied again while the show runs (the settings sheet's OK) keep the user's
// screen-saver state: still off while they ask for it, back at once when they no longer do, and
// back when the window goes either way.
TEST_F(SlideShowWndTest, SettingsAppliedAgainKeepTheUsersScreenSaverState) {
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
  ViewerImageList list;
  Fill(list, Photos(1));
  settings_.NoScreenSaver = TRUE;
  CKluSlideShow& show = Show(list);
  for (const BOOL keepOff : {TRUE, FALSE}) {
    SCOPED_TRACE(keepOff);
    // A copy is edited, so settings_ goes on asking for the saver to be off and can be applied
    // again below.
    const std::unique_ptr<SlideShowSettings> edited = settings_.Clone();
    edited->NoScreenSaver = keepOff;
    show.ApplySettings(edited.get(), TRUE);
    EXPECT_EQ(ScreenSaverActive(), !keepOff);
    // Goes back to settings_ before the copy is freed at the end of the round. After the second
    // round this also turns the saver off again, so DestroyWindow has a state to restore.
    show.ApplySettings(&settings_, TRUE);
  }
  show.DestroyWindow();
  EXPECT_TRUE(ScreenSaverActive()) << "the user's screen saver is back";
  list.RemoveAll();
}

}  // namespace
