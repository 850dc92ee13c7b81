// SPDX-License-Identifier: GPL-3.0-or-later
// Streams over the memory medium: values written and read back, the 256 KB commit steps, the
// end of the reservation and of the data, and lengths read from the stream that reach past it.
#include "vexport/model/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace vexport;
using Bytes = std::vector<uint8_t>;

// A stream over a fresh memory medium (the stream holds the only reference).
struct MemStream {
  CMemMedium* medium;
  CStream* stream;
  explicit MemStream(uint32_t reserve = CMemMedium::kStandardReserve)
      : medium(new CMemMedium(1, reserve)), stream(new CStream(medium)) {
    medium->Release();
  }
  ~MemStream() { stream->Release(); }
  Bytes Written() const { return Bytes(medium->Data(), medium->Data() + medium->Size()); }
};

TEST(StreamTest, ValuesReadBackAsWritten) {
  MemStream s;
  s.stream->WriteInt(-2).WriteFloat(1.5f).WriteByte(0xAB).WriteInt(0x01020304);
  s.stream->WriteBlock("abc", 3);
  s.stream->WriteString(CKString("name"));
  EXPECT_EQ(s.Written(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0xAB, 0x04, 0x03, 0x02,
                                0x01, 3, 0, 0, 0, 'a', 'b', 'c', 5, 0, 0, 0, 'n', 'a', 'm', 'e', 0}));
  s.stream->Rewind();
  int32_t a = 0, bits = 0, b = 0;
  uint8_t byte = 0;
  s.stream->ReadInt(a).ReadInt(bits).ReadByte(byte).ReadInt(b);
  float f;
  std::memcpy(&f, &bits, 4);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(byte, 0xAB);
  EXPECT_EQ(b, 0x01020304);
  char block[3];
  EXPECT_EQ(s.stream->ReadBlock(block, 3), 0);
  EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
  CKString name;
  EXPECT_EQ(s.stream->ReadString(name), 0);
  EXPECT_STREQ(name, "name");
  EXPECT_EQ(s.stream->BytesLeft(), 0u);
}

TEST(StreamTest, EmptyStringIsItsLengthAndTheNul) {
  MemStream s;
  s.stream->WriteString(CKString());
  EXPECT_EQ(s.Written(), (Bytes{1, 0, 0, 0, 0}));
  s.stream->Rewind();
  CKString text("old");
  EXPECT_EQ(s.stream->ReadString(text), 0);
  EXPECT_STREQ(text, "");
}

TEST(StreamTest, CommitsInQuarterMegabyteSteps) {
  MemStream s;
  EXPECT_EQ(s.medium->Committed(), 0u);
  std::vector<uint8_t> data(300000, 7);
  ASSERT_EQ(s.stream->Write(data.data(), 300000), 1);
  EXPECT_EQ(s.medium->Committed(), 524288u);
  ASSERT_EQ(s.stream->Write(data.data(), 224288), 1);
  EXPECT_EQ(s.medium->Committed(), 524288u) << "exactly full";
  ASSERT_EQ(s.stream->Write(data.data(), 1), 1);
  EXPECT_EQ(s.medium->Committed(), 786432u);
}

TEST(StreamTest, WritesStopAtTheReservation) {
  MemStream s(1 << 20);
  std::vector<uint8_t> data(600000, 1);
  ASSERT_EQ(s.stream->Write(data.data(), 600000), 1);
  EXPECT_EQ(s.stream->Write(data.data(), 300000), 0) << "a step would reach the end";
  EXPECT_EQ(s.medium->Size(), 600000u) << "nothing written";
  EXPECT_EQ(s.stream->GetPos(), 600000);
}

// Seeks and reads at the edges: one row per seek (origin, offset), whether it is taken and the
// position after, over 10 bytes written into a 1 MB reservation.
TEST(StreamTest, SeeksStayInsideTheReservation) {
  struct Case {
    int32_t origin, offset;
    int32_t ok, position;
  };
  const Case cases[] = {
      {kSeekStart, 4, 1, 4},          {kSeekCurrent, -2, 1, 2},  {kSeekEnd, -3, 1, 7},
      {kSeekEnd, 0, 1, 10},           {kSeekStart, -1, 0, 10},   {kSeekCurrent, -11, 0, 10},
      {kSeekStart, 1 << 20, 1, 1 << 20}, {kSeekCurrent, 1, 0, 1 << 20}, {3, 0, 0, 1 << 20},
  };
  MemStream s(1 << 20);
  s.stream->Write("0123456789", 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin << " " << c.offset);
    EXPECT_EQ(s.medium->Seek(c.origin, c.offset), c.ok);
    EXPECT_EQ(s.stream->GetPos(), c.position);
  }
}

TEST(StreamTest, ReadsStopAtTheEndOfTheData) {
  MemStream s;
  s.stream->Write("abcdef", 6);
  s.stream->Seek(4);
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(s.stream->Read(out, 4), 0);
  EXPECT_EQ(std::memcmp(out, "efxx", 4), 0);
  EXPECT_EQ(s.stream->GetPos(), 6);
  // Past the data, though inside the committed part: nothing to read.
  s.stream->Seek(100);
  EXPECT_EQ(s.stream->Read(out, 1), 0);
  int32_t value = 77;
  s.stream->ReadInt(value);
  EXPECT_EQ(value, 77) << "a failed read leaves the destination";
}

// Lengths read from the stream: each row is the bytes stored and what ReadBlock (n) or
// ReadString answer, with the position after.
TEST(StreamTest, StoredLengthsAreBoundedByTheBytesLeft) {
  struct Case {
    const char* what;
    Bytes stored;
    bool string;
    uint32_t n;
    int32_t result, position;
  };
  const Case cases[] = {
      {"length differs", {4, 0, 0, 0, 1, 2, 3, 4}, false, 8, -1, 4},
      {"block past the end", {8, 0, 0, 0, 1, 2, 3, 4}, false, 8, -1, 4},
      {"empty block", {0, 0, 0, 0}, false, 0, 0, 4},
      {"string past the end", {9, 0, 0, 0, 'a', 'b', 0}, true, 0, -1, 0},
      {"string of two gigabytes", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, true, 0, -1, 0},
      {"no length", {1, 0}, true, 0, -1, 0},
      {"string", {3, 0, 0, 0, 'a', 'b', 0}, true, 0, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemStream s;
    s.stream->Write(c.stored.data(), static_cast<uint32_t>(c.stored.size()));
    s.stream->Rewind();
    std::vector<uint8_t> out(16, 0xEE);
    CKString text("kept");
    const int32_t result = c.string ? s.stream->ReadString(text) : s.stream->ReadBlock(out.data(), c.n);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(s.stream->GetPos(), c.position);
    if (c.string) EXPECT_STREQ(text, result == 0 ? "ab" : "kept");
  }
}

TEST(StreamTest, PeekIntDoesNotMove) {
  MemStream s;
  s.stream->WriteInt(42).WriteInt(43);
  s.stream->Rewind();
  EXPECT_EQ(s.stream->PeekInt(), 42);
  EXPECT_EQ(s.stream->PeekInt(), 42);
  EXPECT_EQ(s.stream->GetPos(), 0);
}

TEST(StreamTest, WithoutAMediumNothingHappens) {
  auto* stream = new CStream();
  EXPECT_EQ(stream->GetPos(), -1);
  EXPECT_EQ(stream->PeekInt(), 0);
  EXPECT_EQ(stream->Seek(0), 0);
  char out[4] = {1, 2, 3, 4};
  EXPECT_EQ(stream->ReadBlock(out, 0), 0);
  EXPECT_EQ(stream->ReadBlock(out, 4), -1);
  EXPECT_EQ(out[0], 1);
  stream->WriteInt(5);
  stream->Release();
}

}  // namespace
