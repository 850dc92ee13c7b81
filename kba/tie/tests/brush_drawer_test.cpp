// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/brush_drawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_test_support.h"
#include "kba/tie/image.h"

namespace {

class BrushDrawerTest : public TIEManagersTest {
 protected:
  void SetUp() override {
    TIEManagersTest::SetUp();
    drawer_ = new CTIEBrushDrawer();
  }
  void TearDown() override {
    drawer_->Release();
    TIEManagersTest::TearDown();
  }
  CTIEAlpha* NewAlpha(int width, int height, TIEImageBufferType format) {
    return new CTIEAlpha(Managers(), width, height, format, nullptr, 0);
  }
  template <typename T>
  std::vector<T> Read(CTIEAlpha* alpha) {
    std::vector<T> pixels(static_cast<size_t>(alpha->GetWidth()) * alpha->GetHeight());
    STIEImageDataBufferEx buffer =
        WholeBuffer(pixels.data(), alpha->GetWidth(), alpha->GetHeight(), alpha->GetBufferType(), POINT{0, 0});
    EXPECT_EQ(alpha->CopyRect(&buffer, 0), S_OK);
    return pixels;
  }
  template <typename T>
  void Fill(CTIEAlpha* alpha, T value) {
    std::vector<T> pixels(static_cast<size_t>(alpha->GetWidth()) * alpha->GetHeight(), value);
    STIEImageDataBufferEx buffer =
        WholeBuffer(pixels.data(), alpha->GetWidth(), alpha->GetHeight(), alpha->GetBufferType(), POINT{0, 0});
    ASSERT_EQ(alpha->CopyRect(&buffer, 1), S_OK);
  }

  CTIEBrushDrawer* drawer_ = nullptr;
};

// A mask whose one tile cannot be locked for writing, as when the swap file is full.
class LockFailingAlpha : public CTIEAlpha {
 public:
  LockFailingAlpha(STIEManagers managers, int tx, int ty)
      : CTIEAlpha(managers, 192, 64, TIEImageBufferType_Gray8, nullptr, 0), tx_(tx), ty_(ty) {}
  HRESULT LockTileBuffer(int tx, int ty, STIETileBuffer& buffer, int access) override {
    if (tx == tx_ && ty == ty_ && access == TIEAccess_Modify) return E_OUTOFMEMORY;
    return CTIEAlpha::LockTileBuffer(tx, ty, buffer, access);
  }

 private:
  int tx_, ty_;
};

// Ten times the distance of dab pixel (i, j) from the centre of a dab d pixels across, rounded
// half up: Euclidean for the disc, the larger axis distance for the square.
int Tenths(ETIEBrushShape shape, int d, int i, int j) {
  const double dx = std::abs(i - (d - 1) / 2.0);
  const double dy = std::abs(j - (d - 1) / 2.0);
  const double distance = shape == TIEBrushShape_Disc ? std::hypot(dx, dy) : std::max(dx, dy);
  return static_cast<int>(std::floor(10 * distance + 0.5));
}

TEST_F(BrushDrawerTest, RejectsMalformedDabsAndIgnoresDabsOutside) {
  CTIEAlpha* alpha = NewAlpha(100, 80, TIEImageBufferType_Gray8);
  struct Case {
    RECT square;
    float strength;
    float softness;
    int shape;
    int mode;
    HRESULT expected;
  } cases[] = {
      {{10, 10, 12, 13}, 1, 0, 0, 1, E_INVALIDARG},     // 3 × 4
      {{10, 10, 5, 5}, 1, 0, 0, 1, E_INVALIDARG},       // negative size
      {{10, 10, 20, 20}, 1.5f, 0, 0, 1, E_INVALIDARG},  // strength above 1
      {{10, 10, 20, 20}, NAN, 0, 0, 1, E_INVALIDARG},
      {{10, 10, 20, 20}, 1, -1, 0, 1, E_INVALIDARG},    // negative softness
      {{10, 10, 20, 20}, 1, 0, 2, 1, E_INVALIDARG},     // no such shape
      {{10, 10, 20, 20}, 1, 0, 0, 6, E_INVALIDARG},     // no such mode
      {{100, 10, 110, 20}, 1, 0, 0, 1, S_OK},           // right of the alpha
      {{-11, 10, -1, 20}, 1, 0, 0, 1, S_OK},            // left of it
      {{10, 80, 20, 90}, 1, 0, 0, 1, S_OK},             // below it
      {{10, 10, 9, 9}, 1, 0, 0, 1, S_OK},               // empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawer_->DrawCircle(alpha, static_cast<ETIEBrushShape>(c.shape), c.square, c.strength, 1, 1,
                                  c.softness, 0, c.mode),
              c.expected)
        << c.square.left << "," << c.square.top << " mode " << c.mode;
  }
  for (uint8_t value : Read<uint8_t>(alpha)) ASSERT_EQ(value, 0);
  alpha->Release();
}

// A hard dab (no softness, no anti-aliasing) sets exactly the pixels within its radius, across
// tile edges and clipped at the alpha's edges, in both depths and both shapes.
TEST_F(BrushDrawerTest, HardDabCoversExactlyThePixelsWithinItsRadius) {
  struct Case {
    TIEImageBufferType format;
    ETIEBrushShape shape;
    RECT square;
  } cases[] = {
      {TIEImageBufferType_Gray8, TIEBrushShape_Disc, {-20, 40, 80, 140}},   // odd, clipped left and below
      {TIEImageBufferType_Gray8, TIEBrushShape_Square, {50, -30, 119, 39}},  // even, clipped above
      {TIEImageBufferType_GrayF, TIEBrushShape_Disc, {30, 20, 99, 89}},      // even, inside
      {TIEImageBufferType_GrayF, TIEBrushShape_Square, {100, 90, 160, 150}},  // odd, clipped right and below
  };
  const int width = 150;
  const int height = 130;
  for (const Case& c : cases) {
    CTIEAlpha* alpha = NewAlpha(width, height, c.format);
    const int d = c.square.right - c.square.left + 1;
    ASSERT_EQ(drawer_->DrawCircle(alpha, c.shape, c.square, 0.6f, 1, 1, 0, 0, TIEBrushMode_Add), S_OK);
    const bool bytes = c.format == TIEImageBufferType_Gray8;
    const std::vector<uint8_t> small = bytes ? Read<uint8_t>(alpha) : std::vector<uint8_t>();
    const std::vector<float> wide = bytes ? std::vector<float>() : Read<float>(alpha);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int i = x - c.square.left;
        const int j = y - c.square.top;
        const bool inside = i >= 0 && i < d && j >= 0 && j < d && Tenths(c.shape, d, i, j) <= 5 * d;
        const size_t at = static_cast<size_t>(y) * width + x;
        if (bytes ? small[at] != (inside ? 153 : 0) : wide[at] != (inside ? 0.6f : 0.0f)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "format " << c.format << " shape " << c.shape << " at " << c.square.left;
    alpha->Release();
  }
}

// A soft dab's profile is a flat core of the strength and a Gaussian edge falling from it to
// about 0.0005 of it over the ramp: t = 1 − (outer − r) / (outer − inner), c = 1.75 t / 0.45,
// v = strength · exp(−c² / 2), for r the distance in tenths. The core and ramp are worked out
// by hand per case: the softness is cut to half the diameter, and anti-aliasing widens the
// ramp by half a pixel each way only for dabs of at least 3 pixels with softness up to 1.
TEST_F(BrushDrawerTest, SoftDabFollowsAFlatCoreWithAGaussianEdge) {
  struct Case {
    int d;
    float softness;
    int antialias;
    int inner;
    int outer;
  } cases[] = {
      {81, 10, 0, 305, 405},  // core to radius minus softness, edge to the radius
      {21, 50, 0, 0, 105},    // softness cut to 10.5: the whole dab is edge
      {9, 0.5f, 1, 35, 50},   // from half a pixel inside to half a pixel past the edge of 0.5
      {2, 0, 1, 10, 10},      // too small for anti-aliasing: a hard dab
  };
  for (const Case& c : cases) {
    CTIEAlpha* alpha = NewAlpha(c.d + 20, c.d + 20, TIEImageBufferType_GrayF);
    ASSERT_EQ(drawer_->DrawCircle(alpha, TIEBrushShape_Disc, RECT{10, 10, 9 + c.d, 9 + c.d}, 0.8f, 1, 1, c.softness,
                                  c.antialias, TIEBrushMode_Add),
              S_OK);
    const std::vector<float> pixels = Read<float>(alpha);
    double worst = 0;
    for (int j = 0; j < c.d; ++j) {
      for (int i = 0; i < c.d; ++i) {
        const int r = Tenths(TIEBrushShape_Disc, c.d, i, j);
        double expected = 0;
        if (r <= c.inner) {
          expected = 0.8;
        } else if (r <= c.outer) {
          const double t = 1.0 - static_cast<double>(c.outer - r) / (c.outer - c.inner);
          const double k = t * 1.75 / 0.45;
          expected = 0.8 * std::exp(-0.5 * k * k);
        }
        worst = std::max(worst, std::abs(pixels[static_cast<size_t>(10 + j) * (c.d + 20) + 10 + i] - expected));
      }
    }
    EXPECT_LT(worst, 1e-5) << "diameter " << c.d;
    alpha->Release();
  }
}

// Each mode at the centre of a full-strength or half-strength hard dab over a uniform alpha.
TEST_F(BrushDrawerTest, ModesCombineWithTheAlphaAndRespectTheCap) {
  struct Case {
    int mode;
    uint8_t start;
    float strength;
    float value;
    float cap;
    uint8_t expected;
  } cases[] = {
      {TIEBrushMode_Toward, 200, 1, 0.2f, 1, 51},        // reaches the value
      {TIEBrushMode_Toward, 0, 0.5f, 1, 1, 128},         // half way to it
      {TIEBrushMode_Add, 100, 1, 0, 1, 255},
      {TIEBrushMode_Add, 100, 0.5f, 0, 1, 177},          // 128 + 100 · 127/255 rounded down
      {TIEBrushMode_AddStroke, 0, 0.5f, 0, 1, 128},
      {TIEBrushMode_Remove, 200, 1, 0, 1, 0},
      {TIEBrushMode_Remove, 200, 0.5f, 0, 1, 100},
      {TIEBrushMode_AddCapped, 0, 1, 0, 0.5f, 127},      // never above the cap
      {TIEBrushMode_AddCapped, 200, 1, 0, 0.5f, 200},    // never lowered to it
      {TIEBrushMode_RaiseCapped, 0, 1, 0, 0.5f, 127},
      {TIEBrushMode_RaiseCapped, 100, 0.5f, 0, 0.5f, 127},
      {TIEBrushMode_RaiseCapped, 200, 1, 0, 0.5f, 200},
  };
  for (const Case& c : cases) {
    for (TIEImageBufferType format : {TIEImageBufferType_Gray8, TIEImageBufferType_GrayF}) {
      CTIEAlpha* alpha = NewAlpha(40, 40, format);
      float expected = c.expected / 255.0f;
      if (format == TIEImageBufferType_Gray8) {
        Fill<uint8_t>(alpha, c.start);
      } else {
        // Float alphas compute unrounded: the expected byte is only a guide to within one step.
        Fill<float>(alpha, c.start / 255.0f);
      }
      ASSERT_EQ(drawer_->DrawCircle(alpha, TIEBrushShape_Disc, RECT{5, 5, 25, 25}, c.strength, c.cap, c.value, 0, 0,
                                    c.mode),
                S_OK);
      const size_t centre = 15 * 40 + 15;
      if (format == TIEImageBufferType_Gray8) {
        EXPECT_EQ(Read<uint8_t>(alpha)[centre], c.expected) << "mode " << c.mode << " from " << int(c.start);
        EXPECT_EQ(Read<uint8_t>(alpha)[0], c.start);
      } else {
        EXPECT_NEAR(Read<float>(alpha)[centre], expected, 1.5 / 255) << "mode " << c.mode << " from " << int(c.start);
      }
      alpha->Release();
    }
  }
}

// Tiles that read as full or zero are not locked by a mode that cannot change them.
TEST_F(BrushDrawerTest, LeavesUniformTilesTheModeCannotChange) {
  CTIEAlpha* alpha = NewAlpha(200, 200, TIEImageBufferType_Gray8);
  const RECT square{30, 30, 129, 129};  // meets 3 × 3 tiles
  ASSERT_EQ(drawer_->DrawCircle(alpha, TIEBrushShape_Disc, square, 1, 1, 1, 0, 0, TIEBrushMode_Remove), S_OK);
  EXPECT_EQ(drawer_->LastProcessedTiles(), 0);
  ASSERT_EQ(alpha->AssignAllTilesStorage(TIEStorage_Full), S_OK);
  for (int mode : {TIEBrushMode_Add, TIEBrushMode_AddStroke, TIEBrushMode_AddCapped, TIEBrushMode_RaiseCapped}) {
    ASSERT_EQ(drawer_->DrawCircle(alpha, TIEBrushShape_Disc, square, 1, 1, 1, 0, 0, mode), S_OK);
    EXPECT_EQ(drawer_->LastProcessedTiles(), 0) << "mode " << mode;
  }
  int storage = -1;
  EXPECT_TRUE(alpha->GetTileStorageIndex(1, 1, &storage));
  EXPECT_EQ(storage, TIEStorage_Full);
  ASSERT_EQ(drawer_->DrawCircle(alpha, TIEBrushShape_Disc, square, 1, 1, 1, 0, 0, TIEBrushMode_Remove), S_OK);
  EXPECT_EQ(drawer_->LastProcessedTiles(), 9);
  EXPECT_EQ(Read<uint8_t>(alpha)[80 * 200 + 80], 0);
  alpha->Release();
}

// A dab across three tiles, the middle one unlockable: the drawer answers the lock's error and
// still stamps the tiles it could reach.
TEST_F(BrushDrawerTest, AnswersTheFirstTileLockFailure) {
  auto* alpha = new LockFailingAlpha(Managers(), 1, 0);
  EXPECT_EQ(drawer_->DrawCircle(alpha, TIEBrushShape_Square, RECT{0, 0, 191, 191}, 1, 1, 1, 0, 0, 1), E_OUTOFMEMORY);
  const std::vector<uint8_t> pixels = Read<uint8_t>(alpha);
  EXPECT_EQ(pixels[10 * 192 + 10], 255);
  EXPECT_EQ(pixels[10 * 192 + 100], 0);
  EXPECT_EQ(pixels[10 * 192 + 180], 255);
  alpha->Release();
}

}  // namespace
