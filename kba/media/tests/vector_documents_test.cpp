// SPDX-License-Identifier: GPL-3.0-or-later
// Vector documents read without the page engine (packet streams and zip packages) and the
// vector preview store.
#include "kba/vector_documents.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/foreign_previews.h"
#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kba/vector_store.h"
#include "platform/win/global_memory.h"
#include "tests/support/byte_fields.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A packet stream: the header, `entries` entries of 12 bytes, one packet of 28 bytes.
std::string PacketStream(uint32_t version, uint32_t entries = 2) {
  // The nine fields take 36 bytes. The version is at offset 12 and the number of entries at 24.
  // The last field is the offset of the packet, 92 + 12 * 2 = 116 for two entries.
  std::string stream = Le32(92) + Le32(0xD4015ADD) + Le32(0x12345678) + Le32(version) + Le32(0) + Le32(25400) +
                       Le32(entries) + Le32(0) + Le32(92 + 12 * entries);
  // Fills the header up to its full 92 bytes. The filler is not zero, so a comparison notices
  // header bytes that were not copied.
  stream.resize(92, '\x5A');
  for (uint32_t i = 0; i < entries; ++i) stream += Le32(i) + Le32(i * 2) + Le32(i * 3);
  // The packet starts with its own size: 4 + 4 + 20 = 28 bytes.
  return stream + Le32(28) + Le32(39) + std::string(20, '\0');
}

// A Windows bitmap file of 3 x 2 pixels of 24 bits in one colour (blue, green, red).
std::string BitmapFile() {
  std::string pixels;
  // Bitmap rows are padded to a multiple of four bytes: 3 pixels take 9 bytes, and 3 more make 12.
  for (int y = 0; y < 2; ++y) pixels += std::string("\x10\x20\x30\x10\x20\x30\x10\x20\x30", 9) + std::string(3, '\0');
  const std::string info = Le32(40) + Le32(3) + Le32(2) + Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(2835) +
                           Le32(2835) + Le32(0) + Le32(0);
  // The pixels begin at 54, behind the file header of 14 bytes and the info header of 40. With two
  // rows of 12 bytes the file has 78.
  return "BM" + Le32(static_cast<uint32_t>(14 + info.size() + pixels.size())) + Le32(0) + Le32(54) + info + pixels;
}

void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  // A failed ASSERT leaves only this helper; the calling test goes on and fails later at the
  // package that was not written.
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

class VectorDocuments : public StartedLibrary {
 protected:
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path file = dir_ / name;
    kelvo::test::WriteFileBytes(file, bytes);
    return file;
  }
  // Takes over the block and frees it, so a handle must not be used after this call. A null block
  // gives an empty text, so a failed load shows up as a mismatch. The length comes from
  // GlobalSize, so the comparisons also check that blocks have the exact size.
  static std::string BlockBytes(HGLOBAL block) {
    if (!block) return {};
    const std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("vector");
};

// The loaded header is the 92 bytes and the entry table, 92 + 24 = 116 bytes, without the packet
// behind them. Stream version 0 reads as major version 4 and version 1 as 5; version 2 is refused.
TEST_F(VectorDocuments, HeadersOfStreamsAndPackages) {
  const std::string stream = PacketStream(1);
  const fs::path bare = Write("bare.kvd", stream);
  EXPECT_EQ(BlockBytes(Kvd4xLoadHeader(bare.wstring().c_str())), stream.substr(0, 92 + 24));
  EXPECT_EQ(KvlGetKvdMajorVersion(bare.wstring().c_str()), 5);
  const fs::path package = dir_ / "package.kvp";
  // The content entry is found although its name is written in a different case here than in the
  // other tests.
  WriteZip(package, {{"Content.KVD", PacketStream(0)}, {"preview.bmp", BitmapFile()}});
  EXPECT_EQ(BlockBytes(Kvd4xLoadHeader(package.wstring().c_str())), PacketStream(0).substr(0, 92 + 24));
  EXPECT_EQ(KvlGetKvdMajorVersion(package.wstring().c_str()), 4);
  EXPECT_EQ(BlockBytes(KvlLoadKvd4xHeader(package.wstring().c_str())).size(), 92u + 24u);

  const fs::path newer = Write("newer.kvd", PacketStream(2));
  // Begins like a zip file but is too short to be one.
  const fs::path tiny = Write("tiny.kvd", "PK\x03");
  // The header promises entries up to byte 116, but the file ends at 100.
  const fs::path overlong = Write("overlong.kvd", PacketStream(1, 2).substr(0, 100));
  // Offset 24 holds the number of entries. At 12 bytes each, this many do not fit in 32 bits, so a
  // size worked out in that width would wrap round.
  const fs::path huge = Write("huge.kvd", PacketStream(0, 0).replace(24, 4, Le32(0x7FFFFFFF)));
  for (const fs::path& bad : {newer, tiny, overlong, huge}) {
    EXPECT_EQ(Kvd4xLoadHeader(bad.wstring().c_str()), nullptr) << bad;
    EXPECT_EQ(KvlGetKvdMajorVersion(bad.wstring().c_str()), 0) << bad;
  }
  EXPECT_EQ(Kvd4xFastEnumPacket(bare.wstring().c_str(), nullptr, nullptr, nullptr), E_UNEXPECTED);
  char record[144];
  EXPECT_FALSE(KvlGetKvd4xDocumentData(bare.wstring().c_str(), record));
}

// The block is as long as the bitmap file, but its contents start 14 bytes later. Of the 78 bytes
// the first 64 are the info header and the pixels, and the last 14 are zero.
TEST_F(VectorDocuments, PackagePreviewsLeaveOutTheFileHeader) {
  const fs::path package = dir_ / "package.kvp";
  const std::string bitmap = BitmapFile();
  WriteZip(package, {{"content.kvd", PacketStream(1)}, {"PREVIEW.BMP", bitmap}});
  const std::string block = BlockBytes(Kvd4xLoadCompressedPreviewData(package.c_str()));
  ASSERT_EQ(block.size(), bitmap.size());
  EXPECT_EQ(block.substr(0, bitmap.size() - 14), bitmap.substr(14));
  EXPECT_EQ(block.substr(bitmap.size() - 14), std::string(14, '\0'));

  // The picture keeps its 3 by 2 pixels and is not enlarged to the 100 passed twice. The caller
  // owns it and has to delete it.
  const HIMAGE image = KVLLoadImagePreviewOffset(package.c_str(), 0, 100, 100, 0);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMWidth(image), 3);
  EXPECT_EQ(KIMHeight(image), 2);
  KIMDeleteImage(image);

  const fs::path without = dir_ / "without.kvp";
  WriteZip(without, {{"content.kvd", PacketStream(1)}});
  EXPECT_EQ(Kvd4xLoadCompressedPreviewData(without.c_str()), nullptr);
  // A bare stream is no package, so it has no preview entry to look for.
  EXPECT_EQ(Kvd4xLoadCompressedPreviewData(Write("bare.kvd", PacketStream(1)).c_str()), nullptr);
}

// A placeable metafile with the box (left, top, right, bottom) and one end record.
std::string PlaceableMetafile(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  // The placeable header takes the first 22 bytes. A plain metafile of 12 words follows: 9 words
  // of header and the end record of 3.
  return Le32(0x9AC6CDD7) + Le16(0) + Le16(left) + Le16(top) + Le16(right) + Le16(bottom) + Le16(1440) + Le32(0) +
         Le16(0) + Le16(1) + Le16(9) + Le16(0x0300) + Le32(12) + Le16(0) + Le32(3) + Le16(0) + Le32(3) + Le16(0);
}

TEST_F(VectorDocuments, StoreHandsOutTheSmallestFreeHandle) {
  const std::string placeable = Write("a.wmf", PlaceableMetafile(100, 50, 20, 10)).string();
  // Handles count from 1, and this holds only if no other test has left a picture in the store.
  const int first = KVLLoadImageOffset(placeable.c_str(), 0, 0);
  EXPECT_EQ(first, 1);
  // The box runs from 100 to 20 and from 50 to 10, so the size has to be the distance between its
  // edges, 80 by 40, whatever their order.
  EXPECT_EQ(KVLWidth(first), 80);
  EXPECT_EQ(KVLHeight(first), 40);
  // Cutting off the 22 bytes of the placeable header leaves a plain metafile, which has no box.
  const std::string plain = Write("b.wmf", PlaceableMetafile(0, 0, 1, 1).substr(22)).string();
  const int second = KVLLoadImageOffset(plain.c_str(), 0, 0);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(KVLWidth(second), 299);
  EXPECT_EQ(KVLLoadImageOffset(placeable.c_str(), 0, 0), 3);
  EXPECT_TRUE(KVLDeleteImage(2));
  EXPECT_EQ(KVLWidth(2), 0);
  // 1 and 3 are still in use, so the gap at 2 is filled before 4 would be handed out.
  EXPECT_EQ(KVLLoadImageOffset(plain.c_str(), 0, 0), 2);
  // Unknown bytes are refused with 0, as is the packet stream in the next line, so 0 can never be
  // a handle.
  EXPECT_EQ(KVLLoadImageOffset(Write("c.wmf", std::string(40, 'x')).c_str(), 0, 0), 0);
  EXPECT_EQ(KVLLoadImageOffset(Write("d.kvd", PacketStream(1)).c_str(), 0, 0), 0);
  EXPECT_FALSE(KVLDeleteImage(0));
  const RECT target{0, 0, 149, 149};
  EXPECT_EQ(KVLStretchDraw(nullptr, &target, 99), 0);
  // Empties the store again; a deleted handle then answers 0 for its height.
  for (int handle : {1, 2, 3}) EXPECT_TRUE(KVLDeleteImage(handle));
  EXPECT_EQ(KVLHeight(1), 0);
}

}  // namespace
