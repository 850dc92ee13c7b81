// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/exif_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kba/kba_error.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim_metadata.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/image_records.h"
#include "kba/metadata/memory_stream.h"
#include "kba/metadata/tests/metadata_test_support.h"
#include "tests/support/started_library.h"

namespace {

using metadata_test::CorporaJpegs;
using metadata_test::CorporaSegments;
using metadata_test::FindSegment;
using metadata_test::IdentifyLines;
using metadata_test::JpegSegments;
using metadata_test::WriteBeforeAndAfter;

// Checks that EXIF blocks survive being read, changed and written again. Blocks come from real
// camera files, from small TIFF structures built byte by byte, and from entries set in code; they
// are loaded from memory streams, serialised and loaded once more, then compared as trees. Several
// tests also require that a read leaves the stream at position 0, since further reads use the same
// stream. The length 6 is given here because the prefix ends in two null bytes, which a plain
// string literal would lose.
const std::string kExifPrefix("Exif\0\0", 6);

std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// The EXIF block of the bytes (an EXIF segment's data, or a bare TIFF structure), or null.
std::unique_ptr<CExifData> Load(const std::vector<BYTE>& bytes) {
  // The stream reads from the caller's vector, which therefore has to stay alive until loading is
  // done.
  MemoryStreamScope stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  std::unique_ptr<CExifData> exif;
  // The result code is not used; callers recognise a failed load by the null pointer.
  ExifLoadAny(stream.stream(), exif);
  return exif;
}

// Every entry of both trees is the same, with its value, thumbnail and sub-directories.
void ExpectSameTree(const CVirtualIFD& expected, const CVirtualIFD& actual, const std::string& where) {
  // Stops this call before the loop would index past the shorter list. Entries are compared by
  // position, so their order has to match as well.
  ASSERT_EQ(expected.entries.size(), actual.entries.size()) << where;
  for (size_t i = 0; i < expected.entries.size(); ++i) {
    const ExifEntry& a = expected.entries[i];
    const ExifEntry& b = actual.entries[i];
    const std::string at = where + " tag " + std::to_string(a.tag);
    EXPECT_EQ(a.tag, b.tag) << at;
    EXPECT_EQ(a.type, b.type) << at;
    EXPECT_EQ(a.count, b.count) << at;
    EXPECT_EQ(a.blob, b.blob) << at;
    if (!a.blob.empty()) continue;  // the offset of a thumbnail moves with it
    // An entry with a sub-directory holds an offset that may change when the block is laid out
    // again, so the directory's contents are compared and not the entry's own data.
    if (a.sub) {
      ASSERT_TRUE(b.sub) << at;
      ExpectSameTree(*a.sub, *b.sub, at);
    } else {
      EXPECT_EQ(a.data, b.data) << at;
    }
  }
  // Both chains must end at the same place; otherwise the recursion below would follow a null
  // pointer.
  ASSERT_EQ(expected.next != nullptr, actual.next != nullptr) << where;
  if (expected.next) ExpectSameTree(*expected.next, *actual.next, where + " next");
}

// The reference tool's EXIF lines of a file, without those that give offsets or sizes.
std::vector<std::string> ExifReport(const std::filesystem::path& file) {
  std::vector<std::string> lines = IdentifyLines(file, "exif:");
  // A rewritten block may place its parts elsewhere, so these lines can differ without any loss.
  // The colon belongs to the search text: a longer name that only begins with
  // JPEGInterchangeFormat is still compared.
  std::erase_if(lines, [](const std::string& line) {
    return line.find("Offset:") != std::string::npos || line.find("JPEGInterchangeFormat:") != std::string::npos ||
           line.find("GPSInfo:") != std::string::npos;
  });
  return lines;
}

class ExifCorpora : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KELVO_NEED_CORPORA();
  }
};

TEST_F(ExifCorpora, CameraFilesKeepEveryTagAndTheMakerNoteThroughASerialisation) {
  int files = 0;
  int maker_notes = 0;
  // Indexed by the big_endian flag: element 0 stands for little endian and element 1 for big
  // endian.
  bool byte_orders[2] = {false, false};
  const std::filesystem::path folder = kelvo::test::MakeTempDir("exif");
  for (const auto& [name, file, found] : CorporaSegments(0xE1, kExifPrefix)) {
    const metadata_test::Segment* app1 = &found;
    std::unique_ptr<CExifData> original = Load(Bytes(app1->data));
    ASSERT_TRUE(original) << name;
    std::vector<BYTE> segment;
    // With zero for the size and the image there is no picture to make a thumbnail from, so the
    // comparison below covers the thumbnail that came with the file.
    ASSERT_TRUE(original->BuildJpegSegment(segment, 0, 0, 0)) << name;
    std::unique_ptr<CExifData> again = Load(segment);
    ASSERT_TRUE(again) << name;
    ExpectSameTree(original->main(), again->main(), name);

    if (const ExifEntry* note = original->FindExifTag(kExifTagMakerNote)) {
      ++maker_notes;
      const std::vector<BYTE> bytes = Bytes(app1->data);
      // Searches the original segment for the note as one unbroken run of bytes, which shows that
      // loading has not altered it.
      EXPECT_NE(std::search(bytes.begin(), bytes.end(), note->data.begin(), note->data.end()), bytes.end())
          << name << ": the maker note is the file's bytes";
    }
    byte_orders[original->main().big_endian] = true;
    ++files;

    // Produces one file with the original segment and one with the rebuilt segment, so that an
    // outside tool can judge both and not only this library's own reader.
    const auto [before, after] = WriteBeforeAndAfter(folder, name, file, *app1, segment);
    EXPECT_EQ(ExifReport(before), ExifReport(after)) << name;
  }
  // The lower limits keep the test from passing when the corpora yield few or no matching
  // segments.
  EXPECT_GT(files, 20);
  EXPECT_GT(maker_notes, 20);
  EXPECT_TRUE(byte_orders[0] && byte_orders[1]);
}

TEST_F(ExifCorpora, JpegStreamsGiveTheirBlockThumbnailFlagAndOrientation) {
  int with_thumbnail = 0;
  for (const std::filesystem::path& path : CorporaJpegs()) {
    const std::string file = kelvo::test::ReadFileBytes(path);
    // The expected answer comes from a separate walk over the JPEG segments and not from the
    // function under test.
    const bool has_exif = FindSegment(JpegSegments(file), 0xE1, kExifPrefix) != nullptr;
    MemoryStreamScope stream(reinterpret_cast<const BYTE*>(file.data()), static_cast<uint32_t>(file.size()));
    CExifData* read = nullptr;
    int thumbnail = -1;
    // A JPEG without EXIF is no error: the call succeeds and leaves the pointer null.
    ASSERT_EQ(KimReadJpegExif(stream.stream(), &read, &thumbnail), kKbaOk) << path;
    // Takes ownership of the raw pointer at once, so that the block is freed on every way out of
    // the loop body.
    std::unique_ptr<CExifData> exif(read);
    EXPECT_EQ(exif != nullptr, has_exif) << path;
    if (!exif) continue;
    EXPECT_EQ(thumbnail != 0, exif->Thumbnail() != nullptr) << path;
    with_thumbnail += thumbnail;
    const ExifEntry* orientation = exif->FindMainTag(kExifTagOrientation);
    int value = 0;
    // Uses the same stream again without rewinding it, which depends on the earlier call having
    // restored the position. A block without an orientation tag gives a failure code and not a
    // default value.
    EXPECT_EQ(KimExifReadOrientation(stream.stream(), &value), orientation ? kKbaOk : kKbaFailed) << path;
    if (orientation) {
      EXPECT_EQ(value, static_cast<int>(orientation->Number())) << path;
    }
    EXPECT_EQ(stream.stream()->tell(stream.stream()), 0u);
  }
  EXPECT_GT(with_thumbnail, 10);
}

// A TIFF structure built by hand: header, then the bytes given.
std::vector<BYTE> Tiff(bool big, const std::vector<BYTE>& body, uint32_t first = 8) {
  // The header has 8 bytes: the order mark twice, the number 42 in two bytes and the offset of the
  // first directory in four. The body follows directly, so its first byte is at offset 8, the
  // default for that directory.
  std::vector<BYTE> bytes(8);
  bytes[0] = bytes[1] = big ? 'M' : 'I';
  ExifPut16(&bytes[2], 42, big);
  ExifPut32(&bytes[4], first, big);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// A directory of entries (tag, type, count, value field) and its next offset.
std::vector<BYTE> Directory(bool big, const std::vector<std::array<uint32_t, 4>>& entries, uint32_t next = 0) {
  // Two bytes for the entry count, 12 for each entry and 4 for the next offset: one entry takes 18
  // bytes, two take 30.
  std::vector<BYTE> bytes(2 + entries.size() * 12 + 4);
  ExifPut16(&bytes[0], static_cast<uint16_t>(entries.size()), big);
  for (size_t i = 0; i < entries.size(); ++i) {
    BYTE* at = &bytes[2 + i * 12];
    ExifPut16(at, static_cast<uint16_t>(entries[i][0]), big);
    ExifPut16(at + 2, static_cast<uint16_t>(entries[i][1]), big);
    ExifPut32(at + 4, entries[i][2], big);
    // A single short fills the first two bytes of the four-byte value field. Written as a 32-bit
    // number in big endian, 6 would land in the last two bytes and be read back as 0.
    if (entries[i][1] == kExifTypeShort && entries[i][2] == 1) {
      ExifPut16(at + 8, static_cast<uint16_t>(entries[i][3]), big);
    } else {
      ExifPut32(at + 8, entries[i][3], big);
    }
  }
  ExifPut32(&bytes[bytes.size() - 4], next, big);
  return bytes;
}

TEST(ExifByteOrder, BothOrdersReadTheSameValuesAndSerialiseInTheirOwnOrder) {
  for (const bool big : {false, true}) {
    // IFD0 at 8 (2 entries: 30 bytes), the EXIF sub-directory at 38.
    std::vector<BYTE> body = Directory(big, {{kExifTagOrientation, kExifTypeShort, 1, 6}, {kExifTagExifIFD, 4, 1, 38}});
    const std::vector<BYTE> sub = Directory(big, {{0xA002, kExifTypeLong, 1, 4000}});
    body.insert(body.end(), sub.begin(), sub.end());
    std::unique_ptr<CExifData> exif = Load(Tiff(big, body));
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->main().big_endian, big);
    EXPECT_EQ(exif->GetEntry(kExifTagOrientation)->Number(), 6u);
    // The tag is in the sub-directory, so GetEntry has to look beyond the main one.
    EXPECT_EQ(exif->GetEntry(0xA002)->Number(), 4000u);
    std::vector<BYTE> segment;
    ASSERT_TRUE(exif->BuildJpegSegment(segment, 0, 0, 0));
    // Skips the 6 prefix bytes. The exact match also fixes the layout: the main directory at 8,
    // the sub-directory right behind it, and the source's byte order.
    EXPECT_EQ(std::vector<BYTE>(segment.begin() + 6, segment.end()), Tiff(big, body)) << "big endian " << big;
  }
}

TEST(ExifDamage, LoopsAndOffsetsPastTheEndAreRefused) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    int result;            // of ExifLoadFromStream
    size_t main_entries;   // when read
  };
  const bool big = false;
  const std::vector<BYTE> good = Directory(big, {{kExifTagOrientation, kExifTypeShort, 1, 1}});
  // A bad entry is dropped and the rest of the block still loads, while an unusable header or
  // first directory fails the whole load. For the overflowing count, 0x80000000 rationals of 8
  // bytes need 2^34 bytes, which is 0 when cut to 32 bits. The directory that points back to
  // itself as the next one keeps its single entry. The short one ends after 9 of its 18 bytes.
  const Case cases[] = {
      {"exif pointer to its own directory", Tiff(big, Directory(big, {{kExifTagExifIFD, 4, 1, 8}})), kKbaOk, 0},
      {"next directory is the first one", Tiff(big, Directory(big, {{kExifTagOrientation, 3, 1, 1}}, 8)), kKbaOk, 1},
      {"value past the end", Tiff(big, Directory(big, {{0x010F, kExifTypeAscii, 100, 4000}})), kKbaOk, 0},
      {"count overflowing", Tiff(big, Directory(big, {{0x010F, kExifTypeRational, 0x80000000u, 8}})), kKbaOk, 0},
      {"sub-directory past the end", Tiff(big, Directory(big, {{kExifTagExifIFD, 4, 1, 0xFFFFFFF0u}})), kKbaOk, 0},
      {"first directory past the end", Tiff(big, good, 0x7FFFFFFF), kKbaReadError, 0},
      {"directory cut short", Tiff(big, std::vector<BYTE>(good.begin(), good.begin() + 9)), kKbaReadError, 0},
      {"no TIFF header", Bytes("XX*\0\x08\0\0\0"), kKbaWrongFormat, 0},
  };
  for (const Case& c : cases) {
    MemoryStreamScope stream(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    CExifData* exif = nullptr;
    EXPECT_EQ(ExifLoadFromStream(stream.stream(), &exif), c.result) << c.name;
    std::unique_ptr<CExifData> owned(exif);
    // The refused cases may leave no block, so the entries are only counted when there is one.
    if (owned) {
      EXPECT_EQ(owned->main().entries.size(), c.main_entries) << c.name;
    }
    // The position must be restored after failed loads as well as after good ones.
    EXPECT_EQ(stream.stream()->tell(stream.stream()), 0u) << c.name;
  }
}

TEST(ExifEntries, TypeSizesFollowTheFieldTypes) {
  // The index is the type number: a short (3) has 2 bytes, a rational (5) has 8. Type 0 and the
  // numbers past 12 count as one byte, as does 0xFFFF below.
  const uint32_t expected[] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 1, 1};
  for (uint16_t type = 0; type < std::size(expected); ++type) EXPECT_EQ(ExifGetTypeSize(type), expected[type]) << type;
  EXPECT_EQ(ExifGetTypeSize(0xFFFF), 1u);
}

TEST(ExifEntries, SetEntryPlacesTagsByTheirDirectoryAndCopiesAreDeep) {
  CExifData exif;
  EXPECT_FALSE(exif.HasExifIFD());
  const uint16_t one = 1;
  const uint32_t width = 640;
  ASSERT_TRUE(exif.SetEntry(ExifEntry(kExifTagOrientation, kExifTypeShort, 1, &one)));
  // This tag belongs to the EXIF sub-directory, which doesn't exist yet and is created by setting
  // it.
  ASSERT_TRUE(exif.SetEntry(ExifEntry(0xA002, kExifTypeLong, 1, &width)));
  EXPECT_TRUE(exif.HasExifIFD());
  EXPECT_FALSE(exif.HasGPSIFD());
  EXPECT_TRUE(exif.FindMainTag(kExifTagOrientation));
  EXPECT_TRUE(exif.FindExifTag(0xA002));
  EXPECT_TRUE(exif.HasTag(0xA002));
  // The pointer to the GPS directory can't be set as an ordinary entry.
  EXPECT_FALSE(exif.SetEntry(ExifEntry(kExifTagGPSIFD, kExifTypeLong, 1, &width)));

  std::unique_ptr<CExifData> copy = KimCopyExifData(&exif);
  ASSERT_TRUE(copy);
  // Changes only the copy. If both shared one sub-directory, the original would now read 10 and no
  // longer 640.
  copy->GetEntry(0xA002)->SetNumber(kExifTypeLong, 10);
  EXPECT_EQ(exif.GetEntry(0xA002)->Number(), 640u);
  EXPECT_EQ(copy->GetEntry(0xA002)->Number(), 10u);
  const ExifEntry entry = ExifCopyEntry(*exif.main().Find(kExifTagExifIFD));
  // Copying a single entry has to clone its sub-directory too: a different address, but the same
  // one entry inside.
  EXPECT_NE(entry.sub.get(), exif.main().Sub(kExifTagExifIFD));
  EXPECT_EQ(entry.sub->entries.size(), 1u);

  EXPECT_TRUE(exif.GetThumbnailWanted());
  exif.SetNoThumbnail(true);
  EXPECT_FALSE(exif.GetThumbnailWanted());
}

TEST(ExifEntries, TagsAreRemovedOnlyFromTheDirectoryNamed) {
  CExifData exif;
  EXPECT_EQ(exif.RemoveExifTag(0xA002), 0);  // no EXIF sub-directory yet
  const uint16_t one = 1;
  const uint32_t width = 640;
  ASSERT_TRUE(exif.SetEntry(ExifEntry(kExifTagOrientation, kExifTypeShort, 1, &one)));
  ASSERT_TRUE(exif.SetEntry(ExifEntry(0xA002, kExifTypeLong, 1, &width)));

  // The return value is the number of tags removed. Naming the wrong directory gives 0 and leaves
  // the tag where it is, as the two lookups further down confirm.
  EXPECT_EQ(exif.RemoveMainTag(0xA002), 0);
  EXPECT_EQ(exif.RemoveExifTag(kExifTagOrientation), 0);
  EXPECT_EQ(exif.RemoveMainTag(0x1A002), 0);  // beyond the 16-bit tags: not the low half
  EXPECT_TRUE(exif.FindExifTag(0xA002));
  EXPECT_TRUE(exif.FindMainTag(kExifTagOrientation));

  EXPECT_EQ(exif.RemoveMainTag(kExifTagOrientation), 1);
  EXPECT_EQ(exif.RemoveExifTag(0xA002), 1);
  EXPECT_FALSE(exif.HasTag(kExifTagOrientation));
  EXPECT_FALSE(exif.HasTag(0xA002));
  EXPECT_EQ(exif.RemoveMainTag(kExifTagOrientation), 0);
}

TEST(ExifEntries, ResolutionIsKeptOrWrittenAsRationalsInInches) {
  struct Case {
    bool present;
    int keep;
    uint32_t expected_x;
  };
  // The resolution is written as a numerator over 65536, so 300 becomes 300 * 65536. The first
  // value is 72.0 / 65536 to give the numerator 72, which can't be confused with it. Keeping has
  // an effect only when a resolution is present: the first case asks for it, but has none and gets
  // the new value.
  for (const Case c : {Case{false, 1, 300u * 65536}, Case{true, 1, 72}, Case{true, 0, 300u * 65536}}) {
    CExifData exif;
    if (c.present) KimExifSetResolution(&exif, 72.0 / 65536, 72.0 / 65536, 0);
    KimExifSetResolution(&exif, 300.0, 150.0, c.keep);
    EXPECT_EQ(exif.FindMainTag(kExifTagXResolution)->Number(0), c.expected_x);
    EXPECT_EQ(exif.FindMainTag(kExifTagXResolution)->Number(1), 65536u);
    EXPECT_EQ(exif.FindMainTag(kExifTagResolutionUnit)->Number(), 2u);
  }
}

TEST(ExifSerialise, SubDirectoriesSerialiseFromTheirBaseOffset) {
  CExifData exif;
  // The byte put in beforehand shows that the output is emptied even when there is no
  // sub-directory to write.
  std::vector<BYTE> bytes = {1};
  EXPECT_FALSE(exif.SerializeExifIFD(bytes, 0));
  EXPECT_TRUE(bytes.empty());
  const uint32_t value = 7;
  const char text[] = "a text of more than four bytes";
  exif.SetEntry(ExifEntry(0xA002, kExifTypeLong, 1, &value));
  exif.SetEntry(ExifEntry(0x9286, kExifTypeUndefined, sizeof(text), text));
  // The second argument is the position the bytes will have later; offsets inside them are counted
  // as if they began at 1000.
  std::unique_ptr<CVirtualIFD> tree = exif.SerializeExifIFD(bytes, 1000);
  ASSERT_TRUE(tree);
  // Two entries in tag order; the comment's value lies after the directory, counted from the base.
  ASSERT_EQ(bytes.size(), 2 + 24 + 4 + sizeof(text));
  // Tag 0x9286 sorts before 0xA002 although it was set later, so its value field is at 2 + 8. The
  // directory takes 30 bytes, which puts the text at 1030.
  EXPECT_EQ(ExifGet32(&bytes[2 + 8], false), 1000u + 30);
  std::vector<BYTE> again;
  ASSERT_TRUE(tree->Clone()->Serialize(again, 1000));
  EXPECT_EQ(again, bytes);
  MemoryStreamScope stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // In 32-bit arithmetic 1000 plus this value wraps round to 0, just where the directory begins in
  // this buffer. The reader must refuse it and not accept the wrapped sum.
  std::unique_ptr<CVirtualIFD> read = ExifReadIFD(stream.stream(), 1000, false, static_cast<uint32_t>(-1000));
  EXPECT_FALSE(read) << "offsets before the stream";
  // 1000 bytes of padding move the directory to the position it was serialised for, so its offsets
  // now hold within the stream.
  std::vector<BYTE> shifted(1000);
  shifted.insert(shifted.end(), bytes.begin(), bytes.end());
  MemoryStreamScope whole(shifted.data(), static_cast<uint32_t>(shifted.size()));
  read = ExifReadIFD(whole.stream(), 1000, false);
  ASSERT_TRUE(read);
  ExpectSameTree(*tree, *read, "sub-directory");
}

class ExifThumbnail : public StartedLibrary {};

TEST_F(ExifThumbnail, SegmentWithAnImageCarriesANewThumbnailWhenTheJpegWriterSaves) {
  CExifData exif;
  const uint16_t one = 1;
  exif.SetEntry(ExifEntry(kExifTagOrientation, kExifTypeShort, 1, &one));
  KimImageRef image(KIMCreateImage(640, 480, 24));
  ASSERT_TRUE(image);
  // Fills the picture with one grey value, so that the thumbnail is made from defined pixels.
  std::memset(KIMGetBits(image.Get()), 0x80, KIMSizeImage(image.Get()));
  std::vector<BYTE> segment;
  ASSERT_TRUE(exif.BuildJpegSegment(segment, 640, 480, image.Get()));
  // The length field of a JPEG segment has 16 bits and counts its own two bytes, which leaves
  // 65535 - 2 = 65533 for the data.
  ASSERT_LE(segment.size(), 65533u);
  std::unique_ptr<CExifData> again = Load(segment);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->FindMainTag(kExifTagOrientation));
  const std::vector<BYTE>* thumbnail = again->Thumbnail();
  ASSERT_TRUE(thumbnail) << "the segment has no thumbnail";
  HIMAGE loaded = 0;
  MemoryStreamScope stream(segment.data(), static_cast<uint32_t>(segment.size()));
  // Loads through the stream function as well, now with a decoded image as the result. 640 by 480
  // fitted into 160 by 160 is divided by 4 on both sides, giving 160 by 120.
  ASSERT_EQ(KimExifLoadThumbnail(stream.stream(), &loaded, 160, 160), kKbaOk);
  // Takes over the returned handle, so the image is released when the test ends.
  KimImageRef owned(loaded);
  EXPECT_EQ(KIMWidth(loaded), 160);
  EXPECT_EQ(KIMHeight(loaded), 120);
}

}  // namespace
