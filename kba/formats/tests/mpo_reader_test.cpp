// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-picture reader: files joined here from two cjpeg files with an index that
// exiftool reads; the second page equals djpeg's decoding of what exiftool extracts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/formats/mpo_codec.h"
#include "kba/formats/tests/jpeg_test_support.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim_pages.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using jpeg_test::Cjpeg;
using jpeg_test::Djpeg;
using jpeg_test::ImagePixels;
using jpeg_test::PhotoPicture;
using kelvo::test::MakeTempDir;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

class MpoReader : public StartedLibrary {};

std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }
std::string Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  return Be16(tag) + Be16(type) + Be32(count) + Be32(value);
}

// Joins JPEG files into a multi-picture file: the first gets an "MPF" APP2 segment after its
// start marker whose big-endian index names every image. `number_of_images` goes into an
// entry after the MP entries (0: none); `before` is an APP2 segment put ahead of the index.
std::string JoinPictures(const std::vector<std::string>& jpegs, uint32_t number_of_images = 0,
                         const std::string& before = {}) {
  const uint32_t entries = number_of_images ? 3 : 2;
  const uint32_t ifd_bytes = 2 + 12 * entries + 4;
  const uint32_t records = static_cast<uint32_t>(16 * jpegs.size());
  const uint32_t index_bytes = 8 + ifd_bytes + records;
  const uint32_t segment_bytes = 2 + 2 + 4 + index_bytes;
  const uint32_t header_position = static_cast<uint32_t>(2 + before.size() + 2 + 2 + 4);
  std::string index = "MM" + Be16(42) + Be32(8) + Be16(entries) + Entry(0xB000, 7, 4, 0x30313030) +
                      Entry(0xB002, 7, records, 8 + ifd_bytes);
  if (number_of_images) index += Entry(0xB001, 4, 1, number_of_images);
  index += Be32(0);
  uint32_t position = static_cast<uint32_t>(jpegs[0].size() + before.size() + segment_bytes);
  for (size_t i = 0; i < jpegs.size(); ++i) {
    const uint32_t size = static_cast<uint32_t>(i == 0 ? position : jpegs[i].size());
    index += Be32(i == 0 ? 0x20030000 : 0) + Be32(size) + Be32(i == 0 ? 0 : position - header_position) + Be32(0);
    if (i > 0) position += size;
  }
  std::string file = jpegs[0].substr(0, 2) + before + "\xFF\xE2" + Be16(segment_bytes - 2) + std::string("MPF\0", 4) +
                     index + jpegs[0].substr(2);
  for (size_t i = 1; i < jpegs.size(); ++i) file += jpegs[i];
  return file;
}

TEST_F(MpoReader, FurtherImagesBecomePagesAsExiftoolSeesThem) {
  const fs::path folder = MakeTempDir();
  const std::string left = Cjpeg(folder, PhotoPicture(64, 48), {"-quality", "90"});
  const std::string right = Cjpeg(folder, PhotoPicture(40, 30), {"-quality", "70"});
  const std::string mpo = JoinPictures({left, right});
  WriteFileBytes(folder / "pair.mpo", mpo);
  const auto extracted = RunProgram(ReferenceTool("exiftool"), {"-b", "-MPImage2", (folder / "pair.mpo").string()});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  ASSERT_EQ(extracted.out, right);

  ReaderResult all;
  ReadWith(&KimLoadMPOFromStream, mpo, all, kDecodeFlags | KIMLOAD_FRAME_COUNT | KIMLOAD_ALL_FRAMES | KIMLOAD_NO_ICM);
  ASSERT_EQ(all.code, kKbaOk);
  EXPECT_EQ(all.context.formatId, static_cast<int32_t>(kKimFormatMPO));
  EXPECT_EQ(all.context.frameCount, 2);
  ASSERT_EQ(KimGetPageCount(all.image()), 2);
  EXPECT_EQ(ImagePixels(all.image()).pixels, Djpeg(folder, left).pixels);
  EXPECT_EQ(ImagePixels(KimGetPage(all.image(), 2)).pixels, Djpeg(folder, extracted.out).pixels);

  ReaderResult first;
  ReadWith(&KimLoadMPOFromStream, mpo, first, kDecodeFlags | KIMLOAD_FRAME_COUNT | KIMLOAD_NO_ICM);
  ASSERT_EQ(first.code, kKbaOk);
  EXPECT_EQ(first.context.frameCount, 2);
  EXPECT_EQ(KimGetPageCount(first.image()), 1);
  // Through the bitmap core by the file's name. (Its information front knows the file by its
  // JPEG signature and reads it as a JPEG file.)
  const KimImageRef through_core(KimLoadImageFromFileW((folder / "pair.mpo").wstring().c_str(), 0, 0,
                                                       KIMLOAD_PIXELS | KIMLOAD_ALL_FRAMES, nullptr, nullptr, nullptr));
  ASSERT_TRUE(through_core);
  EXPECT_EQ(KimGetPageCount(through_core.Get()), 2);
}

TEST_F(MpoReader, IndexVariants) {
  const fs::path folder = MakeTempDir();
  const std::string a = Cjpeg(folder, PhotoPicture(16, 16), {});
  const std::string b = Cjpeg(folder, PhotoPicture(24, 8), {});
  const std::string icc_chunk = "\xFF\xE2" + Be16(2 + 14) + std::string("ICC_PROFILE\0\x01\x01", 14);
  struct Case {
    const char* name;
    std::string bytes;
    int frames;
    int pages;
  };
  const Case cases[] = {
      {"plain JPEG", a, 1, 1},
      {"more images counted than recorded", JoinPictures({a, b}, 3), 3, 2},
      {"another APP2 segment first", JoinPictures({a, b}, 0, icc_chunk), 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderResult result;
    ReadWith(&KimLoadMPOFromStream, c.bytes, result, kDecodeFlags | KIMLOAD_FRAME_COUNT | KIMLOAD_ALL_FRAMES);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, static_cast<int32_t>(kKimFormatMPO));
    EXPECT_EQ(result.context.frameCount, c.frames);
    EXPECT_EQ(KimGetPageCount(result.image()), c.pages);
  }
}

TEST_F(MpoReader, ProbesAndRefusals) {
  MemoryStream probe(std::string("\xFF\xD8\xFF\xE0", 4));
  tagKimLoadContext context{};
  context.flags = KIMLOAD_FORMAT_INFO;
  EXPECT_EQ(KimLoadMPOFromStream(probe.stream(), &context, nullptr, nullptr), kKbaOk);
  EXPECT_EQ(context.formatId, static_cast<int32_t>(kKimFormatMPO));
  EXPECT_EQ(probe.position(), 0);
  const fs::path folder = MakeTempDir();
  const std::string far = JoinPictures({Cjpeg(folder, PhotoPicture(16, 16), {}), Cjpeg(folder, PhotoPicture(8, 8), {})});
  // The second record's data offset (header, IFD of two entries, first record) points past the
  // end of the file.
  std::string beyond = far;
  beyond.replace(far.find("MPF") + 4 + 8 + 2 + 24 + 4 + 16 + 8, 4, Be32(0x7FFFFFF0));
  ExpectRefusals(&KimLoadMPOFromStream, {
                                            {"no start marker", "\xFF\xD9", kKbaWrongFormat},
                                            {"empty", "", kKbaReadError},
                                        });
  ReaderResult result;
  ReadWith(&KimLoadMPOFromStream, beyond, result, kDecodeFlags | KIMLOAD_ALL_FRAMES);
  EXPECT_LT(result.code, 0);
  EXPECT_EQ(result.image(), 0u);
  EXPECT_EQ(result.endPosition, 0);
}

}  // namespace
