// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's control face on real files: open, new and test by their flags; only an
// empty native file opens as new, a short or damaged one fails; save, save as and working copies
// written beside the target and renamed over it, so a save into a folder that refuses the copy
// leaves the old document's bytes; storages opened and filled; the progress sink handed over;
// the device mapping and the placing of inserted content; pasted pictures and symbols from the
// desktop clipboard landing on the page.
#include "vexport/plugins/document_control.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/kim.h"
#include "kba/orv_unknown.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/tests/document_bytes.h"
#include "vexport/model/text_style.h"
#include "vexport/objects/art_text.h"
#include "vexport/objects/bmp_object.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/wmf_object.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/plugins/module_controls.h"
#include "vexport/plugins/page_device_mapping.h"
#include "vexport/plugins/tests/dropped_files.h"
#include "vexport/plugins/tests/picture_data.h"
#include "vexport/view/paint.h"
#include "vexport/view/tests/test_window.h"

namespace {

using namespace vexport;
namespace fs = std::filesystem;

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string and not an error, so callers that depend on the content check its size or compare it.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// opened by the next line.
void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Whether the document has the layer.
bool Holds(CKWDoc* document, const char* layer) { return document != nullptr && document->HasLayer(layer) == 0; }

// A document object and its control face, released together.
struct Control {
  // The constructor ends with two references, its own from AddRef and the one QueryInterface put
  // in the face. The destructor returns both, and that is when the control's working file is
  // removed.
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  IOrvaneControl2* face = nullptr;
  Control() {
    owner->AddRef();
    EXPECT_EQ(owner->QueryInterface(IID_IOrvaneControl2, reinterpret_cast<void**>(&face)), S_OK);
  }
  ~Control() {
    face->Release();
    owner->Release();
  }
  // May be null while no document is open, which is why Holds tests for it first.
  CKWDoc* Document() const { return owner->Storage()->GetDocument(); }
  // Goes from the interface to the class behind it, for questions the interface does not answer,
  // such as IsOpen and WorkingName.
  CDoc_IOrvaneControl* Face() const { return static_cast<CDoc_IOrvaneControl*>(face); }
};

// A saved document of one page whose layer "Back" says it was this one.
fs::path SavedDocument(const fs::path& file) {
  Control made;
  EXPECT_EQ(made.face->OpenDocument(nullptr, kOpenNew, nullptr, nullptr, nullptr), S_OK);
  // Pages are added twice because the tests look for the layer and its objects on GetPage(1),
  // which needs an index 1 to exist.
  made.Document()->AddPage(nullptr, 0);
  made.Document()->AddPage(nullptr, 0);
  made.Document()->AddLayer("Back", 1, 0, 1, 0, 1);
  EXPECT_EQ(made.face->SaveDocument(file.c_str(), kSaveAs, nullptr), S_OK);
  return file;
}

// The case of the letters does not matter and only the ending counts: "kv" has no dot, and "kvd.x"
// has the letters in the wrong place. The ending ".~kv" is the one that working copies get.
TEST(DocumentControl, NativeNamesEndInTheNativeEndings) {
  const struct {
    const char* name;
    bool native;
  } cases[] = {{"A.KVD", true}, {"a.~Kv", true}, {"b.kwg", true}, {"x.doc", false}, {"kv", false}, {"kvd.x", false}};
  for (const auto& c : cases) EXPECT_EQ(IsNativeDocumentName(c.name), c.native) << c.name;
}

// Whatever error the compound-file reader gives for a file that is not one.
constexpr HRESULT kLoadError = E_ABORT;

TEST(DocumentControl, OpenDocumentAnswersByItsFlags) {
  const fs::path dir = kelvo::test::MakeTempDir("control-open");
  const fs::path saved = SavedDocument(dir / "saved.kvd");
  Write(dir / "empty.kvd", "");
  // A damaged document as short as a cut header: it must not open as an empty new document.
  Write(dir / "short.kvd", std::string(2048, 'x'));
  const std::string whole = Bytes(saved);
  ASSERT_GT(whole.size(), 2049u);
  // Half of a good file keeps a valid beginning, so the failure has to come from the missing rest
  // and not from the signature.
  Write(dir / "cut.kvd", whole.substr(0, whole.size() / 2));
  Write(dir / "x.doc", "text");
  // The mode and the refusal flags act together. An open fails with E_FAIL on a refused kind,
  // while a test answers S_FALSE for it. A test never opens anything, and flags without a mode
  // give E_NOTIMPL. The empty file opens without the saved layer, so it counts as new.
  const struct {
    const char* file;  // null: no name
    uint32_t flags;
    HRESULT result;
    bool open;
    bool loaded;  // the saved document's layer is there
  } cases[] = {
      {"saved.kvd", kOpenExisting, S_OK, true, true},
      {"saved.kvd", kOpenExisting | kOpenRefuseNative, E_FAIL, false, false},
      {"empty.kvd", kOpenExisting, S_OK, true, false},
      {"short.kvd", kOpenExisting, kLoadError, false, false},
      {"missing.kvd", kOpenExisting, E_FAIL, false, false},
      {nullptr, kOpenExisting, E_INVALIDARG, false, false},
      {"x.doc", kOpenExisting, E_FAIL, false, false},
      {"x.doc", kOpenExisting | kOpenRefuseForeign, E_FAIL, false, false},
      {"saved.kvd", kOpenTest, S_OK, false, false},
      {"saved.kvd", kOpenTest | kOpenRefuseNative, S_FALSE, false, false},
      {"x.doc", kOpenTest, E_NOTIMPL, false, false},
      {"x.doc", kOpenTest | kOpenRefuseForeign, S_FALSE, false, false},
      {nullptr, kOpenTest, E_INVALIDARG, false, false},
      {"saved.kvd", 0, E_NOTIMPL, false, false},
      {nullptr, kOpenNew, S_OK, true, false},
  };
  for (const auto& c : cases) {
    // A fresh control for each row, so a document opened by one row cannot make the next one look
    // open.
    Control control;
    const std::string name = c.file ? (dir / c.file).string() : "";
    const HRESULT result = control.face->OpenDocument(c.file ? name.c_str() : nullptr, c.flags, nullptr, nullptr, nullptr);
    const std::string label = std::string(c.file ? c.file : "(none)") + " flags " + std::to_string(c.flags);
    // The marker stands for any failure, because the exact code belongs to the compound-file
    // reader. What matters is that 2048 bytes of junk do not open as an empty document.
    if (c.result == kLoadError) {
      EXPECT_TRUE(FAILED(result)) << label << " opens as a new document";
    } else {
      EXPECT_EQ(result, c.result) << label;
    }
    EXPECT_EQ(control.Face()->IsOpen(), c.open) << label;
    // The layer "Back" exists only in the saved file, so it tells a document that was read from
    // one that was newly made.
    const bool loaded = Holds(control.Document(), "Back");
    EXPECT_EQ(loaded, c.loaded) << label;
  }
  Control cut;
  EXPECT_TRUE(FAILED(cut.face->OpenDocument((dir / "cut.kvd").c_str(), kOpenExisting, nullptr, nullptr, nullptr)));
}

TEST(DocumentControl, WorkingFileLivesInTheTemporaryFolderUntilTheFaceGoes) {
  const fs::path dir = kelvo::test::MakeTempDir("control-working");
  const fs::path saved = SavedDocument(dir / "saved.kvd");
  std::string working;
  {
    // The scope ends the control before the last check, which expects the working file to have
    // been deleted with it.
    Control control;
    IStorage* storage = nullptr;
    // The storage comes back with a reference for the caller, released below. Holding on to it
    // could keep the working file in use.
    ASSERT_EQ(control.face->OpenDocument(saved.c_str(), kOpenExisting, &storage, nullptr, nullptr), S_OK);
    EXPECT_NE(storage, nullptr) << "the working storage is handed out";
    if (storage) storage->Release();
    working = control.Face()->WorkingName();
    // A prefix test: the name must begin with "~KO", and what follows is left open.
    EXPECT_EQ(fs::path(working).filename().string().rfind("~KO", 0), 0u) << working;
    // The folder is read from TMPDIR, so the variable has to be set where the tests run.
    EXPECT_EQ(fs::path(working).parent_path(), fs::path(std::getenv("TMPDIR")));
    EXPECT_TRUE(fs::exists(working));
  }
  EXPECT_FALSE(fs::exists(working));
}

TEST(DocumentControl, SavesAsRemembersAndWritesWorkingCopies) {
  const fs::path dir = kelvo::test::MakeTempDir("control-save");
  Control control;
  // Three different refusals: nothing open gives E_UNEXPECTED, a new document that never had a
  // name gives its own code, and a save under a new name without the name is a bad argument.
  EXPECT_EQ(control.face->SaveDocument(nullptr, kSaveRemembered, nullptr), E_UNEXPECTED) << "nothing is open";
  ASSERT_EQ(control.face->OpenDocument(nullptr, kOpenNew, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(control.face->SaveDocument(nullptr, kSaveRemembered, nullptr), kNoRememberedName);
  EXPECT_EQ(control.face->SaveDocument(nullptr, kSaveAs, nullptr), E_INVALIDARG);
  CKWDoc* document = control.Document();
  document->AddPage(nullptr, 0);
  document->AddPage(nullptr, 0);
  document->AddLayer("Back", 1, 0, 1, 0, 1);

  // A working copy goes beside the name with its ending replaced and leaves the mark.
  document->SetModified(1);
  const fs::path picture = dir / "pic.kvd";
  // "pic.kvd" becomes "pic.~kv", so the target itself is not created. The document still counts as
  // modified, because a working copy does not replace a real save.
  EXPECT_EQ(control.face->SaveDocument(picture.c_str(), kSaveWorkingCopy, nullptr), S_OK);
  EXPECT_TRUE(fs::exists(dir / "pic.~kv"));
  EXPECT_FALSE(fs::exists(picture));
  EXPECT_TRUE(document->IsModified());

  IStorage* storage = nullptr;
  // This is the first save that clears the mark and sets the name. The next save passes no name
  // and has to find this one.
  EXPECT_EQ(control.face->SaveDocument(picture.c_str(), kSaveAs, &storage), S_OK);
  EXPECT_NE(storage, nullptr) << "the reopened working storage";
  EXPECT_FALSE(document->IsModified());
  document->AddLayer("Front", 1, 0, 1, 0, 1);
  document->SetModified(1);
  EXPECT_EQ(control.face->SaveDocument(nullptr, kSaveRemembered, &storage), S_OK) << "the name was remembered";
  if (storage) storage->Release();
  // Only the document's files are in the folder: no copy was left behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // A directory iterator promises no order, so the names are sorted. The letter k comes before the
  // tilde, which puts "pic.kvd" first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pic.kvd", "pic.~kv"}));

  // The first control is still open here, so this also shows that an open document does not lock
  // its saved file against another reader. "Front" was added after the first save, so finding it
  // proves that the second one reached the disk.
  Control reopened;
  ASSERT_EQ(reopened.face->OpenDocument(picture.c_str(), kOpenExisting, nullptr, nullptr, nullptr), S_OK);
  EXPECT_TRUE(Holds(reopened.Document(), "Front"));
}

// Switches off this thread's power to write where the permissions say no, as for any user.
class PermissionsHold {
 public:
  // Version 3 of the call uses two data records of 32 capabilities each. The three dropped here
  // have low numbers and so sit in the first. Only the effective set is lowered. The permitted set
  // stays, which is what lets the destructor raise them again.
  PermissionsHold() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof lowered);
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header_, lowered);
  }
  // Puts back the sets read in the constructor, so the object must be destroyed on the thread that
  // made it.
  ~PermissionsHold() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

TEST(DocumentControl, FailedCopyLeavesTheOldDocument) {
  // The test works in a subfolder, so that the permissions it changes are those of its own folder
  // and not of the one the helper made.
  const fs::path dir = kelvo::test::MakeTempDir("control-refused") / "folder";
  fs::create_directory(dir);
  const fs::path target = SavedDocument(dir / "old.kvd");
  // Taken before the failed save, to compare byte for byte afterwards.
  const std::string old = Bytes(target);
  Control control;
  ASSERT_EQ(control.face->OpenDocument(target.c_str(), kOpenExisting, nullptr, nullptr, nullptr), S_OK);
  control.Document()->AddLayer("Front", 1, 0, 1, 0, 1);
  control.Document()->SetModified(1);
  // Without write permission on the folder no new file can be created in it and none renamed,
  // though the old file itself stays writable. A save that wrote straight into the target would
  // succeed here and fail the test.
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  {
    // Root ignores folder permissions, so its power to do so is taken away for just this one save.
    const PermissionsHold hold;
    EXPECT_EQ(control.face->SaveDocument(nullptr, kSaveRemembered, nullptr), E_FAIL);
  }
  // Comes before the checks, so the folder is writable again for the second save and for cleaning
  // up, even if a check fails.
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(Bytes(target), old) << "the old document is whole";
  EXPECT_TRUE(control.Document()->IsModified()) << "the document was not saved";
  // One entry, the old document: the failed save left no partial copy in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
  // The document is still edited and saves once the folder takes the copy.
  EXPECT_EQ(control.face->SaveDocument(nullptr, kSaveRemembered, nullptr), S_OK);
  Control reopened;
  ASSERT_EQ(reopened.face->OpenDocument(target.c_str(), kOpenExisting, nullptr, nullptr, nullptr), S_OK);
  EXPECT_TRUE(Holds(reopened.Document(), "Front"));
}

TEST(DocumentControl, StoragesOpenAndReceiveTheDocument) {
  const fs::path dir = kelvo::test::MakeTempDir("control-storage");
  Control source;
  ASSERT_EQ(source.face->OpenDocument(nullptr, kOpenNew, nullptr, nullptr, nullptr), S_OK);
  source.Document()->AddPage(nullptr, 0);
  source.Document()->AddPage(nullptr, 0);
  source.Document()->AddLayer("Back", 1, 0, 1, 0, 1);
  source.Document()->SetModified(1);
  IStorage* copy = nullptr;
  ASSERT_EQ(StgCreateDocfile(kp::Utf8ToWide((dir / "copy.kvd").string()).c_str(),
                             STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &copy),
            S_OK);
  // Planted so that the test can tell replacing the storage's content from adding to it.
  IStream* stale = nullptr;
  ASSERT_EQ(copy->CreateStream(L"stale", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stale), S_OK);
  // The stream was opened for exclusive use and has to be closed before the copy can clear it
  // away.
  stale->Release();
  // A missing target is refused before anything is done.
  EXPECT_EQ(source.face->CopyToStorage(nullptr), E_INVALIDARG);
  EXPECT_EQ(source.face->CopyToStorage(copy), S_OK);
  EXPECT_TRUE(source.Document()->IsModified()) << "a copy is not a save";
  // What the storage held before is gone.
  stale = nullptr;
  EXPECT_NE(copy->OpenStream(L"stale", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stale), S_OK);

  Control loaded;
  EXPECT_EQ(loaded.face->OpenFromStorage(copy, nullptr), S_OK);
  EXPECT_TRUE(loaded.Face()->IsOpen());
  EXPECT_TRUE(Holds(loaded.Document(), "Back"));
  // A document loaded from a storage has no file name, so a save to the remembered name must
  // refuse and not invent one.
  EXPECT_EQ(loaded.face->SaveDocument(nullptr, kSaveRemembered, nullptr), kNoRememberedName);
  copy->Release();

  Control empty;
  // A null storage is not an error: it opens a new, empty document.
  EXPECT_EQ(empty.face->OpenFromStorage(nullptr, nullptr), S_OK);
  EXPECT_NE(empty.Document(), nullptr);
  EXPECT_FALSE(Holds(empty.Document(), "Back"));
}

// A sink that counts its references.
struct Sink : IOrvaneProgressCtrl {
  // Starts at one for the test's own stack object. Release only counts and never deletes, so the
  // test can read the number after others are done with the sink.
  ULONG references = 1;
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT Show(int32_t) override { return S_OK; }
  HRESULT SetText(const char*) override { return S_OK; }
  HRESULT SetPercent(int32_t, int32_t) override { return S_OK; }
};

TEST(DocumentControl, ProgressSinkIsHandedOverAndACancellableOpenPutsItBack) {
  Control control;
  IOrvaneProgressCtrl* taken = nullptr;
  // With no sink installed there is nothing to hand over. The pointer stays null and the call
  // fails.
  EXPECT_EQ(control.face->TakeProgressCtrl(&taken), E_FAIL);
  Sink sink;
  EXPECT_EQ(control.face->SetProgressCtrl(&sink), S_OK);
  // An event that is never signalled, so the open runs to its end. Passing one makes the open put
  // a sink of its own in place for the call, and the next check sees that the earlier one came
  // back.
  HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(control.face->OpenDocument(nullptr, kOpenNew, nullptr, cancel, nullptr), S_OK);
  CloseHandle(cancel);
  EXPECT_EQ(ModuleProgressCtrl(), &sink) << "the installed sink is back";
  EXPECT_EQ(control.face->TakeProgressCtrl(&taken), S_OK);
  EXPECT_EQ(taken, &sink);
  // One for the stack object and one that came with the pointer just taken. A third would mean
  // that the module kept a reference while giving the sink away.
  EXPECT_EQ(sink.references, 2u);
  EXPECT_EQ(ModuleProgressCtrl(), nullptr);
  taken->Release();
}

TEST(DocumentControl, DeviceMappingFitsThePage) {
  Control control;
  IExportToDCMapper* mapper = nullptr;
  ASSERT_EQ(control.owner->QueryInterface(IID_IExportToDCMapper, reinterpret_cast<void**>(&mapper)), S_OK);
  // The device is 200 x 100 pixels and the source is given as left, right, top, bottom. The scale
  // is the smaller of 200 / 10 and 100 / 10, so 10 pixels a unit. The page is then 100 pixels wide
  // and leaves (200 - 100) / 2 = 50 on each side.
  const RECT device{0, 0, 200, 100};
  const tagORVRECTD source{0, 10, 0, 10};
  // The height decides: 0.1 units a pixel, the page centred with 50 pixels on the left.
  POINT pixels{150, 100};
  double user[2] = {};
  // The last argument gives the direction, 1 from pixels to units and 0 back. Here (150 - 50) / 10
  // = 10 across and 100 / 10 = 10 down.
  EXPECT_EQ(mapper->MapPoint(&device, &source, &pixels, user, 1), S_OK);
  EXPECT_DOUBLE_EQ(user[0], 10.0);
  EXPECT_DOUBLE_EQ(user[1], 10.0);
  user[0] = 5;
  user[1] = 2.5;
  // The way back: 5 x 10 + 50 = 100 and 2.5 x 10 = 25.
  EXPECT_EQ(mapper->MapPoint(&device, &source, &pixels, user, 0), S_OK);
  EXPECT_EQ(pixels.x, 100);
  EXPECT_EQ(pixels.y, 25);
  RECT box{};
  // Also left, right, top, bottom, unlike a RECT. The left edge becomes 1 x 10 + 50 = 60 and the
  // right 9 x 10 + 50 = 140.
  tagORVRECTD area{1, 9, 2, 8};
  EXPECT_EQ(mapper->MapRect(&device, &source, &box, &area, 0), S_OK);
  EXPECT_EQ(box.left, 60);
  EXPECT_EQ(box.right, 140);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.bottom, 80);
  SIZE size{};
  double extent[2] = {3, 4};
  EXPECT_EQ(mapper->MapSize(&device, &source, &size, extent, 0), S_OK);
  EXPECT_EQ(size.cx, 30) << "sizes take no offset";
  EXPECT_EQ(size.cy, 40);
  // A wide page fills the width and is centred in the height.
  const tagORVRECTD wide{0, 40, 0, 10};
  pixels = {0, 25};
  EXPECT_EQ(mapper->MapPoint(&device, &wide, &pixels, user, 1), S_OK);
  EXPECT_DOUBLE_EQ(user[0], 0.0);
  EXPECT_DOUBLE_EQ(user[1], 0.0);
  EXPECT_EQ(mapper->MapPoint(&device, nullptr, &pixels, user, 1), E_INVALIDARG);
  mapper->Release();
}

TEST(DocumentControl, InsertedContentIsPlacedByMode) {
  const RECT d{0, 0, 400, 200};
  // Content of 100 x 50 that lies well outside the destination, so a result that kept its position
  // would be seen at once.
  const RECT c{1000, 1000, 1100, 1050};
  const POINT a{10, 20};
  // The quarter inset takes a quarter off each side: 400 / 4 = 100 and 200 / 4 = 50, leaving 200 x
  // 100. Exact size centres the content: (400 - 100) / 2 = 150 and (200 - 50) / 2 = 75. An anchor
  // replaces the position and keeps the size, so 10 + 200 = 210.
  const struct {
    int32_t mode;
    const RECT* content;
    const POINT* anchor;
    RECT placed;
  } cases[] = {
      {kPlaceQuarterInset, nullptr, nullptr, {100, 50, 300, 150}},
      {kPlaceQuarterInset, &c, &a, {10, 20, 210, 120}},
      {kPlaceAspect, &c, nullptr, {100, 50, 300, 150}},
      {kPlaceExactSize, &c, nullptr, {150, 75, 250, 125}},
      {kPlaceExactSize, &c, &a, {10, 20, 110, 70}},
      {kPlaceGiven, &c, nullptr, {150, 75, 250, 125}},
      {kPlaceGiven, &c, &a, {10, 20, 110, 70}},
  };
  for (const auto& t : cases) {
    RECT r{};
    EXPECT_EQ(PlaceInsertedContent(d, t.anchor, t.content, t.mode, &r), 1) << t.mode;
    EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
              std::vector<int32_t>({t.placed.left, t.placed.top, t.placed.right, t.placed.bottom}))
        << "mode " << t.mode;
  }
  // The counterpart of the last rows above: a given rectangle is moved to the centre when it lies
  // outside the destination, and kept when it lies inside.
  const RECT inside{10, 10, 20, 20};
  RECT r{};
  EXPECT_EQ(PlaceInsertedContent(d, nullptr, &inside, kPlaceGiven, &r), 1);
  EXPECT_EQ(r.left, 10) << "a rectangle inside the destination stays";
  // Mode 4 is no known mode, and the call answers 0.
  EXPECT_EQ(PlaceInsertedContent(d, nullptr, &c, 4, &r), 0);
  // A place beyond 32-bit coordinates is refused.
  const RECT tall{0, 0, 1, INT32_MAX};
  EXPECT_EQ(PlaceInsertedContent(d, nullptr, &tall, kPlaceAspect, &r), 0);
  // The left edge still fits, but adding the content's width of 100 passes the largest 32-bit
  // value. The sum must be checked and not allowed to wrap to a negative edge.
  const POINT far{INT32_MAX - 10, 0};
  EXPECT_EQ(PlaceInsertedContent(d, &far, &c, kPlaceExactSize, &r), 0);
}

// The bytes in a block of their size on the desktop clipboard in the format, and the
// clipboard's data object.
IDataObject* ClipboardWith(UINT format, const std::vector<uint8_t>& block) {
  // The clipboard needs a moveable block. Its size is exactly that of the bytes, because the
  // symbol test depends on the size to tell a cut record from a whole one.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size());
  std::memcpy(GlobalLock(memory), block.data(), block.size());
  GlobalUnlock(memory);
  EXPECT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // From here the block belongs to the clipboard, so it is not freed in this function.
  SetClipboardData(format, memory);
  // Closed before the data object is asked for, so that whoever reads through it can open the
  // clipboard itself. The caller releases the object.
  CloseClipboard();
  IDataObject* data = nullptr;
  EXPECT_EQ(OleGetClipboard(&data), S_OK);
  return data;
}

// A 4 x 2 DIB of 24 bits on the desktop clipboard, and the clipboard's data object.
IDataObject* ClipboardWithDib() {
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 4, 2, 1, 24, 0, 0, 0, 0, 0, 0};
  // A row of 4 pixels at 3 bytes is 12 bytes, already a multiple of four, so there is no padding
  // and two rows take 24. The header gives no resolution, which is why the paste test expects 96
  // pixels an inch.
  std::vector<uint8_t> block(sizeof header + 2 * 12, 0x80);
  std::memcpy(block.data(), &header, sizeof header);
  return ClipboardWith(CF_DIB, block);
}

// A new document of one page with the layer "Back", and a mapper in millimetres.
struct PasteTarget {
  // Declared first and so destroyed last: the destructor's body frees the mapper and releases the
  // document face while the document object is still there.
  Control control;
  IOrvaneDocument2* faces = nullptr;
  view::CScrMapper* mm = nullptr;
  PasteTarget() {
    EXPECT_EQ(control.face->OpenDocument(nullptr, kOpenNew, nullptr, nullptr, nullptr), S_OK);
    control.Document()->AddPage(nullptr, 0);
    control.Document()->AddPage(nullptr, 0);
    control.Document()->AddLayer("Back", 1, 0, 1, 0, 1);
    EXPECT_EQ(control.owner->QueryInterface(IID_IOrvaneDocument2, reinterpret_cast<void**>(&faces)), S_OK);
    EXPECT_EQ(faces->CreateMapper(&mm, 1), S_OK);
  }
  ~PasteTarget() {
    faces->FreeMapper(mm);
    faces->Release();
  }
  // The objects of the first page's layer "Back".
  CStdServer* Objects() {
    // Looks the layer up anew on each call, so the list is the current one. It belongs to the
    // document and is not released.
    CNode* layer = nullptr;
    EXPECT_EQ(control.Document()->FindLayer(control.Document()->GetPage(1), "Back", &layer), 0);
    return LayerOf(layer)->GetObjectList();
  }
  // The geometry of the layer's only object.
  tagBOUNDRECT OnlyObject() {
    tagBOUNDRECT box{};
    CStdServer* objects = Objects();
    EXPECT_EQ(srvGetCount(objects), 1u);
    // With any other count the check above has failed, and the empty box is returned without
    // touching an object that may not exist.
    if (srvGetCount(objects) == 1) static_cast<CKWObject*>(nodeGetObject(srvGetNode(objects, 0)))->GetGeometryRect(&box);
    return box;
  }
};

TEST(DocumentControl, PastedPictureFromTheClipboardLandsOnThePage) {
  PasteTarget target;
  IOrvaneControl2* face = target.control.face;
  IDataObject* data = ClipboardWithDib();
  ASSERT_NE(data, nullptr);
  FORMATETC dib{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // Query mode: no destination.
  EXPECT_EQ(face->PasteDataEx(data, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(face->PasteDataEx(data, 1, nullptr, nullptr, nullptr, nullptr, &dib, nullptr), S_OK);
  EXPECT_EQ(face->PasteDataEx(data, 1, nullptr, nullptr, nullptr, nullptr, &text, nullptr), S_FALSE);
  EXPECT_EQ(face->PasteDataEx(nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);

  const tagORVRECTD destination{0, 100, 0, 50};
  // The second argument is checked too. With 9 the call is refused as a bad argument, before the
  // data is looked at closely enough to insert anything.
  EXPECT_EQ(face->PasteDataEx(data, 9, "Back", target.mm, &destination, nullptr, nullptr, nullptr), E_INVALIDARG);
  // The same missing format that gave S_FALSE as a question is E_FAIL once a destination asks for
  // a real paste.
  EXPECT_EQ(face->PasteDataEx(data, 1, "Back", target.mm, &destination, nullptr, &text, nullptr), E_FAIL);
  const double anchor[2] = {10, 20};
  EXPECT_EQ(face->PasteDataEx(data, 1, "Back", target.mm, &destination, anchor, nullptr, nullptr), S_OK);
  // None of the refused calls above may have left an object, so the picture must be the first in
  // the list. OnlyObject below checks that it is also alone.
  auto* bitmap = dynamic_cast<CBmpObj*>(nodeGetObject(srvGetNode(target.Objects(), 0)));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(KIMWidth(bitmap->Image()), 4);
  // Exact size at 96 pixels an inch, its corner at the anchor (millimetres: 1000 units each).
  const tagBOUNDRECT box = target.OnlyObject();
  EXPECT_EQ(box.left, 10000);
  EXPECT_EQ(box.top, 20000);
  // Four pixels of a 96th of an inch, at 25400 units an inch: 101600 / 96 gives 1058 units after
  // dropping the fraction. Multiplying first keeps the precision.
  EXPECT_EQ(box.right - box.left, 4 * 25400 / 96);
  EXPECT_EQ(target.control.Document()->GetSelectionCount(target.control.Document()->GetPage(1)), 1u);
  // A second paste goes to the end of the layer's list and is the one selected.
  const double further[2] = {40, 30};
  EXPECT_EQ(face->PasteDataEx(data, 1, "Back", target.mm, &destination, further, nullptr, nullptr), S_OK);
  ASSERT_EQ(srvGetCount(target.Objects()), 2u);
  tagBOUNDRECT last{};
  static_cast<CKWObject*>(nodeGetObject(srvGetNode(target.Objects(), 1)))->GetGeometryRect(&last);
  EXPECT_EQ(last.left, 40000);
  // Still one and not two: the new object replaces the earlier selection and does not join it.
  EXPECT_EQ(target.control.Document()->GetSelectionCount(target.control.Document()->GetPage(1)), 1u);
  data->Release();
}

// A metafile picture is sized by its extents: a positive extent of the scaled mapping modes in
// hundredths of a millimetre, another extent as an aspect ratio, none as a quarter inset.
TEST(DocumentControl, PastedMetafilePictureIsSizedByItsExtents) {
  // A null name records in memory. All the rows share this one metafile, and the test deletes it
  // itself after the last use.
  HDC recorder = CreateMetaFileW(nullptr);
  Rectangle(recorder, 0, 0, 100, 50);
  HMETAFILE metafile = CloseMetaFile(recorder);
  ASSERT_NE(metafile, nullptr);
  // The destination is 100000 x 50000 units. 2540 hundredths of a millimetre are 25400 units,
  // centred at (100000 - 25400) / 2 = 37300. The ratio 300 to 100 fills the inset's width of 50000
  // with a height of 16667. The ratio 2 to 1 and no extent at all both fill the whole inset.
  const struct {
    LONG mode, x, y;
    RECT placed;  // in a destination of 100 x 50 mm
  } cases[] = {
      {MM_ANISOTROPIC, 2540, 1270, {37300, 18650, 62700, 31350}},
      {MM_ISOTROPIC, -200, -100, {25000, 12500, 75000, 37500}},
      {MM_TEXT, 300, 100, {25000, 16667, 75000, 33333}},
      {MM_ANISOTROPIC, 0, 0, {25000, 12500, 75000, 37500}},
  };
  for (const auto& c : cases) {
    PasteTarget target;
    auto* data = new test::PictureData(METAFILEPICT{c.mode, c.x, c.y, metafile});
    data->AddRef();
    const tagORVRECTD destination{0, 100, 0, 50};
    EXPECT_EQ(target.control.face->PasteDataEx(data, 1, "Back", target.mm, &destination, nullptr, nullptr, nullptr),
              S_OK);
    const tagBOUNDRECT box = target.OnlyObject();
    EXPECT_EQ(std::vector<int32_t>({box.left, box.top, box.right, box.bottom}),
              std::vector<int32_t>({c.placed.left, c.placed.top, c.placed.right, c.placed.bottom}))
        << c.mode << " " << c.x << " x " << c.y;
    CStdServer* objects = target.Objects();
    auto* pasted = srvGetCount(objects) == 1 ? dynamic_cast<CWmfObj*>(nodeGetObject(srvGetNode(objects, 0))) : nullptr;
    ASSERT_NE(pasted, nullptr);
    // The handles must differ, because the test's own metafile is deleted at the end while pasted
    // objects would still refer to theirs.
    EXPECT_NE(pasted->Metafile(), metafile) << "the object has a copy";
    data->Release();
  }
  // A picture larger than the document's coordinates is refused and inserts nothing.
  PasteTarget target;
  // A thousand million hundredths of a millimetre are ten thousand million units, far more than 32
  // bits hold. The paste has to notice this before it makes the object.
  auto* huge = new test::PictureData(METAFILEPICT{MM_ANISOTROPIC, 1000000000, 10, metafile});
  huge->AddRef();
  const tagORVRECTD destination{0, 100, 0, 50};
  EXPECT_EQ(target.control.face->PasteDataEx(huge, 1, "Back", target.mm, &destination, nullptr, nullptr, nullptr),
            E_FAIL);
  EXPECT_EQ(srvGetCount(target.Objects()), 0u);
  huge->Release();
  DeleteMetaFile(metafile);
}

// A metafile picture on the desktop clipboard, put there in a data object of the support
// library or as the clipboard's own data, is pasted from it as a metafile object; the picture
// (metafile and block) goes when the clipboard lets it go.
TEST(DocumentControl, MetafilePictureOnTheDesktopClipboardIsPasted) {
  // The first round goes through OleSetClipboard and the second through SetClipboardData. Both
  // must paste alike and both must free the picture at the end.
  for (const bool in_data_object : {true, false}) {
    HDC recorder = CreateMetaFileW(nullptr);
    Rectangle(recorder, 0, 0, 100, 50);
    const HMETAFILE metafile = CloseMetaFile(recorder);
    ASSERT_NE(metafile, nullptr);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    *static_cast<METAFILEPICT*>(GlobalLock(block)) = METAFILEPICT{MM_ANISOTROPIC, 2540, 1270, metafile};
    GlobalUnlock(block);
    FORMATETC format{3, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    if (in_data_object) {
      STGMEDIUM medium{};
      medium.tymed = TYMED_MFPICT;
      medium.hGlobal = block;
      IDataObject* source = test::OfferedData(format, medium);
      ASSERT_NE(source, nullptr);
      ASSERT_EQ(OleSetClipboard(source), S_OK);
      // The clipboard holds its own reference now, so the data object lives on after this release
      // until the clipboard is emptied.
      source->Release();
    } else {
      ASSERT_TRUE(OpenClipboard(nullptr));
      EmptyClipboard();
      // Success returns the same handle, and the block with the metafile in it passes to the
      // clipboard. The test must not delete either one.
      EXPECT_EQ(SetClipboardData(3, block), block);
      CloseClipboard();
    }

    PasteTarget target;
    IDataObject* data = nullptr;
    ASSERT_EQ(OleGetClipboard(&data), S_OK);
    const tagORVRECTD destination{0, 100, 0, 50};
    EXPECT_EQ(target.control.face->PasteDataEx(data, 1, "Back", target.mm, &destination, nullptr, &format, nullptr),
              S_OK)
        << in_data_object;
    // Released before the clipboard is emptied, so that this reader cannot be what keeps the
    // picture alive.
    data->Release();
    const tagBOUNDRECT box = target.OnlyObject();
    EXPECT_EQ(box.right - box.left, 25400) << "its extent, 25.4 mm";
    CStdServer* objects = target.Objects();
    auto* pasted = srvGetCount(objects) == 1 ? dynamic_cast<CWmfObj*>(nodeGetObject(srvGetNode(objects, 0))) : nullptr;
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted->Metafile(), metafile) << "the object has a copy";
    // Asking for the size without a buffer serves as a test of the handle: a live metafile has
    // some bytes, and a deleted one answers zero. Pasting must not have used up the clipboard's
    // own picture.
    EXPECT_NE(GetMetaFileBitsEx(metafile, 0, nullptr), 0u) << "the clipboard's picture stays while it is there";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(OleFlushClipboard(), S_OK);
    EXPECT_EQ(GetMetaFileBitsEx(metafile, 0, nullptr), 0u) << "the picture's metafile went, " << in_data_object;
    // The metafile and the block around it are separate things to free, so both are checked. A
    // freed block has size zero.
    EXPECT_EQ(GlobalSize(block), 0u) << "the picture's block went, " << in_data_object;
  }
}

// A document copied into a storage is offered as the pack's own format and merged at the anchor.
TEST(DocumentControl, PastedDocumentIsMergedAtTheAnchor) {
  PasteTarget source;
  IDataObject* picture = ClipboardWithDib();
  const tagORVRECTD destination{0, 100, 0, 50};
  // The picture first lies at 30, 5 and is later pasted at 12, 34. The two differ on both axes, so
  // a merge that kept the old position would be found out.
  const double corner[2] = {30, 5};
  ASSERT_EQ(source.control.face->PasteDataEx(picture, 1, "Back", source.mm, &destination, corner, nullptr, nullptr),
            S_OK);
  picture->Release();
  IStorage* storage = nullptr;
  // Without a name the storage becomes a temporary file, and the delete flag removes it with the
  // last release.
  ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                             &storage),
            S_OK);
  ASSERT_EQ(source.control.face->CopyToStorage(storage), S_OK);
  // The format travels as a storage and not as a memory block. The paste below names it
  // explicitly, so no other format can be chosen in its place.
  FORMATETC format{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"KelvoMetafile")), nullptr, DVASPECT_CONTENT, -1,
                   TYMED_ISTORAGE};
  STGMEDIUM medium{};
  medium.tymed = TYMED_ISTORAGE;
  medium.pstg = storage;
  IDataObject* data = test::OfferedData(format, medium);
  ASSERT_NE(data, nullptr);

  PasteTarget target;
  const double anchor[2] = {12, 34};
  EXPECT_EQ(target.control.face->PasteDataEx(data, 1, "Back", target.mm, &destination, anchor, &format, nullptr), S_OK);
  const tagBOUNDRECT box = target.OnlyObject();
  // The merged object's corner is at the anchor: 12 mm are 12000 units and 34 mm are 34000.
  EXPECT_EQ(box.left, 12000);
  EXPECT_EQ(box.top, 34000);
  data->Release();
}

// A 24-bit BMP file of the size, all grey.
void WriteBmp(const fs::path& file, int32_t width, int32_t height) {
  // Rows of a BMP are padded to a multiple of four bytes. A width of 100 gives 300 bytes, which
  // stays 300, while a width of 5 would go from 15 to 16.
  const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
  const uint32_t pixels = row * static_cast<uint32_t>(height);
  // The file header takes 14 bytes and the picture header 40, so the pixels begin at 54. The
  // filling covers the header too, so each of its fields has to be written below, the zero ones
  // included.
  std::string bytes(54 + pixels, '\x80');
  // Copies the low bytes of the value, which matches the little-endian file format on a
  // little-endian machine. A size of 2 writes a 16-bit field.
  const auto put = [&bytes](size_t at, uint32_t value, size_t size) { std::memcpy(&bytes[at], &value, size); };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 54 + pixels, 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  // Clears the last six fields of the header, among them the compression and the resolution. Left
  // at the filling's value, they would describe a different picture.
  for (size_t at = 30; at < 54; at += 4) put(at, 0, 4);
  Write(file, bytes);
}

// A Windows metafile file without a placeable header.
void WriteWmf(const fs::path& file) {
  HDC recorder = CreateMetaFileW(nullptr);
  Rectangle(recorder, 0, 0, 100, 50);
  const HMETAFILE metafile = CloseMetaFile(recorder);
  // The first call asks for the size and the second fills the buffer. The metafile can go as soon
  // as its bytes are copied.
  std::string bytes(GetMetaFileBitsEx(metafile, 0, nullptr), '\0');
  GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteMetaFile(metafile);
  Write(file, bytes);
}

// Dropped files are each imported by the filter that takes them at their natural size, the
// first at the anchor and each next one a twentieth of the destination (here an inch) right and
// down; a file no filter takes is skipped but keeps its place; all that came are selected.
TEST(DocumentControl, DroppedFilesLandAtTheAnchorEachByItsFilter) {
  const fs::path dir = kelvo::test::MakeTempDir("control-drop");
  WriteBmp(dir / "a.bmp", 100, 50);
  Write(dir / "notes.xyz", "not a picture");
  WriteWmf(dir / "caf\u00e9.wmf");
  // A pipe nobody writes to: reading it would wait for ever.
  ASSERT_EQ(mkfifo((dir / "pipe.wmf").c_str(), 0600), 0);
  // A twentieth of 508 mm is 25.4 mm, or 25400 units. The metafile is third in the list, so it
  // moves by two steps, 50800, although the second file was skipped. In the other row no file can
  // be taken, so the whole paste fails.
  const struct {
    std::vector<const char*> files;
    HRESULT result;
    std::vector<std::vector<int32_t>> placed;  // left, top, right, bottom
  } cases[] = {
      {{"a.bmp", "notes.xyz", "caf\u00e9.wmf"},
       S_OK,
       {{10000, 20000, 10000 + 26400, 20000 + 13200}, {10000 + 50800, 20000 + 50800, 10000 + 76200, 20000 + 76200}}},
      {{"notes.xyz", "missing.bmp", "pipe.wmf"}, E_FAIL, {}},
  };
  for (const auto& c : cases) {
    // A new target for each row, so the objects counted below come from this drop alone.
    PasteTarget target;
    std::vector<fs::path> paths;
    for (const char* file : c.files) paths.push_back(dir / file);
    IDataObject* data = test::DroppedFiles(paths);
    ASSERT_NE(data, nullptr);
    const tagORVRECTD destination{0, 508, 0, 508};
    const double anchor[2] = {10, 20};
    EXPECT_EQ(target.control.face->PasteDataEx(data, 1, "Back", target.mm, &destination, anchor, nullptr, nullptr),
              c.result)
        << c.files[0];
    data->Release();
    std::vector<std::vector<int32_t>> placed;
    CStdServer* objects = target.Objects();
    for (uint32_t i = 0; i < srvGetCount(objects); ++i) {
      tagBOUNDRECT box{};
      static_cast<CKWObject*>(nodeGetObject(srvGetNode(objects, i)))->GetGeometryRect(&box);
      placed.push_back({box.left, box.top, box.right, box.bottom});
    }
    EXPECT_EQ(placed, c.placed) << c.files[0];
    if (c.placed.size() == 2) {
      EXPECT_NE(dynamic_cast<CBmpObj*>(nodeGetObject(srvGetNode(objects, 0))), nullptr);
      EXPECT_NE(dynamic_cast<CWmfObj*>(nodeGetObject(srvGetNode(objects, 1))), nullptr);
    }
    // Skipped files add nothing to the selection, and a drop that failed leaves it empty.
    EXPECT_EQ(target.control.Document()->GetSelectionCount(target.control.Document()->GetPage(1)), c.placed.size());
  }
}

// The first `size` bytes of a symbol record: a bold italic logical font, then the letter.
std::vector<uint8_t> SymbolBlock(char letter, size_t size) {
  // The font record is 60 bytes long, so the letter lies at byte 60 and a full record is 64.
  // Cutting to 61 keeps the letter, cutting to 60 loses it, and 65 adds a zero byte at the end.
  LOGFONTA font{};
  font.lfHeight = -40;
  font.lfWeight = 700;
  font.lfItalic = 1;
  std::strcpy(font.lfFaceName, "DejaVu Serif");
  std::vector<uint8_t> block(64, 0);
  std::memcpy(block.data(), &font, sizeof font);
  block[60] = static_cast<uint8_t>(letter);
  block.resize(size);
  return block;
}

// A symbol from the desktop clipboard becomes an artistic text of its letter in its font, white
// with a black hairline, along a baseline of 100 points centred on the anchor (or on the
// destination); a block cut before the letter, one longer than a record or one without a letter
// is refused and inserts nothing.
TEST(DocumentControl, PastedSymbolIsAnArtisticTextOfItsLetterAndFont) {
  // Without an anchor the centre is that of the destination, 50 and 25 mm. The refused rows have
  // no centre, and the loop leaves them before it would be read.
  const struct {
    const char* what;
    char letter;
    size_t size;
    bool at_anchor;
    HRESULT result;
    LONG centre_x, centre_y;
  } cases[] = {
      {"the letter alone", 'Q', 61, true, S_OK, 40000, 30000},
      {"a padded record", 'Q', 64, true, S_OK, 40000, 30000},
      {"no anchor", 'Q', 64, false, S_OK, 50000, 25000},
      {"cut before the letter", 'Q', 60, true, E_FAIL, 0, 0},
      {"longer than a record", 'Q', 65, true, E_FAIL, 0, 0},
      {"no letter", '\0', 64, true, E_FAIL, 0, 0},
  };
  const UINT format = RegisterClipboardFormatW(L"OrvaneSymbol");
  for (const auto& c : cases) {
    PasteTarget target;
    // Goes through the real clipboard, so the size of the block has to survive it for the rows
    // that differ by a single byte.
    IDataObject* data = ClipboardWith(format, SymbolBlock(c.letter, c.size));
    const tagORVRECTD destination{0, 100, 0, 50};
    const double anchor[2] = {40, 30};
    EXPECT_EQ(target.control.face->PasteDataEx(data, 1, "Back", target.mm, &destination,
                                               c.at_anchor ? anchor : nullptr, nullptr, nullptr),
              c.result)
        << c.what;
    data->Release();
    CStdServer* objects = target.Objects();
    // A refusal must leave the layer empty. The checks further down need a text object, so the row
    // ends here.
    if (c.result != S_OK) {
      EXPECT_EQ(srvGetCount(objects), 0u) << c.what;
      continue;
    }
    auto* text = srvGetCount(objects) == 1 ? dynamic_cast<CArtText*>(nodeGetObject(srvGetNode(objects, 0))) : nullptr;
    ASSERT_NE(text, nullptr) << c.what;
    EXPECT_EQ(text->Text(), "Q") << c.what;
    POINT first{};
    POINT last{};
    text->GetEndPoints(&first, &last);
    // 100 points at 25400 / 72 units each are about 35277 units. Half of that is 17638 to the left
    // and 17639 to the right, which keeps the whole length despite the rounding.
    EXPECT_EQ(std::vector<LONG>({first.x, first.y, last.x, last.y}),
              std::vector<LONG>({c.centre_x - 17638, c.centre_y, c.centre_x + 17639, c.centre_y}))
        << c.what << ": 100 points long";
    const CTextStyle* style = text->TextStyle();
    ASSERT_NE(style, nullptr) << c.what;
    EXPECT_STREQ(style->LogFont().lfFaceName, "DejaVu Serif") << c.what;
    // The record's font is kept as it came, its height of -40 included. The size of 100 checked
    // next is stored apart from it and does not follow from that height.
    EXPECT_EQ(std::vector<LONG>({style->LogFont().lfHeight, style->LogFont().lfWeight, style->LogFont().lfItalic}),
              std::vector<LONG>({-40, 700, 1}))
        << c.what;
    EXPECT_EQ(style->Size(), 100.0f) << c.what;
    EXPECT_EQ(style->LineSpacing(), 100.0f) << c.what;
    EXPECT_EQ(style->Flags() & 0xF000u, 0x8000u) << c.what << ": centred along the baseline";
    // The object and its text each have a fill and a pen of their own, so both of each must be
    // set.
    for (const CFillStyle* fill : {text->GetFillStyle(), text->GetTextFillStyle()}) {
      EXPECT_EQ(fill->GetType(), CFillStyle::kSolid) << c.what;
      EXPECT_EQ(fill->GetColor().GetRGB(1), RGB(255, 255, 255)) << c.what;
      // The type is solid, so the second colour does not show, but it has to be black all the
      // same.
      EXPECT_EQ(fill->GetColorAt(100, 0), RGB(0, 0, 0)) << c.what << ": a ramp to black";
    }
    for (const CPenStyle* pen : {text->GetPenStyle(), text->GetTextPenStyle()}) {
      EXPECT_EQ(pen->GetType(), CPenStyle::kSolid) << c.what;
      EXPECT_EQ(pen->GetColor().GetRGB(1), RGB(0, 0, 0)) << c.what;
    }
    tagBOUNDRECT box{};
    text->GetGeometryRect(&box);
    // Coordinates grow downward, so a top smaller than the baseline's is higher. At least 10 mm is
    // asked for, which a text without a drawn letter would not reach.
    EXPECT_LT(box.top, c.centre_y - 10000) << c.what << ": the letter rises above its baseline";
    EXPECT_EQ(target.control.Document()->GetSelectionCount(target.control.Document()->GetPage(1)), 1u) << c.what;
  }
}

// A colour record offered as "OrvaneColor".
IDataObject* ColorData(uint32_t kind, COLORREF rgb) {
  // Holds the colour even when the kind is kColorNone. The rows of that kind expect red to stay,
  // so blue must not slip in.
  const tagCOLORDATA record{kind, rgb, 0, {0}};
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof record);
  std::memcpy(GlobalLock(block), &record, sizeof record);
  GlobalUnlock(block);
  FORMATETC format{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"OrvaneColor")), nullptr, DVASPECT_CONTENT, -1,
                   TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  IDataObject* data = test::OfferedData(format, medium);
  EXPECT_NE(data, nullptr);
  return data;
}

// A colour dropped from a view onto an object colours the part of it under the anchor, one
// undo step puts the style back, and a colour over nothing, or without a view, changes nothing.
TEST(DocumentControl, DroppedColourRecoloursThePartOfTheObjectUnderTheAnchor) {
  // Set up before the loop, so that it outlasts the windows made and destroyed inside.
  const kp::ui::null_host::Scope host;
  const COLORREF red = RGB(255, 0, 0);
  const COLORREF blue = RGB(0, 0, 255);
  // The anchor decides between fill and line: 10 and 50 mm are edges, 30 is inside and 80 misses
  // the shape. No colour inside takes the fill away but is refused when there is no line either,
  // as nothing would be left to see. A colour on an edge without a line draws a solid one.
  const struct {
    const char* what;
    double x, y;  // mm; the rectangle spans 10 to 50 on both axes
    bool with_line;
    uint32_t kind;
    HRESULT result;
    int32_t fill_type;
    COLORREF fill;
    int32_t pen_kind;
  } cases[] = {
      {"inside", 30, 30, false, kColorRgb, S_OK, CFillStyle::kSolid, blue, CPenStyle::kNoLine},
      {"edge without line", 10, 30, false, kColorRgb, S_OK, CFillStyle::kSolid, red, CPenStyle::kSolid},
      {"nothing there", 80, 70, false, kColorRgb, E_FAIL, CFillStyle::kSolid, red, CPenStyle::kNoLine},
      {"none inside, no line", 30, 30, false, kColorNone, E_FAIL, CFillStyle::kSolid, red, CPenStyle::kNoLine},
      {"none inside with line", 30, 30, true, kColorNone, S_OK, CFillStyle::kNone, red, CPenStyle::kSolid},
      {"none on the edge", 50, 20, true, kColorNone, S_OK, CFillStyle::kSolid, red, CPenStyle::kNoLine},
  };
  for (const auto& c : cases) {
    PasteTarget target;
    CKWDoc* document = target.control.Document();
    auto* shape = new CRectangle;
    const POINT corners[4] = {{10000, 10000}, {50000, 10000}, {50000, 50000}, {10000, 50000}};
    shape->SetCorners(corners, nullptr);
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor was(red);
    fill.SetColor(&was);
    shape->SetFillStyle(&fill, nullptr);
    CPenStyle pen;
    pen.SetKind(c.with_line ? CPenStyle::kSolid : CPenStyle::kNoLine);
    shape->SetPenStyle(&pen, nullptr);
    CNode* layer = nullptr;
    ASSERT_EQ(document->FindLayer(document->GetPage(1), "Back", &layer), 0);
    // The object gets its document before it is added. The document then holds it, and the pointer
    // stays good for the checks below.
    shape->SetParent(document);
    ASSERT_NE(document->AddObject(document->GetPage(1), layer, shape, nullptr, 0), nullptr);
    HWND window = test::MakeTestWindow(400, 320);
    ASSERT_NE(window, nullptr);
    view::IOrvaneView2* view = nullptr;
    ASSERT_EQ(target.control.face->CreateView(&view, window, 0), S_OK);
    view->SetCurrentPage(1);
    IDataObject* data = ColorData(c.kind, blue);
    const tagORVRECTD destination{0, 100, 0, 80};
    const double anchor[2] = {c.x, c.y};
    // Tried before the undo step is opened. If it changed anything in spite of its failure, the
    // undo below could not put that back and the last checks would notice.
    EXPECT_EQ(target.control.face->PasteDataEx(data, 1, "Back", target.mm, &destination, anchor, nullptr, nullptr),
              E_FAIL)
        << c.what << ": without a view nothing is coloured";
    // The caller brackets the paste, so whatever the drop changes in fill or line is taken back by
    // one undo.
    document->BeginUndoStep();
    EXPECT_EQ(target.control.face->PasteDataEx(data, 1, "Back", target.mm, &destination, anchor, nullptr, view),
              c.result)
        << c.what;
    document->EndUndoStep();
    EXPECT_EQ(shape->GetFillStyle()->GetType(), c.fill_type) << c.what;
    EXPECT_EQ(shape->GetFillStyle()->GetColor().GetRGB(1), c.fill) << c.what;
    EXPECT_EQ(shape->GetPenStyle()->GetType(), c.pen_kind) << c.what;
    // True only for the edge row that had no line: there the new line must have the dropped
    // colour. In the other solid row the line was there before and its colour is not at issue.
    if (c.pen_kind == CPenStyle::kSolid && !c.with_line) {
      EXPECT_EQ(shape->GetPenStyle()->GetColor().GetRGB(1), blue);
    }
    EXPECT_EQ(srvGetCount(target.Objects()), 1u) << c.what << ": nothing is inserted";
    // Done for the refused rows too. Their step holds no change, so the undo must leave the style
    // as it was.
    test::UndoLastStep(document);
    EXPECT_EQ(shape->GetFillStyle()->GetType(), CFillStyle::kSolid) << c.what << " undone";
    EXPECT_EQ(shape->GetFillStyle()->GetColor().GetRGB(1), red) << c.what << " undone";
    EXPECT_EQ(shape->GetPenStyle()->GetType(), c.with_line ? CPenStyle::kSolid : CPenStyle::kNoLine)
        << c.what << " undone";
    data->Release();
    // The view goes before the window it was made for.
    view->Release();
    DestroyWindow(window);
  }
}

}  // namespace

namespace {

// An open with a signalled cancel event stops the load, which fails; an unsignalled one loads.
TEST(DocumentControl, CancelledOpenFailsWithTheLoadsCode) {
  const fs::path file = kelvo::test::MakeTempDir("control-cancel") / "picture.kvd";
  {
    // The scope closes the source control, so the file is finished and its working copy gone
    // before it is opened again.
    PasteTarget source;
    IDataObject* data = ClipboardWithDib();
    const tagORVRECTD destination{0, 100, 0, 50};
    ASSERT_EQ(source.control.face->PasteDataEx(data, 1, "Back", source.mm, &destination, nullptr, nullptr, nullptr),
              S_OK);
    data->Release();
    ASSERT_EQ(source.control.face->SaveDocument(file.c_str(), kSaveAs, nullptr), S_OK);
  }
  for (const BOOL signalled : {TRUE, FALSE}) {
    // A manual-reset event stays signalled however often it is looked at, so the load finds it set
    // whenever it checks.
    HANDLE cancel = CreateEventW(nullptr, TRUE, signalled, nullptr);
    Control control;
    const HRESULT result = control.face->OpenDocument(file.c_str(), kOpenExisting, nullptr, cancel, nullptr);
    // The cancelled load comes back as a read fault and not under a code of its own, so a caller
    // who must tell the two apart has to look at the event.
    EXPECT_EQ(result, signalled ? STG_E_READFAULT : S_OK) << signalled;
    // A cancelled open leaves no half-loaded document open.
    EXPECT_EQ(control.Face()->IsOpen(), !signalled);
    EXPECT_EQ(ModuleProgressCtrl(), nullptr) << "the cancel sink went with the call";
    // Closed once the open has returned and the cancel sink is gone, so nothing can still be
    // waiting on the handle.
    CloseHandle(cancel);
  }
}

}  // namespace
