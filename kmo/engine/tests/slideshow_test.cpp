// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow's frame loop on its worker thread, with items and renderers that record what
// they are asked: frame and field times of progressive and interlaced timelines, a chosen part
// of the timeline, gaps, lent buffers, a stop in the middle of a run, the opening counts, the
// links between items and the finetuned values of each profile in the registry.
#include "kmo/engine/slideshow.h"

#include <gtest/gtest.h>

#include <kba/registry.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

// Milliseconds: it bounds each wait on the worker thread, so a run that hangs fails its test after
// a minute instead of blocking the suite.
constexpr DWORD kPatience = 60000;

// One Render call. A progressive frame has field_mode 3; the fields of an interlaced timeline
// alternate between 1 and 2.
struct Drawn {
  double t;
  int field_mode;
};

// Records each frame it draws and how often it is opened and closed.
class RecordingItem : public CSlideshowItem {
 public:
  // The vector is borrowed and must outlive the item. The fixture hands one vector to all items of
  // a slideshow, so the calls stay in order across items.
  RecordingItem(double start, double end, std::vector<Drawn>* drawn) : CSlideshowItem(nullptr), m_drawn(drawn) {
    m_SourceConfig.SetTime(start, end);
  }
  HRESULT Render(double t, int field_mode, CSlideshowBuffer*, const CSlideshowRect<double>& picture,
                 const CSlideshowRect<double>&, float, BOOL) override {
    m_drawn->push_back({t, field_mode});
    m_picture = picture;
    // The exchange empties the hook before it is called, so it runs for the first frame only.
    if (m_onRender) std::exchange(m_onRender, nullptr)();
    return S_OK;
  }
  HRESULT OnOpen() override {
    ++opened;
    return S_OK;
  }
  HRESULT OnClose() override {
    ++closed;
    return S_OK;
  }

  int opened = 0, closed = 0;
  CSlideshowRect<double> m_picture;
  std::function<void()> m_onRender;

 private:
  std::vector<Drawn>* m_drawn;
};

// Records the frames pushed to it; lends buffers when asked to.
class RecordingRenderer : public CSlideshowRenderer {
 public:
  explicit RecordingRenderer(bool lends) : CSlideshowRenderer(nullptr), m_lends(lends) {}
  HRESULT PushFrame(double t, CSlideshowBuffer*) override {
    made.push_back(t);
    return S_OK;
  }
  // The answer decides how frames arrive: through PushFrame, or through BorrowBuffer followed by
  // PushBorrowedFrame.
  int LendsBuffers() override { return m_lends; }
  // The tag is one more than the number of frames pushed back so far. Tags therefore count 1, 2, 3
  // only if each buffer comes back before the next is borrowed; two borrowings in a row would get
  // the same tag.
  HRESULT BorrowBuffer(CSlideshowBuffer** buffer) override {
    *buffer = new CSlideshowBuffer(nullptr);
    (*buffer)->SetTag(static_cast<DWORD>(lent.size() + 1));
    return S_OK;
  }
  HRESULT PushBorrowedFrame(double t, CSlideshowBuffer* buffer) override {
    lent.push_back(t);
    tags.push_back(buffer->GetTag());
    return S_OK;
  }
  HRESULT OnOpen() override {
    ++opened;
    return S_OK;
  }
  HRESULT OnClose() override {
    ++closed;
    return S_OK;
  }

  std::vector<double> made, lent;
  std::vector<DWORD> tags;
  int opened = 0, closed = 0;

 private:
  bool m_lends;
};

class Slideshow : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    // Must come before any Setup, which loads the finetuned values from the registry and writes
    // them back. Each test thus works under a key of its own.
    KbaSetRegRoot(root_.c_str());
  }

  // A slideshow of items with the windows, run to its end.
  void RunTimeline(const std::vector<std::pair<double, double>>& windows, BOOL interlaced, double start, double end,
                   bool lends = false) {
    // Only builds the slideshow. Starting is left to the caller, so a test can still change an
    // item or set a hook before the run.
    slideshow_ = new CSlideshow;
    slideshow_->Setup(720, 576, 0.9, 25.0, 0, interlaced, TRUE, PROFILE_NORMAL);
    renderer_ = new RecordingRenderer(lends);
    slideshow_->SetRenderer(renderer_);
    for (const auto& [from, to] : windows) {
      // The test keeps the reference from new, and the slideshow takes its own in AddItem; Reset
      // gives back the test's.
      items_.push_back(new RecordingItem(from, to, &drawn_));
      slideshow_->AddItem(items_.back());
    }
    // With both at 0 the whole timeline plays.
    slideshow_->m_dStartTime = start;
    slideshow_->m_dEndTime = end;
  }
  void Finish(int state = ST_FINISHED) {
    ASSERT_EQ(slideshow_->Start(FALSE), S_OK);
    // The worker fills the items' and the renderer's records without a lock, so they are read only
    // after this wait.
    ASSERT_TRUE(slideshow_->WaitFinished(kPatience));
    EXPECT_EQ(slideshow_->GetState(), state);
    for (RecordingItem* item : items_) {
      EXPECT_EQ(item->GetOpenCount(), 0) << "every item closed";
      EXPECT_EQ(item->opened, item->closed);
    }
    EXPECT_EQ(renderer_->opened, 1);
    EXPECT_EQ(renderer_->closed, 1);
  }
  // Gives back the slideshow, its renderer and its items.
  void Reset() {
    // The null checks let this run before anything was built, as in the first round of the case
    // loop, and clearing the pointers lets TearDown call it again without a second Release.
    if (slideshow_) slideshow_->Release();
    for (RecordingItem* item : items_) item->Release();
    if (renderer_) renderer_->Release();
    slideshow_ = nullptr;
    renderer_ = nullptr;
    items_.clear();
    drawn_.clear();
  }
  void TearDown() override {
    // The objects go first, while the library is still started and the registry root still set.
    Reset();
    KbaSetRegRoot(nullptr);
    StartedLibrary::TearDown();
  }

  const std::string root_ = "Software\\KmoSlideshowTest\\" + kelvo::test::MakeTempDir("root").filename().string();
  CSlideshow* slideshow_ = nullptr;
  RecordingRenderer* renderer_ = nullptr;
  std::vector<RecordingItem*> items_;
  std::vector<Drawn> drawn_;
};

TEST_F(Slideshow, FramesFollowTheTimeline) {
  const struct {
    const char* what;
    std::vector<std::pair<double, double>> windows;
    BOOL interlaced;
    double start, end;
  } cases[] = {
      {"progressive", {{0, 2}}, FALSE, 0, 0},
      {"interlaced", {{0, 2}}, TRUE, 0, 0},
      {"a part", {{0, 2}}, FALSE, 1.0, 1.5},
      {"a gap", {{0, 1}, {2, 3}}, FALSE, 0, 0},
  };
  // Every frame or field of each case, in order.
  std::vector<Drawn> expected[4];
  // The end is exclusive: 2 s at 25 frames per second gives 50 frames, the last at 1.96.
  for (int k = 0; k < 50; ++k) expected[0].push_back({k / 25.0, 3});
  // Fields come at twice the frame rate, 100 in 2 s, each with its own time: 0.00 in mode 1, 0.02
  // in mode 2, 0.04 in mode 1.
  for (int k = 0; k < 100; ++k) expected[1].push_back({k / 50.0, k % 2 + 1});
  // Half a second is 12.5 frame steps, so 13 frames fit, from 1.00 to 1.48.
  for (int k = 0; k <= 12; ++k) expected[2].push_back({1.0 + k / 25.0, 3});
  for (int k = 0; k < 75; ++k) {
    // Frames 25 to 49 lie between 1 s and 2 s, where no item is shown.
    if (k < 25 || k >= 50) expected[3].push_back({k / 25.0, 3});
  }
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].what);
    Reset();
    RunTimeline(cases[i].windows, cases[i].interlaced, cases[i].start, cases[i].end);
    Finish();
    ASSERT_EQ(drawn_.size(), expected[i].size());
    for (size_t k = 0; k < drawn_.size(); ++k) {
      ASSERT_NEAR(drawn_[k].t, expected[i][k].t, 1e-9) << k;
      ASSERT_EQ(drawn_[k].field_mode, expected[i][k].field_mode) << k;
    }
    // One push for each draw, fields included. For the gap this means that the renderer gets no
    // frames at all: 50 pushes, not 75.
    EXPECT_EQ(renderer_->made.size(), drawn_.size());
    EXPECT_TRUE(renderer_->lent.empty());
  }
}

TEST_F(Slideshow, PicturesFillTheirShareOfTheFrameUnlessFullFrame) {
  // Each window is one frame long at 25 frames per second, so m_picture holds the rectangle of the
  // item's only frame.
  RunTimeline({{0, 0.04}, {0.04, 0.08}}, FALSE, 0, 0);
  items_[1]->m_SourceConfig.m_bFullFrame = 1;
  Finish();
  // Setup was given a share of 0.9; the remaining 0.1 is split evenly, which leaves 0.05 on each
  // side.
  const CSlideshowRect<double> shared{0.05, 0.05, 0.95, 0.95}, whole{0, 0, 1, 1};
  for (const auto& [item, expected] : {std::pair{items_[0], shared}, std::pair{items_[1], whole}}) {
    EXPECT_NEAR(item->m_picture.left, expected.left, 1e-12);
    EXPECT_NEAR(item->m_picture.bottom, expected.bottom, 1e-12);
  }
}

TEST_F(Slideshow, ALendingRendererGetsItsOwnBuffersBack) {
  RunTimeline({{0, 0.2}}, FALSE, 0, 0, true);
  Finish();
  EXPECT_TRUE(renderer_->made.empty());
  EXPECT_EQ(renderer_->lent.size(), 5u);
  // 0.2 s is five frames. The unbroken count shows that each buffer was pushed back before the
  // next was borrowed.
  EXPECT_EQ(renderer_->tags, (std::vector<DWORD>{1, 2, 3, 4, 5}));
}

TEST_F(Slideshow, AStopEndsTheRunWithEveryItemAndTheRendererClosed) {
  RunTimeline({{0, 1000}, {999, 2000}}, FALSE, 0, 0);
  // The first frame waits until the stop has been asked for.
  std::promise<void> drawing, stopped;
  // Runs on the worker: it reports that the first frame is being drawn, then holds the worker
  // there. The stop is thus sure to fall inside the run, however fast the frames are drawn.
  items_[0]->m_onRender = [&] {
    drawing.set_value();
    stopped.get_future().wait();
  };
  ASSERT_EQ(slideshow_->Start(FALSE), S_OK);
  ASSERT_EQ(drawing.get_future().wait_for(std::chrono::milliseconds(kPatience)), std::future_status::ready);
  // Stop has to return without waiting for the worker, which is released only by the next line; a
  // waiting Stop would deadlock here.
  ASSERT_EQ(slideshow_->Stop(), S_OK);
  stopped.set_value();
  ASSERT_TRUE(slideshow_->WaitFinished(kPatience));
  EXPECT_EQ(slideshow_->GetState(), ST_STOPPED);
  EXPECT_EQ(items_[0]->GetOpenCount(), 0);
  EXPECT_EQ(items_[0]->closed, 1);
  // Its window starts at 999 s, far beyond the stop, so it must not have been opened ahead of
  // time.
  EXPECT_EQ(items_[1]->opened, 0);
  EXPECT_EQ(renderer_->closed, 1);
}

TEST_F(Slideshow, ItemsAreLinkedToTheOneBefore) {
  RunTimeline({{0, 1}, {1, 2}}, FALSE, 0, 0);
  EXPECT_EQ(items_[0]->GetPrevious(), nullptr);
  EXPECT_EQ(items_[1]->GetPrevious(), items_[0]);
  EXPECT_EQ(slideshow_->AddItem(nullptr), E_FAIL);
  // The pair leaves the count as it was and serves only to read it from Release's result: up to 4,
  // back to 3.
  items_[0]->AddRef();
  EXPECT_EQ(items_[0]->Release(), 3) << "the test's, the slideshow's and the next item's";
}

TEST_F(Slideshow, OpeningsAreCounted) {
  std::vector<Drawn> none;
  RecordingItem* item = new RecordingItem(0, 1, &none);
  // A close without an opening fails and leaves the count at 0. A close that leaves other openings
  // returns E_ABORT, and only the one that reaches 0 returns S_OK.
  const struct {
    bool open;
    HRESULT result;
    LONG count;
  } steps[] = {{false, E_FAIL, 0}, {true, S_OK, 1}, {true, S_OK, 2},
               {false, E_ABORT, 1}, {false, S_OK, 0}, {false, E_FAIL, 0}};
  for (const auto& step : steps) {
    EXPECT_EQ(step.open ? item->Open() : item->Close(), step.result);
    EXPECT_EQ(item->GetOpenCount(), step.count);
  }
  EXPECT_EQ(item->opened, 2) << "every opening asks the item";
  EXPECT_EQ(item->closed, 1) << "only the last closing";
  item->Release();
}

TEST_F(Slideshow, EachProfileHasItsFinetunedValuesKeptWhole) {
  CSlideshow* slideshow = new CSlideshow;
  // Stored before Setup reads them, and both out of range: the preview's blur of 50 must come back
  // as 10, and its largest factor of 0.01 as 0.1.
  KbaSaveRegIntW(L"Finetuned Values\\Preview", L"iBlur", 50, 0);
  KbaSaveRegFloatW(L"Finetuned Values\\Preview", L"dBufferSizeFactor_Max", 0.01f, 0);
  const struct {
    int profile;
    SFinetunedValues values;
  } cases[] = {
      {PROFILE_NORMAL, {3, 1.0, 2.0, 3.0, 2, 1.0, 1.0}},
      {PROFILE_PREVIEW, {1, 2.0, 2.0, 0.1, 10, 0.5, 1.0}},
      {PROFILE_MENU, {3, 1.0, 1.0, 1.0, 0, 1.0, 1.0}},
  };
  // Indexed by the profile number, so the order must follow the PROFILE_ values.
  const wchar_t* const keys[] = {L"Finetuned Values\\Normal", L"Finetuned Values\\Preview", L"Finetuned Values\\Menu"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    slideshow->Setup(720, 576, 1.0, 25.0, 0, FALSE, FALSE, c.profile);
    const SFinetunedValues& got = slideshow->GetFinetunedValues();
    EXPECT_EQ(got.iResizeMethod, c.values.iResizeMethod);
    EXPECT_NEAR(got.dBufferSizeFactor_Min, c.values.dBufferSizeFactor_Min, 1e-6);
    EXPECT_NEAR(got.dBufferSizeFactor_Ideal, c.values.dBufferSizeFactor_Ideal, 1e-6);
    EXPECT_NEAR(got.dBufferSizeFactor_Max, c.values.dBufferSizeFactor_Max, 1e-6);
    EXPECT_EQ(got.iBlur, c.values.iBlur);
    EXPECT_NEAR(got.dPreviewSizeFactor, c.values.dPreviewSizeFactor, 1e-6);
    EXPECT_NEAR(got.dPreviewFPSFactor, c.values.dPreviewFPSFactor, 1e-6);
    const wchar_t* key = keys[c.profile];
    // The default of -1 matches none of the expected values, so a value that was not written fails
    // the check.
    EXPECT_EQ(KbaLoadRegIntW(key, L"iBlur", -1, 0, 0, 0), c.values.iBlur) << "written back clamped";
    EXPECT_NEAR(KbaLoadRegFloatW(key, L"dPreviewSizeFactor", -1, 0, 0, 0), c.values.dPreviewSizeFactor, 1e-6);
  }
  // No profile has the number 3: the values of the last one set up stay, and no key is made for
  // it, so the string below falls back to its default.
  slideshow->LoadFinetunedValues(3);
  EXPECT_EQ(slideshow->GetFinetunedValues().iBlur, 0) << "the menu's values stay";
  wchar_t* written = KbaLoadRegStringW(L"Finetuned Values\\3", L"iBlur", L"<none>", 0);
  EXPECT_STREQ(written, L"<none>");
  KbaFreeLoadedStringW(written);
  slideshow->Release();
}

}  // namespace
