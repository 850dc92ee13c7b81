// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/position_text.h"

#include <charconv>
#include <initializer_list>
#include <cmath>
#include <string>
#include <vector>

#include "klu/utils/markup.h"
#include "platform/win/text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool StartsNumber(char c) { return IsDigit(c) || c == '+' || c == '-'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A number of the text, with where it ends.
struct TextNumber {
  double value;
  size_t end;
};

// One number as "%f" reads it at `at`; its end is where the reading stopped.
bool ReadTextNumber(std::string_view text, size_t at, TextNumber& number) {
  std::string_view rest = text.substr(at);
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc() || !std::isfinite(static_cast<float>(value))) return false;
  number = TextNumber{value, static_cast<size_t>(end - text.data())};
  return true;
}

// The numbers of the text in order: from the first digit, sign or point, each number read
// where a digit or sign stands, then digits, signs and points skipped, then everything up to
// the next digit or sign.
std::vector<TextNumber> CollectNumbers(std::string_view text) {
  std::vector<TextNumber> numbers;
  size_t at = 0;
  while (at < text.size() && !StartsNumber(text[at]) && text[at] != '.') ++at;
  while (at < text.size() && StartsNumber(text[at])) {
    TextNumber number{};
    if (ReadTextNumber(text, at, number)) numbers.push_back(number);
    while (at < text.size() && (StartsNumber(text[at]) || text[at] == '.')) ++at;
    while (at < text.size() && !StartsNumber(text[at])) ++at;
  }
  return numbers;
}

// The first letter from `from` up to `to`, or 0.
char LetterBetween(std::string_view text, size_t from, size_t to) {
  for (size_t at = from; at < to && at < text.size(); ++at) {
    if (IsLetter(text[at])) return text[at];
  }
  return 0;
}

void SetDecimalDegrees(double value, float& degrees, float& minutes, float& seconds) {
  const GPSCoordinate split = DegreesToTrackCoordinate(value);
  degrees = static_cast<float>(split.degrees_numerator);
  minutes = static_cast<float>(split.minutes_numerator);
  seconds = static_cast<float>(split.seconds_numerator / 1000.0);
}

// Negative degrees turn into the negative letter; letters that name neither side become the
// positive one.
void SettleHemisphere(float& degrees, char& letter, char positive, char negative) {
  if (degrees < 0) {
    degrees = -degrees;
    letter = negative;
  }
  if (letter != negative) letter = positive;
}

void ReadNumbersIntoPosition(std::string_view text, TrackPosition& p) {
  const std::vector<TextNumber> numbers = CollectNumbers(text);
  const size_t n = numbers.size();
  char latitude_letter = 'N', longitude_letter = 'E';
  if (n == 6) {
    p.latitude_degrees = static_cast<float>(numbers[0].value);
    p.latitude_minutes = static_cast<float>(numbers[1].value);
    p.latitude_seconds = static_cast<float>(numbers[2].value);
    latitude_letter = LetterBetween(text, numbers[2].end, numbers[3].end);
    p.longitude_degrees = static_cast<float>(numbers[3].value);
    p.longitude_minutes = static_cast<float>(numbers[4].value);
    p.longitude_seconds = static_cast<float>(numbers[5].value);
    longitude_letter = LetterBetween(text, numbers[5].end, text.size());
  } else {
    latitude_letter = longitude_letter = 0;
    for (char c : text) {
      if (latitude_letter != 0 && longitude_letter != 0) break;
      if (c == 'N' || c == 'S') latitude_letter = c;
      if (c == 'E' || c == 'W') longitude_letter = c;
    }
    const size_t h = n / 2;
    for (size_t k = 0; k < n; ++k) {
      const float value = static_cast<float>(numbers[k].value);
      if (k == 0) p.latitude_degrees = value;
      if (k == 1 && 1 < h) p.latitude_minutes = value;
      if (k == 2 && 2 < h) p.latitude_seconds = value;
      if (k == h) p.longitude_degrees = value;
      if (k == h + 1) p.longitude_minutes = value;
      if (k == h + 2) p.longitude_seconds = value;
    }
  }
  SettleHemisphere(p.latitude_degrees, latitude_letter, 'N', 'S');
  if (p.longitude_degrees < 0) {
    p.longitude_degrees = -p.longitude_degrees;
    longitude_letter = 'W';
  }
  if (longitude_letter != 'E' && longitude_letter != 'W') longitude_letter = 'E';
  if (n == 2 || n == 3) {
    SetDecimalDegrees(p.latitude_degrees, p.latitude_degrees, p.latitude_minutes, p.latitude_seconds);
    SetDecimalDegrees(p.longitude_degrees, p.longitude_degrees, p.longitude_minutes, p.longitude_seconds);
  }
  p.latitude_hemisphere = latitude_letter == 'S' ? 1 : 0;
  p.longitude_hemisphere = longitude_letter == 'W' ? 1 : 0;
}

// The text of the first element of each name along the path from the current level.
bool FollowPath(CMarkup& markup, std::initializer_list<const wchar_t*> path) {
  for (const wchar_t* name : path) {
    if (!markup.FindElem(name) || !markup.IntoElem()) return false;
  }
  return true;
}

}  // namespace

bool ParseKmlPoint(std::string_view text, TrackPosition& position) {
  CMarkup markup;
  if (!markup.SetDoc(kp::Utf8ToWide(text))) return false;
  if (!FollowPath(markup, {L"kml", L"Document"})) return true;
  // A failed search leaves the level's position, so the folder is looked for from its start.
  if (!markup.FindElem(L"Placemark")) {
    if (!FollowPath(markup, {L"Folder"}) || !markup.FindElem(L"Placemark")) return true;
  }
  markup.IntoElem();
  if (!FollowPath(markup, {L"Point"}) || !markup.FindElem(L"coordinates")) return true;
  const std::string coordinates = kp::WideToUtf8(markup.GetData());
  if (coordinates.empty()) return true;
  const std::vector<TextNumber> numbers = CollectNumbers(coordinates);
  const auto value = [&](size_t i) { return i < numbers.size() ? numbers[i].value : 0.0; };
  TrackPosition& p = position;
  SetDecimalDegrees(value(0), p.longitude_degrees, p.longitude_minutes, p.longitude_seconds);
  SetDecimalDegrees(value(1), p.latitude_degrees, p.latitude_minutes, p.latitude_seconds);
  p.longitude_hemisphere = value(0) < 0 ? 1 : 0;
  p.latitude_hemisphere = value(1) < 0 ? 1 : 0;
  p.altitude = static_cast<float>(value(2));
  return true;
}

void ParsePositionText(const char* text, TrackPosition& position) {
  if (text == nullptr) return;
  TrackPosition& p = position;
  p.latitude_degrees = p.latitude_minutes = p.latitude_seconds = 0;
  p.longitude_degrees = p.longitude_minutes = p.longitude_seconds = 0;
  p.latitude_hemisphere = p.longitude_hemisphere = 0;
  const std::string_view view(text);
  if (!view.empty() && view.front() == '<' && ParseKmlPoint(view, position)) return;
  ReadNumbersIntoPosition(view, position);
}
