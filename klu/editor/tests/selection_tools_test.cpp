// SPDX-License-Identifier: GPL-3.0-or-later
// The selection tools driven by the pointer and the keys on a real view: the masks of the
// rectangle, the ellipse and the polygons against ImageMagick's drawing of the same shapes
// (and, anti-aliased, against numpy's mean of ImageMagick's four drawings at twice the size),
// equal but within a pixel of the edges; the four combine modes chosen by the keys or the
// option bar against boolean operations; the feather against a box blur; moving, nudging,
// Escape, a click that deselects; the magic wand; the magnetic lasso on a step edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "klu/editor/selection_tools.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "tests/support/test_support.h"

namespace {

using editor_view_test::StoredSelectionMask;
namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr int kW = 300, kH = 200;
// A 300 x 200 picture is shown at 100 % with its corner here in the view.
constexpr POINT kCorner{350, 300};
constexpr int kRectTool = 12, kEllipseTool = 23, kLassoTool = 10, kPolygonTool = 13, kMagneticTool = 20,
              kWandTool = 11;

// numpy's comparison of the stored mask with ImageMagick's drawing of the shape: the number of
// pixels that differ away from the edges (a pixel whose 3 x 3 neighbourhood in the model is
// not all one value is on an edge), and the set of values the mask holds. Anti-aliased, the
// model is the 2 x 2 means of the four drawings at twice the size moved by (0, 0), (1, 0),
// (1, 1) and (0, 1) half pixels, as the tools sample.
std::string CompareWithModel(const fs::path& dir, const std::vector<uint8_t>& mask, const std::string& draw,
                             bool antialias) {
  kelvo::test::WriteGreyPgm(dir / "mine.pgm", mask, kW, kH);
  const std::string script =
      "import numpy as np, subprocess, sys\n"
      "w, h, aa, draw = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]\n"
      "def magick(scale, dx, dy):\n"
      "    cmd = ['convert', '-size', '%dx%d' % (w * scale, h * scale), 'xc:black', '+antialias', '-fill', 'white',\n"
      "           '-stroke', 'white', '-draw', 'translate %d,%d scale %d,%d stroke-width %g fill-rule evenodd %s'\n"
      "           % (dx, dy, scale, scale, 1.0 / scale, draw),\n"
      "           '-depth', '8', 'gray:-']\n"
      "    out = subprocess.run(cmd, capture_output=True, check=True).stdout\n"
      "    return np.frombuffer(out, np.uint8).reshape(h * scale, w * scale).astype(int)\n"
      "if aa:\n"
      "    big = sum((magick(2, dx, dy) > 127).astype(int) for dx, dy in ((0, 0), (1, 0), (1, 1), (0, 1))) > 0\n"
      "    model = (big.astype(int) * 255).reshape(h, 2, w, 2).sum(axis=(1, 3)) // 4\n"
      "else:\n"
      "    model = magick(1, 0, 0)\n"
      "d = open('mine.pgm', 'rb').read()\n"
      "mine = np.frombuffer(d[len(d) - w * h:], np.uint8).reshape(h, w).astype(int)\n"
      "p = np.pad(model, 1, mode='edge')\n"
      "lo = hi = model\n"
      "for y in (0, 1, 2):\n"
      "    for x in (0, 1, 2):\n"
      "        lo = np.minimum(lo, p[y:y + h, x:x + w]); hi = np.maximum(hi, p[y:y + h, x:x + w])\n"
      "edge = lo != hi\n"
      "far = int(((mine != model) & ~edge).sum())\n"
      "print(far, ','.join(str(v) for v in sorted(set(mine.flatten().tolist()))), int(model.sum() // 255))\n";
  kelvo::test::WriteFileBytes(dir / "model.py", script);
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {"model.py", std::to_string(kW), std::to_string(kH), antialias ? "1" : "0", draw}, {}, dir);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out.substr(0, run.out.find('\n'));
}

class SelectionToolsTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    Open("xc:#336699", std::to_string(kW) + "x" + std::to_string(kH));
    ASSERT_EQ(view_->EffectiveZoom(), 1.0f);
    SetFocus(view_->GetSafeHwnd());
  }

  CKluEditorTool_SelectionBase* Choose(int tool) {
    if (view_->GetCurrentToolId() != tool) EXPECT_EQ(view_->SelectTool(tool, kSelectNormal), 1);
    return dynamic_cast<CKluEditorTool_SelectionBase*>(view_->CurrentTool());
  }
  // The screen point of a document point.
  POINT At(POINT document) const { return Screen(kCorner.x + document.x, kCorner.y + document.y); }
  void Drag(POINT from, POINT to, UINT key = 0) {
    if (key != 0) null_host::KeyDown(key);
    null_host::MoveMouse(At(from));
    null_host::MouseDown(At(from));
    null_host::MoveMouse(At(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}));
    null_host::MoveMouse(At(to));
    null_host::MouseUp(At(to));
    if (key != 0) null_host::KeyUp(key);
  }
  // Clicks at each vertex with the polygonal lasso and finishes with Enter.
  void ClickPolygon(const std::vector<POINT>& vertices) {
    for (const POINT& v : vertices) {
      null_host::MoveMouse(At(v));
      null_host::Click(At(v));
    }
    null_host::PressKey(VK_RETURN);
  }
  std::vector<uint8_t> Mask() { return StoredSelectionMask(view_->Document()); }
};

std::string Polygon(const std::vector<POINT>& vertices) {
  std::ostringstream text;
  text << "polygon";
  for (const POINT& v : vertices) text << ' ' << v.x << ',' << v.y;
  return text.str();
}

// Five points of a star drawn in one stroke: its centre is crossed twice and stays out.
const std::vector<POINT> kStar = {{150, 10}, {210, 180}, {60, 70}, {240, 70}, {90, 180}};

TEST_F(SelectionToolsTest, TheMasksMatchImageMagicksShapesButAtTheEdges) {
  struct Case {
    const char* what;
    int tool;
    bool antialias;
    std::string draw;  // ImageMagick's drawing of the same shape
    std::string values;
  };
  const Case cases[] = {
      {"rectangle", kRectTool, true, "rectangle 20,30 119,89", "0,255"},
      {"ellipse", kEllipseTool, false, "ellipse 69.5,59.5 49.5,29.5 0,360", "0,255"},
      {"ellipse, anti-aliased", kEllipseTool, true, "ellipse 69.5,59.5 49.5,29.5 0,360", "0,63,127,191,255"},
      {"star", kPolygonTool, false, Polygon(kStar), "0,255"},
      {"star, anti-aliased", kPolygonTool, true, Polygon(kStar), "0,63,127,191,255"},
      {"freehand star", kLassoTool, false, Polygon(kStar), "0,255"},
  };
  for (const Case& c : cases) {
    CKluEditorTool_SelectionBase* tool = Choose(c.tool);
    ASSERT_NE(tool, nullptr) << c.what;
    tool->SetAntialias(c.antialias);
    view_->Deselect();
    const int before = Steps();
    if (c.tool == kPolygonTool) {
      ClickPolygon(kStar);
    } else if (c.tool == kLassoTool) {
      null_host::MoveMouse(At(kStar[0]));
      null_host::MouseDown(At(kStar[0]));
      for (size_t i = 1; i < kStar.size(); ++i) null_host::MoveMouse(At(kStar[i]));
      null_host::MouseUp(At(kStar.back()));
    } else {
      Drag(POINT{20, 30}, POINT{120, 90});
    }
    EXPECT_EQ(Steps(), before + 1) << c.what << ": one step";
    const std::string verdict = CompareWithModel(folder_, Mask(), c.draw, c.antialias);
    std::istringstream parts(verdict);
    int far = -1, area = 0;
    std::string values;
    parts >> far >> values >> area;
    EXPECT_EQ(far, 0) << c.what << ": " << verdict;
    EXPECT_EQ(values, c.values) << c.what;
    EXPECT_GT(area, 3000) << c.what << ": the model drew the shape";
    tool->SetAntialias(0);
  }
}

// The selection after a rectangle A and then a rectangle B drawn in a mode.
TEST_F(SelectionToolsTest, TheCombineModesJoinTheNewShapeWithTheSelection) {
  const RECT a{20, 30, 120, 90}, b{70, 60, 200, 150};
  auto in = [](const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  struct Case {
    const char* what;
    UINT key, key2;  // held while B is drawn
    int command;     // the option bar's mode, 1 normal
    std::function<bool(bool, bool)> expected;
    int mode;  // the mode once the keys are up again
  };
  const Case cases[] = {
      {"new", 0, 0, 1, [](bool, bool inB) { return inB; }, 0},
      {"add with Shift", VK_SHIFT, 0, 1, [](bool inA, bool inB) { return inA || inB; }, 0},
      {"subtract with Ctrl", VK_CONTROL, 0, 1, [](bool inA, bool inB) { return inA && !inB; }, 0},
      {"intersect with both", VK_SHIFT, VK_CONTROL, 1, [](bool inA, bool inB) { return inA && inB; }, 0},
      {"add from the bar", 0, 0, 2, [](bool inA, bool inB) { return inA || inB; }, 1},
      {"subtract from the bar", 0, 0, 3, [](bool inA, bool inB) { return inA && !inB; }, 2},
      {"intersect from the bar", 0, 0, 4, [](bool inA, bool inB) { return inA && inB; }, 3},
  };
  for (const Case& c : cases) {
    CKluEditorTool_SelectionBase* tool = Choose(kRectTool);
    tool->SetCombineModeCommand(1);
    view_->Deselect();
    Drag(POINT{a.left, a.top}, POINT{a.right, a.bottom});
    tool->SetCombineModeCommand(c.command);
    if (c.key2 != 0) null_host::KeyDown(c.key2);
    // From B's far corner, outside A, so that the press draws instead of moving A.
    Drag(POINT{b.right, b.bottom}, POINT{b.left, b.top}, c.key);
    if (c.key2 != 0) null_host::KeyUp(c.key2);
    const std::vector<uint8_t> mask = Mask();
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const bool selected = mask[static_cast<size_t>(y) * kW + x] == 255;
        wrong += selected != c.expected(in(a, x, y), in(b, x, y)) ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0) << c.what;
    EXPECT_EQ(tool->Mode(), c.mode) << c.what;
    EXPECT_EQ(NewestStep(), L"Rectangle selection") << c.what;
  }
}

TEST_F(SelectionToolsTest, ShiftAtThePressAddsAndSquaresOnlyOncePressedAgain) {
  CKluEditorTool_SelectionBase* tool = Choose(kRectTool);
  Drag(POINT{10, 10}, POINT{30, 30});
  // Shift chooses add at the press and leaves the shape free; pressed again during the drag,
  // it squares the shape on the shorter side.
  null_host::KeyDown(VK_SHIFT);
  null_host::MoveMouse(At(POINT{100, 50}));
  null_host::MouseDown(At(POINT{100, 50}));
  null_host::MoveMouse(At(POINT{200, 90}));
  EXPECT_EQ(tool->Mode(), kCombineAdd);
  const auto* shape = dynamic_cast<CKluEditorTool_SelectionShape*>(tool);
  EXPECT_EQ(shape->Shape().width, 100);
  EXPECT_EQ(shape->Shape().height, 40);
  null_host::KeyUp(VK_SHIFT);
  null_host::KeyDown(VK_SHIFT);
  null_host::MoveMouse(At(POINT{201, 90}));
  EXPECT_EQ(shape->Shape().width, 40);
  EXPECT_EQ(shape->Shape().height, 40);
  null_host::MouseUp(At(POINT{201, 90}));
  null_host::KeyUp(VK_SHIFT);
  const std::vector<uint8_t> mask = Mask();
  EXPECT_EQ(mask[20 * kW + 20], 255) << "the first square stays (add)";
  EXPECT_EQ(mask[89 * kW + 139], 255);
  EXPECT_EQ(mask[89 * kW + 140], 0) << "squared to 40 x 40";
}

TEST_F(SelectionToolsTest, AClickWithoutMovingDeselectsAndTwoClicksThenEnterSelectNothing) {
  Choose(kRectTool);
  Drag(POINT{20, 30}, POINT{120, 90});
  ASSERT_TRUE(view_->HasSelection());
  null_host::Click(At(POINT{200, 150}));
  EXPECT_FALSE(view_->HasSelection());
  EXPECT_EQ(NewestStep(), L"Deselect");

  Drag(POINT{20, 30}, POINT{120, 90});
  Choose(kPolygonTool);
  ClickPolygon({{30, 30}, {200, 40}});
  EXPECT_FALSE(view_->HasSelection()) << "cleared at the first click, nothing combined";
  EXPECT_EQ(NewestStep(), L"Deselect");
  EXPECT_FALSE(dynamic_cast<CKluEditorTool_SelectionLassoPolygonal*>(view_->CurrentTool())->IsPolygonActive());
}

TEST_F(SelectionToolsTest, TheFeatherBlursTheMaskWithABoxOfTwiceItsWidth) {
  CKluEditorTool_SelectionBase* tool = Choose(kRectTool);
  tool->SetFeather(4);
  Drag(POINT{50, 40}, POINT{150, 120});
  kelvo::test::WriteGreyPgm(folder_ / "mine.pgm", Mask(), kW, kH);
  // numpy: the sharp rectangle averaged over an 8 x 8 window from 4 pixels left to 3 right and,
  // as the mask's rows lie bottom-up in memory, from 3 rows above to 4 below.
  const std::string script =
      "import numpy as np\n"
      "d = open('mine.pgm', 'rb').read()\n"
      "mine = np.frombuffer(d[len(d) - 60000:], np.uint8).reshape(200, 300).astype(int)\n"
      "sharp = np.zeros((200, 300)); sharp[40:120, 50:150] = 255\n"
      "p = np.pad(sharp, ((3, 4), (4, 3)), mode='edge')\n"
      "model = sum(p[y:y + 200, x:x + 300] for y in range(8) for x in range(8)) / 64\n"
      "print(int(np.abs(mine - model).max()), int(mine[80, 100]), int(mine[80, 50]))\n";
  kelvo::test::WriteFileBytes(folder_ / "box.py", script);
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {"box.py"}, {}, folder_);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::istringstream parts(run.out);
  int worst = -1, inside = 0, edge = 0;
  parts >> worst >> inside >> edge;
  EXPECT_LE(worst, 1) << run.out;
  EXPECT_EQ(inside, 255);
  EXPECT_GT(edge, 100) << "softened at the edge";
  EXPECT_LT(edge, 160);
}

TEST_F(SelectionToolsTest, TheSelectionMovesByDraggingAndByTheArrowKeys) {
  CKluEditorTool_SelectionBase* tool = Choose(kRectTool);
  Drag(POINT{20, 30}, POINT{120, 90});
  const std::vector<uint8_t> drawn = Mask();
  const int before = Steps();
  // A press on the selection in mode new moves it.
  null_host::MoveMouse(At(POINT{60, 60}));
  EXPECT_EQ(tool->PressState(), kPressMoves);
  Drag(POINT{60, 60}, POINT{75, 70});
  EXPECT_EQ(Steps(), before + 1);
  EXPECT_EQ(NewestStep(), L"Move selection");
  std::vector<uint8_t> mask = Mask();
  EXPECT_EQ(mask[40 * kW + 35], 255);
  EXPECT_EQ(mask[40 * kW + 34], 0) << "moved by (15, 10)";
  EXPECT_EQ(mask[99 * kW + 134], 255);
  EXPECT_EQ(mask[100 * kW + 134], 0);
  // Undo puts the selection back where it was drawn, redo where it was moved.
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_EQ(Mask(), drawn);
  ASSERT_EQ(view_->Document().RedoSteps(1), S_OK);
  EXPECT_EQ(Mask(), mask);

  // Escape during a move gives it up; with no move under way it drops the selection.
  null_host::MoveMouse(At(POINT{60, 60}));
  null_host::MouseDown(At(POINT{60, 60}));
  null_host::MoveMouse(At(POINT{160, 160}));
  null_host::PressKey(VK_ESCAPE);
  null_host::MouseUp(At(POINT{160, 160}));
  EXPECT_EQ(Mask(), mask) << "the move was given up";
  EXPECT_EQ(Steps(), before + 1);

  // Each press of an arrow key is one step of 1 pixel, 5 with Ctrl; its repeats join it.
  null_host::MoveMouse(At(POINT{280, 190}));
  null_host::PressKey(VK_RIGHT);
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey(VK_DOWN);
  null_host::KeyUp(VK_CONTROL);
  null_host::KeyDown(VK_LEFT);
  null_host::KeyDown(VK_LEFT);
  null_host::KeyDown(VK_LEFT);
  null_host::KeyUp(VK_LEFT);
  EXPECT_EQ(Steps(), before + 4);
  mask = Mask();
  EXPECT_EQ(mask[45 * kW + 33], 255) << "moved by (1 - 3, 5)";
  EXPECT_EQ(mask[45 * kW + 32], 0);
  EXPECT_EQ(mask[44 * kW + 33], 0);

  null_host::PressKey(VK_ESCAPE);
  EXPECT_FALSE(view_->HasSelection());
  EXPECT_EQ(NewestStep(), L"Deselect");
}

class SelectionOnPicturesTest : public editor_view_test::EditorViewFixture {
 protected:
  POINT At(POINT document) const { return Screen(kCorner.x + document.x, kCorner.y + document.y); }
  // A 300 x 200 picture of the background with a shape drawn sharp in the fill colour.
  void OpenDrawn(const std::string& background, const std::string& fill, const std::string& draw) {
    const fs::path file = folder_ / "drawn.png";
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:" + background, "+antialias",
                                                           "-fill", fill, "-draw", draw, "-depth", "8", "-define",
                                                           "png:color-type=2", file.string()})
                  .exit_code,
              0);
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK);
    null_host::PumpMessages();
    SetFocus(view_->GetSafeHwnd());
  }
};

TEST_F(SelectionOnPicturesTest, TheWandSelectsTheDiscItWasClickedIn) {
  const std::string disc = "circle 150,100 150,160";
  OpenDrawn("#204060", "#d0a040", disc);
  ASSERT_EQ(view_->SelectTool(kWandTool, kSelectNormal), 1);
  auto* wand = dynamic_cast<CKluEditorTool_SelectionWand*>(view_->CurrentTool());
  wand->SetTolerance(30);
  null_host::MoveMouse(At(POINT{150, 100}));
  null_host::Click(At(POINT{150, 100}));
  const std::string verdict = CompareWithModel(folder_, StoredSelectionMask(view_->Document()), disc, false);
  EXPECT_EQ(verdict.substr(0, verdict.find(' ')), "0") << verdict;
  // Outside the picture: the selection is cleared first (mode new) and stays empty.
  null_host::Click(Screen(100, 100));
  EXPECT_FALSE(view_->HasSelection());
}

// A dark rectangle (pixels 60..219 by 40..179) on a light picture: its corners are found
// near points a few pixels off, in the quadrant the edges run into, and none far from it; the
// rectangle tool with snapping on lays its corners on them, with Alt held it does not.
TEST_F(SelectionOnPicturesTest, CornersAndEdgesSnapToTheImage) {
  OpenDrawn("#e0e0e0", "#202020", "rectangle 60,40 219,179");
  ASSERT_EQ(view_->SelectTool(kRectTool, kSelectNormal), 1);
  auto* rect = dynamic_cast<CKluEditorTool_SelectionRect*>(view_->CurrentTool());
  struct Case {
    POINT near;
    int quadrant;
    int found;
    POINT corner;
  };
  const Case cases[] = {
      {{64, 44}, 0, 1, {60, 40}}, {{216, 176}, 3, 1, {220, 180}}, {{57, 176}, 1, 1, {60, 180}},
      {{64, 44}, 3, 0, {}},       {{140, 110}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    POINT corner{-1, -1};
    EXPECT_EQ(rect->FindCornerNear(c.near, c.quadrant, &corner), c.found) << c.near.x << "," << c.near.y;
    if (c.found) {
      EXPECT_NEAR(corner.x, c.corner.x, 1) << c.near.x << "," << c.near.y;
      EXPECT_NEAR(corner.y, c.corner.y, 1) << c.near.x << "," << c.near.y;
    }
  }
  POINT edge{};
  // A horizontal search finds the top edge, a vertical one the left edge.
  ASSERT_EQ(rect->FindEdgeNear(POINT{140, 46}, 0, &edge), 1);
  EXPECT_NEAR(edge.y, 40, 1);
  ASSERT_EQ(rect->FindEdgeNear(POINT{66, 110}, 1, &edge), 1);
  EXPECT_NEAR(edge.x, 60, 1);
  EXPECT_EQ(rect->FindEdgeNear(POINT{30, 30}, 0, &edge), 0) << "nothing but light there";

  rect->SetSnapOption(1);
  const auto drag = [&](POINT from, POINT to) {
    null_host::MoveMouse(At(from));
    null_host::MouseDown(At(from));
    null_host::MoveMouse(At(to));
    null_host::MouseUp(At(to));
  };
  drag(POINT{64, 44}, POINT{216, 176});
  EXPECT_EQ(dynamic_cast<CKluEditorTool_SelectionShape*>(rect)->Shape().valid, 0) << "the shape is done";
  std::vector<uint8_t> mask = StoredSelectionMask(view_->Document());
  const auto box = [&](const std::vector<uint8_t>& m) {
    int left = kW, top = kH, right = -1, bottom = -1;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (m[static_cast<size_t>(y) * kW + x] == 0) continue;
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
    return RECT{left, top, right, bottom};
  };
  const RECT snapped = box(mask);
  EXPECT_NEAR(snapped.left, 60, 1);
  EXPECT_NEAR(snapped.top, 40, 1);
  EXPECT_NEAR(snapped.right, 219, 1);
  EXPECT_NEAR(snapped.bottom, 179, 1);
  // Alt turns the snapping off for the drag.
  view_->Deselect();
  null_host::KeyDown(VK_MENU);
  drag(POINT{64, 44}, POINT{216, 176});
  null_host::KeyUp(VK_MENU);
  const RECT free = box(StoredSelectionMask(view_->Document()));
  EXPECT_EQ(free.left, 64);
  EXPECT_EQ(free.bottom, 175);
}

TEST_F(SelectionOnPicturesTest, TheMagneticLassoFollowsAStepEdge) {
  // Dark left of x = 59.5, light right of it.
  OpenDrawn("#e0e0e0", "#202020", "rectangle 0,0 59,199");
  ASSERT_EQ(view_->SelectTool(kMagneticTool, kSelectNormal), 1);
  auto* lasso = dynamic_cast<CKluEditorTool_SelectionLassoPolygonal*>(view_->CurrentTool());
  lasso->SetSensitivity(20);
  // Down near the edge following it, then straight segments with Alt held round the light side.
  const POINT path[] = {{62, 10}, {57, 190}};
  null_host::MoveMouse(At(path[0]));
  null_host::Click(At(path[0]));
  for (int y = 20; y <= 190; y += 10) null_host::MoveMouse(At(POINT{y % 20 == 0 ? 57 : 62, y}));
  null_host::Click(At(path[1]));
  null_host::KeyDown(VK_MENU);
  for (const POINT p : {POINT{250, 190}, POINT{250, 10}}) {
    null_host::MoveMouse(At(p));
    null_host::Click(At(p));
  }
  null_host::KeyUp(VK_MENU);
  null_host::PressKey(VK_RETURN);
  EXPECT_EQ(view_->Document().History().Count() > 0, true);
  const std::vector<uint8_t> mask = StoredSelectionMask(view_->Document());
  ASSERT_TRUE(view_->HasSelection());
  for (int y = 30; y <= 170; ++y) {
    int first = -1;
    for (int x = 0; x < kW && first < 0; ++x) first = mask[static_cast<size_t>(y) * kW + x] >= 128 ? x : -1;
    EXPECT_GE(first, 58) << "row " << y;
    EXPECT_LE(first, 61) << "row " << y;
  }
}

}  // namespace
