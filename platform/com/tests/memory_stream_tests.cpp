// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/com/stream.h"

namespace {

// Exercises the stream that SHCreateMemStream makes over a copy of some bytes: reading, seeking,
// growing, cloning, copying and reference counting. The helpers turn the COM calls into plain
// values, so that a test can compare strings and numbers. Reads and writes share one position per
// stream, which is why the tests seek back before they read what they wrote.
kp::ComPtr<IStream> MemStream(const std::string& bytes) {
  kp::ComPtr<IStream> stream;
  stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
  return stream;
}

// Seeks and answers the new position, or -1 when the seek failed.
LONGLONG SeekTo(IStream* stream, LONGLONG move, DWORD origin) {
  LARGE_INTEGER distance{};
  distance.QuadPart = move;
  ULARGE_INTEGER position{};
  if (FAILED(stream->Seek(distance, origin, &position))) return -1;
  return static_cast<LONGLONG>(position.QuadPart);
}

// The buffer is cut to the count the stream reports, so the length of the result is the number of
// bytes delivered and a short read needs no separate check.
std::string ReadUpTo(IStream* stream, ULONG count, HRESULT* result = nullptr) {
  std::string bytes(count, '\0');
  ULONG read = 0;
  const HRESULT hr = stream->Read(bytes.data(), count, &read);
  if (result) *result = hr;
  bytes.resize(read);
  return bytes;
}

// Asks for the name too, and a memory stream has none, so there is no string for the caller to
// free.
ULONGLONG SizeOf(IStream* stream) {
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.pwcsName, nullptr);
  return stat.cbSize.QuadPart;
}

}  // namespace

TEST(MemoryStream, ReadsTheInitialBytesAndReportsShortReads) {
  auto stream = MemStream("abcdef");
  ASSERT_TRUE(stream);
  HRESULT hr = E_FAIL;
  EXPECT_EQ(ReadUpTo(stream.Get(), 4, &hr), "abcd");
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(ReadUpTo(stream.Get(), 4, &hr), "ef");
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(ReadUpTo(stream.Get(), 4, &hr), "");
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(stream->Read(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);

  kp::ComPtr<IStream> empty;
  // A length without data gives an empty stream, not five bytes of unknown content.
  empty.Attach(SHCreateMemStream(nullptr, 5));
  ASSERT_TRUE(empty);
  EXPECT_EQ(SizeOf(empty.Get()), 0u);
}

TEST(MemoryStream, SeeksFromEachOriginAndRefusesPositionsBeforeTheStart) {
  auto stream = MemStream("0123456789");
  struct Case {
    LONGLONG move;
    DWORD origin;
    LONGLONG position;  // -1: refused, position unchanged
  };
  // The cases run in order on one stream of 10 bytes. From 3, moving 4 gives 7; moving -10 from
  // there would give -3 and is refused. From the end, 5 gives 15, since a position past the end is
  // allowed. Origin 3 is none of the three, and INT64_MAX added to 10 would overflow.
  const Case cases[] = {
      {3, STREAM_SEEK_SET, 3},  {4, STREAM_SEEK_CUR, 7},   {-10, STREAM_SEEK_CUR, -1},
      {-2, STREAM_SEEK_END, 8}, {-9, STREAM_SEEK_END, 1},  {-11, STREAM_SEEK_END, -1},
      {5, STREAM_SEEK_END, 15}, {0, 3, -1},                {INT64_MAX, STREAM_SEEK_END, -1},
  };
  LONGLONG expected = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(SeekTo(stream.Get(), c.move, c.origin), c.position) << c.move << " " << c.origin;
    if (c.position >= 0) expected = c.position;
    // A move of 0 from the current position reads the position without changing it, which shows
    // that a refused seek left it alone.
    EXPECT_EQ(SeekTo(stream.Get(), 0, STREAM_SEEK_CUR), expected);
  }
}

TEST(MemoryStream, WritesGrowTheStreamAndFillGapsWithZeros) {
  auto stream = MemStream("abc");
  // The stream ends at 3 and the write starts at 5, so bytes 3 and 4 become zeros and the size
  // becomes 7.
  SeekTo(stream.Get(), 5, STREAM_SEEK_SET);
  ULONG written = 0;
  ASSERT_EQ(stream->Write("xy", 2, &written), S_OK);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(SizeOf(stream.Get()), 7u);
  SeekTo(stream.Get(), 0, STREAM_SEEK_SET);
  // The length is given because the literal holds zero bytes, at which a plain conversion would
  // stop.
  EXPECT_EQ(ReadUpTo(stream.Get(), 10), std::string("abc\0\0xy", 7));

  ULARGE_INTEGER size{};
  size.QuadPart = 2;
  ASSERT_EQ(stream->SetSize(size), S_OK);
  EXPECT_EQ(SizeOf(stream.Get()), 2u);
  EXPECT_EQ(SeekTo(stream.Get(), 0, STREAM_SEEK_CUR), 7);  // the position is kept

  // A write past the largest size fails and changes nothing.
  SeekTo(stream.Get(), 0xFFFFFFFFLL, STREAM_SEEK_SET);
  // One byte at 0xFFFFFFFF would need a size of 0x100000000, which no longer fits in 32 bits. The
  // count was 2 from the earlier write, so 0 shows it is reset on failure.
  EXPECT_EQ(stream->Write("z", 1, &written), STG_E_MEDIUMFULL);
  EXPECT_EQ(written, 0u);
  size.QuadPart = 0x100000000ULL;
  EXPECT_EQ(stream->SetSize(size), STG_E_MEDIUMFULL);
  EXPECT_EQ(SizeOf(stream.Get()), 2u);
}

TEST(MemoryStream, CloneCopiesBytesAndPositionAndCopyToMovesBytes) {
  auto stream = MemStream("hello world");
  SeekTo(stream.Get(), 6, STREAM_SEEK_SET);
  kp::ComPtr<IStream> clone;
  ASSERT_EQ(stream->Clone(clone.Put()), S_OK);
  EXPECT_EQ(ReadUpTo(clone.Get(), 5), "world");
  ULONG written = 0;
  // The clone stands at 11 after its read, so this makes it 12 bytes long while the source stays
  // at 11.
  clone->Write("!", 1, &written);
  EXPECT_EQ(SizeOf(stream.Get()), 11u);  // independent bytes

  auto target = MemStream("");
  ULARGE_INTEGER count{};
  count.QuadPart = 100;
  ULARGE_INTEGER read{};
  ULARGE_INTEGER copied{};
  // Asks for 100 bytes but gets the 5 from position 6 to the end. The source is still at 6 because
  // reading the clone did not move it.
  ASSERT_EQ(stream->CopyTo(target.Get(), count, &read, &copied), S_OK);
  EXPECT_EQ(read.QuadPart, 5u);
  EXPECT_EQ(copied.QuadPart, 5u);
  SeekTo(target.Get(), 0, STREAM_SEEK_SET);
  EXPECT_EQ(ReadUpTo(target.Get(), 10), "world");
  EXPECT_EQ(stream->CopyTo(nullptr, count, nullptr, nullptr), STG_E_INVALIDPOINTER);
}

TEST(MemoryStream, AnswersItsInterfacesAndCountsReferences) {
  auto stream = MemStream("x");
  kp::ComPtr<ISequentialStream> sequential;
  EXPECT_EQ(stream.As(IID_ISequentialStream, &sequential), S_OK);
  kp::ComPtr<IUnknown> unknown;
  EXPECT_EQ(stream.As(IID_IUnknown, &unknown), S_OK);
  kp::ComPtr<IClassFactory> factory;
  EXPECT_EQ(stream.As(IID_IClassFactory, &factory), E_NOINTERFACE);
  // Three pointers hold the object by now: stream, sequential and unknown. The refused query added
  // no reference, so this one is the fourth.
  EXPECT_EQ(stream->AddRef(), 4u);
  EXPECT_EQ(stream->Release(), 3u);
  ULARGE_INTEGER any{};
  EXPECT_EQ(stream->LockRegion(any, any, 0), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Commit(0), S_OK);
}
