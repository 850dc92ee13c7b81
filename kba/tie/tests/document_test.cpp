// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cstring>
#include <functional>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/tie/temporary_layer.h"
#include "kba/tie/text_rasteriser.h"
#include "kba/tie/tests/engine_test_support.h"
#include "tests/support/test_support.h"

namespace {

// Records the callbacks and answers a size change with the zoom size it is given.
struct Listener {
  // The answer given to every TIECallback_SizeChanged. Tests set it before Document_Open, because
  // the document asks for its zoom size through the callback while it opens. Left at 0 × 0, it
  // asks for the size with which ZoomSettings finds no zoomed image.
  SIZE zoom{0, 0};
  std::vector<ETIECallbackReason> reasons;
  std::vector<RECT> updated;

  // Static, because the document takes a plain function pointer; the listener itself travels as
  // the user pointer that SetUp registers. What data points to depends on the reason: an
  // STIESizeChange for a size change, a RECT for updated layers. A new branch has to check the
  // reason before it casts.
  static void Callback(ETIECallbackReason reason, void* data, void* user) {
    auto* self = static_cast<Listener*>(user);
    // The vectors have no lock, so this return has to stay ahead of the first push_back. Recording
    // tile callbacks would let worker threads write to reasons while the test thread reads or
    // grows it.
    if (reason == TIECallback_ZoomedTileDone) return;  // comes on worker threads
    self->reasons.push_back(reason);
    // Here the callback's data is an output: the document reads the zoom size back from the
    // structure after the call.
    if (reason == TIECallback_SizeChanged) static_cast<STIESizeChange*>(data)->zoom = self->zoom;
    // The rectangle is copied, so a test can examine it after the callback has returned and
    // whatever the pointer referred to has gone.
    if (reason == TIECallback_LayersUpdated) self->updated.push_back(*static_cast<RECT*>(data));
  }
};

// Gives each test a new document with a listener attached and a scratch folder. A test may take
// further references to the document's objects, but has to give back those that keep the document
// itself alive, since TearDown checks its last count.
class DocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder. Tests
    // within one process reuse the same name one after the other, which works because TearDown
    // removes the folder.
    folder_ = std::filesystem::path(testing::TempDir()) / ("tie-document-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    document_ = CTIEDocument::New(folder_.wstring().c_str(), L"TIE\\Test", 1);
    ASSERT_NE(document_, nullptr);
    document_->Document_SetCallback(Listener::Callback, &listener_);
  }
  void TearDown() override {
    // The document is closed while the listener is still registered, so the closing callback has
    // somewhere to go. The callback is then taken away before the last Release, after which
    // nothing may reach listener_.
    document_->Document_Close();
    document_->Document_SetCallback(nullptr, nullptr);
    // A count of zero shows that no reference to the document is left over. A test that forgets
    // one fails here, even if all its own checks passed.
    EXPECT_EQ(document_->Release(), 0u);
    std::filesystem::remove_all(folder_);
  }
  // A picture whose pixel (x, y) holds, per channel c, (x · 7 + y · 3 + c · 50) of its depth.
  static std::vector<uint8_t> Picture(int width, int height, TIEImageBufferType type) {
    // Only a depth of one byte is told apart; any other is written as 16-bit values. The callers
    // therefore ask for 8- and 16-bit types.
    const int channels = TIEChannels(type), depth = TIEBytesPerChannel(type);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels * depth);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c) {
          // The three factors make neighbours in x, in y and across channels differ, so swapped
          // rows, columns or channels show up. For x = 30, y = 20, c = 1 the sum is 210 + 60 + 50
          // = 320.
          const uint32_t v = static_cast<uint32_t>(x * 7 + y * 3 + c * 50);
          // The index counts channel values, not bytes. The 16-bit branch relies on that: the cast
          // pointer does the scaling to two bytes.
          const size_t i = (static_cast<size_t>(y) * width + x) * channels + c;
          // The sum wraps at the depth: 320 becomes 64 in 8 bits, and 320 · 257 + 1 = 82241
          // becomes 16705 in 16 bits. The added 1 makes the low byte differ from the high one, so
          // a picture that passed through 8 bits and was widened by 257 would not compare equal.
          if (depth == 1) pixels[i] = static_cast<uint8_t>(v);
          else reinterpret_cast<uint16_t*>(pixels.data())[i] = static_cast<uint16_t>(v * 257 + 1);
        }
      }
    }
    return pixels;
  }

  std::filesystem::path folder_;
  CTIEDocument* document_ = nullptr;
  // The document holds this member's address as its user pointer from SetUp until TearDown
  // unregisters it, so the listener has to live as long as the fixture.
  Listener listener_;
};

// The outputs are preset to values other than the expected ones (5 × 5, BGR8, alpha 1), so a
// getter that returns success without writing anything fails the test.
TEST_F(DocumentTest, NewDocumentIsEmpty) {
  SIZE size{5, 5};
  ASSERT_EQ(document_->Document_GetSize(size), S_OK);
  EXPECT_EQ(size.cx, 0);
  TIEImageBufferType type = TIEImageBufferType_BGR8;
  int alpha = 1;
  document_->Document_GetType(type, alpha);
  EXPECT_EQ(type, TIEImageBufferType_None);
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(document_->ZoomedImage(), nullptr);
  // Without a size there is nothing to mark, so even the null rectangle is refused. Compare
  // UpdateBracketCollectsOneUnion, where a sized document accepts a rectangle that lies wholly
  // outside it.
  EXPECT_EQ(document_->Document_Layers_MarkRectUpdated(nullptr, 1), E_UNEXPECTED);
  // One bad side is enough for a refusal: zero is as invalid as a negative number, whatever the
  // other side is.
  EXPECT_EQ(document_->Document_SetSize(SIZE{0, 5}), E_INVALIDARG);
  EXPECT_EQ(document_->Document_SetSize(SIZE{5, -1}), E_INVALIDARG);
  EXPECT_EQ(document_->Document_Close(), S_OK);
  EXPECT_EQ(document_->Document_Close(), S_OK);
  // Closing a document that was not opened succeeds and is still reported, once for each call. The
  // close in TearDown comes after this count and does not add to it.
  EXPECT_EQ(std::count(listener_.reasons.begin(), listener_.reasons.end(), TIECallback_Closed), 2);
}

// The document owns one brush drawer from its opening to its closing and hands it out with a
// reference of the caller's.
TEST_F(DocumentTest, HandsOutItsBrushDrawerWhileOpen) {
  CTIEBrushDrawer* drawer = nullptr;
  // Before the document is opened the query fails and leaves the pointer null, so a caller does
  // not come away with something to release.
  EXPECT_EQ(document_->Document_QueryBrushDrawer(&drawer), E_UNEXPECTED);
  EXPECT_EQ(drawer, nullptr);
  std::vector<uint8_t> pixels = Picture(100, 80, TIEImageBufferType_BGR8);
  STIEImageDataBufferEx image = WholeBuffer(pixels.data(), 100, 80, TIEImageBufferType_BGR8, {0, 0});
  // The alpha starts at zero everywhere, so the adding dab further down has something to change.
  std::vector<uint8_t> alphas(100 * 80, 0);
  STIEImageDataBufferEx alpha = WholeBuffer(alphas.data(), 100, 80, TIEImageBufferType_Gray8, {0, 0});
  ASSERT_EQ(document_->Document_Open(&image, &alpha), S_OK);
  ASSERT_EQ(document_->Document_QueryBrushDrawer(&drawer), S_OK);
  CTIEBrushDrawer* again = nullptr;
  ASSERT_EQ(document_->Document_QueryBrushDrawer(&again), S_OK);
  EXPECT_EQ(again, drawer);
  // The second reference is returned at once. From here on the drawer is held by the document and
  // by the one reference in drawer, which the final check depends on.
  again->Release();
  ITIEImage* image_copy = nullptr;
  ITIEAlpha* alpha_copy = nullptr;
  ASSERT_EQ(document_->Background_QueryCopy(&image_copy, &alpha_copy, 1), S_OK);
  EXPECT_EQ(drawer->DrawCircle(alpha_copy, TIEBrushShape_Disc, RECT{10, 10, 30, 30}, 1, 1, 1, 0, 0, TIEBrushMode_Add),
            S_OK);
  // The dab's rectangle runs from 10 to 30 in both directions and so lies within the first tile;
  // one processed tile shows that the drawer leaves the others alone.
  EXPECT_EQ(drawer->LastProcessedTiles(), 1);
  image_copy->Release();
  alpha_copy->Release();
  document_->Document_Close();
  EXPECT_EQ(document_->Document_QueryBrushDrawer(&again), E_UNEXPECTED);
  // The document let its reference go: the caller's is the last.
  EXPECT_EQ(drawer->Release(), 0u);
}

// A kind of temporary layer for the tests of what the base gives every kind: the shared
// opacity and blend-mode setters, as the filter-result and floating kinds take them.
class TestTemporaryLayer : public CTIETemporaryLayer {
 public:
  explicit TestTemporaryLayer(CTIEDocument* document) : CTIETemporaryLayer(document, nullptr, 0) {}
  ETIETemporaryLayerType GetType() override { return TIETemporaryLayer_FilterResult; }
  HRESULT SetOpacity(float opacity) override { return StoreOpacity(opacity); }
  HRESULT SetImageBlendMode(ETIEImageBlendMode mode) override { return StoreImageBlendMode(mode); }
  // Answers with a freshly initialised source and puts no image or alpha into it, so this kind
  // brings no pixels of its own to a blend.
  HRESULT GetBlendSource(STIETemporaryBlendSource& source) override {
    source = STIETemporaryBlendSource{};
    return S_OK;
  }
  // Writes the base's state directly, because the base answers SetPosition and SetSize with
  // E_NOTIMPL. Without it GetRect and CopyBaseStateTo would have just an empty rectangle to work
  // on.
  void Place(POINT position, SIZE size) {
    state_.position = position;
    state_.size = size;
  }
};

// What the base answers until a kind's initialiser sets it, what it refuses, and which changes
// mark the document for re-blending.
TEST_F(DocumentTest, TemporaryLayerBaseDefaultsAndSharedSetters) {
  listener_.zoom = SIZE{50, 40};
  std::vector<uint8_t> pixels = Picture(100, 80, TIEImageBufferType_BGR8);
  STIEImageDataBufferEx image = WholeBuffer(pixels.data(), 100, 80, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(document_->Document_Open(&image, nullptr), S_OK);
  // The layer is made by hand and not installed in the document, so the calls below reach the base
  // without the document's own checks in front of them. The test owns the reference and releases
  // it at the end.
  auto* layer = new TestTemporaryLayer(document_);
  POINT position{9, 9};
  SIZE size{9, 9};
  float opacity = 0;
  ETIEImageBlendMode mode = TIEBlend_ColorBurn;
  EXPECT_EQ(layer->GetPosition(position), S_OK);
  EXPECT_EQ(layer->GetSize(size), S_OK);
  EXPECT_EQ(layer->GetOpacity(opacity), S_OK);
  EXPECT_EQ(layer->GetImageBlendMode(mode), S_OK);
  // Position and size were preset to 9, so a sum of zero shows that both getters wrote their
  // outputs.
  EXPECT_EQ(position.x + position.y + size.cx + size.cy, 0);
  EXPECT_EQ(opacity, 1.0f);
  EXPECT_EQ(mode, TIEBlend_Normal);
  EXPECT_EQ(layer->SetSize(SIZE{5, 5}), E_NOTIMPL);
  EXPECT_EQ(layer->ResetSize(), E_NOTIMPL);
  EXPECT_EQ(layer->SetPosition(POINT{1, 1}), E_NOTIMPL);
  EXPECT_EQ(layer->UpdateImageAndAlpha(nullptr, nullptr), E_NOTIMPL);
  CTIETemporaryLayer* copy = nullptr;
  EXPECT_EQ(layer->QueryCopyForUndo(&copy), E_NOTIMPL);
  EXPECT_EQ(layer->DrawCirclesIntoAlpha(TIEBrushShape_Disc, nullptr, 0, 0), E_NOTIMPL);
  EXPECT_EQ(layer->PrepareCommit(), S_OK);
  EXPECT_EQ(layer->GetMemorySize(), 0);

  // Counts the re-blend requests that reached the listener. Opening the document may already have
  // caused some, so the checks compare with a starting count and not with zero.
  const auto marks = [&] { return std::count(listener_.reasons.begin(), listener_.reasons.end(), TIECallback_LayersUpdated); };
  const auto before = marks();
  EXPECT_EQ(layer->SetOpacity(1.0f), S_OK);  // unchanged: nothing marked
  EXPECT_EQ(layer->SetImageBlendMode(TIEBlend_Normal), S_OK);
  EXPECT_EQ(marks(), before);
  // NAN compares false with everything, so a range check written as "below 0 or above 1" would let
  // it through. The setter has to refuse it along with the values just outside the range.
  for (float wrong : {-0.01f, 1.01f, NAN}) EXPECT_EQ(layer->SetOpacity(wrong), E_INVALIDARG) << wrong;
  EXPECT_EQ(layer->SetOpacity(0.0f), S_OK);
  EXPECT_EQ(layer->SetImageBlendMode(TIEBlend_Multiply), S_OK);
  // Two real changes, one mark each: the setters compare with the stored value first and do not
  // gather their marks.
  EXPECT_EQ(marks(), before + 2);
  layer->GetOpacity(opacity);
  EXPECT_EQ(opacity, 0.0f);

  layer->Place(POINT{5, 7}, SIZE{10, 20});
  RECT rect{};
  layer->GetRect(rect);
  // The rectangle is inclusive, so the right edge is 5 + 10 − 1 = 14 and the bottom 7 + 20 − 1 =
  // 26.
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.top, 7);
  EXPECT_EQ(rect.right, 14);
  EXPECT_EQ(rect.bottom, 26);
  auto* other = new TestTemporaryLayer(document_);
  // The copy takes over position, size, opacity and blend mode. The second layer was still at its
  // defaults, so a right edge of 14, an opacity of 0 and Multiply can have come from the first one
  // alone.
  layer->CopyBaseStateTo(other);
  other->GetRect(rect);
  other->GetOpacity(opacity);
  other->GetImageBlendMode(mode);
  EXPECT_EQ(rect.right, 14);
  EXPECT_EQ(opacity, 0.0f);
  EXPECT_EQ(mode, TIEBlend_Multiply);
  other->Release();
  layer->Release();
}

// Every format opens, blends, zooms and reads back as it was given.
TEST_F(DocumentTest, OpenBlendZoomAndReadBack) {
  struct Case { TIEImageBufferType type; bool alpha; };
  for (const Case c : {Case{TIEImageBufferType_BGR8, false}, Case{TIEImageBufferType_BGR8, true},
                       Case{TIEImageBufferType_Gray8, false}, Case{TIEImageBufferType_Gray16, true},
                       Case{TIEImageBufferType_BGR16, false}, Case{TIEImageBufferType_BGR16, true}}) {
    // Neither side is a multiple of the 64-pixel tile (150 = 2 · 64 + 22, 90 = 64 + 26), so the
    // last column and row of tiles are partly filled and their edges are tested as well.
    constexpr int kWidth = 150, kHeight = 90;
    listener_.zoom = SIZE{75, 45};
    std::vector<uint8_t> pixels = Picture(kWidth, kHeight, c.type);
    STIEImageDataBufferEx image = WholeBuffer(pixels.data(), kWidth, kHeight, c.type, {0, 0});
    // Keeps the bits under 0xFF00 and puts 1 in the low byte, which gives the one-channel type of
    // the image's depth: Gray8 for the BGR8 cases, Gray16 for the BGR16 ones.
    const TIEImageBufferType alpha_type = static_cast<TIEImageBufferType>((c.type & 0xFF00u) | 1u);
    std::vector<uint8_t> alphas = Picture(kWidth, kHeight, alpha_type);
    STIEImageDataBufferEx alpha = WholeBuffer(alphas.data(), kWidth, kHeight, alpha_type, {0, 0});
    // Each case opens over the document of the case before without closing it, so opening also has
    // to replace whatever is there, including an alpha the new picture lacks.
    ASSERT_EQ(document_->Document_Open(&image, c.alpha ? &alpha : nullptr), S_OK) << c.type;
    std::vector<uint8_t> back(pixels.size(), 0);
    STIEImageDataBufferEx read = WholeBuffer(back.data(), kWidth, kHeight, c.type, {0, 0});
    ASSERT_EQ(document_->BackgroundImage_CopyToBuffer(&read), S_OK);
    // Compared byte for byte, with an alpha as well as without: the background hands back the
    // straight colours it was given, at their full depth.
    EXPECT_EQ(back, pixels) << c.type;
    if (c.alpha) {
      std::vector<uint8_t> alpha_back(alphas.size(), 0);
      STIEImageDataBufferEx read_alpha = WholeBuffer(alpha_back.data(), kWidth, kHeight, alpha_type, {0, 0});
      ASSERT_EQ(document_->BackgroundAlpha_CopyToBuffer(&read_alpha), S_OK);
      EXPECT_EQ(alpha_back, alphas) << c.type;
    }
    ASSERT_NE(document_->ZoomedImage(), nullptr) << c.type;
    // The width is the listener's 75, half of 150, so the zoomed image was made at the size the
    // callback answered.
    EXPECT_EQ(document_->ZoomedImage()->GetWidth(), 75);
    // The blended image, shown as 8-bit: opaque pictures blend to themselves.
    if (!c.alpha && c.type == TIEImageBufferType_BGR8) {
      // Checked for opaque BGR8 alone. With an alpha the blended colours are premultiplied, and
      // 16-bit pictures are blended in 8 bits, so neither would match the source bytes.
      std::vector<uint8_t> blended(pixels.size(), 0);
      STIEImageDataBufferEx out = WholeBuffer(blended.data(), kWidth, kHeight, c.type, {0, 0});
      ASSERT_EQ(document_->BlendedImage_CopyToBuffer(&out, 1), S_OK);
      EXPECT_EQ(blended, pixels);
    }
  }
}

// Without a display type the blended image has the document's colour kind in 8 bits: BGR16 blends
// to BGR8 and Gray16 to Gray8. A display type set by the caller decides instead, as RGBAF and
// Gray8 do for a BGR8 document.
TEST_F(DocumentTest, BlendedTypesFollowTheDisplayTypes) {
  struct Case { TIEImageBufferType document; TIEImageBufferType display; TIEImageBufferType blended; };
  listener_.zoom = SIZE{10, 10};
  for (const Case c : {Case{TIEImageBufferType_BGR8, TIEImageBufferType_None, TIEImageBufferType_BGR8},
                       Case{TIEImageBufferType_Gray8, TIEImageBufferType_None, TIEImageBufferType_Gray8},
                       Case{TIEImageBufferType_BGR16, TIEImageBufferType_None, TIEImageBufferType_BGR8},
                       Case{TIEImageBufferType_Gray16, TIEImageBufferType_None, TIEImageBufferType_Gray8},
                       Case{TIEImageBufferType_BGR8, TIEImageBufferType_RGBAF, TIEImageBufferType_RGBAF},
                       Case{TIEImageBufferType_BGR8, TIEImageBufferType_Gray8, TIEImageBufferType_Gray8}}) {
    // Each case uses a document of its own, so display types set for one do not carry over to the
    // next. No callback is set on it, so these documents also run without a listener.
    CTIEDocument* document = CTIEDocument::New(folder_.wstring().c_str(), nullptr, 0);
    ASSERT_NE(document, nullptr);
    if (c.display != TIEImageBufferType_None) document->Document_SetDisplayTypes(CTIEImageBufferTypes(c.display));
    // A size and a type are enough for a blended image to exist; no pixels have to be supplied
    // first.
    document->Document_SetSize(SIZE{20, 20});
    document->Document_SetType(c.document, 0);
    ITIETiled *image = nullptr, *alpha = nullptr;
    ASSERT_EQ(document->Blended_Query(&image, &alpha), S_OK);
    EXPECT_EQ(image->GetBufferType(), c.blended) << c.document << " " << c.display;
    image->Release();
    document->Release();
  }
  // No display type suits an 8-bit colour document: no blended image.
  CTIEDocument* document = CTIEDocument::New(folder_.wstring().c_str(), nullptr, 0);
  document->Document_SetSize(SIZE{20, 20});
  document->Document_SetType(TIEImageBufferType_BGR8, 0);
  // The refused setting is not ignored: it leaves the document without a blended type, which is
  // why the query after it fails with E_UNEXPECTED.
  EXPECT_EQ(document->Document_SetDisplayTypes(CTIEImageBufferTypes(TIEImageBufferType_Gray16)), E_FAIL);
  ITIETiled *image = nullptr, *alpha = nullptr;
  EXPECT_EQ(document->Blended_Query(&image, &alpha), E_UNEXPECTED);
  document->Release();
  {
  }
}

// Update brackets nest. Marks made inside them are gathered into one rectangle, and a single
// callback is sent when the outermost bracket ends.
TEST_F(DocumentTest, UpdateBracketCollectsOneUnion) {
  listener_.zoom = SIZE{1000, 800};
  std::vector<uint8_t> pixels(1000 * 800 * 3, 9);
  STIEImageDataBufferEx image = WholeBuffer(pixels.data(), 1000, 800, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(document_->Document_Open(&image, nullptr), S_OK);
  // Opening has already reported the whole picture; clearing the list lets the checks count just
  // what the bracket produces.
  listener_.updated.clear();
  document_->Document_BeginUpdate();
  document_->Document_BeginUpdate();
  const RECT first{10, 10, 20, 20}, second{30, 5, 40, 15};
  document_->Document_Layers_MarkRectUpdated(&first, 0);
  document_->Document_Layers_MarkRectUpdated(&second, 0);
  document_->Document_EndUpdate();
  EXPECT_TRUE(listener_.updated.empty());
  SHistogramData histogram{};
  // Within an open bracket the blended pixels may be out of date, so the histogram is put off with
  // E_PENDING. After the last EndUpdate the same call succeeds.
  EXPECT_EQ(document_->Blended_CalcHistogram(histogram, 1), E_PENDING);
  document_->Document_EndUpdate();
  ASSERT_EQ(listener_.updated.size(), 1u);
  // The union takes the outermost edge on each side: left min(10, 30) = 10, top min(10, 5) = 5,
  // right max(20, 40) = 40, bottom max(20, 15) = 20.
  EXPECT_EQ(std::vector<LONG>({listener_.updated[0].left, listener_.updated[0].top, listener_.updated[0].right,
                               listener_.updated[0].bottom}),
            std::vector<LONG>({10, 5, 40, 20}));
  // Starts at column 2000 of a document 1000 wide, so nothing is left after clipping. The call
  // still succeeds, but no callback follows and the list keeps its one entry.
  const RECT outside{2000, 0, 2100, 10};
  EXPECT_EQ(document_->Document_Layers_MarkRectUpdated(&outside, 1), S_OK);
  EXPECT_EQ(listener_.updated.size(), 1u);
  ASSERT_EQ(document_->Blended_CalcHistogram(histogram, 1), S_OK);
  EXPECT_EQ(histogram.pixelCount, 1000 * 800);
  // The picture is filled with 9, so all 800000 pixels fall into one bin.
  EXPECT_EQ(histogram.blue[9], 1000.0 * 800);
  // The scale is one quarter, and each edge is rounded to the nearest whole number with halves
  // going up: 10 / 4 = 2.5 gives 3, 999 / 4 = 249.75 gives 250 and 799 / 4 = 199.75 gives 200. An
  // edge may therefore come out equal to the target's width or height.
  RECT scaled{10, 10, 999, 799};
  ASSERT_EQ(ScaleRectBetweenSizes(SIZE{1000, 800}, SIZE{250, 200}, scaled), S_OK);
  EXPECT_EQ(std::vector<LONG>({scaled.left, scaled.top, scaled.right, scaled.bottom}),
            std::vector<LONG>({3, 3, 250, 200}));
}

// Follows one small picture through undo copy, repaint, pick, restore and flatten. The order
// matters: the pick needs the blue pixels, and the flatten needs the red ones that the undo copy
// brings back.
TEST_F(DocumentTest, UndoCopiesKeepTheirPixelsAndFlattenDropsTheAlpha) {
  listener_.zoom = SIZE{4, 4};
  std::vector<uint8_t> pixels(4 * 4 * 3, 0);
  // Channels lie in the order blue, green, red, so index 2 of each three is the red one.
  for (size_t i = 2; i < pixels.size(); i += 3) pixels[i] = 255;  // red
  std::vector<uint8_t> half(4 * 4, 128);
  STIEImageDataBufferEx image = WholeBuffer(pixels.data(), 4, 4, TIEImageBufferType_BGR8, {10, 20});
  STIEImageDataBufferEx alpha = WholeBuffer(half.data(), 4, 4, TIEImageBufferType_Gray8, {10, 20});
  ASSERT_EQ(document_->Document_Open(&image, &alpha), S_OK);
  SIZE size{};
  document_->Document_GetSize(size);
  // The document reaches from (0, 0) to the end of the buffer laid at (10, 20): 10 + 4 = 14 wide
  // and 20 + 4 = 24 high.
  EXPECT_EQ(std::vector<LONG>({size.cx, size.cy}), std::vector<LONG>({14, 24}));
  ITIEImage* undo = nullptr;
  ITIEAlpha* undo_alpha = nullptr;
  ASSERT_EQ(document_->Background_QueryCopy(&undo, &undo_alpha, 1), S_OK);
  std::vector<uint8_t> blue(4 * 4 * 3, 0);
  for (size_t i = 0; i < blue.size(); i += 3) blue[i] = 255;
  STIEImageDataBufferEx paint = WholeBuffer(blue.data(), 4, 4, TIEImageBufferType_BGR8, {10, 20});
  ASSERT_EQ(document_->BackgroundImage_Update(&paint), S_OK);
  std::vector<uint8_t> old(3);
  // A one-pixel buffer at (11, 21), which lies inside the 4 × 4 picture that begins at (10, 20).
  // The later probe and the colour pick use the same pixel.
  STIEImageDataBufferEx probe = WholeBuffer(old.data(), 1, 1, TIEImageBufferType_BGR8, {11, 21});
  ASSERT_EQ(undo->CopyRect(&probe, 0), S_OK);
  // Still red after the background was painted blue: an undo copy keeps its pixels whatever is
  // written to the document after it was taken.
  EXPECT_EQ(old, (std::vector<uint8_t>{0, 0, 255}));
  // The region's right edge is inclusive, so a buffer 4 wide ends at 3. An edge of 4 lies one
  // column past its pixels and has to be refused before anything is read.
  paint.rcROI.right = 4;
  EXPECT_EQ(document_->BackgroundImage_Update(&paint), E_INVALIDARG);
  // Picking a premultiplied colour gives it back straight.
  STIEColor picked;
  ASSERT_EQ(document_->Blended_PickColor(11, 21, picked), S_OK);
  // With an alpha of 128 the blended image holds blue as about 128. The pick divides by the alpha
  // again and so answers 255 with the alpha beside it.
  EXPECT_EQ(picked.bgra8[0], 255);
  EXPECT_EQ(picked.alpha8, 128);
  // Back to the red picture, then flattened over red: opaque red, no alpha.
  ASSERT_EQ(document_->Background_Replace(undo, undo_alpha), S_OK);
  // The colour's low byte is red, so 0x0000FF is pure red. Half-covered red over red is still 255
  // in red and 0 elsewhere, and the document loses its alpha.
  ASSERT_EQ(document_->Background_Flatten(1, 0x0000FF), S_OK);
  TIEImageBufferType type{};
  int has_alpha = 1;
  document_->Document_GetType(type, has_alpha);
  EXPECT_EQ(has_alpha, 0);
  std::vector<uint8_t> flat(3);
  STIEImageDataBufferEx flat_probe = WholeBuffer(flat.data(), 1, 1, TIEImageBufferType_BGR8, {11, 21});
  ASSERT_EQ(document_->BackgroundImage_CopyToBuffer(&flat_probe), S_OK);
  EXPECT_EQ(flat, (std::vector<uint8_t>{0, 0, 255}));
  undo->Release();
  undo_alpha->Release();
}

// ---- Temporary layers ----

class DocumentLayerTest : public DocumentTest {
 protected:
  // Larger than one 64-pixel tile in both directions (64 + 36 and 64 + 16), so operations on the
  // whole document have to cross tile borders.
  static constexpr int kWidth = 100;
  static constexpr int kHeight = 80;

  // Opens the picture, 8-bit colour with an alpha of 200 everywhere.
  void OpenPicture() {
    // Has to be set before the document is opened, since the size callback answers with it.
    // ZoomSettings later relies on just these numbers.
    listener_.zoom = SIZE{50, 40};
    picture_ = Picture(kWidth, kHeight, TIEImageBufferType_BGR8);
    // A partly transparent background makes the tests sensitive to the alpha arithmetic. Over an
    // opaque one, forgetting to weight by the alpha beneath would go unnoticed.
    alpha_.assign(static_cast<size_t>(kWidth) * kHeight, 200);
    STIEImageDataBufferEx image = WholeBuffer(picture_.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
    STIEImageDataBufferEx alpha = WholeBuffer(alpha_.data(), kWidth, kHeight, TIEImageBufferType_Gray8, {0, 0});
    ASSERT_EQ(document_->Document_Open(&image, &alpha), S_OK);
  }
  template <typename Read>
  std::vector<uint8_t> Pixels(TIEImageBufferType type, Read read) {
    // Starts out as zeros, so pixels a read leaves out show up as black instead of holding old
    // data.
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * TIEBytesPerPixel(type), 0);
    STIEImageDataBufferEx buffer = WholeBuffer(pixels.data(), kWidth, kHeight, type, {0, 0});
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one. On a failed read the caller gets whatever the buffer holds by
    // then.
    EXPECT_EQ(read(&buffer), S_OK);
    return pixels;
  }
  std::vector<uint8_t> Background() {
    return Pixels(TIEImageBufferType_BGR8, [&](auto* b) { return document_->BackgroundImage_CopyToBuffer(b); });
  }
  std::vector<uint8_t> BackgroundAlpha() {
    return Pixels(TIEImageBufferType_Gray8, [&](auto* b) { return document_->BackgroundAlpha_CopyToBuffer(b); });
  }
  std::vector<uint8_t> Blended() {
    return Pixels(TIEImageBufferType_BGR8, [&](auto* b) { return document_->BlendedImage_CopyToBuffer(b, 1); });
  }

  // Kept as members so that derived fixtures and tests can change the picture and open the
  // document with it again.
  std::vector<uint8_t> picture_;
  std::vector<uint8_t> alpha_;
};

// A filter result replaces the pixels at its opacity, is shown blended before it is committed,
// and the undo copy taken before keeps the old pixels byte for byte.
TEST_F(DocumentLayerTest, FilterResultShowsCommitsAndLeavesUndoCopiesAlone) {
  OpenPicture();
  std::vector<uint8_t> result = Picture(kWidth, kHeight, TIEImageBufferType_BGR8);
  // 255 − v equals v for no whole number, so each byte of the result differs from the picture and
  // a commit that did nothing cannot pass.
  for (uint8_t& v : result) v = static_cast<uint8_t>(255 - v);
  struct Case {
    float opacity;
    // When set, the result is handed over with no alpha at all, otherwise with an alpha of 255
    // everywhere. The expected values are the same for both.
    bool opaqueResult;
  };
  for (const Case c : {Case{1.0f, true}, Case{0.0f, true}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.opacity);
    ITIEImage* undo = nullptr;
    ITIEAlpha* undo_alpha = nullptr;
    // Taken before the layer is made. It serves twice: to check that the commit leaves the copy's
    // pixels alone, and to put the background back for the next case.
    ASSERT_EQ(document_->Background_QueryCopy(&undo, &undo_alpha, 1), S_OK);
    const std::vector<uint8_t> before = Background(), before_alpha = BackgroundAlpha();
    ASSERT_EQ(document_->TemporaryLayer_InitAsFilterResult(), S_OK);
    EXPECT_EQ(document_->TemporaryLayer_GetType(), TIETemporaryLayer_FilterResult);
    ASSERT_EQ(document_->TemporaryLayer_SetOpacity(c.opacity), S_OK);
    STIEImageDataBufferEx image = WholeBuffer(result.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
    std::vector<uint8_t> opaque(static_cast<size_t>(kWidth) * kHeight, 255);
    STIEImageDataBufferEx alpha = WholeBuffer(opaque.data(), kWidth, kHeight, TIEImageBufferType_Gray8, {0, 0});
    ASSERT_EQ(document_->TemporaryLayer_UpdateImageAndAlpha(&image, c.opaqueResult ? nullptr : &alpha), S_OK);
    // At full opacity the opaque result hides the background completely, so the blended image
    // equals the result in spite of the 200 in the alpha beneath.
    if (c.opacity == 1.0f) {
      EXPECT_EQ(Blended(), result);  // shown before it is committed
    }
    ASSERT_EQ(document_->TemporaryLayer_Commit(), S_OK);
    EXPECT_EQ(document_->TemporaryLayer_Exists(), S_FALSE);
    const std::vector<uint8_t> after = Background(), after_alpha = BackgroundAlpha();
    for (size_t i = 0; i < after.size(); ++i) {
      // The usual "over" sum with premultiplied colours, divided by the resulting alpha at the
      // end. With opacity 0.5, result 255 and old pixel 0 over alpha 200: want = 127.5, alpha_want
      // = 127.5 + 100 = 227.5, so the pixel should be about 142.9. At opacity 0 the alpha cancels
      // out and the old pixel is left.
      const double want = c.opacity * result[i] + (1.0 - c.opacity) * before_alpha[0] / 255.0 * before[i];
      const double alpha_want = c.opacity * 255 + (1.0 - c.opacity) * before_alpha[0];
      ASSERT_NEAR(after[i], want / (alpha_want / 255.0), 2.0) << i;
    }
    // The alpha is the same everywhere, so its first value stands for all of them. The tolerance
    // of 1 covers rounding to 8 bits.
    EXPECT_NEAR(after_alpha[0], c.opacity * 255 + (1.0 - c.opacity) * before_alpha[0], 1.0);
    std::vector<uint8_t> kept(before.size()), kept_alpha(before_alpha.size());
    STIEImageDataBufferEx read = WholeBuffer(kept.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
    STIEImageDataBufferEx read_alpha = WholeBuffer(kept_alpha.data(), kWidth, kHeight, TIEImageBufferType_Gray8, {0, 0});
    ASSERT_EQ(undo->CopyRect(&read, 0), S_OK);
    ASSERT_EQ(undo_alpha->CopyRect(&read_alpha, 0), S_OK);
    EXPECT_EQ(kept, before);
    EXPECT_EQ(kept_alpha, before_alpha);
    // Undo puts the old pixels back exactly.
    ASSERT_EQ(document_->Background_Replace(undo, undo_alpha), S_OK);
    // Exact and not near: the pixels come from the copy and are not worked out backwards, so each
    // case starts from the same picture.
    EXPECT_EQ(Background(), before);
    undo->Release();
    undo_alpha->Release();
  }
}

// Fill layers by their configuration: what a commit leaves in the colour and the alpha.
TEST_F(DocumentLayerTest, FillLayersByConfiguration) {
  OpenPicture();
  struct Case {
    const char* what;
    // The last value is the fill's own alpha: −1 for none, 0 for an empty one. 0x180 stands for a
    // coverage of 0x80, as the check further down works out.
    STIEFillConfig config;
    // When false, colour and alpha both have to stay exactly as they were, and the four expected
    // values after it are not read.
    bool changesColour;
    uint8_t blue, green, red, alpha;
  };
  // The cases run on one document without a reset, so their order is part of the test. Transparent
  // black, for instance, leaves an alpha of 0 for the green fill that comes after it.
  const Case cases[] = {
      {"no content", {1.0f, TIEComposition_Over, TIEBlend_Normal, 1, 0x0000FF, -1}, false, 0, 0, 0, 200},
      {"red without alpha", {1.0f, TIEComposition_Over, TIEBlend_Normal, 0, 0x0000FF, -1}, true, 0, 0, 255, 255},
      {"empty alpha laid over", {1.0f, TIEComposition_Over, TIEBlend_Normal, 0, 0x0000FF, 0}, false, 0, 0, 0, 200},
      {"transparent black replacing", {1.0f, TIEComposition_Replace, TIEBlend_Normal, 0, 0, 0}, true, 0, 0, 0, 0},
      {"grey alpha 0x80 over", {1.0f, TIEComposition_Over, TIEBlend_Normal, 0, 0x00FF00, 0x180}, true, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> before = Background(), before_alpha = BackgroundAlpha();
    ASSERT_EQ(document_->TemporaryLayer_InitAsFillAndStroke(c.config), S_OK);
    // A fill carries its opacity in its configuration, so the layer's general opacity setter is
    // not available.
    EXPECT_EQ(document_->TemporaryLayer_SetOpacity(0.5f), E_NOTIMPL);
    ASSERT_EQ(document_->TemporaryLayer_Commit(), S_OK);
    const std::vector<uint8_t> after = Background(), after_alpha = BackgroundAlpha();
    if (!c.changesColour) {  // each case starts from what the one before left
      EXPECT_EQ(after, before);
      EXPECT_EQ(after_alpha, before_alpha);
      continue;
    }
    // The case before left an alpha of 0, so base is 0 and total is just 128 / 255. The alpha
    // comes out as 128 and green as the full 255, because the division by total undoes the
    // weighting by the coverage.
    if (c.config.nAlpha == 0x180) {
      // Coverage 128/255 of green over what the cases before left.
      const double a = 128 / 255.0, base = before_alpha[0] / 255.0, total = a + (1 - a) * base;
      EXPECT_NEAR(after_alpha[0], total * 255, 1.0);
      EXPECT_NEAR(after[1], (a * 255 + (1 - a) * base * before[1]) / total, 1.0);
      EXPECT_NEAR(after[0], (1 - a) * base * before[0] / total, 1.0);
      continue;
    }
    EXPECT_EQ(after_alpha, std::vector<uint8_t>(after_alpha.size(), c.alpha));
    if (c.alpha == 0) continue;  // no colour under no alpha
    for (size_t i = 0; i < after.size(); i += 3) {
      ASSERT_EQ(std::vector<uint8_t>(after.begin() + i, after.begin() + i + 3),
                (std::vector<uint8_t>{c.blue, c.green, c.red}))
          << i;
    }
  }
}

// The methods without a layer, with a layer of the wrong kind, and what every kind refuses.
TEST_F(DocumentLayerTest, TemporaryLayerMethodsRefuseAndForward) {
  OpenPicture();
  SIZE size{};
  POINT position{};
  float opacity = 0;
  STIELayer_EffectsInfo effects{};
  // A pointer that is not null and is not followed either. It shows that the query below sets the
  // output to null and does not merely leave it alone.
  CTIETemporaryLayer* copy = reinterpret_cast<CTIETemporaryLayer*>(1);
  // S_FALSE counts as success in the HRESULT macros, so "no layer" has to be told apart by
  // comparing the value itself.
  EXPECT_EQ(document_->TemporaryLayer_Exists(), S_FALSE);
  EXPECT_EQ(document_->TemporaryLayer_GetType(), TIETemporaryLayer_None);
  EXPECT_EQ(document_->TemporaryLayer_GetSize(size), E_UNEXPECTED);
  EXPECT_EQ(document_->TemporaryLayer_SetOpacity(0.5f), E_UNEXPECTED);
  EXPECT_EQ(document_->TemporaryLayer_GetEffectsInfo(effects), E_UNEXPECTED);
  EXPECT_EQ(document_->TemporaryLayer_UpdateImageAndAlpha(nullptr, nullptr), E_UNEXPECTED);
  // Having no layer is a state undo can hold: the query succeeds with a null copy. Giving that
  // null to TemporaryLayer_ReplaceFromUndo takes a layer away again, as the end of this test
  // shows.
  EXPECT_EQ(document_->TemporaryLayer_QueryCopyForUndo(&copy), S_OK);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(document_->TemporaryLayer_Commit(), E_UNEXPECTED);
  EXPECT_EQ(document_->TemporaryLayer_Discard(), S_OK);

  ASSERT_EQ(document_->TemporaryLayer_InitAsFilterResult(), S_OK);
  // The document holds one temporary layer at a time. A second initialiser of the same or another
  // kind is refused, and the first layer stays in place.
  EXPECT_EQ(document_->TemporaryLayer_InitAsFilterResult(), E_UNEXPECTED);
  EXPECT_EQ(document_->TemporaryLayer_InitAsFillAndStroke(STIEFillConfig{1, 0, TIEBlend_Normal, 0, 0, -1}),
            E_UNEXPECTED);
  EXPECT_EQ(document_->TemporaryLayer_Exists(), S_OK);
  // From here on two refusals are told apart: E_NOTIMPL when the layer's kind lacks a general
  // operation, and E_UNEXPECTED when a call belongs to another kind altogether, as the effects
  // call does.
  EXPECT_EQ(document_->TemporaryLayer_SetSize(SIZE{5, 5}), E_NOTIMPL);
  EXPECT_EQ(document_->TemporaryLayer_ResetSize(), E_NOTIMPL);
  EXPECT_EQ(document_->TemporaryLayer_SetPosition(POINT{1, 1}), E_NOTIMPL);
  EXPECT_EQ(document_->TemporaryLayer_GetSize(size), S_OK);
  // A filter result covers the whole document, so its size is the document's without anyone
  // setting it.
  EXPECT_EQ(std::vector<LONG>({size.cx, size.cy}), std::vector<LONG>({kWidth, kHeight}));
  EXPECT_EQ(document_->TemporaryLayer_GetPosition(position), S_OK);
  EXPECT_EQ(document_->TemporaryLayer_QueryCopyForUndo(&copy), E_NOTIMPL);
  EXPECT_EQ(document_->TemporaryLayer_SetEffectsInfo(effects), E_UNEXPECTED);
  EXPECT_EQ(document_->TemporaryLayer_DrawCirclesIntoAlpha(TIEBrushShape_Disc, nullptr, 0, 0), E_NOTIMPL);
  EXPECT_EQ(document_->TemporaryLayer_SetOpacity(1.5f), E_INVALIDARG);
  EXPECT_EQ(document_->TemporaryLayer_GetOpacity(opacity), S_OK);
  // The refused 1.5 was not stored; the opacity is still the default.
  EXPECT_EQ(opacity, 1.0f);
  // Flattening rewrites the background a layer would be blended onto, so it is refused while one
  // exists. The last line shows that it works once the layer is gone.
  EXPECT_EQ(document_->Background_Flatten(1, 0), E_UNEXPECTED);
  // Buffers: none, one whose region reaches its right edge, an alpha alone.
  std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight, 9);
  STIEImageDataBufferEx alpha = WholeBuffer(grey.data(), kWidth, kHeight, TIEImageBufferType_Gray8, {0, 0});
  EXPECT_EQ(document_->TemporaryLayer_UpdateImageAndAlpha(nullptr, nullptr), E_INVALIDARG);
  STIEImageDataBufferEx wide = alpha;
  // Regions are inclusive, so the last valid column is 99. An edge of 100 has to be refused for an
  // alpha just as for an image.
  wide.rcROI.right = kWidth;
  EXPECT_EQ(document_->TemporaryLayer_UpdateImageAndAlpha(nullptr, &wide), E_INVALIDARG);
  EXPECT_EQ(document_->TemporaryLayer_UpdateImageAndAlpha(nullptr, &alpha), S_OK);
  const std::vector<uint8_t> before = Background();
  ASSERT_EQ(document_->TemporaryLayer_Commit(), S_OK);  // an alpha alone shows nothing
  EXPECT_EQ(Background(), before);

  ASSERT_EQ(document_->TemporaryLayer_InitAsFilterResult(), S_OK);
  EXPECT_EQ(document_->TemporaryLayer_ReplaceFromUndo(nullptr), S_OK);
  EXPECT_EQ(document_->TemporaryLayer_GetType(), TIETemporaryLayer_None);
  ASSERT_EQ(document_->Background_Flatten(1, 0), S_OK);
}

// The zoom size, the settings that re-zoom, and the numbered duplicates of the colour image.
TEST_F(DocumentLayerTest, ZoomSettings) {
  OpenPicture();
  ITIETiled* image = nullptr;
  ITIETiled* alpha = nullptr;
  EXPECT_EQ(document_->Zoomed_Exists(), 1);
  // 101 is one more than the document's width, and a zoom size above the document's is not
  // supported, even though the height of 10 would fit.
  EXPECT_EQ(document_->Zoomed_SetZoom(SIZE{kWidth + 1, 10}), E_NOTIMPL);
  // The listener answered 50 × 40 on opening, so asking for that size again has to stop early and
  // send no callback.
  const size_t seen = listener_.reasons.size();
  EXPECT_EQ(document_->Zoomed_SetZoom(SIZE{50, 40}), S_OK);
  EXPECT_EQ(listener_.reasons.size(), seen);  // the same size: nothing re-zoomed
  ASSERT_EQ(document_->Zoomed_SetZoom(SIZE{25, 20}), S_OK);
  ASSERT_EQ(document_->Zoomed_Query(&image, &alpha), S_OK);
  EXPECT_EQ(image->GetWidth(), 25);
  ASSERT_NE(alpha, nullptr);
  image->Release();
  alpha->Release();
  // A zoom size of 0 × 0 drops the zoomed image. The document stays open, and the existence check
  // and the query both report that there is none.
  ASSERT_EQ(document_->Zoomed_SetZoom(SIZE{0, 0}), S_OK);
  EXPECT_EQ(document_->Zoomed_Exists(), 0);
  EXPECT_EQ(document_->Zoomed_Query(&image, &alpha), E_UNEXPECTED);
  // The pointer still held the address of the image released above; the failed query clears it, so
  // the caller cannot use it by mistake.
  EXPECT_EQ(image, nullptr);

  const HIMAGE picture = KIMCreateImage(8, 8, 24);
  ASSERT_NE(picture, 0);
  // Colour management switched on without a picture has nothing to work with and is refused.
  EXPECT_EQ(document_->Zoomed_SetColorManagement(STIEColorManagementConfig{1, 0, nullptr, 0}), E_INVALIDARG);
  // Each accepted setting makes the document duplicate the picture and store a number in the
  // duplicate's user data. Reading the number tells a new duplicate from an old one even if both
  // have the same handle value.
  const auto counter = [&] {
    // The document's duplicate is what the zoomer reads: its user data is the counter.
    return reinterpret_cast<uintptr_t>(KimGetImageUserData(document_->ColourManagementImage()));
  };
  ASSERT_EQ(document_->Zoomed_SetColorManagement(STIEColorManagementConfig{1, picture, nullptr, 0}), S_OK);
  EXPECT_EQ(counter(), 1u);
  // The same picture again still makes a new duplicate with the next number, since its pixels may
  // have been changed under the same handle.
  ASSERT_EQ(document_->Zoomed_SetColorManagement(STIEColorManagementConfig{1, picture, nullptr, 0}), S_OK);
  EXPECT_EQ(counter(), 2u);
  EXPECT_NE(document_->ColourManagementImage(), picture);
  // Switching off drops the duplicate and starts the count again, so the next setting gives 1 and
  // not 3.
  ASSERT_EQ(document_->Zoomed_SetColorManagement(STIEColorManagementConfig{0, 0, nullptr, 0}), S_OK);
  EXPECT_EQ(document_->ColourManagementImage(), 0);
  ASSERT_EQ(document_->Zoomed_SetColorManagement(STIEColorManagementConfig{1, picture, nullptr, 0}), S_OK);
  EXPECT_EQ(counter(), 1u);
  // The picture still belongs to the caller: the document works with its own duplicates and does
  // not delete this one.
  KIMDeleteImage(picture);
}

// ---- Selection ----

class DocumentSelectionTest : public DocumentLayerTest {
 protected:
  // Selects the block (document pixels, inclusive) of the aligned mask.
  void SelectBlock(const RECT& block) {
    // Both edges are included, so 20 to 29 is 10 pixels wide and not 9.
    const int width = block.right - block.left + 1, height = block.bottom - block.top + 1;
    std::vector<uint8_t> full(static_cast<size_t>(width) * height, 255);
    STIEImageDataBufferEx buffer = WholeBuffer(full.data(), width, height, TIEImageBufferType_Gray8,
                                               {block.left, block.top});
    ASSERT_EQ(document_->Selection_Operation(&buffer, TIESelectionOperation_Replace), S_OK);
  }
  // The mask's value at a document pixel.
  int MaskAt(int x, int y) {
    // Takes a new copy for each call, so the answer follows the latest change. The copy's own
    // reference is given back before returning.
    ITIEAlpha* copy = nullptr;
    POINT origin{};
    EXPECT_EQ(document_->Selection_QueryCopy(&copy, origin), S_OK);
    uint8_t value = 0;
    // The copy's pixel (0, 0) lies at origin in the document, and origin may be negative. With an
    // origin of −64, document column −10 is the copy's column 54.
    STIEImageDataBufferEx probe = WholeBuffer(&value, 1, 1, TIEImageBufferType_Gray8, {x - origin.x, y - origin.y});
    EXPECT_EQ(copy->CopyRect(&probe, 0), S_OK);
    copy->Release();
    return value;
  }
};

// Moving keeps the mask on the tile grid and records the move as the offset; aligning clears
// the offset and leaves the content where it is. An unaligned mask is re-based over at least
// the document, from the tiles that hold content.
TEST_F(DocumentSelectionTest, MovesAndAlignsOnTheTileGrid) {
  OpenPicture();
  SelectBlock(RECT{20, 20, 29, 29});
  // Moves the block by (10, 5), from 20–29 to columns 30–39 and rows 25–34. The copy's origin is
  // still (0, 0) afterwards, so the content was shifted within the mask and not the mask on the
  // grid.
  ASSERT_EQ(document_->Selection_SetPosition(POINT{10, 5}), S_OK);
  POINT position{};
  document_->Selection_GetPosition(position);
  EXPECT_EQ(std::vector<LONG>({position.x, position.y}), std::vector<LONG>({10, 5}));
  ITIEAlpha* copy = nullptr;
  POINT origin{};
  ASSERT_EQ(document_->Selection_QueryCopy(&copy, origin), S_OK);
  EXPECT_EQ(std::vector<LONG>({origin.x, origin.y}), std::vector<LONG>({0, 0}));
  copy->Release();
  EXPECT_EQ(MaskAt(30, 25), 255);
  EXPECT_EQ(MaskAt(39, 34), 255);
  EXPECT_EQ(MaskAt(29, 25), 0);
  ASSERT_EQ(document_->Selection_Align(), S_OK);
  document_->Selection_GetPosition(position);
  EXPECT_EQ(std::vector<LONG>({position.x, position.y}), std::vector<LONG>({0, 0}));
  // The block is still where the move put it: aligning resets the position to (0, 0) without
  // undoing the move.
  EXPECT_EQ(MaskAt(30, 25), 255);

  // A 40 × 40 mask with content at (−10, 90) on the 100 × 80 document.
  auto* mask = new CTIEAlpha(STIEManagers{}, 40, 40, TIEImageBufferType_Gray8, nullptr, 0);
  // Each tile is set to the shared full tile, so all 40 × 40 pixels count as content without being
  // written one by one.
  mask->AssignAllTilesStorage(TIEStorage_Full);
  // The mask covers columns −10 to 29 and rows 90 to 129. Its left edge goes down to the tile
  // border at −64 and the document's width of 100 up to 128, which makes 192 columns; rows run
  // from the document's 0 to 192, the first tile border past 129.
  ASSERT_EQ(document_->Selection_Replace(mask, POINT{-10, 90}), S_OK);
  // The test gives up its reference at once, so the checks that follow also show that the document
  // does not depend on it.
  mask->Release();
  ASSERT_EQ(document_->Selection_QueryCopy(&copy, origin), S_OK);
  EXPECT_EQ(std::vector<LONG>({origin.x, origin.y, copy->GetWidth(), copy->GetHeight()}),
            std::vector<LONG>({-64, 0, 192, 192}));
  copy->Release();
  EXPECT_EQ(MaskAt(-10, 90), 255);
  // The last selected pixel, at −10 + 39 = 29 and 90 + 39 = 129. The column beside it lies within
  // the enlarged mask but is not selected.
  EXPECT_EQ(MaskAt(29, 129), 255);
  EXPECT_EQ(MaskAt(30, 129), 0);
  EXPECT_EQ(document_->Selection_Replace(nullptr, POINT{0, 0}), E_INVALIDARG);
}

// A selection moved off the tile grid and then replaced by the copy taken before the move (as
// undo and a given-up move do) lies where the copy lay, not where the move left it.
TEST_F(DocumentSelectionTest, AReplacedSelectionLiesAtTheCopysOrigin) {
  OpenPicture();
  SelectBlock(RECT{20, 20, 29, 29});
  ITIEAlpha* before = nullptr;
  POINT origin{};
  ASSERT_EQ(document_->Selection_QueryCopy(&before, origin), S_OK);
  // Neither 37 nor 21 is a multiple of the tile size, so the move leaves an offset behind. If
  // Replace kept it, the block would begin at (57, 41) instead of (20, 20).
  ASSERT_EQ(document_->Selection_SetPosition(POINT{37, 21}), S_OK);
  // Copy and origin belong together: the copy's pixels mean something only with the origin they
  // were taken with.
  ASSERT_EQ(document_->Selection_Replace(before, origin), S_OK);
  before->Release();
  POINT position{};
  document_->Selection_GetPosition(position);
  EXPECT_EQ(std::vector<LONG>({position.x, position.y}), std::vector<LONG>({origin.x, origin.y}));
  EXPECT_EQ(MaskAt(20, 20), 255);
  EXPECT_EQ(MaskAt(29, 29), 255);
  EXPECT_EQ(MaskAt(30, 29), 0);
}

// The mask operations: select all is one shared tile, invert, subtract from "everything", an
// unknown operation changes nothing; the undo copy stays the same object until a change.
TEST_F(DocumentSelectionTest, OperationsCombineInvertAndSelectAll) {
  OpenPicture();
  ITIEAlpha* first = nullptr;
  ITIEAlpha* again = nullptr;
  POINT origin{};
  ASSERT_EQ(document_->Selection_QueryCopy(&first, origin), S_OK);
  ASSERT_EQ(document_->Selection_QueryCopy(&again, origin), S_OK);
  // Compares the objects, not their contents: with no change between them, two queries share one
  // copy. The first reference is kept on purpose, so that its address cannot be reused before the
  // later check that a new copy is a different object.
  EXPECT_EQ(first, again);
  again->Release();
  EXPECT_TRUE(first->IsFakingFullyOpaque());  // empty stands for everything

  ASSERT_EQ(document_->Selection_Operation(nullptr, TIESelectionOperation_SelectAll), S_OK);
  ASSERT_EQ(document_->Selection_QueryCopy(&again, origin), S_OK);
  EXPECT_NE(again, first);
  // Both masks select everything, but in different ways: the empty one merely stands for it, while
  // after "select all" the tiles really are full.
  EXPECT_FALSE(again->IsFakingFullyOpaque());
  for (int ty = 0; ty < again->GetTileCountY(); ++ty) {
    for (int tx = 0; tx < again->GetTileCountX(); ++tx) {
      int index = -1;
      EXPECT_TRUE(again->GetTileStorageIndex(tx, ty, &index));
      // All the tiles point to the one shared full tile, so selecting everything needs no pixel
      // storage for each tile.
      EXPECT_EQ(index, TIEStorage_Full) << tx << "," << ty;
    }
  }
  again->Release();
  first->Release();

  // Subtracting from the empty "everything" mask takes from a real full selection.
  ASSERT_EQ(document_->Selection_Operation(nullptr, TIESelectionOperation_SelectNone), S_OK);
  std::vector<uint8_t> hole(10 * 10, 255);
  STIEImageDataBufferEx buffer = WholeBuffer(hole.data(), 10, 10, TIEImageBufferType_Gray8, {20, 20});
  ASSERT_EQ(document_->Selection_Operation(&buffer, TIESelectionOperation_Subtract), S_OK);
  // Without the step from "empty" to really full there would be nothing to subtract from. The hole
  // covers 20 to 29 both ways, and everything else, such as (50, 50), stays selected.
  EXPECT_EQ(MaskAt(25, 25), 0);
  EXPECT_EQ(MaskAt(50, 50), 255);
  ASSERT_EQ(document_->Selection_Operation(nullptr, TIESelectionOperation_Invert), S_OK);
  EXPECT_EQ(MaskAt(25, 25), 255);
  EXPECT_EQ(MaskAt(50, 50), 0);
  // The two calls with the unknown operation differ in their buffer. With one it succeeds and
  // changes nothing; without one it is refused as an invalid argument.
  EXPECT_EQ(document_->Selection_Operation(&buffer, static_cast<ETIESelectionOperation>(7)), S_OK);
  EXPECT_EQ(MaskAt(25, 25), 255);
  EXPECT_EQ(document_->Selection_Operation(nullptr, static_cast<ETIESelectionOperation>(7)), E_INVALIDARG);
  // Preset to 1, a value the mask does not hold in this row, so pixels that were not copied are
  // not counted as selected. Row 25 crosses the inverted hole in columns 20 to 29, hence the ten.
  std::vector<uint8_t> row(100, 1);
  STIEImageDataBufferEx read = WholeBuffer(row.data(), 100, 1, TIEImageBufferType_Gray8, {0, 25});
  ASSERT_EQ(document_->Selection_CopyToBuffer(&read), S_OK);
  EXPECT_EQ(std::count(row.begin(), row.end(), 255), 10);
}

// Erasing dabs from "everything" first makes a real full selection.
TEST_F(DocumentSelectionTest, ErasingDabsFromEverything) {
  OpenPicture();
  // Differs from what Dab() builds in the third of the float values, 0 instead of 1, and that
  // makes the dab take away rather than add.
  STIEBrushDrawer_DrawCircles_Circle dab{40, 40, 59, 59, 1.0f, 1.0f, 0.0f, 0.0f};
  ASSERT_EQ(document_->Selection_DrawCircles(TIEBrushShape_Disc, &dab, 1), S_OK);
  EXPECT_EQ(MaskAt(50, 50), 0);
  // A pixel far from the dab is selected. Drawing straight into the empty mask would have left 0
  // there too, turning "everything" into "nothing".
  EXPECT_EQ(MaskAt(5, 5), 255);
  EXPECT_EQ(document_->Selection_DrawCircles(TIEBrushShape_Disc, nullptr, 1), E_INVALIDARG);
}

// A fill, a filter result and the undo copy, limited by a selection: inside the block the
// background takes the new pixels, outside it keeps its own; the copy keeps the old ones.
TEST_F(DocumentSelectionTest, CommitsStayInsideTheSelection) {
  OpenPicture();
  SelectBlock(RECT{10, 10, 39, 29});
  ITIEImage* undo = nullptr;
  ITIEAlpha* undo_alpha = nullptr;
  ASSERT_EQ(document_->Background_QueryCopy(&undo, &undo_alpha, 1), S_OK);
  const std::vector<uint8_t> before = Background();
  // Fills through a temporary layer that the call makes and commits by itself, so one step does
  // the whole job and no layer is left over. The next layer can be initialised right afterwards.
  ASSERT_EQ(document_->Selection_Fill(STIEFillConfig{1.0f, TIEComposition_Over, TIEBlend_Normal, 0, 0x0000FF, -1}),
            S_OK);
  std::vector<uint8_t> after = Background();
  const auto inside = [](int x, int y) { return x >= 10 && x <= 39 && y >= 10 && y <= 29; };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = 3 * (static_cast<size_t>(y) * kWidth + x);
      const std::vector<uint8_t> pixel(after.begin() + i, after.begin() + i + 3);
      const std::vector<uint8_t> old(before.begin() + i, before.begin() + i + 3);
      // Exact on both sides: opaque red replaces the pixel wholly inside the block, and outside no
      // rounding may creep in although the tile was rewritten around it.
      ASSERT_EQ(pixel, inside(x, y) ? std::vector<uint8_t>({0, 0, 255}) : old) << x << "," << y;
    }
  }
  std::vector<uint8_t> kept(before.size());
  STIEImageDataBufferEx read = WholeBuffer(kept.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(undo->CopyRect(&read, 0), S_OK);
  EXPECT_EQ(kept, before);
  undo->Release();
  undo_alpha->Release();
  ASSERT_EQ(document_->TemporaryLayer_InitAsFilterResult(), S_OK);
  // A fill needs the place of the temporary layer for itself and is refused while another one is
  // there.
  EXPECT_EQ(document_->Selection_Fill(STIEFillConfig{1.0f, 0, TIEBlend_Normal, 0, 0, -1}), E_UNEXPECTED);
  document_->TemporaryLayer_Discard();
}

// ---- Brush tool layers ----

// A dab over the block (document pixels, inclusive) at full strength, hard edged.
STIEBrushDrawer_DrawCircles_Circle Dab(int left, int top, int side) {
  // The far edges are inclusive, so a side of 16 from 60 ends at 75.
  return STIEBrushDrawer_DrawCircles_Circle{left, top, left + side - 1, top + side - 1, 1.0f, 1.0f, 1.0f, 0.0f};
}

// Colour, clone, healing and eraser strokes as the commit leaves them; the kinds whose
// filters are missing and unknown kinds.
TEST_F(DocumentLayerTest, BrushStrokesByKind) {
  listener_.zoom = SIZE{50, 40};
  // Left half 60, right half 140, opaque.
  picture_.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
  // The edge between the greys lies at column 50. A clone or healing stroke drawn on the right
  // half can then tell whether it took its pixels from the left one.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) std::fill_n(picture_.begin() + 3 * (y * kWidth + x), 3, x < 50 ? 60 : 140);
  }
  alpha_.assign(static_cast<size_t>(kWidth) * kHeight, 255);
  struct Case {
    const char* what;
    STIEBrushToolConfig config;
    int value;  // what the stroke's middle shows after the commit; −1: transparent
  };
  const Case cases[] = {
      {"colour", {TIEBrushTool_Color, 0x202020, TIEBlend_Normal, 0, 0}, 0x20},
      {"clone from the left half", {TIEBrushTool_Clone, -40, 5, TIEBlend_Normal, 0}, 60},
      {"healing from the left half", {TIEBrushTool_Healing, -40, 5, TIEBlend_Normal, 0}, 140},
      {"eraser", {TIEBrushTool_Eraser, 0, 0, 0, 0}, -1},
      {"gamma brush", {TIEBrushTool_Tone, 1, 100, 0, 0}, 240},
      {"brightness brush", {TIEBrushTool_Tone, 0, -100, 0, 0}, 0},
      {"smoothing brush", {TIEBrushTool_SmoothSharpen, 2, 0, 0, 0}, 140},
      {"red-eye brush on the picked grey", {TIEBrushTool_RedEye, 1, 0x8C8C8C, 0, 50}, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    STIEImageDataBufferEx image = WholeBuffer(picture_.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
    STIEImageDataBufferEx alpha = WholeBuffer(alpha_.data(), kWidth, kHeight, TIEImageBufferType_Gray8, {0, 0});
    // Opened afresh for each case, so no stroke lands on what an earlier one left.
    ASSERT_EQ(document_->Document_Open(&image, &alpha), S_OK);
    ASSERT_EQ(document_->TemporaryLayer_InitAsBrushTool(c.config), S_OK);
    EXPECT_EQ(document_->TemporaryLayer_SetOpacity(0.5f), E_NOTIMPL);
    // The dabs cover 60–75 × 20–35 and 72–87 × 30–45 and overlap at one corner, where a stroke
    // must not count twice. Moved by −40 they read columns 20 to 47, wholly within the left half:
    // cloning gives 60, while healing fits the patch to its surroundings and gives 140.
    const STIEBrushDrawer_DrawCircles_Circle dabs[] = {Dab(60, 20, 16), Dab(72, 30, 16)};
    ASSERT_EQ(document_->TemporaryLayer_DrawCirclesIntoAlpha(TIEBrushShape_Square, dabs, 2, 0), S_OK);
    // A count of 0 is accepted and draws nothing, even though the pointer is valid.
    EXPECT_EQ(document_->TemporaryLayer_DrawCirclesIntoAlpha(TIEBrushShape_Square, dabs, 0, 0), S_OK);
    ASSERT_EQ(document_->TemporaryLayer_Commit(), S_OK);
    const std::vector<uint8_t> after = Background(), after_alpha = BackgroundAlpha();
    const auto at = [&](int x, int y) { return static_cast<int>(after[3 * (y * kWidth + x)]); };
    if (c.value < 0) {
      // An eraser shows in the alpha alone: 0 at (70, 30) inside the first dab, and still 255 at
      // (90, 30) beside the stroke.
      EXPECT_EQ(after_alpha[30 * kWidth + 70], 0);
      EXPECT_EQ(after_alpha[30 * kWidth + 90], 255);
    } else {
      // The corners of the stroke and a point in its middle; (61, 21) and (86, 44) lie one pixel
      // in from its outer corners, so a stroke with soft or shrunken edges would fail.
      for (const POINT p : {POINT{61, 21}, POINT{70, 30}, POINT{86, 44}}) EXPECT_NEAR(at(p.x, p.y), c.value, 1) << p.x;
    }
    // Column 59 touches the first dab's left edge, so this catches a stroke that is one pixel too
    // wide.
    EXPECT_EQ(at(59, 21), 140);  // beside the stroke
    EXPECT_EQ(at(90, 60), 140);
  }
  // A tone brush of no known filter is refused, and the document keeps no layer.
  EXPECT_EQ(document_->TemporaryLayer_InitAsBrushTool(STIEBrushToolConfig{TIEBrushTool_Tone, 5, 0, 0, 0}),
            E_OUTOFMEMORY);
  // The failed initialiser leaves nothing behind; otherwise the next one would be refused because
  // a layer already exists.
  EXPECT_EQ(document_->TemporaryLayer_Exists(), S_FALSE);
  const std::vector<uint8_t> before = Background();
  // Unlike the tone brush with an unknown filter, an unknown kind is accepted. It takes dabs and
  // commits, but contributes no pixels.
  ASSERT_EQ(document_->TemporaryLayer_InitAsBrushTool(STIEBrushToolConfig{9, 0, 0, 0, 0}), S_OK);
  const STIEBrushDrawer_DrawCircles_Circle dab = Dab(10, 10, 20);
  EXPECT_EQ(document_->TemporaryLayer_DrawCirclesIntoAlpha(TIEBrushShape_Disc, &dab, 1, 0), S_OK);
  ASSERT_EQ(document_->TemporaryLayer_Commit(), S_OK);
  EXPECT_EQ(Background(), before);  // an unknown kind shows nothing
  // A healing layer without a stroke changes nothing.
  ASSERT_EQ(document_->TemporaryLayer_InitAsBrushTool(STIEBrushToolConfig{TIEBrushTool_Healing, 10, 10, 0, 0}), S_OK);
  ASSERT_EQ(document_->TemporaryLayer_Commit(), S_OK);
  EXPECT_EQ(Background(), before);
}

// ---- Gradual filter ----

// A black graduated filter multiplied over a white 200 × 200 document, as the commit leaves
// it: full where the line's far side is, none beyond the band, half in its middle.
TEST_F(DocumentTest, GradualFilterBandsAcrossTheLine) {
  listener_.zoom = SIZE{50, 50};
  const int side = 200;
  struct Case {
    const char* what;
    POINT start, end;
    bool columns;   // the mask changes across columns instead of rows
    bool mirrored;  // full beyond the band, none before it
  };
  // The first two lines are the same row drawn in opposite directions, and reversing one swaps the
  // full side and the empty side. The third is a vertical line, for which the mask changes from
  // column to column.
  const Case cases[] = {{"left to right", {0, 100}, {200, 100}, false, false},
                        {"right to left", {200, 100}, {0, 100}, false, true},
                        {"top to bottom", {100, 0}, {100, 200}, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> white(static_cast<size_t>(side) * side * 3, 255);
    STIEImageDataBufferEx image = WholeBuffer(white.data(), side, side, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(document_->Document_Open(&image, nullptr), S_OK);
    ASSERT_EQ(document_->TemporaryLayer_InitAsGradualFilter(), S_OK);
    const STIELayer_GradualFilter_GradientInfo info{c.start, c.end, 0x000000, 40};
    ASSERT_EQ(document_->TemporaryLayer_GradualFilter_UpdateGradientInfo(info), S_OK);
    STIELayer_GradualFilter_GradientInfo back{};
    ASSERT_EQ(document_->TemporaryLayer_GradualFilter_GetGradientInfo(back), S_OK);
    // Compared as raw bytes, so a field that is lost or altered on the way through the layer is
    // caught without being named here.
    EXPECT_EQ(std::memcmp(&back, &info, sizeof(info)), 0);
    ETIEImageBlendMode mode{};
    document_->TemporaryLayer_GetImageBlendMode(mode);
    // Multiply is this kind's default; the test does not set it. Black multiplied over white gives
    // 0 where the mask is full and 255 where it is empty, so the mask can be read straight from
    // the result.
    EXPECT_EQ(mode, TIEBlend_Multiply);
    ASSERT_EQ(document_->TemporaryLayer_Commit(), S_OK);
    std::vector<uint8_t> after(white.size());
    STIEImageDataBufferEx read = WholeBuffer(after.data(), side, side, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(document_->BackgroundImage_CopyToBuffer(&read), S_OK);
    // The value at a distance d along the direction the mask changes in.
    const auto at = [&](int d) {
      const int along = c.mirrored ? side - 1 - d : d;
      const int x = c.columns ? along : 7, y = c.columns ? 7 : along;
      return static_cast<int>(after[3 * (static_cast<size_t>(y) * side + x)]);
    };
    // Full (black) on the near side up to the band, none (white) beyond it.
    for (const int d : {0, 25, 50}) EXPECT_EQ(at(d), 0) << d;
    for (const int d : {150, 175, 199}) EXPECT_EQ(at(d), 255) << d;
    // Undoes the mirroring: d = 99 becomes 199 − 99 = 100, so all three cases look at row or
    // column 100, on the line itself.
    EXPECT_NEAR(at(c.mirrored ? side - 1 - 100 : 100), 128, 3);  // the line's own row or column
  }
  // A line of two equal points shows nothing; another kind refuses the gradient methods.
  ASSERT_EQ(document_->TemporaryLayer_InitAsGradualFilter(), S_OK);
  // With two equal points the line has no direction. The update is accepted all the same, and the
  // layer can still be copied for undo.
  const STIELayer_GradualFilter_GradientInfo dot{{50, 50}, {50, 50}, 0, 40};
  ASSERT_EQ(document_->TemporaryLayer_GradualFilter_UpdateGradientInfo(dot), S_OK);
  CTIETemporaryLayer* undo = nullptr;
  ASSERT_EQ(document_->TemporaryLayer_QueryCopyForUndo(&undo), S_OK);
  ASSERT_NE(undo, nullptr);
  // Removes the layer, so that the kind seen after ReplaceFromUndo can have come from the copy
  // alone.
  document_->TemporaryLayer_Discard();
  ASSERT_EQ(document_->TemporaryLayer_ReplaceFromUndo(undo), S_OK);
  EXPECT_EQ(document_->TemporaryLayer_GetType(), TIETemporaryLayer_GradualFilter);
  undo->Release();
  document_->TemporaryLayer_Discard();
  ASSERT_EQ(document_->TemporaryLayer_InitAsFilterResult(), S_OK);
  STIELayer_GradualFilter_GradientInfo back{};
  // The layer exists but is of another kind, which is answered like having no layer at all.
  EXPECT_EQ(document_->TemporaryLayer_GradualFilter_GetGradientInfo(back), E_UNEXPECTED);
}

// The profile is a table of 10000 16-bit weights that falls from full at the start to nothing at
// the end and passes half of 65535 in the middle.
TEST(GradualFilterProfile, FallsLogisticallyThroughHalf) {
  const uint16_t* profile = TIEGradientProfile();
  EXPECT_GE(profile[0], 65534);
  EXPECT_LE(profile[9999], 2);
  EXPECT_NEAR(profile[5000], 32767, 1);
  // Sorted by "greater" means that no entry is larger than the one before it. Equal neighbours are
  // allowed, as happens near the ends where the curve is flat.
  EXPECT_TRUE(std::is_sorted(profile, profile + 10000, std::greater<uint16_t>()));
  EXPECT_FALSE(CheckGradientLine(POINT{10, 10}, POINT{10, 10}, SIZE{100, 100}));
  EXPECT_TRUE(CheckGradientLine(POINT{0, 50}, POINT{100, 50}, SIZE{100, 100}));
}

// ---- Floating image ----

// An opaque grey-50 document and a 20 x 10 paste of grey 200, with or without an alpha.
class FloatingImageTest : public DocumentLayerTest {
 protected:
  static constexpr int kPasteWidth = 20, kPasteHeight = 10;
  void SetUp() override {
    // The base fixture has to run first: it creates the document that is opened below.
    DocumentLayerTest::SetUp();
    listener_.zoom = SIZE{50, 40};
    picture_.assign(static_cast<size_t>(kWidth) * kHeight * 3, 50);
    alpha_.assign(static_cast<size_t>(kWidth) * kHeight, 255);
    STIEImageDataBufferEx image = WholeBuffer(picture_.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
    STIEImageDataBufferEx alpha = WholeBuffer(alpha_.data(), kWidth, kHeight, TIEImageBufferType_Gray8, {0, 0});
    ASSERT_EQ(document_->Document_Open(&image, &alpha), S_OK);
    paste_.assign(static_cast<size_t>(kPasteWidth) * kPasteHeight * 3, 200);
  }
  // Describes paste_ without copying it. The vector must keep its storage for as long as the
  // returned buffer is in use.
  STIEImageDataBufferEx Paste() {
    return WholeBuffer(paste_.data(), kPasteWidth, kPasteHeight, TIEImageBufferType_BGR8, {0, 0});
  }
  static STIELayer_FloatingImage_WarpInfo Placed(STIEDoublePoint a, STIEDoublePoint b, STIEDoublePoint c,
                                                 STIEDoublePoint d, int rectangular) {
    STIELayer_FloatingImage_WarpInfo info{};
    info.corners[0] = a;
    info.corners[1] = b;
    info.corners[2] = c;
    info.corners[3] = d;
    // The middle of the diagonal from the first corner to the third. For the turned case, (40, 10)
    // and (50, 40) give (45, 25), the point the test checks as inside.
    info.center = STIEDoublePoint((a.x + c.x) / 2, (a.y + c.y) / 2);
    info.rectangular = rectangular;
    return info;
  }
  // The paste at its own size with its top-left corner at (x, y).
  static STIELayer_FloatingImage_WarpInfo At(double x, double y) {
    // Corners name the outermost pixels, hence the − 1: at (30, 20) the 20 × 10 paste ends at (49,
    // 29), and column 50 is already outside. They run clockwise from the top left, an order the
    // other placements follow too.
    return Placed({x, y}, {x + kPasteWidth - 1, y}, {x + kPasteWidth - 1, y + kPasteHeight - 1},
                  {x, y + kPasteHeight - 1}, 1);
  }
  // Reads the blue channel alone, which is enough because the pictures in these tests are grey.
  int At(const std::vector<uint8_t>& pixels, int x, int y) { return pixels[3 * (y * kWidth + x)]; }
  std::vector<uint8_t> paste_;
};

// Axis-aligned: resampled, with a wholly opaque alpha; any other placement: warped, opaque
// inside the quadrangle only. The commit puts the pixels where the layer shows them.
TEST_F(FloatingImageTest, PlacedPastesCommitWhereTheyAreShown) {
  struct Case {
    const char* what;
    STIELayer_FloatingImage_WarpInfo info;
    POINT inside, outside;
  };
  const Case cases[] = {
      {"rectangle", At(30, 20), {49, 29}, {50, 29}},
      {"twice the size", Placed({10, 10}, {49, 10}, {49, 29}, {10, 29}, 1), {48, 28}, {50, 30}},
      {"turned", Placed({40, 10}, {60, 25}, {50, 40}, {30, 25}, 0), {45, 25}, {32, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(document_->TemporaryLayer_InitAsFloatingImage(), S_OK);
    EXPECT_EQ(document_->TemporaryLayer_GetType(), TIETemporaryLayer_FloatingImage);
    STIEImageDataBufferEx paste = Paste();
    ASSERT_EQ(document_->TemporaryLayer_UpdateImageAndAlpha(&paste, nullptr), S_OK);
    ASSERT_EQ(document_->TemporaryLayer_FloatingImage_UpdateWarpInfo(c.info), S_OK);
    const std::vector<uint8_t> shown = Blended();
    // Resampling and warping may be off by one level. Outside the paste no such tolerance is
    // given, because those pixels must not be touched.
    EXPECT_NEAR(At(shown, c.inside.x, c.inside.y), 200, 1);
    EXPECT_EQ(At(shown, c.outside.x, c.outside.y), 50);
    ASSERT_EQ(document_->TemporaryLayer_Commit(), S_OK);
    const std::vector<uint8_t> after = Background();
    EXPECT_NEAR(At(after, c.inside.x, c.inside.y), 200, 1);
    EXPECT_EQ(At(after, c.outside.x, c.outside.y), 50);
    EXPECT_EQ(document_->TemporaryLayer_Exists(), S_FALSE);
    // Puts the grey background back for the next case. The colour is enough: an opaque paste over
    // an opaque document leaves the alpha at 255.
    picture_.assign(picture_.size(), 50);
    STIEImageDataBufferEx image = WholeBuffer(picture_.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(document_->BackgroundImage_Update(&image), S_OK);
  }
}

// A paste whose rows run upwards in memory (a negative row step, as bitmaps of the bitmap core
// describe themselves) shows the same rows as one whose rows run downwards.
TEST_F(FloatingImageTest, RowsRunningUpwardsInMemoryShowTheSameWay) {
  // The paste's top half grey 200, its bottom half grey 100, in memory top row first.
  for (size_t i = paste_.size() / 2; i < paste_.size(); ++i) paste_[i] = 100;
  std::vector<uint8_t> upwards(paste_.size());
  const int rowBytes = kPasteWidth * 3;
  for (int y = 0; y < kPasteHeight; ++y) {
    // Picture row y goes to memory row 9 − y, so the top row comes last in memory.
    std::copy_n(paste_.data() + y * rowBytes, rowBytes, upwards.data() + (kPasteHeight - 1 - y) * rowBytes);
  }
  STIEImageDataBufferEx bottomUp = Paste();
  // The data pointer names the top row of the picture, which begins 9 · 60 = 540 bytes into the
  // buffer. The step of −60 then leads to each lower row, down to the start of the memory.
  bottomUp.pData = upwards.data() + (kPasteHeight - 1) * rowBytes;
  bottomUp.nStride = -rowBytes;
  for (STIEImageDataBufferEx paste : {Paste(), bottomUp}) {
    SCOPED_TRACE(paste.nStride);
    ASSERT_EQ(document_->TemporaryLayer_InitAsFloatingImage(), S_OK);
    ASSERT_EQ(document_->TemporaryLayer_UpdateImageAndAlpha(&paste, nullptr), S_OK);
    ASSERT_EQ(document_->TemporaryLayer_FloatingImage_UpdateWarpInfo(At(30, 20)), S_OK);
    const std::vector<uint8_t> shown = Blended();
    // Row 21 is the paste's second row and row 28 its ninth, one from each half. A stride taken as
    // positive would swap the two greys or read outside the buffer.
    EXPECT_NEAR(At(shown, 35, 21), 200, 1) << "the top row";
    EXPECT_NEAR(At(shown, 35, 28), 100, 1) << "the bottom row";
    ASSERT_EQ(document_->TemporaryLayer_Commit(), S_OK);
    picture_.assign(picture_.size(), 50);
    STIEImageDataBufferEx image = WholeBuffer(picture_.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(document_->BackgroundImage_Update(&image), S_OK);
  }
}

// Position and size come from the corners' bounds rounded half away from zero; the caller
// gets its points back; a reset puts the source upright at its size around the centre.
TEST_F(FloatingImageTest, PlacementBoundsReadBackAndReset) {
  // Lives on the stack, apart from the document, so its lifetime ends with the scope and it gets
  // no Release.
  CTIETemporaryLayer_FloatingImage layer(document_);
  STIEImageDataBufferEx paste = Paste();
  ASSERT_EQ(layer.UpdateImageAndAlpha(&paste, nullptr), S_OK);
  const STIELayer_FloatingImage_WarpInfo info = Placed({10.4, 20.6}, {109.5, 20.6}, {109.5, 119.4}, {10.4, 119.4}, 1);
  ASSERT_EQ(layer.UpdateWarpInfo(info), S_OK);
  POINT position{};
  SIZE size{};
  layer.GetPosition(position);
  layer.GetSize(size);
  // The edges are rounded first and the size is taken from them: 10.4 gives 10 and 109.5 gives
  // 110, so the width is 110 − 10 + 1 = 101. Likewise 20.6 gives 21 and 119.4 gives 119, so the
  // height is 99.
  EXPECT_EQ(position.x, 10);
  EXPECT_EQ(position.y, 21);
  EXPECT_EQ(size.cx, 101);
  EXPECT_EQ(size.cy, 99);
  STIELayer_FloatingImage_WarpInfo back{};
  ASSERT_EQ(layer.GetWarpInfo(back), S_OK);
  // The caller's fractions survive; the rounding affects just the position and the size.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(back.corners[i].x, info.corners[i].x, 1e-9);
    EXPECT_NEAR(back.corners[i].y, info.corners[i].y, 1e-9);
  }
  // A 200 x 100 source around (50, 50).
  std::vector<uint8_t> wide(200 * 100 * 3, 9);
  STIEImageDataBufferEx big = WholeBuffer(wide.data(), 200, 100, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(layer.UpdateImageAndAlpha(&big, nullptr), S_OK);
  STIELayer_FloatingImage_WarpInfo centred = info;
  // The centre is set apart from the corners, whose own middle is at about (60, 70). The reset
  // therefore has to go by the stored centre and not work one out from the corners.
  centred.center = STIEDoublePoint(50, 50);
  ASSERT_EQ(layer.UpdateWarpInfo(centred), S_OK);
  ASSERT_EQ(layer.ResetWarpInfo(), S_OK);
  ASSERT_EQ(layer.GetWarpInfo(back), S_OK);
  // Half the source's size is taken from the centre: 50 − 200 / 2 = −50 and 50 − 100 / 2 = 0. The
  // far corners name the last pixels, −50 + 199 = 149 and 0 + 99 = 99.
  const double want[4][2] = {{-50, 0}, {149, 0}, {149, 99}, {-50, 99}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(back.corners[i].x, want[i][0], 1e-9);
    EXPECT_NEAR(back.corners[i].y, want[i][1], 1e-9);
  }
  EXPECT_EQ(back.rectangular, 1);
  EXPECT_EQ(back.fitInside, 1);
  CTIETemporaryLayer_FloatingImage empty(document_);
  // Without a source there is no size to go back to.
  EXPECT_EQ(empty.ResetWarpInfo(), E_INVALIDARG);
}

// A pure move (or a corner moved by at most 0.001) keeps the rendered pixels; an unchanged
// blur neither drops them nor marks the document.
TEST_F(FloatingImageTest, MovesAndUnchangedSettingsKeepTheRenderedPixels) {
  CTIETemporaryLayer_FloatingImage layer(document_);
  STIEImageDataBufferEx paste = Paste();
  ASSERT_EQ(layer.UpdateImageAndAlpha(&paste, nullptr), S_OK);
  ASSERT_EQ(layer.UpdateWarpInfo(Placed({30, 20}, {52, 24}, {50, 35}, {28, 30}, 0)), S_OK);
  // Answers the address of the rendered image, to be compared and not followed. The references
  // that GetBlendSource hands out are returned straight away.
  const auto rendered = [&] {
    STIETemporaryBlendSource source;
    EXPECT_EQ(layer.GetBlendSource(source), S_OK);
    EXPECT_EQ(source.state.bActive, 1);
    ITIETiled* image = source.pImage;
    if (source.pImage) source.pImage->Release();
    if (source.pAlpha) source.pAlpha->Release();
    return image;
  };
  ITIETiled* first = rendered();
  ASSERT_NE(first, nullptr);
  // Held, so that a new rendering cannot be made at the address of a released one.
  first->AddRef();
  // Gives the reference back even when an ASSERT leaves the test early.
  const std::unique_ptr<ITIETiled, void (*)(ITIETiled*)> held(first, [](ITIETiled* image) { image->Release(); });
  // All four corners move by (3, 5), so the shape is the same and just the place changes.
  ASSERT_EQ(layer.UpdateWarpInfo(Placed({33, 25}, {55, 29}, {53, 40}, {31, 35}, 0)), S_OK);
  EXPECT_EQ(rendered(), first);
  // One corner differs by 0.0005, below the limit of 0.001, so the rendering is kept.
  ASSERT_EQ(layer.UpdateWarpInfo(Placed({33.0005, 25}, {55, 29}, {53, 40}, {31, 35}, 0)), S_OK);
  EXPECT_EQ(rendered(), first);
  const size_t marks = listener_.updated.size();
  ASSERT_EQ(layer.SetAlphaBlur(0), S_OK);
  EXPECT_EQ(listener_.updated.size(), marks);
  EXPECT_EQ(rendered(), first);
  // The second corner goes from 55 to 56, which changes the shape and calls for a new rendering.
  ASSERT_EQ(layer.UpdateWarpInfo(Placed({33, 25}, {56, 29}, {53, 40}, {31, 35}, 0)), S_OK);
  EXPECT_NE(rendered(), first);
}

// A feathered shape stays inside the source alpha; without feathering the alpha is the
// source's own. An alpha that fits no image is refused and the layer keeps its pixels.
TEST_F(FloatingImageTest, FeatheringStaysInsideTheShape) {
  std::vector<uint8_t> disc(kPasteWidth * kPasteHeight, 0);
  for (int y = 0; y < kPasteHeight; ++y) {
    for (int x = 0; x < kPasteWidth; ++x) {
      // The centre lies between pixels, in the middle of the 20 × 10 paste. In row 4 the disc
      // begins at column 6, because column 5 is about 4.53 from the centre and just misses the
      // radius.
      if (std::hypot(x - 9.5, y - 4.5) <= 4.5) disc[y * kPasteWidth + x] = 255;
    }
  }
  STIEImageDataBufferEx paste = Paste();
  STIEImageDataBufferEx alpha = WholeBuffer(disc.data(), kPasteWidth, kPasteHeight, TIEImageBufferType_Gray8, {0, 0});
  for (const int blur : {0, 1, 3}) {
    SCOPED_TRACE(blur);
    CTIETemporaryLayer_FloatingImage layer(document_);
    ASSERT_EQ(layer.UpdateImageAndAlpha(&paste, &alpha), S_OK);
    ASSERT_EQ(layer.SetAlphaBlur(blur), S_OK);
    // Placed at its own size at (0, 0), so shown and disc can be compared index by index.
    ASSERT_EQ(layer.UpdateWarpInfo(At(0, 0)), S_OK);
    STIETemporaryBlendSource source;
    ASSERT_EQ(layer.GetBlendSource(source), S_OK);
    ASSERT_NE(source.pAlpha, nullptr);
    std::vector<uint8_t> shown(disc.size());
    STIEImageDataBufferEx out = WholeBuffer(shown.data(), kPasteWidth, kPasteHeight, TIEImageBufferType_Gray8, {0, 0});
    ASSERT_EQ(source.pAlpha->CopyRect(&out, 0), S_OK);
    source.pImage->Release();
    source.pAlpha->Release();
    if (blur < 1) {
      EXPECT_EQ(shown, disc);
    }
    for (size_t i = 0; i < disc.size(); ++i) {
      if (!disc[i]) {
        // Blurring spreads an edge both ways, yet nothing may appear outside the shape: the
        // feather has to lie inside it.
        EXPECT_EQ(shown[i], 0) << i;
      }
    }
    if (blur >= 1) {
      // Column 6 of row 4 is the first pixel inside the shape, so it has to be softened. Column 9
      // is next to the centre and has to stay mostly opaque even with a blur of 3.
      EXPECT_LT(shown[4 * kPasteWidth + 6], 255);  // the edge is soft
      EXPECT_GT(shown[4 * kPasteWidth + 9], 150);  // the middle stays strong
    }
    std::vector<uint8_t> small(4, 255);
    // A 2 × 2 alpha matches neither the image in the same call, as there is none, nor the 20 × 10
    // one the layer already holds.
    STIEImageDataBufferEx wrong = WholeBuffer(small.data(), 2, 2, TIEImageBufferType_Gray8, {0, 0});
    EXPECT_EQ(layer.UpdateImageAndAlpha(nullptr, &wrong), E_INVALIDARG);
    EXPECT_EQ(layer.UpdateImageAndAlpha(nullptr, nullptr), E_INVALIDARG);
    ASSERT_EQ(layer.GetBlendSource(source), S_OK);
    EXPECT_EQ(source.state.bActive, 1);
    // The layer still answers with both the image and the alpha after the refused updates. Each
    // GetBlendSource gives new references, so this pair has to be released too.
    source.pImage->Release();
    source.pAlpha->Release();
  }
}

// An undo copy brings the placed paste back after it was discarded; the kind-specific calls
// refuse other kinds.
TEST_F(FloatingImageTest, UndoCopiesAndOtherKinds) {
  ASSERT_EQ(document_->TemporaryLayer_InitAsFloatingImage(), S_OK);
  STIEImageDataBufferEx paste = Paste();
  ASSERT_EQ(document_->TemporaryLayer_UpdateImageAndAlpha(&paste, nullptr), S_OK);
  // Covers columns 5 to 24 and rows 5 to 14, so the pixel checked below, (10, 10), lies inside the
  // paste: 50 shows the bare background and 200 the layer.
  ASSERT_EQ(document_->TemporaryLayer_FloatingImage_UpdateWarpInfo(At(5, 5)), S_OK);
  CTIETemporaryLayer* copy = nullptr;
  ASSERT_EQ(document_->TemporaryLayer_QueryCopyForUndo(&copy), S_OK);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(document_->TemporaryLayer_Discard(), S_OK);
  EXPECT_EQ(At(Blended(), 10, 10), 50);
  ASSERT_EQ(document_->TemporaryLayer_ReplaceFromUndo(copy), S_OK);
  // The test's reference is given up before the blended image is read, so the document has to
  // manage with what it keeps itself.
  copy->Release();
  EXPECT_EQ(At(Blended(), 10, 10), 200);
  int blur = -1;
  EXPECT_EQ(document_->TemporaryLayer_FloatingImage_GetAlphaBlur(blur), S_OK);
  EXPECT_EQ(blur, 0);
  ASSERT_EQ(document_->TemporaryLayer_Discard(), S_OK);
  // First without any layer, then with a brush layer: both are refused with the same code.
  EXPECT_EQ(document_->TemporaryLayer_FloatingImage_SetAlphaBlur(3), E_UNEXPECTED);
  ASSERT_EQ(document_->TemporaryLayer_InitAsBrushTool(STIEBrushToolConfig{TIEBrushTool_Color, 0, 0, 0, 0}), S_OK);
  EXPECT_EQ(document_->TemporaryLayer_FloatingImage_SetAlphaBlur(3), E_UNEXPECTED);
  EXPECT_EQ(document_->TemporaryLayer_FloatingImage_ResetWarpInfo(), E_UNEXPECTED);
}

// ---- Floating text ----

class FloatingTextTest : public FloatingImageTest {
 protected:
  static STIELayer_FloatingText_TextInfo Text(const wchar_t* text, int height, int boxed = 0) {
    STIELayer_FloatingText_TextInfo info;
    info.renderText = text;
    // In a LOGFONT a negative height asks for the size of the characters themselves, a positive
    // one for that of the whole line cell. A larger text is therefore a more negative number.
    info.font.lfHeight = -height;
    info.font.lfWeight = 400;
    wcsncpy(info.font.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
    info.textColor = 0x3070B0;  // red 0xB0, green 0x70, blue 0x30
    info.lineSpacing = 1.0f;
    info.boxed = boxed;
    info.boxColor = 0xFFFFFF;
    info.boxTextOpacity = 1.0f;
    info.renderQuality = 1;
    return info;
  }
  // The rendered image and alpha of the layer placed upright at its size at (0, 0).
  static void Rendered(CTIETemporaryLayer_FloatingText& layer, std::vector<uint8_t>& image,
                       std::vector<uint8_t>& alpha, SIZE& size) {
    // A failed ASSERT leaves this helper but not its caller, which carries on with whatever the
    // outputs hold. Callers therefore check the size, or use counts that an empty result fails.
    ASSERT_EQ(layer.ResetWarpInfo(), S_OK);
    // After the reset the layer has the size of its rendered text, so buffers of that size take in
    // all of it.
    layer.GetSize(size);
    STIETemporaryBlendSource source;
    ASSERT_EQ(layer.GetBlendSource(source), S_OK);
    ASSERT_EQ(source.state.bActive, 1);
    image.assign(static_cast<size_t>(size.cx) * size.cy * 3, 0);
    alpha.assign(static_cast<size_t>(size.cx) * size.cy, 0);
    STIEImageDataBufferEx i = WholeBuffer(image.data(), size.cx, size.cy, TIEImageBufferType_BGR8, {0, 0});
    STIEImageDataBufferEx a = WholeBuffer(alpha.data(), size.cx, size.cy, TIEImageBufferType_Gray8, {0, 0});
    EXPECT_EQ(source.pImage->CopyRect(&i, 0), S_OK);
    EXPECT_EQ(source.pAlpha->CopyRect(&a, 0), S_OK);
    source.pImage->Release();
    source.pAlpha->Release();
  }
};

// Plain text is the text colour seen through the glyph coverage; boxed text is opaque.
TEST_F(FloatingTextTest, PlainTextIsColourThroughCoverageAndBoxedTextIsOpaque) {
  for (const int boxed : {0, 1}) {
    SCOPED_TRACE(boxed);
    CTIETemporaryLayer_FloatingText layer(document_, 0);
    ASSERT_EQ(layer.Init(), S_OK);
    ASSERT_EQ(layer.UpdateTextInfo(Text(L"Kelvo", 30, boxed)), S_OK);
    std::vector<uint8_t> image, alpha;
    SIZE size{};
    Rendered(layer, image, alpha, size);
    ASSERT_GT(size.cx, 40);
    const auto full = std::count(alpha.begin(), alpha.end(), 255), clear = std::count(alpha.begin(), alpha.end(), 0);
    if (boxed) {
      // A box fills the whole rectangle, so there is no pixel the background could show through.
      EXPECT_EQ(full, static_cast<long>(alpha.size()));
      EXPECT_GT(std::count(image.begin(), image.end(), 255), 0);  // the white box around the glyphs
    } else {
      EXPECT_GT(full, 30);
      EXPECT_GT(clear, 30);
      for (size_t i = 0; i < alpha.size(); ++i) {
        // Just the fully covered pixels are compared, and they have to hold the exact text colour
        // in the order blue, green, red. Those on the glyphs' soft edges are left out.
        if (alpha[i] != 255) continue;
        ASSERT_EQ(image[3 * i], 0x30);
        ASSERT_EQ(image[3 * i + 1], 0x70);
        ASSERT_EQ(image[3 * i + 2], 0xB0);
      }
    }
  }
}

// A longer text widens the frame to the right and keeps its left edge; fitting the current
// frame changes the font height instead.
TEST_F(FloatingTextTest, TheFrameFollowsTheTextOrTheTextTheFrame) {
  CTIETemporaryLayer_FloatingText layer(document_, 0);
  ASSERT_EQ(layer.Init(), S_OK);
  ASSERT_EQ(layer.UpdateTextInfo(Text(L"Kel", 24)), S_OK);
  // Gives the frame the size of the short text, so that the change caused by the longer one can be
  // measured.
  ASSERT_EQ(layer.ResetWarpInfo(), S_OK);
  STIELayer_FloatingImage_WarpInfo before{}, after{};
  layer.GetWarpInfo(before);
  ASSERT_EQ(layer.UpdateTextInfo(Text(L"Kelvo", 24)), S_OK);
  layer.GetWarpInfo(after);
  EXPECT_NEAR(after.corners[0].x, before.corners[0].x, 1e-9);
  EXPECT_NEAR(after.corners[3].x, before.corners[3].x, 1e-9);
  EXPECT_GT(after.corners[1].x, before.corners[1].x + 10);
  // The height stays because the font size and the number of lines are the same; the frame grows
  // in one direction alone.
  EXPECT_NEAR(after.corners[2].y, before.corners[2].y, 1e-9);
  // Twice as wide a frame of the same height: the text fills it by height.
  STIELayer_FloatingImage_WarpInfo frame = after;
  // Moves both right-hand corners together so that the frame stays a rectangle, twice as wide as
  // the text needs.
  frame.corners[1].x = frame.corners[2].x = frame.corners[0].x + 2 * (after.corners[1].x - after.corners[0].x);
  frame.fitInside = 0;
  ASSERT_EQ(layer.UpdateWarpInfo(frame), S_OK);
  ASSERT_EQ(layer.UpdateTextInfoFromCurrentSize(1), S_OK);
  STIELayer_FloatingText_TextInfo info;
  layer.GetTextInfo(info);
  // The text was given a new height to suit the frame, so it no longer has the −24 it started
  // with.
  EXPECT_NE(info.font.lfHeight, -24);
  STIELayer_FloatingImage_WarpInfo kept{};
  layer.GetWarpInfo(kept);
  EXPECT_NEAR(kept.corners[1].x, frame.corners[1].x, 1e-9);  // the frame stayed
}

// The font height for a frame: the text fits the requested directions and one pixel more
// would not; without a direction nothing is searched.
TEST_F(FloatingTextTest, FontHeightForARequestedSize) {
  // The second argument chooses the symbol variant, which shares the text code and differs in the
  // type it reports.
  CTIETemporaryLayer_FloatingText layer(document_, 1);
  ASSERT_EQ(layer.Init(), S_OK);
  EXPECT_EQ(layer.GetType(), TIETemporaryLayer_FloatingSymbol);
  ASSERT_EQ(layer.UpdateTextInfo(Text(L"Kelvo\r\nphotos", 20)), S_OK);
  STIEDoubleSize size(300, 120);
  int32_t height = 0;
  // S_FALSE says that no search was made. The same size and height variables go into the next
  // call, so they must still be usable as a request.
  EXPECT_EQ(layer.CheckNewToolSize(STIEDoubleSize(), size, height, 0, 0), S_FALSE);
  // The size goes in as the room available and comes back as the room the text takes, which is why
  // it is compared with 300 and 120 afterwards.
  ASSERT_EQ(layer.CheckNewToolSize(STIEDoubleSize(), size, height, 1, 1), S_OK);
  ASSERT_LT(height, 0);
  EXPECT_LE(size.cx, 300);
  EXPECT_LE(size.cy, 120);
  STIELayer_FloatingText_TextInfo info;
  layer.GetTextInfo(info);
  // The height is negative, so subtracting 1 makes the font one pixel larger. That this no longer
  // fits shows the search found the largest height and not just some height that fits.
  info.font.lfHeight = height - 1;
  // Called without an image or alpha to draw into; the test needs just the size it returns.
  const SIZE larger = RasterizeText(nullptr, nullptr, info.renderText.c_str(), info.font, STIEColor(0.0f, 1.0f), 0.0f,
                                    info.alignment, info.lineSpacing, info.renderQuality, 1);
  EXPECT_TRUE(larger.cx > 300 || larger.cy > 120) << larger.cx << " x " << larger.cy;
}

// Text layers answer to their own calls and to those of floating images, but not to those of other
// kinds. The way back does not hold: a plain floating image refuses the text calls.
TEST_F(FloatingTextTest, DocumentCallsByKindAndUndo) {
  ASSERT_EQ(document_->TemporaryLayer_InitAsFloatingText(), S_OK);
  EXPECT_EQ(document_->TemporaryLayer_GetType(), TIETemporaryLayer_FloatingText);
  ASSERT_EQ(document_->TemporaryLayer_FloatingText_UpdateTextInfo(Text(L"Kelvo", 30)), S_OK);
  ASSERT_EQ(document_->TemporaryLayer_FloatingImage_ResetWarpInfo(), S_OK);  // a text layer is a floating image
  STIELayer_GradualFilter_GradientInfo gradient{};
  EXPECT_EQ(document_->TemporaryLayer_GradualFilter_GetGradientInfo(gradient), E_UNEXPECTED);
  CTIETemporaryLayer* copy = nullptr;
  ASSERT_EQ(document_->TemporaryLayer_QueryCopyForUndo(&copy), S_OK);
  const std::vector<uint8_t> shown = Blended();
  ASSERT_EQ(document_->TemporaryLayer_Discard(), S_OK);
  EXPECT_EQ(document_->TemporaryLayer_GetType(), TIETemporaryLayer_None);
  ASSERT_EQ(document_->TemporaryLayer_ReplaceFromUndo(copy), S_OK);
  copy->Release();
  EXPECT_EQ(document_->TemporaryLayer_GetType(), TIETemporaryLayer_FloatingText);
  // Byte for byte the same picture, so the copy carries the text, its font and its placement and
  // not just the layer's kind.
  EXPECT_EQ(Blended(), shown);
  ASSERT_EQ(document_->TemporaryLayer_Discard(), S_OK);
  STIELayer_FloatingText_TextInfo info;
  EXPECT_EQ(document_->TemporaryLayer_FloatingText_GetTextInfo(info), E_UNEXPECTED);
  ASSERT_EQ(document_->TemporaryLayer_InitAsFloatingImage(), S_OK);
  EXPECT_EQ(document_->TemporaryLayer_FloatingText_GetTextInfo(info), E_UNEXPECTED);
}

// ---- Selection as a whole ----

class SelectionModifyTest : public DocumentSelectionTest {
 protected:
  void SetUp() override {
    DocumentSelectionTest::SetUp();
    OpenPicture();
  }
  // Only the block selected.
  void SelectOnly(const RECT& block) {
    // Starts from the empty mask, so nothing a previous pass selected outside the new block can
    // stay behind.
    ASSERT_EQ(document_->Selection_Operation(nullptr, TIESelectionOperation_SelectNone), S_OK);
    SelectBlock(block);
  }
  // The mask over the document.
  std::vector<uint8_t> Mask() {
    ITIEAlpha* copy = nullptr;
    POINT origin{};
    EXPECT_EQ(document_->Selection_QueryCopy(&copy, origin), S_OK);
    std::vector<uint8_t> mask(static_cast<size_t>(kWidth) * kHeight);
    // Lays the buffer at the place where the document's (0, 0) is in the copy. If the mask begins
    // at −64, that is its pixel 64.
    STIEImageDataBufferEx buffer = WholeBuffer(mask.data(), kWidth, kHeight, TIEImageBufferType_Gray8,
                                               {-origin.x, -origin.y});
    EXPECT_EQ(copy->CopyRect(&buffer, 0), S_OK);
    copy->Release();
    return mask;
  }
  // Takes the mask by value because the buffer description wants a pointer it could write through;
  // the caller's vector stays untouched.
  void Select(std::vector<uint8_t> mask) {
    ASSERT_EQ(document_->Selection_Operation(nullptr, TIESelectionOperation_SelectNone), S_OK);
    STIEImageDataBufferEx buffer = WholeBuffer(mask.data(), kWidth, kHeight, TIEImageBufferType_Gray8, {0, 0});
    ASSERT_EQ(document_->Selection_Operation(&buffer, TIESelectionOperation_Replace), S_OK);
  }
};

// Growing one pixel by 2 gives the 13 pixels of a radius-2 disc, by 1 a cross; a feather
// without a border changes nothing.
TEST_F(SelectionModifyTest, GrowingAPixelGivesADisc) {
  for (const int grow : {1, 2}) {
    SCOPED_TRACE(grow);
    SelectOnly(RECT{50, 40, 50, 40});
    // After the mask and its position come the amount to grow, the inner border, the outer border
    // and the feather. The tests below use the same places, and a negative growth shrinks.
    ASSERT_EQ(document_->Selection_Modify(nullptr, POINT{}, grow, 0, 0, 0, 0), S_OK);
    const std::vector<uint8_t> mask = Mask();
    int selected = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!mask[y * kWidth + x]) continue;
        ++selected;
        EXPECT_LE(std::hypot(x - 50, y - 40), grow) << x << "," << y;
      }
    }
    // Radius 1 reaches the pixel and its four neighbours, 5 in all. Radius 2 adds the four
    // diagonals at distance 1.41 and the four at distance 2, which makes 13.
    EXPECT_EQ(selected, grow == 1 ? 5 : 13);
  }
  const std::vector<uint8_t> before = Mask();
  // The feather of 5 softens a border, and no border was asked for, so the mask stays exactly as
  // it was.
  EXPECT_EQ(document_->Selection_Modify(nullptr, POINT{}, 0, 0, 0, 5, 0), S_OK);
  EXPECT_EQ(Mask(), before);
}

// Growing and shrinking a shape agree with scipy's grey dilation and erosion by the same disc,
// with nothing selected beyond the mask.
TEST_F(SelectionModifyTest, GrowAndShrinkAgreeWithScipy) {
  std::vector<uint8_t> shape(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // A disc and a bar that overlap, which gives curved and straight edges and the inner corners
      // where they meet.
      const bool blob = std::hypot(x - 40, y - 35) < 22 || (x > 55 && x < 90 && y > 10 && y < 30);
      // Two levels are mixed inside the shape, 180 and 255, so the result depends on taking the
      // largest or smallest grey value. A plain on-or-off mask would not show a mistake there.
      shape[y * kWidth + x] = blob ? ((x * 7 + y) % 3 == 0 ? 180 : 255) : 0;
    }
  }
  const auto dir = kelvo::test::MakeTempDir("selection");
  kelvo::test::WriteGreyPgm(dir / "shape.pgm", shape, kWidth, kHeight);
  // The script has the document's 100 × 80 written into it, so it has to change along with kWidth
  // and kHeight. It takes the pixels from the end of the file and so does not need to parse the
  // header.
  kelvo::test::WriteFileBytes(dir / "morph.py", R"(import sys
import numpy as np
from scipy import ndimage
folder, r = sys.argv[1], int(sys.argv[2])
data = open(folder + "/shape.pgm", "rb").read()
shape = np.frombuffer(data[-100 * 80:], dtype=np.uint8).reshape(80, 100)
i, j = np.mgrid[-r:r + 1, -r:r + 1].astype(np.float32)
disc = np.sqrt((i / np.float32(r)) ** 2 + (j / np.float32(r)) ** 2) <= np.float32(1)
header = b"P5\n100 80\n255\n"
for name, result in (("grown", ndimage.grey_dilation(shape, footprint=disc, mode="constant", cval=0)),
                     ("shrunk", ndimage.grey_erosion(shape, footprint=disc, mode="constant", cval=0))):
    open(folder + "/" + name + ".pgm", "wb").write(header + result.astype(np.uint8).tobytes())
)");
  // The radius passed here has to match the 3 and −3 in the loop below. The interpreter needs
  // numpy and scipy; without them the exit code check fails and prints the error output.
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "morph.py").string(), dir.string(), "3"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const int grow : {3, -3}) {
    SCOPED_TRACE(grow);
    Select(shape);
    ASSERT_EQ(document_->Selection_Modify(nullptr, POINT{}, grow, 0, 0, 0, 0), S_OK);
    const std::vector<uint8_t> want = kelvo::test::ReadGreyPgm(dir / (grow > 0 ? "grown.pgm" : "shrunk.pgm"), kWidth,
                                                               kHeight);
    // Stops with a clear failure if the script's file could not be read, instead of reporting a
    // mask that differs everywhere.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Mask(), want);
  }
}

// An inner border is a band inside the edge, an outer one outside it; the stroke paints the
// band and leaves the selection as it was.
TEST_F(SelectionModifyTest, BordersAndTheStroke) {
  SelectOnly(RECT{20, 20, 69, 59});
  ASSERT_EQ(document_->Selection_Modify(nullptr, POINT{}, 0, 3, 0, 0, 0), S_OK);
  std::vector<uint8_t> mask = Mask();
  // The block begins at column 20, so an inner border of 3 includes that column and leaves out
  // column 19 beside it as well as the middle of the block.
  EXPECT_EQ(mask[30 * kWidth + 20], 255);  // on the edge, inside
  EXPECT_EQ(mask[30 * kWidth + 19], 0);    // outside
  EXPECT_EQ(mask[40 * kWidth + 45], 0);    // deep inside
  // The mask now holds the band from the last call, so the block has to be selected again before
  // the outer border is made.
  SelectOnly(RECT{20, 20, 69, 59});
  ASSERT_EQ(document_->Selection_Modify(nullptr, POINT{}, 0, 0, 3, 0, 0), S_OK);
  mask = Mask();
  // Column 18 lies two pixels outside the edge and so within a band of 3, whereas column 21,
  // inside the block, is no longer selected.
  EXPECT_EQ(mask[30 * kWidth + 18], 255);
  EXPECT_EQ(mask[30 * kWidth + 21], 0);

  SelectOnly(RECT{20, 20, 69, 59});
  const std::vector<uint8_t> selected = Mask(), before = Background();
  const STIEFillConfig fill{1.0f, TIEComposition_Over, TIEBlend_Normal, 0, 0x0000FF, -1};
  ASSERT_EQ(document_->Selection_Stroke(2, 2, 0, fill), S_OK);
  // The stroke needs a border mask for its fill, but the user's selection has to be there
  // unchanged afterwards.
  EXPECT_EQ(Mask(), selected);
  const std::vector<uint8_t> after = Background();
  const auto red = [&](int x, int y) { return after[3 * (y * kWidth + x) + 2]; };
  EXPECT_EQ(red(20, 40), 255);                               // on the edge
  // The picture's red at (45, 40) is 315 + 120 + 100 = 535, which wraps to 23. Paint reaching this
  // far would turn it to 255 and be noticed.
  EXPECT_EQ(after[3 * (40 * kWidth + 45) + 2], before[3 * (40 * kWidth + 45) + 2]);  // far inside
  ASSERT_EQ(document_->TemporaryLayer_InitAsFilterResult(), S_OK);
  // Like Selection_Fill, a stroke is refused while a temporary layer is there.
  EXPECT_EQ(document_->Selection_Stroke(2, 2, 0, fill), E_UNEXPECTED);
}

}  // namespace
