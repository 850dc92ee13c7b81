// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/filter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "kba/tie/image.h"
#include "kba/tie/tests/engine_test_support.h"

namespace {

// Output pixel (x, y) is the source's pixel (x − margin, y − margin) (the edge repeated),
// inverted; every Apply is counted with the width it computed.
class ShiftInvertFilter : public CTIEFilterSimpleBase {
 public:
  // The margin is the same on all four sides, and one type serves as both working and output type,
  // so Apply can step through both buffers with one pixel size. Margins and types are in place
  // before CreateStorage runs.
  ShiftInvertFilter(STIEManagers managers, ITIETiled* source, int margin, TIEImageBufferType working,
                    bool failPrepare = false)
      : CTIEFilterSimpleBase(managers, source), fail_prepare_(failPrepare) {
    margin_left_ = margin_top_ = margin_right_ = margin_bottom_ = margin;
    working_type_ = output_type_ = working;
    CreateStorage();
  }
  // Counts the attempt before deciding the result, so a failed call shows in the count too.
  HRESULT Prepare() override {
    ++prepares;
    return fail_prepare_ ? E_FAIL : S_OK;
  }
  // The shift needs no offset here: the source buffer begins one margin left of and above the
  // tile, and equal indices in both buffers do the rest. With margin 2, output (5, 5) comes from
  // picture pixel (3, 3). Rows are stepped by each buffer's own stride, which need not equal width
  // times pixel size.
  HRESULT Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) override {
    ++applies;
    widths.push_back(destination.nWidth);
    const int bpp = TIEBytesPerPixel(source.eType);
    for (int y = 0; y < destination.nHeight; ++y) {
      for (int x = 0; x < destination.nWidth; ++x) {
        const uint8_t* from = static_cast<uint8_t*>(source.pData) + ptrdiff_t{y} * source.nStride + x * bpp;
        uint8_t* to = static_cast<uint8_t*>(destination.pData) + ptrdiff_t{y} * destination.nStride + x * bpp;
        for (int k = 0; k < bpp; ++k) to[k] = static_cast<uint8_t>(255 - from[k]);
      }
    }
    return S_OK;
  }
  std::atomic<int> prepares{0};
  std::atomic<int> applies{0};
  std::vector<int> widths;

 private:
  const bool fail_prepare_;
};

// Both helpers assume a picture of 100 × 70, a size that leaves clipped tiles at the right edge.
class FilterTest : public TIEManagersTest {
 protected:
  // The caller owns the returned image and must release it.
  CTIEImage* Source(TIEImageBufferType type) {
    auto* image = new CTIEImage(Managers(), 100, 70, type, nullptr, 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(100) * 70 * TIEBytesPerPixel(type));
    // Neighbouring pixels and rows must differ, or a wrong shift would go unnoticed. In BGR8 a row
    // is 300 bytes: pixel (0, 0) starts with 0, (1, 0) with 21, and (0, 1) with 2101 mod 256 = 53.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 300);
    STIEImageDataBufferEx buffer = WholeBuffer(pixels.data(), 100, 70, type, {0, 0});
    EXPECT_EQ(image->CopyRect(&buffer, 1), S_OK);
    return image;
  }
  // Reads in the object's own type; the last argument 0 copies out, where Source passes 1 to copy
  // in.
  std::vector<uint8_t> Read(ITIETiled* object) {
    std::vector<uint8_t> pixels(static_cast<size_t>(100) * 70 * TIEBytesPerPixel(object->GetBufferType()));
    STIEImageDataBufferEx buffer = WholeBuffer(pixels.data(), 100, 70, object->GetBufferType(), {0, 0});
    EXPECT_EQ(object->CopyRect(&buffer, 0), S_OK);
    return pixels;
  }
};

// Tiles are computed when first read, at their clipped width, once; margins read the source
// around the tile with its edge repeated; another working type converts the source first.
TEST_F(FilterTest, ComputesTilesOnFirstReadFromTheSourceAround) {
  struct Case {
    TIEImageBufferType source;
    int margin;
  };
  for (const Case c : {Case{TIEImageBufferType_BGR8, 0}, Case{TIEImageBufferType_BGR8, 2},
                       Case{TIEImageBufferType_BGR16, 0}}) {
    SCOPED_TRACE(testing::Message() << c.source << " margin " << c.margin);
    CTIEImage* source = Source(c.source);
    auto* filter = new ShiftInvertFilter(Managers(), source, c.margin, TIEImageBufferType_BGR8);
    EXPECT_EQ(filter->GetWidth(), 100);
    EXPECT_EQ(filter->applies, 0);
    const std::vector<uint8_t> out = Read(filter);
    EXPECT_EQ(filter->applies, 4);
    EXPECT_EQ(filter->prepares, 1);
    // The 100 columns split into 64 + 36, so the narrow tile occurs once in each of the two tile
    // rows.
    EXPECT_EQ(std::count(filter->widths.begin(), filter->widths.end(), 36), 2);
    Read(filter);
    EXPECT_EQ(filter->applies, 4);  // read again from the stored tiles
    std::vector<uint8_t> expected(static_cast<size_t>(100) * 70 * 3);
    STIEImageDataBufferEx as8 = WholeBuffer(expected.data(), 100, 70, TIEImageBufferType_BGR8, {0, 0});
    // The source's own conversion to BGR8 is the reference, so the 16-bit case holds the filter's
    // conversion to the same result.
    ASSERT_EQ(source->CopyRect(&as8, 0), S_OK);
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 100; ++x) {
        // Clamping at zero is enough, since the shift only reaches left and up: with margin 2, x =
        // 0, 1 and 2 all read column 0, and x = 3 reads column 1.
        const int sx = std::max(0, x - c.margin), sy = std::max(0, y - c.margin);
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(out[3 * (y * 100 + x) + k], 255 - expected[3 * (sy * 100 + sx) + k]) << x << "," << y;
        }
      }
    }
    filter->Release();
    source->Release();
  }
}

// A stamp query computes nothing and its stamp stays; writing is refused; a failing Prepare
// fails that read alone and is not tried again.
TEST_F(FilterTest, StampsRefusesWritingAndPreparesOnce) {
  CTIEImage* source = Source(TIEImageBufferType_BGR8);
  auto* filter = new ShiftInvertFilter(Managers(), source, 0, TIEImageBufferType_BGR8, true);
  STIETileBuffer tile;
  ASSERT_EQ(filter->LockTileBuffer(1, 0, tile, TIEAccess_Stamp), S_OK);
  const uint32_t stamp = tile.nStamp;
  EXPECT_NE(stamp, 0u);
  EXPECT_EQ(filter->applies, 0);
  EXPECT_EQ(filter->LockTileBuffer(1, 0, tile, TIEAccess_Modify), E_INVALIDARG);
  EXPECT_EQ(filter->LockTileBuffer(1, 0, tile, TIEAccess_Overwrite), E_INVALIDARG);
  // The E_FAIL from Prepare reaches the reader as E_OUTOFMEMORY.
  EXPECT_EQ(filter->LockTileBuffer(1, 0, tile, TIEAccess_Read), E_OUTOFMEMORY);  // Prepare failed
  ASSERT_EQ(filter->LockTileBuffer(1, 0, tile, TIEAccess_Read), S_OK);
  // The stamp handed out before the pixels existed still holds once they are computed.
  EXPECT_EQ(tile.nStamp, stamp);
  filter->ReleaseTileBuffer(tile);
  EXPECT_EQ(filter->prepares, 1);
  // Only the successful read got as far as Apply; the stamp query, the refused writes and the
  // failed read did not.
  EXPECT_EQ(filter->applies, 1);
  filter->Release();
  source->Release();
}

}  // namespace
