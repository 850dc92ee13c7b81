// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/document_blender.h"

#include <gtest/gtest.h>

#include <vector>

#include "kba/tie/linear_buffer.h"
#include "kba/tie/tests/engine_test_support.h"

namespace {

// Records what the layers and the blender tell their document.
class Events : public ITIEDocumentEvents {
 public:
  // A null rectangle stands for the whole document and is recorded as four times -1, so that a
  // test can recognise it without keeping the pointer.
  HRESULT Document_Layers_MarkRectUpdated(const RECT* rect, int) override {
    marked.push_back(rect ? *rect : RECT{-1, -1, -1, -1});
    return S_OK;
  }
  void RaiseCallback(ETIECallbackReason reason, void*) override { reasons.push_back(reason); }

  std::vector<RECT> marked;
  std::vector<ETIECallbackReason> reasons;
};

std::vector<LONG> Edges(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Fills the whole mask with 255, as full tiles.
HRESULT Combine255(CTIEAlpha* mask) {
  std::vector<uint8_t> full(static_cast<size_t>(mask->GetWidth()) * mask->GetHeight(), 255);
  STIEImageDataBufferEx buffer =
      WholeBuffer(full.data(), mask->GetWidth(), mask->GetHeight(), TIEImageBufferType_Gray8, {0, 0});
  return mask->ModifyAlpha(&buffer, TIESelectionOperation_Replace);
}

// Fixture with a background layer that the tests fill and a floating layer that stays without
// content, both reporting to events_. Whatever is put into objects_ hands over one reference,
// which TearDown releases, so a test must not release that one again. The image and alpha of
// background_ are kept outside the list: the fixture releases them through the layer's own
// pointers, so a test that releases one early must also set the pointer to null.
class BlenderTest : public TIEManagersTest {
 protected:
  void SetUp() override {
    // The managers must exist before the layers, which take memory_ and tiles_.
    TIEManagersTest::SetUp();
    background_ = new CTIELayer_Background(&events_, memory_, tiles_, nullptr);
    floating_ = new CTIELayer_Floating(&events_, memory_, tiles_, nullptr);
  }
  void TearDown() override {
    // Order matters: the listed objects, then the layer's image and alpha while the layer is still
    // there to name them, then the layers, and the managers last.
    for (ITIEReferenceable* object : objects_) object->Release();
    if (background_->pImage) background_->pImage->Release();
    if (background_->pAlpha) background_->pAlpha->Release();
    background_->Release();
    floating_->Release();
    TIEManagersTest::TearDown();
  }
  // Gives the background a picture whose pixel (x, y) has blue x, green y and red x + y.
  void Picture(int width, int height, TIEImageBufferType format) {
    // This reference passes to background_->pImage and is not listed in objects_. An earlier
    // picture is not released here, so a test that calls Picture twice has to release the first.
    auto* image = new CTIEImage(Managers(), width, height, format, nullptr, 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        pixel[0] = static_cast<uint8_t>(x);
        pixel[1] = static_cast<uint8_t>(y);
        pixel[2] = static_cast<uint8_t>(x + y);
      }
    }
    STIEImageDataBufferEx buffer = WholeBuffer(pixels.data(), width, height, TIEImageBufferType_BGR8, {0, 0});
    EXPECT_EQ(buffer.CopyToTiled(image), S_OK);
    background_->pImage = image;
    background_->SetSize(SIZE{width, height});
  }
  CTIELinearBuffer* Linear(int width, int height, TIEImageBufferType format) {
    CTIELinearBuffer* buffer =
        CTIELinearBuffer::New(memory_, tiles_->SparseTileManager(), width, height, format, true, nullptr, 0);
    objects_.push_back(buffer);
    return buffer;
  }
  // Alpha and mask may be null when a test does not want that output. The tests pass oneOff 0 when
  // they blend into the same targets repeatedly, and 1 for a single result.
  CTIEDocumentBlender* Blender(ITIETiled* image, ITIETiled* alpha, ITIETiled* mask, int oneOff) {
    auto* blender = new CTIEDocumentBlender(image, alpha, mask, oneOff);
    objects_.push_back(blender);
    return blender;
  }
  void Blend(CTIEDocumentBlender* blender, const RECT& rect, ITIEAlpha* selection = nullptr) {
    // Layers go from the lowest to the topmost, so the background lies under the floating layer.
    ITIEBlendableLayer* layers[2] = {background_, floating_};
    const POINT origin{0, 0};
    EXPECT_EQ(blender->Blend(rect, layers, 2, &origin, selection, -1, &events_), S_OK);
  }
  // Returns the first byte of the pixel. The offsets are signed, so a buffer with a negative
  // stride would work as well. The buffer must stay locked while the pointer is used.
  static const uint8_t* Pixel(STIEImageDataBufferEx& buffer, int x, int y) {
    return static_cast<const uint8_t*>(buffer.pData) + static_cast<ptrdiff_t>(y) * buffer.nStride +
           static_cast<ptrdiff_t>(x) * TIEBytesPerPixel(buffer.eType);
  }

  Events events_;
  CTIELayer_Background* background_ = nullptr;
  CTIELayer_Floating* floating_ = nullptr;
  std::vector<ITIEReferenceable*> objects_;
  const RECT all_{0, 0, 99, 69};
};

TEST_F(BlenderTest, DisplayBlendRecomposesOnlyWhatChanged) {
  Picture(100, 70, TIEImageBufferType_BGR8);
  CTIELinearBuffer* image = Linear(100, 70, TIEImageBufferType_BGR8);
  CTIELinearBuffer* alpha = Linear(100, 70, TIEImageBufferType_Gray8);
  CTIEDocumentBlender* blender = Blender(image, alpha, nullptr, 0);
  Blend(blender, all_);
  // A tile is 64 pixels wide, and 100 x 70 takes two columns and two rows of them.
  EXPECT_EQ(blender->LastRecomposed(), 4);
  EXPECT_EQ(events_.reasons, std::vector<ETIECallbackReason>{TIECallback_BlendDone});
  STIEImageDataBufferEx out, out_alpha;
  // The locks are kept through the blends that follow, so out and out_alpha show each new result
  // without locking again.
  ASSERT_EQ(image->LockBuffer(out), S_OK);
  ASSERT_EQ(alpha->LockBuffer(out_alpha), S_OK);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{99, 69}, std::pair{64, 5}, std::pair{63, 64}}) {
    EXPECT_EQ(std::vector<uint8_t>(Pixel(out, x, y), Pixel(out, x, y) + 3),
              (std::vector<uint8_t>{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y)}));
    EXPECT_EQ(*Pixel(out_alpha, x, y), 255);
  }
  // Nothing changed: nothing is recomposed and nobody is told.
  Blend(blender, all_);
  EXPECT_EQ(blender->LastRecomposed(), 0);
  EXPECT_EQ(events_.reasons.size(), 1u);
  // One written tile of the picture recomposes that tile only.
  Paint(background_->pImage, 1, 1, 9);
  Blend(blender, all_);
  EXPECT_EQ(blender->LastRecomposed(), 1);
  EXPECT_EQ(*Pixel(out, 99, 69), 9);
  // Opacity recomposes every tile where the layer shows; the colour is premultiplied.
  background_->SetOpacity(0.5f);
  Blend(blender, RECT{0, 0, 64, 0});  // right 64 reaches tile column 1
  EXPECT_EQ(blender->LastRecomposed(), 2);
  EXPECT_EQ(*Pixel(out_alpha, 0, 0), 128);
  EXPECT_EQ(Pixel(out, 40, 0)[0], 20);
  // A rectangle outside the image does nothing.
  Blend(blender, RECT{100, 0, 200, 5});
  Blend(blender, RECT{-20, -20, -1, 5});
  EXPECT_EQ(blender->LastRecomposed(), 0);
  image->UnlockBuffer();
  alpha->UnlockBuffer();
}

TEST_F(BlenderTest, SelectionGoesIntoTheBlendedMask) {
  Picture(100, 70, TIEImageBufferType_BGR8);
  CTIELinearBuffer* image = Linear(100, 70, TIEImageBufferType_BGR8);
  CTIELinearBuffer* mask = Linear(100, 70, TIEImageBufferType_Gray8);
  auto* selection = new CTIEAlpha(Managers(), 100, 70, TIEImageBufferType_Gray8, nullptr, 0);
  objects_.push_back(selection);
  std::vector<uint8_t> dot(3 * 3, 200);
  // Covers x 70 to 72 and y 10 to 12, which falls within one tile.
  STIEImageDataBufferEx buffer = WholeBuffer(dot.data(), 3, 3, TIEImageBufferType_Gray8, {70, 10});
  ASSERT_EQ(selection->ModifyAlpha(&buffer, TIESelectionOperation_Replace), S_OK);
  CTIEDocumentBlender* blender = Blender(image, nullptr, mask, 0);
  Blend(blender, all_, selection);
  // A new mask reads empty: only the tile whose coverage is partial is written.
  EXPECT_EQ(blender->LastMaskTiles(), 1);
  STIEImageDataBufferEx out;
  ASSERT_EQ(mask->LockBuffer(out), S_OK);
  EXPECT_EQ(*Pixel(out, 71, 11), 200);
  EXPECT_EQ(*Pixel(out, 69, 11), 0);
  // Selecting everything turns the mask's tiles into full ones.
  ASSERT_EQ(Combine255(selection), S_OK);
  Blend(blender, all_, selection);
  EXPECT_EQ(blender->LastMaskTiles(), 4);
  EXPECT_EQ(*Pixel(out, 5, 5), 255);
  int index = -1;
  // A completely selected tile reports the constant TIEStorage_Full as its storage, which says
  // more than bytes that happen to be 255.
  EXPECT_TRUE(mask->GetTileStorageIndex(0, 0, &index));
  EXPECT_EQ(index, TIEStorage_Full);
  mask->UnlockBuffer();
}

TEST_F(BlenderTest, OneOffBlendGivesStraightColourAndFloatWorkForWideImages) {
  Picture(70, 10, TIEImageBufferType_BGR8);
  auto* alpha = new CTIEAlpha(Managers(), 70, 10, TIEImageBufferType_Gray8, nullptr, 0);
  std::vector<uint8_t> half(70 * 10, 128);
  STIEImageDataBufferEx buffer = WholeBuffer(half.data(), 70, 10, TIEImageBufferType_Gray8, {0, 0});
  ASSERT_EQ(buffer.CopyToTiled(alpha), S_OK);
  background_->pAlpha = alpha;
  auto* target = new CTIEImage(Managers(), 70, 10, TIEImageBufferType_BGR16, nullptr, 0);
  auto* target_alpha = new CTIEAlpha(Managers(), 70, 10, TIEImageBufferType_Gray16, nullptr, 0);
  objects_.push_back(target);
  objects_.push_back(target_alpha);
  CTIEDocumentBlender* blender = Blender(target, target_alpha, nullptr, 1);
  Blend(blender, RECT{0, 0, 69, 9});
  EXPECT_EQ(blender->LastRecomposed(), 2);
  STIEImageDataBufferEx out = WholeBuffer(nullptr, 70, 10, TIEImageBufferType_BGR8, {0, 0});
  std::vector<uint8_t> pixels(70 * 10 * 3), alphas(70 * 10);
  out.pData = pixels.data();
  // A second argument of 0 reads from the tiled image into the buffer, converting to the buffer's
  // format on the way; Content passes 1 to write in the other direction.
  ASSERT_EQ(target->CopyRect(&out, 0), S_OK);
  STIEImageDataBufferEx out_alpha = WholeBuffer(alphas.data(), 70, 10, TIEImageBufferType_Gray8, {0, 0});
  ASSERT_EQ(target_alpha->CopyRect(&out_alpha, 0), S_OK);
  // Straight colour: the picture's own values, however transparent.
  EXPECT_EQ(pixels[(5 * 70 + 66) * 3 + 0], 66);
  // Red is 66 + 5 = 71. Premultiplied by alpha 128 it would be about 36.
  EXPECT_EQ(pixels[(5 * 70 + 66) * 3 + 2], 71);
  EXPECT_EQ(alphas[5 * 70 + 66], 128);
}

// A second layer in multiply mode over the first, in 8-bit and in float work.
TEST_F(BlenderTest, ModesComposeOverTheLayersBelow) {
  for (const TIEImageBufferType format : {TIEImageBufferType_BGR8, TIEImageBufferType_BGR16}) {
    auto* top = new CTIELayer_Background(nullptr, memory_, tiles_, nullptr);
    objects_.push_back(top);
    auto* bottom = new CTIELayer_Background(nullptr, memory_, tiles_, nullptr);
    objects_.push_back(bottom);
    for (auto [layer, value] : {std::pair{top, 100}, std::pair{bottom, 200}}) {
      auto* image = new CTIEImage(Managers(), 10, 10, TIEImageBufferType_BGR8, nullptr, 0);
      objects_.push_back(image);
      std::vector<uint8_t> pixels(10 * 10 * 3, static_cast<uint8_t>(value));
      STIEImageDataBufferEx buffer = WholeBuffer(pixels.data(), 10, 10, TIEImageBufferType_BGR8, {0, 0});
      ASSERT_EQ(buffer.CopyToTiled(image), S_OK);
      layer->pImage = image;
      // objects_ holds the reference from new, and this second one belongs to the layer's pImage.
      // It is given back by hand at the end of each round, because TearDown does that only for
      // background_.
      image->AddRef();
      layer->SetSize(SIZE{10, 10});
    }
    top->SetImageBlendMode(TIEBlend_Multiply);
    auto* target = new CTIEImage(Managers(), 10, 10, format, nullptr, 0);
    objects_.push_back(target);
    CTIEDocumentBlender* blender = Blender(target, nullptr, nullptr, 1);
    ITIEBlendableLayer* layers[2] = {bottom, top};
    ASSERT_EQ(blender->Blend(RECT{0, 0, 9, 9}, layers, 2, nullptr, nullptr, -1, nullptr), S_OK);
    std::vector<uint8_t> pixels(10 * 10 * 3);
    STIEImageDataBufferEx out = WholeBuffer(pixels.data(), 10, 10, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(target->CopyRect(&out, 0), S_OK);
    // 200 * 100 / 255 is 78.4, and the tolerance of 1 leaves room for rounding in both 8-bit and
    // float work.
    EXPECT_NEAR(pixels[0], 200.0 * 100.0 / 255.0, 1.0) << format;
    for (CTIELayer_Background* layer : {top, bottom}) layer->pImage->Release();
  }
}

// An opaque lowest layer in the normal mode is its own pixels in the result, in 8-bit and in
// float work; in another mode it is still composed over nothing (multiply: black).
TEST_F(BlenderTest, AnOpaqueLowestLayerIsItsOwnPixelsOnlyInTheNormalMode) {
  struct Case {
    TIEImageBufferType format;
    ETIEImageBlendMode mode;
    bool own;
  };
  for (const Case& c : {Case{TIEImageBufferType_BGR8, TIEBlend_Normal, true},
                        Case{TIEImageBufferType_BGR16, TIEBlend_Normal, true},
                        Case{TIEImageBufferType_BGR8, TIEBlend_Multiply, false},
                        Case{TIEImageBufferType_BGR16, TIEBlend_Multiply, false}}) {
    Picture(100, 70, TIEImageBufferType_BGR8);
    background_->SetImageBlendMode(c.mode);
    auto* target = new CTIEImage(Managers(), 100, 70, c.format, nullptr, 0);
    objects_.push_back(target);
    CTIEDocumentBlender* blender = Blender(target, nullptr, nullptr, 1);
    Blend(blender, all_);
    // Starts at 1 so that the black expected for multiply cannot come from a buffer that was never
    // written.
    std::vector<uint8_t> pixels(100 * 70 * 3, 1);
    STIEImageDataBufferEx out = WholeBuffer(pixels.data(), 100, 70, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(target->CopyRect(&out, 0), S_OK);
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 100; ++x) {
        const uint8_t* pixel = &pixels[(static_cast<size_t>(y) * 100 + x) * 3];
        const std::vector<uint8_t> want =
            c.own ? std::vector<uint8_t>{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y)}
                  : std::vector<uint8_t>{0, 0, 0};
        ASSERT_EQ(std::vector<uint8_t>(pixel, pixel + 3), want) << c.format << " " << c.mode << " " << x << ", " << y;
      }
    }
    background_->pImage->Release();
    // The next round calls Picture again and TearDown releases pImage if it is set, so the pointer
    // must not outlive the reference.
    background_->pImage = nullptr;
  }
}

TEST_F(BlenderTest, LayerBoundsEffectsAndReports) {
  background_->SetSize(SIZE{100, 50});
  STIELayer_EffectsInfo effects{};
  ASSERT_EQ(background_->GetEffectsInfo(effects), S_OK);
  EXPECT_EQ(effects.nSize, 10);
  effects.bEnabled = 1;
  events_.marked.clear();
  ASSERT_EQ(background_->SetEffectsInfo(effects), S_OK);
  ASSERT_EQ(events_.marked.size(), 3u);
  EXPECT_EQ(Edges(events_.marked[0]), (std::vector<LONG>{0, 0, 99, 49}));
  // The shadow reaches 64 to the left of the content but only its size of 10 to the right, and
  // then moves by 21: 0 - 64 + 21 = -43 and 99 + 10 + 21 = 130.
  EXPECT_EQ(Edges(events_.marked[1]), (std::vector<LONG>{-43, -43, 130, 80}));
  EXPECT_EQ(events_.marked[2].left, -1);  // the whole document
  background_->SetSize(SIZE{1, 1});
  RECT bounds{};
  background_->SetPosition(POINT{5, 6});
  ASSERT_EQ(background_->GetBoundingRect(bounds), S_OK);
  // The same sums for a single pixel at (5, 6) give (-38, -37) to (36, 37).
  EXPECT_EQ(Edges(bounds), (std::vector<LONG>{5 + 21 - 64, 6 + 21 - 64, 5 + 10 + 21, 6 + 10 + 21}));
  background_->SetOpacity(1.5f);
  float opacity = 0;
  background_->GetOpacity(opacity);
  EXPECT_EQ(opacity, 1.5f);
  // Starts as a valid address, so the null afterwards proves that the failing call cleared it.
  void* copy = &opacity;
  EXPECT_EQ(background_->QueryCopyForUndo(&copy), E_NOTIMPL);
  EXPECT_EQ(copy, nullptr);
  STIEBlendSublayer sublayer{};
  // Sublayer 0 is the content and 1 the shadow, so 2 is the first invalid index.
  EXPECT_EQ(background_->GetSublayer(2, &sublayer), E_INVALIDARG);
  ASSERT_EQ(floating_->GetSublayer(0, &sublayer), S_OK);
  EXPECT_EQ(sublayer.bEnabled, 0);
}

// ---- Drop shadow ----

class DropShadowTest : public BlenderTest {
 protected:
  // A 100 x 50 content with an alpha of 255 inside the rectangle and 0 elsewhere.
  void Content(const RECT& opaque) {
    Picture(100, 50, TIEImageBufferType_BGR8);
    auto* alpha = new CTIEAlpha(Managers(), 100, 50, TIEImageBufferType_Gray8, nullptr, 0);
    mask_.assign(100 * 50, 0);
    for (LONG y = opaque.top; y <= opaque.bottom; ++y) {
      for (LONG x = opaque.left; x <= opaque.right; ++x) mask_[y * 100 + x] = 255;
    }
    STIEImageDataBufferEx buffer = WholeBuffer(mask_.data(), 100, 50, TIEImageBufferType_Gray8, {0, 0});
    EXPECT_EQ(alpha->CopyRect(&buffer, 1), S_OK);
    alpha->ShareUniformTiles();
    background_->pAlpha = alpha;
  }
  // Applies the effect and returns sublayer 1, the shadow. GetSublayer hands out references in
  // pImage and pAlpha: those of the content are released here, and the caller has to release those
  // of the shadow.
  STIEBlendSublayer Shadow(const STIELayer_EffectsInfo& effects) {
    EXPECT_EQ(background_->SetEffectsInfo(effects), S_OK);
    STIEBlendSublayer content{}, shadow{};
    EXPECT_EQ(background_->GetSublayer(0, &content), S_OK);
    if (content.pImage) content.pImage->Release();
    if (content.pAlpha) content.pAlpha->Release();
    EXPECT_EQ(background_->GetSublayer(1, &shadow), S_OK);
    return shadow;
  }
  // The initialiser goes by position, so it depends on the field order of STIELayer_EffectsInfo.
  // Size, distance and angle vary, while the enabled flag, opacity 0.75 and multiply are fixed.
  static STIELayer_EffectsInfo Effects(int size, int distance, float angle) {
    return STIELayer_EffectsInfo{1, 0, 0.75f, 1, TIEBlend_Multiply, angle, distance, size};
  }
  // The stamp lies in the local tile struct, so it can be read after the release. The tests take
  // an equal stamp to mean that the tile was not recomputed in between.
  static uint32_t Stamp(ITIETiled* object, int tx, int ty) {
    STIETileBuffer tile;
    EXPECT_EQ(object->LockTileBuffer(tx, ty, tile, TIEAccess_Stamp), S_OK);
    object->ReleaseTileBuffer(tile);
    return tile.nStamp;
  }
  std::vector<uint8_t> mask_;
};

// The default effect on a 100 x 50 content: margin 64 and offset (21, 21), so 174 x 124 at
// (-43, -43); the effect off answers S_FALSE.
TEST_F(DropShadowTest, GeometryOfTheDefaultEffect) {
  Content(RECT{10, 10, 60, 30});
  STIELayer_EffectsInfo effects{};
  background_->GetEffectsInfo(effects);
  effects.bEnabled = 1;
  STIEBlendSublayer shadow = Shadow(effects);
  ASSERT_NE(shadow.pAlpha, nullptr);
  EXPECT_EQ(shadow.nWidth, 174);
  EXPECT_EQ(shadow.nHeight, 124);
  EXPECT_EQ(shadow.x, -43);
  EXPECT_EQ(shadow.y, -43);
  EXPECT_EQ(shadow.eBlendMode, TIEBlend_Multiply);
  EXPECT_FLOAT_EQ(shadow.fOpacity, 0.75f);
  EXPECT_EQ(shadow.pAlpha->GetWidth(), 174);
  shadow.pImage->Release();
  shadow.pAlpha->Release();
  effects.bEnabled = 0;
  ASSERT_EQ(background_->SetEffectsInfo(effects), S_OK);
  // The struct still holds the pointers released above, so the null check shows that a disabled
  // shadow clears pAlpha instead of leaving the old value there.
  EXPECT_EQ(background_->GetSublayer(1, &shadow), S_FALSE);
  EXPECT_EQ(shadow.pAlpha, nullptr);
}

// Each shadow pixel is the box mean of the content alpha around it, times what the content
// leaves uncovered where the shadow shows: against that formula pixel by pixel.
TEST_F(DropShadowTest, ShadowIsTheBlurredAlphaWithTheContentCutOut) {
  Content(RECT{20, 8, 70, 40});
  const STIELayer_EffectsInfo effects = Effects(3, 10, 135.0f);
  const STIEShadowGeometry g = TIEShadowGeometry(effects);
  ASSERT_EQ(g.margin, 64);
  STIEBlendSublayer shadow = Shadow(effects);
  ASSERT_NE(shadow.pAlpha, nullptr);
  const int w = shadow.nWidth, h = shadow.nHeight, s = effects.nSize;
  std::vector<uint8_t> got(static_cast<size_t>(w) * h);
  STIEImageDataBufferEx out = WholeBuffer(got.data(), w, h, TIEImageBufferType_Gray8, {0, 0});
  ASSERT_EQ(shadow.pAlpha->CopyRect(&out, 0), S_OK);
  // Outside the content the alpha counts as 0, so the box may hang over the edges.
  const auto alpha = [&](int x, int y) { return x < 0 || y < 0 || x >= 100 || y >= 50 ? 0 : mask_[y * 100 + x]; };
  int worst = 0, lit = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int j = -s; j <= s; ++j) {
        // Pixel (x, y) of the shadow is (x - 64, y - 64) of the content, with 3 more pixels on
        // each side: a box of 7 x 7 = 49.
        for (int i = -s; i <= s; ++i) sum += alpha(x - g.margin + i, y - g.margin + j);
      }
      const int count = (2 * s + 1) * (2 * s + 1);
      // Adds half the divisor to round to nearest: 28 covered pixels give 28 * 255 = 7140, and
      // 7140 / 49 = 145.7 becomes 146.
      const int blurred = (2 * sum + count) / (2 * count);
      // The cut-out uses the place where the shadow pixel is shown, so the offset is added here
      // but not in the blur above.
      const int uncovered = 255 - alpha(x + g.offset.x - g.margin, y + g.offset.y - g.margin);
      const int want = (2 * blurred * uncovered + 255) / (2 * 255);
      worst = std::max(worst, std::abs(want - got[y * w + x]));
      lit += want > 0;
    }
  }
  // Without this, a shadow that is empty in both the formula and the result would pass.
  EXPECT_GT(lit, 300);
  EXPECT_LE(worst, 1);
  shadow.pImage->Release();
  shadow.pAlpha->Release();
}

// Without an alpha, or opaque over every cut-out, nothing shows: constant empty tiles.
TEST_F(DropShadowTest, NoShadowWhereTheContentCoversIt) {
  for (const bool with_alpha : {false, true}) {
    SCOPED_TRACE(with_alpha);
    if (with_alpha) {
      Content(RECT{0, 0, 99, 49});
    } else {
      Picture(100, 50, TIEImageBufferType_BGR8);
    }
    // With no blur and no distance the shadow lies exactly beneath the content, which cuts all of
    // it out.
    STIEBlendSublayer shadow = Shadow(Effects(0, 0, 135.0f));
    ASSERT_NE(shadow.pAlpha, nullptr);
    EXPECT_EQ(shadow.nWidth, 100);  // size 0: no margin, the content's size
    for (int ty = 0; ty < shadow.pAlpha->GetTileCountY(); ++ty) {
      for (int tx = 0; tx < shadow.pAlpha->GetTileCountX(); ++tx) {
        int index = -1;
        EXPECT_TRUE(shadow.pAlpha->GetTileStorageIndex(tx, ty, &index));
        EXPECT_EQ(index, TIEStorage_Zero);
      }
    }
    shadow.pImage->Release();
    shadow.pAlpha->Release();
    background_->pImage->Release();
    background_->pImage = nullptr;
    if (background_->pAlpha) background_->pAlpha->Release();
    // Both pointers are cleared because the second round sets new ones and TearDown releases
    // whatever is still set.
    background_->pAlpha = nullptr;
  }
}

// A new colour refills the colour image only; a new distance recomputes the alpha's tiles.
TEST_F(DropShadowTest, OnlyWhatChangedIsRecomputed) {
  Content(RECT{20, 8, 70, 40});
  STIELayer_EffectsInfo effects = Effects(3, 10, 135.0f);
  STIEBlendSublayer first = Shadow(effects);
  const uint32_t stamp = Stamp(first.pAlpha, 1, 1);
  effects.crColor = 0x0000FF;
  STIEBlendSublayer recoloured = Shadow(effects);
  // first still holds its reference, so an equal address means the same object and not a new one
  // at a reused address.
  EXPECT_EQ(recoloured.pAlpha, first.pAlpha);
  EXPECT_EQ(Stamp(recoloured.pAlpha, 1, 1), stamp);
  std::vector<uint8_t> pixel(3);
  STIEImageDataBufferEx one = WholeBuffer(pixel.data(), 1, 1, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(recoloured.pImage->CopyRect(&one, 0), S_OK);
  // The low byte of crColor is red, which comes last in BGR.
  EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 0, 255}));
  effects.nDistance = 20;
  STIEBlendSublayer moved = Shadow(effects);
  EXPECT_NE(Stamp(moved.pAlpha, 1, 1), stamp);
  // Each call to Shadow handed out its own references, so an object returned twice is released
  // twice.
  for (STIEBlendSublayer* s : {&first, &recoloured, &moved}) {
    s->pImage->Release();
    s->pAlpha->Release();
  }
}

}  // namespace
