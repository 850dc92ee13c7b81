// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's row records: values written by column, NULL for absent values, the derived
// columns, and the read checks, against rows read back with the sqlite3 command.
#include "kba/catalog/archive_records.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

#include "kba/catalog/tests/archive_test_support.h"
#include "kba/catalog/tests/catalog_test_support.h"
#include "platform/win/text.h"

namespace {

using kba_archive_test::NewArchiveFolder;
using kelvo::test::SqliteCli;
using kba_catalog_test::Database;
namespace fs = std::filesystem;

// Fixture that writes rows through the records on a direct database connection, without a manager.
// Column reads the stored values back separately, so a mistake shared by a record's write and read
// code still shows.
class ArchiveRecordsTest : public ::testing::Test {
 protected:
  // The Images row of the id, read into a record; false when the read check fails.
  bool ReadImage(int32_t id, ADOBImageRecord& record) {
    KluSqliteStatement row;
    row.Prepare(db_, "SELECT * FROM Images WHERE IMG_ID=?");
    row.BindInt(1, id);
    EXPECT_EQ(row.Step(), SQLITE_ROW);
    // Fetch copies the columns and CompleteRead then judges them, so a record counts as valid only
    // after both calls.
    record.Fetch(row);
    return record.CompleteRead();
  }
  int32_t AddImage(const wchar_t* name, void (*fill)(ADOBImageRecord&) = nullptr) {
    ADOBImageRecord record;
    std::wcscpy(record.fileName, name);
    // Runs before PrepareForWrite so that the derived columns are worked out from the values it
    // sets. Being a plain function pointer, it accepts only lambdas without captures.
    if (fill) fill(record);
    record.PrepareForWrite();
    record.AddNew(db_);
    return record.imageId;
  }
  // The expression goes into the SELECT as it stands. Callers wrap a value that may be NULL in
  // ifnull, since NULL would otherwise print as empty text.
  std::string Column(int32_t id, const std::string& expression) {
    return SqliteCli(database_, "SELECT " + expression + " FROM Images WHERE IMG_ID=" + std::to_string(id));
  }

  fs::path database_ = NewArchiveFolder("archive_records") / "kdadb.mdb";
  // Opened from database_, so it has to be declared after it.
  Database db_{database_};
};

TEST_F(ArchiveRecordsTest, TheExtensionForSortingIsDerivedFromTheFileName) {
  struct Case {
    const wchar_t* name;
    const char* stored;
  };
  // The extension keeps its case and is cut to four characters, so tiff2 is stored as tiff. A dot
  // in a folder name does not count, and a name that ends in a dot has no extension, which is
  // stored as NULL and not as empty text.
  const Case cases[] = {
      {L"IMG_0001.JPG", "JPG"}, {L"photo.jpeg", "jpeg"},    {L"scan.tiff2", "tiff"},
      {L"README", "NULL"},      {L"archive.d/file", "NULL"}, {L"trailing.", "NULL"},
  };
  for (const Case& test : cases) {
    const int32_t id = AddImage(test.name);
    EXPECT_EQ(Column(id, "ifnull(IMG_FileExtSort, 'NULL')"), test.stored) << kp::WideToUtf8(test.name);
  }
}

TEST_F(ArchiveRecordsTest, AbsentValuesAreStoredAsNullAndReadBackAsAbsent) {
  const int32_t bare = AddImage(L"bare.jpg");
  EXPECT_GT(bare, 0);  // the new row's id shows in the record
  EXPECT_EQ(Column(bare, "IMG_PathID IS NULL AND IMG_ImageCompression IS NULL AND IMG_CamExposureTimeNum IS NULL "
                         "AND IMG_CamExposureTimeDenom IS NULL AND IMG_CamExposureTimeSort IS NULL "
                         "AND IMG_TextName IS NULL AND IMG_CreateTime IS NULL AND IMG_CamLightSource IS NULL"),
            "1");
  // These flags are stored as 0 even when nothing was set. A NULL in any one of them would turn
  // the whole concatenation into NULL.
  EXPECT_EQ(Column(bare, "IMG_AudioDataPresent || IMG_CameraDataPresent || IMG_TextDataPresent"), "000");

  ADOBImageRecord read;
  ASSERT_TRUE(ReadImage(bare, read));
  // Absence is shown in two ways: ids and types read back as -1, while values for which zero is
  // meaningful have a separate present flag.
  EXPECT_EQ(read.pathId, -1);
  EXPECT_EQ(read.imageType, -1);
  EXPECT_EQ(read.compressionPresent, 0);
  EXPECT_EQ(read.exposureTimePresent, 0);
  EXPECT_EQ(read.modePresent[10], 0);

  const int32_t full = AddImage(L"full.jpg", [](ADOBImageRecord& r) {
    r.pathId = 7;
    r.compressionPresent = 1;
    r.imageCompression = 0;  // a present zero is a value, not NULL
    r.exposureTimePresent = 1;
    r.exposureTimeNum = 1;
    r.exposureTimeDenom = 250;
    // Low half first, then high half. The two are stored as one 64-bit number, high << 32 | low,
    // as the expected text below computes it.
    r.createTime = {0x89ABCDEF, 0x01D00000};
    r.cameraDataPresent = kArchiveTrue;
    // Slot 4 of the mode arrays is stored in IMG_CamOrientation, where the 6 appears below.
    r.modePresent[4] = 1;
    r.mode[4] = 6;
    std::wcscpy(r.cameraMaker, L"Maker é");
  });
  // The sort column is derived from the exposure time: 1 / 250 gives 0.0040. A set flag is stored
  // as -1.
  EXPECT_EQ(Column(full, "IMG_ImageCompression || ' ' || IMG_CamExposureTimeDenom || ' ' || "
                         "printf('%.4f', IMG_CamExposureTimeSort) || ' ' || IMG_CamOrientation || ' ' || "
                         "IMG_CreateTime || ' ' || IMG_CameraDataPresent || ' ' || IMG_CamHwMaker"),
            "0 250 0.0040 6 " + std::to_string((int64_t{0x01D00000} << 32) | 0x89ABCDEF) + " -1 Maker é");
  // The record still holds the bare image's values, so Fetch must replace them, including the
  // present flags that were 0.
  ASSERT_TRUE(ReadImage(full, read));
  EXPECT_EQ(read.compressionPresent, 1);
  EXPECT_EQ(read.exposureTimeDenom, 250);
  EXPECT_EQ(read.createTime.dwLowDateTime, 0x89ABCDEFu);
  EXPECT_EQ(read.modePresent[4], 1);
  EXPECT_EQ(std::wstring(read.cameraMaker), L"Maker é");
}

TEST_F(ArchiveRecordsTest, RowsThatBreakTheirRulesFailTheReadCheck) {
  struct Case {
    const char* change;
  };
  // Each change is made directly in the database, since it has to get past the records' own write
  // code. An untouched row passes the read check, as the test above shows, so a failure here comes
  // from the change alone. Text that is too long is rejected on reading, not cut.
  const Case cases[] = {
      {"IMG_CamExposureTimeNum=1, IMG_CamExposureTimeDenom=NULL"},  // one half of the exposure time
      {"IMG_AudioDataPresent=NULL"},                                 // a required flag
      {"IMG_CamHwMaker='a camera maker name longer than its field'"},
  };
  for (const Case& test : cases) {
    const int32_t id = AddImage(L"row.jpg");
    SqliteCli(database_, std::string("UPDATE Images SET ") + test.change + " WHERE IMG_ID=" + std::to_string(id));
    ADOBImageRecord read;
    EXPECT_FALSE(ReadImage(id, read)) << test.change;
  }
}

TEST_F(ArchiveRecordsTest, MediumAndPathRowsRoundTripAndUpdateInPlace) {
  ADOBMediumRecord medium;
  medium.Init();
  std::wcscpy(medium.displayName, L"Holiday card");
  std::wcscpy(medium.path, L"/media/card/DCIM");
  medium.volumeSerialNumber = 0;  // a volume without a serial number
  medium.type = 1;
  medium.PrepareForWrite();
  medium.AddNew(db_);
  ASSERT_GT(medium.mediumId, 0);
  // Zero is kept as a real serial number, while the label left empty is stored as NULL.
  EXPECT_EQ(SqliteCli(database_, "SELECT MED_VolumeSerialNumber || '|' || ifnull(MED_VolumeLabel, 'NULL') FROM Mediums"),
            "0|NULL");

  std::wcscpy(medium.volumeLabel, L"CARD");
  medium.PrepareForWrite();
  // Update finds its row by the mediumId that AddNew put into the record, so the same record must
  // be used for both.
  medium.Update(db_);
  KluSqliteStatement row;
  row.Prepare(db_, "SELECT * FROM Mediums");
  ASSERT_EQ(row.Step(), SQLITE_ROW);
  ADOBMediumRecord read;
  read.Fetch(row);
  ASSERT_TRUE(read.CompleteRead());
  EXPECT_EQ(read.mediumId, medium.mediumId);
  EXPECT_EQ(std::wstring(read.volumeLabel), L"CARD");
  EXPECT_EQ(std::wstring(read.path), L"/media/card/DCIM");
  // There is no second row, so Update changed the existing one instead of inserting another.
  EXPECT_EQ(row.Step(), SQLITE_DONE);

  SqliteCli(database_, "INSERT INTO Paths (PTH_ParentID, PTH_PathName, PTH_MediumID) VALUES (NULL, 'DCIM', 1)");
  KluSqliteStatement path;
  path.Prepare(db_, "SELECT * FROM Paths");
  ASSERT_EQ(path.Step(), SQLITE_ROW);
  ADOBPathRecord pathRecord;
  pathRecord.Fetch(path);
  EXPECT_FALSE(pathRecord.CompleteRead());  // a path row needs its parent, -1 at the top
}

TEST_F(ArchiveRecordsTest, OneAndTwoNumberResultsAreValidOnlyWithValues) {
  KluSqliteStatement row;
  // Both records are fetched from this one row. The first takes only the 5 and is valid; the
  // second also needs the NULL column, and one missing value is enough to make it invalid.
  row.Prepare(db_, "SELECT 5, NULL");
  ASSERT_EQ(row.Step(), SQLITE_ROW);
  ADOBLongRecord one;
  one.Fetch(row);
  EXPECT_TRUE(one.IsValid());
  EXPECT_EQ(one.value, 5);
  ADOBLong2Record two;
  two.Fetch(row);
  EXPECT_FALSE(two.IsValid());
}

}  // namespace
