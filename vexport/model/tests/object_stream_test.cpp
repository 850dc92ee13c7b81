// SPDX-License-Identifier: GPL-3.0-or-later
// Objects as blocks on a memory stream: written and read back plain and compressed, the chunk
// layout of a long body, and blocks that are not what the reader expects.
#include "vexport/model/object_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vexport/model/link_obj.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/tests/mem_stream.h"

namespace {

using namespace vexport;

// A link (type 512) whose Save also writes `extra` patterned bytes after the use count, and
// which records the context it was given.
struct LongLink : CLinkObj {
  uint32_t extra = 0;
  uint32_t seen_context = 0;
  int32_t Save(CStream* stream, SaveContext* context) override {
    seen_context = context->value;
    CLinkObj::Save(stream, context);
    std::vector<uint8_t> bytes(extra);
    for (uint32_t i = 0; i < extra; ++i) bytes[i] = static_cast<uint8_t>(i * 7 / 3);
    stream->Write(bytes.data(), extra);
    return 0;
  }
};

using test::MemStream;

TEST(ObjectStreamTest, ObjectsReadBackPlainAndCompressed) {
  for (int compress : {0, 1}) {
    SCOPED_TRACE(compress);
    MemStream s;
    auto* link = new LongLink;
    link->AddUse();
    link->AddUse();
    link->extra = 70000;
    s.stream->WriteInt(99);  // the block need not start the stream
    EXPECT_EQ(StreamSaveObject(s.stream, link, compress, 0x1234), 0);
    EXPECT_EQ(link->seen_context, 0x1234u);
    const int32_t end = s.stream->GetPos();
    EXPECT_EQ(s.At(4), static_cast<uint32_t>(end - 4)) << "block size patched";
    EXPECT_EQ(s.At(8), compress ? 0x40000004u : 4u);
    EXPECT_EQ(s.At(12), 3u);
    if (compress) {
      // Three chunks of 32768, 32768 and 4476 source bytes (type, version, count, extra),
      // then a 0 length.
      int32_t at = 20;
      int chunks = 0;
      for (uint32_t length = s.At(at); length != 0; length = s.At(at)) {
        EXPECT_LE(length, 32768u);
        at += 4 + static_cast<int32_t>(length);
        ++chunks;
      }
      EXPECT_EQ(chunks, 3);
      EXPECT_EQ(at + 4, end);
    }
    s.stream->WriteInt(77);
    s.stream->Seek(4);
    CObjBase* loaded = nullptr;
    CObjBase parent;
    EXPECT_EQ(StreamLoadObject(s.stream, &loaded, &parent), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), kTypeLinkObj);
    EXPECT_EQ(static_cast<CLinkObj*>(loaded)->UseCount(), 2u);
    EXPECT_EQ(loaded->Parent(), &parent);
    EXPECT_TRUE(loaded->IsValid());
    EXPECT_EQ(s.stream->GetPos(), end) << "after the block";
    loaded->Release();
    link->Release();
  }
}

// Blocks the reader refuses, each leaving the stream at the block start: a header, then the
// bytes after it.
TEST(ObjectStreamTest, RefusesBlocksThatAreNotObjects) {
  struct Case {
    const char* what;
    std::vector<uint32_t> words;
    int32_t result;
  };
  const Case cases[] = {
      {"list block", {24, 4, 4, 0, 0, 0}, kErrWrongKind},
      {"reserved not 0", {24, 4, 3, 1, 512, 0}, kErrReserved},
      {"type without a class", {24, 4, 3, 0, 23, 0}, kErrNoClass},
      {"size past the stream", {4000, 4, 3, 0, 512, 0}, kErrWrongKind},
      {"size below the header", {8, 4, 3, 0, 512, 0}, kErrWrongKind},
      {"no type", {16, 4, 3, 0}, kErrWrongKind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemStream s;
    for (uint32_t word : c.words) s.stream->WriteInt(static_cast<int32_t>(word));
    s.stream->Rewind();
    CObjBase* loaded = reinterpret_cast<CObjBase*>(1);
    EXPECT_EQ(StreamLoadObject(s.stream, &loaded, nullptr), c.result);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(s.stream->GetPos(), 0);
  }
}

// A damaged file's chunk longer than the 32 KB the format allows, with the bytes present.
TEST(ObjectStreamTest, RefusesChunksLongerThanThirtyTwoKilobytes) {
  MemStream s;
  for (uint32_t word : {16u + 4u + 40000u + 4u, 0x40000004u, 3u, 0u, 40000u}) s.stream->WriteInt(static_cast<int32_t>(word));
  std::vector<uint8_t> chunk(40004, 0);
  s.stream->Write(chunk.data(), static_cast<uint32_t>(chunk.size()));
  s.stream->Rewind();
  CObjBase* loaded = nullptr;
  EXPECT_EQ(StreamLoadObject(s.stream, &loaded, nullptr), kErrWrongKind);
  EXPECT_EQ(s.stream->GetPos(), 0);
}

TEST(ObjectStreamTest, NullOutPointerSkipsAnyBlock) {
  MemStream s;
  for (uint32_t word : {24u, 4u, 4u, 0u, 0u, 0u}) s.stream->WriteInt(static_cast<int32_t>(word));
  s.stream->WriteInt(5);
  s.stream->Rewind();
  EXPECT_EQ(StreamLoadObject(s.stream, nullptr, nullptr), 0);
  EXPECT_EQ(s.stream->GetPos(), 24);
  EXPECT_EQ(StreamSaveObject(s.stream, nullptr, 0, 0), kErrNullObject);
}

}  // namespace

namespace {

using namespace vexport;

// A list of links with use counts 1..n, labels "n<i>" and user flag 1 on the odd ones.
CStdServer* Links(int n) {
  CStdServer* server = srvCreate(0);
  for (int i = 1; i <= n; ++i) {
    auto* link = new CLinkObj;
    for (int use = 0; use < i; ++use) link->AddUse();
    CNode* node = srvAddToEnd(server, nodeCreate(link, 0));
    node->SetText(("n" + std::to_string(i)).c_str());
    if (i % 2 == 1) nodeSetUserFlags(node, 1);
  }
  return server;
}

std::vector<std::string> Listing(CStdServer* server) {
  std::vector<std::string> lines;
  for (CNode* node = server->GetFirst(); node != nullptr; node = node->GetNext())
    lines.push_back(std::string(node->Text() != nullptr ? node->Text() : "-") + ":" +
                    std::to_string(static_cast<CLinkObj*>(node->Object())->UseCount()));
  return lines;
}

TEST(ObjectListStreamTest, ListsReadBackInFrontOfNodesPresent) {
  for (int compress : {0, 1}) {
    SCOPED_TRACE(compress);
    auto* medium = new CMemMedium();
    auto* stream = new CStream(medium);
    medium->Release();
    CStdServer* saved = Links(4);
    EXPECT_EQ(StreamSaveObjectList(stream, saved, 0, compress, 0), 0);
    EXPECT_EQ(StreamSaveObjectList(stream, saved, 1, compress, 0), 0);
    const int32_t end = stream->GetPos();
    stream->Rewind();

    CStdServer* loaded = srvCreate(1);
    srvAddToEnd(loaded, nodeCreate(new CLinkObj, 0));
    EXPECT_EQ(StreamLoadObjectList(stream, loaded, nullptr), 0);
    EXPECT_EQ(Listing(loaded), (std::vector<std::string>{"n1:1", "n2:2", "n3:3", "n4:4", "-:0"}));
    CStdServer* odd = srvCreate(0);
    EXPECT_EQ(StreamLoadObjectList(stream, odd, nullptr), 0);
    EXPECT_EQ(Listing(odd), (std::vector<std::string>{"n1:1", "n3:3"}));
    EXPECT_EQ(stream->GetPos(), end);
    EXPECT_EQ(StreamLoadObjectList(stream, odd, nullptr), kErrWrongKind) << "nothing left";
    for (CObjBase* object : {static_cast<CObjBase*>(saved), static_cast<CObjBase*>(loaded),
                             static_cast<CObjBase*>(odd), static_cast<CObjBase*>(stream)})
      object->Release();
  }
}

TEST(ObjectListStreamTest, EntriesWithoutAnObjectStopTheList) {
  auto* medium = new CMemMedium();
  auto* stream = new CStream(medium);
  medium->Release();
  CStdServer* server = srvCreate(0);
  srvAddToEnd(server, nodeCreate(std::malloc(4), kNodeMemory));
  EXPECT_EQ(StreamSaveObjectList(stream, server, 0, 0, 0), kErrNoObject);
  EXPECT_EQ(StreamSaveObjectList(stream, nullptr, 0, 0, 0), kErrNullObject);
  EXPECT_EQ(StreamSaveListEntry(stream, nullptr, 0), kErrNullObject);
  server->Release();
  stream->Release();
}

}  // namespace
