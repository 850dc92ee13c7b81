// SPDX-License-Identifier: GPL-3.0-or-later
// The archive manager: its medium list, where mediums are mounted, its listeners and its
// transactions.
#include "kba/catalog/archive_manager.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <utility>
#include <filesystem>
#include <vector>

#include "kba/catalog/tests/archive_test_support.h"
#include "kba/media_context.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"

namespace {

using kba_archive_test::NewArchiveFolder;
using kelvo::test::SqliteCli;
namespace fs = std::filesystem;

// One ArchiveMedium goes through the calls in sequence, so each expectation depends on the mount
// left by the call before it. SetMountPath looks for the tail of the archived path below the new
// root: for an archived .../CARD/Photos and the root .../OTHER/, it finds OTHER/Photos.
TEST(ArchiveMedium, AVolumeThatComesBackElsewhereIsMountedWhereItsFoldersAre) {
  const fs::path media = kelvo::test::MakeTempDir("archive_mounts");
  // EMPTY gets no Photos folder, so a root there offers nothing that matches the archived path.
  for (const char* folder : {"CARD/Photos", "OTHER/Photos", "EMPTY"}) fs::create_directories(media / folder);
  const std::wstring card = (media / "CARD").wstring() + L"/";
  const std::wstring other = (media / "OTHER").wstring() + L"/";
  const std::wstring empty = (media / "EMPTY").wstring() + L"/";

  ArchiveMedium medium;
  std::wcscpy(medium.row.path, (media / "CARD/Photos").wstring().c_str());
  ASSERT_TRUE(medium.SetMountPath(other));
  EXPECT_EQ(medium.mountPath(), other + L"Photos");
  EXPECT_FALSE(medium.SetMountPath(empty));  // a second arrival elsewhere leaves it
  EXPECT_EQ(medium.mountPath(), other + L"Photos");
  // The medium is still mounted at OTHER/Photos here. A root that holds the archived path itself
  // replaces that mount, while EMPTY was refused just before.
  ASSERT_TRUE(medium.SetMountPath(card));  // its archived place wins
  EXPECT_EQ(medium.mountPath(), (media / "CARD/Photos").wstring());
  // An empty root is refused and must leave the mount alone, because the cases below still expect
  // the medium on CARD.
  EXPECT_FALSE(medium.SetMountPath(L""));

  struct Case {
    std::wstring root;
    bool mounted;
  };
  // The mount path is now CARD/Photos. A root matches when it is a whole leading part of that
  // path, with or without its closing slash. CA shares the first letters of CARD but ends inside a
  // folder name, so it must not match.
  const Case cases[] = {
      {card, true},
      {(media / "CARD").wstring(), true},
      {(media / "CARD/Photos/x").wstring() + L"/", false},  // a folder below the mount path
      {(media / "card").wstring() + L"/", false},           // paths keep their case
      {(media / "CA").wstring() + L"/", false},
  };
  for (const Case& test : cases) EXPECT_EQ(medium.IsMountedOn(test.root), test.mounted) << kp::WideToUtf8(test.root);

  // A new medium is needed because one that is already mounted refuses EMPTY, as shown above. With
  // no mount yet, the root is accepted even though no archived folder lies below it, and it keeps
  // its closing slash.
  ArchiveMedium fresh;
  std::wcscpy(fresh.row.path, L"/gone/volume/Nothing/Here");
  ASSERT_TRUE(fresh.SetMountPath(empty));
  EXPECT_EQ(fresh.mountPath(), empty);  // no archived folder below the root: the root itself
}

// Fixture with two archived mediums and an open manager. The inserts leave the ids to the
// database, and the tests count on insertion order: Holiday is medium 1 and Scans is medium 2.
class ArchiveManagerTest : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    ASSERT_NE(context_, nullptr);
    // Both rows must be in the database before the manager opens, since the tests expect them in
    // its list without calling LoadMediums themselves.
    AddMedium(1234, "Holiday", "/media/user/CARD");
    AddMedium(99, "Scans", "/media/user/DISC");
    manager_ = kp::ComPtr<CKdaArchiveManager>(KdaArchiveOpen(context_, folder_.wstring().c_str()));
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    // The manager was opened with the base fixture's context, so it is released before that
    // fixture is torn down.
    manager_.Reset();
    StartedMedia::TearDown();
  }
  // The values are pasted into the SQL text between single quotes, so name and path must not
  // contain one.
  void AddMedium(int serial, const std::string& name, const std::string& path) {
    SqliteCli(database_, "INSERT INTO Mediums (MED_VolumeSerialNumber, MED_DisplayName, MED_Type, MED_Path) VALUES (" +
                           std::to_string(serial) + ", '" + name + "', 1, '" + path + "')");
  }
  std::vector<std::wstring> MediumNames() const {
    std::vector<std::wstring> names;
    for (const auto& medium : manager_->mediums()) names.emplace_back(medium->row.displayName);
    return names;
  }

  fs::path folder_ = NewArchiveFolder("archive_manager");
  // Built from folder_, so it has to stay declared after it: members are initialized in the order
  // of their declaration.
  fs::path database_ = folder_ / "kdadb.mdb";
  kp::ComPtr<CKdaArchiveManager> manager_;
};

TEST_F(ArchiveManagerTest, TheMediumListIsReadOnceAndAgainOnlyOnReload) {
  EXPECT_EQ(MediumNames(), (std::vector<std::wstring>{L"Holiday", L"Scans"}));
  AddMedium(7, "Later", "/media/user/LATER");
  SqliteCli(database_, "INSERT INTO Mediums (MED_VolumeSerialNumber, MED_DisplayName) VALUES (NULL, 'Broken')");
  // Without the reload flag the call succeeds but keeps the list in memory, so the two rows just
  // inserted do not show and the count stays at 2.
  EXPECT_EQ(manager_->LoadMediums(false), S_OK);
  EXPECT_EQ(MediumNames().size(), 2u);
  // One unreadable row does not fail the reload: the row with a NULL serial is left out and the
  // result is still S_OK.
  EXPECT_EQ(manager_->LoadMediums(true), S_OK);
  EXPECT_EQ(MediumNames(), (std::vector<std::wstring>{L"Holiday", L"Scans", L"Later"}));  // the broken row is skipped
  ASSERT_NE(manager_->FindMedium(3), nullptr);
  EXPECT_EQ(std::wstring(manager_->FindMedium(3)->row.path), L"/media/user/LATER");
  EXPECT_EQ(manager_->FindMedium(-1), nullptr);
  EXPECT_EQ(manager_->FindMedium(42), nullptr);
}

// The first listener removes the second during the first notice. For otherCalls to stay 0,
// listeners must be called in the order they were added, and a removal must take effect within the
// notice that is already running.
TEST_F(ArchiveManagerTest, ArrivalsAndRemovalsMoveMediumsAndTellTheListeners) {
  struct Heard {
    std::vector<int32_t> codes;
    CKdaArchiveManager* manager;
    ArchiveListener* other;
  } heard{{}, manager_.Get(), nullptr};
  int otherCalls = 0;
  ArchiveListener* first = manager_->AddListener(
      [](int32_t code, intptr_t, void* context) {
        auto* state = static_cast<Heard*>(context);
        state->codes.push_back(code);
        // The exchange leaves null behind, so the second notice calls RemoveListener with null,
        // which the manager has to accept.
        state->manager->RemoveListener(std::exchange(state->other, nullptr));  // while the notice is under way
      },
      &heard);
  // Stored before any notice is sent, so the first listener has something to remove when it is
  // first called.
  heard.other = manager_->AddListener([](int32_t, intptr_t, void* calls) { ++*static_cast<int*>(calls); }, &otherCalls);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager_->AddListener(nullptr, nullptr), nullptr);

  manager_->MountBySerial(L"/media/user/CARD/", 1234);
  // There is no closing slash, unlike in the root passed in: the mount path is the archived path,
  // which lies below that root.
  EXPECT_EQ(std::wstring(manager_->FindMedium(1)->mountPath()), L"/media/user/CARD");
  EXPECT_FALSE(manager_->FindMedium(2)->IsMounted());
  manager_->MountBySerial(L"/media/user/NEW/", 555);  // no medium of that serial: no notice
  manager_->UnmountByRoot(L"/media/user/DISC/");     // not mounted: no notice
  manager_->UnmountByRoot(L"/media/user/CARD/");
  EXPECT_FALSE(manager_->FindMedium(1)->IsMounted());
  // Exactly two notices, one for the mount and one for the unmount of CARD. The calls for NEW and
  // DISC add none.
  EXPECT_EQ(heard.codes, (std::vector<int32_t>{kArchiveMountChanged, kArchiveMountChanged}));
  EXPECT_EQ(otherCalls, 0);
  manager_->RemoveListener(first);
  manager_->NotifyListeners(kArchiveMediumAdded, 0);
  EXPECT_EQ(heard.codes.size(), 2u);
}

TEST_F(ArchiveManagerTest, AChangeThatFailsAtAnyStatementRollsBackWhole) {
  for (int failing = 1; failing <= 3; ++failing) {
    manager_->BeginTransaction();
    // Armed after BeginTransaction, so the count starts with the inserts. With failing at 2, "one"
    // is written and "two" throws, and the rollback must then remove "one" as well.
    archive_rows::FailNthStatementForTesting(failing);
    try {
      for (const wchar_t* name : {L"one", L"two", L"three"}) {
        ADOBKeywordRecord keyword;
        keyword.Init();
        std::wcscpy(keyword.name, name);
        keyword.PrepareForWrite();
        keyword.AddNew(manager_->GetConnection());
      }
      // False commits and true rolls back. The commit is reached only if no insert throws.
      manager_->EndTransaction(false);
    } catch (const SqliteException&) {
      manager_->EndTransaction(true);
    }
    // Zero disarms the failure, so it cannot reach the next round or the transaction after the
    // loop.
    archive_rows::FailNthStatementForTesting(0);
    EXPECT_EQ(SqliteCli(database_, "SELECT count(*) FROM Keywords"), "0") << failing;
  }
  manager_->BeginTransaction();
  // A second begin throws but must leave the open transaction usable, because the keyword added
  // next is still committed by it.
  EXPECT_THROW(manager_->BeginTransaction(), SqliteException);
  ADOBKeywordRecord keyword;
  keyword.Init();
  std::wcscpy(keyword.name, L"kept");
  keyword.PrepareForWrite();
  keyword.AddNew(manager_->GetConnection());
  manager_->EndTransaction(false);
  EXPECT_EQ(SqliteCli(database_, "SELECT group_concat(KEY_Name) FROM Keywords"), "kept");
  // The transaction has already ended, and ending one that is not open throws.
  EXPECT_THROW(manager_->EndTransaction(false), SqliteException);
}

TEST_F(ArchiveManagerTest, TheDescriptionIsReadOnItsOwn) {
  // The doubled quotes are SQL escapes, so the stored text holds single ones. The second image has
  // a NULL description, which reads as an empty string, the same as an id that does not exist.
  SqliteCli(database_, "INSERT INTO Images (IMG_FileName, IMG_TextDescription) VALUES ('a.jpg', 'Evening ''light''')");
  SqliteCli(database_, "INSERT INTO Images (IMG_FileName) VALUES ('b.jpg')");
  EXPECT_EQ(manager_->GetImageTextDescription(1), L"Evening 'light'");
  EXPECT_EQ(manager_->GetImageTextDescription(2), L"");
  EXPECT_EQ(manager_->GetImageTextDescription(-1), L"");
}

// A multi-string with its final zero.
std::wstring MultiString(const wchar_t* list) {
  // Each step jumps over one string and its zero, and the walk stops at the empty string that ends
  // the list. For "A\0b\0\0" end moves from 0 to 2 to 4, and end + 1 takes in the final zero,
  // giving 5 characters. An empty list gives a single zero.
  const wchar_t* end = list;
  while (*end) end += std::wcslen(end) + 1;
  return std::wstring(list, end + 1);
}

class ArchiveKeywordsTest : public ArchiveManagerTest {
 protected:
  int32_t Keyword(const wchar_t* name) {
    // Starts at -1 so that a failed call does not return a usable id. The check is an EXPECT
    // because a fatal ASSERT cannot be used in a function that returns a value.
    int32_t id = -1;
    EXPECT_EQ(manager_->FindOrAddKeyword(name, &id), S_OK);
    return id;
  }
  std::wstring Keywords(int32_t image) {
    std::wstring list;
    manager_->GetImageKeywords(image, &list);
    return list;
  }
};

TEST_F(ArchiveKeywordsTest, KeywordsAreFoundWithoutCaseAndKeptToTheirLength) {
  wchar_t* list = nullptr;
  EXPECT_EQ(manager_->GetKeywordList(&list), S_FALSE);
  EXPECT_EQ(list, nullptr);

  const int32_t sunset = Keyword(L"Sunset");
  EXPECT_EQ(Keyword(L"SUNSET"), sunset);
  const int32_t quoted = Keyword(L"Rock 'n' roll");
  EXPECT_EQ(Keyword(L"rock 'n' ROLL"), quoted);
  // The characters % and _ are wildcards in an SQL LIKE. The two calls may run in either order:
  // one adds the row and the other must find it.
  EXPECT_EQ(Keyword(L"50% off_"), Keyword(L"50% off_"));
  const std::wstring sixty(60, L'k');
  // Names are cut to 49 characters. The cut has to apply to the lookup too, or the 60-character
  // name would never match its stored row and each call would add another.
  const int32_t cut = Keyword(sixty.c_str());
  EXPECT_EQ(Keyword(sixty.c_str()), cut);  // the long name finds the row it made
  EXPECT_EQ(SqliteCli(database_, "SELECT length(KEY_Name) FROM Keywords WHERE KEY_ID=" + std::to_string(cut)), "49");
  // Sunset, Rock 'n' roll, 50% off_ and the cut name: the repeated lookups added no rows.
  EXPECT_EQ(SqliteCli(database_, "SELECT count(*) FROM Keywords"), "4");
  // Starts at 0 so that the -1 below can only come from the call, which resets the id even when it
  // rejects the name.
  int32_t none = 0;
  EXPECT_EQ(manager_->FindOrAddKeyword(nullptr, &none), E_INVALIDARG);
  EXPECT_EQ(none, -1);

  ASSERT_EQ(manager_->GetKeywordList(&list), S_OK);
  // The list is sorted without regard to case, so the k name comes before Rock. The explicit
  // lengths are needed because a string built from a bare literal would stop at its first zero.
  EXPECT_EQ(MultiString(list), std::wstring(L"50% off_\0", 9) + std::wstring(49, L'k') +
                                  std::wstring(L"\0Rock 'n' roll\0Sunset\0\0", 23));
  // GetKeywordList allocates the list, and the caller frees it.
  CoTaskMemFree(list);
}

TEST_F(ArchiveKeywordsTest, JoinTypesDecideWhichKeywordsAnImageHas) {
  SqliteCli(database_, "INSERT INTO Images (IMG_FileName) VALUES ('a.jpg'), ('b.jpg'), ('c.jpg')");
  // Added in reverse so that the order of the result shows sorting by name and not by id.
  const int32_t b = Keyword(L"b");
  const int32_t a = Keyword(L"A");
  ASSERT_EQ(manager_->SetImageKeyword(1, b, kArchiveJoinFromFile), S_OK);
  ASSERT_EQ(manager_->SetImageKeyword(1, a, kArchiveJoinFromFile), S_OK);
  EXPECT_EQ(Keywords(1), std::wstring(L"A\0b\0\0", 5));
  // Without a string to fill, the call only returns the length, counting every zero: A, 0, b, 0, 0
  // makes 5.
  EXPECT_EQ(manager_->GetImageKeywords(1, nullptr), 5u);
  EXPECT_TRUE(manager_->ImageHasKeywords(1));
  EXPECT_FALSE(manager_->ImageHasChangedKeywords(1));

  // A removed join stays as a row. The image then has no keywords, and its length is 0 rather than
  // 1 for a lone final zero, yet it counts as changed.
  ASSERT_EQ(manager_->SetImageKeyword(2, a, kArchiveJoinRemoved), S_OK);
  EXPECT_EQ(manager_->GetImageKeywords(2, nullptr), 0u);
  EXPECT_FALSE(manager_->ImageHasKeywords(2));
  EXPECT_TRUE(manager_->ImageHasChangedKeywords(2));

  ASSERT_EQ(manager_->SetImageKeyword(3, a, 0), S_OK);
  EXPECT_EQ(SqliteCli(database_, "SELECT ifnull(IKJ_joinType, 'NULL') FROM ImageKeywordJoin WHERE IKJ_ImageID=3"), "NULL");
  EXPECT_TRUE(manager_->ImageHasKeywords(3));
  ASSERT_EQ(manager_->SetImageKeyword(3, a, 0), S_OK);
  // Two rows for image 1 and one each for images 2 and 3. Setting the same pair again adds no row.
  EXPECT_EQ(SqliteCli(database_, "SELECT count(*) FROM ImageKeywordJoin"), "4");  // one row per pair
  EXPECT_EQ(manager_->SetImageKeyword(-1, a, 1), E_INVALIDARG);
}

TEST_F(ArchiveKeywordsTest, SettingAnImagesKeywordsAddsAndMarksAsOneChange) {
  SqliteCli(database_, "INSERT INTO Images (IMG_FileName) VALUES ('a.jpg')");
  manager_->SetImageKeyword(1, Keyword(L"Beach"), kArchiveJoinFromFile);
  manager_->SetImageKeyword(1, Keyword(L"Dog"), kArchiveJoinFromFile);
  std::vector<intptr_t> heard;
  manager_->AddListener([](int32_t code, intptr_t argument, void* context) {
    if (code == kArchiveImageKeywordsChanged) static_cast<std::vector<intptr_t>*>(context)->push_back(argument);
  }, &heard);

  // The literal's own closing zero supplies the second zero that ends the list. Names are compared
  // without case, so nothing changes and no notice goes out.
  EXPECT_EQ(manager_->SetImageKeywords(1, L"beach\0DOG\0"), S_OK);  // the same in another case
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(manager_->SetImageKeywords(1, L"Beach\0Sea\0"), S_OK);
  EXPECT_EQ(Keywords(1), std::wstring(L"Beach\0Sea\0\0", 11));
  // Beach keeps its type from the file, Sea is joined as added, and Dog is marked as removed
  // instead of being deleted.
  EXPECT_EQ(SqliteCli(database_, "SELECT group_concat(KEY_Name || '=' || IKJ_joinType, ' ') FROM (SELECT * FROM "
                               "ImageKeywordJoin JOIN Keywords ON KEY_ID=IKJ_KeywordID ORDER BY KEY_Name)"),
            "Beach=1 Dog=3 Sea=2");
  EXPECT_EQ(heard, (std::vector<intptr_t>{1}));

  // Reading the keywords, then finding, adding and joining two new ones and marking two.
  for (int failing = 1; failing <= 15; ++failing) {
    // Each round fails one statement later, and all of them must leave the same state. The upper
    // bound may not exceed the number of statements the call runs, since a round without a failure
    // would return S_OK and stop the test.
    archive_rows::FailNthStatementForTesting(failing);
    const HRESULT result = manager_->SetImageKeywords(1, L"Sky\0Sand\0");
    // Disarmed before the checks, because Keywords below reads through the manager and could run
    // into the failure itself.
    archive_rows::FailNthStatementForTesting(0);
    ASSERT_EQ(result, E_FAIL) << failing;
    EXPECT_EQ(Keywords(1), std::wstring(L"Beach\0Sea\0\0", 11)) << failing;
    // Still Beach, Dog and Sea: a keyword row added before the failure is rolled back along with
    // the joins.
    EXPECT_EQ(SqliteCli(database_, "SELECT count(*) FROM Keywords"), "3") << failing;
  }
  // Failed calls send no notice, so only the earlier successful change has been heard.
  EXPECT_EQ(heard.size(), 1u);
  // The same change now succeeds, which shows that the failed rounds left no transaction open.
  EXPECT_EQ(manager_->SetImageKeywords(1, L"Sky\0Sand\0"), S_OK);
  EXPECT_EQ(Keywords(1), std::wstring(L"Sand\0Sky\0\0", 10));
  EXPECT_EQ(manager_->SetImageKeywords(-1, nullptr), E_INVALIDARG);
}

}  // namespace
