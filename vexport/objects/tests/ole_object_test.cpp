// SPDX-License-Identifier: GPL-3.0-or-later
// Embedded objects of other programs in a real compound file: creating one fails with no
// sub-storage left in "OleObjects"; a document holding an object and its sub-storage loads,
// draws nothing, and saves the same sub-storage bytes back, where it was read and into another
// file, as olefile reads them; a copy gets a sub-storage of its own and a moved object takes
// its along; an object held past its document lets go of it.
#include "vexport/objects/ole_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"

namespace {

using namespace vexport;
namespace fs = std::filesystem;

// Also used for the streams and nested storages created below, since compound files demand
// exclusive sharing for elements inside a storage.
constexpr DWORD kCreateFile = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kOpenFile = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
const POINT kBox[4] = {{1000, 2000}, {9000, 2000}, {9000, 7000}, {1000, 7000}};
const std::string kContents = "the other program's own bytes";

// Widens byte by byte without decoding, so the path has to be plain ASCII.
std::wstring Wide(const fs::path& path) {
  const std::string narrow = path.string();
  return std::wstring(narrow.begin(), narrow.end());
}

// A document object on a compound file, begun new or read from it.
struct OpenDocument {
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  IStorage* storage = nullptr;
  // Either way the storage stays open in this struct for as long as the document works on it, so
  // SaveHere can write into the same one.
  OpenDocument(const fs::path& file, bool create) {
    owner->AddRef();
    if (create) {
      EXPECT_EQ(StgCreateDocfile(Wide(file).c_str(), kCreateFile, 0, &storage), S_OK);
      EXPECT_EQ(Face()->InitNew(storage), S_OK);
    } else {
      EXPECT_EQ(StgOpenStorage(Wide(file).c_str(), nullptr, kOpenFile, nullptr, 0, &storage), S_OK);
      EXPECT_EQ(Face()->Load(storage), S_OK);
    }
  }
  ~OpenDocument() {
    // The document has to let go of the storage before the last reference to it is released, which
    // closes the file. The file is opened for exclusive use, so tests leave the scope before they
    // list or reopen it. The owner goes last because the face belongs to it.
    Face()->HandsOffStorage();
    storage->Release();
    owner->Release();
  }
  CDoc_IPersistStorage* Face() const { return owner->Storage(); }
  // Null when a load was refused, so use it after a successful InitNew or Load.
  CKWDoc* Document() const { return Face()->GetDocument(); }
  // TRUE says the target is the storage the document was loaded from or begun on. SaveCompleted
  // with null then tells it to carry on with that storage, and Commit comes once everything is
  // written.
  void SaveHere() {
    EXPECT_EQ(Face()->Save(storage, TRUE), S_OK);
    EXPECT_EQ(Face()->SaveCompleted(nullptr), S_OK);
    EXPECT_EQ(storage->Commit(0), S_OK);
  }
  // FALSE marks a foreign storage: the document writes itself there but keeps working on its own.
  // The new file is closed by the Release, ready to be read by others.
  void SaveAs(const fs::path& file) {
    IStorage* other = nullptr;
    ASSERT_EQ(StgCreateDocfile(Wide(file).c_str(), kCreateFile, 0, &other), S_OK);
    EXPECT_EQ(Face()->Save(other, FALSE), S_OK);
    EXPECT_EQ(other->Commit(0), S_OK);
    other->Release();
  }
  CNode* Front() const {
    CNode* layer = nullptr;
    Document()->FindLayer(Document()->GetPage(1), "Front", &layer);
    return layer;
  }
};

// The file's storages and streams under "OleObjects" as olefile lists them (size and CRC).
std::vector<std::string> OleObjectsListing(const fs::path& file) {
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {(kelvo::test::SourceDir() / "platform/com/tests/olefile_listing.py").string(), file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  // The slash in the pattern keeps what lies below "OleObjects" and leaves out that storage
  // itself, so an empty list means no sub-storage is left.
  for (std::string line; std::getline(in, line);)
    if (line.find("OleObjects/") != std::string::npos) lines.push_back(line);
  return lines;
}

// A failed ASSERT returns from this helper alone; the calling test goes on and is reported as
// failed at its end.
void WriteStream(IStorage* storage, const wchar_t* name, const std::string& bytes) {
  IStream* stream = nullptr;
  ASSERT_EQ(storage->CreateStream(name, kCreateFile, 0, 0, &stream), S_OK);
  ULONG written = 0;
  EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
  stream->Release();
}

// An embedded object as a document of another system stored it: its corners, the name of its
// sub-storage, a content display format and the flag that it has the sub-storage.
COleObj* StoredObject(CKWDoc* document, const char* name) {
  test::MemStream s;
  auto* fresh = new COleObj;
  fresh->SetCorners(kBox, nullptr);
  // The qualified call writes the base class's part alone, so that the fields of the embedded
  // object can be appended by hand below, in the order Load reads them: name with its closing
  // zero, format, flag.
  fresh->CKWObject4P::Save(s.stream, nullptr);
  fresh->Release();
  s.stream->WriteBlock(name, static_cast<uint32_t>(std::strlen(name) + 1));
  FORMATETC format{0, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
  s.stream->WriteBlock(&format, sizeof format);
  s.stream->WriteInt(1);
  s.stream->Rewind();
  auto* object = new COleObj;
  object->SetParent(document);
  // Reads the fields and succeeds with 0 even if no sub-storage of that name exists; that is found
  // out later by LoadFromDocument, where 1 means success.
  EXPECT_EQ(object->Load(s.stream, nullptr), 0);
  return object;
}

// The layer is added before the second page so that this page has it too; Front() looks for it
// there, at index 1.
void Pages(CKWDoc* document) {
  document->AddPage(nullptr, 0);
  document->AddLayer("Front", 1, 1, 0, 0, 1);
  document->AddPage(nullptr, 0);
}

// An object on the front layer with a new sub-storage of the other program's streams and a
// nested storage, opened as a loaded document opens it.
COleObj* PlaceKeptObject(OpenDocument& open) {
  IStorage* sub = nullptr;
  std::string name;
  EXPECT_EQ(open.Face()->CreateOleObjectStorage(&sub, &name), S_OK);
  // The failure is already recorded by the EXPECT above; the null result keeps the rest from
  // working on a missing storage.
  if (sub == nullptr) return nullptr;
  WriteStream(sub, L"\1Ole", std::string(20, '\0'));
  WriteStream(sub, L"CONTENTS", kContents);
  // A storage within the sub-storage, so that saving and copying have to go down a level and not
  // just copy the streams at the top.
  IStorage* nested = nullptr;
  EXPECT_EQ(sub->CreateStorage(L"ObjInfo", kCreateFile, 0, 0, &nested), S_OK);
  if (nested != nullptr) {
    WriteStream(nested, L"Data", "nested");
    nested->Release();
  }
  // Has to come before LoadFromDocument, which opens the same sub-storage: one that is open for
  // exclusive use cannot be opened a second time.
  sub->Release();
  COleObj* object = StoredObject(open.Document(), name.c_str());
  EXPECT_EQ(object->LoadFromDocument(), 1);
  // The list's node takes over the creation reference, so the pointer returned is borrowed and
  // lasts as long as the node holds the object.
  srvAddToEnd(LayerOf(open.Front())->GetObjectList(), nodeCreate(object, 0));
  return object;
}

TEST(OleObjectTest, CreatingAnEmbeddedObjectFailsAndLeavesNoSubStorage) {
  const fs::path file = kelvo::test::MakeTempDir("ole_create") / "created.kvd";
  {
    OpenDocument open(file, true);
    Pages(open.Document());
    const CLSID some_class = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    const FORMATETC content{0, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    // A class, a file that does not exist, a file and data without a source, and a kind outside
    // the named ones: each has to fail with 0 and leave the object without storage.
    const std::vector<std::pair<int32_t, const void*>> sources = {
        {COleObj::kFromClass, &some_class},
        {COleObj::kFromFile, "/no/such/drawing.odg"},
        {COleObj::kFromFile, nullptr},
        {COleObj::kFromData, nullptr},
        {7, nullptr},
    };
    for (const auto& [kind, source] : sources) {
      auto* object = new COleObj;
      object->SetParent(open.Document());
      EXPECT_EQ(object->Create(kind, source, &content), 0) << kind;
      EXPECT_FALSE(object->HasStorage()) << kind;
      // The failed objects are put in the document all the same, so that the save and the load
      // below also cover objects without a sub-storage. Five sources give the five objects counted
      // at the end.
      srvAddToEnd(LayerOf(open.Front())->GetObjectList(), nodeCreate(object, 0));
    }
    open.SaveHere();
  }
  EXPECT_EQ(OleObjectsListing(file), std::vector<std::string>{}) << "no sub-storage left behind";
  OpenDocument again(file, false);  // objects saved without a sub-storage load
  EXPECT_EQ(srvGetCount(LayerOf(again.Front())->GetObjectList()), 5u);
}

TEST(OleObjectTest, AKeptSubStorageLoadsAndIsSavedBackUnchanged) {
  const fs::path folder = kelvo::test::MakeTempDir("ole_keep");
  std::vector<std::string> written;
  {
    OpenDocument open(folder / "first.kvd", true);
    Pages(open.Document());
    EXPECT_STREQ(PlaceKeptObject(open)->GetStorageName(), "OleObj0");
    open.SaveHere();
  }
  written = OleObjectsListing(folder / "first.kvd");
  // The line holds kind, path, size and CRC. The text has 29 bytes, so this becomes "F
  // OleObjects/OleObj0/CONTENTS 29 "; the space at the end keeps a longer number that begins with
  // 29 from matching.
  const std::string contents_line =
      "F OleObjects/OleObj0/CONTENTS " + std::to_string(kContents.size()) + " ";
  // The five are OleObj0, ObjInfo inside it, and the streams \1Ole, CONTENTS and Data.
  ASSERT_EQ(written.size(), 5u) << "the sub-storage, its nested storage and three streams";
  EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                          [&](const std::string& line) { return line.rfind(contents_line, 0) == 0; }));

  {
    OpenDocument open(folder / "first.kvd", false);
    CStdServer* objects = LayerOf(open.Front())->GetObjectList();
    ASSERT_EQ(srvGetCount(objects), 1u);
    auto* object = dynamic_cast<COleObj*>(nodeGetObject(objects->GetNode(0)));
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetStorageName(), "OleObj0");
    // Returns before it needs the core or the origin, which is why nulls will do here.
    EXPECT_EQ(object->Export(nullptr, nullptr, nullptr), 1) << "no picture, nothing exported";
    // It draws nothing onto a white bitmap.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 16, 16);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 16, 16, WHITENESS);
    const RECT all{0, 0, 16, 16};
    // In both modes the call reports 1 and the white pixels have to stay as they were.
    for (int32_t mode : {0, 1}) EXPECT_EQ(object->DrawContent(dc, nullptr, &all, nullptr, mode), 1);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(GetPixel(dc, x, y), RGB(255, 255, 255)) << x << "," << y;
    // The bitmap has to be out of the device context before it is deleted, so the previous one is
    // selected back first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    open.Document()->SetModified(1);
    open.SaveHere();
    // Saved after SaveHere, so the second file shows that the sub-storage can still be read and
    // copied once it has been saved in place.
    open.SaveAs(folder / "second.kvd");
    // The next new sub-storage follows the stored number.
    IStorage* sub = nullptr;
    std::string name;
    ASSERT_EQ(open.Face()->CreateOleObjectStorage(&sub, &name), S_OK);
    // OleObj0 came in with the file, so a loaded document must not begin at 0 again, or the new
    // object would take over a name in use.
    EXPECT_EQ(name, "OleObj1");
    sub->Release();
    // The storage is not opened as transacted, so changes reach the file without a commit; left in
    // place, OleObj1 would show up in the listing compared below.
    EXPECT_EQ(open.Face()->DestroyOleObjectStorage("OleObj1"), S_OK);
  }
  EXPECT_EQ(OleObjectsListing(folder / "first.kvd"), written) << "saved where it was read";
  EXPECT_EQ(OleObjectsListing(folder / "second.kvd"), written) << "saved into another file";
  OpenDocument copy(folder / "second.kvd", false);
  EXPECT_EQ(srvGetCount(LayerOf(copy.Front())->GetObjectList()), 1u);
}

TEST(OleObjectTest, ADocumentWhoseSubStorageIsMissingIsRefused) {
  const fs::path file = kelvo::test::MakeTempDir("ole_missing") / "missing.kvd";
  {
    OpenDocument open(file, true);
    Pages(open.Document());
    IStorage* sub = nullptr;
    std::string name;
    ASSERT_EQ(open.Face()->CreateOleObjectStorage(&sub, &name), S_OK);
    sub->Release();
    // The document has a sub-storage OleObj0, but the object names OleObj7, so its own is the one
    // that cannot be found.
    COleObj* object = StoredObject(open.Document(), "OleObj7");
    EXPECT_EQ(object->LoadFromDocument(), 0);
    // Placed and saved despite the failure, to get a file whose object claims a sub-storage that
    // is not there.
    srvAddToEnd(LayerOf(open.Front())->GetObjectList(), nodeCreate(object, 0));
    open.SaveHere();
  }
  // Built by hand because the constructor of OpenDocument expects the load to succeed.
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  IStorage* storage = nullptr;
  ASSERT_EQ(StgOpenStorage(Wide(file).c_str(), nullptr, kOpenFile, nullptr, 0, &storage), S_OK);
  // One object without its sub-storage makes the whole load fail, and no half-loaded document
  // stays behind in the face.
  EXPECT_EQ(owner->Storage()->Load(storage), STG_E_READFAULT);
  EXPECT_EQ(owner->Storage()->GetDocument(), nullptr);
  storage->Release();
  owner->Release();
}

TEST(OleObjectTest, AnObjectHeldPastItsDocumentLetsGoOfItQuietly) {
  COleObj* held = nullptr;
  {
    OpenDocument open(kelvo::test::MakeTempDir("ole_held") / "held.kvd", true);
    Pages(open.Document());
    IStorage* sub = nullptr;
    std::string name;
    ASSERT_EQ(open.Face()->CreateOleObjectStorage(&sub, &name), S_OK);
    sub->Release();
    held = StoredObject(open.Document(), name.c_str());
    EXPECT_EQ(held->LoadFromDocument(), 1);
    srvAddToEnd(LayerOf(open.Front())->GetObjectList(), nodeCreate(held, 0));
    // A second reference beside the list's, so the object outlives the document destroyed at the
    // end of this scope.
    held->AddRef();
  }
  // The name is still there because the object keeps it itself and does not ask the document for
  // it.
  EXPECT_STREQ(held->GetStorageName(), "OleObj0");
  held->Release();  // the document's face is gone: nothing of it is touched
}

TEST(OleObjectTest, ACopyGetsASubStorageOfItsOwnAndAMovedObjectTakesItsAlong) {
  const fs::path folder = kelvo::test::MakeTempDir("ole_copies");
  {
    OpenDocument first(folder / "first.kvd", true);
    Pages(first.Document());
    COleObj* original = PlaceKeptObject(first);
    ASSERT_NE(original, nullptr);
    // A copy in the same document, as a paste reads it back from the copied stream.
    COleObj* copy = StoredObject(first.Document(), "OleObj0");
    srvAddToEnd(LayerOf(first.Front())->GetObjectList(), nodeCreate(copy, 0));
    // With 0 the object is a copy, and old and new document are the same here. Its name still says
    // OleObj0, the original's, so it has to get a new sub-storage with the same content, or two
    // objects would share one.
    copy->OnDocumentChange(0, first.Document(), first.Document());
    EXPECT_STREQ(copy->GetStorageName(), "OleObj1");
    // The original moved into another document, as a merge moves it.
    OpenDocument second(folder / "second.kvd", true);
    Pages(second.Document());
    CNode* node = srvFindNode(LayerOf(first.Front())->GetObjectList(), original);
    ASSERT_NE(node, nullptr);
    // Takes the node out of the first list without destroying it or its object, so the same node
    // can be added to the second document.
    nodeDetach(node);
    srvAddToEnd(LayerOf(second.Front())->GetObjectList(), node);
    original->SetParent(second.Document());
    // With 1 the object is moved: its sub-storage goes with it and leaves the first document. The
    // numbers are kept per document, so in the empty second one it is OleObj0 again.
    original->OnDocumentChange(1, first.Document(), second.Document());
    EXPECT_STREQ(original->GetStorageName(), "OleObj0");
    first.SaveHere();
    second.SaveHere();
  }
  std::vector<std::string> first = OleObjectsListing(folder / "first.kvd");
  const std::vector<std::string> second = OleObjectsListing(folder / "second.kvd");
  ASSERT_EQ(second.size(), 5u);
  // The first file should hold just the copy's OleObj1, renamed here for the comparison. A line
  // without that name, such as a leftover of OleObj0, makes find return npos and replace throw,
  // which fails the test as well.
  for (std::string& line : first) line.replace(line.find("OleObj1"), 7, "OleObj0");
  EXPECT_EQ(first, second) << "the copy's and the moved object's sub-storages hold the original's bytes";
  for (const char* name : {"first.kvd", "second.kvd"}) {
    // Loading succeeds only if the object finds its sub-storage under the name it saved, so this
    // checks that names and storages agree in both files.
    OpenDocument again(folder / name, false);
    EXPECT_EQ(srvGetCount(LayerOf(again.Front())->GetObjectList()), 1u) << name;
  }
}

}  // namespace
