// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over real folder trees: it counts and hands over exactly the photos `find` lists,
// each once, though links lead back up the tree; its extension match; its answers to missing
// arguments, empty filters and empty trees; and a cancel that ends it after the entry.
#include "klu/browser/catalogue/index_folders_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "klu/browser/catalogue/tests/folder_tree.h"
#include "klu/browser/catalogue/tests/prefetch_recorder.h"
#include "klu/dialogs/progress/modal_progress.h"
#include "platform/com/hresult.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Lets the smart pointer release a filter through the library's own delete function. unique_ptr
// calls it only for a non-null pointer, so the function is not reached when creation gave null.
struct FilterDeleter {
  void operator()(KdaExtFilter* filter) const { KdaFormatDeleteExtFilter(filter); }
};
using Filter = std::unique_ptr<KdaExtFilter, FilterDeleter>;

// Any context: the recorder only notes which one a hand-over came with.
tagKdaContext* const kContext = reinterpret_cast<tagKdaContext*>(0x1000);

// googletest builds a new fixture object for each test, so the tree, the filter and the progress
// object are not shared, and a cancel pressed in one test cannot reach the next.
class IndexFoldersWalk : public testing::Test {
 protected:
  // The recorder's list is global to the program and outlives a test, so it has to be emptied
  // here. The members are constructed before SetUp runs, so root_ is already set when the tree is
  // built in it.
  void SetUp() override {
    prefetch_recorder::Reset();
    folder_tree::Build(root_);
  }
  // Sorting takes the order of the walk out of the comparison but keeps duplicates, so a photo
  // handed over twice still makes the lists differ.
  std::vector<std::string> PrefetchedPaths() const {
    std::vector<std::string> paths;
    for (const prefetch_recorder::Prefetch& taken : prefetch_recorder::Taken()) {
      // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
      // function that returns a vector.
      EXPECT_EQ(taken.context, kContext);
      paths.push_back(taken.path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  fs::path root_ = kelvo::test::MakeTempDir("walk");
  Filter filter_{KdaFormatCreateExtFilterFrom(folder_tree::kExtensions)};
  CModalProgress progress_{nullptr, -1, -1};
};

TEST_F(IndexFoldersWalk, CountsAndHandsOverEachPhotoFindListsOnce) {
  const std::vector<std::string> found = folder_tree::FoundByFind(root_);
  // Without a photo in the tree the comparisons below would hold as zero against zero and prove
  // nothing.
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(CountIndexableFiles(filter_.get(), root_.wstring().c_str()), static_cast<int>(found.size()));
  int done = 0;
  EXPECT_EQ(PrefetchFolderFiles(kContext, &progress_, filter_.get(), root_.wstring().c_str(), &done, 99), 0);
  EXPECT_EQ(done, static_cast<int>(found.size()));
  EXPECT_EQ(PrefetchedPaths(), found);
}

TEST_F(IndexFoldersWalk, AListRunsEveryFolderOnceAndNoPhotoAtAllAnswersOne) {
  const fs::path empty = kelvo::test::MakeTempDir("empty");
  kelvo::test::WriteFileBytes(empty / "readme.txt", "x");
  // Each folder ends with its own null and c_str() adds one more, which closes the list: "walk",
  // null, "walk/sub", null, null.
  const std::wstring both = root_.wstring() + L'\0' + (root_ / "sub").wstring() + L'\0';
  EXPECT_EQ(IndexFolderList(kContext, &progress_, filter_.get(), both.c_str()), 0);
  std::vector<std::string> expected = folder_tree::FoundByFind(root_);
  // The second folder lies inside the first, so its photos are expected twice. If the tree held 5
  // photos, 2 of them below "sub", 7 hand-overs would be due.
  const std::vector<std::string> below = folder_tree::FoundByFind(root_ / "sub");
  expected.insert(expected.end(), below.begin(), below.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(PrefetchedPaths(), expected);

  prefetch_recorder::Reset();
  const std::wstring none = empty.wstring() + L'\0' + (empty / "missing").wstring() + L'\0';
  EXPECT_EQ(IndexFolderList(kContext, &progress_, filter_.get(), none.c_str()), 1);
  EXPECT_TRUE(prefetch_recorder::Taken().empty());
}

TEST_F(IndexFoldersWalk, ACancelEndsTheWalkAfterTheEntry) {
  // Cancelling before the walk starts keeps the test free of thread timing.
  progress_.OnCancel();
  const std::wstring folders = root_.wstring() + L'\0' + root_.wstring() + L'\0';
  EXPECT_EQ(IndexFolderList(kContext, &progress_, filter_.get(), folders.c_str()), kIndexingCancelled);
  // One hand-over is allowed because the walk may finish its current entry before it ends. The
  // root is listed twice, so a cancel that ended only the first folder could show up here as a
  // second hand-over.
  EXPECT_LE(prefetch_recorder::Taken().size(), 1u);
}

TEST_F(IndexFoldersWalk, MissingArgumentsAndEmptyFilters) {
  const Filter empty{KdaFormatCreateExtFilter()};
  const std::wstring root = root_.wstring();
  int done = 0;
  // The calls run while the array is initialised, in the order written, and the loop below only
  // compares their stored results. They share one counter and one recorder.
  struct Case {
    const char* name;
    int result, expected;
  } cases[] = {
      {"count without a filter", CountIndexableFiles(nullptr, root.c_str()), E_INVALIDARG},
      {"count without a folder", CountIndexableFiles(filter_.get(), nullptr), E_INVALIDARG},
      {"count with an empty folder path", CountIndexableFiles(filter_.get(), L""), E_INVALIDARG},
      {"count with a filter without extensions", CountIndexableFiles(empty.get(), root.c_str()), 1},
      {"count of a folder that is not there", CountIndexableFiles(filter_.get(), (root + L"/gone").c_str()), 0},
      {"count of the folder written with a separator", CountIndexableFiles(filter_.get(), (root + L"/sub/").c_str()),
       static_cast<int>(folder_tree::FoundByFind(root_ / "sub").size())},
      {"prefetch without a context", PrefetchFolderFiles(nullptr, &progress_, filter_.get(), root.c_str(), &done, 1),
       E_INVALIDARG},
      {"prefetch without a counter",
       PrefetchFolderFiles(kContext, &progress_, filter_.get(), root.c_str(), nullptr, 1), E_INVALIDARG},
      {"a list of nothing", IndexFolderList(kContext, &progress_, filter_.get(), nullptr), E_INVALIDARG},
      {"a list with a failing count", IndexFolderList(kContext, &progress_, nullptr, L"/tmp\0"), E_INVALIDARG},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
  // One check covers every call in the table: none of them may have handed over a file.
  EXPECT_TRUE(prefetch_recorder::Taken().empty());
}

// Only the last extension counts, so "archive.tar.tif" matches and "a.jpg.txt" does not. A part of
// an extension ("a.jp") or a name without a dot ("jpg") fails, while a name that is nothing but
// the extension (".jpg") matches.
TEST(IndexFoldersExtensions, MatchTheDottedExtensionInAnyCase) {
  const struct {
    const wchar_t* name;
    bool matches;
  } cases[] = {
      {L"a.jpg", true},       {L"A.JPG", true},    {L"x.Png", true},     {L"archive.tar.tif", true},
      {L"a.jpeg", false},     {L"a.jp", false},    {L"jpg", false},      {L"a.jpg.txt", false},
      {L"a.", false},         {L"", false},        {L".jpg", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesExtensionText(folder_tree::kExtensions, c.name), c.matches) << kp::WideToUtf8(c.name);
  }
}

}  // namespace
