// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/file_transforms.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kba/formats/tests/jpeg_test_support.h"
#include "kba/imageops/geometric_transforms.h"
#include "kba/kim/crash_points.h"
#include "kba/kim/image_object.h"
#include "kba/kim_codecs.h"
#include "kba/kim_file_transforms.h"
#include "kba/kim_loading.h"
#include "kba/kim_settings.h"
#include "tests/support/picture_files.h"

namespace fs = std::filesystem;

namespace {

using imageops_test::RunTool;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;

// Turns photos on disk through the library's file functions and judges the results with outside
// tools such as djpeg, jpegtran, exiftool and ImageMagick. A typical test makes a picture in its
// own temporary folder, works out the reference, runs the transform and then compares pixels,
// orientation and the names left in the folder. Where a transform overwrites its source, the
// reference has to be taken first. Helpers delete their intermediate files, because a leftover
// would look like a working file of the library. A failing tool called through Output marks the
// test as failed but lets it run on.
std::string Output(const std::vector<std::string>& arguments) {
  const auto run = RunProgram("/usr/bin/env", arguments);
  EXPECT_EQ(run.exit_code, 0) << arguments[0] << ": " << run.err;
  return run.out;
}

// Automatic rotation and JPEG quality are settings of the whole process, so the values found at
// the start are kept in the fixture and put back after each test. Only the quality is set here; a
// test that depends on automatic rotation has to switch it itself.
class FileTransforms : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("file_transforms");
    auto_rotate_ = KimGetAutoRotateImage();
    quality_ = KimGetDefaultJpegQuality();
    KimSetDefaultJpegQuality(90);  // what re-encoded photos are saved with
  }
  void TearDown() override {
    KimSetAutoRotateImage(auto_rotate_);
    KimSetDefaultJpegQuality(quality_);
  }

  // A JPEG of a smooth picture with 2x2 chroma sampling, the orientation value (0: none) and
  // with `thumbnail` an EXIF thumbnail.
  fs::path MakeJpeg(const std::string& name, int width, int height, int orientation, bool thumbnail = false) {
    const KimImageRef picture(imageops_test::SmoothPicture(width, height));
    imageops_test::WritePicture(picture.Get(), dir_ / "source.ppm");
    const fs::path jpeg = dir_ / name;
    RunTool({"cjpeg", "-sample", "2x2", "-quality", "90", "-outfile", jpeg.string(), (dir_ / "source.ppm").string()});
    fs::remove(dir_ / "source.ppm");
    // Value 0 skips exiftool, so no orientation is written. With -n exiftool takes the plain
    // number instead of its descriptive text.
    if (orientation)
      RunTool({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=" + std::to_string(orientation),
               jpeg.string()});
    // The thumbnail is scaled from the pixels as stored, without applying the orientation: 640x480
    // gives 160x120, a landscape thumbnail that can later be told from a turned one.
    if (thumbnail) {
      RunTool({"convert", jpeg.string(), "-resize", "160x120", (dir_ / "thumb.jpg").string()});
      RunTool({"exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + (dir_ / "thumb.jpg").string(),
               jpeg.string()});
      fs::remove(dir_ / "thumb.jpg");
    }
    return jpeg;
  }

  // The decoded pixels of a JPEG as djpeg writes them.
  std::string Decoded(const fs::path& jpeg) { return Output({"djpeg", "-pnm", jpeg.string()}); }

  // Gives the pixels jpegtran produces for the same code, as the reference for a lossless turn.
  // The default -perfect makes jpegtran fail when partial blocks prevent an exact turn, so callers
  // with such sizes pass other switches. The source is only read, and the orientation stored in it
  // has no effect on the turn.
  std::string Jpegtran(int code, const fs::path& jpeg, const std::vector<std::string>& more = {"-perfect"}) {
    std::vector<std::string> command{"jpegtran", "-copy", "all"};
    command.insert(command.end(), more.begin(), more.end());
    command.insert(command.end(), jpeg_test::kJpegtranOperations[code].begin(),
                   jpeg_test::kJpegtranOperations[code].end());
    command.insert(command.end(), {"-outfile", (dir_ / "reference.jpg").string(), jpeg.string()});
    RunTool(command);
    const std::string decoded = Decoded(dir_ / "reference.jpg");
    fs::remove(dir_ / "reference.jpg");
    return decoded;
  }

  // With -s3 and -n exiftool prints the bare number. A file without the tag prints nothing, which
  // atoi turns into 0.
  int Orientation(const fs::path& file) {
    return std::atoi(Output({"exiftool", "-s3", "-n", "-Orientation", file.string()}).c_str());
  }

  std::set<std::string> Files() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  // Turning a file into itself passes one pointer twice, not two equal strings, because camera RAW
  // files are accepted only that way. The last argument 1 asks for all pages of a multi-page file
  // to be turned.
  int Transform(const fs::path& source, const fs::path& destination, int code, int strict = 0) {
    const std::wstring from = source.wstring(), to = destination.wstring();
    return KimTransformBitmapW(from.c_str(), source == destination ? from.c_str() : to.c_str(), code, strict, 1);
  }

  fs::path dir_;
  int auto_rotate_ = 0;
  int quality_ = 0;
};

// Codes 1 to 7 on an upright photo, and code 0 on photos of every orientation, give
// jpegtran's pixels exactly and orientation 1.
TEST_F(FileTransforms, LosslessTurnsMatchJpegtran) {
  // With 2x2 chroma sampling a JPEG block group covers 16x16 pixels, so 64x48 is exactly 4 by 3
  // groups and each of the seven turns can be done without loss.
  const fs::path upright = MakeJpeg("upright.jpg", 64, 48, 1);
  for (int code = 1; code <= 7; ++code) {
    const fs::path out = dir_ / "out.jpg";
    ASSERT_EQ(Transform(upright, out, code), 1) << code;
    EXPECT_EQ(Decoded(out), Jpegtran(code, upright)) << "code " << code;
    fs::remove(out);
  }
  // Indexed by the EXIF orientation, this gives the code that makes the photo upright. Orientation
  // 6 needs code 3, a quarter turn clockwise, and orientation 8 needs code 5, a quarter turn
  // anticlockwise.
  const int upright_codes[9] = {0, 0, 2, 4, 1, 6, 3, 7, 5};
  for (int orientation = 2; orientation <= 8; ++orientation) {
    const fs::path photo = MakeJpeg("tagged.jpg", 64, 48, orientation);
    // The reference is computed before the transform, which overwrites this same file.
    const std::string expected = Jpegtran(upright_codes[orientation], photo);
    ASSERT_EQ(KimTransformByFlagW(photo.wstring().c_str(), photo.wstring().c_str(), 0, 1), 1) << orientation;
    EXPECT_EQ(Decoded(photo), expected) << "orientation " << orientation;
    EXPECT_EQ(Orientation(photo), 1);
  }
  EXPECT_EQ(Files(), (std::set<std::string>{"tagged.jpg", "upright.jpg"})) << "no working file is left";
}

// With automatic rotation on, a photo under orientation 3 turned by code 3 into itself is
// first made upright, so the file turns by a quarter anticlockwise; its thumbnail follows.
TEST_F(FileTransforms, TurnsInPlaceWithTheThumbnailRemade) {
  KimSetAutoRotateImage(1);
  const fs::path photo = MakeJpeg("photo.jpg", 640, 480, 3, true);
  // Orientation 3 needs a half turn and code 3 adds 90 degrees clockwise. Together that is 270
  // degrees clockwise, the same as code 5 on the stored pixels.
  const std::string expected = Jpegtran(5, photo);
  ASSERT_EQ(Transform(photo, photo, 3), 1);
  EXPECT_EQ(Decoded(photo), expected);
  EXPECT_EQ(Orientation(photo), 1);
  const std::string thumbnail = Output({"exiftool", "-b", "-ThumbnailImage", photo.string()});
  ASSERT_FALSE(thumbnail.empty());
  kelvo::test::WriteFileBytes(dir_ / "thumb.jpg", thumbnail);
  const std::string size = Output({"identify", "-format", "%w %h", (dir_ / "thumb.jpg").string()});
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &width, &height), 2);
  // The thumbnail put in was 160x120, so this fails if the old one was carried over unchanged.
  EXPECT_LT(width, height) << "the thumbnail shows the turned picture";
  fs::remove(dir_ / "thumb.jpg");
  EXPECT_EQ(Files(), std::set<std::string>{"photo.jpg"}) << "no backup is left";
}

// A size of partial blocks: trimmed by the lossless turn, or with `strict` re-encoded whole.
TEST_F(FileTransforms, PartialBlocksAreTrimmedOrReencoded) {
  // The width 642 is 40 block groups of 16 pixels and 2 columns more, while the height 480 is
  // exactly 30 groups.
  const fs::path photo = MakeJpeg("photo.jpg", 642, 480, 1);
  const fs::path trimmed = dir_ / "trimmed.jpg", whole = dir_ / "whole.jpg";
  ASSERT_EQ(Transform(photo, trimmed, 3), 1);
  EXPECT_EQ(Decoded(trimmed), Jpegtran(3, photo, {"-trim"}));
  // The fourth argument sets strict, so the result must keep all 642 columns, now as its height.
  ASSERT_EQ(Transform(photo, whole, 3, 1), 1);
  EXPECT_EQ(Output({"identify", "-format", "%w %h", whole.string()}), "480 642");
  RunTool({"convert", photo.string(), "-rotate", "90", (dir_ / "expected.ppm").string()});
  RunTool({"convert", whole.string(), (dir_ / "ours.ppm").string()});
  const KimImageRef expected(imageops_test::ReadPicture(dir_ / "expected.ppm"));
  const KimImageRef ours(imageops_test::ReadPicture(dir_ / "ours.ppm"));
  ASSERT_TRUE(expected.Get() && ours.Get());
  // Re-encoding changes pixel values slightly, so a mean difference is bounded instead of asking
  // for equality. Both pictures were decoded by the same tool, which leaves the extra encoding as
  // the difference measured.
  EXPECT_LT(imageops_test::Compare(ours.Get(), expected.Get(), 0).mean, 2.0) << "one more JPEG generation only";
}

// Codes 8 and 10 depend on the shape of the photo: on a landscape one, 8 gives a byte-for-byte
// copy and 10 turns like code 3. The other formats are decoded and written again, and since PNG
// and these TIFF files lose nothing, their pixels can be compared exactly.
TEST_F(FileTransforms, ShapeCodesAndOtherFormats) {
  const fs::path landscape = MakeJpeg("landscape.jpg", 64, 48, 1);
  ASSERT_EQ(Transform(landscape, dir_ / "copy.jpg", 8), 1) << "code 8 on a landscape photo turns nothing";
  EXPECT_EQ(ReadFileBytes(dir_ / "copy.jpg"), ReadFileBytes(landscape));
  ASSERT_EQ(Transform(landscape, dir_ / "portrait.jpg", 10), 1);
  EXPECT_EQ(Decoded(dir_ / "portrait.jpg"), Jpegtran(3, landscape));

  const KimImageRef picture(imageops_test::RandomPicture(9, 5, 24, 4));
  imageops_test::WritePicture(picture.Get(), dir_ / "picture.ppm");
  RunTool({"convert", (dir_ / "picture.ppm").string(), (dir_ / "picture.png").string()});
  // Transposing swaps x and y, which is what code 6 does, so the 9x5 picture becomes 5x9.
  RunTool({"convert", (dir_ / "picture.ppm").string(), "-transpose", (dir_ / "expected.ppm").string()});
  ASSERT_EQ(Transform(dir_ / "picture.png", dir_ / "picture.png", 6), 1);
  RunTool({"convert", (dir_ / "picture.png").string(), (dir_ / "ours.ppm").string()});
  EXPECT_EQ(ReadFileBytes(dir_ / "ours.ppm"), ReadFileBytes(dir_ / "expected.ppm"));

  // Re-encoded files are turned upright too: a TIFF under orientation 6 as libvips shows it.
  RunTool({"convert", (dir_ / "picture.ppm").string(), "-orient", "RightTop", (dir_ / "tagged.tif").string()});
  // The upright reference has to be made now, while the file still holds its unturned pixels and
  // orientation 6.
  RunTool({"vips", "autorot", (dir_ / "tagged.tif").string(), (dir_ / "upright.ppm").string()});
  const std::wstring tagged = (dir_ / "tagged.tif").wstring();
  ASSERT_EQ(KimTransformByFlagW(tagged.c_str(), tagged.c_str(), 0, 1), 1);
  RunTool({"convert", (dir_ / "tagged.tif").string(), (dir_ / "ours.ppm").string()});
  const KimImageRef turned(imageops_test::ReadPicture(dir_ / "ours.ppm"));
  const KimImageRef shown(imageops_test::ReadPicture(dir_ / "upright.ppm"));
  ASSERT_TRUE(turned.Get() && shown.Get());
  ASSERT_EQ(KIMWidth(turned.Get()), KIMWidth(shown.Get()));
  EXPECT_EQ(imageops_test::Compare(turned.Get(), shown.Get(), 0).largest, 0);
  EXPECT_EQ(Orientation(dir_ / "tagged.tif"), 1);

  // A two-page TIFF: every page turns, or only the first.
  RunTool({"convert", "-size", "6x4", "xc:red", "-size", "8x2", "xc:blue", (dir_ / "pages.tif").string()});
  fs::copy_file(dir_ / "pages.tif", dir_ / "first.tif");
  const std::wstring pages = (dir_ / "pages.tif").wstring(), first = (dir_ / "first.tif").wstring();
  // With the last argument 1 both pages turn, 6x4 to 4x6 and 8x2 to 2x8. With 0 in the next call
  // the second page stays 8x2.
  ASSERT_EQ(KimTransformBitmapW(pages.c_str(), pages.c_str(), 3, 0, 1), 1);
  ASSERT_EQ(KimTransformBitmapW(first.c_str(), first.c_str(), 3, 0, 0), 1);
  EXPECT_EQ(Output({"identify", "-format", "%wx%h ", (dir_ / "pages.tif").string()}), "4x6 2x8 ");
  EXPECT_EQ(Output({"identify", "-format", "%wx%h ", (dir_ / "first.tif").string()}), "4x6 8x2 ");

  // The first 200 bytes cannot hold the whole photo, so decoding must fail, and the failed turn
  // must leave the file's bytes as they were.
  kelvo::test::WriteFileBytes(dir_ / "broken.jpg", ReadFileBytes(landscape).substr(0, 200));
  const std::string broken = ReadFileBytes(dir_ / "broken.jpg");
  EXPECT_EQ(Transform(dir_ / "broken.jpg", dir_ / "broken.jpg", 3), 0);
  EXPECT_EQ(ReadFileBytes(dir_ / "broken.jpg"), broken);
  EXPECT_EQ(Transform(landscape, dir_ / "out.jpg", 12), 0);
  EXPECT_FALSE(fs::exists(dir_ / "out.jpg"));
  EXPECT_EQ(KimTransformBitmapW(nullptr, L"x.jpg", 3, 0, 0), 0);
}

// A transform killed at each step, or failing to write, leaves the original or the whole
// result in place; a failure leaves no working file.
TEST_F(FileTransforms, KilledOrFailingTransformsKeepThePhoto) {
  const fs::path photo = MakeJpeg("photo.jpg", 640, 480, 1);
  const std::string original = ReadFileBytes(photo);
  // The transform runs in a separate program because the crash points end the process with
  // SIGKILL, which would take the test down too.
  const fs::path helper = kelvo::test::TestBinDir() / "kba_imageops_file_transformer";
  struct Case {
    const char* step;
    bool result_in_place;
  };
  for (const Case& c : {Case{kKimStepTransformWritten, false}, Case{kKimStepTransformBackedUp, false},
                        Case{kKimStepTransformReplaced, true}}) {
    kelvo::test::WriteFileBytes(photo, original);
    const auto run = RunProgram(helper, {photo.string(), photo.string(), "3"}, {{kKimCrashAtVariable, c.step}});
    // The exit code 128 + 9 = 137 proves that the named step was reached. A helper that ran past
    // it would end normally, and the checks below would say nothing about a crash.
    ASSERT_EQ(run.exit_code, 128 + SIGKILL) << c.step << ": " << run.err;
    if (c.result_in_place) {
      EXPECT_EQ(Output({"identify", "-format", "%w %h", photo.string()}), "480 640") << c.step;
    } else {
      EXPECT_EQ(ReadFileBytes(photo), original) << c.step;
    }
    // Each case must start with the photo alone, and the check of the file names at the end must
    // see only what the failing run left.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path() != photo) fs::remove(entry.path());  // what the killed process left
    }
  }
  kelvo::test::WriteFileBytes(photo, original);
  // This run has no crash point. The helper gets the extra argument 4096, fails and exits by
  // itself with 1, so unlike a killed process it must have removed its working files.
  const auto limited = RunProgram(helper, {photo.string(), photo.string(), "3", "4096"});
  EXPECT_EQ(limited.exit_code, 1) << limited.err;
  EXPECT_EQ(ReadFileBytes(photo), original);
  EXPECT_EQ(Files(), std::set<std::string>{"photo.jpg"});
}

// A camera RAW file keeps its bytes; its side file takes the new orientation.
TEST_F(FileTransforms, RawFilesChangeOnlyTheirSideFile) {
  KELVO_NEED_CORPORA();
  const fs::path corpora = kelvo::test::CorporaDir();
  KimSetOperatingMode(KimGetOperatingMode());  // the start that makes camera RAW names known
  const fs::path raw = dir_ / "photo.dng";
  fs::copy_file(corpora / "raw-samples" / "colorchart.dng", raw);
  const std::string bytes = ReadFileBytes(raw);
  // A file without an orientation answers 0, which counts as upright, value 1.
  const int before = std::max(Orientation(raw), 1);
  const int read_xmp = KimGetReadFromAdobeXMP();
  KimSetReadFromAdobeXMP(1);
  // Both strings hold the same path but have different addresses, and the call with the two must
  // be refused for a RAW file.
  const std::wstring path = raw.wstring(), other = raw.wstring();
  EXPECT_EQ(KimTransformBitmapW(path.c_str(), other.c_str(), 3, 0, 1), 0) << "two pointers";
  ASSERT_EQ(KimTransformBitmapW(path.c_str(), path.c_str(), 3, 0, 1), 1);
  EXPECT_EQ(ReadFileBytes(raw), bytes);
  ASSERT_TRUE(fs::exists(dir_ / "photo.xmp"));
  // Upright by the old value, then a quarter turn clockwise.
  const int upright[9] = {0, 0, 2, 4, 1, 6, 3, 7, 5};
  const int after = Orientation(dir_ / "photo.xmp");
  // If the file began at 1, nothing is needed to make it upright and code 3 remains. upright[6] is
  // 3, so the side file must then hold 6.
  EXPECT_EQ(KimComposeTransforms(upright[before], 3), upright[after]) << before << " -> " << after;
  // The library reads the new value back from the side file (the orientation item itself
  // still answers the file's own EXIF value first).
  const KimImageRef reread(KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr));
  ASSERT_TRUE(reread.Get());
  // Indexed by orientation: 3, 6 and 8 are the plain turns by 180, 90 and 270 degrees, and the
  // mirrored orientations have 0 here.
  const int angles[9] = {0, 0, 0, 180, 0, 0, 90, 0, 270};
  EXPECT_EQ(KimGetRotateAngleFromFlag(reread.Get()), angles[after]);
  KimSetReadFromAdobeXMP(read_xmp);
}

}  // namespace
