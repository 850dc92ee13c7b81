// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/xmp_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kba/metadata/image_records.h"

namespace {

// Checks how an XMP packet record parses, serialises, copies and frees. One helper builds a packet
// from text and another writes it back to a string, so the tests can compare plain text. Parsing
// changes only the tree: this packet states orientation 6, its serialised form states 1 after a
// parse, and the raw bytes remain as given. Packets that were never parsed take a different path,
// in which serialising gives back the raw bytes.
const std::string kWithOrientation =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='6'"
    " xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:format>image/jpeg</dc:format></rdf:Description>"
    "</rdf:RDF></x:xmpmeta>";

// The serialised packet states the orientation 1, as an attribute or as an element.
bool StatesNormalOrientation(const std::string& text) {
  // The sample packet writes its attributes in single quotes and states 6, so its raw bytes match
  // neither form. Only text written from the changed tree can pass.
  return text.find("tiff:Orientation=\"1\"") != std::string::npos ||
         text.find("<tiff:Orientation>1</tiff:Orientation>") != std::string::npos;
}

std::unique_ptr<CXMPPacket> Packet(const std::string& text) {
  return CXMPPacket::Create(reinterpret_cast<const BYTE*>(text.data()), static_cast<int32_t>(text.size()));
}

// EXPECT is used because ASSERT needs a function that returns void. A failed call is therefore
// recorded and the test goes on with whatever bytes were written.
std::string Serialised(const CXMPPacket& packet, uint32_t limit = 65502) {
  std::vector<BYTE> bytes;
  EXPECT_EQ(packet.Serialize(bytes, limit), 1);
  return std::string(bytes.begin(), bytes.end());
}

TEST(XmpPacket, ParsingSetsAStatedOrientationToNormal) {
  std::unique_ptr<CXMPPacket> packet = Packet(kWithOrientation);
  ASSERT_TRUE(packet);
  ASSERT_TRUE(packet->Parse());
  const std::string text = Serialised(*packet);
  EXPECT_TRUE(StatesNormalOrientation(text)) << text;
  EXPECT_NE(text.find("image/jpeg"), std::string::npos);
  EXPECT_EQ(std::string(packet->packet.begin(), packet->packet.end()), kWithOrientation) << "the raw bytes stay";
}

TEST(XmpPacket, PacketWithoutOrientationGetsNone) {
  for (const std::string& text : {std::string("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"), std::string("not xml at all"),
                                  std::string()}) {
    std::unique_ptr<CXMPPacket> packet = Packet(text);
    // Parse answers true even for text that is not XML and for an empty packet, so its result does
    // not prove that any property was found.
    ASSERT_TRUE(packet->Parse());
    EXPECT_EQ(Serialised(*packet).find("Orientation"), std::string::npos) << text;
  }
}

TEST(XmpPacket, PacketNeverParsedSerialisesAsItsOwnBytes) {
  EXPECT_EQ(Serialised(*Packet("<raw packet/>")), "<raw packet/>");
  EXPECT_FALSE(Packet("x").get() == nullptr);
  // A null pointer with a negative length gives no packet, whereas an empty string with length 0
  // does give one.
  EXPECT_FALSE(CXMPPacket::Create(nullptr, -1));
}

TEST(XmpPacket, PacketLongerThanTheLimitGivesNothing) {
  std::unique_ptr<CXMPPacket> packet = Packet(kWithOrientation);
  ASSERT_TRUE(packet->Parse());
  const size_t length = Serialised(*packet).size();
  std::vector<BYTE> bytes;
  // The limit is inclusive: a packet of exactly `length` bytes is written, and one byte less gives
  // 0.
  EXPECT_EQ(packet->Serialize(bytes, static_cast<uint32_t>(length)), 1);
  // Without this the bytes of the successful call would remain and the emptiness check below would
  // say nothing about the refused one.
  bytes.clear();
  EXPECT_EQ(packet->Serialize(bytes, static_cast<uint32_t>(length - 1)), 0);
  EXPECT_TRUE(bytes.empty());
  // The limit also holds for a packet that was never parsed: five raw bytes do not fit into 4.
  EXPECT_EQ(Packet("12345")->Serialize(bytes, 4), 0);
}

TEST(XmpPacket, CopiesAreDeepAndThreadsParseAtOnce) {
  std::unique_ptr<CXMPPacket> packet = Packet(kWithOrientation);
  ASSERT_TRUE(packet->Parse());
  std::unique_ptr<KimXMPData> copy = KimCopyXMPData(packet.get());
  ASSERT_TRUE(copy);
  // The original is destroyed before the copy is read, so the copy must own its tree and bytes.
  packet.reset();
  EXPECT_TRUE(StatesNormalOrientation(Serialised(*copy)));

  std::vector<std::thread> threads;
  // Plain ints give each thread its own element to write; a vector of bool packs its elements
  // together, and writing neighbours at once would be a data race.
  std::vector<int> parsed(8, 0);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&parsed, i] { parsed[i] = Packet(kWithOrientation)->Parse() ? 1 : 0; });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(parsed, std::vector<int>(8, 1));
}

// A change to a copy stays in the copy and a change to the original stays in the original,
// whether the original's tree was changed, only read, or never made.
constexpr char kXap[] = "http://ns.adobe.com/xap/1.0/";

TEST(XmpPacket, ACopyAndItsOriginalChangeApart) {
  const std::string rated =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='2'/></rdf:RDF></x:xmpmeta>";
  const struct {
    const char* state;
    void (*prepare)(CXMPPacket& packet);
    // The rating the original must still report after its copy is set to 5.
    int32_t rating;
  } states[] = {{"changed", [](CXMPPacket& packet) { packet.SetInteger(kXap, "Rating", 3); }, 3},
                {"read",
                 [](CXMPPacket& packet) {
                   int32_t rating = 0;
                   packet.GetInteger(kXap, "Rating", rating);
                 },
                 2},
                {"untouched", [](CXMPPacket&) {}, 2}};
  for (const auto& s : states) {
    std::unique_ptr<CXMPPacket> original = Packet(rated);
    s.prepare(*original);
    std::unique_ptr<KimXMPData> copy = KimCopyXMPData(original.get());
    ASSERT_TRUE(copy) << s.state;
    ASSERT_TRUE(copy->SetInteger(kXap, "Rating", 5)) << s.state;
    int32_t rating = 0;
    EXPECT_TRUE(original->GetInteger(kXap, "Rating", rating));
    EXPECT_EQ(rating, s.rating) << s.state;
    // Now the other direction: the original changes last, and the copy must keep its 5.
    ASSERT_TRUE(original->SetInteger(kXap, "Rating", 1)) << s.state;
    EXPECT_TRUE(copy->GetInteger(kXap, "Rating", rating));
    EXPECT_EQ(rating, 5) << s.state;
    // The input text holds no digit 5, so finding one shows that the new rating reached the
    // serialised packet.
    EXPECT_NE(Serialised(*copy).find("5"), std::string::npos) << s.state;
  }
}

}  // namespace

namespace {

TEST(XmpPacket, RawPacketIsTakenAsGivenAndFreeEmptiesTheRecord) {
  KimXMPData record;
  const std::string text = kWithOrientation;
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  EXPECT_EQ(record.SetRawPacket(bytes, 0), 0);
  EXPECT_EQ(record.SetRawPacket(nullptr, 5), 0);
  EXPECT_TRUE(record.packet.empty());
  ASSERT_EQ(record.SetRawPacket(bytes, static_cast<int>(text.size())), 1);
  EXPECT_EQ(std::string(record.packet.begin(), record.packet.end()), text);
  // The answer is the 6 stated in the packet, not the 1 that is serialised after Parse.
  EXPECT_EQ(record.GetOrientation(), 6);  // parses the tree
  record.Free();
  EXPECT_TRUE(record.packet.empty());
  EXPECT_EQ(record.GetOrientation(), 0);
  // An emptied record still serialises successfully, since the helper expects 1, but to no bytes.
  EXPECT_EQ(Serialised(record), "");
}

}  // namespace
