// SPDX-License-Identifier: GPL-3.0-or-later
// A document with pages, layers, guide lines, objects of four corners and of two points and a
// group over two layers, written as its stream of a real compound file: olefile reads the
// stream at the bytes written; read back by the document object's document, the group linked
// again when the load completes, it saves the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/medium.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/ole_storage.h"
#include "vexport/model/page.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/kw_object_2p.h"
#include "vexport/objects/kw_object_4p.h"
#include "vexport/objects/obj_group.h"

namespace {

using namespace vexport;

// Compound file streams have to be opened with exclusive sharing, so one mode serves both the file
// and the stream inside it.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

CNode* Layer(CKWDoc* document, uint32_t page, const char* name) {
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(page), name, &layer);
  return layer;
}

// Appends straight to the layer's object list, so the last object placed is the topmost. The node
// is returned because groups link to nodes, not to the objects in them.
CNode* Place(CKWDoc* document, uint32_t page, const char* layer, CKWObject* object) {
  object->SetParent(document);
  return srvAddToEnd(LayerOf(Layer(document, page, layer))->GetObjectList(), nodeCreate(object, 0));
}

CKWDoc* SampleDocument() {
  auto* document = new CKWDoc;
  document->AddPage(nullptr, 0);
  document->AddLayer("Back", 1, 0, 1, 0, 1);
  document->AddLayer("Front", 1, 1, 0, 0, 1);
  document->AddPage(nullptr, 0);
  document->SetActiveLayer("Front", 1);
  PageOf(document->GetMainListFirst())->AddHorizontalGuide(50000, 0, 900000, 1, 1);
  auto* box = new CKWObject4P;
  const POINT corners[4] = {{100, 200}, {900, 200}, {900, 700}, {100, 700}};
  box->SetCorners(corners, nullptr);
  // (500, 450) is the centre of the corners, so the box turns in place and its corners no longer
  // lie on an upright rectangle; the saved record has to carry all four.
  box->Rotate({500, 450}, 30, nullptr);
  auto* star = new CKWObject2P;
  star->SetPoints({5000, 1000}, {3000, 1000}, nullptr);
  CNode* box_node = Place(document, 1, "Back", box);
  CNode* star_node = Place(document, 1, "Front", star);
  auto* group = new CObjGroup;
  CNode* group_node = Place(document, 1, "Front", group);
  // The group's own node must exist before it can be told its location. Membership is then
  // recorded on both sides: AddMember in the group, SetGroupLink in each member. The box is on
  // "Back" while the group is on "Front", so the links have to name the layer too.
  group->SetLocation(document->GetPage(1), Layer(document, 1, "Front"), group_node);
  group->AddMember(box_node, Layer(document, 1, "Back"));
  group->AddMember(star_node, Layer(document, 1, "Front"));
  box->SetGroupLink(group_node, Layer(document, 1, "Front"), document->GetPage(1));
  star->SetGroupLink(group_node, Layer(document, 1, "Front"), document->GetPage(1));
  return document;
}

std::vector<uint8_t> Saved(CKWDoc* document) {
  test::MemStream s;
  EXPECT_EQ(StreamSaveDocument(s.stream, document, 0), 0);
  // The position after saving is the length written, so it is read before Rewind moves it back to
  // the start.
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

TEST(DocumentRoundTripTest, ADocumentOfEveryPieceComesBackAndSavesTheSameBytes) {
  CKWDoc* document = SampleDocument();
  const std::vector<uint8_t> saved = Saved(document);
  document->Release();

  const std::filesystem::path folder = kelvo::test::MakeTempDir("round_trip");
  const std::string file = (folder / "document.kvd").string();
  auto* root = new COleStorage();
  ASSERT_EQ(root->CreateDocfile(file.c_str(), kCreate), S_OK);
  auto* stream = new COleStream();
  ASSERT_EQ(stream->CreateStream(root, "Orvane_doc.kvd", kCreate), S_OK);
  stream->Write(saved.data(), static_cast<uint32_t>(saved.size()));
  // The stream is closed, the storage committed and the file closed before the script opens it, so
  // that the other process finds finished contents and no exclusive lock.
  stream->Close();
  ASSERT_EQ(root->Commit(0), S_OK);
  root->Close();
  const auto extracted = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {(kelvo::test::SourceDir() / "vexport/model/tests/olefile_extract.py").string(), file, folder.string()});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  std::ifstream in(folder / "Orvane_doc.kvd", std::ios::binary);
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}}), saved);

  // The document object's document reads the record (inflated from its compressed block).
  IStorage* opened = nullptr;
  const std::wstring wide(file.begin(), file.end());
  ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &opened), S_OK);
  ASSERT_EQ(root->Attach(opened), S_OK);
  // Gives back the reference StgOpenStorage returned; root keeps the storage open for OpenStream
  // below.
  opened->Release();
  ASSERT_EQ(stream->OpenStream(root, "Orvane_doc.kvd", STGM_READ | STGM_SHARE_EXCLUSIVE), S_OK);
  auto* body = new CStream(new CMemMedium());
  // The stream holds the medium from here on, so the reference from new is given back and the
  // medium goes with body.
  body->Medium()->Release();
  // The block header stands before the compressed data and has to be read past before inflating.
  BlockHeader header{};
  stream->Read(&header, sizeof header);
  ASSERT_EQ(StreamReadCompressed(stream, body), 0);
  int32_t type = 0, version = 0;
  // Type and version come first in the inflated record. Load starts after them and learns the
  // version through the context.
  body->ReadInt(type).ReadInt(version);
  EXPECT_EQ(type, 2);
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  auto* loaded = new CKWDoc;
  // The owner is set before Load, because the notification that finishes the load is looked up in
  // the owner's save and load chain below.
  loaded->SetOwner(owner);
  LoadContext context{static_cast<uint32_t>(version)};
  ASSERT_EQ(loaded->Load(body, &context), 0);
  body->Release();
  stream->Release();
  root->Release();
  ASSERT_NE(owner->GetSaveLoadNotify(), nullptr);
  // The test plays the caller that reports the end of the load; this is where the group finds its
  // members again. The streams are already released, so linking works from the loaded document
  // alone.
  static_cast<CSaveLoadNotify*>(owner->GetSaveLoadNotify())->OnLoadCompleted();
  // The star was placed on "Front" before the group, so the group is at index 1.
  CObjGroup* group = GroupOf(srvGetNode(LayerOf(Layer(loaded, 1, "Front"))->GetObjectList(), 1));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetMemberCount(), 2);
  EXPECT_EQ(Saved(loaded), saved);
  loaded->Release();
  owner->Release();
}

}  // namespace
