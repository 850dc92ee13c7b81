// SPDX-License-Identifier: GPL-3.0-or-later
// The progressive painter with its worker thread on the headless host, drawing probe shapes
// that record the order they are drawn in and can hold the worker inside a drawing: the display
// list's layer order, invalidations during a pass, stops and resumes (nested), the half-second
// copies to the window on an injected clock, visible-only passes and an empty pass.
#include "vexport/view/draw_position.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "vexport/model/server.h"
#include "vexport/view/output_device.h"
#include "vexport/view/tests/page_fixture.h"
#include "vexport/view/tests/test_window.h"
#include "vexport/view/view_marks.h"

namespace {

using namespace vexport;
using namespace vexport::view;
using namespace vexport::view::test;

constexpr DWORD kPatience = 30000;

// What the probes have drawn, and the one drawing that waits to be let go.
struct Recorder {
  std::mutex lock;
  std::vector<int> order;
  int hold_at = -1;
  HANDLE reached = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~Recorder() {
    CloseHandle(reached);
    CloseHandle(go);
  }
  std::vector<int> Order() {
    std::lock_guard<std::mutex> hold(lock);
    return order;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock);
    order.clear();
  }
};

struct Probe : CRectangle {
  int id;
  Recorder* recorder;
  Probe(int i, Recorder* r) : id(i), recorder(r) {}
  int32_t Draw(HDC dc, const CMapper* mapper, const RECT* update, const ShapeContext* context) override {
    {
      std::lock_guard<std::mutex> hold(recorder->lock);
      recorder->order.push_back(id);
    }
    if (id == recorder->hold_at) {
      SetEvent(recorder->reached);
      WaitForSingleObject(recorder->go, kPatience);
    }
    return CRectangle::Draw(dc, mapper, update, context);
  }
};

struct Listener final : IDrawListener {
  std::atomic<int> passes{0}, worker_stops{0}, worker_resumes{0}, before_flushes{0};
  HANDLE pass_done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~Listener() { CloseHandle(pass_done); }
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  void OnInvalidated(HRGN) override {}
  void OnInvalidatedWhileDrawing(HRGN) override {}
  void OnStopped() override {}
  void OnResumed() override {}
  void OnBeforeUpdate(HRGN) override {}
  void OnAfterUpdate(HRGN) override {}
  void OnBeforeFlush(HRGN) override { ++before_flushes; }
  void OnAfterFlush(HRGN) override {}
  void OnWorkerStopped() override { ++worker_stops; }
  void OnWorkerResumed() override { ++worker_resumes; }
  void OnPassComplete(HRGN) override {
    ++passes;
    SetEvent(pass_done);
  }
};

// A clock that stands still, and one that jumps a second at every reading.
uint64_t Frozen() { return 0; }
std::atomic<uint64_t> jumping{0};
uint64_t Jumping() { return jumping += 1000; }

class PainterTest : public testing::Test {
 protected:
  void SetUp() override {
    window_ = vexport::test::MakeTestWindow(400, 320);
    ASSERT_NE(window_, nullptr);
    const RECT client{0, 0, 400, 320};
    const RECT page{0, 0, 100 * kMm, 80 * kMm};
    mapper_ = CreateDocMapper(doc_.document, &client, &page);
    const SIZE size{400, 320};
    ASSERT_EQ(device_->Init(mapper_, window_, &size), 1);
    SetPainterClock(&Frozen);
  }
  void TearDown() override {
    if (worker_.joinable()) {
      painter_->SendCommand(kCommandExit);
      worker_.join();
    }
    if (painter_ != nullptr) painter_->Release();
    marks_->Release();
    device_->Release();
    mapper_->Release();
    DestroyWindow(window_);
    SetPainterClock(nullptr);
  }
  // A probe over the box in millimetres at the top of the layer.
  CNode* Add(const char* layer, int id, RECT mm, CNode* on = nullptr) {
    auto* probe = new Probe(id, &recorder_);
    const POINT corners[4] = {{mm.left * kMm, mm.top * kMm},
                              {mm.right * kMm, mm.top * kMm},
                              {mm.right * kMm, mm.bottom * kMm},
                              {mm.left * kMm, mm.bottom * kMm}};
    probe->SetCorners(corners, nullptr);
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor red(RGB(255, 0, 0));
    fill.SetColor(&red);
    probe->SetFillStyle(&fill, nullptr);
    on = on != nullptr ? on : doc_.page;
    return doc_.document->AddObject(on, doc_.Layer(on, layer), probe, nullptr, 0);
  }
  // Five probes side by side on the page, ids 1 to 5.
  void AddRow() {
    for (int i = 0; i < 5; ++i) Add("A", i + 1, {i * 20 + 2, 10, i * 20 + 18, 30});
  }
  CStdServer* PageLayers() { return PageOf(doc_.page)->GetLayerList(); }
  CStdServer* MasterLayers() { return PageOf(doc_.master)->GetLayerList(); }
  void Start(bool worker = true) {
    painter_ = new CDrawPosition(worker ? 0 : 1);
    ASSERT_EQ(painter_->Init(doc_.document->GetMainList(), device_, marks_, doc_.document, nullptr), 1);
    painter_->SetListener(&listener_);
    ASSERT_EQ(painter_->BuildList(PageLayers(), MasterLayers()), 1);
    if (worker) worker_ = std::thread([this] { painter_->Run(); });
  }
  bool PassDone() { return WaitForSingleObject(listener_.pass_done, kPatience) == WAIT_OBJECT_0; }
  bool Reached() { return WaitForSingleObject(recorder_.reached, kPatience) == WAIT_OBJECT_0; }
  COLORREF WindowPixel(int x, int y) {
    const HDC dc = GetDC(window_);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return colour;
  }

  kp::ui::null_host::Scope host_;
  PageDocument doc_{{"A", "B", "C"}};
  HWND window_ = nullptr;
  CScrMapper* mapper_ = nullptr;
  CBmpScrDevice* device_ = new CBmpScrDevice;
  CViewMarks* marks_ = new CViewMarks;
  CDrawPosition* painter_ = nullptr;
  Listener listener_;
  Recorder recorder_;
  std::thread worker_;
};

TEST_F(PainterTest, TheDisplayListAlternatesTheTwoLayerListsStartingWithTheSecond) {
  Add("A", 1, {0, 0, 5, 5});
  Add("B", 2, {0, 0, 5, 5});
  Add("C", 3, {0, 0, 5, 5});
  Add("A", 11, {0, 0, 5, 5}, doc_.master);
  Add("B", 12, {0, 0, 5, 5}, doc_.master);
  Add("C", 13, {0, 0, 5, 5}, doc_.master);
  doc_.document->ModifyLayer("B", "B", 0, 0, 1, 0, 1, 1);
  doc_.document->ModifyLayer("C", "C", 1, 0, 0, 0, 1, 1);
  struct Case {
    int32_t printable_only;
    std::vector<int> ids;
  };
  for (const Case& c : {Case{0, {11, 1, 13, 3}}, Case{1, {11, 1}}}) {
    SCOPED_TRACE(c.printable_only);
    CDrawPosition painter(1);
    ASSERT_EQ(painter.Init(doc_.document->GetMainList(), device_, marks_, doc_.document, nullptr), 1);
    painter.SetPrintableLayers(c.printable_only);
    ASSERT_EQ(painter.BuildList(PageLayers(), MasterLayers()), 1);
    std::vector<int> ids;
    for (CNode* node = painter.DisplayList()->GetFirst(); node != nullptr; node = painter.DisplayList()->GetNext(node))
      ids.push_back(static_cast<Probe*>(node->Object())->id);
    EXPECT_EQ(ids, c.ids) << "master layer, then page layer; hidden (and non-printable) layers left out";
  }
}

TEST_F(PainterTest, AnInvalidationFromALaterNodeKeepsThePassAndAnEarlierOneMovesItBack) {
  AddRow();
  Start();
  CUnionServer* list = painter_->DisplayList();
  struct Case {
    int from;  // the list index the invalidation starts at
    std::vector<int> order;
  };
  // Held inside the drawing of probe 3: the pass stands at probe 4.
  for (const Case& c : {Case{4, {1, 2, 3, 4, 5}}, Case{1, {1, 2, 3, 2, 3, 4, 5}}}) {
    SCOPED_TRACE(c.from);
    recorder_.Clear();
    recorder_.hold_at = 3;
    ASSERT_EQ(painter_->Invalidate(nullptr, nullptr, nullptr, 0), 1);
    ASSERT_TRUE(Reached());
    EXPECT_EQ(painter_->Invalidate(list->GetNode(c.from), nullptr, nullptr, 0), 1);
    recorder_.hold_at = -1;
    SetEvent(recorder_.go);
    ASSERT_TRUE(PassDone());
    EXPECT_EQ(recorder_.Order(), c.order);
  }
}

TEST_F(PainterTest, AStoppedPassResumesWhereItStoodAndTwoStopsNeedTwoResumes) {
  AddRow();
  Start();
  recorder_.hold_at = 2;
  ASSERT_EQ(painter_->Invalidate(nullptr, nullptr, nullptr, 0), 1);
  ASSERT_TRUE(Reached());
  // The stop waits for the worker, which takes it between two drawings once the one it is held
  // in ends (or at the end of the pass).
  auto stopped = std::async(std::launch::async, [this] { painter_->Stop(0); });
  recorder_.hold_at = -1;
  SetEvent(recorder_.go);
  stopped.get();
  painter_->Stop(0);
  const std::vector<int> drawn = recorder_.Order();
  EXPECT_EQ(listener_.worker_stops, 1) << "the worker parks once";
  EXPECT_EQ(painter_->Invalidate(nullptr, nullptr, nullptr, 0), 0) << "refused while stopped";
  painter_->Resume(nullptr, PageLayers(), MasterLayers());
  EXPECT_EQ(listener_.worker_resumes, 0) << "one stop is still in force";
  EXPECT_EQ(recorder_.Order(), drawn) << "nothing drawn while parked";
  painter_->Resume(nullptr, PageLayers(), MasterLayers());
  // The worker tells of its resumption from its own thread once it wakes.
  for (DWORD waited = 0; listener_.worker_resumes == 0 && waited < kPatience; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(listener_.worker_resumes, 1);
  if (drawn.size() < 5) ASSERT_TRUE(PassDone());
  EXPECT_EQ(recorder_.Order(), (std::vector<int>{1, 2, 3, 4, 5})) << "the pass goes on where it stood";
}

TEST_F(PainterTest, WhatWasDrawnReachesTheWindowEveryHalfSecondOfDrawing) {
  AddRow();
  struct Case {
    PainterClock clock;
    COLORREF first_on_window;
  };
  // Held inside probe 3: on a clock that jumps a second per reading the first two probes were
  // copied to the window; on a clock that stands still nothing was yet.
  for (const Case& c : {Case{&Jumping, RGB(255, 0, 0)}, Case{&Frozen, RGB(255, 255, 255)}}) {
    SetPainterClock(c.clock);
    device_->ClearDevice(RGB(255, 255, 255), nullptr);
    device_->ClearBuffer(RGB(255, 255, 255), nullptr);
    if (painter_ == nullptr) Start();
    recorder_.hold_at = 3;
    ASSERT_EQ(painter_->Invalidate(nullptr, nullptr, nullptr, 0), 1);
    ASSERT_TRUE(Reached());
    EXPECT_EQ(WindowPixel(40, 80), c.first_on_window);
    EXPECT_EQ(WindowPixel(360, 80), RGB(255, 255, 255)) << "probe 5 is not drawn yet";
    recorder_.hold_at = -1;
    SetEvent(recorder_.go);
    ASSERT_TRUE(PassDone());
    EXPECT_EQ(WindowPixel(360, 80), RGB(255, 0, 0)) << "the end of the pass copies the rest";
    EXPECT_EQ(WindowPixel(40, 80), RGB(255, 0, 0)) << "and what no copy took before";
  }
}

TEST_F(PainterTest, AVisibleOnlyPassDrawsOnlyNodesWithTheFlag) {
  AddRow();
  nodeSetUserFlags(srvGetNode(LayerOf(srvGetFirst(PageLayers()))->GetObjectList(), 1), 1);
  Start();
  ASSERT_EQ(painter_->Invalidate(nullptr, nullptr, nullptr, 1), 1);
  ASSERT_TRUE(PassDone());
  EXPECT_EQ(recorder_.Order(), (std::vector<int>{2}));
}

TEST_F(PainterTest, APassWithNothingToDrawStillShowsThePaperAndCompletes) {
  doc_.document->GetPaperColor()->SetRGB(RGB(250, 240, 200));
  Start();
  ASSERT_EQ(painter_->RedrawAll(nullptr, nullptr, 0, 0), 1);
  ASSERT_TRUE(PassDone());
  EXPECT_EQ(listener_.passes, 1);
  EXPECT_EQ(WindowPixel(200, 160), RGB(250, 240, 200));
  EXPECT_TRUE(painter_->IsPassComplete());
}

}  // namespace
