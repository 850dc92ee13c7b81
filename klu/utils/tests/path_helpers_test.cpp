// SPDX-License-Identifier: GPL-3.0-or-later
// Path taking apart, validation and resolution on POSIX paths, unique names, file comparison,
// root removal, the name of an open file, side files and starting programs without a shell.
#include "klu/utils/path_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/utils/text_helpers.h"
#include "platform/win/file_handles.h"
#include "platform/win/module.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class PathHelpers : public testing::Test {
 protected:
  // One test counts the entries of this folder, so it has to start out empty.
  void SetUp() override { root_ = kelvo::test::MakeTempDir("path_helpers"); }
  std::wstring Path(const std::string& name) const { return (root_ / name).wstring(); }
  void Touch(std::initializer_list<const char*> names) {
    for (const char* name : names) kelvo::test::WriteFileBytes(root_ / name, "x");
  }

  fs::path root_;
};

TEST_F(PathHelpers, PathsAreTakenApartAndNormalised) {
  wchar_t out[MAX_PATH];
  // The folder keeps its trailing slash, so folder and file name put together give the path again.
  // A bare name has an empty folder.
  GetFolderOfPath(L"/a/b.jpg", out);
  EXPECT_STREQ(out, L"/a/");
  GetFileNameOfPath(L"/a/b.jpg", out);
  EXPECT_STREQ(out, L"b.jpg");
  GetFolderOfPath(L"b.jpg", out);
  EXPECT_STREQ(out, L"");
  // A backslash counts as a separator too: in /a\b it stands at index 2. The narrow variant below
  // returns a pointer to the slash itself, not to the name after it.
  EXPECT_EQ(FindLastSlashIndex(L"/a\\b"), 2);
  EXPECT_EQ(FindLastSlashIndex(L"ab"), -1);
  EXPECT_STREQ(FindLastSlashA("/a\\b/c"), "/c");
  EXPECT_TRUE(EndsWithSlash(L"/a/"));
  EXPECT_FALSE(EndsWithSlash(L"/a"));
  EXPECT_TRUE(IsJpegFileName(L"/x/IMG.Jpeg"));

  struct Case {
    const wchar_t* path;
    BOOL add_slash, trim, drop_dots, canonicalize;
    BOOL result;
    const wchar_t* expected;
  };
  // In the first case the outer blanks go, "Photos  " loses the blanks before its slash, and
  // "2010.. " loses its blank and dots. The blank after the last slash belongs to the name "
  // a.jpg" and stays. In the last case the path climbs above the root, which fails, and the buffer
  // is not looked at.
  const Case cases[] = {
      {L"  /Photos  /2010.. / a.jpg ", FALSE, TRUE, TRUE, TRUE, TRUE, L"/Photos/2010/ a.jpg"},
      // Blanks go only before the native separator: a backslash becomes one afterwards.
      {L"/a  \\b", FALSE, TRUE, TRUE, TRUE, TRUE, L"/a  /b"},
      {L"/a/./b/../c", FALSE, FALSE, FALSE, TRUE, TRUE, L"/a/c"},
      {L"/a", TRUE, FALSE, FALSE, FALSE, TRUE, L"/a/"},
      {L"/../x", FALSE, TRUE, TRUE, TRUE, FALSE, nullptr},
  };
  for (const Case& c : cases) {
    wchar_t path[MAX_PATH];
    // NormalizePath works in the buffer it is given, so each case needs a writable copy.
    SafeWcsNCpy(path, c.path, MAX_PATH);
    EXPECT_EQ(NormalizePath(path, MAX_PATH, c.add_slash, c.trim, c.drop_dots, c.canonicalize), c.result) << c.path;
    if (c.expected) {
      EXPECT_STREQ(path, c.expected);
    }
  }
  wchar_t path[MAX_PATH] = L"/a/b/";
  // The trailing slash of /a/b/ does not count as an empty component: b is removed, and the slash
  // before it stays.
  EXPECT_TRUE(RemoveLastPathComponent(path, FALSE));
  EXPECT_STREQ(path, L"/a/");
  wchar_t root[MAX_PATH] = L"/";
  RemoveTrailingSlashKeepRoot(root);
  EXPECT_STREQ(root, L"/");
  // The root has no component to remove. The FALSE lets a caller that climbs folder by folder stop
  // there.
  EXPECT_FALSE(RemoveLastPathComponent(root, FALSE));
}

TEST_F(PathHelpers, ValidationAndResolutionFollowPosixRules) {
  struct Valid {
    const wchar_t* path;
    BOOL valid, absolute, named;
  };
  // A path that ends in a slash is valid but names no file, so /srv/share/ gives FALSE for named.
  // An empty component as in a//b, a control character, blanks alone and a climb above the root
  // make the whole path invalid.
  const Valid valid_cases[] = {
      {L"a/b", TRUE, FALSE, TRUE},    {L"/srv/share", TRUE, TRUE, TRUE},  {L"/srv/share/", TRUE, TRUE, FALSE},
      {L"/a:b?*", TRUE, TRUE, TRUE},  // only '/' and NUL are refused in a name
      {L"a//b", FALSE, FALSE, FALSE}, {L"/a/\001b", FALSE, FALSE, FALSE}, {L"   ", FALSE, FALSE, FALSE},
      {L"", FALSE, FALSE, FALSE},     {L"/..", FALSE, FALSE, FALSE},
  };
  for (const Valid& c : valid_cases) {
    // Both start as 2, which is neither TRUE nor FALSE, so a result that was never written fails
    // the comparison. For a refused path they are not compared.
    BOOL absolute = 2, named = 2;
    EXPECT_EQ(IsValidPath(c.path, &absolute, &named), c.valid) << c.path;
    if (c.valid) {
      EXPECT_EQ(absolute, c.absolute) << c.path;
      EXPECT_EQ(named, c.named) << c.path;
    }
  }
  EXPECT_FALSE(IsValidPath(nullptr));

  struct Resolve {
    const wchar_t* base;
    const wchar_t* path;
    BOOL result;
    const wchar_t* expected;
  };
  // A relative path is joined to the base and then reduced: /base/../x becomes /x. An absolute
  // path ignores the base. /srv/sh/d has three levels, so four steps up leave the root and fail; a
  // relative path also fails when its base is empty or relative.
  const Resolve resolve_cases[] = {
      {L"/base", L"../x", TRUE, L"/x"},
      {L"/base", L"/x", TRUE, L"/x"},
      {L"/base/", L"a/./b", TRUE, L"/base/a/b"},
      {L"", L"/x", TRUE, L"/x"},
      {L"/srv/sh/d", L"../../../../x", FALSE, nullptr},
      {L"", L"x", FALSE, nullptr},
      {L"base", L"x", FALSE, nullptr},
  };
  for (const Resolve& c : resolve_cases) {
    wchar_t out[MAX_PATH] = L"?";
    EXPECT_EQ(ResolvePath(c.base, c.path, out, nullptr, FALSE), c.result) << c.base << " + " << c.path;
    if (c.expected) {
      EXPECT_STREQ(out, c.expected);
    }
  }
  wchar_t out[MAX_PATH];
  EXPECT_FALSE(ResolvePath(nullptr, L"x", out, nullptr, FALSE));
  // The last argument asks for a closing slash, so x under /base becomes /base/x/.
  EXPECT_TRUE(ResolvePath(L"/base", L"x", out, nullptr, TRUE));
  EXPECT_STREQ(out, L"/base/x/");
}

TEST_F(PathHelpers, UniqueNamesCountOnFromTheNameOrFromTwo) {
  Touch({"photo.jpg", "photo (7).jpg", "photo (2).jpg"});
  fs::create_directory(root_ / "b.c");
  struct Case {
    const char* name;
    BOOL as_folder;
    const char* expected;
  };
  // For photo.jpg the count starts at 2, which is taken, and stops at 3 although 7 exists as well.
  // A name that already carries a number counts on from it, 7 to 8. For a folder the dot starts no
  // extension, so the number goes after the whole name b.c.
  const Case cases[] = {
      {"new.jpg", FALSE, "new.jpg"},
      {"photo.jpg", FALSE, "photo (3).jpg"},
      {"photo (7).jpg", FALSE, "photo (8).jpg"},
      {"b.c", TRUE, "b.c (2)"},
  };
  for (const Case& c : cases) {
    wchar_t out[MAX_PATH];
    // With FALSE at the end the name is only looked up, not created, so one case cannot change the
    // result of the next.
    EXPECT_TRUE(MakeUniqueFileName(Path(c.name).c_str(), c.as_folder, out, MAX_PATH, FALSE)) << c.name;
    EXPECT_EQ(std::wstring(out), Path(c.expected));
  }
  // Reserving creates the name, so the next search passes it by.
  wchar_t out[MAX_PATH];
  ASSERT_TRUE(MakeUniqueFileName(Path("photo.jpg").c_str(), FALSE, out, MAX_PATH, TRUE));
  EXPECT_EQ(std::wstring(out), Path("photo (3).jpg"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "photo (3).jpg"));
  ASSERT_TRUE(MakeUniqueFileName(Path("photo.jpg").c_str(), FALSE, out, MAX_PATH, TRUE));
  EXPECT_EQ(std::wstring(out), Path("photo (4).jpg"));
  // A folder that is not there cannot hold the reserved name: the search ends.
  EXPECT_FALSE(MakeUniqueFileName(Path("gone/photo.jpg").c_str(), FALSE, out, MAX_PATH, TRUE) &&
               PathExists(Path("gone/photo.jpg").c_str()));
}

TEST_F(PathHelpers, FilesFoldersAndOpenHandles) {
  std::string bytes(1000000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  kelvo::test::WriteFileBytes(root_ / "big1", bytes);
  kelvo::test::WriteFileBytes(root_ / "big2", bytes);
  std::string small(100, 'a');
  kelvo::test::WriteFileBytes(root_ / "small1", small);
  // The two small files have the same size and differ in their last byte alone, so neither the
  // size nor the beginning can decide. The file called short differs in size only.
  small.back() = 'b';
  kelvo::test::WriteFileBytes(root_ / "small2", small);
  kelvo::test::WriteFileBytes(root_ / "short", std::string(99, 'a'));
  EXPECT_TRUE(FilesAreIdentical(Path("big1").c_str(), Path("big2").c_str()));
  EXPECT_FALSE(FilesAreIdentical(Path("small1").c_str(), Path("small2").c_str()));
  EXPECT_FALSE(FilesAreIdentical(Path("small1").c_str(), Path("short").c_str()));
  EXPECT_FALSE(FilesAreIdentical(Path("small1").c_str(), Path("missing").c_str()));

  EXPECT_TRUE(IsFolderWritable(root_.wstring().c_str()));
  EXPECT_FALSE(IsFolderWritable(Path("missing").c_str()));
  // Only the five files written above may be there: the check for a writable folder must leave no
  // trial file behind, and must not create the missing folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 5);

  EXPECT_TRUE(DirectoryExists(L"/file.txt", TRUE));
  // The missing parents x and x/y are created on the way to z.
  EXPECT_TRUE(CreateFolderPath(Path("x/y/z").c_str(), FALSE, FALSE));
  EXPECT_TRUE(fs::is_directory(root_ / "x/y/z"));

  const HANDLE file =
      CreateFileW(Path("big1").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  wchar_t name[MAX_PATH];
  EXPECT_TRUE(GetFileNameFromHandle(file, name));
  // The name found through the handle is compared with the canonical path, because the temporary
  // folder may itself be reached through a symbolic link.
  EXPECT_EQ(fs::path(name), fs::canonical(root_ / "big1"));
  CloseHandle(file);
}

TEST_F(PathHelpers, RootEntriesLeaveAList) {
  // Entries end with a zero and an empty entry ends the list; the literal adds that last zero
  // itself. // counts as the root just like /, so /a and /b/x move together to the front.
  wchar_t list[] = L"/\0/a\0//\0/b/x\0";
  EXPECT_EQ(RemoveRootPaths(list), L'/');
  EXPECT_EQ(std::wstring(list, 9), std::wstring(L"/a\0/b/x\0\0", 9));
  wchar_t roots[] = L"/\0//\0";
  // The return value is the first character of what is left, so zero tells the caller that no
  // entry remains.
  EXPECT_EQ(RemoveRootPaths(roots), L'\0');
}

TEST_F(PathHelpers, MountPointsAndTheHomeFolderLeaveAListOfFoldersToDelete) {
  // A mount point from the mount table other than the root, and the home folder.
  std::wstring mount;
  for (const kp::MountedVolume& volume : kp::CurrentMountedVolumes()) {
    if (volume.root != L"/") mount = volume.root;
  }
  ASSERT_FALSE(mount.empty());
  const char* home = std::getenv("HOME");
  ASSERT_TRUE(home && *home);
  const std::wstring homeFolder = kp::Utf8ToWide(home);
  const std::wstring a = Path("a"), b = Path("b") + L"/";
  // Cutting the last character relies on the roots in the mount table ending in a slash. The
  // second case gives the mount without its slash and the home folder with one, and both must
  // still be recognised.
  const std::wstring mountBare = mount.substr(0, mount.size() - 1);
  struct Case {
    std::vector<std::wstring> given, left;
  };
  const Case cases[] = {
      {{L"/", a, mount, homeFolder, b}, {a, b}},
      {{mountBare, a, homeFolder + L"/"}, {a}},
      {{L"/", mount, homeFolder}, {}},
  };
  for (const Case& c : cases) {
    std::wstring list;
    for (const std::wstring& entry : c.given) list += entry + L'\0';
    list += L'\0';
    // The list is shortened in place, so the walk below reads the same buffer up to its first
    // empty entry. Entries that stay keep their spelling, such as the closing slash of b.
    const wchar_t first = RemoveRootPathsFromList(list.data());
    std::vector<std::wstring> left;
    for (const wchar_t* entry = list.c_str(); *entry; entry += std::wcslen(entry) + 1) left.emplace_back(entry);
    EXPECT_EQ(left, c.left) << kp::WideToUtf8(list);
    EXPECT_EQ(first, c.left.empty() ? L'\0' : c.left.front().front());
  }
}

TEST_F(PathHelpers, CompanionFilesOfARawPhoto) {
  Touch({"IMG_1.CR2", "IMG_1.CR2.exifbak", "IMG_1.thm", "IMG_1.wav", "IMG_1.JPG", "IMG_2.thm"});
  const CompanionFileOptions all{TRUE, TRUE, TRUE, TRUE, TRUE};
  // The list is allocated on the heap because DeleteCompanionFileList disposes of it at the end.
  // Both searches add to the same list.
  auto* list = new CompanionFileList;
  FindCompanionFiles(Path("IMG_1.CR2").c_str(), list, &all);
  FindCompanionFiles(Path("IMG_1.CR2").c_str(), list, nullptr);
  std::vector<std::wstring> names;
  for (const auto& entry : list->entries) names.push_back(fs::path(entry.path).filename().wstring());
  EXPECT_EQ(names.front(), L"IMG_1.CR2.exifbak");
  EXPECT_NE(std::find(names.begin(), names.end(), L"IMG_1.JPG"), names.end());
  // The photo is not its own companion, and IMG_2.thm belongs to another base name.
  EXPECT_EQ(std::find(names.begin(), names.end(), L"IMG_1.CR2"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), L"IMG_2.thm"), names.end());
  // The same-name search finds the other kinds again, and so does the second search.
  EXPECT_EQ(list->RemoveDuplicates(), 6);
  // Six removed and four left means that the two searches together had added ten entries. The four
  // are the exifbak, thm, wav and JPG files.
  EXPECT_EQ(list->entries.size(), 4u);
  DeleteCompanionFileList(list);
}

TEST_F(PathHelpers, ProgramsStartWithoutAShellAndFoldersAreFound) {
  // As on Windows, a result above 31 means that the program started, and a smaller one is an error
  // code. The name without a folder is looked up on the search path.
  EXPECT_GT(WinExecW(L"true", SW_HIDE), 31u);
  EXPECT_EQ(WinExecW(Path("missing-program --x").c_str(), SW_HIDE), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExecW(nullptr, SW_HIDE), 0u);

  wchar_t folder[MAX_PATH];
  GetProgramFolder(folder);
  std::wstring program = kp::ProgramDirectory();
  // ProgramDirectory ends in a separator and GetProgramFolder does not, so the last character goes
  // before the comparison.
  program.pop_back();
  EXPECT_EQ(std::wstring(folder), program);
  GetCurrentFolder(folder);
  EXPECT_EQ(fs::path(folder), fs::current_path());
}

}  // namespace
