// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/memory_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/kba_error.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"
#include "tests/support/started_library.h"

namespace {

// Exercises memory streams through the function pointers in their record, as a codec would call
// them. OpenStream opens the record when constructed and closes it when destroyed, and leaves the
// result in opened for the test to check. A fixed stream works directly in the caller's block and
// stops at its end; a growable one moves to its own copy once a write passes that end, so its
// contents have to be read with Bytes() and not from the block.
struct OpenStream {
  OpenStream(BYTE* bytes, uint32_t count, int growable) { opened = KimOpenMemoryStream(bytes, count, &stream, growable); }
  ~OpenStream() { KimCloseMemoryStream(&stream); }
  int32_t Write(const std::string& text) { return stream.write(&stream, text.data(), static_cast<int32_t>(text.size())); }
  std::string Read(int32_t count) {
    std::string text(static_cast<size_t>(count), '\0');
    // Shrinks the text to what was really read; a negative result becomes an empty string instead
    // of a huge size.
    text.resize(static_cast<size_t>(std::max(0, stream.read(&stream, text.data(), count))));
    return text;
  }
  // Origin 0 counts from the start, 1 from the current position and 2 from the end. The result is
  // 0 on success and -1 on refusal.
  int32_t Seek(int32_t offset, int32_t origin) { return stream.seek(&stream, offset, origin); }
  uint32_t Tell() { return stream.tell(&stream); }
  std::string Bytes() {
    const std::vector<BYTE> bytes = KimMemoryStreamBytes(&stream);
    return std::string(bytes.begin(), bytes.end());
  }

  tagSTREAMCB stream{};
  int opened = 0;
};

TEST(MemoryStream, ReadsWritesAndSeeksWithinTheCallersBlock) {
  BYTE block[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  OpenStream s(block, 6, 0);
  ASSERT_EQ(s.opened, 1);
  EXPECT_EQ(s.stream.kind, kKimStreamMemory);
  EXPECT_EQ(s.Read(4), "abcd");
  EXPECT_EQ(s.Tell(), 4u);
  // From position 4 of 6 only two bytes fit, so the write is cut short rather than refused.
  EXPECT_EQ(s.Write("XYZ"), 2) << "a fixed stream writes no further than its block";
  EXPECT_EQ(std::string(block, block + 6), "abcdXY");
  EXPECT_EQ(s.Read(1), "");
  // Two back from the end is position 4, so the read of 10 gets the two bytes just written.
  EXPECT_EQ(s.Seek(-2, 2), 0);
  EXPECT_EQ(s.Read(10), "XY");
  EXPECT_EQ(s.Seek(-1, 0), -1);
  EXPECT_EQ(s.Seek(7, 0), -1) << "a fixed stream cannot seek past its end";
  // Both refused seeks left the position at 6, where the read ended; three back from there gives
  // 3.
  EXPECT_EQ(s.Tell(), 6u);
  EXPECT_EQ(s.Seek(-3, 1), 0);
  EXPECT_EQ(s.Tell(), 3u);
}

TEST(MemoryStream, GrowableStreamContinuesInItsOwnCopy) {
  BYTE block[3] = {'a', 'b', 'c'};
  OpenStream s(block, 3, 1);
  ASSERT_EQ(s.Seek(2, 0), 0);
  // Writing starts at 2, so the copy holds 2 + 5000 = 5002 bytes and the c is overwritten only
  // there.
  EXPECT_EQ(s.Write(std::string(5000, 'x')), 5000);
  EXPECT_EQ(std::string(block, block + 3), "abc") << "the write that passes the end goes to the copy";
  EXPECT_EQ(s.Bytes(), "ab" + std::string(5000, 'x'));
  // This moves to 5006; the next write fills the gap from 5002 with four zero bytes.
  EXPECT_EQ(s.Seek(4, 2), 0) << "seeking past the end of a growable stream";
  EXPECT_EQ(s.Write("!"), 1);
  EXPECT_EQ(s.Bytes(), "ab" + std::string(5000, 'x') + std::string(4, '\0') + "!");
  EXPECT_EQ(s.Seek(0, 0), 0);
  EXPECT_EQ(s.Read(3), "abx");
}

TEST(MemoryStream, EmptyGrowableStreamCollectsWhatIsWritten) {
  // A null block is accepted with a size of 0; with a size of 4 the open fails, as the
  // bad-argument test shows.
  OpenStream s(nullptr, 0, 1);
  ASSERT_EQ(s.opened, 1);
  EXPECT_EQ(s.Bytes(), "");
  EXPECT_EQ(s.Write("hello"), 5);
  EXPECT_EQ(s.Bytes(), "hello");
}

class MemoryStreamErrors : public StartedLibrary {};

TEST_F(MemoryStreamErrors, BadArgumentsFailWithTheThreadError) {
  tagSTREAMCB stream{};
  BYTE byte = 0;
  // Clearing the error first proves that the failed open sets it.
  KbaSetLastError(0);
  EXPECT_EQ(KimOpenMemoryStream(&byte, 1, nullptr, 0), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  EXPECT_EQ(KimOpenMemoryStream(nullptr, 4, &stream, 1), 0);
  KimCloseMemoryStream(&stream);  // a record that is no memory stream is left alone
  KimCloseMemoryStream(nullptr);
}

TEST(MemoryStream, CloseClearsTheRecord) {
  BYTE byte = 0;
  // A plain record is used here because its fields are inspected after the close.
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenMemoryStream(&byte, 1, &stream, 0), 1);
  KimCloseMemoryStream(&stream);
  EXPECT_EQ(stream.handle, nullptr);
  EXPECT_EQ(stream.read, nullptr);
  EXPECT_EQ(stream.kind, 0u);
}

TEST(MemoryStream, ReadingScopeWritesNothing) {
  const BYTE block[2] = {1, 2};
  MemoryStreamScope scope(block, 2);
  ASSERT_TRUE(scope);
  // The refused write reports 0 bytes, not a negative error.
  EXPECT_EQ(scope.stream()->write(scope.stream(), "zz", 2), 0);
  EXPECT_EQ(block[0], 1);
}

}  // namespace
