// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/filter_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/imageops/tests/pe_test_files.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

struct TreeDeleter {
  void operator()(KPIFilterTree* tree) const { KPIDestroyMenuTree(tree); }
};
using Tree = std::unique_ptr<KPIFilterTree, TreeDeleter>;

Tree NewTree() {
  KPIFilterTree* tree = nullptr;
  EXPECT_EQ(KPICreateMenuTree(&tree), S_OK);
  return Tree(tree);
}

// "category/name@path#index" for every filter in tree order.
std::vector<std::string> Listing(const KPIFilterTree& tree) {
  std::vector<std::string> lines;
  for (const KPITreeCategory& category : tree.categories) {
    for (const KPITreeFilter& filter : category.filters)
      lines.push_back(category.name + "/" + filter.name + "@" + filter.path + "#" + std::to_string(filter.index));
  }
  return lines;
}

std::vector<std::string> Folders(const KPIFilterTree& tree) { return {tree.folders.begin(), tree.folders.end()}; }

int Count(KPIFilterTree* tree) {
  int count = -1;
  EXPECT_EQ(KPIMenuFilterCount(tree, &count), S_OK);
  return count;
}

TEST(FilterTree, CategoriesAndFiltersKeepDescendingOrderAndTheFirstOfEachName) {
  Tree tree = NewTree();
  AddTreeFilter(*tree, "Blur", {"Soft", "/a.8bf", 0});
  AddTreeFilter(*tree, "Artistic", {"Paint", "/a.8bf", 1});
  AddTreeFilter(*tree, "Blur", {"Hard", "/a.8bf", 2});
  AddTreeFilter(*tree, "Blur", {"Soft", "/b.8bf", 0});  // a later file's filter of that name
  AddTreeFilter(*tree, "\xE9tudes", {"X", "/c.8bf", 0});  // bytes compare unsigned
  EXPECT_EQ(Listing(*tree), (std::vector<std::string>{"\xE9tudes/X@/c.8bf#0", "Blur/Soft@/a.8bf#0",
                                                       "Blur/Hard@/a.8bf#2", "Artistic/Paint@/a.8bf#1"}));
  EXPECT_EQ(Count(tree.get()), 4);
}

TEST(FilterTree, WrittenFileHasTheFormatAndReadsBackWithFoldersReversed) {
  const std::filesystem::path path = MakeTempDir("filter_tree") / "tree.txt";
  Tree tree = NewTree();
  tree->folders = {"/plug/B", "/plug/A"};  // A added first, then B
  AddTreeFilter(*tree, "Blur", {"Soft", "/plug/A/soft.8bf", 3});
  AddTreeFilter(*tree, "Blur", {"Hard", "/plug/B/hard.8bf", 0});
  AddTreeFilter(*tree, "Art", {"Paint", "/plug/A/paint.8bf", 1});
  ASSERT_EQ(KPIWriteFilterTree(tree.get(), path.c_str()), S_OK);
  EXPECT_EQ(ReadFileBytes(path),
            "[PlugInHeader]\r\n7678\r\n[PlugInPath]\r\n/plug/B\r\n/plug/A\r\n"
            "[Blur]\r\nSoft\r\n/plug/A/soft.8bf\r\n3\r\nHard\r\n/plug/B/hard.8bf\r\n0\r\n"
            "[Art]\r\nPaint\r\n/plug/A/paint.8bf\r\n1\r\n");
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));

  Tree read = NewTree();
  ASSERT_EQ(KPIReadFilterTree(read.get(), path.c_str()), S_OK);
  EXPECT_EQ(Folders(*read), (std::vector<std::string>{"/plug/A", "/plug/B"}));
  EXPECT_EQ(Listing(*read), Listing(*tree));
  EXPECT_EQ(Count(read.get()), 3);
}

TEST(FilterTree, LinesAtTheLimitsRoundTripAndLongerOnesAreRefused) {
  const std::filesystem::path dir = MakeTempDir("filter_tree_limits");
  const std::string path271 = "/" + std::string(270, 'p');
  const std::string name255(255, 'n');
  Tree tree = NewTree();
  tree->folders = {path271};
  AddTreeFilter(*tree, name255, {name255, path271, 2147483647});
  ASSERT_EQ(KPIWriteFilterTree(tree.get(), (dir / "limits.txt").c_str()), S_OK);
  Tree read = NewTree();
  ASSERT_EQ(KPIReadFilterTree(read.get(), (dir / "limits.txt").c_str()), S_OK);
  EXPECT_EQ(Folders(*read), Folders(*tree));
  EXPECT_EQ(Listing(*read), Listing(*tree));

  // The writer refuses what the reader could not give back, and keeps the old file.
  const std::string before = ReadFileBytes(dir / "limits.txt");
  for (const std::string& bad : {path271 + "p", std::string("a\r\nb")}) {
    Tree over = NewTree();
    AddTreeFilter(*over, "Blur", {"Soft", bad, 0});
    EXPECT_EQ(KPIWriteFilterTree(over.get(), (dir / "limits.txt").c_str()), E_FAIL) << bad;
  }
  Tree bracket = NewTree();
  AddTreeFilter(*bracket, "Blur", {"[Soft", "/a.8bf", 0});
  EXPECT_EQ(KPIWriteFilterTree(bracket.get(), (dir / "limits.txt").c_str()), E_FAIL);
  EXPECT_EQ(ReadFileBytes(dir / "limits.txt"), before);
  Tree unwritable = NewTree();
  EXPECT_EQ(KPIWriteFilterTree(unwritable.get(), (dir / "missing" / "tree.txt").c_str()), E_FAIL);
}

TEST(FilterTree, ReaderAnswersByTheFileAndKeepsWhatCameBeforeAFailure) {
  const std::filesystem::path dir = MakeTempDir("filter_tree_read");
  const std::string head = "[PlugInHeader]\r\n7678\r\n[PlugInPath]\r\n";
  const std::string filter = "[Blur]\r\nSoft\r\n/a.8bf\r\n1\r\n";
  struct Case {
    const char* what;
    std::string text;
    HRESULT answer;
    size_t folders;
    size_t filters;
  };
  const std::vector<Case> cases = {
      {"empty", "", S_OK, 0, 0},
      {"blank lines first", "\r\n\n" + head + "/a\r\n" + filter, S_OK, 1, 1},
      {"text before the header", "x" + head, E_FAIL, 0, 0},
      {"another header", "[PlugInHead]\r\n7678\r\n", E_FAIL, 0, 0},
      {"version 7677", "[PlugInHeader]\r\n7677\r\n[PlugInPath]\r\n/a\r\n", E_FAIL, 0, 0},
      {"cut in the header", "[PlugInHea", S_OK, 0, 0},
      {"cut in a folder", head + "/a\r\n/b", S_OK, 1, 0},
      {"cut in a filter", head + "/a\r\n[Blur]\r\nSoft\r\n/a.8", S_OK, 1, 0},
      {"LF-only lines in filters", head + "/a\r\n[Blur]\r\nSoft\n/a.8bf\n4\n", S_OK, 1, 1},
      {"folder within a listed one", head + "/a\r\n/A/b\r\n/ab\r\n", S_OK, 2, 0},
      {"folder over 271 bytes", head + "/a\r\n/" + std::string(271, 'p') + "\r\n" + filter, E_FAIL, 1, 0},
      {"name over 255 bytes", head + "[Blur]\r\n" + std::string(256, 'n') + "\r\n/a\r\n0\r\n", E_FAIL, 0, 0},
      {"index over 23 bytes", head + "[Blur]\r\nSoft\r\n/a\r\n" + std::string(24, '1') + "\r\n", E_FAIL, 0, 0},
      {"second category after a filter", head + filter + "[Art]\r\nPaint\r\n/b.8bf\r\n0\r\n", S_OK, 0, 2},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir / "tree.txt", c.text);
    Tree tree = NewTree();
    EXPECT_EQ(KPIReadFilterTree(tree.get(), (dir / "tree.txt").c_str()), c.answer) << c.what;
    EXPECT_EQ(tree->folders.size(), c.folders) << c.what;
    EXPECT_EQ(Listing(*tree).size(), c.filters) << c.what;
  }
  Tree tree = NewTree();
  EXPECT_EQ(KPIReadFilterTree(tree.get(), (dir / "absent.txt").c_str()), E_FAIL);
  EXPECT_EQ(KPIReadFilterTree(nullptr, (dir / "tree.txt").c_str()), E_INVALIDARG);
  EXPECT_EQ(KPIWriteFilterTree(tree.get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(KPIMenuFilterCount(tree.get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(KPICreateMenuTree(nullptr), E_INVALIDARG);
  EXPECT_EQ(KPIDestroyMenuTree(nullptr), E_INVALIDARG);
}

TEST(FilterTree, FolderListedWhenEqualOrInsideAListedOneWithoutRegardToCase) {
  Tree tree = NewTree();
  tree->folders = {"/plug/filters"};
  EXPECT_TRUE(IsTreeFolderListed(*tree, "/PLUG/Filters"));
  EXPECT_TRUE(IsTreeFolderListed(*tree, "/Plug/Filters/Blur"));
  EXPECT_FALSE(IsTreeFolderListed(*tree, "/plug/filtersmore"));
  EXPECT_FALSE(IsTreeFolderListed(*tree, "/plug"));
}

void WritePlugIn(const std::filesystem::path& path, const std::string& category, const std::vector<std::string>& names) {
  using namespace pe_test_files;
  std::vector<Entry> entries;
  for (size_t i = 0; i < names.size(); ++i) {
    entries.push_back({Text("PiPL"), Id(static_cast<uint16_t>(16000 + i)), 1033,
                       PiPL({{"catg", Pascal(category)}, {"name", Pascal(names[i])}})});
  }
  const std::vector<uint8_t> bytes = PeFile(entries);
  std::filesystem::create_directories(path.parent_path());
  WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

TEST(FilterTree, FoldersAreScannedForPlugInFilesWithoutRunningThem) {
  const std::filesystem::path root = MakeTempDir("filter_tree_scan") / "Filters";
  WritePlugIn(root / "a.8bf", "Blur", {"Soft", "Deep"});
  WritePlugIn(root / "b.8BF", "Blur", {"Soft", "Wide"});  // its Soft comes after a.8bf's
  WritePlugIn(root / "sub" / "c.8bf", "Art", {"Paint"});
  WritePlugIn(root / ".hidden" / "d.8bf", "Art", {"Hidden"});
  WritePlugIn(root / "e.dll", "Art", {"Other"});
  WriteFileBytes(root / "damaged.8bf", "MZ");
  const std::string a = (root / "a.8bf").string(), b = (root / "b.8BF").string(), c = (root / "sub" / "c.8bf").string();
  Tree tree = NewTree();
  ASSERT_EQ(KPIAppendFilterDir(tree.get(), root.c_str()), S_OK);
  const std::vector<std::string> all = {"Blur/Wide@" + b + "#1", "Blur/Soft@" + a + "#0", "Blur/Deep@" + a + "#1",
                                        "Art/Paint@" + c + "#0"};
  EXPECT_EQ(Listing(*tree), all);
  EXPECT_EQ(KPIAppendFilterDir(tree.get(), (root / "SUB").c_str()), S_FALSE);
  EXPECT_EQ(KPIRescanFilters(tree.get()), S_OK);
  EXPECT_EQ(Listing(*tree), all);
  EXPECT_EQ(KPIAppendFilterDir(tree.get(), (root.parent_path() / "absent").c_str()), E_OUTOFMEMORY);
  EXPECT_EQ(KPIRemoveFilterDir(tree.get(), (root.parent_path() / "ABSENT").c_str()), S_OK);
  EXPECT_EQ(KPIRemoveFilterDir(tree.get(), "/nowhere"), S_FALSE);
  EXPECT_EQ(KPIRemoveFilterDir(tree.get(), root.c_str()), S_OK);
  EXPECT_TRUE(Listing(*tree).empty());
  EXPECT_TRUE(tree->folders.empty());
}

}  // namespace
