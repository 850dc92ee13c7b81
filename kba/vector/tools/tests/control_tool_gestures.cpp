// SPDX-License-Identifier: GPL-3.0-or-later
// The control tool on a real view of a real page document: gesture scripts of pointer events
// through the document's tool host move, resize, rotate, skew, mirror and distort a rectangle,
// and the rectangle's frame afterwards is checked against the transformation worked out with
// numpy from the gesture's points; each gesture is one named undo step, Escape cancels
// without one. Keys, tool-bar commands and the hand-over to an object's own tool follow.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <functional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "kba/orv_selection.h"
#include "kba/orv_unknown.h"
#include "kba/tool_plugins.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_undo.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/style_transport.h"
#include "kba/tool_events.h"
#include "kba/vector/document/document_objects.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/render/tests/view_fixture.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tools/control_tool.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/cursor.h"
#include "platform/ui/queue.h"

namespace kelvo::test {
namespace {

// Checks each case, one a line: "name;kind;parameters;frame before;frame after" (document
// units), the expected frame computed from the gesture's points as the transforms define them;
// prints the cases that differ by more than 2 units.
constexpr const char* kOracle = R"(
import sys
import numpy as np

def angle(a, b):
    return np.degrees(np.arctan2(-(b[1] - a[1]), b[0] - a[0])) % 360

def round15(d):
    whole = int(d)
    rest = int(np.fmod(whole, 15))
    whole -= rest
    if abs(rest) > 7:
        whole += 15 if rest > 0 else -15
    return whole % 360

def rotation(c, degrees):
    t = np.radians(degrees)
    turn = np.array([[np.cos(t), np.sin(t)], [-np.sin(t), np.cos(t)]])
    return lambda p: c + turn @ (p - c)

def foot(a, b, p):
    d = b - a
    return a + d * np.dot(p - a, d) / np.dot(d, d)

def transform(kind, q):
    if kind == 'move':
        return lambda p: p + q[0:2]
    if kind == 'resize':
        l, t, r, b, handle, px, py, ctrl = q
        corner = {1: (l, t), 3: (r, t), 5: (r, b), 7: (l, b)}
        opposite = {1: (r, b), 3: (l, b), 5: (l, t), 7: (r, t)}
        mid = ((l + r) // 2, (t + b) // 2)
        at = {2: (mid[0], t), 4: (r, mid[1]), 6: (mid[0], b), 8: (l, mid[1])}
        if handle in (4, 8):
            h = np.array([px, at[handle][1]])
        elif handle in (2, 6):
            h = np.array([at[handle][0], py])
        elif ctrl:
            h = np.array([px, py])
        else:
            h = foot(np.array(corner[handle]), np.array(opposite[handle]), np.array([px, py]))
        w, ht = r - l, b - t
        fixed = {1: (r, b), 2: (l, b), 3: (l, b), 4: (l, b), 5: (l, t), 6: (l, t), 7: (r, t), 8: (r, t)}[handle]
        sx = {1: (r - h[0]) / w, 3: (h[0] - l) / w, 4: (h[0] - l) / w, 5: (h[0] - l) / w,
              7: (r - h[0]) / w, 8: (r - h[0]) / w}.get(handle, 1)
        sy = {1: (b - h[1]) / ht, 2: (b - h[1]) / ht, 3: (b - h[1]) / ht, 5: (h[1] - t) / ht,
              6: (h[1] - t) / ht, 7: (h[1] - t) / ht}.get(handle, 1)
        f = np.array(fixed)
        return lambda p: f + np.array([sx, sy]) * (p - f)
    if kind == 'rotate':
        cx, cy, hx, hy, px, py, ctrl = q
        c = np.array([cx, cy])
        d = angle(c, (px, py)) - angle(c, (hx, hy))
        return rotation(c, round15(d) if ctrl else d)
    if kind == 'skew':
        l, t, r, b, handle, dx, dy, ctrl = q
        origin, end = {2: ((l, b), (l + dx, t)), 6: ((l, t), (l + dx, b)),
                       4: ((l, t), (r, t + dy)), 8: ((r, t), (l, t + dy))}[handle]
        f = angle(origin, end)
        if ctrl:
            f = round(f / 15) * 15
        o = np.array(origin)
        if handle in (2, 6):
            s = np.tan(np.radians(90 - f))
            return lambda p: np.array([p[0] - s * (p[1] - o[1]), p[1]])
        s = np.tan(np.radians(f))
        return lambda p: np.array([p[0], p[1] - s * (p[0] - o[0])])
    if kind == 'rotateline':
        return rotation(q[0:2], angle(q[0:2], q[2:4]))
    if kind == 'mirrorline':
        a, d = q[0:2], q[2:4] - q[0:2]
        u = d / np.linalg.norm(d)
        return lambda p: 2 * (a + u * np.dot(p - a, u)) - p
    if kind == 'corner':
        return None
    raise ValueError(kind)

for line in open(sys.argv[1]):
    name, kind, params, before, after = line.strip().split(';')
    q = np.array([float(v) for v in params.split()])
    b = np.array([float(v) for v in before.split()]).reshape(4, 2)
    a = np.array([float(v) for v in after.split()]).reshape(4, 2)
    if kind == 'corner':
        expected = b.copy()
        expected[int(q[0])] = q[1:3]
    else:
        f = transform(kind, q)
        expected = np.array([f(p) for p in b])
    if np.max(np.abs(expected - a)) > 2:
        print(name, 'expected', np.round(expected).astype(int).tolist(), 'got', a.astype(int).tolist())
)";

constexpr uint32_t kShift = VK_LSHIFT, kCtrl = VK_LCONTROL, kAlt = VK_LMENU;

// An editing tool that an object's class names, made by the component engine in the hand-over.
class EditingTool final : public CBaseTool {
 public:
  static int made;
  static int joined;  // attached to a tool host

 protected:
  HRESULT OnAttach(HWND mainframe) override {
    ++joined;
    return CBaseTool::OnAttach(mainframe);
  }
};
int EditingTool::made = 0;
int EditingTool::joined = 0;

IUnknown* MakeEditingTool() {
  ++EditingTool::made;
  auto* tool = new EditingTool;
  tool->AddRef();  // the maker's reference, which the component engine hands on
  return tool;
}

constexpr IID IID_ValueStore = {0x5A5A0086, 0x4100, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};

// The editor's store of the document's values: one 32-bit value an item, handed over as the
// value itself and read through the item's control by address.
class ValueStore final : public COrvUnknown<IOrvUICtrlObject, IID_ValueStore> {
 public:
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Invoke(uint32_t, uint32_t item, intptr_t value) override {
    values[item] = static_cast<int32_t>(value);
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t item, intptr_t at) override {
    std::memcpy(reinterpret_cast<void*>(at), &values[item], sizeof(int32_t));
    return S_OK;
  }
  std::map<uint32_t, int32_t> values;
};

// A tool that hears the document's commands and the control tool's notice of a command, as
// the other tools do.
class CommandListener final : public CBaseTool {
 public:
  std::vector<uint32_t> heard;
  int notices = 0;

 protected:
  HRESULT OnUICommand(void*, IOrvView* view, IOrvUIManager*, uint32_t, uint32_t command) override {
    if (!view) heard.push_back(command);
    return S_FALSE;
  }
  void OnEvent303() override { ++notices; }
};

class ControlToolGestures : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_EQ(document_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&tools_)), S_OK);
    ASSERT_EQ(tools_->Start(), S_FALSE);
    ASSERT_EQ(document_->GetSelection(&selection_), S_OK);
    ASSERT_EQ(document_->GetUndoManager(&undo_), S_OK);
    view_ = Show();
    ASSERT_NE(view_, nullptr);
    WholePixels(view_, {0, 0});
    ASSERT_EQ(view_->DrawDocument(nullptr), S_OK);
    ASSERT_EQ(view_->Synchronize(), S_OK);
    tcProcessCalls(0);
    HWND window = nullptr;
    view_->GetHWND(&window);
    SetForegroundWindow(window);
    SetFocus(window);
    ASSERT_EQ(KvdSetKeyTrackingHost(tools_), S_OK);
    ASSERT_EQ(view_->CreateViewMapper(&mapper_, 0), S_OK);
    // A snapping grid of one unit keeps every point where it is: the expected transformations
    // follow from the gestures' points alone.
    tagORVGRIDDATA* grid = data_->GetGridData();
    grid->flags |= kGridSnap | kGridShown;
    grid->step_x = grid->step_y = 1;
    // The command groups of the document and of the view, as the editor's windows register them.
    IOrvUIManager* document_manager = nullptr;
    ASSERT_EQ(document_->GetUIManager(&document_manager), S_OK);
    Register(document_manager, GUID_UIDocument);
    document_manager->Release();
    IOrvUIManager* view_manager = nullptr;
    ASSERT_EQ(view_->GetViewUIManager(&view_manager, 1), S_OK);
    Register(view_manager, GUID_UIView);
    view_manager->Release();
    tool_ = new CControlTool;
    tool_->AddRef();
    ASSERT_EQ(tools_->AddTool(tool_, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    tagORVEVENT_VIEW active{sizeof active, 1, view_};
    tools_->OnEvent(nullptr, kToolViewActive, &active);
    KgiRegisterClass(CLSID_RectShapeTool, MakeEditingTool);
    EditingTool::made = EditingTool::joined = 0;
  }
  void TearDown() override {
    if (view_) view_->Synchronize();
    tcProcessCalls(0);
    KgiRegisterClass(CLSID_RectShapeTool, nullptr);
    KvdSetKeyTrackingHost(nullptr);
    if (tool_) {
      tools_->RemoveTool(tool_);
      tool_->Release();
    }
    if (mapper_) mapper_->Release();
    if (undo_) undo_->Release();
    if (selection_) selection_->Release();
    if (tools_) tools_->Release();
    ViewTest::TearDown();
  }

  static void Register(IOrvUIManager* manager, const GUID& group) {
    int32_t index = -1;
    if (manager->FindGroup(&group, &index) == S_OK && index >= 0) return;
    uint32_t made = 0;
    ASSERT_EQ(manager->RegisterGroup(&group, 200, nullptr, 1, &made), S_OK);
  }
  // The settings group of the process's manager, registered when the editor has not done so.
  static int32_t OptionGroup(IOrvUIManager* options) {
    int32_t group = -1;
    if (options->FindGroup(&GUID_UIDialogData, &group) == S_OK && group >= 0) return group;
    uint32_t index = 0;
    return options->RegisterGroup(&GUID_UIDialogData, 64, nullptr, 1, &index) == S_OK ? static_cast<int32_t>(index)
                                                                                       : -1;
  }
  // The rectangle of two pixels in document units, left top first.
  RECT DocRect(POINT a, POINT b) {
    const POINT p = Doc(a), q = Doc(b);
    return RECT{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
  }
  POINT Doc(POINT pixel) {
    POINT out{};
    mapper_->TransformPoints(&pixel, &out, 1, nullptr, nullptr, kMapToDocument);
    return out;
  }
  // A fresh selected rectangle on the pixels (100, 80) to (200, 130), alone on the page.
  void FreshBox() {
    selection_->SelectAll(1);
    selection_->DeleteObjects();
    const POINT a = Doc({100, 80}), b = Doc({200, 130});
    IOrvObject* box = Box(document_, RECT{a.x, a.y, b.x, b.y}, fills_[0]);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(document_->InsertObject(box, 1, 0, &box_), S_OK);
    box->Release();
    ASSERT_EQ(selection_->Select(&box_), S_OK);
    bounds_ = RECT{a.x, a.y, b.x, b.y};
    view_->DrawDocument(nullptr);
    Settle();
  }
  std::vector<POINT> Frame(const tagOBJECTDATA& object) {
    void* found = nullptr;
    if (document_->GetObjectInterface(&object, &found) != S_OK || !found) return {};
    auto* shape = static_cast<IOrvObject*>(found);
    POINT* frame = nullptr;
    shape->GetFramePoints(&frame);
    std::vector<POINT> points(frame, frame + 4);
    shape->Release();
    return points;
  }
  std::vector<POINT> BoxFrame() { return Frame(box_); }
  size_t ObjectCount() {
    selection_->SelectAll(1);
    const tagSELECTIONINFO* info = nullptr;
    const size_t count = selection_->GetInfo(&info) == S_OK ? info->top_level : 0;
    selection_->DeselectAll();
    selection_->Select(&box_);
    return count;
  }

  HRESULT Mouse(uint32_t code, POINT pixel) {
    tagTOOLEVENT_MOUSE record{sizeof record, 1, view_, pixel.x, pixel.y};
    return KvdToolSendEvent(tools_, nullptr, code, &record);
  }
  HRESULT Key(uint32_t key) {
    tagTOOLEVENT_KEY record{sizeof record, 0, key};
    return KvdToolSendEvent(tools_, nullptr, kToolKey, &record);
  }
  // Press, moves in four steps to the end, release.
  HRESULT Drag(POINT from, POINT to) {
    Mouse(kToolLeftDown, from);
    for (int i = 1; i <= 4; ++i) {
      Mouse(kToolMouseMove, {from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    }
    return Mouse(kToolLeftUp, to);
  }
  void Click(POINT at) {
    Mouse(kToolLeftDown, at);
    Mouse(kToolLeftUp, at);
  }
  // Modifier keys go through the engine's hooks as a window's message loop removes them.
  void Hold(const std::vector<uint32_t>& keys, bool down) {
    for (uint32_t key : keys) kp::ui::InjectKey(key, down);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  // The manager of the view's or the document's group, with a reference, and the group's number.
  IOrvUIManager* Manager(bool of_view, int32_t* group) {
    IOrvUIManager* manager = nullptr;
    if (of_view) {
      view_->GetViewUIManager(&manager, 1);
    } else {
      document_->GetUIManager(&manager);
    }
    manager->FindGroup(of_view ? &GUID_UIView : &GUID_UIDocument, group);
    return manager;
  }
  // A command of the view's group as the view's tool bar sends it, or of the document's group
  // as the editor's menu does.
  HRESULT SendCommand(bool of_view, uint32_t number) {
    tagORVTOOLPROPERTY record{};
    record.manager = Manager(of_view, &record.group);
    record.second = of_view ? view_ : nullptr;
    record.control = static_cast<int32_t>(number);
    const HRESULT result = KvdToolSendEvent(tools_, nullptr, kToolPropertyChanged, &record);
    record.manager->Release();
    return result;
  }
  uint32_t CommandState(bool of_view, uint32_t number) {
    int32_t group = -1;
    IOrvUIManager* manager = Manager(of_view, &group);
    uint32_t state = 0;
    manager->GetState(static_cast<uint32_t>(group), number, &state);
    manager->Release();
    return state;
  }
  HRESULT ViewCommand(uint32_t number) { return SendCommand(true, number); }
  HRESULT DocumentCommand(uint32_t number) { return SendCommand(false, number); }
  uint32_t ViewCommandState(uint32_t number) { return CommandState(true, number); }
  uint32_t DocumentCommandState(uint32_t number) { return CommandState(false, number); }
  std::string UndoName() {
    const char* name = nullptr;
    undo_->GetUndoName(&name);
    return name ? name : "(none)";
  }
  void Settle() {
    view_->Synchronize();
    tcProcessCalls(0);
  }
  std::string Crop(const std::string& png, int x, int y, int width, int height) {
    const std::string out = png + "." + std::to_string(x) + "." + std::to_string(y) + ".png";
    RunProgram("/usr/bin/convert", {png, "-crop",
                                    std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) +
                                        "+" + std::to_string(y),
                                    "+repage", out});
    return out;
  }
  size_t Steps() { return static_cast<CUndoManager*>(undo_)->StepCount(); }
  // The box's whole record with its style references.
  std::vector<uint8_t> BoxRecord() {
    void* found = nullptr;
    std::vector<uint8_t> record;
    if (document_->GetObjectInterface(&box_, &found) != S_OK || !found) return record;
    auto* box = static_cast<IOrvObject*>(found);
    uint32_t size = 0;
    if (box->GetRecordSize(0, &size, 0) == S_OK) {
      record.resize(size);
      auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
      if (box->PackRecord(0, size, header, 0) != S_OK) record.clear();
    }
    box->Release();
    return record;
  }
  // The fill style of the box FreshBox made.
  uint32_t BoxFill() {
    void* found = nullptr;
    uint32_t id = 0;
    if (document_->GetObjectInterface(&box_, &found) == S_OK && found) {
      static_cast<IOrvObject*>(found)->GetStyle(kStyleKindFill, &id);
      static_cast<IOrvObject*>(found)->Release();
    }
    return id;
  }
  static std::string Points(const std::vector<POINT>& points) {
    std::string text;
    for (const POINT& p : points) text += std::to_string(p.x) + " " + std::to_string(p.y) + " ";
    return text;
  }
  void SetCopySwitch(bool on) {
    IOrvUIManager* manager = nullptr;
    ASSERT_EQ(document_->GetUIManager(&manager), S_OK);
    int32_t group = -1;
    ASSERT_EQ(manager->FindGroup(&GUID_UIDocument, &group), S_OK);
    if (on) {
      manager->SetStateBits(static_cast<uint32_t>(group), 108, 1, 0);
    } else {
      manager->ClearStateBits(static_cast<uint32_t>(group), 108, 1, 0);
    }
    manager->Release();
  }

  IOrvToolHost* tools_ = nullptr;
  IOrvSelection* selection_ = nullptr;
  IOrvUndoManager* undo_ = nullptr;
  CPaint::XOrvView* view_ = nullptr;
  IOrvMapper* mapper_ = nullptr;
  CControlTool* tool_ = nullptr;
  tagOBJECTDATA box_{};
  RECT bounds_{};
};

TEST_F(ControlToolGestures, GesturesHandTheSelectionThePartsMatrixInOneNamedUndoStep) {
  // Handles of the box's pixels (100, 80) to (200, 130), clockwise from the left top.
  const POINT handles[9] = {{}, {100, 80}, {150, 80}, {200, 80}, {200, 105}, {200, 130}, {150, 130}, {100, 130}, {100, 105}};
  struct Row {
    std::string name;
    std::string kind;
    std::vector<uint32_t> keys;
    int handle;       // the pressed handle; 0 presses inside the box
    POINT to;         // where the drag ends, in pixels
    std::string undo;
    bool rotate_mode = false;
  };
  std::vector<Row> rows = {
      {"move", "move", {}, 0, {160, 140}, "Move"},
      {"move with Alt", "move", {kAlt}, 0, {130, 60}, "Move"},
      {"rotate with the rotate mode", "rotate", {}, 3, {240, 140}, "Rotate", true},
      {"rotate by 15 degree steps", "rotate", {kCtrl}, 3, {240, 140}, "Rotate", true},
      {"rotate from a corner with Shift", "rotate", {kShift}, 5, {150, 190}, "Rotate"},
      {"skew the top side", "skew", {}, 2, {180, 80}, "Skew", true},
      {"skew the right side", "skew", {}, 4, {200, 150}, "Skew", true},
      {"skew the bottom by 15 degree steps", "skew", {kCtrl}, 6, {120, 130}, "Skew", true},
      {"skew the left side with Shift", "skew", {kShift}, 8, {100, 60}, "Skew"},
  };
  for (int handle = 1; handle <= 8; ++handle) {
    rows.push_back({"resize " + std::to_string(handle), "resize", {}, handle,
                    {handles[handle].x + 23, handles[handle].y + 17}, "Resize"});
  }
  for (int handle : {1, 3, 5, 7}) {
    rows.push_back({"resize freely " + std::to_string(handle), "resize", {kCtrl}, handle,
                    {handles[handle].x - 13, handles[handle].y + 29}, "Resize"});
  }
  std::ostringstream cases;
  for (const Row& row : rows) {
    FreshBox();
    if (row.rotate_mode) {
      Click({150, 105});  // a click on the selected object turns to the rotate mode
      ASSERT_EQ(tool_->mode(), CControlTool::Mode::kRotate) << row.name;
    }
    const std::vector<POINT> before = BoxFrame();
    const size_t steps = Steps();
    // The rotate and skew arrows stand 8 pixels out at the corners and 10 at the sides.
    POINT press = row.handle ? handles[row.handle] : POINT{150, 105};
    if (row.rotate_mode) {
      const int out = row.handle % 2 ? 8 : 10;
      if (row.handle == 1 || row.handle == 7 || row.handle == 8) press.x -= out;
      if (row.handle == 3 || row.handle == 5 || row.handle == 4) press.x += out;
      if (row.handle == 1 || row.handle == 3 || row.handle == 2) press.y -= out;
      if (row.handle == 5 || row.handle == 7 || row.handle == 6) press.y += out;
      if (row.handle % 2 == 0 && (row.handle == 2 || row.handle == 6)) press.x = 150;
    }
    const POINT centre = tool_->centre();
    Hold(row.keys, true);
    uint32_t held = 0;
    KvdGetModifierState(&held);
    EXPECT_EQ(held != 0, !row.keys.empty()) << row.name << " " << held;
    Drag(press, row.to);
    Hold(row.keys, false);
    EXPECT_EQ(Steps(), steps + 1) << row.name;
    EXPECT_EQ(UndoName(), row.undo) << row.name;
    const bool ctrl = !row.keys.empty() && row.keys[0] == kCtrl;
    const POINT s = Doc(press), e = Doc(row.to);
    const RECT& b = bounds_;
    std::ostringstream params;
    if (row.kind == "move") {
      params << e.x - s.x << ' ' << e.y - s.y;
    } else if (row.kind == "resize") {
      params << b.left << ' ' << b.top << ' ' << b.right << ' ' << b.bottom << ' ' << row.handle << ' ' << e.x << ' '
             << e.y << ' ' << ctrl;
    } else if (row.kind == "rotate") {
      const POINT corner = Doc(handles[row.handle]);
      const POINT c = row.rotate_mode ? centre : POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
      params << c.x << ' ' << c.y << ' ' << corner.x << ' ' << corner.y << ' ' << e.x << ' ' << e.y << ' ' << ctrl;
    } else {
      params << b.left << ' ' << b.top << ' ' << b.right << ' ' << b.bottom << ' ' << row.handle << ' ' << e.x - s.x
             << ' ' << e.y - s.y << ' ' << ctrl;
    }
    cases << row.name << ';' << row.kind << ';' << params.str() << ';' << Points(before) << ';' << Points(BoxFrame())
          << '\n';
  }
  EXPECT_EQ(PythonVerdict(kOracle, cases.str()), "");
}

TEST_F(ControlToolGestures, LineAndCornerGesturesAndTheirCommands) {
  std::ostringstream cases;
  struct Row {
    std::string name;
    uint32_t command;  // the view command that arms the gesture
    std::vector<uint32_t> keys;
    POINT from, to;
    std::string kind, undo;
  };
  const Row rows[] = {
      {"rotate by line", 7, {}, {60, 200}, {130, 160}, "rotateline", "Rotate"},
      {"mirror by line", 5, {}, {60, 200}, {250, 150}, "mirrorline", "Mirror"},
      {"mirror by line with Shift", 5, {kShift}, {60, 60}, {250, 250}, "mirrorline", "Mirror"},
  };
  const auto command = [this](uint32_t number) { return ViewCommand(number); };
  const auto checked = [this](uint32_t number) { return (ViewCommandState(number) & 1) != 0; };
  for (const Row& row : rows) {
    FreshBox();
    command(row.command);
    EXPECT_TRUE(checked(row.command)) << row.name;
    const std::vector<POINT> before = BoxFrame();
    const size_t steps = Steps();
    Hold(row.keys, true);
    Drag(row.from, row.to);
    Hold(row.keys, false);
    EXPECT_EQ(Steps(), steps + 1) << row.name;
    EXPECT_EQ(UndoName(), row.undo) << row.name;
    EXPECT_FALSE(checked(row.command)) << row.name << ": unchecked after the gesture";
    EXPECT_EQ(tool_->state(), CControlTool::State::kIdle) << row.name;
    const POINT s = Doc(row.from), e = Doc(row.to);
    cases << row.name << ';' << row.kind << ';' << s.x << ' ' << s.y << ' ' << e.x << ' ' << e.y << ';'
          << Points(before) << ';' << Points(BoxFrame()) << '\n';
  }
  // Four corners: the dragged corner goes where the pointer is, the others stay.
  FreshBox();
  command(6);
  EXPECT_EQ(tool_->mode(), CControlTool::Mode::kFourCorners);
  EXPECT_TRUE(checked(6));
  const std::vector<POINT> before = BoxFrame();
  Drag({200, 130}, {230, 150});
  const POINT moved = Doc({230, 150});
  cases << "four corners;corner;2 " << moved.x << ' ' << moved.y << ';' << Points(before) << ';' << Points(BoxFrame())
        << '\n';
  EXPECT_EQ(tool_->mode(), CControlTool::Mode::kFourCorners) << "the distortion keeps the mode";
  // Away from the corners a press finds nothing, not even the object under it.
  const std::vector<POINT> distorted = BoxFrame();
  const size_t steps = Steps();
  Drag({150, 105}, {170, 125});
  EXPECT_EQ(Points(BoxFrame()), Points(distorted));
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Key(kToolKeyEscape), S_OK);
  EXPECT_EQ(tool_->mode(), CControlTool::Mode::kResize);
  EXPECT_FALSE(checked(6));
  EXPECT_EQ(PythonVerdict(kOracle, cases.str()), "");
}

TEST_F(ControlToolGestures, CopiesEscapeAndClicks) {
  FreshBox();
  const std::vector<POINT> before = BoxFrame();
  size_t steps = Steps();
  // Escape during a drag: the box stays, no step.
  Mouse(kToolLeftDown, {150, 105});
  Mouse(kToolMouseMove, {170, 120});
  Mouse(kToolMouseMove, {190, 130});
  EXPECT_EQ(Key(kToolKeyEscape), S_OK);
  Mouse(kToolLeftUp, {190, 130});
  EXPECT_EQ(Points(BoxFrame()), Points(before));
  EXPECT_EQ(Steps(), steps);

  // Ctrl makes the move work on a copy; so does the copy switch.
  for (bool by_switch : {false, true}) {
    FreshBox();
    steps = Steps();
    if (by_switch) SetCopySwitch(true);
    if (!by_switch) Hold({kCtrl}, true);
    Drag({150, 105}, {170, 140});
    if (!by_switch) Hold({kCtrl}, false);
    SetCopySwitch(false);
    EXPECT_EQ(Steps(), steps + 1) << by_switch;
    EXPECT_EQ(UndoName(), "Move") << by_switch;
    EXPECT_EQ(Points(BoxFrame()), Points(before)) << "the original stays";
    EXPECT_EQ(ObjectCount(), 2u) << by_switch;
  }

  // A press that moves 3 pixels toggles the modes instead of moving.
  FreshBox();
  steps = Steps();
  Drag({150, 105}, {153, 105});
  EXPECT_EQ(tool_->mode(), CControlTool::Mode::kRotate);
  Drag({120, 95}, {120, 98});  // away from the rotation centre in the box's middle
  EXPECT_EQ(tool_->mode(), CControlTool::Mode::kResize);
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Points(BoxFrame()), Points(before));

  // A click on empty space clears the selection; with Shift and Ctrl a press on the box starts
  // a rubber band that selects it again.
  Click({300, 250});
  EXPECT_EQ(selection_->GetInfo(nullptr), S_FALSE);
  Hold({kShift, kCtrl}, true);
  Drag({90, 70}, {210, 140});
  Hold({kShift, kCtrl}, false);
  EXPECT_EQ(selection_->IsSelected(&box_), S_OK);
  EXPECT_EQ(Steps(), steps);
}

TEST_F(ControlToolGestures, KeysNudgeDeleteAndClear) {
  IOrvUIManager* options = KvdGetGlobalUIManager(1);
  ASSERT_NE(options, nullptr);
  const int32_t group = OptionGroup(options);
  ASSERT_GE(group, 0);
  options->SetState(static_cast<uint32_t>(group), 34, 1000, 0);
  options->SetState(static_cast<uint32_t>(group), 35, 100, 0);
  struct Row {
    uint32_t key;
    bool ctrl;
    POINT offset;
  };
  const Row rows[] = {
      {kToolKeyLeft, false, {-1000, 0}}, {kToolKeyRight, false, {1000, 0}}, {kToolKeyUp, false, {0, -1000}},
      {kToolKeyDown, false, {0, 1000}},  {kToolKeyLeft, true, {-100, 0}},   {kToolKeyDown, true, {0, 100}},
  };
  for (const Row& row : rows) {
    FreshBox();
    const std::vector<POINT> before = BoxFrame();
    if (row.ctrl) Hold({kCtrl}, true);
    EXPECT_EQ(Key(row.key), S_OK);
    if (row.ctrl) Hold({kCtrl}, false);
    std::vector<POINT> expected = before;
    for (POINT& p : expected) p = {p.x + row.offset.x, p.y + row.offset.y};
    EXPECT_EQ(Points(BoxFrame()), Points(expected)) << row.key << (row.ctrl ? " with Ctrl" : "");
  }
  // No nudge in the rotate mode, in the four-corner mode, nor while a press holds the mouse.
  const std::pair<const char*, std::function<void()>> still[] = {
      {"rotate mode", [this] { Click({150, 105}); }},
      {"four corners", [this] { ViewCommand(6); }},
      {"mouse held", [this] { Mouse(kToolLeftDown, {150, 105}); }},
  };
  for (const auto& [what, enter] : still) {
    FreshBox();
    const std::vector<POINT> before = BoxFrame();
    enter();
    EXPECT_EQ(Key(kToolKeyRight), S_FALSE) << what;
    EXPECT_EQ(Points(BoxFrame()), Points(before)) << what;
    Key(kToolKeyEscape);
    Key(kToolKeyEscape);
  }
  options->Release();

  // Delete fires the view's delete command, which the tool hands to the selection.
  FreshBox();
  IOrvUIManager* view_manager = nullptr;
  ASSERT_EQ(view_->GetViewUIManager(&view_manager, 1), S_OK);
  int32_t view_group = -1;
  ASSERT_EQ(view_manager->FindGroup(&GUID_UIView, &view_group), S_OK);
  view_manager->SetStateBits(static_cast<uint32_t>(view_group), 17, kUIStateEnabled, 0);
  view_manager->Release();
  EXPECT_EQ(Key(kToolKeyDelete), S_OK);
  EXPECT_EQ(ObjectCount(), 0u);
  EXPECT_EQ(UndoName(), "Delete");

  // Escape with nothing special going on clears the selection; a second one is harmless.
  FreshBox();
  EXPECT_EQ(Key(kToolKeyEscape), S_OK);
  EXPECT_EQ(selection_->GetInfo(nullptr), S_FALSE);
  EXPECT_EQ(Key(kToolKeyEscape), S_OK);
}

TEST_F(ControlToolGestures, ToolBarCommandsMirrorAndSwitchModes) {
  const auto command = [this](uint32_t number) { return ViewCommand(number); };
  using Mode = CControlTool::Mode;
  using State = CControlTool::State;
  struct Row {
    const char* what;
    uint32_t command;
    HRESULT answer;
    Mode mode;
    State state;
    bool mirrored_vertically, mirrored_horizontally, cleared;
  };
  const Row rows[] = {
      {"mirror top to bottom", 3, S_OK, Mode::kResize, State::kIdle, true, false, false},
      {"mirror left to right", 4, S_OK, Mode::kResize, State::kIdle, false, true, false},
      {"arm mirror by line", 5, S_OK, Mode::kResize, State::kMirrorByLineArmed, false, false, false},
      {"four corners", 6, S_OK, Mode::kFourCorners, State::kIdle, false, false, false},
      {"arm rotate by line", 7, S_OK, Mode::kResize, State::kRotateByLineArmed, false, false, false},
      {"clear the selection", 21, S_FALSE, Mode::kResize, State::kIdle, false, false, true},
      {"a command the tool leaves alone", 99, S_FALSE, Mode::kResize, State::kIdle, false, false, false},
  };
  for (const Row& row : rows) {
    FreshBox();
    Key(kToolKeyEscape);  // back to the idle state
    selection_->Select(&box_);
    const std::vector<POINT> before = BoxFrame();
    const size_t steps = Steps();
    EXPECT_EQ(command(row.command), row.answer) << row.what;
    EXPECT_EQ(tool_->mode(), row.mode) << row.what;
    EXPECT_EQ(tool_->state(), row.state) << row.what;
    const std::vector<POINT> after = BoxFrame();
    // The box's frame mirrored: its corners change places along one axis.
    const bool vertical = after[0].y == before[3].y && after[3].y == before[0].y && after[0].x == before[0].x;
    const bool horizontal = after[0].x == before[1].x && after[1].x == before[0].x && after[0].y == before[0].y;
    EXPECT_EQ(vertical, row.mirrored_vertically) << row.what << ": " << Points(after);
    EXPECT_EQ(horizontal, row.mirrored_horizontally) << row.what << ": " << Points(after);
    EXPECT_EQ(Steps(), steps + (vertical || horizontal ? 1 : 0)) << row.what;
    if (vertical || horizontal) EXPECT_EQ(UndoName(), "Mirror") << row.what;
    EXPECT_EQ(selection_->GetInfo(nullptr) == S_FALSE, row.cleared) << row.what;
  }
}

TEST_F(ControlToolGestures, ADoubleClickedObjectGoesToTheToolItsClassNames) {
  FreshBox();
  IOrvUIManager* manager = nullptr;
  ASSERT_EQ(document_->GetUIManager(&manager), S_OK);
  int32_t group = -1;
  ASSERT_EQ(manager->FindGroup(&GUID_UIDocument, &group), S_OK);
  ASSERT_EQ(manager->SetStateBits(static_cast<uint32_t>(group), 3, kUIStateEnabled, 0), S_OK);
  // The double click fires the document's shape-editing command, which every tool hears.
  Click({150, 105});
  Mouse(kToolLeftDouble, {150, 105});
  Mouse(kToolLeftUp, {150, 105});
  EXPECT_EQ(tool_->mode(), CControlTool::Mode::kShapeEditing);
  EXPECT_EQ(EditingTool::made, 1) << "the rectangle names its tool";
  EXPECT_EQ(EditingTool::joined, 1) << "the rectangle's tool joined the host";
  // A click another tool passes on selects the object under it and hands it over too.
  const POINT a = Doc({250, 180}), b = Doc({300, 220});
  IOrvObject* second = Box(document_, RECT{a.x, a.y, b.x, b.y}, fills_[2]);
  tagOBJECTDATA placed{};
  ASSERT_EQ(document_->InsertObject(second, 1, 0, &placed), S_OK);
  second->Release();
  struct {
    uint32_t size, version;
    IOrvView* view;
    POINT at;
  } click{24, 1, view_, {270, 200}};
  static_assert(sizeof click == 24);
  KvdToolSendEvent(tools_, nullptr, 309, &click);
  EXPECT_EQ(selection_->IsSelected(&placed), S_OK);
  EXPECT_EQ(selection_->IsSelected(&box_), S_FALSE);
  EXPECT_EQ(EditingTool::joined, 2);
  // Leaving and entering again without a single selected object: nothing takes over.
  tagORVTOOLPROPERTY record{};
  record.manager = manager;
  record.group = group;
  record.control = 2;
  EXPECT_EQ(KvdToolSendEvent(tools_, nullptr, kToolPropertyChanged, &record), S_OK);
  EXPECT_EQ(tool_->mode(), CControlTool::Mode::kResize);
  selection_->DeselectAll();
  EXPECT_EQ(manager->FireCommand(static_cast<uint32_t>(group), 3), S_OK);
  EXPECT_EQ(tool_->mode(), CControlTool::Mode::kShapeEditing);
  EXPECT_EQ(EditingTool::made, 2) << "no third tool";
  manager->Release();
}

// After an undo an armed line command ends when nothing is left selected.
TEST_F(ControlToolGestures, AnUndoEndsAnArmedLineWithoutASelection) {
  FreshBox();
  ASSERT_EQ(ViewCommand(7), S_OK);
  ASSERT_EQ(tool_->state(), CControlTool::State::kRotateByLineArmed);
  selection_->DeselectAll();
  ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(tool_->state(), CControlTool::State::kIdle);
  EXPECT_EQ(ViewCommandState(7) & 1, 0u);
}

// The selection's handles are painted in exclusive-or when the host asks for the tool's marks:
// drawn twice they are gone, and a view of another page gets none.
TEST_F(ControlToolGestures, HandlesArePaintedOnceForTheSelectionOnTheShownPage) {
  FreshBox();
  selection_->DeselectAll();
  Settle();
  const std::string bare = Photograph(view_, "unselected");
  selection_->Select(&box_);
  Settle();
  const std::string shown = Photograph(view_, "selected");
  EXPECT_GT(Difference(Crop(bare, 96, 76, 9, 9), Crop(shown, 96, 76, 9, 9)), 0) << "the left top handle";
  ASSERT_EQ(tools_->DrawFeedback(nullptr, tool_), S_OK);
  EXPECT_EQ(Difference(bare, Photograph(view_, "painted twice")), 0);
  ASSERT_EQ(tools_->DrawFeedback(nullptr, tool_), S_OK);
  EXPECT_EQ(Difference(shown, Photograph(view_, "painted again")), 0);
  // A repaint of the view keeps them whole.
  ASSERT_EQ(view_->DrawDocument(nullptr), S_OK);
  Settle();
  EXPECT_EQ(Difference(shown, Photograph(view_, "repainted")), 0);
  // Shown on another page, the view gets no handles.
  ASSERT_EQ(document_->AddPageAfter(1), S_OK) << "a second page";
  ASSERT_EQ(view_->SetCurrentPage(2), S_OK);
  Settle();
  const std::string other = Photograph(view_, "other page");
  ASSERT_EQ(tools_->DrawFeedback(nullptr, tool_), S_OK);
  EXPECT_EQ(Difference(other, Photograph(view_, "other page painted")), 0);
}

// The tool paints its handles and picked outlines only into a view that shows their page: the
// same view, switched to another page, is left untouched.
TEST_F(ControlToolGestures, MarksArePaintedOnlyIntoAViewOfTheirPage) {
  IOrvUIManager* options = KvdGetGlobalUIManager(1);
  ASSERT_NE(options, nullptr);
  const int32_t option_group = OptionGroup(options);
  ASSERT_GE(option_group, 0);
  ASSERT_EQ(document_->AddPageAfter(1), S_OK) << "a second page";
  // The pixels one paint of the tool's marks lights on a blank canvas.
  const auto lit_on_page = [this](uint32_t page) {
    EXPECT_EQ(view_->SetCurrentPage(page), S_OK);
    DibCanvas canvas(400, 300);
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    tagORVTOOLFEEDBACK paint{uint64_t{40} | (uint64_t{2} << 32), view_, mapper_, canvas.dc(), nullptr};
    tool_->OnEvent(nullptr, kToolDrawFeedback, &paint);
    size_t lit = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) lit += canvas.At(x, y) != 0;
    EXPECT_EQ(view_->SetCurrentPage(1), S_OK);
    return lit;
  };
  const auto pick_box = [&] {
    options->SetState(static_cast<uint32_t>(option_group), 50, 1, 0);  // keep the original
    ASSERT_EQ(DocumentCommand(126), S_FALSE);
    selection_->DeselectAll();
  };
  const struct {
    const char* marks;
    std::function<void()> make;
  } rows[] = {{"handles", [] {}}, {"picked outline", pick_box}};
  for (const auto& row : rows) {
    FreshBox();
    row.make();
    EXPECT_GT(lit_on_page(1), 0u) << row.marks;
    EXPECT_EQ(lit_on_page(2), 0u) << row.marks << " on a view of another page";
  }
  options->SetState(static_cast<uint32_t>(option_group), 50, 0, 0);
  options->Release();
}

// A change of mode or of the selection takes the old handles away before the new ones come.
TEST_F(ControlToolGestures, HandlesOfTheOldStateGoAsTheModeOrTheSelectionChanges) {
  FreshBox();
  selection_->DeselectAll();
  Settle();
  const std::string bare = Photograph(view_, "unselected");
  // Where the bottom side's resize handle stands, clear of the rotate mode's skew arrow.
  const auto handle6 = [&](const std::string& png) { return Crop(png, 147, 127, 7, 5); };
  selection_->Select(&box_);
  const std::string resize = Photograph(view_, "resize mode");
  ASSERT_GT(Difference(handle6(bare), handle6(resize)), 0);
  Click({150, 105});
  ASSERT_EQ(tool_->mode(), CControlTool::Mode::kRotate);
  EXPECT_EQ(Difference(handle6(bare), handle6(Photograph(view_, "rotate mode"))), 0);
  selection_->DeselectAll();
  EXPECT_EQ(Difference(bare, Photograph(view_, "deselected")), 0) << "no handles left behind";
}

// The views hold their drawing while a drag runs: a redraw asked for meanwhile starts once the
// drag has ended.
TEST_F(ControlToolGestures, ViewsHoldTheirDrawingDuringADrag) {
  FreshBox();
  const auto passes = [this] { return Events(kViewEventPassFinished); };
  Mouse(kToolLeftDown, {150, 105});
  Mouse(kToolMouseMove, {170, 125});
  const long before = passes();
  ASSERT_EQ(view_->DrawDocument(nullptr), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tcProcessCalls(0);
  EXPECT_EQ(passes(), before) << "no pass during the drag";
  Mouse(kToolLeftUp, {170, 125});
  Settle();
  EXPECT_GT(passes(), before) << "the held redraw after it";
}

// Each selected object shows a small mark while the selection holds 50 objects at most.
TEST_F(ControlToolGestures, ObjectMarksShowForFiftyObjectsAndNotForFiftyOne) {
  selection_->SelectAll(1);
  selection_->DeleteObjects();
  std::vector<tagOBJECTDATA> boxes;
  for (int i = 0; i < 51; ++i) {
    const POINT a = Doc({60 + 16 * (i % 17), 60 + 16 * (i / 17)});
    const POINT b = Doc({70 + 16 * (i % 17), 70 + 16 * (i / 17)});
    IOrvObject* box = Box(document_, RECT{a.x, a.y, b.x, b.y}, fills_[1]);
    tagOBJECTDATA placed{};
    ASSERT_EQ(document_->InsertObject(box, 1, 0, &placed), S_OK);
    box->Release();
    boxes.push_back(placed);
  }
  view_->DrawDocument(nullptr);
  Settle();
  // Inside the bounds, away from the eight handles.
  const auto inside = [&](const std::string& png) { return Crop(png, 66, 65, 120, 34); };
  const std::string none = inside(Photograph(view_, "no selection"));
  for (int i = 0; i < 50; ++i) selection_->Select(&boxes[i]);
  Settle();
  EXPECT_GT(Difference(none, inside(Photograph(view_, "fifty"))), 0) << "50 objects show their marks";
  selection_->Select(&boxes[50]);
  Settle();
  EXPECT_EQ(Difference(none, inside(Photograph(view_, "fifty-one"))), 0) << "51 objects show none";
}

// The cursor over a handle and during a drag, from the screen position of the pointer.
TEST_F(ControlToolGestures, CursorsFollowTheHandleUnderThePointerAndTheDrag) {
  FreshBox();
  HWND window = nullptr;
  view_->GetHWND(&window);
  const auto hover = [&](POINT pixel) {
    POINT screen = pixel;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    SetCursor(nullptr);
    tagORVEVENT_VIEW record{sizeof record, 1, view_};
    const HRESULT taken = KvdToolSendEvent(tools_, nullptr, kToolSetCursor, &record);
    return taken == S_OK ? GetCursor() : nullptr;
  };
  const HCURSOR nwse = LoadCursorW(nullptr, IDC_SIZENWSE), ns = LoadCursorW(nullptr, IDC_SIZENS);
  const HCURSOR nesw = LoadCursorW(nullptr, IDC_SIZENESW), we = LoadCursorW(nullptr, IDC_SIZEWE);
  struct Row {
    POINT at;
    HCURSOR cursor;
  };
  const Row rows[] = {
      {{100, 80}, nwse}, {{150, 80}, ns},  {{200, 80}, nesw}, {{200, 105}, we}, {{205, 135}, nwse},
      {{150, 130}, ns},  {{95, 125}, nesw}, {{100, 105}, we},  {{206, 136}, nullptr}, {{150, 105}, nullptr},
  };
  for (const Row& row : rows) EXPECT_EQ(hover(row.at), row.cursor) << row.at.x << "," << row.at.y;
  Hold({kShift}, true);
  EXPECT_EQ(hover({150, 80}), we) << "with Shift a side skews along itself";
  Hold({kShift}, false);
  Mouse(kToolLeftDown, {150, 105});
  Mouse(kToolMouseMove, {170, 125});
  EXPECT_EQ(hover({170, 125}), LoadCursorW(nullptr, IDC_SIZEALL));
  Key(kToolKeyEscape);
}

// The drag preview in exclusive-or: a rubber band drawn once changes pixels on its outline
// only; hidden by the host (event 10) the window is as before, shown again (11) it is back.
TEST_F(ControlToolGestures, TheDragPreviewIsDrawnOnceAndTakenAwayByASecondDrawing) {
  Click({300, 250});  // nothing selected: no handles on the window
  const std::string bare = Photograph(view_, "bare");
  Mouse(kToolLeftDown, {240, 180});
  Mouse(kToolMouseMove, {260, 200});
  Mouse(kToolMouseMove, {290, 210});
  ASSERT_EQ(tool_->state(), CControlTool::State::kRubberBand);
  const std::string band = Photograph(view_, "band");
  EXPECT_GT(Difference(bare, band), 0);
  // Every changed pixel lies on the outline from (240, 180) to (289, 209): none inside it, none
  // outside it.
  EXPECT_EQ(Difference(Crop(bare, 241, 181, 48, 28), Crop(band, 241, 181, 48, 28)), 0);
  EXPECT_EQ(Difference(Crop(bare, 240, 180, 50, 30), Crop(band, 240, 180, 50, 30)), Difference(bare, band));
  ASSERT_EQ(tools_->OnEvent(nullptr, 10, nullptr), S_FALSE);
  EXPECT_EQ(Difference(bare, Photograph(view_, "hidden")), 0) << "drawn twice, the preview is gone";
  ASSERT_EQ(tools_->OnEvent(nullptr, 11, nullptr), S_FALSE);
  EXPECT_EQ(Difference(band, Photograph(view_, "shown")), 0);
  Mouse(kToolLeftUp, {290, 210});
  EXPECT_EQ(Difference(bare, Photograph(view_, "released")), 0);

  // A move shows the bounds and the object's frame at the moved place, and nothing of them
  // stays once the host hides the preview.
  FreshBox();
  const std::string handles = Photograph(view_, "handles");
  Mouse(kToolLeftDown, {150, 105});
  Mouse(kToolMouseMove, {170, 125});
  Mouse(kToolMouseMove, {180, 135});
  ASSERT_EQ(tool_->state(), CControlTool::State::kMove);
  const std::string moving = Photograph(view_, "moving");
  EXPECT_GT(Difference(handles, moving), 0);
  EXPECT_GT(Difference(Crop(handles, 225, 128, 10, 60), Crop(moving, 225, 128, 10, 60)), 0)
      << "the moved right side at x 230";
  ASSERT_EQ(tools_->OnEvent(nullptr, 10, nullptr), S_FALSE);
  EXPECT_EQ(Difference(handles, Photograph(view_, "move hidden")), 0);
  ASSERT_EQ(tools_->OnEvent(nullptr, 11, nullptr), S_FALSE);
  EXPECT_EQ(Key(kToolKeyEscape), S_OK);
  EXPECT_EQ(Difference(handles, Photograph(view_, "move cancelled")), 0);
}

// The view commands bound to the selection, each on two overlapping boxes with the first one
// selected: what the document holds afterwards, read back, the undo step each change made and
// the tool's answer (handled, or passed on to the next tool).
TEST_F(ControlToolGestures, ViewCommandsHandTheSelectionItsOperations) {
  IOrvUIManager* options = KvdGetGlobalUIManager(1);
  ASSERT_NE(options, nullptr);
  const int32_t option_group = OptionGroup(options);
  ASSERT_GE(option_group, 0);
  options->SetState(static_cast<uint32_t>(option_group), 36, 1000, 0);
  options->SetState(static_cast<uint32_t>(option_group), 37, 500, 0);
  options->Release();
  IOrvVirtualLayers* layers = nullptr;
  ASSERT_EQ(document_->GetVirtualLayers(&layers), S_OK);
  int32_t second_layer = -1;
  ASSERT_EQ(layers->AddLayer(0, &second_layer, nullptr, nullptr, 0), S_OK);
  tagOBJECTDATA other{};
  const auto info = [this] {
    const tagSELECTIONINFO* figures = nullptr;
    selection_->GetInfo(&figures);
    return *figures;
  };
  // The object on top where both boxes lie.
  const auto top = [this] {
    const POINT overlap = Doc({190, 125});
    tagOBJECTDATA found{};
    document_->FindObjectAtPoint(&overlap, 10, 1, 0x78, &found, nullptr);
    return found.object;
  };
  const auto select_both = [&] {
    selection_->Select(&box_);
    selection_->Select(&other);
  };
  struct Row {
    uint32_t command;
    std::function<void()> before;
    HRESULT answer;
    std::string undo;  // "" when the command records nothing
    std::function<bool()> after;
  };
  const auto nothing = [] {};
  auto* listener = new CommandListener;
  listener->AddRef();
  ASSERT_EQ(tools_->AddTool(listener, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  // The commands the other tools hear of first; the stacking commands and the page's unlock
  // go unannounced.
  const std::set<uint32_t> unannounced = {8, 9, 10, 11, 19};
  const Row rows[] = {
      {8, nothing, S_OK, "Bring to Front", [&] { return top() == box_.object; }},
      {9, nothing, S_OK, "Bring Forward", [&] { return top() == box_.object; }},
      {10, [&] { selection_->BringToFront(); }, S_OK, "Send Backward", [&] { return top() == other.object; }},
      {11, [&] { selection_->BringToFront(); }, S_OK, "Send to Back", [&] { return top() == other.object; }},
      {12, select_both, S_FALSE, "Group", [&] { return info().top_groups == 1 && info().top_level == 1; }},
      {13, [&] { select_both(), selection_->Group(); }, S_FALSE, "Ungroup", [&] { return info().top_level == 2; }},
      {14, nothing, S_OK, "Duplicate", [&] { return ObjectCount() == 3; }},
      {15, [&] { selection_->DeselectAll(); }, S_FALSE, "", [&] { return info().top_level == 2; }},
      {16, nothing, S_FALSE, "",
       [&] { return selection_->IsSelected(&other) == S_OK && selection_->IsSelected(&box_) == S_FALSE; }},
      {18, nothing, S_FALSE, "Lock",
       [&] { return selection_->GetInfo(nullptr) == S_FALSE && selection_->Select(&box_) != S_OK; }},
      {19, [&] { selection_->LockObjects(); }, S_FALSE, "Unlock", [&] { return selection_->Select(&box_) == S_OK; }},
      {20, [&] { layers->SetCurrentLayer(second_layer); }, S_FALSE, "Move to Layer",
       [&] {
         selection_->SelectLayer(1, second_layer, 0);
         return info().top_level == 1;
       }},
      {22, nothing, S_FALSE, "Convert to Curves", [&] { return info().type_totals[kObjectCurve] == 1; }},
      {23, [&] { selection_->DeselectAll(); }, S_FALSE, "", [&] { return info().top_level == 2; }},
      {24, nothing, S_FALSE, "", [&] { return selection_->GetInfo(nullptr) == S_FALSE; }},
      {25, nothing, S_FALSE, "", [&] { return info().top_level == 2; }},
      {29, select_both, S_FALSE, "Combine", [&] { return ObjectCount() == 1; }},
      {30, [&] { select_both(), selection_->Combine(); }, S_FALSE, "Break Apart", [&] { return ObjectCount() == 2; }},
      {33, select_both, S_FALSE, "Create Blend", [&] { return info().type_totals[kObjectBlendBegin] == 1; }},
      {34, [&] { select_both(), selection_->CreateBlend(5, 0, 0); }, S_FALSE, "Remove Blend",
       [&] { return info().type_totals[kObjectBlendBegin] == 0; }},
      {35, [&] { select_both(), selection_->CreateBlend(5, 0, 0); }, S_FALSE, "Reverse Blend",
       [&] { return info().type_totals[kObjectBlendBegin] == 1; }},
      {38,
       [&] {
         tagTRANSFORMMATRIX2D turn{};
         const POINT middle = Doc({150, 105});
         mtMakeRotationMatrix(&turn, nullptr, middle.x, middle.y, 30);
         selection_->TransformObjects(&turn);
       },
       S_OK, "Straighten",
       [&] {
         const std::vector<POINT> frame = BoxFrame();
         return frame[0].y == frame[1].y && frame[0].x == frame[3].x;
       }},
  };
  for (const Row& row : rows) {
    FreshBox();
    layers->SetCurrentLayer(0);
    const POINT a = Doc({180, 115}), b = Doc({260, 160});
    IOrvObject* second = Box(document_, RECT{a.x, a.y, b.x, b.y}, fills_[2]);
    ASSERT_EQ(document_->InsertObject(second, 1, 0, &other), S_OK);
    second->Release();
    row.before();
    const size_t steps = Steps();
    listener->notices = 0;
    EXPECT_EQ(ViewCommand(row.command), row.answer) << row.command;
    EXPECT_EQ(listener->notices, unannounced.count(row.command) ? 0 : 1) << row.command;
    EXPECT_EQ(Steps(), steps + (row.undo.empty() ? 0 : 1)) << row.command;
    if (!row.undo.empty()) EXPECT_EQ(UndoName(), row.undo) << row.command;
    EXPECT_TRUE(row.after()) << row.command;
  }
  tools_->RemoveTool(listener);
  listener->Release();
  layers->Release();
}

// The outline commands on two boxes, the second covering the first one's right half: the
// union and the intersection of both; the second picked as a cutter, kept or taken away by
// the option, shown in blue on its page and cut out of the first; the commands' enable states.
TEST_F(ControlToolGestures, OutlinesAreCombinedPickedAndCutOut) {
  IOrvUIManager* options = KvdGetGlobalUIManager(1);
  ASSERT_NE(options, nullptr);
  const int32_t option_group = OptionGroup(options);
  ASSERT_GE(option_group, 0);
  const auto keep_originals = [&](uint32_t keep) {
    options->SetState(static_cast<uint32_t>(option_group), 50, keep, 0);
  };
  tagOBJECTDATA cutter{};
  const auto selected_bounds = [this] {
    const tagSELECTIONINFO* info = nullptr;
    selection_->GetInfo(&info);
    const RECT b = info->bounds;
    return RECT{std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
                std::max(b.top, b.bottom)};
  };
  const auto two_boxes = [&] {
    FreshBox();
    const POINT a = Doc({150, 60}), b = Doc({260, 160});
    IOrvObject* second = Box(document_, RECT{a.x, a.y, b.x, b.y}, fills_[2]);
    ASSERT_EQ(document_->InsertObject(second, 1, 0, &cutter), S_OK);
    second->Release();
    selection_->Select(&cutter);
  };
  const RECT left_half = DocRect({100, 80}, {150, 130});
  const RECT overlap = DocRect({150, 80}, {200, 130});
  const RECT both = DocRect({100, 60}, {260, 160});
  const auto near = [](const RECT& a, const RECT& b) {
    return std::abs(a.left - b.left) <= 2 && std::abs(a.top - b.top) <= 2 && std::abs(a.right - b.right) <= 2 &&
           std::abs(a.bottom - b.bottom) <= 2;
  };
  struct Row {
    uint32_t command;
    std::string undo;
    RECT bounds;
  };
  keep_originals(0);
  for (const Row& row : {Row{124, "Union", both}, Row{125, "Intersection", overlap}}) {
    two_boxes();
    const size_t steps = Steps();
    EXPECT_EQ(DocumentCommand(row.command), S_FALSE) << row.command;
    EXPECT_EQ(Steps(), steps + 1) << row.command;
    EXPECT_EQ(UndoName(), row.undo) << row.command;
    const RECT made = selected_bounds();
    EXPECT_TRUE(near(made, row.bounds)) << row.command << ": " << made.left << " " << made.top << " " << made.right
                                        << " " << made.bottom << " for " << row.bounds.left << " " << row.bounds.top
                                        << " " << row.bounds.right << " " << row.bounds.bottom;
    selection_->SelectAll(1);
    EXPECT_EQ(selection_->GetInfo(nullptr) == S_OK ? selection_->GetFirst() == selection_->GetLastItem() : false, true)
        << "the originals are gone, the result stands alone";
  }

  // Without picked outlines the cut does nothing.
  two_boxes();
  size_t steps = Steps();
  EXPECT_EQ(DocumentCommand(128), S_FALSE);
  EXPECT_EQ(Steps(), steps);
  // Picked and kept: the cut is offered, and the first box loses its right half.
  keep_originals(1);
  selection_->Deselect(&box_);
  EXPECT_EQ(DocumentCommand(126), S_FALSE);
  EXPECT_EQ(Steps(), steps);
  EXPECT_NE(DocumentCommandState(127) & kUIStateEnabled, 0u);
  EXPECT_NE(DocumentCommandState(128) & kUIStateEnabled, 0u);
  // The picked outline shows in blue in the view; drawn a second time it is gone.
  selection_->DeselectAll();
  view_->DrawDocument(nullptr);
  Settle();
  const std::string shown = Photograph(view_, "picked");
  ASSERT_EQ(tools_->DrawFeedback(nullptr, tool_), S_OK);
  const std::string bare = Photograph(view_, "picked painted twice");
  EXPECT_GT(Difference(Crop(bare, 240, 100, 30, 20), Crop(shown, 240, 100, 30, 20)), 0) << "the cutter's right edge";
  ASSERT_EQ(tools_->DrawFeedback(nullptr, tool_), S_OK);
  steps = Steps();
  selection_->Select(&box_);
  EXPECT_EQ(DocumentCommand(128), S_FALSE);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(UndoName(), "Cut Out");
  EXPECT_TRUE(near(selected_bounds(), left_half));
  EXPECT_EQ(DocumentCommandState(127) & kUIStateEnabled, 0u);
  EXPECT_EQ(DocumentCommandState(126) & kUIStateEnabled, 0u);
  steps = Steps();
  EXPECT_EQ(DocumentCommand(128), S_FALSE) << "the picked outlines are used up";
  EXPECT_EQ(Steps(), steps);

  // Picked and not kept: the cutter goes in a step of its own, and the cut is not offered.
  two_boxes();
  keep_originals(0);
  IOrvUIManager* manager = nullptr;
  ASSERT_EQ(document_->GetUIManager(&manager), S_OK);
  int32_t group = -1;
  manager->FindGroup(&GUID_UIDocument, &group);
  manager->ClearStateBits(static_cast<uint32_t>(group), 128, kUIStateEnabled, 0);
  manager->Release();
  selection_->Deselect(&box_);
  steps = Steps();
  EXPECT_EQ(DocumentCommand(126), S_FALSE);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(UndoName(), "Pick Outlines");
  EXPECT_EQ(ObjectCount(), 1u);
  EXPECT_EQ(DocumentCommandState(128) & kUIStateEnabled, 0u);
  // Nothing selected: nothing is picked, the pick commands are switched off and the option's
  // control shows it.
  auto* pick_control = new ValueStore;
  pick_control->AddRef();
  pick_control->values[56] = 1;
  options->SetControl(static_cast<uint32_t>(option_group), 56, pick_control);
  selection_->DeselectAll();
  EXPECT_EQ(DocumentCommand(126), S_FALSE);
  EXPECT_EQ(DocumentCommandState(127) & kUIStateEnabled, 0u);
  EXPECT_EQ(DocumentCommandState(126) & kUIStateEnabled, 0u);
  EXPECT_EQ(pick_control->values[56], 0);
  options->SetControl(static_cast<uint32_t>(option_group), 56, nullptr);
  pick_control->Release();
  options->Release();
}

// The control tool as the page engine's own drawing program hosts it.
class DrawingProgramControlTool final : public CControlTool {
 protected:
  bool HostIsDrawingProgram() const override { return true; }
};

// The shortcut keys: a character event with a key of the table held down runs the first such
// key's action; the active tool's variant steps and wraps; nothing with a modifier held, for
// another key, or outside the engine's own drawing program.
TEST_F(ControlToolGestures, ShortcutKeysSwitchToolsStepVariantsAndShowTheGuides) {
  FreshBox();
  int32_t group = -1;
  IOrvUIManager* manager = Manager(false, &group);
  auto* store = new ValueStore;
  store->AddRef();
  for (uint32_t item : {0u, 1u, 4u, 5u, 6u}) manager->SetControl(static_cast<uint32_t>(group), item, store);
  for (uint32_t command = 2; command <= 8; ++command) {
    manager->SetStateBits(static_cast<uint32_t>(group), command, kUIStateEnabled, 0);
  }
  auto* listener = new CommandListener;
  listener->AddRef();
  ASSERT_EQ(tools_->AddTool(listener, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  const auto press = [&](std::vector<uint32_t> keys) {
    listener->heard.clear();
    Hold(keys, true);
    tagTOOLEVENT_KEY record{sizeof record, 0, 'x'};
    const HRESULT answer = KvdToolSendEvent(tools_, nullptr, kToolChar, &record);
    std::reverse(keys.begin(), keys.end());
    Hold(keys, false);
    return answer;
  };
  EXPECT_EQ(press({'1'}), S_FALSE) << "the suite's own programs have no shortcut keys";
  EXPECT_TRUE(listener->heard.empty());
  tools_->RemoveTool(tool_);
  tool_->Release();
  tool_ = new DrawingProgramControlTool;
  tool_->AddRef();
  ASSERT_EQ(tools_->AddTool(tool_, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  tagORVEVENT_VIEW active{sizeof active, 1, view_};
  tools_->OnEvent(nullptr, kToolViewActive, &active);

  IOrvVirtualLayers* layers = nullptr;
  ASSERT_EQ(document_->GetVirtualLayers(&layers), S_OK);
  const auto shown = [&](int32_t layer) {
    const uint32_t id = 1;
    int64_t value = -1;
    layers->Properties(0, layer, &id, &value, 1);
    return value;
  };
  struct Row {
    std::vector<uint32_t> keys;
    HRESULT answer;
    std::vector<uint32_t> fired;
  };
  store->values[1] = 7;
  const Row rows[] = {
      {{'1'}, S_OK, {2}},
      {{VK_NUMPAD1}, S_OK, {2}},
      {{'2'}, S_OK, {3}},
      {{'6'}, S_OK, {8}},
      {{VK_NUMPAD7}, S_OK, {7}},
      {{VK_OEM_3}, S_OK, {7}},
      {{'7', '1'}, S_OK, {2}},  // the table's order decides
      {{VK_DECIMAL}, S_OK, {}},
      {{'X'}, S_FALSE, {}},
      {{kShift, '1'}, S_FALSE, {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(press(row.keys), row.answer) << row.keys.back();
    EXPECT_EQ(listener->heard, row.fired) << row.keys.back();
    DocumentCommand(2);
  }
  // The guide lines and the grid, shown and hidden.
  for (const auto& [key, layer] : {std::pair<uint32_t, int32_t>{'L', -2}, {'G', -1}}) {
    const int64_t before = shown(layer);
    EXPECT_EQ(press({key}), S_OK);
    EXPECT_EQ(shown(layer), before ? 0 : 1) << static_cast<char>(key);
    press({key});
    EXPECT_EQ(shown(layer), before) << static_cast<char>(key);
  }
  // The zoom keys zoom the view as its own zoom codes do: the same part of the page is shown.
  const auto shown_part = [this] {
    Settle();
    IOrvMapper* now = nullptr;
    view_->CreateViewMapper(&now, 0);
    POINT pixels[2] = {{0, 0}, {300, 300}}, out[2]{};
    now->TransformPoints(pixels, out, 2, nullptr, nullptr, kMapToDocument);
    now->Release();
    return Points({out[0], out[1]});
  };
  const std::pair<uint32_t, uint32_t> zooms[] = {{'Q', 7}, {VK_SUBTRACT, 7}, {'W', 6}, {VK_ADD, 6}, {'E', 1},
                                                 {VK_MULTIPLY, 1}, {'A', 3}, {'D', 8}};
  // Each from one step into the whole page, which sets the view's zoom afresh.
  const auto start = [&] {
    view_->Zoom(1, nullptr);
    view_->Zoom(6, nullptr);
    return shown_part();
  };
  for (const auto& [key, code] : zooms) {
    const std::string before = start();
    view_->Zoom(code, nullptr);
    const std::string expected = shown_part();
    EXPECT_NE(expected, before) << key;
    start();
    EXPECT_EQ(press({key}), S_OK) << key;
    EXPECT_EQ(shown_part(), expected) << key;
  }
  WholePixels(view_, {0, 0});
  // "I" inverts the selection on the view's page.
  const POINT a = Doc({250, 180}), b = Doc({300, 220});
  IOrvObject* second = Box(document_, RECT{a.x, a.y, b.x, b.y}, fills_[2]);
  tagOBJECTDATA other{};
  ASSERT_EQ(document_->InsertObject(second, 1, 0, &other), S_OK);
  second->Release();
  selection_->DeselectAll();
  selection_->Select(&box_);
  EXPECT_EQ(press({'I'}), S_OK);
  EXPECT_EQ(selection_->IsSelected(&other), S_OK);
  EXPECT_EQ(selection_->IsSelected(&box_), S_FALSE);

  // "3" while tool 4 is active steps its variant and wraps after the fifth; "4" wraps at the
  // count of standard shapes, "5" between two variants; another tool's variant stays.
  struct Step {
    uint32_t key, item;
    int32_t from;
    std::vector<int32_t> seen;
  };
  const int32_t shapes = static_cast<int32_t>(KvdCAPGetStdShapeToolCount());
  const Step steps[] = {
      {'3', 4, 0, {1, 2, 3, 4, 0}},
      {'4', 5, std::max(shapes - 1, 0), {0}},
      {'5', 6, 0, {1, 0}},
  };
  for (const Step& step : steps) {
    store->values[0] = static_cast<int32_t>(step.item);
    store->values[step.item] = step.from;
    for (int32_t expected : step.seen) {
      EXPECT_EQ(press({step.key}), S_OK);
      EXPECT_EQ(store->values[step.item], expected) << static_cast<char>(step.key);
      EXPECT_EQ(listener->heard, std::vector<uint32_t>{step.item}) << static_cast<char>(step.key);
    }
    store->values[0] = 2;
    press({step.key});
    EXPECT_EQ(store->values[step.item], step.seen.back()) << "not the active tool";
  }
  layers->Release();
  tools_->RemoveTool(listener);
  listener->Release();
  for (uint32_t item : {0u, 1u, 4u, 5u, 6u}) manager->SetControl(static_cast<uint32_t>(group), item, nullptr);
  store->Release();
  manager->Release();
}

// A tool that names the current style of each kind it is given, as the editor's palettes do.
class CurrentStyles final : public CBaseTool {
 public:
  std::map<uint32_t, uint32_t> styles;

 protected:
  void OnRangeEvent(IOrvTool*, uint32_t code, void* record) override {
    auto* query = static_cast<tagORVEVENT_STYLEQUERY*>(record);
    if (code == 432 && styles.count(query->kind)) query->answer = styles[query->kind];
  }
};

// The fill command applies the current fill to the selected box in one undo step and the view
// shows the box in its new colour; without a selection nothing happens.
TEST_F(ControlToolGestures, TheCurrentFillGoesToTheSelectedObjects) {
  FreshBox();
  auto* palette = new CurrentStyles;
  palette->AddRef();
  palette->styles[10] = fills_[1];
  ASSERT_EQ(tools_->AddTool(palette, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  const auto colour_at_middle = [this] {
    Settle();
    const std::string png = Photograph(view_, "filled");
    return RunProgram("/usr/bin/convert", {png, "-crop", "1x1+150+105", "-format", "%[pixel:p]", "info:"}).out;
  };
  const std::string before = colour_at_middle();
  size_t steps = Steps();
  EXPECT_EQ(DocumentCommand(114), S_OK);
  EXPECT_EQ(BoxFill(), fills_[1]);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(UndoName(), "Apply Fill");
  EXPECT_EQ(colour_at_middle(), "srgb(20,140,60)") << "was " << before;
  selection_->DeselectAll();
  steps = Steps();
  EXPECT_EQ(DocumentCommand(114), S_FALSE);
  EXPECT_EQ(Steps(), steps);
  tools_->RemoveTool(palette);
  palette->Release();
}

// Undoing an applied fill gives back exactly the earlier box, its fill included, and redoing
// applies it again, whether the fill command applied it or a palette dropped it on the selection.
TEST_F(ControlToolGestures, AnAppliedFillIsUndoneAndRedone) {
  auto* palette = new CurrentStyles;
  palette->AddRef();
  palette->styles[10] = fills_[1];
  ASSERT_EQ(tools_->AddTool(palette, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  const auto drop = [this] {
    void* found = nullptr;
    ASSERT_EQ(document_->QueryInterface(IID_IOrvTransportCore, &found), S_OK);
    auto* core = static_cast<IOrvTransportCore*>(found);
    void* channel = nullptr;
    ASSERT_EQ(core->OpenDocumentChannel(&channel), S_OK);
    const uint32_t style = fills_[1], slot = 1;
    int32_t id = -1;
    KvdUndoStartTracking(document_, nullptr, nullptr);
    EXPECT_EQ(styleTransportApplyStyles(&id, document_, channel, kReceiveApplyToSelection, &style, &slot, 1), S_OK);
    KvdUndoStopTracking(document_);
    core->CloseChannel(channel, 0);
    core->Release();
  };
  const struct {
    const char* name;
    std::function<void()> apply;
  } rows[] = {{"fill command", [this] { EXPECT_EQ(DocumentCommand(114), S_OK); }}, {"palette drop", drop}};
  for (const auto& row : rows) {
    FreshBox();
    const std::vector<uint8_t> before = BoxRecord();
    ASSERT_FALSE(before.empty());
    row.apply();
    ASSERT_EQ(BoxFill(), fills_[1]) << row.name;
    const std::vector<uint8_t> applied = BoxRecord();
    ASSERT_EQ(undo_->Undo(), S_OK) << row.name;
    EXPECT_EQ(BoxFill(), fills_[0]) << row.name << ": undone";
    EXPECT_EQ(BoxRecord(), before) << row.name << ": undone";
    ASSERT_EQ(undo_->Redo(), S_OK) << row.name;
    EXPECT_EQ(BoxRecord(), applied) << row.name << ": redone";
  }
  tools_->RemoveTool(palette);
  palette->Release();
}

// In shape editing the curve command turns the edited object into a curve and hands that to
// the curve's own tool, or leaves shape editing when no tool takes curves; selecting all and
// inverting do nothing there.
TEST_F(ControlToolGestures, InShapeEditingTheCurveCommandHandsTheNewCurveOn) {
  int32_t group = -1;
  IOrvUIManager* manager = Manager(false, &group);
  for (uint32_t command : {2u, 3u}) manager->SetStateBits(static_cast<uint32_t>(group), command, kUIStateEnabled, 0);
  manager->Release();
  for (const bool curve_tool : {true, false}) {
    KgiRegisterClass(CLSID_CurveShapeTool, curve_tool ? MakeEditingTool : nullptr);
    FreshBox();
    EditingTool::made = 0;
    ASSERT_EQ(DocumentCommand(3), S_OK);
    ASSERT_EQ(tool_->mode(), CControlTool::Mode::kShapeEditing);
    ASSERT_EQ(EditingTool::made, 1) << "the rectangle's tool";
    const POINT a = Doc({250, 180}), b = Doc({300, 220});
    IOrvObject* second = Box(document_, RECT{a.x, a.y, b.x, b.y}, fills_[2]);
    tagOBJECTDATA other{};
    ASSERT_EQ(document_->InsertObject(second, 1, 0, &other), S_OK);
    second->Release();
    for (uint32_t command : {15u, 16u}) {
      ViewCommand(command);
      EXPECT_EQ(selection_->IsSelected(&box_), S_OK) << command;
      EXPECT_EQ(selection_->IsSelected(&other), S_FALSE) << command;
    }
    EXPECT_EQ(ViewCommand(22), S_FALSE);
    const tagSELECTIONINFO* info = nullptr;
    ASSERT_EQ(selection_->GetInfo(&info), S_OK);
    EXPECT_EQ(info->type_totals[kObjectCurve], 1);
    EXPECT_EQ(EditingTool::made, curve_tool ? 2 : 1) << curve_tool;
    EXPECT_EQ(tool_->mode(), curve_tool ? CControlTool::Mode::kShapeEditing : CControlTool::Mode::kResize)
        << curve_tool;
    DocumentCommand(2);
  }
  KgiRegisterClass(CLSID_CurveShapeTool, nullptr);
}

}  // namespace
}  // namespace kelvo::test
