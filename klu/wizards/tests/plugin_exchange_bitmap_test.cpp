// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in exchange files: what is written, read by an independent reader of the layout,
// every depth through a file and back, and the files the reader refuses.
#include "klu/wizards/plugin_exchange_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "kba/runtime.h"
#include "platform/win/text.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A header of the given words followed by `rowBytes` bytes.
std::vector<uint8_t> ExchangeBytes(uint32_t version, uint32_t width, uint32_t height, uint32_t bits, uint32_t stride,
                                   size_t rowBytes) {
  std::vector<uint8_t> bytes(20 + rowBytes, 7);
  const uint32_t header[] = {version, width, height, bits, stride};
  std::memcpy(bytes.data(), header, sizeof(header));
  return bytes;
}

// The layout read by Python's struct module: the five header words, then whether the length
// is the header and height rows of stride bytes.
std::string PythonReading(const fs::path& path) {
  static const char kReader[] =
      "import struct,sys\n"
      "data=open(sys.argv[1],'rb').read()\n"
      "v,w,h,b,s=struct.unpack_from('<IIIII',data,0)\n"
      "print(v,w,h,b,s,len(data)==20+h*s)\n";
  const kelvo::test::RunResult run = kelvo::test::RunProgram("/usr/bin/python3", {"-c", kReader, path.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

class PluginExchangeBitmapTest : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
  const fs::path dir_ = kelvo::test::MakeTempDir("exchange");
};

// Every depth is written as version 1, its sides, depth and the stride of the formula, rows in
// memory order, and comes back through a file as the same image.
TEST_F(PluginExchangeBitmapTest, EveryDepthTravelsThroughAFileUnchanged) {
  const struct {
    int width, height, bits;
    uint32_t stride;
  } cases[] = {{1, 1, 24, 4}, {3, 2, 24, 12}, {5, 3, 8, 8}, {3, 2, 16, 8}, {3, 2, 32, 12}, {3, 2, 48, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const KimImageRef image(imageops_test::RandomPicture(c.width, c.height, c.bits, 9));
    ASSERT_TRUE(image);
    const fs::path path = dir_ / (std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
    ASSERT_TRUE(PluginExchangeBitmap::SaveImage(Wide(path).c_str(), image.Get()));
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 20u + c.stride * c.height);
    EXPECT_EQ(PythonReading(path), "1 " + std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                                       std::to_string(c.bits) + " " + std::to_string(c.stride) + " True\n");
    for (int y = 0; y < c.height; ++y) {
      const uint8_t* row = KIMGetBits(image.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(image.Get());
      EXPECT_EQ(std::memcmp(bytes.data() + 20 + y * c.stride, row, c.stride), 0) << y;
    }
    const KimImageRef back(PluginExchangeBitmap::LoadImage(Wide(path).c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(KIMWidth(back.Get()), c.width);
    EXPECT_EQ(KIMHeight(back.Get()), c.height);
    EXPECT_EQ(KIMbpp(back.Get()), c.bits);
    EXPECT_EQ(imageops_test::PixelBytes(back.Get()), imageops_test::PixelBytes(image.Get()));
  }
}

// A 3-pixel-wide grey record has a stride of 4; the padding byte of every row is written and
// read back as it was.
TEST_F(PluginExchangeBitmapTest, PaddingBytesTravelUnchanged) {
  PluginExchangeBitmap* bitmap = PluginExchangeBitmap::Create(3, 2, 8);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Stride(), 4);
  for (int i = 0; i < 8; ++i) bitmap->Pixels()[i] = static_cast<uint8_t>(10 + i);
  const fs::path path = dir_ / "padded";
  EXPECT_TRUE(bitmap->Save(Wide(path).c_str()));
  bitmap->Free();
  PluginExchangeBitmap* back = PluginExchangeBitmap::Load(Wide(path).c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width(), 3u);
  EXPECT_EQ(back->Height(), 2);
  EXPECT_EQ(back->BitsPerPixel(), 8);
  EXPECT_EQ(std::vector<uint8_t>(back->Pixels(), back->Pixels() + 8),
            (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 16, 17}));
  back->Free();
}

// Sides and depths that cannot travel leave the record without pixels, its stride and bytes
// per pixel set all the same.
TEST_F(PluginExchangeBitmapTest, CreateLeavesSidesAndDepthZeroForWhatCannotTravel) {
  const struct {
    uint32_t width;
    int32_t height, bits, stride;
  } cases[] = {{3, 2, 12, 8}, {0, 2, 24, 0}, {3, 0, 24, 12}, {3, -1, 24, 12}};
  for (const auto& c : cases) {
    PluginExchangeBitmap* bitmap = PluginExchangeBitmap::Create(c.width, c.height, c.bits);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 0u);
    EXPECT_EQ(bitmap->Height(), 0);
    EXPECT_EQ(bitmap->BitsPerPixel(), 0);
    EXPECT_EQ(bitmap->Pixels(), nullptr);
    EXPECT_EQ(bitmap->Stride(), c.stride);
    EXPECT_FALSE(bitmap->Save(Wide(dir_ / "none").c_str()));
    bitmap->Free();
  }
}

// The reader takes every sound file whatever its version word and refuses a header that does
// not fit the stride rule or the file's length.
TEST_F(PluginExchangeBitmapTest, TheReaderTakesOnlyHeadersThatFitTheirFile) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool taken;
  } cases[] = {
      {"sound", ExchangeBytes(1, 3, 2, 24, 12, 24), true},
      {"version 2", ExchangeBytes(2, 3, 2, 24, 12, 24), true},
      {"version 0", ExchangeBytes(0, 3, 2, 24, 12, 24), true},
      {"depth 16", ExchangeBytes(1, 3, 2, 16, 8, 16), true},
      {"depth 32", ExchangeBytes(1, 3, 2, 32, 12, 24), true},
      {"depth 12", ExchangeBytes(1, 3, 2, 12, 8, 16), false},
      {"stride too small", ExchangeBytes(1, 3, 2, 24, 8, 16), false},
      {"stride too large", ExchangeBytes(1, 3, 2, 24, 16, 32), false},
      {"one byte short", ExchangeBytes(1, 3, 2, 24, 12, 23), false},
      {"one byte more", ExchangeBytes(1, 3, 2, 24, 12, 25), false},
      {"no width", ExchangeBytes(1, 0, 2, 24, 0, 0), false},
      {"no height", ExchangeBytes(1, 3, 0, 24, 12, 0), false},
      {"negative height", ExchangeBytes(1, 3, 0xFFFFFFFFu, 24, 12, 0), false},
      // 4 × 0x40000001 wraps to 4 in 32 bits: the length must be checked in 64.
      {"stride times height past 32 bits", ExchangeBytes(1, 4, 0x40000001u, 8, 4, 4), false},
      // (0x80000000 × 8 + 31) / 32 × 4 wraps in 32 bits to a small stride.
      {"width times depth past 32 bits", ExchangeBytes(1, 0x80000000u, 1, 8, 0, 0), false},
      {"header cut", std::vector<uint8_t>(19, 1), false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    const fs::path path = dir_ / c.name;
    WriteBytes(path, c.bytes);
    PluginExchangeBitmap* bitmap = PluginExchangeBitmap::Load(Wide(path).c_str());
    EXPECT_EQ(bitmap != nullptr, c.taken) << c.name;
    if (bitmap) bitmap->Free();
  }
  EXPECT_EQ(PluginExchangeBitmap::Load(Wide(dir_ / "missing").c_str()), nullptr);
}

}  // namespace
