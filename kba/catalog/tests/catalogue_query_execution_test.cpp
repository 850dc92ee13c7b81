// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_query_execution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/tests/catalog_test_support.h"
#include "kba/catalog/tests/catalogue_test_item.h"
#include "platform/com/unknown.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs query texts against a small catalogue and compares the photos found, their order and their
// counts with what each text should give. The fixture writes four photos whose texts, ratings,
// labels, times and positions differ so that conditions can tell them apart; three have a
// position, and the fourth has neither position nor capture time. Names runs a query through
// KluRunIndexQuery and collects file names from its rows, while CountQuery answers the same text
// with a number, and the case table checks both. Positions away from the centre come from geod, so
// the distance limits rest on a computation independent of the catalogue.
constexpr double kCentreLatitude = 50 + 5 / 60.0 + 15 / 3600.0;
constexpr double kCentreLongitude = 14 + 25 / 60.0 + 16.68 / 3600.0;

// Splits decimal degrees into three fractions and a letter for the sign. 50.0875 gives 50/1, then
// 5/1 because 0.0875 * 60 = 5.25, and 0.25 * 60 = 15 seconds stored as 15000000/1000000.
// Millionths of a second are far finer than the metres the tests look at.
GPSCoordinate Coordinate(double degrees, char positive, char negative) {
  const double value = std::fabs(degrees);
  const double whole = std::floor(value);
  const double minutes = std::floor((value - whole) * 60);
  const double seconds = ((value - whole) * 60 - minutes) * 60;
  return GPSCoordinate{uint32_t(whole), 1, uint32_t(minutes), 1, uint32_t(std::lround(seconds * 1e6)), 1000000,
                       uint32_t(degrees < 0 ? negative : positive)};
}

// A point at a distance east or north of the centre, on the ellipsoid, from geod.
std::pair<double, double> PointFrom(double azimuth, double metres) {
  const fs::path file = kelvo::test::MakeTempDir("geod") / "point.txt";
  std::ostringstream line;
  // The default of six significant digits would place a latitude in steps of 0.0001 degree, about
  // 11 metres, while the photos lie just 10 metres either side of a 1 km circle.
  line.precision(12);
  line << kCentreLatitude << ' ' << kCentreLongitude << ' ' << azimuth << ' ' << metres << '\n';
  kelvo::test::WriteFileBytes(file, line.str());
  const auto run = kelvo::test::RunProgram("/usr/bin/geod", {"+ellps=WGS84", "-f", "%.9f", file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream out(run.out);
  double latitude = 0, longitude = 0;
  out >> latitude >> longitude;
  return {latitude, longitude};
}

class CatalogueQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    // A catalogue with the English stemmer: the file is rebuilt with the stored tokenizer.
    ASSERT_EQ(KluCreateIndex(index_.Put(), folder_.wstring().c_str()), S_OK);
    // Released so that the second KluCreateIndex opens the file again. The photos are added after
    // that, because the rebuild empties the catalogue.
    index_ = nullptr;
    kelvo::test::SqliteCli(folder_ / "data.kelvo-index-cache",
                                "UPDATE ActiveTokenizer SET AT_Tokenizer='snowball_english'");
    ASSERT_EQ(KluCreateIndex(index_.Put(), folder_.wstring().c_str()), S_OK);

    Add(L"/P/Garden/tulips.jpg", [](CatalogueTestItem& item) {
      item.texts[4] = L"Red tulips";
      // A null-separated list: the length 15 covers flowers, spring and the null after each.
      // Without it the string would end at flowers.
      item.texts[9] = std::wstring(L"flowers\0spring\0", 15);
      item.integers[91] = 5;
      item.texts[107] = L"Red";
      item.times[176] = CatalogueFileTime(2010, 5, 1, 10);
      item.positions[83] = Coordinate(kCentreLatitude, 'N', 'S');
      item.positions[82] = Coordinate(kCentreLongitude, 'E', 'W');
    });
    // 990 metres here and 1010 metres for the city photo lie 1% either side of 1 km, more than the
    // 0.5% allowed for the difference between the catalogue's sphere and the ellipsoid. A radius
    // of 1 km thus finds this photo but not the other, and 1020 m finds both.
    const std::pair<double, double> north = PointFrom(0, 990);
    Add(L"/P/Garden/Roses/roses.jpg", [&](CatalogueTestItem& item) {
      item.texts[4] = L"Roses";
      item.texts[6] = L"A garden of roses";
      item.integers[91] = 3;
      item.texts[107] = L"Dark Blue";
      // Late on the last day of the range 2010-5-1 2010-5-31: the photo is found only if the end
      // date counts as a whole day. The city photo, taken at midnight, does the same for the start
      // of a day.
      item.times[176] = CatalogueFileTime(2010, 5, 31, 23);
      item.positions[83] = Coordinate(north.first, 'N', 'S');
      item.positions[82] = Coordinate(north.second, 'E', 'W');
    });
    const std::pair<double, double> east = PointFrom(90, 1010);
    Add(L"/P/City/city.jpg", [&](CatalogueTestItem& item) {
      item.texts[4] = L"Old town";
      item.texts[5] = L"Jana";
      item.times[176] = CatalogueFileTime(2011, 1, 1, 0);
      item.positions[83] = Coordinate(east.first, 'N', 'S');
      item.positions[82] = Coordinate(east.second, 'E', 'W');
    });
    Add(L"/P/Scans/scan.jpg", [](CatalogueTestItem& item) {
      item.texts[4] = L"Tulip field";
      item.integers[91] = 1;
      item.texts[107] = L"red";
    });
  }

  void Add(const std::wstring& path, const std::function<void(CatalogueTestItem&)>& fill) {
    CatalogueTestItem item(path);
    fill(item);
    ASSERT_EQ(index_->WriteItem(&item), S_OK);
  }

  CKluIndex& Index() { return *static_cast<CKluIndex*>(index_.Get()); }

  // The file names that the query finds, in the order of the rows.
  std::string Names(const std::wstring& text, int32_t sort = 0, HRESULT expected = S_OK) {
    std::string names;
    const HRESULT ran = KluRunIndexQuery(
        Index(), nullptr,
        [&](CKluIndex&, KluSqliteStatement& statement, bool, const std::wstring&) {
          while (statement.Step() == SQLITE_ROW) {
            // Column 1 of a row is the photo's path; the part after its last slash is the file
            // name. A refused query adds nothing, which leaves names empty.
            const std::wstring path = statement.ColumnText(1);
            names += (names.empty() ? "" : " ") + kp::WideToUtf8(path.substr(path.rfind(L'/') + 1));
          }
        },
        text.c_str(), sort);
    EXPECT_EQ(ran, expected) << kp::WideToUtf8(text);
    return names;
  }

  fs::path folder_ = kelvo::test::MakeTempDir("catalogue");
  kp::ComPtr<IKluIndex> index_;
};

TEST_F(CatalogueQueries, EachConditionFindsExactlyItsPhotos) {
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"index://*", "city.jpg roses.jpg scan.jpg tulips.jpg"},
      {L"index://ft:tulip", "scan.jpg tulips.jpg"},  // stemmed: "tulips" too
      {L"index://ft:\"red tulips\"", "tulips.jpg"},
      {L"index://ft:\"tulip\"", "scan.jpg"},  // a phrase matches the words as written
      {L"index://ft-author:jana", "city.jpg"},
      {L"index://ft-name:garden", ""},
      {L"index://ft:gard*", "roses.jpg tulips.jpg"},  // the path is searched as well
      {L"index://ft:roses OR town", "city.jpg roses.jpg"},
      {L"index://ft:\"red tulips\";ft-name:tulip", "tulips.jpg"},
      {L"index://ft-keywords:spring;ft:red", "tulips.jpg"},
      {L"index://ct: 2010-5-1", "tulips.jpg"},
      {L"index://ct: 2010-5-1 2010-5-31", "roses.jpg tulips.jpg"},
      {L"index://ct: none", "scan.jpg"},
      {L"index://ct: any", "city.jpg roses.jpg tulips.jpg"},
      {L"index://ct: 2010-5-1;ct: 2011-1-1", "city.jpg tulips.jpg"},
      {L"index://rating: >=3", "roses.jpg tulips.jpg"},
      {L"index://rating: <3", "scan.jpg"},
      {L"index://rating: =NA", "city.jpg"},
      {L"index://rating: <>NA", "roses.jpg scan.jpg tulips.jpg"},
      {L"index://label:RED", "scan.jpg tulips.jpg"},
      {L"index://label:\"dark blue\" none", "city.jpg roses.jpg"},
      {L"index://label:-none -red", "roses.jpg"},
      {L"index://folder: /P/Garden*", "roses.jpg tulips.jpg"},
      {L"index://folder: /P/Garden", "tulips.jpg"},
      {L"index://folder: /p/garden/*", "roses.jpg tulips.jpg"},
      {L"index://folder: /P/Garden/*;folder: /P/City/", "city.jpg roses.jpg tulips.jpg"},
      {L"index://folder: /P/Gard_n", "tulips.jpg"},  // "_" stands for any one character
      {L"index://folder: /P/Nowhere*", ""},
      {L"index://folder: /p/GARDEN*;rating: =5", "tulips.jpg"},
      {L"index://folder: /P/Garden/*;folder: /P/City/;rating: <>NA", "roses.jpg tulips.jpg"},
      {L"index://folder: /P/*;ft:tulip", "scan.jpg tulips.jpg"},
      {L"index://folder: /P/Garden*;gps:50-5-15.00-N,14-25-16.68-E,1km", "roses.jpg tulips.jpg"},
      {L"index://gps:50-5-15.00-N,14-25-16.68-E,1km", "roses.jpg tulips.jpg"},
      {L"index://gps:50-5-15.00-N,14-25-16.68-E,1020m", "city.jpg roses.jpg tulips.jpg"},
      {L"index://gps: any", "city.jpg roses.jpg tulips.jpg"},
      {L"index://gps: none", "scan.jpg"},
      {L"index://ft:tulip;gps: none", "scan.jpg"},
      {L"index://ft:tulip;rating: >=3;ct: 2010-1-1 2010-12-31", "tulips.jpg"},
  };
  // Sort 2 returns the names in ascending order, which the expected lists follow. Repeated date or
  // folder conditions widen the result, as with ct: 2010-5-1;ct: 2011-1-1, while conditions of
  // different kinds narrow it: ft:tulip;gps: none keeps scan.jpg of the two photos with tulip.
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(kp::WideToUtf8(text));
    EXPECT_EQ(Names(text, 2), expected);
    int32_t count = -1;
    const HRESULT counted = index_->CountQuery(text, &count);
    // The list has one space fewer than names: two names give 1 + 1 = 2. The empty list is handled
    // apart, as the sum would make it 1.
    EXPECT_EQ(count, expected[0] ? int32_t(std::count(expected, expected + std::strlen(expected), ' ') + 1) : 0);
    EXPECT_EQ(counted, count ? S_OK : S_FALSE);
  }
  // A query without usable conditions asks for nothing in particular: every photo.
  EXPECT_EQ(Names(L"index://unknown", 2, S_FALSE), "city.jpg roses.jpg scan.jpg tulips.jpg");
  EXPECT_EQ(Names(L"index://ct: any;ct: none", 0, E_INVALIDARG), "");
  EXPECT_EQ(Names(L"ft:tulip", 0, E_INVALIDARG), "");
  int32_t count = 0;
  EXPECT_EQ(index_->CountQuery(nullptr, &count), E_INVALIDARG);
}

TEST_F(CatalogueQueries, RowsCarryRankAndDistanceAndSortByThem) {
  std::vector<std::pair<std::string, double>> rows;
  ASSERT_EQ(KluRunIndexQuery(
                Index(), nullptr,
                [&](CKluIndex&, KluSqliteStatement& statement, bool ranked, const std::wstring&) {
                  EXPECT_TRUE(ranked);
                  while (statement.Step() == SQLITE_ROW) {
                    const std::wstring path = statement.ColumnText(1);
                    // Column 3 carries the distance in metres here; sort -1178 orders by it, the
                    // minus sign meaning descending.
                    rows.emplace_back(kp::WideToUtf8(path.substr(path.rfind(L'/') + 1)),
                                      sqlite3_column_double(statement.handle(), 3));
                  }
                },
                L"index://gps:50-5-15.00-N,14-25-16.68-E,2km", -1178),
            S_OK);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].first, "city.jpg");  // farthest first
  EXPECT_NEAR(rows[0].second, 1010, 1010 * 0.005);
  EXPECT_NEAR(rows[1].second, 990, 990 * 0.005);
  EXPECT_EQ(rows[2].second, 0);
  EXPECT_EQ(Names(L"index://*", -3), "tulips.jpg scan.jpg roses.jpg city.jpg");  // same size: names descending
  EXPECT_EQ(Names(L"index://ft:red OR tulip", -1177), "tulips.jpg scan.jpg");   // three hits, then one
}

TEST_F(CatalogueQueries, FullTextCountsAndMatchedWords) {
  int32_t count = 0;
  EXPECT_EQ(index_->CountFullTextMatches(L"tulip", nullptr, &count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(index_->CountFullTextMatches(L"tulip", L"keywords", &count), S_OK);
  EXPECT_EQ(count, 0);
  // The open quote is closed before the search, so this looks for the phrase "red tulips", and the
  // column name is accepted in capitals.
  EXPECT_EQ(index_->CountFullTextMatches(L"\"red tulips", L"NAME", &count), S_OK);  // balanced
  EXPECT_EQ(count, 1);
  EXPECT_EQ(index_->CountFullTextMatches(L"", nullptr, &count), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(index_->CountFullTextMatches(L"AND AND", nullptr, &count), E_FAIL);

  const int64_t id = kba_catalog_test::QueryInt(Index().connection(),
                                                "SELECT CIM_ID FROM CatImages WHERE CIM_Path LIKE '%tulips.jpg'");
  wchar_t words[64];
  EXPECT_EQ(index_->GetMatchOffsets(L"tulip OR red", id, words, 64), S_OK);
  // The words come back as the photo spells them, not as searched, and each once: 3 + 1 + 6 + 1
  // characters and the null that ends the list make 12.
  EXPECT_EQ(std::wstring(words, 12), std::wstring(L"Red\0tulips\0\0", 12));
  // Red with its null and the closing null need 5 characters; tulips would not fit into the 6, so
  // it is left out whole.
  EXPECT_EQ(index_->GetMatchOffsets(L"tulip OR red", id, words, 6), S_OK);  // room for the first only
  EXPECT_EQ(std::wstring(words, 5), std::wstring(L"Red\0\0", 5));
  EXPECT_EQ(index_->GetMatchOffsets(L"town", id, words, 64), S_FALSE);
  EXPECT_EQ(index_->GetMatchOffsets(L"town", id, words, 1), E_INVALIDARG);
}

// What a user types reaches SQL only as bound values: hostile texts get a result or a clean
// error, and the catalogue stays whole.
TEST_F(CatalogueQueries, HostileTextsGetACleanAnswer) {
  const std::wstring texts[] = {
      L"index://ft:' OR 1=1 --",
      L"index://ft:\"; DROP TABLE CatImages; --",
      L"index://ft:NEAR(a b",
      L"index://ft:*",
      L"index://ft:-",
      L"index://folder: %'; DELETE FROM CatImages; --",
      L"index://label:\"'); DROP TABLE CatImages;--\"",
      L"index://rating: =1; DROP TABLE CatImages",
      std::wstring(L"index://ft:a\0b;rating: =5", 25),
      L"index://ft:" + std::wstring(1 << 20, L'x'),
      L"index://gps:90-0-0.00-N,180-0-0.00-E,20000km",
      L"index://gps:nan-0-0-N,inf-0-0-E,1m",
  };
  for (const std::wstring& text : texts) {
    SCOPED_TRACE(kp::WideToUtf8(text.substr(0, 60)));
    int32_t count = -1;
    const HRESULT counted = index_->CountQuery(text.c_str(), &count);
    EXPECT_TRUE(counted == S_OK || counted == S_FALSE || counted == E_FAIL || counted == E_INVALIDARG) << counted;
  }
  int32_t images = 0;
  EXPECT_EQ(index_->GetImageCount(&images), S_OK);
  EXPECT_EQ(images, 4);
  int32_t found = 0;
  // The centre is one minute of arc from the pole and the radius nearly half the Earth's
  // circumference, so the three photos with a position are inside; scan.jpg has none.
  EXPECT_EQ(index_->CountQuery(L"index://gps:89-59-0.00-N,10-0-0.00-E,20000km", &found), S_OK);
  EXPECT_EQ(found, 3);  // a circle over the pole spans every longitude
}

}  // namespace
