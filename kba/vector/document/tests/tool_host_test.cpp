// SPDX-License-Identifier: GPL-3.0-or-later
// The tool host of page documents made by their class: tools made by class and attached to it
// receive every document change as the document's tool events, in order, between the view
// commands; the host's start, suspension, active view and dispatch rules; and events sent from
// other threads, which reach the tools on the document's owner thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kba/engine_services.h"
#include "kba/orv_global.h"
#include "kba/orv_object.h"
#include "kba/orv_tool_host.h"
#include "kba/tool_events.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/thread_calls.h"
#include "kba/vector/document/tests/counted_view.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/document/tests/recording_view.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/render/paint_server.h"
#include "platform/com/hresult.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/process.h"

namespace kelvo::test {
namespace {

// A tool that logs what it receives (decoded as the document's receiver decodes events), the
// thread each event arrives on, and answers from a table (S_FALSE for codes not in it); it
// takes its start.
class RecordingTool final : public IOrvTool {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvTool) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override {
    const ULONG left = --references;
    if (left == 0) {
      if (destroyed) *destroyed = true;
      delete this;
    }
    return left;
  }
  HRESULT OnEvent(IOrvTool* sender, uint32_t code, void* data) override {
    threads.push_back(GetCurrentThreadId());
    senders.push_back(sender);
    const bool view_event = code == kToolViewActive || code == kToolViewInactive;
    if (code >= kToolFirstDocumentEvent && code <= kToolLastDocumentEvent && !view_event) {
      log->ToolEvent(nullptr, code, data);
    } else {
      log->reports.push_back(Event(code));
    }
    if (code == kToolStarted) start = *static_cast<const tagORVTOOLSTART*>(data);
    if (code == kToolViewAttached || code == kToolViewDetached) {
      views.push_back(static_cast<const tagORVEVENT_VIEW*>(data)->view);
    }
    if (code == kToolStartData) start_data = data;
    if (code == kToolPropertyChanged) commands.push_back(*static_cast<const tagORVTOOLPROPERTY*>(data));
    if (on_event) on_event(code);
    for (const auto& [answered, result] : answers) {
      if (answered == code) return result;
    }
    return S_FALSE;
  }

  static inline RecordingObserver* shared_log = nullptr;
  RecordingObserver own_log;
  RecordingObserver* log = shared_log ? shared_log : &own_log;
  std::atomic<ULONG> references{1};
  bool* destroyed = nullptr;
  std::vector<DWORD> threads;
  std::vector<IOrvTool*> senders;
  std::vector<std::pair<uint32_t, HRESULT>> answers{{kToolStarted, S_OK}};
  std::function<void(uint32_t)> on_event;
  tagORVTOOLSTART start{};
  void* start_data = nullptr;
  std::vector<IOrvView*> views;  // of the view events, in order
  std::vector<tagORVTOOLPROPERTY> commands;  // the records of the commands fired, in order
};

// The class under which the tests make their tools, and the tools it made, in order.
DEFINE_GUID(CLSID_RecordingTool, 0x6A1C0F31, 0x7B2E, 0x4C55, 0x9E, 0x10, 0x2B, 0x44, 0x81, 0x0C, 0x3D, 0x7A);
DEFINE_GUID(GUID_TestContext, 0x0D15EA5E, 0x0001, 0x0002, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A);
std::vector<RecordingTool*> g_made;

IUnknown* MakeRecordingTool() {
  auto* tool = new RecordingTool;
  g_made.push_back(tool);
  return tool;
}

// Keeps the view commands in the tools' shared log, and nothing else.
class ViewCommandLog final : public IKvdDocumentObserver {
 public:
  explicit ViewCommandLog(RecordingObserver* log) : log_(log) {}
  void ToolEvent(IUnknown*, uint32_t, const void*) override {}
  void ViewCommand(IUnknown*, uint32_t command) override { log_->reports.push_back(View(command)); }

 private:
  RecordingObserver* log_;
};

class ToolHostTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    g_made.clear();
    RecordingTool::shared_log = &log_;
    KgiRegisterClass(CLSID_RecordingTool, MakeRecordingTool);
    ASSERT_EQ(document_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host_)), S_OK);
    ASSERT_EQ(KvdSetDocumentObserver(document_, &views_), S_OK);
  }
  void TearDown() override {
    if (host_) host_->Release();
    DocumentTest::TearDown();
    KgiRegisterClass(CLSID_RecordingTool, nullptr);
    RecordingTool::shared_log = nullptr;
  }

  // A tool made by class and attached to the document, its start events forgotten.
  RecordingTool* Attach(int32_t append = 1) {
    const size_t made = g_made.size();
    EXPECT_EQ(KvdToolCreate(CLSID_RecordingTool, GUID_TestContext, document_, nullptr, append), S_OK);
    log_.reports.clear();
    if (g_made.size() == made) return nullptr;
    g_made.back()->threads.clear();
    return g_made.back();
  }
  IUnknown* Identity() {
    IUnknown* identity = nullptr;
    document_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    identity->Release();
    return identity;
  }
  // The test's last references of the document go: its final release.
  void CloseDocument() {
    host_->Release();
    host_ = nullptr;
    layers_->Release();
    layers_ = nullptr;
    document_->Release();
    document_ = nullptr;
  }
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Report& report : log_.reports) codes.push_back(report.code);
    return codes;
  }

  RecordingObserver log_;
  ViewCommandLog views_{&log_};
  IOrvToolHost* host_ = nullptr;
};

HRESULT RenameLayer(IOrvVirtualLayers* layers, int32_t layer, const char* name) {
  const uint32_t id = kLayerName;
  int64_t value = reinterpret_cast<intptr_t>(name);
  return layers->Properties(1, layer, &id, &value, 1);
}

struct Operation {
  const char* what;
  std::function<HRESULT(IOrvDocument*, IOrvVirtualLayers*)> run;
  std::vector<Report> reports;
};

// A script of document operations: the attached tool receives each one's events in the order
// the document lists them, with the view commands around every change of the lists, all on the
// owner thread; the global object's listeners hear the same document events.
TEST_F(ToolHostTest, AnAttachedToolReceivesEveryDocumentOperationsEventsInOrderBetweenViewCommands) {
  RecordingTool* tool = Attach();
  ASSERT_NE(tool, nullptr);
  auto* global = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0));
  ASSERT_NE(global, nullptr);
  struct Heard {
    std::vector<uint32_t> codes;
    IUnknown* source = nullptr;
  } heard;
  void* listener = nullptr;
  ASSERT_EQ(global->AddListener(
                [](void* context, IUnknown* source, uint32_t code, void*) {
                  static_cast<Heard*>(context)->codes.push_back(code);
                  static_cast<Heard*>(context)->source = source;
                },
                &heard, &listener),
            S_OK);

  // A rectangle of the document, at a place of its first page, reports its changes itself.
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_RectObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
  auto* rectangle = static_cast<IOrvObject*>(made);
  ASSERT_EQ(rectangle->SetDocument(document_), S_OK);
  CAbsObject* holder = reinterpret_cast<CAbsObject*>(&heard);  // a place; the shape never reads it
  const tagOBJECTDATA place{nullptr, data_->GetFirstPage(), nullptr, holder};
  ASSERT_EQ(rectangle->SetObjectData(&place), S_OK);

  const std::vector<Operation> operations = {
      {"add a layer",
       [](IOrvDocument*, IOrvVirtualLayers* layers) {
         const uint32_t id = kLayerName;
         const int64_t value = reinterpret_cast<intptr_t>("Ink");
         int32_t index = -1;
         return layers->AddLayer(0, &index, &id, &value, 1);
       },
       {View(8), Event(401, {1, 0}), Event(402, {1, 0}), View(9), Event(404, {1})}},
      {"rename it", [](IOrvDocument*, IOrvVirtualLayers* layers) { return RenameLayer(layers, 1, "Sky"); },
       {Event(401, {1, 0}), View(8), View(9), Event(402, {1, 0})}},
      {"move it below", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->MoveLayer(1, -1); },
       {Event(407, {1, 0}), View(8), View(9), Event(408, {1, 0})}},
      {"make the other current", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->SetCurrentLayer(1); },
       {Event(403, {1, 0})}},
      {"add a page", [](IOrvDocument* document, IOrvVirtualLayers*) { return document->AddPageAfter(1); },
       {Event(433, {2})}},
      {"delete the page", [](IOrvDocument* document, IOrvVirtualLayers*) { return document->DeletePage(2); },
       {Event(434, {2}), View(8), View(9), Event(435, {2})}},
      {"delete the layer", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->DeleteLayer(0); },
       {Event(405, {0}), View(8), View(9), Event(406, {0})}},
      {"add and remove a guide line",
       [](IOrvDocument* document, IOrvVirtualLayers*) {
         IOrvGuideLines* guides = nullptr;
         HRESULT result = document->GetGuideLines(&guides);
         if (FAILED(result)) return result;
         tagORVGUIDEENUM* page = nullptr;
         CStdNode* line = nullptr;
         result = guides->BeginEnum(1, &page);
         if (SUCCEEDED(result)) result = guides->Add(page, 1, 12000, &line);
         if (SUCCEEDED(result)) result = guides->Remove(page, line);
         if (page) guides->EndEnum(page);
         guides->Release();
         return result;
       },
       {Event(437, {1}), Event(438, {1})}},
      {"activate and deactivate",
       [](IOrvDocument* document, IOrvVirtualLayers*) {
         const HRESULT result = document->Activate();
         return SUCCEEDED(result) ? document->Deactivate() : result;
       },
       {Event(410), Event(411)}},
      {"the rectangle takes styles",
       [rectangle](IOrvDocument*, IOrvVirtualLayers*) {
         tagORVTRANSPORTHEADER_RT record{sizeof record, kRecordApplyStyles, 0, 0, 0, 0, 0xFFFFFFFFu};
         return rectangle->ApplyRecord(&record);
       },
       {Event(425)}},
  };
  std::vector<uint32_t> document_codes;
  for (const Operation& operation : operations) {
    log_.reports.clear();
    tool->threads.clear();
    EXPECT_EQ(operation.run(document_, layers_), S_OK) << operation.what;
    EXPECT_EQ(log_.reports, operation.reports) << operation.what;
    for (DWORD thread : tool->threads) EXPECT_EQ(thread, GetCurrentThreadId()) << operation.what;
    for (const Report& report : operation.reports) {
      if (!report.view) document_codes.push_back(report.code);
    }
  }
  EXPECT_EQ(heard.codes, document_codes);
  EXPECT_EQ(heard.source, Identity());
  rectangle->Release();
  global->RemoveListener(listener);
  global->Release();
}

// Attaching sends the start events; the creation's reference goes back at once, so the tool
// lives exactly as long as the host holds it; detaching outside a dispatch sends nothing.
TEST_F(ToolHostTest, ToolsAreAttachedWithTheirStartEventsAndDetachedByTheHost) {
  bool first_gone = false, second_gone = false;
  RecordingTool* first = Attach();
  ASSERT_NE(first, nullptr);
  first->destroyed = &first_gone;
  EXPECT_EQ(first->references, 1u);  // the host's only
  EXPECT_EQ(first->start.size, 56u);
  EXPECT_EQ(first->start.kind, 2u);
  EXPECT_EQ(first->start.document, Identity());
  EXPECT_EQ(first->start.host, host_);
  EXPECT_EQ(first->start.view, nullptr);
  EXPECT_TRUE(IsEqualGUID(first->start.context, GUID_TestContext));

  // The host is suspended until it starts: a tool attached before sees no resume; Start tells
  // every tool; one attached afterwards ends its start with a resume.
  log_.reports.clear();
  ASSERT_EQ(host_->Start(), S_FALSE);  // no tool takes the resume
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kToolResume}));
  log_.reports.clear();
  auto* start_data = reinterpret_cast<tagEVUSERINITTOOLDATA*>(&second_gone);
  ASSERT_EQ(KvdToolCreate(CLSID_RecordingTool, GUID_TestContext, document_, start_data, 0), S_OK);
  RecordingTool* second = g_made.back();
  second->destroyed = &second_gone;
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kToolStarted, kToolStartData, kToolResume}));
  EXPECT_EQ(second->start_data, start_data);

  // Appended 0: the second tool is first in the list and takes the event before the first.
  second->answers = {{500, S_OK}};
  log_.reports.clear();
  EXPECT_EQ(host_->OnEvent(nullptr, 500, nullptr), S_OK);
  EXPECT_EQ(second->threads.size(), 4u);
  EXPECT_EQ(first->threads.size(), 1u);  // the resume only
  tagORVTOOLPOSITION* at = nullptr;
  EXPECT_EQ(host_->FindTool(second, &at), S_OK);
  EXPECT_EQ(host_->RemoveToolAt(at), S_OK);
  EXPECT_TRUE(second_gone);
  EXPECT_EQ(host_->RemoveToolAt(at), E_INVALIDARG);  // a position of no tool
  EXPECT_EQ(host_->RemoveTool(second), E_INVALIDARG);
  EXPECT_EQ(host_->FindTool(nullptr, &at), E_INVALIDARG);

  // A tool that refuses to start is removed at once and hears nothing more.
  RecordingTool refusing;
  refusing.references = 1;
  refusing.log = &refusing.own_log;
  refusing.answers = {{kToolStarted, S_FALSE}};
  EXPECT_EQ(host_->AddTool(&refusing, nullptr, nullptr, nullptr, 1, &at), S_FALSE);
  EXPECT_EQ(at, nullptr);
  EXPECT_EQ(refusing.references, 1u);
  EXPECT_EQ(host_->OnEvent(nullptr, 501, nullptr), S_FALSE);
  EXPECT_EQ(refusing.threads.size(), 1u);
  EXPECT_EQ(host_->AddTool(nullptr, nullptr, nullptr, nullptr, 1, nullptr), E_INVALIDARG);

  // The document's own requests answer what the tools answered.
  first->answers.push_back({kEventRefreshTools, E_ABORT});
  log_.reports.clear();
  EXPECT_EQ(document_->RefreshTools(), E_ABORT);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kEventRefreshTools}));

  // The document's last release stops the remaining tool and lets it go.
  log_.reports.clear();
  CloseDocument();
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kToolStopped}));
  EXPECT_TRUE(first_gone);
}

// A tool hears of each of the document's views, in the view server's order, when it starts
// and when it stops, whether it is removed during a walk or with the document.
TEST_F(ToolHostTest, AToolHearsOfEveryViewAsItStartsAndStops) {
  std::vector<std::string> ignored;
  auto* a = new RecordingView("a", &ignored);
  auto* b = new RecordingView("b", &ignored);
  a->AddRef();
  b->AddRef();
  CPaintServer* views = KvdGetKWDocFromIUnknownNR(document_)->GetPaintServer();
  ASSERT_NE(views->AddView(a), nullptr);
  ASSERT_NE(views->AddView(b), nullptr);
  log_.reports.clear();
  ASSERT_EQ(KvdToolCreate(CLSID_RecordingTool, GUID_TestContext, document_, nullptr, 1), S_OK);
  RecordingTool* first = g_made.back();
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kToolStarted, kToolViewAttached, kToolViewAttached}));
  EXPECT_EQ(first->views, (std::vector<IOrvView*>{a, b}));

  first->on_event = [&](uint32_t code) {
    if (code == 500) host_->RemoveTool(first);
  };
  first->views.clear();
  log_.reports.clear();
  bool first_gone = false;
  first->destroyed = &first_gone;
  host_->OnEvent(nullptr, 500, nullptr);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{500, kToolViewDetached, kToolViewDetached, kToolStopped}));
  EXPECT_TRUE(first_gone);

  RecordingTool* second = Attach();
  ASSERT_NE(second, nullptr);
  second->views.clear();
  std::vector<IOrvView*> stopped_with;
  second->on_event = [&](uint32_t code) {
    if (code == kToolStopped) stopped_with = second->views;
  };
  views->RemoveView(a);  // a view that closed is not named again
  CloseDocument();
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kToolViewDetached, kToolStopped}));
  EXPECT_EQ(stopped_with, (std::vector<IOrvView*>{b}));
  // The document's list of views held no references of its own.
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(b->Release(), 0u);
}

// A walk passes over the sender and stops at the first tool that takes the event or fails; a
// tool removed during a walk is stopped at once and released when the outermost walk ends.
TEST_F(ToolHostTest, DispatchSkipsTheSenderStopsAtTheTakerAndDefersRemovals) {
  bool a_gone = false;
  RecordingTool* a = Attach();
  RecordingTool* b = Attach();
  RecordingTool* c = Attach();
  ASSERT_TRUE(a && b && c);
  a->destroyed = &a_gone;
  struct Case {
    HRESULT b_answer;
    IOrvTool* sender;
    HRESULT result;
    size_t a_events, c_events;
  };
  const Case cases[] = {
      {S_FALSE, nullptr, S_FALSE, 1, 1}, {S_OK, nullptr, S_OK, 1, 0},   {E_ABORT, nullptr, E_ABORT, 1, 0},
      {S_FALSE, a, S_FALSE, 0, 1},       {S_OK, b, S_FALSE, 1, 1},
  };
  for (const Case& test : cases) {
    for (RecordingTool* tool : {a, b, c}) tool->senders.clear();
    b->answers = {{520, test.b_answer}};
    EXPECT_EQ(host_->Dispatch(test.sender, 520, nullptr), test.result) << test.b_answer;
    EXPECT_EQ(a->senders.size(), test.a_events) << test.b_answer;
    EXPECT_EQ(c->senders.size(), test.c_events) << test.b_answer;
    for (IOrvTool* sender : a->senders) EXPECT_EQ(sender, test.sender);
  }

  // The first tool removes itself on the event: it is stopped at once, the walk goes on, and
  // it lives until the outermost walk is over.
  a->on_event = [this, a](uint32_t code) {
    if (code == 530) EXPECT_EQ(host_->RemoveTool(a), S_OK);
  };
  bool alive_during_walk = false;
  c->on_event = [&](uint32_t code) {
    if (code == 530) alive_during_walk = !a_gone;
  };
  b->answers = {};
  log_.reports.clear();
  EXPECT_EQ(host_->OnEvent(nullptr, 530, nullptr), S_FALSE);
  EXPECT_TRUE(alive_during_walk);
  EXPECT_TRUE(a_gone);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{530, kToolStopped, 530, 530}));
  log_.reports.clear();
  EXPECT_EQ(host_->OnEvent(nullptr, 531, nullptr), S_FALSE);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{531, 531}));
}

// A new tool goes after the given position (the front without one) or before it (the end
// without one); a position of no element of the list is refused.
TEST_F(ToolHostTest, AToolIsAddedAfterOrBeforeThePositionGiven) {
  RecordingTool* a = Attach();
  RecordingTool* b = Attach();
  ASSERT_TRUE(a && b);
  std::string order;
  a->on_event = [&order](uint32_t code) { order += code == 550 ? "a" : ""; };
  b->on_event = [&order](uint32_t code) { order += code == 550 ? "b" : ""; };
  tagORVTOOLPOSITION* at_a = nullptr;
  ASSERT_EQ(host_->FindTool(a, &at_a), S_OK);
  RecordingTool stranger;
  stranger.log = &stranger.own_log;
  struct Case {
    tagORVTOOLPOSITION* where;
    int32_t after;
    const char* order;
  };
  const Case cases[] = {{nullptr, 1, "cab"}, {nullptr, 0, "abc"}, {at_a, 1, "acb"}, {at_a, 0, "cab"}};
  for (const Case& test : cases) {
    RecordingTool c;
    c.log = &c.own_log;
    c.on_event = [&order](uint32_t code) { order += code == 550 ? "c" : ""; };
    tagORVTOOLPOSITION* at_c = nullptr;
    ASSERT_EQ(host_->AddTool(&c, nullptr, nullptr, test.where, test.after, &at_c), S_OK);
    tagORVTOOLPOSITION* found = nullptr;
    EXPECT_EQ(host_->FindTool(&c, &found), S_OK);
    EXPECT_EQ(found, at_c);
    order.clear();
    host_->Dispatch(nullptr, 550, nullptr);
    EXPECT_EQ(order, test.order) << test.after;
    EXPECT_EQ(host_->RemoveTool(&c), S_OK);
    EXPECT_EQ(c.references, 1u);
  }
  auto* foreign = reinterpret_cast<tagORVTOOLPOSITION*>(&order);
  EXPECT_EQ(host_->AddTool(&stranger, nullptr, nullptr, foreign, 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(host_->RemoveToolAt(foreign), E_INVALIDARG);
  EXPECT_EQ(stranger.references, 1u);

  // A tool that leaves during its start is stopped and let go once the start is over.
  stranger.on_event = [this, &stranger](uint32_t code) {
    if (code == kToolStarted) EXPECT_EQ(host_->RemoveTool(&stranger), S_OK);
  };
  tagORVTOOLPOSITION* at_stranger = at_a;
  EXPECT_EQ(host_->AddTool(&stranger, nullptr, nullptr, nullptr, 1, &at_stranger), S_OK);
  EXPECT_EQ(at_stranger, nullptr);
  EXPECT_EQ(stranger.references, 1u);
  EXPECT_EQ(stranger.own_log.reports, (std::vector<Report>{Event(kToolStarted), Event(kToolStopped)}));
  a->on_event = b->on_event = nullptr;  // the document outlives `order`
}

// Suspension nests, the active view is one view at a time, and the buttons are tracked.
TEST_F(ToolHostTest, TheHostInterpretsSuspensionTheActiveViewAndTheButtons) {
  RecordingTool* tool = Attach();
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(host_->Start(), S_FALSE);
  CountedView one, two;
  tagORVEVENT_VIEW view_one{sizeof view_one, 1, one.View()};
  tagORVEVENT_VIEW view_two{sizeof view_two, 1, two.View()};
  tagORVEVENT_VIEW short_block{8, 1, one.View()};
  struct Step {
    uint32_t code;
    void* data;
    HRESULT result;
    bool seen;
  };
  const Step steps[] = {
      {kToolSuspend, nullptr, S_FALSE, true},       {kToolSuspend, nullptr, S_FALSE, false},
      {kToolResume, nullptr, S_FALSE, false},       {kToolResume, nullptr, S_FALSE, true},
      {kToolResume, nullptr, S_FALSE, false},       {kToolSuspend, nullptr, S_FALSE, true},
      {kToolResume, nullptr, S_FALSE, true},        {kToolViewInactive, &view_one, S_FALSE, false},
      {kToolViewActive, &view_one, S_FALSE, true},  {kToolViewActive, &view_one, S_FALSE, false},
      {kToolViewActive, &view_two, E_UNEXPECTED, false}, {kToolViewInactive, &view_two, E_UNEXPECTED, false},
      {kToolViewActive, &short_block, E_INVALIDARG, false}, {kToolViewInactive, &view_one, S_FALSE, true},
      {kToolViewActive, &view_two, S_FALSE, true},
  };
  for (const Step& step : steps) {
    log_.reports.clear();
    EXPECT_EQ(host_->OnEvent(nullptr, step.code, step.data), step.result) << step.code;
    EXPECT_EQ(log_.reports.size(), step.seen ? 1u : 0u) << step.code;
  }
  EXPECT_EQ(one.references, 1u);
  EXPECT_EQ(two.references, 2u);  // the host's while it is active

  // A tool that joins now is told of the active view.
  log_.reports.clear();
  ASSERT_EQ(KvdToolCreate(CLSID_RecordingTool, GUID_TestContext, document_, nullptr, 1), S_OK);
  EXPECT_EQ(g_made.back()->start.view, two.View());
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kToolStarted, kToolViewActive, kToolResume}));

  struct Buttons {
    uint32_t code;
    uint32_t state;
  };
  const Buttons buttons[] = {{kToolLeftDown, 0x8},        {kToolRightDouble, 0x88}, {kToolMiddleDown, 0x188},
                             {kToolLeftUp, 0x180},        {kToolMiddleUp, 0x80},    {kToolLeftDouble, 0x88},
                             {kToolRightUp, 0x8}};
  for (const Buttons& step : buttons) {
    host_->OnEvent(nullptr, step.code, nullptr);
    uint32_t state = 0;
    ASSERT_EQ(host_->GetInputState(&state), S_OK);
    EXPECT_EQ(state, step.state) << step.code;
  }
  EXPECT_EQ(host_->OnEvent(nullptr, kToolViewInactive, &view_two), S_FALSE);
  EXPECT_EQ(two.references, 1u);
}

// An event sent from another thread runs the host on the owner thread and returns its answer;
// a document whose owner thread takes no calls answers E_FAIL.
TEST_F(ToolHostTest, EventsFromAnotherThreadArriveOnTheOwnerThread) {
  RecordingTool* tool = Attach();
  ASSERT_NE(tool, nullptr);
  tool->answers = {{540, E_ABORT}, {541, S_OK}};
  const DWORD owner = GetCurrentThreadId();
  EXPECT_EQ(KvdGetDocumentThread(document_), owner);
  EXPECT_EQ(KvdGetDocumentThread(host_), owner);
  std::atomic<HRESULT> aborted{E_FAIL}, taken{E_FAIL}, renamed{E_FAIL};
  std::atomic<DWORD> sender_thread{0};
  std::atomic<bool> done{false};
  std::thread sender([&] {
    sender_thread = GetCurrentThreadId();
    aborted = KvdToolSendEventToDocument(document_, nullptr, 540, nullptr);
    taken = KvdToolSendEvent(host_, nullptr, 541, nullptr);
    renamed = RenameLayer(layers_, 0, "Far");
    done = true;
    // Wakes the owner thread's wait for calls.
    tcAsyncCall(owner, [](void*, void*) { return 0; }, nullptr, nullptr);
  });
  while (!done) {
    tcCallAvaiable(1);
    tcProcessCalls(0);
  }
  sender.join();
  tcProcessCalls(0);
  EXPECT_EQ(aborted, E_ABORT);
  EXPECT_EQ(taken, S_OK);
  EXPECT_EQ(renamed, S_OK);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{540, 541, 401, 8, 9, 402}));
  ASSERT_EQ(tool->threads.size(), 4u);
  for (DWORD thread : tool->threads) EXPECT_EQ(thread, owner);
  EXPECT_NE(sender_thread, owner);

  // A thread that never takes calls owns the document for a while.
  std::thread([this] { document_->SetThread(); }).join();
  EXPECT_NE(KvdGetDocumentThread(document_), owner);
  EXPECT_EQ(KvdToolSendEventToDocument(document_, nullptr, 541, nullptr), E_FAIL);
  ASSERT_EQ(document_->SetThread(), S_OK);
  EXPECT_EQ(KvdToolSendEventToDocument(document_, nullptr, 541, nullptr), S_OK);
  EXPECT_EQ(KvdToolSendEvent(nullptr, nullptr, 541, nullptr), S_FALSE);
  EXPECT_EQ(KvdToolSendEventToDocument(nullptr, nullptr, 541, nullptr), S_FALSE);
}

// The engine's active-document slot tells a document's tools when it becomes and stops being the
// active one, the system clipboard's changes reach every document's tools, and a command fired in
// a UI manager that knows the host reaches them with its record.
TEST_F(ToolHostTest, ToolsHearActivationClipboardChangesAndFiredCommands) {
  RecordingTool* tool = Attach();
  ASSERT_NE(tool, nullptr);
  IOrvDocument* other = MakeDocument();
  ASSERT_NE(other, nullptr);

  ASSERT_EQ(KvdSetActiveDocument(Identity()), S_OK);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kEventActivated}));
  log_.reports.clear();
  ASSERT_EQ(other->Activate(), S_OK);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kEventDeactivated})) << "the one leaving the slot";
  log_.reports.clear();
  ASSERT_EQ(document_->Activate(), S_OK);
  EXPECT_EQ(KvdDeactivateDocument(other), S_FALSE) << "not the active one";
  // While the document is active its tools take the keys.
  tool->answers.push_back({kToolKey, S_OK});
  const MSG escape{nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_EQ(KvdTranslateKeyMessage(&escape), S_OK);
  ASSERT_EQ(document_->Deactivate(), S_OK);
  EXPECT_EQ(KvdTranslateKeyMessage(&escape), S_FALSE) << "no document takes keys";
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kEventActivated, kToolKey, kEventDeactivated}));
  other->Release();

  // Joining the viewer chain at the engine's start left a notice of its own in the queue.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  log_.reports.clear();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, sizeof L"changed");
  std::memcpy(GlobalLock(text), L"changed", sizeof L"changed");
  GlobalUnlock(text);
  SetClipboardData(CF_UNICODETEXT, text);
  CloseClipboard();
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{kEventClipboardChanged}));

  uint32_t group = 0;
  ASSERT_EQ(ui_manager_->RegisterGroup(&GUID_UIView, 4, nullptr, 1, &group), S_OK);
  int context = 0;
  ASSERT_EQ(ui_manager_->SetContext(&context, nullptr, Identity()), S_OK);
  tool->answers = {{kToolPropertyChanged, E_ABORT}};
  EXPECT_EQ(ui_manager_->FireCommand(group, 3), S_FALSE) << "not enabled: nothing is sent";
  EXPECT_TRUE(tool->commands.empty());
  ui_manager_->SetStateBits(group, 3, kUIStateEnabled, 0);
  EXPECT_EQ(ui_manager_->FireCommand(group, 3), E_ABORT) << "the tool's answer";
  ASSERT_EQ(tool->commands.size(), 1u);
  const tagORVTOOLPROPERTY& fired = tool->commands[0];
  EXPECT_EQ(fired.size, 40u);
  EXPECT_EQ(fired.version, 2u);
  EXPECT_EQ(fired.first, &context);
  EXPECT_EQ(fired.second, nullptr);
  EXPECT_EQ(fired.manager, ui_manager_);
  EXPECT_EQ(fired.group, static_cast<int32_t>(group));
  EXPECT_EQ(fired.control, 3);
  ui_manager_->SetContext(nullptr, nullptr, nullptr);
  ui_manager_->UnregisterGroup(group);
}

TEST_F(ToolHostTest, AMessageNoTranslatorKnowsIsNotTaken) {
  const MSG message{};
  EXPECT_EQ(ProcessViewMessage(nullptr, host_, nullptr, &message), S_FALSE);
  EXPECT_EQ(KvdToolCreate(CLSID_RecordingTool, GUID_TestContext, nullptr, nullptr, 1), E_INVALIDARG);
  EXPECT_TRUE(FAILED(KvdToolCreate(GUID_TestContext, GUID_TestContext, document_, nullptr, 1)));
}

}  // namespace
}  // namespace kelvo::test
