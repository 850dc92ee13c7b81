// SPDX-License-Identifier: GPL-3.0-or-later
// The row records of the offline archive: one fixed structure per table whose members are
// filled by column ordinal from a row of `SELECT *` and written back from their writable
// columns. Every bound column has a value and a status (OK or NULL); the records' Init,
// PrepareForWrite and CompleteRead carry each column's rules for absent values and NULL.
// Values reach SQLite only as bound parameters.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>

#include "kba/catalog/sqlite_statement.h"
#include "platform/win/types.h"

// Column statuses: a value, a text cut to its buffer (which fails every read check), NULL.
constexpr int32_t kArchiveFieldOk = 0;
constexpr int32_t kArchiveFieldTruncated = 2;
constexpr int32_t kArchiveFieldNull = 3;

// The 16-bit boolean of the BIT columns.
using ArchiveBool = int16_t;
constexpr ArchiveBool kArchiveTrue = -1;
constexpr ArchiveBool kArchiveFalse = 0;

enum class ArchiveFieldType : uint8_t { kInt, kFloat, kFileTime, kBool, kText };

// How a column treats its absent value.
enum class ArchiveAbsence : uint8_t {
  kValue,     // written NULL when the value equals the absent value; NULL reads as it
  kAlwaysOk,  // always written as a value; NULL reads as the absent value
  kRequired,  // always written as a value; NULL fails the read
  kFlag,      // written NULL when the present flag is clear; NULL clears the flag
};

// One entry of a record's binding table.
struct ArchiveBinding {
  int ordinal;  // 1-based position in the table's column list
  const char* column;
  ArchiveFieldType type;
  size_t value;   // offset of the value member
  size_t status;  // offset of the status member
  size_t characters;  // text buffer size, terminator included
  bool writable;
  ArchiveAbsence absence;
  double absent;  // the absent value of a number column
  size_t flag;    // offset of the present flag (kFlag only)
};

struct ArchiveBindings {
  const char* table;
  const ArchiveBinding* entries;
  size_t count;
};

// The binding machinery behind every record, by table.
namespace archive_rows {
// Prepares one archive statement. Every statement of the archive goes through here, so a test
// can make the nth one from now fail (SQLITE_IOERR) and see the change around it roll back.
void Prepare(sqlite3* db, const char* sql, KluSqliteStatement& statement);
void FailNthStatementForTesting(int n);  // 0 switches it off
// Every value to its absent value and every status NULL; present flags cleared.
void Init(const ArchiveBindings& bindings, void* record);
// Statuses from the values by each column's absence rule.
void PrepareForWrite(const ArchiveBindings& bindings, void* record);
// Fills the record from the statement's current row, column by ordinal.
void Fetch(const ArchiveBindings& bindings, const KluSqliteStatement& row, void* record);
// Applies the NULL rules after a fetch: false at the first column whose status breaks its rule.
bool CompleteRead(const ArchiveBindings& bindings, void* record);
// Appends a row from the writable columns and statuses, then shows the new id in the record's
// read-only column, as a freshly added row does. Throws SqliteException.
void AddNew(sqlite3* db, const ArchiveBindings& bindings, void* record);
// Writes the writable columns into the row whose id the record holds. Throws SqliteException.
void Update(sqlite3* db, const ArchiveBindings& bindings, const void* record);
}  // namespace archive_rows

// A record of a table: its bindings give the generic operations. Records with derived columns
// or paired NULL rules hide Init, PrepareForWrite and CompleteRead with their own.
template <typename Record>
struct ArchiveRecord {
  void Fetch(const KluSqliteStatement& row) { archive_rows::Fetch(Record::Bindings(), row, Self()); }
  void AddNew(sqlite3* db) { archive_rows::AddNew(db, Record::Bindings(), Self()); }
  void Update(sqlite3* db) const { archive_rows::Update(db, Record::Bindings(), Self()); }
  void Init() { archive_rows::Init(Record::Bindings(), Self()); }
  void PrepareForWrite() { archive_rows::PrepareForWrite(Record::Bindings(), Self()); }
  BOOL CompleteRead() { return archive_rows::CompleteRead(Record::Bindings(), Self()) ? TRUE : FALSE; }

 private:
  Record* Self() { return static_cast<Record*>(this); }
  const Record* Self() const { return static_cast<const Record*>(this); }
};

struct ADOBPathRecord : ArchiveRecord<ADOBPathRecord> {
  int32_t pathId = -1;
  int32_t parentId = -1;
  wchar_t pathName[260] = {};
  int32_t mediumId = -1;
  int32_t pathIdStatus = kArchiveFieldNull;
  int32_t parentIdStatus = kArchiveFieldNull;
  int32_t pathNameStatus = kArchiveFieldNull;
  int32_t mediumIdStatus = kArchiveFieldNull;

  static const ArchiveBindings& Bindings();
};

struct ADOBMediumRecord : ArchiveRecord<ADOBMediumRecord> {
  int32_t mediumId = -1;
  int32_t volumeSerialNumber = 0;
  wchar_t volumeLabel[260] = {};
  wchar_t displayName[260] = {};
  int32_t type = 0;
  wchar_t path[260] = {};
  int32_t mediumIdStatus = kArchiveFieldNull;
  int32_t volumeSerialNumberStatus = kArchiveFieldNull;
  int32_t volumeLabelStatus = kArchiveFieldNull;
  int32_t displayNameStatus = kArchiveFieldNull;
  int32_t typeStatus = kArchiveFieldNull;
  int32_t pathStatus = kArchiveFieldNull;

  static const ArchiveBindings& Bindings();
  void CopyFrom(const ADOBMediumRecord& other) { *this = other; }
};

struct ADOBAuthorRecord : ArchiveRecord<ADOBAuthorRecord> {
  int32_t authorId = -1;
  wchar_t name[255] = {};
  int32_t authorIdStatus = kArchiveFieldNull;
  int32_t nameStatus = kArchiveFieldNull;

  static const ArchiveBindings& Bindings();
};

struct ADOBKeywordRecord : ArchiveRecord<ADOBKeywordRecord> {
  int32_t keywordId = -1;
  wchar_t name[50] = {};
  int32_t keywordIdStatus = kArchiveFieldNull;
  int32_t nameStatus = kArchiveFieldNull;

  static const ArchiveBindings& Bindings();
};

struct ADOBIKJRecord : ArchiveRecord<ADOBIKJRecord> {
  int32_t joinId = -1;
  int32_t keywordId = -1;
  int32_t imageId = -1;
  int32_t joinType = 0;
  int32_t joinIdStatus = kArchiveFieldNull;
  int32_t keywordIdStatus = kArchiveFieldNull;
  int32_t imageIdStatus = kArchiveFieldNull;
  int32_t joinTypeStatus = kArchiveFieldNull;

  static const ArchiveBindings& Bindings();
};

// Any one-number result (a count, a single id column).
struct ADOBLongRecord {
  int32_t value = 0;
  int32_t status = kArchiveFieldNull;

  void Fetch(const KluSqliteStatement& row);
  BOOL IsValid() const { return status == kArchiveFieldOk; }
};

// Any two-number result.
struct ADOBLong2Record {
  int32_t first = 0;
  int32_t second = 0;
  int32_t firstStatus = kArchiveFieldNull;
  int32_t secondStatus = kArchiveFieldNull;

  void Fetch(const KluSqliteStatement& row);
  BOOL IsValid() const { return firstStatus == kArchiveFieldOk && secondStatus == kArchiveFieldOk; }
};

// The eleven camera modes that each carry a present flag, in column order.
constexpr int kArchiveCameraModes = 11;

// An Images row, all columns but the long description (which is read on its own).
struct ADOBImageRecord : ArchiveRecord<ADOBImageRecord> {
  int32_t imageId = -1;
  int32_t pathId = -1;
  wchar_t fileName[260] = {};
  wchar_t fileExtSort[6] = {};  // at most four characters are stored
  int32_t fileUserSort = 0;
  int32_t fileSize = 0;
  FILETIME createTime = {};
  FILETIME modifyTime = {};
  int32_t imageType = -1;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t imageBpp = 0;
  int32_t compressionPresent = 0;
  int32_t imageCompression = 0;
  int32_t colorModelPresent = 0;
  int32_t imageColorModel = 0;
  float imageDpi = 0;
  int32_t previewId = -1;
  int32_t largePreviewId = -1;
  ArchiveBool audioDataPresent = kArchiveFalse;
  ArchiveBool cameraDataPresent = kArchiveFalse;
  ArchiveBool textDataPresent = kArchiveFalse;
  wchar_t textName[255] = {};
  int32_t textAuthorId = -1;
  wchar_t editorCopyright[255] = {};
  wchar_t photographCopyright[255] = {};
  int32_t flashTypePresent = 0;
  int32_t flashType = 0;
  int32_t exposureTimePresent = 0;
  int32_t exposureTimeNum = 0;
  int32_t exposureTimeDenom = 0;
  float exposureTimeSort = 0;
  float aperture = 0;
  float maxAperture = 0;
  float focalLength = 0;
  float focalLength35mm = 0;
  int32_t iso = 0;
  float digitalZoom = 0;
  int32_t exposureAdjustmentPresent = 0;
  float exposureAdjustment = 0;
  int32_t modePresent[kArchiveCameraModes] = {};
  int32_t mode[kArchiveCameraModes] = {};  // metering, exposure, white balance, program, orientation,
                                           // sharpness, contrast, saturation, gain, scene, light source
  wchar_t cameraMaker[32] = {};
  wchar_t cameraModel[32] = {};
  int32_t status[49] = {};  // by ordinal - 1; ordinal 23 (the description) is not bound

  ADOBImageRecord() { Init(); }
  static const ArchiveBindings& Bindings();
  void Init();
  // Derives the extension for sorting and the exposure-time sort value, then the statuses.
  void PrepareForWrite();
  BOOL CompleteRead();
};
