// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/kim_streams.h"
#include "platform/com/stream.h"

namespace {

// Drives the KimOleStream seek, tell and byte helpers over an in-memory IStream and checks the
// position or value each step returns. The checks in a test share one stream's position, so their
// order matters.
kp::ComPtr<IStream> MemStream(const std::string& bytes) {
  kp::ComPtr<IStream> stream;
  // Attach takes over the reference the new stream comes with; an extra AddRef here would leak it.
  stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
  return stream;
}

}  // namespace

TEST(OleStreamAdapters, SeekMovesByASignExtendedOffsetFromEachOrigin) {
  auto stream = MemStream("0123456789ABCDEFGHIJ");
  IStream* s = stream.Get();
  EXPECT_EQ(KimOleStreamSeek(s, STREAM_SEEK_SET, 15), 15u);
  EXPECT_EQ(KimOleStreamSeek(s, STREAM_SEEK_CUR, -10), 5u);
  EXPECT_EQ(KimOleStreamTell(s), 5u);
  EXPECT_EQ(KimOleStreamReadByte(s), '5');
  EXPECT_EQ(KimOleStreamSeek(s, STREAM_SEEK_END, -1), 19u);
  EXPECT_EQ(KimOleStreamReadByte(s), 'J');
  EXPECT_EQ(KimOleStreamReadByte(s), 0);  // at the end: nothing read
  EXPECT_EQ(KimOleStreamTell(s), 20u);
  // A refused seek (before the start, unknown origin) answers 0 and leaves the position.
  EXPECT_EQ(KimOleStreamSeek(s, STREAM_SEEK_CUR, -21), 0u);
  // Origin 3 lies past SET 0, CUR 1 and END 2.
  EXPECT_EQ(KimOleStreamSeek(s, 3, 1), 0u);
  EXPECT_EQ(KimOleStreamTell(s), 20u);
}

TEST(OleStreamAdapters, WriteByteAppendsAndReportsSuccess) {
  auto stream = MemStream("ab");
  EXPECT_EQ(KimOleStreamSeek(stream.Get(), STREAM_SEEK_END, 0), 2u);
  EXPECT_TRUE(KimOleStreamWriteByte(stream.Get(), 'c'));
  // The write left the position at 3, so step back to read the new byte.
  EXPECT_EQ(KimOleStreamSeek(stream.Get(), STREAM_SEEK_SET, 2), 2u);
  EXPECT_EQ(KimOleStreamReadByte(stream.Get()), 'c');
}

// Zero is also a valid position and byte value, so the result alone does not reveal a null stream.
TEST(OleStreamAdapters, NullStreamAnswersZero) {
  EXPECT_EQ(KimOleStreamTell(nullptr), 0u);
  EXPECT_EQ(KimOleStreamSeek(nullptr, STREAM_SEEK_SET, 4), 0u);
  EXPECT_EQ(KimOleStreamReadByte(nullptr), 0);
  EXPECT_FALSE(KimOleStreamWriteByte(nullptr, 1));
}
