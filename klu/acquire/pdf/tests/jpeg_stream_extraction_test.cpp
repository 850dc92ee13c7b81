// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/jpeg_stream_extraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/acquire/pdf/tests/acquire_folder_test.h"
#include "klu/acquire/pdf/tests/pdf_test_files.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// A JPEG of the given body size: start of image, a baseline frame header, a start of scan with
// `data` bytes of entropy-coded data, end of image (27 bytes around the data).
std::string TinyJpeg(size_t data) {
  // The explicit length 15 keeps the zero bytes, where a plain C string would end at the first of
  // them. It is two bytes of start of image, two of marker and a segment whose length field says
  // 11.
  std::string jpeg = std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x01\x11\x00", 15);
  // Marker plus a segment of length 8 makes 10 bytes; with the 15 above and the 2 of the end
  // marker that is the fixed 27.
  jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
  // The filler 0x55 is never 0xFF, so no marker can appear inside the data whatever its size.
  jpeg += std::string(data, '\x55');
  return jpeg + "\xFF\xD9";
}

class JpegStreamExtraction : public AcquireFolderTest {
 protected:
  // Gives the number of files written or one of the kAcquire codes. An empty `target` stands for
  // out_, and the slash is added because the function takes the folder with its separator.
  int Extract(const fs::path& source, bool keepWholeCopies = false, const fs::path& target = {}) {
    const fs::path folder = target.empty() ? out_ : target;
    return ExtractJPEGStreams(kp::Utf8ToWide(source.string()), kp::Utf8ToWide(folder.string() + "/"), keepWholeCopies,
                              progress_);
  }
  // Sorting by content lets two folders be compared whatever their file names and the order of the
  // directory listing.
  std::vector<std::string> Contents(const fs::path& folder) const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(folder)) all.push_back(ReadFileBytes(entry.path()));
    std::sort(all.begin(), all.end());
    return all;
  }
  // Makes a picture with ImageMagick in the scratch folder and returns its bytes. The output path
  // has to be the last argument, hence the push_back on the copied options.
  std::string Photo(const std::string& name, std::vector<std::string> options) {
    options.push_back((dir_ / name).string());
    EXPECT_EQ(RunProgram("/usr/bin/convert", options).exit_code, 0);
    return ReadFileBytes(dir_ / name);
  }
};

TEST_F(JpegStreamExtraction, FindsTheStreamsThatForemostCarves) {
  const std::string a = Photo("a.jpg", {"-size", "60x40", "gradient:red-blue"});
  const std::string b = Photo("b.jpg", {"-size", "30x50", "plasma:", "-seed", "2", "-interlace", "JPEG"});
  const std::string c = Photo("c.jpg", {"-size", "44x44", "gradient:white-black", "-colorspace", "Gray"});
  const fs::path source = dir_ / "dump.bin";
  // The second picture follows a run of 513 bytes 0xFF, so its start marker has to be found at the
  // end of fill bytes. The tail holds a start of image with no marker after it and must not count
  // as a fourth picture.
  WriteFileBytes(source, pdf_test::Pattern(3000) + a + std::string(513, '\xFF') + b + pdf_test::Pattern(777, 9) + c +
                             "\xFF\xD8 not a picture");
  EXPECT_EQ(Extract(source), 3);
  for (const char* name : {"dump.0001.jpg", "dump.0002.jpg", "dump.0003.jpg"}) EXPECT_TRUE(fs::exists(out_ / name));
  EXPECT_TRUE(pdf_test::SameBytes(ReadFileBytes(out_ / "dump.0001.jpg"), a));
  EXPECT_TRUE(pdf_test::SameBytes(ReadFileBytes(out_ / "dump.0002.jpg"), b));
  EXPECT_TRUE(pdf_test::SameBytes(ReadFileBytes(out_ / "dump.0003.jpg"), c));
  const auto run =
      RunProgram("/usr/bin/foremost", {"-t", "jpg", "-i", source.string(), "-o", (dir_ / "foremost").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(Contents(dir_ / "foremost" / "jpg") == Contents(out_));
}

TEST_F(JpegStreamExtraction, APlainJpegIsKeptOnlyWhenWholeCopiesAreWanted) {
  const std::string photo = Photo("photo.jpg", {"-size", "64x48", "gradient:yellow-green"});
  // The source is one JPEG from its first byte to its last, so by default nothing is copied and
  // the result is 0; with the flag the whole file comes out as number one.
  EXPECT_EQ(Extract(dir_ / "photo.jpg"), 0);
  EXPECT_TRUE(fs::is_empty(out_));
  EXPECT_EQ(Extract(dir_ / "photo.jpg", true), 1);
  EXPECT_TRUE(pdf_test::SameBytes(ReadFileBytes(out_ / "photo.0001.jpg"), photo));
}

TEST_F(JpegStreamExtraction, AThumbnailInsideTheExifSegmentStaysInside) {
  Photo("thumb.jpg", {"-size", "16x12", "gradient:blue-white"});
  Photo("big.jpg", {"-size", "120x90", "gradient:orange-purple"});
  const auto tag = RunProgram(
      "/usr/bin/exiftool",
      {"-q", "-overwrite_original", "-ThumbnailImage<=" + (dir_ / "thumb.jpg").string(), (dir_ / "big.jpg").string()});
  ASSERT_EQ(tag.exit_code, 0) << tag.err;
  const std::string big = ReadFileBytes(dir_ / "big.jpg");
  ASSERT_NE(big.find(ReadFileBytes(dir_ / "thumb.jpg").substr(0, 20)), std::string::npos);
  // The text in front moves the picture off offset 0, so it is not taken for a plain JPEG file.
  // The thumbnail brings its own start and end markers inside the Exif segment: one output equal
  // to `big` shows that they neither begin nor end a picture.
  WriteFileBytes(dir_ / "container.dat", "header" + big + "trailer");
  EXPECT_EQ(Extract(dir_ / "container.dat"), 1);
  EXPECT_TRUE(pdf_test::SameBytes(ReadFileBytes(out_ / "container.0001.jpg"), big));
}

TEST_F(JpegStreamExtraction, MarkerStructureDecidesWhatIsKept) {
  std::string extended = TinyJpeg(200);
  // Index 3 is the second byte of the frame marker (FF D8 FF C0), so this turns baseline into
  // extended sequential.
  extended[3] = '\xC1';
  std::string filled = TinyJpeg(200);
  // Index 15 is where the start of scan begins, so its marker becomes FF FF FF DA.
  filled.insert(15, "\xFF\xFF");
  // The leading "x" keeps each case from being a plain JPEG file. The size limit lies between 123
  // + 27 = 150 bytes, dropped, and 124 + 27 = 151, kept. The truncated case keeps 100 of 227 bytes
  // and so has no end marker.
  const struct {
    const char* name;
    std::string bytes;
    int kept;
  } cases[] = {
      {"150 bytes", "x" + TinyJpeg(123), 0},
      {"151 bytes", "x" + TinyJpeg(124), 1},
      {"fill before the start", "x\xFF\xFF\xFF" + TinyJpeg(200).substr(1), 1},
      {"fill between segments", "x" + filled, 0},
      {"extended sequential frame", "x" + extended, 0},
      {"truncated", "x" + TinyJpeg(200).substr(0, 100), 0},
  };
  for (const auto& c : cases) {
    // Without emptying the folder, files of an earlier case would enter the count below.
    fs::remove_all(out_);
    fs::create_directories(out_);
    WriteFileBytes(dir_ / "case.bin", c.bytes);
    EXPECT_EQ(Extract(dir_ / "case.bin"), c.kept) << c.name;
    // Counts what is on disk, so the returned number is checked against real files.
    EXPECT_EQ(static_cast<int>(std::distance(fs::directory_iterator(out_), fs::directory_iterator())), c.kept)
        << c.name;
  }
}

TEST_F(JpegStreamExtraction, ErrorsForAMissingSourceAndAnUnwritableFolder) {
  EXPECT_EQ(Extract(dir_ / "missing.bin"), kAcquireCannotOpenSource);
  // The embedded picture has 327 bytes and would be kept, so the second call gets as far as
  // writing. The target folder is expected not to be created on demand.
  WriteFileBytes(dir_ / "one.bin", "x" + TinyJpeg(300));
  EXPECT_EQ(Extract(dir_ / "one.bin", false, dir_ / "no" / "such" / "folder"), kAcquireCannotWrite);
}

}  // namespace
