// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste tool on a real view and document: a click without a shape makes the default one
// and opens the window; drags, arrow keys and Escape are tool-state steps that undo and redo
// bring back through the document; the applied effect is one step that agrees with an
// independent numpy log-spiral model on the saved file, undone byte for byte; the window's
// typed values, its preview against the full run scaled down by ImageMagick, its place; a
// shape open in the window keeps the document from closing unasked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_droste.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "kba/registry.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/editor/droste_dialog.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/edit.h"
#include "tests/support/droste_model.h"
#include "tests/support/test_support.h"

namespace {

// The rectangle selection tool.
constexpr int kRectTool = 12;

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

using Point = SKluToolStatePoint;

const wchar_t kWindowKey[] = L"Dialogs\\Editor\\DrosteTool";

// The 24-bit picture's samples as red, green, blue, rows from the top.
std::string RgbRows(HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  std::string rows;
  for (int y = height - 1; y >= 0; --y) {
    const BYTE* p = KIMGetBits(image) + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x, p += 3) {
      rows.append({static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])});
    }
  }
  return rows;
}

class DrosteToolTest : public editor_view_test::EditorViewFixture {
 protected:
  // An 800 x 600 plasma picture at 100 %.
  void SetUp() override {
    EditorViewFixture::SetUp();
    // The window beside the view, not over the picture the pointer works on.
    KbaSaveRegBOOLW(kWindowKey, L"DlgIsPosSaved", TRUE, 0);
    KbaSaveRegIntW(kWindowKey, L"DlgPosX", editor_view_test::kWidth + 20, 0);
    KbaSaveRegIntW(kWindowKey, L"DlgPosY", 0, 0);
    source_ = OpenPlasma(5, "800x600");
    ASSERT_EQ(view_->EffectiveZoom(), 1.0f);
    ASSERT_EQ(view_->SelectTool(kToolDroste, kSelectNormal), 1);
    droste_ = dynamic_cast<CKluEditorTool_Droste*>(view_->CurrentTool());
    ASSERT_NE(droste_, nullptr);
    SetFocus(view_->GetSafeHwnd());
  }
  void Drag(Point from, Point to) {
    const auto pixel = [](Point p) { return POINT{static_cast<LONG>(p.x), static_cast<LONG>(p.y)}; };
    DragImage(pixel(from), pixel(to));
  }
  POINT At(double x, double y) const { return ImageOnScreen(static_cast<int>(x), static_cast<int>(y)); }
  void Click(Point at) { Drag(at, at); }
  const SKluDrosteShape& Shape() const { return droste_->Shape(); }
  CDlgEditorDrosteTool* Dialog() const { return droste_->Dialog(); }
  // A value typed into one of the window's fields, delivered at once.
  void TypeInto(int id, const wchar_t* text) {
    const HWND placeholder = GetDlgItem(Dialog()->GetSafeHwnd(), id);
    const HWND edit = GetDlgItem(placeholder, kValueEditId);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    null_host::TypeText(text);
    SendMessageW(placeholder, WM_EXT_FLUSHCHANGE, 0, 0);
  }
  // 8-bit samples of the saved picture, rows from the top ("rgb" or "gray" for its opacity).
  std::string Samples(const fs::path& file, const std::string& kind) const {
    std::vector<std::string> args = {file.string()};
    if (kind == "gray") args.insert(args.end(), {"-alpha", "extract"});
    if (kind == "rgb") args.insert(args.end(), {"-alpha", "off"});
    args.insert(args.end(), {"-depth", "8", kind + ":-"});
    return kelvo::test::RunProgram("/usr/bin/convert", args).out;
  }
  fs::path Save(const std::string& name) {
    const fs::path file = folder_ / name;
    EXPECT_EQ(SaveWithShownFormat(kp::Utf8ToWide(file.string())), 1);
    return file;
  }
  // The image point of the pixel the pointer is at (at 100 % a pixel is a little less than a
  // pixel of the client area, whose right and bottom edges are inclusive).
  Point Exact(double x, double y) const {
    const SKluViewMapping& m = view_->ViewMapping();
    Point p;
    m.ClientToImageExact(m.left + x, m.top + y, &p.x, &p.y);
    return p;
  }
  static void ExpectPoint(const Point& got, double x, double y, const char* what) {
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
  }
  static void ExpectPoint(const Point& got, Point expected, const char* what) {
    ExpectPoint(got, expected.x, expected.y, what);
  }

  std::string source_;
  CKluEditorTool_Droste* droste_ = nullptr;
};

TEST_F(DrosteToolTest, AClickWithoutAShapeMakesTheDefaultOneAndOpensTheWindow) {
  EXPECT_EQ(Pane(4), L"Drag a ring over the part of the picture to repeat");
  EXPECT_FALSE(view_->NeedsCloseQuestion());
  Click({120, 80});
  ASSERT_TRUE(Shape().valid);
  ExpectPoint(Shape().centre, 400, 300, "centre");
  ExpectPoint(Shape().outer, 700, 300, "outer point");
  ExpectPoint(Shape().inner, 550, 300, "inner point");
  ExpectPoint(Shape().spiral, 490, 300, "spiral centre");
  EXPECT_EQ(NewestStep(), L"Droste shape");
  const int before = Steps() - 1;
  EXPECT_EQ(Pane(4), L"Centre 400, 300   Radii 150, 300   Spiral centre 490, 300");
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Dialog()->GetSafeHwnd()));
  EXPECT_NE(GetActiveWindow(), Dialog()->GetSafeHwnd()) << "shown without activation";
  EXPECT_FLOAT_EQ(Dialog()->FieldValue(CDlgEditorDrosteTool::kInner), 150);
  EXPECT_FLOAT_EQ(Dialog()->FieldValue(CDlgEditorDrosteTool::kOuter), 300);

  // The open shape keeps the document from closing unasked.
  EXPECT_TRUE(view_->NeedsCloseQuestion());
  EXPECT_FALSE(view_->CanCloseDocument());

  // A click without movement keeps the shape and records nothing.
  Click({640, 300});
  ExpectPoint(Shape().outer, 700, 300, "outer point after a click");
  EXPECT_EQ(Steps(), before + 1);

  // Cancel drops the shape as a step, and closing needs no question.
  SendMessageW(Dialog()->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(droste_->Dialog(), nullptr);
  EXPECT_FALSE(Shape().valid);
  EXPECT_EQ(Steps(), before + 2);
  EXPECT_FALSE(view_->NeedsCloseQuestion());
  EXPECT_TRUE(view_->CanCloseDocument());
}

TEST_F(DrosteToolTest, DragsKeysAndEscapeAreStepsThatUndoAndRedoBringBack) {
  Drag({200, 200}, {300, 200});
  ExpectPoint(Shape().centre, Exact(200, 200), "new centre");
  ExpectPoint(Shape().inner, Exact(250, 200), "new inner point");
  ExpectPoint(Shape().spiral, Exact(230, 200), "new spiral centre");
  const int made = Steps();

  // The handles, each a step: the centre carries the circles, the spiral centre stays.
  struct Case {
    const char* what;
    Point from, to;
    Point centre, inner, outer, spiral;
  };
  const Case cases[] = {
      {"centre", {200, 200}, {220, 210}, {220, 210}, {270, 210}, {320, 210}, {230, 200}},
      {"spiral centre", {230, 200}, {240, 250}, {220, 210}, {270, 210}, {320, 210}, {240, 250}},
      {"ring", {300, 210}, {300, 230}, {220, 230}, {270, 230}, {320, 230}, {240, 250}},
      {"inner point past the outer circle", {270, 230}, {360, 230}, {220, 230}, {320, 230}, {360, 230}, {240, 250}},
  };
  // The mapping is linear, so the sums of pointer points are the points of the sums.
  for (const Case& c : cases) {
    Drag(c.from, c.to);
    ExpectPoint(Shape().centre, Exact(c.centre.x, c.centre.y), c.what);
    ExpectPoint(Shape().inner, Exact(c.inner.x, c.inner.y), c.what);
    ExpectPoint(Shape().outer, Exact(c.outer.x, c.outer.y), c.what);
    ExpectPoint(Shape().spiral, Exact(c.spiral.x, c.spiral.y), c.what);
  }
  EXPECT_EQ(Steps(), made + 4);
  // The outer point dragged with Control holds the inner radius at half the outer one.
  null_host::KeyDown(VK_CONTROL);
  Drag({360, 230}, {420, 230});
  null_host::KeyUp(VK_CONTROL);
  const double k = Exact(1, 0).x - Exact(0, 0).x;
  EXPECT_NEAR(Shape().OuterRadius(), 200 * k, 1e-9);
  EXPECT_NEAR(Shape().InnerRadius(), 100 * k, 1e-9);

  // Undo goes back a drag at a time, the window following; redo forward again.
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  ExpectPoint(Shape().outer, Exact(360, 230), "after undo");
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_FLOAT_EQ(Dialog()->FieldValue(CDlgEditorDrosteTool::kOuter), 140);
  ASSERT_EQ(view_->Document().UndoSteps(4), S_OK);
  ExpectPoint(Shape().centre, Exact(200, 200), "after four more");
  ASSERT_EQ(view_->Document().RedoSteps(5), S_OK);
  EXPECT_NEAR(Shape().OuterRadius(), 200 * k, 1e-9);

  // Shift+Right grows both radii by one, both points right of the centre, one step a key.
  const int keyed = Steps();
  null_host::KeyDown(VK_SHIFT);
  null_host::PressKey(VK_RIGHT);
  null_host::KeyUp(VK_SHIFT);
  ExpectPoint(Shape().inner, Exact(320, 230).x + 1, Exact(320, 230).y, "Shift+Right");
  ExpectPoint(Shape().outer, Exact(420, 230).x + 1, Exact(420, 230).y, "Shift+Right");
  EXPECT_EQ(Steps(), keyed + 1);

  // Escape during a drag gives back the shape of the press.
  null_host::MoveMouse(At(220, 230));
  null_host::MouseDown(At(220, 230));
  null_host::MoveMouse(At(300, 300));
  null_host::PressKey(VK_ESCAPE);
  null_host::MouseUp(At(300, 300));
  ExpectPoint(Shape().centre, Exact(220, 230), "after Escape in a drag");
  EXPECT_EQ(Steps(), keyed + 1);
  // With a selection Escape removes it first; then it closes the window and drops the shape.
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SELECTALL, 0);
  ASSERT_TRUE(view_->HasSelection());
  null_host::PressKey(VK_ESCAPE);
  EXPECT_FALSE(view_->HasSelection());
  EXPECT_TRUE(Shape().valid);
  null_host::PressKey(VK_ESCAPE);
  EXPECT_FALSE(Shape().valid);
  EXPECT_EQ(droste_->Dialog(), nullptr);
  EXPECT_EQ(NewestStep(), L"Droste shape");
  EXPECT_EQ(droste_->OnKeyDown(VK_ESCAPE, 1, 0), 0) << "nothing left for Escape";
}

// A selection made while the window is open becomes the preview's mask: the left half selected,
// the right half outside it.
TEST_F(DrosteToolTest, ASelectionMadeWhileTheWindowIsOpenMasksThePreview) {
  Click({10, 10});
  ASSERT_NE(Dialog(), nullptr);
  const auto maskAt = [&](double fx) {
    const HIMAGE mask = Dialog()->PreviewMask();
    return KIMGetBits(mask)[static_cast<int>(fx * KIMWidth(mask))];
  };
  EXPECT_EQ(maskAt(0.9), 255) << "all selected without a selection";
  const HIMAGE mask = view_->MakeBlankMask();
  ASSERT_NE(mask, 0u);
  for (int y = 0; y < 600; ++y) {
    std::memset(KIMGetBits(mask) + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(mask), 255, 400);
  }
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
  ASSERT_EQ(view_->Document().CombineSelectionWithMask(edit, 0, mask, {0, 0}), S_OK);
  ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Selection"), S_OK);
  KIMDeleteImage(mask);
  EXPECT_EQ(maskAt(0.1), 255);
  EXPECT_EQ(maskAt(0.9), 0);
}

// Undo to a step another tool made brings that step's shape too, kept for when the Droste
// tool is chosen again. While the Droste window is open, of the other tools only the
// navigation and selection tools can be chosen.
TEST_F(DrosteToolTest, AStepOfAnotherToolBringsItsShapeBack) {
  Drag({200, 200}, {300, 200});
  const SKluDrosteShape first = Shape();
  EXPECT_EQ(view_->SelectTool(kToolCrop, kSelectNormal), 0) << "not while the window is open";
  ASSERT_EQ(view_->SelectTool(kRectTool, kSelectNormal), 1);
  DragImage({10, 10}, {100, 100});
  ASSERT_EQ(view_->SelectTool(kToolDroste, kSelectNormal), 1);
  Drag({500, 300}, {600, 300});
  ASSERT_FALSE(DrosteShapesEqual(Shape(), first));
  ASSERT_EQ(view_->SelectTool(kRectTool, kSelectNormal), 1);
  ASSERT_EQ(view_->Document().UndoSteps(2), S_OK);  // past the tool switch, to the rectangle tool's step
  ASSERT_EQ(view_->GetCurrentToolId(), kRectTool);
  ASSERT_EQ(view_->SelectTool(kToolDroste, kSelectNormal), 1);
  EXPECT_TRUE(DrosteShapesEqual(Shape(), first));
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_NEAR(Dialog()->FieldValue(CDlgEditorDrosteTool::kCentreX), first.centre.x, 0.5);
}

TEST_F(DrosteToolTest, TheAppliedEffectAgreesWithAnIndependentLogSpiralModelAndUndoesByteForByte) {
  Drag({400, 300}, {520, 300});
  TypeInto(CDlgEditorDrosteTool::kRotation, L"30");
  EXPECT_DOUBLE_EQ(Shape().angle, 30);
  const SKluDrosteShape applied = Shape();
  const int before = Steps();
  SendMessageW(Dialog()->GetSafeHwnd(), WM_COMMAND, IDOK, 0);
  EXPECT_EQ(droste_->Dialog(), nullptr);
  EXPECT_FALSE(Shape().valid);
  EXPECT_EQ(Steps(), before + 1);
  EXPECT_EQ(NewestStep(), L"Droste effect");
  TIEImageBufferType type{};
  int hasAlpha = 0;
  ASSERT_EQ(view_->Document().GetType(type, hasAlpha), S_OK);
  EXPECT_EQ(hasAlpha, 1) << "the effect's opacity travels with the picture";

  const fs::path mine = Save("mine.png");
  const fs::path dir = folder_ / "model";
  fs::create_directories(dir);
  droste_model::ExpectAgrees(droste_model::Judge(
      dir, 800, 600, 3, Samples(source_, "rgb"), std::string(800 * 600, '\xff'), Samples(mine, "rgb"),
      Samples(mine, "gray"),
      {applied.spiral.x, applied.spiral.y, applied.centre.x, applied.centre.y, applied.InnerRadius(),
       applied.OuterRadius(), applied.angle, applied.factor}));

  // Undo brings back the picture exactly, and the shape through the tool-state steps.
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_TRUE(Samples(Save("undone.png"), "rgb") == Samples(source_, "rgb")) << "the pixels differ";
  EXPECT_TRUE(DrosteShapesEqual(Shape(), applied));
  EXPECT_DOUBLE_EQ(Shape().angle, 30);
  EXPECT_NE(droste_->Dialog(), nullptr);
}

TEST_F(DrosteToolTest, TheWindowsValuesPreviewAndPlace) {
  Drag({400, 300}, {500, 300});  // radii of 50 and 100 pointer pixels
  ASSERT_NE(Dialog(), nullptr);
  // The fields show whole numbers, and a typed radius reads the other from its field.
  const double outer = 100 * (Exact(1, 0).x - Exact(0, 0).x);
  struct Case {
    int field;
    const wchar_t* typed;
    double inner, outer;
  };
  const Case cases[] = {
      {CDlgEditorDrosteTool::kInner, L"95", 90, outer},
      {CDlgEditorDrosteTool::kOuter, L"45", 90, 100},  // at least 10 above the inner radius
      {CDlgEditorDrosteTool::kInner, L"40", 40, 100},
      {CDlgEditorDrosteTool::kOuter, L"45", 40, 50},
  };
  for (const Case& c : cases) {
    const int before = Steps();
    TypeInto(c.field, c.typed);
    EXPECT_NEAR(Shape().InnerRadius(), c.inner, 1e-9) << c.typed;
    EXPECT_NEAR(Shape().OuterRadius(), c.outer, 1e-9) << c.typed;
    EXPECT_FLOAT_EQ(Dialog()->FieldValue(c.field),
                    static_cast<float>(std::round(c.field == CDlgEditorDrosteTool::kInner ? c.inner : c.outer)));
    EXPECT_EQ(Steps(), before + 1) << c.typed;
  }
  // A new centre keeps both radii, the radius points right of it.
  TypeInto(CDlgEditorDrosteTool::kCentreX, L"300");
  const double row = Exact(0, 300).y;
  ExpectPoint(Shape().centre, 300, row, "typed centre");
  ExpectPoint(Shape().inner, 340, row, "typed centre");
  ExpectPoint(Shape().outer, 350, row, "typed centre");

  // The preview is the effect on the reduced copy: the full run scaled down by ImageMagick.
  Drag({400, 300}, {580, 300});
  TypeInto(CDlgEditorDrosteTool::kFactor, L"-1.5");
  const HIMAGE preview = Dialog()->PreviewResult();
  ASSERT_NE(preview, 0);
  const int w = KIMWidth(preview), h = KIMHeight(preview);
  EXPECT_NEAR(w * 600.0 / 800, h, 1) << "the preview keeps the picture's aspect";
  HIMAGE picture = 0;
  ASSERT_EQ(view_->Document().CopyOutBackground(&picture), S_OK);
  const KimImageRef full(picture);
  KimImageRef result(KIMCreateImageFrom(full.Get(), 0));
  KimImageRef mask(KIMCreateGrayScaleImage(800, 600));
  std::memset(KIMGetBits(mask.Get()), 255, KIMSizeImage(mask.Get()));
  const SKluDrosteShape s = Shape();
  HIMAGE target = result.Get();
  KimDroste(full.Get(), target, mask.Get(),
            KimDrosteSettings{s.spiral.x, s.spiral.y, s.centre.x, s.centre.y, s.InnerRadius(), s.OuterRadius(),
                              s.angle, s.factor},
            nullptr, nullptr);
  const fs::path fullFile = folder_ / "full.rgb", previewFile = folder_ / "preview.rgb";
  kelvo::test::WriteFileBytes(fullFile, RgbRows(result.Get()));
  kelvo::test::WriteFileBytes(previewFile, RgbRows(preview));
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  const auto compared = kelvo::test::RunProgram(
      "/usr/bin/compare", {"-metric", "RMSE", "-size", size, "-depth", "8", "rgb:" + previewFile.string(), "(",
                           "-size", "800x600", "-depth", "8", "rgb:" + fullFile.string(), "-resize", size + "!", ")",
                           "null:"});
  // "absolute (normalised)" on the error stream.
  const std::string metric = compared.err.substr(compared.err.find('(') + 1);
  EXPECT_LT(std::stod(metric), 0.06) << compared.err;
  EXPECT_EQ(Dialog()->ProgressPosition(), 0) << "the bar returns to 0 after a run";
  EXPECT_EQ(Dialog()->ProgressMaximum(), h);

  // The window reopens where it was closed.
  SetWindowPos(Dialog()->GetSafeHwnd(), nullptr, 137, 91, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(Dialog()->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(KbaLoadRegIntW(kWindowKey, L"DlgPosX", -1, -100000, 100000, 0), 137);
  Click({10, 10});
  ASSERT_NE(Dialog(), nullptr);
  RECT placed{};
  GetWindowRect(Dialog()->GetSafeHwnd(), &placed);
  EXPECT_EQ(placed.left, 137);
  EXPECT_EQ(placed.top, 91);
}

}  // namespace
