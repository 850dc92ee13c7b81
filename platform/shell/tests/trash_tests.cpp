// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell/recycle_bin.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kp::shell::MoveToTrash;
using kp::shell::RestoreFromTrash;
using kp::shell::TrashResult;

// Runs the trash functions of kp::shell on real files and checks them against other programs:
// trash-list reads the records they write, while trash-put and gio make entries for them to
// restore. Wide turns a path into the wide text those functions take, and HomeTrash finds the
// trash folder to look into directly. The tests share that trash without emptying it, so they work
// with file names and temporary folders of their own and search the listing for their own paths.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// XDG_DATA_HOME has to be set before the tests run, since a path cannot be built from a null
// pointer.
fs::path HomeTrash() { return fs::path(std::getenv("XDG_DATA_HOME")) / "Trash"; }

// What the trash's own listing tool reports, one "<date> <time> <original path>" per line.
std::string TrashList() {
  const kelvo::test::RunResult listed = kelvo::test::RunProgram("/usr/bin/trash-list");
  return listed.out;
}

TEST(Trash, EntriesGoIntoTheUsersTrashWithRecordsTheListingToolReads) {
  const fs::path photos = kelvo::test::MakeTempDir("trash photos");
  // The blanks and the percent sign exercise the escaping: the entry under files keeps the name as
  // it is, while the record spells it day%201%20100%25.jpg.
  const fs::path photo = photos / "day 1 100%.jpg";
  kelvo::test::WriteFileBytes(photo, "first");
  fs::create_directories(photos / "album" / "inner");
  kelvo::test::WriteFileBytes(photos / "album" / "inner" / "b.jpg", "inner");

  ASSERT_EQ(MoveToTrash(Wide(photo)), TrashResult::kTrashed);
  // A folder goes in whole, as one entry with its tree below it.
  ASSERT_EQ(MoveToTrash(Wide(photos / "album")), TrashResult::kTrashed);
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_EQ(kelvo::test::ReadFileBytes(HomeTrash() / "files" / "day 1 100%.jpg"), "first");
  EXPECT_TRUE(fs::exists(HomeTrash() / "files" / "album" / "inner" / "b.jpg"));
  const std::string record = kelvo::test::ReadFileBytes(HomeTrash() / "info" / "day 1 100%.jpg.trashinfo");
  EXPECT_NE(record.find("day%201%20100%25.jpg\n"), std::string::npos) << record;
  // Only the century is compared, as the rest depends on when the test runs.
  EXPECT_NE(record.find("\nDeletionDate=20"), std::string::npos) << record;

  // A second file of the same name gets its own record and entry.
  kelvo::test::WriteFileBytes(photo, "second");
  ASSERT_EQ(MoveToTrash(Wide(photo)), TrashResult::kTrashed);
  // The number that makes the name unique goes before the extension, so the entry keeps its file
  // type.
  EXPECT_EQ(kelvo::test::ReadFileBytes(HomeTrash() / "files" / "day 1 100%.2.jpg"), "second");

  const std::string listed = TrashList();
  // The blank before and the line end after keep the path from matching as part of a longer one.
  EXPECT_NE(listed.find(" " + photo.string() + "\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find(" " + (photos / "album").string() + "\n"), std::string::npos) << listed;

  // The newest of the two comes back; nothing is replaced while the name is taken.
  ASSERT_TRUE(RestoreFromTrash(Wide(photo)));
  EXPECT_EQ(kelvo::test::ReadFileBytes(photo), "second");
  EXPECT_FALSE(RestoreFromTrash(Wide(photo)));
  EXPECT_EQ(kelvo::test::ReadFileBytes(photo), "second");
  // Removing the restored file frees the name, so that the older entry can come back.
  fs::remove(photo);
  ASSERT_TRUE(RestoreFromTrash(Wide(photo)));
  EXPECT_EQ(kelvo::test::ReadFileBytes(photo), "first");
  // A restore takes the record away with the entry; one left behind would list a file that is no
  // longer in the trash.
  EXPECT_FALSE(fs::exists(HomeTrash() / "info" / "day 1 100%.jpg.trashinfo"));
}

TEST(Trash, AnotherVolumeUsesItsOwnTrashAtItsTop) {
  // This folder is normally a file system of its own in memory, and a rename cannot cross from one
  // file system to another.
  const fs::path shm = "/dev/shm";
  if (!fs::is_directory(shm)) GTEST_SKIP() << "no tmpfs at /dev/shm";
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path photos = shm / ("kelvo-trash-" + std::to_string(::getpid()));
  fs::create_directories(photos);
  const fs::path photo = photos / "a.jpg";
  kelvo::test::WriteFileBytes(photo, "volume");
  // The volume's trash carries the user id in its name, because several users may share the
  // volume.
  const fs::path trash = shm / (".Trash-" + std::to_string(::getuid()));

  ASSERT_EQ(MoveToTrash(Wide(photo)), TrashResult::kTrashed);
  const fs::path record = trash / "info" / "a.jpg.trashinfo";
  // The name of this folder and file has no character that needs escaping, so the plain relative
  // path can be searched for.
  std::string body = kelvo::test::ReadFileBytes(record);
  // The record's path is relative to the volume's top.
  EXPECT_NE(body.find("\nPath=" + photo.lexically_relative(shm).string() + "\n"), std::string::npos) << body;
  const std::string listed = TrashList();
  EXPECT_NE(listed.find(" " + photo.string() + "\n"), std::string::npos) << listed;
  EXPECT_TRUE(RestoreFromTrash(Wide(photo)));
  EXPECT_EQ(kelvo::test::ReadFileBytes(photo), "volume");
  fs::remove_all(photos);
}

TEST(Trash, AFileTheDesktopToolTrashedComesBack) {
  const fs::path photos = kelvo::test::MakeTempDir("gio");
  // The accented letter takes two bytes in UTF-8, so the restore must recognise the path in the
  // form the other tool recorded it.
  const fs::path photo = photos / "from desktop é.jpg";
  kelvo::test::WriteFileBytes(photo, "desktop");
  const kelvo::test::RunResult trashed = kelvo::test::RunProgram("/usr/bin/gio", {"trash", photo.string()});
  ASSERT_EQ(trashed.exit_code, 0) << trashed.err;
  // A photo still in place would make the restore below refuse, which would hide the real cause.
  ASSERT_FALSE(fs::exists(photo));
  ASSERT_TRUE(RestoreFromTrash(Wide(photo)));
  EXPECT_EQ(kelvo::test::ReadFileBytes(photo), "desktop");
}

TEST(Trash, OnlyAnEntryMovedOutOfTheTrashLosesItsRecord) {
  const fs::path photos = kelvo::test::MakeTempDir("forget");
  for (const char* name : {"gone.jpg", "back.jpg"}) {
    kelvo::test::WriteFileBytes(photos / name, name);
    ASSERT_EQ(MoveToTrash(Wide(photos / name)), TrashResult::kTrashed);
  }
  // These two folders copy the layout of a trash, with a matching record, but are not one; the
  // record must survive.
  fs::create_directories(photos / "files");
  fs::create_directories(photos / "info");
  kelvo::test::WriteFileBytes(photos / "info" / "gone.jpg.trashinfo", "not a trash");
  // A plain rename takes the entry out and leaves its record orphaned, which is the state
  // ForgetTrashEntry tidies up.
  fs::rename(HomeTrash() / "files" / "gone.jpg", photos / "gone.jpg");
  // The order counts: the first case removes the record that the second then finds missing. The
  // last case names the files folder itself, which is not an entry.
  const struct {
    fs::path former;
    bool forgotten;
  } cases[] = {
      {HomeTrash() / "files" / "gone.jpg", true},
      {HomeTrash() / "files" / "gone.jpg", false},  // its record is gone already
      {HomeTrash() / "files" / "back.jpg", false},  // still in the trash
      {photos / "files" / "gone.jpg", false},       // a folder named like a trash's is none
      {HomeTrash() / "files", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kp::shell::ForgetTrashEntry(Wide(c.former)), c.forgotten) << c.former;
  EXPECT_TRUE(fs::exists(photos / "info" / "gone.jpg.trashinfo"));
  EXPECT_TRUE(fs::exists(HomeTrash() / "info" / "back.jpg.trashinfo"));
  const std::string listed = TrashList();
  EXPECT_EQ(listed.find((photos / "gone.jpg").string()), std::string::npos) << listed;
  EXPECT_NE(listed.find((photos / "back.jpg").string()), std::string::npos) << listed;
}

TEST(Trash, EntriesOfOneNameThatOtherToolsTrashedComeBackNewestFirstAmongOtherRecords) {
  const fs::path photos = kelvo::test::MakeTempDir("put");
  // Fifty unrelated records surround the ones looked for, so a restore has to find its entry by
  // the recorded path.
  for (int i = 0; i < 50; ++i) {
    const fs::path other = photos / ("other " + std::to_string(i) + ".jpg");
    kelvo::test::WriteFileBytes(other, "other");
    ASSERT_EQ(MoveToTrash(Wide(other)), TrashResult::kTrashed);
  }
  // Each tool makes the second name unique its own way ("a.b.jpg_1", "a.2.b.jpg").
  const fs::path photo = photos / "harbour.dawn.jpg";
  // A null verb means that the tool takes just the path; gio needs its subcommand first.
  const struct {
    const char* tool;
    const char* verb;
  } tools[] = {{"/usr/bin/trash-put", nullptr}, {"/usr/bin/trash-put", nullptr}, {"/usr/bin/gio", "trash"}};
  std::vector<std::string> contents;
  for (const auto& tool : tools) {
    contents.push_back("version " + std::to_string(contents.size()));
    // The tool moved the previous copy away, so the file is written anew with text that tells the
    // versions apart.
    kelvo::test::WriteFileBytes(photo, contents.back());
    std::vector<std::string> args;
    if (tool.verb) args.push_back(tool.verb);
    args.push_back(photo.string());
    const kelvo::test::RunResult trashed = kelvo::test::RunProgram(tool.tool, args);
    ASSERT_EQ(trashed.exit_code, 0) << trashed.err;
  }
  // Backwards means version 2, then 1, then 0. A DeletionDate counts whole seconds and the three
  // may share one, so the date alone cannot settle this order.
  for (auto content = contents.rbegin(); content != contents.rend(); ++content) {
    ASSERT_TRUE(RestoreFromTrash(Wide(photo)));
    EXPECT_EQ(kelvo::test::ReadFileBytes(photo), *content);
    fs::remove(photo);
  }
  // The fifty other entries are still there, but none was recorded under this path.
  EXPECT_FALSE(RestoreFromTrash(Wide(photo)));
  EXPECT_EQ(TrashList().find(" " + photo.string() + "\n"), std::string::npos);
  // An unrelated entry must have come through the restores above unharmed.
  ASSERT_TRUE(RestoreFromTrash(Wide(photos / "other 7.jpg")));
  EXPECT_EQ(kelvo::test::ReadFileBytes(photos / "other 7.jpg"), "other");
  fs::remove_all(photos);
}

TEST(Trash, ProtectedFoldersAndMissingEntriesAreRefused) {
  const struct {
    fs::path path;
    TrashResult result;
  } cases[] = {
      {"/", TrashResult::kRefused},
      {std::getenv("HOME"), TrashResult::kRefused},
      {"/proc", TrashResult::kRefused},
      {kelvo::test::MakeTempDir("gone") / "missing.jpg", TrashResult::kMissing},
  };
  for (const auto& c : cases) {
    // Starting from 0 in every round shows that the code was set by this call.
    int error = 0;
    EXPECT_EQ(MoveToTrash(Wide(c.path), &error), c.result) << c.path;
    EXPECT_NE(error, 0) << c.path;
  }
  // The answer alone would not show that the home folder stayed in place.
  EXPECT_TRUE(fs::is_directory(std::getenv("HOME")));
  // An ordinary folder must pass, or a check that protects everything would satisfy the cases
  // above.
  EXPECT_FALSE(kp::shell::IsProtectedFolder(Wide(kelvo::test::MakeTempDir("plain"))));
}

TEST(Trash, APermanentDeleteTakesTheTreeButNeitherWhatItsLinksLeadToNorAProtectedFolder) {
  const fs::path root = kelvo::test::MakeTempDir("delete for good");
  kelvo::test::WriteFileBytes(root / "kept.jpg", "kept");
  fs::create_directories(root / "album" / "inner");
  kelvo::test::WriteFileBytes(root / "album" / "inner" / "b.jpg", "inner");
  // The link sits inside the album and its target outside: the delete must remove the link itself,
  // because following it would take kept.jpg.
  fs::create_symlink(root / "kept.jpg", root / "album" / "link.jpg");
  EXPECT_TRUE(kp::shell::DeletePermanently(Wide(root / "album")));
  EXPECT_FALSE(fs::exists(root / "album"));
  EXPECT_EQ(kelvo::test::ReadFileBytes(root / "kept.jpg"), "kept");
  EXPECT_FALSE(kp::shell::DeletePermanently(L"/proc")) << "a mount point";
}

}  // namespace
