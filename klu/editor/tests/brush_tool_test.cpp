// SPDX-License-Identifier: GPL-3.0-or-later
// The brush tools: dabs laid along the pointer's path at the spacing rule, one engine call per
// pointer move, each stroke one undo step that undoes to the same bytes, a stroke put back when
// it cannot be committed or when Escape ends it, the diameter keys, the hard round brush against
// ImageMagick's round-capped line, the eraser's transparent pixels and the selection brush.
#include "klu/editor/brush_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "kba/kim_transparency.h"
#include "klu/editor/clone_brushes.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/effect_brush.h"
#include "klu/editor/paint_brushes.h"
#include "klu/editor/tests/document_fixture.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"

namespace {

using editor_view_test::EditorViewFixture;
namespace fs = std::filesystem;

constexpr int kCloneTool = 7, kSolidBrushTool = 14, kEffectBrushTool = 19, kSelectionBrushTool = 22, kEraserTool = 25,
              kHealingTool = 26;

// The centre a dab's square was made around (the square's left plus half its size).
POINT Centre(const SKluDab& dab) {
  const int D = dab.right - dab.left + 1;
  return POINT{dab.left + D / 2, dab.top + D / 2};
}

struct Move {
  POINT to;
  std::vector<POINT> centres;  // the dabs this move places, worked out by hand
};

struct PathCase {
  const char* name;
  SKluBrushSettings settings;
  POINT press;
  std::vector<Move> moves;
};

// Dabs one spacing step apart along the polyline of pointer positions: the step is the rounded
// spacing share of the diameter (at least one pixel) and the carry runs across moves.
TEST(StrokeDabs, DabsFollowThePolylineAtTheSpacingStep) {
  const PathCase cases[] = {
      {"step 5 across moves",
       {10, 100, 100, 0, 50},
       {0, 0},
       {{{12, 0}, {{5, 0}, {10, 0}}},
        {{12, 4}, {{12, 3}}},
        {{12, 5}, {}},  // shorter than the distance still to go: only the carry shrinks
        {{12, 9}, {{12, 8}}}}},
      {"a spacing that rounds to nothing gives a dab every pixel",
       {20, 100, 100, 0, 1},
       {0, 0},
       {{{3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}}}},
      {"diagonal", {4, 100, 100, 0, 50}, {0, 0}, {{{3, 4}, {{1, 2}, {2, 3}}}, {{3, 8}, {{3, 5}, {3, 7}}}}},
      {"leftwards and up", {10, 100, 100, 0, 25}, {10, 0}, {{{5, -1}, {{7, -1}}}}},
  };
  const int noFlags[kPressureFlagCount] = {};
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    float carry = 0;
    CKluDabArray first;
    PlaceStrokeDabs(c.settings, noFlags, c.press, c.press, -1, 0, true, carry, first);
    ASSERT_EQ(first.GetSize(), 1);
    EXPECT_EQ(Centre(first[0]).x, c.press.x);
    EXPECT_EQ(Centre(first[0]).y, c.press.y);
    POINT from = c.press;
    for (const Move& move : c.moves) {
      CKluDabArray dabs;
      PlaceStrokeDabs(c.settings, noFlags, from, move.to, -1, 0, false, carry, dabs);
      ASSERT_EQ(dabs.GetSize(), static_cast<int>(move.centres.size())) << "to " << move.to.x << "," << move.to.y;
      for (int i = 0; i < dabs.GetSize(); ++i) {
        EXPECT_EQ(Centre(dabs[i]).x, move.centres[i].x) << i;
        EXPECT_EQ(Centre(dabs[i]).y, move.centres[i].y) << i;
      }
      from = move.to;
    }
  }
}

// A dab's square, its flow, opacity and soft edge, from the settings and the pen's pressure.
TEST(StrokeDabs, EachDabCarriesItsSizeAndValues) {
  struct {
    const char* name;
    SKluBrushSettings settings;
    int flags[kPressureFlagCount];
    float pressure;
    int left, right;
    float flow, opacity, softness;
  } cases[] = {
      {"hard", {21, 100, 100, 0, 10}, {}, -1, 40, 60, 1, 1, 0},
      // blur 3 pixels: the size 13 and one pixel more for the odd blur
      {"odd blur", {10, 80, 40, 30, 10}, {}, -1, 43, 56, 0.4f, 0.8f, 3},
      {"even blur", {10, 100, 100, 20, 10}, {}, -1, 44, 55, 1, 1, 2},
      {"a mouse ignores the pressure flags", {10, 100, 100, 0, 10}, {1, 1, 1, 1, 1}, -1, 45, 54, 1, 1, 0},
      {"the pen's pressure scales what its flags name",
       {20, 50, 100, 0, 10},
       {1, 1, 0, 0, 0},
       0.5f,
       45,
       54,
       1,
       0.25f,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float carry = 0;
    CKluDabArray dabs;
    PlaceStrokeDabs(c.settings, c.flags, {50, 50}, {50, 50}, c.pressure, 0, true, carry, dabs);
    ASSERT_EQ(dabs.GetSize(), 1);
    EXPECT_EQ(dabs[0].left, c.left);
    EXPECT_EQ(dabs[0].right, c.right);
    EXPECT_EQ(dabs[0].top, c.left);
    EXPECT_EQ(dabs[0].bottom, c.right);
    EXPECT_FLOAT_EQ(dabs[0].strength, c.flow);
    EXPECT_FLOAT_EQ(dabs[0].cap, c.opacity);
    EXPECT_FLOAT_EQ(dabs[0].value, 1.0f);
    EXPECT_FLOAT_EQ(dabs[0].softness, c.softness);
  }
}

// A solid brush that keeps every dab array it hands the engine.
class RecordingBrush : public CSolidBrush {
 public:
  HRESULT DrawDabs(ETIEBrushShape shape, const SKluDab* dabs, int count, int opacityVaries) override {
    calls.emplace_back(dabs, dabs + count);
    return CSolidBrush::DrawDabs(shape, dabs, count, opacityVaries);
  }
  std::vector<std::vector<SKluDab>> calls;
};

// A brush whose edit lacks the image kind, so that the engine's layer cannot be committed.
class UncommittableBrush : public CMegaBrush {
 public:
  UncommittableBrush() : CMegaBrush(31620) {}
  HRESULT Begin() override {
    if (const HRESULT status = OpenEdit(KluChange_TemporaryLayer); FAILED(status)) return status;
    return MakeLayer(STIEBrushToolConfig{TIEBrushTool_Color, static_cast<int32_t>(RGB(255, 0, 0)), 0, 0, 0});
  }
};

class BrushToolTest : public EditorViewFixture {
 protected:
  void OpenGrey(const std::string& size = "160x120") {
    Open("xc:#808080", size);
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
  }

  CKluEditorToolBrush* Choose(int tool) {
    EXPECT_EQ(view_->SelectTool(tool, kSelectNormal), 1);
    return static_cast<CKluEditorToolBrush*>(view_->CurrentTool());
  }

  LPARAM At(int x, int y) const {
    POINT client{};
    view_->ViewMapping().ImageToClient(x, y, 0, &client);
    return MAKELPARAM(client.x, client.y);
  }
  void Press(int x, int y) { SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)); }
  void Drag(int x, int y) { SendMessageW(view_->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(x, y)); }
  void Release(int x, int y) { SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, 0, At(x, y)); }
  void Key(unsigned key) { SendMessageW(view_->GetSafeHwnd(), WM_KEYDOWN, key, 0); }

  void Stroke(POINT from, POINT to) {
    Press(from.x, from.y);
    Drag(to.x, to.y);
    Release(to.x, to.y);
  }

  CKluImageDocument& Document() { return view_->Document(); }

  // A hard brush at full opacity and flow: every pixel within its radius covered.
  static void MakeHard(CKluEditorToolBrush* tool, int diameter, int spacing) {
    tool->SetDiameterValue(diameter);
    tool->SetBlurValue(0);
    tool->SetFlowValue(100);
    tool->SetOpacityValue(100);
    tool->SetSpacingValue(spacing);
  }

  // ImageMagick's drawing of the same picture, as packed BGR rows.
  Pixels Expected(const std::string& size, const std::vector<std::string>& draw) {
    const fs::path out = folder_ / "expected.bgr";
    std::vector<std::string> args{"-size", size, "xc:#808080"};
    args.insert(args.end(), draw.begin(), draw.end());
    args.insert(args.end(), {"-depth", "8", "bgr:" + out.string()});
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", args).exit_code, 0);
    std::ifstream in(out, std::ios::binary);
    return Pixels(std::istreambuf_iterator<char>(in), {});
  }
};

// Each pointer move hands the engine all the dabs of its segment in one call; a move shorter than
// the distance still to go and a move within the same pixel hand it nothing.
// The solid brush's command is held off while the temporary layer shows a filter's result,
// a pasted floating layer or a gradient, and free again once that layer is gone. The eraser
// stays free beside a filter's result; a pending layer restricts it with the other tools.
TEST_F(BrushToolTest, TheSolidBrushWaitsWhileAnotherLayerIsShown) {
  OpenGrey();
  constexpr UINT kSolidBrushCommand = 10462;
  ASSERT_EQ(view_->QueryCommandState(kSolidBrushCommand), 1);
  CKluImageDocument& document = Document();
  struct Case {
    const char* what;
    HRESULT (CKluImageDocument::*make)(CKluImageDocument::EditTransaction*);
    int eraser;
  };
  const Case cases[] = {{"filter result", &CKluImageDocument::TemporaryLayer_InitAsFilterResult, 1},
                        {"floating image", &CKluImageDocument::TemporaryLayer_InitAsFloatingImage, 0},
                        {"floating text", &CKluImageDocument::TemporaryLayer_InitAsFloatingText, 0},
                        {"gradient", &CKluImageDocument::TemporaryLayer_InitAsGradualFilter, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKluImageDocument::EditTransaction* edit = nullptr;
    ASSERT_EQ(document.BeginEdit(&edit, KluChange_TemporaryLayer), S_OK);
    ASSERT_EQ((document.*c.make)(edit), S_OK);
    EXPECT_EQ(view_->QueryCommandState(kSolidBrushCommand), 0);
    EXPECT_EQ(view_->QueryCommandState(10451), c.eraser);
    ASSERT_EQ(document.AbortEdit(&edit), S_OK);
    EXPECT_EQ(view_->QueryCommandState(kSolidBrushCommand), 1);
  }
}

TEST_F(BrushToolTest, EachMoveHandsTheEngineItsDabsInOneCall) {
  OpenGrey();
  CKluEditorToolBrush* tool = Choose(kSolidBrushTool);
  RecordingBrush brush;
  tool->SetCurrentBrush(&brush);
  tool->SetDiameterValue(10);
  tool->SetBlurValue(0);
  tool->SetSpacingValue(50);
  Press(20, 50);
  Drag(60, 50);
  Drag(61, 50);
  Drag(61, 50);
  Drag(100, 50);
  Release(100, 50);
  const std::vector<std::vector<int>> expected = {
      {20}, {25, 30, 35, 40, 45, 50, 55, 60}, {65, 70, 75, 80, 85, 90, 95, 100}};
  ASSERT_EQ(brush.calls.size(), expected.size());
  for (size_t call = 0; call < expected.size(); ++call) {
    ASSERT_EQ(brush.calls[call].size(), expected[call].size()) << "call " << call;
    for (size_t i = 0; i < expected[call].size(); ++i) {
      EXPECT_EQ(Centre(brush.calls[call][i]).x, expected[call][i]) << "call " << call << " dab " << i;
      EXPECT_EQ(Centre(brush.calls[call][i]).y, 50);
    }
  }
  EXPECT_FALSE(brush.IsActive());
  EXPECT_EQ(Document().UndoReach(), 1);
}

// A stroke is one undo step: undo gives back the bytes from before the press, redo the stroke's.
TEST_F(BrushToolTest, AStrokeIsOneStepThatUndoesToTheSameBytes) {
  OpenGrey();
  auto* tool = static_cast<CKluEditorTool_SolidBrush*>(Choose(kSolidBrushTool));
  tool->SetColorValue(RGB(200, 30, 10));
  tool->SetDiameterValue(15);
  tool->SetBlurValue(33);
  tool->SetFlowValue(50);
  tool->SetSpacingValue(20);
  const Pixels before = Background(Document());
  const int reach = Document().UndoReach();
  Press(30, 30);
  Drag(70, 60);
  Drag(120, 40);
  Release(120, 40);
  const Pixels after = Background(Document());
  ASSERT_NE(after, before);
  EXPECT_EQ(Document().TemporaryLayerExists(), S_FALSE);
  EXPECT_EQ(Document().HeldKinds(), 0);
  ASSERT_EQ(Document().UndoReach(), reach + 1);
  ASSERT_EQ(Document().UndoSteps(1), S_OK);
  EXPECT_EQ(Background(Document()), before);
  ASSERT_EQ(Document().RedoSteps(1), S_OK);
  EXPECT_EQ(Background(Document()), after);
}

// A stroke the engine cannot blend into the image is put back: no layer stays over the image, no
// edit stays open, and the next stroke paints again.
TEST_F(BrushToolTest, AStrokeThatCannotBeCommittedIsPutBack) {
  OpenGrey();
  CKluEditorToolBrush* tool = Choose(kSolidBrushTool);
  UncommittableBrush brush;
  tool->SetCurrentBrush(&brush);
  const Pixels before = Background(Document());
  Press(30, 30);
  Drag(90, 30);
  ASSERT_EQ(Document().TemporaryLayerExists(), S_OK);
  Release(90, 30);
  EXPECT_FALSE(brush.IsActive());
  EXPECT_EQ(Document().TemporaryLayerExists(), S_FALSE);
  EXPECT_EQ(Document().HeldKinds(), 0);
  EXPECT_EQ(Document().UndoReach(), 0);
  EXPECT_EQ(Background(Document()), before);
  Choose(kEraserTool);
  tool = Choose(kSolidBrushTool);
  Stroke({30, 30}, {90, 30});
  EXPECT_NE(Background(Document()), before);
  EXPECT_EQ(Document().UndoReach(), 1);
}

// Escape during a stroke leaves the image exactly as before the press and records nothing.
TEST_F(BrushToolTest, EscapeDuringAStrokePutsTheImageBack) {
  OpenGrey();
  Choose(kSolidBrushTool);
  const Pixels before = Background(Document());
  Press(30, 30);
  Drag(100, 80);
  Key(VK_ESCAPE);
  EXPECT_EQ(Document().TemporaryLayerExists(), S_FALSE);
  EXPECT_EQ(Document().HeldKinds(), 0);
  Release(100, 80);
  EXPECT_EQ(Background(Document()), before);
  EXPECT_EQ(Document().UndoReach(), 0);
}

// The diameter keys go to the next multiple of the step of the diameter's range, bounded by the
// diameter's own range.
TEST_F(BrushToolTest, TheBracketKeysStepTheDiameter) {
  OpenGrey();
  CKluEditorToolBrush* tool = Choose(kSolidBrushTool);
  const struct {
    int from;
    unsigned key;
    int to;
  } cases[] = {{9, VK_OEM_6, 10},    {10, '0', 15},        {49, VK_OEM_6, 50},  {50, VK_OEM_6, 60},
               {999, VK_OEM_6, 999}, {999, VK_OEM_4, 900}, {15, '9', 10},       {12, VK_OEM_4, 5},
               {1, VK_OEM_4, 1},     {100, VK_OEM_4, 90},  {210, VK_OEM_6, 250}};
  for (const auto& c : cases) {
    tool->SetDiameterValue(c.from);
    Key(c.key);
    EXPECT_EQ(tool->Settings().diameter, c.to) << c.from << " with key " << c.key;
  }
}

// A hard round brush at full opacity and flow drawn along a line is ImageMagick's round-capped
// line of the same width, outside the pixels within one of ImageMagick's smoothed edge.
TEST_F(BrushToolTest, AHardRoundStrokeIsARoundCappedLine) {
  OpenGrey();
  auto* tool = static_cast<CKluEditorTool_SolidBrush*>(Choose(kSolidBrushTool));
  tool->SetColorValue(RGB(255, 0, 0));
  MakeHard(tool, 21, 1);
  Stroke({30, 40}, {110, 70});
  const Pixels painted = Background(Document());
  const Pixels expected = Expected("160x120", {"-fill", "none", "-stroke", "#FF0000", "-strokewidth", "21", "-draw",
                                               "stroke-linecap round line 30,40 110,70"});
  ASSERT_EQ(expected.size(), painted.size());
  constexpr int w = 160, h = 120;
  auto pure = [&](int x, int y) {
    const uint8_t* p = &expected[(static_cast<size_t>(y) * w + x) * 3];
    return (p[0] == 0 && p[1] == 0 && p[2] == 255) || (p[0] == 128 && p[1] == 128 && p[2] == 128);
  };
  int compared = 0, stroke = 0;
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      bool band = false;
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) band = band || !pure(x + i, y + j);
      }
      if (band) continue;
      const size_t at = (static_cast<size_t>(y) * w + x) * 3;
      ASSERT_EQ(painted[at + 2], expected[at + 2]) << x << "," << y;
      ASSERT_EQ(painted[at + 1], expected[at + 1]) << x << "," << y;
      ++compared;
      stroke += expected[at + 2] == 255 ? 1 : 0;
    }
  }
  EXPECT_GT(stroke, 1500);
  EXPECT_GT(compared, w * h * 3 / 4);
}

// The eraser leaves the covered pixels transparent, gaining the picture its alpha inside the
// stroke's one undo step; undo takes both back.
TEST_F(BrushToolTest, TheEraserLeavesTransparentPixelsInOneStep) {
  OpenGrey();
  CKluEditorToolBrush* tool = Choose(kEraserTool);
  MakeHard(tool, 20, 10);
  const Pixels before = Background(Document());
  Stroke({40, 60}, {120, 60});
  TIEImageBufferType type{};
  int alpha = 0;
  ASSERT_EQ(Document().GetType(type, alpha), S_OK);
  ASSERT_EQ(alpha, 1);
  ASSERT_EQ(Document().WriteBackPage(), S_OK);
  const HIMAGE transparency = KIMGetImageTransparentImageEx(KimGetPage(Document().SourceImage(), 1));
  ASSERT_NE(transparency, 0);
  const Pixels alphas = RowsOfImage(transparency);
  for (int x = 40; x <= 120; x += 4) {
    for (int y = 53; y <= 67; y += 2) EXPECT_EQ(alphas[static_cast<size_t>(y) * 160 + x], 0) << x << "," << y;
  }
  for (const POINT far : {POINT{10, 60}, POINT{150, 60}, POINT{80, 20}, POINT{80, 100}}) {
    EXPECT_EQ(alphas[static_cast<size_t>(far.y) * 160 + far.x], 255) << far.x << "," << far.y;
  }
  ASSERT_EQ(Document().UndoReach(), 1);
  ASSERT_EQ(Document().UndoSteps(1), S_OK);
  ASSERT_EQ(Document().GetType(type, alpha), S_OK);
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(Background(Document()), before);
}

// The selection brush adds to the selection, with Ctrl held takes away from it, each stroke one
// step; the stroke's mode is the one it began with.
TEST_F(BrushToolTest, TheSelectionBrushAddsAndWithCtrlRemoves) {
  OpenGrey();
  auto* tool = static_cast<CKluEditorTool_SelectionBrush*>(Choose(kSelectionBrushTool));
  MakeHard(tool, 20, 10);
  Stroke({20, 60}, {140, 60});
  Pixels mask = SelectionMask(Document());
  ASSERT_EQ(mask.size(), 160u * 120u);
  EXPECT_EQ(mask[60 * 160 + 80], 255);
  EXPECT_EQ(mask[60 * 160 + 20], 255);
  EXPECT_EQ(mask[20 * 160 + 80], 0);
  EXPECT_EQ(Document().UndoReach(), 1);

  Key(VK_CONTROL);
  EXPECT_EQ(tool->Mode(), 2);
  EXPECT_FLOAT_EQ(tool->DabValue(), 0.0f);
  Press(80, 30);
  SendMessageW(view_->GetSafeHwnd(), WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(tool->Mode(), 1);
  EXPECT_FLOAT_EQ(tool->DabValue(), 0.0f) << "the stroke keeps removing until its release";
  Drag(80, 90);
  Release(80, 90);
  EXPECT_FLOAT_EQ(tool->DabValue(), 1.0f);
  mask = SelectionMask(Document());
  EXPECT_EQ(mask[60 * 160 + 80], 0);
  EXPECT_EQ(mask[60 * 160 + 40], 255);
  ASSERT_EQ(Document().UndoReach(), 2);
  ASSERT_EQ(Document().UndoSteps(1), S_OK);
  mask = SelectionMask(Document());
  EXPECT_EQ(mask[60 * 160 + 80], 255);
}

// Clone at full opacity and flow copies its Ctrl+click source byte for byte inside the stroke's
// hard core. Aligned, a second stroke elsewhere copies with the first one's offset; not aligned,
// it copies from the source point again.
TEST_F(BrushToolTest, CloneCopiesItsSourceByteForByte) {
  const struct {
    int aligned;
    POINT secondOffset;
  } cases[] = {{1, {-60, 0}}, {0, {-60, -35}}};
  Open("plasma:fractal", "160x120");
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
  auto* tool = static_cast<CKluEditorTool_Clone*>(Choose(kCloneTool));
  MakeHard(tool, 21, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aligned ? "aligned" : "not aligned");
    tool->SetAlignedValue(c.aligned);
    const Pixels before = Background(Document());
    SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(40, 60));
    SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, MK_CONTROL, At(40, 60));
    EXPECT_EQ(tool->SourcePoint().x, 40);
    EXPECT_EQ(tool->SourcePoint().y, 60);
    EXPECT_EQ(Document().UndoReach(), 0) << "a Ctrl+click paints nothing";
    Press(100, 60);
    EXPECT_NE(tool->SourceMarker(), nullptr) << "the cross over the source while painting";
    Drag(130, 60);
    Release(130, 60);
    Stroke({100, 95}, {130, 95});
    const Pixels after = Background(Document());
    ASSERT_EQ(Document().UndoReach(), 2);
    const auto copies = [&](int y0, POINT offset) {
      for (int y = y0 - 7; y <= y0 + 7; ++y) {
        for (int x = 100; x <= 130; ++x) {
          const size_t to = (static_cast<size_t>(y) * 160 + x) * 3;
          const size_t from = (static_cast<size_t>(y + offset.y) * 160 + x + offset.x) * 3;
          for (int k = 0; k < 3; ++k) {
            if (after[to + k] != before[from + k]) return testing::AssertionFailure() << x << "," << y;
          }
        }
      }
      return testing::AssertionSuccess();
    };
    EXPECT_TRUE(copies(60, {-60, 0}));
    EXPECT_TRUE(copies(95, c.secondOffset));
    ASSERT_EQ(Document().UndoSteps(2), S_OK);
    ASSERT_EQ(Background(Document()), before);
  }
}

// Painting before a source is set tells the user and paints nothing.
TEST_F(BrushToolTest, CloneWithoutASourceTellsAndPaintsNothing) {
  OpenGrey();
  Choose(kCloneTool);
  bool told = false;
  kp::ui::null_host::WhenIdle([&told, this] {
    const HWND box = GetActiveWindow();
    told = box != nullptr && box != top_;
    SendMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Press(50, 50);
  Drag(90, 50);
  Release(90, 50);
  EXPECT_TRUE(told);
  EXPECT_EQ(Document().TemporaryLayerExists(), S_FALSE);
  EXPECT_EQ(Document().HeldKinds(), 0);
  EXPECT_EQ(Document().UndoReach(), 0);
}

// A healing stroke is fitted to its surroundings by the engine as it is committed: one step,
// undone to the same bytes, the source's cross gone with the stroke.
TEST_F(BrushToolTest, AHealingStrokeIsOneStep) {
  Open("plasma:fractal", "160x120");
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
  auto* tool = static_cast<CKluEditorTool_Healing*>(Choose(kHealingTool));
  const Pixels before = Background(Document());
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(30, 30));
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, MK_CONTROL, At(30, 30));
  Stroke({90, 70}, {120, 80});
  EXPECT_EQ(tool->SourceMarker(), nullptr);
  EXPECT_NE(Background(Document()), before);
  ASSERT_EQ(Document().UndoReach(), 1);
  ASSERT_EQ(Document().UndoSteps(1), S_OK);
  EXPECT_EQ(Background(Document()), before);
}

// The tonal effects as a level c of 0..1 changes at a strength s, for the effect brush's model.
int Level(double v) { return std::clamp(static_cast<int>(v * 255 + 0.5), 0, 255); }
int Brightness(int i, int s) {
  const double c = i / 255.0, b = s / 100.0;
  return Level(b < 0 ? (b + 1) * c : c + (1 - c) * b);
}
int Gamma(int i, int s) {
  const double gamma = s <= 0 ? 1 - 0.09 * s : 1 / (1 + 0.09 * s);
  return std::clamp(static_cast<int>(std::pow(i / 255.0, gamma) * 255), 0, 255);
}
int Contrast(int i, int s) {
  const double c = i / 255.0, b = s / 100.0, x = c > 0.5 ? 1 - c : c;
  const double e = b < 0 ? b + 1 : (b == 1 ? 127 : 1 / (1 - b));
  const double h = std::pow(2 * x, e) / 2;
  return Level(c <= 0.5 ? h : 1 - h);
}

// The effect brush at full flow paints each effect at its strength into the stroke's core, as
// the effects' rules give it; switching the effect keeps each effect's own strength.
TEST_F(BrushToolTest, TheEffectBrushPaintsEachEffectAtItsStrength) {
  Open("xc:rgb(200,100,50)", "160x120");
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
  auto* tool = static_cast<CKluEditorTool_EffectBrush*>(Choose(kEffectBrushTool));
  MakeHard(tool, 31, 20);
  const int rgb[3] = {200, 100, 50};
  const auto saturated = [&](int k, int s) {
    const double x = s / 150.0;
    double v = (1 + x) * rgb[k];
    for (int other = 0; other < 3; ++other) v -= other == k ? 0 : x / 2 * rgb[other];
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
  };
  const struct {
    int mode, strength;
    std::function<int(int, int)> model;  // channel index, strength: the level
  } cases[] = {
      {0, 50, [&](int k, int s) { return Brightness(rgb[k], s); }},
      {0, -40, [&](int k, int s) { return Brightness(rgb[k], s); }},
      {1, 60, [&](int k, int s) { return Gamma(rgb[k], s); }},
      {1, -30, [&](int k, int s) { return Gamma(rgb[k], s); }},
      {2, 70, [&](int k, int s) { return Contrast(rgb[k], s); }},
      {2, -50, [&](int k, int s) { return Contrast(rgb[k], s); }},
      {3, 90, saturated},
      {0, 0, [&](int k, int) { return rgb[k]; }},
      {3, 0, [&](int k, int) { return rgb[k]; }},
      {4, 10, [&](int k, int) { return rgb[k]; }},  // a flat picture stays flat when sharpened
  };
  const Pixels before = Background(Document());
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.mode << " at " << c.strength);
    tool->SetEffectMode(c.mode);
    tool->SetStrength(c.strength);
    Press(80, 60);
    Release(80, 60);
    const Pixels after = Background(Document());
    const size_t at = (60 * 160 + 80) * 3;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[at + 2 - k], c.model(k, c.strength), 1) << "channel " << k;
    ASSERT_EQ(Document().UndoSteps(1), S_OK);
    ASSERT_EQ(Background(Document()), before);
  }
  tool->SetEffectMode(2);
  EXPECT_EQ(static_cast<CToneBrush*>(tool->GetCurrentBrush())->Strength(), -50) << "contrast keeps its own strength";
}

}  // namespace
