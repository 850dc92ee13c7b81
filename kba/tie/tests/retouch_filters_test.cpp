// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/retouch_filters.h"

#include <gtest/gtest.h>

#include <vector>

#include "kba/tie/tests/engine_test_support.h"

namespace {

class RetouchFilterTest : public TIEManagersTest {
 protected:
  // The filter of a width x height picture of the type, read back in the filter's own type.
  template <typename T>
  std::vector<uint8_t> Read(const std::vector<T>& samples, int width, int height, TIEImageBufferType type,
                            CTIEFilterSimpleBase* (*make)(STIEManagers, ITIETiled*), HRESULT* read = nullptr,
                            TIEImageBufferType* output = nullptr) {
    const FilteredPixels filtered = ReadFiltered(Managers(), samples, width, height, type, make);
    if (read) *read = filtered.tile_read;
    if (output) *output = filtered.type;
    return filtered.bytes;
  }
};

// Red pixels become a darkened grey of their brightness, barely red ones partly, others stay.
TEST_F(RetouchFilterTest, AutomaticRedEyeDarkensRedWithASoftEdge) {
  const std::vector<uint8_t> bgr = {20, 30, 200, 50, 63, 100, 90, 90, 90, 10, 10, 40};
  const auto out = Read(bgr, 4, 1, TIEImageBufferType_BGR8, [](STIEManagers m, ITIETiled* s) {
    return static_cast<CTIEFilterSimpleBase*>(new CTIEFilter_RER(m, s, 0, 0, 0, 0));
  });
  EXPECT_EQ(out, (std::vector<uint8_t>{49, 49, 49, 47, 54, 73, 90, 90, 90, 10, 10, 34}));
}

// In colour mode the picked colour, moved to each pixel's brightness, is what is replaced.
TEST_F(RetouchFilterTest, ColourModeReplacesPixelsNearThePickedColour) {
  // Target blue-ish 0x803020 (red 0x20), tolerance 0 (T = 10), strength 50 (D = 137).
  const std::vector<uint8_t> bgr = {0x80, 0x30, 0x20, 0x90, 0x40, 0x30, 0x20, 0x30, 0x80};
  const auto out = Read(bgr, 3, 1, TIEImageBufferType_BGR8, [](STIEManagers m, ITIETiled* s) {
    return static_cast<CTIEFilterSimpleBase*>(new CTIEFilter_RER(m, s, 1, 0x803020, 0, 50));
  });
  // The target itself (luma 52: 137 × 52 / 255 = 27) and a lighter copy of it (luma 68: 36)
  // are replaced whole; a red pixel is left.
  EXPECT_EQ(out, (std::vector<uint8_t>{27, 27, 27, 36, 36, 36, 0x20, 0x30, 0x80}));
}

// 16-bit sources are worked on as 8-bit blue, green, red.
TEST_F(RetouchFilterTest, RedEyeWorksOnEightBitsWhateverTheSource) {
  TIEImageBufferType type = TIEImageBufferType_None;
  const std::vector<uint16_t> bgr = {20 * 257, 30 * 257, 200 * 257};
  const auto out = Read(bgr, 1, 1, TIEImageBufferType_BGR16,
                        [](STIEManagers m, ITIETiled* s) {
                          return static_cast<CTIEFilterSimpleBase*>(new CTIEFilter_RER(m, s, 0, 0, 0, 0));
                        },
                        nullptr, &type);
  EXPECT_EQ(type, TIEImageBufferType_BGR8);
  EXPECT_EQ(out, (std::vector<uint8_t>{49, 49, 49}));
}

TEST_F(RetouchFilterTest, SmoothTakesTheMedianAndSharpenLiftsDetail) {
  constexpr int kSide = 9;
  std::vector<uint8_t> grey(kSide * kSide, 100);
  grey[4 * kSide + 4] = 140;
  const auto median = Read(grey, kSide, kSide, TIEImageBufferType_Gray8, [](STIEManagers m, ITIETiled* s) {
    return static_cast<CTIEFilterSimpleBase*>(new CTIEFilter_SmoothSharpen(m, s, 1));
  });
  EXPECT_EQ(median, std::vector<uint8_t>(kSide * kSide, 100));  // the outlier is gone
  const auto sharp = Read(grey, kSide, kSide, TIEImageBufferType_Gray8, [](STIEManagers m, ITIETiled* s) {
    return static_cast<CTIEFilterSimpleBase*>(new CTIEFilter_SmoothSharpen(m, s, 0));
  });
  EXPECT_EQ(sharp[4 * kSide + 4], 180);
  EXPECT_EQ(sharp[3 * kSide + 3], 95);
  EXPECT_EQ(sharp[0], 100);  // the repeated edge is flat
  // Sharpening a 16-bit picture gives an 8-bit one; a float picture cannot be read.
  TIEImageBufferType type = TIEImageBufferType_None;
  const std::vector<uint16_t> deep(kSide * kSide * 3, 100 * 257);
  Read(deep, kSide, kSide, TIEImageBufferType_BGR16,
       [](STIEManagers m, ITIETiled* s) {
         return static_cast<CTIEFilterSimpleBase*>(new CTIEFilter_SmoothSharpen(m, s, 0));
       },
       nullptr, &type);
  EXPECT_EQ(type, TIEImageBufferType_BGR8);
  HRESULT read = S_OK;
  const std::vector<float> floats(kSide * kSide, 0.5f);
  Read(floats, kSide, kSide, TIEImageBufferType_GrayF,
       [](STIEManagers m, ITIETiled* s) {
         return static_cast<CTIEFilterSimpleBase*>(new CTIEFilter_SmoothSharpen(m, s, 2));
       },
       &read);
  EXPECT_TRUE(FAILED(read));
}

}  // namespace
