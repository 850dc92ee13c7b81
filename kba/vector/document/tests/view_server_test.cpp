// SPDX-License-Identifier: GPL-3.0-or-later
// The document's view server over views that record what reaches them: command brackets, the
// views held off while the document's lists change, views made on windows, draw states,
// redraws and tool events.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kba/engine_services.h"
#include "kba/orv_view.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/document/tests/recording_view.h"
#include "kba/vector/render/paint_server.h"

namespace kelvo::test {
namespace {

using Log = std::vector<std::string>;

HWND Window(intptr_t id) { return reinterpret_cast<HWND>(id); }

// The views the maker made, so that a test can reach them.
Log* made_log = nullptr;
std::vector<RecordingView*> made_views;

IOrvView* MakeRecordingView(CKWDoc*, HWND window, uint32_t) {
  auto* view = new RecordingView("w" + std::to_string(reinterpret_cast<intptr_t>(window)), made_log, window);
  view->AddRef();
  made_views.push_back(view);
  return view;
}

class ViewServerTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_EQ(document_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server_)), S_OK);
    made_log = &log_;
    made_views.clear();
  }
  void TearDown() override {
    KvdSetViewMaker(nullptr);
    // A view leaves its document's list before it goes.
    for (RecordingView* view : views_) {
      data_->GetPaintServer()->RemoveView(view);
      view->Release();
    }
    if (server_) server_->Release();
    DocumentTest::TearDown();
  }
  // A view added to the document's list of views.
  RecordingView* Show(const std::string& name, uint32_t page = 1) {
    auto* view = new RecordingView(name, &log_);
    view->AddRef();
    view->page = page;
    views_.push_back(view);
    EXPECT_NE(data_->GetPaintServer()->AddView(view), nullptr);
    return view;
  }

  IOrvViewServer* server_ = nullptr;
  std::vector<RecordingView*> views_;
  Log log_;
};

TEST_F(ViewServerTest, CommandsReachEveryViewButTheSenderAndOnlyTheOutermostBracketGoesOut) {
  RecordingView* a = Show("a");
  Show("b");
  log_.clear();
  struct Step {
    IOrvView* sender;
    uint32_t command;
  };
  const Step steps[] = {{nullptr, 8}, {nullptr, 8}, {a, 1}, {nullptr, 5}, {nullptr, 9}, {nullptr, 1},
                        {nullptr, 9}, {nullptr, 2}, {nullptr, 2}, {nullptr, 9}, {a, 7}};
  for (const Step& step : steps) EXPECT_EQ(server_->CommandAll(step.sender, step.command, nullptr), S_OK);
  // The last 9 closes no bracket: it passes nothing and leaves the count where it was.
  const Log expected = {"a Command 8", "b Command 8", "b Command 1", "a Command 5", "b Command 5",
                        "a Command 9", "b Command 9", "a Command 2", "b Command 2", "b Command 7"};
  EXPECT_EQ(log_, expected);
  const std::vector<Report> outermost = {View(8), View(9)};
  EXPECT_EQ(observer_.reports, outermost);
  // The brackets are balanced again: a new pair goes out at once.
  log_.clear();
  server_->CommandAll(nullptr, 8, nullptr);
  server_->CommandAll(nullptr, 9, nullptr);
  EXPECT_EQ(log_, (Log{"a Command 8", "b Command 8", "a Command 9", "b Command 9"}));
}

TEST_F(ViewServerTest, TheViewsStayOffTheDocumentWhileItsListsChangeAndWhileAWalkLasts) {
  Show("a");
  log_.clear();
  const uint32_t id = kLayerName;
  const int64_t name = reinterpret_cast<intptr_t>("Top");
  int32_t index = -1;
  ASSERT_EQ(layers_->AddLayer(0, &index, &id, &name, 1), S_OK);
  ASSERT_EQ(layers_->MoveLayer(index, -1), S_OK);
  // The views hear of the new layer's name and of its move, as the engine routes the events.
  EXPECT_EQ(log_, (Log{"a Command 8", "a OnCoreNotify 402", "a Command 9", "a Command 8", "a Command 9",
                       "a OnCoreNotify 408"}));
  log_.clear();
  IOrvObjectEnum* walk = nullptr;
  ASSERT_EQ(document_->CreateObjectEnum(1, 0, &walk), S_OK);
  // A change made while something walks the document does not let the views back in.
  ASSERT_EQ(layers_->DeleteLayer(index), S_OK);
  EXPECT_EQ(log_, (Log{"a Command 8", "a OnCoreNotify 405", "a OnCoreNotify 406"}));
  walk->Release();
  EXPECT_EQ(log_, (Log{"a Command 8", "a OnCoreNotify 405", "a OnCoreNotify 406", "a Command 9"}));
}

TEST_F(ViewServerTest, AViewMadeOnAWindowTakesTheQualityAndDrawStateAndIsFoundByItsWindow) {
  IOrvView* view = reinterpret_cast<IOrvView*>(1);
  KvdSetViewMaker(nullptr);
  EXPECT_EQ(server_->CreateView(&view, Window(7), 0), E_OUTOFMEMORY);  // nothing makes views
  EXPECT_EQ(view, nullptr);
  KvdSetViewMaker(MakeRecordingView);
  EXPECT_EQ(server_->CreateView(nullptr, Window(7), 0), E_INVALIDARG);
  EXPECT_EQ(server_->CreateView(&view, nullptr, 0), E_INVALIDARG);
  EXPECT_TRUE(made_views.empty());
  const uint32_t quality = KvdGetRedrawQuality();
  KvdSetRedrawQuality(5);
  observer_.reports.clear();
  ASSERT_EQ(server_->CreateView(&view, Window(7), 0), S_OK);
  EXPECT_EQ(log_, (Log{"w7 SetRedrawQuality 5", "w7 SetDrawState 0x30811"}));
  ASSERT_EQ(observer_.reports.size(), 1u);
  EXPECT_EQ(observer_.reports[0].code, kEventViewCreated);
  // The server's draw state follows the bits, and so does every view's.
  ASSERT_EQ(server_->SetDrawStateBits(0x600), S_OK);
  ASSERT_EQ(server_->ClearDrawStateBits(0x10010), S_OK);
  IOrvView* second = nullptr;
  ASSERT_EQ(server_->CreateView(&second, Window(9), 0), S_OK);
  KvdSetRedrawQuality(quality);
  EXPECT_EQ(made_views[0]->draw_state, 0x20E01u);
  EXPECT_EQ(made_views[1]->draw_state, 0x20E01u);
  // The first view was held off while the second joined the list.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "w7 Command 8"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "w7 Command 9"), 1);

  IOrvView* found = nullptr;
  EXPECT_EQ(server_->FindView(Window(9), &found), S_OK);
  EXPECT_EQ(found, second);
  found->Release();
  EXPECT_EQ(server_->FindView(Window(8), &found), S_FALSE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(server_->FindView(nullptr, &found), E_INVALIDARG);

  // The walk gives both views in order, each with a reference, then ends.
  CStdNode* position = nullptr;
  IOrvView* walked = nullptr;
  std::vector<IOrvView*> order;
  for (HRESULT step = server_->GetFirstView(&position, &walked); step == S_OK;
       step = server_->GetNextView(&position, &walked)) {
    order.push_back(walked);
    walked->Release();
  }
  EXPECT_EQ(order, (std::vector<IOrvView*>{view, second}));
  EXPECT_EQ(position, nullptr);
  EXPECT_EQ(walked, nullptr);
  EXPECT_EQ(server_->GetNextView(&position, &walked), E_INVALIDARG);
  EXPECT_EQ(server_->GetNextView(nullptr, &walked), E_INVALIDARG);

  // The list names its views without holding them: they leave it before they go.
  EXPECT_EQ(data_->GetPaintServer()->RemoveView(view), S_OK);
  EXPECT_EQ(data_->GetPaintServer()->RemoveView(view), S_FALSE);
  EXPECT_EQ(server_->FindView(Window(7), &found), S_FALSE);
  EXPECT_EQ(data_->GetPaintServer()->RemoveView(second), S_OK);
  EXPECT_EQ(view->Release(), 0u);
  EXPECT_EQ(second->Release(), 0u);
}

TEST_F(ViewServerTest, RedrawsAndToolEventsReachTheViewsTheyConcern) {
  Show("a", 1);
  Show("b", 2);
  const RECT reversed{50, 80, 10, 20};
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    Log expected;
  };
  const Case cases[] = {
      {"page 2, reversed area", [&] { return server_->InvalidatePage(2, &reversed); }, {"b DrawDocument 10 20 50 80"}},
      {"page 1, whole", [&] { return server_->InvalidatePage(1, nullptr); }, {"a DrawDocument all"}},
      {"no view shows page 3", [&] { return server_->InvalidatePage(3, nullptr); }, {}},
      {"every page", [&] { return server_->InvalidatePage(-1, &reversed); },
       {"a DrawDocument 10 20 50 80", "b DrawDocument 10 20 50 80"}},
      {"all", [&] { return server_->InvalidateAll(); }, {"a DrawDocument all", "b DrawDocument all"}},
      {"quality", [&] { return server_->SetRedrawQuality(3); },
       {"a SetRedrawQuality 3", "a DrawDocument all", "b SetRedrawQuality 3", "b DrawDocument all"}},
      {"tool event", [&] { return server_->CoreNotifyAll(433, nullptr); }, {"a OnCoreNotify 433", "b OnCoreNotify 433"}},
  };
  for (const Case& c : cases) {
    log_.clear();
    EXPECT_EQ(c.call(), S_OK) << c.name;
    EXPECT_EQ(log_, c.expected) << c.name;
  }
}

TEST_F(ViewServerTest, TheVirtualLayersSettingsShowInEveryView) {
  RecordingView* view = Show("a");
  view->draw_state = kDrawStateInitial;
  struct Step {
    int32_t layer;
    uint32_t id;
    int64_t value;
    uint32_t state;  // the view's draw state after the step
    int redraws;
  };
  const Step steps[] = {
      {kLayerGrid, kLayerVisible, 0, 0x30811, 0},
      {kLayerGrid, kLayerGridType, 2, 0x30811, 0},  // a hidden grid changes nothing
      {kLayerGrid, kLayerVisible, 1, 0x30C11, 0},
      {kLayerGrid, kLayerGridType, 1, 0x30A11, 0},
      {kLayerGrid, kLayerStepX, 700, 0x30A11, 0},  // lines: hidden and shown again
      {kLayerGrid, kLayerGridType, 2, 0x30C11, 0},
      {kLayerGrid, kLayerStepY, 700, 0x30C11, 1},
      {kLayerGrid, kLayerGridB, 3, 0x30C11, 1},
      {kLayerGrid, kLayerGridA, 3, 0x30C11, 0},
      {kLayerGuides, kLayerVisible, 0, 0x30411, 0},
      {kLayerMasterGuides, kLayerVisible, 1, 0x31411, 0},
      {kLayerMasterPage, kLayerVisible, 0, 0x21411, 0},
      {kLayerDisplayElements, kLayerVisible, 0, 0x21411, 0},
      {kLayerDisplayElements, kLayerElementMask, 0x5, 0x21411, 0},
      {kLayerDisplayElements, kLayerVisible, 1, 0x214B1, 0},
      {kLayerDisplayElements, kLayerElementMask, 0x11, 0x23431, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.layer) + " " + std::to_string(step.id) + " " + std::to_string(step.value));
    log_.clear();
    int64_t value = step.value;
    ASSERT_EQ(layers_->Properties(1, step.layer, &step.id, &value, 1), S_OK);
    EXPECT_EQ(view->draw_state, step.state);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "a DrawDocument all"), step.redraws);
    if (step.id == kLayerStepX) {
      EXPECT_EQ(log_, (Log{"a SetDrawState 0x30811", "a SetDrawState 0x30A11", "a OnCoreNotify 402"}));
    }
  }
  // A view made afterwards starts with what the views show now.
  KvdSetViewMaker(MakeRecordingView);
  IOrvView* made = nullptr;
  ASSERT_EQ(server_->CreateView(&made, Window(4), 0), S_OK);
  EXPECT_EQ(made_views[0]->draw_state, 0x23431u);
  data_->GetPaintServer()->RemoveView(made);
  made->Release();
}

TEST_F(ViewServerTest, WithoutDocumentDataNoViewIsReached) {
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvViewServer, &made), S_OK);
  auto* bare = static_cast<IOrvViewServer*>(made);
  CStdNode* position = nullptr;
  IOrvView* view = nullptr;
  KvdSetViewMaker(MakeRecordingView);
  EXPECT_EQ(bare->GetFirstView(&position, &view), E_UNEXPECTED);
  EXPECT_EQ(bare->CreateView(&view, Window(3), 0), E_UNEXPECTED);
  EXPECT_EQ(bare->InvalidateAll(), E_UNEXPECTED);
  EXPECT_EQ(bare->CoreNotifyAll(433, nullptr), E_UNEXPECTED);
  EXPECT_TRUE(made_views.empty());
  bare->Release();
}

}  // namespace
}  // namespace kelvo::test
