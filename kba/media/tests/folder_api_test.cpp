// SPDX-License-Identifier: GPL-3.0-or-later
// The flat folder functions over real folders: opening, forwarding, the sinks of folder events,
// path classes, file lists and data objects.
#include "kba/folder_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kba/media/aggregator_path.h"
#include "kba/media/clipboard_formats.h"
#include "kba/media/folder_handles.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "platform/shell/file_info.h"
#include "platform/shell/namespace.h"
#include "platform/shell/shell_folder.h"
#include "platform/shell/system_image_list.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a started media context, a directory of its own and one folder handle that is
// closed at the end. Listings don't happen by themselves: a test changes the directory, calls
// Relist and can then read counts, nodes and sink events straight away.
class FolderApi : public StartedMedia {
 protected:
  void TearDown() override {
    // Tests that open no folder leave the handle null, so the close must accept null. It comes
    // before the base class tears down, because the folder was opened on that class's context.
    KdaFolderClose(folder_);
    StartedMedia::TearDown();
    fs::remove(kelvo::test::JournalPath());
  }
  // Opens a folder and lists it once.
  IUnknown* OpenListed(const fs::path& path) {
    IUnknown* folder = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(path.string()).c_str());
    // A fatal assertion can't be used in a function that returns a value, so null is passed on and
    // the caller asserts on it. The caller also owns the handle: it goes into folder_ or is closed
    // by the test.
    EXPECT_NE(folder, nullptr) << path;
    if (folder) Relist(folder);
    return folder;
  }
  static void Relist(IUnknown* folder) {
    // The rescan request alone is not enough for the tests. CheckForEvents afterwards lets the
    // folder take in the result, so that counts and nodes are up to date when this returns.
    KdaFolderForceRescan(folder);
    kp::ComPtr<IKdaFolder> object;
    folder->QueryInterface(IID_IKdaFolder, object.PutVoid());
    object->CheckForEvents();
  }
  std::vector<KDAITEM> Nodes(IUnknown* folder) {
    std::vector<KDAITEM> nodes;
    // Null asks for the first node and each node found asks for its successor, until null ends the
    // walk. The nodes are handles of the folder's current listing, so collect them after Relist.
    for (KDAITEM node = KdaFolderGetNextItem(folder, nullptr); node; node = KdaFolderGetNextItem(folder, node)) {
      nodes.push_back(node);
    }
    return nodes;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("folder_api");
  // Closed by TearDown. Further folders opened in a test, such as a duplicate or a subfolder, have
  // to be closed by that test.
  IUnknown* folder_ = nullptr;
};

TEST_F(FolderApi, OpensAndForwards) {
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "x");
  kelvo::test::WriteFileBytes(dir_ / "b.jpg", "y");
  fs::create_directory(dir_ / "sub");
  // An empty path, a null context and a missing directory are all refused with a null handle.
  EXPECT_EQ(KdaFolderOpenFromPathW(context_, L""), nullptr);
  EXPECT_EQ(KdaFolderOpenFromPathW(nullptr, L"/"), nullptr);
  EXPECT_EQ(KdaFolderOpenFromPathW(context_, kp::Utf8ToWide((dir_ / "missing").string()).c_str()), nullptr);
  folder_ = OpenListed(dir_);
  ASSERT_NE(folder_, nullptr);
  EXPECT_EQ(KdaFolderGetItemCount(folder_), 3);
  const std::vector<KDAITEM> nodes = Nodes(folder_);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(KdaFolderGetPrevItem(folder_, nodes[2]), nodes[1]);
  // Null marks the start of the list here, just as it marks the end when walking forward.
  EXPECT_EQ(KdaFolderGetPrevItem(folder_, nodes[0]), nullptr);

  // Folders only: the previous mask comes back, and while the folder follows its location the
  // prepared filter lists it again by itself, keeping the folder alone.
  EXPECT_TRUE(KdaFolderSetChangeScanning(folder_, 1));
  kp::ComPtr<IKdaFolder> object;
  folder_->QueryInterface(IID_IKdaFolder, object.PutVoid());
  object->CheckForEvents();
  const uint32_t all = KdaFolderGetFilter(folder_);
  // SetFilter returns the mask that was in force, which lets a caller put it back later.
  EXPECT_EQ(KdaFolderSetFilter(folder_, 1), all);
  EXPECT_EQ(KdaFolderGetFilter(folder_), 1u);
  // No rescan is forced this time. With change scanning on, handling the pending events is enough
  // to bring the count from 3 down to 1.
  object->CheckForEvents();
  EXPECT_EQ(KdaFolderGetItemCount(folder_), 1);

  // A duplicate takes the state over; a folder opened on an item lists that folder.
  IUnknown* twin = KdaFolderDuplicate(folder_, TRUE);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(KdaFolderGetFilter(twin), 1u);
  // The duplicate is listed before its nodes are used. Its mask of 1 came with it, so the first
  // node is the subfolder; without the mask it could be one of the files.
  Relist(twin);
  IUnknown* sub = KdaFolderOpenFromItem(twin, KdaFolderGetNextItem(twin, nullptr), FALSE);
  ASSERT_NE(sub, nullptr);
  Relist(sub);
  // The subfolder is empty, and an empty folder counts 0. That differs from the -1 given below for
  // a handle that is no folder.
  EXPECT_EQ(KdaFolderGetItemCount(sub), 0);
  KdaFolderClose(sub);
  KdaFolderClose(twin);

  // A handle that is not a folder answers the failure values; nothing is thrown.
  kp::ComPtr<IKluPath> path;
  // A path object is a valid COM object without the folder interface, so the calls below get past
  // a plain null test and must fail on the interface query.
  ASSERT_EQ(KluCreateShellPathFromPath(L"/", path.Put()), S_OK);
  IUnknown* notFolder = path.Get();
  EXPECT_EQ(KdaFolderGetItemCount(notFolder), -1);
  EXPECT_EQ(KdaFolderGetFilter(notFolder), 0xFFFFFFFFu);
  EXPECT_EQ(KdaFolderForceRescan(notFolder), FALSE);
  EXPECT_EQ(KdaFolderGetNextItem(notFolder, nullptr), nullptr);
  EXPECT_EQ(KdaFolderGetItemCount(nullptr), -1);
}

// A sink that records the codes of the folder events it hears; `during` runs inside each call.
struct HeardEvents {
  // Registers its own address as the callback's data. The object must therefore stay where it is
  // while the sink can be called, which is why copying is deleted below.
  explicit HeardEvents(tagKdaContext* context) : notify(KdaNotifyCreateFromCallback(context, &Heard, this)) {}
  ~HeardEvents() {
    // The sink may already have been closed by the test, which then leaves null here. Closing it
    // again would give up a reference that is no longer held.
    if (notify) KdaNotifyClose(notify);
  }
  HeardEvents(const HeardEvents&) = delete;
  HeardEvents& operator=(const HeardEvents&) = delete;
  static HRESULT Heard(void* self, tagKdaContext*, int32_t code, KdaOperation*, void*) {
    auto* heard = static_cast<HeardEvents*>(self);
    // The code is stored before `during` runs, so a sink that withdraws or closes itself inside
    // the call still has that event on record.
    heard->codes.push_back(code);
    if (heard->during) heard->during();
    return S_OK;
  }
  KdaNotify* notify;
  std::vector<int32_t> codes;
  std::function<void()> during;
};

TEST_F(FolderApi, EveryAdvisedSinkHearsEachEventUntilItsOwnWithdrawal) {
  folder_ = OpenListed(dir_);
  ASSERT_NE(folder_, nullptr);
  HeardEvents first(context_), second(context_);
  EXPECT_EQ(KdaFolderAdvise(folder_, first.notify), nullptr);
  EXPECT_EQ(KdaFolderAdvise(folder_, second.notify), first.notify) << "the sink advised before";
  // Advises the same sink a second time. It must neither hear events twice nor need two
  // withdrawals.
  KdaFolderAdvise(folder_, second.notify);
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "x");
  Relist(folder_);
  // Makes sure that something was heard at all; two empty lists would compare equal and prove
  // nothing.
  ASSERT_FALSE(first.codes.empty());
  EXPECT_EQ(second.codes, first.codes) << "each event once, though advised twice";

  // Withdrawing one sink leaves the other advised.
  EXPECT_TRUE(KdaFolderUnadvise(folder_, first.notify));
  EXPECT_FALSE(KdaFolderUnadvise(folder_, first.notify)) << "no longer advised";
  // Keeps the first sink's codes for comparison instead of clearing them. They must be unchanged
  // after the next listing, while the second sink starts empty and must fill again.
  const std::vector<int32_t> heardBefore = first.codes;
  second.codes.clear();
  kelvo::test::WriteFileBytes(dir_ / "b.jpg", "y");
  Relist(folder_);
  EXPECT_EQ(first.codes, heardBefore);
  EXPECT_FALSE(second.codes.empty());

  // Null withdraws every sink.
  KdaFolderAdvise(folder_, first.notify);
  // Returns the sink advised last, as any other Advise call does, and at the same time drops the
  // second sink, which was still advised.
  EXPECT_EQ(KdaFolderAdvise(folder_, nullptr), first.notify);
  first.codes.clear();
  second.codes.clear();
  kelvo::test::WriteFileBytes(dir_ / "c.jpg", "z");
  Relist(folder_);
  EXPECT_TRUE(first.codes.empty());
  EXPECT_TRUE(second.codes.empty());
}

// The first sink withdraws itself, withdraws the last one before its turn and closes itself, the
// folder's then being the last reference, in its first call.
TEST_F(FolderApi, ASinkMayWithdrawItselfOrAnotherWhileItIsCalled) {
  folder_ = OpenListed(dir_);
  ASSERT_NE(folder_, nullptr);
  HeardEvents leaving(context_), staying(context_), withdrawn(context_);
  // The order of advising matters: the first sink is called ahead of the others, so it can
  // withdraw the third before that one's turn in the same event.
  for (HeardEvents* heard : {&leaving, &staying, &withdrawn}) KdaFolderAdvise(folder_, heard->notify);
  leaving.during = [&] {
    EXPECT_TRUE(KdaFolderUnadvise(folder_, leaving.notify));
    EXPECT_TRUE(KdaFolderUnadvise(folder_, withdrawn.notify));
    // The exchange sets the member to null before the close runs, so the destructor of HeardEvents
    // does not close the sink again. The folder is in the middle of calling this sink and must
    // keep it alive until the call returns.
    KdaNotifyClose(std::exchange(leaving.notify, nullptr));
  };
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "x");
  // Two new files make the listing raise more than one event. That separates the sink that leaves
  // after one call from the one that stays for the rest.
  kelvo::test::WriteFileBytes(dir_ / "b.jpg", "y");
  Relist(folder_);
  ASSERT_EQ(leaving.codes.size(), 1u);
  // This sink was still advised when the event began. Hearing nothing shows that a withdrawal
  // takes effect within the round of calls already under way.
  EXPECT_TRUE(withdrawn.codes.empty());
  ASSERT_GT(staying.codes.size(), 1u) << "the listing goes on after the withdrawals";
  EXPECT_EQ(staying.codes.front(), leaving.codes.front());
}

TEST_F(FolderApi, RootLeadsToTheVolumes) {
  folder_ = KdaFolderOpenRoot(context_);
  ASSERT_NE(folder_, nullptr);
  Relist(folder_);
  // The desktop holds the computer folder first among its folders; it holds "/".
  IUnknown* computer = nullptr;
  for (KDAITEM node : Nodes(folder_)) {
    IUnknown* opened = KdaFolderOpenFromItem(folder_, node, FALSE);
    kp::ComPtr<IKdaFolder> object;
    kp::ComPtr<IKdaItem> item;
    opened->QueryInterface(IID_IKdaFolder, object.PutVoid());
    // A null node asks for the item of the opened folder itself rather than one of its children.
    object->GetItem(nullptr, item.Put(), 5);
    uint32_t flags = 0;
    item->TestFlags(KDA_ITEM_NO_FILE_PATH, &flags);
    // The computer folder is recognised by having no path in the file system, not by its name or
    // position. The break keeps its handle open for the steps below, while the other folders are
    // closed as the loop goes on.
    if (flags & KDA_ITEM_NO_FILE_PATH) {
      computer = opened;
      break;
    }
    KdaFolderClose(opened);
  }
  ASSERT_NE(computer, nullptr);
  Relist(computer);
  std::vector<std::wstring> volumes;
  kp::ComPtr<IKdaFolder> object;
  computer->QueryInterface(IID_IKdaFolder, object.PutVoid());
  for (KDAITEM node : Nodes(computer)) {
    kp::ComPtr<IKdaItem> item;
    object->GetItem(node, item.Put(), 5);
    // Zeroed for each node, so that an item without a file path adds an empty string and not
    // leftover characters.
    wchar_t path[MAX_PATH] = {};
    item->GetFilePath(path, MAX_PATH);
    volumes.push_back(path);
  }
  // Other volumes depend on the machine, so the test looks for the root alone.
  EXPECT_NE(std::find(volumes.begin(), volumes.end(), L"/"), volumes.end());
  KdaFolderClose(computer);
}

TEST(FolderPaths, Classes) {
  struct Case {
    const wchar_t* path;
    BOOL disk, network, pureNetwork, server;
  } cases[] = {
      {L"C:\\", 1, 0, 0, 0},        {L"C:/", 1, 0, 0, 0},
      {L"C:", 0, 0, 0, 0},          {L"C:\\a", 0, 0, 0, 0},
      {L"\\\\", 0, 1, 1, 1},        {L"\\\\server", 0, 1, 1, 1},
      {L"\\\\server\\", 0, 1, 1, 1}, {L"\\\\server\\share", 0, 1, 1, 0},
      {L"\\\\server\\share\\", 0, 1, 1, 0}, {L"\\\\server\\share\\dir", 0, 1, 0, 0},
      {L"//server/share", 0, 1, 1, 0}, {L"/home", 0, 0, 0, 0},
      {L"/", 1, 0, 0, 0},           {L"//", 0, 1, 1, 1},
      // Mixed separators: each level ends at the nearest separator of either kind.
      {L"\\\\server/share\\dir", 0, 1, 0, 0}, {L"//server\\share/", 0, 1, 1, 0},
      {L"\\\\server/", 0, 1, 1, 1},
      {nullptr, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string name = c.path ? kp::WideToUtf8(c.path) : "null";
    EXPECT_EQ(KdaFolderIsPureDiskPathW(c.path), c.disk) << name;
    EXPECT_EQ(KdaFolderIsNetworkPathW(c.path), c.network) << name;
    EXPECT_EQ(KdaFolderIsPureNetworkPathW(c.path), c.pureNetwork) << name;
    EXPECT_EQ(KdaFolderIsPureNetworkServerPathW(c.path), c.server) << name;
  }
}

TEST(FolderPaths, FileTests) {
  const fs::path dir = kelvo::test::MakeTempDir("folder_file_tests");
  kelvo::test::WriteFileBytes(dir / "a.jpg", "x");
  const std::wstring file = kp::Utf8ToWide((dir / "a.jpg").string());
  const std::wstring folder = kp::Utf8ToWide(dir.string());
  const std::wstring missing = folder + L"/missing";
  EXPECT_TRUE(KdaFolderPathExists(L"/"));
  EXPECT_TRUE(KdaFolderPathExists(file.c_str()));
  EXPECT_FALSE(KdaFolderPathExists(missing.c_str()));
  EXPECT_FALSE(KdaFolderPathExists(nullptr));

  // The argument works both ways: this value says the caller knows nothing, so the disk is asked
  // and the result is stored here.
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  EXPECT_TRUE(KdaFolderIsExistingFile(file.c_str(), &attributes));
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the attributes read are handed back";
  // Has to be set back before the next call. Otherwise the attributes just read from the file
  // would count as known and the folder would be judged by them.
  attributes = INVALID_FILE_ATTRIBUTES;
  EXPECT_FALSE(KdaFolderIsExistingFile(folder.c_str(), &attributes));
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(KdaFolderIsExistingFile(missing.c_str(), nullptr));
  // Attributes the caller knows decide without asking the disk.
  attributes = FILE_ATTRIBUTE_NORMAL;
  EXPECT_TRUE(KdaFolderIsExistingFile(missing.c_str(), &attributes));
  EXPECT_FALSE(KdaFolderIsExistingFile(L"/", nullptr));
  // A bare drive is refused even with the attributes of a normal file: the form of the path is
  // looked at as well as the attributes.
  EXPECT_FALSE(KdaFolderIsFileByAttributes(L"C:\\", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(KdaFolderIsFileByAttributes(missing.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(KdaFolderIsFileByAttributes(file.c_str(), FILE_ATTRIBUTE_DIRECTORY));
  fs::remove_all(dir);
}

TEST_F(FolderApi, ShellFoldersAndTheMountedTest) {
  fs::create_directory(dir_ / "sub");
  const std::wstring sub = kp::Utf8ToWide((dir_ / "sub").string());
  // The item list and the path object below are made while the directory exists and used again
  // after it is removed. This lets the same inputs give success first and failure later.
  PIDLIST_ABSOLUTE list = ILCreateFromPathW(sub.c_str());
  IShellFolder* folder = KdaFloderGetShellFolderFromPIDL(list);
  ASSERT_NE(folder, nullptr);
  // The returned shell folder carries a reference that belongs to the caller.
  folder->Release();
  EXPECT_TRUE(KdaFolderIsEnumerable(context_, list));
  folder = KdaFloderGetShellFolderFromPIDL(nullptr);
  ASSERT_NE(folder, nullptr) << "the desktop";
  folder->Release();

  kp::ComPtr<IKluPath> path;
  ASSERT_EQ(KluCreateShellPathFromPath(sub.c_str(), path.Put()), S_OK);
  EXPECT_TRUE(KdaFolderIsPathMounted(context_, path.Get()));
  EXPECT_TRUE(KdaFolderIsPathMounted(nullptr, path.Get()));
  fs::remove(dir_ / "sub");
  EXPECT_FALSE(KdaFolderIsEnumerable(nullptr, list));
  EXPECT_EQ(KdaFloderGetShellFolderFromPIDL(list), nullptr);
  EXPECT_FALSE(KdaFolderIsPathMounted(context_, path.Get()));
  EXPECT_FALSE(KdaFolderIsPathMounted(context_, nullptr));
  ILFree(list);
  // A path of another kind counts as mounted.
  kp::ComPtr<IKluPath> folderPath;
  ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(dir_.string()).c_str(), folderPath.Put()), S_OK);
  IKluPath* parts[] = {folderPath.Get()};
  kp::ComPtr<IKluPath> aggregated;
  ASSERT_EQ(KluCreateAggregatorPath(parts, 1, aggregated.Put()), S_OK);
  EXPECT_TRUE(KdaFolderIsPathMounted(context_, aggregated.Get()));
}

TEST(FolderImageLists, SizesKeptAndTheSmallOrMediumChoice) {
  const struct {
    HIMAGELIST (*get)();
    int size;
  } cases[] = {{KdaFolderGetSmallImageList, 16},
               {KdaFolderGetMediumImageList, 32},
               {KdaFolderGetLargeImageList, 48},
               {KdaFolderGetExtraLargeImageList, 256}};
  for (const auto& c : cases) {
    HIMAGELIST list = c.get();
    ASSERT_NE(list, nullptr) << c.size;
    // A second call must return the same handle: the list is kept, and callers don't get a new one
    // to destroy.
    EXPECT_EQ(c.get(), list);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, c.size);
    // The icon indexes of files and folders are images of every list.
    SHFILEINFOW info{};
    SHGetFileInfoW(L"/", 0, &info, sizeof(info), SHGFI_SYSICONINDEX);
    // One icon index serves all four sizes, so it has to lie inside each list; a list with fewer
    // images would have nothing to draw for it.
    EXPECT_LT(info.iIcon, ImageList_GetImageCount(list));
  }
  EXPECT_EQ(KdaFolderGetImageList(1), KdaFolderGetMediumImageList());
  EXPECT_EQ(KdaFolderGetImageList(0), KdaFolderGetSmallImageList());
  // The shell's names are one step off from the folder functions' names: the shell's extra large
  // list is the 48-pixel one, which is called large here.
  EXPECT_EQ(KdaFolderGetSystemImageList(SHIL_EXTRALARGE), KdaFolderGetLargeImageList());
  EXPECT_EQ(KdaFolderGetSystemImageList(7), nullptr);

  // Both start at 5, a value that is not expected back, so the checks prove that the function
  // wrote them.
  int icon = 5, index = 5;
  KdaFolderGetLinkOverlay(&icon, &index);
  EXPECT_EQ(icon, -1);
  EXPECT_EQ(index, 0);
}

TEST_F(FolderApi, FileListsAndDataObjects) {
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "x");
  kelvo::test::WriteFileBytes(dir_ / "b.jpg", "y");
  folder_ = OpenListed(dir_);
  std::vector<KDAITEM> nodes = Nodes(folder_);
  ASSERT_EQ(nodes.size(), 2u);
  const std::wstring a = kp::Utf8ToWide((dir_ / "a.jpg").string());
  const std::wstring b = kp::Utf8ToWide((dir_ / "b.jpg").string());
  int effects = -1;
  // With no buffer the call just reports the room needed, counted in wide characters, along with
  // the allowed effects.
  const size_t size = KdaFolderGenerateFileListW(folder_, nodes.data(), 2, &effects, nullptr, 0);
  // The 3 extra characters are one null after each of the two paths and one more that closes the
  // list.
  EXPECT_EQ(size, a.size() + b.size() + 3);
  // 7 is copy (1), move (2) and link (4) together. The shell item list further down allows copy
  // alone and so gives 1.
  EXPECT_EQ(effects, 7);
  // Filled with question marks so that a terminator the function fails to write shows up in the
  // comparison. The string is then built with an explicit length, since it contains nulls.
  std::vector<wchar_t> list(size, L'?');
  EXPECT_EQ(KdaFolderGenerateFileListW(folder_, nodes.data(), 2, nullptr, list.data(), size), size);
  EXPECT_EQ(std::wstring(list.data(), size), a + L'\0' + b + L'\0' + L'\0');
  // A buffer too short for both keeps whole paths and the list's terminators.
  std::vector<wchar_t> small(a.size() + 4, L'?');
  EXPECT_EQ(KdaFolderGenerateFileListW(folder_, nodes.data(), 2, nullptr, small.data(), small.size()), a.size() + 2);
  EXPECT_EQ(std::wstring(small.data(), a.size() + 2), a + L'\0' + L'\0');
  EXPECT_EQ(KdaFolderGenerateFileListW(nullptr, nodes.data(), 2, &effects, nullptr, 0), 0u);

  kp::ComPtr<IDataObject> data = kp::ui::MakeItemsDataObject({});
  EXPECT_EQ(KdaFolderFillDataObject(data.Get(), folder_, nodes.data(), 2, &effects), S_OK);
  std::vector<UINT> formats;
  std::vector<uint8_t> wideName;
  for (const kp::ui::ClipboardItem& item : kp::ui::DataObjectItems(data.Get())) {
    formats.push_back(item.format);
    if (item.format == KdaFormats().fileNameW) wideName = item.bytes;
  }
  EXPECT_EQ(std::count(formats.begin(), formats.end(), CF_HDROP), 1);
  EXPECT_EQ(std::count(formats.begin(), formats.end(), KdaFormats().fileNameA), 1);
  EXPECT_EQ(std::count(formats.begin(), formats.end(), KdaFormats().shellIdList), 0);
  // Guards the cast below, which reads up to a null and needs the first path with its terminator
  // inside the block. This format carries a single name, the path of the first node.
  ASSERT_GE(wideName.size(), (a.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wideName.data())), a);

  // The shell item list: the parent, then each node below it.
  kp::ComPtr<IDataObject> ids = kp::ui::MakeItemsDataObject({});
  EXPECT_EQ(KdaFolderFillDataObjectWith_CFSTR_SHELLIDLIST(ids.Get(), folder_, nodes.data(), 2, &effects), S_OK);
  EXPECT_EQ(effects, 1);
  const std::vector<kp::ui::ClipboardItem> items = kp::ui::DataObjectItems(ids.Get());
  ASSERT_EQ(items.size(), 1u);
  const std::vector<uint8_t>& block = items[0].bytes;
  UINT count = 0;
  // The block starts with the node count, followed by one offset for the parent and one per node.
  // Two nodes make three offsets, 12 bytes after the 4-byte count. Offsets are measured from the
  // start of the block.
  UINT offsets[3] = {};
  // Copied with memcpy, because a block of bytes gives no promise of alignment for reading
  // integers in place.
  std::memcpy(&count, block.data(), 4);
  std::memcpy(offsets, block.data() + 4, 12);
  EXPECT_EQ(count, 2u);
  const PIDLIST_ABSOLUTE parent = ILCreateFromPathW(kp::Utf8ToWide(dir_.string()).c_str());
  EXPECT_TRUE(ILIsEqual(reinterpret_cast<PCIDLIST_ABSOLUTE>(block.data() + offsets[0]), parent));
  // offsets[2] leads to the second node, stored relative to the parent. Joined with the parent it
  // becomes a full item list, which must resolve to the path of b.jpg. The joined list is a new
  // allocation and is freed below together with the parent.
  const PIDLIST_ABSOLUTE second = ILCombine(parent, reinterpret_cast<PCUIDLIST_RELATIVE>(block.data() + offsets[2]));
  wchar_t path[MAX_PATH] = {};
  EXPECT_TRUE(SHGetPathFromIDListW(second, path));
  EXPECT_EQ(std::wstring(path), b);
  ILFree(second);
  ILFree(parent);
}

}  // namespace
