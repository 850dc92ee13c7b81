// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/tone_filters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kba/tie/tests/engine_test_support.h"

namespace {

// Pictures one pixel high whose samples are the given values, filtered and read back.
class ToneFilterTest : public TIEManagersTest {
 protected:
  using Maker = std::function<CTIEFilterSimpleBase*(STIEManagers, ITIETiled*)>;
  template <typename T>
  std::vector<T> Filtered(const std::vector<T>& samples, TIEImageBufferType type, const Maker& make,
                          HRESULT* read = nullptr) {
    const int width = static_cast<int>(samples.size()) / TIEChannels(type);
    const FilteredPixels filtered = ReadFiltered(Managers(), samples, width, 1, type, make);
    if (read) *read = filtered.tile_read;
    return filtered.As<T>();
  }
  template <typename Filter>
  static Maker Make(int parameter) {
    return [parameter](STIEManagers m, ITIETiled* s) { return new Filter(m, s, parameter); };
  }
};

std::vector<uint8_t> Ramp8() {
  std::vector<uint8_t> v(256);
  for (int i = 0; i < 256; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

std::vector<uint16_t> Ramp16() {
  std::vector<uint16_t> v(65536 / 64);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint16_t>(i * 64 + i % 64);
  return v;
}

TEST_F(ToneFilterTest, NeutralParametersLeaveEveryValueInBothDepths) {
  for (const auto& make : {Make<CTIEFilter_Brightness>(0), Make<CTIEFilter_Contrast>(0)}) {
    EXPECT_EQ(Filtered(Ramp8(), TIEImageBufferType_Gray8, make), Ramp8());
    EXPECT_EQ(Filtered(Ramp16(), TIEImageBufferType_Gray16, make), Ramp16());
  }
  const std::vector<uint8_t> bgr = {30, 60, 90, 0, 255, 7};
  EXPECT_EQ(Filtered(bgr, TIEImageBufferType_BGR8, Make<CTIEFilter_Saturation>(0)), bgr);
}

TEST_F(ToneFilterTest, ExtremesAndWorkedValues) {
  struct Case {
    const char* what;
    std::function<CTIEFilterSimpleBase*(STIEManagers, ITIETiled*)> make;
    std::vector<uint8_t> in, out;
  };
  const Case cases[] = {
      {"brightness -100", Make<CTIEFilter_Brightness>(-100), {0, 77, 255}, {0, 0, 0}},
      {"brightness 100", Make<CTIEFilter_Brightness>(100), {0, 77, 255}, {255, 255, 255}},
      {"contrast -100", Make<CTIEFilter_Contrast>(-100), {0, 77, 255}, {128, 128, 128}},
      {"contrast 100",
       Make<CTIEFilter_Contrast>(100),
       {0, 120, 126, 127, 128, 129, 135, 255},
       {0, 0, 28, 77, 178, 227, 255, 255}},
      {"gamma 100", Make<CTIEFilter_Gamma>(100), {0, 64}, {0, 222}},
      {"gamma -100", Make<CTIEFilter_Gamma>(-100), {200}, {22}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Filtered(c.in, TIEImageBufferType_Gray8, c.make), c.out) << c.what;
  }
  EXPECT_EQ(Filtered<uint16_t>({0, 40000}, TIEImageBufferType_Gray16, Make<CTIEFilter_Brightness>(100)),
            (std::vector<uint16_t>{65535, 65535}));
  EXPECT_EQ(Filtered<uint16_t>({0, 40000}, TIEImageBufferType_Gray16, Make<CTIEFilter_Contrast>(-100)),
            (std::vector<uint16_t>{32768, 32768}));
}

// -100 gives each channel the mean of the three; more pushes it away from the other two.
TEST_F(ToneFilterTest, SaturationMixesTheColourChannels) {
  EXPECT_EQ(Filtered<uint8_t>({30, 60, 90}, TIEImageBufferType_BGR8, Make<CTIEFilter_Saturation>(-100)),
            (std::vector<uint8_t>{60, 60, 60}));
  EXPECT_EQ(Filtered<uint16_t>({3000, 6000, 9000}, TIEImageBufferType_BGR16, Make<CTIEFilter_Saturation>(150)),
            (std::vector<uint16_t>{0, 6000, 13500}));
}

// Grey works with the tables and not with the matrix; float with neither: the read fails.
TEST_F(ToneFilterTest, RefusedSourceTypesFailTheRead) {
  HRESULT read = S_OK;
  Filtered<uint8_t>({1, 2}, TIEImageBufferType_Gray8, Make<CTIEFilter_Saturation>(50), &read);
  EXPECT_TRUE(FAILED(read));
  const std::vector<float> floats = {0.25f, 0.5f};
  Filtered(floats, TIEImageBufferType_GrayF, Make<CTIEFilter_Gamma>(50), &read);
  EXPECT_TRUE(FAILED(read));
  EXPECT_EQ(Filtered<uint8_t>({64}, TIEImageBufferType_Gray8, Make<CTIEFilter_Gamma>(100), &read),
            std::vector<uint8_t>{222});
  EXPECT_EQ(read, S_OK);
}

}  // namespace
