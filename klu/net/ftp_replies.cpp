// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_replies.h"

#include <charconv>

namespace {

// A field of the PASV numbers as a byte: false when it is not a number of 0 to 255 (spaces
// around it allowed).
bool ReadByteField(std::string_view field, int& value) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return !field.empty() && error == std::errc() && end == field.data() + field.size() && value >= 0 && value <= 255;
}

}  // namespace

int ReplyClassOf(std::string_view line) {
  return !line.empty() && line[0] >= '0' && line[0] <= '9' ? line[0] - '0' : 0;
}

bool ClosesReply(std::string_view line, std::string_view code) {
  return line.size() >= 4 && line[3] == ' ' && line.substr(0, code.size()) == code;
}

bool ParsePassivePort(std::string_view reply, int& port) {
  const size_t open = reply.find('(');
  const size_t close = open == std::string_view::npos ? open : reply.find(')', open);
  if (close == std::string_view::npos) return false;
  const std::string_view numbers = reply.substr(open + 1, close - open - 1);
  const size_t lowComma = numbers.rfind(',');
  const size_t highComma = lowComma == std::string_view::npos || lowComma == 0 ? std::string_view::npos
                                                                               : numbers.rfind(',', lowComma - 1);
  if (highComma == std::string_view::npos) return false;
  int high = 0;
  int low = 0;
  if (!ReadByteField(numbers.substr(highComma + 1, lowComma - highComma - 1), high) ||
      !ReadByteField(numbers.substr(lowComma + 1), low)) {
    return false;
  }
  port = high * 256 + low;
  return port > 0;
}

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string PrintableText(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n";
    else if (c == '\0') shown += "\\0";
    else shown.push_back(c);
  }
  return shown;
}
