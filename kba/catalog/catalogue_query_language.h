// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's query language: a text "index://" followed by conditions separated by ";"
// (full text, capture date, rating, colour label, folder, GPS position). Texts are split,
// parsed into conditions, checked for combinations that cannot hold, ordered, and printed back.
// Numbers and dates are read and written without the process locale, so a decimal comma in
// the user's locale changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"

enum KluConditionKind : int32_t {
  kKluConditionIgnored = 0,    // not recognised
  kKluConditionAll = 1,        // "*"
  kKluConditionAnyTime = 2,    // "ct: any"
  kKluConditionNoTime = 3,     // "ct: none"
  kKluConditionTimeRange = 4,  // "ct: " date [date]
  kKluConditionFullText = 5,   // "ft:" and the field prefixes
  kKluConditionAnyGps = 6,     // "gps: any"
  kKluConditionNoGps = 7,      // "gps: none"
  kKluConditionGpsCircle = 8,  // "gps:" position, position, radius
  kKluConditionRating = 9,     // "rating:" operator value
  kKluConditionLabel = 10,     // "label:" entries
  kKluConditionFolder = 11,    // "folder:" path
};
constexpr size_t kKluConditionKinds = 12;

// Rating operators.
enum KluRatingOperator : int32_t {
  kKluRatingEqual = 0,
  kKluRatingNotEqual = 1,
  kKluRatingLess = 2,
  kKluRatingGreater = 3,
  kKluRatingLessOrEqual = 4,
  kKluRatingGreaterOrEqual = 5,
};

// The full-text fields: 0 all five, then name, author, description, keywords, path.
constexpr int32_t kKluFullTextFields = 6;

// Room of each label list, in UTF-16 units with every name's terminator and the final one.
constexpr size_t kKluLabelListUnits = 128;
constexpr size_t kKluLongestFolderPattern = 260;

struct KluQueryCondition {
  int32_t kind = kKluConditionIgnored;
  std::wstring text;  // full text: the search text (FTS query syntax)
  int32_t field = 0;  // full text: the field
  int32_t rating_operator = 0;
  int32_t rating = 0;  // 0 (no rating) or 1 to 5
  bool include_none = false;  // label: images without a label are wanted
  bool exclude_none = false;  // label: images without a label are not wanted
  int64_t start = 0;          // time range: FILETIME of its first and last instant
  int64_t end = 0;
  double longitude = 0;  // GPS circle: decimal degrees and metres
  double latitude = 0;
  double radius = 0;
  std::vector<std::wstring> included;  // label names
  std::vector<std::wstring> excluded;
  std::wstring pattern;  // folder: a LIKE pattern against the folder path
};

using KluConditionCounts = std::array<int32_t, kKluConditionKinds>;

// The conditions of a query text; false when it does not begin with "index://" (any case).
bool KluSplitQueryText(std::wstring_view text, std::vector<std::wstring>& conditions);
// The kind of one condition and, in `value`, what follows its prefix.
int32_t KluClassifyCondition(const std::wstring& condition, std::wstring& value, int32_t& field);
// Parses split conditions; those whose value does not parse are left out. The result of the check.
HRESULT KluParseConditions(const std::vector<std::wstring>& texts, std::vector<KluQueryCondition>& conditions,
                           KluConditionCounts& counts);
// Counts the conditions, refuses combinations that cannot hold (E_INVALIDARG, list left as it
// is) and orders them: ranges, "ct: none", positions, ratings, folders, then the rest; S_FALSE
// when none is left.
HRESULT KluValidateConditions(std::vector<KluQueryCondition>& conditions, KluConditionCounts& counts);
// The query text of conditions ("index://*" and S_FALSE for none); E_FAIL for a condition that
// cannot be written.
HRESULT KluFormatQueryText(const std::vector<KluQueryCondition>& conditions, std::wstring& text);

// The field of a field name, without case: "name" 1 ... "path" 5; anything else 0.
int32_t KluFieldFromName(std::wstring_view name);
// The name of a field ("" for all fields).
const wchar_t* KluFieldName(int32_t field);

// The pieces, exposed for their own tests.
bool KluParseCaptureRange(const std::wstring& value, int64_t& start, int64_t& end);
bool KluParseGpsCondition(const std::wstring& value, double& latitude, double& longitude, double& radius);
bool KluParseRatingCondition(const std::wstring& value, int32_t& rating_operator, int32_t& rating);
bool KluParseLabelList(const std::wstring& value, KluQueryCondition& condition);
std::wstring KluNormalizeFolderPattern(const std::wstring& value);
// A number with a fixed count of decimals, at least `width` digits before the point (zeros in
// front), whatever the process locale.
std::wstring KluFormatFixed(double value, int decimals, int width = 0);
// Appends a label name when the list keeps within its room; false otherwise.
bool KluAppendLabel(std::vector<std::wstring>& list, const std::wstring& name);
