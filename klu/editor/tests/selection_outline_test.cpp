// SPDX-License-Identifier: GPL-3.0-or-later
// The selection outline traced from a real document's selection mask: at whole zooms the
// outline bitmap holds exactly the screen pixels of the selected area (the mask at 128 and
// above, enlarged) that touch an unselected pixel or the border, as numpy computes them from
// the mask the engine stores; the mask is traced once and reused while the hatch's phase
// advances; the two queries on the selection.
#include "klu/editor/selection_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kba/tie_references.h"
#include "kba/tie_tiles.h"
#include "klu/editor/tests/render_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using render_test::TestDocument;

constexpr int kWidth = 150, kHeight = 110;

std::vector<uint8_t> GreyPicture() { return std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3, 90); }

// The selection mask as the engine stores it, one byte a pixel, top row first.
std::vector<uint8_t> StoredMask(CTIEDocument* document, int* width, int* height, POINT* origin) {
  ITIEAlpha* alpha = nullptr;
  EXPECT_EQ(document->Selection_QueryCopy(&alpha, *origin), S_OK);
  ITIETiled* tiled = TIEAlphaAsTiled(alpha);
  STIETiledGeometry g;
  TIETiledGetGeometry(tiled, g);
  *width = g.nWidth;
  *height = g.nHeight;
  std::vector<uint8_t> mask(static_cast<size_t>(g.nWidth) * g.nHeight);
  for (int ty = 0; ty < g.nTilesY; ++ty) {
    for (int tx = 0; tx < g.nTilesX; ++tx) {
      STIETilePixels tile;
      EXPECT_EQ(TIETiledLockTile(tiled, tx, ty, tile), S_OK);
      for (int y = 0; y < tile.nHeight; ++y) {
        for (int x = 0; x < tile.nWidth; ++x) {
          mask[static_cast<size_t>(tile.y + y) * g.nWidth + tile.x + x] = tile.pPixels[y * tile.nStride + x];
        }
      }
      TIETiledReleaseTile(tiled, tile);
    }
  }
  TIERelease(alpha);
  return mask;
}

// The outline bitmap (bottom row first, rows of whole 32-bit words) as 0 and 255, top row first.
std::vector<uint8_t> OutlinePixels(const IrOutlineMask& mask) {
  std::vector<uint8_t> pixels(static_cast<size_t>(mask.width) * mask.height);
  const int stride = ((mask.width + 31) / 32) * 4;
  const auto* bits = static_cast<const uint8_t*>(mask.bits);
  for (int y = 0; y < mask.height; ++y) {
    const uint8_t* row = bits + static_cast<ptrdiff_t>(mask.height - 1 - y) * stride;
    for (int x = 0; x < mask.width; ++x) pixels[static_cast<size_t>(y) * mask.width + x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
  }
  return pixels;
}

// numpy's count of pixels where the outline differs from the selected screen pixels with an
// unselected or outside pixel among their eight neighbours.
int NumpyMismatches(const fs::path& dir, int width, int height, int zoom) {
  const std::string script =
      "import numpy as np, sys\n"
      "def pgm(p):\n"
      "    d = open(p, 'rb').read().split(b'\\n', 3)\n"
      "    w, h = map(int, d[1].split())\n"
      "    return np.frombuffer(d[3], np.uint8).reshape(h, w)\n"
      "z = int(sys.argv[1])\n"
      "sel = np.kron(pgm('mask.pgm') >= 128, np.ones((z, z), bool))\n"
      "p = np.pad(sel, 1)\n"
      "inner = np.ones_like(sel)\n"
      "for dy in (0, 1, 2):\n"
      "    for dx in (0, 1, 2):\n"
      "        inner &= p[dy:dy + sel.shape[0], dx:dx + sel.shape[1]]\n"
      "expected = sel & ~inner\n"
      "got = pgm('outline.pgm') > 0\n"
      "print(int((expected != got).sum()) if got.shape == expected.shape else -1)\n";
  kelvo::test::WriteFileBytes(dir / "edges.py", script);
  (void)width;
  (void)height;
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {"edges.py", std::to_string(zoom)}, {}, dir);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.exit_code == 0 ? std::stoi(run.out) : -2;
}

struct MaskCase {
  const char* name;
  std::vector<uint8_t> (*make)();
};

// A smooth random blob with soft edges: values on both sides of 128.
std::vector<uint8_t> Blob() {
  std::vector<uint8_t> mask(static_cast<size_t>(kWidth) * kHeight);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> phase(0, 6.283);
  const double a = phase(random), b = phase(random);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double v = std::sin(x * 0.09 + a) * std::cos(y * 0.11 + b) + std::sin((x + y) * 0.05);
      mask[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(std::clamp(128 + v * 110, 0.0, 255.0));
    }
  }
  return mask;
}

std::vector<uint8_t> Pixels(std::initializer_list<std::pair<int, int>> points) {
  std::vector<uint8_t> mask(static_cast<size_t>(kWidth) * kHeight, 0);
  for (const auto& [x, y] : points) mask[static_cast<size_t>(y) * kWidth + x] = 255;
  return mask;
}

const MaskCase kMasks[] = {
    {"soft blob", Blob},
    {"one pixel", [] { return Pixels({{70, 64}}); }},
    {"diagonal pair", [] { return Pixels({{10, 10}, {11, 11}}); }},
    {"L of three", [] { return Pixels({{63, 63}, {64, 63}, {63, 64}}); }},
    {"everything", [] { return std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight, 255); }},
};

TEST(SelectionOutline, TracesTheSelectedPixelsAlongTheEdgesAsNumpyFindsThem) {
  for (const MaskCase& c : kMasks) {
    for (const int zoom : {1, 2, 4}) {
      TestDocument document(GreyPicture(), kWidth, kHeight, TIEImageBufferType_BGR8);
      ASSERT_EQ(document.Opened(), S_OK);
      ASSERT_EQ(document.Select(c.make(), kWidth, kHeight), S_OK) << c.name;
      int width = 0, height = 0;
      POINT origin{};
      const std::vector<uint8_t> stored = StoredMask(document.Get(), &width, &height, &origin);
      ITIEAlpha* alpha = nullptr;
      ASSERT_EQ(document.Get()->Selection_QueryCopy(&alpha, origin), S_OK);
      IrOutlineMask mask;
      mask.Init();
      const RECT client{0, 0, width * zoom - 1, height * zoom - 1};
      bool has_outline = false;
      ASSERT_EQ(mask.Update(zoom, zoom, client, client, alpha, origin, &has_outline), S_OK) << c.name;
      TIERelease(alpha);
      EXPECT_TRUE(has_outline) << c.name;
      ASSERT_EQ(mask.width, width * zoom);
      const fs::path dir = kelvo::test::MakeTempDir("outline");
      kelvo::test::WriteGreyPgm(dir / "mask.pgm", stored, width, height);
      kelvo::test::WriteGreyPgm(dir / "outline.pgm", OutlinePixels(mask), mask.width, mask.height);
      EXPECT_EQ(NumpyMismatches(dir, width, height, zoom), 0) << c.name << " at zoom " << zoom;
      mask.Free();
    }
  }
}

// At 50 % the block of pixels 1 and 2 starts at 0.5, which rounds to the even 0 (not up to 1).
TEST(SelectionOutline, HalvesGoToTheEvenNeighbourAtHalfZoom) {
  TestDocument document(GreyPicture(), kWidth, kHeight, TIEImageBufferType_BGR8);
  ASSERT_EQ(document.Opened(), S_OK);
  ASSERT_EQ(document.Select(Pixels({{1, 0}, {2, 0}, {1, 1}, {2, 1}}), kWidth, kHeight), S_OK);
  ITIEAlpha* alpha = nullptr;
  POINT origin{};
  ASSERT_EQ(document.Get()->Selection_QueryCopy(&alpha, origin), S_OK);
  IrOutlineMask mask;
  mask.Init();
  const RECT client{0, 0, 199, 199};
  bool has_outline = false;
  ASSERT_EQ(mask.Update(0.5, 0.5, client, client, alpha, origin, &has_outline), S_OK);
  TIERelease(alpha);
  const std::vector<uint8_t> outline = OutlinePixels(mask);
  EXPECT_EQ(outline[0], 255) << "x 0.5 went to 0";
  EXPECT_EQ(outline[1], 255);
  EXPECT_EQ(outline[2], 0);
  mask.Free();
}

TEST(SelectionOutline, AnEmptySelectionHasNoOutlineAndDrawsNothing) {
  TestDocument document(GreyPicture(), kWidth, kHeight, TIEImageBufferType_BGR8);
  ASSERT_EQ(document.Opened(), S_OK);
  ASSERT_EQ(document.Select(std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight, 0), kWidth, kHeight), S_OK);
  EXPECT_FALSE(IsSelectionNonEmpty(document.Get()));
  IrOutlineMask mask;
  mask.Init();
  const RECT client{0, 0, kWidth - 1, kHeight - 1};
  // No draw context is needed: an empty selection never reaches the hatch.
  EXPECT_EQ(DrawSelectionOutline(mask, document.Get(), nullptr, client, client, 1.0, true), S_OK);
  EXPECT_EQ(mask.empty, 1);
  EXPECT_EQ(mask.phase, 0) << "the phase moves only when the hatch is drawn";
  EXPECT_EQ(OutlinePixels(mask), std::vector<uint8_t>(static_cast<size_t>(mask.width) * mask.height, 0));
  mask.Free();
  EXPECT_EQ(DrawSelectionOutline(mask, nullptr, nullptr, client, client, 1.0, true), E_INVALIDARG);
}

// A context that only records the hatch calls.
class HatchRecorder final : public IrDrawContextBase {
 public:
  HRESULT SetStyle(int) override { return S_OK; }
  HRESULT DrawLine(int, int, int, int) override { return S_OK; }
  HRESULT DrawPolyline(const POINT*, int) override { return S_OK; }
  HRESULT DrawRectangle(int, int, int, int) override { return S_OK; }
  HRESULT DrawEllipse(int, int, int, int) override { return S_OK; }
  HRESULT DrawHandle(int, int) override { return S_OK; }
  HRESULT DrawMaskHatch(int x, int y, int width, int height, HDC, const void*, const void* key, int srcX, int srcY,
                        int, int, int, int, int phaseX, int phaseY) override {
    calls.push_back({x, y, width, height, srcX, srcY, phaseX, phaseY, reinterpret_cast<intptr_t>(key)});
    return S_OK;
  }
  HRESULT FillRectAlpha(int, int, int, int, COLORREF, float) override { return S_OK; }
  HRESULT DrawImageFrame(HIMAGE, int, int, int, int, int) override { return S_OK; }

  struct Call {
    int x, y, width, height, srcX, srcY, phaseX, phaseY;
    intptr_t key;
  };
  std::vector<Call> calls;
};

// The hatch covers the image inside the client area, its source placed by the image's corner;
// the phase cycles through eight steps on animated draws while the traced mask (its serial)
// stays the same, and a change of the selection traces again.
TEST(SelectionOutline, AnimatedDrawsCycleThePhaseOverOneTrace) {
  TestDocument document(GreyPicture(), kWidth, kHeight, TIEImageBufferType_BGR8);
  ASSERT_EQ(document.Opened(), S_OK);
  ASSERT_EQ(document.Select(Pixels({{40, 30}, {41, 30}}), kWidth, kHeight), S_OK);
  IrOutlineMask mask;
  mask.Init();
  HatchRecorder recorder;
  recorder.AddRef();
  const RECT client{0, 0, 199, 99}, image{-20, 10, 129, 119};
  for (int draw = 0; draw < 9; ++draw) {
    ASSERT_EQ(DrawSelectionOutline(mask, document.Get(), &recorder, client, image, 0, true), S_OK);
  }
  ASSERT_EQ(recorder.calls.size(), 9u);
  for (size_t i = 0; i < recorder.calls.size(); ++i) {
    const HatchRecorder::Call& call = recorder.calls[i];
    EXPECT_EQ(call.phaseX, static_cast<int>(i % 8) + image.left);
    EXPECT_EQ(call.phaseY, image.top);
    EXPECT_EQ(call.key, recorder.calls[0].key) << "traced once";
    EXPECT_EQ(call.x, 0);
    EXPECT_EQ(call.y, 10);
    EXPECT_EQ(call.width, 130);
    EXPECT_EQ(call.height, 90);
    EXPECT_EQ(call.srcX, 20);
    EXPECT_EQ(call.srcY, 0);
  }
  mask.Invalidate();
  ASSERT_EQ(DrawSelectionOutline(mask, document.Get(), &recorder, client, image, 0, false), S_OK);
  EXPECT_EQ(recorder.calls.back().key, recorder.calls[0].key + 1);
  EXPECT_EQ(mask.phase, 1) << "a draw without animation keeps the phase";
  mask.Free();
}

TEST(SelectionOutline, PointsInsideAndOutsideTheSelection) {
  TestDocument document(GreyPicture(), kWidth, kHeight, TIEImageBufferType_BGR8);
  ASSERT_EQ(document.Opened(), S_OK);
  std::vector<uint8_t> mask(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < 70; ++x) mask[static_cast<size_t>(y) * kWidth + x] = 255;  // whole tiles and a part
  }
  mask[5 * kWidth + 100] = 128;
  mask[6 * kWidth + 100] = 127;
  ASSERT_EQ(document.Select(mask, kWidth, kHeight), S_OK);
  EXPECT_TRUE(IsSelectionNonEmpty(document.Get()));
  const struct {
    POINT point;
    bool selected;
  } cases[] = {{{0, 0}, true},   {{63, 63}, true},  {{69, 100}, true},  {{70, 100}, false}, {{100, 5}, true},
               {{100, 6}, false}, {{149, 109}, false}, {{-1, 0}, false}, {{0, 5000}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsPointSelected(document.Get(), c.point), c.selected) << c.point.x << "," << c.point.y;
  }
  EXPECT_FALSE(IsPointSelected(nullptr, POINT{0, 0}));
  EXPECT_FALSE(IsSelectionNonEmpty(nullptr));
}

}  // namespace
