// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over a vector document's packets, in bare streams and zip packages (made with
// Python's zipfile), through the stand-in translation that lies beside this program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/vector_documents.h"
#include "tests/support/byte_fields.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Builds vector documents byte by byte, walks them with Kvd4xFastEnumPacket and checks the types
// offered, the records handed over and the result. The builders' strings are joined into a stream,
// which the fixture writes as a bare file or zips as Content.KVD. During a walk, Filter and
// Receive share one Walk through the user pointer: its settings steer them and they log into it,
// so a test fills the settings before the call and reads the logs after it.
constexpr uint32_t kEntries = 2;

// The nine fields take 36 bytes and are padded with zeros to 92, so the 12-byte entries can only
// be added after the resize. The last field is 92 + 12 * 2 = 116, where the first packet starts.
std::string Header(uint32_t magic = 0xD4015ADD, uint32_t version = 1) {
  std::string header = Le32(92) + Le32(magic) + Le32(0x12345678) + Le32(version) + Le32(4) + Le32(25400) +
                       Le32(kEntries) + Le32(0) + Le32(92 + 12 * kEntries);
  header.resize(92, '\0');
  for (uint32_t i = 0; i < kEntries; ++i) header += Le32(i) + Le32(i) + Le32(0);
  return header;
}

// The size counts the 28-byte header as well, so the body "fill" gives 32. An image after the
// packet is not counted.
std::string Packet(uint32_t type, uint32_t word, const std::string& body = {}) {
  return Le32(static_cast<uint32_t>(28 + body.size())) + Le32(type) + Le32(word) + std::string(16, '\0') + body;
}

// An image of the bitmap core's own format as far as a skip reads it: a 21-byte header with a
// palette of 2^2 entries, two directory entries, the last giving the whole length; then pixels.
std::string BmiImage() {
  const std::string pixels(50, '\x7F');
  // 21 + 16 + 12 + 50 = 99, which the last directory entry repeats as the image's end.
  const uint32_t length = 21 + 16 + 2 * 6 + static_cast<uint32_t>(pixels.size());
  // Signature, width, height, palette flag, bits per pixel, a non-zero word, directory entries.
  const std::string header = "KelvoBMIa" + Le16(10) + Le16(10) + Le16(1) + Le16(2) + Le16(1) + Le16(2);
  return header + std::string(16, '\x11') + Le16(1) + Le32(0) + Le16(255) + Le32(length) + pixels;
}

// An uncompressed 8-bit bitmap file of 4 x 1 pixels.
std::string PreviewBitmap(uint16_t bits = 8) {
  const std::string info = Le32(40) + Le32(4) + Le32(1) + Le16(1) + Le16(bits) + Le32(0) + Le32(4) + Le32(0) +
                           Le32(0) + Le32(256) + Le32(0);
  const std::string rest = std::string(1024, '\0') + "\x01\x02\x03\x04";
  // The pixels start at 14 + 40 + 1024 = 1078 and the file size is 1082. Another `bits` changes
  // its own field alone, not these sizes.
  return "BM" + Le32(static_cast<uint32_t>(14 + info.size() + rest.size())) + Le32(0) + Le32(14 + 40 + 1024) + info + rest;
}

struct Walk {
  std::vector<uint32_t> offered;         // types the filter saw
  std::vector<std::string> received;     // type/word/body of the records received
  std::vector<uint32_t> wanted;          // types the filter asks for
  bool goOn = true;                      // whether the filter lets the walk go on
  bool goOnAfterRecord = true;
};

void Filter(void* user, uint32_t type, uint32_t, int& proceed, int& want) {
  auto* walk = static_cast<Walk*>(user);
  walk->offered.push_back(type);
  // Matching by type alone means both packets of type 14 are wanted or neither is.
  want = std::find(walk->wanted.begin(), walk->wanted.end(), type) != walk->wanted.end();
  proceed = walk->goOn;
}

void Receive(void* user, tagORVTRANSPORTHEADER_RT* record, int& proceed) {
  auto* walk = static_cast<Walk*>(user);
  // The record's type is only declared, so its fields are read by offset. The body starts at 64 +
  // 28 = 92, behind the record and the copied packet's own header.
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  uint32_t type = 0, word = 0, body = 0;
  std::memcpy(&type, bytes, 4);
  std::memcpy(&word, bytes + 4, 4);
  std::memcpy(&body, bytes + 8, 4);
  walk->received.push_back(std::to_string(type) + "/" + std::to_string(word) + "/" +
                           std::string(reinterpret_cast<const char*>(bytes) + 64 + 28, body));
  proceed = walk->goOnAfterRecord;
}

class PacketWalk : public testing::Test {
 protected:
  fs::path Bare(const std::string& bytes) {
    const fs::path path = folder_ / ("bare" + std::to_string(count_++) + ".kvd");
    kelvo::test::WriteFileBytes(path, bytes);
    return path;
  }
  fs::path Package(const std::string& content) {
    // Bare runs first and takes a number from the same counter, so a first call makes bare0.kvd
    // and package1.kvd.
    const fs::path stream = Bare(content), path = folder_ / ("package" + std::to_string(count_++) + ".kvd");
    const std::string script = "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                               "    z.write(sys.argv[1], 'Content.KVD')\n";
    const auto made = kelvo::test::RunProgram("/usr/bin/python3", {"-c", script, stream.string(), path.string()});
    // An ASSERT would not compile here, as it returns without a value.
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return path;
  }
  HRESULT Enumerate(const fs::path& path, Walk& walk) {
    return Kvd4xFastEnumPacket(path.wstring().c_str(), Filter, Receive, &walk);
  }

  const fs::path folder_ = kelvo::test::MakeTempDir("packet-walk");
  int count_ = 0;
};

// A document: a fill, a bitmap style with its image, a bitmap style without one, a rectangle.
std::string Document() {
  // The first body byte tells whether an image follows. The explicit length of 1 keeps the zero
  // byte, which a plain literal would lose as its terminator.
  return Header() + Packet(10, 1, "fill") + Packet(14, 2, std::string("\x01", 1) + "img") + BmiImage() +
         Packet(14, 3, std::string("\x00", 1) + "none") + Packet(50, 4, "rect");
}

TEST_F(PacketWalk, WantedRecordsComeTranslatedInBothContainers) {
  for (const fs::path& path : {Bare(Document()), Package(Document())}) {
    Walk walk;
    walk.wanted = {14, 50};
    ASSERT_EQ(Enumerate(path, walk), S_OK) << path;
    // Type 10 is offered though not wanted, and no type read from image bytes appears: the skip
    // ended exactly at the next packet.
    EXPECT_EQ(walk.offered, (std::vector<uint32_t>{10, 14, 14, 50})) << path;
    EXPECT_EQ(walk.received, (std::vector<std::string>{"14/2/\x01img", std::string("14/3/\0none", 10), "50/4/rect"}))
        << path;
  }
}

TEST_F(PacketWalk, ThePreviewBitmapOfABareStreamIsSkipped) {
  // Type 30 is not wanted, yet the bitmap behind it must still be stepped over to reach the
  // rectangle.
  const std::string stream = Header() + Packet(30, 0, "\x01") + PreviewBitmap() + Packet(50, 9, "rect");
  Walk walk;
  walk.wanted = {50};
  ASSERT_EQ(Enumerate(Bare(stream), walk), S_OK);
  EXPECT_EQ(walk.received, std::vector<std::string>{"50/9/rect"});
  // Nothing is wanted here, so the failure comes from skipping the 24-bit bitmap, not from a
  // record.
  Walk deep;
  EXPECT_EQ(Enumerate(Bare(Header() + Packet(30, 0, "\x01") + PreviewBitmap(24)), deep), E_FAIL);
}

TEST_F(PacketWalk, AFilterThatLetsNothingGoOnEndsAfterTheFirstPacket) {
  Walk walk;
  walk.goOn = false;
  EXPECT_EQ(Enumerate(Bare(Document()), walk), S_OK);
  EXPECT_EQ(walk.offered, std::vector<uint32_t>{10});
  Walk once;
  once.wanted = {10};
  // Here the filter agrees to go on and Receive ends the walk. Either way a requested stop is
  // S_OK, not a failure.
  once.goOnAfterRecord = false;
  EXPECT_EQ(Enumerate(Bare(Document()), once), S_OK);
  EXPECT_EQ(once.offered, std::vector<uint32_t>{10});
}

TEST_F(PacketWalk, StreamsThatAreNotDocumentsAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    bool package;
    HRESULT result;
  };
  // Each broken stream departs from the builders in one place. For example, 27 is one less than
  // the packet header, and an image cut at 40 bytes ends 3 bytes into its directory, which starts
  // at 37.
  const Case cases[] = {
      {"empty document", Header(), false, S_OK},
      {"wrong magic", Header(0xD4015ADE) + Packet(10, 1), false, E_FAIL},
      {"version 2", Header(0xD4015ADD, 2) + Packet(10, 1), false, E_FAIL},
      {"header alone in a package", Header().substr(0, 92), true, E_FAIL},
      {"packet header cut short", Header() + Packet(10, 1).substr(0, 20), false, E_FAIL},
      {"packet smaller than its header", Header() + Le32(27) + Le32(10) + std::string(20, '\0'), false, E_FAIL},
      {"packet larger than the file", Header() + Le32(0x7FFFFFF0) + Le32(14) + std::string(24, '\0'), false, E_FAIL},
      {"packet larger than the entry", Header() + Le32(0x7FFFFFF0) + Le32(10) + std::string(24, '\0'), true, E_FAIL},
      {"image without its end entry", Header() + Packet(14, 1, "\x01") + BmiImage().substr(0, 40), false, E_FAIL},
      {"type the pack refuses", Header() + Packet(90, 1), false, E_FAIL},
  };
  for (const Case& c : cases) {
    Walk walk;
    walk.wanted = {90};
    EXPECT_EQ(Enumerate(c.package ? Package(c.bytes) : Bare(c.bytes), walk), c.result) << c.what;
    if (std::string(c.what) == "empty document") EXPECT_TRUE(walk.offered.empty());
  }
  Walk walk;
  EXPECT_EQ(Kvd4xFastEnumPacket(L"", Filter, Receive, &walk), E_INVALIDARG);
  EXPECT_EQ(Kvd4xFastEnumPacket(Bare(Document()).wstring().c_str(), nullptr, Receive, &walk), E_INVALIDARG);
  // A missing file is a failure of the walk, unlike the empty path and null filter above, which
  // are invalid arguments.
  EXPECT_EQ(Kvd4xFastEnumPacket((folder_ / "missing.kvd").wstring().c_str(), Filter, Receive, &walk), E_FAIL);
}

}  // namespace
