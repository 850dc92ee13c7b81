// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own bitmap format: images of every depth written and read back through the
// bitmap core, an image with its mask and colour keys through a caller's stream, the layout
// of groups and directory, and hand-damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/formats/bmi_codec.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/imageops/transparency.h"
#include "kba/kim_saving.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

class BmiCodec : public StartedLibrary {};

// An image of the size and depth with varied pixels and, below 24 bits, a coloured palette.
KimImageRef Pattern(int width, int height, int depth) {
  const HIMAGE image = KimCreateImageEx(width, height, depth, 1, 0);
  BYTE* bits = KIMGetBits(image);
  for (DWORD i = 0; i < KIMSizeImage(image); ++i) bits[i] = static_cast<BYTE>(i * 37 + i / 7);
  if (depth <= 8) {
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
    for (int i = 0; i < (1 << depth); ++i) table[i] = RGBQUAD{BYTE(i * 3), BYTE(255 - i), BYTE(i * 7), 0};
  }
  return KimImageRef(image);
}

void ExpectSamePixels(HIMAGE expected, HIMAGE actual) {
  ASSERT_EQ(KIMWidth(actual), KIMWidth(expected));
  ASSERT_EQ(KIMHeight(actual), KIMHeight(expected));
  for (int y = 0; y < KIMHeight(expected); ++y) {
    for (int x = 0; x < KIMWidth(expected); ++x) {
      ASSERT_EQ(PixelRgb16(actual, x, y), PixelRgb16(expected, x, y)) << x << "," << y;
    }
  }
}

TEST_F(BmiCodec, EveryDepthRoundTripsThroughTheBitmapCore) {
  const fs::path folder = MakeTempDir();
  for (int depth : {1, 4, 8, 24}) {
    SCOPED_TRACE(depth);
    const KimImageRef image = Pattern(100, 37, depth);
    const fs::path file = folder / ("image" + std::to_string(depth) + ".bmi");
    ASSERT_EQ(KIMSaveImageW(image.Get(), file.wstring().c_str(), kKimFormatBMI, 0, 0, nullptr), 1);
    const KimImageRef loaded = OpenThroughCore(file, kKimFormatBMI, 100, 37, static_cast<UINT>(depth));
    ASSERT_TRUE(loaded);
    ExpectSamePixels(image.Get(), loaded.Get());
  }
  // A 24-bit image 100 pixels wide has rows of 300 bytes and groups of 6000 bytes.
  const std::string bytes = ReadFileBytes(folder / "image24.bmi");
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(bytes.substr(0, 9), "KelvoBMIa");
  const uint32_t image_block = LoadLE32(data + 21 + 3 * 6 + 2);
  EXPECT_EQ(LoadLE16(data + 21 + 3 * 6), 1);
  EXPECT_EQ(LoadLE32(data + image_block + 10), 37u * 300u);
  EXPECT_EQ(LoadLE16(data + image_block + 14), 6000);
}

TEST_F(BmiCodec, MaskAndColourKeysTravelThroughACallersStream) {
  const KimImageRef image = Pattern(21, 9, 8);
  KimImageRef mask(KimCreateImageEx(21, 9, 1, 1, 0));
  for (DWORD i = 0; i < KIMSizeImage(mask.Get()); ++i) KIMGetBits(mask.Get())[i] = static_cast<BYTE>(0xA5 ^ i);
  ASSERT_TRUE(KIMSetImageTransparentEx(image.Get(), mask.Get()));
  const HIMAGE kept_mask = mask.Detach();
  tagKimTransparentKey key{};
  key.kind = 1;
  key.blue = 7;
  ASSERT_TRUE(KIMSetImageTransparent(image.Get(), &key, 1));

  MemoryStream stream(std::string(5, 'x'));
  stream.set_position(5);
  ASSERT_EQ(KIMSaveImageStreamCB(image.Get(), stream.stream(), kKimFormatBMI), 1);

  stream.set_position(5);
  tagKimFileRecord record{};
  tagKimTransparentKey keys[10] = {};
  int key_count = 0;
  ASSERT_EQ(KimGetInfoBMICallback(&record, stream.stream(), keys, &key_count), KIM_OLD_OK);
  EXPECT_EQ(record.frameCount, 2);
  ASSERT_EQ(key_count, 1);
  EXPECT_EQ(keys[0].blue, 7);

  stream.set_position(5);
  const KimImageRef loaded(KIMLoadImageStreamCB(stream.stream(), nullptr));
  ASSERT_TRUE(loaded);
  ExpectSamePixels(image.Get(), loaded.Get());
  const HIMAGE loaded_mask = KIMGetImageTransparentImageEx(loaded.Get());
  ASSERT_NE(loaded_mask, 0u);
  ExpectSamePixels(kept_mask, loaded_mask);
  int loaded_keys = 0;
  const tagKimTransparentKey* loaded_key = KIMGetImageTransparentData(loaded.Get(), &loaded_keys);
  ASSERT_EQ(loaded_keys, 1);
  EXPECT_EQ(loaded_key->blue, 7);
  EXPECT_EQ(stream.position(), static_cast<int64_t>(stream.bytes().size()));
}

// A written file's bytes, for damaging.
std::string WrittenFile(const fs::path& folder) {
  const KimImageRef image = Pattern(30, 20, 8);
  const fs::path file = folder / "sound.bmi";
  EXPECT_EQ(KIMSaveImageW(image.Get(), file.wstring().c_str(), kKimFormatBMI, 0, 0, nullptr), 1);
  return ReadFileBytes(file);
}

WORD InfoOf(const fs::path& folder, const std::string& bytes, int* key_count = nullptr) {
  const fs::path file = folder / "damaged.bmi";
  WriteFileBytes(file, bytes);
  tagKimFileRecord record{};
  tagKimTransparentKey keys[10] = {};
  return KimGetInfoBMI(&record, file.wstring().c_str(), 0, keys, key_count);
}

TEST_F(BmiCodec, DamagedFiles) {
  const fs::path folder = MakeTempDir();
  const std::string sound = WrittenFile(folder);
  const auto* data = reinterpret_cast<const uint8_t*>(sound.data());
  const size_t directory = 21 + 4 * 256;
  const uint32_t keys = LoadLE32(data + directory + 6 + 2);
  const uint32_t image = LoadLE32(data + directory + 18 + 2);
  const size_t first_group = image + 16 + 4 * 256;

  std::string other_ninth = sound;
  other_ninth[8] = 'b';
  EXPECT_EQ(InfoOf(folder, other_ninth), KIM_OLD_OK);
  std::string zero_at_17 = sound;
  zero_at_17[17] = zero_at_17[18] = 0;
  EXPECT_EQ(InfoOf(folder, zero_at_17), KIM_OLD_WRONG_FORMAT);
  std::string eleven_keys = sound;
  eleven_keys.replace(keys, 4, std::string("\x0B\0\0\0", 4));
  int key_count = 0;
  EXPECT_EQ(InfoOf(folder, eleven_keys, &key_count), KIM_OLD_OK);
  EXPECT_EQ(key_count, 10);
  std::string wrong_size = sound;
  wrong_size[image + 10] ^= 1;
  EXPECT_EQ(InfoOf(folder, wrong_size), KIM_OLD_WRONG_FORMAT);
  EXPECT_EQ(InfoOf(folder, sound.substr(0, 30)), KIM_OLD_READ_ERROR);

  // Loading: a group longer than its buffer, and rows cut short, fail without an image.
  std::string long_group = sound;
  long_group.replace(first_group, 2, std::string("\xFF\xFF", 2));
  for (const std::string& bytes : {long_group, sound.substr(0, first_group + 20)}) {
    WriteFileBytes(folder / "damaged.bmi", bytes);
    EXPECT_EQ(KIMLoadImageW(nullptr, (folder / "damaged.bmi").wstring().c_str(), nullptr, 0, 0), 0u);
  }
}

TEST_F(BmiCodec, ImagesTooLargeForTheFormatAreNotSaved) {
  const fs::path folder = MakeTempDir();
  const auto row_source = [](tagKimFileRecord*, BYTE*, int32_t) -> WORD { return KIM_OLD_OK; };
  tagKimFileRecord record{};
  record.bitsPerPixel = 24;
  record.height = 1;
  record.rowSource = row_source;
  record.width = 21845;
  const fs::path wide = folder / "wide.bmi";
  EXPECT_EQ(KimSaveBMIToFile(&record, wide.string().c_str(), 0, nullptr, nullptr, 0, nullptr), KIM_OLD_NO_MEMORY);
  EXPECT_FALSE(fs::exists(wide));
  record.width = 40000;
  const fs::path wider = folder / "wider.bmi";
  EXPECT_EQ(KimSaveBMIToFile(&record, wider.string().c_str(), 0, nullptr, nullptr, 0, nullptr), KIM_OLD_WRITE_ERROR);
  EXPECT_FALSE(fs::exists(wider));
}

}  // namespace
