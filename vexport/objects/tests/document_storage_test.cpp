// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's compound file: a document of pages, layers and every shape begun in a
// real compound file and saved, which olefile lists with the layout's streams and the bytes
// written (its default text style among them); read back to the same document bytes, saved again to the same streams; a header of
// another file, a cut document stream, a protected document and a cancelled load each refused
// with no document kept; the progress a load shows.
#include "vexport/objects/document_storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win/sync.h"
#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/progress.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/model/tests/progress_sink.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/ring_shapes.h"
#include "vexport/plugins/module_controls.h"

namespace {

using namespace vexport;
namespace fs = std::filesystem;

// Neither mode asks for STGM_TRANSACTED, so the files open in direct mode, which requires
// exclusive sharing. A file must therefore be let go by one holder before another opens it.
constexpr DWORD kCreateFile = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kOpenFile = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Must equal the number of shapes Fill puts in its list. The header's object count and the steps
// of the progress test both rest on it.
constexpr int32_t kShapes = 5;

// Each byte becomes one wide character with no decoding, so this holds for ASCII paths only.
std::wstring Wide(const fs::path& path) {
  const std::string narrow = path.string();
  return std::wstring(narrow.begin(), narrow.end());
}

// A document object with its storage face, released with the fixture.
struct DocumentObject {
  // The constructor takes one reference and the destructor gives it back. The face is borrowed
  // from the owner and is valid only as long as that reference is held.
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  CDoc_IPersistStorage* face = nullptr;
  DocumentObject() {
    owner->AddRef();
    IPersistStorage* storage = nullptr;
    EXPECT_EQ(owner->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&storage)), S_OK);
    face = owner->Storage();
    // The interface handed out by QueryInterface must be the same object as the owner's own face,
    // since the tests call methods on the face that IPersistStorage lacks.
    EXPECT_EQ(static_cast<IPersistStorage*>(face), storage);
    if (storage != nullptr) storage->Release();
  }
  ~DocumentObject() { owner->Release(); }
  // Asked of the face on each call and not kept, because a load changes it: null after a refused
  // load, the new document after a good one.
  CKWDoc* Document() const { return face->GetDocument(); }
};

// The position after the save is the length written, so it is taken before the rewind. Two
// documents count as equal in these tests when these bytes are equal.
std::vector<uint8_t> DocumentBytes(CKWDoc* document) {
  test::MemStream s;
  EXPECT_EQ(StreamSaveDocument(s.stream, document, 0), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// Pages, two layers and one of each shape of the pack on the first page.
void Fill(CKWDoc* document) {
  document->AddPage(nullptr, 0);  // the master page
  // Both layers are added while the master page is the only page. "Front" is then looked up on
  // page 1, which is added later.
  document->AddLayer("Back", 1, 0, 1, 0, 1);
  document->AddLayer("Front", 1, 1, 0, 0, 1);
  document->AddPage(nullptr, 0);
  document->AddPage(nullptr, 0);
  document->SetActiveLayer("Front", 1);
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "Front", &layer);
  // The corners run in order round a box 8000 by 5000. The rectangle and the ellipse share it.
  const POINT box[4] = {{1000, 2000}, {9000, 2000}, {9000, 7000}, {1000, 7000}};
  auto* line = new CPLine;
  line->AppendNode({0, 0}, 0, 2);
  line->AppendNode({0, 900}, 2, 3);
  line->AppendNode({900, 900}, 3, 4);
  line->AppendNode({900, 0}, 4, 0);
  auto* rect = new CRectangle;
  rect->SetCorners(box, nullptr);
  rect->SetCornerStyle(2, 500, nullptr);
  auto* ellipse = new CCircle;
  ellipse->SetCorners(box, nullptr);
  ellipse->SetArc(30, 200, 1, nullptr);
  auto* polygon = new CNPolygon;
  polygon->SetPoints({5000, 4000}, {4000, 4000}, nullptr);
  auto* star = new CStar;
  star->SetPoints({6000, 4000}, {4000, 4000}, nullptr);
  // The shapes go in at the tail, so the layer lists them in this order: line, rectangle, ellipse,
  // polygon, star. Each is given its document before it enters the list.
  for (CKWObject* object : std::vector<CKWObject*>{line, rect, ellipse, polygon, star}) {
    object->SetParent(document);
    srvAddToEnd(LayerOf(layer)->GetObjectList(), nodeCreate(object, 0));
  }
  // The nodes went straight into the layer's list without passing through the document, so the
  // count is set by hand. The saved header is checked against it.
  document->Settings().object_count = kShapes;
  document->SetComment("A page of shapes");
}

// Every stream of the file as olefile reads it, by its path joined with "_".
std::map<std::string, std::vector<uint8_t>> OleStreams(const fs::path& file) {
  const fs::path folder = kelvo::test::MakeTempDir("streams");
  // A separate reader lists the file, so a mistake made alike in saving and loading can still
  // show. It needs python3 with olefile, and writes one file per stream into the fresh folder.
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {(kelvo::test::SourceDir() / "vexport/model/tests/olefile_extract.py").string(), file.string(), folder.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::map<std::string, std::vector<uint8_t>> streams;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    streams[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return streams;
}

// Copies four bytes in the machine's own order, at any alignment. There is no bounds check: the
// caller must know that at + 4 is within the vector, as the test does by asserting the header's
// 104 bytes first.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t word = 0;
  std::memcpy(&word, bytes.data() + at, 4);
  return word;
}

// A saved document of every shape in a new file; its document bytes.
std::vector<uint8_t> SaveSample(const fs::path& file) {
  DocumentObject object;
  IStorage* storage = nullptr;
  EXPECT_EQ(StgCreateDocfile(Wide(file).c_str(), kCreateFile, 0, &storage), S_OK);
  EXPECT_EQ(object.face->InitNew(storage), S_OK);
  EXPECT_EQ(object.face->InitNew(storage), E_UNEXPECTED) << "a face already open";
  EXPECT_EQ(object.Document()->GetDisplayMode(), 3) << "set up by its owner";
  EXPECT_EQ(object.Document()->GetCurrentTextStyleIndex(), 1u) << "its default text style";
  EXPECT_EQ(object.Document()->UsedTextStyles(), std::vector<uint32_t>{1});
  Fill(object.Document());
  // The manager comes with a reference that the caller releases, here and in the tests below.
  CTextStyleManager* styles = object.Document()->GetTextStyleManager();
  auto* caption = new CTextStyle;
  caption->SetName("Caption");
  caption->SetFaceName("DejaVu Sans");  // an installed family, as the font list spells it
  uint32_t index = 0;
  // Style indices start at 1 and the default style holds 1, so the first style added gets 2.
  EXPECT_EQ(styles->AddStyle(caption, &index), 1);
  EXPECT_EQ(index, 2u);
  styles->Release();
  // Marked by hand so that both sides of IsDirty are seen: S_OK before the save, S_FALSE straight
  // after it, without waiting for SaveCompleted.
  object.Document()->SetModified(1);
  EXPECT_EQ(object.face->IsDirty(), S_OK);
  EXPECT_EQ(object.face->Save(storage, TRUE), S_OK);
  EXPECT_EQ(object.face->IsDirty(), S_FALSE);
  // Null tells the object to stay on the storage it already has. Save and SaveCompleted go as a
  // pair before the storage is used again.
  EXPECT_EQ(object.face->SaveCompleted(nullptr), S_OK);
  EXPECT_EQ(storage->Commit(0), S_OK);
  const std::vector<uint8_t> bytes = DocumentBytes(object.Document());
  // The face keeps its storage, so it has to let go before the last release can close the file.
  // Callers open the file again as soon as this returns.
  EXPECT_EQ(object.face->HandsOffStorage(), S_OK);
  storage->Release();
  return bytes;
}

TEST(DocumentStorageTest, ASavedDocumentHasTheLayoutAndReadsBackToTheSameBytes) {
  const fs::path file = kelvo::test::MakeTempDir("storage") / "shapes.kvd";
  const std::vector<uint8_t> saved = SaveSample(file);
  const auto streams = OleStreams(file);
  for (const char* name : {"Header", "Orvane_doc.kvd", "Orvane_pages.kvd", "Bitmaps_BitmapDB.kvd", "TextStyles.kvd",
                           "Comment.txt", "Preview.bmp"})
    EXPECT_EQ(streams.count(name), 1u) << name;
  ASSERT_EQ(streams.count("Header"), 1u);
  const std::vector<uint8_t>& header = streams.at("Header");
  // An ASSERT, since the reads below go up to offset 80 and would run past a shorter header.
  ASSERT_EQ(header.size(), 104u);
  EXPECT_EQ(Word(header, 0), 104u);
  EXPECT_EQ(Word(header, 4), 0x24522690u);
  EXPECT_EQ(Word(header, 16), 0x30000u) << "never loaded: the format version";
  // Fill adds three pages and the first is the master page, which leaves 2.
  EXPECT_EQ(Word(header, 72), 2u) << "pages without the master page";
  EXPECT_EQ(Word(header, 68), 0u) << "no embedded object storage given out";
  EXPECT_EQ(Word(header, 76), static_cast<uint32_t>(kShapes));
  EXPECT_EQ(Word(header, 80), 2u) << "the master page's layers";
  // The document stream holds exactly what StreamSaveDocument writes, with nothing before or after
  // it. This is what lets the bytes from SaveSample stand for the stream.
  EXPECT_EQ(streams.at("Orvane_doc.kvd"), saved);
  EXPECT_TRUE(streams.at("Orvane_pages.kvd").empty());
  EXPECT_FALSE(streams.at("TextStyles.kvd").empty()) << "the new document's default text style";
  EXPECT_EQ(std::string(streams.at("Comment.txt").begin(), streams.at("Comment.txt").end()), "A page of shapes");

  DocumentObject object;
  IStorage* storage = nullptr;
  ASSERT_EQ(StgOpenStorage(Wide(file).c_str(), nullptr, kOpenFile, nullptr, 0, &storage), S_OK);
  ASSERT_EQ(object.face->Load(storage), S_OK);
  ASSERT_NE(object.Document(), nullptr);
  EXPECT_EQ(DocumentBytes(object.Document()), saved);
  EXPECT_EQ(object.Document()->GetComment(), "A page of shapes");
  EXPECT_EQ(object.Document()->GetOwner(), object.owner);
  EXPECT_EQ(object.Document()->GetDisplayMode(), 3);
  CTextStyleManager* styles = object.Document()->GetTextStyleManager();
  ASSERT_NE(styles, nullptr);
  ASSERT_EQ(styles->GetCount(), 2u) << "read back, not made again";
  EXPECT_STREQ(styles->GetStyle(1)->Name(), "IDS_TEXT_DEFAULTSTYLENAME");
  EXPECT_STREQ(styles->GetStyle(2)->Name(), "Caption");
  EXPECT_EQ(styles->GetStyle(1)->Size(), 36.0f);
  EXPECT_EQ(object.Document()->GetCurrentTextStyleIndex(), 1u);
  styles->Release();
  // A face takes one storage in its life between hand-offs: a second Load is refused just as a
  // second InitNew is.
  EXPECT_EQ(object.face->Load(storage), E_UNEXPECTED);
  // Saved again where it was read: the same streams.
  ASSERT_EQ(object.face->Save(storage, TRUE), S_OK);
  ASSERT_EQ(object.face->SaveCompleted(nullptr), S_OK);
  ASSERT_EQ(storage->Commit(0), S_OK);
  object.face->HandsOffStorage();
  storage->Release();
  // Compares names and bytes of every stream, the header included, so a load followed by a save
  // may not alter a single header field.
  EXPECT_EQ(OleStreams(file), streams);
}

TEST(DocumentStorageTest, ASaveIntoAnotherStorageWritesTheSameStreams) {
  const fs::path folder = kelvo::test::MakeTempDir("copy");
  SaveSample(folder / "first.kvd");
  DocumentObject object;
  IStorage* first = nullptr;
  ASSERT_EQ(StgOpenStorage(Wide(folder / "first.kvd").c_str(), nullptr, kOpenFile, nullptr, 0, &first), S_OK);
  ASSERT_EQ(object.face->Load(first), S_OK);
  IStorage* second = nullptr;
  ASSERT_EQ(StgCreateDocfile(Wide(folder / "second.kvd").c_str(), kCreateFile, 0, &second), S_OK);
  // FALSE says the target is not the storage the object was loaded from, so every stream has to be
  // written there in full. No SaveCompleted follows; the hand-off below ends the save.
  ASSERT_EQ(object.face->Save(second, FALSE), S_OK);
  ASSERT_EQ(second->Commit(0), S_OK);
  object.face->HandsOffStorage();
  second->Release();
  first->Release();
  EXPECT_EQ(OleStreams(folder / "second.kvd"), OleStreams(folder / "first.kvd"));
}

// Rewrites one stream of the file with `change` applied to its bytes.
void ChangeStream(const fs::path& file, const char* name, const std::function<void(std::vector<uint8_t>&)>& change) {
  auto* root = new COleStorage();
  IStorage* storage = nullptr;
  ASSERT_EQ(StgOpenStorage(Wide(file).c_str(), nullptr, kOpenFile, nullptr, 0, &storage), S_OK);
  root->Attach(storage);
  storage->Release();
  auto* stream = new COleStream();
  ASSERT_EQ(stream->OpenStream(root, name, kOpenFile), S_OK);
  stream->SeekEnd();
  std::vector<uint8_t> bytes(static_cast<size_t>(stream->GetPos()));
  stream->Rewind();
  stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  change(bytes);
  IStream* raw = stream->GetIStream();
  // Emptied before writing, or a shorter result would keep the old tail. With 16 bytes cut from
  // the end, the old last 16 would still be there and the stream would be unchanged.
  raw->SetSize(ULARGE_INTEGER{});
  raw->Release();
  stream->Rewind();
  stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Release();
  ASSERT_EQ(root->Commit(0), S_OK);
  root->Release();
}

// Failing to open gives E_FAIL, which differs from the STG_E_READFAULT of a refused load, so a
// missing file cannot pass for a damaged one. The caller's reference is released at once; after
// that only the object can hold the file open.
HRESULT LoadFile(const fs::path& file, DocumentObject& object) {
  IStorage* storage = nullptr;
  if (StgOpenStorage(Wide(file).c_str(), nullptr, kOpenFile, nullptr, 0, &storage) != S_OK) return E_FAIL;
  const HRESULT result = object.face->Load(storage);
  storage->Release();
  return result;
}

TEST(DocumentStorageTest, DamagedFilesAreRefusedWithoutADocument) {
  const fs::path folder = kelvo::test::MakeTempDir("damaged");
  // Byte 4 is the low byte of the header word checked above: 0x90 ^ 0xFF gives 0x6F, so 0x24522690
  // becomes 0x2452266F. Byte 58 is the third byte of the word at 56; a 4 there is above the 3 that
  // the format version 0x30000 has in the same place. The other cases shorten a stream.
  const struct {
    const char* what;
    const char* stream;
    std::function<void(std::vector<uint8_t>&)> change;
  } cases[] = {
      {"another file's header", "Header", [](std::vector<uint8_t>& b) { b[4] ^= 0xFF; }},
      {"a reader too old", "Header", [](std::vector<uint8_t>& b) { b[58] = 0x04; }},
      {"a cut document", "Orvane_doc.kvd", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
      {"a document without its end", "Orvane_doc.kvd", [](std::vector<uint8_t>& b) { b.erase(b.end() - 16, b.end()); }},
      {"cut text styles", "TextStyles.kvd", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = folder / (std::string(c.what) + ".kvd");
    // Each case starts from a new file of its own, so only one thing is wrong at a time.
    SaveSample(file);
    ChangeStream(file, c.stream, c.change);
    DocumentObject object;
    EXPECT_EQ(LoadFile(file, object), STG_E_READFAULT);
    // The cut streams fail after some of the file has been read, so this also shows that a
    // half-read document is dropped.
    EXPECT_EQ(object.Document(), nullptr);
  }
}

TEST(DocumentStorageTest, AnEmptyTextStyleStreamLoadsWithTheDefaultStyle) {
  const fs::path file = kelvo::test::MakeTempDir("empty-styles") / "shapes.kvd";
  const std::vector<uint8_t> saved = SaveSample(file);
  // The stream stays in the file with no bytes. That is accepted, unlike the stream cut in half
  // above, which is refused.
  ChangeStream(file, "TextStyles.kvd", [](std::vector<uint8_t>& b) { b.clear(); });
  DocumentObject object;
  ASSERT_EQ(LoadFile(file, object), S_OK);
  ASSERT_NE(object.Document(), nullptr);
  // Text styles live in their own stream, so losing them leaves the document bytes the same.
  EXPECT_EQ(DocumentBytes(object.Document()), saved);
  CTextStyleManager* styles = object.Document()->GetTextStyleManager();
  ASSERT_NE(styles, nullptr);
  // Only the default style made by the load is there; "Caption" went with the stream's bytes.
  ASSERT_EQ(styles->GetCount(), 1u);
  EXPECT_STREQ(styles->GetStyle(1)->Name(), "IDS_TEXT_DEFAULTSTYLENAME");
  EXPECT_TRUE(styles->GetStyle(1)->IsMeasured()) << "made and measured on the screen";
  styles->Release();
}

TEST(DocumentStorageTest, AProtectedDocumentLoadsOnlyWhenAllowed) {
  const fs::path file = kelvo::test::MakeTempDir("protected") / "protected.kvd";
  SaveSample(file);
  // Byte 20 is the low byte of the protection word, read back as 2 below.
  ChangeStream(file, "Header", [](std::vector<uint8_t>& b) { b[20] = 2; });
  DocumentObject refused;
  EXPECT_EQ(LoadFile(file, refused), kDocumentProtected);
  EXPECT_EQ(refused.Document(), nullptr);
  DocumentObject allowed;
  // Set before the load, which is when the header is judged. A new object refuses protected files,
  // as the first one shows. That one is still alive here, so it must not hold the file after its
  // refusal.
  allowed.face->SetRefuseProtected(0);
  EXPECT_EQ(LoadFile(file, allowed), S_OK);
  ASSERT_NE(allowed.Document(), nullptr);
  ASSERT_NE(allowed.Document()->GetLoadedHeader(), nullptr);
  EXPECT_EQ(allowed.Document()->GetLoadedHeader()->protection, 2u) << "carried to the next save";
}

TEST(DocumentStorageTest, ALoadShowsItsProgressAndStopsWhenCancelled) {
  const fs::path file = kelvo::test::MakeTempDir("progress") / "shapes.kvd";
  SaveSample(file);
  {
    // LoadFile is not handed the sink; the load reaches it by itself. The block ends the sink and
    // frees the file before the cancelled load opens it again.
    test::RecordingProgressSink sink;
    DocumentObject object;
    ASSERT_EQ(LoadFile(file, object), S_OK);
    EXPECT_EQ(sink.captions, std::vector<std::string>{"IDP_LOAD"});
    // Five objects make steps of 100 / 5 = 20 after the opening 0.
    EXPECT_EQ(sink.percents, (std::vector<int32_t>{0, 20, 40, 60, 80, 100})) << "a step per object";
    EXPECT_EQ(sink.shown, (std::vector<int32_t>{1, 0}));
  }
  // Manual reset and signalled from the start: the load is cancelled before it begins, and the
  // event stays set however often it is tested.
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  auto* cancel = new CCancelProgressCtrl(event);
  SetModuleProgressCtrl(cancel);
  DocumentObject object;
  // A cancelled load returns the same code as a damaged file, so the code alone does not tell them
  // apart.
  EXPECT_EQ(LoadFile(file, object), STG_E_READFAULT);
  EXPECT_EQ(object.Document(), nullptr);
  // The control is taken out before its event is closed, so that no later load can test a closed
  // handle.
  SetModuleProgressCtrl(nullptr);
  CloseHandle(event);
}

}  // namespace

namespace {

TEST(DocumentStorageTest, ACopyKeepsTheObjectOnItsStorageAndTheCommentForTheCopy) {
  const fs::path folder = kelvo::test::MakeTempDir("forms");
  SaveSample(folder / "first.kvd");
  DocumentObject object;
  IStorage* first = nullptr;
  ASSERT_EQ(StgOpenStorage(Wide(folder / "first.kvd").c_str(), nullptr, kOpenFile, nullptr, 0, &first), S_OK);
  ASSERT_EQ(LoadFromStorage(first, object.owner), S_OK);
  IStorage* copy = nullptr;
  ASSERT_EQ(StgCreateDocfile(Wide(folder / "copy.kvd").c_str(), kCreateFile, 0, &copy), S_OK);
  EXPECT_EQ(SaveToStorage(copy, object.owner, FALSE, 0, 0, "The copy"), S_OK);
  EXPECT_EQ(object.Document()->GetComment(), "A page of shapes") << "the comment is the copy's only";
  // Comes with a reference of its own, released below once the pointers are compared.
  IStorage* root = object.face->GetRootStorage();
  EXPECT_EQ(root, first) << "a copy leaves the object on its storage";
  if (root != nullptr) root->Release();
  ASSERT_EQ(copy->Commit(0), S_OK);
  copy->Release();
  const auto streams = OleStreams(folder / "copy.kvd");
  ASSERT_EQ(streams.count("Comment.txt"), 1u);
  EXPECT_EQ(std::string(streams.at("Comment.txt").begin(), streams.at("Comment.txt").end()), "The copy");
  // The object is still on the first storage after the copy, so this is the one it has to let go
  // before the release.
  object.face->HandsOffStorage();
  first->Release();

  // A second object reads the copy, which shows that the new comment came from the file and not
  // from memory.
  DocumentObject reader;
  IStorage* opened = nullptr;
  ASSERT_EQ(StgOpenStorage(Wide(folder / "copy.kvd").c_str(), nullptr, kOpenFile, nullptr, 0, &opened), S_OK);
  EXPECT_EQ(LoadFromStorage(opened, reader.owner), S_OK);
  ASSERT_NE(reader.Document(), nullptr);
  EXPECT_EQ(reader.Document()->GetComment(), "The copy");
  reader.face->HandsOffStorage();
  opened->Release();
}

}  // namespace
