// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the format tests: a started library with its format descriptions, small files
// with given bytes, and a whole BMP file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "kba/kim/format_table.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace kim_test {

class StartedFormats : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KimBuildFormatDescriptions();
  }
};

// Writes the bytes into a new file of that name in a fresh folder and answers its path.
inline std::wstring WriteTempFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = kelvo::test::MakeTempDir("formats") / name;
  kelvo::test::WriteFileBytes(path, bytes);
  return path.wstring();
}

inline void AppendLittleEndian(std::string& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An uncompressed 24-bit BMP file of the given size with grey pixels.
inline std::string BmpFile(int width, int height) {
  const uint32_t row_bytes = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
  const uint32_t data_size = row_bytes * static_cast<uint32_t>(height);
  std::string bytes = "BM";
  AppendLittleEndian(bytes, 54 + data_size, 4);
  AppendLittleEndian(bytes, 0, 4);
  AppendLittleEndian(bytes, 54, 4);
  AppendLittleEndian(bytes, 40, 4);
  AppendLittleEndian(bytes, static_cast<uint32_t>(width), 4);
  AppendLittleEndian(bytes, static_cast<uint32_t>(height), 4);
  AppendLittleEndian(bytes, 1, 2);
  AppendLittleEndian(bytes, 24, 2);
  AppendLittleEndian(bytes, 0, 4);
  AppendLittleEndian(bytes, data_size, 4);
  AppendLittleEndian(bytes, 2835, 4);
  AppendLittleEndian(bytes, 2835, 4);
  AppendLittleEndian(bytes, 0, 4);  // colours used
  AppendLittleEndian(bytes, 0, 4);  // important colours
  bytes.append(data_size, '\x80');
  return bytes;
}

}  // namespace kim_test
