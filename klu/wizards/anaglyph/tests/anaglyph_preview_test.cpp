// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph page's preview on the headless host: the alignment estimated from matched
// points, the turn that is applied only beyond its threshold, the preview built and drawn
// centred, zoom steps and limits, and the full-size anaglyph built from photo files with its
// progress, or refused without losing the earlier one.
#include "klu/wizards/anaglyph/anaglyph_preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/tests/control_pixels.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/gdi/draw.h"
#include "platform/ui/message_log.h"
#include "platform/ui/sysmetrics.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using panorama_view_test::Filled;

// The page the preview lives on, with a placeholder of 404 x 304 and the record it reads.
class AnaglyphPreviewTest : public ShellDialogTest {
 protected:
  AnaglyphPreviewTest() : ShellDialogTest("Software\\KelvoAnaglyphPreviewTest") {}
  void SetUp() override {
    ShellDialogTest::SetUp();
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    placeholder_ = CreateWindowExW(0, L"Static", L"", WS_CHILD, 10, 10, 404, 304, owner_, nullptr, nullptr, nullptr);
    record_.Init();
    view_.data = &record_;
  }
  void TearDown() override {
    view_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    record_.FreeImages();
    ShellDialogTest::TearDown();
  }
  // Views of the size as previews and twice that as working copies, of one colour each (BGR).
  void SetViews(int w, int h) {
    record_.left.preview = Filled(w, h, 0, 0, 255);
    record_.left.work = Filled(2 * w, 2 * h, 0, 0, 255);
    record_.right.preview = Filled(w, h, 255, 255, 0);
    record_.right.work = Filled(2 * w, 2 * h, 255, 255, 0);
    record_.left.previewWidth = record_.right.previewWidth = w;
    record_.left.previewHeight = record_.right.previewHeight = h;
  }

  kp::ui::null_host::MessageLog log_{L"AnaglyphPageOwner"};
  HWND owner_ = nullptr;
  HWND placeholder_ = nullptr;
  CWnd parent_;
  AnaglyphData record_{};
  CCreateAnaglyph view_;
};

TEST_F(AnaglyphPreviewTest, TheAlignmentComesFromTheMatchedPointsAndNeedsTwoPairs) {
  SetViews(100, 80);
  const float left[3][2] = {{30, 20}, {70, 25}, {50, 60}};
  const float right[3][2] = {{20, 24}, {60, 29}, {40, 64}};  // each left point less (10, -4)
  record_.left.SetPoints(left, 1);
  record_.right.SetPoints(right, 1);
  record_.dx = 5;
  EXPECT_FALSE(view_.EstimateAlignment());
  EXPECT_EQ(record_.dx, 0.0f);

  record_.left.SetPoints(left, 3);
  record_.right.SetPoints(right, 3);
  ASSERT_TRUE(view_.EstimateAlignment());
  EXPECT_NEAR(record_.dx, 10.0f, 1e-4);
  EXPECT_NEAR(record_.dy, -4.0f, 1e-4);
  EXPECT_EQ(record_.angle, 0.0f);

  // The working copies are twice the previews: the offsets double.
  view_.LoadAlignment(TRUE);
  EXPECT_EQ(view_.leftSource, record_.left.work);
  EXPECT_EQ(view_.offsetX, 20);
  EXPECT_EQ(view_.offsetY, -8);
  view_.ComposePreview();
  EXPECT_EQ(view_.compositeWidth, 180);  // cut to the area both cover
  EXPECT_EQ(view_.compositeHeight, 152);
}

TEST_F(AnaglyphPreviewTest, ATurnWithinItsThresholdIsNotApplied) {
  SetViews(100, 80);
  const struct {
    float angle;
    bool turned;
  } cases[] = {{0.2f, false}, {-0.2f, false}, {0.21f, true}, {-3.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    record_.angle = c.angle;
    view_.LoadAlignment(TRUE);
    ASSERT_NE(view_.rightRotated, 0u);
    EXPECT_NE(view_.rightRotated, view_.rightSource);
    // A turned view lies on a white canvas; an unturned one is a plain copy.
    const bool copy = KIMWidth(view_.rightRotated) == 200 && KIMHeight(view_.rightRotated) == 160 &&
                      imageops_test::PixelBytes(view_.rightRotated) == imageops_test::PixelBytes(view_.rightSource);
    EXPECT_EQ(!copy, c.turned);
  }
}

TEST_F(AnaglyphPreviewTest, ThePreviewIsFittedAndDrawnCentred) {
  SetViews(100, 50);
  record_.cropToCommonArea = 0;
  record_.anaglyphType = kAnaglyphColour;
  ASSERT_TRUE(view_.Create(&parent_, placeholder_));
  view_.Refresh(TRUE);
  EXPECT_EQ(view_.compositeWidth, 200);
  // Fitted: the window less the margins and a scroll bar's thickness either way.
  const float across = (view_.windowWidth - 16 - GetSystemMetrics(SM_CXVSCROLL)) / 200.0f;
  const float down = (view_.windowHeight - 16 - GetSystemMetrics(SM_CYHSCROLL)) / 100.0f;
  EXPECT_FLOAT_EQ(view_.zoom, std::min(across, down));
  EXPECT_EQ(view_.fitMode, 1);

  const RECT all{0, 0, view_.viewWidth, view_.viewHeight};
  const std::vector<COLORREF> pixels = control_pixels::PrintedPixels(view_.m_hWnd, all);
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * view_.viewWidth + x]; };
  EXPECT_EQ(at(view_.viewWidth / 2, view_.viewHeight / 2), RGB(255, 255, 255));  // red over cyan
  EXPECT_EQ(at(2, 2), GetSysColor(COLOR_WINDOW));

  view_.SetMessage(std::wstring(300, L'x').c_str());
  EXPECT_EQ(std::wstring(view_.message), std::wstring(255, L'x'));
}

TEST_F(AnaglyphPreviewTest, ZoomStepsStopAtTheirLimits) {
  for (int i = 0; i < 5; ++i) view_.ZoomIn();
  EXPECT_FLOAT_EQ(view_.zoom, 3.0517578f);
  EXPECT_EQ(view_.fitMode, 0);
  view_.zoom = 10.0f;
  view_.ZoomIn();
  EXPECT_EQ(view_.zoom, 10.0f);
  view_.zoom = 0.1f;
  view_.ZoomOut();
  EXPECT_EQ(view_.zoom, 0.1f);
}

// Records each progress call.
void Record(void* log, int position) { static_cast<std::vector<int>*>(log)->push_back(position); }

std::wstring Photo(const fs::path& dir, const std::string& name, const std::string& colour) {
  const fs::path file = dir / name;
  const auto made = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "1000x600", "xc:" + colour, file.string()});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return file.wstring();
}

TEST_F(AnaglyphPreviewTest, TheFullSizeAnaglyphIsBuiltFromTheFilesWithProgress) {
  const fs::path dir = kelvo::test::MakeTempDir("anaglyph");
  ASSERT_TRUE(record_.LoadPair(Photo(dir, "left.png", "white").c_str(), Photo(dir, "right.png", "white").c_str()));
  record_.anaglyphType = kAnaglyphColour;
  record_.dx = 4;  // preview pixels at factor 0.4: 10 pixels of the photos
  std::vector<int> progress;
  ASSERT_TRUE(view_.ComputeFinalAnaglyph(Record, &progress));
  ASSERT_NE(record_.result, 0u);
  EXPECT_EQ(KIMWidth(record_.result), 990);
  EXPECT_EQ(KIMHeight(record_.result), 600);
  const std::vector<int> expected{20, 40, 60};
  ASSERT_EQ(progress.size(), 23u);
  EXPECT_EQ(std::vector<int>(progress.begin(), progress.begin() + 3), expected);
  EXPECT_EQ(std::count(progress.begin(), progress.end(), -1), 20);

  // A left view that does not load builds nothing and keeps the earlier anaglyph.
  const HIMAGE earlier = record_.result;
  std::wcsncpy(record_.left.path, (dir / "missing.png").wstring().c_str(), MAX_PATH - 1);
  progress.clear();
  EXPECT_FALSE(view_.ComputeFinalAnaglyph(Record, &progress));
  EXPECT_EQ(record_.result, earlier);
  EXPECT_EQ(progress, (std::vector<int>{20, 40}));
}

}  // namespace
