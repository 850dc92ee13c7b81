// SPDX-License-Identifier: GPL-3.0-or-later
// The document record: every version the reader accepts, written by a Python writer from the
// record's layout, read with what each version holds or lacks; a record written as the pack
// writes it comes back through a compound file (olefile finds the same bytes) and saves the same
// bytes again; a block of the wrong length fails the load; a save with neutral names.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/ole_storage.h"
#include "vexport/model/page.h"
#include "vexport/model/palette.h"
#include "vexport/model/units.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/document_identity.h"

namespace {

using namespace vexport;
using test::MemStream;

// Exclusive sharing means that the file written under this mode has to be closed before another
// reader can open it.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// A file that cannot be opened gives an empty vector, so the comparison or the load that follows
// fails instead of this function.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The record the Python writer makes for a version.
std::vector<uint8_t> WrittenRecord(int version, bool exact) {
  const std::filesystem::path file = kelvo::test::MakeTempDir("doc_record") / ("v" + std::to_string(version));
  std::vector<std::string> args{(kelvo::test::SourceDir() / "vexport/model/tests/doc_record_writer.py").string(),
                                std::to_string(version), file.string()};
  // The tests that compare a saved record byte for byte, or save it again, ask for the exact form;
  // the version table and the wrong length test read the other one.
  if (exact) args.push_back("exact");
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", args);
  // EXPECT is used because the ASSERT macros need a function that returns void. After a failure
  // the bytes are still returned, and the caller's own check ends the test.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return FileBytes(file);
}

// The current position is taken as the length, so this works right after writing, when the
// position is the end of the data. Reading leaves the stream at its end again.
std::vector<uint8_t> Bytes(CStream* stream) {
  std::vector<uint8_t> bytes(static_cast<size_t>(stream->GetPos()));
  stream->Rewind();
  stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// The result of reading the bytes as an object block, and the document read.
int32_t Read(const std::vector<uint8_t>& bytes, CKWDoc** document) {
  // The bytes are rewound after writing because the load starts at the current position. On
  // success the caller owns the document and releases it; on failure the pointer starts as null
  // and stays so.
  MemStream s;
  s.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  s.stream->Rewind();
  CObjBase* read = nullptr;
  const int32_t result = StreamLoadObject(s.stream, &read, nullptr);
  *document = static_cast<CKWDoc*>(read);
  return result;
}

// Saves into a fresh stream, so the position afterwards is exactly the length of this one record.
// The document stays with the caller.
std::vector<uint8_t> Saved(CKWDoc* document) {
  MemStream s;
  EXPECT_EQ(StreamSaveObject(s.stream, document, 0, 0), 0);
  return Bytes(s.stream);
}

// The expected values show what each version adds: 3 the page setup's origin, 4 the master guides,
// 5 option_b, 7 a valid view record and 8 the named area. A value from a later version must read
// as its default in an older record, and what all versions hold is checked outside the table.
TEST(DocumentRecordTest, ReadsEveryVersionWithWhatItHolds) {
  struct Case {
    int version;
    POINT origin;
    int32_t option_b;
    bool view_record;
    int32_t master_guides;  // the page setup's default, beyond a 104-byte block
    double origin_x;        // beyond an 88-byte block
    uint32_t named_areas;
  };
  const Case cases[] = {
      {0, {1000, 2000}, 0, false, 0, 0.0, 0}, {2, {111, 222}, 0, false, 0, 0.0, 0},
      {3, {111, 222}, 0, false, 0, 0.5, 0},   {4, {111, 222}, 0, false, 1, 0.5, 0},
      {5, {111, 222}, 0x120, false, 1, 0.5, 0}, {6, {111, 222}, 0x120, false, 1, 0.5, 0},
      {7, {111, 222}, 0x120, true, 1, 0.5, 0}, {8, {111, 222}, 0x120, true, 1, 0.5, 1},
  };
  for (const Case& c : cases) {
    // The trace names the version in a failure message, as all versions run through the same
    // lines.
    SCOPED_TRACE(c.version);
    CKWDoc* document = nullptr;
    ASSERT_EQ(Read(WrittenRecord(c.version, false), &document), 0);
    ASSERT_EQ(document->GetType(), kTypeDocument);
    EXPECT_EQ(document->GetOrigin().x, c.origin.x);
    EXPECT_EQ(document->GetOrigin().y, c.origin.y);
    EXPECT_EQ(document->Settings().option_b, c.option_b);
    EXPECT_EQ(document->Settings().object_count, 5u);
    EXPECT_EQ(document->Settings().snap_distance, 20);
    EXPECT_EQ(document->Settings().grid_step_y, 6000);
    EXPECT_EQ(document->IsViewRecordValid(), c.view_record);
    EXPECT_EQ(document->PageSetup().reserved, 0) << "forced after the load";
    // The unit is held in two places, the page setup and the user unit, and the load has to bring
    // them to the same index.
    EXPECT_EQ(document->PageSetup().unit_index, kUnitInch);
    EXPECT_EQ(document->GetUserUnit()->index, kUnitInch);
    EXPECT_EQ(document->PageSetup().master_guides, c.master_guides);
    EXPECT_DOUBLE_EQ(document->PageSetup().origin_x, c.origin_x);
    EXPECT_DOUBLE_EQ(document->PageSetup().margin_bottom, 1.25);
    const RECT page = document->GetAttachedData()->page;
    EXPECT_EQ(page.left, 1000);
    EXPECT_EQ(page.bottom, 4000);
    EXPECT_EQ(document->GetPaperColor()->Display(), 0x102030u);
    EXPECT_EQ(document->GetSelectedPalette(), nullptr) << "an index past the list selects none";
    EXPECT_EQ(document->GetCurrentTextStyleIndex(), 2u);
    EXPECT_EQ(document->UsedTextStyles(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(srvGetCount(document->GetNamedAreas()), c.named_areas) << "the area without a name is dropped";
    // The count leaves out the page at index 0: it is 1 here, while the loop below finds pages at
    // indexes 0 and 1.
    ASSERT_EQ(document->GetPageCount(), 1);
    CKString active;
    document->GetActiveLayer(&active);
    EXPECT_STREQ(active, "Main");
    for (uint32_t index : {0u, 1u}) {
      CNode* layer = PageOf(document->GetPage(index))->GetActiveLayer();
      ASSERT_NE(layer, nullptr);
      EXPECT_STREQ(LayerOf(layer)->GetName(), "Main");
    }
    document->Release();
  }
}

TEST(DocumentRecordTest, ComesBackThroughACompoundFileAndSavesTheSameBytes) {
  const std::vector<uint8_t> written = WrittenRecord(8, true);
  CKWDoc* document = nullptr;
  ASSERT_EQ(Read(written, &document), 0);
  // The round trip in memory comes first, so a difference found later must come from the compound
  // file and not from the record.
  EXPECT_EQ(Saved(document), written);

  const std::filesystem::path folder = kelvo::test::MakeTempDir("doc_file");
  const std::string file = (folder / "document.kvd").string();
  auto* root = new COleStorage();
  ASSERT_EQ(root->CreateDocfile(file.c_str(), kCreate), S_OK);
  auto* stream = new COleStream();
  ASSERT_EQ(stream->CreateStream(root, "Orvane_doc.kvd", kCreate), S_OK);
  ASSERT_EQ(StreamSaveObject(stream, document, 0, 0), 0);
  // The stream is closed before the root commits, and the root is closed before the file is opened
  // again. Both were opened for exclusive use, and the bytes have to be on disk before the Python
  // reader looks at them.
  stream->Close();
  ASSERT_EQ(root->Commit(0), S_OK);
  root->Close();
  document->Release();
  // A second implementation of the file format reads the stream, so a mistake shared by this
  // program's own writer and reader would still show.
  const auto extracted = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {(kelvo::test::SourceDir() / "vexport/model/tests/olefile_extract.py").string(), file, folder.string()});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(FileBytes(folder / "Orvane_doc.kvd"), written);

  IStorage* opened = nullptr;
  // Each char is widened by itself, which suits a path of plain ASCII characters.
  const std::wstring wide(file.begin(), file.end());
  ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, kRead, nullptr, 0, &opened), S_OK);
  ASSERT_EQ(root->Attach(opened), S_OK);
  // The root keeps using the storage after this release, so Attach must hold a reference of its
  // own.
  opened->Release();
  ASSERT_EQ(stream->OpenStream(root, "Orvane_doc.kvd", kRead), S_OK);
  CObjBase* read = nullptr;
  ASSERT_EQ(StreamLoadObject(stream, &read, nullptr), 0);
  // The stream is let go before the root it was opened from. The loaded document no longer needs
  // either, as the save on the next lines shows.
  stream->Release();
  root->Release();
  EXPECT_EQ(Saved(static_cast<CKWDoc*>(read)), written);
  read->Release();
}

// A new document measures in millimetres and a save keeps its unit: read back, the unit has
// the millimetre's factors.
TEST(DocumentRecordTest, ANewDocumentsUnitComesBackFromItsSave) {
  auto* source = new CKWDoc;
  source->AddPage(nullptr, 0);
  CKWDoc* read = nullptr;
  // The document goes through the full object block, header included, so the unit must be restored
  // from the bytes alone.
  ASSERT_EQ(Read(Saved(source), &read), 0);
  source->Release();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->PageSetup().unit_index, kUnitMillimetre);
  EXPECT_EQ(read->GetUserUnit()->index, kUnitMillimetre);
  EXPECT_DOUBLE_EQ(UnitsPerInch(read->GetUserUnit()), 25.4);
  read->Release();
}

TEST(DocumentRecordTest, ABlockOfAnotherVersionsLengthFailsTheLoad) {
  std::vector<uint8_t> record = WrittenRecord(6, false);
  // Only the version changes, from 6 to 5, and the rest of the record stays valid. The failure can
  // therefore come from nothing but the length check.
  record[20] = 5;  // the version word: a 40-byte page record is expected, 32 bytes are stored
  CKWDoc* document = nullptr;
  EXPECT_EQ(Read(record, &document), kErrLoadFailed);
  // A failed load hands out no object, so there is nothing to release.
  EXPECT_EQ(document, nullptr);
}

TEST(DocumentRecordTest, NeutralNamesSaveKeysAndTheStandardPalette) {
  CKWDoc* source = nullptr;
  ASSERT_EQ(Read(WrittenRecord(8, true), &source), 0);
  // The save flags are global to the program. They are cleared straight after the save, because
  // otherwise later saves in the same run would use neutral names too.
  SetSaveFlags(kSaveNeutralNames);
  const std::vector<uint8_t> saved = Saved(source);
  SetSaveFlags(0);
  // The save works on the document itself and not on a copy, so its list of palettes has changed
  // once the save returns.
  EXPECT_EQ(srvGetCount(source->GetPalettes()), 1u) << "the standard palette in memory too";
  source->Release();
  CKWDoc* document = nullptr;
  ASSERT_EQ(Read(saved, &document), 0);
  CKString active;
  document->GetActiveLayer(&active);
  EXPECT_STREQ(active, kMainLayerName);
  EXPECT_STREQ(LayerOf(PageOf(document->GetFirstPage())->GetActiveLayer())->GetName(), kMainLayerName);
  ASSERT_EQ(srvGetCount(document->GetPalettes()), 1u);
  // The record itself selects no palette, so a selection found here was made by the neutral save.
  auto* palette = static_cast<CKWPalette*>(nodeGetObject(document->GetSelectedPalette()));
  ASSERT_NE(palette, nullptr);
  EXPECT_STREQ(palette->GetName(), "IDS_PALETTE_STANDARD");
  EXPECT_EQ(palette->GetCount(), 66u);
  document->Release();
}

// Counts the layer events it hears.
struct LayerEvents : CLayerNotify {
  // The two events share one counter, so a single change of the active layer that is announced
  // counts 2.
  int heard = 0;
  void OnActiveLayerChanging(const char* name) override { ++heard, CLayerNotify::OnActiveLayerChanging(name); }
  void OnActiveLayerChanged(const char* name) override { ++heard, CLayerNotify::OnActiveLayerChanged(name); }
};

TEST(DocumentRecordTest, ALoadActivatesItsLayerWithoutTellingTheListeners) {
  // The owner is created and then referenced by hand; the release at the end of the test pairs
  // with this.
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  auto* events = new LayerEvents;
  owner->AddLayerNotify(events);
  auto* document = new CKWDoc;
  document->SetOwner(owner);
  const std::vector<uint8_t> record = WrittenRecord(8, true);
  MemStream s;
  // The document is loaded directly, since StreamLoadObject makes a document of its own that would
  // have no owner and so no listener. The first 24 bytes belong to the object block's header and
  // are skipped; the version they hold is passed in the context instead.
  s.stream->Write(record.data() + 24, static_cast<uint32_t>(record.size() - 24));
  s.stream->Rewind();
  LoadContext context{8};
  ASSERT_EQ(document->Load(s.stream, &context), 0);
  EXPECT_STREQ(LayerOf(PageOf(document->GetFirstPage())->GetActiveLayer())->GetName(), "Main");
  EXPECT_EQ(events->heard, 0);
  document->AddLayer("Top", 1, 0, 1, 0, 1);
  EXPECT_EQ(document->SetActiveLayer("Top", 0), 1);
  // One event before the change and one after it. This also proves that the listener was
  // connected, without which the zero above would mean nothing.
  EXPECT_EQ(events->heard, 2) << "an active layer chosen later is told";
  document->Release();
  events->Release();
  owner->Release();
}

// The names of the objects of every layer of every page, "page/layer:object".
std::vector<std::string> Contents(CKWDoc* document) {
  std::vector<std::string> contents;
  // The loop includes the page count itself, because the page at index 0 is not counted.
  for (int32_t index = 0; index <= document->GetPageCount(); ++index) {
    CKWPage* page = PageOf(document->GetPage(static_cast<uint32_t>(index)));
    for (CNode* layer = srvGetFirst(page->GetLayerList()); layer != nullptr; layer = nodeGetNext(layer)) {
      for (CNode* node = srvGetFirst(LayerOf(layer)->GetObjectList()); node != nullptr; node = nodeGetNext(node))
        contents.push_back(std::to_string(index) + "/" + std::string(LayerOf(layer)->GetName()) + ":" + node->Text());
    }
  }
  return contents;
}

// The written file has two pages. The objects picked on the selection page land on page 1 and
// those of the master page on page 0. When the master page is itself the selection page, its
// objects still go to page 1, and those of the first page take the place of the master's.
TEST(DocumentRecordTest, APartialSaveWritesTheSelectionWithTheMasterPage) {
  struct Case {
    uint32_t selection_page;
    std::vector<std::string> written;
  };
  const Case cases[] = {{2, {"0/Main:master picked", "1/Main:picked"}},
                        {0, {"0/Main:first page picked", "1/Main:master picked"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection_page);
    CKWDoc* document = nullptr;
    ASSERT_EQ(Read(WrittenRecord(8, true), &document), 0);
    // The record brings the pages at indexes 0 and 1; this adds the third, index 2, which the
    // first case selects from.
    document->AddPage(nullptr, 0);
    const char* names[3][2] = {{"master picked", "master left"}, {"first page picked", "first page left"},
                               {"picked", "left"}};
    for (uint32_t index = 0; index < 3; ++index) {
      CStdServer* objects = LayerOf(srvGetFirst(PageOf(document->GetPage(index))->GetLayerList()))->GetObjectList();
      for (int i = 0; i < 2; ++i) {
        // A colour is enough as an object here, as the test recognises its objects by their node's
        // text.
        CNode* node = srvAddToEnd(objects, nodeCreate(new CColor(RGB(1, 2, 3)), 0));
        node->SetText(names[index][i]);
        if (i == 0) {
          // A selection is kept twice, as a flag on the node and as a link in the document's
          // selection list, and both have to be set when it is built by hand.
          nodeSetUserFlags(node, kNodeSelected);
          srvAddToEnd(document->GetSelectionList(), nodeCreateLink(node));
        }
      }
    }
    document->SetSelectionPage(document->GetPage(c.selection_page));
    // The call returns the previous setting: 0 here, and 1 when it is switched off again after the
    // save.
    EXPECT_EQ(document->SetPartialSave(1), 0);
    MemStream s;
    ASSERT_EQ(StreamSaveObject(s.stream, document, 0, 0), 0);
    EXPECT_EQ(document->SetPartialSave(0), 1);
    const std::vector<uint8_t> saved = Bytes(s.stream);
    // Three pages with two objects each: the unselected ones are left out of the file but not
    // removed from the document.
    EXPECT_EQ(Contents(document).size(), 6u) << "the document keeps everything";
    document->Release();

    ASSERT_EQ(Read(saved, &document), 0);
    EXPECT_EQ(Contents(document), c.written);
    // The selection had one object on each of three pages. The stored count is 3 although just two
    // of them were written.
    EXPECT_EQ(document->Settings().object_count, 3u) << "the selected objects";
    EXPECT_EQ(document->Settings().option_a, 1);
    document->Release();
  }
}

}  // namespace
