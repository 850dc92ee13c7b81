// SPDX-License-Identifier: GPL-3.0-or-later
// A real page document with one view on a window of the headless host, whole pixels of 254
// document units, its tool host, the document command group registered in the document's UI
// manager with a control that writes down what reaches it, and a tool that answers the current
// fill and pen and writes down the commands fired. Creation tools under test are added to the host and driven by scripted events.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_undo.h"
#include "kba/orv_unknown.h"
#include "kba/style_create.h"
#include "kba/tool_events.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/model/view_mapper.h"
#include "kba/vector/tests/ui_document.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/render/tests/whole_pixels.h"
#include "kba/vector/tools/text_create_tool.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace kelvo::test {

constexpr int kViewWidth = 400, kViewHeight = 300;
constexpr int kUnitsPerPixel = 254;
// The view point of a document point and back, in whole pixels.
constexpr POINT ViewPoint(int x, int y) { return POINT{x, y}; }
constexpr POINT DocPoint(int px, int py) { return POINT{px * kUnitsPerPixel, py * kUnitsPerPixel}; }

// The events of a view that starts drawing the document and that has drawn and shown it.
constexpr uint32_t kViewPassStarted = 417;
constexpr uint32_t kViewPassFinished = 419;

// A tool of the host that answers the style query of the current fill (10) and pen (12) with
// the ids it is given, adding no use, and writes down what other tools send it and how often
// the views drew the document.
class StyleSource final : public IOrvTool {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvTool) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT OnEvent(IOrvTool* sender, uint32_t code, void* data) override {
    if (code == kToolStarted) return S_OK;
    if (code == kToolPropertyChanged) fired.push_back(static_cast<const tagORVTOOLPROPERTY*>(data)->control);
    if (!sender && code == kToolDrawFeedback) ++drawn;
    if (!sender && code == kViewPassStarted) ++passes;
    if (!sender && code == kViewPassFinished) ++finished;
    if (!sender) return S_FALSE;  // what the host passes on, not what a tool sends
    sent.push_back(code);
    if (code == 310) return guide_line_under_press ? S_OK : S_FALSE;
    if (code != 432) return S_FALSE;
    auto* query = static_cast<tagORVEVENT_STYLEQUERY*>(data);
    const auto found = current.find(query->kind);
    if (found == current.end()) return S_FALSE;
    query->answer = found->second;
    return S_OK;
  }
  std::map<uint32_t, uint32_t> current;
  std::vector<uint32_t> sent;
  std::vector<uint32_t> fired;  // the commands fired, by event 26
  int drawn = 0;  // the host's requests to draw the marks after a view drew the document
  int passes = 0;  // the drawing passes the views started
  int finished = 0;  // and finished
  bool guide_line_under_press = false;
};

// Writes down each value a command of the document group is passed ("109 x,y" for points and
// sizes, "N value" otherwise) and answers queries from a table of values.
class CommandLog final : public COrvUnknown<IOrvUICtrlObject, IID_IOrvUICtrlObject> {
 public:
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Invoke(uint32_t, uint32_t item, intptr_t value) override {
    // A command that answers queries keeps a value it is handed (a 32-bit one).
    if (const auto kept = answers.find(item); keeps_values && kept != answers.end() && kept->second.size() == 4) {
      const auto bits = static_cast<uint32_t>(value);
      std::memcpy(kept->second.data(), &bits, 4);
    }
    std::string line = std::to_string(item);
    const auto* pair = reinterpret_cast<const int32_t*>(value);
    if (item == 109 || item == 110) {
      line += pair ? " " + std::to_string(pair[0]) + "," + std::to_string(pair[1]) : " none";
    } else {
      line += " " + std::to_string(value);
    }
    passed.push_back(line);
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t item, intptr_t value) override {
    const auto found = answers.find(item);
    if (found == answers.end()) return S_FALSE;
    std::memcpy(reinterpret_cast<void*>(value), found->second.data(), found->second.size());
    return S_OK;
  }
  // The value a query of the command gets, of the type the tool asks it in.
  template <typename T>
  void Answer(uint32_t command, T value) {
    answers[command].resize(sizeof value);
    std::memcpy(answers[command].data(), &value, sizeof value);
  }
  // The lines passed since the last look, without the status position and size.
  std::vector<std::string> Commands() {
    std::vector<std::string> commands;
    for (const std::string& line : passed) {
      if (line.rfind("109 ", 0) != 0 && line.rfind("110 ", 0) != 0) commands.push_back(line);
    }
    passed.clear();
    return commands;
  }
  std::vector<std::string> passed;
  std::map<uint32_t, std::vector<uint8_t>> answers;
  bool keeps_values = true;
};

inline LRESULT CreationViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

class CreationTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = CreationViewProc;
    window_class.lpszClassName = L"CreationToolView";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"CreationToolView", L"", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth, kViewHeight,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(document_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server_)), S_OK);
    ASSERT_EQ(server_->CreateView(&view_, window_, 0), S_OK);
    ASSERT_EQ(view_->SetCurrentPage(1), S_OK);
    WholePixels();
    ASSERT_EQ(document_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host_)), S_OK);
    ASSERT_EQ(document_->GetUIManager(&manager_), S_OK);
    ASSERT_EQ(manager_->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group_), S_OK);
    commands_ = new CommandLog;
    commands_->AddRef();
    for (uint32_t command = 0; command < 140; ++command) {
      manager_->SetControl(group_, command, commands_);
      manager_->SetStateBits(group_, command, kUIStateEnabled, 0);
    }
    ASSERT_EQ(ui_manager_->RegisterGroup(&GUID_UIDialogData, 64, nullptr, 1, &dialog_group_), S_OK);
    dialog_ = new CommandLog;
    dialog_->AddRef();
    dialog_->keeps_values = false;
    for (uint32_t command = 0; command < 64; ++command) ui_manager_->SetControl(dialog_group_, command, dialog_);
    ASSERT_EQ(styleCreateSolidFill(&fill_, document_, RGB(20, 140, 60), kRecordFill, 0), S_OK);
    ASSERT_EQ(styleCreateSimpleSolidPen(&pen_, document_, 500, RGB(0, 0, 200), kRecordPen), S_OK);
    styles_.current = {{10, fill_}, {12, pen_}};
    ASSERT_EQ(host_->AddTool(&styles_, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    host_->Start();
    tagORVEVENT_VIEW active{16, 1, view_};
    host_->OnEvent(nullptr, kToolViewActive, &active);
  }
  void TearDown() override {
    if (host_) {
      // The view goes inactive first, as a closing window's does: the host and its tools let go
      // of it, so that its last release ends its drawing thread before the library stops (a
      // draw still running then leaves its image to a library already gone).
      if (view_) {
        tagORVEVENT_VIEW inactive{16, 1, view_};
        host_->OnEvent(nullptr, kToolViewInactive, &inactive);
      }
      host_->RemoveTool(&styles_);
      host_->Release();
    }
    if (manager_) {
      manager_->UnregisterGroup(group_);
      manager_->Release();
    }
    if (commands_) commands_->Release();
    if (dialog_) {
      ui_manager_->UnregisterGroup(dialog_group_);
      dialog_->Release();
    }
    if (view_) {
      // The view's drawing thread hands its last results to this thread's queue.
      view_->Synchronize();
      kp::ui::null_host::PumpMessages();
      view_->Release();
    }
    if (server_) server_->Release();
    if (window_) DestroyWindow(window_);
    DocumentTest::TearDown();
  }

  // The view's corner at the document origin, 254 units a pixel.
  void WholePixels() { ASSERT_TRUE(ShowWholePixels(static_cast<CPaint::XOrvView*>(view_), {0, 0})); }

  bool InHost(IOrvTool* tool) {
    tagORVTOOLPOSITION* position = nullptr;
    return host_->FindTool(tool, &position) == S_OK;
  }
  // The one selected object's record; empty unless exactly one is selected.
  std::vector<uint8_t> Made() {
    auto records = SelectedRecords();
    return records.size() == 1 ? records[0] : std::vector<uint8_t>{};
  }
  // Adds a tool at the front of the host; the host holds a reference of it.
  void Add(IOrvTool* tool, void* start = nullptr) {
    ASSERT_EQ(host_->AddTool(tool, nullptr, static_cast<tagEVUSERINITTOOLDATA*>(start), nullptr, 0, nullptr), S_OK);
    tool->Release();
  }
  // A text frame dragged with the text creation tool, which leaves it selected.
  void MakeTextFrame() {
    auto* creator = new CTextCreateTool;
    creator->AddRef();
    Add(creator);
    EXPECT_EQ(Drag({ViewPoint(60, 60), ViewPoint(300, 160)}), S_OK);
    host_->RemoveTool(creator);
  }
  HRESULT Mouse(uint32_t code, POINT at) {
    tagTOOLEVENT_MOUSE record{24, 1, view_, at.x, at.y};
    return host_->OnEvent(nullptr, code, &record);
  }
  HRESULT Key(uint32_t code, uint32_t value) {
    tagTOOLEVENT_KEY record{12, 0, value};
    return host_->OnEvent(nullptr, code, &record);
  }
  HRESULT Wheel(POINT at, int32_t delta) {
    tagTOOLEVENT_WHEEL record{28, 1, view_, at.x, at.y, delta};
    return host_->OnEvent(nullptr, kToolMouseWheel, &record);
  }
  // Press at the first point, moves through the others, release at the last: the release's answer.
  HRESULT Drag(const std::vector<POINT>& points) {
    Mouse(kToolLeftDown, points.front());
    for (size_t i = 1; i < points.size(); ++i) Mouse(kToolMouseMove, points[i]);
    return Mouse(kToolLeftUp, points.back());
  }

  // The document point at the view's top-left corner.
  POINT Corner() {
    IOrvMapper* mapper = nullptr;
    POINT corner{}, at{};
    if (view_->GetDefaultMapper(&mapper) == S_OK) {
      mapper->TransformPoints(&corner, &at, 1, nullptr, nullptr, kMapToDocument);
      mapper->Release();
    }
    return at;
  }
  // How far the view moved since the last look, in pixels.
  POINT Scrolled() {
    const POINT now = Corner();
    const POINT moved{(now.x - corner_.x) / kUnitsPerPixel, (now.y - corner_.y) / kUnitsPerPixel};
    corner_ = now;
    return moved;
  }
  // The capture events (301 taken, 300 given back) the tools sent since the last look.
  std::vector<uint32_t> CaptureEvents() {
    std::vector<uint32_t> events;
    for (uint32_t code : styles_.sent) {
      if (code == 300 || code == 301) events.push_back(code);
    }
    styles_.sent.clear();
    return events;
  }

  // The records of the selected objects, packed in their own types with their styles.
  std::vector<std::vector<uint8_t>> SelectedRecords() {
    std::vector<std::vector<uint8_t>> records;
    IOrvSelection* selection = nullptr;
    if (FAILED(document_->GetSelection(&selection)) || !selection) return records;
    tagORVTRANSPORTHEADER_RT** packed = nullptr;
    uint32_t count = 0;
    if (selection->PackObjects(&packed, &count, 0, 0) == S_OK) {
      for (uint32_t i = 0; i < count; ++i) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(packed[i]);
        records.emplace_back(bytes, bytes + packed[i]->size);
      }
      selection->FreePackedObjects(packed, count);
    }
    selection->Release();
    return records;
  }
  // Where the document snaps the document point of a view point, seen through the view.
  POINT SnapOf(POINT view_point) {
    IOrvMapper* mapper = nullptr;
    POINT mapped = DocPoint(view_point.x, view_point.y), snapped = mapped;
    if (view_->GetDefaultMapper(&mapper) == S_OK) {
      document_->SnapPoint(mapper, 1, &mapped, &snapped, nullptr, 0);
      mapper->Release();
    }
    return snapped;
  }
  // The objects on the base layer of page 1.
  int ObjectCount() {
    int count = 0;
    IOrvObjectEnum* objects = nullptr;
    if (FAILED(document_->CreateObjectEnum(1, 0, &objects)) || !objects) return -1;
    tagOBJECTDATA object{};
    while (objects->Next(&object) == S_OK) ++count;
    objects->Release();
    return count;
  }
  std::string UndoName() {
    IOrvUndoManager* undo = nullptr;
    const char* name = nullptr;
    if (FAILED(document_->GetUndoManager(&undo)) || !undo) return "no manager";
    const HRESULT named = undo->GetUndoName(&name);
    undo->Release();
    return named == S_OK && name ? name : "none";
  }

  // The view's window as a PNG file, as it stands or after the view's pending drawing, and the
  // count of pixels two of them differ in (ImageMagick).
  std::string Photograph(const std::string& name, bool settled = true) {
    if (photos_.empty()) photos_ = MakeTempDir("tool-marks");
    if (settled) {
      view_->Synchronize();
      kp::ui::null_host::PumpMessages();
    }
    const std::string png = (photos_ / (name + ".png")).string();
    EXPECT_TRUE(kp::ui::null_host::DumpSurfacePng(window_, png));
    return png;
  }
  static long Difference(const std::string& a, const std::string& b) {
    const RunResult run = RunProgram("/usr/bin/compare", {"-metric", "AE", a, b, "null:"});
    return run.err.empty() ? -1 : std::stol(run.err);
  }

  kp::ui::null_host::Scope null_host_;
  std::filesystem::path photos_;
  HWND window_ = nullptr;
  IOrvViewServer* server_ = nullptr;
  IOrvView* view_ = nullptr;
  IOrvToolHost* host_ = nullptr;
  IOrvUIManager* manager_ = nullptr;
  uint32_t group_ = 0;
  CommandLog* commands_ = nullptr;
  uint32_t dialog_group_ = 0;  // the dialog-data group of the process's UI manager
  CommandLog* dialog_ = nullptr;
  StyleSource styles_;
  uint32_t fill_ = kNoStyle, pen_ = kNoStyle;
  POINT corner_{};  // where Scrolled looked last
};

}  // namespace kelvo::test
