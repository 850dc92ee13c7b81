// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool on a real view: the cropped photo equals ImageMagick's crop of the same file
// byte for byte; every committed change of the rectangle is a tool-state step that undo and
// redo move back and forth; the hit test of edges and corners; ratios kept while dragging,
// turned with the drag and at the image's border; sides and corners snapping to the image's
// edges while resizing; the arrow keys; Escape; the guide kinds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/gdi/blit.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr int kCropTool = 3;

class CropToolTest : public editor_view_test::EditorViewFixture {
 protected:
  // A 400 x 300 photo-like picture (seeded plasma), shown at 100 %.
  void SetUp() override {
    EditorViewFixture::SetUp();
    source_ = folder_ / "source.png";
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-seed", "7", "-size", "400x300", "plasma:", "-depth", "8",
                                                           "-define", "png:color-type=2", source_.string()})
                  .exit_code,
              0);
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(source_.string()).c_str()), S_OK);
    null_host::PumpMessages();
    ASSERT_EQ(view_->EffectiveZoom(), 1.0f);
    ASSERT_EQ(view_->SelectTool(kCropTool, kSelectNormal), 1);
    crop_ = dynamic_cast<CKluEditorTool_Crop*>(view_->CurrentTool());
    ASSERT_NE(crop_, nullptr);
    SetFocus(view_->GetSafeHwnd());
  }
  // The screen point of an image point (a pixel's top-left corner at 100 %).
  POINT At(int x, int y) const {
    const SKluViewMapping& m = view_->ViewMapping();
    return Screen(m.left + x, m.top + y);
  }
  void Drag(POINT from, POINT to) {
    null_host::MoveMouse(At(from.x, from.y));
    null_host::MouseDown(At(from.x, from.y));
    null_host::MoveMouse(At((from.x + to.x) / 2, (from.y + to.y) / 2));
    null_host::MoveMouse(At(to.x, to.y));
    null_host::MouseUp(At(to.x, to.y));
  }
  SKluCropRect Rect() const { return crop_->CropRect(); }
  static SKluCropRect R(int x, int y, int w, int h) { return SKluCropRect{1, x, y, w, h}; }

  fs::path source_;
  CKluEditorTool_Crop* crop_ = nullptr;
};

TEST_F(CropToolTest, TheCroppedPhotoEqualsImageMagicksCrop) {
  Drag(POINT{37, 21}, POINT{290, 233});
  ASSERT_EQ(Rect(), R(37, 21, 253, 212));
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_CROP_APPLY), 1);
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_CROP_APPLY, 0);
  EXPECT_EQ(view_->DocumentSize().cx, 253);
  EXPECT_EQ(view_->DocumentSize().cy, 212);
  EXPECT_FALSE(crop_->HasCropRect());
  EXPECT_EQ(NewestStep(), L"Crop");
  const fs::path mine = folder_ / "mine.png", theirs = folder_ / "theirs.png";
  ASSERT_EQ(SaveWithShownFormat(kp::Utf8ToWide(mine.string())), 1);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {source_.string(), "-crop", "253x212+37+21", "+repage",
                                                         theirs.string()})
                .exit_code,
            0);
  const auto bytes = [](const fs::path& file) {
    return kelvo::test::RunProgram("/usr/bin/convert", {file.string(), "-depth", "8", "rgb:-"}).out;
  };
  const std::string a = bytes(mine), b = bytes(theirs);
  ASSERT_EQ(a.size(), 253u * 212u * 3u);
  EXPECT_TRUE(a == b) << "the pixels differ";

  // Undo brings the whole photo and the rectangle back.
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_EQ(view_->DocumentSize().cx, 400);
  EXPECT_EQ(Rect(), R(37, 21, 253, 212));
}

TEST_F(CropToolTest, EachCommittedRectangleIsAToolStateStep) {
  const int before = Steps();
  Drag(POINT{10, 10}, POINT{110, 60});
  Drag(POINT{60, 30}, POINT{80, 50});  // inside: moved by (20, 20)
  EXPECT_EQ(Rect(), R(30, 30, 100, 50));
  EXPECT_EQ(Steps(), before + 2);
  EXPECT_EQ(NewestStep(), L"Crop rectangle");
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_EQ(Rect(), R(10, 10, 100, 50));
  ASSERT_EQ(view_->Document().RedoSteps(1), S_OK);
  EXPECT_EQ(Rect(), R(30, 30, 100, 50));

  // Escape during a drag gives back the rectangle of the press; without a drag it removes the
  // rectangle as a step; with none it is not the tool's.
  null_host::MoveMouse(At(300, 250));
  null_host::MouseDown(At(300, 250));
  null_host::MoveMouse(At(350, 280));
  null_host::PressKey(VK_ESCAPE);
  null_host::MouseUp(At(350, 280));
  EXPECT_EQ(Rect(), R(30, 30, 100, 50));
  EXPECT_EQ(Steps(), before + 2);
  EXPECT_EQ(crop_->OnKeyDown(VK_ESCAPE, 1, 0), 1);
  EXPECT_FALSE(crop_->HasCropRect());
  EXPECT_EQ(Steps(), before + 3);
  EXPECT_EQ(crop_->OnKeyDown(VK_ESCAPE, 1, 0), 0);

  // Select all makes the behaviour's rectangle; deselect removes it, each a step.
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SELECTALL_KEY, 0);
  EXPECT_EQ(Rect(), R(0, 0, 400, 300));
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_DESELECT, 0);
  EXPECT_FALSE(crop_->HasCropRect());
  EXPECT_EQ(Steps(), before + 5);
  EXPECT_FALSE(view_->HasSelection()) << "the document's selection is not the crop tool's";
}

TEST_F(CropToolTest, TheHandleUnderThePointer) {
  Drag(POINT{100, 100}, POINT{200, 180});  // client rectangle (100, 100) to (199, 179)
  struct Case {
    POINT at;
    int handle;
  };
  const Case cases[] = {
      {{97, 97}, CKluEditorTool_Crop::kTopLeft},      {{202, 103}, CKluEditorTool_Crop::kTopRight},
      {{100, 179}, CKluEditorTool_Crop::kBottomLeft}, {{199, 182}, CKluEditorTool_Crop::kBottomRight},
      {{98, 140}, CKluEditorTool_Crop::kLeft},        {{201, 140}, CKluEditorTool_Crop::kRight},
      {{150, 103}, CKluEditorTool_Crop::kTop},        {{150, 177}, CKluEditorTool_Crop::kBottom},
      {{150, 140}, CKluEditorTool_Crop::kInside},     {{96, 140}, CKluEditorTool_Crop::kOutside},
      {{98, 90}, CKluEditorTool_Crop::kOutside},      {{250, 250}, CKluEditorTool_Crop::kOutside},
  };
  for (const Case& c : cases) {
    null_host::MoveMouse(At(c.at.x, c.at.y));
    EXPECT_EQ(crop_->Handle(), c.handle) << c.at.x << "," << c.at.y;
  }
  // A fixed size cannot be resized: a corner moves or starts anew.
  crop_->SetBehaviour(CKluEditorTool_Crop::kFixedSize, 100, 80);
  null_host::MoveMouse(At(101, 101));
  EXPECT_EQ(crop_->Handle(), CKluEditorTool_Crop::kInside);
  null_host::MoveMouse(At(98, 98));
  EXPECT_EQ(crop_->Handle(), CKluEditorTool_Crop::kOutside);
}

TEST_F(CropToolTest, RatiosHoldWhileDragging) {
  struct Case {
    const char* what;
    int mode, x, y;
    SKluCropRect start;  // set before the drag, or invalid
    POINT from, to;
    UINT key;  // held during the drag
    SKluCropRect expected;
    int swappedX, swappedY;
  };
  const Case cases[] = {
      {"3:2 drag", CKluEditorTool_Crop::kFixedRatio, 30, 20, {}, {10, 10}, {160, 200}, 0, R(10, 10, 134, 201), 20, 30},
      {"3:2 with Ctrl", CKluEditorTool_Crop::kFixedRatio, 30, 20, {}, {10, 10}, {160, 200}, VK_CONTROL,
       R(10, 10, 150, 190), 20, 30},
      {"free", CKluEditorTool_Crop::kFree, 1, 1, {}, {160, 200}, {10, 10}, 0, R(10, 10, 150, 190), 1, 1},
      // The bottom-right corner dragged past the border stops on it, 3:2 kept.
      {"corner past the border", CKluEditorTool_Crop::kFixedRatio, 30, 20, R(100, 100, 150, 100), {249, 199},
       {450, 350}, 0, R(100, 100, 300, 200), 30, 20},
      // The top edge dragged up so far that the width would pass the image: the full width,
      // the height from it, measured from the bottom edge.
      {"top edge past the width", CKluEditorTool_Crop::kFixedRatio, 30, 20, R(100, 200, 150, 100), {175, 200},
       {175, 0}, 0, R(0, 33, 400, 267), 30, 20},
  };
  for (const Case& c : cases) {
    crop_->SetBehaviour(c.mode, c.x, c.y);
    crop_->SetCropRect(c.start);
    if (c.key != 0) null_host::KeyDown(c.key);
    Drag(c.from, c.to);
    if (c.key != 0) null_host::KeyUp(c.key);
    EXPECT_EQ(Rect(), c.expected) << c.what << ": " << Rect().x << "," << Rect().y << " " << Rect().width << "x"
                                  << Rect().height;
    int mode = 0, x = 0, y = 0;
    crop_->GetBehaviour(&mode, &x, &y);
    EXPECT_EQ(x, c.swappedX) << c.what;
    EXPECT_EQ(y, c.swappedY) << c.what;
  }
}

// With snapping on a dragged side stops on the image edge near the pointer and a dragged corner
// on the corner of edges there (unless a ratio is kept); Alt or the option off leaves the
// pointer where it is. The picture: a dark rectangle, pixels 60..219 by 40..179, on light grey.
TEST_F(CropToolTest, ResizingSnapsToTheImagesEdgesAndCorners) {
  const fs::path drawn = folder_ / "drawn.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "400x300", "xc:#e0e0e0", "-fill", "#202020", "-draw",
                                                         "rectangle 60,40 219,179", "-depth", "8", "-define",
                                                         "png:color-type=2", drawn.string()})
                .exit_code,
            0);
  ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(drawn.string()).c_str()), S_OK);
  null_host::PumpMessages();
  struct Case {
    const char* what;
    int mode;
    bool snap;
    UINT key;
    POINT from, to;
    SKluCropRect expected;
  };
  const Case cases[] = {
      {"right side", CKluEditorTool_Crop::kFree, true, 0, {160, 110}, {214, 110}, R(100, 80, 120, 60)},
      {"bottom side", CKluEditorTool_Crop::kFree, true, 0, {130, 140}, {130, 175}, R(100, 80, 60, 100)},
      {"left side", CKluEditorTool_Crop::kFree, true, 0, {100, 110}, {66, 110}, R(60, 80, 100, 60)},
      {"top side", CKluEditorTool_Crop::kFree, true, 0, {130, 80}, {130, 46}, R(100, 40, 60, 100)},
      {"bottom-right corner", CKluEditorTool_Crop::kFree, true, 0, {160, 140}, {214, 175}, R(100, 80, 120, 100)},
      {"option off", CKluEditorTool_Crop::kFree, false, 0, {160, 110}, {214, 110}, R(100, 80, 114, 60)},
      {"Alt held", CKluEditorTool_Crop::kFree, true, VK_MENU, {160, 110}, {214, 110}, R(100, 80, 114, 60)},
      // The corner keeps the ratio instead: 1:1 from the pointer's projection (the snapped
      // corner would give 110 x 110).
      {"corner with a ratio", CKluEditorTool_Crop::kFixedRatio, true, 0, {160, 140}, {214, 175},
       R(100, 80, 105, 105)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    crop_->SetBehaviour(c.mode, 10, 10);
    crop_->SetSnapOption(c.snap ? 1 : 0);
    crop_->SetCropRect(R(100, 80, 60, 60));
    if (c.key != 0) null_host::KeyDown(c.key);
    Drag(c.from, c.to);
    if (c.key != 0) null_host::KeyUp(c.key);
    const SKluCropRect r = Rect();
    const std::string got = std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                            std::to_string(r.height);
    EXPECT_NEAR(r.x, c.expected.x, 1) << got;
    EXPECT_NEAR(r.y, c.expected.y, 1) << got;
    EXPECT_NEAR(r.width, c.expected.width, 1) << got;
    EXPECT_NEAR(r.height, c.expected.height, 1) << got;
  }
}

TEST_F(CropToolTest, TheArrowKeysMoveAndResizeAsOneStepAKey) {
  crop_->SetBehaviour(CKluEditorTool_Crop::kFixedRatio, 30, 20);
  crop_->SetCropRect(R(50, 50, 300, 200));
  const int before = Steps();
  null_host::KeyDown(VK_SHIFT);
  null_host::PressKey(VK_RIGHT);
  null_host::KeyUp(VK_SHIFT);
  EXPECT_EQ(Rect(), R(50, 50, 301, 200)) << "200 = 20 * 301 / 30 in whole numbers";
  null_host::KeyDown(VK_CONTROL);
  null_host::KeyDown(VK_LEFT);
  null_host::KeyDown(VK_LEFT);
  null_host::KeyUp(VK_LEFT);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(Rect(), R(40, 50, 301, 200));
  null_host::PressKey(VK_DOWN);
  null_host::PressKey(VK_DOWN);
  EXPECT_EQ(Rect(), R(40, 52, 301, 200));
  EXPECT_EQ(Steps(), before + 4);
  null_host::KeyDown(VK_CONTROL);
  for (int i = 0; i < 13; ++i) null_host::KeyDown(VK_RIGHT);
  null_host::KeyUp(VK_RIGHT);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(Rect(), R(99, 52, 301, 200)) << "kept inside the image";
  EXPECT_EQ(Steps(), before + 5);
}

// The photo outside the rectangle is darkened by the half of the default darkening, up to the
// image's last column and row; inside it and around the image nothing changes.
TEST_F(CropToolTest, TheOutsideIsDarkenedToTheImagesEdges) {
  const fs::path grey = folder_ / "grey.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "400x300", "xc:#c8c8c8", "-depth", "8", "-define",
                                                         "png:color-type=2", grey.string()})
                .exit_code,
            0);
  ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(grey.string()).c_str()), S_OK);
  null_host::PumpMessages();
  ASSERT_EQ(view_->GetCurrentToolId(), kCropTool);
  crop_->SetCropRect(R(100, 50, 200, 100));
  const HWND hwnd = view_->GetSafeHwnd();
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  null_host::PumpMessages();
  const SKluViewMapping& m = view_->ViewMapping();
  const HDC dc = GetDC(hwnd);
  const auto red = [&](int x, int y) { return static_cast<int>(GetRValue(GetPixel(dc, m.left + x, m.top + y))); };
  const int dark = 200 - 200 * 128 / 255;
  struct Case {
    int x, y, value;
  };
  const Case cases[] = {{150, 100, 200}, {0, 0, dark},     {399, 299, dark}, {399, 100, dark}, {150, 299, dark},
                        {150, 10, dark}, {98, 100, dark},  {302, 100, dark}};
  for (const Case& c : cases) EXPECT_NEAR(red(c.x, c.y), c.value, 2) << c.x << "," << c.y;
  const int background = static_cast<int>(GetRValue(GetPixel(dc, m.left - 5, m.top + 100)));
  EXPECT_EQ(static_cast<int>(GetRValue(GetPixel(dc, m.left + 404, m.top + 100))), background);
  ReleaseDC(hwnd, dc);
}

TEST_F(CropToolTest, TabTurnsTheGuidesRoundAndTheKindIsKept) {
  const int first = crop_->GetGuideKind();
  const int kinds[] = {(first + 1) % 3, (first + 2) % 3, first};
  for (const int kind : kinds) {
    EXPECT_EQ(crop_->OnKeyDown(VK_TAB, 1, 0), 0) << "Tab goes on to the view";
    EXPECT_EQ(crop_->GetGuideKind(), kind);
  }
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDIOTR_CROPMODE_THIRDS, 0);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_EDIOTR_CROPMODE_THIRDS), 1);
  view_.reset();
  EXPECT_EQ(KbaLoadRegIntW(L"Rebars\\EditorRebar", L"CropMarkType", -1, -1, 255, 0), 2);
}

}  // namespace
