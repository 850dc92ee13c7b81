// SPDX-License-Identifier: GPL-3.0-or-later
// A document written as its stream of a real compound file and read back through streams made,
// opened and removed by narrow names; streams that hold only the end marker, other blocks before
// the document, or a damaged block.
#include "vexport/model/storage_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/medium.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/stream.h"
#include "vexport/model/tests/mem_stream.h"

namespace {

using namespace vexport;
using test::MemStream;

// Serves both the compound file and the streams in it. Compound file storage demands
// STGM_SHARE_EXCLUSIVE on each stream, so a stream must be released before it can be opened again
// by name.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// A stream of the pack over a stream of a storage (the reference is taken over).
CStream* Over(IStream* stream) {
  // Each wrapper is built before the reference to what it wraps is dropped, so no count falls to
  // zero in between. The returned CStream is then all the caller has to release.
  auto* medium = new COleMedium(stream);
  stream->Release();
  auto* wrapped = new CStream(medium);
  medium->Release();
  return wrapped;
}

TEST(StorageHelpersTest, ADocumentComesBackFromItsNamedStream) {
  const std::string file = (kelvo::test::MakeTempDir("storage_helpers") / "doc.kvd").string();
  const std::wstring wide(file.begin(), file.end());
  IStorage* storage = nullptr;
  ASSERT_EQ(StgCreateDocfile(wide.c_str(), kCreate, 0, &storage), S_OK);
  auto* document = new CKWDoc;
  document->AddPage(nullptr, 0);
  // A byte above 0x7F shows whether the name's bytes pass through saving and loading unchanged.
  document->AddLayer("Caf\xE9", 1, 0, 1, 0, 1);
  IStream* raw = nullptr;
  ASSERT_EQ(CreateStreamA(storage, "Orvane_doc.kvd", kCreate, &raw), S_OK);
  CStream* stream = Over(raw);
  ASSERT_EQ(StreamSaveDocument(stream, document, 0), 0);
  stream->Release();
  document->Release();

  ASSERT_EQ(OpenStreamA(storage, "Orvane_doc.kvd", STGM_READ | STGM_SHARE_EXCLUSIVE, &raw), S_OK);
  stream = Over(raw);
  BlockHeader header{};
  // The load below reads the same block from its first byte, so the peek must leave the position
  // where it was.
  StreamPeekBlockHeader(stream, &header);
  EXPECT_EQ(header.flags, kBlockCompressed | 4) << "one compressed object block";
  CObjBase* read = nullptr;
  ASSERT_EQ(StreamLoadDocument(stream, &read, nullptr), 0);
  stream->Release();
  ASSERT_NE(read, nullptr);
  auto* loaded = static_cast<CKWDoc*>(read);
  EXPECT_STREQ(LayerOf(srvGetFirst(PageOf(loaded->GetMainListFirst())->GetLayerList()))->GetName(), "Caf\xE9");
  read->Release();

  EXPECT_EQ(DestroyElementA(storage, "Orvane_doc.kvd"), S_OK);
  EXPECT_EQ(OpenStreamA(storage, "Orvane_doc.kvd", STGM_READ | STGM_SHARE_EXCLUSIVE, &raw), STG_E_FILENOTFOUND);
  storage->Release();
}

TEST(StorageHelpersTest, OnlyAWholeDocumentIsHandedOut) {
  auto* document = new CKWDoc;
  struct Case {
    const char* name;
    int32_t result;
    bool handed_out;
  };
  // The end marker alone is a success that yields no document, so a result of 0 does not prove
  // that the pointer was set.
  const Case cases[] = {{"end marker alone", 0, false}, {"a list before the document", 0, true},
                        {"a damaged document", E_FAIL, false}, {"no end marker", E_FAIL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemStream s;
    const std::string name = c.name;
    if (name == "a list before the document") StreamSaveObjectList(s.stream, document->GetMainList(), 0, 0, 0);
    // Saved uncompressed, so that the damaged case can overwrite a count lying in plain bytes.
    if (name != "end marker alone") StreamSaveObject(s.stream, document, 0, 0);
    if (name == "a damaged document") {
      s.stream->Seek(s.stream->GetPos() - 8);
      s.stream->WriteInt(0x7FFFFFFF);  // the count of its page list
      // The patch covers only the first four of the last eight bytes. Without this seek the end
      // marker would overwrite the other four instead of following the block.
      s.stream->SeekEnd();
    }
    // Without the marker even an intact document is withheld, and the load fails.
    if (name != "no end marker") StreamWriteEndMarker(s.stream);
    s.stream->Rewind();
    CObjBase* read = nullptr;
    EXPECT_EQ(StreamLoadDocument(s.stream, &read, nullptr), c.result);
    EXPECT_EQ(read != nullptr, c.handed_out);
    if (read != nullptr) read->Release();
  }
  document->Release();
}

}  // namespace
