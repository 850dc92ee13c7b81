// SPDX-License-Identifier: GPL-3.0-or-later
// The archive filter: each condition of the standard filter selects exactly the expected
// images of a real archive, user wildcards and texts match literally where they should, and
// the condition keeps its order.
#include "kba/catalog/archive_filter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/catalog/archive_manager.h"
#include "kba/catalog/tests/archive_test_support.h"
#include "kba/media_context.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"

namespace {

using kba_archive_test::NewArchiveFolder;
using kelvo::test::SqliteCli;
namespace fs = std::filesystem;

// FILETIME counts in steps of 100 ns, so one second is ten million ticks and kSecond / 2 is half a
// second.
constexpr int64_t kSecond = 10000000;
constexpr int64_t kDay2020 = 132223104000000000;  // 2020-01-01 00:00:00 as FILETIME ticks

// The low 32 bits go into the first member and the rest into the second: 0x100000002 ticks become
// low 2 and high 1.
FILETIME FileTime(int64_t ticks) {
  return {static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32)};
}

// Fixture with an archive of three mediums and five images. A fresh object serves each test, so
// both tests start from the same rows.
class ArchiveFilterTest : public StartedMedia {
 protected:
  // The rows are written before the archive is opened, so the folder trees that the manager builds
  // already contain the three mediums.
  void SetUp() override {
    StartedMedia::SetUp();
    ASSERT_NE(context_, nullptr);
    const std::string t = std::to_string(kDay2020);
    // Image 2 was created 10.5 s after image 1. The half second keeps it off a whole second, which
    // the date cases below rely on.
    const std::string later = std::to_string(kDay2020 + 10 * kSecond + kSecond / 2);
    // Sizes 1000 and 999 lie on both sides of the size limit tested below. Image 4 has no stored
    // type and no keywords. Images 3, 4 and 5 have no creation time. Image 2 is joined to keyword
    // b with join type 3, which the filter has to read as "taken away".
    SqliteCli(database_,
            "INSERT INTO Mediums (MED_ID, MED_VolumeSerialNumber, MED_DisplayName, MED_Type, MED_Path) VALUES "
            "(3, 1, 'A', 1, '/a'), (7, 2, 'B', 1, '/b'), (8, 3, 'C', 1, '/c');"
            "INSERT INTO Paths (PTH_ID, PTH_ParentID, PTH_PathName, PTH_MediumID) VALUES "
            "(1, -1, 'A', 3), (2, -1, 'B', 7), (3, -1, 'C', 8);"
            "INSERT INTO Authors (AUT_ID, AUT_Name) VALUES (1, 'Ann O''Neil'), (2, 'Bob');"
            "INSERT INTO Images (IMG_ID, IMG_PathID, IMG_FileName, IMG_FileSize, IMG_ImageType, IMG_CreateTime, "
            "IMG_TextName, IMG_TextAuthorID, IMG_TextDescription, IMG_AudioDataPresent, IMG_CameraDataPresent, "
            "IMG_TextDataPresent) VALUES "
            "(1, 1, 'IMG_0001.JPG', 1000, 1, " + t + ", 'Rock ''n'' roll', 1, 'at 50% off', 0, 0, 0),"
            "(2, 1, 'IMGX0002.JPG', 999, 1, " + later + ", '500 miles', 2, 'a_b', 0, 0, 0),"
            "(3, 2, 'clip.mov', 5000, 6, NULL, NULL, NULL, NULL, 0, 0, 0),"
            "(4, 2, 'notes.txt', 10, NULL, NULL, 'Notes', NULL, NULL, 0, 0, 0),"
            "(5, 3, 'song.mp3', 20, 5, NULL, NULL, NULL, NULL, 0, 0, 0);"
            "INSERT INTO Keywords (KEY_ID, KEY_Name) VALUES (1, 'a'), (2, 'b'), (3, 'beach'), (4, '100%');"
            "INSERT INTO ImageKeywordJoin (IKJ_KeywordID, IKJ_ImageID, IKJ_joinType) VALUES "
            "(1, 1, 1), (2, 1, 2), (1, 2, 1), (2, 2, 3), (3, 3, 1), (4, 5, 1);");
    manager_ = kp::ComPtr<CKdaArchiveManager>(KdaArchiveOpen(context_, folder_.wstring().c_str()));
    ASSERT_TRUE(manager_);
  }
  // The manager was opened with the context, so it is released before the base class runs its own
  // teardown.
  void TearDown() override {
    manager_.Reset();
    StartedMedia::TearDown();
  }

  // The file names of every image the filter lets through, in name order.
  std::vector<std::string> Matches(const std::function<void(CKdaArchiveFilter&)>& set) {
    // A new filter for each call keeps the settings of one case out of the next.
    kp::ComPtr<CKdaArchiveFilter> filter(new CKdaArchiveFilter(context_));
    set(*filter.Get());
    EXPECT_EQ(filter->Prepare(), S_OK);
    // A filter without conditions gives a null clause. It is replaced by an empty condition, which
    // lets every image through.
    const ArchiveCondition* clause = filter->GetWhereClause();
    // The last child of the browse root lists the images of all mediums, so nothing but the filter
    // narrows the result.
    ArchiveFolder* all = manager_->browseRoot()->children().back().Get();
    std::unique_ptr<KluSqliteStatement> rows = manager_->OpenImages(all, clause ? *clause : ArchiveCondition{}, 2, nullptr);
    std::vector<std::string> names;
    // The marker keeps a failed query apart from an empty result. Without it, the cases that
    // expect no image would pass on broken SQL.
    if (!rows) return {"<failed>"};
    while (rows->Step() == SQLITE_ROW) names.push_back(rows->ColumnTextUtf8(2));
    return names;
  }

  // Must stay declared before database_, whose initializer uses it.
  fs::path folder_ = NewArchiveFolder("archive_filter");
  fs::path database_ = folder_ / "kdadb.mdb";
  kp::ComPtr<CKdaArchiveManager> manager_;
};

using Names = std::vector<std::string>;
const Names kEvery = {"clip.mov", "IMG_0001.JPG", "IMGX0002.JPG", "notes.txt", "song.mp3"};

TEST_F(ArchiveFilterTest, EachConditionSelectsExactlyItsImages) {
  // Declared outside the table because one case captures it by reference and runs only in the loop
  // at the end.
  const int32_t mediums[] = {3, 8};
  struct Case {
    const char* what;
    std::function<void(CKdaArchiveFilter&)> set;
    Names expected;
  };
  // The bits of the type mask are not the stored type numbers: 0x4 selects type 1, 0x20 type 5,
  // 0x10 type 6, and 0x2 also the image whose type is NULL. The mask 0x1 selects no image at all,
  // unlike a mask that was never set.
  const Case cases[] = {
      {"nothing set", [](CKdaArchiveFilter&) {}, kEvery},
      {"no kind", [](CKdaArchiveFilter& f) { f.SetImageTypeMask(0x1); }, {}},
      {"raster and audio", [](CKdaArchiveFilter& f) { f.SetImageTypeMask(0x4 | 0x20); },
       {"IMG_0001.JPG", "IMGX0002.JPG", "song.mp3"}},
      {"other files, also without a stored type", [](CKdaArchiveFilter& f) { f.SetImageTypeMask(0x2); }, {"notes.txt"}},
      {"video", [](CKdaArchiveFilter& f) { f.SetImageTypeMask(0x10); }, {"clip.mov"}},
      {"wildcards, _ is literal", [](CKdaArchiveFilter& f) { f.SetWildcards(L"img_*.jpg"); }, {"IMG_0001.JPG"}},
      {"? is one character", [](CKdaArchiveFilter& f) { f.SetWildcards(L"IMG?000?.JPG"); },
       {"IMG_0001.JPG", "IMGX0002.JPG"}},
      {"a name without wildcards is equality", [](CKdaArchiveFilter& f) { f.SetWildcards(L"NOTES.TXT"); },
       {"notes.txt"}},
      {"created from, to the second", [](CKdaArchiveFilter& f) {
         // 3000 ticks are 0.3 ms, so the bound is just past second 10 and image 2 is at 10.5 s.
         // Rounding the bound up to second 11 would lose the image.
         const FILETIME from = FileTime(kDay2020 + 10 * kSecond + 3000);
         f.SetDateRange(2, &from, nullptr);
       }, {"IMGX0002.JPG"}},
      {"created until, inclusive", [](CKdaArchiveFilter& f) {
         // Five seconds lies between image 1 at 0 s and image 2 at 10.5 s. The images without a
         // creation time must not count as early ones.
         const FILETIME to = FileTime(kDay2020 + 5 * kSecond);
         f.SetDateRange(2, nullptr, &to);
       }, {"IMG_0001.JPG"}},
      {"modified: none stored", [](CKdaArchiveFilter& f) {
         // No row has a modification time, so a range on it selects nothing rather than
         // everything.
         const FILETIME to = FileTime(kDay2020);
         f.SetDateRange(1, nullptr, &to);
       }, {}},
      {"at least 1000 bytes", [](CKdaArchiveFilter& f) { f.SetFileSize(2, 1000, 0); }, {"clip.mov", "IMG_0001.JPG"}},
      {"at most 20 bytes", [](CKdaArchiveFilter& f) { f.SetFileSize(3, 20, 0); }, {"notes.txt", "song.mp3"}},
      {"title with an apostrophe", [](CKdaArchiveFilter& f) { f.SetName(L"'n'"); }, {"IMG_0001.JPG"}},
      {"title without case", [](CKdaArchiveFilter& f) { f.SetName(L"NOTES"); }, {"notes.txt"}},
      {"description: % is literal", [](CKdaArchiveFilter& f) { f.SetDescription(L"50%"); }, {"IMG_0001.JPG"}},
      {"description: _ is literal", [](CKdaArchiveFilter& f) { f.SetDescription(L"a_b"); }, {"IMGX0002.JPG"}},
      {"title: 50% finds no 500", [](CKdaArchiveFilter& f) { f.SetName(L"50%"); }, {}},
      {"author", [](CKdaArchiveFilter& f) { f.SetAuthor(L"o'neil"); }, {"IMG_0001.JPG"}},
      {"all of a and b (b taken away from image 2)", [](CKdaArchiveFilter& f) {
         // Image 1 has b with join type 2, which counts; image 2 has it with type 3, which does
         // not. Mode 1 wants both keywords, so only image 1 is left.
         f.SetKeywordMode(1);
         // Each keyword ends with a null character and the list with one more, which the literal's
         // own terminator supplies.
         f.SetKeywords(L"a\0b\0");
       }, {"IMG_0001.JPG"}},
      {"any of b and beach", [](CKdaArchiveFilter& f) {
         f.SetKeywordMode(2);
         // Image 2 stays out here too, because its b was taken away.
         f.SetKeywords(L"b\0beach\0");
       }, {"clip.mov", "IMG_0001.JPG"}},
      {"keyword wildcard", [](CKdaArchiveFilter& f) {
         f.SetKeywordMode(2);
         f.SetKeywords(L"bea*\0");
       }, {"clip.mov"}},
      {"keyword with its own %", [](CKdaArchiveFilter& f) {
         f.SetKeywordMode(2);
         f.SetKeywords(L"100%\0");
       }, {"song.mp3"}},
      {"none of a", [](CKdaArchiveFilter& f) {
         f.SetKeywordMode(3);
         // The capital A also excludes the images with the keyword "a". An image without keywords
         // passes this mode.
         f.SetKeywords(L"A\0");
       }, {"clip.mov", "notes.txt", "song.mp3"}},
      {"without keywords, the list ignored", [](CKdaArchiveFilter& f) {
         f.SetKeywordMode(4);
         // If the list were used, "a" would point to images 1 and 2. Image 4 is the only one
         // without a row in the join table.
         f.SetKeywords(L"a\0");
       }, {"notes.txt"}},
      {"mediums 3 and 8", [&mediums](CKdaArchiveFilter& f) { f.SetMediumIds(mediums, 2); },
       {"IMG_0001.JPG", "IMGX0002.JPG", "song.mp3"}},
      {"hostile text", [](CKdaArchiveFilter& f) { f.SetName(L"x' OR 1=1; DROP TABLE Images; --"); }, {}},
  };
  for (const Case& test : cases) EXPECT_EQ(Matches(test.set), test.expected) << test.what;
  // The text with DROP TABLE was bound as a value and never ran as SQL, so all five rows are still
  // there.
  EXPECT_EQ(SqliteCli(database_, "SELECT count(*) FROM Images"), "5");
}

// The setters are called in exactly the reverse of the expected clause order, so the order has to
// come from Prepare and not from the sequence of calls.
TEST_F(ArchiveFilterTest, TheConditionsKeepTheirOrderAndTheirValues) {
  kp::ComPtr<CKdaArchiveFilter> filter(new CKdaArchiveFilter(context_));
  const int32_t mediums[] = {3, 7};
  filter->SetMediumIds(mediums, 2);
  filter->SetKeywordMode(2);
  filter->SetKeywords(L"a\0b\0");
  filter->SetName(L"t");
  filter->SetFileSize(2, 1000, 0);
  const FILETIME end = FileTime(kDay2020);
  filter->SetDateRange(2, nullptr, &end);
  filter->SetWildcards(L"IMG_*.JPG");
  filter->SetImageTypeMask(0x4);
  ASSERT_EQ(filter->Prepare(), S_OK);
  const ArchiveCondition* clause = filter->GetWhereClause();
  ASSERT_NE(clause, nullptr);
  const std::vector<std::string> order = {"IMG_ImageType,-1) IN (1)", "IMG_FileName LIKE", "IMG_CreateTime<=",
                                          "IMG_FileSize>=", "IMG_TextName LIKE", "IMG_ID IN", "K.KEY_Name=? OR",
                                          "PTH_MediumID=? OR PTH_MediumID=?"};
  size_t at = 0;
  for (const std::string& piece : order) {
    // Each search starts at the previous hit, so a piece that occurs only earlier in the SQL is
    // not found and the test fails.
    const size_t found = clause->sql.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << " in " << clause->sql;
    at = found;
  }
  // One value each for the wildcard, the end date, the size and the title, then two keywords and
  // two mediums. The image type is written into the SQL itself and takes no value.
  ASSERT_EQ(clause->values.size(), 8u);
  // The star became %, while the underscore got a backslash so that LIKE takes it literally.
  EXPECT_EQ(std::get<std::wstring>(clause->values[0]), L"IMG\\_%.JPG");
  EXPECT_EQ(std::get<int64_t>(clause->values[2]), 1000);
  EXPECT_EQ(std::get<int64_t>(clause->values[7]), 7);

  kp::ComPtr<CKdaArchiveFilter> plain(new CKdaArchiveFilter(context_));
  ASSERT_EQ(plain->Prepare(), S_OK);
  EXPECT_EQ(plain->GetWhereClause(), nullptr);
  uint32_t capabilities = 0;
  ASSERT_EQ(plain->GetCapabilities(&capabilities), S_OK);
  EXPECT_EQ(capabilities, 0xE3FFu);
  // A filter without a context can be created, but it refuses to prepare.
  kp::ComPtr<CKdaArchiveFilter> orphan(new CKdaArchiveFilter(nullptr));
  EXPECT_EQ(orphan->Prepare(), E_UNEXPECTED);
}

}  // namespace
