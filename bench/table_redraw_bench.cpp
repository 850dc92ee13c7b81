// SPDX-License-Identifier: GPL-3.0-or-later
// A page of 5,000 solid rectangles and a table of 50 x 50 cells, each cell with a text, on a
// 1920 x 1080 window of the headless host, the table tool running on the table:
// - a cell's text changed by the tool (the clipboard's text pasted into the current cell) and
//   written back to the table, which redraws the table's area, until the view has drawn it;
// - beside it, a full redraw of the same page in the same view.
// Run from the optimised build: build-release/bench/table_redraw_bench.
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/page_documents.h"
#include "kba/orv_selection.h"
#include "kba/style_create.h"
#include "kba/table_data.h"
#include "kba/tool_events.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/objects/table_object.h"
#include "kba/vector/render/tests/view_scene.h"
#include "kba/vector/tools/object_record.h"
#include "kba/vector/tools/table_tool.h"
#include "kba/vector/transport/transport_records.h"
#include "kba/vector_clipboard.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/ole.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kBoxes = 5000;
constexpr uint32_t kCells = 50;
constexpr uint32_t kPasteItem = 41;

// Prepare fills these members from top to bottom and returns early when the table or the view
// can't be made, so a null member tells the benchmarks and Finish how far the set-up came. Both
// benchmarks work on this one scene.
struct Scene {
  IOrvDocument* document = nullptr;
  IOrvViewServer* server = nullptr;
  IOrvView* view = nullptr;
  HWND window = nullptr;
  IOrvToolHost* host = nullptr;
  IOrvUIManager* view_commands = nullptr;
  uint32_t view_group = 0;
  CTableShapeTool* tool = nullptr;
};

// A pointer, so that the host starts in Prepare before the engine and ends in Finish after it, not
// at static construction and destruction.
std::unique_ptr<kp::ui::null_host::Scope> g_host;
page_bench::Engine g_engine;
Scene g_scene;

// Plain text on the clipboard.
void PutText(const std::string& text) {
  IDataObject* data = nullptr;
  if (KvdCreateDataObject(&data) != S_OK) return;
  // One byte more than the text, for the terminating zero CF_TEXT needs: "edit 7" takes 7 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  // TRUE hands the memory block over to the data object, so it is not freed here.
  data->SetData(&format, &medium, TRUE);
  OleSetClipboard(data);
  data->Release();
}

// The table over the page's middle, its cells' texts made by the tool's own paste.
bool PlaceTable(Scene& scene, const RECT& area) {
  // The size must come from the same row and column counts as tableAlloc_Init below, because the
  // table is built in place inside the record.
  const uint32_t size = tableSizeOfTableData(kCells, kCells);
  ObjectRecord record(kTableRecordType, 40 + size, 0);
  const POINT frame[4] = {{area.left, area.top}, {area.right, area.top}, {area.right, area.bottom},
                          {area.left, area.bottom}};
  record.Put(36, area.right - area.left);
  record.Put(40, area.bottom - area.top);
  record.PutBytes(44, frame, sizeof frame);
  uint32_t pen = kNoStyle;
  styleCreateSimpleSolidPen(&pen, scene.document, 0, RGB(0, 0, 0), kRecordPen);
  auto* table = reinterpret_cast<tagTABLEDATA_RT*>(record.At(kTableBlockAt));
  tableAlloc_Init(table, kCells, kCells);
  // The 100 entries fall into two halves: entries 0 to 49 get 0 and entries 50 to 99 get 1, all
  // with the same pen.
  for (uint32_t i = 0; i < 2 * kCells; ++i) TableEntries(table)[i] = {i < kCells ? 0u : 1u, pen, 1.0f};
  for (uint32_t i = 0; i < kCells * kCells; ++i) TableCells(table)[i] = {0x10, kNoStyle, kNoStyle, pen, pen};
  void* made = nullptr;
  if (KgiCreateInstance(CLSID_TableObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made) != S_OK) return false;
  auto* object = static_cast<IOrvObject*>(made);
  object->SetDocument(scene.document);
  tagOBJECTDATA placed{};
  // The object goes into the document only if it accepted the record. The local reference is
  // dropped either way.
  const bool inserted =
      object->ApplyRecord(record.Header()) == S_OK && scene.document->InsertObject(object, 1, 0, &placed) == S_OK;
  object->Release();
  if (!inserted) return false;
  // The table is left selected before Prepare adds the table tool.
  IOrvSelection* selection = nullptr;
  scene.document->GetSelection(&selection);
  selection->Select(&placed);
  selection->Release();
  return true;
}

// Sends the paste command to the tool host as a property change from the view's command group. It
// pastes whatever PutText last placed on the clipboard, and needs the view, its command manager
// and the registered group.
void Paste() {
  tagORVTOOLPROPERTY record{40, 2, nullptr, g_scene.view, g_scene.view_commands,
                            static_cast<int32_t>(g_scene.view_group), static_cast<int32_t>(kPasteItem)};
  KvdToolSendEvent(g_scene.host, nullptr, kToolPropertyChanged, &record);
}

void Prepare() {
  g_host = std::make_unique<kp::ui::null_host::Scope>();
  g_engine.Start();
  Scene& scene = g_scene;
  scene.document = page_bench::NewDocument();
  CKWDoc* data = KvdGetKWDocFromIUnknownNR(scene.document);
  RECT page = *data->GetPageRect();
  InflateRect(&page, -10000, -10000);
  kelvo::test::AddBoxes(scene.document, kBoxes, page, kelvo::test::SolidFills(scene.document, {RGB(240, 200, 0)}), 5);
  RECT middle = page;
  // A quarter comes off each side, leaving the centred half: an area 1000 wide loses 250 left and
  // right and keeps 500.
  InflateRect(&middle, -(page.right - page.left) / 4, -(page.bottom - page.top) / 4);
  if (!PlaceTable(scene, middle)) return;
  scene.document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&scene.server));
  scene.window = page_bench::NewViewWindow(kWidth, kHeight);
  scene.view = page_bench::ShowFirstPage(scene.server, scene.window);
  if (!scene.view) return;
  scene.view->GetViewUIManager(&scene.view_commands, 1);
  scene.view_commands->RegisterGroup(&GUID_UIView, 64, nullptr, 1, &scene.view_group);
  scene.document->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&scene.host));
  scene.host->Start();
  tagORVEVENT_VIEW active{sizeof active, 1, scene.view};
  scene.host->OnEvent(nullptr, kToolViewActive, &active);
  scene.tool = new CTableShapeTool;
  // Of these two references one is dropped after AddTool. The other belongs to the scene until
  // Finish, which lets the benchmark ask the tool for its block.
  scene.tool->AddRef();
  scene.tool->AddRef();
  scene.host->AddTool(scene.tool, nullptr, nullptr, nullptr, 0, nullptr);
  scene.tool->Release();
  // Every cell gets a text: one row of 50 cells pasted 50 times down the table.
  std::string all;
  // Gathers all 50 rows into one text, with tabs between cells and a line end after each row, for
  // a single paste. Row 0 runs from "0,0" to "0,49".
  for (uint32_t r = 0; r < kCells; ++r) {
    for (uint32_t c = 0; c < kCells; ++c) all += std::to_string(r) + "," + std::to_string(c) + (c + 1 < kCells ? "\t" : "\r\n");
  }
  PutText(all);
  Paste();
  // Waits for the drawing, so that set-up work does not run into the first timed iteration.
  scene.view->Synchronize();
}

// Takes the scene down after a partial set-up too: the tool leaves its host before its last
// release, the group is unregistered while its manager is still held, and the engine stops before
// the headless host goes.
void Finish() {
  Scene& scene = g_scene;
  OleSetClipboard(nullptr);
  if (scene.host && scene.tool) {
    scene.host->RemoveTool(scene.tool);
    scene.tool->Release();
  }
  if (scene.host) scene.host->Release();
  if (scene.view_commands) {
    scene.view_commands->UnregisterGroup(scene.view_group);
    scene.view_commands->Release();
  }
  if (scene.view) scene.view->Release();
  if (scene.server) scene.server->Release();
  if (scene.window) DestroyWindow(scene.window);
  if (scene.document) scene.document->Release();
  g_engine.Stop();
  g_host.reset();
}

void BM_TableRedrawAfterCellEdit(benchmark::State& state) {
  if (!g_scene.tool || !g_scene.tool->Block()) {
    state.SkipWithError("no table tool");
    return;
  }
  // Numbers the texts so that each iteration of a run pastes a different one: "edit 1", then "edit
  // 2".
  int edit = 0;
  for (auto _ : state) {
    // Filling the clipboard stays off the clock; the paste and the wait for its drawing are timed.
    state.PauseTiming();
    PutText("edit " + std::to_string(++edit));
    state.ResumeTiming();
    Paste();
    g_scene.view->Synchronize();
  }
}
BENCHMARK(BM_TableRedrawAfterCellEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullPageRedraw(benchmark::State& state) {
  if (!g_scene.view) {
    state.SkipWithError("no view");
    return;
  }
  for (auto _ : state) {
    g_scene.view->DrawDocument(nullptr);
    // Without this wait the time would not be sure to include the finished drawing.
    g_scene.view->Synchronize();
  }
}
// Wall time also counts work done outside the calling thread.
BENCHMARK(BM_FullPageRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, Prepare, Finish); }
