// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in list read from the scanner's cache in the settings, the plug-in menu built from it,
// the lookup of a menu command and the 48-bit answer read from the tests' own plug-in file.
#include "klu/editor/plugin_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "platform/ui/menu.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

struct CachedFile {
  std::string path;
  bool loadable;
  std::vector<std::pair<std::string, std::string>> filters;  // category, name
};

void WriteCache(const std::vector<CachedFile>& cached) {
  KbaDeleteRegKeyW(nullptr, L"PlugIns");
  for (size_t i = 0; i < cached.size(); ++i) {
    const std::wstring key = L"PlugIns\\FileCache\\FilterPath" + std::to_wstring(i + 1);
    KbaSaveRegStringW(key.c_str(), L"Path", kp::Utf8ToWide(cached[i].path).c_str(), 0);
    KbaSaveRegBOOLW(key.c_str(), L"LoadResult", cached[i].loadable, 0);
    KbaSaveRegIntW(key.c_str(), L"FilterCount", static_cast<int>(cached[i].filters.size()), 0);
    for (size_t j = 0; j < cached[i].filters.size(); ++j) {
      const std::wstring number = std::to_wstring(j + 1);
      KbaSaveRegStringW(key.c_str(), (L"FilterCategory" + number).c_str(),
                        kp::Utf8ToWide(cached[i].filters[j].first).c_str(), 0);
      KbaSaveRegStringW(key.c_str(), (L"FilterName" + number).c_str(),
                        kp::Utf8ToWide(cached[i].filters[j].second).c_str(), 0);
    }
  }
  KbaSaveRegIntW(L"PlugIns\\FileCache", L"FilterFileCount", static_cast<int>(cached.size()), 0);
}

std::string ItemText(HMENU menu, int position) {
  wchar_t text[300] = {};
  GetMenuStringW(menu, position, text, 300, MF_BYPOSITION);
  return kp::WideToUtf8(text);
}

MENUITEMINFOW ItemInfo(HMENU menu, int position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU;
  GetMenuItemInfoW(menu, position, TRUE, &info);
  return info;
}

// A menu that already holds one item of its own, below which nothing may move.
struct Menu {
  Menu() : handle(CreatePopupMenu()) { AppendMenuW(handle, MF_STRING, 100, L"Own item"); }
  ~Menu() { DestroyMenu(handle); }
  HMENU handle;
};

class PlugInCache : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoPlugInCacheTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override {
    ClearPlugInFiles();
    KbaDone();
  }
};

// Submenus follow the list: a category shared by consecutive files is one submenu, the same
// category after another one a new submenu; a file that the scanner could not load marks its
// items; a file without filters adds nothing; the separator closes the plug-in part.
TEST_F(PlugInCache, TheMenuHasOneSubmenuPerRunOfACategory) {
  WriteCache({{"/p/a.8bf", true, {{"Blur", "Soft"}, {"Blur", "Hard"}}},
              {"/p/b.8bf", true, {{"Blur", "Radial"}}},
              {"/p/empty.8bf", true, {}},
              {"/p/c.8bf", false, {{"Sharpen", "Edge"}}},
              {"/p/d.8bf", true, {{"Blur", "Motion"}}}});
  LoadPlugInCache();
  ASSERT_EQ(PlugInFiles().size(), 5u);
  Menu menu;
  EXPECT_TRUE(IsPlugInMenuOutOfDate());
  BuildPlugInMenu(menu.handle);
  EXPECT_FALSE(IsPlugInMenuOutOfDate());

  struct Expected {
    std::string category;
    std::vector<std::pair<std::string, UINT>> items;
    ULONG_PTR data;
  };
  const std::vector<Expected> expected = {{"Blur", {{"Soft", 2925}, {"Hard", 2926}, {"Radial", 2927}}, 0},
                                          {"Sharpen", {{"Edge", 2928}}, 1},
                                          {"Blur", {{"Motion", 2929}}, 0}};
  ASSERT_EQ(GetMenuItemCount(menu.handle), 5);
  for (size_t i = 0; i < expected.size(); ++i) {
    const int at = static_cast<int>(i);
    EXPECT_EQ(ItemText(menu.handle, at), expected[i].category);
    const HMENU submenu = GetSubMenu(menu.handle, at);
    ASSERT_TRUE(submenu);
    ASSERT_EQ(GetMenuItemCount(submenu), static_cast<int>(expected[i].items.size()));
    for (size_t j = 0; j < expected[i].items.size(); ++j) {
      EXPECT_EQ(ItemText(submenu, static_cast<int>(j)), expected[i].items[j].first);
      EXPECT_EQ(GetMenuItemID(submenu, static_cast<int>(j)), expected[i].items[j].second);
      EXPECT_EQ(ItemInfo(submenu, static_cast<int>(j)).dwItemData, expected[i].data) << expected[i].category;
    }
  }
  EXPECT_TRUE(ItemInfo(menu.handle, 3).fType & MFT_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(menu.handle, 4), 100u);

  PlugInFilterPlace place;
  ASSERT_TRUE(FindPlugInFilter(2927, &place));
  EXPECT_EQ(kp::WideToUtf8(place.path), "/p/b.8bf");
  EXPECT_EQ(place.index, 0);
  EXPECT_EQ(place.name, "Radial");
  ASSERT_TRUE(FindPlugInFilter(2926, &place));
  EXPECT_EQ(place.index, 1);
  EXPECT_FALSE(FindPlugInFilter(2930, &place));
}

// The plug-in filter menu is the popup that ends with the plug-in settings command: holding it
// alone it is filled from the cache; filled, it keeps its items while the list stands, and once
// the list changed keeps only the command until its next opening fills it from the new cache.
// Any other menu is left alone.
TEST_F(PlugInCache, ThePopupEndingWithThePlugInSettingsFollowsTheList) {
  WriteCache({{"/p/a.8bf", true, {{"Blur", "Soft"}}}});
  MarkPlugInMenuOutOfDate();  // as at the program's start
  Menu other;
  EXPECT_FALSE(PreparePlugInMenu(other.handle));
  EXPECT_EQ(GetMenuItemCount(other.handle), 1);
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kPlugInSettingsCommand, L"Plug-in settings");
  const auto shown = [&] {
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      items.push_back(GetMenuItemID(menu, i) == kPlugInSettingsCommand ? "settings"
                      : (ItemInfo(menu, i).fType & MFT_SEPARATOR) ? "-"
                                                                   : ItemText(menu, i));
    }
    return items;
  };
  using Items = std::vector<std::string>;
  ASSERT_TRUE(PreparePlugInMenu(menu));
  EXPECT_EQ(shown(), (Items{"Blur", "-", "settings"})) << "filled at its first opening";
  ASSERT_TRUE(PreparePlugInMenu(menu));
  EXPECT_EQ(shown(), (Items{"Blur", "-", "settings"})) << "kept while the list stands";
  WriteCache({{"/p/b.8bf", true, {{"Sharpen", "Edge"}}}});
  MarkPlugInMenuOutOfDate();
  ASSERT_TRUE(PreparePlugInMenu(menu));
  EXPECT_EQ(shown(), (Items{"settings"})) << "emptied once the list changed";
  ASSERT_TRUE(PreparePlugInMenu(menu));
  EXPECT_EQ(shown(), (Items{"Sharpen", "-", "settings"})) << "filled from the new list at the next opening";
  DestroyMenu(menu);
}

// The 27th submenu starts the second column, and no other does.
TEST_F(PlugInCache, TheTwentySeventhSubmenuStartsANewColumn) {
  std::vector<CachedFile> cached;
  for (int i = 0; i < 30; ++i) cached.push_back({"/p/" + std::to_string(i), true, {{"C" + std::to_string(i), "F"}}});
  WriteCache(cached);
  LoadPlugInCache();
  Menu menu;
  BuildPlugInMenu(menu.handle);
  ASSERT_EQ(GetMenuItemCount(menu.handle), 32);
  for (int at = 0; at < 30; ++at) {
    EXPECT_EQ((ItemInfo(menu.handle, at).fType & MFT_MENUBARBREAK) != 0, at == 26) << at;
  }
}

// Of 310 filters only the first 299 get items, the last with the range's last id.
TEST_F(PlugInCache, FiltersPastTheLastCommandIdAreLeftOut) {
  CachedFile big{"/p/big.8bf", true, {}};
  for (int i = 0; i < 310; ++i) big.filters.push_back({"Many", "F" + std::to_string(i)});
  WriteCache({big});
  LoadPlugInCache();
  Menu menu;
  BuildPlugInMenu(menu.handle);
  const HMENU submenu = GetSubMenu(menu.handle, 0);
  ASSERT_EQ(GetMenuItemCount(submenu), 299);
  EXPECT_EQ(GetMenuItemID(submenu, 298), kLastPlugInCommand);
  PlugInFilterPlace place;
  ASSERT_TRUE(FindPlugInFilter(kLastPlugInCommand, &place));
  EXPECT_EQ(place.name, "F298");
  EXPECT_FALSE(FindPlugInFilter(kLastPlugInCommand + 1, &place));
}

// Missing values read as 0 or empty: a file entry without its numbers has no filters.
TEST_F(PlugInCache, MissingValuesReadAsZeroOrEmpty) {
  KbaSaveRegIntW(L"PlugIns\\FileCache", L"FilterFileCount", 2, 0);
  KbaSaveRegStringW(L"PlugIns\\FileCache\\FilterPath2", L"Path", L"/p/only-a-path.8bf", 0);
  LoadPlugInCache();
  ASSERT_EQ(PlugInFiles().size(), 2u);
  EXPECT_EQ(PlugInFiles()[0].path, L"");
  EXPECT_EQ(PlugInFiles()[1].path, L"/p/only-a-path.8bf");
  EXPECT_TRUE(PlugInFiles()[1].filters.empty());
  EXPECT_FALSE(PlugInFiles()[1].loadResult);
  Menu menu;
  BuildPlugInMenu(menu.handle);
  EXPECT_EQ(GetMenuItemCount(menu.handle), 1);
}

// The answer is the asked filter's own: the plug-in's first filter takes 48-bit images, the
// others (the last among them) do not. A file that is gone answers false.
TEST_F(PlugInCache, The48BitAnswerIsTheAskedFiltersOwn) {
  const std::filesystem::path plugin = kelvo::test::MakeTempDir("rgb48") / "test_filters.8bf";
  std::filesystem::copy_file(KELVO_TEST_FILTERS, plugin);
  WriteCache({{plugin.string(), true, {{"Kelvo tests", "Invert"}, {"Kelvo tests", "Tiles"}, {"Kelvo tests", "Mask"}}},
              {"/no/such/plugin.8bf", true, {{"Kelvo tests", "Invert"}}}});
  LoadPlugInCache();
  Menu menu;
  BuildPlugInMenu(menu.handle);
  const struct {
    UINT id;
    bool deep;
  } cases[] = {{2925, true}, {2926, false}, {2927, false}, {2928, false}, {2999, false}};
  for (const auto& c : cases) EXPECT_EQ(PlugInSupportsRGB48(c.id), c.deep) << c.id;
}

}  // namespace
