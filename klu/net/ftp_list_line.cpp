// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_list_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

constexpr int64_t kDay = 86400;
// A Unix line without a year lies less than this before now.
constexpr int64_t kYearGuessWindow = 350 * kDay;
constexpr int kYearGuessTries = 100;
// 9999-12-31 23:59:59, the last moment a listing time may name.
constexpr int64_t kLastMoment = 253402300799;

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The moment of a date and time, false when a part is out of its range (years 1 to 9999), so
// that no listing, however odd, makes the arithmetic overflow.
bool MakeMoment(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t& moment) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59) {
    return false;
  }
  moment = DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) * kDay + hour * 3600 + minute * 60;
  return true;
}

int64_t YearOf(int64_t moment) {
  int64_t days = moment / kDay - (moment % kDay < 0);
  // Walk from an estimate, as DaysFromCivil is the only calendar here.
  int64_t year = 1970 + days / 366;
  while (DaysFromCivil(year + 1, 1, 1) <= days) ++year;
  return year;
}

bool GuessYearMoment(int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t now, int64_t& moment) {
  const int64_t first = YearOf(now) - 1;
  for (int64_t year = first; year < first + kYearGuessTries; ++year) {
    if (!MakeMoment(year, month, day, hour, minute, moment)) return false;
    if (now - moment < kYearGuessWindow) break;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading decimal digits of the text (0 without any), the largest 64-bit value for more.
int64_t Number(std::string_view text) {
  int64_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) break;
    if (value > (INT64_MAX - (c - '0')) / 10) return INT64_MAX;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// 1 to 12 for "jan" to "dec" in any case, exactly three characters; 0 otherwise.
int MonthOf(std::string_view field) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  if (field.size() != 3) return 0;
  std::string lower(field);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (kMonths[i] == lower) return static_cast<int>(i) + 1;
  }
  return 0;
}

struct Field {
  std::string_view text;
  size_t end;  // position after the field in the line
};

// The fields separated by runs of spaces.
std::vector<Field> SplitFields(std::string_view line) {
  std::vector<Field> fields;
  for (size_t at = 0; at < line.size();) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back({line.substr(at, end - at), end});
    at = end;
  }
  return fields;
}

void SetName(FtpListLine& parsed, size_t start, size_t end) {
  parsed.nameStart = start;
  parsed.nameLength = end > start ? end - start : 0;
}

bool ParseEplf(std::string_view line, FtpListLine& parsed) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return false;
  for (size_t at = 1; at < tab;) {
    const size_t end = std::min(line.find(',', at), tab);
    const std::string_view fact = line.substr(at, end - at);
    if (fact == "/") parsed.changeFolder = true;
    if (fact == "r") parsed.retrieve = true;
    if (fact.size() > 1 && fact[0] == 's' && IsDigit(fact[1])) {
      parsed.hasSize = true;
      parsed.size = Number(fact.substr(1));
    }
    if (fact.size() > 1 && fact[0] == 'm' && IsDigit(fact[1]) && Number(fact.substr(1)) <= kLastMoment) {
      parsed.hasTime = true;
      parsed.time = Number(fact.substr(1));
    }
    if (!fact.empty() && fact[0] == 'i') parsed.id = std::string(fact.substr(1));
    at = end + 1;
  }
  SetName(parsed, tab + 1, line.size());
  return true;
}

// The time field of a Unix line: hours and minutes (the year then guessed), or a year.
bool ReadUnixTime(std::string_view field, int month, int64_t day, int64_t now, FtpListLine& parsed) {
  int64_t hour = -1;
  int64_t minute = 0;
  if (field.size() == 4 && field[1] == ':') {
    hour = Number(field.substr(0, 1));
    minute = Number(field.substr(2));
  } else if (field.size() == 5 && field[2] == ':') {
    hour = Number(field.substr(0, 2));
    minute = Number(field.substr(3));
  } else if (field.size() < 4) {
    return false;
  }
  parsed.hasTime = true;
  return hour >= 0 ? GuessYearMoment(month, day, hour, minute, now, parsed.time)
                   : MakeMoment(Number(field), month, day, 0, 0, parsed.time);
}

bool ParseUnix(std::string_view line, int64_t now, FtpListLine& parsed) {
  parsed.changeFolder = line[0] == 'd' || line[0] == 'l';
  parsed.retrieve = line[0] == '-' || line[0] == 'l';
  const std::vector<Field> fields = SplitFields(line);
  // Permissions, link count, owner; a six-character link-count field starting with "f" holds
  // the owner too.
  size_t at = fields.size() > 1 && fields[1].text.size() == 6 && fields[1].text[0] == 'f' ? 2 : 3;
  int64_t size = 0;
  bool sized = false;
  int month = 0;
  for (; at < fields.size() && (month = MonthOf(fields[at].text)) == 0; ++at) {
    if (AllDigits(fields[at].text)) {
      size = Number(fields[at].text);
      sized = true;
    }
  }
  if (at + 2 >= fields.size()) return false;
  const int64_t day = Number(fields[at + 1].text);
  const Field& timeField = fields[at + 2];
  if (!ReadUnixTime(timeField.text, month, day, now, parsed)) return false;
  parsed.hasSize = sized;
  parsed.size = size;
  size_t start = timeField.end + 1;
  if (start > line.size()) return false;
  size_t end = line.size();
  if (line[0] == 'l') end = std::min(line.find(" -> ", start), end);
  if ((line[1] == ' ' || line[1] == '[') && line.substr(start, 3) == "   ") start += 3;
  SetName(parsed, start, end);
  return true;
}

// "day-MON-year hour:minute" of a VMS line.
void ReadVmsTime(std::string_view date, std::string_view time, FtpListLine& parsed) {
  const size_t first = date.find('-');
  const size_t second = first == std::string_view::npos ? first : date.find('-', first + 1);
  const size_t colon = time.find(':');
  if (second == std::string_view::npos || colon == std::string_view::npos) return;
  const int month = MonthOf(date.substr(first + 1, second - first - 1));
  if (month == 0) return;
  parsed.hasTime = MakeMoment(Number(date.substr(second + 1)), month, Number(date), Number(time),
                              Number(time.substr(colon + 1)), parsed.time);
}

void ParseVms(std::string_view line, size_t semicolon, FtpListLine& parsed) {
  size_t end = semicolon;
  if (end >= 4 && line.substr(end - 4, 4) == ".DIR") {
    end -= 4;
    parsed.changeFolder = true;
  } else {
    parsed.retrieve = true;
  }
  SetName(parsed, 0, end);
  const std::vector<Field> fields = SplitFields(line.substr(semicolon));
  if (fields.size() >= 4) ReadVmsTime(fields[2].text, fields[3].text, parsed);
}

// Reads digits at the position and moves past them: false when there are none.
bool ReadDigits(std::string_view line, size_t& at, int64_t& value) {
  const size_t start = at;
  while (at < line.size() && IsDigit(line[at])) ++at;
  value = Number(line.substr(start, at - start));
  return at > start;
}

bool Expect(std::string_view line, size_t& at, char c) {
  if (at >= line.size() || line[at] != c) return false;
  ++at;
  return true;
}

void SkipSpaces(std::string_view line, size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
}

bool ParseMsDos(std::string_view line, FtpListLine& parsed) {
  size_t at = 0;
  int64_t month = 0, day = 0, year = 0, hour = 0, minute = 0;
  if (!ReadDigits(line, at, month) || !Expect(line, at, '-') || !ReadDigits(line, at, day) ||
      !Expect(line, at, '-') || !ReadDigits(line, at, year)) {
    return false;
  }
  SkipSpaces(line, at);
  if (!ReadDigits(line, at, hour) || !Expect(line, at, ':') || !ReadDigits(line, at, minute)) return false;
  if (at >= line.size() || (line[at] != 'A' && line[at] != 'P')) return false;
  const bool afternoon = line[at++] == 'P';
  if (at < line.size() && line[at] == 'M') ++at;
  if (year < 50) year += 2000;
  if (year < 1000) year += 1900;
  if (hour > 23) return false;
  if (hour == 12) hour = 0;
  if (afternoon) hour += 12;
  SkipSpaces(line, at);
  if (at < line.size() && line[at] == '<') {
    parsed.changeFolder = true;
    at = std::min(line.find(' ', at), line.size());
  } else {
    int64_t size = 0;
    if (!ReadDigits(line, at, size)) return false;
    parsed.retrieve = true;
    parsed.hasSize = true;
    parsed.size = size;
  }
  SkipSpaces(line, at);
  parsed.hasTime = true;
  if (!MakeMoment(year, month, day, hour, minute, parsed.time)) return false;
  SetName(parsed, at, line.size());
  return true;
}

}  // namespace

bool ParseListLine(const char* text, size_t length, FtpListLine& parsed, int64_t now) {
  parsed = FtpListLine();
  if (text == nullptr || length <= 1) return false;
  const std::string_view line(text, length);
  if (line[0] == '+') return ParseEplf(line, parsed);
  if (std::string_view("bcdlps-").find(line[0]) != std::string_view::npos) return ParseUnix(line, now, parsed);
  const size_t semicolon = line.find(';');
  if (semicolon != std::string_view::npos) {
    ParseVms(line, semicolon, parsed);
    return true;
  }
  if (IsDigit(line[0])) return ParseMsDos(line, parsed);
  return false;
}
