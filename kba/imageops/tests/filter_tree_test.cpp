// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/filter_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/imageops/tests/pe_test_files.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/menu.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// unique_ptr runs this on destruction and skips it for an empty pointer, so a tree made in a test
// is destroyed exactly once even when an ASSERT leaves the test early.
struct TreeDeleter {
  void operator()(KPIFilterTree* tree) const { KPIDestroyMenuTree(tree); }
};
using Tree = std::unique_ptr<KPIFilterTree, TreeDeleter>;

Tree NewTree() {
  KPIFilterTree* tree = nullptr;
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function with a result
  // cannot do.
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
  // Starts at -1 so that a call that answers S_OK without storing a count cannot pass for an empty
  // tree's 0.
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
  // The hex escape ends at E9 because 't' is no hex digit; a name going on with a letter from a to
  // f would be swallowed by it.
  AddTreeFilter(*tree, "\xE9tudes", {"X", "/c.8bf", 0});  // bytes compare unsigned
  // Byte E9 is 233 and 'B' is 66, so the accented category leads; compared as signed chars it
  // would be -23 and come last. Within Blur, Soft precedes Hard, and Soft keeps the path of
  // /a.8bf, which was added first.
  EXPECT_EQ(Listing(*tree), (std::vector<std::string>{"\xE9tudes/X@/c.8bf#0", "Blur/Soft@/a.8bf#0",
                                                       "Blur/Hard@/a.8bf#2", "Artistic/Paint@/a.8bf#1"}));
  // Five additions give four filters, since the second Soft under Blur is dropped.
  EXPECT_EQ(Count(tree.get()), 4);
}

TEST(FilterTree, WrittenFileHasTheFormatAndReadsBackWithFoldersReversed) {
  const std::filesystem::path path = MakeTempDir("filter_tree") / "tree.txt";
  Tree tree = NewTree();
  // Set directly, with no scan, so the paths need not exist on disk; the front of the list is the
  // folder added last.
  tree->folders = {"/plug/B", "/plug/A"};  // A added first, then B
  AddTreeFilter(*tree, "Blur", {"Soft", "/plug/A/soft.8bf", 3});
  AddTreeFilter(*tree, "Blur", {"Hard", "/plug/B/hard.8bf", 0});
  AddTreeFilter(*tree, "Art", {"Paint", "/plug/A/paint.8bf", 1});
  ASSERT_EQ(KPIWriteFilterTree(tree.get(), path.c_str()), S_OK);
  // Every line ends in CR LF. Folders follow in list order, then one bracketed section per
  // category, with three lines for each filter: name, path, index.
  EXPECT_EQ(ReadFileBytes(path),
            "[PlugInHeader]\r\n7678\r\n[PlugInPath]\r\n/plug/B\r\n/plug/A\r\n"
            "[Blur]\r\nSoft\r\n/plug/A/soft.8bf\r\n3\r\nHard\r\n/plug/B/hard.8bf\r\n0\r\n"
            "[Art]\r\nPaint\r\n/plug/A/paint.8bf\r\n1\r\n");
  // A finished write leaves no file with the .part suffix beside the target.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));

  Tree read = NewTree();
  ASSERT_EQ(KPIReadFilterTree(read.get(), path.c_str()), S_OK);
  EXPECT_EQ(Folders(*read), (std::vector<std::string>{"/plug/A", "/plug/B"}));
  // Only the folders come back reversed. Filters are placed by name as they are added, so their
  // order does not depend on the order of reading.
  EXPECT_EQ(Listing(*read), Listing(*tree));
  EXPECT_EQ(Count(read.get()), 3);
}

TEST(FilterTree, LinesAtTheLimitsRoundTripAndLongerOnesAreRefused) {
  const std::filesystem::path dir = MakeTempDir("filter_tree_limits");
  // The slash and 270 letters make 271 bytes, the longest path that is accepted; one more byte is
  // refused below.
  const std::string path271 = "/" + std::string(270, 'p');
  const std::string name255(255, 'n');
  Tree tree = NewTree();
  // A single folder, so the reversal on reading cannot disturb the comparison of the two folder
  // lists.
  tree->folders = {path271};
  // The index is the largest 32-bit signed value, so its ten digits must survive the trip through
  // text as well.
  AddTreeFilter(*tree, name255, {name255, path271, 2147483647});
  ASSERT_EQ(KPIWriteFilterTree(tree.get(), (dir / "limits.txt").c_str()), S_OK);
  Tree read = NewTree();
  ASSERT_EQ(KPIReadFilterTree(read.get(), (dir / "limits.txt").c_str()), S_OK);
  EXPECT_EQ(Folders(*read), Folders(*tree));
  EXPECT_EQ(Listing(*read), Listing(*tree));

  // The writer refuses what the reader could not give back, and keeps the old file.
  const std::string before = ReadFileBytes(dir / "limits.txt");
  // The first path has 272 bytes, one over the limit; the second holds a line end and would be
  // read back as two lines.
  for (const std::string& bad : {path271 + "p", std::string("a\r\nb")}) {
    Tree over = NewTree();
    AddTreeFilter(*over, "Blur", {"Soft", bad, 0});
    EXPECT_EQ(KPIWriteFilterTree(over.get(), (dir / "limits.txt").c_str()), E_FAIL) << bad;
  }
  Tree bracket = NewTree();
  // A line that begins with a bracket reads as the start of a category, so a filter name must not
  // begin with one.
  AddTreeFilter(*bracket, "Blur", {"[Soft", "/a.8bf", 0});
  EXPECT_EQ(KPIWriteFilterTree(bracket.get(), (dir / "limits.txt").c_str()), E_FAIL);
  EXPECT_EQ(ReadFileBytes(dir / "limits.txt"), before);
  // The tree is empty, so nothing in its contents can be refused: the failure comes from the
  // directory that does not exist.
  Tree unwritable = NewTree();
  EXPECT_EQ(KPIWriteFilterTree(unwritable.get(), (dir / "missing" / "tree.txt").c_str()), E_FAIL);
}

TEST(FilterTree, ReaderAnswersByTheFileAndKeepsWhatCameBeforeAFailure) {
  const std::filesystem::path dir = MakeTempDir("filter_tree_read");
  const std::string head = "[PlugInHeader]\r\n7678\r\n[PlugInPath]\r\n";
  const std::string filter = "[Blur]\r\nSoft\r\n/a.8bf\r\n1\r\n";
  // The two counts are what the tree holds after the call, also when the answer is E_FAIL.
  struct Case {
    const char* what;
    std::string text;
    HRESULT answer;
    size_t folders;
    size_t filters;
  };
  // The end of the file is no error: an unfinished last line or filter is dropped and the answer
  // stays S_OK, so "/a\r\n/b" gives one folder. A wrong header or an overlong line is an error,
  // but keeps what was read before it: with the 272-byte folder, /a stays and the filter after it
  // is not reached. /A/b falls inside /a and is skipped, while /ab is a folder of its own, hence
  // two.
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
    // A fresh tree for each case, since the counts are compared as totals and the file name is
    // reused.
    Tree tree = NewTree();
    EXPECT_EQ(KPIReadFilterTree(tree.get(), (dir / "tree.txt").c_str()), c.answer) << c.what;
    EXPECT_EQ(tree->folders.size(), c.folders) << c.what;
    EXPECT_EQ(Listing(*tree).size(), c.filters) << c.what;
  }
  Tree tree = NewTree();
  EXPECT_EQ(KPIReadFilterTree(tree.get(), (dir / "absent.txt").c_str()), E_FAIL);
  // tree.txt still exists from the last case, so the null tree is the only reason for this
  // refusal. Null arguments answer E_INVALIDARG, a file that is not there E_FAIL.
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
  // The first 13 characters match, but the next is 'm' and not a slash, so this is a sibling, not
  // a folder inside. A parent, as in the next line, is not covered either.
  EXPECT_FALSE(IsTreeFolderListed(*tree, "/plug/filtersmore"));
  EXPECT_FALSE(IsTreeFolderListed(*tree, "/plug"));
}

void WritePlugIn(const std::filesystem::path& path, const std::string& category, const std::vector<std::string>& names) {
  using namespace pe_test_files;
  std::vector<Entry> entries;
  for (size_t i = 0; i < names.size(); ++i) {
    // Each name becomes one PiPL resource with ids rising from 16000. The scan numbers them from 0
    // in that order: {"Soft", "Wide"} yields Soft as #0 and Wide as #1.
    entries.push_back({Text("PiPL"), Id(static_cast<uint16_t>(16000 + i)), 1033,
                       PiPL({{"catg", Pascal(category)}, {"name", Pascal(names[i])}})});
  }
  const std::vector<uint8_t> bytes = PeFile(entries);
  // Makes the scan root and its subfolders on demand, so the tests need not create them first.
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
  // Two bytes with the right extension: the scan must pass over a file it cannot parse and still
  // answer S_OK.
  WriteFileBytes(root / "damaged.8bf", "MZ");
  const std::string a = (root / "a.8bf").string(), b = (root / "b.8BF").string(), c = (root / "sub" / "c.8bf").string();
  Tree tree = NewTree();
  ASSERT_EQ(KPIAppendFilterDir(tree.get(), root.c_str()), S_OK);
  // Extensions match in either case and subfolders are entered, while the dot folder and the .dll
  // are left out. Wide keeps #1 although the Soft of its file was dropped: the index is the
  // position in the file, not in the tree.
  const std::vector<std::string> all = {"Blur/Wide@" + b + "#1", "Blur/Soft@" + a + "#0", "Blur/Deep@" + a + "#1",
                                        "Art/Paint@" + c + "#0"};
  EXPECT_EQ(Listing(*tree), all);
  // Already covered by the listed root without regard to case, so the answer is S_FALSE and
  // nothing is added.
  EXPECT_EQ(KPIAppendFilterDir(tree.get(), (root / "SUB").c_str()), S_FALSE);
  // A rescan must neither double the filters nor change which file's Soft is kept.
  EXPECT_EQ(KPIRescanFilters(tree.get()), S_OK);
  EXPECT_EQ(Listing(*tree), all);
  // The folder is listed even though scanning it fails: the removal in the next line finds it and
  // answers S_OK, where an unlisted folder gives S_FALSE.
  EXPECT_EQ(KPIAppendFilterDir(tree.get(), (root.parent_path() / "absent").c_str()), E_OUTOFMEMORY);
  EXPECT_EQ(KPIRemoveFilterDir(tree.get(), (root.parent_path() / "ABSENT").c_str()), S_OK);
  EXPECT_EQ(KPIRemoveFilterDir(tree.get(), "/nowhere"), S_FALSE);
  EXPECT_EQ(KPIRemoveFilterDir(tree.get(), root.c_str()), S_OK);
  EXPECT_TRUE(Listing(*tree).empty());
  // Holds only because the absent folder was removed as well as the root.
  EXPECT_TRUE(tree->folders.empty());
}

std::string ItemText(HMENU menu, int position) {
  // Room for 63 characters and the terminator; GetMenuStringW cuts longer texts to fit.
  wchar_t text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
  return kp::WideToUtf8(text);
}

// Each item's text with its id, submenus' items indented after theirs.
std::vector<std::string> Items(HMENU menu) {
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const HMENU sub = GetSubMenu(menu, i);
    // An item that opens a submenu has no id of its own, and GetMenuItemID would give -1 for it,
    // so only plain items show one.
    items.push_back(ItemText(menu, i) + (sub ? "" : " " + std::to_string(static_cast<int>(GetMenuItemID(menu, i)))));
    if (!sub) continue;
    for (const std::string& item : Items(sub)) items.push_back("  " + item);
  }
  return items;
}

// The categories land at the menu's end as it was, ascending, each with its filters ascending;
// ids run over the filters in list order (descending) and the construction stops at the last id.
// A second menu gives fresh ids: filters it leaves out keep none.
TEST(FilterMenu, CategoriesAndFiltersWithTheirIds) {
  const Tree tree = NewTree();
  AddTreeFilter(*tree, "Blur", {"Soft", "/p/a.8bf", 0});
  AddTreeFilter(*tree, "Blur", {"Deep", "/p/a.8bf", 1});
  AddTreeFilter(*tree, "Art", {"Paint", "/p/b.8bf", 0});
  AddTreeFilter(*tree, "Art", {"Ink", "/p/b.8bf", 1});
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 7, L"Repeat");
  // Three ids for four filters: Soft 1000, Deep 1001, Paint 1002. Ink is left without an id and so
  // without an item.
  ASSERT_EQ(KPICreateFilterMenu(tree.get(), menu, 1000, 1002), S_OK);
  EXPECT_EQ(Items(menu),
            (std::vector<std::string>{"Repeat 7", "Art", "  Paint 1002", "Blur", "  Deep 1001", "  Soft 1000"}));
  DestroyMenu(menu);

  const HMENU again = CreatePopupMenu();
  // Blur uses up both ids, so Art gets no submenu at all.
  ASSERT_EQ(KPICreateFilterMenu(tree.get(), again, 1, 2), S_OK);
  EXPECT_EQ(Items(again), (std::vector<std::string>{"Blur", "  Deep 2", "  Soft 1"}));
  // A non-null start value, so that the check below proves that a failed opening stores null. Id
  // 1002 was Paint's in the first menu and belongs to no filter after the second.
  KPIPlugInState* state = reinterpret_cast<KPIPlugInState*>(1);
  EXPECT_EQ(KPIMenuOpenPlugIn(tree.get(), 1002, &state), E_FAIL);
  EXPECT_EQ(state, nullptr);
  DestroyMenu(again);
  EXPECT_EQ(KPICreateFilterMenu(nullptr, again, 1, 2), E_INVALIDARG);
  EXPECT_EQ(KPICreateFilterMenu(tree.get(), nullptr, 1, 2), E_INVALIDARG);
}

// The first byte is the length and the text follows without a terminator; a null pointer gives an
// empty string.
std::string Pascal(const uint8_t* data) { return data ? std::string(reinterpret_cast<const char*>(data + 1), data[0]) : ""; }

// A menu item opens its plug-in standing on its filter: the scanned native test plug-in, each
// filter by its id. A file gone since the scan gives the opening's error and no state.
TEST(FilterMenu, AnItemOpensItsPlugInOnItsFilter) {
  const auto dir = kelvo::test::MakeTempDir("filter_menu");
  // Works on a copy, because the test deletes the file later on.
  std::filesystem::copy_file(KELVO_TEST_FILTERS, dir / "test_filters.8bf");
  const Tree tree = NewTree();
  ASSERT_EQ(KPIAppendFilterDir(tree.get(), dir.c_str()), S_OK);
  const HMENU menu = CreatePopupMenu();
  // Offers 101 ids, more than the 11 filters need, so none is cut off.
  ASSERT_EQ(KPICreateFilterMenu(tree.get(), menu, 100, 200), S_OK);
  const HMENU tests = GetSubMenu(menu, 0);
  ASSERT_EQ(GetMenuItemCount(tests), 11);
  for (int i = 0; i < GetMenuItemCount(tests); ++i) {
    KPIPlugInState* state = nullptr;
    ASSERT_EQ(KPIMenuOpenPlugIn(tree.get(), static_cast<int>(GetMenuItemID(tests, i)), &state), S_OK);
    // The name belongs to the open state, so it is compared before the state is closed.
    EXPECT_EQ(Pascal(state->name), ItemText(tests, i));
    KPIClosePlugIn(state);
  }
  std::filesystem::remove(dir / "test_filters.8bf");
  KPIPlugInState* state = nullptr;
  // The tree was not rescanned, so the id still finds its filter and the failure comes from
  // opening the file.
  EXPECT_EQ(KPIMenuOpenPlugIn(tree.get(), static_cast<int>(GetMenuItemID(tests, 0)), &state), E_FAIL);
  EXPECT_EQ(state, nullptr);
  // One below the first id given out, so it belongs to no filter.
  EXPECT_EQ(KPIMenuOpenPlugIn(tree.get(), 99, &state), E_FAIL);
  EXPECT_EQ(KPIMenuOpenPlugIn(nullptr, 100, &state), E_INVALIDARG);
  EXPECT_EQ(KPIMenuOpenPlugIn(tree.get(), 100, nullptr), E_INVALIDARG);
  DestroyMenu(menu);
}

std::vector<std::string> ListTexts(HWND list) {
  std::vector<std::string> texts;
  for (int i = 0; i < static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
    // LB_GETTEXT is told no buffer size and copies the whole text, so the buffer must be larger
    // than the longest item.
    wchar_t text[300] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.push_back(kp::WideToUtf8(text));
  }
  return texts;
}

// The list box shows the folders in the order they were added, replacing what it held; a tree
// written and read back holds them the other way round, and so shows them.
TEST(FilterMenu, TheListBoxShowsTheFolders) {
  // Declared first, so it is destroyed last, after the trees; the list box is destroyed explicitly
  // before that.
  kp::ui::null_host::Scope host;
  // CreateWindowExW looks the class up by name, so the registration has to come first.
  kp::ui::RegisterStandardControlClasses();
  // Without LBS_SORT the box keeps items in the order they are added; a sorting box would hide the
  // folder order under test.
  const HWND list =
      CreateWindowExW(0, L"ListBox", nullptr, WS_POPUP | LBS_HASSTRINGS, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"old"));
  const auto a = kelvo::test::MakeTempDir("folder_a"), b = kelvo::test::MakeTempDir("folder_b");
  const Tree tree = NewTree();
  ASSERT_EQ(KPIAppendFilterDir(tree.get(), a.c_str()), S_OK);
  ASSERT_EQ(KPIAppendFilterDir(tree.get(), b.c_str()), S_OK);
  ASSERT_EQ(KPISetLBDir(tree.get(), list), S_OK);
  EXPECT_EQ(ListTexts(list), (std::vector<std::string>{a.string(), b.string()}));

  const auto file = kelvo::test::MakeTempDir("folder_tree") / "filters.tree";
  ASSERT_EQ(KPIWriteFilterTree(tree.get(), file.c_str()), S_OK);
  const Tree read = NewTree();
  ASSERT_EQ(KPIReadFilterTree(read.get(), file.c_str()), S_OK);
  ASSERT_EQ(KPISetLBDir(read.get(), list), S_OK);
  // The first tree holds b before a and shows a, b. Reading turns the list into a before b, so the
  // box shows b, a.
  EXPECT_EQ(ListTexts(list), (std::vector<std::string>{b.string(), a.string()}));
  EXPECT_EQ(KPISetLBDir(nullptr, list), E_INVALIDARG);
  EXPECT_EQ(KPISetLBDir(read.get(), nullptr), E_INVALIDARG);
  DestroyWindow(list);
}

}  // namespace
