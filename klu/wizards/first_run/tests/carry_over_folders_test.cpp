// SPDX-License-Identifier: GPL-3.0-or-later
// The carry-over of older data folders into new data subfolders: the offline archive's
// database copied whole even while another connection holds rows only in its write-ahead log
// (read back by the sqlite3 program), its subfolders from version 9 on; the general subfolders
// from the newest older version only, without loose files; and the previous data folder taking
// precedence over the first start's choices.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/first_run/carry_over.h"
#include "klu/wizards/first_run/first_run.h"
#include "platform/win/text.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class CarryOverFolders : public ShellDialogTest {
 protected:
  CarryOverFolders() : ShellDialogTest("Software\\KELVO\\CarryOverFoldersTest") {}
  void SetUp() override {
    ShellDialogTest::SetUp();
    documents_ = fs::path(std::getenv("HOME")) / "Documents";
    fs::remove_all(documents_);
    GetCarryOverChoices() = {};
  }
  void TearDown() override {
    GetCarryOverChoices() = {};
    ShellDialogTest::TearDown();
  }
  fs::path VersionFolder(const char* version) const { return documents_ / version; }
  static std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

  fs::path documents_;
};

// An archive database of the version with one row per name, written by the sqlite3 program,
// and an archive subfolder "12" with a file and a hidden one ".cache".
void PlantArchive(const fs::path& archive, const std::string& names) {
  fs::create_directories(archive / "12");
  fs::create_directories(archive / ".cache");
  std::ofstream(archive / "12" / "preview.jpg") << "jpeg";
  kelvo::test::SqliteCli(archive / "kdadb.mdb", "CREATE TABLE Mediums (MED_Name TEXT); INSERT INTO Mediums VALUES " +
                                                    names + ";");
}

TEST_F(CarryOverFolders, TheArchiveOfVersionNineKeepsItsSubfoldersThatOfVersionEightDoesNot) {
  const struct {
    const char* version;
    bool subfolders;
  } cases[] = {{"KLU9", true}, {"KLU8", false}};
  for (const auto& c : cases) {
    fs::remove_all(documents_);
    PlantArchive(VersionFolder(c.version) / "Archive", "('" + std::string(c.version) + "')");
    const fs::path target = kelvo::test::MakeTempDir(std::string("archive_") + c.version);
    GetCarryOverChoices().archiveDatabase = true;
    CarryOverArchive(nullptr, Wide(target).c_str(), nullptr);
    EXPECT_EQ(kelvo::test::SqliteCli(target / "kdadb.mdb", "SELECT MED_Name FROM Mediums"), c.version);
    EXPECT_EQ(fs::exists(target / "12" / "preview.jpg"), c.subfolders) << c.version;
    EXPECT_FALSE(fs::exists(target / ".cache")) << c.version;
  }
}

TEST_F(CarryOverFolders, AnOpenArchiveArrivesWithTheRowsOfItsLog) {
  const fs::path archive = VersionFolder("KLU12") / "Archive";
  PlantArchive(archive, "('first')");
  sqlite3* open = nullptr;
  ASSERT_EQ(sqlite3_open((archive / "kdadb.mdb").c_str(), &open), SQLITE_OK);
  // The newer rows stay in the write-ahead log while the connection is open: a copy of the file
  // alone would not have them.
  ASSERT_EQ(sqlite3_exec(open,
                         "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                         "INSERT INTO Mediums VALUES ('second'), ('third');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const fs::path target = kelvo::test::MakeTempDir("archive_open");
  GetCarryOverChoices().archiveDatabase = true;
  CarryOverArchive(nullptr, Wide(target).c_str(), nullptr);
  sqlite3_close(open);
  EXPECT_EQ(kelvo::test::SqliteCli(target / "kdadb.mdb", "SELECT group_concat(MED_Name) FROM Mediums"),
            "first,second,third");
  EXPECT_EQ(kelvo::test::SqliteCli(target / "kdadb.mdb", "PRAGMA integrity_check"), "ok");
}

TEST_F(CarryOverFolders, WithoutTheChoiceNoArchiveIsCarriedOver) {
  PlantArchive(VersionFolder("KLU12") / "Archive", "('kept')");
  const fs::path target = kelvo::test::MakeTempDir("archive_unchosen");
  CarryOverArchive(nullptr, Wide(target).c_str(), nullptr);
  EXPECT_FALSE(fs::exists(target / "kdadb.mdb"));
}

TEST_F(CarryOverFolders, AGeneralSubfolderTakesTheNewestVersionsSubfoldersOnly) {
  for (const char* version : {"KLU11", "KLU9"}) {
    fs::create_directories(VersionFolder(version) / "Albums" / version);
    std::ofstream(VersionFolder(version) / "Albums" / version / "album.kda") << version;
    std::ofstream(VersionFolder(version) / "Albums" / "loose.txt") << version;
  }
  const fs::path target = kelvo::test::MakeTempDir("albums");
  GetCarryOverChoices().firstDataSubfolder = true;
  CarryOverDataSubfolderA(nullptr, Wide(target).c_str(), nullptr);
  EXPECT_TRUE(fs::exists(target / "KLU11" / "album.kda"));
  EXPECT_FALSE(fs::exists(target / "KLU9"));
  EXPECT_FALSE(fs::exists(target / "loose.txt"));
  // The second subfolder has its own choice, not set here.
  const fs::path second = kelvo::test::MakeTempDir("disc_albums");
  fs::create_directories(VersionFolder("KLU11") / "Disc Albums" / "disc");
  CarryOverDataSubfolderB(nullptr, Wide(second).c_str(), nullptr);
  EXPECT_TRUE(fs::is_empty(second));
}

TEST_F(CarryOverFolders, ThePreviousDataFolderComesFirstWhateverTheChoices) {
  const fs::path previous = kelvo::test::MakeTempDir("previous_data");
  fs::create_directories(previous / "Albums" / "moved");
  PlantArchive(previous / "Archive", "('moved')");
  fs::create_directories(VersionFolder("KLU12") / "Albums" / "older");
  const fs::path albums = kelvo::test::MakeTempDir("moved_albums"), archive = kelvo::test::MakeTempDir("moved_archive");
  CarryOverDataSubfolderA(nullptr, Wide(albums).c_str(), Wide(previous).c_str());
  CarryOverArchive(nullptr, Wide(archive).c_str(), Wide(previous).c_str());
  EXPECT_TRUE(fs::exists(albums / "moved"));
  EXPECT_FALSE(fs::exists(albums / "older"));
  EXPECT_EQ(kelvo::test::SqliteCli(archive / "kdadb.mdb", "SELECT MED_Name FROM Mediums"), "moved");
  EXPECT_TRUE(fs::exists(archive / "12" / "preview.jpg"));
}

}  // namespace
