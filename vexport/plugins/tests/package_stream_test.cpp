// SPDX-License-Identifier: GPL-3.0-or-later
// Packet streams of vector packages: generated records written and read back as the same
// records, the header and page table as written, and streams whose words cannot be trusted.
#include "vexport/plugins/package_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vexport/plugins/tests/generated_records.h"

namespace {

using vexport::PackagePage;
using vexport::PackageStreamReader;
using vexport::PackageStreamWriter;
using vexport::test::kStoredTypes;
using vexport::test::RecordGenerator;
using Bytes = std::vector<uint8_t>;

using vexport::test::Get32;
using vexport::test::Put32;
using vexport::test::Put64;

// A generated run-time record without an image, so that no image data belongs behind it.
Bytes RecordWithoutImage(RecordGenerator& generator, uint32_t type) {
  Bytes record = generator.Make(type);
  if (type == 14) Put64(record, 44, 0);
  if (type == 30) Put64(record, 36, 0);
  return record;
}

// A stream of one page holding one generated record per entry of `types`.
Bytes StreamOf(const std::vector<uint32_t>& types) {
  RecordGenerator generator(7);
  PackageStreamWriter writer({{100, 200}});
  for (uint32_t type : types) {
    Bytes record = RecordWithoutImage(generator, type);
    EXPECT_EQ(writer.PutRecord(record.data(), record.size()), S_OK);
  }
  return writer.Finish();
}

TEST(PackageStream, GeneratedRecordsOfEveryStoredTypeReadBackAsWritten) {
  RecordGenerator generator(20261231);
  std::vector<Bytes> written;
  PackageStreamWriter writer({});
  for (int round = 0; round < 20; ++round) {
    for (uint32_t type : kStoredTypes) {
      Bytes record = RecordWithoutImage(generator, type);
      ASSERT_EQ(writer.PutRecord(record.data(), record.size()), S_OK) << "type " << type;
      written.push_back(record);  // as the conversion left it: its blocks rebased
    }
  }
  const Bytes stream = writer.Finish();
  EXPECT_EQ(Get32(stream, 28), written.size());
  EXPECT_EQ(Get32(stream, 56), stream.size());

  PackageStreamReader reader;
  ASSERT_EQ(reader.Open(stream.data(), stream.size()), S_OK);
  Bytes record;
  for (size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(reader.Next(&record), S_OK) << "packet " << i;
    ASSERT_EQ(record, written[i]) << "packet " << i;
  }
  EXPECT_EQ(reader.Next(&record), S_FALSE);
}

TEST(PackageStream, HeaderAndPageTableReadBackAsWritten) {
  const Bytes stream = PackageStreamWriter({{210, 297}, {297, 210}}).Finish();
  ASSERT_EQ(stream.size(), 92u + 2 * 12);
  EXPECT_EQ(Get32(stream, 32), stream.size());  // the first packet follows the page table
  EXPECT_EQ(Get32(stream, 36), 0u);
  EXPECT_EQ(Get32(stream, 44), 0u);
  PackageStreamReader reader;
  ASSERT_EQ(reader.Open(stream.data(), stream.size()), S_OK);
  EXPECT_EQ(reader.Flags(), vexport::kPackageMultiPage);
  ASSERT_EQ(reader.Pages().size(), 2u);
  EXPECT_EQ(reader.Pages()[0].width, 210u);
  EXPECT_EQ(reader.Pages()[0].height, 297u);
  EXPECT_EQ(reader.Pages()[1].width, 297u);
  EXPECT_EQ(reader.Pages()[1].height, 210u);
  Bytes record;
  EXPECT_EQ(reader.Next(&record), S_FALSE);
}

TEST(PackageStream, WriterStoresOnlyRecordsWithAStoredFormAndNoImage) {
  RecordGenerator generator(3);
  PackageStreamWriter writer({});
  Bytes unknown = generator.Make(54);
  Put32(unknown, 4, 84);
  EXPECT_EQ(writer.PutRecord(unknown.data(), unknown.size()), S_FALSE);
  Bytes bitmap = generator.Make(14);
  Put32(bitmap, 8, 1);
  Put64(bitmap, 44, 0x1234);
  EXPECT_EQ(writer.PutRecord(bitmap.data(), bitmap.size()), E_NOTIMPL);
  Bytes preview = generator.Make(30);
  Put64(preview, 36, 0x100000000ull);  // only the high half set: still an image
  EXPECT_EQ(writer.PutRecord(preview.data(), preview.size()), E_NOTIMPL);
  EXPECT_EQ(Get32(writer.Finish(), 28), 0u);
}

// Streams of two packets (the first at 104) damaged one way each: what Open and then the Next
// calls answer, up to the first that is not S_OK.
TEST(PackageStream, StreamsThatCannotBeTrusted) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    HRESULT open;
    std::vector<HRESULT> next;
  };
  const size_t first = 104;
  const Case cases[] = {
      {"sound", [](Bytes&) {}, S_OK, {S_OK, S_OK, S_FALSE}},
      {"version 2", [](Bytes& s) { Put32(s, 12, 2); }, E_FAIL, {}},
      {"2540 units per inch", [](Bytes& s) { Put32(s, 20, 2540); }, E_FAIL, {}},
      {"other magic", [](Bytes& s) { Put32(s, 4, 0xD4015ADE); }, E_FAIL, {}},
      {"shorter than the header", [](Bytes& s) { s.resize(91); }, E_FAIL, {}},
      {"page table past the end", [](Bytes& s) { Put32(s, 24, 1000); }, E_FAIL, {}},
      {"first packet past the end", [](Bytes& s) { Put32(s, 32, s.size() + 1); }, E_FAIL, {}},
      {"packet size below a stored header", [=](Bytes& s) { Put32(s, first, 27); }, S_OK, {E_FAIL}},
      {"packet size past the stream", [=](Bytes& s) { Put32(s, first, s.size()); }, S_OK, {E_FAIL}},
      {"stream ends inside a size word", [=](Bytes& s) { s.resize(first + Get32(s, first) + 2); }, S_OK,
       {S_OK, E_FAIL}},
      {"fewer packets counted than stored", [](Bytes& s) { Put32(s, 28, 1); }, S_OK, {S_OK, S_FALSE}},
      {"more packets counted than stored", [](Bytes& s) { Put32(s, 28, 3); }, S_OK, {S_OK, S_OK, E_FAIL}},
      {"second packet of a type without a run-time form",
       [=](Bytes& s) { Put32(s, first + Get32(s, first) + 4, 84); }, S_OK, {S_OK, E_OUTOFMEMORY}},
  };
  for (const Case& c : cases) {
    Bytes damaged = StreamOf({54, 54});
    c.damage(damaged);
    const Bytes stream(damaged);  // exactly as long as it is, so that a read past it is caught
    PackageStreamReader reader;
    ASSERT_EQ(reader.Open(stream.data(), stream.size()), c.open) << c.what;
    Bytes record;
    for (size_t i = 0; i < c.next.size(); ++i) {
      EXPECT_EQ(reader.Next(&record), c.next[i]) << c.what << ", packet " << i;
    }
  }
}

TEST(PackageStream, PacketsAnnouncingImageDataAreRefused) {
  struct Case {
    const char* what;
    uint32_t type, flag, field;
    HRESULT result;
  };
  const Case cases[] = {
      {"bitmap with an image", 14, 0, 32, E_NOTIMPL},
      {"bitmap of flag 1 with an image", 14, 1, 32, E_NOTIMPL},
      {"bitmap of flag 2: no image behind it", 14, 2, 32, S_OK},
      {"preview with an image", 30, 0, 28, E_NOTIMPL},
  };
  for (const Case& c : cases) {
    RecordGenerator generator(11);
    Bytes record = RecordWithoutImage(generator, c.type);
    Put32(record, 8, c.flag);
    PackageStreamWriter writer({});
    ASSERT_EQ(writer.PutRecord(record.data(), record.size()), S_OK) << c.what;
    Bytes stream = writer.Finish();
    Put32(stream, 92 + c.field, 0x5A);
    PackageStreamReader reader;
    ASSERT_EQ(reader.Open(stream.data(), stream.size()), S_OK) << c.what;
    EXPECT_EQ(reader.Next(&record), c.result) << c.what;
  }
}

// Images as four bytes "IMG" and the handle's low byte; a preview whose handle is 0xBAD cannot
// be written.
class TaggedImages final : public vexport::PacketImages {
 public:
  HRESULT Save(uint64_t image, uint32_t type, Bytes* bytes) override {
    if (type == 30 && image == 0xBAD) return E_FAIL;
    bytes->insert(bytes->end(), {'I', 'M', 'G', static_cast<uint8_t>(image)});
    return S_OK;
  }
  HRESULT Load(const uint8_t* bytes, size_t size, uint64_t* image, size_t* consumed) override {
    if (size < 4 || std::memcmp(bytes, "IMG", 3) != 0) return E_FAIL;
    *image = 0x7700 + bytes[3];
    *consumed = 4;
    return S_OK;
  }
};

// Records holding images written and read back: the image follows its packet, the reader puts
// the loaded handle into the field; a handle whose low half is 0 still announces its image; a
// preview that cannot be written leaves a packet that announces none.
TEST(PackageStream, ImagesTravelBehindTheirPackets) {
  struct Case {
    const char* what;
    uint32_t type;
    uint64_t image;
    uint64_t read;  // the handle the reader gives (0: none)
  };
  const Case cases[] = {
      {"bitmap", 14, 0x21, 0x7721},
      {"bitmap whose handle's low half is 0", 14, 0x500000000ull, 0x7700},
      {"preview", 30, 0x33, 0x7733},
      {"preview that cannot be written", 30, 0xBAD, 0},
  };
  for (const Case& c : cases) {
    RecordGenerator generator(5);
    Bytes record = RecordWithoutImage(generator, c.type);
    if (c.type == 14) Put32(record, 8, 0);
    Put64(record, c.type == 14 ? 44 : 36, c.image);
    Bytes after = RecordWithoutImage(generator, 54);
    TaggedImages images;
    PackageStreamWriter writer({});
    ASSERT_EQ(writer.PutRecord(record.data(), record.size(), &images), S_OK) << c.what;
    ASSERT_EQ(writer.PutRecord(after.data(), after.size(), &images), S_OK) << c.what;
    const Bytes stream = writer.Finish();
    EXPECT_EQ(Get32(stream, 36) != 0, c.type == 30 && c.read != 0) << c.what;
    PackageStreamReader reader;
    ASSERT_EQ(reader.Open(stream.data(), stream.size()), S_OK) << c.what;
    Bytes read;
    ASSERT_EQ(reader.Next(&read, &images), S_OK) << c.what;
    uint64_t handle;
    std::memcpy(&handle, read.data() + (c.type == 14 ? 44 : 36), 8);
    EXPECT_EQ(handle, c.read) << c.what;
    ASSERT_EQ(reader.Next(&read, &images), S_OK) << c.what;
    EXPECT_EQ(read, after) << c.what;
  }
}

}  // namespace
