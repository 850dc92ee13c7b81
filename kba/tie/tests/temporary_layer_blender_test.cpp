// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/temporary_layer_blender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "kba/tie/document.h"
#include "kba/tie/tests/engine_test_support.h"

namespace {

// A temporary layer whose blend source the test sets as it likes.
class ScriptedLayer : public CTIETemporaryLayer {
 public:
  explicit ScriptedLayer(CTIEDocument* document) : CTIETemporaryLayer(document, nullptr, 0) {}
  ETIETemporaryLayerType GetType() override { return TIETemporaryLayer_BrushTool; }
  HRESULT GetBlendSource(STIETemporaryBlendSource& out) override {
    out = source;
    for (ITIEReferenceable* object :
         std::initializer_list<ITIEReferenceable*>{out.pImage, out.pAlpha, out.pStrokeMask}) {
      if (object) object->AddRef();
    }
    return S_OK;
  }
  STIETemporaryBlendSource source;  // the test's references, released by the test
};

constexpr int kWidth = 150;
constexpr int kHeight = 100;

// Pixels of a pattern: colour (3 bytes) or one channel, varying across tiles.
std::vector<uint8_t> Pattern(int width, int height, int channels, int seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        pixels[(static_cast<size_t>(y) * width + x) * channels + c] =
            static_cast<uint8_t>((x * (3 + seed) + y * (5 + c) + seed * 40 + c * 70) & 0xFF);
      }
    }
  }
  return pixels;
}

class TemporaryLayerBlenderTest : public TIEManagersTest {
 protected:
  void SetUp() override {
    TIEManagersTest::SetUp();
    document_ = CTIEDocument::New(folder_.wstring().c_str(), nullptr, 0);
    ASSERT_NE(document_, nullptr);
    layer_ = new ScriptedLayer(document_);
  }
  void TearDown() override {
    for (ITIEReferenceable* object : objects_) object->Release();
    layer_->Release();
    document_->Release();
    TIEManagersTest::TearDown();
  }
  template <typename T>
  T* Make(int width, int height, const std::vector<uint8_t>& pixels, POINT at = {0, 0}) {
    const TIEImageBufferType type = std::is_same_v<T, CTIEImage> ? TIEImageBufferType_BGR8 : TIEImageBufferType_Gray8;
    auto* object = new T(Managers(), width, height, type, nullptr, 0);
    objects_.push_back(object);
    std::vector<uint8_t> copy = pixels;
    STIEImageDataBufferEx buffer = WholeBuffer(copy.data(), width, height, type, at);
    EXPECT_EQ(object->CopyRect(&buffer, 1), S_OK);
    object->ShareUniformTiles();  // uniform tiles read as constants, as the engine keeps them
    return object;
  }
  template <typename T>
  std::vector<uint8_t> Read(T* object) {
    const TIEImageBufferType type = object->GetBufferType();
    std::vector<uint8_t> pixels(static_cast<size_t>(object->GetWidth()) * object->GetHeight() *
                                TIEBytesPerPixel(type));
    STIEImageDataBufferEx buffer = WholeBuffer(pixels.data(), object->GetWidth(), object->GetHeight(), type, {0, 0});
    EXPECT_EQ(object->CopyRect(&buffer, 0), S_OK);
    return pixels;
  }
  // Outputs as the background layer makes them: copies of the background.
  CTIETemporaryLayerBlender* Blender(CTIEImage* background, CTIEAlpha* backgroundAlpha, ITIEImage** output,
                                     ITIEAlpha** outputAlpha) {
    EXPECT_EQ(background->QueryCopy(output, 1, nullptr, 0), S_OK);
    objects_.push_back(*output);
    *outputAlpha = nullptr;
    if (backgroundAlpha) {
      EXPECT_EQ(backgroundAlpha->QueryCopy(outputAlpha, 1, nullptr, 0), S_OK);
      objects_.push_back(*outputAlpha);
    }
    auto* blender = new CTIETemporaryLayerBlender(*output, *outputAlpha, background, backgroundAlpha);
    objects_.push_back(blender);
    return blender;
  }
  void SetLayer(ITIETiled* image, ITIEAlpha* alpha, ITIEAlpha* mask, POINT position, float opacity,
                int composition) {
    STIETemporaryBlendSource& s = layer_->source;
    s.state.bActive = 1;
    s.state.position = position;
    s.state.size = SIZE{image->GetWidth(), image->GetHeight()};
    s.state.fOpacity = opacity;
    s.state.nComposition = composition;
    s.pImage = image;
    s.pAlpha = alpha;
    s.pStrokeMask = mask;
  }

  CTIEDocument* document_ = nullptr;
  ScriptedLayer* layer_ = nullptr;
  std::vector<ITIEReferenceable*> objects_;
};

const RECT kWhole{0, 0, kWidth - 1, kHeight - 1};

// Every combination of masks against a float model of the two compositions: coverage
// c = opacity × mask × selection × layer alpha; the background keeps (1 − w) of its alpha, w
// being c laid over, or the masks' product alone for replace.
TEST_F(TemporaryLayerBlenderTest, MatchesTheCompositingModel) {
  struct Case {
    int composition;
    float opacity;
    bool backgroundAlpha, layerAlpha, mask, selection;
  };
  const Case cases[] = {{TIEComposition_Over, 0.6f, true, true, true, true},
                        {TIEComposition_Replace, 0.6f, true, true, true, true},
                        {TIEComposition_Over, 1.0f, false, true, false, false},
                        {TIEComposition_Replace, 1.0f, true, true, false, true},
                        {TIEComposition_Over, 0.0f, true, true, true, false},
                        {TIEComposition_Over, 1.0f, false, false, false, false},
                        {TIEComposition_Replace, 0.3f, false, false, true, false}};
  const auto background_pixels = Pattern(kWidth, kHeight, 3, 1), layer_pixels = Pattern(kWidth, kHeight, 3, 2);
  const auto background_alpha = Pattern(kWidth, kHeight, 1, 3), layer_alpha = Pattern(kWidth, kHeight, 1, 4);
  const auto mask_pixels = Pattern(kWidth, kHeight, 1, 5);
  const POINT selection_at{10, 5};
  const auto selection_pixels = Pattern(kWidth, kHeight, 1, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "composition " << c.composition << " opacity " << c.opacity << " masks "
                                    << c.backgroundAlpha << c.layerAlpha << c.mask << c.selection);
    auto* background = Make<CTIEImage>(kWidth, kHeight, background_pixels);
    auto* bg_alpha = c.backgroundAlpha ? Make<CTIEAlpha>(kWidth, kHeight, background_alpha) : nullptr;
    auto* layer = Make<CTIEImage>(kWidth, kHeight, layer_pixels);
    auto* alpha = c.layerAlpha ? Make<CTIEAlpha>(kWidth, kHeight, layer_alpha) : nullptr;
    auto* mask = c.mask ? Make<CTIEAlpha>(kWidth, kHeight, mask_pixels) : nullptr;
    auto* selection = c.selection ? Make<CTIEAlpha>(kWidth, kHeight, selection_pixels) : nullptr;
    ITIEImage* output = nullptr;
    ITIEAlpha* output_alpha = nullptr;
    CTIETemporaryLayerBlender* blender = Blender(background, bg_alpha, &output, &output_alpha);
    SetLayer(layer, alpha, mask, POINT{0, 0}, c.opacity, c.composition);
    ASSERT_EQ(blender->Blend(1, kWhole, layer_, selection_at, selection), S_OK);
    const auto colours = Read(output);
    const auto alphas = output_alpha ? Read(output_alpha) : std::vector<uint8_t>();
    int worst_colour = 0, worst_alpha = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = static_cast<size_t>(y) * kWidth + x;
        const int sx = x - selection_at.x, sy = y - selection_at.y;
        const double sel = !c.selection ? 1.0
                           : sx < 0 || sy < 0 ? 0.0
                                              : selection_pixels[static_cast<size_t>(sy) * kWidth + sx] / 255.0;
        const double e = c.opacity * (c.mask ? mask_pixels[i] / 255.0 : 1.0) * sel;
        const double la = c.layerAlpha ? layer_alpha[i] / 255.0 : 1.0;
        const double ba = c.backgroundAlpha ? background_alpha[i] / 255.0 : 1.0;
        const double coverage = e * la;
        const double keep = (1.0 - (c.composition == TIEComposition_Replace ? e : coverage)) * ba;
        const double total = coverage + keep;
        if (output_alpha) worst_alpha = std::max(worst_alpha, std::abs(alphas[i] - static_cast<int>(std::lround(total * 255))));
        // Colour under little alpha carries little: 8-bit products divided by a small total
        // lose precision, as any 8-bit compositing does.
        if (total * 255 < 64) continue;
        for (int k = 0; k < 3; ++k) {
          const double want = (coverage * layer_pixels[3 * i + k] + keep * background_pixels[3 * i + k]) / total;
          const int d = std::abs(colours[3 * i + k] - static_cast<int>(std::lround(want)));
          worst_colour = std::max(worst_colour, d);
        }
      }
    }
    EXPECT_LE(worst_colour, 5);  // four byte products in a chain, over a total of 64 or more
    EXPECT_LE(worst_alpha, 2);
  }
}

// Only tiles whose inputs changed are computed again; an empty stroke mask leaves a tile as
// the background, and an opacity change touches exactly the tiles where the layer shows.
TEST_F(TemporaryLayerBlenderTest, RecomputesOnlyWhatChanged) {
  const auto background_pixels = Pattern(kWidth, kHeight, 3, 1);
  auto* background = Make<CTIEImage>(kWidth, kHeight, background_pixels);
  auto* layer = Make<CTIEImage>(kWidth, kHeight, Pattern(kWidth, kHeight, 3, 2));
  // The stroke covers parts of tiles (0, 0) and (1, 0) only.
  std::vector<uint8_t> stroke(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int y = 10; y < 40; ++y) std::fill_n(stroke.begin() + y * kWidth + 30, 60, uint8_t{200});
  auto* mask = Make<CTIEAlpha>(kWidth, kHeight, stroke);
  ITIEImage* output = nullptr;
  ITIEAlpha* output_alpha = nullptr;
  CTIETemporaryLayerBlender* blender = Blender(background, nullptr, &output, &output_alpha);
  SetLayer(layer, nullptr, mask, POINT{0, 0}, 1.0f, TIEComposition_Over);
  ASSERT_EQ(blender->Blend(1, kWhole, layer_, POINT{0, 0}, nullptr), S_OK);
  EXPECT_EQ(blender->LastRecomputed(), 2);
  ASSERT_EQ(blender->Blend(0, kWhole, layer_, POINT{0, 0}, nullptr), S_OK);
  EXPECT_EQ(blender->LastRecomputed(), 0);
  layer_->source.state.fOpacity = 0.5f;
  ASSERT_EQ(blender->Blend(0, kWhole, layer_, POINT{0, 0}, nullptr), S_OK);
  EXPECT_EQ(blender->LastRecomputed(), 2);
  // A dab in another tile: that tile alone.
  Paint(mask, 2, 1, 255);
  ASSERT_EQ(blender->Blend(0, kWhole, layer_, POINT{0, 0}, nullptr), S_OK);
  EXPECT_EQ(blender->LastRecomputed(), 1);
  const auto colours = Read(output);
  for (int y = 64; y < kHeight; ++y) {
    for (int x = 0; x < 64; ++x) {
      const size_t i = 3 * (static_cast<size_t>(y) * kWidth + x);
      ASSERT_EQ(colours[i], background_pixels[i]) << x << "," << y;  // no stroke there
    }
  }
  // The layer gone: every tile it showed in goes back to the background.
  layer_->source.state.bActive = 0;
  ASSERT_EQ(blender->Blend(0, kWhole, layer_, POINT{0, 0}, nullptr), S_OK);
  EXPECT_EQ(blender->LastRecomputed(), 3);
  EXPECT_EQ(Read(output), background_pixels);
}

// A layer at a position that is not a multiple of 64 gives what the same pixels give aligned.
TEST_F(TemporaryLayerBlenderTest, MisalignedLayerEqualsAlignedPlacement) {
  const POINT at{37, 21};
  const int width = 90, height = 60;
  const auto pixels = Pattern(width, height, 3, 2), alpha_pixels = Pattern(width, height, 1, 4);
  std::vector<uint8_t> placed(static_cast<size_t>(kWidth) * kHeight * 3, 0), placed_alpha(kWidth * kHeight, 0);
  for (int y = 0; y < height; ++y) {
    std::copy_n(pixels.begin() + 3 * y * width, 3 * width, placed.begin() + 3 * ((y + at.y) * kWidth + at.x));
    std::copy_n(alpha_pixels.begin() + y * width, width, placed_alpha.begin() + (y + at.y) * kWidth + at.x);
  }
  auto* background = Make<CTIEImage>(kWidth, kHeight, Pattern(kWidth, kHeight, 3, 1));
  auto* background_alpha = Make<CTIEAlpha>(kWidth, kHeight, Pattern(kWidth, kHeight, 1, 3));
  std::vector<uint8_t> results[2];
  for (int aligned = 0; aligned < 2; ++aligned) {
    ITIEImage* output = nullptr;
    ITIEAlpha* output_alpha = nullptr;
    CTIETemporaryLayerBlender* blender = Blender(background, background_alpha, &output, &output_alpha);
    if (aligned) {
      SetLayer(Make<CTIEImage>(kWidth, kHeight, placed), Make<CTIEAlpha>(kWidth, kHeight, placed_alpha), nullptr,
               POINT{0, 0}, 0.8f, TIEComposition_Over);
    } else {
      SetLayer(Make<CTIEImage>(width, height, pixels), Make<CTIEAlpha>(width, height, alpha_pixels), nullptr, at,
               0.8f, TIEComposition_Over);
    }
    ASSERT_EQ(blender->Blend(1, kWhole, layer_, POINT{0, 0}, nullptr), S_OK);
    results[aligned] = Read(output);
    const auto alphas = Read(output_alpha);
    results[aligned].insert(results[aligned].end(), alphas.begin(), alphas.end());
  }
  EXPECT_EQ(results[0], results[1]);
}

// A selection that stands for everything selected is no selection; an output alpha of another
// size than the output image is refused.
TEST_F(TemporaryLayerBlenderTest, FakingSelectionIsNoneAndMismatchedAlphaIsRefused) {
  auto* background = Make<CTIEImage>(kWidth, kHeight, Pattern(kWidth, kHeight, 3, 1));
  auto* layer = Make<CTIEImage>(kWidth, kHeight, Pattern(kWidth, kHeight, 3, 2));
  auto* empty = new CTIEAlpha(Managers(), kWidth, kHeight, TIEImageBufferType_Gray8, nullptr, 0);
  objects_.push_back(empty);
  ASSERT_EQ(empty->TrySetFakingFullyOpaque(), S_OK);
  ASSERT_TRUE(empty->IsFakingFullyOpaque());
  ITIEImage* output = nullptr;
  ITIEAlpha* output_alpha = nullptr;
  CTIETemporaryLayerBlender* blender = Blender(background, nullptr, &output, &output_alpha);
  SetLayer(layer, nullptr, nullptr, POINT{0, 0}, 1.0f, TIEComposition_Over);
  ASSERT_EQ(blender->Blend(1, kWhole, layer_, POINT{0, 0}, empty), S_OK);
  EXPECT_EQ(Read(output), Read(layer));

  auto* small = new CTIEAlpha(Managers(), kWidth - 1, kHeight, TIEImageBufferType_Gray8, nullptr, 0);
  objects_.push_back(small);
  auto* refused = new CTIETemporaryLayerBlender(output, small, background, nullptr);
  objects_.push_back(refused);
  EXPECT_EQ(refused->Blend(1, kWhole, layer_, POINT{0, 0}, nullptr), E_UNEXPECTED);
}

}  // namespace
