// SPDX-License-Identifier: GPL-3.0-or-later
// The pan-and-zoom editor on the headless host with the media layer making the picture's preview:
// the layout of a 4:3 frame in two panels, rectangles set, read back and zoomed, a selection
// dragged with the mouse with the parent told while and after, and a picture without a preview that
// takes no mouse input, no picture left on the screen once there is none; ready-made motions given
// to every selected picture, and drawn rectangles stored in them that come back from the project
// file to four decimals.
#include "kmo/app/pan_zoom_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "klu/controls/theme/theme_manager.h"
#include "kmo/app/pan_zoom_motions.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

// Counts the editor's two messages.
class Parent : public CWnd {
 public:
  // Both counts run from the parent's creation and are not reset, so a test that acts more than
  // once notes the value first and expects one more.
  int changed = 0, changing = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The editor's messages are counted and still passed on to CWnd::WindowProc below.
    if (message == CKmoCustomPanAndZoomEditor::kChangedMessage) ++changed;
    if (message == CKmoCustomPanAndZoomEditor::kChangingMessage) ++changing;
    if (message == WM_ERASEBKGND) {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // The fixed grey gives the parent a colour that a test can read back as srgb(128,128,128)
      // wherever the editor paints no picture.
      const HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, grey);
      ::DeleteObject(grey);
      // TRUE says the background is done; handing the message on to the base class could paint
      // over the grey.
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Each test gets its own headless host, temporary folder, project, parent and editor. Members are
// built in the order of declaration, so host_ exists before the windows and goes after them, and
// dir_ is ready when photo_ is made from it.
class PanZoomEditor : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(-1, -1, 100, 0);
    // The picture is 16:9 on purpose: in a 4:3 frame it fills the width and leaves strips above
    // and below. Plain orange reads back as srgb(255,165,0).
    ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "1600x900", "xc:orange", photo_}).exit_code,
              0);
    // The preview cache goes into the test's own folder, so no run finds previews left by another.
    project_->cCacheFolder = kp::Utf8ToWide((dir_ / "KmoImagesCache.dat").string());
    entry_.cImageFileName = kp::Utf8ToWide(photo_);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 700, 400, nullptr, nullptr));
    // 604 pixels hold two panels of 300 with a gap of 4, which gives the 300 and 304 expected in
    // the layout test.
    ASSERT_TRUE(editor_.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, 604, 300, parent_.m_hWnd, nullptr));
  }
  // Teardown runs against the order of SetUp: the child window before its parent, then the
  // project, the themes and last the media layer.
  void TearDown() override {
    editor_.DestroyWindow();
    parent_.DestroyWindow();
    project_.reset();  // closes the preview context before the media layer stops
    theThemeManager.Release();
    StartedMedia::TearDown();
  }
  // The host's mouse functions take screen coordinates while the panels are laid out in the
  // editor's client area, so each point is converted first.
  POINT Screen(POINT client) const {
    ::ClientToScreen(editor_.m_hWnd, &client);
    return client;
  }
  // Rectangles are kept in whole pixels, so fractions read back are slightly off those set; three
  // decimals are enough to compare them.
  static std::vector<double> Rounded(const double rect[4]) {
    std::vector<double> out;
    for (int i = 0; i < 4; ++i) out.push_back(std::round(rect[i] * 1000) / 1000);
    return out;
  }

  null_host::Scope host_;
  const std::filesystem::path dir_ = kelvo::test::MakeTempDir("pan-zoom");
  const std::string photo_ = (dir_ / "dune.png").string();
  std::unique_ptr<SKmoProject> project_ = std::make_unique<SKmoProject>();
  SKmoImageFile entry_;
  Parent parent_;
  CKmoCustomPanAndZoomEditor editor_;
};

TEST_F(PanZoomEditor, AFourByThreeFrameFillsEachPanelsWidthCentredAndThePictureFitsIntoIt) {
  project_->slideshows[0].clImageBGColor = RGB(10, 20, 30);
  editor_.SetImage(*project_, &entry_, TRUE);
  EXPECT_EQ(parent_.changed, 1);
  EXPECT_EQ(editor_.BackgroundColor(), RGB(10, 20, 30));
  const auto& begin = editor_.BeginPanel();
  const auto& end = editor_.EndPanel();
  EXPECT_EQ(begin.panel.right, 300);
  EXPECT_EQ(end.panel.left, 304);
  for (const auto* panel : {&begin, &end}) {
    EXPECT_EQ(panel->frame.right - panel->frame.left, 300);
    EXPECT_EQ(panel->frame.bottom - panel->frame.top, 225);
    EXPECT_EQ(panel->frame.left, panel->panel.left);
    // The frame leaves 300 - 225 = 75 rows over. That is odd, so the strips above and below can
    // differ by one pixel.
    EXPECT_LE(std::abs((panel->frame.top - 0) - (300 - panel->frame.bottom)), 1) << "centred vertically";
    EXPECT_EQ(panel->tracker.minWidth, 30);
    // A tenth of 225 is 22.5, cut to 22.
    EXPECT_EQ(panel->tracker.minHeight, 22);
    // The 16:9 picture across the frame's width, centred in its height.
    EXPECT_EQ(panel->picture.left, panel->frame.left);
    EXPECT_EQ(panel->picture.right, panel->frame.right);
    EXPECT_LE(std::abs((panel->picture.top - panel->frame.top) - (panel->frame.bottom - panel->picture.bottom)), 1);
    // 300 * 9 / 16 = 168.75 rows, hence 169 with one pixel of tolerance.
    EXPECT_NEAR(panel->picture.bottom - panel->picture.top, 169, 1);
  }
}

TEST_F(PanZoomEditor, RectanglesAreSetReadBackAndZoomedInsideTheFrame) {
  entry_.drcBegin[0] = 0.1, entry_.drcBegin[1] = 0.2, entry_.drcBegin[2] = 0.6, entry_.drcBegin[3] = 0.7;
  entry_.drcEnd[0] = 0.6, entry_.drcEnd[1] = 0.6, entry_.drcEnd[2] = 1.0, entry_.drcEnd[3] = 1.0;
  editor_.SetImage(*project_, &entry_, TRUE);
  double rect[4];
  editor_.GetBeginRect(rect);
  // The bottom edge 0.7 * 225 = 157.5 becomes row 158, and 158 / 225 = 0.702. The other three
  // edges fall on whole pixels (30, 45 and 180) and come back unchanged.
  EXPECT_EQ(Rounded(rect), (std::vector<double>{0.1, 0.2, 0.6, 0.702})) << "pixels of a 300 x 225 frame";
  EXPECT_FALSE(editor_.SetBeginRect(0.1, 0.2, 0.6, 0.7)) << "the rectangle shown";
  EXPECT_TRUE(editor_.SetBeginRect(0.1, 0.2, 0.6, 0.8));
  // The count is taken after the calls above, so the check below sees just the message of
  // SetEndZoom.
  const int changed = parent_.changed;
  // Half the frame is 150 pixels wide, but from the old left edge at 180 there are only 120 up to
  // the frame's right edge, so the selection has to start at 150. Its height of 112 puts the top
  // at 113, and 113 / 225 = 0.502.
  editor_.SetEndZoom(0.5, TRUE);
  editor_.GetEndRect(rect);
  EXPECT_EQ(Rounded(rect), (std::vector<double>{0.5, 0.502, 1.0, 1.0})) << "moved left and up into the frame";
  EXPECT_EQ(parent_.changed, changed + 1);
  EXPECT_NEAR(editor_.GetEndZoom(), 150.0 / 300, 0.01);
}

TEST_F(PanZoomEditor, DraggingTheBeginSelectionTellsTheParentWhileAndAfter) {
  // The begin selection covers the top left quarter of the frame, about 150 x 113 pixels. The
  // press at (75, 56) is therefore near its middle, away from edges and corners, and the drag
  // moves it without resizing.
  entry_.drcBegin[2] = entry_.drcBegin[3] = 0.5;
  editor_.SetImage(*project_, &entry_, TRUE);
  const RECT frame = editor_.BeginPanel().frame;
  const RECT endBefore = editor_.EndPanel().tracker.selection;
  const POINT from = Screen(POINT{frame.left + 75, frame.top + 56});
  // The pointer hovers before the press, as in a real drag, so the tracker already knows the zone
  // under it.
  null_host::MoveMouse(from);
  null_host::MouseDown(from);
  // With the capture the editor keeps getting the mouse until the button is released, even outside
  // its window.
  EXPECT_EQ(::GetCapture(), editor_.m_hWnd);
  null_host::MoveMouse(POINT{from.x + 30, from.y + 20});
  EXPECT_GE(parent_.changing, 1);
  // The count is taken between the move and the release, so the one message expected next belongs
  // to the release.
  const int changed = parent_.changed;
  null_host::MouseUp(POINT{from.x + 30, from.y + 20});
  EXPECT_EQ(parent_.changed, changed + 1);
  EXPECT_EQ(::GetCapture(), nullptr);
  const RECT moved = editor_.BeginPanel().tracker.selection;
  // A selection is measured from the frame's corner and not from the panel's. It started at (0,
  // 0), so its new corner equals the distance dragged.
  EXPECT_EQ(moved.left, 30);
  EXPECT_EQ(moved.top, 20);
  EXPECT_TRUE(::EqualRect(&editor_.EndPanel().tracker.selection, &endBefore)) << "the other panel keeps its own";
}

TEST_F(PanZoomEditor, APictureWithoutAPreviewTakesNoMouseInput) {
  entry_.cImageFileName = L"/nowhere/gone.png";
  editor_.SetImage(*project_, &entry_, TRUE);
  // Without a preview there is no selection to measure, and the zoom reads as 0.
  EXPECT_EQ(editor_.GetBeginZoom(), 0);
  // The point is the middle of the begin panel, where a press would start a drag if a picture were
  // shown.
  const POINT at = Screen(POINT{150, 150});
  null_host::MoveMouse(at);
  null_host::MouseDown(at);
  EXPECT_EQ(::GetCapture(), nullptr);
  null_host::MouseUp(at);
}

// The colour at a point of the parent's surface, as ImageMagick reads it from its picture.
std::string SurfaceColour(HWND parent, const std::filesystem::path& png, POINT at) {
  // A failed dump answers a text that equals no colour, so the caller's comparison fails and shows
  // the reason.
  if (!null_host::DumpSurfacePng(parent, png.string())) return "no surface";
  // For the point (150, 150) this gives %[pixel:p{150,150}]. The editor sits at (0, 0) of the
  // parent, so its client points need no conversion here.
  const std::string pixel = "%[pixel:p{" + std::to_string(at.x) + "," + std::to_string(at.y) + "}]";
  return kelvo::test::RunProgram("/usr/local/bin/convert", {png.string(), "-format", pixel, "info:"}).out;
}

TEST_F(PanZoomEditor, WithoutAPictureOnlyTheHintShowsOnTheParentsBackground) {
  editor_.SetImage(*project_, &entry_, TRUE);
  // The rectangle is copied while the picture is shown, so that the same point can be looked at
  // again once the picture is gone.
  const RECT picture = editor_.BeginPanel().picture;
  const POINT middle{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2};
  EXPECT_EQ(SurfaceColour(parent_.m_hWnd, dir_ / "shown.png", middle), "srgb(255,165,0)");
  editor_.SetImage(*project_, nullptr, TRUE);
  EXPECT_EQ(SurfaceColour(parent_.m_hWnd, dir_ / "none.png", middle), "srgb(128,128,128)");
}

TEST_F(PanZoomEditor, AReadyMadeMotionReachesEverySelectedPictureAndTheCustomItemKeepsTheirRectangles) {
  SKmoProject& project = *project_;
  for (const wchar_t* name : {L"/p/a.jpg", L"/p/b.jpg", L"/p/c.jpg"}) {
    SKmoImageFile& image = project.AddImageFile(0, name, project.iFrameWidth, project.iFrameHeight);
    // The names lead to no real picture, so the size is given by hand.
    image.iImageWidth = 1600;
    image.iImageHeight = 900;
  }
  auto& images = project.slideshows[0].images;
  // The references are taken after the last picture is added, so no later insertion can disturb
  // them.
  SKmoImageFile &a = images.front(), &b = *std::next(images.begin()), &c = images.back();
  const auto end = [](const SKmoImageFile& image) { return std::vector<double>(image.drcEnd, image.drcEnd + 4); };
  const std::vector<double> untouched = end(c);
  ApplyPanZoomMode(3, {&a, &b}, project.iFrameWidth, project.iFrameHeight);
  for (const SKmoImageFile* image : {&a, &b}) {
    EXPECT_EQ(image->ePanAndZoomMode, 3);
    EXPECT_EQ(end(*image), end(a));
  }
  EXPECT_NE(end(a), untouched) << "motion 3 ends on a smaller part";
  EXPECT_NE(c.ePanAndZoomMode, 3);
  EXPECT_EQ(end(c), untouched) << "an unselected picture keeps its motion";
  // A value set by hand shows whether the custom item leaves the rectangle alone; 0.25 is exact in
  // binary, so it can be compared for equality.
  a.drcEnd[0] = 0.25;
  ApplyPanZoomMode(kKmoCustomPanAndZoom, {&a}, project.iFrameWidth, project.iFrameHeight);
  EXPECT_EQ(a.ePanAndZoomMode, kKmoCustomPanAndZoom);
  EXPECT_EQ(a.drcEnd[0], 0.25) << "the custom item keeps the picture's rectangles";
}

TEST_F(PanZoomEditor, RectanglesDrawnForTheSelectedPicturesComeBackFromTheProjectFile) {
  entry_.drcBegin[2] = entry_.drcBegin[3] = 0.5;
  editor_.SetImage(*project_, &entry_, TRUE);
  // The begin selection is moved by (37, 21) pixels of the 300 x 225 frame.
  const RECT frame = editor_.BeginPanel().frame;
  const POINT from = Screen(POINT{frame.left + 75, frame.top + 56});
  null_host::MoveMouse(from);
  null_host::MouseDown(from);
  null_host::MoveMouse(POINT{from.x + 37, from.y + 21});
  null_host::MouseUp(POINT{from.x + 37, from.y + 21});
  for (const wchar_t* name : {L"/p/a.jpg", L"/p/b.jpg"}) {
    project_->AddImageFile(0, name, project_->iFrameWidth, project_->iFrameHeight);
  }
  std::vector<SKmoImageFile*> selected;
  for (SKmoImageFile& image : project_->slideshows[0].images) selected.push_back(&image);
  StoreCustomPanZoom(editor_, selected);
  double drawn[4];
  editor_.GetBeginRect(drawn);
  // The begin selection started at the left edge, so its left side is now at pixel 37 of 300, or
  // 0.12333...
  EXPECT_EQ(drawn[0], 37.0 / 300);
  std::wstring text;
  ASSERT_TRUE(project_->SaveToXml(text));
  SKmoProject read;
  ASSERT_TRUE(read.LoadFromXml(text));
  for (const SKmoImageFile& image : read.slideshows[0].images) {
    EXPECT_EQ(image.ePanAndZoomMode, kKmoCustomPanAndZoom);
    for (int i = 0; i < 4; ++i) {
      // The file keeps four decimals: 37 / 300 comes back as 0.1233 and the top, 21 / 225, as
      // 0.0933.
      EXPECT_EQ(image.drcBegin[i], std::round(drawn[i] * 10000) / 10000) << i;
      // The end rectangle was not touched and is still the whole frame: 0, 0, 1, 1.
      EXPECT_EQ(image.drcEnd[i], 0 + (i >= 2)) << i;
    }
  }
}

}  // namespace
