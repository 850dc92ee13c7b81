// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_sql_functions.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "kba/media_util.h"
#include "platform/win/text.h"

namespace {

// Gives SQLite a name order, a full-text rank and a distance as callbacks that queries can call.
// KluRegisterIndexFunctions hooks the three callbacks to one connection; Rank and Distance check
// their argument count, then leave the arithmetic to the two public functions, which know nothing
// of SQLite. There is no shared state. SQLite passes the collation's texts with byte lengths and
// no terminator, so they are converted to wide strings first.
int CompareNames(void*, int bytes1, const void* text1, int bytes2, const void* text2) {
  const std::wstring a = kp::Utf8ToWide({static_cast<const char*>(text1), static_cast<size_t>(bytes1)});
  const std::wstring b = kp::Utf8ToWide({static_cast<const char*>(text2), static_cast<size_t>(bytes2)});
  return KdaUtilStrCmpLogical(a.c_str(), b.c_str());
}

void Rank(sqlite3_context* context, int count, sqlite3_value** values) {
  if (count != 1) {
    sqlite3_result_error(context, "wrong number of arguments to function klu_rankfunc()", -1);
    return;
  }
  // The blob is fetched before its length, the order SQLite asks for. A NULL value gives a null
  // pointer and ranks 0.
  const void* blob = sqlite3_value_blob(values[0]);
  const int bytes = sqlite3_value_bytes(values[0]);
  sqlite3_result_double(context, KluRankFromMatchInfo(blob, bytes > 0 ? static_cast<size_t>(bytes) : 0));
}

void Distance(sqlite3_context* context, int count, sqlite3_value** values) {
  if (count != 4) {
    sqlite3_result_error(context, "wrong number of arguments to function klu_gpscalcdistfunc()", -1);
    return;
  }
  // SQLite reads a NULL argument as 0.0, so a missing coordinate is measured as zero radians.
  sqlite3_result_double(context, KluGpsDistance(sqlite3_value_double(values[0]), sqlite3_value_double(values[1]),
                                                sqlite3_value_double(values[2]), sqlite3_value_double(values[3])));
}

}  // namespace

double KluGpsDistance(double longitude1, double latitude1, double longitude2, double latitude2) {
  const double half_latitude = std::sin((latitude1 - latitude2) / 2);
  const double half_longitude = std::sin((longitude1 - longitude2) / 2);
  // The cosines shrink the longitude part towards the poles: 0.001 radians of longitude are 6372 m
  // at the equator, but about 3186 m at latitude pi/3.
  const double a = half_latitude * half_latitude +
                   std::cos(latitude1) * std::cos(latitude2) * half_longitude * half_longitude;
  const double distance = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * kKluEarthRadius;
  return distance < 1 ? 0 : distance;
}

double KluRankFromMatchInfo(const void* blob, size_t bytes) {
  const size_t words = bytes / sizeof(uint32_t);
  if (!blob || words < 2) return 0;
  auto word = [blob](size_t index) {
    uint32_t value;
    // Copied rather than cast, as a blob need not be aligned for uint32_t.
    std::memcpy(&value, static_cast<const char*>(blob) + index * sizeof value, sizeof value);
    return value;
  };
  const uint64_t cells = uint64_t{word(0)} * word(1);
  // One value a cell when the blob holds this row's hits alone, else a triple whose first
  // value is this row's hits.
  const uint64_t stride = words - 2 == cells ? 1 : 3;
  double rank = 0;
  // With 2 phrases and 5 columns there are 10 cells: 12 words mean stride 1, 32 words mean stride
  // 3 and hits at words 2, 5, up to 29. The second condition keeps the reads inside a blob shorter
  // than its counts claim.
  for (uint64_t cell = 0; cell < cells && 2 + cell * stride < words; ++cell) rank += word(2 + cell * stride);
  return rank;
}

int KluRegisterIndexFunctions(sqlite3* db) {
  int result = sqlite3_create_collation_v2(db, "klu_coll_lwcsicmp_num", SQLITE_UTF8, nullptr, &CompareNames, nullptr);
  if (result == SQLITE_OK) {
    // The -1 admits any number of arguments, which leaves the check and its message to the
    // callback.
    result = sqlite3_create_function_v2(db, "klu_rank", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &Rank,
                                        nullptr, nullptr, nullptr);
  }
  if (result == SQLITE_OK) {
    result = sqlite3_create_function_v2(db, "klu_gpscalcdist", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        &Distance, nullptr, nullptr, nullptr);
  }
  return result;
}
