// SPDX-License-Identifier: GPL-3.0-or-later
// A document with a paragraph text on a page's layer: saved, read back by the document (the
// object made from its stored type), drawn (measured and laid out again), and saved again to
// the same bytes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/tests/dc_test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/medium.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/document_identity.h"
#include "vexport/text/tests/text_fixture.h"
#include "vexport/view/shape_renderer.h"

namespace vexport::test {
namespace {

CNode* Layer(CKWDoc* document) {
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "Text", &layer);
  return layer;
}

std::vector<uint8_t> Saved(CKWDoc* document) {
  MemStream s;
  EXPECT_EQ(StreamSaveDocument(s.stream, document, 0), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

TEST(ParTextDocument, ADocumentWithAParagraphTextLoadsDrawsAndSavesTheSameBytes) {
  TextFixture f({10000, 10000, 90000, 60000});
  CKWDoc* document = f.document;
  document->AddPage(nullptr, 0);
  document->AddLayer("Text", 1, 0, 1, 0, 1);
  document->AddPage(nullptr, 0);
  document->SetActiveLayer("Text", 1);
  f.Type(f.AddStyle(14.0f), "A paragraph text\rin a document.");
  f.Layout();  // the layout marks where words start, which the characters store
  f.text->AddRef();
  srvAddToEnd(LayerOf(Layer(document))->GetObjectList(), nodeCreate(f.text, 0));
  const std::vector<uint8_t> saved = Saved(document);

  MemStream s;
  s.stream->Write(saved.data(), static_cast<uint32_t>(saved.size()));
  s.stream->Rewind();
  auto* body = new CStream(new CMemMedium());
  body->Medium()->Release();
  BlockHeader header{};
  s.stream->Read(&header, sizeof header);
  ASSERT_EQ(StreamReadCompressed(s.stream, body), 0);
  int32_t type = 0, version = 0;
  body->ReadInt(type).ReadInt(version);
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  auto* loaded = new CKWDoc;
  loaded->SetOwner(owner);
  loaded->SetTextStyleManager(f.store);  // the document's styles come from their own stream
  LoadContext context{static_cast<uint32_t>(version)};
  ASSERT_EQ(loaded->Load(body, &context), 0);
  body->Release();
  CNode* node = srvGetNode(LayerOf(Layer(loaded))->GetObjectList(), 0);
  ASSERT_NE(node, nullptr);
  auto* text = dynamic_cast<CParText*>(static_cast<CObjBase*>(node->Data()));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->CharCount(), f.text->CharCount());
  kelvo::test::DibCanvas canvas = kelvo::test::MakeCanvas32(600, 400, 0xFFFFFF);
  view::ShapeContext shape;
  EXPECT_EQ(text->Draw(canvas.dc.get(), f.mapper, nullptr, &shape), 1);
  EXPECT_EQ(text->LineCount(), 2);
  EXPECT_EQ(Saved(loaded), saved);
  loaded->Release();
  owner->Release();
}

}  // namespace
}  // namespace vexport::test
