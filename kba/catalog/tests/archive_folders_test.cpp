// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's folder trees: mediums and their folders from the database, names, relative
// paths, and the images of a folder with a condition and an ordering.
#include "kba/catalog/archive_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/album.h"
#include "kba/catalog/archive_folder_source.h"
#include "kba/catalog/archive_manager.h"
#include "kba/catalog/archive_path.h"
#include "kba/catalog/tests/archive_test_support.h"
#include "kba/kim.h"
#include "kba/media/filter_std.h"
#include "kba/media/media_strings.h"
#include "kba/media_context.h"
#include "kba/offline_archive.h"
#include "platform/com/malloc.h"
#include "platform/com/stream.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"

namespace {

using kba_archive_test::NewArchiveFolder;
using kba_archive_test::RecordingUpdater;
using kelvo::test::SqliteCli;
namespace fs = std::filesystem;

// Only the direct children, in their current order, so that a comparison checks the sorting as
// well as the names.
std::vector<std::wstring> ChildNames(const ArchiveFolder* folder) {
  std::vector<std::wstring> names;
  for (const auto& child : folder->children()) names.push_back(child->name());
  return names;
}

// Builds a tree by hand, without a database, to check the folder class alone. The raw pointers
// stay usable as long as the tree holds the folders, which is until ReleaseChildren.
TEST(ArchiveFolderTree, NamesSortAsTextWithoutCaseAndRelativePathsFit) {
  kp::ComPtr<ArchiveFolder> root(new ArchiveFolder(L"#root"));
  auto* medium = new ArchiveFolder_Tree(L"Card", 1, nullptr);
  root->AppendChild(medium);
  for (const wchar_t* name : {L"2", L"10", L"1", L"Photos"}) medium->AppendChild(new ArchiveFolder_Tree(name, 0, nullptr));
  // Sorting the root also sorts the levels below it. The names compare as text and not as numbers,
  // so "10" comes before "2".
  root->SortByName();
  EXPECT_EQ(ChildNames(medium), (std::vector<std::wstring>{L"1", L"10", L"2", L"Photos"}));
  ASSERT_NE(medium->FindChild(L"PHOTOS"), nullptr);
  // A null name is allowed and finds nothing.
  EXPECT_EQ(medium->FindChild(nullptr), nullptr);

  auto* photos = static_cast<ArchiveFolder_Tree*>(medium->FindChild(L"Photos"));
  // The second argument is the path id, by which FindByPathId finds the folder at any depth below
  // the root.
  auto* year = new ArchiveFolder_Tree(L"2005", 9, nullptr);
  photos->AppendChild(year);
  // Relative paths start below the medium folder, so the medium's own path is empty and its name
  // "Card" appears in none of them.
  EXPECT_STREQ(medium->GetRelativePath(), L"");
  EXPECT_STREQ(photos->GetRelativePath(), L"Photos");
  EXPECT_STREQ(year->GetRelativePath(), L"Photos/2005");
  EXPECT_EQ(root->FindByPathId(9), year);
  EXPECT_EQ(root->FindByPathId(42), nullptr);

  ArchiveFolder* deep = year;
  // "Photos/2005" has 11 characters and each level adds a slash and 30 more: 11 + 10 * 31 = 321,
  // more than MAX_PATH. The answer is then an empty string and not a path cut short.
  for (int level = 0; level < 10; ++level) {
    auto* next = new ArchiveFolder_Tree(std::wstring(30, L'd'), 100 + level, nullptr);
    deep->AppendChild(next);
    deep = next;
  }
  EXPECT_STREQ(deep->GetRelativePath(), L"");  // too long to fit

  // The reference is taken before the tree lets go, otherwise photos would be a dangling pointer.
  // year and deep have no such holder and must not be used after the release.
  kp::ComPtr<ArchiveFolder> held(photos);
  root->ReleaseChildren();
  EXPECT_EQ(held->parent(), nullptr);  // a folder held elsewhere survives detached and empty
  EXPECT_TRUE(held->children().empty());
}

// The sign of a sort code gives the direction. File name is the second key, so that rows with
// equal first keys still come in a fixed order.
TEST(ArchiveOrdering, SortCodesGiveTheirClausesOrNone) {
  struct Case {
    int code;
    const char* clause;
  };
  // For codes 1000 and 1001 the flag runs against the sign: 1001 sorts it descending, which puts
  // the images that have the data first, while the names still ascend. 1054 follows the sign in
  // both keys.
  const Case cases[] = {
      {0, ""},
      {2, "ORDER BY IMG_FileName ASC"},
      {-2, "ORDER BY IMG_FileName DESC"},
      {3, "ORDER BY IMG_FileSize ASC, IMG_FileName ASC"},
      {-3, "ORDER BY IMG_FileSize DESC, IMG_FileName DESC"},
      {1001, "ORDER BY IMG_CameraDataPresent DESC, IMG_FileName ASC"},
      {-1000, "ORDER BY IMG_AudioDataPresent ASC, IMG_FileName DESC"},
      {1054, "ORDER BY IMG_ImageDPI ASC, IMG_FileName ASC"},
      {7, nullptr},
  };
  for (const Case& test : cases) {
    const char* clause = ArchiveOrderingOf(test.code);
    // Null says that the code has no ordering in the database; the empty clause of code 0 is a
    // valid answer. Callers have to tell the two apart.
    if (!test.clause) {
      EXPECT_EQ(clause, nullptr) << test.code;
    } else {
      EXPECT_STREQ(clause, test.clause) << test.code;
    }
  }
}

// Fixture with an archive opened on real rows. The image ids follow the order of insertion: 1 is
// b.jpg, 2 a.jpg, 3 c.jpg, all in Photos/2005 of Beta, and 4 is z.jpg on alpha. The tests below
// use these numbers directly.
class ArchiveFoldersTest : public StartedMedia {
 protected:
  void SetUp() override {
    // A fatal failure in the base class only returns from its own function. The macro makes it end
    // this one too, before the context is used.
    ASSERT_NO_FATAL_FAILURE(StartedMedia::SetUp());
    ASSERT_NE(context_, nullptr);
    // Two mediums, Beta with Photos/2005 and alpha, and a root row of a medium that is gone.
    SqliteCli(database_,
            "INSERT INTO Mediums (MED_ID, MED_VolumeSerialNumber, MED_DisplayName, MED_Type, MED_Path) VALUES "
            "(1, 11, 'Beta', 1, '/media/u/BETA'), (2, 22, 'alpha', 1, '/media/u/ALPHA');"
            "INSERT INTO Paths (PTH_ID, PTH_ParentID, PTH_PathName, PTH_MediumID) VALUES "
            "(1, -1, 'BETA', 1), (2, 1, 'Photos', 1), (3, 2, '2005', 1), (4, -1, 'ALPHA', 2), (5, -1, 'GONE', 9);"
            "INSERT INTO Images (IMG_PathID, IMG_FileName, IMG_FileSize, IMG_TextName, IMG_AudioDataPresent, "
            "IMG_CameraDataPresent, IMG_TextDataPresent) VALUES (3, 'b.jpg', 300, 'Dune', 0, 0, 0), "
            "(3, 'a.jpg', 100, 'Sea', 0, 0, 0), (3, 'c.jpg', 200, NULL, 0, 0, 0), (4, 'z.jpg', 50, 'Sea', 0, 0, 0);");
    // Opened only now, since the manager reads its folder trees from the rows written above.
    manager_ = kp::ComPtr<CKdaArchiveManager>(KdaArchiveOpen(context_, folder_.wstring().c_str()));
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    manager_.Reset();
    StartedMedia::TearDown();
  }
  // Takes over the statement and runs it to its end, returning the file names in row order. It
  // also checks that each row filled its record completely.
  std::vector<std::wstring> Names(std::unique_ptr<KluSqliteStatement> rows) {
    std::vector<std::wstring> names;
    // A null statement means that the query could not be opened; the marker keeps that apart from
    // a folder without images.
    if (!rows) return {L"<none>"};
    while (rows->Step() == SQLITE_ROW) {
      ADOBImageRecord image;
      image.Fetch(*rows);
      EXPECT_TRUE(image.CompleteRead());
      names.emplace_back(image.fileName);
    }
    return names;
  }

  // Initialized first, because database_ below is built from it.
  fs::path folder_ = NewArchiveFolder("archive_folders");
  fs::path database_ = folder_ / "kdadb.mdb";
  kp::ComPtr<CKdaArchiveManager> manager_;
};

TEST_F(ArchiveFoldersTest, TheBrowseRootListsMediumsByNameAndEndsWithEveryImage) {
  ArchiveFolder* root = manager_->browseRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), folder_.filename().wstring());
  const std::vector<std::wstring> names = ChildNames(root);
  // Three medium folders and the folder of all images. GONE is listed although its medium 9 has no
  // row in Mediums, and alpha comes before Beta because case does not count.
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(std::vector<std::wstring>(names.begin(), names.begin() + 3),
            (std::vector<std::wstring>{L"alpha", L"Beta", L"GONE"}));
  // The string lookup can give null; the folder then has an empty name.
  const wchar_t* allImages = KdaMediaString(KdaMediaText::kArchiveFlatFolder);
  EXPECT_EQ(names.back(), allImages ? allImages : L"");
  EXPECT_FALSE(root->children().back()->IsPathFolder());

  ArchiveFolder* gone = root->FindChild(L"GONE");
  // Without a medium row the id is -1, and the folder can never count as mounted.
  EXPECT_EQ(gone->GetMediumId(), -1);
  EXPECT_FALSE(gone->IsMediumMounted());
  // The path tree is searched by database id, here the row of "2005". Its medium comes from the
  // top folder of its chain.
  ArchiveFolder* year = manager_->pathTree()->FindByPathId(3);
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->GetMediumId(), 1);
  EXPECT_STREQ(year->GetRelativePath(), L"Photos/2005");
  EXPECT_EQ(year->GetMedium(), manager_->FindMedium(1));  // every folder of a medium shares it
  // Setting the mount path once on the shared medium is enough for the folder two levels down to
  // count as mounted.
  manager_->FindMedium(1)->SetMountPath(L"/media/u/BETA/");
  EXPECT_TRUE(year->IsMediumMounted());

  ASSERT_EQ(manager_->RebuildFolders(true), S_OK);  // again after a reload: still the last
  // The root is fetched again, because a rebuild replaces the view and a pointer from before it
  // may no longer be valid.
  EXPECT_FALSE(manager_->browseRoot()->children().back()->IsPathFolder());
  EXPECT_EQ(manager_->browseRoot()->children().size(), 4u);
}

TEST_F(ArchiveFoldersTest, AFoldersImagesOpenWithTheConditionAndTheOrdering) {
  ArchiveFolder* year = manager_->pathTree()->FindByPathId(3);
  ArchiveFolder* all = manager_->browseRoot()->children().back().Get();
  // Starts as true, so the first check below proves that OpenImages writes the flag even when it
  // does not sort.
  bool ordered = true;
  EXPECT_EQ(Names(manager_->OpenImages(year, {}, 0, &ordered)).size(), 3u);
  EXPECT_FALSE(ordered);
  // Code -3 sorts by descending size: 300, 200, 100 bytes.
  EXPECT_EQ(Names(manager_->OpenImages(year, {}, -3, &ordered)), (std::vector<std::wstring>{L"b.jpg", L"c.jpg", L"a.jpg"}));
  EXPECT_TRUE(ordered);
  // A sort code without a clause is no error. The rows still come, and the false flag tells the
  // caller to sort them itself.
  EXPECT_EQ(Names(manager_->OpenImages(year, {}, 7, &ordered)).size(), 3u);
  EXPECT_FALSE(ordered);

  // The values fill the question marks in order. "SEA" matches the title "Sea" without case, and
  // b.jpg gets in by its 300 bytes. z.jpg also has the title but is in another folder, so the OR
  // must not widen the list of year; only the folder of all images may show it.
  const ArchiveCondition sea{"IMG_TextName=? OR IMG_FileSize>?", {std::wstring(L"SEA"), int64_t{250}}};
  EXPECT_EQ(Names(manager_->OpenImages(year, sea, 2, &ordered)), (std::vector<std::wstring>{L"a.jpg", L"b.jpg"}));
  EXPECT_EQ(Names(manager_->OpenImages(all, sea, 2, &ordered)),
            (std::vector<std::wstring>{L"a.jpg", L"b.jpg", L"z.jpg"}));
  EXPECT_EQ(Names(manager_->OpenImages(all, {}, 2, &ordered)).size(), 4u);
  // The browse root holds folders and no images of its own, so there is no statement. The unknown
  // column in the next check gives null in the same way.
  EXPECT_EQ(Names(manager_->OpenImages(manager_->browseRoot(), {}, 2, &ordered)), (std::vector<std::wstring>{L"<none>"}));
  EXPECT_EQ(Names(manager_->OpenImages(year, {"no such column=1", {}}, 2, &ordered)),
            (std::vector<std::wstring>{L"<none>"}));
}

// A location list has one element for each folder name from the medium down, optionally followed
// by a numeric element for an image. The test builds such lists, checks their bytes and walks them
// back to folders.
TEST_F(ArchiveFoldersTest, LocationListsNameTheFolderChainAndResolveBack) {
  ArchiveFolder* year = manager_->browseRoot()->FindChild(L"Beta")->FindChild(L"Photos")->FindChild(L"2005");
  ASSERT_NE(year, nullptr);
  PIDLIST_RELATIVE id = nullptr;
  ASSERT_EQ(CKdaArchiveManager::MakeIdList(42, &id), S_OK);
  PIDLIST_RELATIVE list = nullptr;
  // The folder names come from the chain of parents, and the id is added at the end. The new list
  // has its own copy of the id, so both are freed separately.
  ASSERT_EQ(CKdaArchiveManager::MakeFolderIdList(year->parent(), id, &list), S_OK);
  // Two name elements ("Beta" 20 bytes, "Photos" 24), one numeric element and the terminator.
  ASSERT_EQ(ILGetSize(list), 20u + 24u + 14u + 2u);
  // A name element has 10 bytes before its text, which is UTF-16 with a terminator: "Beta" takes
  // 10 + 8 + 2 = 20 bytes, "Photos" 10 + 12 + 2 = 24. A numeric element is 10 + 4 = 14 bytes.
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  // The first two bytes are the element's length, 0x14 = 20. The count of 12 is passed explicitly
  // because the expected bytes contain zeros, which would end a plain string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 12),
            std::string("\x14\0\x1D\x11\xB2\xA1\x01\0\0\0B\0", 12));
  int32_t image = 0;
  EXPECT_EQ(CKdaArchiveManager::GetIdFromIdList(list, &image), S_OK);
  EXPECT_EQ(image, 42);
  ArchiveFolder* resolved = nullptr;
  EXPECT_EQ(CKdaArchiveManager::ResolveFolder(manager_->browseRoot(), list, &resolved), S_FALSE);  // ends at the id
  EXPECT_EQ(resolved, nullptr);
  // Freed here because the same variable takes the next list.
  CoTaskMemFree(list);

  // Without an id the list ends at the folder itself, so it resolves to the very same object, and
  // asking it for an image id gives S_FALSE and -1.
  ASSERT_EQ(CKdaArchiveManager::MakeFolderIdList(year, nullptr, &list), S_OK);
  ASSERT_EQ(CKdaArchiveManager::ResolveFolder(manager_->browseRoot(), list, &resolved), S_OK);
  EXPECT_EQ(resolved, year);
  EXPECT_EQ(CKdaArchiveManager::GetIdFromIdList(list, &image), S_FALSE);
  EXPECT_EQ(image, -1);
  CoTaskMemFree(list);

  // A name without a folder stops the walk at the folder above it.
  PIDLIST_RELATIVE missing = nullptr;
  kp::ComPtr<ArchiveFolder> x(new ArchiveFolder_Tree(L"X", 77, nullptr));
  ArchiveFolder* beta = manager_->browseRoot()->FindChild(L"Beta");
  beta->AppendChild(x.Get());
  // The list has to be made while X still hangs under Beta, since the names are collected through
  // the parents. After the release the list names a folder that the tree no longer has.
  ASSERT_EQ(CKdaArchiveManager::MakeFolderIdList(x.Get(), nullptr, &missing), S_OK);
  beta->ReleaseChildren();
  ASSERT_EQ(CKdaArchiveManager::ResolveFolder(manager_->browseRoot(), missing, &resolved), S_OK);
  EXPECT_EQ(resolved, beta);
  // Byte 2 is the first one after the length. The element therefore keeps its size and only its
  // mark changes, and both readers must reject it rather than take its text for a name.
  reinterpret_cast<BYTE*>(missing)[2] ^= 0xFF;  // another format's element
  EXPECT_EQ(CKdaArchiveManager::ResolveFolder(manager_->browseRoot(), missing, &resolved), E_UNEXPECTED);
  EXPECT_EQ(CKdaArchiveManager::GetIdFromIdList(missing, &image), E_UNEXPECTED);
  CoTaskMemFree(missing);
  CoTaskMemFree(id);
}

// A path id leads to its folder, the folder to its medium, and the medium to either its mount path
// or the path stored in the database.
TEST_F(ArchiveFoldersTest, APathIdGivesItsFolderOnTheMountedOrArchivedMedium) {
  std::wstring path;
  // Nothing is mounted yet, so the path is built from the stored MED_Path and still reported with
  // S_OK. Callers have to ask IsPathIdMounted before they count on the file being there.
  EXPECT_EQ(manager_->GetFolderPathOfPathId(path, 3), S_OK);
  EXPECT_EQ(path, L"/media/u/BETA/Photos/2005");
  EXPECT_FALSE(manager_->IsPathIdMounted(3));
  const fs::path mount = kelvo::test::MakeTempDir("archive_mount");
  // Gives the mounted volume the folder that the archive knows from it.
  fs::create_directories(mount / "Photos/2005");
  // The volume is recognized by its serial number, 11 for Beta, and not by its name or its former
  // path.
  manager_->MountBySerial(mount.wstring() + L"/", 11);
  EXPECT_TRUE(manager_->IsPathIdMounted(3));
  EXPECT_EQ(manager_->GetFolderPathOfPathId(path, 3), S_OK);
  EXPECT_EQ(path, mount.wstring() + L"/Photos/2005");
  EXPECT_EQ(manager_->GetFolderPathOfPathId(path, 1), S_OK);
  EXPECT_EQ(path, mount.wstring() + L"/");  // the medium folder is the volume's root

  EXPECT_EQ(manager_->GetMediumIdOfPathId(3), 1);
  EXPECT_EQ(manager_->GetMediumIdOfPathId(5), -1);
  // Three different failures: folder 5 exists but has no medium, folder 99 does not exist, and -1
  // stands for no folder and is not an error.
  EXPECT_EQ(manager_->GetFolderPathOfPathId(path, 5), E_UNEXPECTED);  // a folder without medium
  EXPECT_EQ(manager_->GetFolderPathOfPathId(path, 99), E_FAIL);
  EXPECT_EQ(manager_->GetFolderPathOfPathId(path, -1), S_FALSE);
  // Path id 2 is the folder Photos, so the row comes from its medium, Beta. The ids of paths and
  // mediums are separate: medium 2 would be alpha.
  ADOBMediumRecord row;
  ASSERT_EQ(manager_->GetMediumRowOfPathId(2, &row), S_OK);
  EXPECT_EQ(std::wstring(row.displayName), L"Beta");
  EXPECT_EQ(manager_->GetMediumRowOfPathId(5, &row), E_FAIL);
}

// The stored bytes of a location.
std::string Saved(IKluPath* path) {
  kp::ComPtr<IStream> stream;
  *stream.Put() = SHCreateMemStream(nullptr, 0);
  EXPECT_EQ(path->Save(stream.Get(), FALSE), S_OK);
  STATSTG stat{};
  stream->Stat(&stat, 0);
  std::string bytes(stat.cbSize.QuadPart, '\0');
  // Saving leaves the position at the end of the data. Without going back to the start, the read
  // would return nothing.
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  return bytes;
}

// The reverse of Saved. The object is handed out even when Load fails, so that a test can check
// how a failed location behaves.
HRESULT Loaded(const std::string& bytes, kp::ComPtr<IKluPath>& path) {
  path = kp::ComPtr<IKluPath>(static_cast<IKluPath*>(KluConstructOfflineArchivePath(0)));
  kp::ComPtr<IStream> stream;
  *stream.Put() = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  return path->Load(stream.Get());
}

// Covers the stored form of a location byte by byte, then the way up from an image through its
// folder and medium to the folder on disk.
TEST_F(ArchiveFoldersTest, LocationsAreStoredReadBackComparedAndClimbToTheDiskFolder) {
  ArchiveFolder* year = manager_->browseRoot()->FindChild(L"Beta")->FindChild(L"Photos")->FindChild(L"2005");
  kp::ComPtr<IKluPath> image;
  // No image 42 exists in the database: a location only names its target and does not look it up.
  ASSERT_EQ(manager_->CreatePathForId(year, 42, image.Put()), S_OK);
  const std::string bytes = Saved(image.Get());
  ULARGE_INTEGER size{};
  ASSERT_EQ(image->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, bytes.size());
  // The path is stored as UTF-16 with a two-byte terminator, and its length counts both.
  const size_t pathBytes = 2 * folder_.wstring().size() + 2;
  // Four bytes of version, then the path length in four bytes, lowest first. A path of 150
  // characters takes 302 bytes, which is 0x012E and stored as 2E 01 00 00.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\1\0\0\0", 4) + std::string(1, static_cast<char>(pathBytes & 0xFF)) +
                                    std::string(1, static_cast<char>(pathBytes >> 8)) + std::string(2, '\0'));

  kp::ComPtr<IKluPath> loaded;
  ASSERT_EQ(Loaded(bytes, loaded), S_OK);
  // Equality goes by content, since the two objects were created separately.
  EXPECT_EQ(loaded->IsEqual(image.Get()), S_OK);
  uint64_t first = 0;
  uint64_t second = 0;
  image->GetHash(&first);
  loaded->GetHash(&second);
  // Equal locations need equal hashes, or a lookup by hash would miss one of them.
  EXPECT_EQ(first, second);
  EXPECT_NE(first, 0u);

  std::string changed = bytes;
  // The id is stored in the four bytes before the two-byte end of the list. The change leaves all
  // lengths intact, so the location loads but is a different one.
  changed[changed.size() - 4] ^= 1;  // one byte of the image id
  kp::ComPtr<IKluPath> other;
  ASSERT_EQ(Loaded(changed, other), S_OK);
  EXPECT_EQ(other->IsEqual(image.Get()), S_FALSE);

  struct Broken {
    const char* what;
    std::string bytes;
  };
  std::string version2 = bytes;
  version2[0] = 2;
  std::string longPath = bytes;
  // 522 bytes are 261 characters, one more than MAX_PATH. In hex that is 0x020A, so the bytes are
  // 0A and 02.
  longPath[4] = static_cast<char>(522 & 0xFF);
  longPath[5] = static_cast<char>(522 >> 8);
  std::string badList = bytes;
  badList[8 + pathBytes] = 1;  // a list length that does not match its elements
  const Broken broken[] = {{"version 2", version2}, {"a path of 522 bytes", longPath},
                           {"a short read", bytes.substr(0, bytes.size() - 1)}, {"a bad list", badList}};
  for (const Broken& test : broken) {
    kp::ComPtr<IKluPath> failed;
    EXPECT_EQ(Loaded(test.bytes, failed), E_FAIL) << test.what;
    // After a failed load the location holds nothing usable. Comparing it has to give an error and
    // not S_FALSE, which would pass for a valid "not equal".
    EXPECT_EQ(failed->IsEqual(image.Get()), E_UNEXPECTED) << test.what;
  }

  kp::ComPtr<IKluPath> folderPath;
  // The parent of an image drops only the id, which leaves the location of its folder.
  ASSERT_EQ(image->GetParent(folderPath.Put()), S_OK);
  kp::ComPtr<IKluPath> expected;
  ASSERT_EQ(manager_->CreatePath(year, nullptr, expected.Put()), S_OK);
  EXPECT_EQ(folderPath->IsEqual(expected.Get()), S_OK);

  kp::ComPtr<IKluPath> beta;
  ASSERT_EQ(manager_->CreatePath(manager_->browseRoot()->FindChild(L"Beta"), nullptr, beta.Put()), S_OK);
  kp::ComPtr<IKluPath> disk;
  // A medium folder is the top level inside the archive, so its parent is no longer an archive
  // location but a plain disk path.
  ASSERT_EQ(beta->GetParent(disk.Put()), S_OK);
  wchar_t text[MAX_PATH] = {};
  ASSERT_EQ(KluGetPathStringFromShellPathObjHack(disk.Get(), text, MAX_PATH), S_OK);
  EXPECT_EQ(fs::path(text), folder_);
  kp::ComPtr<IKluPath> root;
  ASSERT_EQ(manager_->GetRootPath(root.Put()), S_OK);
  EXPECT_EQ(root->IsEqual(disk.Get()), S_OK);  // the archive's top is the disk folder itself

  kp::ComPtr<IKluPath> all;
  ASSERT_EQ(manager_->GetAllImagesPath(all.Put()), S_OK);
  kp::ComPtr<IKdaArchive> archive;
  // Binding through the location reaches the manager that is already open instead of opening the
  // archive a second time.
  ASSERT_EQ(all->BindToObject(context_, IID_IKdaArchive, archive.PutVoid()), S_OK);
  EXPECT_EQ(archive.Get(), static_cast<IKdaArchive*>(manager_.Get()));
}

// A folder source lists a folder into an updater and later reports only what changed. In the
// recorded reports "+" is a listed item and "~" a changed image, and each update replaces the
// reports of the one before.
TEST_F(ArchiveFoldersTest, TheFolderSourceListsUnderTheFilterAndUpdatesIncrementally) {
  kp::ComPtr<IKluPath> location;
  ArchiveFolder* year = manager_->browseRoot()->FindChild(L"Beta")->FindChild(L"Photos")->FindChild(L"2005");
  ASSERT_EQ(manager_->CreatePath(year, nullptr, location.Put()), S_OK);
  kp::ComPtr<IKluFolderSource> source;
  ASSERT_EQ(location->BindToObject(context_, IID_IKluFolderSource, source.PutVoid()), S_OK);
  kp::ComPtr<RecordingUpdater> updater(new RecordingUpdater());
  kp::ComPtr<CKdaFilterStd> filter(new CKdaFilterStd(context_));

  // The sizes 300, 200 and 100 belong to the images 1, 3 and 2.
  ASSERT_EQ(source->Enumerate(updater.Get(), filter.Get(), -3), S_OK);  // largest file first
  EXPECT_EQ(updater->reports, (std::vector<std::string>{"+1", "+3", "+2"}));
  // The database has sorted the rows, so the updater is told to keep their order. With code 7
  // below it has not, and the flag is missing.
  EXPECT_EQ(updater->endFlags, KLU_UPDATE_KEEP_ORDER);
  filter->SetName(L"sea");
  ASSERT_EQ(source->Enumerate(updater.Get(), filter.Get(), 7), S_OK);
  EXPECT_EQ(updater->reports, (std::vector<std::string>{"+2"}));
  EXPECT_EQ(updater->endFlags, 0u);
  // A null title removes the condition again, so the later listings show all three images.
  filter->SetName(nullptr);

  // The batch count shows that a check without pending changes does not even begin an update.
  const int before = updater->batches;
  EXPECT_EQ(source->CheckForChanges(updater.Get(), filter.Get(), 2), S_FALSE);  // nothing pending
  EXPECT_EQ(updater->batches, before);
  // Each keyword change notifies the source, which keeps it until the next check. The changes are
  // then reported in the order they were made, image 2 before image 1, and not in the sort order.
  ASSERT_EQ(manager_->SetImageKeywords(2, L"sea\0"), S_OK);
  ASSERT_EQ(manager_->SetImageKeywords(1, L"dune\0"), S_OK);
  ASSERT_EQ(source->CheckForChanges(updater.Get(), filter.Get(), 2), S_OK);
  EXPECT_EQ(updater->reports, (std::vector<std::string>{"~2", "~1"}));

  manager_->NotifyListeners(kArchiveMountChanged, 0);
  manager_->NotifyListeners(kArchiveMediumAdded, 0);  // two kinds of change: listed again
  // Sort code 2 lists by name: a.jpg, b.jpg and c.jpg are the images 2, 1 and 3.
  ASSERT_EQ(source->CheckForChanges(updater.Get(), filter.Get(), 2), S_OK);
  EXPECT_EQ(updater->reports, (std::vector<std::string>{"+2", "+1", "+3"}));

  ASSERT_EQ(manager_->RebuildFolders(true), S_OK);  // the source finds its folder in the new view
  ASSERT_EQ(source->CheckForChanges(updater.Get(), filter.Get(), 2), S_OK);
  EXPECT_EQ(updater->reports.size(), 3u);

  kp::ComPtr<IKluPath> beta;
  ASSERT_EQ(manager_->CreatePath(manager_->browseRoot()->FindChild(L"Beta"), nullptr, beta.Put()), S_OK);
  kp::ComPtr<IKluFolderSource> folders;
  ASSERT_EQ(beta->BindToObject(context_, IID_IKluFolderSource, folders.PutVoid()), S_OK);
  ASSERT_EQ(folders->Enumerate(updater.Get(), nullptr, 0), S_OK);  // without a filter only folders
  EXPECT_EQ(updater->reports, (std::vector<std::string>{"+folder"}));
  kp::ComPtr<IKdaArchive> engine;
  EXPECT_EQ(folders->GetSearchEngine(IID_IKdaArchive, engine.PutVoid()), S_OK);

  // The rows are deleted behind the manager's back, so only the rebuild makes the loss visible.
  // The source then looks for its folder in vain and reports a code of its own instead of an empty
  // list.
  SqliteCli(database_, "DELETE FROM Paths WHERE PTH_ID IN (2, 3)");
  ASSERT_EQ(manager_->RebuildFolders(true), S_OK);
  EXPECT_EQ(source->CheckForChanges(updater.Get(), filter.Get(), 2), KDA_E_ARCHIVE_FOLDER_GONE);
}

// An ordinary folder on disk can be marked as an archive. Binding it then leads to the same
// manager and the same listing as an archive location.
TEST_F(ArchiveFoldersTest, ADiskFolderOfTheArchiveKindShowsItsArchive) {
  kp::ComPtr<IKluPath> disk;
  ASSERT_EQ(KluCreateShellPathFromPath(folder_.wstring().c_str(), disk.Put()), S_OK);
  kp::ComPtr<IKdaArchive> archive;
  EXPECT_EQ(disk->BindToObject(context_, IID_IKdaArchive, archive.PutVoid()), E_NOINTERFACE);  // not marked yet

  tagKdaAlbumAttr album{};
  album.mask = KDA_ALBUM_NAMESPACE_EXTENSION;
  album.namespaceExtension = kKdaOfflineArchiveNamespace;
  // The folder is first made a system folder and then given the namespace attribute. The disk
  // location was created before both, so it must look at the mark when it is bound and not when it
  // is created.
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(folder_.wstring().c_str()));
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(folder_.wstring().c_str(), &album));
  ASSERT_EQ(disk->BindToObject(context_, IID_IKdaArchive, archive.PutVoid()), S_OK);
  EXPECT_EQ(archive.Get(), static_cast<IKdaArchive*>(manager_.Get()));
  kp::ComPtr<IKluFolderSource> source;
  ASSERT_EQ(disk->BindToObject(context_, IID_IKluFolderSource, source.PutVoid()), S_OK);
  kp::ComPtr<RecordingUpdater> updater(new RecordingUpdater());
  ASSERT_EQ(source->Enumerate(updater.Get(), nullptr, 0), S_OK);
  EXPECT_EQ(updater->reports.size(), 4u);  // three medium folders and every image
}

// Follows who keeps a manager alive. Find only looks among the open managers, takes no reference
// and opens nothing, so it can observe without changing the outcome.
TEST_F(ArchiveFoldersTest, ADiskFoldersArchiveSourceHoldsTheManagerTheFolderFindsAndLetsItGo) {
  tagKdaAlbumAttr album{};
  album.mask = KDA_ALBUM_NAMESPACE_EXTENSION;
  album.namespaceExtension = kKdaOfflineArchiveNamespace;
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(folder_.wstring().c_str()));
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(folder_.wstring().c_str(), &album));
  manager_.Reset();  // the folder alone finds the archive now
  const std::wstring database = database_.wstring();
  // Null proves that the fixture held the last reference; otherwise the checks below would see the
  // old manager.
  ASSERT_EQ(CKdaArchiveManager::Find(database), nullptr);
  kp::ComPtr<IKluPath> disk;
  ASSERT_EQ(KluCreateShellPathFromPath(folder_.wstring().c_str(), disk.Put()), S_OK);
  kp::ComPtr<IKluFolderSource> source;
  // Binding opens the archive, and from here on the source alone holds its manager.
  ASSERT_EQ(disk->BindToObject(context_, IID_IKluFolderSource, source.PutVoid()), S_OK);
  EXPECT_NE(CKdaArchiveManager::Find(database), nullptr) << "open while its source lives";
  source.Reset();
  EXPECT_EQ(CKdaArchiveManager::Find(database), nullptr) << "closed with the last reference";
  // A manager the folder finds for its caller is the caller's to release.
  CKdaArchiveManager* found = KdaArchiveFindManager(context_, folder_.wstring().c_str());
  ASSERT_NE(found, nullptr);
  // Release returns the remaining count, so zero means that the caller had the only reference.
  EXPECT_EQ(found->Release(), 0u);
  EXPECT_EQ(CKdaArchiveManager::Find(database), nullptr);
}

// Covers the life of a medium in one sequence: listing, renaming, failed and successful deletion,
// then the removal of large previews. Each part builds on the rows left by the one before.
TEST_F(ArchiveFoldersTest, MediumsAreListedNamedRenamedAndDeletedWhole) {
  int32_t count = 0;
  ASSERT_EQ(manager_->GetMediumCount(&count), S_OK);
  // GONE does not count, since it has a folder row but no medium row.
  EXPECT_EQ(count, 2);
  // One slot more than there are mediums; the unused one is filled with -1.
  int32_t ids[3] = {};
  ASSERT_EQ(manager_->GetMediumIds(ids, 3), S_OK);
  EXPECT_EQ(std::vector<int32_t>(ids, ids + 3), (std::vector<int32_t>{2, 1, -1}));  // alpha, Beta
  wchar_t* name = nullptr;
  // The name is allocated for the caller, who frees it with CoTaskMemFree.
  ASSERT_EQ(manager_->GetMediumName(1, &name), S_OK);
  EXPECT_STREQ(name, L"Beta");
  CoTaskMemFree(name);
  EXPECT_EQ(manager_->GetMediumName(42, &name), E_INVALIDARG);
  int32_t holder = 0;
  // The answer is 1 for free and 0 for taken, compared without case. The second argument receives
  // the id of the medium that has the name, or -1.
  EXPECT_EQ(manager_->IsMediumNameFree(L"BETA", &holder), 0);
  EXPECT_EQ(holder, 1);
  EXPECT_EQ(manager_->IsMediumNameFree(L"Gamma", &holder), 1);
  EXPECT_EQ(holder, -1);

  std::vector<int32_t> heard;
  // The callback captures nothing, so the vector reaches it through the context pointer.
  manager_->AddListener([](int32_t code, intptr_t, void* context) {
    static_cast<std::vector<int32_t>*>(context)->push_back(code);
  }, &heard);
  // Both renames fail, the first because alpha has the name in another case, the second because
  // Photos is not a medium. Neither may notify the listeners, which the check of heard below
  // confirms.
  EXPECT_EQ(manager_->RenameMedium(manager_->browseRoot()->FindChild(L"Beta"), L"ALPHA"), KDA_E_ARCHIVE_NAME_TAKEN);
  EXPECT_EQ(manager_->RenameMedium(manager_->browseRoot()->FindChild(L"Beta")->FindChild(L"Photos"), L"x"),
            E_INVALIDARG);
  ASSERT_EQ(manager_->RenameMedium(manager_->browseRoot()->FindChild(L"Beta"), L"Gamma"), S_OK);
  ASSERT_NE(manager_->browseRoot()->FindChild(L"Gamma"), nullptr);

  kp::ComPtr<IKluPath> image;
  ASSERT_EQ(manager_->CreatePathForId(manager_->pathTree()->FindByPathId(3), 1, image.Put()), S_OK);
  int32_t medium = 0;
  ASSERT_EQ(manager_->GetPathMediumId(image.Get(), &medium), S_OK);
  EXPECT_EQ(medium, 1);
  PIDLIST_RELATIVE list = nullptr;
  ASSERT_EQ(CKdaArchiveManager::MakeIdList(1, &list), S_OK);
  kp::ComPtr<IKluPath> foreign;
  // The id list would be valid here, but the location names another archive folder. The manager
  // must not look up a foreign id in its own database.
  ASSERT_EQ(KdaArchiveCreatePath(L"/elsewhere/archive", list, 0, foreign.Put()), S_OK);
  EXPECT_EQ(manager_->GetPathMediumId(foreign.Get(), &medium), KDA_E_ARCHIVE_FOREIGN_PATH);

  // Medium 1 with previews, keywords and preview files; medium 2 keeps everything.
  SqliteCli(database_, "INSERT INTO Previews (PRV_ID, PRV_Data) VALUES (1, X'01'), (2, X'02'), (3, X'03');"
                     "UPDATE Images SET IMG_ImagePreviewID=1, IMG_ImageLargePreviewID=2 WHERE IMG_ID=1;"
                     "UPDATE Images SET IMG_ImagePreviewID=3 WHERE IMG_ID=4;"
                     "INSERT INTO ImageKeywordJoin (IKJ_KeywordID, IKJ_ImageID, IKJ_joinType) VALUES (1, 1, 1), (1, 4, 1);");
  // Preview files are in a subfolder named after the medium id. The name is the preview id, with
  // ".lp" added for a large preview.
  fs::create_directories(folder_ / "1");
  kelvo::test::WriteFileBytes(folder_ / "1" / "5.jpg", "a preview");
  kelvo::test::WriteFileBytes(folder_ / "1" / "5.lp.jpg", "a large preview");
  // Joins five row counts into one string: "25432" is 2 mediums, 5 paths, 4 images, 3 previews and
  // 2 keyword joins. It stays readable only while each count has one digit.
  const char* kState = "SELECT (SELECT count(*) FROM Mediums) || (SELECT count(*) FROM Paths) || "
                       "(SELECT count(*) FROM Images) || (SELECT count(*) FROM Previews) || "
                       "(SELECT count(*) FROM ImageKeywordJoin)";
  EXPECT_EQ(SqliteCli(database_, kState), "25432");
  // Lets each of the first six statements of the deletion fail in turn. All counts must come back
  // unchanged, and the preview file must still exist, so files may go only after the database work
  // has succeeded.
  for (int failing = 1; failing <= 6; ++failing) {
    archive_rows::FailNthStatementForTesting(failing);
    EXPECT_EQ(manager_->DeleteMedium(1), E_FAIL) << failing;
    // Switches the failure off again before anything else runs.
    archive_rows::FailNthStatementForTesting(0);
    EXPECT_EQ(SqliteCli(database_, kState), "25432") << failing;
    EXPECT_TRUE(fs::exists(folder_ / "1" / "5.jpg")) << failing;
  }
  // The folder trees read anew after the deletion fail (the seventh statement): the medium is
  // gone all the same, and the result says so rather than that it stayed.
  archive_rows::FailNthStatementForTesting(7);
  ASSERT_EQ(manager_->DeleteMedium(1), S_OK);
  archive_rows::FailNthStatementForTesting(0);
  // The root is null until the next successful rebuild, so code that runs after a deletion has to
  // be ready for that.
  EXPECT_EQ(manager_->browseRoot(), nullptr) << "the trees were not read anew";
  // What is left is medium 2, the paths ALPHA and GONE, image 4, its preview 3 and its keyword
  // join.
  EXPECT_EQ(SqliteCli(database_, kState), "12111");
  EXPECT_FALSE(fs::exists(folder_ / "1"));
  ASSERT_EQ(manager_->RebuildFolders(true), S_OK);
  EXPECT_EQ(manager_->browseRoot()->FindChild(L"Gamma"), nullptr);
  // One rename and one deletion were reported. The six failed deletions were silent, while the
  // successful one was announced although the trees could not be read.
  EXPECT_EQ(heard, (std::vector<int32_t>{kArchiveMediumRenamed, kArchiveMediumDeleted}));
  EXPECT_EQ(manager_->DeleteMedium(1), E_INVALIDARG);

  SqliteCli(database_, "INSERT INTO Previews (PRV_ID, PRV_Data) VALUES (4, X'04');"
                     "UPDATE Images SET IMG_ImageLargePreviewID=4 WHERE IMG_ID=4;");
  fs::create_directories(folder_ / "2");
  // No preview row has the id 9, so the large file has to be found by its name on disk and not
  // through the database.
  kelvo::test::WriteFileBytes(folder_ / "2" / "9.jpg", "a preview");
  kelvo::test::WriteFileBytes(folder_ / "2" / "9.lp.jpg", "a large preview");
  ASSERT_EQ(manager_->RemoveAllLargePreviews(), S_OK);
  // Only the large preview's row is gone. The image's reference to it is cleared as well, or it
  // would point to a missing row.
  EXPECT_EQ(SqliteCli(database_, "SELECT group_concat(PRV_ID) FROM Previews"), "3");
  EXPECT_EQ(SqliteCli(database_, "SELECT IMG_ImageLargePreviewID IS NULL FROM Images WHERE IMG_ID=4"), "1");
  EXPECT_TRUE(fs::exists(folder_ / "2" / "9.jpg"));
  EXPECT_FALSE(fs::exists(folder_ / "2" / "9.lp.jpg"));
  EXPECT_EQ(heard.back(), kArchiveLargePreviewsRemoved);
}

// A preview is stored either as data in its row or as a file next to the database. LoadPreview
// must serve both, so the caller need not know which one it was.
TEST_F(ArchiveFoldersTest, PreviewsAreStoredAsBlocksOrFilesAndLoadedBackToFit) {
  const HIMAGE picture = KIMCreateImage(400, 200, 24);
  const tagKdaArchivePreviewSpec spec = {400, 400, 90, 80};
  int32_t inRow = -1;
  int32_t inFile = -1;
  ASSERT_EQ(manager_->StorePreview(picture, spec, 1, &inRow, false, false), S_OK);
  // With both flags set, the preview goes into a file with the name of a large one. It still gets
  // a row, with NULL data, and that row supplies the id for the file name.
  ASSERT_EQ(manager_->StorePreview(picture, spec, 1, &inFile, true, true), S_OK);
  KIMDeleteImage(picture);
  ASSERT_NE(inRow, -1);
  ASSERT_NE(inFile, -1);
  EXPECT_EQ(SqliteCli(database_, "SELECT length(PRV_Data) > 12 FROM Previews WHERE PRV_ID=" + std::to_string(inRow)), "1");
  EXPECT_EQ(SqliteCli(database_, "SELECT PRV_Data IS NULL FROM Previews WHERE PRV_ID=" + std::to_string(inFile)), "1");
  const fs::path file = folder_ / "1" / (std::to_string(inFile) + ".lp.jpg");
  // An outside program reads the file, so the check does not depend on the image library that
  // wrote it.
  const kelvo::test::RunResult identify = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%m %wx%h", file.string()});
  EXPECT_EQ(identify.out, "JPEG 400x200");

  for (const int32_t id : {inRow, inFile}) {
    HIMAGE full = manager_->LoadPreview(1, id, manager_->GetConnection(), false);
    ASSERT_NE(full, 0u) << id;
    EXPECT_EQ(KIMWidth(full), 400) << id;
    KIMDeleteImage(full);
    // Asks for the thumbnail size through the second connection. 400 x 200 reduced to a width of
    // 160 leaves a height of 80. Each loaded image belongs to the caller and is deleted after use.
    HIMAGE fitted = manager_->LoadPreview(1, id, manager_->GetPreviewConnection(), true);
    ASSERT_NE(fitted, 0u) << id;
    EXPECT_EQ(KIMWidth(fitted), 160) << id;  // the context's thumbnail box, proportions kept
    KIMDeleteImage(fitted);
  }
  // The row still exists but now leads to no picture. The result is 0, the same as for the unknown
  // id 999.
  fs::remove(file);
  EXPECT_EQ(manager_->LoadPreview(1, inFile, manager_->GetConnection(), false), 0u);  // empty block, no file
  EXPECT_EQ(manager_->LoadPreview(1, 999, manager_->GetConnection(), false), 0u);
  // Starts at 0, so the -1 below proves that it was written. Having no picture is not an error; it
  // just leaves the image without a preview.
  int32_t none = 0;
  EXPECT_EQ(manager_->StorePreview(0, spec, 1, &none, false, false), S_OK);
  EXPECT_EQ(none, -1);

  // Three outcomes: S_OK for a new mount, E_FAIL for mounting the same path again, and 1 for an
  // unknown medium. As 1 is S_FALSE, SUCCEEDED would accept it, so callers have to compare with
  // S_OK.
  EXPECT_EQ(manager_->MountMediumById(L"/media/u/BETA/", 1), S_OK);
  EXPECT_TRUE(manager_->IsPathIdMounted(3));
  EXPECT_EQ(manager_->MountMediumById(L"/media/u/BETA/", 1), E_FAIL);
  EXPECT_EQ(manager_->MountMediumById(L"/media/u/X/", 42), 1);
}

}  // namespace
