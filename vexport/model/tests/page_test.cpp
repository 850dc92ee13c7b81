// SPDX-License-Identifier: GPL-3.0-or-later
// Pages as records: the pages of a document with their layers, switches, guide lines and stored
// view written into a compound file and read back equal (saving the read pages again gives the
// same bytes, and olefile finds the stream at the size written); a partial save without guides;
// the view of a version-0 record; and the active layer chosen by name.
#include "vexport/model/page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/guide_line.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/ole_storage.h"
#include "vexport/model/tests/mem_stream.h"

namespace {

using namespace vexport;
using test::MemStream;

constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// The size is taken from the current position, so call this straight after writing, with the
// stream still at its end. Reading back leaves the position at the end again.
std::vector<uint8_t> Bytes(CStream* stream) {
  std::vector<uint8_t> bytes(static_cast<size_t>(stream->GetPos()));
  stream->Rewind();
  stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// Saves the whole main list, master page included, into memory. The result is the yardstick for
// comparing documents and files byte by byte.
std::vector<uint8_t> SavedPages(CKWDoc* document) {
  MemStream s;
  EXPECT_EQ(StreamSaveObjectList(s.stream, document->GetMainList(), 0, 0, 0), 0);
  return Bytes(s.stream);
}

// A master page and two pages with a hidden bottom layer "Back" and a locked "Main" on top; two
// guides on the master page; the second page does not show the master and keeps a view.
CKWDoc* SampleDocument() {
  auto* document = new CKWDoc;
  // The first page added becomes the master, at index 0, and is left out of GetPageCount. Three
  // AddPage calls therefore give a count of 2.
  document->AddPage(nullptr, 0);
  // Both layers are made while only the master exists, yet the two pages added later carry them as
  // well, which the read-back test checks for indexes 0 to 2.
  EXPECT_EQ(document->AddLayer("Main", 1, 1, 1, 0, 1), 0);
  EXPECT_EQ(document->InsertLayer("Back", 0, 0, 1, "Main", 0, 1), 0);
  document->AddPage(nullptr, 0);
  CKWPage* second = PageOf(document->AddPage(nullptr, 0));
  second->master_shown = 0;
  second->view_valid = 1;
  // Left, top, right, bottom, then view_switch. The values differ from one another so that swapped
  // fields would show.
  second->view = {10, 20, 30000, 40000, 7};
  CKWPage* master = PageOf(document->GetMainListFirst());
  master->AddHorizontalGuide(5000, 100, 90000, 1, 1);
  master->AddVerticalGuide(7000, 200, 80000, 0, 0);
  EXPECT_EQ(document->SetActiveLayer("Main", 1), 1);
  return document;
}

// A plain copy of the layer fields under test, so that a page's layers can be compared as one
// vector in a single expectation, order included.
struct LayerState {
  std::string name;
  int32_t visible, locked, printable;
  bool operator==(const LayerState&) const = default;
};

// Walks the list from its first node, which is the bottom layer: "Back" comes before "Main" in the
// sample.
std::vector<LayerState> LayersOf(CKWPage* page) {
  std::vector<LayerState> layers;
  for (CNode* node = srvGetFirst(page->GetLayerList()); node != nullptr; node = nodeGetNext(node)) {
    CKWLayer* layer = LayerOf(node);
    layers.push_back({std::string(layer->GetName()), layer->visible, layer->locked, layer->printable});
  }
  return layers;
}

TEST(PageRecordTest, PagesReadBackFromACompoundFileEqualAndSaveTheSameBytes) {
  CKWDoc* document = SampleDocument();
  // Taken before the file is written, as the reference for both the extracted stream and the
  // second save.
  const std::vector<uint8_t> saved = SavedPages(document);

  const std::filesystem::path folder = kelvo::test::MakeTempDir("pages");
  const std::string file = (folder / "pages.kvd").string();
  auto* root = new COleStorage();
  ASSERT_EQ(root->CreateDocfile(file.c_str(), kCreate), S_OK);
  auto* stream = new COleStream();
  ASSERT_EQ(stream->CreateStream(root, "Orvane_pages.kvd", kCreate), S_OK);
  ASSERT_EQ(StreamSaveObjectList(stream, document->GetMainList(), 0, 0, 0), 0);
  stream->Close();
  ASSERT_EQ(root->Commit(0), S_OK);
  root->Close();

  const auto extracted = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {(kelvo::test::SourceDir() / "vexport/model/tests/olefile_extract.py").string(), file, folder.string()});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  // The script is given the folder as its target, and the extracted stream is read from there
  // under its own name. Binary mode keeps the bytes unchanged.
  std::ifstream in(folder / "Orvane_pages.kvd", std::ios::binary);
  const std::vector<uint8_t> olefile_bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(olefile_bytes, saved);

  IStorage* opened = nullptr;
  const std::wstring wide(file.begin(), file.end());
  ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, kRead, nullptr, 0, &opened), S_OK);
  // The storage and stream objects that wrote the file are used again to read it, now through a
  // read-only IStorage.
  ASSERT_EQ(root->Attach(opened), S_OK);
  opened->Release();
  ASSERT_EQ(stream->OpenStream(root, "Orvane_pages.kvd", kRead), S_OK);
  auto* loaded = new CKWDoc;
  // The new document is passed as the owner, which is why Parent() of each loaded page is expected
  // to be loaded and not the source document.
  ASSERT_EQ(StreamLoadObjectList(stream, loaded->GetMainList(), loaded), 0);
  // The file objects go before the pages are examined, so the checks below rely only on what was
  // loaded into memory.
  stream->Release();
  root->Release();

  ASSERT_EQ(loaded->GetPageCount(), 2);
  // Runs to 3 although the count is 2, because index 0 is the master page.
  for (uint32_t index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    CKWPage* page = PageOf(loaded->GetPage(index));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Parent(), loaded);
    EXPECT_EQ(LayersOf(page), (std::vector<LayerState>{{"Back", 0, 0, 1}, {"Main", 1, 1, 1}}));
  }
  CKWPage* second = PageOf(loaded->GetPage(2));
  EXPECT_EQ(second->master_shown, 0);
  EXPECT_EQ(second->view_valid, 1);
  EXPECT_EQ(second->view.right, 30000);
  EXPECT_EQ(second->view.view_switch, 7);
  CKWPage* master = PageOf(loaded->GetMainListFirst());
  auto* guide = static_cast<CGLine*>(nodeGetObject(master->GetFirstGuide()));
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->IsHorizontal());
  EXPECT_EQ(guide->Position(), 5000);
  auto* vertical = static_cast<CGLine*>(nodeGetObject(master->GetNextGuide(master->GetFirstGuide())));
  ASSERT_NE(vertical, nullptr);
  EXPECT_FALSE(vertical->IsHorizontal());
  EXPECT_EQ(vertical->End(), 80000);
  // Covers the fields not checked one by one above: a value lost or altered in loading would
  // change the second save.
  EXPECT_EQ(SavedPages(loaded), saved);
  loaded->Release();
  document->Release();
}

TEST(PageRecordTest, PartialSaveWritesAnEmptyGuideList) {
  CKWDoc* document = SampleDocument();
  CKWPage* master = PageOf(document->GetMainListFirst());
  // With 0 both guides of the master come back; with 1 the guide list is still in the record but
  // holds none, so the loader reads the same layout in both cases.
  for (int32_t selected : {0, 1}) {
    SCOPED_TRACE(selected);
    master->SetSaveSelected(selected);
    MemStream s;
    ASSERT_EQ(StreamSaveObject(s.stream, master, 0, 0), 0);
    s.stream->Rewind();
    CObjBase* read = nullptr;
    // The page read here is a separate object with its own reference, released in each round. The
    // document is passed as owner, and its own master page stays as it was.
    ASSERT_EQ(StreamLoadObject(s.stream, &read, document), 0);
    EXPECT_EQ(srvGetCount(static_cast<CKWPage*>(read)->GetGuideList()), selected != 0 ? 0u : 2u);
    read->Release();
  }
  document->Release();
}

TEST(PageRecordTest, VersionZeroKeepsTheViewAmongSevenIntegers) {
  // The record is built by hand, integer by integer, so the order of these writes is the layout
  // under test. Two empty lists stand in for the page's layer and guide lists.
  MemStream s;
  CStdServer* empty = srvCreate(0);
  s.stream->WriteInt(0).WriteInt(4).WriteInt(kBlockObject).WriteInt(0);
  s.stream->WriteInt(kTypePage).WriteInt(0);
  StreamSaveObjectList(s.stream, empty, 0, 0, 0);
  StreamSaveObjectList(s.stream, empty, 0, 0, 0);
  s.stream->WriteInt(1).WriteInt(1);
  // The second to fifth integers become left, top, right and bottom, and the seventh becomes
  // view_switch. The first and sixth, -1 and -6, must not turn up in the view, and being negative
  // they would stand out.
  for (int32_t value : {-1, 11, 22, 33, 44, -6, 5}) s.stream->WriteInt(value);
  // Comes after the last write, because the size of the record is not known until then.
  StreamPatchSize(s.stream, 0);
  empty->Release();
  s.stream->Rewind();
  CObjBase* read = nullptr;
  ASSERT_EQ(StreamLoadObject(s.stream, &read, nullptr), 0);
  const tagPAGEVIEW view = static_cast<CKWPage*>(read)->view;
  EXPECT_EQ(view.left, 11);
  EXPECT_EQ(view.top, 22);
  EXPECT_EQ(view.right, 33);
  EXPECT_EQ(view.bottom, 44);
  EXPECT_EQ(view.view_switch, 5);
  // Nothing may be left over: reading too few of the seven integers would leave bytes behind even
  // if the view looked right.
  EXPECT_EQ(s.stream->BytesLeft(), 0u);
  read->Release();
}

TEST(PageTest, ActiveLayerIsChosenByItsExactName) {
  CKWDoc* document = SampleDocument();
  CKWPage* page = PageOf(document->GetFirstPage());
  CNode* main = page->GetActiveLayer();
  ASSERT_NE(main, nullptr);
  EXPECT_STREQ(LayerOf(main)->GetName(), "Main");
  // The comparison is case-sensitive. A name that matches no layer returns 0 and leaves the active
  // layer alone, shown by the same node coming back on the next line.
  EXPECT_EQ(page->SetActiveLayer("main"), 0);
  EXPECT_EQ(page->GetActiveLayer(), main);
  EXPECT_EQ(page->SetActiveLayer("Back"), 1);
  EXPECT_STREQ(LayerOf(page->GetActiveLayer())->GetName(), "Back");
  document->Release();
}

TEST(LayerRecordTest, NeutralNamesSaveTheMainLayerAsItsKey) {
  struct Case {
    const char* name;
    uint32_t flags;
    const char* stored;
  };
  // With the flag set, "Main" and two names with single-byte accented letters are stored as
  // kMainLayerName. Lower-case "main" does not match and is kept, and without the flag even "Main"
  // is stored as it is.
  const Case cases[] = {
      {"Main", kSaveNeutralNames, kMainLayerName}, {"Hlavn\xED", kSaveNeutralNames, kMainLayerName},
      {"Z\xE1kladn\xED", kSaveNeutralNames, kMainLayerName}, {"main", kSaveNeutralNames, "main"},
      {"Main", 0, "Main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKWLayer layer;
    layer.SetName(c.name);
    MemStream s;
    SetSaveFlags(c.flags);
    ASSERT_EQ(StreamSaveObject(s.stream, &layer, 0, 0), 0);
    // The flags are set by a free function that takes no stream or layer, so they outlast the
    // save. Clearing them keeps one case from affecting the load or the next case.
    SetSaveFlags(0);
    s.stream->Rewind();
    CObjBase* read = nullptr;
    ASSERT_EQ(StreamLoadObject(s.stream, &read, nullptr), 0);
    // Loading does not turn the key back into a display name, so GetName shows exactly what was
    // stored.
    EXPECT_STREQ(static_cast<CKWLayer*>(read)->GetName(), c.stored);
    read->Release();
  }
}

}  // namespace
