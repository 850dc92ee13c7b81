// SPDX-License-Identifier: GPL-3.0-or-later
// The carry-over of older data folders into new data subfolders: the offline archive's
// database copied whole even while another connection holds rows only in its write-ahead log
// (read back by the sqlite3 program), its subfolders from version 9 on; the general subfolders
// from the newest older version only, without loose files; and the previous data folder taking
// precedence over the first start's choices; HTML site projects copied without their output,
// their album data files (read back by Python's INI parser) pointing to the current templates.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/carry_over/carry_over.h"
#include "klu/shell/carry_over/steps_progress.h"
#include "platform/win/files.h"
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

// An HTML site project of an older version: its album data file names the template and lists
// the project's files, a sub-album has its own, and the generated output lies beside them.
void PlantHtmlSite(const fs::path& project) {
  fs::create_directories(project / "_!_Output");
  fs::create_directories(project / "day1");
  fs::create_directories(project / "pictures");
  std::ofstream(project / "_!_Output" / "index.html") << "<html/>";
  std::ofstream(project / "pictures" / "photo.jpg") << "jpeg";
  std::ofstream(project / "photo.jpg") << "jpeg";
  std::ofstream(project / "_@KdaAlbumData.kda")
      << "[HtmlSite]\r\nTemplatePath=C:\\Program Files\\Kelvo\\HTMLPublish\\blue.kht\r\n"
         "Title=Made with Kelvo Lumiva 9 (c) 2007\r\n[HtmlSite_SourceFiles]\r\n1=photo.jpg\r\n"
         "[HtmlSite_GeneratedFiles]\r\n1=index.html\r\n[HtmlSite_SpecialFiles]\r\n1=style.css\r\n";
  std::ofstream(project / "day1" / "_@KdaAlbumData.kda")
      << "[HtmlSite]\r\nTemplatePath=D:\\Templates\\SimpleViewer.kht\r\n[HtmlSite_SourceFiles]\r\n1=a.jpg\r\n";
}

// The sections of an album data file and its template path, as Python's INI parser reads them.
std::string AlbumData(const fs::path& file) {
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {"-c",
                           "import configparser,sys\n"
                           "c=configparser.ConfigParser(interpolation=None)\n"
                           "c.read(sys.argv[1],encoding='utf-8')\n"
                           "print(' '.join(c.sections()),c.get('HtmlSite','TemplatePath'),"
                           "c.get('HtmlSite','Title',fallback=''),sep='|',end='')",
                           file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

TEST_F(CarryOverFolders, HtmlSitesComeFromTheNewestOfVersionsTwelveToEightWithTheCurrentTemplates) {
  const std::string templates = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "HTMLPublish";
  const struct {
    const char* version;
    const char* mapped;  // null: not carried over
  } cases[] = {{"KLU11", "blue_cz.kht"}, {"KLU12", "blue_en.kht"}, {"KLU8", "blue_en.kht"}, {"KLU7", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    fs::remove_all(documents_);
    const fs::path project = VersionFolder(c.version) / "Web Sites" / "trip";
    PlantHtmlSite(project);
    const std::string original = kelvo::test::ReadFileBytes(project / "_@KdaAlbumData.kda");
    const fs::path target = kelvo::test::MakeTempDir(std::string("sites_") + c.version);
    GetCarryOverChoices().htmlSites = true;
    CarryOverHtmlSites(nullptr, Wide(target).c_str(), nullptr);
    if (!c.mapped) {
      EXPECT_TRUE(fs::is_empty(target));
      continue;
    }
    const fs::path copy = target / "trip";
    EXPECT_EQ(AlbumData(copy / "_@KdaAlbumData.kda"),
              "HtmlSite|" + templates + "/" + c.mapped + "|Made with Kelvo Lumiva 13 (c) 2010");
    EXPECT_EQ(AlbumData(copy / "day1" / "_@KdaAlbumData.kda"),
              "HtmlSite|" + templates + "/simpleviewer_" + (c.mapped + 5) + "|");
    EXPECT_EQ(kelvo::test::ReadFileBytes(copy / "photo.jpg"), "jpeg");
    EXPECT_EQ(kelvo::test::ReadFileBytes(copy / "pictures" / "photo.jpg"), "jpeg");
    EXPECT_FALSE(fs::exists(copy / "pictures" / "_@KdaAlbumData.kda")) << "a folder without album data gets none";
    EXPECT_FALSE(fs::exists(copy / "_!_Output"));
    EXPECT_NE(GetFileAttributesW(Wide(copy).c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "marked as an album folder";
    EXPECT_EQ(kelvo::test::ReadFileBytes(project / "_@KdaAlbumData.kda"), original) << "the older files stay";
  }
}

TEST_F(CarryOverFolders, HtmlSitesOfAMovedDataFolderKeepTheLanguageOfThisVersion) {
  const fs::path previous = kelvo::test::MakeTempDir("previous_sites");
  PlantHtmlSite(previous / "Web Sites" / "trip");
  const fs::path target = kelvo::test::MakeTempDir("moved_sites");
  CarryOverHtmlSites(nullptr, Wide(target).c_str(), Wide(previous).c_str());
  EXPECT_NE(AlbumData(target / "trip" / "_@KdaAlbumData.kda").find("/blue_en.kht|"), std::string::npos);
}

TEST_F(CarryOverFolders, ACancelledFolderCopyCopiesNoFurtherFolder) {
  const fs::path source = kelvo::test::MakeTempDir("cancel_source");
  fs::create_directories(source / "first");
  const fs::path target = kelvo::test::MakeTempDir("cancel_target");
  CBrowseProgress progress;
  ASSERT_TRUE(progress.CreateWithTitle(nullptr, StepsProgress::kTitle));
  progress.OnCancel();
  CopyDataFolderContents(Wide(source).c_str(), Wide(target).c_str(), &progress, 0, 0);
  progress.DestroyWindow();
  EXPECT_TRUE(fs::is_empty(target));
  CopyDataFolderContents(Wide(source).c_str(), Wide(target).c_str(), nullptr, 0, 0);
  EXPECT_TRUE(fs::is_directory(target / "first"));
}

}  // namespace
