// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/iptc_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/metadata/image_records.h"
#include "kba/metadata/tests/metadata_test_support.h"

namespace {

using metadata_test::CorporaSegments;
using metadata_test::IdentifyLines;
using metadata_test::WriteBeforeAndAfter;

// Checks that IPTC datasets and Photoshop resources survive parsing and rebuilding. The corpus
// test parses real segments, serialises them, builds them anew and compares both the bytes and the
// reference tool's report on files written before and after. The block tests do the same with
// small hand-made input, including damaged blocks that must give no record. Block produces that
// input in both length forms.
const std::string kPhotoshop("Photoshop 3.0\0", 14);

const BYTE* Data(const std::string& text) { return reinterpret_cast<const BYTE*>(text.data()); }

// The reference tool's lines for the IPTC datasets of a file ("Caption[2,120]: ...").
std::vector<std::string> DataSetReport(const std::filesystem::path& file) {
  std::vector<std::string> lines = IdentifyLines(file, "");
  // Keeps the lines of records 1 and 2 by their "[record," part; lines about the rest of the image
  // are dropped.
  std::erase_if(lines, [](const std::string& line) { return line.find("[2,") == std::string::npos && line.find("[1,") == std::string::npos; });
  return lines;
}

TEST(IptcCorpora, PhotoshopSegmentsKeepTheirDatasetsAndResourcesThroughARebuild) {
  KELVO_NEED_CORPORA();
  int files = 0;
  const std::filesystem::path folder = kelvo::test::MakeTempDir("iptc");
  for (const auto& [name, file, found] : CorporaSegments(0xED, kPhotoshop)) {
    const metadata_test::Segment* app13 = &found;
    const auto size = static_cast<uint32_t>(app13->data.size());
    ASSERT_EQ(KimJpegIsPhotoshopSegment(Data(app13->data), size), 1);
    std::unique_ptr<PhotoInfo> info = KimIPTCFromPhotoshopSegment(Data(app13->data), size);
    ASSERT_TRUE(info) << name;
    std::vector<BYTE> bare;
    ASSERT_TRUE(info->Serialize(bare, true));
    // The serialised datasets must occur in the segment as one unbroken run, so a reordered
    // dataset or a rewritten length form would fail here.
    EXPECT_NE(app13->data.find(std::string(bare.begin(), bare.end())), std::string::npos)
        << name << ": the datasets are the file's bytes";
    std::vector<BYTE> segment;
    ASSERT_TRUE(info->BuildJpegSegment(segment)) << name;
    EXPECT_EQ(segment.size(), app13->data.size()) << name << ": every resource is written back";
    std::unique_ptr<PhotoInfo> again = KimIPTCFromPhotoshopSegment(segment.data(), static_cast<uint32_t>(segment.size()));
    ASSERT_TRUE(again);
    // This has to be fatal, because the loop below indexes both lists by the size of the first.
    ASSERT_EQ(again->datasets.size(), info->datasets.size());
    for (size_t i = 0; i < info->datasets.size(); ++i) EXPECT_EQ(again->datasets[i].data, info->datasets[i].data);

    const auto [before, after] = WriteBeforeAndAfter(folder, name, file, *app13, segment);
    // The tool's view is a check independent of the parser, which could otherwise misread and
    // rewrite a dataset consistently.
    EXPECT_EQ(DataSetReport(before), DataSetReport(after)) << name;
    ++files;
  }
  EXPECT_GE(files, 3);
}

// An IPTC-IIM block of datasets (record, dataset, data) with the length forms a writer uses.
std::string Block(const std::vector<std::tuple<int, int, std::string>>& datasets) {
  std::string block;
  for (const auto& [record, dataset, data] : datasets) {
    block += {'\x1C', static_cast<char>(record), static_cast<char>(dataset)};
    // A two-byte length has its top bit reserved as the flag for the extended form, so it ends at
    // 0x7FFF.
    if (data.size() >= 0x8000) {
      // The flag with a count of 4, then the length in four bytes, the highest fixed at 0, which
      // suffices below 16 MiB. A size of 0x11000 gives 00 01 10 00.
      block += {'\x80', '\x04', 0, static_cast<char>(data.size() >> 16), static_cast<char>(data.size() >> 8),
                static_cast<char>(data.size())};
    } else {
      block += {static_cast<char>(data.size() >> 8), static_cast<char>(data.size())};
    }
    block += data;
  }
  return block;
}

TEST(IptcBlock, ParsesShortAndExtendedDatasetsAndSerialisesThemBack) {
  // 0x11000 is 69632 bytes: too long for a two-byte dataset length and also for a JPEG segment,
  // whose size field has 16 bits.
  const std::string long_text(0x11000, 'k');
  const std::string block = Block({{1, 90, "\x1B%G"}, {2, 120, "caption"}, {2, 25, ""}, {2, 202, long_text}});
  std::unique_ptr<PhotoInfo> info = IPTCParseBlock(Data(block), static_cast<uint32_t>(block.size()));
  ASSERT_TRUE(info);
  // The keyword dataset of length 0 counts as well; dropping it would also break the byte
  // comparison below.
  ASSERT_EQ(info->datasets.size(), 4u);
  EXPECT_EQ(info->datasets[1].record, 2);
  EXPECT_EQ(info->datasets[1].dataset, 120);
  EXPECT_EQ(info->datasets[3].data.size(), long_text.size());
  std::vector<BYTE> bare;
  ASSERT_TRUE(info->Serialize(bare, true));
  EXPECT_EQ(std::string(bare.begin(), bare.end()), block);
  std::vector<BYTE> segment;
  EXPECT_FALSE(info->BuildJpegSegment(segment)) << "larger than a segment";
}

TEST(IptcBlock, MissingShortAndDamagedBlocksGiveNoRecord) {
  // The whole block has 12 bytes, 5 of header and 7 of text. After the cut to 9 the header still
  // promises 7, but only 4 are there.
  const std::string cut = Block({{2, 120, "caption"}}).substr(0, 9);
  // Here 80 09 announces a length field of nine bytes. Nine bytes do follow, so the block is
  // refused for the width of the field and not for being short.
  const std::string bad_extended = std::string("\x1C\x02\x78\x80\x09", 5) + "xxxxxxxxx";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"four bytes", "\x1C\x02\x78\x00"}, {"no tag marker", "garbage data"}, {"cut short", cut},
               {"extended length of 9 bytes", bad_extended}};
  // A null pointer gives no record even when the size claims 10 bytes.
  EXPECT_FALSE(IPTCParseBlock(nullptr, 10));
  for (const auto& c : cases) EXPECT_FALSE(IPTCParseBlock(Data(c.bytes), static_cast<uint32_t>(c.bytes.size()))) << c.name;
}

TEST(IptcBlock, PhotoshopSegmentsAreRecognisedByTheirPrefix) {
  const std::string resource = std::string("8BIM\x04\x04\0\0\0\0\0\x0A", 12) + Block({{2, 5, "title"}});
  // The prefix must match over all 14 bytes: it fails without its NUL, with another last byte, or
  // with another version number.
  const struct {
    std::string bytes;
    int expected;
  } cases[] = {{kPhotoshop.substr(0, 13), 0}, {kPhotoshop, 1}, {"Photoshop 3.0x", 0}, {"Photoshop 2.5" + std::string(5, '\0'), 0}};
  for (const auto& c : cases) EXPECT_EQ(KimJpegIsPhotoshopSegment(Data(c.bytes), static_cast<uint32_t>(c.bytes.size())), c.expected);
  const std::string segment = kPhotoshop + resource;
  std::unique_ptr<PhotoInfo> info = KimIPTCFromPhotoshopSegment(Data(segment), static_cast<uint32_t>(segment.size()));
  ASSERT_TRUE(info);
  EXPECT_EQ(std::string(info->datasets[0].data.begin(), info->datasets[0].data.end()), "title");
  std::vector<BYTE> built;
  ASSERT_TRUE(info->BuildJpegSegment(built));
  // Nothing was edited, so the rebuilt segment has to equal the input byte for byte.
  EXPECT_EQ(std::string(built.begin(), built.end()), segment);
  // 18 bytes are the 14 of the prefix and a resource signature with nothing behind it. The
  // temporary string lives until the whole call has ended.
  EXPECT_FALSE(KimIPTCFromPhotoshopSegment(Data(kPhotoshop + "8BIM"), 18));
  std::unique_ptr<PhotoInfo> copy = KimCopyPhotoInfo(info.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->datasets[0].data, info->datasets[0].data);
}

}  // namespace
