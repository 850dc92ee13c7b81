// SPDX-License-Identifier: GPL-3.0-or-later
// A slideshow item's transition set up from its code (the fades' keys, the slides' rectangles,
// the wipes' SMPTE numbers), what it holds while open (the picture that ImageMagick wrote, its
// working image at the slideshow's buffer size, the wipe's mask, all freed on closing) and the
// frames it draws of pictures lent in memory: fades, the flash, a slide, a wipe, pictures cut
// off by the frame and the two fields of an interlaced frame.
#include "kmo/engine/slideshow_item.h"

#include <gtest/gtest.h>

#include <kba/registry.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kmo/engine/memory_picture_names.h"
#include "kmo/engine/slideshow.h"
#include "kmo/engine/tests/engine_pictures.h"
#include "kmo/engine/wipe_masks.h"
#include "platform/win/random.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

using kmo_test::Image;

// An item with what it holds in view.
class HeldItem : public CSlideshowItem {
 public:
  using CSlideshowItem::CSlideshowItem;
  HIMAGE Picture() const { return m_hPicture; }
  HIMAGE Working() const { return m_hWorkingImage; }
  HIMAGE Mask() const { return m_hWipeMask; }
  bool HasSizer() const { return m_FastImageSizer != nullptr; }
};

template <typename T>
std::vector<std::pair<double, T>> KeysOf(const CSlideshowDynamicParam<T>& param) {
  std::vector<std::pair<double, T>> keys;
  for (const auto& key : param.GetKeys()) keys.emplace_back(key.time, key.value);
  return keys;
}

using Keys = std::vector<std::pair<double, double>>;
using RectKeys = std::vector<std::pair<double, CSlideshowRect<double>>>;

TEST(SlideshowItemTransition, FadesSetTheirKeysOnTheSpan) {
  const struct {
    int code;
    Keys outgoing, incoming;
  } cases[] = {
      {3, {{0, 1}, {1, 0}}, {{1, 0}, {2, 1}}},
      {4, {{0, 1}, {1.5, 0}}, {{0.5, 0}, {2, 1}}},
      {5, {{0, 1}, {2, 0}}, {{0, 0}, {2, 1}}},
  };
  for (const auto& c : cases) {
    SSlideshowItem_TransitionConfig config;
    config.SetTime(0, 2);
    CSlideshowItem::SetTransition(config, c.code);
    EXPECT_EQ(config.m_eKind, c.code);
    EXPECT_EQ(KeysOf(config.m_OutgoingOpacity), c.outgoing) << c.code;
    EXPECT_EQ(KeysOf(config.m_IncomingOpacity), c.incoming) << c.code;
  }
}

TEST(SlideshowItemTransition, SlidesMoveTheNewPictureInOrTheOldOneAway) {
  const struct {
    int code;
    RectKeys rect;
    int outgoingMoves;
  } cases[] = {
      {7, {{1, {-1, 0, 0, 1}}, {3, {0, 0, 1, 1}}}, 0},
      {13, {{1, {1, 1, 2, 2}}, {3, {0, 0, 1, 1}}}, 0},
      {16, {{1, {0, 0, 1, 1}}, {3, {0, -1, 1, 0}}}, 1},
      {22, {{1, {0, 0, 1, 1}}, {3, {-1, 1, 0, 2}}}, 1},
  };
  for (const auto& c : cases) {
    SSlideshowItem_TransitionConfig config;
    config.SetTime(1, 3);
    CSlideshowItem::SetTransition(config, c.code);
    EXPECT_EQ(config.m_eKind, TK_SLIDE);
    EXPECT_EQ(KeysOf(config.m_SlideRect), c.rect) << c.code;
    EXPECT_EQ(config.m_bOutgoingMoves, c.outgoingMoves) << c.code;
  }
}

TEST(SlideshowItemTransition, WipesTakeTheirSmpteNumbersAndOtherCodesTheirRules) {
  const struct {
    int code, kind, wipe;
  } cases[] = {
      {23, TK_WIPE, 1},    {28, TK_WIPE, 6},    {29, TK_WIPE, 23},   {33, TK_WIPE, 7},    {37, TK_WIPE, 45},
      {57, TK_WIPE, 101},  {70, TK_WIPE, 114},  {83, TK_WIPE, 201},  {98, TK_WIPE, 211},  {112, TK_WIPE, 245},
      {146, TK_WIPE, 340}, {155, TK_WIPE, 353}, {6, 6, 0},           {1, 1, 0},           {156, 156, 0},
  };
  for (const auto& c : cases) {
    SSlideshowItem_TransitionConfig config;
    config.SetTime(0, 1);
    CSlideshowItem::SetTransition(config, c.code);
    EXPECT_EQ(config.m_eKind, c.kind) << c.code;
    EXPECT_EQ(config.m_nWipeCode, c.wipe) << c.code;
  }
  SSlideshowItem_TransitionConfig none;
  none.m_eKind = 9;
  CSlideshowItem::SetTransition(none, 0);
  EXPECT_EQ(none.m_eKind, 9) << "code 0 changes nothing";
  SeedRandom15(7);
  const int expected = Random15() % 153 + 3;
  SeedRandom15(7);
  SSlideshowItem_TransitionConfig random;
  random.SetTime(0, 2);
  CSlideshowItem::SetTransition(random, 2);
  SSlideshowItem_TransitionConfig chosen;
  chosen.SetTime(0, 2);
  CSlideshowItem::SetTransition(chosen, expected);
  EXPECT_EQ(random.m_eKind, chosen.m_eKind);
  EXPECT_EQ(random.m_nWipeCode, chosen.m_nWipeCode);
}

class SlideshowItemOpening : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KbaSetRegRoot(root_.c_str());
    slideshow_ = new CSlideshow;
    // The menu profile's buffer factors are all 1: working images have the frame's size.
    slideshow_->Setup(160, 120, 1.0, 25.0, 0, FALSE, FALSE, PROFILE_MENU);
    slideshow_->m_clBackground = RGB(0, 0, 255);
    item_ = new HeldItem(slideshow_);
  }
  void TearDown() override {
    item_->Release();
    slideshow_->Release();
    KbaSetRegRoot(nullptr);
    StartedLibrary::TearDown();
  }
  std::wstring Photo() {
    const auto file = kelvo::test::MakeTempDir("item") / "photo.jpg";
    const auto made = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:rgb(200,100,50)", file.string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return kp::Utf8ToWide(file.string());
  }

  const std::string root_ = "Software\\KmoItemTest\\" + kelvo::test::MakeTempDir("root").filename().string();
  CSlideshow* slideshow_ = nullptr;
  HeldItem* item_ = nullptr;
};

TEST_F(SlideshowItemOpening, OpeningLoadsThePictureAndClosingFreesItButKeepsThePreviousItem) {
  HeldItem* previous = new HeldItem(slideshow_);
  item_->SetPrevious(previous);
  item_->m_SourceConfig.SetFileName(Photo());
  CSlideshowItem::SetTransition(item_->m_TransitionConfig, 26);  // wipe 4: mask 3 mirrored
  ASSERT_EQ(item_->Open(), S_OK);
  EXPECT_EQ(KIMbpp(item_->Picture()), 24);
  EXPECT_EQ(KIMWidth(item_->Working()), 160);
  EXPECT_EQ(KIMHeight(item_->Working()), 120);
  EXPECT_TRUE(item_->HasSizer());
  const Image mask(LoadWipeMaskImage(4, 160, 120));
  ASSERT_NE(item_->Mask(), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(KIMGetBits(item_->Mask())), 160 * 120),
            std::string(reinterpret_cast<const char*>(KIMGetBits(mask.handle)), 160 * 120));
  ASSERT_EQ(item_->Close(), S_OK);
  EXPECT_EQ(item_->Picture(), 0u);
  EXPECT_EQ(item_->Working(), 0u);
  EXPECT_EQ(item_->Mask(), 0u);
  EXPECT_FALSE(item_->HasSizer());
  EXPECT_EQ(item_->GetPrevious(), previous);
  previous->Release();
}

TEST_F(SlideshowItemOpening, AnItemWithoutItsPictureShowsTheBackground) {
  item_->m_SourceConfig.SetFileName(kp::Utf8ToWide((kelvo::test::MakeTempDir("gone") / "gone.jpg").string()));
  EXPECT_EQ(item_->Open(), E_FAIL);
  EXPECT_EQ(item_->GetOpenCount(), 1) << "it takes part all the same";
  ASSERT_NE(item_->Working(), 0u);
  std::vector<uint8_t> blue(160 * 120 * 3, 0);
  for (size_t i = 0; i < blue.size(); i += 3) blue[i] = 255;
  EXPECT_EQ(kmo_test::PixelsOf(item_->Working()), blue);
  EXPECT_EQ(item_->Mask(), 0u) << "no wipe, no mask";
  item_->Close();
}

// Frames of an 80 x 60 slideshow in RGB over a green background: an old item of a red picture
// and a new one whose picture is blue on its left half and yellow on its right, both lent in
// memory at the frame's size.
class SlideshowItemDrawing : public SlideshowItemOpening {
 protected:
  static constexpr int kWidth = 80, kHeight = 60;
  static constexpr COLORREF kRed = RGB(200, 0, 0), kBlue = RGB(0, 0, 200), kYellow = RGB(200, 200, 0);
  static constexpr COLORREF kGreen = RGB(0, 100, 0);

  void SetUp() override {
    SlideshowItemOpening::SetUp();
    slideshow_->Setup(kWidth, kHeight, 1.0, 25.0, 0, FALSE, TRUE, PROFILE_MENU);
    slideshow_->m_clBackground = kGreen;
    old_ = new HeldItem(slideshow_);
    old_->m_SourceConfig.SetFileName(Lend(kRed, kRed));
    item_->m_SourceConfig.SetFileName(Lend(kBlue, kYellow));
    item_->SetPrevious(old_);
    ASSERT_EQ(old_->Open(), S_OK);
    buffer_ = new CSlideshowBuffer(&slideshow_->GetFrameFormat());
  }
  void TearDown() override {
    buffer_->Release();
    item_->Close();
    old_->Close();
    old_->Release();
    for (const std::wstring& name : lent_) RemoveMemoryPicture(name);
    SlideshowItemOpening::TearDown();
  }
  std::wstring Lend(COLORREF left, COLORREF right) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF c = x < kWidth / 2 ? left : right;
        uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
      }
    }
    const Image picture(kmo_test::ImageOf(kWidth, kHeight, pixels));
    lent_.push_back(AddMemoryPicture(picture.handle));
    return lent_.back();
  }
  // The new item with the transition over 0 to 2 s, opened.
  void Transition(int code) {
    item_->m_TransitionConfig.SetTime(0, 2);
    CSlideshowItem::SetTransition(item_->m_TransitionConfig, code);
    ASSERT_EQ(item_->Open(), S_OK);
  }
  void Draw(double t, int field_mode = 3, CSlideshowRect<double> picture = {0, 0, 1, 1}) {
    ASSERT_EQ(item_->Render(t, field_mode, buffer_, picture, {0, 0, 1, 1}, 1.0f, FALSE), S_OK);
  }
  // The colour drawn at the place (fractions of the frame), rounded to bytes.
  COLORREF At(double u, double v) {
    const float* pixels = buffer_->GetFloatForWrite();
    const size_t i = (static_cast<size_t>(v * kHeight) * kWidth + static_cast<size_t>(u * kWidth)) * 4;
    const auto byte = [&](int lane) { return static_cast<int>(std::lround(pixels[i + lane] * 255)); };
    return RGB(byte(2), byte(1), byte(0));
  }

  HeldItem* old_ = nullptr;
  CSlideshowBuffer* buffer_ = nullptr;
  std::vector<std::wstring> lent_;
};

TEST_F(SlideshowItemDrawing, FadesAndTheFlashWeighTheirPicturesByTheTime) {
  const struct {
    int code;
    double t;
    COLORREF centre;  // on the new picture's blue half
  } cases[] = {
      {3, 0.5, RGB(100, 50, 0)},  // the old picture half over the background
      {3, 1.0, kGreen},           // only the background
      {3, 1.5, RGB(0, 50, 100)},  // the new picture half over the background
      {5, 1.0, RGB(100, 0, 100)}, // old and new half and half, no background
      {6, 0.0, RGB(255, 255, 255)},
      {6, 1.0, RGB(128, 128, 228)},  // the new picture half risen out of white
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.t));
    item_->Close();
    item_->m_TransitionConfig = {};
    Transition(c.code);
    Draw(c.t);
    const COLORREF got = At(0.25, 0.5);
    EXPECT_NEAR(GetRValue(got), GetRValue(c.centre), 1);
    EXPECT_NEAR(GetGValue(got), GetGValue(c.centre), 1);
    EXPECT_NEAR(GetBValue(got), GetBValue(c.centre), 1);
  }
}

TEST_F(SlideshowItemDrawing, ASlideFromTheLeftBringsTheNewPicturesRightHalfFirst) {
  Transition(7);
  Draw(1.0);
  EXPECT_EQ(At(0.25, 0.5), kYellow) << "the new picture's right half on the frame's left half";
  EXPECT_EQ(At(0.75, 0.5), kRed) << "the old picture on the right half";
  Draw(2.0);
  EXPECT_EQ(At(0.25, 0.5), kBlue) << "after the slide the new picture in its place";
}

TEST_F(SlideshowItemDrawing, AWipeUncoversTheNewPictureWhereItsMaskIsDarkest) {
  Transition(23);  // wipe 1: a bar from left to right
  Draw(1.0);
  EXPECT_EQ(At(0.1, 0.5), kBlue);
  EXPECT_EQ(At(0.9, 0.5), kRed);
  int covered = 0;
  for (int x = 0; x < kWidth; ++x) covered += GetBValue(At((x + 0.5) / kWidth, 0.5)) > 100 ? 1 : 0;
  EXPECT_NEAR(covered, kWidth / 2, kWidth / 10) << "about half at the middle of the wipe";
}

TEST_F(SlideshowItemDrawing, PicturesOutsideTheFrameAreCutOrNotDrawn) {
  Transition(0);
  buffer_->FillRect(3, {0, 0, 1, 1}, kGreen, 1.0f);
  EXPECT_EQ(item_->DrawImage(3, {0, 0, 80, 60}, {-1.5, 0, -0.5, 1}, buffer_, 1.0f), S_OK);
  EXPECT_EQ(At(0.1, 0.5), kGreen) << "entirely left of the frame: nothing drawn";
  EXPECT_EQ(item_->DrawImage(3, {0, 0, 80, 60}, {-0.5, 0, 0.5, 1}, buffer_, 1.0f), S_OK);
  EXPECT_EQ(At(0.1, 0.5), kYellow) << "the picture's right half, cut at the frame's left edge";
  EXPECT_EQ(At(0.9, 0.5), kGreen);
  EXPECT_EQ(item_->DrawImage(3, {0, 0, 80, 60}, {0, 0, 1, 1}, nullptr, 1.0f), E_INVALIDARG);
}

TEST_F(SlideshowItemDrawing, EachFieldOfAnInterlacedFrameShowsThePicture) {
  Transition(0);
  const CSlideshowRect<double> picture{0.05, 0.05, 0.95, 0.95};  // its top row, 3, is odd
  for (const int field_mode : {1, 2}) {
    SCOPED_TRACE(field_mode);
    Draw(1.0, field_mode, picture);
    // The top field first: field 1 draws the even frame rows, field 2 the odd ones.
    const int drawn = field_mode == 1 ? 30 : 31, skipped = field_mode == 1 ? 31 : 30;
    EXPECT_EQ(At(0.25, (drawn + 0.5) / kHeight), kBlue);
    EXPECT_EQ(At(0.25, (skipped + 0.5) / kHeight), kGreen);
  }
}

TEST_F(SlideshowItemDrawing, CaptionsAreDrawnOnlyOutsideTheTransition) {
  SImageCaptions captions;
  captions.cInfoFileName = Photo();
  captions.cTitle = L"HARBOUR";
  captions.titleParams.cFaceName = L"DejaVu Sans";
  captions.titleParams.iSize = 20;
  item_->m_SourceConfig.SetCaptions(captions, 1.0);
  Transition(5);
  // White text pixels, where neither picture has any.
  const auto white = [&] {
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) count += At((x + 0.5) / kWidth, (y + 0.5) / kHeight) == RGB(255, 255, 255);
    }
    return count;
  };
  Draw(1.0);
  EXPECT_EQ(white(), 0) << "inside the transition";
  Draw(2.5);
  EXPECT_GT(white(), 10) << "after it";
}

}  // namespace
