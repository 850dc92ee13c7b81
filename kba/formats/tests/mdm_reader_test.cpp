// SPDX-License-Identifier: GPL-3.0-or-later
// The MDM reader: containers built here around cjpeg files through the byte substitution,
// with djpeg's pixels; the version block; damaged containers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/formats/mdm_codec.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

class MdmReader : public StartedLibrary {};

// Real bytes as the file stores them.
std::string Encode(const std::string& plain) {
  const std::array<uint8_t, 256> table = MdmSubstitution();
  std::array<uint8_t, 256> inverse{};
  for (int i = 0; i < 256; ++i) inverse[table[i]] = static_cast<uint8_t>(i);
  std::string out;
  for (char c : plain) out += static_cast<char>(inverse[static_cast<uint8_t>(c)]);
  return out;
}

std::string Counted(const std::string& text) {
  if (text.size() < 255) return std::string(1, char(text.size())) + text;
  return "\xFF"s + char(text.size() & 0xFF) + char(text.size() >> 8) + text;
}

std::string Le32(uint32_t value) {
  return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string Container(const std::string& signature, const std::string& version, const std::string& jpeg,
                      bool block) {
  return Encode(Counted(signature) + Counted(version) + Counted("first") + Counted(std::string(300, 't')) +
                (block ? std::string(32, '\x05') : "") + Counted("last") + Le32(static_cast<uint32_t>(jpeg.size())) +
                jpeg);
}

TEST_F(MdmReader, ReadsTheEmbeddedJpegWithDjpegsPixels) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 8 src.ppm && cjpeg -quality 90 src.ppm > src.jpg && "
                   "djpeg src.jpg > back.ppm");
  const std::string jpeg = ReadFileBytes(folder / "src.jpg");
  const struct {
    const char* name;
    const char* signature;
    const char* version;
    bool block;
  } cases[] = {
      {"version 1.4, no block", "#7321", "1.4", false},
      {"version 1.5 with its block", "#7320", "1.5", true},
      {"version 2 with its block", "#7321", "2", true},
      {"no version counts as 1", "#7321", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderResult result;
    ReadWith(&KimLoadMDMFromStream, Container(c.signature, c.version, jpeg, c.block), result);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, kKimFormatMDM);
    EXPECT_EQ(result.context.flags, kDecodeFlags);
    ExpectPixelsLikeImageMagick(result.image(), folder / "back.ppm", 0);
  }
  WriteFileBytes(folder / "photo.mdm", Container("#7321", "2", jpeg, true));
  const KimImageRef image = OpenThroughCore(folder / "photo.mdm", kKimFormatMDM, 37, 23, 24);
  ASSERT_TRUE(image);
  ExpectPixelsLikeImageMagick(image.Get(), folder / "back.ppm", 0);
}

TEST_F(MdmReader, RefusesDamagedContainers) {
  const std::string jpeg = "\xFF\xD8\xFF\xD9"s;
  const std::string whole = Container("#7321", "1", jpeg, false);
  ExpectRefusals(&KimLoadMDMFromStream, {
      {"empty signature", Container("", "1", jpeg, false), kKbaFailed},
      {"other signature", Container("#7322", "1", jpeg, false), kKbaUnsupported},
      {"image length 0", Container("#7321", "1", "", false), kKbaNoImageData},
      {"long length 0", Encode("\xFF\x00\x00"s), kKbaNoImageData},
      {"cut image", whole.substr(0, whole.size() - 2), kKbaReadError},
      {"image length beyond the file", Encode(Counted("#7321") + Counted("1") + Counted("") + Counted("") +
                                              Counted("") + Le32(0x7FFFFFF0)),
       kKbaReadError},
  });
  ReaderResult no_flags;
  ReadWith(&KimLoadMDMFromStream, whole, no_flags, 0);
  EXPECT_EQ(no_flags.code, kKbaBadArgument);
}

}  // namespace
