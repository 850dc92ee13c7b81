// SPDX-License-Identifier: GPL-3.0-or-later
// Version resources: compiled from VERSIONINFO statements in the Windows layout, copied out of
// resource modules and queried by path, with damaged blocks refused.
#include "platform/win/version_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/tests/resource_test_support.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::modules::CompileModule;
using kelvo::test::modules::Wide;

// Compiles a version script into a resource module, copies its version block out and checks it in
// two ways: byte by byte against the Windows layout, and through path queries. The script gives
// two language tables and a translation list, so that lookups have siblings to choose between. The
// second test cuts or overwrites lengths in the block or in the file and expects queries to stay
// inside the bytes that are there. Both tests get their blocks through one helper, which returns
// an empty vector when the module reports no version resource.
constexpr char kScript[] = R"(1 VERSIONINFO
 FILEVERSION 1,2,3,4
 PRODUCTVERSION 5,6,0,7
 FILEFLAGSMASK 0x3fL
 FILEOS 0x40004L
 FILETYPE 0x2L
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "FileVersion", "1.0"
      VALUE "CompanyName", "Kelvo\0"
    END
    BLOCK "040704b0"
    BEGIN
      VALUE "FileVersion", "1.0.1"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200, 0x407, 1200
  END
END
)";

std::vector<unsigned char> Block(const std::filesystem::path& module) {
  const std::wstring file = Wide(module);
  // Starts nonzero so that the check for 0 proves the call wrote to it.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<unsigned char> block(size);
  if (size) {
    EXPECT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));
  }
  return block;
}

// The length counts UTF-16 units, so twice as many bytes are copied. char16_t is used because
// wchar_t is wider than two bytes on this platform.
std::u16string TextAt(const void* value, UINT length) {
  std::u16string text(length, u'\0');
  std::memcpy(text.data(), value, length * 2);
  return text;
}

TEST(VersionInfo, TheCompiledBlockHasTheWindowsLayoutAndAnswersItsPaths) {
  const std::filesystem::path dir = MakeTempDir("version");
  const std::vector<unsigned char> block = Block(CompileModule(dir, kScript));
  // The fixed information occupies bytes 40 to 91, so a longer block makes the direct reads below
  // stay in bounds.
  ASSERT_GT(block.size(), 92u);
  // The root: its length, 52 bytes of binary value, the key, then the fixed information on
  // the next multiple of four.
  EXPECT_EQ(block[0] | block[1] << 8, static_cast<int>(block.size()));
  EXPECT_EQ(block[2], 52);
  // The word at offset 4 is the value's type: 0 for binary, 1 for text.
  EXPECT_EQ(block[4], 0);
  // The key has 15 characters and a terminator, 32 bytes in all. Starting at 6 it ends at 38,
  // which is padded to 40, where the fixed information begins.
  EXPECT_EQ(std::memcmp(&block[6], u"VS_VERSION_INFO", 32), 0);
  VS_FIXEDFILEINFO fixed{};
  std::memcpy(&fixed, &block[40], sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // Each pair of script numbers is packed with the first in the high word: 1,2 gives 0x00010002
  // and 3,4 gives 0x00030004.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed.dwProductVersionLS, 7u);
  EXPECT_EQ(fixed.dwFileType, 2u);

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  EXPECT_EQ(length, 52u);
  // The answer points into the caller's block, so it is usable only as long as the block lives.
  EXPECT_EQ(static_cast<unsigned char*>(value) - block.data(), 40);
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // Two language and code page pairs, four words of two bytes each.
  EXPECT_EQ(length, 8u);
  WORD pairs[4];
  std::memcpy(pairs, value, sizeof pairs);
  EXPECT_EQ(pairs[0], 0x409);
  EXPECT_EQ(pairs[3], 1200);
  struct Case {
    const wchar_t* path;
    std::u16string text;
  };
  // Text lengths include the terminator, so "1.0" answers 4 units. The explicit counts keep that
  // zero in the expected strings. The second path differs from the first only in case and must
  // find the same value, and the \0 written out in the script's CompanyName adds no second
  // terminator.
  const Case cases[] = {{L"\\StringFileInfo\\040904b0\\FileVersion", std::u16string(u"1.0\0", 4)},
                        {L"\\stringfileinfo\\040904B0\\fileversion", std::u16string(u"1.0\0", 4)},
                        {L"\\StringFileInfo\\040704b0\\FileVersion", std::u16string(u"1.0.1\0", 6)},
                        {L"\\StringFileInfo\\040904b0\\CompanyName", std::u16string(u"Kelvo\0", 6)}};
  for (const Case& c : cases) {
    ASSERT_TRUE(VerQueryValueW(block.data(), c.path, &value, &length));
    EXPECT_EQ(TextAt(value, length), c.text);
  }
  // Covers a language table that is absent, a block that exists but is no string value, and an
  // unknown name at the top level.
  for (const wchar_t* missing : {L"\\StringFileInfo\\040c04b0\\FileVersion", L"\\StringFileInfo", L"\\Nothing"}) {
    EXPECT_FALSE(VerQueryValueW(block.data(), missing, &value, &length));
  }
}

TEST(VersionInfo, DamagedAndShortenedBlocksAndModulesWithoutOne) {
  const std::filesystem::path dir = MakeTempDir("version");
  std::vector<unsigned char> block = Block(CompileModule(dir, kScript));
  ASSERT_FALSE(block.empty());
  void* value = nullptr;
  UINT length = 0;
  // A copy cut in the middle answers only what lies inside it.
  const std::wstring file = Wide(dir / "test.res");
  // The buffer is longer than the copy and filled with 0xEE, so the bytes after the cut are junk
  // and not convenient zeros. The root's value lies before the cut, while the translation list,
  // last in the script, lies after it.
  std::vector<unsigned char> part(block.size() / 2 + 8, 0xEE);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(block.size() / 2), part.data()));
  EXPECT_TRUE(VerQueryValueW(part.data(), L"\\", &value, &length));
  EXPECT_FALSE(VerQueryValueW(part.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // A copy too short to hold the block's length is refused.
  SetLastError(0);
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, 1, part.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // A child whose length runs past its parent ends the walk instead of being read.
  std::vector<unsigned char> damaged = block;
  const size_t first_child = 92;  // 40 + 52
  // The low byte comes first, so the length becomes 0x7FFF, or 32767 bytes, far more than the
  // parent holds.
  damaged[first_child] = 0xFF;
  damaged[first_child + 1] = 0x7F;
  EXPECT_FALSE(VerQueryValueW(damaged.data(), L"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
  // A file whose root claims more than its resource holds: the copy's root is cut to it.
  std::string bytes = kelvo::test::ReadFileBytes(dir / "test.res");
  const std::u16string key = u"VS_VERSION_INFO";
  const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(key.data()), key.size() * 2));
  ASSERT_NE(at, std::string::npos);
  // The key sits 6 bytes into the block, so at - 6 and at - 5 are the low and high bytes of the
  // root's length.
  bytes[at - 6] = static_cast<char>(0xFF), bytes[at - 5] = static_cast<char>(0x7F);
  kelvo::test::WriteFileBytes(dir / "long.res", bytes);
  const std::vector<unsigned char> cut = Block(dir / "long.res");
  // The size comes from the resource and not from the length the root claims.
  ASSERT_EQ(cut.size(), block.size());
  EXPECT_EQ(cut[0] | cut[1] << 8, static_cast<int>(cut.size()));
  EXPECT_TRUE(VerQueryValueW(cut.data(), L"\\VarFileInfo\\Translation", &value, &length));
  EXPECT_FALSE(VerQueryValueW(cut.data(), L"\\Nothing", &value, &length)) << "the walk ends at the copy's end";
  // A module without a version resource, and a missing file.
  const std::wstring plain = Wide(CompileModule(dir, "1 RCDATA BEGIN 1 END\n", "plain.res"));
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(plain.c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(GetFileVersionInfoSizeW(Wide(dir / "none.res").c_str(), nullptr), 0u);
  EXPECT_FALSE(GetFileVersionInfoW(plain.c_str(), 0, 16, block.data()));
}

}  // namespace
