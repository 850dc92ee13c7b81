// SPDX-License-Identifier: GPL-3.0-or-later
// Running catalogue queries: a parsed query becomes one SELECT over the catalogue's tables with
// every value of the user's text as a bound parameter, and a row handler steps its rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kba/catalog/catalogue_query.h"
#include "kba/catalog/sqlite_statement.h"

class CKluIndex;

struct KluQueryParameter {
  enum Kind { kInteger, kText, kNumber } kind = kInteger;
  int64_t integer = 0;
  std::wstring text;
  double number = 0;
};

struct KluBuiltQuery {
  std::string sql;
  std::vector<KluQueryParameter> parameters;  // bound in order from position 1
  bool ranked = false;  // the rows carry a rank or a distance
  std::wstring search_text;  // of the (last) full-text condition
};

// The SQL of a checked query. Without a select list the columns are CIM_ID, CIM_OriginalPath,
// CIM_RT_SEARCH_RANK and CIM_RT_SEARCH_GPSDISTANCE. The sort mode adds its ORDER BY clause
// when the catalogue sorts by it (names, sizes, types, times, dimensions, rank, distance).
void KluBuildQuerySql(const CKluIndexQuery& query, const char* select_list, int32_t sort_mode, KluBuiltQuery& built);
// True when the catalogue's SQL sorts the results by the sort mode itself.
bool KluQuerySortsBy(int32_t sort_mode);

// Steps the prepared (not yet stepped) statement; runs with the index lock held.
using KluQueryRowHandler =
    std::function<void(CKluIndex& index, KluSqliteStatement& statement, bool ranked, const std::wstring& search_text)>;

// Parses the text, builds and prepares its SQL, binds the parameters and hands the statement to
// the handler. E_INVALIDARG for an empty text or one without the prefix; a refused parse's
// result; E_UNEXPECTED when the file cannot be reopened; E_FAIL when the statement fails;
// otherwise S_OK, or S_FALSE for a query without usable conditions.
HRESULT KluRunIndexQuery(CKluIndex& index, const char* select_list, const KluQueryRowHandler& handler,
                         const wchar_t* text, int32_t sort_mode);

// A full-text search text with an odd number of quotation marks gets a closing one.
std::wstring KluBalancedSearchText(const std::wstring& text);
// The distinct words (compared without case) that the offsets() text marks in the five field
// texts, as a list of names each ended by a zero with one more at the end, within `size` units.
// False when none was found.
bool KluMatchWordsFromOffsets(const std::string& offsets, const std::wstring fields[5], wchar_t* buffer, size_t size);
