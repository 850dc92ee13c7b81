// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_query_execution.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/catalogue_sql_functions.h"
#include "platform/win/text.h"

namespace {

// Turns a query into one SQL statement with bound values, runs it under the index's lock, and
// works out which words of a photo matched. KluRunIndexQuery parses the text, lets SqlBuilder
// write the statement, binds the parameters and gives the statement to a handler that steps
// through the rows. The builder appends a value whenever it writes a question mark, so both must
// stay in the same order. Searches containing a quotation mark go to CatImageSimpleFTS, others to
// CatImageFTS. Counting and match offsets follow the same choice of table.
const char* const kFtsColumns[] = {"Name", "Author", "Description", "Keywords", "Path"};

// A null column sorts by display name alone; otherwise the display name settles ties.
struct SortClause {
  int32_t mode;
  const char* column;
};
// Modes 1177 and 1178 sort by aliases that Build defines in its default column list. A caller with
// a select list of its own has to define them there before using these modes.
constexpr SortClause kSortClauses[] = {
    {2, nullptr},
    {3, "CIM_Size"},
    {4, "CIM_Extension"},
    {5, "CIM_Extension"},
    {6, "CIM_LastWriteTime"},
    {10, "CIM_ImageDimesionsSort"},
    {11, "CIM_ImageSizeSort"},
    {12, "CIM_CreationTime"},
    {1177, "CIM_RT_SEARCH_RANK"},
    {1178, "CIM_RT_SEARCH_GPSDISTANCE"},
};

// The sign gives the direction and the absolute value the key. Mode -3 gives ORDER BY CIM_Size
// DESC,CIM_DisplayNameWithExt DESC. A mode that is not in the table, such as 0, gives an empty
// string and thus no sorting.
std::string SortSql(int32_t mode) {
  const char* direction = mode < 0 ? " DESC" : " ASC";
  const int32_t key = mode < 0 ? -mode : mode;
  for (const SortClause& clause : kSortClauses) {
    if (clause.mode != key) continue;
    std::string sql = " ORDER BY ";
    if (clause.column) sql += std::string(clause.column) + direction + ",";
    return sql + "CIM_DisplayNameWithExt" + direction;
  }
  return {};
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

class SqlBuilder {
 public:
  SqlBuilder(const CKluIndexQuery& query, KluBuiltQuery& built) : query_(query), built_(built) {
    for (const KluQueryCondition& condition : query.conditions()) {
      if (condition.kind != kKluConditionFullText) continue;
      // The first full-text condition chooses the table that is joined. Later ones choose their
      // own in FullText.
      if (!full_text_) phrase_ = condition.text.find(L'"') != std::wstring::npos;
      full_text_ = true;
      built.search_text = condition.text;
    }
    position_ = query.count(kKluConditionGpsCircle) > 0;
  }

  void Build(const char* select_list, int32_t sort_mode) {
    std::string& sql = built_.sql;
    if (select_list) {
      sql = std::string("SELECT ") + select_list;
    } else {
      // The default list has four columns in fixed places: id, path, rank and distance. When rank
      // or distance does not apply, -1 fills its place so that readers can use the same column
      // numbers.
      sql = "SELECT CIM_ID,CIM_OriginalPath";
      sql += !full_text_ ? ",-1 AS CIM_RT_SEARCH_RANK"
                         : ",klu_rank(matchinfo(" + Table() + ",'pcy')) AS CIM_RT_SEARCH_RANK";
      if (position_) {
        sql += ",klu_gpscalcdist(CIG_LongitudeMin,CIG_LatitudeMin,?,?) AS CIM_RT_SEARCH_GPSDISTANCE";
        // These two question marks stand before those of the WHERE part, so their values must come
        // first in the list. Zeros hold the places until Position knows the centre.
        distance_slot_ = built_.parameters.size();
        Number(0);
        Number(0);
      } else {
        sql += ",-1 AS CIM_RT_SEARCH_GPSDISTANCE";
      }
    }
    sql += " FROM CatImages";
    if (full_text_) sql += "," + Table();
    if (position_) sql += ",CatImageGPS";
    // Each join term below ends in AND, so Conditions must write something after it. It does,
    // because a join is needed only when a full-text or circle condition exists.
    if (!query_.conditions().empty()) {
      sql += " WHERE ";
      if (full_text_) {
        sql += phrase_ ? "CatImages.CIM_SimpleFTS_ID=CatImageSimpleFTS.rowid AND "
                       : "CatImages.CIM_FTS_ID=CatImageFTS.rowid AND ";
      }
      if (position_) sql += "CatImages.CIM_GPS_ID=CatImageGPS.CIG_ID AND ";
      Conditions();
    }
    sql += SortSql(sort_mode);
    built_.ranked = full_text_ || position_;
  }

 private:
  std::string Table() const { return phrase_ ? "CatImageSimpleFTS" : "CatImageFTS"; }

  void Integer(int64_t value) { built_.parameters.push_back({KluQueryParameter::kInteger, value, {}, 0}); }
  void Text(const std::wstring& value) { built_.parameters.push_back({KluQueryParameter::kText, 0, value, 0}); }
  void Number(double value) { built_.parameters.push_back({KluQueryParameter::kNumber, 0, {}, value}); }

  // Called before each term is written, so AND appears between terms and not before the first.
  void Separate() {
    if (written_) built_.sql += " AND ";
    written_ = true;
  }

  // One group of conditions joined by OR.
  void Group(std::initializer_list<int32_t> kinds, void (SqlBuilder::*write)(const KluQueryCondition&)) {
    // Counted ahead because the bracket has to be written before the first part. With no part the
    // method returns before Separate, which would leave a loose AND.
    int parts = 0;
    for (const KluQueryCondition& condition : query_.conditions()) {
      if (std::find(kinds.begin(), kinds.end(), condition.kind) != kinds.end()) ++parts;
    }
    if (parts == 0) return;
    Separate();
    // AND binds tighter than OR in SQL. Without brackets, two ratings joined by OR would let rows
    // escape the other terms. For the same reason a time range inside the group needs no brackets
    // of its own.
    if (parts > 1) built_.sql += "(";
    bool first = true;
    for (const KluQueryCondition& condition : query_.conditions()) {
      if (std::find(kinds.begin(), kinds.end(), condition.kind) == kinds.end()) continue;
      if (!first) built_.sql += " OR ";
      first = false;
      (this->*write)(condition);
    }
    if (parts > 1) built_.sql += ")";
  }

  void CaptureTime(const KluQueryCondition& condition) {
    if (condition.kind == kKluConditionNoTime) {
      built_.sql += "CIM_CaptureTime ISNULL";
      return;
    }
    // Both ends of the range are included.
    built_.sql += "CIM_CaptureTime>=? AND CIM_CaptureTime<=?";
    Integer(condition.start);
    Integer(condition.end);
  }

  // The box lets the R-tree pick the candidates, the distance decides. A box that reaches a
  // pole or crosses the date line spans every longitude.
  void Position(const KluQueryCondition& condition) {
    const double longitude = Radians(condition.longitude);
    const double latitude = Radians(condition.latitude);
    // The radius as an angle at the earth's centre, in radians like the bound coordinates; radius
    // and earth radius must share a unit.
    const double angle = condition.radius / kKluEarthRadius;
    // Meridians draw closer towards the poles, so the box must widen in longitude. At latitude 60
    // the cosine is 0.5, and an angle of 0.01 gives a half width of about 0.02. A ratio of 1 or
    // more means that the circle reaches round a pole, and the full span set below stays.
    const double ratio = std::sin(angle) / std::cos(latitude);
    double west = -std::numbers::pi;
    double east = std::numbers::pi;
    if (std::isfinite(ratio) && std::fabs(ratio) < 1) {
      const double half_width = std::asin(std::fabs(ratio));
      if (longitude - half_width >= -std::numbers::pi && longitude + half_width <= std::numbers::pi) {
        west = longitude - half_width;
        east = longitude + half_width;
      }
    }
    built_.sql +=
        "CIG_LongitudeMax>=? AND CIG_LongitudeMin<=? AND CIG_LatitudeMax>=? AND CIG_LatitudeMin<=? AND "
        "klu_gpscalcdist(CIG_LongitudeMin,CIG_LatitudeMin,?,?)<=?";
    // The order follows the seven question marks above: the four sides of the box, then longitude
    // before latitude for the distance, then the radius.
    for (const double value : {west, east, latitude - angle, latitude + angle, longitude, latitude, condition.radius}) {
      Number(value);
    }
    // The first circle fills the reserved places and clears the slot. With several circles, the
    // distance column therefore measures from the first one.
    if (distance_slot_ != kNoSlot) {
      built_.parameters[distance_slot_].number = longitude;
      built_.parameters[distance_slot_ + 1].number = latitude;
      distance_slot_ = kNoSlot;
    }
  }

  void Rating(const KluQueryCondition& condition) {
    // Unrated photos hold NULL, not 0, so a plain comparison could not find them. Not equal to 0
    // asks for rated photos; the other operators with 0 ask for unrated ones.
    if (condition.rating == 0) {
      built_.sql += condition.rating_operator == kKluRatingNotEqual ? "CIM_DataRating NOTNULL" : "CIM_DataRating ISNULL";
      return;
    }
    // Indexed by the rating operator, with values outside the list drawn to its nearest end. NULL
    // satisfies none of these comparisons, so a search for less than 3 leaves out unrated photos.
    const char* const comparisons[] = {"=", "<>", "<", ">", "<=", ">="};
    built_.sql += std::string("CIM_DataRating") + comparisons[std::clamp(condition.rating_operator, 0, 5)] + "?";
    Integer(condition.rating);
  }

  // The folders that match the pattern are picked first, from the small table of folders, so
  // that the photos' own indexes pick the rows instead of every row joining its folder.
  void Folder(const KluQueryCondition& condition) {
    built_.sql += "CatImages.CIM_CIP_ID IN (SELECT CIP_ID FROM CatImagePaths WHERE CIP_NormalizedPath LIKE ?)";
    Text(condition.pattern);
  }

  // The first full-text condition matches the joined table. SQLite allows one MATCH of a
  // full-text table per query, so a second one picks its rows in a subquery of its own.
  void FullText(const KluQueryCondition& condition) {
    const int32_t field = std::clamp(condition.field, 0, kKluFullTextFields - 1);
    const bool joined = !matched_;
    matched_ = true;
    // The joined condition must use the table already named in FROM; a later one is free to pick
    // the table that suits its own text.
    const bool phrase = joined ? phrase_ : condition.text.find(L'"') != std::wstring::npos;
    const std::string table = phrase ? "CatImageSimpleFTS" : "CatImageFTS";
    if (!joined) {
      built_.sql += phrase ? "CatImages.CIM_SimpleFTS_ID IN (SELECT rowid FROM CatImageSimpleFTS WHERE "
                           : "CatImages.CIM_FTS_ID IN (SELECT rowid FROM CatImageFTS WHERE ";
    }
    // Field 0 matches the whole table. Field 2 becomes CatImageFTS.Author, as the names are
    // counted from 1 here and from 0 in the list.
    built_.sql += field == 0 ? table : table + "." + kFtsColumns[field - 1];
    // The extra bracket closes the subquery opened above.
    built_.sql += joined ? " MATCH ?" : " MATCH ?)";
    Text(KluBalancedSearchText(condition.text));
  }

  void Label(const KluQueryCondition& condition) {
    std::string& sql = built_.sql;
    // Comparing the length with this start tells whether this condition has written anything yet,
    // and so whether AND is needed. Two included names with unlabelled photos excluded give
    // (CIM_DataLabel=? OR CIM_DataLabel=?) AND CIM_DataLabel NOTNULL.
    const size_t start = sql.size();
    if (condition.include_none || !condition.included.empty()) {
      sql += "(";
      bool first = true;
      if (condition.include_none) {
        sql += "CIM_DataLabel ISNULL";
        first = false;
      }
      for (const std::wstring& name : condition.included) {
        sql += first ? "CIM_DataLabel=?" : " OR CIM_DataLabel=?";
        first = false;
        Text(name);
      }
      sql += ")";
    }
    if (condition.exclude_none) {
      sql += sql.size() > start ? " AND CIM_DataLabel NOTNULL" : "CIM_DataLabel NOTNULL";
    }
    for (const std::wstring& name : condition.excluded) {
      sql += sql.size() > start ? " AND CIM_DataLabel<>?" : "CIM_DataLabel<>?";
      Text(name);
    }
    if (sql.size() == start) sql += "1";  // a label condition without entries asks for nothing
  }

  void Conditions() {
    // Several conditions of the same group widen the search, as they are joined with OR, while the
    // groups narrow each other. The kinds in the loop below are each joined with AND.
    Group({kKluConditionTimeRange, kKluConditionNoTime}, &SqlBuilder::CaptureTime);
    Group({kKluConditionGpsCircle}, &SqlBuilder::Position);
    Group({kKluConditionRating}, &SqlBuilder::Rating);
    Group({kKluConditionFolder}, &SqlBuilder::Folder);
    // In SQLite a unary plus keeps a term from using an index. With a full-text search this steers
    // the planner away from the position index and towards the full-text match.
    const char* gps_prefix = full_text_ ? "+" : "";
    for (const KluQueryCondition& condition : query_.conditions()) {
      switch (condition.kind) {
        case kKluConditionAll: Separate(); built_.sql += "1"; break;
        case kKluConditionAnyTime: Separate(); built_.sql += "CIM_CaptureTime NOTNULL"; break;
        case kKluConditionFullText: Separate(); FullText(condition); break;
        case kKluConditionAnyGps: Separate(); built_.sql += std::string(gps_prefix) + "CIM_GPS_ID<>0"; break;
        case kKluConditionNoGps: Separate(); built_.sql += std::string(gps_prefix) + "CIM_GPS_ID=0"; break;
        case kKluConditionLabel: Separate(); Label(condition); break;
        default: break;
      }
    }
  }

  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  const CKluIndexQuery& query_;
  KluBuiltQuery& built_;
  bool full_text_ = false;
  bool phrase_ = false;
  bool position_ = false;
  bool written_ = false;
  bool matched_ = false;  // the joined full-text table has its MATCH
  size_t distance_slot_ = kNoSlot;
};

void BindParameters(KluSqliteStatement& statement, const std::vector<KluQueryParameter>& parameters) {
  for (size_t i = 0; i < parameters.size(); ++i) {
    // SQLite numbers parameters from 1.
    const int position = static_cast<int>(i + 1);
    const KluQueryParameter& parameter = parameters[i];
    switch (parameter.kind) {
      case KluQueryParameter::kInteger: statement.BindInt64(position, parameter.integer); break;
      case KluQueryParameter::kText: statement.BindText(position, parameter.text); break;
      case KluQueryParameter::kNumber: statement.BindDouble(position, parameter.number); break;
    }
  }
}

}  // namespace

std::wstring KluBalancedSearchText(const std::wstring& text) {
  // An odd number of quotation marks means that the last phrase is open, so one is added at the
  // end: "red car becomes "red car".
  const auto marks = std::count(text.begin(), text.end(), L'"');
  return marks % 2 ? text + L'"' : text;
}

void KluBuildQuerySql(const CKluIndexQuery& query, const char* select_list, int32_t sort_mode, KluBuiltQuery& built) {
  // Emptied first, so a structure used before does not bring old parameters into the new
  // statement.
  built = {};
  SqlBuilder(query, built).Build(select_list, sort_mode);
}

// True for modes found in the sort table, with either sign; 0 and unknown modes give false.
bool KluQuerySortsBy(int32_t sort_mode) { return !SortSql(sort_mode).empty(); }

// An empty text is refused here, although Parse would accept it as an empty query. The select list
// goes into the SQL as it stands, so it must be fixed text of the program. A null list asks for
// the default four columns.
HRESULT KluRunIndexQuery(CKluIndex& index, const char* select_list, const KluQueryRowHandler& handler,
                         const wchar_t* text, int32_t sort_mode) {
  if (!text || !*text) return E_INVALIDARG;
  CKluIndexQuery query;
  query.AddRef();  // lives on the stack: the count never reaches zero
  const HRESULT parsed = query.Parse(text);
  if (FAILED(parsed)) return parsed;
  KluBuiltQuery built;
  try {
    KluBuildQuerySql(query, select_list, sort_mode, built);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  const HRESULT ran = index.Locked([&]() -> HRESULT {
    KluSqliteStatement statement;
    statement.Prepare(index.query_statements(), index.connection(), built.sql.c_str());
    BindParameters(statement, built.parameters);
    // The statement ends with this function, and the lock is held while the handler runs. The
    // handler must therefore read the rows it needs before it returns.
    handler(index, statement, built.ranked, built.search_text);
    return S_OK;
  });
  // Passes on the success code of Parse, which need not be S_OK.
  return FAILED(ran) ? ran : parsed;
}

// The offsets come in groups of four numbers: column, term, byte offset and byte length. With the
// first field holding red car, the group 0 0 4 3 yields car. The buffer needs room for at least
// one character, and the caller checks for two.
bool KluMatchWordsFromOffsets(const std::string& offsets, const std::wstring fields[5], wchar_t* buffer, size_t size) {
  std::vector<int64_t> numbers;
  for (size_t i = 0; i < offsets.size();) {
    if (offsets[i] < '0' || offsets[i] > '9') {
      ++i;
      continue;
    }
    int64_t value = 0;
    for (int digits = 0; i < offsets.size() && offsets[i] >= '0' && offsets[i] <= '9'; ++i, ++digits) {
      // Capping each step at INT32_MAX keeps the next multiplication well inside 64 bits, however
      // long the run of digits is.
      if (digits < 31) value = std::min<int64_t>(value * 10 + (offsets[i] - '0'), INT32_MAX);
    }
    numbers.push_back(value);
  }
  std::string utf8[5];
  bool converted[5] = {};
  std::vector<std::wstring> words;
  // An incomplete group at the end is ignored: six numbers give one group.
  for (size_t group = 0; group + 3 < numbers.size(); group += 4) {
    const int64_t column = numbers[group], offset = numbers[group + 2], bytes = numbers[group + 3];
    if (bytes == 0 || column < 0 || column > 4 || fields[column].empty()) continue;
    if (!converted[column]) {
      // Offsets count UTF-8 bytes, not wide characters, so the field is converted back before
      // cutting. The flag saves repeating this for further matches in the same column.
      utf8[column] = kp::WideToUtf8(fields[column]);
      converted[column] = true;
    }
    // Drops a match that reaches past the end of the field. Both numbers are at most INT32_MAX, so
    // their sum cannot overflow.
    if (offset + bytes > static_cast<int64_t>(utf8[column].size())) continue;
    const std::wstring word = kp::Utf8ToWide(std::string_view(utf8[column]).substr(offset, bytes));
    // Words that differ only in case are listed once, in the spelling met first.
    if (std::none_of(words.begin(), words.end(), [&](const std::wstring& w) { return kp::EqualsNoCase(w, word); })) {
      words.push_back(word);
    }
  }
  size_t used = 0;
  bool any = false;
  for (const std::wstring& word : words) {
    // The 2 covers the word's own zero and the one that ends the list. In a buffer of 8, red takes
    // 4 places; car would need 4 + 3 + 2 = 9, so the list stops after red.
    if (used + word.size() + 2 > size) break;
    std::copy(word.begin(), word.end(), buffer + used);
    used += word.size();
    buffer[used++] = L'\0';
    any = true;
  }
  buffer[used] = L'\0';
  // Gives an empty list its second zero; after a word, the line above has already written the end.
  if (used + 1 < size) buffer[used + 1] = L'\0';
  return any;
}

HRESULT CKluIndex::CountQuery(const wchar_t* query, int32_t* count) {
  if (count) *count = 0;
  if (!query || !*query || !count) return E_INVALIDARG;
  int64_t counted = 0;
  // Sort mode 0 leaves out ORDER BY, which a single counted row does not need.
  const HRESULT ran = KluRunIndexQuery(
      *this, "COUNT(*)",
      [&](CKluIndex&, KluSqliteStatement& statement, bool, const std::wstring&) {
        if (statement.Step() == SQLITE_ROW) counted = statement.ColumnInt64(0);
      },
      query, 0);
  if (FAILED(ran)) return ran;
  *count = static_cast<int32_t>(std::min<int64_t>(counted, INT32_MAX));
  // No match is a success of its own, S_FALSE, with the count at zero.
  return *count ? S_OK : S_FALSE;
}

HRESULT CKluIndex::CountFullTextMatches(const wchar_t* text, const wchar_t* field, int32_t* count) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  const std::wstring search = KluBalancedSearchText(text ? text : L"");
  const bool phrase = search.find(L'"') != std::wstring::npos;
  const std::string table = phrase ? "CatImageSimpleFTS" : "CatImageFTS";
  std::string sql = "SELECT count(*) FROM " + table;
  // Without a search text there is no MATCH, and all rows of the full-text table are counted.
  if (!search.empty()) {
    const int32_t column = field ? KluFieldFromName(field) : 0;
    sql += " WHERE " + (column ? table + "." + kFtsColumns[column - 1] : table) + " MATCH ?;";
  }
  return Locked([&]() -> HRESULT {
    KluSqliteStatement statement;
    statement.Prepare(db_, sql.c_str());
    if (!search.empty()) statement.BindText(1, search);
    while (statement.Step() == SQLITE_ROW) *count = statement.ColumnInt(0);
    return S_OK;
  });
}

HRESULT CKluIndex::GetMatchOffsets(const wchar_t* text, int64_t imageId, wchar_t* buffer, size_t size) {
  // Two characters are the least that can hold an empty list.
  if (!buffer || size < 2) return E_INVALIDARG;
  buffer[0] = buffer[1] = L'\0';
  const std::wstring search = KluBalancedSearchText(text ? text : L"");
  const bool phrase = search.find(L'"') != std::wstring::npos;
  const std::string table = phrase ? "CatImageSimpleFTS" : "CatImageFTS";
  // The five text columns are selected in the order of the full-text columns, because a column
  // number reported by offsets is used as an index into the fields read below.
  const std::string sql = "SELECT offsets(" + table + "),Name,Author,Description,Keywords,Path FROM CatImages," + table +
                          " WHERE CatImages.CIM_ID=? AND CatImages." + (phrase ? "CIM_SimpleFTS_ID" : "CIM_FTS_ID") +
                          "=" + table + ".rowid AND " + table + " MATCH ?";
  return Locked([&]() -> HRESULT {
    KluSqliteStatement statement;
    statement.Prepare(db_, sql.c_str());
    statement.BindInt64(1, imageId);
    statement.BindText(2, search);
    // The photo does not exist or does not match the text; the buffer keeps the empty list written
    // above.
    if (statement.Step() != SQLITE_ROW) return S_FALSE;
    std::wstring fields[5];
    // Column 0 holds the offsets, so the fields start at 1.
    for (int column = 0; column < 5; ++column) fields[column] = statement.ColumnText(column + 1);
    return KluMatchWordsFromOffsets(statement.ColumnTextUtf8(0), fields, buffer, size) ? S_OK : S_FALSE;
  });
}
