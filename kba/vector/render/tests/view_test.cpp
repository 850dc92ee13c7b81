// SPDX-License-Identifier: GPL-3.0-or-later
// Views of a real page document on windows of the headless host: made through the document's
// view server, drawn by their render workers, interrupted, handed off while objects go in,
// scrolled and zoomed. Window contents are photographed by the host and compared with
// ImageMagick.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_unknown.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/engine/module_objects.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/render/paint_server.h"
#include "kba/vector/render/tests/view_fixture.h"
#include "kba/vector/render/tests/view_scene.h"
#include "kba/vector/tests/image_target.h"
#include "platform/ui/host_null.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

// A clock for the workers that the test steps: every reading waits until the test lets it go
// on, so that the test sees each object as it is drawn.
class SteppedClock {
 public:
  static SteppedClock*& Current() {
    static SteppedClock* current = nullptr;
    return current;
  }
  static uint64_t Read() { return Current()->Tick(); }
  // Becomes the clock that the workers read.
  void Install() {
    Current() = this;
    KvdSetViewClock(&Read);
  }

  // Worker side: one reading per drawn object (and one as object drawing starts).
  uint64_t Tick() {
    std::unique_lock lock(mutex_);
    const uint64_t reading = ++readings_;
    if (reading == stop_at_) {
      // The test asks the worker something now; the worker goes on once the call is queued.
      asked_ = true;
      changed_.notify_all();
      lock.unlock();
      while (!tcCallAvaiable(0)) std::this_thread::yield();
      return kp::ui::null_host::Now();
    }
    if (!lockstep_) return kp::ui::null_host::Now();
    waiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !waiting_; });
    return kp::ui::null_host::Now();
  }
  // Test side: waits for the next reading (false when `done` signals first).
  bool NextReading(HANDLE done) {
    std::unique_lock lock(mutex_);
    while (!waiting_) {
      if (WaitForSingleObject(done, 0) == WAIT_OBJECT_0) return false;
      changed_.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    waiting_ = false;
    changed_.notify_all();
  }
  bool WaitAsked() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(120), [this] { return asked_; });
  }
  uint64_t Readings() {
    std::lock_guard lock(mutex_);
    return readings_;
  }

  bool lockstep_ = false;
  uint64_t stop_at_ = 0;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t readings_ = 0;
  bool waiting_ = false;
  bool asked_ = false;
};

// Starts a pass of `view` under `clock`, which holds the worker at reading `stop_at` until the
// test has asked it something; fails when the pass does not start or never gets there.
::testing::AssertionResult DrawUntilAsked(CPaint::XOrvView* view, SteppedClock& clock, uint64_t stop_at) {
  clock.stop_at_ = stop_at;
  clock.Install();
  if (view->DrawDocument(nullptr) != S_OK) return ::testing::AssertionFailure() << "the pass did not start";
  if (!clock.WaitAsked()) return ::testing::AssertionFailure() << "the worker never took reading " << stop_at;
  return ::testing::AssertionSuccess();
}


TEST_F(ViewTest, ADocumentMakesViewsWhoseWorkersRunBelowNormalAndDrawItsPage) {
  ASSERT_EQ(Boxes(40), 40);
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  uint32_t state = 0, page = 0;
  EXPECT_EQ(view->GetDrawState(&state), S_OK);
  EXPECT_EQ(state, kDrawStateInitial);
  EXPECT_EQ(view->GetCurrentPage(&page), S_OK);
  EXPECT_EQ(page, 1u);
  // The worker is a thread of its own, five steps nicer than this one.
  ASSERT_NE(view->WorkerTid(), 0);
  errno = 0;
  const int own = getpriority(PRIO_PROCESS, 0);
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(view->WorkerTid())), std::min(own + 5, 19));
  EXPECT_EQ(view->Synchronize(), S_OK);
  tcProcessCalls(0);
  EXPECT_GE(Events(kViewEventPassFinished), 1);
  // The page shows its rectangles on white paper: a fresh view of the same page looks the same.
  CPaint::XOrvView* second = Show();
  EXPECT_EQ(second->Synchronize(), S_OK);
  const std::string a = Photograph(view, "first"), b = Photograph(second, "second");
  EXPECT_EQ(Difference(a, b), 0);
  const RunResult colours = RunProgram("/usr/bin/convert", {a, "-unique-colors", "-format", "%w", "info:"});
  EXPECT_GE(std::stoi(colours.out), 5) << "paper and the four fills";
  // Without a document no view is made, and its window shows nothing new.
  EXPECT_EQ(KvdMakePaintView(nullptr, NewWindow(), 0), nullptr);
}

TEST_F(ViewTest, ARequestQueuedDuringALongPassIsServedBeforeTheNextObject) {
  ASSERT_EQ(Boxes(10000, 11), 10000);
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Synchronize(), S_OK);
  tcProcessCalls(0);  // the first pass's end, queued to this thread as it finished
  const long finished = Events(kViewEventPassFinished);
  SteppedClock clock;
  // The first reading starts object drawing, one per object after it.
  ASSERT_TRUE(DrawUntilAsked(view, clock, 5001));
  // The worker takes the pause before it draws object 5001.
  EXPECT_EQ(view->Command(kViewPause, nullptr), 0);
  EXPECT_EQ(clock.Readings(), 5001u);
  const CPaint::XOrvView::WorkerSnapshot paused = view->Snapshot();
  EXPECT_EQ(paused.pause, 1);
  EXPECT_EQ(paused.pending, 1);
  EXPECT_EQ(clock.Readings(), 5001u) << "a paused worker draws nothing";
  // Resumed, it goes on where it stopped: every object once, one more reading as it restarts.
  EXPECT_EQ(view->Command(kViewResume, nullptr), 0);
  tcWaitForObjectAndProcessCalls(view->IdleEvent());
  tcProcessCalls(0);  // the pass's end was queued before the worker went idle
  EXPECT_EQ(clock.Readings(), 10002u);
  EXPECT_EQ(Events(kViewEventPassFinished), finished + 1);
}

TEST_F(ViewTest, APassShowsItsWorkAtMostEveryHalfSecondOnTheHostClock) {
  constexpr int kObjects = 10000;
  constexpr uint32_t kPerReadingMs = 7;
  ASSERT_EQ(Boxes(kObjects, 3), kObjects);
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  // No overlays: every copy of the buffer to the window is one flush.
  ASSERT_EQ(view->SetDrawState(0x10), S_OK);
  ASSERT_EQ(view->Synchronize(), S_OK);
  HWND window = nullptr;
  view->GetHWND(&window);
  // Each reading of the clock waits while the test moves the host's virtual clock on.
  SteppedClock clock;
  clock.lockstep_ = true;
  clock.Install();
  // What earlier drawing left to present is presented now.
  kp::ui::null_host::PumpMessages();
  kp::ui::null_host::TakePresented(window);
  const uint64_t start = kp::ui::null_host::Now();
  ASSERT_EQ(view->DrawDocument(nullptr), S_OK);
  std::vector<uint64_t> shown;
  const auto collect = [&] {
    tcProcessCalls(0);
    for (size_t i = kp::ui::null_host::TakePresented(window).size(); i > 0; --i) {
      shown.push_back(kp::ui::null_host::Now());
    }
  };
  while (clock.NextReading(view->IdleEvent())) {
    collect();
    kp::ui::null_host::AdvanceClock(kPerReadingMs);
    clock.Release();
  }
  tcWaitForObjectAndProcessCalls(view->IdleEvent());
  collect();
  KvdSetViewClock(nullptr);
  ASSERT_GE(shown.size(), 2u);
  shown.pop_back();  // the last flush, as the pass ends
  const uint64_t drawing = kp::ui::null_host::Now() - start;
  uint64_t last = start;
  for (uint64_t at : shown) {
    EXPECT_GT(at - last, kPartialFlushMs) << "a partial flush came too soon";
    last = at;
  }
  // They come as soon as the half second is over.
  EXPECT_GE(shown.size() + 1, drawing / (kPartialFlushMs + 2 * kPerReadingMs));
  // One reading as drawing starts, one per object and one after each partial flush.
  EXPECT_EQ(clock.Readings(), kObjects + 1 + shown.size());
}

TEST_F(ViewTest, InsertingAnObjectHandsOffEveryWorkerAndTheirDrawingComesOutWhole) {
  ASSERT_EQ(Boxes(3000, 5), 3000);
  CPaint::XOrvView* first = Show();
  CPaint::XOrvView* second = Show();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->Synchronize(), S_OK);
  ASSERT_EQ(second->Synchronize(), S_OK);
  // A third view joins while two show the page: both are held off and given back.
  CPaint::XOrvView* third = Show();
  ASSERT_NE(third, nullptr);
  CPaintServer* views = data_->GetPaintServer();
  for (CPaint::XOrvView* view : {first, second}) {
    const CPaint::XOrvView::WorkerSnapshot state = view->Snapshot();
    EXPECT_EQ(state.pause, 0);
    EXPECT_EQ(state.hands_off, 0);
  }
  EXPECT_EQ(views->ViewOf(views->GetFirst()), first);
  EXPECT_EQ(views->ViewOf(views->GetNext(views->GetNext(views->GetFirst()))), third);

  // Objects go in while the first view's pass is half done.
  SteppedClock clock;
  ASSERT_TRUE(DrawUntilAsked(first, clock, 1500));
  // The document's own bracket around a change of its lists, with insertions inside it.
  ASSERT_EQ(server_->CommandAll(nullptr, kViewHandsOff, nullptr), S_OK);
  const uint64_t held = clock.Readings();
  EXPECT_EQ(first->Snapshot().hands_off, 1);
  EXPECT_EQ(first->Snapshot().pending, 1);
  ASSERT_EQ(AddBoxes(document_, 200, Scene(), fills_, 99), 200);
  EXPECT_EQ(clock.Readings(), held) << "a worker handed off draws nothing";
  ASSERT_EQ(server_->CommandAll(nullptr, kViewRestore, nullptr), S_OK);
  ASSERT_EQ(AddBoxes(document_, 100, Scene(), fills_, 98), 100);
  KvdSetViewClock(nullptr);
  for (CPaint::XOrvView* view : {first, second, third}) {
    ASSERT_EQ(view->DrawDocument(nullptr), S_OK);
    ASSERT_EQ(view->Synchronize(), S_OK);
    const CPaint::XOrvView::WorkerSnapshot state = view->Snapshot();
    EXPECT_EQ(state.hands_off, 0);
    EXPECT_EQ(state.pause, 0);
  }
  // Every view shows what a view made now shows.
  CPaint::XOrvView* fresh = Show();
  ASSERT_EQ(fresh->Synchronize(), S_OK);
  const std::string expected = Photograph(fresh, "fresh");
  EXPECT_EQ(Difference(Photograph(first, "first"), expected), 0);
  EXPECT_EQ(Difference(Photograph(second, "second"), expected), 0);
  EXPECT_EQ(Difference(Photograph(third, "third"), expected), 0);
}

// A pass cut short while every object goes, the document handed off around the deletion, has
// nothing left to draw once given back: it ends, and the view is idle again.
TEST_F(ViewTest, APassWhoseObjectsAllGoWhileHandedOffEnds) {
  ASSERT_EQ(Boxes(3000, 5), 3000);
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Synchronize(), S_OK);
  SteppedClock clock;
  ASSERT_TRUE(DrawUntilAsked(view, clock, 1500));
  ASSERT_EQ(server_->CommandAll(nullptr, kViewHandsOff, nullptr), S_OK);
  ASSERT_EQ(view->Snapshot().pending, 1);
  std::vector<tagOBJECTDATA> objects;
  IOrvObjectEnum* walk = nullptr;
  ASSERT_EQ(document_->CreateObjectEnum(1, 0, &walk), S_OK);
  for (tagOBJECTDATA object{}; walk->Next(&object) == S_OK;) objects.push_back(object);
  walk->Release();
  ASSERT_EQ(document_->DeleteObjects(objects.data(), static_cast<int32_t>(objects.size())), S_OK);
  ASSERT_EQ(server_->CommandAll(nullptr, kViewRestore, nullptr), S_OK);
  KvdSetViewClock(nullptr);
  // Waiting for the idle view returns; a pass left open would wait for ever.
  auto synchronized = std::async(std::launch::async, [view] { return view->Synchronize(); });
  if (synchronized.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::fprintf(stderr, "the view never became idle after its objects went\n");
    std::_Exit(1);
  }
  EXPECT_EQ(synchronized.get(), S_OK);
}

TEST_F(ViewTest, AViewReleasedDuringAPassFinishesItAndStopsItsWorker) {
  ASSERT_EQ(Boxes(3000, 13), 3000);
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Synchronize(), S_OK);
  SteppedClock clock;  // counts the readings, one per object drawn
  clock.Install();
  ASSERT_EQ(view->DrawDocument(nullptr), S_OK);
  const long destroyed = Events(kViewEventDestroyed);
  views_.pop_back();
  EXPECT_EQ(view->Release(), 0u);
  tcProcessCalls(0);
  // The last release waited for the pass: every object was drawn once, then the worker ended.
  EXPECT_EQ(clock.Readings(), 3001u);
  EXPECT_EQ(Events(kViewEventDestroyed), destroyed + 1);
  EXPECT_EQ(data_->GetPaintServer()->GetFirst(), nullptr) << "the view left the document's list";
}

TEST_F(ViewTest, TheMasterPagesLayersAreDrawnEachJustBeforeThePagesLayerOfTheSamePlace) {
  const uint32_t id = kLayerName;
  const int64_t name = reinterpret_cast<intptr_t>("Top");
  int32_t top = -1;
  ASSERT_EQ(layers_->AddLayer(0, &top, &id, &name, 1), S_OK);
  ASSERT_GT(top, 0);
  // Master layer 0 red, page layer 0 green, master layer `top` blue, overlapping in that order.
  const RECT scene = Scene();
  const auto at = [&](LONG left, LONG top_edge) {
    return RECT{scene.left + left, scene.top + top_edge, scene.left + left + 60000, scene.top + top_edge + 60000};
  };
  ASSERT_TRUE(Insert(document_, Box(document_, at(0, 0), fills_[0]), 0, 0));
  ASSERT_TRUE(Insert(document_, Box(document_, at(30000, 30000), fills_[1]), 1, 0));
  ASSERT_TRUE(Insert(document_, Box(document_, at(60000, 60000), fills_[2]), 0, top));
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Synchronize(), S_OK);
  const std::string png = Photograph(view, "layers");
  const auto pixel = [&](LONG x, LONG y) {
    POINT p{scene.left + x, scene.top + y};
    view->Owner()->GetMapper()->DBtoVW(&p);
    return PixelAt(png, p.x, p.y);
  };
  struct Probe {
    const char* where;
    LONG x, y;
    const char* colour;
  };
  for (const Probe probe : {Probe{"the master's first layer alone", 10000, 10000, "C81E28"},
                            Probe{"the page's first layer over it", 45000, 45000, "148C3C"},
                            Probe{"the master's second layer over that", 75000, 75000, "1E3CC8"}}) {
    EXPECT_NE(pixel(probe.x, probe.y).find(probe.colour), std::string::npos) << probe.where;
  }
  // Without the master page only the page's own layer shows.
  ASSERT_EQ(view->SetDrawState(kDrawStateInitial & ~kDrawMasterPage), S_OK);
  ASSERT_EQ(view->Synchronize(), S_OK);
  const std::string own = Photograph(view, "own");
  POINT red{scene.left + 10000, scene.top + 10000};
  view->Owner()->GetMapper()->DBtoVW(&red);
  EXPECT_NE(PixelAt(own, red.x, red.y).find("FFFFFF"), std::string::npos);
}

TEST_F(ViewTest, TheViewListHandsOffAndRestoresAllButOneView) {
  CPaint::XOrvView* a = Show();
  CPaint::XOrvView* b = Show();
  ASSERT_TRUE(a && b);
  CPaintServer* views = data_->GetPaintServer();
  EXPECT_EQ(views->FindPaint(nullptr), nullptr);
  EXPECT_EQ(views->FindPaint(reinterpret_cast<IOrvView*>(&views)), nullptr);
  CPaint stranger(nullptr);
  EXPECT_EQ(views->DeletePaint(&stranger), 0);
  views->HandsOffDB(a->Owner());
  EXPECT_EQ(a->Snapshot().hands_off, 0);
  EXPECT_EQ(b->Snapshot().hands_off, 1);
  EXPECT_EQ(b->Snapshot().pause, 1);
  views->RestoreDB(a->Owner());
  EXPECT_EQ(b->Snapshot().hands_off, 0);
  EXPECT_EQ(b->Snapshot().pause, 0);
  views->PauseViews();
  views->PauseViews();
  views->ResumeViews();
  EXPECT_EQ(a->Snapshot().pause, 1) << "two pauses and one resume leave it paused";
  views->ResumeViews();
  EXPECT_EQ(a->Snapshot().pause, 0);
  // A view that goes leaves the list.
  IOrvView* last = views_.back();
  views_.pop_back();
  EXPECT_EQ(last->Release(), 0u);
  EXPECT_EQ(views->FindPaint(b), nullptr);
  EXPECT_NE(views->FindPaint(a), nullptr);
}

// Plainly drawn, a scrolled view equals a fresh one pixel for pixel. Smoothed, the redrawn strips
// blend no edge twice; only an edge exactly between two samples may come out a shade apart, as
// the view's origin rounds it.
TEST_F(ViewTest, ScrollingThenRedrawingEqualsAFreshDrawingPixelForPixel) {
  ASSERT_EQ(Boxes(400, 21), 400);
  const RECT page = *data_->GetPageRect();
  for (const uint32_t quality : {5u, 6u}) {
    SCOPED_TRACE(quality);
    const std::string name = std::to_string(quality);
    CPaint::XOrvView* scrolled = Show();
    ASSERT_NE(scrolled, nullptr);
    ASSERT_EQ(scrolled->SetDrawState(0x10), S_OK);
    ASSERT_EQ(scrolled->SetRedrawQuality(quality), S_OK);
    WholePixels(scrolled, {page.left, page.top});
    ASSERT_EQ(scrolled->DrawDocument(nullptr), S_OK);
    ASSERT_EQ(scrolled->Synchronize(), S_OK);
    // One gesture of pixel steps, then its end redraws what it uncovered.
    for (SIZE step : {SIZE{37, 0}, SIZE{0, 23}, SIZE{-11, 5}, SIZE{60, -41}}) {
      ASSERT_EQ(scrolled->ScrollBy(&step, 0), S_OK);
    }
    ASSERT_EQ(scrolled->ScrollEnd(), S_OK);
    ASSERT_EQ(scrolled->Synchronize(), S_OK);
    RECT view{};
    scrolled->Owner()->GetMapper()->GetView(&view);
    EXPECT_EQ(view.left, page.left + 86 * 254);
    EXPECT_EQ(view.top, page.top - 13 * 254);

    CPaint::XOrvView* fresh = Show();
    ASSERT_EQ(fresh->SetDrawState(0x10), S_OK);
    ASSERT_EQ(fresh->SetRedrawQuality(quality), S_OK);
    WholePixels(fresh, {view.left, view.top});
    ASSERT_EQ(fresh->DrawDocument(nullptr), S_OK);
    ASSERT_EQ(fresh->Synchronize(), S_OK);
    const std::string a = Photograph(scrolled, "scrolled" + name), b = Photograph(fresh, "fresh" + name);
    if (quality == 5) EXPECT_EQ(Difference(a, b), 0);
    if (quality == 6) {
      const double difference = MagickMeanDifference(a, b);
      EXPECT_GE(difference, 0);
      EXPECT_LT(difference, 0.0005);
    }
  }
}

TEST_F(ViewTest, ScrollDataAndScrollMessagesFollowTheSheetAndTheBars) {
  CPaint::XOrvView* view = Show(1, WS_VSCROLL);
  ASSERT_NE(view, nullptr);
  const RECT page = *data_->GetPageRect();
  WholePixels(view, {page.left, page.top});
  RECT client{};
  view->GetClient(&client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  tagSCROLLDATA data{};
  ASSERT_EQ(view->GetScrollData(&data), S_OK);
  // At 254 units a pixel: steps of 80 % and 10 % of the client, in whole pixels.
  EXPECT_EQ(data.x_page_step, width * 80 / 100 * 254);
  EXPECT_EQ(data.x_line_step, width * 10 / 100 * 254);
  EXPECT_EQ(data.y_page_step, height * 80 / 100 * 254);
  EXPECT_EQ(data.y_line_step, height * 10 / 100 * 254);
  EXPECT_EQ(data.x_page, width * 254);
  EXPECT_EQ(data.y_pos, page.top);
  EXPECT_EQ(data.can_scroll_x, 1);
  EXPECT_EQ(data.can_scroll_y, 1);
  tagSCROLLDATA asked{};
  asked.vertical_line_request = asked.horizontal_line_request = 1;
  ASSERT_EQ(view->GetScrollData(&asked), S_OK);
  EXPECT_EQ(asked.x_line_step, 254);

  HWND window = nullptr;
  view->GetHWND(&window);
  // Unbound bars take no scroll messages.
  MSG message{window, WM_VSCROLL, SB_LINEDOWN, 0, 0, {}};
  EXPECT_EQ(view->ProcessMessage(&message), S_OK);
  RECT shown{};
  view->Owner()->GetMapper()->GetView(&shown);
  EXPECT_EQ(shown.top, page.top);
  ASSERT_EQ(view->EnableScroll(nullptr, SB_HORZ, window, SB_VERT), S_OK);
  struct Step {
    WPARAM code;
    LONG top;
  };
  // Lines and pages move by whole pixels; the ends are met to within a pixel, never passed.
  const LONG line = data.y_line_step, page_step = data.y_page_step;
  const LONG bottom_limit = data.y_max - data.y_page;
  for (const Step step : {Step{SB_LINEDOWN, page.top + line}, Step{SB_PAGEDOWN, page.top + line + page_step},
                          Step{SB_LINEUP, page.top + page_step}, Step{SB_TOP, data.y_min},
                          Step{SB_BOTTOM, bottom_limit}, Step{SB_ENDSCROLL, bottom_limit}}) {
    message.wParam = step.code;
    EXPECT_EQ(view->ProcessMessage(&message), S_OK);
    view->Owner()->GetMapper()->GetView(&shown);
    EXPECT_NEAR(shown.top, step.top, 253) << step.code;
    EXPECT_GE(shown.top, data.y_min);
    EXPECT_LE(shown.bottom, data.y_max);
  }
  EXPECT_EQ(view->ScrollEnd(), S_OK);
  // Another window's messages are not the view's; Alt is.
  MSG other{NewWindow(), WM_VSCROLL, SB_LINEDOWN, 0, 0, {}};
  EXPECT_EQ(view->ProcessMessage(&other), S_FALSE);
  MSG alt{window, WM_SYSKEYDOWN, VK_MENU, 0, 0, {}};
  EXPECT_EQ(view->ProcessMessage(&alt), S_OK);
  alt.wParam = 'A';
  EXPECT_EQ(view->ProcessMessage(&alt), S_FALSE);
}

TEST_F(ViewTest, ZoomCommandsKeepThePreviousZoomAndRefuseWhatTheyDoNotKnow) {
  ASSERT_EQ(Boxes(30, 2), 30);
  IOrvView* pageless = nullptr;
  ASSERT_EQ(server_->CreateView(&pageless, NewWindow(), 0), S_OK);
  views_.push_back(pageless);
  EXPECT_EQ(pageless->Zoom(8, nullptr), S_FALSE) << "no previous zoom yet";
  // Selecting a page applies its zoom, and so keeps the zoom before it.
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  tagORVZOOMSTATE page{}, plus{};
  view->GetZoomState(&page);
  EXPECT_EQ(view->Zoom(6, nullptr), S_OK);
  view->GetZoomState(&plus);
  EXPECT_NE(plus.zoom.right - plus.zoom.left, page.zoom.right - page.zoom.left);
  tagORVZOOMSTATE now{};
  EXPECT_EQ(view->Zoom(8, nullptr), S_OK);
  view->GetZoomState(&now);
  EXPECT_EQ(now.zoom.left, page.zoom.left);
  EXPECT_EQ(now.zoom.right, page.zoom.right);
  EXPECT_EQ(view->Zoom(8, nullptr), S_OK);
  view->GetZoomState(&now);
  EXPECT_EQ(now.zoom.right - now.zoom.left, plus.zoom.right - plus.zoom.left);
  // Objects that fill the view already need no zoom to them, and the view is not redrawn.
  EXPECT_EQ(view->Zoom(4, nullptr), S_OK);
  RECT filled{};
  view->Owner()->GetMapper()->GetView(&filled);
  ASSERT_NE(data_->AddPage(data_->GetLastPage(), 1), nullptr);
  CPaint::XOrvView* full = Show(2);
  ASSERT_NE(full, nullptr);
  ASSERT_TRUE(Insert(document_, Box(document_, filled, fills_[0]), 2));
  full->Owner()->GetMapper()->SetView(&filled);
  full->Synchronize();
  tcProcessCalls(0);
  const long started = Events(kViewEventPassStarted) + Events(kViewEventPassRestarted);
  EXPECT_EQ(full->Zoom(4, nullptr), S_FALSE);
  full->Synchronize();
  tcProcessCalls(0);
  EXPECT_EQ(Events(kViewEventPassStarted) + Events(kViewEventPassRestarted), started) << "no redraw";
  tagORVZOOMSTATE before{};
  view->GetZoomState(&before);
  EXPECT_EQ(view->Zoom(17, nullptr), E_NOTIMPL);
  EXPECT_EQ(view->Zoom(8, nullptr), S_OK) << "type 17 stored the previous zoom";
  // The selection's zoom: nothing while nothing on the page is selected, then its bounds.
  IOrvSelection* selection = nullptr;
  ASSERT_EQ(document_->GetSelection(&selection), S_OK);
  EXPECT_EQ(view->Zoom(5, nullptr), S_FALSE);
  const RECT picked{Scene().left + 40000, Scene().top + 50000, Scene().left + 60000, Scene().top + 80000};
  tagOBJECTDATA placed{};
  IOrvObject* box = Box(document_, picked, fills_[1]);
  ASSERT_EQ(document_->InsertObject(box, 1, 0, &placed), S_OK);
  box->Release();
  ASSERT_EQ(selection->Select(&placed), S_OK);
  EXPECT_EQ(view->Zoom(5, nullptr), S_OK);
  RECT around{};
  view->Owner()->GetMapper()->GetView(&around);
  EXPECT_TRUE(around.left < picked.left && around.right > picked.right && around.top < picked.top &&
              around.bottom > picked.bottom);
  EXPECT_LT(around.bottom - around.top, 2 * (picked.bottom - picked.top)) << "it fills the view, a margin round it";
  EXPECT_EQ(full->Zoom(5, nullptr), S_FALSE) << "the selection is on another page";
  selection->Release();
  // A zoom to a rectangle without margin shows that rectangle.
  RECT area{20000, 30000, 60000, 60000};
  EXPECT_EQ(view->Zoom(13, reinterpret_cast<tagORVZOOMDATA*>(&area)), S_OK);
  RECT shown{};
  view->Owner()->GetMapper()->GetView(&shown);
  // To within a pixel, the view's pixels falling where they may.
  const LONG pixel = view->Owner()->GetMapper()->absVWtoDB(1);
  EXPECT_LE(shown.left, area.left + pixel);
  EXPECT_GE(shown.right, area.right - pixel);
  EXPECT_LE(shown.top, area.top + pixel);
  EXPECT_GE(shown.bottom, area.bottom - pixel);
  EXPECT_TRUE(shown.right - shown.left <= area.right - area.left + 2 * pixel ||
              shown.bottom - shown.top <= area.bottom - area.top + 2 * pixel)
      << "the rectangle fills the view one way";
}

// A tool that takes every command fired to it and counts them.
class CommandTaker final : public COrvUnknown<IOrvTool, IID_IOrvTool> {
 public:
  HRESULT OnEvent(IOrvTool*, uint32_t code, void*) override {
    if (code == kToolStarted) return S_OK;
    if (code != kToolPropertyChanged) return S_FALSE;
    ++fired;
    return S_OK;
  }
  int fired = 0;
};

// The view's UI manager: none until asked for with create, then the one made, handed out with a
// reference; its failure to be made comes back as it is. Once a host registered the view's
// command group there, every zoom that keeps the previous one enables the group's first item.
TEST_F(ViewTest, TheViewsUIManagerIsMadeOnRequestAndHearsOfEachKeptZoom) {
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  IOrvUIManager* manager = reinterpret_cast<IOrvUIManager*>(1);
  EXPECT_EQ(view->GetViewUIManager(&manager, 0), S_FALSE);
  EXPECT_EQ(manager, nullptr);
  EXPECT_EQ(view->Zoom(6, nullptr), S_OK) << "a zoom without a manager";

  KgiRegisterClass(CLSID_UIManager, [] { return static_cast<IUnknown*>(nullptr); });
  manager = reinterpret_cast<IOrvUIManager*>(1);
  EXPECT_EQ(view->GetViewUIManager(&manager, 1), E_OUTOFMEMORY) << "the class's own failure";
  EXPECT_EQ(manager, nullptr);
  KvdRegisterModuleClasses(true);
  EXPECT_EQ(view->GetViewUIManager(&manager, 0), S_FALSE) << "a failed making keeps nothing";

  ASSERT_EQ(view->GetViewUIManager(&manager, 1), S_OK);
  ASSERT_NE(manager, nullptr);
  IOrvUIManager* again = nullptr;
  ASSERT_EQ(view->GetViewUIManager(&again, 0), S_OK);
  EXPECT_EQ(again, manager);
  EXPECT_EQ(manager->AddRef(), 4u) << "the view's own reference and one for each caller";
  manager->Release();
  again->Release();

  // The host's view section, as a host registers it: every state cleared.
  uint32_t section = 0, state = 0;
  ASSERT_EQ(manager->RegisterGroup(&GUID_UIView, 42, nullptr, 1, &section), S_OK);
  ASSERT_EQ(manager->SetState(section, 1, kUIStateEnabled, 0), S_OK);
  // A fired command reaches the tools of the view's document.
  auto* taker = new CommandTaker;
  taker->AddRef();
  IOrvToolHost* host = nullptr;
  ASSERT_EQ(document_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host)), S_OK);
  ASSERT_EQ(host->AddTool(taker, &GUID_NULL, nullptr, nullptr, 1, nullptr), S_OK);
  EXPECT_EQ(manager->FireCommand(section, 1), S_OK) << "the manager knows the document's tool host";
  EXPECT_EQ(taker->fired, 1);
  host->RemoveTool(taker);
  host->Release();
  taker->Release();
  EXPECT_EQ(view->Zoom(8, nullptr), S_OK) << "back to the zoom before";
  ASSERT_EQ(manager->GetState(section, 0, &state), S_OK);
  EXPECT_EQ(state, 0u) << "going back keeps no previous zoom of its own";
  EXPECT_EQ(view->Zoom(6, nullptr), S_OK);
  ASSERT_EQ(manager->GetState(section, 0, &state), S_OK);
  EXPECT_EQ(state, kUIStateEnabled);
  ASSERT_EQ(manager->ClearStateBits(section, 0, kUIStateEnabled, 0), S_OK);
  EXPECT_EQ(view->Zoom(17, nullptr), E_NOTIMPL);
  ASSERT_EQ(manager->GetState(section, 0, &state), S_OK);
  EXPECT_EQ(state, kUIStateEnabled) << "an unknown zoom still keeps the previous one";
  manager->Release();
}

TEST_F(ViewTest, WindowMessagesAreTakenOrPassedOnByKind) {
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  HWND window = nullptr;
  view->GetHWND(&window);
  SetCursorPos(kWidth + 50, kHeight + 50);  // outside the view
  struct Case {
    const char* what;
    UINT message;
    WPARAM wparam;
    HRESULT result;
  };
  const long languages = Events(kViewEventInputLanguage);
  for (const Case c : {Case{"the input language", WM_INPUTLANGCHANGE, 0, S_OK},
                       Case{"Alt held", WM_SYSKEYDOWN, VK_MENU, S_OK}, Case{"Alt let go", WM_SYSKEYUP, VK_MENU, S_OK},
                       Case{"another system key", WM_SYSKEYDOWN, 'F', S_FALSE},
                       Case{"the cursor outside the view", WM_SETCURSOR, 0, S_FALSE},
                       Case{"a key no tool takes", WM_KEYDOWN, 'A', S_FALSE},
                       Case{"a message no tool takes", WM_LBUTTONDOWN, 0, S_FALSE}}) {
    MSG message{window, c.message, c.wparam, 0, 0, {}};
    EXPECT_EQ(view->ProcessMessage(&message), c.result) << c.what;
  }
  EXPECT_EQ(Events(kViewEventInputLanguage), languages + 1);
  EXPECT_EQ(view->ProcessMessage(nullptr), E_INVALIDARG);
  // A new size reaches the view's client rectangle and its buffer.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER));
  MSG size{window, WM_SIZE, 0, MAKELPARAM(300, 200), 0, {}};
  view->ProcessMessage(&size);
  RECT client{};
  view->GetClient(&client);
  EXPECT_EQ(client.right - client.left, 300);
  EXPECT_EQ(client.bottom - client.top, 200);
  const auto* buffer = static_cast<const tagSCREENBUFFER*>(view->Owner()->GetDestDevice()->GetBuffer());
  EXPECT_EQ(buffer->header.biWidth, 301);
}

TEST_F(ViewTest, ClientRectanglesDrawStatesAndCommandsFollowTheirRules) {
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  struct ClientCase {
    RECT asked;
    RECT stored;
  };
  for (const ClientCase c : {ClientCase{{-5, -5, -1, -1}, {0, 0, 10, 10}}, ClientCase{{5, 7, -1, -1}, {5, 7, 10, 10}},
                             ClientCase{{20, 30, 20, 30}, {20, 30, 30, 40}},
                             ClientCase{{0, 0, 200, 100}, {0, 0, 200, 100}}}) {
    RECT asked = c.asked;
    EXPECT_EQ(view->SetClient(&asked), S_OK);
    RECT stored{};
    view->GetClient(&stored);
    EXPECT_TRUE(EqualRect(&stored, &c.stored)) << stored.left << ' ' << stored.top << ' ' << stored.right << ' '
                                               << stored.bottom;
  }
  RECT same{0, 0, 200, 100};
  view->Synchronize();
  tcProcessCalls(0);
  const long passes = Events(kViewEventPassStarted) + Events(kViewEventPassRestarted);
  EXPECT_EQ(view->SetClient(&same), S_FALSE);
  EXPECT_EQ(view->SetClient(nullptr), E_INVALIDARG);
  struct StateCase {
    uint32_t state;
    bool redraws;
  };
  view->Synchronize();
  tcProcessCalls(0);
  ASSERT_EQ(Events(kViewEventPassStarted) + Events(kViewEventPassRestarted), passes);
  for (const StateCase c : {StateCase{kDrawStateInitial ^ 0x800, false}, StateCase{kDrawStateInitial ^ 0x820, true},
                            StateCase{kDrawStateInitial, true}}) {
    const long before = Events(kViewEventPassStarted) + Events(kViewEventPassRestarted);
    EXPECT_EQ(view->SetDrawState(c.state), S_OK);
    view->Synchronize();
    tcProcessCalls(0);
    EXPECT_EQ(Events(kViewEventPassStarted) + Events(kViewEventPassRestarted) > before, c.redraws) << c.state;
  }
  EXPECT_EQ(view->SetDrawStateBitsCtrlFilter(0x10), S_OK);
  EXPECT_EQ(view->SetDrawState(0), S_OK);
  uint32_t state = 0;
  view->GetDrawState(&state);
  EXPECT_EQ(state, 0x10u) << "the filtered bit keeps its value";
  EXPECT_EQ(view->Command(13, &state), E_INVALIDARG);
  EXPECT_EQ(view->Command(13, nullptr), S_OK);
  tagDEVICETYPE type{};
  view->GetDeviceType(&type);
  EXPECT_TRUE(type.kind & kDeviceViewFlag);
  EXPECT_EQ(view->Command(14, nullptr), S_OK);
  view->GetDeviceType(&type);
  EXPECT_FALSE(type.kind & kDeviceViewFlag);
  EXPECT_EQ(view->Command(77, nullptr), E_INVALIDARG);
  EXPECT_EQ(view->SetCurrentPage(9), E_INVALIDARG);
}

TEST_F(ViewTest, PagesAddedAndDeletedKeepEachViewOnItsPage) {
  ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  ASSERT_EQ(document_->AddPageAfter(2), S_OK);  // pages 1, 2 and 3
  CPaint::XOrvView* on_first = Show(1);
  CPaint::XOrvView* on_last = Show(3);
  IOrvView* pageless = nullptr;
  ASSERT_EQ(server_->CreateView(&pageless, NewWindow(), 0), S_OK);
  views_.push_back(pageless);
  ASSERT_TRUE(on_first && on_last);
  const auto pages = [&] {
    uint32_t a = 0, b = 0, c = 0;
    on_first->GetCurrentPage(&a);
    on_last->GetCurrentPage(&b);
    pageless->GetCurrentPage(&c);
    return std::vector<uint32_t>{a, b, c};
  };
  struct Step {
    const char* what;
    std::function<HRESULT()> change;
    std::vector<uint32_t> shown;
  };
  const Step steps[] = {
      {"a page before the last", [&] { return document_->AddPageAfter(1); }, {1, 4, kViewNoPage}},
      {"a page before both", [&] { return document_->AddPageAfter(0); }, {2, 5, kViewNoPage}},
      {"a page between", [&] { return document_->DeletePage(3); }, {2, 4, kViewNoPage}},
      {"the last page, shown", [&] { return document_->DeletePage(4); }, {2, 3, kViewNoPage}},
      {"the first view's page", [&] { return document_->DeletePage(2); }, {2, 2, kViewNoPage}},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(step.change(), S_OK) << step.what;
    EXPECT_EQ(pages(), step.shown) << step.what;
  }
  // The views that lost their pages draw the pages that took their places.
  EXPECT_EQ(on_first->Synchronize(), S_OK);
  EXPECT_EQ(on_last->Synchronize(), S_OK);
}

TEST_F(ViewTest, PointsSnapThroughTheViewsMapperWithinARangeThatFollowsItsZoom) {
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  const RECT page = *data_->GetPageRect();
  const LONG line = page.left + 100000;
  data_->AddGuideLine(data_->GetPage(1), line, 0);  // vertical
  IOrvMapper* mapper = nullptr;
  ASSERT_EQ(view->GetDefaultMapper(&mapper), S_OK);
  struct Case {
    unsigned pixels_per_inch;  // the guide lines' range is 10 pixels
    LONG from_line;
    bool snaps;
  };
  for (const Case c : {Case{100, 2500, true}, Case{100, 2600, false}, Case{200, 1200, true}, Case{200, 1300, false},
                       Case{50, 5000, true}, Case{50, -5000, true}}) {
    SCOPED_TRACE(std::to_string(c.pixels_per_inch) + " " + std::to_string(c.from_line));
    ASSERT_EQ(view->Command(kViewPause, nullptr), 0);
    view->Owner()->GetMapper()->ZoomSet(c.pixels_per_inch, 1, 1);
    ASSERT_EQ(view->Command(kViewResume, nullptr), 0);
    const POINT in{line + c.from_line, page.top + 50000};
    POINT out{}, distances{};
    // Guide lines only: neither the page grid nor the view's.
    EXPECT_EQ(document_->SnapPoint(mapper, 1, &in, &out, &distances, 6), c.snaps ? S_OK : S_FALSE);
    EXPECT_EQ(out.x, c.snaps ? line : in.x);
    EXPECT_EQ(out.y, in.y);
  }
  mapper->Release();
}

TEST_F(ViewTest, TheDocumentsGuideLinesToggleOntoTheWindowWithoutARedraw) {
  ASSERT_EQ(Boxes(50, 8), 50);
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Synchronize(), S_OK);
  tcProcessCalls(0);
  const std::string plain = Photograph(view, "plain");
  const long passes = Events(kViewEventPassStarted) + Events(kViewEventPassRestarted);
  // The master page's margin lines are the document's guide lines.
  ASSERT_EQ(view->SetDrawState(kDrawStateInitial | kDrawMasterGuideLines), S_OK);
  const std::string shown = Photograph(view, "shown");
  EXPECT_GT(Difference(plain, shown), 0);
  ASSERT_EQ(view->SetDrawState(kDrawStateInitial), S_OK);
  EXPECT_EQ(Difference(plain, Photograph(view, "hidden")), 0) << "drawn twice, the lines are gone";
  view->Synchronize();
  tcProcessCalls(0);
  EXPECT_EQ(Events(kViewEventPassStarted) + Events(kViewEventPassRestarted), passes) << "no redraw";
  // Shown, they are drawn again over every flush.
  ASSERT_EQ(view->SetDrawState(kDrawStateInitial | kDrawMasterGuideLines), S_OK);
  ASSERT_EQ(view->DrawDocument(nullptr), S_OK);
  ASSERT_EQ(view->Synchronize(), S_OK);
  EXPECT_EQ(Difference(shown, Photograph(view, "redrawn")), 0);
}

}  // namespace
}  // namespace kelvo::test
