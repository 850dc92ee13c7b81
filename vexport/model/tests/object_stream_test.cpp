// SPDX-License-Identifier: GPL-3.0-or-later
// Objects as blocks on a memory stream: written and read back plain and compressed, the chunk
// layout of a long body, blocks that are not what the reader expects, end markers, and the
// document header record (its bytes checked by Python's struct module).
#include "vexport/model/object_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kba/kim_drawing.h"
#include "tests/support/test_support.h"
#include "vexport/model/document_header.h"
#include "vexport/model/link_obj.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/ole_storage.h"
#include "vexport/model/tests/mem_stream.h"

namespace {

using namespace vexport;

// A link (type 512) whose Save also writes `extra` patterned bytes after the use count, and
// which records the context it was given.
struct LongLink : CLinkObj {
  // Makes the body as long as a test needs; at 0 the object stores the same as a plain link.
  uint32_t extra = 0;
  // Lets a test see that the context value passed to StreamSaveObject reaches the object's Save.
  uint32_t seen_context = 0;
  int32_t Save(CStream* stream, SaveContext* context) override {
    seen_context = context->value;
    CLinkObj::Save(stream, context);
    std::vector<uint8_t> bytes(extra);
    // The index is scaled before it is cut to a byte, so the pattern wraps: 3 gives 7, and 110
    // gives 256, stored as 0.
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
    // These four bytes put the block at offset 4, so the checks below find its size at 4, the
    // flagged word at 8, the block kind at 12 and the reserved word at 16.
    s.stream->WriteInt(99);  // the block need not start the stream
    EXPECT_EQ(StreamSaveObject(s.stream, link, compress, 0x1234), 0);
    EXPECT_EQ(link->seen_context, 0x1234u);
    const int32_t end = s.stream->GetPos();
    // The size counts the whole block, its own word included. It is known only after the body is
    // written, so the writer has to go back and fill it in.
    EXPECT_EQ(s.At(4), static_cast<uint32_t>(end - 4)) << "block size patched";
    // Bit 0x40000000 marks a compressed body; the rest of the word stays 4 in both forms.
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
      // The loop stops on the closing 0 length, whose four bytes are the last of the block.
      EXPECT_EQ(at + 4, end);
    }
    // With more data behind the block, the reader can't pass by simply running to the stream's
    // end.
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
    // The loaded object is made from type 512, so it is a plain CLinkObj rather than a LongLink.
    // The position must therefore come from the block size, not from how much of the body the
    // object consumed.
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
  // The words are size, the constant 4, block kind, reserved, then type and version as the body. A
  // good size here is 24 for six words; 8 can't even hold the 16-byte header, and 16 holds the
  // header but no type.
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
    // A non-null start value shows that a refused load itself sets the pointer to null.
    CObjBase* loaded = reinterpret_cast<CObjBase*>(1);
    EXPECT_EQ(StreamLoadObject(s.stream, &loaded, nullptr), c.result);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(s.stream->GetPos(), 0);
  }
}

// A damaged file's chunk longer than the 32 KB the format allows, with the bytes present.
TEST(ObjectStreamTest, RefusesChunksLongerThanThirtyTwoKilobytes) {
  MemStream s;
  // The size is consistent: 16 for the header, 4 for the length word, 40000 for the chunk and 4
  // for the closing 0. The chunk length is thus the one thing out of range, and the 40004 zero
  // bytes written next include that closing 0.
  for (uint32_t word : {16u + 4u + 40000u + 4u, 0x40000004u, 3u, 0u, 40000u}) s.stream->WriteInt(static_cast<int32_t>(word));
  std::vector<uint8_t> chunk(40004, 0);
  s.stream->Write(chunk.data(), static_cast<uint32_t>(chunk.size()));
  s.stream->Rewind();
  CObjBase* loaded = nullptr;
  EXPECT_EQ(StreamLoadObject(s.stream, &loaded, nullptr), kErrWrongKind);
  EXPECT_EQ(s.stream->GetPos(), 0);
}

// The payload as Python's zlib reads the stored chunks (or the raw rest behind the marker),
// with checks of the format's limits: "raw" or "chunks", then the payload in hex.
std::string PayloadByPython(const std::vector<uint8_t>& stored) {
  const auto file = kelvo::test::MakeTempDir("compressed_payload") / "payload.bin";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(stored.data(), 1, stored.size(), out);
  std::fclose(out);
  // Chunks are a little-endian 32-bit length followed by that many zlib bytes, up to a 0 length.
  // The last assert fails if anything follows that 0, so the input has to be exactly one stored
  // payload. A failed assert shows up as a non-zero exit code.
  const char* script =
      "import struct, sys, zlib\n"
      "b = open(sys.argv[1], 'rb').read()\n"
      "n, = struct.unpack_from('<I', b, 0)\n"
      "if n == 0xFFFFFFFF:\n"
      "  print('raw', b[4:].hex())\n"
      "  sys.exit()\n"
      "at, body = 0, b''\n"
      "while True:\n"
      "  n, = struct.unpack_from('<I', b, at); at += 4\n"
      "  if n == 0: break\n"
      "  piece = zlib.decompress(b[at:at + n]); at += n\n"
      "  assert n <= 32768 and len(piece) <= 32768, (n, len(piece))\n"
      "  body += piece\n"
      "assert at == len(b)\n"
      "print('chunks', body.hex())\n";
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {"-c", script, file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  // High half first, in lower case, to match Python's hex(): 0xAF becomes af.
  for (uint8_t byte : bytes) text += {digits[byte >> 4], digits[byte & 15]};
  return text;
}

// Random payloads around the 32 KB piece size: noise (a full piece grows past a chunk, so all
// goes raw behind the marker; a shorter one still fits), text-like bytes (chunks), and text
// with one full piece of noise (which sends the whole payload raw). Each is read back by our
// reader and by Python's zlib.
TEST(ObjectStreamTest, RandomPayloadsReadBackWhateverTheirForm) {
  enum Kind { kNoise, kText, kTextThenNoise };
  struct Case {
    Kind kind;
    uint32_t size;
    const char* form;
  };
  // The sizes sit on the piece boundary: 32767 and 32768 text bytes make one piece, 32769 makes a
  // second of a single byte. Noise of 32768 bytes comes out of zlib longer than it went in and no
  // longer fits a chunk, while 30000 bytes grow but still fit.
  const Case cases[] = {
      {kNoise, 1, "chunks"},       {kNoise, 30000, "chunks"},   {kNoise, 32768, "raw"},
      {kNoise, 70001, "raw"},      {kText, 300, "chunks"},      {kText, 32767, "chunks"},
      {kText, 32768, "chunks"},    {kText, 32769, "chunks"},    {kText, 100000, "chunks"},
      {kTextThenNoise, 80000, "raw"},
  };
  // The fixed seed gives the same payloads on each run, so a failure can be repeated.
  std::mt19937 random(104);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.size << " bytes");
    std::vector<uint8_t> payload(c.size);
    for (uint32_t i = 0; i < c.size; ++i) {
      // In the mixed case the second piece is noise, between text pieces. The first piece
      // compresses well before the noise is met, yet the marker must still end up at offset 0,
      // where the Python reader looks for it.
      const bool noise = c.kind == kNoise || (c.kind == kTextThenNoise && i >= 32768 && i < 65536);
      payload[i] = noise ? static_cast<uint8_t>(random()) : static_cast<uint8_t>("abcdefgh  \n"[random() % 11]);
    }
    MemStream memory, target;
    memory.stream->Write(payload.data(), c.size);
    // The source still stands at its end after the write, so the copy has to start from the
    // beginning by itself. It answers 1 for chunks and 0 for the raw form.
    EXPECT_EQ(StreamCopyCompressed(memory.stream, target.stream), std::string(c.form) == "chunks" ? 1 : 0);
    // The target's position after the copy is the stored size, so it must be taken before the
    // rewind.
    std::vector<uint8_t> stored(static_cast<size_t>(target.stream->GetPos()));
    target.stream->Rewind();
    target.stream->Read(stored.data(), static_cast<uint32_t>(stored.size()));
    EXPECT_EQ(PayloadByPython(stored), std::string(c.form) + " " + Hex(payload) + "\n");

    // Read back from memory and from a stream of a compound file, followed by other bytes.
    COleStorage root;
    // Without a name the compound file is a temporary one, and the delete flag removes it once the
    // storage is released.
    ASSERT_EQ(root.CreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE),
              S_OK);
    COleStream* file = new COleStream();
    ASSERT_EQ(file->CreateStream(&root, "Payload", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE), S_OK);
    file->Write(stored.data(), static_cast<uint32_t>(stored.size()));
    // Bytes after the payload show that chunk reading stops at the closing 0 instead of at the
    // stream's end.
    file->WriteInt(77);
    for (CStream* source : {static_cast<CStream*>(target.stream), static_cast<CStream*>(file)}) {
      source->Rewind();
      MemStream unpacked;
      const int32_t read = StreamReadCompressed(source, unpacked.stream);
      std::vector<uint8_t> back(c.size);
      // The answer -2 means the raw marker was found. Nothing is unpacked then; the source stands
      // just after the marker and the caller reads the payload from it directly.
      if (read == -2) {
        EXPECT_EQ(std::string(c.form), "raw");
        EXPECT_NE(source->Read(back.data(), c.size), 0);
      } else {
        ASSERT_EQ(read, 0);
        EXPECT_NE(unpacked.stream->Read(back.data(), c.size), 0);
        // The target must hold the payload and nothing more, since the read above would not notice
        // extra bytes.
        EXPECT_EQ(unpacked.stream->BytesLeft(), 0u);
        EXPECT_EQ(source->GetPos(), static_cast<int32_t>(stored.size())) << "after the closing 0";
      }
      EXPECT_EQ(back, payload);
    }
    file->Release();
  }
}

// A damaged chunk: one that unpacks to more than 32 KB, or one cut short by the stream's end.
TEST(ObjectStreamTest, RefusesChunksThatUnpackPastThirtyTwoKilobytesOrAreCut) {
  // Zeros pack so tightly that 40000 of them fit the 1024-byte buffer. The stored chunk is
  // therefore well under 32 KB, and just its unpacked size breaks the limit.
  std::vector<uint8_t> zeros(40000, 0), packed(1024);
  ULONG packed_size = static_cast<ULONG>(packed.size());
  ASSERT_EQ(KIMcompress(packed.data(), &packed_size, zeros.data(), static_cast<ULONG>(zeros.size())), 0);
  for (uint32_t cut : {0u, 1u}) {
    SCOPED_TRACE(cut);
    const uint32_t stored = packed_size - cut;
    MemStream s;
    // The block size always matches the bytes present, and the chunk length is the full packed
    // size. With cut 0 the chunk is whole and a closing 0 adds 4 bytes; with cut 1 the last byte
    // and the closing 0 are absent, so the chunk claims one byte more than there is.
    for (uint32_t word : {16u + 4u + stored + 4u * (1 - cut), 0x40000004u, 3u, 0u, packed_size})
      s.stream->WriteInt(static_cast<int32_t>(word));
    s.stream->Write(packed.data(), stored);
    if (cut == 0) s.stream->WriteInt(0);
    s.stream->Rewind();
    CObjBase* loaded = nullptr;
    EXPECT_EQ(StreamLoadObject(s.stream, &loaded, nullptr), kErrWrongKind);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(s.stream->GetPos(), 0);
  }
}

TEST(ObjectStreamTest, NullOutPointerSkipsAnyBlock) {
  MemStream s;
  // This is the list block that the refusal test above rejects when an object is asked for. With
  // no out pointer the kind doesn't matter, and the size of 24 alone decides where the stream
  // goes, just before the 5.
  for (uint32_t word : {24u, 4u, 4u, 0u, 0u, 0u}) s.stream->WriteInt(static_cast<int32_t>(word));
  s.stream->WriteInt(5);
  s.stream->Rewind();
  EXPECT_EQ(StreamLoadObject(s.stream, nullptr, nullptr), 0);
  EXPECT_EQ(s.stream->GetPos(), 24);
  EXPECT_EQ(StreamSaveObject(s.stream, nullptr, 0, 0), kErrNullObject);
}

TEST(ObjectStreamTest, EndMarkersArePassedOnlyWhereWritten) {
  MemStream s;
  EXPECT_EQ(StreamWriteEndMarker(s.stream), 0);
  auto* link = new CLinkObj;
  EXPECT_EQ(StreamSaveObject(s.stream, link, 0, 0), 0);
  link->Release();
  s.stream->Rewind();
  // The offset divided by 4 picks the expected word. A marker is a bare 16-byte header: its size,
  // 8, the kind 0xFFFFFFFF and the reserved 0.
  for (int32_t word : {0, 4, 8, 12}) EXPECT_EQ(s.At(word), (std::vector<uint32_t>{16, 8, 0xFFFFFFFF, 0}[word / 4]));
  EXPECT_EQ(StreamSkipEndMarker(s.stream), 0);
  EXPECT_EQ(s.stream->GetPos(), 16);
  EXPECT_EQ(StreamSkipEndMarker(s.stream), kErrWrongKind) << "an object block is next";
  EXPECT_EQ(s.stream->GetPos(), 16);
  s.stream->SeekEnd();
  const int32_t end = s.stream->GetPos();
  EXPECT_EQ(StreamSkipEndMarker(s.stream), kErrWrongKind) << "nothing is next";
  // Size, second word and reserved word equal those of an end marker, so the kind alone must make
  // the reader refuse it and stay in place.
  for (uint32_t word : {16u, 8u, kBlockEntry, 0u}) s.stream->WriteInt(static_cast<int32_t>(word));
  s.stream->Seek(end);
  EXPECT_EQ(StreamSkipEndMarker(s.stream), kErrWrongKind) << "a bare header of another kind";
  EXPECT_EQ(s.stream->GetPos(), end);
}

// The headers' fields as Python's struct module reads them from a file, one line per header
// (texts in brackets, "-" for an absent one).
std::string ParsedByPython(const std::vector<uint8_t>& bytes) {
  const auto file = kelvo::test::MakeTempDir("document_header") / "header.bin";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  // One record is 104 bytes: six words, two 16-byte texts, a word, 8 skipped bytes, four words, 4
  // skipped bytes and two doubles. Text bytes are stored XORed with 0x9C, so an empty text is not
  // all zeros and can be told from an absent one, which is. The input's length must be a multiple
  // of 104.
  const char* script =
      "import struct, sys\n"
      "b = open(sys.argv[1], 'rb').read()\n"
      "text = lambda t: '[%s]' % bytes(c ^ 0x9C for c in t).split(b'\\0')[0].decode() if any(t) else '-'\n"
      "for f in struct.iter_unpack('<6I16s16sI8x4I4xdd', b):\n"
      "  print(*('%x' % v for v in f[:6]), text(f[6]), text(f[7]), *('%x' % v for v in f[8:13]), *f[13:])\n";
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {"-c", script, file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

TEST(DocumentHeaderTest, WrittenFieldsReadByPythonAndBack) {
  MemStream s;
  EXPECT_EQ(StreamWriteDocHeader(s.stream, 0, 0, "Kelvo notes", nullptr, 3, 2, 41, 5, 210.5, 297.25), 0);
  EXPECT_EQ(StreamWriteDocHeader(s.stream, 0x30007, 1, "", "exactly sixteen!", 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(s.stream->GetPos(), 208);
  std::vector<uint8_t> bytes(208);
  s.stream->Rewind();
  s.stream->Read(bytes.data(), 208);
  // Whole numbers print in hex, so the size 104 shows as 68 and the count 41 as 29. A carried
  // value of 0 is written as 30000, while 0x30007 is kept.
  EXPECT_EQ(ParsedByPython(bytes),
            "68 24522690 30000 12345678 30000 0 [Kelvo notes] - 30000 3 2 29 5 210.5 297.25\n"
            "68 24522690 30000 12345678 30007 1 [] [exactly sixteen] 30000 0 0 0 0 0.0 0.0\n");

  s.stream->Rewind();
  DocumentHeader header{};
  EXPECT_EQ(StreamReadDocHeader(s.stream, &header), kDocHeaderFine);
  EXPECT_STREQ(header.first_text, "Kelvo notes");
  // Reading gives the same empty string for an absent and an empty text; the difference exists
  // just in the stored bytes.
  EXPECT_STREQ(header.second_text, "") << "an absent text";
  EXPECT_EQ(header.object_count, 41u);
  EXPECT_EQ(header.height_mm, 297.25);
  EXPECT_EQ(s.stream->GetPos(), 104);
  EXPECT_EQ(StreamReadDocHeader(s.stream, &header), kDocHeaderProtected);
  EXPECT_EQ(header.carried, 0x30007u);
  EXPECT_STREQ(header.first_text, "") << "an empty text";
  // The field has 16 bytes and the last one is kept for the terminator, so the exclamation mark is
  // lost.
  EXPECT_STREQ(header.second_text, "exactly sixteen") << "cut to 15 characters";
}

// A written header with one word changed, and what reading it answers.
TEST(DocumentHeaderTest, ReadingJudgesTheHeader) {
  struct Case {
    const char* what;
    uint32_t offset;
    uint32_t value;
    int32_t result;
    int32_t position;  // after reading
  };
  // Each row overwrites one word of a good record; the first writes back the value already there
  // as a control. With a size of 8 the magic at offset 4 is still read, but the format version at
  // 8 counts as zero, hence the older format. The size of 0xFFFFFFFF must not carry the position
  // past the stream's end.
  const Case cases[] = {
      {"as written", 12, 0x12345678, kDocHeaderFine, 104},
      {"another magic", 4, 0x24522691, kDocHeaderNotADocument, 104},
      {"a reader version above ours", 56, 0x30001, kDocHeaderNeedsNewerReader, 104},
      {"an older format", 8, 0x20000, kDocHeaderOlderFormat, 104},
      {"a newer format", 8, 0x30001, kDocHeaderNewerFormat, 104},
      {"protected", 20, 2, kDocHeaderProtected, 104},
      {"a longer record: only the known part is read", 0, 200, kDocHeaderFine, 104},
      {"a record of 8 bytes: the rest reads as zeros", 0, 8, kDocHeaderOlderFormat, 8},
      {"a size past the stream's end", 0, 0xFFFFFFFF, kDocHeaderFine, 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemStream s;
    StreamWriteDocHeader(s.stream, 0, 0, "a", "b", 0, 1, 1, 1, 1, 1);
    s.stream->Seek(static_cast<int32_t>(c.offset));
    s.stream->WriteInt(static_cast<int32_t>(c.value));
    s.stream->Rewind();
    // The header pointer may be null when just the verdict is wanted.
    EXPECT_EQ(StreamReadDocHeader(s.stream, nullptr), c.result);
    EXPECT_EQ(s.stream->GetPos(), c.position);
  }
}

}  // namespace

namespace {

using namespace vexport;

// A list of links with use counts 1..n, labels "n<i>" and user flag 1 on the odd ones.
CStdServer* Links(int n) {
  // The link is not released here: its first reference goes with the node, and releasing the
  // server is all a caller has to do.
  CStdServer* server = srvCreate(0);
  for (int i = 1; i <= n; ++i) {
    auto* link = new CLinkObj;
    // The use count equals the number in the label, so a listing such as n3:3 shows that text and
    // object stayed together.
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
    // The third argument selects by user flag: 0 saves every node, 1 just those flagged 1, here n1
    // and n3. Both lists lie back to back in the stream and are read in that order below.
    EXPECT_EQ(StreamSaveObjectList(stream, saved, 1, compress, 0), 0);
    const int32_t end = stream->GetPos();
    stream->Rewind();

    CStdServer* loaded = srvCreate(1);
    // This unlabelled link with no uses is listed as -:0. The loaded entries must go in front of
    // it and still keep their own order, so inserting each at the very front would give n4 first.
    srvAddToEnd(loaded, nodeCreate(new CLinkObj, 0));
    EXPECT_EQ(StreamLoadObjectList(stream, loaded, nullptr), 0);
    EXPECT_EQ(Listing(loaded), (std::vector<std::string>{"n1:1", "n2:2", "n3:3", "n4:4", "-:0"}));
    CStdServer* odd = srvCreate(0);
    EXPECT_EQ(StreamLoadObjectList(stream, odd, nullptr), 0);
    EXPECT_EQ(Listing(odd), (std::vector<std::string>{"n1:1", "n3:3"}));
    EXPECT_EQ(stream->GetPos(), end);
    // The failed load at the stream's end must be reported as an error and not as an empty list.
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
  // This node holds a plain memory block instead of an object, so there is nothing whose Save
  // could be called.
  srvAddToEnd(server, nodeCreate(std::malloc(4), kNodeMemory));
  EXPECT_EQ(StreamSaveObjectList(stream, server, 0, 0, 0), kErrNoObject);
  EXPECT_EQ(StreamSaveObjectList(stream, nullptr, 0, 0, 0), kErrNullObject);
  EXPECT_EQ(StreamSaveListEntry(stream, nullptr, 0), kErrNullObject);
  server->Release();
  stream->Release();
}

// A target that stops taking bytes (a full disk) fails the save, plain and compressed, for
// objects and lists alike.
TEST(ObjectStreamTest, SavesIntoAFullTargetFail) {
  struct Case {
    const char* name;
    uint32_t filler;
    std::function<int32_t(CStream*)> save;
  };
  // Returns a save function for a link with 300000 extra bytes, and passes on the result after
  // releasing the link, so a failed save leaks nothing.
  auto long_link = [](int compress) {
    return [compress](CStream* stream) {
      auto* link = new LongLink;
      link->AddUse();
      link->extra = 300000;
      const int32_t result = StreamSaveObject(stream, link, compress, 0);
      link->Release();
      return result;
    };
  };
  // The filler sets how much room is left of 262144 bytes. The plain body is too long by itself.
  // The compressed one gets 144 bytes, and the list gets 14, less than a single 16-byte header.
  const Case cases[] = {
      {"plain object", 0, long_link(0)},
      {"compressed object", 262000, long_link(1)},
      {"compressed list", 262130, [](CStream* stream) {
         CStdServer* server = Links(4);
         const int32_t result = StreamSaveObjectList(stream, server, 0, 1, 0);
         server->Release();
         return result;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* medium = new CMemMedium(1, 2u << 18);  // takes 256 KB
    auto* stream = new CStream(medium);
    medium->Release();
    // The extra byte keeps the vector from being empty when the filler is 0, so data() points at
    // real storage.
    std::vector<uint8_t> filler(c.filler + 1);
    EXPECT_NE(stream->Write(filler.data(), c.filler), 0);
    // Checked before the save, so that the fault reported next is known to come from the save and
    // not from the filler.
    EXPECT_FALSE(stream->WriteFailed());
    EXPECT_EQ(c.save(stream), STG_E_WRITEFAULT);
    EXPECT_TRUE(stream->WriteFailed());
    stream->Release();
  }
}

}  // namespace
