// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/services/desktop_entry.h"

#include <sstream>

namespace {

constexpr char kGroup[] = "[Desktop Entry]";

// A string value: \s, \n, \t, \r and \\ stand for their characters; another escape stays.
std::string UnescapeValue(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': text += ' '; break;
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      case '\\': text += '\\'; break;
      default: text += '\\', text += value[i];
    }
  }
  return text;
}

// The first argument of an Exec value: up to the first blank, or inside double quotes where a
// backslash makes the next '"', '`', '$' or '\' plain. False for an open quote or nothing.
bool FirstArgument(const std::string& exec, std::string* argument) {
  size_t i = exec.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  argument->clear();
  if (exec[i] != '"') {
    *argument = exec.substr(i, exec.find(' ', i) - i);
    return true;
  }
  for (++i; i < exec.size(); ++i) {
    if (exec[i] == '"') return !argument->empty();
    if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
    *argument += exec[i];
  }
  return false;
}

}  // namespace

bool ReadDesktopProgram(const std::string& text, DesktopProgram* program) {
  std::istringstream lines(text);
  bool inGroup = false;
  bool seenGroup = false;
  std::string exec;
  *program = {};
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == kGroup;
      seenGroup |= inGroup;
      continue;
    }
    const size_t equals = line.find('=');
    if (!inGroup || equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    const size_t start = line.find_first_not_of(' ', equals + 1);
    const std::string value = UnescapeValue(start == std::string::npos ? "" : line.substr(start));
    if (key == "Name" && program->name.empty()) program->name = value;
    if (key == "Exec" && exec.empty()) exec = value;
  }
  return seenGroup && FirstArgument(exec, &program->program);
}
