// SPDX-License-Identifier: GPL-3.0-or-later
// Compaction of an archive database: previews move out into JPEG files (read back with
// ImageMagick's identify), the compacted file takes the old one's place, and a failure leaves
// the database as it was.
#include "kba/archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/catalog/archive_records.h"
#include "kba/catalog/tests/archive_test_support.h"
#include "kba/kim.h"
#include "kba/media/preview_blob.h"
#include "platform/win/file_ops.h"
#include "platform/win/global_memory.h"

namespace {

using kba_archive_test::NewArchiveFolder;
using kelvo::test::SqliteCli;
namespace fs = std::filesystem;

// A stored preview block of a small image, as hex for an SQL blob literal.
std::string PreviewHex(uint32_t form, int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  size_t length = 0;
  HGLOBAL block = KdaSavePreviewBlob(form, 80, image, &length);
  KIMDeleteImage(image);
  EXPECT_NE(block, nullptr);
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    static const char digits[] = "0123456789ABCDEF";
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 15];
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return hex;
}

class ArchiveCompactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SqliteCli(database_,
            "INSERT INTO Mediums (MED_ID, MED_VolumeSerialNumber, MED_DisplayName, MED_Type, MED_Path) VALUES "
            "(4, 1, 'Card', 1, '/media/card');"
            "INSERT INTO Paths (PTH_ID, PTH_ParentID, PTH_PathName, PTH_MediumID) VALUES (1, -1, 'CARD', 4);"
            "INSERT INTO Previews (PRV_ID, PRV_Data) VALUES (10, X'" + PreviewHex(kKdaPreviewJpeg, 16, 12) + "'), "
            "(11, X'" + PreviewHex(kKdaPreviewRaw, 64, 48) + "'), (12, X'00112233');"
            "INSERT INTO Images (IMG_PathID, IMG_FileName, IMG_ImagePreviewID, IMG_ImageLargePreviewID) VALUES "
            "(1, 'a.jpg', 10, 11), (1, 'b.jpg', 12, -1);"
            "CREATE TABLE Filler (x); INSERT INTO Filler VALUES (zeroblob(200000));"
            "DELETE FROM Filler;");
  }
  std::string Identify(const fs::path& file) {
    const kelvo::test::RunResult run = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%m %wx%h", file.string()});
    return run.exit_code == 0 ? run.out : "failed: " + run.err;
  }

  fs::path folder_ = NewArchiveFolder("archive_compaction");
  fs::path database_ = folder_ / "kdadb.mdb";
};

TEST_F(ArchiveCompactionTest, PreviewsMoveOutAndTheCompactedFileTakesThePlace) {
  const uintmax_t before = fs::file_size(database_);
  ASSERT_EQ(KdaArchiveADOCompactJetDatabase(nullptr, database_.wstring().c_str()), S_OK);
  EXPECT_LT(fs::file_size(database_), before);  // the freed pages are gone
  EXPECT_EQ(Identify(folder_ / "4" / "10.jpg"), "JPEG 16x12");
  EXPECT_EQ(Identify(folder_ / "4" / "11.lp.jpg"), "JPEG 64x48");
  EXPECT_FALSE(fs::exists(folder_ / "4" / "12.jpg"));  // a block that does not decode stays
  EXPECT_EQ(SqliteCli(database_, "SELECT group_concat(PRV_ID || ':' || (PRV_Data IS NULL)) FROM Previews"),
            "10:1,11:1,12:0");
  EXPECT_EQ(SqliteCli(database_, "SELECT count(*) FROM Images"), "2");
  EXPECT_FALSE(fs::exists(folder_ / "kdadb.mdb.backup.mdb"));
  EXPECT_FALSE(fs::exists(folder_ / "kdadb.mdb.defrag.mdb"));
  const DWORD attributes = GetFileAttributesW(database_.wstring().c_str());
  if (attributes & FILE_ATTRIBUTE_SYSTEM) EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);

  // Again: nothing left to export, and the existing subfolder takes no harm.
  ASSERT_EQ(KdaArchiveADOCompactJetDatabase(nullptr, database_.wstring().c_str()), S_OK);
  EXPECT_EQ(Identify(folder_ / "4" / "10.jpg"), "JPEG 16x12");
}

TEST_F(ArchiveCompactionTest, AFailureLeavesTheDatabaseAsItWas) {
  EXPECT_EQ(KdaArchiveADOCompactJetDatabase(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(KdaArchiveADOCompactJetDatabase(nullptr, (folder_ / "missing.mdb").wstring().c_str()), E_FAIL);
  // A backup without its database is the only copy: it is kept.
  kelvo::test::WriteFileBytes(folder_ / "gone.mdb.backup.mdb", "the only copy");
  EXPECT_EQ(KdaArchiveADOCompactJetDatabase(nullptr, (folder_ / "gone.mdb").wstring().c_str()), E_FAIL);
  EXPECT_TRUE(fs::exists(folder_ / "gone.mdb.backup.mdb"));

  // The export's seven statements (each pass's query, each preview's read and clear) roll
  // back whole; the eighth, the compacting copy, fails after the export stood.
  for (int failing = 1; failing <= 8; ++failing) {
    archive_rows::FailNthStatementForTesting(failing);
    EXPECT_EQ(KdaArchiveADOCompactJetDatabase(nullptr, database_.wstring().c_str()), E_FAIL) << failing;
    archive_rows::FailNthStatementForTesting(0);
    EXPECT_EQ(SqliteCli(database_, "SELECT count(*) FROM Previews WHERE PRV_Data IS NULL"), failing < 8 ? "0" : "2")
        << failing;
    EXPECT_FALSE(fs::exists(folder_ / "kdadb.mdb.defrag.mdb")) << failing;
    EXPECT_FALSE(fs::exists(folder_ / "kdadb.mdb.backup.mdb")) << failing;
  }
  EXPECT_EQ(SqliteCli(database_, "SELECT count(*) FROM Images"), "2");
}

}  // namespace
