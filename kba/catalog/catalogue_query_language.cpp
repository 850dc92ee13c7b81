// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_query_language.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

#include "kba/kim_info_support.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// Compared without case when a text is split, and written in exactly this form when one is
// formatted.
constexpr std::wstring_view kPrefix = L"index://";
// Longer label values are cut here before they are split into names, so a name that crosses the
// limit is shortened.
constexpr size_t kLongestLabelValue = 512;
// In metres. A radius of exactly 3000 is still written as "3000m", while 3500 becomes "3.500km".
constexpr double kKilometreThreshold = 3000;

// The index is the field number, so this order must stay that of kFieldNames. Each prefix ends in
// its colon, so "ft:" cannot match the start of "ft-name:" and at most one prefix fits a
// condition.
const wchar_t* const kFieldPrefixes[kKluFullTextFields] = {L"ft:", L"ft-name:", L"ft-author:", L"ft-description:",
                                                           L"ft-keywords:", L"ft-path:"};
const wchar_t* const kFieldNames[kKluFullTextFields] = {L"", L"name", L"author", L"description", L"keywords", L"path"};
// Indexed by the rating_operator that KluParseRatingCondition stores, so the order must follow the
// values of the kKluRating constants.
const wchar_t* const kRatingOperators[] = {L"=", L"<>", L"<", L">", L"<=", L">="};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view SkipBlanks(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Needs zero-ended text: the zero is not a blank, so the loop stops there at the latest.
const wchar_t* SkipBlanks(const wchar_t* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && kp::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The word followed by a blank or the end.
bool StartsWithWord(std::wstring_view text, std::wstring_view word) {
  // "none" is found in "none" and "none x" but not in "nonesuch", so a longer word is not taken
  // for a keyword.
  return StartsWithNoCase(text, word) && (text.size() == word.size() || IsBlank(text[word.size()]));
}

// A value written in quotes: the mark dropped, two marks standing for one, a single one ending it.
std::wstring Unquoted(const std::wstring& value) {
  // Text that does not open with a mark is returned unchanged, as is a lone mark.
  if (value.size() <= 1 || value[0] != L'"') return value;
  std::wstring out;
  for (size_t i = 1; i < value.size(); ++i) {
    if (value[i] != L'"') {
      out += value[i];
    } else if (i + 1 < value.size() && value[i + 1] == L'"') {
      out += L'"';
      ++i;
    } else {
      // Whatever follows the closing mark is dropped: "a""b" c gives a"b. Without a closing mark
      // the value runs to the end.
      break;
    }
  }
  return out;
}

// One "%i" as scanf reads it: blanks skipped, a sign, then hexadecimal after "0x", octal after a
// leading 0, decimal otherwise. Values beyond 32 bits are held at the limit.
bool ScanInt(const wchar_t*& p, int& value) {
  // Works on a copy, so a failed read leaves both the caller's position and its value as they
  // were.
  const wchar_t* q = SkipBlanks(p);
  bool negative = false;
  if (*q == L'+' || *q == L'-') negative = *q++ == L'-';
  int base = 10;
  // "0x" counts only with a hexadecimal digit after it. The extra test of q[2] is needed because
  // wcschr also finds the terminating zero. Without such a digit the text reads as octal 0 and
  // stops at the x.
  if (q[0] == L'0' && (q[1] == L'x' || q[1] == L'X') && std::wcschr(L"0123456789abcdefABCDEF", q[2]) && q[2]) {
    base = 16;
    q += 2;
  } else if (q[0] == L'0') {
    // The leading 0 is not skipped, so it counts as a digit and a plain "0" is a valid number.
    // "010" gives 8.
    base = 8;
  }
  int64_t magnitude = 0;
  const wchar_t* digits = q;
  for (;; ++q) {
    int digit = -1;
    if (*q >= L'0' && *q <= L'9') digit = *q - L'0';
    if (base == 16 && *q >= L'a' && *q <= L'f') digit = *q - L'a' + 10;
    if (base == 16 && *q >= L'A' && *q <= L'F') digit = *q - L'A' + 10;
    if (digit < 0 || digit >= base) break;
    // Holding the magnitude at 2^31 after each digit keeps the 64-bit product from overflowing,
    // however many digits follow. 2^31 rather than 2^31 - 1 lets the lowest negative value
    // through; the clamp below trims the positive side.
    magnitude = std::min<int64_t>(magnitude * base + digit, int64_t{1} << 31);
  }
  if (q == digits) return false;
  value = static_cast<int>(std::clamp<int64_t>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX));
  p = q;
  return true;
}

// One "%f": blanks skipped, the longest number at the start, read as a 32-bit float.
bool ScanFloat(const wchar_t*& p, float& value) {
  const wchar_t* q = SkipBlanks(p);
  // std::from_chars accepts a minus sign but no plus, so the plus is stepped over here.
  if (*q == L'+') ++q;
  char narrow[64];
  size_t length = 0;
  // std::from_chars needs narrow characters. Copying stops at the terminating zero, at the first
  // character outside ASCII or when the buffer is full.
  while (length < sizeof narrow && q[length] > 0 && q[length] < 0x80) {
    narrow[length] = static_cast<char>(q[length]);
    ++length;
  }
  const auto [end, error] = std::from_chars(narrow, narrow + length, value);
  if (error != std::errc()) return false;
  // Each wide unit became one char, so the count of chars read is also the distance to move in the
  // wide text.
  p = q + (end - narrow);
  return true;
}

// Up to three "%i" fields separated by "-", stored as they are read.
void ScanDate(const wchar_t* p, int fields[3]) {
  // Fields that are not reached keep what they held before. KluParseCaptureRange relies on this to
  // complete a shortened second date from the first one.
  for (int field = 0; field < 3; ++field) {
    if (field > 0 && *p++ != L'-') return;
    if (!ScanInt(p, fields[field])) return;
  }
}

// Turns year, month and day with a time of day into a FILETIME count of 100 ns steps since 1601.
// On false `time` is left alone, so callers set its default beforehand. No time zone is applied.
bool DayTime(const int fields[3], int hour, int minute, int second, int milliseconds, int64_t& time) {
  if (!fields[0] || !fields[1] || !fields[2]) return false;
  // Checked before the casts to WORD, which would otherwise wrap large or negative numbers into
  // plausible ones. The years are the range SYSTEMTIME allows.
  if (fields[0] < 1601 || fields[0] > 30827 || fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31) {
    return false;
  }
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(fields[0]);
  day.wMonth = static_cast<WORD>(fields[1]);
  day.wDay = static_cast<WORD>(fields[2]);
  day.wHour = static_cast<WORD>(hour);
  day.wMinute = static_cast<WORD>(minute);
  day.wSecond = static_cast<WORD>(second);
  day.wMilliseconds = static_cast<WORD>(milliseconds);
  FILETIME file{};
  // Catches the days that a month lacks, such as 31 February, which pass the plain range check
  // above.
  if (!SystemTimeToFileTime(&day, &file)) return false;
  time = static_cast<int64_t>((uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime);
  return true;
}

// The reverse of DayTime, also without a time zone, so a date that was read comes back as the same
// calendar day.
SYSTEMTIME CalendarDate(int64_t time) {
  const FILETIME file{static_cast<DWORD>(time), static_cast<DWORD>(static_cast<uint64_t>(time) >> 32)};
  SYSTEMTIME day{};
  FileTimeToSystemTime(&file, &day);
  return day;
}

// One coordinate "%f-%f-%f-%c": the axis (0 latitude, 1 longitude) and decimal degrees.
bool ScanCoordinate(const wchar_t*& p, int& axis, double& degrees) {
  float parts[3] = {};
  // The dash is only a separator here: ScanFloat stops in front of it, so "48-12-30.5-N" gives the
  // parts 48, 12 and 30.5.
  for (int part = 0; part < 3; ++part) {
    if (part > 0 && *p++ != L'-') return false;
    if (!ScanFloat(p, parts[part])) return false;
  }
  if (*p++ != L'-') return false;
  // The letter must be upper case. It alone decides the axis, so a caller learns from it which of
  // the two coordinates it has read.
  const wchar_t hemisphere = *p++;
  if (hemisphere == L'N' || hemisphere == L'S') {
    axis = 0;
  } else if (hemisphere == L'E' || hemisphere == L'W') {
    axis = 1;
  } else {
    return false;
  }
  degrees = GPSCoordinateToDegree(parts[0], parts[1], parts[2], static_cast<int>(hemisphere));
  return true;
}

// The counterpart of Unquoted: a"b becomes "a""b". The quotes also keep a semicolon in a name from
// ending the condition when KluSplitQueryText reads the text again.
std::wstring Quoted(const std::wstring& text) {
  std::wstring out = L"\"";
  for (const wchar_t c : text) out += c == L'"' ? L"\"\"" : std::wstring(1, c);
  return out + L"\"";
}

// Writes the form that ScanCoordinate reads: 48 degrees, 12 minutes and 30 seconds north become
// 48-12-30.00-N.
std::wstring CoordinateText(double value, int axis) {
  double degrees = 0, minutes = 0, seconds = 0;
  char letter = 'N';
  DegreeToGPSCoordinate(value, axis, &degrees, &minutes, &seconds, &letter);
  return KluFormatFixed(degrees, 0) + L"-" + KluFormatFixed(minutes, 0) + L"-" + KluFormatFixed(seconds, 2) + L"-" + wchar_t(letter);
}

// The text of one condition; false for one that cannot be written.
bool ConditionText(const KluQueryCondition& condition, std::wstring& out) {
  switch (condition.kind) {
    case kKluConditionAll: out += L"*"; return true;
    case kKluConditionAnyTime: out += L"ct: any"; return true;
    case kKluConditionNoTime: out += L"ct: none"; return true;
    case kKluConditionAnyGps: out += L"gps: any"; return true;
    case kKluConditionNoGps: out += L"gps: none"; return true;
    case kKluConditionTimeRange: {
      // Only the dates are written. That is enough for a parsed range, because reading it again
      // sets the start to midnight and the end to the last millisecond of its day.
      const SYSTEMTIME start = CalendarDate(condition.start);
      const SYSTEMTIME end = CalendarDate(condition.end);
      out += L"ct: " + std::to_wstring(start.wYear) + L"-" + std::to_wstring(start.wMonth) + L"-" +
             std::to_wstring(start.wDay) + L" " + std::to_wstring(end.wYear) + L"-" + std::to_wstring(end.wMonth) +
             L"-" + std::to_wstring(end.wDay);
      return true;
    }
    case kKluConditionFullText:
      // Guards the array access below, since the field number may come from a caller that built
      // the condition itself.
      if (condition.field < 0 || condition.field >= kKluFullTextFields) return false;
      out += kFieldPrefixes[condition.field] + condition.text;
      return true;
    case kKluConditionGpsCircle:
      out += L"gps:" + CoordinateText(condition.latitude, 0) + L"," + CoordinateText(condition.longitude, 1) + L",";
      out += condition.radius > kKilometreThreshold ? KluFormatFixed(condition.radius / 1000, 3) + L"km"
                                                    : KluFormatFixed(condition.radius, 0) + L"m";
      return true;
    case kKluConditionRating:
      if (condition.rating_operator < 0 || condition.rating_operator > 5 || condition.rating < 0 ||
          condition.rating > 5) {
        return false;
      }
      // Rating 0 stands for unrated and is written as NA, so an equal test for it becomes "rating:
      // =NA".
      out += std::wstring(L"rating: ") + kRatingOperators[condition.rating_operator] +
             (condition.rating ? std::to_wstring(condition.rating) : L"NA");
      return true;
    case kKluConditionLabel:
      out += L"label:";
      // Written without quotes on purpose: KluParseLabelList takes only an unquoted none as the
      // keyword. Names are quoted below, so a label that is itself called none stays a name.
      if (condition.include_none) out += L" +none";
      if (condition.exclude_none) out += L" -none";
      for (const std::wstring& name : condition.included) out += L" +" + Quoted(name);
      for (const std::wstring& name : condition.excluded) out += L" -" + Quoted(name);
      return true;
    case kKluConditionFolder: {
      std::wstring pattern = condition.pattern;
      // A final % is the stored form of "and everything below". It goes back to the * that
      // KluNormalizeFolderPattern turns into % again.
      if (!pattern.empty() && pattern.back() == L'%') pattern.back() = L'*';
      out += L"folder: " + Quoted(pattern);
      return true;
    }
    default: return false;
  }
}

}  // namespace

// Does not depend on the locale, so the decimal mark is a point, as the parser expects. `width` is
// the least number of characters before the point, filled with zeros: 5.25 with two decimals and
// width 2 gives "05.25".
std::wstring KluFormatFixed(double value, int decimals, int width) {
  // Room for the largest double, which has 309 digits before the point, and some decimals. If the
  // result does not fit, "0" is used.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::wstring text = error == std::errc() ? kp::Utf8ToWide(std::string_view(buffer, end - buffer)) : L"0";
  const size_t point = std::min(text.find(L'.'), text.size());
  if (point < static_cast<size_t>(width)) text.insert(0, width - point, L'0');
  return text;
}

// Unknown and empty names both give 0, the field of the plain "ft:" prefix, so a caller cannot
// tell them from each other.
int32_t KluFieldFromName(std::wstring_view name) {
  for (int32_t field = 1; field < kKluFullTextFields; ++field) {
    if (kp::EqualsNoCase(name, kFieldNames[field])) return field;
  }
  return 0;
}

const wchar_t* KluFieldName(int32_t field) {
  return field > 0 && field < kKluFullTextFields ? kFieldNames[field] : kFieldNames[0];
}

// Cuts the text after the prefix at semicolons outside quotes. Quotation marks stay in the pieces,
// because the later steps need them. True with an empty list means the prefix stood alone;
// KluParseConditions then ends in S_FALSE.
bool KluSplitQueryText(std::wstring_view text, std::vector<std::wstring>& conditions) {
  conditions.clear();
  if (!StartsWithNoCase(text, kPrefix)) return false;
  const std::wstring_view rest = text.substr(kPrefix.size());
  std::wstring current;
  bool quoted = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    const wchar_t c = rest[i];
    const bool doubled = i + 1 < rest.size() && rest[i + 1] == c;
    if (quoted) {
      if (c == L'"' && doubled) {
        // Both marks are copied, as Unquoted and KluParseLabelList are the ones to join them.
        // Taking the pair at once also keeps its first mark from ending the quoted part.
        current += L"\"\"";
        ++i;
        continue;
      }
      if (c == L'"') quoted = false;
      current += c;
    } else if (c == L';') {
      if (doubled) {
        current += L' ';
      } else {
        // An empty piece is kept here and is later classified as ignored. After the last semicolon
        // only a piece with text is added.
        conditions.push_back(std::exchange(current, {}));
      }
    } else {
      if (c == L'"') quoted = true;
      current += c;
    }
  }
  if (!current.empty()) conditions.push_back(std::move(current));
  return true;
}

// Finds the kind from the prefix, which must stand at the very start of the condition, and hands
// back the rest without leading blanks. The value is not checked here: a kind such as
// kKluConditionTimeRange means only that its parser should try it.
int32_t KluClassifyCondition(const std::wstring& condition, std::wstring& value, int32_t& field) {
  value.clear();
  field = 0;
  if (condition == L"*") return kKluConditionAll;
  const std::wstring_view text = condition;
  // Call only after the prefix was found, since it cuts by the prefix's length.
  auto after = [&](std::wstring_view prefix) { return SkipBlanks(text.substr(prefix.size())); };
  if (StartsWithNoCase(text, L"ct:")) {
    const std::wstring_view rest = after(L"ct:");
    if (rest.empty()) return kKluConditionIgnored;
    // Keywords are tested before the value is taken as a date, and only unquoted, because the
    // marks are still in place.
    if (StartsWithWord(rest, L"none") || StartsWithWord(rest, L"notime")) return kKluConditionNoTime;
    if (StartsWithWord(rest, L"any")) return kKluConditionAnyTime;
    value = rest;
    return kKluConditionTimeRange;
  }
  for (int32_t candidate = 0; candidate < kKluFullTextFields; ++candidate) {
    if (!StartsWithNoCase(text, kFieldPrefixes[candidate])) continue;
    value = after(kFieldPrefixes[candidate]);
    field = candidate;
    return value.empty() ? kKluConditionIgnored : kKluConditionFullText;
  }
  if (StartsWithNoCase(text, L"gps:")) {
    const std::wstring_view rest = after(L"gps:");
    if (rest.empty()) return kKluConditionIgnored;
    if (StartsWithWord(rest, L"none")) return kKluConditionNoGps;
    if (StartsWithWord(rest, L"any")) return kKluConditionAnyGps;
    value = rest;
    return kKluConditionGpsCircle;
  }
  const std::pair<const wchar_t*, int32_t> valued[] = {
      {L"rating:", kKluConditionRating}, {L"label:", kKluConditionLabel}, {L"folder:", kKluConditionFolder}};
  for (const auto& [prefix, kind] : valued) {
    if (!StartsWithNoCase(text, prefix)) continue;
    value = after(prefix);
    return value.empty() ? kKluConditionIgnored : kind;
  }
  // Unknown prefixes and plain words are not an error and are not searched for;
  // KluValidateConditions drops them.
  return kKluConditionIgnored;
}

bool KluParseCaptureRange(const std::wstring& value, int64_t& start, int64_t& end) {
  start = 0;
  end = 0;
  const wchar_t* first = SkipBlanks(value.c_str());
  int fields[3] = {};
  // `fields` is shared by both dates. With "2024-5-1" alone the end uses the same day, giving that
  // whole day. With "2024-5-1 2024-6" the second scan replaces year and month and keeps the day,
  // so the range ends on 1 June.
  ScanDate(first, fields);
  DayTime(fields, 0, 0, 0, 0, start);
  if (const wchar_t* blank = std::wcspbrk(first, L" \t")) ScanDate(SkipBlanks(blank), fields);
  DayTime(fields, 23, 59, 59, 999, end);
  // Both times are still 0 when neither date could be read, and the condition is then refused.
  if (start == end) return false;
  if (end < start) std::swap(start, end);
  return true;
}

bool KluParseGpsCondition(const std::wstring& value, double& latitude, double& longitude, double& radius) {
  latitude = longitude = radius = 0;
  const wchar_t* p = SkipBlanks(value.c_str());
  // Stored by axis and not by position, so longitude may be written before latitude.
  double axes[2] = {};
  for (int coordinate = 0; coordinate < 2; ++coordinate) {
    if (coordinate > 0) {
      // Anything between the hemisphere letter and the comma is passed over.
      p = std::wcschr(p, L',');
      if (!p) return false;
      p = SkipBlanks(p + 1);
    }
    int axis = 0;
    double degrees = 0;
    if (!ScanCoordinate(p, axis, degrees)) return false;
    axes[axis] = degrees;
  }
  p = std::wcschr(p, L',');
  if (!p) return false;
  p = SkipBlanks(p + 1);
  float distance = 0;
  // ScanFloat moves this copy, while `p` walks over digits and points on its own to reach the
  // unit.
  const wchar_t* number = p;
  if (!ScanFloat(number, distance)) return false;
  while ((*p >= L'0' && *p <= L'9') || *p == L'.') ++p;
  radius = distance;
  // "1.5km" gives 1500. Without km directly after the number it counts as metres, so "800m" and
  // "800" are the same. p[1] is read only after a k, so the test cannot run past the terminating
  // zero.
  if ((p[0] == L'k' || p[0] == L'K') && (p[1] == L'm' || p[1] == L'M')) radius *= 1000;
  latitude = axes[0];
  longitude = axes[1];
  return true;
}

bool KluParseRatingCondition(const std::wstring& value, int32_t& rating_operator, int32_t& rating) {
  const std::wstring_view text = SkipBlanks(value);
  // The two-character operators must come before the one-character ones. Otherwise ">=4" would
  // match ">" and leave "=4", which is no rating.
  const std::pair<std::wstring_view, int32_t> operators[] = {
      {L">=", kKluRatingGreaterOrEqual}, {L"<=", kKluRatingLessOrEqual}, {L"<>", kKluRatingNotEqual},
      {L"!=", kKluRatingNotEqual},       {L"==", kKluRatingEqual},       {L"<", kKluRatingLess},
      {L">", kKluRatingGreater},         {L"=", kKluRatingEqual},
  };
  size_t length = 0;
  for (const auto& [written, code] : operators) {
    if (text.starts_with(written)) {
      rating_operator = code;
      length = written.size();
      break;
    }
  }
  if (length == 0) return false;
  // No blank is skipped after the operator, so the number must follow it directly.
  const std::wstring_view rest = text.substr(length);
  if (StartsWithWord(rest, L"NA") || StartsWithWord(rest, L"0")) {
    rating = 0;
    // Unrated has no place in the order of stars, so it can only be tested for equal or not equal;
    // "<NA" is refused.
    return rating_operator == kKluRatingEqual || rating_operator == kKluRatingNotEqual;
  }
  for (int32_t stars = 1; stars <= 5; ++stars) {
    // Needs a blank or the end after the digit, so "45" is not read as 4.
    if (StartsWithWord(rest, std::to_wstring(stars))) {
      rating = stars;
      return true;
    }
  }
  return false;
}

// Limits the list by the size it would have as zero-ended names with one more zero at the end. "a"
// and "bc" take 1 + 2 + 3 = 6 units, and adding "d" makes 8. A name that does not fit is left out,
// though a shorter one may still fit later. Duplicates are kept.
bool KluAppendLabel(std::vector<std::wstring>& list, const std::wstring& name) {
  size_t units = 1;
  for (const std::wstring& known : list) units += known.size() + 1;
  if (units + name.size() + 1 > kKluLabelListUnits) return false;
  list.push_back(name);
  return true;
}

// Reads names separated by blanks, with - to exclude and + or no sign to include. The value +beach
// -"old town" none includes beach, excludes "old town" and sets include_none. False when it holds
// neither a name nor the keyword.
bool KluParseLabelList(const std::wstring& whole, KluQueryCondition& condition) {
  const std::wstring value = whole.substr(0, kLongestLabelValue);
  bool taken = false;
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && IsBlank(value[i])) ++i;
    if (i >= value.size()) break;
    bool excluded = false;
    if (value[i] == L'-' || value[i] == L'+') excluded = value[i++] == L'-';
    std::wstring name;
    const bool quoted = i < value.size() && value[i] == L'"';
    if (quoted) {
      // Follows the same quoting rules as Unquoted, but has to leave `i` behind the closing mark
      // so that the next name can be read.
      for (++i; i < value.size(); ++i) {
        if (value[i] != L'"') {
          name += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == L'"') {
          name += L'"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < value.size() && !IsBlank(value[i])) name += value[i++];
    }
    if (!quoted && kp::EqualsNoCase(name, L"none")) {
      (excluded ? condition.exclude_none : condition.include_none) = true;
      taken = true;
    } else if (!name.empty()) {
      KluAppendLabel(excluded ? condition.excluded : condition.included, name);
      taken = true;
    }
  }
  return taken;
}

// Folder paths keep their case here: LIKE already compares ASCII letters without case, and
// upper-casing the pattern would stop it matching folders whose other letters are lower case.
std::wstring KluNormalizeFolderPattern(const std::wstring& value) {
  std::wstring pattern = value.substr(0, kKluLongestFolderPattern);
  const bool below = !pattern.empty() && pattern.back() == L'*';
  if (below) pattern.pop_back();
  // A % in the user's text would match any run of characters in LIKE. The _ matches exactly one,
  // so folders with a real % are still found. This must come before the code's own % is added.
  std::replace(pattern.begin(), pattern.end(), L'%', L'_');
  // The final slash keeps "D:/Pics" from matching "D:/Pics2". "D:/Pics" becomes "D:/Pics/" and
  // "D:/Pics*" becomes "D:/Pics/%". With these additions the result can be one unit longer than
  // kKluLongestFolderPattern.
  if (pattern.empty() || (pattern.back() != L'/' && pattern.back() != L'\\')) pattern += L'/';
  if (below) pattern += L'%';
  return pattern;
}

HRESULT KluParseConditions(const std::vector<std::wstring>& texts, std::vector<KluQueryCondition>& conditions,
                           KluConditionCounts& counts) {
  conditions.clear();
  bool has_label = false;
  // An index and not a pointer, because push_back may move the conditions in memory.
  size_t label_index = 0;
  for (const std::wstring& text : texts) {
    KluQueryCondition condition;
    std::wstring value;
    condition.kind = KluClassifyCondition(text, value, condition.field);
    bool keep = true;
    switch (condition.kind) {
      case kKluConditionTimeRange: keep = KluParseCaptureRange(Unquoted(value), condition.start, condition.end); break;
      // Unlike the values of the other kinds, a search text keeps its quotation marks.
      case kKluConditionFullText: condition.text = value; break;
      case kKluConditionGpsCircle:
        keep = KluParseGpsCondition(Unquoted(value), condition.latitude, condition.longitude, condition.radius);
        break;
      case kKluConditionRating:
        keep = KluParseRatingCondition(Unquoted(value), condition.rating_operator, condition.rating);
        break;
      case kKluConditionLabel: {
        keep = KluParseLabelList(value, condition);
        // Validation allows one label condition, so later ones are merged into the first and are
        // not added themselves. Each list's size limit also holds for the merged names.
        if (keep && has_label) {
          KluQueryCondition& first = conditions[label_index];
          for (const std::wstring& name : condition.included) KluAppendLabel(first.included, name);
          for (const std::wstring& name : condition.excluded) KluAppendLabel(first.excluded, name);
          first.include_none = first.include_none || condition.include_none;
          first.exclude_none = first.exclude_none || condition.exclude_none;
          keep = false;
        }
        break;
      }
      case kKluConditionFolder:
        condition.pattern = KluNormalizeFolderPattern(Unquoted(value));
        keep = !condition.pattern.empty();
        break;
      default: break;
    }
    // A condition whose value cannot be read is dropped without failing the query, and it takes no
    // part in the conflict checks.
    if (!keep) continue;
    conditions.push_back(std::move(condition));
    if (conditions.back().kind == kKluConditionLabel) {
      label_index = conditions.size() - 1;
      has_label = true;
    }
  }
  return KluValidateConditions(conditions, counts);
}

HRESULT KluValidateConditions(std::vector<KluQueryCondition>& conditions, KluConditionCounts& counts) {
  counts.fill(0);
  for (const KluQueryCondition& condition : conditions) {
    // The range check protects the array from a kind outside it in conditions that did not come
    // from the parser.
    if (condition.kind >= 0 && condition.kind < static_cast<int32_t>(kKluConditionKinds)) ++counts[condition.kind];
  }
  const auto count = [&](int32_t kind) { return counts[kind]; };
  // Refuses conditions that contradict or repeat each other, such as any GPS position together
  // with a circle. No capture time may stand beside a time range, and up to two full-text
  // conditions are allowed. Returning here leaves the list as it was, with the counts filled in.
  if (count(kKluConditionLabel) > 1 ||
      (count(kKluConditionAnyTime) && (count(kKluConditionNoTime) || count(kKluConditionTimeRange))) ||
      (count(kKluConditionNoGps) && (count(kKluConditionAnyGps) || count(kKluConditionGpsCircle))) ||
      (count(kKluConditionAnyGps) && count(kKluConditionGpsCircle)) || count(kKluConditionFullText) > 2) {
    return E_INVALIDARG;
  }
  std::vector<KluQueryCondition> ordered;
  ordered.reserve(conditions.size());
  // These kinds go first, in this order, and the others follow as they were given. Conditions of
  // the same kind keep their order. A kind missing from both this list and the switch below is
  // dropped.
  for (const int32_t kind : {kKluConditionTimeRange, kKluConditionNoTime, kKluConditionGpsCircle, kKluConditionRating,
                             kKluConditionFolder}) {
    for (KluQueryCondition& condition : conditions) {
      if (condition.kind == kind) ordered.push_back(std::move(condition));
    }
  }
  for (KluQueryCondition& condition : conditions) {
    switch (condition.kind) {
      case kKluConditionAll:
      case kKluConditionAnyTime:
      case kKluConditionFullText:
      case kKluConditionAnyGps:
      case kKluConditionNoGps:
      case kKluConditionLabel: ordered.push_back(std::move(condition)); break;
      default: break;
    }
  }
  conditions = std::move(ordered);
  // The ignored conditions are no longer in the list, so their count is cleared to match it.
  counts[kKluConditionIgnored] = 0;
  return conditions.empty() ? S_FALSE : S_OK;
}

HRESULT KluFormatQueryText(const std::vector<KluQueryCondition>& conditions, std::wstring& text) {
  text = std::wstring(kPrefix);
  if (conditions.empty()) {
    text += L"*";
    return S_FALSE;
  }
  for (size_t i = 0; i < conditions.size(); ++i) {
    if (i > 0) text += L";";
    if (!ConditionText(conditions[i], text)) {
      // Cleared so that a caller does not get half a query when one condition cannot be written.
      text.clear();
      return E_FAIL;
    }
  }
  return S_OK;
}
