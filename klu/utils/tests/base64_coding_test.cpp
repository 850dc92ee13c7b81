// SPDX-License-Identifier: GPL-3.0-or-later
// Base64 encoding: RFC 4648's own examples, and every byte value against the base64 tool.
#include "klu/utils/base64_coding.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

std::string Encoded(std::string_view bytes) {
  std::string text = "left over";
  EXPECT_TRUE(CBase64Coding().Encode(bytes, text));
  return text;
}

TEST(Base64Coding, EncodesTheRfcExamples) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, Encoded(c.bytes)) << c.bytes;
}

TEST(Base64Coding, AgreesWithTheBase64ToolOnEveryByteValue) {
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value ^ (round * 0x5a)));
  }
  bytes.push_back('\xff');  // one byte past a whole group
  const std::filesystem::path file = kelvo::test::MakeTempDir("base64") / "bytes";
  kelvo::test::WriteFileBytes(file, bytes);
  const kelvo::test::RunResult tool = kelvo::test::RunProgram("/usr/bin/base64", {"-w0", file.string()});
  ASSERT_EQ(0, tool.exit_code);
  EXPECT_EQ(tool.out, Encoded(bytes));
}

}  // namespace
