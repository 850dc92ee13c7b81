// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic enhancement and the batch unsharp keys on camera files of the test corpora.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_exposure.h"
#include "kba/kim_loading.h"
#include "kba/kim_settings.h"
#include "kba/kim_unsharp.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Camera JPEGs large enough to be analysed (one of them a single colour), and a camera RAW file.
std::vector<fs::path> Photos() {
  const fs::path corpora = kelvo::test::CorporaDir();
  return {corpora / "exiftool-images" / "GPS.jpg", corpora / "exiftool-images" / "NikonD70.jpg",
          corpora / "raw-samples" / "colorchart.dng"};
}

class RealPhotos : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KimSetOperatingMode(1);  // camera RAW files load as pictures
    KELVO_NEED_CORPORA();
    photos_ = Photos();
  }
  void TearDown() override {
    KimSetOperatingMode(0);
    StartedLibrary::TearDown();
  }

  static HIMAGE Load(const fs::path& path) {
    return KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
  }

  std::vector<fs::path> photos_;
};

// A sample of pixel (x, y) channel c (0 blue .. 2 red) scaled to 0..255 at either depth.
double Sample(HIMAGE image, int x, int y, int c) {
  const BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
  return KIMbpp(image) == 48 ? reinterpret_cast<const uint16_t*>(row)[3 * x + c] / 257.0 : row[3 * x + c];
}

// Mean absolute difference of two pictures of one size and depth, in 8-bit levels.
double MeanDifference(HIMAGE a, HIMAGE b) {
  double sum = 0;
  for (int y = 0; y < KIMHeight(a); ++y) {
    for (int x = 0; x < KIMWidth(a); ++x) {
      for (int c = 0; c < 3; ++c) sum += std::abs(Sample(a, x, y, c) - Sample(b, x, y, c));
    }
  }
  return sum / (3.0 * KIMWidth(a) * KIMHeight(a));
}

// Detail: the mean absolute difference of each sample from its right and lower neighbours.
double Detail(HIMAGE image) {
  double sum = 0;
  for (int y = 0; y + 1 < KIMHeight(image); ++y) {
    for (int x = 0; x + 1 < KIMWidth(image); ++x) {
      for (int c = 0; c < 3; ++c) {
        const double v = Sample(image, x, y, c);
        sum += std::abs(v - Sample(image, x + 1, y, c)) + std::abs(v - Sample(image, x, y + 1, c));
      }
    }
  }
  return sum / (6.0 * KIMWidth(image) * KIMHeight(image));
}

// Whether every pixel of the picture has the colour of its first.
bool OneColour(HIMAGE image) {
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) {
      for (int c = 0; c < 3; ++c) {
        if (Sample(image, x, y, c) != Sample(image, 0, 0, c)) return false;
      }
    }
  }
  return true;
}

// The enhancement changes every photo with detail, within reason, and leaves a single-colour
// photo a single colour. The exposure step's tone weights are its strength, so strengths 40
// and 70 move a photo 0.4 and 0.7 times as far as strength 100 does.
TEST_F(RealPhotos, AutomaticEnhancementRunsAndFollowsTheStrength) {
  for (const fs::path& photo : photos_) {
    SCOPED_TRACE(photo.filename().string());
    const KimImageRef original(Load(photo));
    ASSERT_TRUE(original);
    ASSERT_TRUE(KIMbpp(original.Get()) == 24 || KIMbpp(original.Get()) == 48) << KIMbpp(original.Get());
    const KimImageRef enhanced(KimCreateImageFromEx(original.Get(), 1));
    ASSERT_EQ(KimAIPAutoEnhance(enhanced.Get(), 1, nullptr, nullptr), 1);
    if (OneColour(original.Get())) {
      EXPECT_TRUE(OneColour(enhanced.Get()));
      continue;
    }
    const double changed = MeanDifference(original.Get(), enhanced.Get());
    EXPECT_GT(changed, 1);
    EXPECT_LT(changed, 60);
    std::map<int, double> moved;
    for (const int strength : {40, 70, 100}) {
      const KimImageRef exposed(KimCreateImageFromEx(original.Get(), 1));
      ASSERT_EQ(KimAIPEnhanceExposureEx(exposed.Get(), 1, 1, 0, strength, -1, nullptr, nullptr), 1);
      moved[strength] = MeanDifference(original.Get(), exposed.Get());
    }
    EXPECT_GT(moved[100], 1);
    for (const int strength : {40, 70}) EXPECT_NEAR(moved[strength] / moved[100], strength / 100.0, 0.03) << strength;
  }
}

// The batch unsharp element's keys: "Strength" 50, "Radius" 7 (tenths of a pixel), "Treshold"
// 2 and "Luminosity" 0 or 1, the Gaussian for radii up to 600. Detail rises; with the luminosity
// key every pixel moves its three channels alike, so their differences stay.
TEST_F(RealPhotos, UnsharpWithTheBatchKeysRaisesDetail) {
  struct Keys {
    int strength, radius, treshold, luminosity;
  };
  for (const fs::path& photo : photos_) {
    SCOPED_TRACE(photo.filename().string());
    const KimImageRef original(Load(photo));
    ASSERT_TRUE(original);
    for (const Keys& keys : {Keys{50, 7, 2, 0}, Keys{150, 20, 0, 1}, Keys{80, 700, 10, 0}}) {
      const KimImageRef sharpened(KimCreateImageFromEx(original.Get(), 1));
      ASSERT_EQ(KimAIPUnsharp(sharpened.Get(), keys.strength, keys.radius, keys.treshold, keys.luminosity,
                              keys.radius <= 600 ? 1 : 0, nullptr, nullptr),
                1);
      // A flat photo (one of the samples is a single colour) stays flat.
      const double detail = Detail(original.Get());
      if (detail == 0) {
        EXPECT_EQ(MeanDifference(original.Get(), sharpened.Get()), 0);
      } else {
        EXPECT_GT(Detail(sharpened.Get()), detail) << keys.strength << " " << keys.radius;
      }
      if (!keys.luminosity) continue;
      int64_t moved = 0, unclipped = 0;
      for (int y = 0; y < KIMHeight(original.Get()); ++y) {
        for (int x = 0; x < KIMWidth(original.Get()); ++x) {
          bool clipped = false;
          for (int c = 0; c < 3; ++c) {
            const double v = Sample(sharpened.Get(), x, y, c);
            clipped = clipped || v <= 0 || v >= 255;
          }
          if (clipped) continue;
          ++unclipped;
          const double before = Sample(original.Get(), x, y, 2) - Sample(original.Get(), x, y, 1);
          const double after = Sample(sharpened.Get(), x, y, 2) - Sample(sharpened.Get(), x, y, 1);
          moved += std::abs(before - after) > 0.01;
        }
      }
      EXPECT_EQ(moved, 0) << "of " << unclipped;
    }
  }
}

}  // namespace
