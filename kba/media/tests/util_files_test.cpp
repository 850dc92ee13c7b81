// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kba/media/tests/guarded_buffer.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media/util.h"
#include "kba/media_util.h"
#include "kba/runtime/resource_modules.h"
#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kba_media_test::GuardedBuffer;

namespace {

// Checks the file, folder and resource-path helpers against a real folder tree and the registry.
// The first fixture gives each test a five-byte photo and an empty folder; its tests call a
// helper, then look at its answer, at the disk or at the journal records. The second fixture loads
// a resource module from a folder of its own as the base of the language lookup, so a test sets
// the language in the registry first and asks for the resources folder afterwards.
class UtilFiles : public testing::Test {
 protected:
  void SetUp() override {
    root_ = kelvo::test::MakeTempDir("util_files");
    kelvo::test::WriteFileBytes(root_ / "photo.jpg", "12345");
    fs::create_directory(root_ / "album");
  }

  std::wstring Path(const std::string& relative) const { return (root_ / relative).wstring(); }

  fs::path root_;
};

}  // namespace

TEST_F(UtilFiles, TellsFilesFromFolders) {
  // parent_folder is the answer when the second argument of KdaUtilFolderExistsW is TRUE: the
  // folder above the last component is enough. So missing.jpg passes, missing/photo.jpg does not,
  // and /photo.jpg passes because its parent is the file system root.
  struct Case {
    std::wstring path;
    BOOL file;
    BOOL folder;
    BOOL parent_folder;
  };
  const Case cases[] = {
      {Path("photo.jpg"), TRUE, FALSE, TRUE},
      {Path("album"), FALSE, TRUE, TRUE},
      {Path("album/"), FALSE, TRUE, TRUE},
      {Path("missing.jpg"), FALSE, FALSE, TRUE},
      {Path("missing/photo.jpg"), FALSE, FALSE, FALSE},
      {L"/photo.jpg", FALSE, FALSE, TRUE},
      {L"", FALSE, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(KdaUtilFileExistsW(c.path.c_str()), c.file);
    EXPECT_EQ(KdaUtilFileExistsA(fs::path(c.path).string().c_str()), c.file);
    EXPECT_EQ(KdaUtilFolderExistsW(c.path.c_str(), FALSE), c.folder);
    EXPECT_EQ(KdaUtilFolderExistsW(c.path.c_str(), TRUE), c.parent_folder);
    EXPECT_EQ(KdaUtilPathExistsW(c.path.c_str()), c.file || c.folder);
  }
  EXPECT_FALSE(KdaUtilFileExistsW(nullptr));
  EXPECT_FALSE(KdaUtilFileExistsA(nullptr));
  EXPECT_FALSE(KdaUtilFolderExistsW(nullptr, TRUE));
  EXPECT_FALSE(KdaUtilPathExistsW(nullptr));
}

TEST_F(UtilFiles, ReportsFolderSizeAsZero) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(KdaUtilGetFileAttributesEx(Path("photo.jpg").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  ASSERT_TRUE(KdaUtilGetFileAttributesEx(Path("album").c_str(), GetFileExInfoStandard, &data));
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  // data still holds the photo's size of 5 before the folder is queried, so the zero has to be
  // written by that call.
  EXPECT_EQ(data.nFileSizeLow, 0u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_FALSE(KdaUtilGetFileAttributesEx(Path("missing").c_str(), GetFileExInfoStandard, &data));
}

TEST_F(UtilFiles, DeletesWhatThePatternFinds) {
  // Matching ignores case, so *.tmp takes B.TMP as well; the folder sub.tmp matches by name but
  // has to stay.
  for (const char* name : {"a.tmp", "B.TMP", "keep.jpg"}) kelvo::test::WriteFileBytes(root_ / "album" / name, "x");
  fs::create_directory(root_ / "album" / "sub.tmp");
  EXPECT_TRUE(KdaUtilDeleteFiles(Path("album").c_str(), L"*.tmp"));
  EXPECT_FALSE(fs::exists(root_ / "album" / "a.tmp"));
  EXPECT_FALSE(fs::exists(root_ / "album" / "B.TMP"));
  EXPECT_TRUE(fs::exists(root_ / "album" / "keep.jpg"));
  EXPECT_TRUE(fs::is_directory(root_ / "album" / "sub.tmp"));

  EXPECT_FALSE(KdaUtilDeleteFiles(Path("album").c_str(), L"*.gif"));
  EXPECT_FALSE(KdaUtilDeleteFiles(Path("missing").c_str(), L"*"));
  // Found but not deletable still counts as found.
  chmod((root_ / "album" / "keep.jpg").c_str(), 0444);
  // POSIX unlink goes by the rights on the folder, which is writable here, so the helper itself
  // must heed the file's read-only mode.
  EXPECT_TRUE(KdaUtilDeleteFiles((Path("album") + L"/").c_str(), L"keep.jpg"));
  EXPECT_TRUE(fs::exists(root_ / "album" / "keep.jpg"));
}

TEST_F(UtilFiles, CreatesFolderPathWithMissingParents) {
  EXPECT_TRUE(KdaUtilCreateDirectoryPath(Path("new/a/b").c_str(), FALSE, FALSE));
  EXPECT_TRUE(fs::is_directory(root_ / "new/a/b"));

  // With the last argument TRUE the final component names a file, so only the folders above it are
  // made.
  EXPECT_TRUE(KdaUtilCreateDirectoryPath(Path("for file/x/photo.jpg").c_str(), FALSE, TRUE));
  EXPECT_TRUE(fs::is_directory(root_ / "for file/x"));
  EXPECT_FALSE(fs::exists(root_ / "for file/x/photo.jpg"));

  // Cleaned first: white space around components, Windows separators, dots.
  EXPECT_TRUE(KdaUtilCreateDirectoryPath((L"  " + Path("c ") + L"/d..\\.\\e\\..\\f\\ ").c_str(), TRUE, FALSE));
  // Here "c " becomes c, "d.." becomes d, the lone dot drops out, e is cancelled by the two dots
  // after it, and the blank after f vanishes. The path is resolved before folders are made, so e
  // must not appear on disk.
  EXPECT_TRUE(fs::is_directory(root_ / "c/d/f"));
  EXPECT_FALSE(fs::exists(root_ / "c/d/e"));

  EXPECT_TRUE(KdaUtilCreateDirectoryPath(Path("album").c_str(), FALSE, FALSE));
  EXPECT_TRUE(KdaUtilCreateDirectoryPath(L"/photo.jpg", FALSE, TRUE));
  // A plain file in the place of a folder is a failure, whether it is the last component or one on
  // the way.
  EXPECT_FALSE(KdaUtilCreateDirectoryPath(Path("photo.jpg").c_str(), FALSE, FALSE));
  EXPECT_FALSE(KdaUtilCreateDirectoryPath(Path("photo.jpg/sub").c_str(), FALSE, FALSE));
  EXPECT_FALSE(KdaUtilCreateDirectoryPath(L"", FALSE, FALSE));
  EXPECT_FALSE(KdaUtilCreateDirectoryPath(nullptr, FALSE, FALSE));
}

// Each folder it made is reported to the change journal, from the top down; folders that were
// there already are not.
TEST_F(UtilFiles, ReportsTheFoldersItCreates) {
  // This folder exists before the call, so creating shots/2024/june yields two records, not three.
  fs::create_directories(root_ / "shots");
  const kelvo::test::Listener listener;
  EXPECT_TRUE(KdaUtilCreateDirectoryPath(Path("shots/2024/june").c_str(), FALSE, FALSE));
  const std::vector<kelvo::test::Record> records = kelvo::test::ReadJournal();
  ASSERT_EQ(records.size(), 2u);
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].operation, L"chng") << i;
  EXPECT_EQ(records[0].subject, Path("shots/2024"));
  EXPECT_EQ(records[1].subject, Path("shots/2024/june"));
}

TEST_F(UtilFiles, ExportedFrontCreatesFolders) {
  EXPECT_TRUE(KdaUtilCreateDirectoryRecursiveW(nullptr, Path("front/one/file.txt").c_str(), TRUE, TRUE));
  EXPECT_TRUE(fs::is_directory(root_ / "front/one"));
  EXPECT_FALSE(KdaUtilCreateDirectoryRecursiveW(nullptr, Path("photo.jpg/x").c_str(), TRUE, FALSE));
}

namespace {

// The resources folder with a language: a guide file beside the base module of the language
// lookup names the registry value that holds the language code.
class UtilResourcesFolder : public testing::Test {
 protected:
  // suite.lng has to lie in the folder of the loaded module, hence the copy. Its text must match
  // the value name that SetLanguage writes.
  void SetUp() override {
    const fs::path folder = kelvo::test::MakeTempDir("resources");
    fs::copy_file(kelvo::test::BinDir() / "KBARes.res", folder / "KBARes.res");
    kelvo::test::WriteFileBytes(folder / "suite.lng", "LanguageValue\r\n");
    module_ = LoadLibraryW((folder / "KBARes.res").wstring().c_str());
    ASSERT_NE(module_, nullptr);
    resInitFromModule(module_);
  }

  // The lookup is given null before the library is freed, so that it is not left with the handle
  // of an unloaded module.
  void TearDown() override {
    resInitFromModule(nullptr);
    FreeLibrary(module_);
  }

  // The stored size includes the NUL, so an empty language writes one byte. A failed ASSERT leaves
  // only this helper; the calling test goes on.
  static void SetLanguage(const char* language) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\KELVO\\Language", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "LanguageValue", 0, REG_SZ, reinterpret_cast<const BYTE*>(language),
                             static_cast<DWORD>(std::strlen(language) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // size must not be negative, since the cast would turn -1 into a huge count; the check of -1
  // therefore calls the function directly. At size 0 there is no text to read.
  static std::wstring Folder(int size, BOOL relative, BOOL no_language, BOOL add_separator) {
    GuardedBuffer<wchar_t> buffer(static_cast<size_t>(size));
    KdaUtilGetResourcesFolder(buffer.get(), size, relative, no_language, add_separator);
    return size > 0 ? buffer.Text() : std::wstring();
  }

  HMODULE module_ = nullptr;
};

}  // namespace

TEST_F(UtilResourcesFolder, LiesAboveTheProgramFolderWithLanguage) {
  const std::wstring above = kelvo::test::TestBinDir().parent_path().wstring();
  SetLanguage("");
  EXPECT_EQ(Folder(4096, FALSE, FALSE, FALSE), above + L"/Resources");
  SetLanguage("deu");
  EXPECT_EQ(Folder(4096, FALSE, FALSE, TRUE), above + L"/Resources/deu/");
  EXPECT_EQ(Folder(4096, FALSE, TRUE, TRUE), above + L"/Resources/");
  EXPECT_EQ(Folder(4096, TRUE, FALSE, FALSE), L"../Resources/deu");
  // Twelve letters come back as nine although the buffer has room for more: the limit is on the
  // language code, not on the path.
  SetLanguage("abcdefghijkl");
  EXPECT_EQ(Folder(4096, TRUE, FALSE, FALSE), L"../Resources/abcdefghi");
}

TEST_F(UtilResourcesFolder, IsCutToItsBuffer) {
  SetLanguage("deu");
  const std::wstring full = L"../Resources/deu/";
  for (const size_t size : kba_media_test::BoundarySizes(full.size())) {
    const std::wstring text = Folder(static_cast<int>(size), TRUE, FALSE, TRUE);
    // A buffer of n units holds n - 1 and the NUL: the 17 units of full need 18, and at 17 the
    // last slash is lost. Size 0 is set apart because size - 1 would wrap and substr would return
    // all of full.
    EXPECT_EQ(text, full.substr(0, size == 0 ? 0 : size - 1)) << size;
  }
  KdaUtilGetResourcesFolder(nullptr, 10, TRUE, TRUE, TRUE);
  GuardedBuffer<wchar_t> untouched(4);
  KdaUtilGetResourcesFolder(untouched.get(), -1, TRUE, TRUE, TRUE);
  EXPECT_TRUE(untouched.Untouched());
}
