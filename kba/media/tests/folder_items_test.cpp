// SPDX-License-Identifier: GPL-3.0-or-later
// File-system paths and items, and the shared bases of paths and items.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/album.h"
#include "kba/folder_items.h"
#include "kba/media/folder_source.h"
#include "kba/media/media_context.h"
#include "kba/media/prebinded_path.h"
#include "kba/media/shell_item.h"
#include "kba/media/shell_path.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media/zombie_path.h"
#include "kba/media_context.h"
#include "kba/offline_archive.h"
#include "kba/orv_unknown.h"
#include "platform/com/stream.h"
#include "platform/shell/file_info.h"
#include "platform/shell/namespace.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Exercises shell paths, the items and folders made from them, and two special paths: one that
// carries a ready item and one that stands for a lost file. The helpers below turn text into paths
// and read strings, hashes and items back, noting a bad result as a test failure without ending
// the test. The plain tests check paths alone: their strings, equality, stream form and parents.
// The fixture tests add a media context and a temporary folder, where control runs from text to
// path and on through BindToObject to a folder or through CreateItem to an item. Items reuses the
// fixture of ShellPathBinding, so both clean up the journal alike.
kp::ComPtr<IKluPath> PathOf(const std::wstring& text) {
  kp::ComPtr<IKluPath> path;
  EXPECT_EQ(KluCreateShellPathFromPath(text.c_str(), path.Put()), S_OK) << kp::WideToUtf8(text);
  return path;
}

// Reads through a MAX_PATH buffer, so a longer string would come back cut. It expects S_OK, so it
// suits only paths that have a path string; the computer folder has none.
std::wstring StringOf(IKluPath* path) {
  wchar_t buffer[MAX_PATH];
  EXPECT_EQ(KluGetPathStringFromShellPathObjHack(path, buffer, MAX_PATH), S_OK);
  return buffer;
}

// A hash of 0 is what a path that holds nothing answers, so 0 here means an empty path rather than
// a failure.
uint64_t HashOf(IKluPath* path) {
  uint64_t hash = 0;
  EXPECT_EQ(path->GetHash(&hash), S_OK);
  return hash;
}

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// An item kind over the base: alive as told, with metadata items 12 and 13 as told.
class TestItem : public CKluItem_Base {
 public:
  // The null default makes an item without a context, the state from which AttachContext can
  // succeed.
  explicit TestItem(tagKdaContext* context = nullptr) : CKluItem_Base(context) {}
  // The base asks this before its guarded calls, so clearing the field turns the same object into
  // a dead item in mid-test.
  BOOL IsAlive() override { return alive; }
  HRESULT GetPath(IKluPath**) override { return E_NOTIMPL; }
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override { return KdaCopyItemText(L"test", buffer, length); }
  // The first entry with the asked id wins. Other ids go to the base, whose answer for
  // KDA_DETAIL_TAKEN is in turn built from entries 12 and 13 of this list.
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override {
    for (const auto& [id, time] : times) {
      if (details->id == id) {
        details->flags = 1;
        details->type = kInfoTypeFileTime;
        details->value.time = time;
        return S_OK;
      }
    }
    return CKluItem_Base::GetDetailValue(buffer, details);
  }
  BOOL alive = TRUE;
  std::vector<std::pair<uint32_t, FILETIME>> times;
};

// Naming T picks the interface the pointer is held as, as in Own<IKdaItem>(new TestItem()).
// Leaving it out keeps the concrete type, which a test needs to read fields such as asked_pending.
template <typename T>
kp::ComPtr<T> Own(T* object) {
  return kp::ComPtr<T>(object);
}

// SHCreateMemStream hands back a pointer that already carries a reference, so it is stored through
// Put and not counted again. Empty input gives an empty stream for Save to write into.
kp::ComPtr<IStream> StreamOf(const std::string& bytes) {
  kp::ComPtr<IStream> stream;
  *stream.Put() = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  return stream;
}

// A run-time information source that answers one id with an integer and another with an error,
// and records the allow-pending flag it was asked with.
class TestInfoSource : public COrvUnknown<IKluItemRuntimeInfoSource, IID_IKluItemRuntimeInfoSource> {
 public:
  // The three answers drive three paths in the item: S_OK for 178 ends the search, E_PENDING for
  // 177 goes back to the caller, and S_FALSE lets the item answer for itself.
  HRESULT GetInfo(void*, InfoItemDetails* details, int32_t allowPending) override {
    asked_pending = allowPending;
    if (details->id == 178) {
      details->type = kInfoTypeInteger;
      details->value.integer = 42;
      return S_OK;
    }
    return details->id == 177 ? E_PENDING : S_FALSE;
  }
  // Starts at -1 so that a source nobody asked can be told from one asked with 0 or 1.
  int32_t asked_pending = -1;
};

// The factory returns a raw pointer that the caller owns, hence the store through Put. A null
// result is only noted here, so a caller that must not go on without the item has to assert it.
kp::ComPtr<IKdaItem> ItemOf(tagKdaContext* context, const fs::path& path) {
  kp::ComPtr<IKdaItem> item;
  *item.Put() = KdaCreateShellItem(context, Wide(path).c_str(), KDA_ITEM_OPTIONS_FOLDER);
  EXPECT_TRUE(item) << path;
  return item;
}

}  // namespace

// Exactly one separator is dropped: "/photos//" keeps "/photos/". The root is the exception, since
// dropping its only character would leave an empty string, which is refused.
TEST(ShellPath, StringsAreKeptWithoutOneTrailingSeparator) {
  const struct {
    const wchar_t* given;
    const wchar_t* kept;
  } cases[] = {{L"/photos/", L"/photos"}, {L"/photos//", L"/photos/"}, {L"/", L"/"}, {L"/a/b.jpg", L"/a/b.jpg"}};
  // The temporary path lives until the end of the whole expression, so the raw pointer from Get
  // stays valid while StringOf uses it.
  for (const auto& c : cases) EXPECT_EQ(StringOf(PathOf(c.given).Get()), c.kept) << kp::WideToUtf8(c.given);

  // A non-null start value proves that the failing call itself clears the output.
  IKluPath* out = reinterpret_cast<IKluPath*>(1);
  EXPECT_EQ(KluCreateShellPathFromPath(L"", &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(KluCreateShellPathFromPath(nullptr, &out), E_INVALIDARG);
  EXPECT_EQ(KluCreateShellPathFromPath(L"/a", nullptr), E_INVALIDARG);
  // Filled beforehand so that the check for an empty string shows the refused call wrote the
  // terminator.
  wchar_t buffer[4] = L"xyz";
  EXPECT_EQ(KluGetPathStringFromShellPathObjHack(nullptr, buffer, 4), E_INVALIDARG);
  EXPECT_EQ(buffer[0], L'\0');
  // A short buffer gets the start of the string, terminated.
  EXPECT_EQ(KluGetPathStringFromShellPathObjHack(PathOf(L"/photos").Get(), buffer, 4), S_OK);
  // Three characters and the terminator fill the four units. The cut string still came with S_OK,
  // so the result code does not tell a caller that something is missing.
  EXPECT_STREQ(buffer, L"/ph");
}

TEST(ShellPath, HashAndEqualityKeepCase) {
  const auto lower = PathOf(L"/photos/img.jpg");
  const auto upper = PathOf(L"/photos/IMG.jpg");
  EXPECT_NE(HashOf(lower.Get()), HashOf(upper.Get()));
  // The trailing separator is gone before hashing, so both spellings give one hash. Equal paths
  // must hash alike, or a lookup by hash would miss them.
  EXPECT_EQ(HashOf(lower.Get()), HashOf(PathOf(L"/photos/img.jpg/").Get()));
  EXPECT_NE(HashOf(lower.Get()), HashOf(PathOf(L"/photos/img2.jpg").Get()));
  // Linux names that differ in case are two files: the folder must not take one for the other.
  EXPECT_EQ(lower->IsEqual(upper.Get()), S_FALSE);
  EXPECT_EQ(lower->IsEqual(PathOf(L"/photos/img.jpg/").Get()), S_OK);
  EXPECT_EQ(lower->IsEqual(nullptr), E_INVALIDARG);

  // The stream interface has to sit on the path object itself: both pointers convert to the same
  // IUnknown, so saving through either saves the same path.
  kp::ComPtr<IPersistStream> persist;
  EXPECT_EQ(lower->QueryInterface(IID_IPersistStream, persist.PutVoid()), S_OK);
  EXPECT_EQ(static_cast<IUnknown*>(persist.Get()), static_cast<IUnknown*>(lower.Get()));
  CLSID clsid{};
  EXPECT_EQ(lower->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualIID(clsid, CLSID_KluPath_Shell));
  EXPECT_EQ(lower->IsDirty(), S_FALSE);
}

// The text mixes characters of one and two UTF-16 units, because the saved form counts units and
// not characters.
TEST(ShellPath, SavesAndLoadsItsString) {
  const std::wstring text = L"/photos/\u00e9t\u00e9/\U0001F600.jpg";
  const auto path = PathOf(text);
  ULARGE_INTEGER max{};
  ASSERT_EQ(path->GetSizeMax(&max), S_OK);
  // Here this is 18: 8 for "/photos/", 3 for the accented word, 1 for the separator, 2 for the
  // emoji and 4 for ".jpg". The size of the wide string would be 17 where wchar_t holds a whole
  // code point.
  const size_t units = kp::Utf16Length(text);
  // The 10 extra bytes are the 8-byte header and the 2-byte terminator, so 18 units give 46 bytes,
  // the same number the stream holds after Save.
  EXPECT_EQ(max.QuadPart, units * 2 + 10);

  const auto stream = StreamOf("");
  ASSERT_EQ(path->Save(stream.Get(), TRUE), S_OK);
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  EXPECT_EQ(stat.cbSize.QuadPart, 8 + (units + 1) * 2);
  // Save leaves the position behind the last byte written; without going back, Load would find
  // nothing to read.
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  const auto loaded = Own<IKluPath>(new CKluPath_Shell());
  ASSERT_EQ(loaded->Load(stream.Get()), S_OK);
  EXPECT_EQ(StringOf(loaded.Get()), text);
  EXPECT_EQ(HashOf(loaded.Get()), HashOf(path.Get()));
  EXPECT_EQ(loaded->IsEqual(path.Get()), S_OK);
  // Rewound so that good data is waiting: the refusal then comes from the path already being
  // filled and not from the end of the stream.
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(loaded->Load(stream.Get()), E_UNEXPECTED);  // already holds a path

  // A path that was neither given text nor loaded can be created, but it has nothing to save.
  // GetSizeMax also resets the 46 left in max from before.
  const auto empty = Own<IKluPath>(new CKluPath_Shell());
  EXPECT_EQ(empty->Save(stream.Get(), TRUE), E_UNEXPECTED);
  EXPECT_EQ(empty->GetSizeMax(&max), E_UNEXPECTED);
  EXPECT_EQ(max.QuadPart, 0u);
}

TEST(ShellPath, LoadRefusesWhatItCannotHold) {
  // Builds the 8 bytes in front of the data: a 32-bit kind, then a 32-bit size counted in bytes
  // and not in units. Kind 1 announces an identifier list and kind 2 a string.
  const auto header = [](uint32_t kind, uint32_t size) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &kind, 4);
    std::memcpy(bytes.data() + 4, &size, 4);
    return bytes;
  };
  // Some of the limits in numbers: 522 bytes are 261 two-byte units, one more than the 260
  // allowed; an item that gives its own size as 9 cannot fit a list of 6 bytes; and 2 zero bytes
  // are a lone terminator, so an empty string.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"short header", std::string(6, '\0')},
      {"identifier list whose item runs past its end", header(1, 6) + std::string("\x09\x00\x31\x00\x00\x00", 6)},
      {"identifier list without its terminator", header(1, 4) + std::string("\x04\x00\x31\x00", 4)},
      {"identifier list larger than any location", header(1, 0x10002) + std::string(0x10002, '\0')},
      {"unknown kind", header(3, 4) + "a\0\0\0"},
      {"longer than 260 units", header(2, 522) + std::string(522, 'a')},
      {"shorter than declared", header(2, 10) + "/\0a\0"},
      {"odd byte count", header(2, 3) + "/\0\0"},
      {"empty string", header(2, 2) + std::string(2, '\0')},
  };
  for (const auto& c : cases) {
    const auto stream = StreamOf(c.bytes);
    // A new path for each case, because one that already holds something answers E_UNEXPECTED
    // before it looks at the data.
    const auto path = Own<IKluPath>(new CKluPath_Shell());
    EXPECT_EQ(path->Load(stream.Get()), E_FAIL) << c.what;
    // A failed load leaves the path empty, so it can be loaded again.
    uint64_t hash = 1;
    EXPECT_EQ(path->GetHash(&hash), S_OK);
    EXPECT_EQ(hash, 0u) << c.what;
  }
}

// Climbs one GetParent at a time and collects the strings, so the expected list fixes both the
// order of the levels and where the climb ends.
TEST(ShellPath, ParentsClimbToTheDesktop) {
  std::vector<std::wstring> chain;
  kp::ComPtr<IKluPath> path = PathOf(L"/photos/2024/a.jpg");
  for (;;) {
    // Zeroed on each turn: the computer folder has no path string, and its entry in the chain must
    // then be empty and not the text of the level below.
    wchar_t text[MAX_PATH] = {};
    // Called directly and with its result ignored, because StringOf would report the missing
    // string of the computer folder as a failure.
    KluGetPathStringFromShellPathObjHack(path.Get(), text, MAX_PATH);
    chain.push_back(text);
    kp::ComPtr<IKluPath> parent;
    const HRESULT hr = path->GetParent(parent.Put());
    // S_FALSE is a success code, so testing with FAILED would miss the top and the loop would go
    // on with a null path.
    if (hr == S_FALSE) {
      EXPECT_EQ(parent.Get(), nullptr);
      break;
    }
    ASSERT_EQ(hr, S_OK);
    // Taking the parent over releases the child, so only one level is held at a time.
    path = parent;
  }
  // Above "/" lie the computer folder (no path string) and the desktop (the desktop folder).
  EXPECT_EQ(chain, (std::vector<std::wstring>{L"/photos/2024/a.jpg", L"/photos/2024", L"/photos", L"/", L"",
                                              kp::shell::DesktopFolder()}));
  // The path is now the desktop, which has no parent, yet the null output is what gets reported:
  // the argument is checked first.
  EXPECT_EQ(path->GetParent(nullptr), E_INVALIDARG);
}

// Covers locations known by an identifier list instead of a string. The second argument settles
// ownership of the list: after 0 the test no longer frees it, after 1 it still does.
TEST(ShellPath, ShellFoldersSaveTheirLists) {
  PIDLIST_ABSOLUTE list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &list), S_OK);
  kp::ComPtr<IKluPath> desktop;
  ASSERT_EQ(KluCreateShellPathFromPidl(list, 0, desktop.Put()), S_OK);
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list), S_OK);
  kp::ComPtr<IKluPath> computer;
  // With 1 the list remains the caller's, so it is freed below while the path goes on living.
  ASSERT_EQ(KluCreateShellPathFromPidl(list, 1, computer.Put()), S_OK);
  ILFree(list);
  // A null list is answered like a failed allocation and not like a bad argument.
  EXPECT_EQ(KluCreateShellPathFromPidl(nullptr, 0, computer.Put()), E_OUTOFMEMORY);
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list), S_OK);
  ASSERT_EQ(KluCreateShellPathFromPidl(list, 0, computer.Put()), S_OK);

  // The desktop is kind 1 with only its terminator; a list round-trips and stays equal.
  for (IKluPath* path : {desktop.Get(), computer.Get()}) {
    const auto stream = StreamOf("");
    ASSERT_EQ(path->Save(stream.Get(), TRUE), S_OK);
    ULARGE_INTEGER max{};
    ASSERT_EQ(path->GetSizeMax(&max), S_OK);
    LARGE_INTEGER start{};
    ULARGE_INTEGER end{};
    // Moving by 0 from the current position changes nothing and reports how many bytes Save wrote.
    // They must match GetSizeMax exactly, not merely stay below it.
    stream->Seek(start, STREAM_SEEK_CUR, &end);
    EXPECT_EQ(end.QuadPart, max.QuadPart);
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    uint32_t kind = 0;
    stream->Read(&kind, 4, nullptr);
    EXPECT_EQ(kind, 1u);
    // Reading the kind used up 4 bytes, and Load needs the whole header.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    const auto loaded = Own<IKluPath>(new CKluPath_Shell());
    ASSERT_EQ(loaded->Load(stream.Get()), S_OK);
    // Asked in both directions, because each call runs the comparison of a different object and
    // equality has to be symmetric.
    EXPECT_EQ(loaded->IsEqual(path), S_OK);
    EXPECT_EQ(path->IsEqual(loaded.Get()), S_OK);
  }
  EXPECT_EQ(desktop->IsEqual(computer.Get()), S_FALSE);
  // The computer folder is the parent of "/", not another name for it.
  EXPECT_EQ(computer->IsEqual(PathOf(L"/").Get()), S_FALSE);
  ULARGE_INTEGER max{};
  EXPECT_EQ(desktop->GetSizeMax(&max), S_OK);
  // The smallest saved form: 8 bytes of header and a 2-byte terminator, with no items between
  // them.
  EXPECT_EQ(max.QuadPart, 10u);
}

class ShellPathBinding : public StartedMedia {
 protected:
  // The base is taken down first and the journal removed after it, so a later test that compares
  // the exact number of records starts without old ones.
  void TearDown() override {
    StartedMedia::TearDown();
    fs::remove(kelvo::test::JournalPath());
  }
  // Made anew for each test, since the framework builds a fresh fixture object every time. File
  // names can therefore repeat between tests.
  const fs::path dir_ = kelvo::test::MakeTempDir("shell_path_binding");
};

TEST_F(ShellPathBinding, MissingFolderAsksTheJournalToCheckItsHighestMissingBranch) {
  // Needs a name to live until the end of the test; an unnamed temporary would be gone before the
  // first bind.
  const kelvo::test::Listener listener;
  void* object = reinterpret_cast<void*>(1);
  // Three levels are missing, but only "gone" is reported, the highest of them: its parent exists,
  // and a check from there covers the two below.
  EXPECT_EQ(PathOf(Wide(dir_ / "gone" / "deeper" / "deepest"))->BindToObject(context_, IID_IKdaFolder, &object),
            KDA_E_FOLDER_MISSING);
  EXPECT_EQ(object, nullptr);
  kelvo::test::WriteFileBytes(dir_ / "file.jpg", "x");
  // A path that exists but is a file gets a different code from a missing folder, and the expected
  // records show that it asks the journal for nothing.
  EXPECT_EQ(PathOf(Wide(dir_ / "file.jpg"))->BindToObject(context_, IID_IKdaFolder, &object), E_UNEXPECTED);
  EXPECT_EQ(PathOf(Wide(dir_))->BindToObject(nullptr, IID_IKdaFolder, &object), E_INVALIDARG);
  EXPECT_EQ(PathOf(Wide(dir_))->BindToObject(context_, IID_IStream, &object), E_NOINTERFACE);

  // These calls show the two kinds of record: the last argument 1 writes "vlpb" for a branch,
  // while 0 and the variant without that argument write "vldt".
  KdaFolderForceRescanFromPathW(nullptr, L"/photos/a.jpg");
  KdaFolderForceRescanFromPathEx(nullptr, L"/photos", 1);
  KdaFolderForceRescanFromPathEx(nullptr, L"/photos/b.jpg", 0);
  const std::vector<kelvo::test::Record> records = kelvo::test::ReadJournal();
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {{L"vlpb", Wide(dir_ / "gone")},
                                                                       {L"vldt", L"/photos/a.jpg"},
                                                                       {L"vlpb", L"/photos"},
                                                                       {L"vldt", L"/photos/b.jpg"}};
  // Has to stop the test when the counts differ, because the loop uses one index for both lists.
  ASSERT_EQ(records.size(), expected.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].operation, expected[i].first) << i;
    EXPECT_EQ(records[i].subject, expected[i].second) << i;
  }
}

// Binding and listing answer why a folder cannot be shown: a folder without read rights, and
// one behind a folder without them, is not reported as gone nor as out of memory. Permissions
// bind every user but the superuser, so the cases run without its rights in a child process.
TEST_F(ShellPathBinding, AFolderWithoutRightsAnswersAccessDenied) {
  // In this style the child starts the test program again instead of continuing from a fork, which
  // matters in a process that may already run threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto cases = [this] {
    // The codes 10 and 11 mark a failed setup. They cannot be taken for a count of wrong answers,
    // which reaches 7 at most: two for each of the three binds and one for the listing.
    if (!kelvo::test::LeaveSuperuserRights()) std::_Exit(10);
    fs::create_directories(dir_ / "locked" / "inner");
    fs::create_directories(dir_ / "open");
    kelvo::test::WriteFileBytes(dir_ / "open" / "a.jpg", "x");
    kp::ComPtr<IKdaFolder> open;
    // Bound while it is still readable, so that the later refusal is met by the listing of an open
    // folder and not by the bind.
    if (PathOf(Wide(dir_ / "open"))->BindToObject(context_, IID_IKdaFolder, open.PutVoid()) != S_OK) std::_Exit(11);
    fs::permissions(dir_ / "locked", fs::perms::none);
    fs::permissions(dir_ / "open", fs::perms::none);
    const std::pair<fs::path, REFIID> binds[] = {{dir_ / "locked", IID_IKdaFolder},
                                                 {dir_ / "locked", IID_IKluFolderSource},
                                                 {dir_ / "locked" / "inner", IID_IKdaFolder}};
    // Each wrong answer is told on the error stream, which the death test shows.
    int failures = 0;
    // Counts and goes on instead of stopping, so one run names every folder that answered wrongly.
    const auto expect = [&failures](HRESULT hr, const fs::path& folder) {
      if (hr == E_ACCESSDENIED) return;
      std::fprintf(stderr, "%s answers %08x\n", folder.c_str(), static_cast<unsigned>(hr));
      ++failures;
    };
    for (const auto& [folder, iid] : binds) {
      void* object = nullptr;
      expect(PathOf(Wide(folder))->BindToObject(context_, iid, &object), folder);
      // A refused bind must also leave the output null, so an object that comes with an error
      // counts as a failure of its own.
      if (object) ++failures;
    }
    // Refresh only asks for a new listing; CheckForEvents carries it out and returns its result,
    // which is why that value is the one checked.
    open->Refresh();
    expect(open->CheckForEvents(), dir_ / "open");
    // The rights are given back before leaving, because a folder without them could not be emptied
    // or removed by the same user.
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
    fs::permissions(dir_ / "open", fs::perms::owner_all);
    // Ends the child at once, without destructors or the fixture's tear-down, and hands the number
    // of failures to the parent, which accepts only 0.
    std::_Exit(failures);
  };
  EXPECT_EXIT(cases(), testing::ExitedWithCode(0), "");
}

// The path string of the folder a path binds to.
std::wstring BoundPath(tagKdaContext* context, const std::wstring& path) {
  // A folder has no call here for its own location, so the way leads through an item: GetItem with
  // a null node gives the item of the folder itself. The text for a failed bind can never equal an
  // expected path.
  kp::ComPtr<IKdaFolder> folder;
  if (PathOf(path)->BindToObject(context, IID_IKdaFolder, folder.PutVoid()) != S_OK) return L"<not bound>";
  kp::ComPtr<IKdaItem> item;
  folder->GetItem(nullptr, item.Put(), 5);
  wchar_t bound[MAX_PATH] = {};
  if (item) item->GetFilePath(bound, MAX_PATH);
  return bound;
}

// Answers -1 when the folder cannot be bound and 0 when it is bound but lists nothing, so the
// album test can tell the two apart.
int ListedCount(tagKdaContext* context, const std::wstring& path) {
  kp::ComPtr<IKdaFolder> folder;
  if (PathOf(path)->BindToObject(context, IID_IKdaFolder, folder.PutVoid()) != S_OK) return -1;
  // The order matters: the refresh is requested first and the event check then performs it.
  // Counting without both would see the folder before its listing.
  folder->Refresh();
  folder->CheckForEvents();
  int32_t count = -1;
  folder->GetItemCount(&count, KDA_LIST_ITEMS);
  return count;
}

TEST_F(ShellPathBinding, BindsWhereTheFolderReallyIs) {
  fs::create_directories(dir_ / "real" / "sub");
  fs::create_directory_symlink(dir_ / "real", dir_ / "link");
  EXPECT_EQ(BoundPath(context_, Wide(dir_ / "real" / "sub" / "..")), Wide(dir_ / "real"));
  EXPECT_EQ(BoundPath(context_, Wide(dir_) + L"/./real//sub"), Wide(dir_ / "real" / "sub"));
  EXPECT_EQ(BoundPath(context_, Wide(dir_ / "link")), Wide(dir_ / "real")) << "a link to a folder is followed";
  // The control case: a plain folder binds to its own string. It also shows that the temporary
  // folder is not itself reached through a link, which would upset the other expectations.
  EXPECT_EQ(BoundPath(context_, Wide(dir_ / "real")), Wide(dir_ / "real"));
}

TEST_F(ShellPathBinding, AlbumsDecideTheirListingAndTheirNamespace) {
  const fs::path album = dir_ / "album";
  fs::create_directory(album);
  kelvo::test::WriteFileBytes(album / "a.jpg", "x");
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(Wide(album).c_str()));
  // The count before the attribute changes, so the 0 below can only come from turning the rescans
  // off.
  EXPECT_EQ(ListedCount(context_, Wide(album)), 1);
  tagKdaAlbumAttr attributes{};
  // The mask names the fields the call stores. The first call touches the rescan setting alone;
  // later ones add the namespace.
  attributes.mask = KDA_ALBUM_RESCAN_DISABLED;
  attributes.rescanDisabled = 1;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(Wide(album).c_str(), &attributes));
  EXPECT_EQ(ListedCount(context_, Wide(album)), 0) << "an album with its rescans turned off lists nothing";

  // An offline-archive medium is bound through its archive, and none answers yet; a folder of
  // another namespace is not ours to bind.
  attributes.mask = KDA_ALBUM_RESCAN_DISABLED | KDA_ALBUM_NAMESPACE_EXTENSION;
  // Rescans are turned on again, so the refusals that follow come from the namespace and not from
  // the earlier setting.
  attributes.rescanDisabled = 0;
  attributes.namespaceExtension = kKdaOfflineArchiveNamespace;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(Wide(album).c_str(), &attributes));
  void* object = nullptr;
  EXPECT_TRUE(FAILED(PathOf(Wide(album))->BindToObject(context_, IID_IKdaFolder, &object)));
  EXPECT_EQ(PathOf(Wide(album))->BindToObject(context_, IID_IKluFolderSource, &object), E_FAIL);
  EXPECT_EQ(PathOf(Wide(album))->BindToObject(context_, IID_KdaArchiveManager, &object), E_FAIL);
  // Only the namespace differs from the call before, and the answer changes from a failing archive
  // to E_NOINTERFACE.
  attributes.namespaceExtension = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(Wide(album).c_str(), &attributes));
  EXPECT_EQ(PathOf(Wide(album))->BindToObject(context_, IID_IKdaFolder, &object), E_NOINTERFACE);
}

TEST_F(ShellPathBinding, ListedAttributesServeTheFirstItemOnly) {
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "12345");
  const auto path = PathOf(Wide(dir_ / "a.jpg"));
  WIN32_FILE_ATTRIBUTE_DATA listed{};
  listed.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  // Deliberately not the real size: the file has 5 bytes, so 3 can come only from the attributes
  // handed over and 5 only from the disk.
  listed.nFileSizeLow = 3;  // as the listing saw the file
  KluShellPathOf(path.Get())->SetListedAttributes(listed, false);
  uint32_t sizes[2] = {};
  // The same path makes both items. The first uses up the listed attributes, so a stale listing
  // cannot reach an item made later.
  for (uint32_t& size : sizes) {
    kp::ComPtr<IKdaItem> item;
    ASSERT_EQ(path->CreateItem(context_, item.Put(), 5, nullptr), S_OK);
    item->GetFileSize(&size, nullptr);
  }
  EXPECT_EQ(sizes[0], 3u);
  EXPECT_EQ(sizes[1], 5u) << "later items read the disk";
}

// Adds nothing to the fixture; the separate name groups the item tests in a suite of their own.
class Items : public ShellPathBinding {};

TEST_F(Items, BaseAnswersNoneAndGuardsDeadItems) {
  const auto item = Own<IKdaItem>(new TestItem());
  // Even a null output gets E_NOTIMPL, so the base does not check the argument of a call it lacks.
  EXPECT_EQ(item->Clone(nullptr), E_NOTIMPL);
  IKdaItem* clone = reinterpret_cast<IKdaItem*>(1);
  EXPECT_EQ(item->Clone(&clone), E_NOTIMPL);
  EXPECT_EQ(clone, nullptr);

  // Starts at 7 so that the 0 shows the base resets the output although it has no kind to give.
  int32_t kind = 7;
  EXPECT_EQ(item->GetKind(&kind), S_FALSE);
  EXPECT_EQ(kind, 0);
  int32_t type = 0;
  EXPECT_EQ(item->GetImageInfo(&type, nullptr, nullptr, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(item->GetLabel(nullptr, 0, FALSE), E_INVALIDARG);
  // With TRUE the base only answers S_FALSE. With FALSE it looks at the name first, so an empty
  // one is a bad argument before the call counts as not implemented.
  EXPECT_EQ(item->Rename(L"x", TRUE), S_FALSE);
  EXPECT_EQ(item->Rename(L"", FALSE), E_INVALIDARG);
  EXPECT_EQ(item->Rename(L"x", FALSE), E_NOTIMPL);

  // From here on the same item is dead, and the guarded calls must answer E_UNEXPECTED.
  static_cast<TestItem*>(item.Get())->alive = FALSE;
  uint32_t low = 5;
  // The argument check comes before the guard: a dead item still reports a null output as
  // E_INVALIDARG.
  EXPECT_EQ(item->GetFileSize(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(item->GetFileSize(&low, nullptr), E_UNEXPECTED);
  // The output is cleared even though the guard refused, so the 5 does not survive.
  EXPECT_EQ(low, 0u);
  EXPECT_EQ(item->GetKind(&kind), E_UNEXPECTED);
  EXPECT_EQ(item->AttachContext(context_), E_UNEXPECTED);
  EXPECT_EQ(item->RefreshInfo(), S_FALSE);  // no guard
}

TEST_F(Items, ContextIsAttachedOnce) {
  tagKdaContext* other = KdaContextCreate_V6W(0, 0);
  const auto item = Own<IKdaItem>(new TestItem());
  EXPECT_EQ(item->DetachContext(), S_FALSE);
  EXPECT_EQ(item->AttachContext(nullptr), E_INVALIDARG);
  EXPECT_EQ(item->AttachContext(context_), S_OK);
  // An item holds one context at a time. It has to be detached before another can take its place,
  // as the next two calls show.
  EXPECT_EQ(item->AttachContext(other), E_UNEXPECTED);
  EXPECT_EQ(item->DetachContext(), S_OK);
  EXPECT_EQ(item->AttachContext(other), S_OK);
  // Another thread cannot take a reference on the context.
  const auto foreign = Own<IKdaItem>(new TestItem());
  // Joined within the same statement, since destroying a running std::thread ends the program and
  // the lambda uses locals by reference.
  std::thread([&] { EXPECT_EQ(foreign->AttachContext(context_), KDA_E_CONTEXT_THREAD); }).join();
  KdaContextClose(other);
}

TEST_F(Items, DateValuesComeFromTheMetadataInOrder) {
  const FILETIME taken{1, 2};
  const FILETIME digitized{3, 4};
  const FILETIME modified{5, 6};
  // Entry 12 wins over 13 when both are there, and 13 serves alone. With neither, the answer is
  // S_FALSE with flags 3, but the type is still a file time and the value 0.
  const struct {
    std::vector<std::pair<uint32_t, FILETIME>> times;
    HRESULT answer;
    uint16_t flags;
    FILETIME value;
  } cases[] = {
      {{{12, taken}, {13, digitized}}, S_OK, 1, taken},
      {{{13, digitized}}, S_OK, 1, digitized},
      {{}, S_FALSE, 3, FILETIME{}},
  };
  for (const auto& c : cases) {
    // The raw pointer is kept to fill the times, which the interface cannot reach; the smart
    // pointer next to it owns the object.
    TestItem* raw = new TestItem();
    const auto item = Own<IKdaItem>(raw);
    raw->times = c.times;
    InfoItemDetails details{};
    details.id = KDA_DETAIL_TAKEN;
    EXPECT_EQ(item->GetDetailValue(nullptr, &details), c.answer);
    EXPECT_EQ(details.flags, c.flags);
    EXPECT_EQ(details.type, kInfoTypeFileTime);
    EXPECT_EQ(details.value.time.dwLowDateTime, c.value.dwLowDateTime);
  }
  TestItem* raw = new TestItem();
  const auto item = Own<IKdaItem>(raw);
  raw->times = {{KDA_DETAIL_MODIFIED, modified}};
  // Set to 9 so that the 0 afterwards proves a missing date is cleared, while the call as a whole
  // still succeeds.
  FILETIME date{9, 9};
  FILETIME changed{};
  EXPECT_EQ(item->GetFileTimes(&date, &changed), S_OK);
  EXPECT_EQ(date.dwLowDateTime, 0u);  // no item date: left 0
  EXPECT_EQ(changed.dwLowDateTime, modified.dwLowDateTime);
}

// A path made with a run-time information source hands it to the items it makes: they ask it
// first, and answer themselves only where it has nothing; clones go without it.
TEST_F(Items, InfoSourceOfThePathAnswersFirst) {
  const fs::path photo = dir_ / "photo.jpg";
  kelvo::test::WriteFileBytes(photo, "");
  const auto source = Own(new TestInfoSource());
  kp::ComPtr<IKluPath> path;
  EXPECT_EQ(KluCreateShellPathWithInfo(L"", source.Get(), path.Put()), E_INVALIDARG);
  ASSERT_EQ(KluCreateShellPathWithInfo(Wide(photo).c_str(), source.Get(), path.Put()), S_OK);
  kp::ComPtr<IKdaItem> item;
  ASSERT_EQ(path->CreateItem(context_, item.Put(), KDA_ITEM_OPTIONS_FOLDER, nullptr), S_OK);
  // Dropped before the questions start: had the item relied on the path for its source, the
  // answers below would fail.
  path = nullptr;  // the item holds the source itself

  InfoItemDetails details{};
  details.id = 178;
  EXPECT_EQ(item->GetDetailValue(nullptr, &details), S_OK);
  EXPECT_EQ(details.value.integer, 42);
  // GetDetailValue asks without allowing a pending answer, while GetOwnDetailValue passes its last
  // argument on, as the 1 below shows.
  EXPECT_EQ(source->asked_pending, 0);
  details.id = 177;
  // E_PENDING ends the search and reaches the caller; only S_FALSE sends the question on to the
  // item.
  EXPECT_EQ(item->GetOwnDetailValue(nullptr, &details, 1), E_PENDING);
  EXPECT_EQ(source->asked_pending, 1);
  details.id = KDA_DETAIL_MODIFIED;  // the source has nothing: the item answers
  EXPECT_EQ(item->GetDetailValue(nullptr, &details), S_OK);
  EXPECT_EQ(details.type, kInfoTypeFileTime);

  kp::ComPtr<IKdaItem> clone;
  ASSERT_EQ(item->Clone(clone.Put()), S_OK);
  details.id = 178;
  // Id 178 is known only to the source, so any answer other than S_OK shows that the clone was
  // made without it.
  EXPECT_NE(clone->GetDetailValue(nullptr, &details), S_OK);
}

TEST_F(Items, ComputerFolderItemIsNamedAndTypedByTheShell) {
  PIDLIST_ABSOLUTE list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list), S_OK);
  kp::ComPtr<IKluPath> path;
  ASSERT_EQ(KluCreateShellPathFromPidl(list, 1, path.Put()), S_OK);
  kp::ComPtr<IKdaItem> item;
  ASSERT_EQ(path->CreateItem(context_, item.Put(), KDA_ITEM_OPTIONS_FOLDER, nullptr), S_OK);
  wchar_t text[MAX_PATH];
  EXPECT_EQ(item->GetDisplayName(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, L"Computer");
  // Its type is the shell's description of a folder, as the folder's own list shows it.
  SHFILEINFOW info{};
  // SHGFI_PIDL makes the function read its first argument as an identifier list, hence the cast.
  // The list must still be alive here, which is why it is freed only afterwards.
  ASSERT_TRUE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof(info), SHGFI_PIDL | SHGFI_TYPENAME));
  ILFree(list);
  // Without this check, two empty names would compare equal and the test would prove nothing.
  ASSERT_NE(info.szTypeName[0], L'\0');
  EXPECT_EQ(item->GetTypeName(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, info.szTypeName);
}

TEST_F(Items, FileItemKnowsItsFile) {
  const fs::path big = dir_ / "Big Photo.JPG";
  kelvo::test::WriteFileBytes(big, "");
  fs::resize_file(big, 5ull << 30);  // sparse: 5 GiB without the disk space
  const auto item = ItemOf(context_, big);
  ASSERT_TRUE(item);

  uint32_t low = 0;
  uint32_t high = 0;
  EXPECT_EQ(item->GetFileSize(&low, nullptr), S_OK);
  // Without a place for the high half, a size beyond 32 bits is held at the largest value instead
  // of being cut to its low half, which would pass 5 GiB off as 1 GiB.
  EXPECT_EQ(low, 0xFFFFFFFFu);
  EXPECT_EQ(item->GetFileSize(&low, &high), S_OK);
  // 5 GiB is 0x140000000: the high half is 1 and the low half 0x40000000.
  EXPECT_EQ(low, 0x40000000u);
  EXPECT_EQ(high, 1u);

  wchar_t text[MAX_PATH];
  EXPECT_EQ(item->GetDisplayName(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, L"Big Photo.JPG");
  // The type name is the shared MIME database's description of the type.
  EXPECT_EQ(item->GetTypeName(text, MAX_PATH), S_OK);
  // The file holds nothing but zeros, so the type must come from the name, and the upper-case
  // extension must count like the lower-case one.
  EXPECT_NE(std::wstring(text).find(L"JPEG"), std::wstring::npos) << kp::WideToUtf8(text);
  BOOL isFile = FALSE;
  EXPECT_EQ(item->GetTargetPath(text, MAX_PATH, &isFile), S_OK);
  EXPECT_EQ(text, Wide(big));
  EXPECT_TRUE(isFile);
  int32_t kind = 0;
  EXPECT_EQ(item->GetKind(&kind), S_OK);
  EXPECT_EQ(kind, KDA_KIND_FILE);
  FILETIME modified{};
  // Either output may be null. The time is then compared in both halves with what the platform
  // reports for the file.
  EXPECT_EQ(item->GetFileTimes(nullptr, &modified), S_OK);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(Wide(big).c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(modified.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(modified.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);

  kp::ComPtr<IKluPath> path;
  ASSERT_EQ(item->GetPath(path.Put()), S_OK);
  EXPECT_EQ(path->IsEqual(PathOf(Wide(big)).Get()), S_OK);
  kp::ComPtr<IKdaItem> clone;
  ASSERT_EQ(item->Clone(clone.Put()), S_OK);
  EXPECT_EQ(clone->GetDisplayName(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, L"Big Photo.JPG");

  // A folder is kind 2; loading happens on the context's thread only.
  const auto folder = ItemOf(context_, dir_);
  uint32_t flags = 0;
  EXPECT_EQ(folder->GetKind(&kind), S_OK);
  EXPECT_EQ(kind, KDA_KIND_FOLDER);
  EXPECT_EQ(folder->TestFlags(0xFFFFFFFF, &flags), S_OK);
  EXPECT_EQ(flags & KDA_ITEM_FOLDER, KDA_ITEM_FOLDER);
  // The thread check has to refuse before any image is loaded. The item is shared by reference, so
  // the thread is joined before the test goes on.
  std::thread([&] {
    KdaLoadedImage loaded{};
    EXPECT_EQ(item->LoadImage(context_, KDA_LOAD_THUMBNAIL, &loaded), KDA_E_CONTEXT_THREAD);
  }).join();
}

TEST_F(Items, PreBindedPathHandsItsItemOutOnce) {
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "x");
  const auto path = PathOf(Wide(dir_ / "a.jpg"));
  const auto item = ItemOf(context_, dir_ / "a.jpg");
  kp::ComPtr<IKluPath> carrier;
  EXPECT_EQ(CreatePreBindedItemPath(path.Get(), 5, nullptr, carrier.Put()), E_INVALIDARG);
  // The 5 is stored with the item; CreateItem compares its own flags with it to decide whether the
  // carried item fits.
  ASSERT_EQ(CreatePreBindedItemPath(path.Get(), 5, item.Get(), carrier.Put()), S_OK);
  EXPECT_EQ(carrier->IsEqual(path.Get()), S_OK);
  // A shell path compares with the carrier as with the path it carries.
  EXPECT_EQ(path->IsEqual(carrier.Get()), S_OK);
  // Rules out a carrier that equals everything: a path to another file must differ from it.
  EXPECT_EQ(PathOf(Wide(dir_ / "b.jpg"))->IsEqual(carrier.Get()), S_FALSE);

  // Other flags make a new item and keep the carried one; the same flags hand it out once.
  kp::ComPtr<IKdaItem> other;
  ASSERT_EQ(carrier->CreateItem(nullptr, other.Put(), 1, nullptr), S_OK);
  EXPECT_NE(other.Get(), item.Get());
  kp::ComPtr<IKdaItem> carried;
  ASSERT_EQ(carrier->CreateItem(nullptr, carried.Put(), 5, nullptr), S_OK);
  EXPECT_EQ(carried.Get(), item.Get());
  // Put lets go of the first result, but the test still holds the item, so its address cannot be
  // reused and the comparison below is meaningful.
  ASSERT_EQ(carrier->CreateItem(nullptr, carried.Put(), 5, nullptr), S_OK);
  EXPECT_NE(carried.Get(), item.Get());
  EXPECT_EQ(carrier->CreateItem(nullptr, nullptr, 5, nullptr), E_INVALIDARG);
}

TEST_F(Items, ZombieStandsForALostFile) {
  // Nothing exists at this place. Only the last extension is dropped for display, so
  // "Holiday.jpg.lnk" is shown as "Holiday.jpg".
  const auto lost = PathOf(L"/gone/Holiday.jpg.lnk");
  kp::ComPtr<IKluPath> zombie;
  ASSERT_EQ(CreateZombiePath(lost.Get(), zombie.Put()), S_OK);
  CLSID clsid{};
  EXPECT_EQ(zombie->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualIID(clsid, CLSID_KluZombiePath));
  EXPECT_EQ(zombie->IsEqual(lost.Get()), S_OK);
  kp::ComPtr<IKluPath> parent;
  // Unlike a shell path with the same text, which would climb to "/gone", a zombie has no parent.
  EXPECT_EQ(zombie->GetParent(parent.Put()), S_FALSE);
  void* folder = reinterpret_cast<void*>(1);
  EXPECT_EQ(zombie->BindToObject(context_, IID_IKdaFolder, &folder), E_UNEXPECTED);
  EXPECT_EQ(folder, nullptr);

  kp::ComPtr<IKdaItem> item;
  ASSERT_EQ(zombie->CreateItem(context_, item.Put(), 5, nullptr), S_OK);
  wchar_t name[MAX_PATH];
  EXPECT_EQ(item->GetDisplayName(name, MAX_PATH), S_OK);
  EXPECT_STREQ(name, L"Holiday.jpg");
  uint32_t flags = 0;
  // The zombie flag comes back even though the mask asks for none.
  EXPECT_EQ(item->TestFlags(0, &flags), S_OK);
  EXPECT_EQ(flags, KDA_ITEM_ZOMBIE);
  // The start values differ from the expected ones, so the -1 and the 0 show that overlay and
  // index were really written.
  int32_t icon = 0, open = 0, overlay = 0, index = 1;
  EXPECT_EQ(item->GetIconInfo(&icon, &open, &overlay, &index), S_OK);
  EXPECT_EQ(icon, KP_ICON_FILE);
  EXPECT_EQ(open, KP_ICON_FILE);
  EXPECT_EQ(overlay, -1);
  EXPECT_EQ(index, 0);
  kp::ComPtr<IKluPath> back;
  ASSERT_EQ(item->GetPath(back.Put()), S_OK);
  // The item returns the very object that made it and not an equal copy, so the path remains a
  // zombie when passed on.
  EXPECT_EQ(back.Get(), zombie.Get());
  EXPECT_EQ(CreateZombiePath(nullptr, zombie.Put()), E_INVALIDARG);
}

