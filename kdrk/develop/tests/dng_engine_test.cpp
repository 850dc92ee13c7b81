// SPDX-License-Identifier: GPL-3.0-or-later
// The develop engine on a real camera DNG: when the raw data is rendered again and when the
// kept stage 4 serves, the size of previews and their info records, regions of interest, and a
// chosen camera-profile file's look in the developed preview.
#include "kdrk/develop/dng_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Holds one engine opened on the chart and measures rendering by counting the "--newStage4--"
// marks that a preview writes to stderr. A count of 1 means the raw data was rendered again, 0
// that the kept render was enough. That kept render lives in the engine, so within a test each
// expected count depends on the calls and parameter changes before it. The last test compares
// pixels instead, developing with two camera profiles that it writes through a Python script.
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
    // Only the develop call is captured, and the capture ends before the early return below, so no
    // later test finds it still open.
    testing::internal::CaptureStderr();
    HIMAGE image = engine_.DevelopPreview(nullptr, nullptr, scale, roi);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(image, HIMAGE{0});
    // No expected count is -1, so a failed develop also fails the caller's comparison.
    if (!image) return -1;
    // The record hangs on the image, so it has to be read before the image is deleted.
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
  // The count is not checked here: this call just brings the kept render up to date with value 3,
  // so that the next one measures the step from 3 to 4 alone.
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
  // The new exposure makes the kept full render useless. The next preview renders at scale 4,
  // which is too coarse for the scale 1 request after it.
  engine_.SetParamValue(4, 0.5f);
  EXPECT_EQ(Renders(4), 1);
  EXPECT_EQ(Renders(1), 1) << "a finer request than the kept render renders again";
  // A coarser scale does not shrink the picture: its size may differ from the full one by no more
  // than the scale's rounding, 2 pixels at scale 2 and 4 at scale 4.
  EXPECT_NEAR(half.cx, full.cx, 2) << "previews have the photo's full pixel size";
  EXPECT_NEAR(quarter.cy, full.cy, 4);
  EXPECT_GT(full.cx, 1000);
}

TEST_F(DngEngine, RegionsRenderOnceAndNeedAKnownOrientation) {
  const float region[4] = {0.25f, 0.25f, 0.75f, 0.75f};
  // Lies within the first region on all sides, which is what lets its render serve this one.
  const float inner[4] = {0.3f, 0.3f, 0.6f, 0.6f};
  EXPECT_EQ(Renders(1, region), 1) << "before any render the whole photo is rendered";
  EXPECT_EQ(Renders(1, region), 0);
  // Drops the whole-photo render that served the region so far; with one render already done, the
  // next call can render the region by itself.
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
  // An engine that never opened a photo must answer with a null image, and a null or missing path
  // must make Open return false.
  CDNGEngine closed;
  EXPECT_EQ(closed.DevelopPreview(nullptr, nullptr, 1, nullptr), HIMAGE{0});
  EXPECT_FALSE(closed.Open(nullptr, nullptr));
  EXPECT_FALSE(closed.Open(L"/nonexistent/a.dng", nullptr));
}

// Writes a camera profile with Python's struct: the photo's colour matrix (exiftool's reading)
// for D65 and, when `turn` is set, a look table that turns every hue by 120 degrees.
fs::path WriteProfile(const fs::path& dir, const std::string& name, bool turn) {
  const fs::path photo = kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng";
  const auto matrix = kelvo::test::RunProgram("/usr/bin/exiftool", {"-n", "-s3", "-ColorMatrix1", photo.string()});
  EXPECT_EQ(matrix.exit_code, 0) << matrix.err;
  // The script lays out a small little-endian TIFF: 8 header bytes, a 2-byte count, 12 bytes for
  // each entry and a 4-byte end mark, then the values. With four tags the values start at 8 + 2 +
  // 48 + 4 = 62; the 72-byte matrix goes there, the table's dimensions at 134 and its data at 146.
  // Values of up to 4 bytes sit inside their entry, padded with zeros. Tags must stay in ascending
  // order, as TIFF requires.
  const std::string script = R"(import struct, sys
from fractions import Fraction
matrix = [Fraction(v).limit_denominator(1000000) for v in sys.argv[2].split()]
tags = [(50721, 10, 9, b''.join(struct.pack('<ii', f.numerator, f.denominator) for f in matrix)),
        (50778, 3, 1, struct.pack('<H', 21))]
if sys.argv[3] == '1':
    tags += [(50981, 4, 3, struct.pack('<3I', 1, 2, 1)), (50982, 11, 6, struct.pack('<6f', 120, 1, 1, 120, 1, 1))]
head = b'IIRC' + struct.pack('<I', 8)
entries, values = b'', b''
at = 8 + 2 + 12 * len(tags) + 4
for tag, kind, count, data in tags:
    if len(data) <= 4:
        entries += struct.pack('<HHI', tag, kind, count) + data.ljust(4, b'\0')
    else:
        entries += struct.pack('<HHII', tag, kind, count, at + len(values))
        values += data
open(sys.argv[1], 'wb').write(head + struct.pack('<H', len(tags)) + entries + struct.pack('<I', 0) + values)
)";
  kelvo::test::WriteFileBytes(dir / "profile.py", script);
  const fs::path profile = dir / name;
  // The matrix travels as one argument holding nine numbers; the script's split also drops the
  // newline at its end.
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {(dir / "profile.py").string(), profile.string(), matrix.out, turn ? "1" : "0"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return profile;
}

TEST_F(DngEngine, TheChosenProfilesLookTableTurnsTheDevelopedHues) {
  const fs::path dir = kelvo::test::MakeTempDir("engine-profile");
  // Only the camera profile acts, and the preview stays in linear ProPhoto RGB.
  for (const UINT group : {52u, 54u, 55u, 57u, 58u, 60u, 62u, 63u, 64u, 87u}) engine_.SetParamValue(group, 0);
  engine_.SetParamValue(17, 4);
  // Deletes its image at the end of the scope, including when an ASSERT leaves the test early. It
  // must not be copied, or two objects would delete the same image.
  struct Preview {
    HIMAGE image;
    ~Preview() { DeletePreviewImage(image); }
    HIMAGE Get() const { return image; }
  };
  const auto develop = [&](const fs::path& profile) {
    engine_.SetParamString(24, kp::Utf8ToWide(profile.string()).c_str());
    return engine_.DevelopPreview(nullptr, nullptr, 4, nullptr);
  };
  // The two profiles differ in the look table alone, so a difference between the previews comes
  // from that table.
  const Preview before{develop(WriteProfile(dir, "chart.dcp", false))};
  const Preview after{develop(WriteProfile(dir, "chart-turned.dcp", true))};
  ASSERT_TRUE(before.image && after.image);
  // The loop below reads three 16-bit words a pixel, which holds only at 48 bits.
  ASSERT_EQ(KIMbpp(before.Get()), 48);
  ASSERT_EQ(KIMWidth(before.Get()), KIMWidth(after.Get()));
  int coloured = 0, worst = 0;
  for (int y = 0; y < KIMHeight(before.Get()); ++y) {
    // The scan length is in bytes, so the row offset is added before the cast to words.
    const auto* a = reinterpret_cast<const uint16_t*>(KIMGetBits(before.Get()) + y * KIMGetScanBytes(before.Get()));
    const auto* b = reinterpret_cast<const uint16_t*>(KIMGetBits(after.Get()) + y * KIMGetScanBytes(after.Get()));
    for (int x = 0; x < KIMWidth(before.Get()); ++x) {
      // Blue, green, red words: red becomes green, green blue and blue red.
      const uint16_t* was = a + 3 * x;
      const uint16_t* is = b + 3 * x;
      // A pixel of blue 100, green 200, red 300 must come out as 200, 300, 100. The largest
      // deviation over the whole picture is kept.
      worst = std::max({worst, std::abs(is[1] - was[2]), std::abs(is[0] - was[1]), std::abs(is[2] - was[0])});
      // Adds 1 when the channels lie more than 2000 apart: 9000, 5000, 6000 has a spread of 4000
      // and counts as coloured.
      coloured += std::max({was[0], was[1], was[2]}) - std::min({was[0], was[1], was[2]}) > 2000;
    }
  }
  // Swapping the channels of a grey pixel changes nothing, so without enough coloured pixels the
  // comparison below would prove little.
  EXPECT_GT(coloured, KIMWidth(before.Get()) * KIMHeight(before.Get()) / 20) << "the chart's patches have colour";
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace kdrk
