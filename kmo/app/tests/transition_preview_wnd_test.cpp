// SPDX-License-Identifier: GPL-3.0-or-later
// The transition preview window on the headless host: the range it plays of its private
// two-picture project for the previous picture, the picture and the next one, the rectangle the
// frame takes in windows of several sizes, the button face alone without a picture, and a
// cross-fade from a red to a blue picture played through the engine's preview graph, whose
// frames at known times of the virtual clock show the mixes of those times before the still
// comes back.
#include "kmo/app/transition_preview_wnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "kba/kim_fills.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kmo/engine/memory_picture_names.h"
#include "kmo/engine/preview_renderer.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

SKmoImageFile Entry(double length, int transition, double duration, const std::wstring& path = L"/nowhere/x.jpg") {
  SKmoImageFile entry;
  entry.cImageFileName = path;
  entry.dLength = entry.dImageUserLength = length;
  entry.eTransition = transition;
  entry.dTransitionDuration = duration;
  return entry;
}

class TransitionPreview : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr));
    ASSERT_TRUE(preview_.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 300, parent_.m_hWnd, nullptr));
    project_ = std::make_unique<SKmoProject>();
    project_->cCacheFolder = kp::Utf8ToWide((dir_ / "KmoImagesCache.dat").string());
  }
  void TearDown() override {
    preview_.DestroyWindow();
    previewObject_.reset();
    parent_.DestroyWindow();
    project_.reset();  // closes the preview context before the media layer stops
    StartedMedia::TearDown();
  }
  fs::path Solid(const char* name, COLORREF color) {
    const fs::path path = dir_ / name;
    const HIMAGE picture = KIMCreateImage(160, 120, 24);
    KIMFillImageByRGBColor(picture, color);
    const tagKbaFormatInfo settings{kKimFormatPNG, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(KimSaveImageToFileW(kp::Utf8ToWide(path.string()).c_str(), picture, &settings, nullptr, nullptr, nullptr));
    KIMDeleteImage(picture);
    return path;
  }
  COLORREF Pixel(int x, int y) {
    const HDC dc = ::GetDC(preview_.m_hWnd);
    const COLORREF color = ::GetPixel(dc, x, y);
    ::ReleaseDC(preview_.m_hWnd, dc);
    return color;
  }
  static void Pump() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }

  kp::ui::null_host::Scope host_;
  const fs::path dir_ = kelvo::test::MakeTempDir("kmo-preview");
  CWnd parent_;
  // The preview holds its pictures and the frame it drew until it is deleted; it goes in
  // TearDown, before the library stops.
  std::optional<CKmoSlideshowTransitionPreviewWnd> previewObject_;
  CKmoSlideshowTransitionPreviewWnd& preview_ = previewObject_.emplace();
  std::unique_ptr<SKmoProject> project_;
};

TEST_F(TransitionPreview, ThePlayedRangeCoversTheLastHalfSecondTheTransitionAndThePicture) {
  struct Case {
    double previousLength;
    bool withPrevious, withNext, withWhole;
    double from, to, length;
    int transition;
  };
  const Case cases[] = {
      {5.0, true, false, true, 4.5, 10.0, 4.0, 5},
      {5.0, true, true, true, 4.5, 12.0, 6.0, 5},
      {0.3, true, false, true, 0.0, 5.3, 4.0, 5},
      {5.0, true, false, false, 4.5, 6.0, 4.0, 5},
      {5.0, false, false, true, 0.0, 5.0, 5.0, 0},
  };
  for (const Case& c : cases) {
    const SKmoImageFile previous = Entry(c.previousLength, 5, 1.0), image = Entry(4.0, 5, 1.0), next = Entry(3.0, 5, 2.0);
    preview_.Prepare(*project_, &previous, &image, c.withNext ? &next : nullptr, c.withPrevious, c.withWhole);
    EXPECT_DOUBLE_EQ(preview_.PlayFrom(), c.from) << c.previousLength << c.withPrevious << c.withNext << c.withWhole;
    EXPECT_DOUBLE_EQ(preview_.PlayTo(), c.to) << c.previousLength << c.withPrevious << c.withNext << c.withWhole;
    const std::list<SKmoImageFile>& own = preview_.PrivateProject().slideshows[0].images;
    ASSERT_EQ(own.size(), c.withPrevious ? 2u : 1u);
    EXPECT_EQ(own.front().eTransition, 0) << "the first picture comes in without a transition";
    EXPECT_DOUBLE_EQ(own.back().dLength, c.length);
    EXPECT_EQ(own.back().eTransition, c.transition);
  }
}

// The preview's frame is half the project's (the preview profile's size factor).
TEST_F(TransitionPreview, TheFrameIsShrunkToTheWindowButNeverEnlarged) {
  ASSERT_EQ(project_->iFrameWidth, 768);
  ASSERT_EQ(project_->iFrameHeight, 576);
  struct Case {
    int width, height;
    RECT shown;
  };
  const Case cases[] = {{300, 300, {0, 0, 300, 225}}, {500, 400, {58, 0, 442, 288}}};
  for (const Case& c : cases) {
    preview_.SetWindowPos(nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    preview_.Prepare(*project_, nullptr, nullptr, nullptr, TRUE, TRUE);
    const RECT rect = preview_.PictureRect();
    EXPECT_TRUE(::EqualRect(&rect, &c.shown)) << c.width << "x" << c.height << ": " << rect.left << "," << rect.top
                                              << "," << rect.right << "," << rect.bottom;
  }
}

// The red picture ends at 1 s and the fade into the blue one lasts to 2 s; the preview plays from
// 0.5 s. Its frames keep time on the host's virtual clock, which moves only when told: once the
// renderer waits for a frame beyond the clock, the frame shown is the last one due.
TEST_F(TransitionPreview, AFadeFromRedToBlueShowsTheMixOfItsTimeOnTheVirtualClockThenTheStillAgain) {
  project_->iFrameWidth = 192;
  project_->iFrameHeight = 144;
  preview_.Prepare(*project_, nullptr, nullptr, nullptr, TRUE, TRUE);
  EXPECT_EQ(Pixel(150, 100), ::GetSysColor(COLOR_BTNFACE)) << "without a picture only the button face shows";

  const SKmoImageFile previous = Entry(1.0, 0, 0, kp::Utf8ToWide(Solid("red.png", RGB(255, 0, 0)).string()));
  const SKmoImageFile image = Entry(1.0, 5, 1.0, kp::Utf8ToWide(Solid("blue.png", RGB(0, 0, 255)).string()));
  preview_.Prepare(*project_, &previous, &image, nullptr, TRUE, FALSE);
  for (const SKmoImageFile& entry : preview_.PrivateProject().slideshows[0].images) {
    EXPECT_TRUE(IsMemoryPictureName(entry.cImageFileName)) << "the engine reads the pictures from memory, by token";
  }
  const RECT rect = preview_.PictureRect();
  const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
  EXPECT_EQ(Pixel(x, y), RGB(0, 0, 255)) << "the still shows the picture";
  const uint64_t start = kp::ui::null_host::Now();
  preview_.Play();
  const auto waitsBeyond = [&](double at) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (; std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
      const CSlideshowRenderer_Wnd* renderer = preview_.Graph().GetPreviewRenderer();
      if (renderer && renderer->WaitingFor() > at) return renderer->ShownTime();
    }
    return -1.0;
  };
  ASSERT_DOUBLE_EQ(waitsBeyond(0.5), 0.5) << "the first frame is shown at once";
  EXPECT_EQ(Pixel(x, y), RGB(255, 0, 0));
  // Longer than the whole range would take on a real clock.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_DOUBLE_EQ(preview_.Graph().GetPreviewRenderer()->ShownTime(), 0.5) << "the frame stays while the clock stands";
  for (const double at : {1.25, 1.5, 1.75}) {
    SCOPED_TRACE(at);
    kp::ui::null_host::AdvanceClock(static_cast<uint32_t>(start + static_cast<uint64_t>((at - 0.5) * 1000) -
                                                          kp::ui::null_host::Now()));
    const double shown = waitsBeyond(at);
    ASSERT_LE(shown, at);
    EXPECT_GT(shown, at - 0.1) << "the frame of the clock's time is shown";
    const double blue = shown - 1.0;
    const COLORREF seen = Pixel(x, y);
    EXPECT_NEAR(GetRValue(seen), 255 * (1 - blue), 6);
    EXPECT_NEAR(GetBValue(seen), 255 * blue, 6);
    EXPECT_EQ(GetGValue(seen), 0);
  }
  kp::ui::null_host::AdvanceClock(1000);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until && !preview_.ShowsStill()) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(preview_.ShowsStill()) << "the still comes back when the graph has finished";
  EXPECT_EQ(Pixel(x, y), RGB(0, 0, 255));

  preview_.SetWindowPos(nullptr, 0, 0, 96, 200, SWP_NOMOVE | SWP_NOZORDER);
  const RECT shrunk = preview_.PictureRect();
  EXPECT_EQ(shrunk.right - shrunk.left, 96) << "the idle still follows the window's new size";
  EXPECT_EQ(Pixel(48, (shrunk.top + shrunk.bottom) / 2), RGB(0, 0, 255));
  EXPECT_EQ(Pixel(48, shrunk.bottom + 4), ::GetSysColor(COLOR_BTNFACE));
}

}  // namespace
