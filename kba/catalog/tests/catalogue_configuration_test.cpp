// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/catalog/tests/catalog_test_support.h"
#include "kba/catalog/tests/catalogue_test_item.h"
#include "platform/com/unknown.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::SqliteCli;

namespace {

// Changes the folder rules and the tokenizer of a catalogue through its IKluIndexConfig and checks
// what ends up in the file. The setters prepare a change and Commit writes it, after which the
// tests read the tables with the sqlite3 command, apart from the catalogue's own connection.
// Folder rules act at Commit, on stored images and later writes alike, whereas a new tokenizer
// takes hold when the file is opened again.
class CatalogueConfiguration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KluCreateIndex(index_.Put(), folder_.wstring().c_str()), S_OK);
    ASSERT_EQ(index_->GetConfig(config_.Put()), S_OK);
  }
  std::string Sql(const std::string& sql) { return SqliteCli(folder_ / "data.kelvo-index-cache", sql); }
  HRESULT Write(const std::wstring& path) {
    CatalogueTestItem item(path);
    return index_->WriteItem(&item);
  }

  fs::path folder_ = kelvo::test::MakeTempDir("catalogue");
  kp::ComPtr<IKluIndex> index_;
  kp::ComPtr<IKluIndexConfig> config_;
};

TEST_F(CatalogueConfiguration, CommitWritesRulesAndDropsImagesOfExcludedFolders) {
  EXPECT_EQ(index_->GetConfig(nullptr), E_INVALIDARG);
  EXPECT_EQ(config_->Commit(), S_FALSE);  // nothing changed
  EXPECT_EQ(Sql("SELECT VER_ConfigVersion FROM Version"), "1");
  ASSERT_NE(config_->GetExcludedFolders(), nullptr);
  EXPECT_EQ(std::wstring(config_->GetExcludedFolders()).back(), L'/');
  EXPECT_EQ(config_->GetIncludedFolders(), nullptr);
  EXPECT_EQ(config_->SetIncludedFolders(nullptr), S_FALSE);

  ASSERT_EQ(Write(L"/photos/2010/a.jpg"), S_OK);
  ASSERT_EQ(Write(L"/photos/private/b.jpg"), S_OK);
  ASSERT_EQ(Write(L"/data/c.jpg"), S_OK);
  // Folder lists are null-separated and end with an empty entry. The length 9 covers the seven
  // characters of /photos, the written null and the literal's own terminator, so the wstring keeps
  // both nulls; without a length it would stop at the first.
  EXPECT_EQ(config_->SetIncludedFolders(std::wstring(L"/photos\0", 9).c_str()), S_OK);
  EXPECT_EQ(config_->SetExcludedFolders(std::wstring(L"/photos/private/\0/usr\0", 23).c_str()), S_OK);
  EXPECT_EQ(config_->Commit(), S_OK);
  // The setters got /photos and /usr without a final slash, and the table holds both with one.
  // Mode 0 marks an excluded folder, mode 1 an included one.
  EXPECT_EQ(Sql("SELECT group_concat(CCF_PathWithBackslash||'='||CCF_BehaviorMode,' ') FROM CatConfigFolders"),
            "/photos/private/=0 /usr/=0 /photos/=1");
  EXPECT_EQ(Sql("SELECT VER_ConfigVersion FROM Version"), "2");
  // Images of folders that are no longer indexed are gone; an included folder makes every
  // other folder unindexed, so /data goes as well.
  EXPECT_EQ(Sql("SELECT group_concat(CIM_Path) FROM CatImages"), "/photos/2010/a.jpg");
  EXPECT_EQ(Write(L"/data/d.jpg"), S_FALSE);
  EXPECT_EQ(Write(L"/photos/new/e.jpg"), S_OK);
  EXPECT_EQ(std::wstring(config_->GetIncludedFolders()), L"/photos/");
}

TEST_F(CatalogueConfiguration, TokenizerChangeRebuildsAtTheNextOpening) {
  EXPECT_STREQ(config_->GetTokenizer(), "kelvo_neutral");
  EXPECT_EQ(config_->SetTokenizer("kelvo_neutral"), S_FALSE);
  ASSERT_EQ(Write(L"/photos/a.jpg"), S_OK);
  EXPECT_EQ(config_->SetTokenizer("snowball_german"), S_OK);
  EXPECT_EQ(config_->Commit(), S_OK);
  EXPECT_EQ(Sql("SELECT AT_Tokenizer,(SELECT VER_ConfigVersion FROM Version),(SELECT COUNT(*) FROM CatImages) "
                "FROM ActiveTokenizer"),
            "snowball_german|2|1");  // the table keeps its tokenizer until the file is opened again
  // Both pointers are released first, so that KluCreateIndex opens the file again and meets the
  // changed tokenizer.
  config_ = nullptr;
  index_ = nullptr;
  ASSERT_EQ(KluCreateIndex(index_.Put(), folder_.wstring().c_str()), S_OK);
  // The rebuilt file starts over: the image is gone and the version is back from 2 to 1.
  EXPECT_EQ(Sql("SELECT COUNT(*),(SELECT VER_ConfigVersion FROM Version) FROM CatImages"), "0|1");
  EXPECT_EQ(Sql("SELECT sql LIKE '%tokenize=snowball_german%' FROM sqlite_master WHERE name='CatImageFTS'"), "1");
}

}  // namespace
