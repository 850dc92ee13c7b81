// SPDX-License-Identifier: GPL-3.0-or-later
// A drawing object placed on the real page document of the creation tests from a record written
// byte by byte, selected alone, and its own editing tool made by the component engine from the
// tool class the object names, as the control tool makes it; the object's record as it stands,
// the undo history, and pixels of the view's window as ImageMagick reads them.
#pragma once

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kba/components.h"
#include "kba/thread_calls.h"
#include "kba/orv_undo.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/rect_compare.h"
#include "kba/vector/tests/shape_records.h"
#include "kba/vector/tools/tests/creation_fixture.h"

namespace kelvo::test {

// A frame in view pixels, P1..P4, as document units.
struct PixelFrame {
  POINT p[4];
};
inline std::vector<POINT> Units(const PixelFrame& frame) {
  std::vector<POINT> units;
  for (const POINT& p : frame.p) units.push_back(DocPoint(p.x, p.y));
  return units;
}

// The view pixel of a document point, rounded.
inline POINT ToPixel(POINT document) {
  return POINT{static_cast<LONG>(std::lround(document.x / double(kUnitsPerPixel))),
               static_cast<LONG>(std::lround(document.y / double(kUnitsPerPixel)))};
}

template <typename T>
T ValueAt(const std::vector<uint8_t>& record, size_t at) {
  T value{};
  if (at + sizeof value <= record.size()) std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

// The frame corners of a record (bytes 44 to 75).
inline std::vector<POINT> CornersOf(const std::vector<uint8_t>& record) {
  std::vector<POINT> corners;
  for (size_t i = 0; i < 4; ++i) corners.push_back(ValueAt<POINT>(record, 44 + 8 * i));
  return corners;
}

class ShapeEditTest : public CreationTest {
 protected:
  void TearDown() override {
    if (tool_) {
      host_->RemoveTool(tool_);
      tool_->Release();
    }
    CreationTest::TearDown();
  }

  // The object of the class made from the record, on page 1, selected alone, with an empty undo
  // history; then its own tool, held by the host and by the test.
  template <typename Tool>
  Tool* Edit(REFCLSID object_class, const std::vector<uint8_t>& record) {
    IOrvObject* object = NewObject(object_class, document_);
    EXPECT_NE(object, nullptr);
    if (!object) return nullptr;
    EXPECT_EQ(object->ApplyRecord(AsRecord(record)), S_OK);
    EXPECT_EQ(document_->InsertObject(object, 1, 0, &placed_), S_OK);
    GUID tool_class{};
    EXPECT_EQ(object->GetToolClassID(&tool_class), S_OK);
    object->Release();
    IOrvSelection* selection = nullptr;
    EXPECT_EQ(document_->GetSelection(&selection), S_OK);
    selection->DeselectAll();
    selection->Select(&placed_);
    selection->Release();
    ForgetUndo();
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(tool_class, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvTool, &made), S_OK);
    auto* tool = dynamic_cast<Tool*>(static_cast<IOrvTool*>(made));
    EXPECT_NE(tool, nullptr);
    if (!tool) return nullptr;
    tool->AddRef();
    Add(tool);
    tool_ = tool;
    Settle();
    commands_->passed.clear();
    return tool;
  }
  void Settle() {
    view_->Synchronize();
    kp::ui::null_host::PumpMessages();
  }
  // Waits until every drawing pass the views started has finished and been shown, without the
  // whole copy of the window that Synchronize ends with (which puts every mark back by itself).
  bool PassesShown() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (styles_.finished < styles_.passes) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      tcProcessCalls(0);
      kp::ui::null_host::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  void ForgetUndo() {
    IOrvUndoManager* undo = nullptr;
    ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
    undo->Flush(0);
    undo->Release();
  }
  HRESULT Undo() {
    IOrvUndoManager* undo = nullptr;
    if (document_->GetUndoManager(&undo) != S_OK) return E_FAIL;
    const HRESULT undone = undo->Undo();
    undo->Release();
    // The object is selected again.
    IOrvSelection* selection = nullptr;
    if (document_->GetSelection(&selection) == S_OK) {
      selection->DeselectAll();
      selection->Select(&placed_);
      selection->Release();
    }
    return undone;
  }
  // A command of the tool panel fired through the UI manager, as a button of the panel fires it.
  HRESULT Fire(uint32_t command) { return manager_->FireCommand(group_, command); }
  // The panel's control told a value.
  bool Passed(const std::string& line) const {
    for (const std::string& passed : commands_->passed) {
      if (passed == line) return true;
    }
    return false;
  }

  // The pixels of the colour (pure blue unless named) within 2 pixels of the point.
  static int ColourNear(const std::string& png, POINT at, const std::string& colour = "rgb(0,0,255)") {
    const std::string crop = "5x5+" + std::to_string(at.x - 2) + "+" + std::to_string(at.y - 2);
    const RunResult run = RunProgram("/usr/bin/convert", {png, "-crop", crop, "+repage", "-fill", "black", "+opaque",
                                                           colour, "-fill", "white", "-opaque", colour,
                                                           "-format", "%[fx:round(mean*w*h)]", "info:"});
    return run.out.empty() ? -1 : std::stoi(run.out);
  }
  static std::string PixelOf(const std::string& png, POINT at) {
    const std::string where = "%[pixel:p{" + std::to_string(at.x) + "," + std::to_string(at.y) + "}]";
    return RunProgram("/usr/bin/convert", {png, "-format", where, "info:"}).out;
  }

  IOrvTool* tool_ = nullptr;
  tagOBJECTDATA placed_{};
};

// The points turned about the centre by the angle in radians, counterclockwise on the screen (the
// y axis pointing down), rounded.
inline std::vector<POINT> Turned(const std::vector<POINT>& points, POINT centre, double angle) {
  std::vector<POINT> turned;
  for (const POINT& p : points) {
    const double x = p.x - centre.x, y = p.y - centre.y;
    turned.push_back(POINT{static_cast<LONG>(std::lround(centre.x + x * std::cos(angle) + y * std::sin(angle))),
                           static_cast<LONG>(std::lround(centre.y - x * std::sin(angle) + y * std::cos(angle)))});
  }
  return turned;
}

inline bool Near(POINT a, POINT b, int tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

}  // namespace kelvo::test
