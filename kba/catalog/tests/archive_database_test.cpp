// SPDX-License-Identifier: GPL-3.0-or-later
// The archive database: creation, opening with its version row, one manager per file, and
// the preview connection.
#include <gtest/gtest.h>

#include <filesystem>

#include "kba/catalog/archive_manager.h"
#include "kba/catalog/archive_records.h"
#include "kba/catalog/tests/archive_test_support.h"
#include "kba/media_context.h"
#include "platform/com/malloc.h"
#include "tests/support/started_media.h"

namespace {

using kba_archive_test::NewArchiveFolder;
using kelvo::test::SqliteCli;
namespace fs = std::filesystem;

// NewArchiveFolder has already created the database, so the test inspects that one first and then
// checks that creating again is refused.
TEST(ArchiveDatabase, CreationMakesTheTablesAndRefusesMissingFoldersAndExistingFiles) {
  const fs::path folder = NewArchiveFolder("archive_create");
  const fs::path database = folder / "kdadb.mdb";
  // The NOT LIKE condition leaves out SQLite's own tables, whose names start with sqlite.
  EXPECT_EQ(SqliteCli(database, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                              "WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name)"),
            "Authors ImageKeywordJoin Images Keywords Mediums Paths Previews Version");
  // A column added to or removed from Images must be followed here.
  EXPECT_EQ(SqliteCli(database, "SELECT count(*) FROM pragma_table_info('Images')"), "49");
  EXPECT_EQ(SqliteCli(database, "SELECT count(*) FROM Version"), "0");  // written by the first opening

  // The bytes are compared as well as the result code, to show that the refused creation did not
  // write to the existing file.
  const std::string before = kelvo::test::ReadFileBytes(database);
  EXPECT_EQ(KdaArchiveCreateDatabase(folder.wstring().c_str()), E_UNEXPECTED);
  EXPECT_EQ(kelvo::test::ReadFileBytes(database), before);
  EXPECT_EQ(KdaArchiveCreateDatabase((folder / "missing").wstring().c_str()), E_INVALIDARG);
  EXPECT_EQ(KdaArchiveCreateDatabase(L""), E_INVALIDARG);
  EXPECT_EQ(KdaArchiveCreateDatabase(nullptr), E_INVALIDARG);
}

TEST(ArchiveDatabase, ACreationThatFailsLeavesNoFile) {
  // A plain temporary folder, because NewArchiveFolder would already have put a database there.
  const fs::path folder = kelvo::test::MakeTempDir("archive_create_fails");
  archive_rows::FailNthStatementForTesting(7);
  EXPECT_EQ(KdaArchiveCreateDatabase(folder.wstring().c_str()), E_FAIL);
  // The setting outlasts the call it was made for; left on, it could make a later test in the same
  // process fail.
  archive_rows::FailNthStatementForTesting(0);
  EXPECT_FALSE(fs::exists(folder / "kdadb.mdb"));
}

TEST(ArchiveDatabase, TextColumnsCompareWithoutCase) {
  const fs::path database = NewArchiveFolder("archive_nocase") / "kdadb.mdb";
  SqliteCli(database, "INSERT INTO Keywords (KEY_Name) VALUES ('Sunset')");
  // The comparison ignores case, but the stored spelling is kept, as the next query shows.
  EXPECT_EQ(SqliteCli(database, "SELECT count(*) FROM Keywords WHERE KEY_Name='SUNSET'"), "1");
  EXPECT_EQ(SqliteCli(database, "SELECT KEY_Name FROM Keywords ORDER BY KEY_Name LIMIT 1"), "Sunset");
}

TEST(ArchiveDatabase, TheDatabasePathIsTheFolderAndTheFileName) {
  EXPECT_EQ(KdaArchiveDatabasePath(L"/media/Archive"), L"/media/Archive/kdadb.mdb");
  EXPECT_EQ(KdaArchiveDatabasePath(L"/media/Archive/"), L"/media/Archive/kdadb.mdb");
  // An empty folder gives an empty path and not "/kdadb.mdb", which would point at the root
  // folder.
  EXPECT_EQ(KdaArchiveDatabasePath(L""), L"");
}

// Holds the opened managers in held_, so a test can open the same archive repeatedly and compare
// the plain pointers it gets back.
class ArchiveOpenTest : public StartedMedia {
 protected:
  void TearDown() override {
    // Managers go before the base tears down the context_ they were opened with.
    held_.clear();
    StartedMedia::TearDown();
  }

  // Opens and holds the manager for the test's lifetime.
  CKdaArchiveManager* Open(const fs::path& folder) {
    CKdaArchiveManager* manager = KdaArchiveOpen(context_, folder.wstring().c_str());
    // A failed opening returns null and is not held. Opening one archive twice adds two entries
    // for the same manager.
    if (manager) held_.emplace_back(manager);
    return manager;
  }

  std::vector<kp::ComPtr<CKdaArchiveManager>> held_;
};

TEST_F(ArchiveOpenTest, TheFirstOpeningWritesOneVersionRowAndPassesTheWriteTest) {
  const fs::path folder = NewArchiveFolder("archive_open");
  CKdaArchiveManager* manager = Open(folder);
  ASSERT_NE(manager, nullptr);
  // S_FALSE is the answer no: the archive can be written.
  EXPECT_EQ(manager->IsReadOnly(), S_FALSE);
  EXPECT_EQ(manager->rootName(), folder.filename().wstring());
  EXPECT_EQ(std::wstring(manager->GetArchiveFolderPath()), folder.wstring());
  wchar_t* path = nullptr;
  ASSERT_EQ(manager->GetDatabasePath(&path), S_OK);
  EXPECT_EQ(std::wstring(path), (folder / "kdadb.mdb").wstring());
  // The caller owns the returned string and frees it with the COM task allocator.
  CoTaskMemFree(path);
  manager->CloseAll();
  // After the close there is no path to give. The pointer still held the freed string, so the null
  // below proves that the method resets it.
  EXPECT_EQ(manager->GetDatabasePath(&path), S_FALSE);
  EXPECT_EQ(path, nullptr);

  ASSERT_NE(Open(folder), nullptr);  // a second opening adds no second row
  // A second row would show up as a second line of output and break the comparison.
  EXPECT_EQ(SqliteCli(folder / "kdadb.mdb", "SELECT VER_DBVersion, VER_Creator, VER_CreatorVersion, VER_WriteTest "
                                          "FROM Version"),
            "1|Kelvo Lumiva 13|13.0.1.5|1");
}

// Opens the folder under its own name, with "/." added and through a symbolic link, and expects
// the same pointer each time.
TEST_F(ArchiveOpenTest, EverySpellingOfOneFileSharesOneManager) {
  const fs::path folder = NewArchiveFolder("archive_shared");
  const fs::path link = folder.parent_path() / (folder.filename().string() + "-link");
  fs::create_directory_symlink(folder, link);
  CKdaArchiveManager* manager = Open(folder);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Open(folder / "."), manager);
  EXPECT_EQ(Open(link), manager);
  // Paths keep their case: another spelling of the case is another folder.
  EXPECT_EQ(KdaArchiveOpen(context_, (folder.parent_path() / "ARCHIVE_SHARED").wstring().c_str()), nullptr);
}

TEST_F(ArchiveOpenTest, DatabasesOfAnotherVersionOrNoneDoNotOpen) {
  // The text goes into the SQL unquoted, so "NULL" inserts a row that has no version, not the
  // word.
  for (const char* version : {"2", "NULL"}) {
    const fs::path folder = NewArchiveFolder("archive_version");
    SqliteCli(folder / "kdadb.mdb", std::string("INSERT INTO Version (VER_DBVersion) VALUES (") + version + ")");
    EXPECT_EQ(Open(folder), nullptr) << version;
    // Still 0: an archive that is refused must not have been written to.
    EXPECT_EQ(SqliteCli(folder / "kdadb.mdb", "SELECT VER_WriteTest FROM Version"), "0") << version;
  }
  const fs::path notADatabase = kelvo::test::MakeTempDir("archive_garbage");
  kelvo::test::WriteFileBytes(notADatabase / "kdadb.mdb", "not a database at all");
  EXPECT_EQ(Open(notADatabase), nullptr);
  // Opening does not create a database where there is none.
  EXPECT_EQ(Open(kelvo::test::MakeTempDir("archive_empty")), nullptr);
}

TEST_F(ArchiveOpenTest, ThePreviewConnectionIsASecondConnectionThatLivesUntilTheClose) {
  const fs::path folder = NewArchiveFolder("archive_preview");
  CKdaArchiveManager* manager = Open(folder);
  ASSERT_NE(manager, nullptr);
  sqlite3* preview = manager->GetPreviewConnection();
  ASSERT_NE(preview, nullptr);
  EXPECT_NE(preview, manager->GetConnection());
  // The connection is kept after the first request, so asking again opens no third one.
  EXPECT_EQ(manager->GetPreviewConnection(), preview);
  KluSqliteStatement query;
  query.Prepare(preview, "SELECT VER_DBVersion FROM Version");
  ASSERT_EQ(query.Step(), SQLITE_ROW);
  EXPECT_EQ(query.ColumnInt(0), 1);
  // The statement belongs to the preview connection, and SQLite does not fully close a connection
  // that still has unfinished statements; it has to go before CloseAll.
  query.Finalize();
  manager->CloseAll();
  // Once closed, the manager does not open a new preview connection on request.
  EXPECT_EQ(manager->GetPreviewConnection(), nullptr);
}

}  // namespace
