// SPDX-License-Identifier: GPL-3.0-or-later
// The file collector against find(1) on a tree with symbolic links and a link loop, and its
// depth, stop and companion rules.
#include "klu/shell/files/file_collector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks the recursive file collector against the listing that find gives for the same temporary
// tree, with links followed and left alone. Collect runs the collector once, copies its results
// into plain UTF-8 strings and releases what it handed out, so the tests compare values only. The
// fixture's tree holds the awkward cases: a link back to a parent, a link to a folder outside, a
// link to a file, a dangling link and an empty folder. Further tests cover the depth limit,
// companion files and a callback that ends the walk.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

struct Collected {
  BOOL result = FALSE;
  std::vector<std::string> files;    // in order
  std::vector<std::string> folders;  // in order
};

// The defaults ask for the whole tree: a depth of -1 sets no limit, and without a callback nothing
// interrupts the walk.
Collected Collect(const fs::path& path, BOOL followLinks, int depth = -1, CollectFilesCallback callback = nullptr,
                  void* data = nullptr, BOOL companions = FALSE) {
  CAlignedArray<SCollectedFile> files;
  std::vector<wchar_t*> folders;
  Collected collected;
  collected.result =
      CollectFiles(Wide(path).c_str(), &files, &folders, companions, nullptr, followLinks, callback, data, depth, -1);
  for (int i = 0; i < files.GetSize(); ++i) collected.files.push_back(kp::WideToUtf8(files[i].path));
  for (wchar_t* folder : folders) {
    // Each folder name is an array the caller owns, so it is copied before it is deleted.
    collected.folders.push_back(kp::WideToUtf8(folder));
    delete[] folder;
  }
  FreeCollectedFiles(&files);
  return collected;
}

// Every path find(1) lists below the folder (itself included).
std::set<std::string> Find(const fs::path& folder, bool followLinks) {
  // With -L, find reports a link loop as an error and leaves that path out of its listing, which
  // is what the collector has to match. The exit status is not looked at.
  const kelvo::test::RunResult find =
      kelvo::test::RunProgram("/usr/bin/find", followLinks ? std::vector<std::string>{"-L", folder.string()}
                                                           : std::vector<std::string>{folder.string()});
  std::set<std::string> paths;
  std::istringstream lines(find.out);
  // One path per line, which holds because no name in the tree contains a line break.
  for (std::string line; std::getline(lines, line);) paths.insert(line);
  return paths;
}

class FileCollectorTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = kelvo::test::MakeTempDir("tree") / "photos";
    fs::create_directories(root_ / "2024" / "summer");
    fs::create_directories(root_ / "empty");
    outside_ = kelvo::test::MakeTempDir("outside") / "elsewhere";
    fs::create_directories(outside_);
    for (const char* file : {"top.jpg", "2024/a.jpg", "2024/summer/b.jpg", "2024/summer/c.jpg"}) {
      kelvo::test::WriteFileBytes(root_ / file, "x");
    }
    kelvo::test::WriteFileBytes(outside_ / "far.jpg", "x");
    // The target is relative to the link's own folder, so "up" leads to 2024. A walk that followed
    // it blindly would go on through 2024/summer/up/summer/up without end.
    fs::create_directory_symlink("..", root_ / "2024" / "summer" / "up");  // a loop
    fs::create_directory_symlink(outside_, root_ / "2024" / "away");
    fs::create_symlink("top.jpg", root_ / "link.jpg");
    fs::create_symlink("missing.jpg", root_ / "dangling.jpg");
  }

  fs::path root_, outside_;
};

TEST_F(FileCollectorTest, TheWalkListsWhatFindListsWithAndWithoutFollowingLinks) {
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "following links" : "not following links");
    const Collected collected = Collect(root_, follow);
    EXPECT_TRUE(collected.result);
    std::set<std::string> listed(collected.files.begin(), collected.files.end());
    listed.insert(collected.folders.begin(), collected.folders.end());
    // A set hides duplicates, so the sizes are compared first: a path given twice, in one list or
    // once in each, makes the set smaller than the two lists together.
    EXPECT_EQ(listed.size(), collected.files.size() + collected.folders.size()) << "listed twice";
    EXPECT_EQ(listed, Find(root_, follow));
    // Parents come before their children.
    for (size_t i = 0; i < collected.folders.size(); ++i) {
      const fs::path parent = fs::path(collected.folders[i]).parent_path();
      // The root's own entry is among the files, not the folders, so searching for it here would
      // fail.
      if (parent == root_) continue;
      const auto at = std::find(collected.folders.begin(), collected.folders.end(), parent.string());
      // A parent that is missing altogether fails here too: find then returns the end, whose index
      // is never below i.
      EXPECT_LT(at - collected.folders.begin(), static_cast<long>(i)) << collected.folders[i];
    }
  }
  // Without following, nothing outside the tree is reached: a delete stays inside it.
  for (const std::string& file : Collect(root_, false).files) EXPECT_EQ(file.rfind(root_.string(), 0), 0u) << file;
}

TEST_F(FileCollectorTest, DepthEmptyFoldersMissingPathsAndCompanions) {
  // Depth 0 takes the folder without entering it, and the folder's own path comes back in the file
  // list.
  const Collected itself = Collect(root_, FALSE, 0);
  EXPECT_TRUE(itself.result);
  EXPECT_EQ(itself.files, std::vector<std::string>{root_.string()});
  EXPECT_TRUE(itself.folders.empty());
  const Collected empty = Collect(root_ / "empty", FALSE);
  EXPECT_TRUE(empty.result);
  EXPECT_EQ(empty.files, std::vector<std::string>{(root_ / "empty").string()});
  EXPECT_FALSE(Collect(root_ / "missing", FALSE).result);

  kelvo::test::WriteFileBytes(root_ / "top.jpg.exifbak", "backup");
  // With companions asked for, the backup beside the photo follows it in the list, though only the
  // photo was named.
  const Collected photo = Collect(root_ / "top.jpg", FALSE, -1, nullptr, nullptr, TRUE);
  EXPECT_TRUE(photo.result);
  EXPECT_EQ(photo.files, (std::vector<std::string>{(root_ / "top.jpg").string(), (root_ / "top.jpg.exifbak").string()}));
}

TEST_F(FileCollectorTest, ACallbackThatAnswersZeroStopsTheWalk) {
  struct Counter {
    int files = 0;
  } counter;
  // The lambda captures nothing, so its count travels through the data pointer.
  const CollectFilesCallback stopAtThird = [](void* data, const wchar_t* path) -> int {
    auto* count = static_cast<Counter*>(data);
    // Folders are let through uncounted. Files one and two answer 1, and the third brings the
    // count to 3 and answers 0.
    if (fs::is_directory(kp::WideToUtf8(path))) return 1;
    return ++count->files < 3 ? 1 : 0;
  };
  const Collected stopped = Collect(root_, FALSE, -1, stopAtThird, &counter);
  EXPECT_FALSE(stopped.result);
  EXPECT_EQ(counter.files, 3);
  // The root's entry and the three files seen so far stay.
  EXPECT_EQ(stopped.files.size(), 4u);
}

}  // namespace
