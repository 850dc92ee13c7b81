// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/zoomer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_icm.h"
#include "kba/tie/image.h"
#include "kba/tie/lookup_tables.h"
#include "kba/tie/tests/engine_test_support.h"
#include "tests/support/colour_reference.h"
#include "tests/support/test_support.h"

namespace {

class Events : public ITIEDocumentEvents {
 public:
  HRESULT Document_Layers_MarkRectUpdated(const RECT*, int) override { return S_OK; }
  void RaiseCallback(ETIECallbackReason reason, void*) override {
    if (reason == TIECallback_ZoomedTileDone) ++tiles;
  }
  std::atomic<int> tiles{0};
};

class ZoomerTest : public TIEManagersTest {
 protected:
  void TearDown() override {
    for (ITIEReferenceable* object : objects_) object->Release();
    TIEManagersTest::TearDown();
  }
  template <typename T>
  T* Keep(T* object) {
    objects_.push_back(object);
    return object;
  }
  // A blended buffer of bytes where channel c of pixel (x, y) holds `value(x, y, c)`.
  template <typename Value>
  CTIELinearBuffer* Blended(int width, int height, TIEImageBufferType type, Value value) {
    CTIELinearBuffer* buffer =
        Keep(CTIELinearBuffer::New(memory_, tiles_->SparseTileManager(), width, height, type, true, nullptr, 0));
    STIEImageDataBufferEx whole;
    EXPECT_EQ(buffer->LockBuffer(whole), S_OK);
    for (int y = 0; y < height; ++y) {
      auto* row = static_cast<uint8_t*>(whole.pData) + static_cast<ptrdiff_t>(y) * whole.nStride;
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < TIEChannels(type); ++c) row[x * TIEChannels(type) + c] = value(x, y, c);
      }
    }
    buffer->UnlockBuffer();
    // New stamps for every tile, as a blender's writes give them.
    for (int ty = 0; ty < buffer->GetTileCountY(); ++ty) {
      for (int tx = 0; tx < buffer->GetTileCountX(); ++tx) {
        STIETileBuffer tile;
        EXPECT_EQ(buffer->LockTileBuffer(tx, ty, tile, TIEAccess_Modify), S_OK);
        buffer->ReleaseTileBuffer(tile);
      }
    }
    return buffer;
  }
  static std::vector<uint8_t> Read(ITIETiled* image) {
    const int channels = TIEChannels(image->GetBufferType());
    std::vector<uint8_t> pixels(static_cast<size_t>(image->GetWidth()) * image->GetHeight() * channels);
    STIEImageDataBufferEx buffer =
        WholeBuffer(pixels.data(), image->GetWidth(), image->GetHeight(), image->GetBufferType(), {0, 0});
    EXPECT_EQ(image->CopyRect(&buffer, 0), S_OK);
    return pixels;
  }

  std::vector<ITIEReferenceable*> objects_;
};

TEST_F(ZoomerTest, VersionInfoMarksTheZoomedTilesUnderChangedSourceTiles) {
  auto* image = Keep(new CTIEImage(Managers(), 65, 65, TIEImageBufferType_Gray8, nullptr, 0));
  auto* info = Keep(new CTIEZoomerVersionInfoEx(33, 33));
  const RECT all{0, 0, 64, 64};
  ASSERT_EQ(info->Update(SIZE{33, 33}, image, nullptr, nullptr, all), S_OK);
  int stale = 0;
  info->IsImageTileStale(0, 0, &stale);
  EXPECT_EQ(stale, 1);
  info->SetImageTileFresh(0, 0, 1);
  ASSERT_EQ(info->Update(SIZE{33, 33}, image, nullptr, nullptr, all), S_OK);
  info->IsImageTileStale(0, 0, &stale);
  EXPECT_EQ(stale, 0);
  Paint(image, 1, 1, 3);
  ASSERT_EQ(info->Update(SIZE{33, 33}, image, nullptr, nullptr, all), S_OK);
  info->IsImageTileStale(0, 0, &stale);
  EXPECT_EQ(stale, 1);
  info->IsImageTileStale(5, 0, &stale);  // outside the grid
  EXPECT_EQ(stale, 0);
  auto* other = Keep(new CTIEImage(Managers(), 10, 10, TIEImageBufferType_Gray8, nullptr, 0));
  EXPECT_EQ(info->Update(SIZE{33, 33}, image, other, nullptr, all), E_INVALIDARG);
}

TEST_F(ZoomerTest, IdentityAndReductionOnlyRecomputeStaleTiles) {
  CTIELinearBuffer* blended = Blended(130, 70, TIEImageBufferType_BGR8, [](int x, int, int) { return x; });
  auto* zoomer = Keep(new CTIEZoomerA(memory_));
  auto* same = Keep(new CTIEImage(Managers(), 130, 70, TIEImageBufferType_BGR8, nullptr, 0));
  Events events;
  const RECT all{0, 0, 129, 69};
  ASSERT_EQ(zoomer->Update(blended, nullptr, nullptr, 0, SIZE{130, 70}, all, same, nullptr, SIZE{130, 70}, all, 2,
                           &events, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(zoomer->LastTileCount(), 6);
  EXPECT_EQ(events.tiles, 6);
  EXPECT_EQ(Read(same)[3 * 129], 129);
  // Nothing changed: nothing is computed.
  ASSERT_EQ(zoomer->Update(blended, nullptr, nullptr, 0, SIZE{130, 70}, all, same, nullptr, SIZE{130, 70}, all, 2,
                           &events, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(zoomer->LastTileCount(), 0);
  // One changed source tile recomputes the zoomed tile over it.
  Paint(blended, 2, 1, 200);
  ASSERT_EQ(zoomer->Update(blended, nullptr, nullptr, 0, SIZE{130, 70}, all, same, nullptr, SIZE{130, 70}, all, 2,
                           &events, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(zoomer->LastTileCount(), 1);
  // Half size by area average: every zoomed pixel the mean of a 2 × 2 block.
  auto* half = Keep(new CTIEImage(Managers(), 65, 35, TIEImageBufferType_BGR8, nullptr, 0));
  auto* small = Keep(new CTIEZoomerA(memory_));
  ASSERT_EQ(small->Update(blended, nullptr, nullptr, 0, SIZE{130, 70}, all, half, nullptr, SIZE{65, 35},
                          RECT{0, 0, 64, 34}, 2, nullptr, nullptr, nullptr),
            S_OK);
  const std::vector<uint8_t> pixels = Read(half);
  EXPECT_EQ(pixels[3 * 10], 20);  // (20 + 21 + 20 + 21) / 4 = 20.5, ties to even
  EXPECT_EQ(pixels[3 * 11], 22);
  // A float blended image, or unlike types, are refused.
  auto* grey = Keep(new CTIEImage(Managers(), 130, 70, TIEImageBufferType_Gray8, nullptr, 0));
  EXPECT_EQ(zoomer->Update(blended, nullptr, nullptr, 0, SIZE{130, 70}, all, grey, nullptr, SIZE{130, 70}, all, 2,
                           nullptr, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(zoomer->Update(nullptr, nullptr, nullptr, 0, SIZE{130, 70}, all, grey, nullptr, SIZE{130, 70}, all, 2,
                           nullptr, nullptr, nullptr),
            E_INVALIDARG);
}

TEST_F(ZoomerTest, SelectionDisplayModes) {
  CTIELinearBuffer* blended = Blended(2, 1, TIEImageBufferType_BGR8, [](int, int, int) { return 100; });
  CTIELinearBuffer* mask = Blended(2, 1, TIEImageBufferType_Gray8, [](int x, int, int) { return x == 0 ? 255 : 0; });
  auto* zoomed = Keep(new CTIEImage(Managers(), 2, 1, TIEImageBufferType_BGR8, nullptr, 0));
  auto* zoomer = Keep(new CTIEZoomerA(memory_));
  const RECT all{0, 0, 1, 0};
  const auto run = [&](int mode) {
    EXPECT_EQ(zoomer->Update(blended, nullptr, mask, mode, SIZE{2, 1}, all, zoomed, nullptr, SIZE{2, 1}, all, 2,
                             nullptr, nullptr, nullptr),
              S_OK);
    return Read(zoomed);
  };
  const auto& mul = TIELookupTables.MulTable;
  // Red over the unselected pixel; the selected one unchanged.
  EXPECT_EQ(run(1), (std::vector<uint8_t>{100, 100, 100, mul[100][128], mul[100][128],
                                          static_cast<uint8_t>(mul[100][128] + 127)}));
  // Blue over the selected pixel.
  EXPECT_EQ(run(2), (std::vector<uint8_t>{static_cast<uint8_t>(127 + mul[100][128]), mul[100][128], mul[100][128],
                                          100, 100, 100}));
  // The mask itself, as grey colour.
  EXPECT_EQ(run(3), (std::vector<uint8_t>{255, 255, 255, 0, 0, 0}));
}

// Blow-out marks win over the monitor transform; without them the zoomed colours are the
// document profile's colours in the monitor's, as the reference calculator gives them. Each
// change of the display recomputes every tile; an unchanged display recomputes none.
TEST_F(ZoomerTest, DisplayMarksBlowOutsOrConvertsToTheMonitorsProfile) {
  KELVO_NEED_CORPORA();
  const std::vector<std::vector<double>> colours = {{255, 255, 255}, {0, 0, 0}, {10, 200, 90}, {128, 64, 200}};
  CTIELinearBuffer* blended = Blended(4, 1, TIEImageBufferType_BGR8, [&](int x, int, int c) {
    return static_cast<uint8_t>(colours[x][2 - c]);  // red, green, blue into blue, green, red
  });
  auto* zoomed = Keep(new CTIEImage(Managers(), 4, 1, TIEImageBufferType_BGR8, nullptr, 0));
  auto* zoomer = Keep(new CTIEZoomerA(memory_));
  const std::filesystem::path profiles = kelvo::test::CorporaDir() / "icc-compact" / "profiles";
  const std::filesystem::path source = profiles / "sRGB-v4.icc", monitor = profiles / "Rec2020-v4.icc";
  KimICMInitColorProfiles();
  ASSERT_EQ(KimICMSetMonitorProfilePath(monitor.wstring().c_str()), 1);
  std::string profile = kelvo::test::ReadFileBytes(source);
  HIMAGE document = KIMCreateImage(1, 1, 24);
  ASSERT_EQ(KimICMSetImageICCProfile(document, 2, reinterpret_cast<BYTE*>(profile.data()), 0, 1), 1);
  KimSetImageUserData(document, reinterpret_cast<void*>(1));
  STIEBlowoutDetectionConfig blowout{1, 0, 1, 0};
  const STIEColorManagementConfig colour{1, document, nullptr, 0};
  const RECT all{0, 0, 3, 0};
  const auto run = [&] {
    EXPECT_EQ(zoomer->Update(blended, nullptr, nullptr, 0, SIZE{4, 1}, all, zoomed, nullptr, SIZE{4, 1}, all, 2,
                             nullptr, &blowout, &colour),
              S_OK);
    return Read(zoomed);
  };
  // Clipped white and, with shadows shown, black are marked; the others stay.
  EXPECT_EQ(run(), (std::vector<uint8_t>{0, 255, 255, 200, 255, 150, 90, 200, 10, 200, 64, 128}));
  blowout.bEnabled = 0;
  const std::vector<uint8_t> converted = run();
  EXPECT_EQ(zoomer->LastTileCount(), 1);
  const auto expected = kelvo::test::ReferenceColours(source.string(), monitor.string(), colours);
  ASSERT_EQ(expected.size(), colours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(converted[3 * i + c], expected[i][2 - c], 1.0) << i << " " << c;
  }
  EXPECT_NE(converted[6], 90);  // the conversion did change a colour
  run();
  EXPECT_EQ(zoomer->LastTileCount(), 0);
  KimSetImageUserData(document, reinterpret_cast<void*>(2));  // the document's new profile serial
  run();
  EXPECT_EQ(zoomer->LastTileCount(), 1);
  KIMDeleteImage(document);
  KimICMSetMonitorProfilePath(L"");
  KimICMDeInitColorProfiles();
}

TEST_F(ZoomerTest, PlainZoomerMirrorsAndResizes) {
  // A 100 × 2 grey buffer whose pixel x holds x.
  std::vector<uint8_t> pixels(100 * 2);
  for (int i = 0; i < 200; ++i) pixels[i] = static_cast<uint8_t>(i % 100);
  const STIEImageDataBufferEx source =
      WholeBuffer(pixels.data(), 100, 2, TIEImageBufferType_Gray8, {0, 0});
  auto* zoomer = Keep(new CTIEZoomer());
  auto* same = Keep(new CTIEImage(Managers(), 100, 2, TIEImageBufferType_Gray8, nullptr, 0));
  ASSERT_EQ(zoomer->Zoom(&source, SIZE{100, 2}, same, SIZE{100, 2}, RECT{0, 0, 99, 1}, 1, 0, 2, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(zoomer->LastTileCount(), 2);
  std::vector<uint8_t> mirrored = Read(same);
  EXPECT_EQ(mirrored[0], 99);
  EXPECT_EQ(mirrored[99], 0);
  EXPECT_EQ(mirrored[100 + 36], 63);
  // Enlarging with area average asked for takes bilinear: a smooth ramp.
  auto* wide = Keep(new CTIEImage(Managers(), 200, 4, TIEImageBufferType_Gray8, nullptr, 0));
  ASSERT_EQ(zoomer->Zoom(&source, SIZE{100, 2}, wide, SIZE{200, 4}, RECT{0, 0, 199, 3}, 0, 0, 2, nullptr, nullptr),
            S_OK);
  const std::vector<uint8_t> doubled = Read(wide);
  EXPECT_EQ(doubled[21], 10);   // centre 10.75 → 10.25 between 10 and 11
  EXPECT_EQ(doubled[199], 99);  // the edge repeats
  EXPECT_EQ(zoomer->Zoom(nullptr, SIZE{100, 2}, wide, SIZE{200, 4}, RECT{0, 0, 199, 3}, 0, 0, 2, nullptr, nullptr),
            E_INVALIDARG);
}

}  // namespace
