// SPDX-License-Identifier: GPL-3.0-or-later
// The tools on a page view in a real window under a window manager (openbox), driven through the
// X server by xdotool: the standard-shape tool draws a rectangle, the control tool selects it with
// a click, moves it with a drag, turns to the rotate mode with a second click and rotates it by a
// corner's arrow, a rubber band selects it together with a second rectangle, and the curve tool
// draws a closed curve node by node. Each step waits until its effect shows in the document; at
// the end the document is read back record by record (the rotation worked out with numpy) and
// the screen is photographed. Exits 0 only when every step and check passed.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_unknown.h"
#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/tool_events.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/document/document_objects.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/render/tests/view_scene.h"
#include "kba/vector/render/tests/whole_pixels.h"
#include "kba/vector/tests/ui_document.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/curve_create_tool.h"
#include "kba/vector/tools/std_shape_create_tool.h"
#include "kba/vector/tools/tests/curve_pack.h"
#include "kba/vector/tools/tests/window_steps.h"
#include "kba/vector/transport/transport_records.h"
#include "klu/tests/child_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/messages.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tests/xdotool_run.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTickMs = 100;
constexpr int kLeft = 60, kTop = 60, kWidth = 640, kHeight = 480;
constexpr int kUnitsPerPixel = kWholePixelUnits;
// Document points come from whole pixels: a half pixel covers their rounding.
constexpr int kTolerance = kUnitsPerPixel / 2;
constexpr int32_t kStraightCurve = 1;  // the curve tool's variant: continuing, straight segments

// The document command that tells the curve tool its variant.
constexpr uint32_t kCurveVariantCommand = 4;

XdotoolRun g_xdotool;

void RunXdotool(std::vector<std::string> arguments) { g_xdotool.Start(std::move(arguments)); }

POINT Doc(POINT pixel) { return {pixel.x * kUnitsPerPixel, pixel.y * kUnitsPerPixel}; }

bool Near(POINT a, POINT b) { return std::abs(a.x - b.x) <= kTolerance && std::abs(a.y - b.y) <= kTolerance; }

std::string Text(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The four frame corners of a rectangle's record.
std::vector<POINT> FrameOf(const std::vector<uint8_t>& record) {
  std::vector<POINT> corners(4);
  if (record.size() < 76) return {};
  for (size_t i = 0; i < 4; ++i) std::memcpy(&corners[i], record.data() + 44 + 8 * i, 8);
  return corners;
}

uint32_t TypeOf(const std::vector<uint8_t>& record) {
  uint32_t type = 0;
  if (record.size() >= 8) std::memcpy(&type, record.data() + 4, 4);
  return type;
}

// "open" or "closed", then each node's kind and point.
std::string OutlineOf(const std::vector<uint8_t>& record) {
  std::vector<uint64_t> storage = CurvePack(record);
  if (storage.empty()) return "not a curve";
  const tagMEGAPPLINE_RT pack = mpplMegaPackRecord(reinterpret_cast<uint8_t*>(storage.data()));
  std::string text;
  for (int32_t l = 0; l < pack.count; ++l) {
    text += pack.lines[l].flags ? "closed" : "open";
    for (int32_t i = 0; i < pack.lines[l].count; ++i) {
      text += " " + std::to_string(pack.lines[l].kinds[i]) + ":" + Text(pack.lines[l].points[i]);
    }
  }
  return text;
}

// Where a rotation of the frame about the centre takes it, as numpy works it out: the angle the
// pointer went round from the corner whose arrow was pressed. Prints the corners more than the
// tolerance away from what the document holds.
constexpr const char* kRotationOracle = R"(
import sys
import numpy as np
v = [float(t) for t in open(sys.argv[1]).read().split()]
c, corner, to = np.array(v[0:2]), np.array(v[2:4]), np.array(v[4:6])
before, after, tolerance = np.array(v[6:14]).reshape(4, 2), np.array(v[14:22]).reshape(4, 2), v[22]
angle = lambda a, b: np.arctan2(-(b[1] - a[1]), b[0] - a[0])
t = angle(c, to) - angle(c, corner)
turn = np.array([[np.cos(t), np.sin(t)], [-np.sin(t), np.cos(t)]])
expected = np.array([c + turn @ (p - c) for p in before])
for e, a in zip(expected, after):
    if np.max(np.abs(e - a)) > tolerance:
        print('expected', np.round(e).astype(int).tolist(), 'got', a.astype(int).tolist())
)";

class Drive {
 public:
  Drive(IOrvDocument* document, HWND window, IOrvView* view, IOrvToolHost* host, const std::string& screenshot)
      : document_(document), view_(view), host_(host), screenshot_(screenshot),
        runner_("tool_drive_window", "Tool drive", view, g_xdotool), pointer_(window, g_xdotool) {
    document_->GetSelection(&selection_);
    control_ = new CControlTool;
    control_->AddRef();
    host_->AddTool(control_, nullptr, nullptr, nullptr, 0, nullptr);
  }
  ~Drive() {
    RemoveTool(shape_);
    RemoveTool(curve_);
    RemoveTool(control_);
    if (selection_) selection_->Release();
  }
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  void SetSteps(std::vector<Step> steps) { runner_.SetSteps(std::move(steps)); }
  const std::vector<std::string>& failures() { return runner_.failures(); }
  bool Tick() { return runner_.Tick(); }

  // ---- Input through the X server, in the view's pixels ----

  void Click(POINT pixel) { pointer_.Click(pixel); }
  void Drag(POINT from, POINT to) { pointer_.Drag(from, to); }

  // ---- Tools ----

  // A creation tool stands before the control tool in the host, which hands each event to one
  // tool after the other until one takes it.
  static constexpr int32_t kFront = 1;

  void UseShapeTool() {
    uint8_t start[28]{};
    const int32_t rectangle = 0;
    std::memcpy(start + 24, &rectangle, 4);
    shape_ = new CStdShapeCreateTool;
    shape_->AddRef();
    host_->AddTool(shape_, nullptr, reinterpret_cast<tagEVUSERINITTOOLDATA*>(start), nullptr, kFront, nullptr);
  }
  void UseCurveTool() {
    curve_ = new CCurveCreateTool;
    curve_->AddRef();
    host_->AddTool(curve_, nullptr, nullptr, nullptr, kFront, nullptr);
  }
  // The creation tool leaves the host: the control tool behind it takes the input again.
  void EndShapeTool() { RemoveTool(shape_); }
  CControlTool* control() const { return control_; }
  CCurveCreateTool* curve() const { return curve_; }

  // ---- The document ----

  size_t Selected() {
    const tagSELECTIONINFO* info = nullptr;
    return selection_->GetInfo(&info) == S_OK && info ? info->top_level : 0;
  }
  // Every object of the page packed in its own type, in the selection's order.
  std::vector<std::vector<uint8_t>> Records() {
    selection_->SelectAll(1);
    std::vector<std::vector<uint8_t>> records = SelectedRecords();
    selection_->DeselectAll();
    return records;
  }
  std::vector<std::vector<uint8_t>> SelectedRecords() {
    std::vector<std::vector<uint8_t>> records;
    tagORVTRANSPORTHEADER_RT** packed = nullptr;
    uint32_t count = 0;
    if (selection_->PackObjects(&packed, &count, 0, 0) != S_OK) return records;
    for (uint32_t i = 0; i < count; ++i) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(packed[i]);
      records.emplace_back(bytes, bytes + packed[i]->size);
    }
    selection_->FreePackedObjects(packed, count);
    return records;
  }
  size_t ObjectCount() { return PageObjectCount(document_); }

  void Photograph() {
    PhotographScreen(screenshot_, 4, runner_.failures());
  }

 private:
  template <typename Tool>
  void RemoveTool(Tool*& tool) {
    if (!tool) return;
    host_->RemoveTool(tool);
    tool->Release();
    tool = nullptr;
  }

  IOrvDocument* document_;
  IOrvView* view_;
  IOrvToolHost* host_;
  std::string screenshot_;
  IOrvSelection* selection_ = nullptr;
  CControlTool* control_ = nullptr;
  IOrvTool* shape_ = nullptr;
  CCurveCreateTool* curve_ = nullptr;
  StepRunner runner_;
  XdotoolPointer pointer_;
};

Drive* g_drive = nullptr;

std::string FrameText(const std::vector<POINT>& frame) {
  std::string text;
  for (const POINT& p : frame) text += Text(p) + " ";
  return text;
}

// Whether every corner lies within the tolerance of the expected one.
std::string FrameWrong(const std::vector<POINT>& frame, const std::vector<POINT>& expected) {
  bool near = frame.size() == expected.size();
  for (size_t i = 0; near && i < frame.size(); ++i) near = Near(frame[i], expected[i]);
  return near ? "" : "the frame is " + FrameText(frame) + "instead of " + FrameText(expected);
}

std::vector<POINT> Box(POINT a, POINT b) { return {Doc(a), Doc({b.x, a.y}), Doc(b), Doc({a.x, b.y})}; }

// What numpy finds wrong with a rotated frame.
std::string RotationWrong(POINT centre, POINT corner, POINT to, const std::vector<POINT>& before,
                          const std::vector<POINT>& after) {
  if (after.size() != 4) return "no frame";
  const std::string cases = (std::filesystem::temp_directory_path() /
                             ("tool_drive_window." + std::to_string(getpid()) + ".rotation.txt"))
                                .string();
  std::ofstream out(cases);
  for (const POINT& p : std::vector<POINT>{centre, corner, to}) out << p.x << ' ' << p.y << ' ';
  for (const POINT& p : before) out << p.x << ' ' << p.y << ' ';
  for (const POINT& p : after) out << p.x << ' ' << p.y << ' ';
  out << kTolerance << '\n';
  out.close();
  std::string verdict;
  const bool ran = OutputOf({"/usr/bin/python3", "-c", kRotationOracle, cases}, verdict);
  std::filesystem::remove(cases);
  return ran ? verdict : "numpy could not check the rotation";
}

// The script, in the view's pixels (254 document units each, the view's corner at the
// document's origin).
std::vector<Step> Script(Drive& drive) {
  const POINT drawn_from{100, 100}, drawn_to{220, 180};
  const POINT grip{160, 140}, moved_grip{200, 170}, shift{40, 30};
  const POINT moved_from{drawn_from.x + shift.x, drawn_from.y + shift.y}, moved_to{drawn_to.x + shift.x, drawn_to.y + shift.y};
  // The rotate mode's arrow stands 8 pixels out from the right top corner.
  const POINT corner{moved_to.x, moved_from.y}, arrow{corner.x + 8, corner.y - 8}, turned_to{300, 230};
  const auto rotation = std::make_shared<std::vector<POINT>>();  // the frame before, then the centre
  const POINT first{80, 330}, second{200, 330}, third{200, 430}, closing{83, 332};
  return {
      {"the shape tool drags a rectangle",
       [&drive, drawn_from, drawn_to] {
         drive.UseShapeTool();
         drive.Drag(drawn_from, drawn_to);
       },
       [&drive] { return drive.ObjectCount() == 2; },
       [&drive, drawn_from, drawn_to] {
         drive.EndShapeTool();
         const auto records = drive.SelectedRecords();
         if (records.size() != 1 || TypeOf(records[0]) != 50) return std::string("the new rectangle is not selected");
         return FrameWrong(FrameOf(records[0]), Box(drawn_from, drawn_to));
       }},
      {"a click on empty paper clears the selection", [&drive] { drive.Click({400, 400}); },
       [&drive] { return drive.Selected() == 0; }},
      {"a click selects the rectangle", [&drive, grip] { drive.Click(grip); },
       [&drive] { return drive.Selected() == 1; },
       [&drive] {
         return drive.control()->mode() == CControlTool::Mode::kResize ? "" : "the first click left the resize mode";
       }},
      {"a drag moves it", [&drive, grip, moved_grip] { drive.Drag(grip, moved_grip); },
       [&drive, moved_from, moved_to] {
         const auto records = drive.SelectedRecords();
         return records.size() == 1 && FrameWrong(FrameOf(records[0]), Box(moved_from, moved_to)).empty();
       }},
      {"a second click turns to the rotate mode", [&drive, moved_grip] { drive.Click(moved_grip); },
       [&drive] { return drive.control()->mode() == CControlTool::Mode::kRotate; },
       [&drive, rotation] {
         const auto records = drive.SelectedRecords();
         if (records.size() != 1) return std::string("the rectangle is no longer selected");
         *rotation = FrameOf(records[0]);
         rotation->push_back(drive.control()->centre());
         return std::string();
       }},
      {"a drag of the corner's arrow rotates it", [&drive, arrow, turned_to] { drive.Drag(arrow, turned_to); },
       [&drive, rotation] {
         const auto records = drive.SelectedRecords();
         return records.size() == 1 && FrameText(FrameOf(records[0])) !=
                                           FrameText(std::vector<POINT>(rotation->begin(), rotation->begin() + 4));
       },
       [&drive, rotation, corner, turned_to] {
         const std::vector<POINT> before(rotation->begin(), rotation->begin() + 4);
         return RotationWrong(rotation->back(), Doc(corner), Doc(turned_to), before, FrameOf(drive.SelectedRecords()[0]));
       }},
      {"a rubber band selects both rectangles", [&drive] { drive.Drag({100, 40}, {440, 280}); },
       [&drive] { return drive.Selected() == 2; }},
      {"the curve tool's first click places the first node",
       [&drive, first] {
         drive.UseCurveTool();
         drive.Click(first);
       },
       [&drive] { return drive.curve()->InProgress(); },
       [&drive] { return drive.ObjectCount() == 2 ? "" : "the first node made an object"; }},
      {"the second click makes the curve", [&drive, second] { drive.Click(second); },
       [&drive] { return drive.ObjectCount() == 3; }},
      {"the third click adds a segment", [&drive, third] { drive.Click(third); },
       [&drive] {
         const auto records = drive.SelectedRecords();
         return records.size() == 1 && OutlineOf(records[0]).find(" 100:" + Text(Doc({200, 430}))) != std::string::npos;
       }},
      {"a click beside the first node closes the curve", [&drive, closing] { drive.Click(closing); },
       [&drive] { return !drive.curve()->InProgress(); },
       [&drive, first, second, third] {
         const std::string expected = "closed 1:" + Text(Doc(first)) + " 1:" + Text(Doc(second)) + " 1:" +
                                      Text(Doc(third)) + " 100:" + Text(Doc(first));
         const auto records = drive.SelectedRecords();
         const std::string outline = records.size() == 1 ? OutlineOf(records[0]) : "no curve selected";
         return outline == expected ? "" : "the outline is " + outline + " instead of " + expected;
       }},
  };
}

// The page read back: the rotated rectangle, the one placed beside it and the curve, each once.
std::vector<std::string> DocumentWrong(Drive& drive, const std::vector<POINT>& placed) {
  std::vector<std::string> wrong;
  int rectangles = 0, placed_seen = 0, curves = 0;
  for (const auto& record : drive.Records()) {
    if (TypeOf(record) == kRecordCurve) ++curves;
    if (TypeOf(record) != 50) continue;
    ++rectangles;
    if (FrameWrong(FrameOf(record), placed).empty()) ++placed_seen;
  }
  if (rectangles != 2 || placed_seen != 1 || curves != 1) {
    wrong.push_back("the page holds " + std::to_string(rectangles) + " rectangles (" + std::to_string(placed_seen) +
                    " where the second was placed) and " + std::to_string(curves) + " curves");
  }
  return wrong;
}

void RegisterGroup(IOrvUIManager* manager, const GUID& group, uint32_t* made) {
  int32_t index = -1;
  if (manager->FindGroup(&group, &index) == S_OK && index >= 0) {
    *made = static_cast<uint32_t>(index);
    return;
  }
  manager->RegisterGroup(&group, 200, nullptr, 1, made);
}

int Run(const std::string& screenshot) {
  return RunDesktopSession("tool_drive_window", [&screenshot](IOrvDocument* document) {
    std::vector<std::string> failures;
    CKWDoc* data = KvdGetKWDocFromIUnknownNR(document);
    // A snapping grid of one unit keeps every point where the pointer put it.
    tagORVGRIDDATA* grid = data->GetGridData();
    grid->flags |= kGridSnap | kGridShown;
    grid->step_x = grid->step_y = 1;
    const std::vector<uint32_t> fills = kelvo::test::SolidFills(document, {RGB(240, 200, 0), RGB(30, 60, 200)});
    uint32_t pen = kNoStyle;
    styleCreateSimpleSolidPen(&pen, document, 500, RGB(200, 30, 40), kRecordPen);
    // The second rectangle, for the rubber band.
    const std::vector<POINT> placed = Box({330, 60}, {400, 110});
    if (!kelvo::test::Insert(document, kelvo::test::Box(document, RECT{placed[0].x, placed[0].y, placed[2].x, placed[2].y},
                                                        fills[1]))) {
      throw std::runtime_error("the second rectangle was not placed");
    }

    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(screenshot).parent_path(), ignored);
    std::optional<DesktopPageView> shown;
    shown.emplace(document, L"Tool drive", RECT{kLeft, kTop, kLeft + kWidth, kTop + kHeight});
    HWND window = shown->window();
    CPaint::XOrvView* view = shown->view();

    IOrvUIManager* document_commands = nullptr;
    document->GetUIManager(&document_commands);
    uint32_t document_group = 0;
    RegisterGroup(document_commands, GUID_UIDocument, &document_group);
    auto* variant = new kelvo::test::ValueControl<int32_t>(kStraightCurve);
    variant->AddRef();
    document_commands->SetControl(document_group, kCurveVariantCommand, variant);
    IOrvUIManager* view_commands = nullptr;
    view->GetViewUIManager(&view_commands, 1);
    uint32_t view_group = 0;
    RegisterGroup(view_commands, GUID_UIView, &view_group);

    IOrvToolHost* tools = nullptr;
    document->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&tools));
    tools->Start();
    CurrentStyles styles(fills[0], pen);
    tools->AddTool(&styles, nullptr, nullptr, nullptr, 0, nullptr);
    KvdSetKeyTrackingHost(tools);
    {
      Drive drive(document, window, view, tools, screenshot);
      tagORVEVENT_VIEW active{sizeof active, 1, view};
      tools->OnEvent(nullptr, kToolViewActive, &active);
      drive.SetSteps(Script(drive));
      g_drive = &drive;
      view->DrawDocument(nullptr);
      SetTimer(window, 1, kTickMs, [](HWND, UINT, UINT_PTR, DWORD) {
        if (g_drive && !g_drive->Tick()) PostQuitMessage(0);
      });
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      KillTimer(window, 1);
      g_drive = nullptr;
      view->Synchronize();
      drive.Photograph();
      failures = drive.failures();
      if (failures.empty()) failures = DocumentWrong(drive, placed);
    }
    KvdSetKeyTrackingHost(nullptr);
    tools->RemoveTool(&styles);
    tools->Release();
    document_commands->SetControl(document_group, kCurveVariantCommand, nullptr);
    document_commands->UnregisterGroup(document_group);
    document_commands->Release();
    variant->Release();
    view_commands->Release();
    shown.reset();
    return failures;
  });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "tool_drive_window", Run); }
