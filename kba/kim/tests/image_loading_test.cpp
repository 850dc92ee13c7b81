// SPDX-License-Identifier: GPL-3.0-or-later
// The stream and file loaders over real files and memory streams: BMP pixels, size, depth
// and format id, and the error codes of files that cannot give an image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/formats/gif_data.h"
#include "kba/kba_error.h"
#include "kba/kim/older_loader.h"
#include "kba/kim/tests/memory_stream.h"
#include "tests/support/started_library.h"
#include "kba/kim_loading.h"
#include "kba/kim_formats.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"
#include "tests/support/test_support.h"

namespace {

// Builds a tiny BMP and a tiny GIF in memory, sends them through the file, stream and older
// loaders, and checks the handle, the pixels and the last error. A test either writes the bytes to
// disk with WriteCase or wraps them in a MemoryStream, then hands a successful result to
// ExpectSmallBmp. The last error is state shared by all calls, so the failure tests read it right
// after the load it belongs to. The test owns each image it gets and releases it with
// KIMDeleteImage.
void Put16(std::string& out, uint16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }
void Put32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

// A 24-bit bottom-up BMP of 3 x 2 pixels: pixel (x, y from the bottom) has blue x * 40,
// green y * 100 and red 7.
std::string SmallBmp() {
  const int width = 3;
  const int height = 2;
  // Three pixels of 3 bytes take 9 bytes, and BMP rows are padded to a multiple of four, hence 12.
  // With the 14 and 40 byte headers the whole file is 54 + 2 * 12 = 78 bytes, which the truncation
  // and offset cases rely on.
  const int row = 12;
  std::string file = "BM";
  Put32(file, 14 + 40 + row * height);
  Put32(file, 0);
  Put32(file, 14 + 40);
  Put32(file, 40);
  Put32(file, width);
  Put32(file, height);
  Put16(file, 1);
  Put16(file, 24);
  for (int i = 0; i < 6; ++i) Put32(file, 0);
  for (int y = 0; y < height; ++y) {
    // The largest values are 2 * 40 = 80 and 1 * 100 = 100, so they fit a signed char and no cast
    // changes them.
    for (int x = 0; x < width; ++x) file += {static_cast<char>(x * 40), static_cast<char>(y * 100), 7};
    file.append(row - width * 3, '\0');
  }
  return file;
}

std::wstring Wide(const std::filesystem::path& path) { return path.wstring(); }

// The name is kept as given because its extension matters to some loads, such as the metadata
// requests for a.wpg or a.tga.
std::filesystem::path WriteCase(const std::string& name, const std::string& bytes) {
  const auto path = kelvo::test::MakeTempDir() / name;
  kelvo::test::WriteFileBytes(path, bytes);
  return path;
}

using kim_test::MemoryStream;

// A failed ASSERT leaves only this helper, so the caller still goes on to KIMDeleteImage with a 0
// handle, which is accepted and answers 0.
void ExpectSmallBmp(HIMAGE image) {
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMWidth(image), 3);
  EXPECT_EQ(KIMHeight(image), 2);
  EXPECT_EQ(KIMbpp(image), 24);
  const BYTE* bits = KIMGetBits(image);
  const int stride = KIMGetScanBytes(image);
  // Row 0 in memory is the bottom row of the picture, the same order as in the file, so y needs no
  // flipping here.
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const BYTE* pixel = bits + y * stride + x * 3;
      EXPECT_EQ(pixel[0], x * 40);
      EXPECT_EQ(pixel[1], y * 100);
      EXPECT_EQ(pixel[2], 7);
    }
  }
  tagKbaFormatInfo info{};
  ASSERT_TRUE(KbaGetFormatInfo(image, info));
  EXPECT_EQ(info.format_id, kKimFormatBMP);
}

class ImageLoading : public StartedLibrary {};

TEST_F(ImageLoading, LoadsBmpFileWithPixelsSizeDepthAndFormat) {
  const auto path = WriteCase("small.bmp", SmallBmp());
  const HIMAGE image = KimLoadImageFromFileW(Wide(path).c_str(), 0, 0, 0xFFFF, nullptr, nullptr, nullptr);
  ExpectSmallBmp(image);
  EXPECT_EQ(KbaGetLastError(), kKbaOk);
  KIMDeleteImage(image);
}

// Ten digits precede the BMP, so offset 10 lands on its "BM". The pixel offset of 54 stored in the
// header counts from there, not from the start of the file: the pixels lie at byte 64.
TEST_F(ImageLoading, LoadsBmpFileByContentAtAnOffset) {
  const auto path = WriteCase("inside.dat", "0123456789" + SmallBmp());
  const HIMAGE image = KimLoadImageFromFileW(Wide(path).c_str(), 10, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
  ExpectSmallBmp(image);
  KIMDeleteImage(image);
}

TEST_F(ImageLoading, LoadsBmpFromMemoryStreamByProbingAndByHint) {
  for (UINT hint : {0u, kKimFormatBMP}) {
    // A new stream for each hint, so that the second load does not start where the first one
    // stopped reading.
    MemoryStream stream(SmallBmp());
    const HIMAGE image = KimLoadImageFromStream(&stream, hint, 0xFFFF, nullptr, nullptr, nullptr);
    ExpectSmallBmp(image);
    EXPECT_EQ(KbaGetLastError(), kKbaOk);
    KIMDeleteImage(image);
  }
}

TEST_F(ImageLoading, NarrowPathLoadsTheSameFile) {
  const auto path = WriteCase("narrow.bmp", SmallBmp());
  // The path's own c_str() is passed, which compiles only where std::filesystem::path holds narrow
  // characters.
  const HIMAGE image = KimLoadImageFromFileA(path.c_str(), 0, 0, 0xFFFF, nullptr, nullptr, nullptr);
  ExpectSmallBmp(image);
  KIMDeleteImage(image);
}

TEST_F(ImageLoading, ProgressStartsAtZeroAndACancelReportsCancelledWithoutFallBack) {
  const auto path = WriteCase("cancel.bmp", SmallBmp());
  struct Calls {
    std::vector<std::pair<int, int>> seen;
  } calls;
  // The lambda captures nothing, so that it can convert to a plain callback; the record of calls
  // reaches it through the user pointer. Its -1 cancels the load at the first report.
  auto cancel = [](int done, int total, void* user) {
    static_cast<Calls*>(user)->seen.emplace_back(done, total);
    return -1;
  };
  const HIMAGE image = KimLoadImageFromFileW(Wide(path).c_str(), 0, 0, 0xFFFF, nullptr, cancel, &calls);
  EXPECT_EQ(image, 0u);
  EXPECT_EQ(KbaGetLastError(), kKbaCancelled);
  // Must stop the test when no call was made, since front() on an empty vector is undefined.
  ASSERT_FALSE(calls.seen.empty());
  EXPECT_EQ(calls.seen.front(), std::make_pair(0, 100));
}

struct FailureCase {
  const char* name;
  std::string bytes;
  int32_t offset;
  int32_t error;
};

// The truncated file keeps 73 of 78 bytes and loses the last padding plus two pixel bytes, so its
// headers are whole and the failure is a read error. Cut to 20 bytes, the file ends inside the
// info header and is not recognised as a BMP at all.
TEST_F(ImageLoading, FilesWithoutAnImageGiveTheirErrorCode) {
  const std::string bmp = SmallBmp();
  const FailureCase cases[] = {
      {"empty.bmp", "", 0, kKbaNoImageData},
      {"offset_at_end.bmp", bmp, static_cast<int32_t>(bmp.size()), kKbaNoImageData},
      {"truncated.bmp", bmp.substr(0, bmp.size() - 5), 0, kKbaReadError},
      {"header_only.bmp", bmp.substr(0, 20), 0, kKbaWrongFormat},
      {"unknown.xyz", "this is not an image at all", 0, kKbaWrongFormat},
      {"no_reader.pcd", std::string("\x0A\x05\x01\x08", 4) + std::string(200, '\0'), 0, kKbaWrongFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = WriteCase(c.name, c.bytes);
    EXPECT_EQ(KimLoadImageFromFileW(Wide(path).c_str(), c.offset, 0, 0xFFFF, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(KbaGetLastError(), c.error);
  }
}

TEST_F(ImageLoading, MissingFileAndNullArgumentsGiveTheirErrorCode) {
  const auto missing = kelvo::test::MakeTempDir() / "missing.bmp";
  EXPECT_EQ(KimLoadImageFromFileW(Wide(missing).c_str(), 0, 0, 0xFFFF, nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(KbaGetLastError(), kKbaCannotOpen);
  EXPECT_EQ(KimLoadImageFromFileW(nullptr, 0, 0, 0xFFFF, nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  EXPECT_EQ(KimLoadImageFromStream(nullptr, 0, 0xFFFF, nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
}

// Width and height sit at bytes 18 and 22, after the 14 byte file header and the 4 byte size
// field. Multiplied out at 3 bytes a pixel they give about 1.4e19, more than a signed 64-bit
// integer holds. Any negative code passes, as the test does not fix which check refuses the file.
TEST_F(ImageLoading, SizeWhosePixelsCannotFitGivesAnErrorCode) {
  std::string bmp = SmallBmp();
  const uint32_t huge = 0x7FFFFFF0;
  std::memcpy(&bmp[18], &huge, 4);
  std::memcpy(&bmp[22], &huge, 4);
  MemoryStream stream(bmp);
  EXPECT_EQ(KimLoadImageFromStream(&stream, 0, 0xFFFF, nullptr, nullptr, nullptr), 0u);
  EXPECT_LT(KbaGetLastError(), 0);
}

// A GIF of 798 bytes whose one frame declares 9000 x 9000 pixels at 8 bits (81 MB): a clear
// code and the end code, nothing else.
std::string GifBomb() {
  std::string file = "GIF89a";
  Put16(file, 9000);
  Put16(file, 9000);
  // The explicit lengths here and below are needed because the literals contain zero bytes, at
  // which a plain conversion would stop.
  file += std::string("\x87\0\0", 3) + std::string(768, '\x40');
  file += '\x2C';
  for (const uint16_t value : {0, 0, 9000, 9000}) Put16(file, value);
  file += std::string("\0\x08\x03\x00\x03\x02\0\x3B", 8);
  return file;
}

// A frame that the stream reader refuses for its size is refused by every path: with and
// without the metadata, through the older entry point and by the older reader itself, and
// never as an image without pixels.
TEST_F(ImageLoading, ABombIsRefusedByEveryLoaderWithoutFallingBack) {
  const auto path = WriteCase("bomb.gif", GifBomb());
  // Confirms that no literal was cut short: 13 bytes of header, 768 of palette, 9 of frame
  // position and size, and 8 to finish make 798.
  ASSERT_EQ(std::filesystem::file_size(path), 798u);
  for (const UINT flags : {0xFFFFu, 0xFFFFu | KIMLOAD_METADATA, KIMLOAD_PIXELS | KIMLOAD_METADATA}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(KimLoadImageFromFileW(Wide(path).c_str(), 0, 0, flags, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(KbaGetLastError(), kKbaNoImageData);
    MemoryStream stream(GifBomb());
    EXPECT_EQ(KimLoadImageFromStream(&stream, 0, flags, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(KbaGetLastError(), kKbaNoImageData);
  }
  EXPECT_EQ(KIMLoadImageOffsetW(nullptr, Wide(path).c_str(), 0, nullptr, 0, 0), 0u);
  tagKimFileRecord record{};
  EXPECT_EQ(KimLoadImageFileOld(nullptr, path.c_str(), 0, 0, &record, -3, nullptr), 0u);
  // The older reader may leave GIF data in the record even when it fails, and the record does not
  // free it. The record starts zeroed, so deleting is harmless if nothing was stored.
  delete record.gifData;
}

// Each file holds a loadable BMP, so the refusal can only come from the extension. The made-up
// error 12345 must survive, which shows that the request returns without setting any error, not
// even success.
TEST_F(ImageLoading, MetadataOnlyRequestForFormatsWithoutStreamReaderGivesNothingAtOnce) {
  for (const char* name : {"a.wpg", "a.mac", "a.tga", "a.bmi"}) {
    SCOPED_TRACE(name);
    const auto path = WriteCase(name, SmallBmp());
    KbaSetLastError(12345);
    EXPECT_EQ(KimLoadImageFromFileW(Wide(path).c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(KbaGetLastError(), 12345);
  }
}

// Here a handle other than 0 does not mean that there are pixels: callers asking for metadata only
// must expect null bits.
TEST_F(ImageLoading, MetadataOnlyRequestGivesAnImageWithoutPixels) {
  MemoryStream stream(SmallBmp());
  const HIMAGE image = KimLoadImageFromStream(&stream, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMGetBits(image), nullptr);
  KIMDeleteImage(image);
}

TEST_F(ImageLoading, ExplorerFrontLoadsPixelsAndNeverAnImageWithoutThem) {
  const auto path = WriteCase("explorer.bmp", SmallBmp());
  const HIMAGE image = KdaLoadImageW(Wide(path).c_str(), nullptr, 1, 0, 0, nullptr, nullptr);
  ExpectSmallBmp(image);
  KIMDeleteImage(image);
}

}  // namespace
