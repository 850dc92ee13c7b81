// SPDX-License-Identifier: GPL-3.0-or-later
// The OMFB reader: palette, grey and true-colour files from a path and from an open handle,
// and the headers and lengths it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_loading.h"
#include "platform/win/file_handles.h"
#include "platform/win/sync.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

// Builds small OMFB files byte by byte, loads them with LoadOMFB and compares the resulting images
// with the values written. The builders put a header, then any palette, then the pixels into a
// string; WriteCase stores it in a temporary directory and returns the path for the loader.
// Numbers go in with the machine's own byte order.
void Put32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

// The tag and seven 32-bit fields make 4 + 7 * 4 = 32 bytes, the value stored in the first field.
// The resolution goes in twice and is 0 unless given.
std::string OmfbHeader(uint32_t bits, uint32_t width, uint32_t height, uint32_t dpi = 0) {
  std::string file = "OMFB";
  for (uint32_t value : {32u, 0u, bits, width, height, dpi, dpi}) Put32(file, value);
  return file;
}

// 2 x 2 grey values 0x1234 + index, rows without padding.
std::string GreyOmfb() {
  std::string file = OmfbHeader(16, 2, 2, 300);
  for (uint16_t i = 0; i < 4; ++i) {
    const uint16_t value = 0x1234 + i;
    file.append(reinterpret_cast<const char*>(&value), 2);
  }
  return file;
}

// 3 x 1 at 8 bits: palette entry i is COLORREF red i, green 2i, blue 3i.
std::string PaletteOmfb() {
  std::string file = OmfbHeader(8, 3, 1);
  for (uint32_t i = 0; i < 256; ++i) Put32(file, (i & 0xFF) | ((2 * i) & 0xFF) << 8 | ((3 * i) & 0xFF) << 16);
  // The explicit length keeps the final zero byte, which a plain literal would lose. Indices 5, 6
  // and 7 are the three pixels.
  file += std::string("\x05\x06\x07\x00", 4);
  return file;
}

std::wstring WriteCase(const std::string& name, const std::string& bytes) {
  const auto path = kelvo::test::MakeTempDir() / name;
  kelvo::test::WriteFileBytes(path, bytes);
  return path.wstring();
}

class OmfbReader : public StartedLibrary {};

TEST_F(OmfbReader, GreyFileGivesFortyEightBitImageWithEqualChannels) {
  const HIMAGE image = LoadOMFB(WriteCase("grey.omfb", GreyOmfb()).c_str(), nullptr);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMbpp(image), 48);
  const int stride = KIMGetScanBytes(image);
  for (int y = 0; y < 2; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(KIMGetBits(image) + y * stride);
    for (int x = 0; x < 2; ++x) {
      // File order is memory order here: row 1, pixel 1 holds 0x1234 + 3 = 0x1237.
      const uint16_t expected = static_cast<uint16_t>(0x1234 + y * 2 + x);
      EXPECT_EQ(row[3 * x], expected);
      EXPECT_EQ(row[3 * x + 1], expected);
      EXPECT_EQ(row[3 * x + 2], expected);
    }
  }
  EXPECT_EQ(kim_test::Object(image).x_resolution, 300.0);
  EXPECT_EQ(kim_test::Object(image).resolution_unit, 1u);
  KIMDeleteImage(image);
}

TEST_F(OmfbReader, PaletteFileFromAnOpenHandleIsRewoundAndLeftOpen) {
  const std::wstring path = WriteCase("palette.omfb", PaletteOmfb());
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD read = 0;
  char skipped[5];
  // Moves the file pointer to 5, so the load succeeds only if the reader goes back to the start.
  ASSERT_TRUE(ReadFile(file, skipped, sizeof skipped, &read, nullptr));
  const HIMAGE image = LoadOMFB(nullptr, file);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMbpp(image), 8);
  EXPECT_TRUE(kim_test::SameColor(kim_test::PaletteEntry(image, 7), 7, 14, 21));
  EXPECT_EQ(kim_test::PixelBytes(image)[2], 7);
  // Closing succeeds only if the reader left the caller's handle open.
  EXPECT_TRUE(CloseHandle(file));
  KIMDeleteImage(image);
}

TEST_F(OmfbReader, RefusesBadHeadersAndShortFiles) {
  std::string bad_magic = GreyOmfb();
  bad_magic[0] = 'X';
  std::string bad_size = GreyOmfb();
  // Changes the low byte of the first header field from 32 to 31.
  bad_size[4] = 31;
  // After the two altered headers come a 40-byte grey file one byte short, a cut inside the
  // palette that starts at byte 32, dimensions whose product overflows 32 bits, a depth of 7 with
  // spare pixel bytes, and a tag with no header fields.
  const std::string cases[] = {bad_magic, bad_size, GreyOmfb().substr(0, GreyOmfb().size() - 1),
                               PaletteOmfb().substr(0, 100), OmfbHeader(24, 0x7FFFFFFF, 0x7FFFFFFF),
                               OmfbHeader(7, 1, 1) + std::string(64, '\0'), "OMFB"};
  for (const auto& bytes : cases) {
    EXPECT_EQ(LoadOMFB(WriteCase("bad.omfb", bytes).c_str(), nullptr), 0u);
  }
  EXPECT_EQ(LoadOMFB((kelvo::test::MakeTempDir() / "missing.omfb").wstring().c_str(), nullptr), 0u);
}

}  // namespace
