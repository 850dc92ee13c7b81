// SPDX-License-Identifier: GPL-3.0-or-later
// The module-wide registers (the list of live documents among them), the compaction of compound files (read back by libgsf's gsf
// tool) and temporary working files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/storage.h"
#include "platform/ui/clipboard.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
#include "vexport/model/node_helpers.h"
#include "vexport/objects/module_registers.h"
#include "vexport/plugins/module_start.h"

namespace fs = std::filesystem;
using namespace vexport;

namespace {

// The names of the folder's entries that begin with the prefix.
std::vector<std::string> EntriesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix without scanning the rest of the name.
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

// Each test gets a folder of its own that is also TMPDIR, so working files land where the test can
// list them and a leftover one shows. The environment belongs to the whole process, so the old
// value has to be put back.
class ModuleRegisters : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("registers");
    const char* tmp = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. The flag beside
    // it tells an unset variable from an empty one.
    saved_tmp_ = tmp ? tmp : "";
    had_tmp_ = tmp != nullptr;
    setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (had_tmp_) setenv("TMPDIR", saved_tmp_.c_str(), 1);
    else unsetenv("TMPDIR");
  }

  // A compound file with a kept stream and the space of a destroyed large one.
  fs::path WriteSpentCompoundFile(const char* name) {
    const fs::path path = dir_ / name;
    IStorage* storage = nullptr;
    // The checks here are EXPECT because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_EQ(StgCreateDocfile(kp::Utf8ToWide(path.string()).c_str(),
                               STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
              S_OK);
    const std::string kept(5000, 'k'), spent(400000, 's');
    for (const auto& [stream_name, bytes] : {std::pair{L"Kept", &kept}, std::pair{L"Spent", &spent}}) {
      IStream* stream = nullptr;
      EXPECT_EQ(storage->CreateStream(stream_name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream),
                S_OK);
      ULONG written = 0;
      EXPECT_EQ(stream->Write(bytes->data(), static_cast<ULONG>(bytes->size()), &written), S_OK);
      stream->Release();
    }
    // The first commit writes both streams into the file. Destroying the large one afterwards
    // leaves its 400000 bytes as unused space, which compaction then has to remove.
    EXPECT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(storage->DestroyElement(L"Spent"), S_OK);
    EXPECT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    storage->Release();
    return path;
  }

  fs::path dir_;
  std::string saved_tmp_;
  bool had_tmp_ = false;
};

TEST_F(ModuleRegisters, TableHoldsTheDocumentModelsFormats) {
  const UINT* table = GetClipboardFormatTable();
  // The table starts at the third name, so entry i belongs to name i + 2. Registering a name again
  // returns the same number, which makes the comparison possible.
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(table[i], RegisterClipboardFormatW(kModuleClipboardFormatNames[i + 2])) << i;
  EXPECT_EQ(table[0], RegisterClipboardFormatW(L"KelvoMetafile"));
  EXPECT_EQ(table[2], RegisterClipboardFormatW(L"OrvaneTable"));
  EXPECT_EQ(table[4], RegisterClipboardFormatW(L"Csv"));
  EXPECT_EQ(GetDefaultQuality(), 6);
}

TEST_F(ModuleRegisters, CompactionDropsUnusedSpaceAndKeepsTheStreams) {
  const fs::path path = WriteSpentCompoundFile("drawing.kvd");
  const auto before = fs::file_size(path);
  // A distinctive mode shows whether the compacted file keeps the permissions of the one it stands
  // for.
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path, mode);
  ASSERT_EQ(CompactStorageFile(path.c_str()), S_OK);
  // About 5000 of more than 400000 bytes are still in use, so a quarter leaves ample room for the
  // overhead of the format.
  EXPECT_LT(fs::file_size(path), before / 4);
  EXPECT_EQ(fs::status(path).permissions(), mode);
  // A separate program reads the result, so the check does not rest on the storage code that wrote
  // it. It has to be installed at this path.
  const auto listed = kelvo::test::RunProgram("/usr/bin/gsf", {"list", path.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.out.find("Kept"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("5000"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("Spent"), std::string::npos) << listed.out;
  const auto dumped = kelvo::test::RunProgram("/usr/bin/gsf", {"cat", path.string(), "Kept"});
  EXPECT_EQ(dumped.out, std::string(5000, 'k'));
  EXPECT_TRUE(EntriesStartingWith(dir_, "~KO").empty());
}

TEST_F(ModuleRegisters, CompactionRefusesWhatItCannotOpenAndLeavesItAlone) {
  kelvo::test::WriteFileBytes(dir_ / "notes.kvd", "not a compound file");
  const fs::path spent = WriteSpentCompoundFile("open.kvd");
  IStorage* holder = nullptr;
  // The exclusive open makes the third case fail, so the holder has to stay open until the loop is
  // done.
  ASSERT_EQ(StgOpenStorage(kp::Utf8ToWide(spent.string()).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                           nullptr, 0, &holder),
            S_OK);
  const struct {
    const char* name;
    fs::path path;
  } cases[] = {
      {"not a compound file", dir_ / "notes.kvd"},
      {"missing", dir_ / "missing.kvd"},
      {"open elsewhere", spent},
  };
  for (const auto& c : cases) {
    // A missing file counts as empty text both before and after the call.
    const std::string bytes = fs::exists(c.path) ? kelvo::test::ReadFileBytes(c.path) : "";
    EXPECT_TRUE(FAILED(CompactStorageFile(c.path.c_str()))) << c.name;
    EXPECT_EQ(fs::exists(c.path) ? kelvo::test::ReadFileBytes(c.path) : "", bytes) << c.name;
  }
  holder->Release();
  EXPECT_EQ(CompactStorageFile(nullptr), E_INVALIDARG);
  EXPECT_TRUE(EntriesStartingWith(dir_, "~KO").empty());
}

TEST_F(ModuleRegisters, TemporaryCopiesAreNewWritableFiles) {
  char name[MAX_PATH] = "stale";
  // Without a source the result is a new, empty file. The name buffer starts with other text, so
  // the checks show that it was overwritten.
  ASSERT_EQ(MakeTempFileCopy(nullptr, name), 1);
  EXPECT_EQ(fs::path(name).parent_path(), dir_);
  EXPECT_EQ(fs::path(name).filename().string().rfind("~KO", 0), 0u) << name;
  EXPECT_EQ(fs::file_size(name), 0u);

  const fs::path source = dir_ / "locked.kvd";
  kelvo::test::WriteFileBytes(source, "drawing bytes");
  // The source has no write permission, so copying its mode along would make the working copy
  // read-only.
  fs::permissions(source, fs::perms::owner_read | fs::perms::group_read);
  char copy[MAX_PATH] = {};
  ASSERT_EQ(MakeTempFileCopy(source.c_str(), copy), 1);
  EXPECT_STRNE(copy, name);
  EXPECT_EQ(kelvo::test::ReadFileBytes(copy), "drawing bytes");
  EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none)
      << "the copy of a read-only file is writable";

  char failed[MAX_PATH] = "stale";
  EXPECT_EQ(MakeTempFileCopy((dir_ / "missing.kvd").c_str(), failed), 0);
  // A failure clears the name, so a caller cannot mistake the old text for a file that was made.
  EXPECT_STREQ(failed, "");
  // The two are the empty file and the copy made above.
  EXPECT_EQ(EntriesStartingWith(dir_, "~KO").size(), 2u) << "the failed copy left nothing";
}

// The documents the list holds, front first.
std::vector<void*> LiveDocuments() {
  std::vector<void*> documents;
  for (CNode* node = srvGetFirst(DocList()); node != nullptr; node = node->GetNext()) documents.push_back(node->Data());
  return documents;
}

TEST(DocumentListTest, HoldsLiveDocumentsNewestFirstFromLoadToUnload) {
  ASSERT_NE(DocList(), nullptr) << "made when the pack is loaded";
  // The list holds plain addresses and does not look behind them, so integers can stand for
  // documents. Adding null and removing null or an unknown address change nothing.
  int first = 0, second = 0, stranger = 0;
  DocListAdd(&first);
  DocListAdd(&second);
  DocListAdd(nullptr);
  EXPECT_EQ(LiveDocuments(), (std::vector<void*>{&second, &first}));
  DocListRemove(&stranger);
  DocListRemove(nullptr);
  DocListRemove(&second);
  EXPECT_EQ(LiveDocuments(), (std::vector<void*>{&first}));
  DocListRemove(&first);
  EXPECT_EQ(srvGetCount(DocList()), 0u);

  DocListAdd(&first);
  DocListFree();
  EXPECT_EQ(DocList(), nullptr);
  // With no list, adding and removing do nothing, and the address is not kept for later: the list
  // created next is empty.
  DocListAdd(&first);
  DocListRemove(&first);
  DocListCreate();
  CStdServer* made = DocList();
  DocListCreate();
  EXPECT_EQ(DocList(), made) << "a second create keeps the list";
  EXPECT_TRUE(LiveDocuments().empty());
}

// A new notification starts with one reference, the test's own, and the chain adds a second. New
// entries go to the front, and null is ignored.
TEST(DocumentListTest, DocumentNotificationsHoldAReferenceWhileChained) {
  EXPECT_EQ(DocumentNotifications(), nullptr) << "empty at load";
  auto* first = new CNotify;
  auto* second = new CNotify;
  AddDocumentNotification(first);
  AddDocumentNotification(second);
  AddDocumentNotification(nullptr);
  EXPECT_EQ(DocumentNotifications(), second);
  EXPECT_EQ(second->Next(), first);
  EXPECT_EQ(first->References(), 2u);
  RemoveDocumentNotification(second);
  EXPECT_EQ(DocumentNotifications(), first);
  EXPECT_EQ(second->References(), 1u);
  // A second removal must not give back a reference again, as the one left belongs to the test.
  RemoveDocumentNotification(second);
  EXPECT_EQ(second->References(), 1u) << "not in the chain any more";
  RemoveDocumentNotification(first);
  EXPECT_EQ(DocumentNotifications(), nullptr);
  // The chain has given back its references, so these two releases drop the last ones.
  first->Release();
  second->Release();
}

}  // namespace
