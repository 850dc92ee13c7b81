// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/archive_records.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/win/text.h"

namespace {

using Type = ArchiveFieldType;
using Absence = ArchiveAbsence;

// Fills an ArchiveBinding by position. The parameter order differs from the struct: characters
// comes last but one here, yet stands before writable there. Text fields need characters, and
// kFlag fields need flag.
constexpr ArchiveBinding Field(int ordinal, const char* column, Type type, size_t value, size_t status,
                               bool writable, Absence absence, double absent = 0, size_t characters = 0,
                               size_t flag = 0) {
  return {ordinal, column, type, value, status, characters, writable, absence, absent, flag};
}

// The id column of a table, bound read-only.
#define ARCHIVE_ID(R, ord, col, member, absence) \
  Field(ord, col, Type::kInt, offsetof(R, member), offsetof(R, member##Status), false, absence, -1)
// Token pasting finds the status: member parentId needs a sibling named parentIdStatus in the same
// record.
#define ARCHIVE_INT(R, ord, col, member, absence, absent) \
  Field(ord, col, Type::kInt, offsetof(R, member), offsetof(R, member##Status), true, absence, absent)
// The buffer size comes from the member's array, so wchar_t[260] gives 260 characters with the
// terminator counted. An empty string is the absent value and is written as NULL.
#define ARCHIVE_TEXT(R, ord, col, member)                                                          \
  Field(ord, col, Type::kText, offsetof(R, member), offsetof(R, member##Status), true, Absence::kValue, 0, \
        sizeof(R::member) / sizeof(wchar_t))

// Nothing checks the type or the offset. Member has to be the type that the binding's field type
// stands for, and the offset has to come from the table of the very record passed in.
template <typename Member>
Member& At(void* record, size_t offset) {
  return *reinterpret_cast<Member*>(static_cast<char*>(record) + offset);
}

template <typename Member>
const Member& At(const void* record, size_t offset) {
  return *reinterpret_cast<const Member*>(static_cast<const char*>(record) + offset);
}

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// High 1 and low 2 give 4294967298.
int64_t FileTimeTicks(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Exact inverse of FileTimeTicks: the low 32 bits and the high 32 bits go back to their halves, so
// a time survives a write and a read unchanged.
FILETIME FileTimeFromTicks(int64_t ticks) {
  const auto bits = static_cast<uint64_t>(ticks);
  return {static_cast<DWORD>(bits & 0xFFFFFFFFu), static_cast<DWORD>(bits >> 32)};
}

// The binding's absent number applies to int and float fields; the other types have a fixed absent
// value. Text is emptied by its first character, and the rest of the buffer keeps its old content.
// The status is left to the caller.
void SetAbsent(const ArchiveBinding& field, void* record) {
  switch (field.type) {
    case Type::kInt: At<int32_t>(record, field.value) = static_cast<int32_t>(field.absent); break;
    case Type::kFloat: At<float>(record, field.value) = static_cast<float>(field.absent); break;
    case Type::kFileTime: At<FILETIME>(record, field.value) = FILETIME{}; break;
    case Type::kBool: At<ArchiveBool>(record, field.value) = kArchiveFalse; break;
    case Type::kText: At<wchar_t>(record, field.value) = L'\0'; break;
  }
}

// Has to agree with SetAbsent type by type, or a value reset there would be written as real data.
// The exact float comparison works because both sides go through the same cast from double.
bool IsAbsent(const ArchiveBinding& field, const void* record) {
  switch (field.type) {
    case Type::kInt: return At<int32_t>(record, field.value) == static_cast<int32_t>(field.absent);
    case Type::kFloat: return At<float>(record, field.value) == static_cast<float>(field.absent);
    case Type::kFileTime: return FileTimeTicks(At<FILETIME>(record, field.value)) == 0;
    case Type::kBool: return At<ArchiveBool>(record, field.value) == kArchiveFalse;
    case Type::kText: return At<wchar_t>(record, field.value) == L'\0';
  }
  return false;
}

// Sets the status from the row, and the value if the column isn't NULL. For NULL the value member
// keeps what it held before; putting in the absent value is left to CompleteRead.
void FetchField(const ArchiveBinding& field, const KluSqliteStatement& row, void* record) {
  const int column = field.ordinal - 1;
  int32_t& status = At<int32_t>(record, field.status);
  // The type is asked for before any column is read as a value, since SQLite leaves the reported
  // type undefined after a conversion. SQLite counts result columns from 0, hence the ordinal less
  // one.
  if (sqlite3_column_type(row.handle(), column) == SQLITE_NULL) {
    status = kArchiveFieldNull;
    return;
  }
  status = kArchiveFieldOk;
  switch (field.type) {
    case Type::kInt: At<int32_t>(record, field.value) = row.ColumnInt(column); break;
    case Type::kFloat: At<float>(record, field.value) = row.ColumnFloat(column); break;
    case Type::kFileTime: At<FILETIME>(record, field.value) = FileTimeFromTicks(row.ColumnInt64(column)); break;
    case Type::kBool:
      // Any nonzero number is normalized to kArchiveTrue, so a stored 1 reads as -1 and compares
      // equal to the constant.
      At<ArchiveBool>(record, field.value) = row.ColumnInt(column) != 0 ? kArchiveTrue : kArchiveFalse;
      break;
    case Type::kText: {
      const std::wstring text = row.ColumnText(column);
      wchar_t* buffer = &At<wchar_t>(record, field.value);
      // One place is kept for the terminator: with a 50-character buffer, a text of 60 keeps 49
      // and is marked as truncated. The binding's size has to be at least 1, because 0 would wrap
      // around in the subtraction.
      const size_t kept = std::min(text.size(), field.characters - 1);
      std::wmemcpy(buffer, text.data(), kept);
      buffer[kept] = L'\0';
      if (kept < text.size()) status = kArchiveFieldTruncated;
      break;
    }
  }
}

// The status decides about NULL, not the value. PrepareForWrite therefore has to run after the
// last change to the values; straight after the generic Init, each writable column would be bound
// as NULL.
void BindField(const ArchiveBinding& field, const void* record, KluSqliteStatement& statement, int index) {
  if (At<int32_t>(record, field.status) == kArchiveFieldNull) {
    statement.BindNull(index);
    return;
  }
  switch (field.type) {
    case Type::kInt: statement.BindInt(index, At<int32_t>(record, field.value)); break;
    case Type::kFloat: statement.BindDouble(index, At<float>(record, field.value)); break;
    case Type::kFileTime: statement.BindInt64(index, FileTimeTicks(At<FILETIME>(record, field.value))); break;
    case Type::kBool: statement.BindInt(index, At<ArchiveBool>(record, field.value)); break;
    case Type::kText: {
      const wchar_t* text = &At<wchar_t>(record, field.value);
      // The length is bounded by the buffer, so a text that fills it without a terminator isn't
      // read past its end.
      statement.BindText(index, std::wstring_view(text, wcsnlen(text, field.characters)));
      break;
    }
  }
}

// Takes the first read-only entry as the id. Each table therefore needs its id marked as not
// writable, and a second read-only column placed before it would be mistaken for it.
const ArchiveBinding& IdField(const ArchiveBindings& bindings) {
  for (size_t i = 0; i < bindings.count; ++i) {
    if (!bindings.entries[i].writable) return bindings.entries[i];
  }
  throw SqliteException(SQLITE_MISUSE);
}

}  // namespace

namespace archive_rows {

namespace {
std::atomic<int> g_statementsUntilFailure{0};
}  // namespace

void FailNthStatementForTesting(int n) { g_statementsUntilFailure = n; }

void Prepare(sqlite3* db, const char* sql, KluSqliteStatement& statement) {
  // With the counter at 2, the first statement lowers it to 1 and goes on, and the second reaches
  // 0 and throws. At 0 the left test stops the decrement, so later statements run normally until
  // the counter is set again.
  if (g_statementsUntilFailure > 0 && --g_statementsUntilFailure == 0) throw SqliteException(SQLITE_IOERR);
  statement.Prepare(db, sql);
}

void Init(const ArchiveBindings& bindings, void* record) {
  for (size_t i = 0; i < bindings.count; ++i) {
    const ArchiveBinding& field = bindings.entries[i];
    SetAbsent(field, record);
    At<int32_t>(record, field.status) = kArchiveFieldNull;
    // The check matters: other fields carry flag offset 0, and writing there would overwrite the
    // record's first member.
    if (field.absence == Absence::kFlag) At<int32_t>(record, field.flag) = 0;
  }
}

// Changes statuses alone; the values stay as they are. A kValue field at its absent value becomes
// NULL, while a kRequired field is written even then: a parentId of -1 goes into the row as -1.
void PrepareForWrite(const ArchiveBindings& bindings, void* record) {
  for (size_t i = 0; i < bindings.count; ++i) {
    const ArchiveBinding& field = bindings.entries[i];
    bool null = false;
    switch (field.absence) {
      case Absence::kValue: null = IsAbsent(field, record); break;
      case Absence::kAlwaysOk:
      case Absence::kRequired: null = false; break;
      // The flag tells a known zero from an unknown value: 0 with the flag set is written as 0,
      // and with the flag clear as NULL.
      case Absence::kFlag: null = At<int32_t>(record, field.flag) == 0; break;
    }
    At<int32_t>(record, field.status) = null ? kArchiveFieldNull : kArchiveFieldOk;
  }
}

void Fetch(const ArchiveBindings& bindings, const KluSqliteStatement& row, void* record) {
  for (size_t i = 0; i < bindings.count; ++i) FetchField(bindings.entries[i], row, record);
}

// Stops at the first broken rule, so after false the fields before it are already completed and
// the later ones are not. The record shouldn't be used then.
bool CompleteRead(const ArchiveBindings& bindings, void* record) {
  for (size_t i = 0; i < bindings.count; ++i) {
    const ArchiveBinding& field = bindings.entries[i];
    const int32_t status = At<int32_t>(record, field.status);
    // A truncated text fails here, so a shortened name can't be saved back over the full one by a
    // caller that heeds the result.
    if (status != kArchiveFieldOk && status != kArchiveFieldNull) return false;
    const bool null = status == kArchiveFieldNull;
    switch (field.absence) {
      case Absence::kRequired:
        if (null) return false;
        break;
      // NULL clears the flag but leaves the value member alone, so the flag has to be tested
      // before the value is used.
      case Absence::kFlag: At<int32_t>(record, field.flag) = null ? 0 : 1; break;
      case Absence::kValue:
      case Absence::kAlwaysOk:
        if (null) SetAbsent(field, record);
        break;
    }
  }
  return true;
}

// The id column is left out of the INSERT, and the new row id is copied into the record
// afterwards. For authors the statement is INSERT INTO Authors (AUT_Name) VALUES (?).
void AddNew(sqlite3* db, const ArchiveBindings& bindings, void* record) {
  std::string columns;
  std::string values;
  for (size_t i = 0; i < bindings.count; ++i) {
    if (!bindings.entries[i].writable) continue;
    columns += columns.empty() ? "" : ",";
    columns += bindings.entries[i].column;
    values += values.empty() ? "?" : ",?";
  }
  const std::string sql = std::string("INSERT INTO ") + bindings.table + " (" + columns + ") VALUES (" + values + ")";
  KluSqliteStatement statement;
  Prepare(db, sql.c_str(), statement);
  int index = 1;
  for (size_t i = 0; i < bindings.count; ++i) {
    // This loop has to skip the same entries in the same order as the one that built the column
    // list. The index advances for writable fields alone, so each value meets its own placeholder.
    if (bindings.entries[i].writable) BindField(bindings.entries[i], record, statement, index++);
  }
  statement.Step();
  const ArchiveBinding& id = IdField(bindings);
  // The row id belongs to the connection's latest insert, so it is read before anything else can
  // insert through db.
  At<int32_t>(record, id.value) = static_cast<int32_t>(sqlite3_last_insert_rowid(db));
  At<int32_t>(record, id.status) = kArchiveFieldOk;
}

// Writes each writable column, not just changed ones, so the record should hold a full row.
// Columns with a NULL status are overwritten with NULL. An id that matches no row changes nothing
// and raises no error.
void Update(sqlite3* db, const ArchiveBindings& bindings, const void* record) {
  std::string assignments;
  for (size_t i = 0; i < bindings.count; ++i) {
    if (!bindings.entries[i].writable) continue;
    assignments += assignments.empty() ? "" : ",";
    assignments += std::string(bindings.entries[i].column) + "=?";
  }
  const ArchiveBinding& id = IdField(bindings);
  const std::string sql = std::string("UPDATE ") + bindings.table + " SET " + assignments + " WHERE " + id.column + "=?";
  KluSqliteStatement statement;
  Prepare(db, sql.c_str(), statement);
  int index = 1;
  for (size_t i = 0; i < bindings.count; ++i) {
    if (bindings.entries[i].writable) BindField(bindings.entries[i], record, statement, index++);
  }
  // After the loop the index is one past the last assignment, which is the placeholder of the
  // WHERE clause. The id's status isn't looked at.
  statement.BindInt(index, At<int32_t>(record, id.value));
  statement.Step();
}

}  // namespace archive_rows

// ---- Binding tables ----

const ArchiveBindings& ADOBPathRecord::Bindings() {
  using R = ADOBPathRecord;
  // Ordinals are positions in the row of SELECT *, so they have to follow the column order of the
  // table. The names serve the INSERT and UPDATE statements; Fetch doesn't look at them.
  static const ArchiveBinding entries[] = {
      ARCHIVE_ID(R, 1, "PTH_ID", pathId, Absence::kRequired),
      ARCHIVE_INT(R, 2, "PTH_ParentID", parentId, Absence::kRequired, -1),
      ARCHIVE_TEXT(R, 3, "PTH_PathName", pathName),
      ARCHIVE_INT(R, 4, "PTH_MediumID", mediumId, Absence::kRequired, -1),
  };
  static const ArchiveBindings bindings = {"Paths", entries, std::size(entries)};
  return bindings;
}

// The serial number is always written: a volume without a serial number reads back as 0
// instead of a NULL that the required column could not read.
const ArchiveBindings& ADOBMediumRecord::Bindings() {
  using R = ADOBMediumRecord;
  static const ArchiveBinding entries[] = {
      ARCHIVE_ID(R, 1, "MED_ID", mediumId, Absence::kRequired),
      ARCHIVE_INT(R, 2, "MED_VolumeSerialNumber", volumeSerialNumber, Absence::kRequired, 0),
      ARCHIVE_TEXT(R, 3, "MED_VolumeLabel", volumeLabel),
      ARCHIVE_TEXT(R, 4, "MED_DisplayName", displayName),
      ARCHIVE_INT(R, 5, "MED_Type", type, Absence::kRequired, 0),
      ARCHIVE_TEXT(R, 6, "MED_Path", path),
  };
  static const ArchiveBindings bindings = {"Mediums", entries, std::size(entries)};
  return bindings;
}

const ArchiveBindings& ADOBAuthorRecord::Bindings() {
  using R = ADOBAuthorRecord;
  // An empty name is written as NULL and reads back as an empty string, so the two can't be told
  // apart after a read.
  static const ArchiveBinding entries[] = {
      ARCHIVE_ID(R, 1, "AUT_ID", authorId, Absence::kRequired),
      ARCHIVE_TEXT(R, 2, "AUT_Name", name),
  };
  static const ArchiveBindings bindings = {"Authors", entries, std::size(entries)};
  return bindings;
}

const ArchiveBindings& ADOBKeywordRecord::Bindings() {
  using R = ADOBKeywordRecord;
  static const ArchiveBinding entries[] = {
      ARCHIVE_ID(R, 1, "KEY_ID", keywordId, Absence::kRequired),
      ARCHIVE_TEXT(R, 2, "KEY_Name", name),
  };
  static const ArchiveBindings bindings = {"Keywords", entries, std::size(entries)};
  return bindings;
}

const ArchiveBindings& ADOBIKJRecord::Bindings() {
  using R = ADOBIKJRecord;
  // Both foreign ids use kValue: -1 is written as NULL and NULL reads back as -1. A NULL here
  // doesn't fail the read, unlike the parent and medium ids of a path.
  static const ArchiveBinding entries[] = {
      ARCHIVE_ID(R, 1, "IKJ_ID", joinId, Absence::kRequired),
      ARCHIVE_INT(R, 2, "IKJ_KeywordID", keywordId, Absence::kValue, -1),
      ARCHIVE_INT(R, 3, "IKJ_ImageID", imageId, Absence::kValue, -1),
      ARCHIVE_INT(R, 4, "IKJ_joinType", joinType, Absence::kValue, 0),
  };
  static const ArchiveBindings bindings = {"ImageKeywordJoin", entries, std::size(entries)};
  return bindings;
}

// There is no Init or CompleteRead for this record. A NULL result keeps the earlier number in
// value, so IsValid has to be asked first, above all when one record is reused for several rows.
void ADOBLongRecord::Fetch(const KluSqliteStatement& row) {
  // The column name is empty because this binding never takes part in building SQL; it serves
  // FetchField alone.
  static const ArchiveBinding field =
      Field(1, "", Type::kInt, offsetof(ADOBLongRecord, value), offsetof(ADOBLongRecord, status), true,
            Absence::kValue);
  FetchField(field, row, this);
}

void ADOBLong2Record::Fetch(const KluSqliteStatement& row) {
  using R = ADOBLong2Record;
  static const ArchiveBinding fields[] = {
      Field(1, "", Type::kInt, offsetof(R, first), offsetof(R, firstStatus), true, Absence::kValue),
      Field(2, "", Type::kInt, offsetof(R, second), offsetof(R, secondStatus), true, Absence::kValue),
  };
  // The two columns are read independently: one may be NULL while the other holds a number, and
  // IsValid then refuses the pair.
  for (const ArchiveBinding& field : fields) FetchField(field, row, this);
}

// ---- Images ----

namespace {

using R = ADOBImageRecord;

// The statuses of an image sit in one array instead of in named siblings. Ordinal 27 maps to
// status[26], 104 bytes into the array.
constexpr size_t StatusOf(int ordinal) { return offsetof(R, status) + sizeof(int32_t) * (ordinal - 1); }

// Ordinal 1 is the sole read-only column, which is what lets IdField find the image id. Text goes
// through ImageText instead, because the character count is fixed at 0 here.
constexpr ArchiveBinding ImageField(int ordinal, const char* column, Type type, size_t value, Absence absence,
                                    double absent = 0, size_t flag = 0) {
  return Field(ordinal, column, type, value, StatusOf(ordinal), ordinal != 1, absence, absent, 0, flag);
}

constexpr ArchiveBinding ImageText(int ordinal, const char* column, size_t value, size_t characters) {
  return Field(ordinal, column, Type::kText, value, StatusOf(ordinal), true, Absence::kValue, 0, characters);
}

#define IMAGE_TEXT(ord, col, member) ImageText(ord, col, offsetof(R, member), sizeof(R::member) / sizeof(wchar_t))
// The same index picks the value and its present flag, so ordinal 37 uses mode[0] with
// modePresent[0] and ordinal 47 uses entry 10 of both arrays. Reordering one array breaks the
// pairing.
#define IMAGE_MODE(ord, col, i) \
  ImageField(ord, col, Type::kInt, offsetof(R, mode) + (i) * sizeof(int32_t), Absence::kFlag, 0, \
             offsetof(R, modePresent) + (i) * sizeof(int32_t))

constexpr int kExposureNumOrdinal = 27;
constexpr int kExposureDenomOrdinal = 28;

// Ordinal 23 has no entry, so from ordinal 24 on an entry's index is its ordinal less two, a fact
// that CompleteRead counts on. The names go into SQL exactly as spelled here and have to match the
// table's columns. The two exposure-time columns share a single present flag. The sorting
// extension is bound with 5 characters, four and a terminator, although its buffer has 6.
const ArchiveBinding kImageFields[] = {
    ImageField(1, "IMG_ID", Type::kInt, offsetof(R, imageId), Absence::kValue, -1),
    ImageField(2, "IMG_PathID", Type::kInt, offsetof(R, pathId), Absence::kValue, -1),
    IMAGE_TEXT(3, "IMG_FileName", fileName),
    ImageText(4, "IMG_FileExtSort", offsetof(R, fileExtSort), 5),
    ImageField(5, "IMG_FileUserSort", Type::kInt, offsetof(R, fileUserSort), Absence::kValue),
    ImageField(6, "IMG_FileSize", Type::kInt, offsetof(R, fileSize), Absence::kValue),
    ImageField(7, "IMG_CreateTime", Type::kFileTime, offsetof(R, createTime), Absence::kValue),
    ImageField(8, "IMG_ModifyTime", Type::kFileTime, offsetof(R, modifyTime), Absence::kValue),
    ImageField(9, "IMG_ImageType", Type::kInt, offsetof(R, imageType), Absence::kValue, -1),
    ImageField(10, "IMG_ImageWidth", Type::kInt, offsetof(R, imageWidth), Absence::kValue),
    ImageField(11, "IMG_ImageHeight", Type::kInt, offsetof(R, imageHeight), Absence::kValue),
    ImageField(12, "IMG_ImageBPP", Type::kInt, offsetof(R, imageBpp), Absence::kValue),
    ImageField(13, "IMG_ImageCompression", Type::kInt, offsetof(R, imageCompression), Absence::kFlag, 0,
               offsetof(R, compressionPresent)),
    ImageField(14, "IMG_ImageColorModel", Type::kInt, offsetof(R, imageColorModel), Absence::kFlag, 0,
               offsetof(R, colorModelPresent)),
    ImageField(15, "IMG_ImageDPI", Type::kFloat, offsetof(R, imageDpi), Absence::kValue),
    ImageField(16, "IMG_ImagePreviewID", Type::kInt, offsetof(R, previewId), Absence::kValue, -1),
    ImageField(17, "IMG_ImageLargePreviewID", Type::kInt, offsetof(R, largePreviewId), Absence::kValue, -1),
    ImageField(18, "IMG_AudioDataPresent", Type::kBool, offsetof(R, audioDataPresent), Absence::kRequired),
    ImageField(19, "IMG_CameraDataPresent", Type::kBool, offsetof(R, cameraDataPresent), Absence::kRequired),
    ImageField(20, "IMG_TextDataPresent", Type::kBool, offsetof(R, textDataPresent), Absence::kRequired),
    IMAGE_TEXT(21, "IMG_TextName", textName),
    ImageField(22, "IMG_TextAuthorID", Type::kInt, offsetof(R, textAuthorId), Absence::kValue, -1),
    IMAGE_TEXT(24, "IMG_TextEditorCopyright", editorCopyright),
    IMAGE_TEXT(25, "IMG_TextPhotographCopyright", photographCopyright),
    ImageField(26, "IMG_CamFlashType", Type::kInt, offsetof(R, flashType), Absence::kFlag, 0,
               offsetof(R, flashTypePresent)),
    ImageField(kExposureNumOrdinal, "IMG_CamExposureTimeNum", Type::kInt, offsetof(R, exposureTimeNum),
               Absence::kFlag, 0, offsetof(R, exposureTimePresent)),
    ImageField(kExposureDenomOrdinal, "IMG_CamExposureTimeDenom", Type::kInt, offsetof(R, exposureTimeDenom),
               Absence::kFlag, 0, offsetof(R, exposureTimePresent)),
    ImageField(29, "IMG_CamExposureTimeSort", Type::kFloat, offsetof(R, exposureTimeSort), Absence::kValue),
    ImageField(30, "IMG_CamAperture", Type::kFloat, offsetof(R, aperture), Absence::kValue),
    ImageField(31, "IMG_CamMaxAperture", Type::kFloat, offsetof(R, maxAperture), Absence::kValue),
    ImageField(32, "IMG_CamFocalLenght", Type::kFloat, offsetof(R, focalLength), Absence::kValue),
    ImageField(33, "IMG_CamFocalLenght35mm", Type::kFloat, offsetof(R, focalLength35mm), Absence::kValue),
    ImageField(34, "IMG_CamISO", Type::kInt, offsetof(R, iso), Absence::kValue),
    ImageField(35, "IMG_CamDigitalZoom", Type::kFloat, offsetof(R, digitalZoom), Absence::kValue),
    ImageField(36, "IMG_CamExposureAdjustment", Type::kFloat, offsetof(R, exposureAdjustment), Absence::kFlag, 0,
               offsetof(R, exposureAdjustmentPresent)),
    IMAGE_MODE(37, "IMG_CamExposureMeteringMode", 0),
    IMAGE_MODE(38, "IMG_CamExposureMode", 1),
    IMAGE_MODE(39, "IMG_CamWhiteBalance", 2),
    IMAGE_MODE(40, "IMG_CamModePSMA", 3),
    IMAGE_MODE(41, "IMG_CamOrientation", 4),
    IMAGE_MODE(42, "IMG_CamSharpness", 5),
    IMAGE_MODE(43, "IMG_CamContrast", 6),
    IMAGE_MODE(44, "IMG_CamStauration", 7),
    IMAGE_MODE(45, "IMG_CamGainControl", 8),
    IMAGE_MODE(46, "IMG_CamSceneCaptureType", 9),
    IMAGE_MODE(47, "IMG_CamLightSource", 10),
    IMAGE_TEXT(48, "IMG_CamHwMaker", cameraMaker),
    IMAGE_TEXT(49, "IMG_CamHwModel", cameraModel),
};

// The characters after the last dot of the name when it stands after the last separator,
// cut to four; empty otherwise.
void DeriveExtension(const wchar_t* name, wchar_t* extension) {
  // Emptied first, so each early return leaves an empty extension, which is then stored as NULL.
  // The buffer needs room for five characters.
  extension[0] = L'\0';
  const wchar_t* dot = std::wcsrchr(name, L'.');
  if (!dot) return;
  // A separator after the last dot means that the dot belongs to a folder: for a.b/c the result is
  // empty.
  for (const wchar_t* p = dot + 1; *p; ++p) {
    if (*p == L'\\' || *p == L'/') return;
  }
  // The name scan.archive gives arch, photo.jpg gives jpg, and a name that ends in a dot gives an
  // empty extension.
  const size_t kept = std::min<size_t>(std::wcslen(dot + 1), 4);
  std::wmemcpy(extension, dot + 1, kept);
  extension[kept] = L'\0';
}

}  // namespace

const ArchiveBindings& ADOBImageRecord::Bindings() {
  static const ArchiveBindings bindings = {"Images", kImageFields, std::size(kImageFields)};
  return bindings;
}

void ADOBImageRecord::Init() {
  archive_rows::Init(Bindings(), this);
  // The three presence columns are kRequired, so a NULL in them would fail a later read. With
  // status OK from the start, they are written as false even if the record is saved without
  // PrepareForWrite. The constructor calls Init, so this holds for each new record.
  for (int ordinal : {18, 19, 20}) status[ordinal - 1] = kArchiveFieldOk;
}

void ADOBImageRecord::PrepareForWrite() {
  // Both derived values have to be set before the generic call, which works out the statuses from
  // them. An exposure of 1/4 sorts as 0.25. With a denominator of 0 and the flag set, numerator
  // and denominator are still written, and just the sort column becomes NULL. A numerator of 0
  // also gives 0 and so NULL.
  DeriveExtension(fileName, fileExtSort);
  // A zero denominator gives no sort value: the column stays NULL.
  exposureTimeSort = exposureTimePresent && exposureTimeDenom != 0
                         ? static_cast<float>(exposureTimeNum) / static_cast<float>(exposureTimeDenom)
                         : 0.0f;
  archive_rows::PrepareForWrite(Bindings(), this);
}

// Hides the generic version to add one rule: numerator and denominator have to be both NULL or
// both present.
BOOL ADOBImageRecord::CompleteRead() {
  const bool numNull = status[kExposureNumOrdinal - 1] == kArchiveFieldNull;
  const bool denomNull = status[kExposureDenomOrdinal - 1] == kArchiveFieldNull;
  // The pair is checked where its second column stands in the walk.
  const ArchiveBindings& all = Bindings();
  // The first part has 28 - 2 = 26 entries: ordinals 1 to 22 and 24 to 27. It ends with the
  // numerator, and the second part begins with the denominator. An entry added or removed before
  // ordinal 28 shifts this split.
  const ArchiveBindings before = {all.table, all.entries, static_cast<size_t>(kExposureDenomOrdinal - 2)};
  const ArchiveBindings after = {all.table, all.entries + before.count, all.count - before.count};
  if (!archive_rows::CompleteRead(before, this)) return FALSE;
  // Both columns write the same present flag, and the denominator, coming later, would decide it
  // alone. A row with just one half is refused here before that can happen.
  if (numNull != denomNull) return FALSE;
  if (!archive_rows::CompleteRead(after, this)) return FALSE;
  // The flag rule leaves the values untouched on NULL, so numbers from an earlier row could remain
  // in a reused record. Both are set to 0 to match the cleared flag.
  if (numNull) {
    exposureTimeNum = 0;
    exposureTimeDenom = 0;
  }
  return TRUE;
}
