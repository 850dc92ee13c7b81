// SPDX-License-Identifier: GPL-3.0-or-later
// The publisher's folder and file helpers and its number readers.
#include "klu/publish/html/publish_file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "klu/publish/html/tests/script_test_support.h"

namespace {

using script_test::TempFolder;
namespace fs = std::filesystem;

// Calls the helpers directly, without a script, and compares what they return and what they leave
// on the disk. Each file test builds its own temporary folders, so no test depends on another.
// Links planted in the trees lead to a separate folder, whose contents show whether a helper
// followed them.
TEST(PublishFileUtils, NumbersAndColoursAreReadAsTheSettingsWriteThem) {
  const struct {
    const wchar_t* text;
    int value;
  } cases[] = {{L"#123456", 5649426}, {L"0x1F", 31}, {L"0X1f", 31}, {L"255", 255},
               {L"abc", 0},           {L"", 0},      {L"-12", -12}, {L"#FF", 0xFF0000}};
  // The digits after '#' put red first while the value holds red in its low byte, so #123456 gives
  // 0x563412, which is 5649426. The short #FF counts as 0000FF, all blue, and gives 0xFF0000.
  for (const auto& c : cases) EXPECT_EQ(ParseColorOrNumber(c.text), c.value) << c.text;
  EXPECT_DOUBLE_EQ(ParseRealValue(L"2.5"), 2.5);
  EXPECT_DOUBLE_EQ(ParseRealValue(L"x"), 0.0);
  EXPECT_EQ(ParseIntValue(L"#000080"), 0x800000);
}

TEST(PublishFileUtils, FolderTreesAreMadeEveryLevelAndDeletedWithoutFollowingLinks) {
  TempFolder root, elsewhere;
  elsewhere.Write("keep.txt", "keep");
  EXPECT_TRUE(CreateFolderTree(root.wide("a/b/c/")));
  EXPECT_TRUE(fs::is_directory(root.path() / "a/b/c"));
  root.Write("a/file", "x");
  EXPECT_FALSE(CreateFolderTree(root.wide("a/file")));
  fs::create_symlink(elsewhere.path(), root.path() / "a/b/link");
  DeleteFolderTree(root.wide("a"));
  EXPECT_FALSE(fs::exists(root.path() / "a"));
  EXPECT_EQ(elsewhere.Read("keep.txt"), "keep");
  // These calls act on the real disk, so the refusal has to come before anything is deleted.
  for (const wchar_t* refused : {L"", L"/", L"relative/folder"}) {
    DeleteFolderTree(refused);
  }
  EXPECT_TRUE(fs::exists(root.path()));
}

TEST(PublishFileUtils, CopiesOverwriteKeepExtrasAndSkipLinks) {
  TempFolder source, target, secret;
  secret.Write("s.txt", "secret");
  source.Write("a.txt", "new");
  source.Write("sub/b.txt", "b");
  fs::create_symlink(secret.path() / "s.txt", source.path() / "leak.txt");
  target.Write("a.txt", "old");
  target.Write("extra.txt", "extra");
  CopyFolderTree(source.wide(), target.wide());
  EXPECT_EQ(target.Read("a.txt"), "new");
  EXPECT_EQ(target.Read("sub/b.txt"), "b");
  EXPECT_EQ(target.Read("extra.txt"), "extra");
  // exists() follows links, so this fails for a link copied as a link as well as for copied
  // contents.
  EXPECT_FALSE(fs::exists(target.path() / "leak.txt"));
}

TEST(PublishFileUtils, WholeFilesAreReadBlockByBlockUpToEachBlocksZero) {
  TempFolder folder;
  const std::string exact(1024, 'q');
  folder.Write("exact", exact);
  // The first zero is at offset 1000. It, the 'b' and 22 of the 'c's complete the first 1024 bytes
  // and are dropped; the other 8 open the second block.
  folder.Write("zeros", std::string(1000, 'a') + std::string("\0b", 2) + std::string(30, 'c') + std::string("\0d", 2) + "tail");
  std::string text = "untouched";
  EXPECT_TRUE(ReadTextFile(folder.wide("exact"), text));
  EXPECT_EQ(text, exact);
  // The first block keeps its 1,000 bytes before the zero, the second its 8 before the next.
  EXPECT_EQ(ReadTextFile(folder.wide("zeros")), std::string(1000, 'a') + std::string(8, 'c'));
  text = "untouched";
  EXPECT_FALSE(ReadTextFile(folder.wide("missing"), text));
  EXPECT_EQ(text, "untouched");
  EXPECT_TRUE(WriteTextFile(folder.wide("out"), "written"));
  EXPECT_EQ(folder.Read("out"), "written");
}

}  // namespace
