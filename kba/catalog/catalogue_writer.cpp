// SPDX-License-Identifier: GPL-3.0-or-later
// Putting images into the catalogue and taking them out, and the counts of the timeline.
// Changes take the write lock when they begin (an immediate transaction): a transaction that
// reads first and writes later cannot wait for another process's write in WAL mode and would
// fail at once, where an immediate one waits out the busy time-out. Tests stop a write at a
// named step with KELVO_CRASH_AT (index-folder-row, index-fts-rows, index-gps-row,
// index-image-row, index-before-commit, index-after-commit).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "kba/kim/crash_points.h"
#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/sqlite_transaction.h"
#include "kba/change_journal.h"
#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "kba/kim_info_support.h"
#include "kba/media_context.h"
#include "kba/media_util.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// Turns a photo into rows of five tables, removes such rows again and counts them by capture time.
// A write reads the file facts first, then compares, replaces and commits in one transaction. The
// image row goes in last because it carries the ids of its folder, full-text and GPS rows, and it
// is deleted last because those rows are found through it. Helpers throw SqliteException to leave
// before the commit. Change notices made inside a transaction are gathered in a buffer and flushed
// only after the commit.
constexpr size_t kLongestPath = 260;
// In bytes: 260 of the two-byte Windows characters. ReadDetail offers at least this much room for
// a buffered value.
constexpr size_t kTextBufferBytes = 520;
// DeleteImages removes 9 ids one by one with a notice for each photo found; from 10 ids on it
// works on the whole set and leaves a single refresh notice.
constexpr int32_t kMassDeleteThreshold = 10;
// Every photo written adds a small index segment to each full-text table, and SQLite merges
// them only sixteen at a time, which leaves a search dozens of segments to read. After this
// many photos the writer merges them (kKluMergedLevel), so that a search needs no merge asked
// for by hand.
constexpr int kMergeBatch = 64;

// Metadata item ids that the catalogue stores.
enum : uint32_t {
  kItemName = 4,
  kItemAuthor = 5,
  kItemDescription = 6,
  kItemKeywords = 9,
  kItemExposureTime = 16,
  kItemAperture = 17,
  kItemFocalLength = 19,
  kItemFocalLength35mm = 20,
  kItemIso = 21,
  kItemExposureBias = 23,
  kItemDpi = 55,
  kItemFocalRange = 81,
  kItemLongitude = 82,
  kItemLatitude = 83,
  kItemRating = 91,
  kItemLabel = 107,
};

// Medium kinds that are indexed: fixed and network drives, and kinds outside the known ones.
bool IsIndexedMedium(int32_t kind) { return kind == 2 || kind == 3 || kind < 0 || kind > 8; }

// Folder icon files of the folder model and the offline archive's database.
bool IsNeverIndexed(const std::wstring& name) {
  for (const wchar_t* file : {L"_@KdaAlbum.ico", L"_@KdaArchive.ico", L"_@KdaCDBurn.ico", L"_@KdaHtmlSite.ico",
                              L"_@KdaSearchResult.ico", L"kdadb.mdb"}) {
    if (kp::EqualsNoCase(name, file)) return true;
  }
  return false;
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = KdaUtilCharUpper(c);
  return text;
}

// A value as it is bound: NULL, an integer, a number or a text.
using Bound = std::variant<std::monostate, int64_t, double, std::wstring>;

// SQLite numbers parameters from 1. An empty Bound falls through to NULL, which is how an absent
// detail reaches its column.
void Bind(KluSqliteStatement& statement, int index, const Bound& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) {
    statement.BindInt64(index, *integer);
  } else if (const auto* number = std::get_if<double>(&value)) {
    statement.BindDouble(index, *number);
  } else if (const auto* text = std::get_if<std::wstring>(&value)) {
    statement.BindText(index, *text);
  } else {
    statement.BindNull(index);
  }
}

// Values of these types are delivered through a caller's buffer, so ReadDetail has to ask for them
// twice.
bool IsBuffered(uint8_t type) { return type == kInfoTypeText || type == kInfoTypeTextList || type == kInfoTypeGPS; }

// One metadata value of the item; absent when the item has none. A failed read fails the write.
struct Detail {
  bool present = false;
  InfoItemDetails details{};
  std::vector<wchar_t> buffer;  // wide units, so that texts stay aligned
};

// The first call, without a buffer, tells type and size; plain values are then complete. Buffered
// types are read by a second call into at least 520 bytes.
Detail ReadDetail(IKdaItem* item, uint32_t id) {
  Detail detail;
  detail.details.id = id;
  HRESULT read = item->GetDetailValue(nullptr, &detail.details);
  if (FAILED(read)) throw SqliteException(SQLITE_ERROR);
  // S_FALSE passes the FAILED test, so absence has to be checked apart from failure.
  if (read == S_FALSE || (detail.details.flags & kInfoFlagNotAvailable)) return detail;
  if (IsBuffered(detail.details.type)) {
    const size_t bytes = std::max<size_t>(detail.details.size, kTextBufferBytes);
    // The two extra zeroed units make up for an odd byte count and keep a text terminated: 1001
    // bytes give 500 + 2 units, or 1004 bytes. The item is told only of the 1001.
    detail.buffer.assign(bytes / sizeof(wchar_t) + 2, L'\0');
    detail.details.size = static_cast<uint32_t>(bytes);
    read = item->GetDetailValue(detail.buffer.data(), &detail.details);
    if (FAILED(read)) throw SqliteException(SQLITE_ERROR);
    // A value that vanished between the two calls counts as absent, and the half-filled detail is
    // dropped.
    if (read == S_FALSE || (detail.details.flags & kInfoFlagNotAvailable)) return Detail{};
  }
  detail.present = true;
  return detail;
}

// A text is taken up to its first terminator and a list is joined with commas. Any other type
// counts as absent here, whereas the integer, number, time and position readers fail the write on
// a wrong type.
Bound TextValue(IKdaItem* item, uint32_t id) {
  const Detail detail = ReadDetail(item, id);
  if (!detail.present || detail.details.size == 0) return {};
  if (detail.details.type == kInfoTypeText) return std::wstring(detail.buffer.data());
  if (detail.details.type != kInfoTypeTextList) return {};
  // The call without an output buffer yields the length that the second call is given room for.
  const int length = KimInfoGetWcharsAsWchar(detail.buffer.data(), nullptr, 0, L",");
  std::wstring joined(static_cast<size_t>(std::max(length, 1)), L'\0');
  KimInfoGetWcharsAsWchar(detail.buffer.data(), joined.data(), length, L",");
  // Cuts the string at its first terminator, so that no padding zeros are bound as part of the
  // text.
  joined.resize(std::wcslen(joined.c_str()));
  return joined;
}

Bound IntegerValue(IKdaItem* item, uint32_t id) {
  const Detail detail = ReadDetail(item, id);
  if (!detail.present) return {};
  if (detail.details.type != kInfoTypeInteger) throw SqliteException(SQLITE_ERROR);
  return int64_t{detail.details.value.integer};
}

// Brings the numeric types to one double: an exposure of 1/200 is stored as 0.005, so that the
// column can be compared and sorted as a number.
Bound NumberValue(IKdaItem* item, uint32_t id) {
  const Detail detail = ReadDetail(item, id);
  if (!detail.present) return {};
  const auto& value = detail.details.value;
  switch (detail.details.type) {
    case kInfoTypeInteger: return double(value.integer);
    case kInfoTypeFloat: return double(value.real);
    case kInfoTypeRational: return double(value.rational.numerator) / double(value.rational.denominator);
    case kInfoTypeSRational:
      // The halves are reinterpreted as signed before dividing: a numerator of 0xFFFFFFFF over 3
      // is -1/3, not 1431655765.
      return double(static_cast<int32_t>(value.rational.numerator)) /
             double(static_cast<int32_t>(value.rational.denominator));
    default: throw SqliteException(SQLITE_ERROR);
  }
}

int64_t FileTimeValue(const FILETIME& time) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // The result counts 100-nanosecond steps, the unit that the timeline queries reckon in.
  return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

Bound TimeValue(IKdaItem* item, uint32_t id) {
  const Detail detail = ReadDetail(item, id);
  if (!detail.present) return {};
  if (detail.details.type != kInfoTypeFileTime) throw SqliteException(SQLITE_ERROR);
  const FILETIME& time = detail.details.value.time;
  // An all-zero time means none. It becomes NULL, so that the photo is counted by
  // GetNoCaptureTimeCount and not as one of the earliest day.
  if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return {};
  return FileTimeValue(time);
}

// Stored in radians, the unit that KluGpsDistance takes: 45 degrees become about 0.7854.
Bound RadiansValue(IKdaItem* item, uint32_t id) {
  const Detail detail = ReadDetail(item, id);
  if (!detail.present) return {};
  // The size is checked because the copy below reads a whole GPSCoordinate from the buffer.
  if (detail.details.type != kInfoTypeGPS || detail.details.size < sizeof(GPSCoordinate)) {
    throw SqliteException(SQLITE_ERROR);
  }
  GPSCoordinate coordinate;
  std::memcpy(&coordinate, detail.buffer.data(), sizeof coordinate);
  return GPSCoordinateToDegree(&coordinate) * std::numbers::pi / 180;
}

// The file name (after the last separator) and the folder (up to and with it; empty when the
// path has none).
std::wstring FileNameOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Splits at the same separator as FileNameOf, so that the two parts joined give the path again:
// "C:\Pics\a.jpg" gives "C:\Pics\" and "a.jpg".
std::wstring FolderOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// The extension with its dot in upper case; for a shortcut the one before ".lnk".
std::wstring ExtensionOf(const std::wstring& name, bool shortcut_inner) {
  std::wstring upper = Upper(name);
  // "a.jpg.lnk" gives ".JPG" with shortcut_inner and ".LNK" without it; "a.lnk" gives an empty
  // text with it, as nothing before the ending has a dot.
  if (shortcut_inner && upper.size() > 4 && upper.ends_with(L".LNK")) upper.resize(upper.size() - 4);
  const size_t dot = upper.find_last_of(L'.');
  return dot == std::wstring::npos ? std::wstring() : upper.substr(dot);
}

// The leading comma lets this follow whatever NoticeText puts first: id 12 without a capture time
// gives ",ITM_ID=12,ITM_CreationTime=0". The time passed under that name is the capture time.
std::wstring NoticeRest(int64_t id, int64_t capture_time) {
  return L",ITM_ID=" + std::to_wstring(id) + L",ITM_CreationTime=" + std::to_wstring(capture_time);
}

// The last row id belongs to the connection and changes with its next insert, so it is read
// straight after the step.
int64_t StepForId(sqlite3* db, KluSqliteStatement& statement) {
  statement.Step();
  return sqlite3_last_insert_rowid(db);
}

// What the item tells before the lock is taken.
struct ItemFacts {
  std::wstring path;
  std::wstring folder;
  int64_t size = 0;
  int64_t last_write = 0;
};

}  // namespace

// S_FALSE means the photo was left alone: not an indexed kind, medium, type or name, in a skipped
// folder, or unchanged. A changed photo is not updated in place; its old rows are deleted and new
// ones inserted, all within one transaction.
HRESULT CKluIndex::WriteItem(IKdaItem* item) {
  if (!item) return E_INVALIDARG;
  int32_t kind = 0;
  if (FAILED(item->GetKind(&kind)) || kind != KDA_KIND_FILE) return S_FALSE;
  int32_t medium = 0;
  if (FAILED(item->GetDriveType(&medium))) return E_FAIL;
  if (!IsIndexedMedium(medium)) return S_FALSE;
  int32_t image_type = 0;
  if (FAILED(item->GetImageInfo(&image_type, nullptr, nullptr, nullptr, nullptr))) return E_FAIL;
  if (image_type < 1 || image_type > 7) return S_FALSE;
  wchar_t path[kLongestPath] = {};
  if (FAILED(item->GetFilePath(path, kLongestPath))) return S_FALSE;
  ItemFacts facts;
  facts.path = path;
  if (facts.path.empty()) return S_OK;
  if (IsNeverIndexed(FileNameOf(facts.path))) return S_FALSE;
  facts.folder = FolderOf(facts.path);
  uint32_t low = 0;
  uint32_t high = 0;
  if (const HRESULT sized = item->GetFileSize(&low, &high); FAILED(sized)) return sized;
  // The halves are joined as 64 bits, so a file of 4 GB (high 1, low 0) is 4294967296 and not 0.
  facts.size = static_cast<int64_t>((uint64_t{high} << 32) | low);
  FILETIME modified{};
  if (const HRESULT timed = item->GetFileTimes(nullptr, &modified); FAILED(timed)) return timed;
  facts.last_write = FileTimeValue(modified);

  bool merge_due = false;
  const HRESULT written = Locked(
      [&]() -> HRESULT {
        // Gathers the notices of this write. An exception before the commit skips the flush below,
        // so no change is announced that did not take place.
        KluJournalTransaction notices;
        KluSqliteTransaction transaction(db_, kKluTransactionImmediate, &broken_);
        LoadConfigState();
        if (KluFindFolderSkip(config_, facts.folder) == 1) return S_FALSE;
        KluSqliteStatement lookup;
        lookup.Prepare(statements_, db_, "SELECT CIM_ID,CIM_Size,CIM_LastWriteTime,CIM_CaptureTime FROM CatImages WHERE CIM_Path=?");
        lookup.BindText(1, facts.path);
        if (lookup.Step() == SQLITE_ROW) {
          // Equal size and write time count as unchanged, and the costly metadata reads are
          // skipped. Both must match: a file rewritten with the same length still has a new time.
          if (lookup.ColumnInt64(1) == facts.size && lookup.ColumnInt64(2) == facts.last_write) return S_FALSE;
          // The removal is noted with the old capture time and before the addition, which may
          // carry another one.
          DeleteImage(lookup.ColumnInt64(0), lookup.ColumnInt64(3), &notices);
        }
        const int64_t id = InsertImage(item, facts.path, facts.folder, facts.size, facts.last_write);
        const Bound capture = TimeValue(item, KDA_DETAIL_TAKEN);
        // The notice says 0 where the row holds NULL.
        const int64_t capture_time = std::holds_alternative<int64_t>(capture) ? std::get<int64_t>(capture) : 0;
        KluJournalNotifyChangeOrAddIndex(NoticeText(NoticeRest(id, capture_time)).c_str(), 0, &notices);
        KimCrashPoint("index-before-commit");
        transaction.Commit();
        KimCrashPoint("index-after-commit");
        KluJournalNotifyFlushTransaction(&notices);
        // Only committed photos are counted. The merge itself waits until Locked has returned and
        // this transaction is over.
        merge_due = CountWrittenPhoto();
        return S_OK;
      },
      true);
  // The photo is in; a merge that fails (another writer kept the file busy) is tried again
  // after the next photo.
  if (merge_due && FAILED(MergeFullTextSegments(kKluMergedLevel))) {
    const std::lock_guard hold(lock());
    // CountWrittenPhoto had set the counter back to 0; at 63 the next photo brings it to 64 and
    // makes the merge due again.
    written_since_merge_ = kMergeBatch - 1;
  }
  return written;
}

// Photos 1 to 63 of a batch return false; the 64th returns true and starts the next batch. The
// counter is shared, so the call belongs inside Locked, as in WriteItem.
bool CKluIndex::CountWrittenPhoto() {
  if (++written_since_merge_ < kMergeBatch) return false;
  written_since_merge_ = 0;
  return true;
}

// Needs the caller's open transaction, because it fills up to five tables and may throw between
// any two of them. Returns the id of the new image row.
int64_t CKluIndex::InsertImage(IKdaItem* item, const std::wstring& path, const std::wstring& folder, int64_t size,
                               int64_t last_write) {
  const std::wstring name = FileNameOf(path);
  wchar_t display[kLongestPath] = {};
  item->GetDisplayName(display, kLongestPath);
  std::wstring display_name = display;
  // With extensions hidden in the shell, the display name lacks one, and it is added here in upper
  // case: "Holiday" becomes "Holiday.JPG". For a shortcut it is the extension of the file it
  // names.
  if (KdaHideFileExtensionInShell()) display_name += ExtensionOf(name, true);
  const Bound extension = folder.empty() ? Bound{} : Bound{ExtensionOf(name, false)};

  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
  item->GetImageInfo(nullptr, &width, &height, &bits, nullptr);
  Bound bound_width, bound_height, bound_bits, pixels, pixel_bits;
  // The five size columns are filled together or stay NULL together; a single zero among the three
  // figures is enough for that.
  if (width && height && bits) {
    bound_width = int64_t{width};
    bound_height = int64_t{height};
    bound_bits = int64_t{bits};
    // Widened before multiplying: 50000 x 50000 is 2500000000, more than 32 signed bits hold.
    pixels = int64_t{width} * height;
    pixel_bits = int64_t{width} * height * bits;
  }

  // Photos of one folder share a single folder row, so it is looked up before one is added. Id 0
  // stands for a path without a folder.
  int64_t folder_id = 0;
  if (!folder.empty()) {
    KluSqliteStatement find;
    find.Prepare(statements_, db_, "SELECT CIP_ID FROM CatImagePaths WHERE CIP_NormalizedPath=?");
    find.BindText(1, folder);
    if (find.Step() == SQLITE_ROW) {
      folder_id = find.ColumnInt64(0);
    } else {
      KluSqliteStatement insert;
      insert.Prepare(statements_, db_, "INSERT INTO CatImagePaths (CIP_NormalizedPath) VALUES (?)");
      insert.BindText(1, folder);
      folder_id = StepForId(db_, insert);
    }
  }
  KimCrashPoint("index-folder-row");

  // Read once and bound to both full-text tables, so that both index the same words. The order is
  // that of the columns in the two INSERT statements.
  const Bound texts[] = {TextValue(item, kItemName), TextValue(item, kItemAuthor), TextValue(item, kItemDescription),
                         TextValue(item, kItemKeywords), path};
  int64_t fts_ids[2] = {};
  const char* fts_inserts[] = {
      "INSERT INTO CatImageFTS (Name,Author,Description,Keywords,Path) VALUES (?,?,?,?,?)",
      "INSERT INTO CatImageSimpleFTS (Name,Author,Description,Keywords,Path) VALUES (?,?,?,?,?)",
  };
  for (int table = 0; table < 2; ++table) {
    KluSqliteStatement insert;
    insert.Prepare(statements_, db_, fts_inserts[table]);
    for (int column = 0; column < 5; ++column) Bind(insert, column + 1, texts[column]);
    // Each table numbers its own rows, so the image row has to keep both ids to find them again
    // when it is deleted.
    fts_ids[table] = StepForId(db_, insert);
  }
  KimCrashPoint("index-fts-rows");

  int64_t gps_id = 0;
  const Bound longitude = RadiansValue(item, kItemLongitude);
  const Bound latitude = RadiansValue(item, kItemLatitude);
  // A position needs both coordinates; with only one the id stays 0 and no row is written. The
  // table holds ranges, so a point goes in as a range whose two ends are equal.
  if (std::holds_alternative<double>(longitude) && std::holds_alternative<double>(latitude)) {
    KluSqliteStatement insert;
    insert.Prepare(statements_, db_,
                   "INSERT INTO CatImageGPS (CIG_LongitudeMin,CIG_LongitudeMax,CIG_LatitudeMin,CIG_LatitudeMax) "
                   "VALUES (?,?,?,?)");
    Bind(insert, 1, longitude);
    Bind(insert, 2, longitude);
    Bind(insert, 3, latitude);
    Bind(insert, 4, latitude);
    gps_id = StepForId(db_, insert);
  }
  KimCrashPoint("index-gps-row");

  Bound rating = IntegerValue(item, kItemRating);
  // A rating of 0 is stored as NULL, the same as a photo without a rating.
  if (std::holds_alternative<int64_t>(rating) && std::get<int64_t>(rating) == 0) rating = {};
  // Values are bound by position, so this order must stay that of the column list below. A new
  // column needs its value, its name and its question mark in the same place.
  const Bound values[] = {
      path, path, display_name, extension, size, last_write, TimeValue(item, KDA_DETAIL_TAKEN),
      TimeValue(item, KDA_DETAIL_ITEM_DATE), bound_width, bound_height, bound_bits, pixels, pixel_bits,
      NumberValue(item, kItemDpi), NumberValue(item, kItemExposureTime), NumberValue(item, kItemAperture),
      IntegerValue(item, kItemIso), NumberValue(item, kItemExposureBias), NumberValue(item, kItemFocalLength),
      NumberValue(item, kItemFocalLength35mm), TextValue(item, kItemFocalRange), rating,
      TextValue(item, kItemLabel), fts_ids[0], fts_ids[1], gps_id, folder_id,
  };
  KluSqliteStatement insert;
  insert.Prepare(statements_, db_,
                 "INSERT INTO CatImages (CIM_Path,CIM_OriginalPath,CIM_DisplayNameWithExt,CIM_Extension,CIM_Size,"
                 "CIM_LastWriteTime,CIM_CaptureTime,CIM_CreationTime,CIM_ImageWidth,CIM_ImageHeight,CIM_ImageBpp,"
                 "CIM_ImageDimesionsSort,CIM_ImageSizeSort,CIM_ImageDPI,CIM_ExifExposureTime,CIM_ExifAperture,"
                 "CIM_ExifISO,CIM_ExifExpositionAdj,CIM_ExifFocalLength,CIM_ExifFocalLength35mm,CIM_ExifFocalRange,"
                 "CIM_DataRating,CIM_DataLabel,CIM_FTS_ID,CIM_SimpleFTS_ID,CIM_GPS_ID,CIM_CIP_ID) "
                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  for (size_t column = 0; column < std::size(values); ++column) Bind(insert, static_cast<int>(column + 1), values[column]);
  const int64_t id = StepForId(db_, insert);
  KimCrashPoint("index-image-row");
  return id;
}

namespace {

// The four deletions of images chosen by `where` (a condition on CatImages with one parameter).
void DeleteImageRows(sqlite3* db, const std::string& where, int64_t key) {
  const std::string statements[] = {
      "DELETE FROM CatImageGps WHERE CIG_ID IN (SELECT CIM_GPS_ID FROM CatImages WHERE " + where +
          " AND CIM_GPS_ID<>0)",
      "DELETE FROM CatImageFTS WHERE rowid IN (SELECT CIM_FTS_ID FROM CatImages WHERE " + where +
          " AND CIM_FTS_ID<>0)",
      "DELETE FROM CatImageSimpleFTS WHERE rowid IN (SELECT CIM_SimpleFTS_ID FROM CatImages WHERE " + where +
          " AND CIM_SimpleFTS_ID<>0)",
      "DELETE FROM CatImages WHERE " + where,
  };
  for (const std::string& sql : statements) {
    KluSqliteStatement statement;
    statement.Prepare(db, sql.c_str());
    statement.BindInt64(1, key);
    statement.Step();
  }
}

}  // namespace

// Runs in the caller's transaction. The caller passes the capture time, since the notice needs it
// and the row is gone by the time the notice is made. An id of 0 is refused by an exception, which
// ends the whole change.
void CKluIndex::DeleteImage(int64_t id, int64_t capture_time, KluJournalTransaction* buffer) {
  if (id == 0) throw SqliteException(SQLITE_MISUSE);
  DeleteImageRows(db_, "CIM_ID=?", id);
  KluJournalNotifyRemoveIndex(NoticeText(NoticeRest(id, capture_time)).c_str(), 0, buffer);
}

// Leaves no notice in the journal, unlike the other deletions, so telling of the change is up to
// the caller.
void CKluIndex::DeleteFolderImages(int64_t folder_id) { DeleteImageRows(db_, "CIM_CIP_ID=?", folder_id); }

// Puts the ids in a temporary table, so that each catalogue table is cleared by one statement for
// the whole set, not by one for each photo. Must run inside the caller's transaction.
void CKluIndex::MassDeleteImages(const std::vector<int64_t>& ids, KluJournalTransaction* buffer) {
  KluSqlExec(db_, "CREATE TEMPORARY TABLE MassDeleteHelper (MDH_ID INTEGER NOT NULL PRIMARY KEY);");
  KluSqliteStatement insert;
  // A repeated id is ignored here; without that it would break the primary key and stop the
  // deletion.
  insert.Prepare(db_, "INSERT OR IGNORE INTO MassDeleteHelper (MDH_ID) VALUES(?)");
  for (const int64_t id : ids) {
    // SQLite accepts no new binding on a statement that has been stepped until it is reset.
    insert.Reset();
    insert.BindInt64(1, id);
    insert.Step();
  }
  // Dependent rows go before the image rows that lead to them. The helper table is dropped at the
  // end, so that the next call on this connection can create it again.
  KluSqlExec(db_,
             "DELETE FROM CatImageGps WHERE CIG_ID IN (SELECT CIM_GPS_ID FROM CatImages,MassDeleteHelper WHERE "
             "CIM_ID=MDH_ID AND CIM_GPS_ID<>0);"
             "DELETE FROM CatImageFTS WHERE rowid IN (SELECT CIM_FTS_ID FROM CatImages,MassDeleteHelper WHERE "
             "CIM_ID=MDH_ID AND CIM_FTS_ID<>0);"
             "DELETE FROM CatImageSimpleFTS WHERE rowid IN (SELECT CIM_SimpleFTS_ID FROM CatImages,MassDeleteHelper "
             "WHERE CIM_ID=MDH_ID AND CIM_SimpleFTS_ID<>0);"
             "DELETE FROM CatImages WHERE CIM_ID IN (SELECT MDH_ID FROM MassDeleteHelper);"
             "DROP TABLE MassDeleteHelper;");
  // One notice without a photo id takes the place of a removal notice for each photo.
  KluJournalNotifyRefreshIndex(NoticeText(L"").c_str(), 0, buffer);
}

// S_FALSE for an empty list, decided without taking the lock; otherwise S_OK even when none of the
// ids was in the catalogue.
HRESULT CKluIndex::DeleteImages(const std::vector<int64_t>& ids) {
  if (ids.empty()) return S_FALSE;
  return Locked([&]() -> HRESULT {
    KluJournalTransaction notices;
    KluSqliteTransaction transaction(db_, kKluTransactionImmediate, &broken_);
    if (ids.size() >= kMassDeleteThreshold) {
      MassDeleteImages(ids, &notices);
    } else {
      KluSqliteStatement capture;
      capture.Prepare(db_, "SELECT CIM_CaptureTime FROM CatImages WHERE CIM_ID=?");
      for (const int64_t id : ids) {
        capture.Reset();
        capture.BindInt64(1, id);
        // An id without a row gets no notice. That also covers a repeated id, whose row is gone by
        // its second turn.
        if (capture.Step() == SQLITE_ROW) DeleteImage(id, capture.ColumnInt64(0), &notices);
      }
    }
    transaction.Commit();
    KluJournalNotifyFlushTransaction(&notices);
    return S_OK;
  });
}

// Brings one path in line with the disk: a file that is there goes through WriteItem, one that is
// not loses its rows. Any failure of GetFileAttributesW counts as not there. S_OK is also the
// answer when a missing file had no row.
HRESULT CKluIndex::RefreshFile(tagKdaContext* context, const wchar_t* path) {
  if (!path || !path[0]) return E_INVALIDARG;
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
    IKluPath* location = nullptr;
    HRESULT result = KluCreateShellPathFromPath(path, &location);
    if (FAILED(result)) return result;
    IKdaItem* item = nullptr;
    result = location->CreateItem(context, &item, 37, nullptr);
    // Released before the result is looked at, so that failure and success both give it back. The
    // item is likewise released whatever WriteItem returns.
    location->Release();
    if (FAILED(result)) return result;
    if (!item) return E_FAIL;
    result = WriteItem(item);
    item->Release();
    return result;
  }
  const std::wstring whole = std::wstring(path).substr(0, kLongestPath);
  return Locked([&]() -> HRESULT {
    KluJournalTransaction notices;
    KluSqliteTransaction transaction(db_, kKluTransactionImmediate, &broken_);
    KluSqliteStatement lookup;
    lookup.Prepare(db_, "SELECT CIM_ID,CIM_CaptureTime FROM CatImages WHERE CIM_Path=?");
    lookup.BindText(1, whole);
    if (lookup.Step() == SQLITE_ROW) DeleteImage(lookup.ColumnInt64(0), lookup.ColumnInt64(1), &notices);
    transaction.Commit();
    KluJournalNotifyFlushTransaction(&notices);
    return S_OK;
  });
}

HRESULT CKluIndex::ClearAll() {
  const HRESULT cleared = Locked([&]() -> HRESULT {
    {
      // The inner block ends the transaction before VACUUM, which SQLite refuses to run inside
      // one.
      KluSqliteTransaction transaction(db_, kKluTransactionExclusive, &broken_);
      KluSqlExec(db_,
                 "DELETE FROM CatImages; DELETE FROM CatImageFTS; DELETE FROM CatImageSimpleFTS; "
                 "DELETE FROM CatImageGPS; DELETE FROM CatImagePaths;");
      transaction.Commit();
    }
    try {
      KluSqlExec(db_, "VACUUM;");
    } catch (const SqliteException&) {
      // A cleared file that could not be compacted is still cleared.
    }
    return S_OK;
  });
  // Sent only after a successful clearing and without a buffer, as no transaction is open any
  // more. The star takes the place of a single photo's id.
  if (cleared == S_OK) KluJournalNotifyRemoveIndex(NoticeText(L",ITM_ID=*").c_str(), 0, nullptr);
  return cleared;
}

namespace {

// Caps the count at the largest int32_t, so 3000000000 is given as 2147483647 and not as a
// negative number. A count of 0 returns S_FALSE.
HRESULT CountResult(int64_t count, int32_t* out) {
  *out = static_cast<int32_t>(std::min<int64_t>(count, 2147483647));
  return *out ? S_OK : S_FALSE;
}

}  // namespace

// Either pointer may be null when only one end is wanted. Both are set to 0 first, so a failed
// query leaves no stale value.
HRESULT CKluIndex::GetCaptureTimeRange(int64_t* first, int64_t* last) {
  if (first) *first = 0;
  if (last) *last = 0;
  return Locked([&]() -> HRESULT {
    KluSqliteStatement range;
    range.Prepare(db_, "SELECT MIN(CIM_CaptureTime),MAX(CIM_CaptureTime) FROM CatImages WHERE CIM_CaptureTime NOTNULL");
    if (range.Step() != SQLITE_ROW) return S_FALSE;
    if (first) *first = range.ColumnInt64(0);
    if (last) *last = range.ColumnInt64(1);
    return S_OK;
  });
}

HRESULT CKluIndex::GetCaptureDayCounts(std::vector<KluCaptureDayCount>* days) {
  if (!days) return E_INVALIDARG;
  days->clear();
  return Locked([&]() -> HRESULT {
    KluSqliteStatement statement;
    // A day has 864000000000 steps of 100 nanoseconds, and the whole-number division drops the
    // time of day: 1728000000005 falls on day 2. Days count from the FILETIME start, 1 January
    // 1601, and days without photos are missing from the list.
    statement.Prepare(db_,
                      "SELECT CIM_CaptureTime/864000000000 AS day,COUNT(*) FROM CatImages WHERE CIM_CaptureTime NOTNULL "
                      "GROUP BY day ORDER BY day");
    while (statement.Step() == SQLITE_ROW)
      days->push_back({statement.ColumnInt64(0), static_cast<int32_t>(statement.ColumnInt64(1))});
    return days->empty() ? S_FALSE : S_OK;
  });
}

HRESULT CKluIndex::GetImageCount(int32_t* count) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  return Locked([&]() -> HRESULT {
    KluSqliteStatement statement;
    statement.Prepare(db_, "SELECT COUNT(*) FROM CatImages");
    // COUNT(*) without grouping yields one row even for an empty table, so the column can be read
    // straight away.
    statement.Step();
    return CountResult(statement.ColumnInt64(0), count);
  });
}

// Counts the photos that GetCaptureDayCounts leaves out; together with the sums of its days they
// make up GetImageCount.
HRESULT CKluIndex::GetNoCaptureTimeCount(int32_t* count) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  return Locked([&]() -> HRESULT {
    KluSqliteStatement statement;
    statement.Prepare(db_, "SELECT COUNT(*) FROM CatImages WHERE CIM_CaptureTime ISNULL");
    statement.Step();
    return CountResult(statement.ColumnInt64(0), count);
  });
}

HRESULT CKluIndex::CountInCaptureTimeRange(const int64_t* from, const int64_t* to, int32_t* count) {
  if (!from || !to || !count) return E_INVALIDARG;
  *count = 0;
  return Locked([&]() -> HRESULT {
    KluSqliteStatement statement;
    // Both ends belong to the range: day 2 alone runs from 1728000000000 to 2591999999999. With
    // `from` after `to` nothing matches, which gives 0 and S_FALSE.
    statement.Prepare(db_,
                      "SELECT COUNT(*) FROM CatImages WHERE CIM_CaptureTime>=? AND CIM_CaptureTime<=? AND "
                      "CIM_CaptureTime NOTNULL");
    statement.BindInt64(1, *from);
    statement.BindInt64(2, *to);
    statement.Step();
    return CountResult(statement.ColumnInt64(0), count);
  });
}
