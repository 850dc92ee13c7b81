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
#include "platform/win/text.h"

namespace {

using kba_archive_test::NewArchiveFolder;
using kba_archive_test::Sqlite3;
namespace fs = std::filesystem;

TEST(ArchiveMedium, AVolumeThatComesBackElsewhereIsMountedWhereItsFoldersAre) {
  const fs::path media = kelvo::test::MakeTempDir("archive_mounts");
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
  ASSERT_TRUE(medium.SetMountPath(card));  // its archived place wins
  EXPECT_EQ(medium.mountPath(), (media / "CARD/Photos").wstring());
  EXPECT_FALSE(medium.SetMountPath(L""));

  struct Case {
    std::wstring root;
    bool mounted;
  };
  const Case cases[] = {
      {card, true},
      {(media / "CARD").wstring(), true},
      {(media / "CARD/Photos/x").wstring() + L"/", false},  // a folder below the mount path
      {(media / "card").wstring() + L"/", false},           // paths keep their case
      {(media / "CA").wstring() + L"/", false},
  };
  for (const Case& test : cases) EXPECT_EQ(medium.IsMountedOn(test.root), test.mounted) << kp::WideToUtf8(test.root);

  ArchiveMedium fresh;
  std::wcscpy(fresh.row.path, L"/gone/volume/Nothing/Here");
  ASSERT_TRUE(fresh.SetMountPath(empty));
  EXPECT_EQ(fresh.mountPath(), empty);  // no archived folder below the root: the root itself
}

class ArchiveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    AddMedium(1234, "Holiday", "/media/user/CARD");
    AddMedium(99, "Scans", "/media/user/DISC");
    manager_ = kp::ComPtr<CKdaArchiveManager>(KdaArchiveOpen(context_, folder_.wstring().c_str()));
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    manager_.Reset();
    KdaContextClose(context_);
  }
  void AddMedium(int serial, const std::string& name, const std::string& path) {
    Sqlite3(database_, "INSERT INTO Mediums (MED_VolumeSerialNumber, MED_DisplayName, MED_Type, MED_Path) VALUES (" +
                           std::to_string(serial) + ", '" + name + "', 1, '" + path + "')");
  }
  std::vector<std::wstring> MediumNames() const {
    std::vector<std::wstring> names;
    for (const auto& medium : manager_->mediums()) names.emplace_back(medium->row.displayName);
    return names;
  }

  fs::path folder_ = NewArchiveFolder("archive_manager");
  fs::path database_ = folder_ / "kdadb.mdb";
  tagKdaContext* context_ = nullptr;
  kp::ComPtr<CKdaArchiveManager> manager_;
};

TEST_F(ArchiveManagerTest, TheMediumListIsReadOnceAndAgainOnlyOnReload) {
  EXPECT_EQ(MediumNames(), (std::vector<std::wstring>{L"Holiday", L"Scans"}));
  AddMedium(7, "Later", "/media/user/LATER");
  Sqlite3(database_, "INSERT INTO Mediums (MED_VolumeSerialNumber, MED_DisplayName) VALUES (NULL, 'Broken')");
  EXPECT_EQ(manager_->LoadMediums(false), S_OK);
  EXPECT_EQ(MediumNames().size(), 2u);
  EXPECT_EQ(manager_->LoadMediums(true), S_OK);
  EXPECT_EQ(MediumNames(), (std::vector<std::wstring>{L"Holiday", L"Scans", L"Later"}));  // the broken row is skipped
  ASSERT_NE(manager_->FindMedium(3), nullptr);
  EXPECT_EQ(std::wstring(manager_->FindMedium(3)->row.path), L"/media/user/LATER");
  EXPECT_EQ(manager_->FindMedium(-1), nullptr);
  EXPECT_EQ(manager_->FindMedium(42), nullptr);
}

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
        state->manager->RemoveListener(std::exchange(state->other, nullptr));  // while the notice is under way
      },
      &heard);
  heard.other = manager_->AddListener([](int32_t, intptr_t, void* calls) { ++*static_cast<int*>(calls); }, &otherCalls);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager_->AddListener(nullptr, nullptr), nullptr);

  manager_->MountBySerial(L"/media/user/CARD/", 1234);
  EXPECT_EQ(std::wstring(manager_->FindMedium(1)->mountPath()), L"/media/user/CARD");
  EXPECT_FALSE(manager_->FindMedium(2)->IsMounted());
  manager_->MountBySerial(L"/media/user/NEW/", 555);  // no medium of that serial: no notice
  manager_->UnmountByRoot(L"/media/user/DISC/");     // not mounted: no notice
  manager_->UnmountByRoot(L"/media/user/CARD/");
  EXPECT_FALSE(manager_->FindMedium(1)->IsMounted());
  EXPECT_EQ(heard.codes, (std::vector<int32_t>{kArchiveMountChanged, kArchiveMountChanged}));
  EXPECT_EQ(otherCalls, 0);
  manager_->RemoveListener(first);
  manager_->NotifyListeners(kArchiveMediumAdded, 0);
  EXPECT_EQ(heard.codes.size(), 2u);
}

TEST_F(ArchiveManagerTest, AChangeThatFailsAtAnyStatementRollsBackWhole) {
  for (int failing = 1; failing <= 3; ++failing) {
    manager_->BeginTransaction();
    archive_rows::FailNthStatementForTesting(failing);
    try {
      for (const wchar_t* name : {L"one", L"two", L"three"}) {
        ADOBKeywordRecord keyword;
        keyword.Init();
        std::wcscpy(keyword.name, name);
        keyword.PrepareForWrite();
        keyword.AddNew(manager_->GetConnection());
      }
      manager_->EndTransaction(false);
    } catch (const SqliteException&) {
      manager_->EndTransaction(true);
    }
    archive_rows::FailNthStatementForTesting(0);
    EXPECT_EQ(Sqlite3(database_, "SELECT count(*) FROM Keywords"), "0") << failing;
  }
  manager_->BeginTransaction();
  EXPECT_THROW(manager_->BeginTransaction(), SqliteException);
  ADOBKeywordRecord keyword;
  keyword.Init();
  std::wcscpy(keyword.name, L"kept");
  keyword.PrepareForWrite();
  keyword.AddNew(manager_->GetConnection());
  manager_->EndTransaction(false);
  EXPECT_EQ(Sqlite3(database_, "SELECT group_concat(KEY_Name) FROM Keywords"), "kept");
  EXPECT_THROW(manager_->EndTransaction(false), SqliteException);
}

TEST_F(ArchiveManagerTest, TheDescriptionIsReadOnItsOwn) {
  Sqlite3(database_, "INSERT INTO Images (IMG_FileName, IMG_TextDescription) VALUES ('a.jpg', 'Evening ''light''')");
  Sqlite3(database_, "INSERT INTO Images (IMG_FileName) VALUES ('b.jpg')");
  EXPECT_EQ(manager_->GetImageTextDescription(1), L"Evening 'light'");
  EXPECT_EQ(manager_->GetImageTextDescription(2), L"");
  EXPECT_EQ(manager_->GetImageTextDescription(-1), L"");
}

}  // namespace
