// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/sonorel/mix_list.h"

#include <charconv>
#include <cmath>

#include "platform/win/text.h"

namespace sonorel {
namespace {

// The longest time a line may give: its sample frames at 48 kHz stay far inside 64 bits.
constexpr double kMaxSeconds = 1e12;

// The number at the start of `text` after spaces, and `text` moved past it.
std::optional<double> TakeNumber(std::string_view& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  double value = 0;
  // from_chars ignores the locale. The fixed format knows no exponent, so "1e5" yields 1 and
  // leaves "e5" for the caller to reject. It does accept "inf", "nan" and a minus sign, hence the
  // checks that follow.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || !std::isfinite(value) || value < 0 || value > kMaxSeconds) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

bool OnlySpaces(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::optional<MixLine> ParseLine(std::string_view line) {
  const size_t open = line.find('"');
  if (open == std::string_view::npos) {
    // TakeNumber moves `line` forward, so the next check sees only what follows the number.
    const std::optional<double> seconds = TakeNumber(line);
    if (!seconds || !OnlySpaces(line)) return std::nullopt;
    return MixLine{0, *seconds, {}, true};
  }
  const size_t close = line.rfind('"');
  // One quotation mark alone is found by both searches, so equal positions mean an unclosed path.
  if (close == open || !OnlySpaces(line.substr(close + 1))) return std::nullopt;
  std::string_view numbers = line.substr(0, open);
  double fields[4];
  for (double& field : fields) {
    const std::optional<double> value = TakeNumber(numbers);
    if (!value) return std::nullopt;
    field = *value;
  }
  if (!OnlySpaces(numbers)) return std::nullopt;
  // The inner length leaves out both marks: with them at 21 and 34 the path is the 12 characters
  // from 22.
  return MixLine{fields[1], fields[3], std::string(line.substr(open + 1, close - open - 1)), false};
}

}  // namespace

std::optional<std::vector<MixLine>> ParseMixList(std::string_view bytes) {
  if (bytes.size() % 2) return std::nullopt;
  std::string text = kp::WideToUtf8(kp::Utf16LEBytesToWide(bytes.data(), bytes.size()));
  // The mark is U+FEFF, three bytes in UTF-8. Left in, it would stop the first number from
  // parsing.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<MixLine> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (OnlySpaces(line)) continue;
    std::optional<MixLine> parsed = ParseLine(line);
    // One bad line rejects the whole list, so a caller never gets part of it.
    if (!parsed) return std::nullopt;
    lines.push_back(std::move(*parsed));
  }
  return lines;
}

}  // namespace sonorel
