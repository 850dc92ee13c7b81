// SPDX-License-Identifier: GPL-3.0-or-later
// The view renderer on a real document and a headless window: tiles enlarged above 100 % as
// ImageMagick's point resize enlarges the picture, the background around the image, a paint
// before any zoomed image, overlays in depth order and over exactly the repainted areas,
// floating overlays shown and hidden by XOR, a window resize that keeps the zoomed image, and
// the engine's notices: tile updates counted on its workers and shown by the flush.
#include "klu/editor/view_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kba/tie_tiles.h"
#include "klu/editor/tests/render_test_support.h"
#include "platform/ui/host_null.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using render_test::PixelOf;
using render_test::RendererWindow;
using render_test::SamePixels;
using render_test::TestDocument;

constexpr uint32_t kBackground = 0x737373;

std::vector<uint8_t> RandomPixels(int width, int height, unsigned seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  std::mt19937 random(seed);
  for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random());
  return pixels;
}

// The picture as a 24-bit image (the engine's colour order is blue first).
HIMAGE PictureImage(const std::vector<uint8_t>& pixels, int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    std::memcpy(imageops_test::Row(image, y), &pixels[static_cast<size_t>(y) * width * 3], static_cast<size_t>(width) * 3);
  }
  return image;
}

HIMAGE Crop(HIMAGE image, const RECT& r) {
  const int width = r.right - r.left + 1, height = r.bottom - r.top + 1;
  const HIMAGE part = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    std::memcpy(imageops_test::Row(part, y), imageops_test::PixelAt(image, r.left, r.top + y), static_cast<size_t>(width) * 3);
  }
  return part;
}

// An overlay that records where it was asked to draw, and draws a rectangle in its style.
class RecordingOverlay final : public IroBase {
 public:
  RecordingOverlay(IrViewRenderer* renderer, uint32_t flags, std::vector<int>* order, int name, RECT bounds = {})
      : IroBase(renderer, flags), order_(order), name_(name), bounds_(bounds) {}
  HRESULT GetBounds(RECT* out) override {
    *out = bounds_;
    return S_OK;
  }
  HRESULT Draw(IrDrawContext* context, const RECT* rects, int count) override {
    if (order_) order_->push_back(name_);
    drawn.assign(rects, rects + count);
    calls.push_back(drawn);
    context->SetStyle(6);
    context->DrawRectangle(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    return S_OK;
  }
  HRESULT ApplyUpdate(void* change, IrDrawContext* context, const RECT* bounds) override {
    updates.push_back({change, context != nullptr, bounds ? *bounds : RECT{}});
    return S_OK;
  }
  struct Applied {
    void* change;
    bool withContext;
    RECT bounds;
  };
  std::vector<RECT> drawn;
  std::vector<std::vector<RECT>> calls;
  std::vector<Applied> updates;

 private:
  std::vector<int>* order_;
  int name_;
  RECT bounds_;
};

class ViewRenderer : public testing::Test {
 protected:
  kp::ui::null_host::Scope host_;
};

TEST_F(ViewRenderer, TilesAboveFullSizeAreThePictureEnlargedByPointSampling) {
  constexpr int kDocWidth = 150, kDocHeight = 100, kZoom = 3;
  const std::vector<uint8_t> pixels = RandomPixels(kDocWidth, kDocHeight, 11);
  TestDocument document(pixels, kDocWidth, kDocHeight, TIEImageBufferType_BGR8);
  ASSERT_EQ(document.Opened(), S_OK);
  RendererWindow window(520, 400);
  ASSERT_EQ(window.renderer.Attach(window.Hwnd()), S_OK);
  const RECT image{13, 40, 13 + kDocWidth * kZoom - 1, 40 + kDocHeight * kZoom - 1};
  window.Show(document.Get(), image);
  ASSERT_NE(window.renderer.Grid(), nullptr) << "the zoomed image was made at once";
  window.Repaint();
  const HIMAGE shown = window.Grab();
  const fs::path dir = kelvo::test::MakeTempDir("zoom");
  const HIMAGE source = PictureImage(pixels, kDocWidth, kDocHeight);
  imageops_test::WritePicture(source, dir / "source.ppm");
  imageops_test::RunTool({"convert", (dir / "source.ppm").string(), "-filter", "Point", "-resize",
                          std::to_string(kDocWidth * kZoom) + "x" + std::to_string(kDocHeight * kZoom) + "!",
                          (dir / "enlarged.ppm").string()});
  const HIMAGE enlarged = imageops_test::ReadPicture(dir / "enlarged.ppm");
  ASSERT_TRUE(enlarged);
  const HIMAGE part = Crop(shown, image);
  EXPECT_TRUE(SamePixels(part, enlarged)) << "the tiles differ from ImageMagick's point resize";
  // Around the image only the background.
  for (const POINT p : {POINT{0, 0}, POINT{12, 200}, POINT{463, 200}, POINT{519, 399}, POINT{200, 39}, POINT{200, 340}}) {
    EXPECT_EQ(PixelOf(shown, p.x, p.y), kBackground) << p.x << "," << p.y;
  }
  const fs::path screenshots = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots";
  fs::create_directories(screenshots);
  EXPECT_TRUE(kp::ui::null_host::DumpSurfacePng(window.Hwnd(), (screenshots / "editor_tiles_300_percent.png").string()));
  for (HIMAGE i : {shown, source, enlarged, part}) KIMDeleteImage(i);
}

TEST_F(ViewRenderer, APaintBeforeAnyZoomedImageClearsTheSurfaceUnderTheFrameOverlays) {
  RendererWindow window(120, 90);
  ASSERT_EQ(window.renderer.Attach(window.Hwnd()), S_OK);
  EXPECT_EQ(window.renderer.Attach(window.Hwnd()), E_UNEXPECTED);
  int redraw = 0;
  window.renderer.Surface()->Resize(120, 90, &redraw);
  auto* overlay = new RecordingOverlay(&window.renderer, kIroKindFrame, nullptr, 1, RECT{10, 10, 30, 20});
  ASSERT_EQ(overlay->Show(), S_OK);
  window.Repaint();
  ASSERT_EQ(overlay->drawn.size(), 1u);
  const RECT& whole = overlay->drawn[0];
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.right, 119);
  EXPECT_EQ(whole.bottom, 89);
  const HIMAGE shown = window.Grab();
  EXPECT_EQ(PixelOf(shown, 60, 60), kBackground);
  EXPECT_EQ(PixelOf(shown, 10, 15), 0xFF0000u) << "the overlay drew over it";
  KIMDeleteImage(shown);
  EXPECT_EQ(ReleaseOverlay(overlay), S_OK);
}

TEST_F(ViewRenderer, OverlaysDrawGreatestDepthFirstAndShowOnlyOnce) {
  RendererWindow window(100, 80);
  ASSERT_EQ(window.renderer.Attach(window.Hwnd()), S_OK);
  int redraw = 0;
  window.renderer.Surface()->Resize(100, 80, &redraw);
  std::vector<int> order;
  const auto depth = [](uint32_t d) { return d << kIroDepthShift; };
  // Depth 0 counts as 8 and keeps its place among the other 8.
  RecordingOverlay* overlays[] = {new RecordingOverlay(&window.renderer, depth(3), &order, 3),
                                  new RecordingOverlay(&window.renderer, depth(0), &order, 80),
                                  new RecordingOverlay(&window.renderer, depth(12), &order, 12),
                                  new RecordingOverlay(&window.renderer, depth(8), &order, 81)};
  for (RecordingOverlay* o : overlays) ASSERT_EQ(o->Show(), S_OK);
  EXPECT_EQ(overlays[0]->Show(), S_OK) << "shown twice: nothing";
  window.Repaint();
  EXPECT_EQ(order, (std::vector<int>{12, 80, 81, 3}));
  auto* odd = new RecordingOverlay(&window.renderer, 2, &order, 2);
  EXPECT_EQ(odd->Show(), E_FAIL);
  EXPECT_FALSE(odd->IsListed());
  EXPECT_EQ(odd->Hide(), S_OK) << "hiding one not shown does nothing";
  EXPECT_EQ(window.renderer.RemoveOverlay(odd, true), E_INVALIDARG);
  odd->Release();
  for (RecordingOverlay* o : overlays) {
    ASSERT_EQ(o->Hide(), S_OK);
    EXPECT_FALSE(o->IsListed());
    EXPECT_EQ(o->Release(), 0u) << "the list gave back its reference";
  }
}

// A frame overlay draws once over the margins and once over the tiles of the first paint; after
// one tile was marked dirty, only over that tile's screen rectangle.
TEST_F(ViewRenderer, FrameOverlaysDrawOverWhatWasPaintedAgainOnly) {
  TestDocument document(RandomPixels(200, 150, 8), 200, 150, TIEImageBufferType_BGR8);
  RendererWindow window(300, 200);
  ASSERT_EQ(window.renderer.Attach(window.Hwnd()), S_OK);
  window.Show(document.Get(), RECT{10, 10, 209, 159});
  auto* frame = new RecordingOverlay(&window.renderer, kIroKindFrame, nullptr, 1, RECT{0, 0, 5, 5});
  ASSERT_EQ(frame->Show(), S_OK);
  window.Repaint();
  ASSERT_EQ(frame->calls.size(), 2u) << "margins, then tiles";
  EXPECT_EQ(frame->calls[0].size(), 4u) << "left, top, right and bottom strips";
  ASSERT_EQ(frame->calls[1].size(), 1u) << "the tiles merged into one rectangle";
  EXPECT_EQ(frame->calls[1][0].left, 10);
  EXPECT_EQ(frame->calls[1][0].right, 209);
  EXPECT_EQ(frame->calls[1][0].bottom, 159);
  frame->calls.clear();
  EXPECT_EQ(window.renderer.MarkRectDirty(RECT{80, 80, 85, 85}), S_OK);
  window.Repaint();
  ASSERT_EQ(frame->calls.size(), 1u) << "the margins stay covered";
  ASSERT_EQ(frame->calls[0].size(), 1u);
  const RECT& tile = frame->calls[0][0];
  EXPECT_EQ(std::vector<LONG>({tile.left, tile.top, tile.right, tile.bottom}), std::vector<LONG>({74, 74, 137, 137}));
  frame->calls.clear();
  window.Repaint();
  EXPECT_TRUE(frame->calls.empty()) << "nothing was painted again";
  EXPECT_EQ(ReleaseOverlay(frame), S_OK);
}

// On the GDI surface an animation tick draws the animated overlays alone, each once over its
// bounds, straight on the window; an update of a floating overlay hands it the XOR context, of
// a frame overlay none, after which its area is painted again with the overlay over it.
TEST_F(ViewRenderer, AnimationTicksAndUpdatesReachTheOverlaysThatAskForThem) {
  TestDocument document(RandomPixels(100, 80, 6), 100, 80, TIEImageBufferType_BGR8);
  RendererWindow window(120, 90);
  ASSERT_EQ(window.renderer.Attach(window.Hwnd()), S_OK);
  window.Show(document.Get(), RECT{0, 0, 99, 79});
  const uint32_t bounded = kIroReportsBounds | kIroAnimated;
  auto* frame = new RecordingOverlay(&window.renderer, kIroKindFrame | bounded, nullptr, 1, RECT{5, 5, 20, 20});
  auto* floating = new RecordingOverlay(&window.renderer, kIroKindFloating | bounded, nullptr, 2, RECT{30, 30, 40, 40});
  auto* still = new RecordingOverlay(&window.renderer, kIroKindFrame, nullptr, 3);
  for (RecordingOverlay* o : {frame, floating, still}) ASSERT_EQ(o->Show(), S_OK);
  window.Repaint();
  for (RecordingOverlay* o : {frame, floating, still}) o->calls.clear();
  ASSERT_EQ(window.renderer.AnimationTick(), S_OK);
  ASSERT_EQ(frame->calls.size(), 1u);
  EXPECT_EQ(frame->calls[0][0].right, 20);
  ASSERT_EQ(floating->calls.size(), 1u);
  EXPECT_EQ(floating->calls[0][0].left, 30);
  EXPECT_TRUE(still->calls.empty());
  int change = 0;
  ASSERT_EQ(floating->Update(&change), S_OK);
  ASSERT_EQ(floating->updates.size(), 1u);
  EXPECT_TRUE(floating->updates[0].withContext);
  EXPECT_EQ(floating->updates[0].bounds.bottom, 40);
  frame->calls.clear();
  ASSERT_EQ(frame->Update(&change), S_OK);
  ASSERT_EQ(frame->updates.size(), 1u);
  EXPECT_FALSE(frame->updates[0].withContext);
  EXPECT_EQ(frame->updates[0].change, &change);
  EXPECT_FALSE(frame->calls.empty()) << "its area was painted again at once";
  for (RecordingOverlay* o : {frame, floating, still}) EXPECT_EQ(ReleaseOverlay(o), S_OK);
}

// A floating overlay on the GDI surface is drawn by XOR on the window: shown and hidden without
// a repaint, the window ends as it was.
TEST_F(ViewRenderer, AFloatingOverlayShownAndHiddenLeavesTheWindowAsItWas) {
  const std::vector<uint8_t> pixels = RandomPixels(90, 70, 5);
  TestDocument document(pixels, 90, 70, TIEImageBufferType_BGR8);
  RendererWindow window(120, 90);
  ASSERT_EQ(window.renderer.Attach(window.Hwnd()), S_OK);
  window.Show(document.Get(), RECT{5, 5, 94, 74});
  window.Repaint();
  const HIMAGE before = window.Grab();
  auto* cursor = new RecordingOverlay(&window.renderer, kIroKindFloating | kIroReportsBounds, nullptr, 1,
                                      RECT{20, 20, 60, 50});
  ASSERT_EQ(cursor->Show(), S_OK);
  const HIMAGE shown = window.Grab();
  EXPECT_FALSE(SamePixels(before, shown));
  EXPECT_EQ(cursor->Hide(), S_OK);
  const HIMAGE hidden = window.Grab();
  EXPECT_TRUE(SamePixels(before, hidden));
  // Shown again, a paint of part of the window keeps the overlay whole: outside the painted
  // part it is not drawn a second time.
  ASSERT_EQ(cursor->Show(), S_OK);
  const HIMAGE shown_again = window.Grab();
  EXPECT_TRUE(SamePixels(shown, shown_again));
  const RECT part{0, 0, 29, 89};  // the overlay's left edge, not its right one
  InvalidateRect(window.Hwnd(), &part, FALSE);
  UpdateWindow(window.Hwnd());
  const HIMAGE repainted = window.Grab();
  EXPECT_TRUE(SamePixels(shown, repainted));
  EXPECT_EQ(cursor->Hide(), S_OK);
  for (HIMAGE i : {before, shown, hidden, shown_again, repainted}) KIMDeleteImage(i);
  cursor->Release();
}

TEST_F(ViewRenderer, ResizingTheWindowAloneKeepsTheZoomedImage) {
  TestDocument document(RandomPixels(200, 150, 2), 200, 150, TIEImageBufferType_BGR8);
  RendererWindow window(300, 200);
  ASSERT_EQ(window.renderer.Attach(window.Hwnd()), S_OK);
  const RECT image{0, 0, 99, 74};  // 50 %
  window.Show(document.Get(), image);
  ASSERT_NE(window.renderer.Grid(), nullptr);
  ITIETiled* const zoomed = window.renderer.Grid()->image;
  SetWindowPos(window.Hwnd(), nullptr, 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(window.renderer.SetDocument(document.Get(), image, window.Client()), 0);
  ASSERT_NE(window.renderer.Grid(), nullptr);
  EXPECT_EQ(window.renderer.Grid()->image, zoomed) << "no new zoomed image";
  EXPECT_EQ(window.renderer.Grid()->clientRect.right, 259);
  EXPECT_EQ(window.renderer.Surface()->GetWidth(), 260);
  // The same rectangles again change nothing.
  EXPECT_EQ(window.renderer.SetDocument(document.Get(), image, window.Client()), 1);
  // 25 %: a new zoomed image.
  window.Show(document.Get(), RECT{0, 0, 49, 36});
  ASSERT_NE(window.renderer.Grid(), nullptr);
  EXPECT_EQ(window.renderer.Grid()->imageRect.right, 49);
}

// A change of the picture: the engine asks whether the area shows (its counter reset), counts
// each zoomed tile done on its workers, and the flush repaints the window with the new pixels.
TEST_F(ViewRenderer, EngineUpdatesAreCountedOnItsWorkersAndShownByTheFlush) {
  constexpr int kSide = 256;
  std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 3, 40);
  TestDocument document(pixels, kSide, kSide, TIEImageBufferType_BGR8);
  RendererWindow window(kSide, kSide);
  ASSERT_EQ(window.renderer.Attach(window.Hwnd()), S_OK);
  window.Show(document.Get(), RECT{0, 0, kSide - 1, kSide - 1});
  window.Repaint();
  std::vector<uint8_t> white(static_cast<size_t>(kSide) * kSide * 3, 250);
  STIEImageDataBufferEx change = render_test::Describe(white.data(), kSide, kSide, TIEImageBufferType_BGR8);
  window.reasons.clear();
  ASSERT_EQ(document.Get()->BackgroundImage_Update(&change), S_OK);
  EXPECT_GT(window.renderer.PendingUpdates(), 0) << "tiles done were counted";
  EXPECT_NE(std::find(window.reasons.begin(), window.reasons.end(), TIECallback_LayersUpdating), window.reasons.end());
  const HIMAGE shown = window.Grab();
  EXPECT_EQ(PixelOf(shown, 10, 10), 0xFAFAFAu) << "the flush showed the new pixels";
  EXPECT_EQ(PixelOf(shown, 200, 250), 0xFAFAFAu);
  KIMDeleteImage(shown);
  STIELayersUpdating query{RECT{300, 0, 400, 10}, 7, RECT{1, 1, 1, 1}};
  window.renderer.QueryChangedArea(&query);
  EXPECT_EQ(query.value, 0) << "outside the zoomed image";
  EXPECT_EQ(window.renderer.PendingUpdates(), 0);
  query.zoomed = RECT{200, 100, 400, 120};
  window.renderer.QueryChangedArea(&query);
  EXPECT_EQ(query.value, 1);
  EXPECT_EQ(query.second.left, 200);
  EXPECT_EQ(query.second.right, kSide - 1);
}

TEST(ViewRendererGeometry, MapsTheClientAreaOntoTheZoomedImage) {
  const struct {
    const char* name;
    RECT image, client;
    SIZE document;
    RECT visible, zoomed;
  } cases[] = {
      {"fitted at 50 % (negative values cut toward zero)", {10, 5, 109, 54}, {0, 0, 119, 59}, {200, 100}, {-9, -4, 109, 54}, {0, 0, 99, 49}},
      {"200 % scrolled", {-100, -40, 299, 159}, {0, 0, 149, 99}, {200, 100}, {50, 20, 124, 69}, {0, 0, 199, 99}},
      {"100 % inside", {0, 0, 63, 63}, {0, 0, 99, 99}, {64, 64}, {0, 0, 99, 99}, {0, 0, 63, 63}},
  };
  for (const auto& c : cases) {
    RECT visible{}, zoomed{};
    ASSERT_EQ(IrViewRenderer::MapToZoomedImage(c.image, c.client, c.document, &visible, &zoomed), S_OK) << c.name;
    EXPECT_EQ(std::vector<LONG>({visible.left, visible.top, visible.right, visible.bottom}),
              std::vector<LONG>({c.visible.left, c.visible.top, c.visible.right, c.visible.bottom}))
        << c.name;
    EXPECT_EQ(zoomed.right, c.zoomed.right) << c.name;
    EXPECT_EQ(zoomed.bottom, c.zoomed.bottom) << c.name;
  }
  RECT visible{};
  EXPECT_EQ(IrViewRenderer::MapToZoomedImage(RECT{5, 0, 4, 10}, RECT{0, 0, 9, 9}, SIZE{5, 5}, &visible, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(IrViewRenderer::MapToZoomedImage(RECT{0, 0, 4, 4}, RECT{0, 0, 9, 9}, SIZE{0, 5}, &visible, nullptr),
            E_INVALIDARG);
}

TEST(ViewRendererGeometry, RectanglesMergeWithTheFirstOneWhileTheyTouch) {
  std::vector<RECT> list;
  IrViewRenderer::AddRect(list, RECT{0, 0, 63, 63});
  IrViewRenderer::AddRect(list, RECT{64, 0, 127, 63});    // to the right: merged
  IrViewRenderer::AddRect(list, RECT{0, 64, 127, 127});   // below the merged row: merged
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].right, 127);
  EXPECT_EQ(list[0].bottom, 127);
  IrViewRenderer::AddRect(list, RECT{200, 0, 263, 63});   // apart
  IrViewRenderer::AddRect(list, RECT{128, 0, 191, 127});  // touches the second, not the first in front
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].left, 128);
  IrViewRenderer::AddRect(list, RECT{192, 0, 199, 127});  // touches the front one: merged with it
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].right, 199);
}

}  // namespace
