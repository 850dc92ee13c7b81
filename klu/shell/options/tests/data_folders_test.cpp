// SPDX-License-Identifier: GPL-3.0-or-later
// The application's folders: derived from the data folder, made on demand, the keywords
// folder hidden and carried over, the derived folders filled from the previous data folder or
// with the older version's data the user chose at the first start, and the defaults taken
// where a folder cannot be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/album.h"
#include "kba/runtime.h"
#include "klu/shell/carry_over/carry_over.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/files.h"
#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs CKluCoordinator against real folders and checks what ends up on disk. The suite starts the
// Kba runtime and loads the resource module once, while each test gets its own temporary root and
// resets the carry-over choices afterwards. PlantDataFolder and ExpectFilledFrom work as a pair:
// the first writes a mark into a data folder's files and database, the second looks for that mark
// in the folder that should have received them. Some tests also use Documents and Pictures below
// HOME and the current user's registry, so HOME must be set.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

class DataFolders : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    KbaInit();
    module_ = LoadLibraryW(Wide(kelvo::test::TestBinDir() / "KLURes.res").c_str());
    // A failed assertion returns from this function, so the resource handle is set only for a
    // loaded module.
    ASSERT_NE(module_, nullptr);
    AfxSetResourceHandle(module_);
  }
  static void TearDownTestSuite() {
    // The handle is cleared before the library is freed, so that it does not refer to an unloaded
    // module.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
    KbaDone();
  }
  void SetUp() override { root_ = kelvo::test::MakeTempDir("data"); }
  // The choices are reached through a reference and outlive a test; without this reset, those set
  // by one test would apply to the next one in the same process.
  void TearDown() override { GetCarryOverChoices() = {}; }

  // A data folder as an older version or the previous location left it: a folder in each
  // general subfolder, an HTML site project, the archive's database with one row and a
  // subfolder, and the keyword file.
  static void PlantDataFolder(const fs::path& data, const std::string& mark) {
    // Creating "Archive/12" also makes "Archive", which the database below needs as its folder.
    for (const char* folder : {"Albums/a", "Disc Albums/d", "Web Sites/site", "Archive/12", "_@Keywords"}) {
      fs::create_directories(data / folder);
    }
    kelvo::test::WriteFileBytes(data / "Albums/a/album.txt", mark);
    kelvo::test::WriteFileBytes(data / "Web Sites/site/_@KdaAlbumData.kda", "[HtmlSite]\r\nTitle=" + mark + "\r\n");
    kelvo::test::WriteFileBytes(data / "_@Keywords/keywords.xml", mark);
    // The mark is put into the SQL text as it is, so it must not contain a single quote.
    kelvo::test::SqliteCli(data / "Archive/kdadb.mdb", "CREATE TABLE Mediums (MED_Name TEXT); INSERT INTO Mediums VALUES ('" +
                                                          mark + "');");
  }
  // What the derived and keywords folders of a data folder hold of a planted one.
  static void ExpectFilledFrom(const fs::path& data, const std::string& mark) {
    EXPECT_EQ(kelvo::test::ReadFileBytes(data / "Albums/a/album.txt"), mark);
    EXPECT_TRUE(fs::is_directory(data / "Disc Albums/d"));
    // The mark is only part of this file, as the title of the project, so it is searched for
    // instead of compared with the whole content.
    EXPECT_NE(kelvo::test::ReadFileBytes(data / "Web Sites/site/_@KdaAlbumData.kda").find(mark), std::string::npos);
    EXPECT_EQ(kelvo::test::SqliteCli(data / "Archive/kdadb.mdb", "SELECT MED_Name FROM Mediums"), mark);
    EXPECT_TRUE(fs::is_directory(data / "Archive/12"));
    EXPECT_EQ(kelvo::test::ReadFileBytes(data / "_@Keywords/keywords.xml"), mark);
  }

  static bool Hidden(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing folder would
    // count as hidden.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
  }
  static int ForceHide(const std::wstring& folder) {
    tagKdaAlbumAttr attr{};
    // The mask selects the one attribute asked for. As the record starts zeroed, 0 also comes back
    // when the call fills in nothing.
    attr.mask = KDA_ALBUM_FORCE_HIDE;
    KdaAlbumGetAlbumAttrW(folder.c_str(), &attr);
    return attr.forceHide;
  }

  static HMODULE module_;
  fs::path root_;
};

HMODULE DataFolders::module_ = nullptr;

TEST_F(DataFolders, TheDataFolderDerivesItsFoldersAndMakesThemOnDemand) {
  CKluCoordinator options;
  // Changes from construction are dropped, so the bit checked below can only come from
  // SetDataFolder.
  options.ClearChanges();
  options.SetDataFolder(Wide(root_ / "Data").c_str());
  EXPECT_EQ(OC_DATA_FOLDER, options.ChangeMask & OC_DATA_FOLDER);
  // The folder was set without a closing slash; the getters return it, and the folders derived
  // from it, with one.
  const std::wstring data = Wide(root_ / "Data") + L"/";
  EXPECT_EQ(data, options.GetDataFolder(false));
  EXPECT_EQ(data + L"_@Keywords/", options.GetKeywordsDataFolder(false));
  EXPECT_EQ(data + L"Albums/", options.GetDerivedFolder1(false));
  EXPECT_EQ(data + L"Archive/", options.GetDerivedFolder4(false));
  EXPECT_FALSE(fs::exists(root_ / "Data")) << "nothing is made without a check";

  // The result concerns the keyword storage, not the folders: this call returns false and still
  // makes all five folders and a keyword file, which lets the second call return true.
  EXPECT_FALSE(options.EnsureDataFolders(nullptr)) << "no keyword storage yet";
  for (const char* name : {"Albums", "Disc Albums", "Web Sites", "Archive", "_@Keywords"}) {
    EXPECT_TRUE(fs::is_directory(root_ / "Data" / name)) << name;
  }
  const std::wstring keywords = options.GetKeywordsDataFolder(false);
  EXPECT_TRUE(Hidden(keywords));
  EXPECT_EQ(1, ForceHide(keywords));
  EXPECT_NE(kelvo::test::ReadFileBytes(root_ / "Data/_@Keywords/keywords.xml").find("<keywords version=\"2.0\">"),
            std::string::npos)
      << "a new keywords folder receives a keyword file";
  // Different content replaces the new file, so that the next call would be caught if it wrote the
  // file again.
  kelvo::test::WriteFileBytes(root_ / "Data/_@Keywords/keywords.xml", "<keywords/>");
  EXPECT_TRUE(options.EnsureDataFolders(nullptr));
  EXPECT_EQ(kelvo::test::ReadFileBytes(root_ / "Data/_@Keywords/keywords.xml"), "<keywords/>");

  kp::ComPtr<IKluPath> path;
  EXPECT_TRUE(options.GetDerivedShellPath2(path, true));
  EXPECT_TRUE(path);
  // Without a data folder there is nothing to derive from, even when a check is asked for. The
  // path still holds the result of the call above, so the last expectation shows that a failed
  // call empties it.
  CKluCoordinator none;
  EXPECT_EQ(nullptr, none.GetDerivedFolder1(true));
  EXPECT_FALSE(none.GetDerivedShellPath1(path, true));
  EXPECT_FALSE(path);
}

TEST_F(DataFolders, AKeywordsFolderIsRemadeWhenItGoesAndCarriedToANewDataFolder) {
  CKluCoordinator options;
  options.SetDataFolder(Wide(root_ / "Old").c_str());
  options.EnsureDataFolders(nullptr);
  kelvo::test::WriteFileBytes(root_ / "Old/_@Keywords/keywords.xml", "<keywords><k n=\"Sea\"/></keywords>");
  fs::remove_all(root_ / "Old/_@Keywords");
  // Only the keywords folder is gone, not the data folder around it; the getter called with true
  // makes it again and hides it.
  const std::wstring keywords = options.GetKeywordsDataFolder(true);
  EXPECT_TRUE(fs::is_directory(root_ / "Old/_@Keywords"));
  EXPECT_TRUE(Hidden(keywords));

  // The removed file's content is lost, so it is written again to give the move below something to
  // carry.
  kelvo::test::WriteFileBytes(root_ / "Old/_@Keywords/keywords.xml", "<keywords><k n=\"Sea\"/></keywords>");
  options.SetDataFolder(Wide(root_ / "New").c_str());  // the previous folder's contents come along
  EXPECT_EQ("<keywords><k n=\"Sea\"/></keywords>", kelvo::test::ReadFileBytes(root_ / "New/_@Keywords/keywords.xml"));
}

TEST_F(DataFolders, ARedirectedKeywordStorageIsLeftAlone) {
  fs::create_directories(root_ / "Data/_@Keywords");
  // The redirector file is in place before the coordinator sees the folder. EnsureDataFolders then
  // succeeds at its first call, unlike with a new keywords folder, and sets neither the hidden
  // attribute nor the album's own flag.
  kelvo::test::WriteFileBytes(root_ / "Data/_@Keywords/keywordsredirector.txt", "/elsewhere");
  CKluCoordinator options;
  options.SetDataFolder(Wide(root_ / "Data").c_str());
  EXPECT_TRUE(options.EnsureDataFolders(nullptr));
  EXPECT_FALSE(Hidden(options.GetKeywordsDataFolder(false)));
  EXPECT_EQ(0, ForceHide(options.GetKeywordsDataFolder(false)));
}

TEST_F(DataFolders, FoldersThatCannotBeMadeFallBackToTheDefaults) {
  CKluCoordinator options;
  // Nothing can be created below /proc, even by root, so making this folder fails whatever rights
  // the test runs with.
  options.SetMyPicturesFolder(L"/proc/no-such-drive/Photos");
  options.ClearChanges();
  const std::wstring home = kp::Utf8ToWide(std::getenv("HOME"));
  EXPECT_EQ(home + L"/Pictures", options.GetMyPicturesFolder(true));
  // The change made by SetMyPicturesFolder was cleared above, so this bit shows that falling back
  // to the default is itself recorded as a change.
  EXPECT_EQ(OC_MYPICTURES, options.ChangeMask & OC_MYPICTURES);
  EXPECT_TRUE(fs::is_directory(fs::path(std::getenv("HOME")) / "Pictures"));

  options.SetDataFolder(L"/proc/no-such-drive/Data");
  EXPECT_EQ(home + L"/Documents/KLU13/", options.GetDataFolder(true));
  // The fallback has replaced the stored data folder, so the keywords folder follows it without
  // another check.
  EXPECT_EQ(home + L"/Documents/KLU13/_@Keywords/", options.GetKeywordsDataFolder(false));

  CKluCoordinator fresh;
  // This coordinator never had a folder set; the getters called with false then show that the
  // defaults were stored, not just made on disk.
  fresh.EnsureDefaultFolders(false);
  EXPECT_EQ(home + L"/Pictures", fresh.GetMyPicturesFolder(false));
  EXPECT_EQ(home + L"/Documents/KLU13/", fresh.GetDataFolder(false));
  EXPECT_TRUE(fs::is_directory(fs::path(std::getenv("HOME")) / "Documents/KLU13/_@Keywords"));
}

TEST_F(DataFolders, AMovedDataFolderFillsItsNewFoldersFromThePreviousOneWhateverTheChoices) {
  PlantDataFolder(root_ / "Old", "moved");
  CKluCoordinator options;
  options.SetDataFolder(Wide(root_ / "Old").c_str());
  // No choice is set and EnsureDataFolders is not called: setting a second data folder is enough
  // to bring the contents over.
  options.SetDataFolder(Wide(root_ / "New").c_str());
  ExpectFilledFrom(root_ / "New", "moved");
}

TEST_F(DataFolders, AtTheFirstStartTheChosenDataOfTheNewestOlderVersionFillTheNewFolders) {
  const fs::path documents = fs::path(std::getenv("HOME")) / "Documents";
  // Whatever HOME's Documents held is deleted, here and again at the end. Folders left by another
  // test, such as KLU13, therefore cannot influence which older version is found.
  fs::remove_all(documents);
  PlantDataFolder(documents / "KLU11", "eleven");
  // As text "KLU9" sorts after "KLU11", so the mark "eleven" is found later only if the versions
  // are compared as numbers.
  PlantDataFolder(documents / "KLU9", "nine");
  // The keyword file is found through the older version's stored data folder.
  HKEY key = nullptr;
  const std::wstring older = Wide(documents / "KLU11");
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\KELVO\\Kelvo Lumiva 11\\Preferences\\Folders", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminating zero.
  RegSetValueExW(key, L"DataFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(older.c_str()),
                 static_cast<DWORD>((older.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);

  // The older data are already in place but no choice is set, so the new folders must stay empty.
  // A data folder of its own keeps this run apart from the one below.
  CKluCoordinator unchosen;
  unchosen.SetDataFolder(Wide(root_ / "Unchosen").c_str());
  unchosen.EnsureDataFolders(nullptr);
  EXPECT_TRUE(fs::is_empty(root_ / "Unchosen/Albums"));
  EXPECT_FALSE(fs::exists(root_ / "Unchosen/Archive/12"));

  // The choices must be set before the second coordinator makes its folders, as they decide what
  // is copied into them.
  GetCarryOverChoices() = {.archiveDatabase = true, .keywordFile = true, .firstDataSubfolder = true,
                           .secondDataSubfolder = true, .htmlSites = true};
  CKluCoordinator options;
  options.SetDataFolder(Wide(root_ / "Data").c_str());
  options.EnsureDataFolders(nullptr);
  // The stored folder is needed only while the folders are filled; removing the key keeps later
  // tests from finding an older version through it.
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KELVO\\Kelvo Lumiva 11\\Preferences\\Folders");
  ExpectFilledFrom(root_ / "Data", "eleven");
  fs::remove_all(documents);
}

}  // namespace
