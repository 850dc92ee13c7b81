// SPDX-License-Identifier: GPL-3.0-or-later
// The favourite folders: a list of real folders saved and loaded back, its registry values
// read and spoiled with the sqlite3 program; a shortened list leaves the old keys unread, a
// stored count above the limit loads at most 100 entries, and a spoiled location object falls
// back to the stored path or drops the entry.
#include "klu/shell/favorite_folders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"

namespace {

namespace fs = std::filesystem;

std::string Sqlite(const std::string& sql) {
  const std::string db = std::string(std::getenv("XDG_CONFIG_HOME")) + "/kelvo/registry.db";
  FILE* pipe = popen(("sqlite3 '" + db + "' \"" + sql + "\"").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  if (!pipe) return out;
  char line[512];
  while (fgets(line, sizeof line, pipe)) out += line;
  pclose(pipe);
  return out;
}

// The id of Favorites\<entry> (or of Favorites itself for an empty entry) as a subquery.
std::string KeyQuery(const std::string& entry) {
  const std::string favorites =
      "(SELECT id FROM keys WHERE name = 'Favorites' AND parent = (SELECT id FROM keys WHERE name = "
      "'KelvoFavoriteFoldersTest'))";
  return entry.empty() ? favorites : "(SELECT id FROM keys WHERE name = '" + entry + "' AND parent = " + favorites + ")";
}

std::string StoredText(const std::string& entry, const std::string& value) {
  return Sqlite("SELECT CAST(data AS TEXT) FROM key_values WHERE key = " + KeyQuery(entry) + " AND name = '" +
                value + "';");
}

class FavoriteFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KdaInit();
    KbaSetRegRoot("Software\\KelvoFavoriteFoldersTest");
    KbaDeleteRegKeyRecursiveW(L"Favorites", 0);
    root = fs::temp_directory_path() / ("kelvo_favorites_" + std::to_string(getpid()));
    for (const char* name : {"a", "b", "c", "d", "e"}) fs::create_directories(root / name);
  }
  void TearDown() override {
    fs::remove_all(root);
    KdaDone();
    KbaDone();
  }
  SFavoriteFolder Entry(const char* name) const {
    SFavoriteFolder entry{std::wstring(name, name + std::char_traits<char>::length(name)), {}};
    EXPECT_EQ(KluCreateShellPathFromPath((root / name).wstring().c_str(), entry.path.Put()), S_OK);
    return entry;
  }
  static std::wstring PathOf(const SFavoriteFolder& entry) {
    wchar_t text[1024] = {};
    KluGetPathStringFromShellPathObjHack(entry.path.Get(), text, 1024);
    return text;
  }
  fs::path root;
};

TEST_F(FavoriteFoldersTest, AListIsSavedAndLoadedBackAndAShorterOneLeavesOldKeysUnread) {
  CFavoriteFolders favorites;
  EXPECT_TRUE(favorites.Save());
  EXPECT_EQ(Sqlite("SELECT hex(data) FROM key_values WHERE key = " + KeyQuery("") + " AND name = 'count';"),
            "00000000\n");

  for (const char* name : {"a", "b", "c", "d", "e"}) favorites.Add(Entry(name));
  EXPECT_TRUE(favorites.Save());
  favorites.RemoveAll();
  EXPECT_EQ(favorites.GetCount(), 0);
  favorites.Add(Entry("d"));
  favorites.Add(Entry("e"));
  EXPECT_TRUE(favorites.Save());
  // The later list overwrote the first two keys; keys 2 to 4 of the longer one stay.
  EXPECT_EQ(StoredText("0", "name").substr(0, 1), "d");
  EXPECT_EQ(Sqlite("SELECT count(*) FROM keys WHERE parent = " + KeyQuery("") + ";"), "5\n");

  CFavoriteFolders loaded;
  EXPECT_TRUE(loaded.Load());
  ASSERT_EQ(loaded.GetCount(), 2);
  SFavoriteFolder copy;
  ASSERT_NE(loaded.GetAt(1, &copy), nullptr);
  EXPECT_EQ(copy.name, L"e");
  EXPECT_EQ(PathOf(copy), (root / "e").wstring());
  EXPECT_EQ(copy.path->IsEqual(Entry("e").path.Get()), S_OK);
  EXPECT_EQ(loaded.GetAt(2, nullptr), nullptr);
  EXPECT_EQ(loaded.GetAt(-1, nullptr), nullptr);
}

TEST_F(FavoriteFoldersTest, StoredCountIsLimitedAndSpoiledObjectsFallBackToThePath) {
  CFavoriteFolders favorites;
  for (const char* name : {"a", "b", "c"}) favorites.Add(Entry(name));
  favorites.Save();
  // Entry 0 keeps only its path text, entry 1 has nothing to make a location from.
  const std::string spoil = "UPDATE key_values SET data = X'DEADBEEF' WHERE name = 'PathObj' AND key IN (" +
                            KeyQuery("0") + ", " + KeyQuery("1") + ");";
  Sqlite(spoil);
  KbaSaveRegStringW(L"Favorites\\0", L"path", (root / "a").wstring().c_str(), 0);
  CFavoriteFolders loaded;
  loaded.Load();
  ASSERT_EQ(loaded.GetCount(), 2);
  EXPECT_EQ(loaded.GetAt(0, nullptr)->name, L"a");
  EXPECT_EQ(PathOf(*loaded.GetAt(0, nullptr)), (root / "a").wstring());
  EXPECT_EQ(loaded.GetAt(1, nullptr)->name, L"c");

  // A count of 250 reads 100 numbered keys at most.
  favorites.RemoveAll();
  for (int i = 0; i < 101; ++i) favorites.Add(Entry("b"));
  favorites.Save();
  KbaSaveRegIntW(L"Favorites", L"count", 250, 0);
  loaded.Load();
  EXPECT_EQ(loaded.GetCount(), 100);
}

}  // namespace
