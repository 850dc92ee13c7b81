// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_database.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>

#include "kba/catalog/catalogue_sql_functions.h"
#include "kba/catalog/tests/catalog_test_support.h"
#include "kba/catalog/tokenizers.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::SqliteCli;

namespace {

// Checks the catalogue's file and the code around it: what a new file holds, when an existing one
// is kept or rebuilt empty, which folder rule wins, and what the SQL functions compute. The file
// tests open the catalogue, release it, alter the file with the sqlite3 command and open it again.
// A marker row in CatImagePaths shows the outcome: still there, the file was kept; gone, it was
// rebuilt. ICU's default locale is shared by the whole process, so the fixture stores it before
// each test and puts it back afterwards.
class CatalogueFile : public ::testing::Test {
 protected:
  void SetUp() override { locale_ = uloc_getDefault(); }
  void TearDown() override {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(locale_.c_str(), &status);
  }

  kp::ComPtr<IKluIndex> Open() {
    kp::ComPtr<IKluIndex> index;
    EXPECT_EQ(KluCreateIndex(index.Put(), folder_.wstring().c_str()), S_OK);
    return index;
  }
  int32_t Cookie(IKluIndex* index) {
    int32_t cookie = 0;
    EXPECT_EQ(index->GetCookie(&cookie), S_OK);
    return cookie;
  }
  fs::path File() const { return folder_ / "data.kelvo-index-cache"; }

  std::string locale_;
  // Neither cache nor deeper exists yet, so Open succeeds only if KluCreateIndex makes the folders
  // on the way.
  fs::path folder_ = kelvo::test::MakeTempDir("catalogue") / "cache" / "deeper";
};

TEST_F(CatalogueFile, NewCatalogueHoldsItsVersionTokenizerAndDefaultRules) {
  kp::ComPtr<IKluIndex> index;
  EXPECT_EQ(KluCreateIndex(nullptr, folder_.wstring().c_str()), E_INVALIDARG);
  EXPECT_EQ(KluCreateIndex(index.Put(), L""), E_INVALIDARG);
  index = Open();
  ASSERT_TRUE(index.Get());
  EXPECT_NE(Cookie(index.Get()), 0);
  // The version text carries the LCID of ICU's default locale, so the expected value is computed
  // from the locale the test runs under. The same part of the text makes a file differ after a
  // change of locale.
  EXPECT_EQ(SqliteCli(File(), "SELECT COUNT(*),VER_ConfigVersion,VER_CreatorString,VER_Version FROM Version"),
            "1|1|KLU13|IndexVersion:21;CollationLCID:" + std::to_string(uloc_getLCID(uloc_getDefault())) +
                ";kelvo/neutral(version:1)");
  EXPECT_EQ(SqliteCli(File(), "SELECT AT_ID,AT_Tokenizer FROM ActiveTokenizer"), "1|kelvo_neutral");
  EXPECT_EQ(SqliteCli(File(), "PRAGMA journal_mode"), "wal");
  const std::string rules = SqliteCli(File(), "SELECT CCF_PathWithBackslash||'='||CCF_BehaviorMode FROM CatConfigFolders");
  for (const char* expected : {"/usr/=0", "/opt/=0"}) EXPECT_NE(rules.find(expected), std::string::npos) << rules;
  for (const std::wstring& folder : KluDefaultExcludedFolders()) {
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_NE(rules.find(kp::WideToUtf8(folder) + "=0"), std::string::npos) << rules;
  }
  EXPECT_EQ(SqliteCli(File(), "SELECT sql LIKE '%tokenize=kelvo_neutral%' FROM sqlite_master WHERE name='CatImageFTS'"),
            "1");
  // An index for every column that queries sort, filter or join by, and no more.
  EXPECT_EQ(SqliteCli(File(), "SELECT group_concat(substr(name,7),' ') FROM (SELECT name FROM sqlite_master "
                              "WHERE type='index' AND name LIKE 'Index_%' ORDER BY name)"),
            "CIM_CIP_ID CIM_CaptureTime CIM_CreationTime CIM_DataLabel CIM_DataRating CIM_DisplayNameWithExt "
            "CIM_Extension CIM_FTS_ID CIM_GPS_ID CIM_ImageDimesionsSort CIM_ImageSizeSort CIM_SimpleFTS_ID CIM_Size");
}

TEST_F(CatalogueFile, DefaultExclusionsFollowTheUserCacheFolder) {
  const char* saved = std::getenv("XDG_CACHE_HOME");
  // setenv may invalidate the pointer that getenv returned, so the value is copied first.
  // Afterwards saved serves just as a flag: a variable that was unset is unset again and not left
  // as an empty one.
  const std::string kept = saved ? saved : "";
  setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
  const auto folders = KluDefaultExcludedFolders();
  if (saved) setenv("XDG_CACHE_HOME", kept.c_str(), 1); else unsetenv("XDG_CACHE_HOME");
  EXPECT_NE(std::find(folders.begin(), folders.end(), L"/somewhere/cache/"), folders.end());
  EXPECT_NE(std::find(folders.begin(), folders.end(), L"/usr/"), folders.end());
}

TEST_F(CatalogueFile, ReopeningKeepsTheFileUntilItsVersionDiffers) {
  int32_t first = 0;
  {
    auto index = Open();
    first = Cookie(index.Get());
  }
  SqliteCli(File(), "INSERT INTO CatImagePaths (CIP_NormalizedPath) VALUES ('/kept/')");
  {
    auto index = Open();
    EXPECT_EQ(Cookie(index.Get()), first);
  }
  EXPECT_EQ(SqliteCli(File(), "SELECT COUNT(*) FROM CatImagePaths"), "1");

  // Each change makes the stored version text differ, or the file unreadable: rebuilt empty.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"locale", [] {
         UErrorCode status = U_ZERO_ERROR;
         // The locale stays changed for the later entries. The file rebuilt in this round already
         // carries the cs_CZ version text, so each later round differs from it by its own change
         // alone.
         uloc_setDefault("cs_CZ", &status);
       }},
      {"tokenizer version", [this] { SqliteCli(File(), "UPDATE Version SET VER_Version=VER_Version||'x'"); }},
      {"no version row", [this] { SqliteCli(File(), "DELETE FROM Version"); }},
      {"not a database", [this] { kelvo::test::WriteFileBytes(File(), std::string(8192, 'k')); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    SqliteCli(File(), "INSERT INTO CatImagePaths (CIP_NormalizedPath) VALUES ('/" + std::string(name) + "/')");
    change();
    auto index = Open();
    ASSERT_TRUE(index.Get());
    EXPECT_EQ(SqliteCli(File(), "SELECT COUNT(*) FROM CatImagePaths"), "0");
    EXPECT_EQ(SqliteCli(File(), "SELECT COUNT(*) FROM Version"), "1");
  }
}

TEST_F(CatalogueFile, StoredTokenizerRebuildsTheFileWithIt) {
  // The returned pointer is a temporary that is released at the end of the statement, so the test
  // holds no index while the command edits the file.
  Open();
  // "simple" stands for the neutral tokenizer, which this file already has: nothing changes.
  SqliteCli(File(), "UPDATE ActiveTokenizer SET AT_Tokenizer='simple'");
  SqliteCli(File(), "INSERT INTO CatImagePaths (CIP_NormalizedPath) VALUES ('/kept/')");
  Open();
  EXPECT_EQ(SqliteCli(File(), "SELECT COUNT(*) FROM CatImagePaths"), "1");
  SqliteCli(File(), "UPDATE ActiveTokenizer SET AT_Tokenizer='snowball_english'");
  Open();
  EXPECT_EQ(SqliteCli(File(), "SELECT COUNT(*) FROM CatImagePaths"), "0");
  EXPECT_EQ(SqliteCli(File(), "SELECT AT_Tokenizer FROM ActiveTokenizer"), "snowball_english");
  EXPECT_EQ(SqliteCli(File(), "SELECT VER_Version FROM Version"),
            KluIndexVersionText(KluGetTokenizerVersion("snowball_english")));
  // A name without a version text cannot be built with: the default takes its place.
  SqliteCli(File(), "UPDATE ActiveTokenizer SET AT_Tokenizer='no_such_tokenizer'");
  Open();
  EXPECT_EQ(SqliteCli(File(), "SELECT AT_Tokenizer FROM ActiveTokenizer"), "kelvo_neutral");
}

TEST(CatalogueFolderRules, LongestMatchingRuleDecides) {
  KluIndexConfigState state;
  // The second field is the skip flag: 0 indexes the folder, 1 leaves it out, the reverse of
  // CCF_BehaviorMode in the table. Both rules match /photos/private/x/ and the longer one gives 1;
  // /photo/ matches neither, because the rules end in a slash, and falls back to default_skip.
  // Letter case does not count.
  state.rules = {{1, 0, L"/photos/"}, {2, 1, L"/Photos/Private/"}};
  state.default_skip = 1;  // an included folder exists
  const std::pair<const wchar_t*, int32_t> cases[] = {
      {L"/PHOTOS/2010/", 0}, {L"/photos/private/x/", 1}, {L"/data/", 1}, {L"/photos/", 0}, {L"/photo/", 1},
  };
  for (const auto& [folder, skip] : cases) EXPECT_EQ(KluFindFolderSkip(state, folder), skip) << kp::WideToUtf8(folder);
  state.rules.erase(state.rules.begin());
  state.default_skip = 0;  // only excluded folders
  EXPECT_EQ(KluFindFolderSkip(state, L"/data/"), 0);
  EXPECT_EQ(KluFindFolderSkip(state, L"/photos/private/"), 1);
}

// The catalogue's sphere against the ellipsoid distances of geod: within 0.5%.
TEST(CatalogueSqlFunctions, DistanceAgreesWithGeod) {
  struct Pair {
    double latitude1, longitude1, latitude2, longitude2;
  };
  const Pair pairs[] = {
      {50.0875, 14.4213, 50.0755, 14.4378},  // across a city
      {50.0875, 14.4213, 48.8566, 2.3522},   // between capitals
      {-33.8688, 151.2093, 40.7128, -74.0060},
      {0, 179.9, 0, -179.9},  // across the date line
  };
  std::ostringstream input;
  for (const Pair& pair : pairs) {
    input << pair.latitude1 << ' ' << pair.longitude1 << ' ' << pair.latitude2 << ' ' << pair.longitude2 << '\n';
  }
  const fs::path file = kelvo::test::MakeTempDir("geod") / "pairs.txt";
  kelvo::test::WriteFileBytes(file, input.str());
  const auto run = kelvo::test::RunProgram("/usr/bin/geod", {"+ellps=WGS84", "-I", "+units=m", "-f", "%.3f", file.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::istringstream output(run.out);
  const double to_radians = std::numbers::pi / 180;
  for (const Pair& pair : pairs) {
    double forward = 0, back = 0, expected = 0;
    // With -I geod answers each pair with the forward azimuth, the back azimuth and the distance,
    // in the order of the input lines.
    ASSERT_TRUE(output >> forward >> back >> expected);
    // geod reads latitude before longitude, in degrees; KluGpsDistance takes longitude first, in
    // radians.
    const double distance = KluGpsDistance(pair.longitude1 * to_radians, pair.latitude1 * to_radians,
                                           pair.longitude2 * to_radians, pair.latitude2 * to_radians);
    EXPECT_NEAR(distance, expected, expected * 0.005) << pair.latitude1 << "," << pair.longitude1;
  }
  // 1e-8 radians on the Earth's radius of about 6371 km are some 6 cm, and the result is exactly
  // 0.
  EXPECT_EQ(KluGpsDistance(0.25, 0.5, 0.25, 0.5 + 1e-8), 0);  // under a metre
}

TEST(CatalogueSqlFunctions, RankCountsHitsAndCollationSortsNamesAsNumbers) {
  kba_catalog_test::Database db;
  // Functions and collations are registered per connection, and table n below names the collation,
  // so this comes before the tables.
  ASSERT_EQ(KluRegisterIndexFunctions(db), SQLITE_OK);
  KluSqlExec(db,
             "CREATE VIRTUAL TABLE t USING fts3(a,b);"
             "INSERT INTO t VALUES ('cat cat dog','cat');"
             "INSERT INTO t VALUES ('dog','bird');"
             "CREATE TABLE n(x TEXT COLLATE klu_coll_lwcsicmp_num);"
             "INSERT INTO n VALUES ('img10'),('IMG2'),('img1'),('Img2a');");
  // matchinfo's default blob and its 'pcy' one, this row's hits alone, give the same rank.
  const struct {
    const char* match;
    int rank;
  } cases[] = {{"cat", 3}, {"cat OR dog", 4}, {"cat dog", 4}, {"\"cat dog\"", 1}, {"cat NEAR/0 dog", 2}};
  // Row 1 holds cat three times and dog once, which gives 3 + 1 = 4. The phrase "cat dog" occurs
  // once; NEAR/0 counts the one adjacent cat and dog, 1 + 1 = 2. For each phrase and column the
  // default blob has three numbers, two of them covering all rows, and 'pcy' has one.
  for (const auto& c : cases) {
    for (const char* blob : {"matchinfo(t)", "matchinfo(t,'pcy')"}) {
      const std::string sql = std::string("SELECT klu_rank(") + blob + ") FROM t WHERE t MATCH '" + c.match + "' AND rowid=1";
      EXPECT_EQ(kba_catalog_test::QueryInt(db, sql.c_str()), c.rank) << sql;
    }
  }
  KluSqliteStatement sorted;
  sorted.Prepare(db, "SELECT group_concat(x,' ') FROM (SELECT x FROM n ORDER BY x)");
  ASSERT_EQ(sorted.Step(), SQLITE_ROW);
  // Compared as plain characters, img10 would come before IMG2; here the digits count as the
  // numbers 2 and 10, and case is ignored.
  EXPECT_EQ(sorted.ColumnTextUtf8(0), "img1 IMG2 Img2a img10");
  kba_catalog_test::ExpectSqliteError([&] { KluSqlExec(db, "SELECT klu_rank(1,2)"); }, SQLITE_ERROR);
  kba_catalog_test::ExpectSqliteError([&] { KluSqlExec(db, "SELECT klu_gpscalcdist(1,2,3)"); }, SQLITE_ERROR);
}

}  // namespace
