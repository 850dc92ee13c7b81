// SPDX-License-Identifier: GPL-3.0-or-later
// The text frame tool on a real page document and view: a text frame made by the text creation
// tool, the text object tool on it in the frame mode, and drags of the frame's handles through
// the tool host that end in the object's frame record, in one undo step or not at all; the
// tool panel's frame options as the record's flag bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kba/font_style.h"
#include "kba/orv_undo.h"
#include "kba/text_data.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/tools/tests/text_tool_fixture.h"
#include "kba/vector/tools/text_frame_shape_tool.h"
#include "platform/ui/cursor.h"

namespace kelvo::test {
namespace {

// The frame of a text record: origin, baseline end, top right, top left (document units), the
// nominal width and height, the flags and the two ends of its baseline in frame units.
struct Frame {
  POINT corners[4];
  int32_t width, height;
  uint32_t flags;
  POINT baseline[2];
};

Frame FrameOf(const std::vector<uint8_t>& record) {
  Frame frame{};
  if (record.size() < 80) return frame;
  std::memcpy(&frame.width, record.data() + 36, 4);
  std::memcpy(&frame.height, record.data() + 40, 4);
  std::memcpy(frame.corners, record.data() + 44, sizeof frame.corners);
  std::memcpy(&frame.flags, record.data() + 76, 4);
  // The baseline block, checked on an aligned copy of its own.
  uint32_t stored = 0;
  std::memcpy(&stored, record.data() + 80, sizeof stored);
  if (stored > record.size() - 80) return frame;
  std::vector<uint64_t> block(stored / 8 + 1);
  std::memcpy(block.data(), record.data() + 80, stored);
  auto* bytes = reinterpret_cast<uint8_t*>(block.data());
  if (!mpplMegaPackCheck(bytes, stored)) return frame;
  const tagMEGAPPLINE_RT line = mpplMegaPackRecord(bytes);
  if (line.count == 1 && line.lines[0].count == 2) {
    frame.baseline[0] = line.lines[0].points[0];
    frame.baseline[1] = line.lines[0].points[1];
  }
  return frame;
}

POINT Mid(POINT a, POINT b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }
POINT Pixel(POINT document) { return POINT{document.x / kUnitsPerPixel, document.y / kUnitsPerPixel}; }
POINT Moved(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }

// The colour of a pixel of a PNG file, and the count of pure blue pixels in a band of three
// rows about a row, as ImageMagick reads them.
std::string PixelAt(const std::string& png, POINT at) {
  const std::string where = "%[pixel:p{" + std::to_string(at.x) + "," + std::to_string(at.y) + "}]";
  return RunProgram("/usr/bin/convert", {png, "-format", where, "info:"}).out;
}
int BlueInRow(const std::string& png, int x, int y, int width) {
  const std::string crop = std::to_string(width) + "x3+" + std::to_string(x) + "+" + std::to_string(y - 1);
  const RunResult run = RunProgram("/usr/bin/convert", {png, "-crop", crop, "+repage", "-fill", "black", "+opaque",
                                                         "rgb(0,0,255)", "-fill", "white", "-opaque", "rgb(0,0,255)",
                                                         "-format", "%[fx:round(mean*w*h)]", "info:"});
  return run.out.empty() ? -1 : std::stoi(run.out);
}

class TextFrameToolTest : public TextToolTest {
 protected:
  CTextFrameShapeTool* Start() {
    tool_ = StartOnNewFrame(kTextModeFrame);
    auto* frame = dynamic_cast<CTextFrameShapeTool*>(tool_->SubTool());
    EXPECT_NE(frame, nullptr);
    styles_.sent.clear();
    return frame;
  }
  void TearDown() override {
    if (tool_) {
      host_->RemoveTool(tool_);
      tool_->Release();
    }
    TextToolTest::TearDown();
  }
  Frame Now() { return FrameOf(Made()); }
  // The view pixel of a handle of the frame as it is now, from its corners: 2 the middle of the
  // baseline, 4 of the right side, 6 of the top side, 8 of the left side, 9 the centre, 1 the
  // origin.
  POINT Handle(int handle) {
    const Frame f = Now();
    const POINT o = f.corners[0], b = f.corners[1], tr = f.corners[2], t = f.corners[3];
    switch (handle) {
      case 1: return Pixel(o);
      case 2: return Pixel(Mid(o, b));
      case 4: return Pixel(Mid(b, tr));
      case 6: return Pixel(Mid(t, tr));
      case 8: return Pixel(Mid(o, t));
      default: return Pixel(Mid(o, tr));
    }
  }
  bool Sent(uint32_t code) const { return std::count(styles_.sent.begin(), styles_.sent.end(), code) > 0; }
  void Check(uint32_t item, bool on) {
    if (on) {
      manager_->SetStateBits(group_, item, 1, 0);
    } else {
      manager_->ClearStateBits(group_, item, 1, 0);
    }
  }
  bool Enabled(uint32_t item) {
    uint32_t state = 0;
    manager_->GetState(group_, item, &state);
    return (state & kUIStateEnabled) != 0;
  }

  // The last undo step undone; the frame is selected again.
  void UndoLast() {
    IOrvUndoManager* undo = nullptr;
    ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
    EXPECT_EQ(undo->Undo(), S_OK);
    undo->Release();
    IOrvSelection* selection = nullptr;
    ASSERT_EQ(document_->GetSelection(&selection), S_OK);
    selection->SelectAll(1);
    selection->Release();
  }
  void ForgetUndo() {
    IOrvUndoManager* undo = nullptr;
    ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
    undo->Flush(0);
    undo->Release();
  }
  // The tools end and the frames go; the next start makes a frame of its own.
  void Restart() {
    host_->RemoveTool(tool_);
    tool_->Release();
    tool_ = nullptr;
    IOrvSelection* selection = nullptr;
    ASSERT_EQ(document_->GetSelection(&selection), S_OK);
    selection->SelectAll(1);
    selection->DeleteObjects();
    selection->Release();
  }
  HRESULT SelectedObjectApply(std::vector<uint8_t>& record) {
    IOrvSelection* selection = nullptr;
    IUnknown* item = nullptr;
    void* object = nullptr;
    if (document_->GetSelection(&selection) != S_OK) return E_FAIL;
    HRESULT result = selection->GetObject(selection->GetFirst(), &item);
    if (result == S_OK) result = item->QueryInterface(IID_IOrvObject, &object);
    if (result == S_OK) {
      // The view's drawing thread stays off the object while it changes, as the transport's
      // changes keep it off.
      server_->CommandAll(nullptr, kViewHandsOff, nullptr);
      result = static_cast<IOrvObject*>(object)->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()));
      server_->CommandAll(nullptr, kViewRestore, nullptr);
      static_cast<IOrvObject*>(object)->Release();
    }
    if (item) item->Release();
    selection->Release();
    // The tool reads the changed object again.
    host_->OnEvent(nullptr, kEventObjectChanged, nullptr);
    return result;
  }
  // The size of the font of the first paragraph of the selected text.
  float FontSize() {
    const int32_t text = KvdRecordStyleOfKind(Made(), kTextStyleKind);
    IOrvStyleManager* styles = nullptr;
    if (text < 0 || document_->GetStyleManager(&styles) != S_OK) return -1;
    float size = -1;
    void* style = nullptr;
    void* data = nullptr;
    if (styles->GetStyle(static_cast<uint32_t>(text), &style, IID_IOrvStyle) == S_OK) {
      if (static_cast<IOrvStyle*>(style)->GetData(&data) == S_OK && data) {
        void* paragraph = nullptr;
        const uint32_t id = static_cast<const tagTEXTDATA_RT*>(data)->table[0].style;
        if (styles->GetStyle(id, &paragraph, IID_IOrvParStyle) == S_OK) {
          void* font = nullptr;
          if (styles->GetStyle(static_cast<IOrvParStyle*>(paragraph)->GetFontStyle(), &font, IID_IOrvFontStyle) == S_OK) {
            size = static_cast<IOrvFontStyle*>(font)->GetSize();
            static_cast<IOrvFontStyle*>(font)->Release();
          }
          static_cast<IOrvParStyle*>(paragraph)->Release();
        }
      }
      static_cast<IOrvStyle*>(style)->Release();
    }
    styles->Release();
    return size;
  }

  CTextShapeTool* tool_ = nullptr;
};

bool SameFrame(const Frame& a, const Frame& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Equal but for one unit of rounding in a coordinate or size.
bool NearFrame(const Frame& a, const Frame& b) {
  const auto near = [](int64_t x, int64_t y) { return std::abs(x - y) <= 1; };
  for (int i = 0; i < 4; ++i) {
    if (!near(a.corners[i].x, b.corners[i].x) || !near(a.corners[i].y, b.corners[i].y)) return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (!near(a.baseline[i].x, b.baseline[i].x) || !near(a.baseline[i].y, b.baseline[i].y)) return false;
  }
  return near(a.width, b.width) && near(a.height, b.height) && a.flags == b.flags;
}

std::string Describe(const Frame& f) {
  std::string text;
  for (const POINT& p : f.corners) text += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  return text + "size " + std::to_string(f.width) + "x" + std::to_string(f.height) + " baseline " +
         std::to_string(f.baseline[0].x) + "," + std::to_string(f.baseline[0].y) + " " +
         std::to_string(f.baseline[1].x) + "," + std::to_string(f.baseline[1].y);
}

TEST_F(TextFrameToolTest, DraggingAHandleChangesTheFrameInOneUndoStep) {
  // The frame runs from (61, 61) to (301, 161) in view pixels; the baseline lies along its upper
  // side. A handle that moves along a line of the frame takes the pointer's place on that line;
  // the centre takes the point where the document snaps the pointer.
  const POINT centre_to = SnapOf(ViewPoint(211, 131));
  static POINT centre_by;
  centre_by = Moved(centre_to, -46020, -28200);
  struct Case {
    const char* name;
    int handle;
    POINT by;  // view pixels from the handle
    // The frame expected from the frame before, or null when the drag changes nothing.
    void (*expect)(Frame&);
  };
  const Case cases[] = {
      {"the centre moves the frame", 9, {30, 20},
       [](Frame& f) {
         // From the centre (46020, 28200) to the pointer (211, 131).
         for (POINT& p : f.corners) p = Moved(p, centre_by.x, centre_by.y);
       }},
      {"the baseline moves straight out, also when the pointer goes sideways", 2, {15, -20},
       [](Frame& f) {
         f.corners[0].y = f.corners[1].y = 41 * kUnitsPerPixel;
         f.height = f.corners[3].y - f.corners[0].y;
       }},
      {"the top side moves toward the baseline", 6, {0, -20},
       [](Frame& f) {
         f.corners[2].y = f.corners[3].y = 141 * kUnitsPerPixel;
         f.height = f.corners[3].y - f.corners[0].y;
       }},
      {"the right handle stretches the baseline to the pointer", 4, {40, 7},
       [](Frame& f) { f.baseline[1].x = 341 * kUnitsPerPixel - f.corners[0].x; }},
      {"the left handle stretches the baseline back past the origin", 8, {-20, 0},
       [](Frame& f) { f.baseline[0].x = 41 * kUnitsPerPixel - f.corners[0].x; }},
      {"a move of two pixels", 9, {2, -2}, nullptr},
      {"a corner handle", 1, {20, 20}, nullptr},
      {"no handle", 0, {30, 10}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    ForgetUndo();
    const Frame before = Now();
    const POINT from = c.handle ? Handle(c.handle) : ViewPoint(120, 90);
    const POINT to = Moved(from, c.by.x, c.by.y);
    Drag({from, Moved(from, c.by.x / 2, c.by.y / 2), to});
    Frame expected = before;
    if (c.expect) c.expect(expected);
    EXPECT_TRUE(NearFrame(Now(), expected)) << Describe(Now()) << "\n" << Describe(expected);
    EXPECT_EQ(UndoName(), c.expect ? "Text Frame" : "none");
    EXPECT_EQ(Sent(kToolClickPassedOn), !c.expect) << "a drag that does nothing passes the click on";
    if (c.expect) {
      UndoLast();
      EXPECT_TRUE(SameFrame(Now(), before)) << "the one step gives the frame back: " << Describe(Now());
    }
    Restart();
  }
}

TEST_F(TextFrameToolTest, TheBaselineStopsAtTheTopSideWithTheNoEntryCursorAndReleasingThereChangesNothing) {
  Start();
  const Frame before = Now();
  const POINT from = Handle(2);
  Mouse(kToolLeftDown, from);
  Mouse(kToolMouseMove, Moved(from, 0, 60));
  EXPECT_NE(kp::ui::null_host::CursorShape(), LoadCursorW(nullptr, IDC_NO)) << "short of the top side";
  Mouse(kToolMouseMove, Moved(from, 0, 140));
  EXPECT_EQ(kp::ui::null_host::CursorShape(), LoadCursorW(nullptr, IDC_NO)) << "beyond the top side";
  Mouse(kToolLeftUp, Moved(from, 0, 140));
  EXPECT_TRUE(SameFrame(Now(), before)) << Describe(Now());
  EXPECT_TRUE(Sent(kToolClickPassedOn));
}

TEST_F(TextFrameToolTest, ShiftHeldSnapsTheBaselineFreelyAndTheFrameTurnsWithIt) {
  struct Case {
    const char* name;
    bool shift_up_before_release;
  };
  for (const Case c : {Case{"released with Shift held", false}, Case{"Shift let go first", true}}) {
    SCOPED_TRACE(c.name);
    CTextFrameShapeTool* frame = Start();
    const Frame before = Now();
    const POINT from = Handle(2);
    Mouse(kToolLeftDown, from);
    EXPECT_EQ(Key(kToolModifierDown, kModifierShift), S_FALSE);
    EXPECT_TRUE(frame->FreeSnap());
    Mouse(kToolMouseMove, Moved(from, 15, -10));
    Mouse(kToolMouseMove, Moved(from, 30, -20));
    if (c.shift_up_before_release) Key(kToolModifierUp, kModifierShift);
    // The dotted baseline of the drag reaches 30 pixels past the frame's right side only while
    // it snaps freely: the marks follow Shift at once.
    const int beyond = BlueInRow(Photograph("shift", false), from.x + 125, from.y - 20, 24);
    EXPECT_EQ(beyond > 5, !c.shift_up_before_release) << beyond;
    Mouse(kToolLeftUp, Moved(from, 30, -20));
    if (!c.shift_up_before_release) Key(kToolModifierUp, kModifierShift);
    EXPECT_FALSE(frame->FreeSnap());
    const Frame after = Now();
    const POINT o = after.corners[0], b = after.corners[1], t = after.corners[3];
    // Snapped freely, the baseline's middle follows the point where the document snaps the
    // pointer; along the frame it keeps its place across and takes the pointer's height.
    const POINT snapped = SnapOf(Moved(from, 30, -20)), middle = Mid(before.corners[0], before.corners[1]);
    if (c.shift_up_before_release) {
      EXPECT_EQ(o.x, before.corners[0].x) << Describe(after);
      EXPECT_EQ(o.y, 41 * kUnitsPerPixel);
    } else {
      EXPECT_EQ(o.x, before.corners[0].x + snapped.x - middle.x) << Describe(after);
      EXPECT_EQ(o.y, before.corners[0].y + snapped.y - middle.y);
    }
    EXPECT_EQ(t.x, before.corners[3].x) << "the top side stays";
    EXPECT_EQ(t.y, before.corners[3].y);
    // The baseline turned with the left side: the frame keeps its right angle and width.
    const double dot = double(b.x - o.x) * (t.x - o.x) + double(b.y - o.y) * (t.y - o.y);
    const double lengths = std::hypot(b.x - o.x, b.y - o.y) * std::hypot(t.x - o.x, t.y - o.y);
    EXPECT_LT(std::fabs(dot) / lengths, 1e-4) << Describe(after);
    EXPECT_NEAR(after.width, before.width, 1);
    EXPECT_EQ(after.height, static_cast<int32_t>(std::hypot(t.x - o.x, t.y - o.y)));
    EXPECT_NEAR(after.baseline[1].x, before.baseline[1].x, 1);
    EXPECT_NEAR(after.baseline[1].y, 0, 1);
    Restart();
  }
}

TEST_F(TextFrameToolTest, TheFrameOptionsOfTheToolPanelAreTheRecordsFlagBits) {
  Start();
  struct Case {
    const char* name;
    uint32_t item;
    bool checked;
    uint32_t value;
    uint32_t mask, bits;
    HRESULT answer;
  };
  const Case cases[] = {
      {"71 unchecked", 71, false, 0, 0x80000000, 0, S_OK},
      {"72 checked", 72, true, 0, 0x40000000, 0x40000000, S_OK},
      {"73 checked", 73, true, 0, 0x10000000, 0x10000000, S_OK},
      {"73 checked again changes nothing", 73, true, 0, 0x10000000, 0x10000000, S_FALSE},
      {"76 a setting", 76, false, 5, 0xF, 5, S_OK},
      {"77 a second setting", 77, false, 3, 0xF00, 0x300, S_OK},
      {"78 a mode", 78, false, 32, 0xF0, 0x20, S_OK},
      {"69 the frame scales the text", 69, false, 0, 0x20000000, 0x20000000, S_OK},
      {"70 the frame fits the text", 70, false, 0, 0x20000000, 0, S_OK},
  };
  for (const Case& c : cases) {
    Check(c.item, c.checked);
    commands_->Answer<uint32_t>(c.item, c.value);
    ForgetUndo();
    EXPECT_EQ(PanelCommand(c.item), c.answer) << c.name;
    EXPECT_EQ(Now().flags & c.mask, c.bits) << c.name;
    EXPECT_EQ(UndoName(), c.answer == S_OK ? "Text Frame" : "none") << c.name;
  }
  // The record read again shows its flags on the panel.
  commands_->Commands();
  styles_.fired.clear();
  host_->OnEvent(nullptr, kEventObjectChanged, nullptr);
  const std::vector<std::string> shown = commands_->Commands();
  for (const char* line : {"76 5", "77 3", "78 32"}) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
  }
  EXPECT_NE(std::find(styles_.fired.begin(), styles_.fired.end(), 70), styles_.fired.end());
  uint32_t state = 0;
  manager_->GetState(group_, 72, &state);
  EXPECT_EQ(state, 13u);
  EXPECT_FALSE(Enabled(71)) << "mode 32";
  EXPECT_TRUE(Enabled(76));
}

TEST_F(TextFrameToolTest, TheFrameModeEnablesTheFollowItemAndTheSetting) {
  Start();
  struct Case {
    uint32_t mode;
    bool follows;
    bool follow_item, setting_item;
  };
  const Case cases[] = {
      {16, false, false, false},
      {32, false, false, true},
      {0, false, true, true},
      {0, true, true, false},
  };
  for (const Case& c : cases) {
    Check(71, c.follows);
    commands_->Answer<uint32_t>(78, c.mode);
    PanelCommand(78);
    EXPECT_EQ(Enabled(71), c.follow_item) << c.mode << " " << c.follows;
    EXPECT_EQ(Enabled(76), c.setting_item) << c.mode << " " << c.follows;
  }
}

TEST_F(TextFrameToolTest, FittingTheFrameToTheTextScalesTheFontByTheFramesScale) {
  Start();
  Check(69, true);
  ASSERT_EQ(PanelCommand(69), S_OK);
  const float size = FontSize();
  ASSERT_GT(size, 0);
  // The frame stretched to twice its size while it scales the text.
  std::vector<uint8_t> record = Made();
  POINT corners[4];
  std::memcpy(corners, record.data() + 44, sizeof corners);
  for (int i = 1; i < 4; ++i) corners[i] = Moved(corners[i], corners[i].x - corners[0].x, corners[i].y - corners[0].y);
  std::memcpy(record.data() + 44, corners, sizeof corners);
  ASSERT_EQ(SelectedObjectApply(record), S_OK);
  const uint32_t style = KvdRecordStyleOfKind(Made(), kTextStyleKind);
  ASSERT_EQ(PanelCommand(70), S_OK);
  const Frame fitted = Now();
  EXPECT_EQ(fitted.flags & 0x20000000, 0u);
  EXPECT_EQ(fitted.width, corners[1].x - corners[0].x);
  EXPECT_EQ(fitted.height, corners[3].y - corners[0].y);
  EXPECT_NEAR(fitted.baseline[1].x, fitted.width, 1) << "the baseline stays where it lies on the page";
  EXPECT_NE(KvdRecordStyleOfKind(Made(), kTextStyleKind), static_cast<int32_t>(style)) << "a copy of the style";
  EXPECT_FLOAT_EQ(FontSize(), 2 * size);
}

TEST_F(TextFrameToolTest, TheFrameShowsFiveHandlesAndADraggedCentreShowsTheMovedFrame) {
  Start();
  const std::string still = Photograph("still");
  // Hollow squares at the side middles (their edge 3 pixels out), a filled one in the centre.
  for (int handle : {4, 8}) {
    const POINT at = Handle(handle);
    EXPECT_EQ(PixelAt(still, Moved(at, -3, 0)), "srgb(0,0,0)") << handle;
    EXPECT_EQ(PixelAt(still, at), "srgb(255,255,255)") << handle;
  }
  for (int handle : {2, 6}) EXPECT_EQ(PixelAt(still, Moved(Handle(handle), 0, -3)), "srgb(0,0,0)") << handle;
  EXPECT_EQ(PixelAt(still, Handle(9)), "srgb(0,0,0)");
  // The moved baseline, dotted, where the centre dragged 20 pixels down snaps.
  const POINT from = Handle(9);
  const Frame f = Now();
  const int row = (f.corners[0].y + SnapOf(Moved(from, 0, 20)).y - Mid(f.corners[0], f.corners[2]).y) / kUnitsPerPixel;
  EXPECT_EQ(BlueInRow(still, 120, row, 150), 0);
  Mouse(kToolLeftDown, from);
  Mouse(kToolMouseMove, Moved(from, 10, 10));
  Mouse(kToolMouseMove, Moved(from, 0, 20));
  const std::string dragging = Photograph("dragging", false);
  EXPECT_GT(BlueInRow(dragging, 120, row, 150), 40);
  Key(kToolKey, kToolKeyEscape);
  EXPECT_EQ(BlueInRow(Photograph("cancelled", false), 120, row, 150), 0) << "the marks go with the drag";
}

}  // namespace
}  // namespace kelvo::test
