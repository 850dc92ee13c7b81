// SPDX-License-Identifier: GPL-3.0-or-later
// A slideshow item's transition set up from its code (the fades' keys, the slides' rectangles,
// the wipes' SMPTE numbers), and what it holds while open: the picture that ImageMagick wrote,
// its working image at the slideshow's buffer size, the wipe's mask, all freed on closing.
#include "kmo/engine/slideshow_item.h"

#include <gtest/gtest.h>

#include <kba/registry.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kmo/engine/slideshow.h"
#include "kmo/engine/tests/engine_pictures.h"
#include "kmo/engine/wipe_masks.h"
#include "platform/win/random.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

using kmo_test::Image;

// An item whose drawing is not looked at, with what it holds in view.
class HeldItem : public CSlideshowItem {
 public:
  using CSlideshowItem::CSlideshowItem;
  HRESULT Render(double, int, CSlideshowBuffer*, const CSlideshowRect<double>&, const CSlideshowRect<double>&, float,
                 BOOL) override {
    return S_OK;
  }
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

}  // namespace
