// SPDX-License-Identifier: GPL-3.0-or-later
// The image panes of the before-and-after preview on the headless host: zoom steps and
// limits, the view of one half carried to a half of another size, picked pixels mapped back
// to the stored orientation, the pending mark a second after a rendering started (on the
// virtual clock), one good rendering once fast drawing ends, picks reaching the window that
// holds the preview, and the panes' histograms counted as numpy counts them.
#include "klu/filters/image_preview.h"

#include <gtest/gtest.h>

#include <sstream>

#include "klu/filters/double_preview.h"
#include "klu/filters/tests/element_test_support.h"
#include "klu/filters/tests/filter_test_support.h"
#include "platform/ui/message_log.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using element_test::Image;
using filters_test::MakePhoto;
using filters_test::Wide;

TEST(ImagePreviewZoom, StepsGoByPowersOfTwoAndStopAtTheFitScale) {
  const struct {
    float zoom, fit;
    BOOL in;
    float expected;
  } cases[] = {
      {0.0f, 0.15f, TRUE, 0.25f},   // from fit to the power of two above the fit scale
      {0.0f, 0.15f, FALSE, 0.125f}, // and to the one below it
      {0.1f, 0.15f, TRUE, 0.0f},    // a step that passes the fit scale stops at fit
      {0.5f, 0.15f, FALSE, 0.25f},
      {0.0f, 0.0f, TRUE, 2.0f},     // a picture that fits 1:1
      {0.0f, 0.0f, FALSE, 0.5f},
      {0.0f, 0.25f, FALSE, 0.5f},   // a power-of-two fit scale finds nothing below: 0.5
      {4.0f, 0.15f, TRUE, 8.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(CImagePreview2::ZoomStep(c.zoom, c.fit, c.in), c.expected) << c.zoom << " " << c.fit << " " << c.in;
  }
}

TEST(ImagePreviewPick, APickedPointIsMappedBackToTheStoredOrientation) {
  const RECT shown{0, 0, 300, 200};
  const struct {
    POINT at;
    int turn;
    bool inside;
    POINT expected;
  } cases[] = {
      {{10, 20}, 90, true, {20, 289}},
      {{10, 20}, 270, true, {179, 10}},
      {{10, 20}, 180, true, {289, 179}},
      {{10, 20}, 0, true, {10, 20}},
      {{300, 20}, 0, false, {}},
      {{-1, 20}, 0, false, {}},
  };
  for (const auto& c : cases) {
    POINT pixel{};
    EXPECT_EQ(CImagePreview2::PickedPixel(c.at, shown, 1.0f, 300, 200, c.turn, &pixel) != 0, c.inside) << c.turn;
    if (c.inside) EXPECT_TRUE(pixel.x == c.expected.x && pixel.y == c.expected.y) << pixel.x << "," << pixel.y;
  }
}

TEST(DoublePreviewMapping, TheCentrePointOfOneHalfComesToTheCentreOfTheOther) {
  const SIZE client{400, 300};
  const struct {
    const char* what;
    POINT scroll;
    RECT imageRect;
    SIZE from, to;
    POINT expected;
  } cases[] = {
      // 4000 x 3000 at 100 % scrolled to its centre; the 1000 x 750 half shows the same point.
      {"a quarter size", {1800, 1350}, {-1800, -1350, 2200, 1650}, {4000, 3000}, {1000, 750}, {300, 225}},
      {"and back", {300, 225}, {-300, -225, 700, 525}, {1000, 750}, {4000, 3000}, {1800, 1350}},
      {"the same size", {120, 40}, {-120, -40, 880, 710}, {1000, 750}, {1000, 750}, {120, 40}},
      // A centred axis counts from the picture's place in the pane.
      {"centred", {-1, -1}, {50, 25, 350, 275}, {300, 250}, {600, 500}, {100, 100}},
  };
  for (const auto& c : cases) {
    const POINT mapped = CDoublePreview2::MapScroll(c.scroll, c.imageRect, c.from, c.to, client);
    EXPECT_TRUE(mapped.x == c.expected.x && mapped.y == c.expected.y) << c.what << ": " << mapped.x << "," << mapped.y;
  }
}

// A window holding a before-and-after preview; it keeps the picks the preview sends it.
class PreviewWindowTest : public filters_test::FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    log_ = std::make_unique<null_host::MessageLog>(L"PreviewHolderTest");
    log_->SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_PANE_PICKEDCOLOR) colours_.push_back(static_cast<COLORREF>(wParam));
      if (message == WM_PANE_PICKEDPIXEL) pixels_.push_back(POINT{static_cast<LONG>(wParam), static_cast<LONG>(lParam)});
      return std::nullopt;
    });
    parent_ = CreateWindowExW(0, log_->ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 820, 520, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(preview_.Create(CWnd::FromHandle(parent_), RECT{0, 0, 806, 500}, L"Dialogs\\PreviewTest", FALSE));
  }
  void TearDown() override {
    preview_.DestroyWindow();
    DestroyWindow(parent_);
    FilterTest::TearDown();
  }
  HIMAGE Load(const fs::path& path) const { return KIMLoadImageW(nullptr, Wide(path).c_str(), nullptr, 0, 0); }

  std::unique_ptr<null_host::MessageLog> log_;
  HWND parent_ = nullptr;
  CDoublePreview2 preview_;
  std::vector<COLORREF> colours_;
  std::vector<POINT> pixels_;
};

TEST_F(PreviewWindowTest, ThePendingMarkShowsOneSecondAfterTheRenderingStarted) {
  Image photo(Load(MakePhoto(dir_ / "a.png", "64x48")));
  preview_.SetSource(photo.Get(), 0);
  CImagePreview2& target = preview_.Second();
  preview_.SetTargetBusy(TRUE);
  null_host::AdvanceClock(999);
  PumpMessages(nullptr, 0, 0);
  EXPECT_FALSE(target.IsBusyMarkShown()) << "a quick rendering shows no mark";
  null_host::AdvanceClock(1);
  PumpMessages(nullptr, 0, 0);
  EXPECT_TRUE(target.IsBusyMarkShown());
  preview_.SetTarget(KIMCreateImageFrom(photo.Get(), 0), 0, TRUE, TRUE);
  preview_.SetTargetBusy(FALSE);
  EXPECT_FALSE(target.IsBusyMarkShown()) << "the result takes the mark away";
  preview_.SetTargetBusy(TRUE);
  preview_.SetTargetBusy(FALSE);
  null_host::AdvanceClock(2000);
  PumpMessages(nullptr, 0, 0);
  EXPECT_FALSE(target.IsBusyMarkShown()) << "a result before the second leaves no mark behind";
}

TEST_F(PreviewWindowTest, EndingFastDrawingRendersOnceAtGoodQuality) {
  Image photo(Load(MakePhoto(dir_ / "a.png", "1600x1200")));
  preview_.SetSource(photo.Get(), 0);
  CImagePreview2& source = preview_.First();
  source.InvalidateImage(TRUE);
  EXPECT_EQ(source.GetLastQuality(), 3) << "a fitted picture renders at the best quality";
  preview_.SetFastDraw(TRUE);
  source.InvalidateImage(TRUE);
  EXPECT_EQ(source.GetLastQuality(), 0) << "while sliders move the fastest";
  const int before = source.GetRenderCount();
  preview_.SetFastDraw(FALSE);
  EXPECT_EQ(source.GetRenderCount(), before + 1) << "ending it renders once more";
  EXPECT_EQ(source.GetLastQuality(), 3);
}

TEST_F(PreviewWindowTest, PicksReachTheWindowThatHoldsThePreview) {
  Image photo(Load(MakePhoto(dir_ / "a.png", "100x80", "xc:#336699")));
  preview_.SetSource(photo.Get(), 0);
  preview_.SetTarget(KIMCreateImageFrom(photo.Get(), 0), 0, TRUE, TRUE);
  CImagePreview2& target = preview_.Second();
  const RECT shown = target.GetImageRect();
  const LPARAM at = MAKELPARAM(shown.left + 10, shown.top + 20);
  ::SendMessageW(target.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_TRUE(colours_.empty()) << "without picking a click picks nothing";
  preview_.EnablePicking();
  ::SendMessageW(target.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(target.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
  ASSERT_EQ(colours_.size(), 1u) << "Ctrl keeps the click from picking";
  EXPECT_EQ(colours_[0], RGB(0x33, 0x66, 0x99));
  ASSERT_EQ(pixels_.size(), 1u);
  EXPECT_EQ(pixels_[0].x, 10);
  EXPECT_EQ(pixels_[0].y, 20);
  preview_.DisablePicking();
  ::SendMessageW(target.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(shown.left + 1, shown.top + 1));
  EXPECT_EQ(colours_.size(), 1u);
}

TEST_F(PreviewWindowTest, ThePanesHistogramsCountAsNumpyDoes) {
  const fs::path png = MakePhoto(dir_ / "a.png", "97x61", "plasma:", {"-seed", "7"});
  Image photo(Load(png));
  preview_.SetSource(photo.Get(), 0);
  const SHistogramData& counted = preview_.First().GetHistogramWnd()->GetHistogramData();
  kelvo::test::WriteFileBytes(dir_ / "counts.py",
                              "import sys, numpy as np\n"
                              "from PIL import Image\n"
                              "a = np.asarray(Image.open(sys.argv[1]).convert('RGB'))\n"
                              "for c in range(3): print(' '.join(str(v) for v in np.bincount(a[..., c].ravel(), minlength=256)))\n");
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir_ / "counts.py").string(), png.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::istringstream lines(run.out);
  const double* tables[] = {counted.red, counted.green, counted.blue};
  for (const double* table : tables) {
    for (int level = 0; level < 256; ++level) {
      double expected = -1;
      lines >> expected;
      ASSERT_EQ(table[level], expected) << "level " << level;
    }
  }
  EXPECT_EQ(counted.pixelCount, 97 * 61);
}

}  // namespace
