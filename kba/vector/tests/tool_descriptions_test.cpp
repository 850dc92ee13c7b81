// SPDX-License-Identifier: GPL-3.0-or-later
// The tool-description files beside the library: the fixtures in descriptions/ read through
// each handler, the language filter, and which files the scan trusts.
#include "kba/vector/styles/tool_descriptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/malloc.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::SourceDir;
using kelvo::test::WriteFileBytes;

std::string Fixture(const char* name) { return (SourceDir() / "kba/vector/tests/descriptions" / name).string(); }

// Every parse and scan in these tests names the user running them as the accepted owner, so the
// fixtures and temporary files have to belong to that user. The scan test gives one file away to
// show the refusal.
const DescriptionOwner kMe{getuid()};

// StringFromCLSID allocates the text, and the caller has to free it with CoTaskMemFree. Narrowing
// one character at a time loses nothing, since a class id is written with braces, hex digits and
// dashes only.
std::string Text(const CLSID& clsid) {
  wchar_t* text = nullptr;
  StringFromCLSID(clsid, &text);
  std::string narrow;
  for (const wchar_t* c = text; *c; ++c) narrow.push_back(static_cast<char>(*c));
  CoTaskMemFree(text);
  return narrow;
}

// Lists one level only; a submenu's entries need a second call on its children.
std::vector<std::string> Names(const std::vector<std::unique_ptr<KvdMenuItem>>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item->name);
  return names;
}

// Parses with the language filter on. The parse is only an EXPECT, since a function returning a
// value can't use ASSERT, so a failed parse still returns a list and the caller must test it for
// emptiness before indexing.
std::vector<std::string> MenuNames(const char* fixture, const std::string& language) {
  CScanMenuParserHandler menu;
  EXPECT_TRUE(ParseDescriptionFile(Fixture(fixture), &menu, true, language, kMe));
  return Names(menu.Items());
}

TEST(ToolDescriptions, MenuKeepsNamedItemsInFileOrderWithTheirFirstTexts) {
  CScanMenuParserHandler menu;
  ASSERT_TRUE(ParseDescriptionFile(Fixture("menu.idc"), &menu, false, "", kMe));
  // The nameless submenu goes with its items; the menu outside "ID" is not read.
  ASSERT_EQ(Names(menu.Items()), (std::vector<std::string>{"Shapes", "Calendar"}));
  const KvdMenuItem& shapes = *menu.Items()[0];
  EXPECT_EQ(shapes.hint, "Standard shapes");
  EXPECT_EQ(Names(shapes.children), (std::vector<std::string>{"Star", "Polygon"}));
  const KvdMenuItem& star = *shapes.children[0];
  // The parent is compared by address. Items are held through unique_ptr, so an item stays where
  // it is when the list around it grows.
  EXPECT_EQ(star.parent, &shapes);
  EXPECT_EQ(star.command, "Shapes:Star");
  EXPECT_EQ(star.command_enabler, "Shapes:CanStar");
  EXPECT_EQ(menu.Items()[1]->command, "Calendar:New");
}

TEST(ToolDescriptions, NameLongerThanOneChunkKeepsTheFirstChunk) {
  const fs::path dir = MakeTempDir();
  // 700 has to stay above CParserCore::kBufferSize. With a buffer of 700 or more, substr would
  // return the whole name and the test would pass without any cut.
  const std::string name(700, 'n');
  WriteFileBytes(dir / "long.idc", "<ID><ToolMenu><MenuItem><Name>" + name + "</Name></MenuItem></ToolMenu></ID>");
  CScanMenuParserHandler menu;
  ASSERT_TRUE(ParseDescriptionFile((dir / "long.idc").string(), &menu, false, "", kMe));
  ASSERT_EQ(menu.Items().size(), 1u);
  EXPECT_EQ(menu.Items()[0]->name, name.substr(0, CParserCore::kBufferSize));
}

TEST(ToolDescriptions, UnclosedItemsAreFinishedAtTheEndOfTheFile) {
  const fs::path dir = MakeTempDir();
  // Two items are still open when the text ends. The outer one has its name and is kept; the inner
  // one has only a hint, so it is dropped as nameless and the outer item ends up without children.
  WriteFileBytes(dir / "open.idc", "<ID><ToolMenu><MenuItem><Name>Open</Name><MenuItem><Hint>x</Hint>");
  CScanMenuParserHandler menu;
  ASSERT_TRUE(ParseDescriptionFile((dir / "open.idc").string(), &menu, false, "", kMe));
  ASSERT_EQ(Names(menu.Items()), (std::vector<std::string>{"Open"}));
  EXPECT_TRUE(menu.Items()[0]->children.empty());
}

TEST(ToolDescriptions, ProvidersNeedANameAndAnExactClassId) {
  CScanCmdProviderParserHandler providers;
  ASSERT_TRUE(ParseDescriptionFile(Fixture("providers.idc"), &providers, false, "", kMe));
  std::vector<std::string> found;
  for (const KvdCommandProvider& provider : providers.Providers()) found.push_back(provider.name + " " + Text(provider.clsid));
  EXPECT_EQ(found, (std::vector<std::string>{"Shapes {5C0E1A01-7B21-4C3D-9A11-202612310001}",
                                             "Calendar {5C0E1A01-7B21-4C3D-9A11-202612310005}"}));
}

TEST(ToolDescriptions, PluginsAreReadUnderTheGivenElementOnly) {
  for (const auto& [element, expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"CorePlugin", {"{5C0E1A01-7B21-4C3D-9A11-202612310011}"}},
           {"ToolPlugin", {"{5C0E1A01-7B21-4C3D-9A11-202612310012}"}},
           {"PrintPlugin", {"{5C0E1A01-7B21-4C3D-9A11-202612310014}"}}}) {
    std::vector<std::string> loaded;
    // The callback writes into loaded by reference, so the vector is declared before the handler
    // and outlives it. Each element gets a new handler and a new parse of the same fixture.
    CToolPluginParserHandler plugins(element, [&](const CLSID& clsid) { loaded.push_back(Text(clsid)); });
    ASSERT_TRUE(ParseDescriptionFile(Fixture("plugins.idc"), &plugins, false, "", kMe));
    EXPECT_EQ(loaded, expected) << element;
  }
}

TEST(ToolDescriptions, LanguageOfTheResourceModuleThenTheDefaultThenTheFirst) {
  struct Case {
    const char* fixture;
    const char* language;
    const char* name;
  };
  // .en and .EN both give "Stars", so case doesn't matter. An unmatched .cz falls back to the
  // default "Sterne", or to the first text, "Etoiles", where the file marks no default; .de still
  // finds its own text there.
  for (const Case& c : {Case{"languages.idc", ".en", "Stars"}, Case{"languages.idc", ".EN", "Stars"},
                        Case{"languages.idc", ".de", "Sterne"}, Case{"languages.idc", ".cz", "Sterne"},
                        Case{"languages.idc", "", "Sterne"}, Case{"languages_no_default.idc", ".cz", "Etoiles"},
                        Case{"languages_no_default.idc", ".de", "Sterne"}, Case{"menu.idc", ".de", "Shapes"}}) {
    const std::vector<std::string> names = MenuNames(c.fixture, c.language);
    ASSERT_FALSE(names.empty()) << c.fixture << " " << c.language;
    EXPECT_EQ(names[0], c.name) << c.fixture << " " << c.language;
  }
}

TEST(ToolDescriptions, FolderScanReadsTheDescriptionFilesItTrusts) {
  const fs::path dir = MakeTempDir();
  auto describe = [&](const std::string& file, const std::string& name) {
    WriteFileBytes(dir / file, "<ID><ToolMenu><MenuItem><Name>" + name + "</Name></MenuItem></ToolMenu></ID>");
    // Sets the mode outright to 0644 instead of leaving it to the umask. Under umask 002 new files
    // would be group-writable, and "One" and "Two" would be refused along with group.idc.
    fs::permissions(dir / file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
  };
  describe("one.idc", "One");
  describe("two.idc", "Two");
  describe("notes.txt", "Not a description");
  describe("group.idc", "Group-writable");
  // Has to follow describe(), which resets the whole mode.
  fs::permissions(dir / "group.idc", fs::perms::group_write, fs::perm_options::add);
  describe("others.idc", "World-writable");
  fs::permissions(dir / "others.idc", fs::perms::others_write, fs::perm_options::add);
  // The folder and the link both carry the right extension, so only their file type can exclude
  // them. A followed link would list "One" twice.
  fs::create_directory(dir / "folder.idc");
  fs::create_symlink(dir / "one.idc", dir / "linked.idc");
  // Giving a file to another user takes root, so the foreign-owner case runs only then; the
  // expected list is the same either way.
  if (geteuid() == 0) {
    describe("stranger.idc", "Someone else's");
    ASSERT_EQ(chown((dir / "stranger.idc").c_str(), 4242, 4242), 0);
  }
  CScanMenuParserHandler menu;
  ScanDescriptionFolder(dir.string() + "/", &menu, true, "", kMe);
  std::vector<std::string> names = Names(menu.Items());
  // Directory order is not fixed, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Two"}));
}

}  // namespace
