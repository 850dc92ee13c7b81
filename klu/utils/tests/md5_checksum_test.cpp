// SPDX-License-Identifier: GPL-3.0-or-later
// MD5 digests: the test vectors of RFC 1321, files around the read block size against
// md5sum, UTF-16LE text made by iconv, and files that cannot be read.
#include "klu/utils/md5_checksum.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The length comes from size(), so zero bytes inside the data are digested like any others.
std::wstring Md5Of(const std::string& bytes) {
  return CMD5Checksum::GetMD5(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::wstring Md5SumOf(const fs::path& file) {
  const auto result = kelvo::test::RunProgram("/usr/bin/md5sum", {file.string()});
  // This is EXPECT and not ASSERT because a fatal assertion can only be used in a function that
  // returns void.
  EXPECT_EQ(0, result.exit_code) << result.err;
  // md5sum prints 32 hexadecimal digits and then the file name; only the digits are compared.
  return kp::Utf8ToWide(result.out.substr(0, 32));
}

TEST(Md5, TheVectorsOfTheStandardAgree) {
  struct Case {
    const char *text, *digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  const fs::path folder = kelvo::test::MakeTempDir("md5");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each vector goes through the memory overload and then through the file overload, and both
    // must give the same digest.
    EXPECT_EQ(kp::Utf8ToWide(c.digest), Md5Of(c.text));
    const fs::path file = folder / "vector.bin";
    kelvo::test::WriteFileBytes(file, c.text);
    EXPECT_EQ(kp::Utf8ToWide(c.digest), CMD5Checksum::GetMD5(file.wstring().c_str()));
  }
}

TEST(Md5, FilesAroundTheBlockSizesAgreeWithMd5sum) {
  const fs::path folder = kelvo::test::MakeTempDir("md5");
  // MD5 pads with one byte and an eight-byte length up to a multiple of 64. 55 + 1 + 8 fills one
  // block exactly, while 56 bytes already need a second one.
  for (const size_t size : {55u, 56u, 63u, 64u, 65u, 1023u, 1024u, 1025u, 4097u, 300000u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // 131 is odd, so the pattern passes through all 256 byte values before it repeats. Adding the
    // size gives files of neighbouring sizes different bytes from the start.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + size) & 0xFF);
    const fs::path file = folder / ("data" + std::to_string(size));
    kelvo::test::WriteFileBytes(file, bytes);
    const std::wstring expected = Md5SumOf(file);
    EXPECT_EQ(expected, CMD5Checksum::GetMD5(file.wstring().c_str()));
    CMD5Checksum pieces;  // fed in uneven pieces
    // 37 does not divide 64, so pieces cross block borders: the second one covers bytes 37 to 73.
    // Update must carry the rest of a block over to the next call.
    for (size_t at = 0; at < size; at += 37)
      pieces.Update(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min<size_t>(37, size - at));
    EXPECT_EQ(expected, pieces.Final());
  }
}

TEST(Md5, UnicodeTextDigestsItsUtf16LittleEndianBytes) {
  const fs::path folder = kelvo::test::MakeTempDir("md5");
  const std::wstring text = L"Fotky z léta – Žďár 😀";
  kelvo::test::WriteFileBytes(folder / "text.txt", kp::WideToUtf8(text));
  const auto converted = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "iconv -f UTF-8 -t UTF-16LE text.txt > text16.bin"}, {}, folder);
  ASSERT_EQ(0, converted.exit_code) << converted.err;
  // The emoji takes two UTF-16 units, a surrogate pair. iconv writes no byte order mark for
  // UTF-16LE, so the digests agree only if the converted text has none either.
  EXPECT_EQ(Md5SumOf(folder / "text16.bin"), Md5Of(kp::WideToUtf16LEBytes(text, false)));
}

TEST(Md5, WhatCannotBeReadGivesAnEmptyText) {
  const fs::path folder = kelvo::test::MakeTempDir("md5");
  EXPECT_EQ(L"", CMD5Checksum::GetMD5((folder / "missing").wstring().c_str()));
  EXPECT_EQ(L"", CMD5Checksum::GetMD5(folder.wstring().c_str())) << "a folder";
  EXPECT_EQ(L"", CMD5Checksum::GetMD5(nullptr, 4));
  // A null pointer is refused only when it comes with a length. With length 0 it is valid empty
  // input and gives the digest of no bytes, which a caller can tell from the empty text of a
  // failure.
  EXPECT_EQ(L"d41d8cd98f00b204e9800998ecf8427e", CMD5Checksum::GetMD5(nullptr, 0));
}

}  // namespace
