// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's histogram window on the headless host: counts of a region against
// ImageMagick's counts of the same crop, the picture as the histogram drawing makes it with the
// ramp under it, its size and place in the frame, and the context menu's three options with the
// message to the frame.
#include "kdrk/preview/histogram_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/control_pixels.h"
#include "klu/tests/language_module.h"
#include "klu/utils/histogram_picture.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "tests/support/magick_counts.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
constexpr int kWidth = 97, kHeight = 61;
constexpr COLORREF kLight = RGB(0xF0, 0xF0, 0xF0), kDark = RGB(0x28, 0x28, 0x28);

// A picture of many levels in each channel, made by ImageMagick, and its pixels as a
// bottom-up 24-bit image.
class Picture {
 public:
  Picture() : folder_(kelvo::test::MakeTempDir("kdrk-histogram")), png_(folder_ / "picture.png") {
    const fs::path raw = folder_ / "picture.bgr";
    auto made = kelvo::test::RunProgram(
        "/usr/bin/convert", {"-size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                             "gradient:#102030-#f0e0ff", "(", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                             "radial-gradient:#ff000080-#00ff0080", ")", "-compose", "over", "-composite", "-alpha",
                             "off", "-depth", "8", png_.string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    made = kelvo::test::RunProgram("/usr/bin/convert", {png_.string(), "-depth", "8", "bgr:" + raw.string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    const std::string bytes = kelvo::test::ReadFileBytes(raw);
    image_ = KIMCreateImage(kWidth, kHeight, 24);
    const int stride = (kWidth * 3 + 3) / 4 * 4;
    auto* bits = static_cast<BYTE*>(KIMGetBits(image_));
    for (int y = 0; y < kHeight && bytes.size() == static_cast<size_t>(kWidth * kHeight * 3); ++y) {
      std::copy_n(bytes.data() + y * kWidth * 3, kWidth * 3, bits + (kHeight - 1 - y) * stride);
    }
  }
  ~Picture() {
    KIMDeleteImage(image_);
    fs::remove_all(folder_);
  }
  HIMAGE Image() const { return image_; }

  // ImageMagick's counts of one channel of the crop (inclusive corners): level to count.
  std::map<int, double> Counts(const RECT& crop, const char* channel) const {
    const std::string geometry = std::to_string(crop.right - crop.left + 1) + "x" +
                                 std::to_string(crop.bottom - crop.top + 1) + "+" + std::to_string(crop.left) + "+" +
                                 std::to_string(crop.top);
    return kelvo::test::MagickChannelCounts({png_.string(), "-crop", geometry, "+repage"}, channel);
  }

 private:
  fs::path folder_, png_;
  HIMAGE image_ = 0;
};

class HistogramWindow : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    theThemeManager.Initialize(3, 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_KDRK_HISTOGRAM_CHANGED) ++changed_;
      return std::nullopt;
    });
  }
  void TearDown() override {
    window_.reset();
    frame_.Detach();
    if (frame_hwnd_) ::DestroyWindow(frame_hwnd_);
    theThemeManager.Release();
    KbaDone();
  }
  // A frame of `width` x `height` client pixels (no border, so window and client agree).
  void Make(int width = 400, int height = 300) {
    frame_hwnd_ = ::CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 50, 50, width, height,
                                    nullptr, nullptr, nullptr, nullptr);
    frame_.Attach(frame_hwnd_);
    window_.emplace();
    ASSERT_TRUE(window_->Create(&frame_));
    window_->ShowWindow(SW_SHOWNOACTIVATE);
  }
  RECT InFrame() const {
    RECT r{};
    ::GetWindowRect(window_->m_hWnd, &r);
    ::MapWindowPoints(nullptr, frame_hwnd_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Opens the context menu and lets the menu's own loop read the key.
  void ChooseByKey(UINT vk) {
    null_host::WhenIdle([vk] {
      kp::ui::InjectKey(vk, true);
      kp::ui::InjectKey(vk, false);
    });
    POINT at{10, 10};
    ::ClientToScreen(window_->m_hWnd, &at);
    ::SendMessageW(window_->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_->m_hWnd), MAKELPARAM(at.x, at.y));
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  null_host::MessageLog log_{L"KdrkHistogramFrame"};
  HWND frame_hwnd_ = nullptr;
  CWnd frame_;
  std::optional<CExtHistogramWnd> window_;
  int changed_ = 0;
};

TEST_F(HistogramWindow, ARegionCountsAsImageMagickCountsTheSameCrop) {
  const Picture picture;
  Make();
  struct Case {
    std::optional<RECT> region;
    RECT counted;  // the crop ImageMagick counts, inclusive
  };
  const RECT whole{0, 0, kWidth - 1, kHeight - 1};
  const Case cases[] = {
      {std::nullopt, whole},
      {RECT{10, 5, 60, 40}, RECT{10, 5, 60, 40}},
      {RECT{0, kHeight - 9, 30, kHeight - 1}, RECT{0, kHeight - 9, 30, kHeight - 1}},  // the bottom rows
      {RECT{33, 20, 33, 20}, RECT{33, 20, 33, 20}},                                    // one pixel
      {RECT{0, 0, kWidth, kHeight - 1}, whole},  // one past the last column: not a region
  };
  for (const Case& c : cases) {
    window_->SetImage(picture.Image(), 0, c.region ? &*c.region : nullptr);
    const SHistogramData& data = window_->GetHistogram();
    const RECT& r = c.counted;
    EXPECT_EQ(data.pixelCount, (r.right - r.left + 1) * (r.bottom - r.top + 1)) << r.left << "," << r.top;
    const std::pair<const char*, const double*> channels[] = {{"R", data.red}, {"G", data.green}, {"B", data.blue}};
    for (const auto& [name, table] : channels) {
      const std::map<int, double> reference = picture.Counts(r, name);
      for (int level = 0; level < 256; ++level) {
        const auto found = reference.find(level);
        ASSERT_EQ(table[level], found == reference.end() ? 0.0 : found->second)
            << name << " level " << level << " region " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
      }
    }
  }
}

TEST_F(HistogramWindow, TheSettingsCropIsCountedOnThePictureTurnedByTheirAngle) {
  const Picture picture;
  Make();
  CParamLib settings;
  const auto counts = [&](float left, float top, float right, float bottom, float angle, BOOL shownAsIs) {
    const CropRect crop{left, top, right, bottom};
    settings.SetBlock(kParamCropRect, &crop, 0);
    settings.EnableParam(kParamCropRect, TRUE);
    settings.SetFloat(kParamRotate, angle, 0);
    settings.EnableParam(kParamRotate, TRUE);
    ShowCroppedHistogram(*window_, picture.Image(), &settings, shownAsIs);
    return window_->GetHistogram();
  };
  // 97 x 61: the crop 0.1 to 0.6 across and 0.2 to 0.7 down is columns 10 to 57, rows 12 to 42,
  // unturned or shown as is (a quarter turn keeps every border pixel).
  const RECT cropped{10, 12, 57, 42};
  const std::map<int, double> reference = picture.Counts(cropped, "G");
  for (const auto& [angle, shownAsIs] : {std::pair{0.0f, FALSE}, std::pair{90.0f, TRUE}}) {
    const SHistogramData data = counts(0.1f, 0.2f, 0.6f, 0.7f, angle, shownAsIs);
    EXPECT_EQ(data.pixelCount, 48 * 31) << angle;
    for (int level = 0; level < 256; ++level) {
      const auto found = reference.find(level);
      ASSERT_EQ(data.green[level], found == reference.end() ? 0.0 : found->second) << angle << " level " << level;
    }
  }
  // Turned a quarter, the crop is taken from the 61 x 97 turned picture: columns 6 to 36, rows
  // 19 to 67.
  EXPECT_EQ(counts(0.1f, 0.2f, 0.6f, 0.7f, 90.0f, FALSE).pixelCount, 31 * 49);
  // A crop of the whole picture, or none enabled, counts the whole picture.
  EXPECT_EQ(counts(0, 0, 1, 1, 30.0f, FALSE).pixelCount, kWidth * kHeight);
  settings.EnableParam(kParamCropRect, FALSE);
  ShowCroppedHistogram(*window_, picture.Image(), &settings, FALSE);
  EXPECT_EQ(window_->GetHistogram().pixelCount, kWidth * kHeight);
  ShowCroppedHistogram(*window_, 0, &settings, FALSE);
  EXPECT_FALSE(window_->HasData());
}

TEST_F(HistogramWindow, ThePictureIsTheHistogramDrawingWithTheRampUnderItAndGoesWithTheImage) {
  const Picture picture;
  Make();
  struct Case {
    int type, size;
    BOOL dark, warning;
    COLORREF background;
  };
  for (const Case c : {Case{1, 0, TRUE, TRUE, kDark}, Case{3, 1, FALSE, FALSE, kLight}, Case{9, 1, TRUE, TRUE, kDark}}) {
    window_->SetOptions(c.type, c.size, c.dark, c.warning);
    window_->SetImage(picture.Image(), 0, nullptr);
    ASSERT_TRUE(window_->HasData());
    const HIMAGE shown = window_->GetPicture();
    ASSERT_NE(shown, 0);
    const int w = c.size ? 256 : 128, h = c.size ? 100 : 50;
    ASSERT_EQ(KIMWidth(shown), w);
    ASSERT_EQ(KIMHeight(shown), h);
    const HIMAGE expected = KIMCreateImage(w, h, 24);
    DrawHistogramPicture(window_->GetHistogram(), expected, c.type, c.background, c.warning);
    const size_t bytes = static_cast<size_t>((w * 3 + 3) / 4 * 4) * h;
    EXPECT_TRUE(std::equal(static_cast<const BYTE*>(KIMGetBits(shown)), static_cast<const BYTE*>(KIMGetBits(shown)) + bytes,
                           static_cast<const BYTE*>(KIMGetBits(expected))))
        << "type " << c.type;
    // Painted: the background around, the picture at the margin, the ramp a pixel below it.
    const std::vector<COLORREF> painted = control_pixels::PrintedPixels(window_->m_hWnd, RECT{0, 0, w + 4, h + 10});
    const auto at = [&](int x, int y) { return painted[static_cast<size_t>(y) * (w + 4) + x]; };
    EXPECT_EQ(at(0, 0), c.background);
    EXPECT_EQ(at(1, 1), c.background);
    const BYTE* topLeft = static_cast<const BYTE*>(KIMGetBits(expected)) + bytes - (w * 3 + 3) / 4 * 4;
    EXPECT_EQ(at(2, 2), RGB(topLeft[2], topLeft[1], topLeft[0])) << "the picture's top-left pixel";
    EXPECT_EQ(at(2, h + 2), c.background) << "the gap above the ramp";
    EXPECT_EQ(at(2, h + 3), RGB(0, 0, 0));
    EXPECT_GT(GetRValue(at(w + 1, h + 7)), 240);
    EXPECT_EQ(at(w + 2, h + 5), c.background) << "the ramp is as wide as the picture";
    EXPECT_EQ(at(2, h + 8), c.background) << "the ramp is five rows high";
    KIMDeleteImage(expected);
  }
  window_->SetImage(0, 0, nullptr);
  EXPECT_FALSE(window_->HasData());
  EXPECT_EQ(window_->GetPicture(), 0);
  for (const COLORREF colour : control_pixels::PrintedPixels(window_->m_hWnd, RECT{0, 0, 260, 110})) {
    ASSERT_EQ(colour, kDark);
  }
}

TEST_F(HistogramWindow, ItSitsCentredOnTheFramesBottomEdgeInEitherSize) {
  struct Case {
    SIZE frame;
    int size;
    RECT placed;
  };
  const Case cases[] = {
      {{400, 300}, 1, {69, 188, 69 + 262, 300}},
      {{400, 300}, 0, {133, 238, 133 + 134, 300}},
      {{259, 300}, 1, {-1, 188, 261, 300}},  // narrower than the window
      {{400, 300}, 5, {69, 188, 69 + 262, 300}},  // any size other than 0 is the large one
  };
  for (const Case& c : cases) {
    Make(c.frame.cx, c.frame.cy);
    window_->SetOptions(1, c.size, FALSE, TRUE);
    const RECT r = InFrame();
    EXPECT_EQ(r.left, c.placed.left) << c.frame.cx << " " << c.size;
    EXPECT_EQ(r.top, c.placed.top);
    EXPECT_EQ(r.right, c.placed.right);
    EXPECT_EQ(r.bottom, c.placed.bottom);
    RECT client{};
    ::GetClientRect(window_->m_hWnd, &client);
    EXPECT_EQ(client.right, c.placed.right - c.placed.left - 2) << "a one-pixel border";
    TearDown();
    SetUp();
  }
}

TEST_F(HistogramWindow, TheMenuSetsEachOptionAndTellsTheFrameUnlessDismissed) {
  const Picture picture;
  Make();
  window_->SetOptions(7, 1, FALSE, TRUE);
  window_->SetImage(picture.Image(), 0, nullptr);
  struct Step {
    UINT key;
    int type;
    BOOL dark, warning;
    int changed;
  };
  const Step steps[] = {
      {'R', 3, FALSE, TRUE, 1},  // a type out of range becomes a valid one
      {'R', 3, FALSE, TRUE, 2},  // the same type again still tells the frame
      {'D', 3, TRUE, TRUE, 3},  {'E', 3, TRUE, FALSE, 4}, {'A', 1, TRUE, FALSE, 5},
      {'H', 1, FALSE, FALSE, 6}, {'E', 1, FALSE, TRUE, 7}, {'L', 0, FALSE, TRUE, 8},
      {VK_ESCAPE, 0, FALSE, TRUE, 8},  // dismissed: nothing changes, nothing sent
  };
  for (const Step& s : steps) {
    const HIMAGE before = window_->GetPicture();
    ChooseByKey(s.key);
    EXPECT_EQ(window_->display_type, s.type) << static_cast<char>(s.key);
    EXPECT_EQ(window_->dark_background, s.dark) << static_cast<char>(s.key);
    EXPECT_EQ(window_->exposure_warning, s.warning) << static_cast<char>(s.key);
    EXPECT_EQ(changed_, s.changed) << static_cast<char>(s.key);
    if (s.key != VK_ESCAPE) EXPECT_NE(window_->GetPicture(), 0);
    if (s.key == VK_ESCAPE) EXPECT_EQ(window_->GetPicture(), before) << "a dismissed menu rebuilds nothing";
  }
}

}  // namespace
}  // namespace kdrk
