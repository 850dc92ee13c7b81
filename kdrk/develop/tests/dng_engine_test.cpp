// SPDX-License-Identifier: GPL-3.0-or-later
// The develop engine on a real camera DNG: when the raw data is rendered again and when the
// kept stage 4 serves, the size of previews and their info records, regions of interest.
#include "kdrk/develop/dng_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

class DngEngine : public StartedCameraRawLibrary {
 protected:
  void SetUp() override {
    StartedCameraRawLibrary::SetUp();
    KELVO_NEED_CORPORA();
    const fs::path photo = kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng";
    ASSERT_TRUE(engine_.Open(kp::Utf8ToWide(photo.string()).c_str(), nullptr));
    engine_.SetParamValue(56, 0);  // no sharpening: the tests look at rendering, not at filters
  }
  void TearDown() override {
    engine_.Close();
    StartedCameraRawLibrary::TearDown();
  }

  // The number of raw renders of one preview, and the preview's size.
  int Renders(int scale, const float* roi = nullptr, SIZE* size = nullptr) {
    testing::internal::CaptureStderr();
    HIMAGE image = engine_.DevelopPreview(nullptr, nullptr, scale, roi);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(image, HIMAGE{0});
    if (!image) return -1;
    const auto* info = static_cast<const tagPreviewInfo*>(KimGetImageUserData(image));
    EXPECT_EQ(info->size, 24u);
    EXPECT_EQ(info->scale, static_cast<UINT>(scale));
    if (size) *size = SIZE{KIMWidth(image), KIMHeight(image)};
    DeletePreviewImage(image);
    int count = 0;
    for (size_t at = log.find("--newStage4--"); at != std::string::npos; at = log.find("--newStage4--", at + 1)) ++count;
    return count;
  }

  CDNGEngine engine_;
};

TEST_F(DngEngine, ParametersOfThePostProcessingReuseTheKeptRender) {
  EXPECT_EQ(Renders(4), 1);
  engine_.SetParamValue(7, 30);  // contrast
  EXPECT_EQ(Renders(4), 0);
  engine_.SetParamValue(4, 0.5f);  // exposure
  EXPECT_EQ(Renders(4), 1);
  engine_.SetParamValue(15, 3);
  Renders(4);
  engine_.SetParamValue(15, 4);
  EXPECT_EQ(Renders(4), 0) << "artifact passes are post-processing";
  engine_.SetParamValue(15, 5);
  EXPECT_EQ(Renders(4), 1) << "the refined demosaicing is rendering";
  engine_.SetParamValue(69, 1);
  engine_.SetParamValue(84, 1);
  EXPECT_EQ(Renders(4), 0) << "ignored ids change nothing";
}

TEST_F(DngEngine, CoarserRequestsAreServedFromAFinerRender) {
  SIZE full{}, half{}, quarter{};
  EXPECT_EQ(Renders(1, nullptr, &full), 1);
  EXPECT_EQ(Renders(2, nullptr, &half), 0);
  EXPECT_EQ(Renders(4, nullptr, &quarter), 0);
  engine_.SetParamValue(4, 0.5f);
  EXPECT_EQ(Renders(4), 1);
  EXPECT_EQ(Renders(1), 1) << "a finer request than the kept render renders again";
  EXPECT_NEAR(half.cx, full.cx, 2) << "previews have the photo's full pixel size";
  EXPECT_NEAR(quarter.cy, full.cy, 4);
  EXPECT_GT(full.cx, 1000);
}

TEST_F(DngEngine, RegionsRenderOnceAndNeedAKnownOrientation) {
  const float region[4] = {0.25f, 0.25f, 0.75f, 0.75f};
  const float inner[4] = {0.3f, 0.3f, 0.6f, 0.6f};
  EXPECT_EQ(Renders(1, region), 1) << "before any render the whole photo is rendered";
  EXPECT_EQ(Renders(1, region), 0);
  engine_.SetParamValue(4, 1.0f);
  SIZE size{};
  EXPECT_EQ(Renders(1, region, &size), 1);
  EXPECT_EQ(Renders(1, inner), 0) << "a region inside the rendered one is served from it";
  EXPECT_GT(size.cx, 1000) << "the region sits in a picture of the photo's size";
}

TEST_F(DngEngine, SupportsTheDevelopParametersOfAMosaicPhoto) {
  for (const int id : {1, 12, 14, 15, 24, 41, 50, 69, 83, 87, 89}) EXPECT_TRUE(engine_.IsParamSupported(id)) << id;
  for (const int id : {0, 13, 39, 40, 51, 70, 88, 90}) EXPECT_FALSE(engine_.IsParamSupported(id)) << id;
  EXPECT_GT(engine_.GetParamValue(37), 2000);
  CDNGEngine closed;
  EXPECT_EQ(closed.DevelopPreview(nullptr, nullptr, 1, nullptr), HIMAGE{0});
  EXPECT_FALSE(closed.Open(nullptr, nullptr));
  EXPECT_FALSE(closed.Open(L"/nonexistent/a.dng", nullptr));
}

}  // namespace
}  // namespace kdrk
