// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/description_list.h"

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "kba/change_journal.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// A line of this many bytes or fewer, its line end counted as one, holds no entry.
constexpr size_t kShortestLine = 4;

// The largest cut at or before `at` that does not split a UTF-8 sequence (`at` below the size).
size_t CharacterStart(std::string_view text, size_t at) {
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

bool DescriptionList::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  Parse(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
  return true;
}

// A line is read in pieces of at most the longest line, each cut where a character begins; only a piece ended by its line end is
// counted with that end, so a last line without one may be too short to hold an entry.
void DescriptionList::Parse(std::string_view text) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    const bool ended = end != std::string_view::npos && end < kMaxText;
    size_t length = ended ? end + 1 : text.size() <= kMaxText ? text.size() : CharacterStart(text, kMaxText);
    if (length == 0) length = kMaxText;  // no character starts in the piece: not text, cut anyway
    std::string_view line = text.substr(0, length);
    text.remove_prefix(length);
    // CR LF counts as one character, as text-mode reading gives it.
    size_t counted = line.size();
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") --counted;
    if (counted <= kShortestLine) continue;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    ParseLine(line);
  }
}

void DescriptionList::ParseLine(std::string_view line) {
  std::string_view name, description;
  if (line.front() == '"') {
    const size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return;
    name = line.substr(1, close - 1);
    description = line.substr(close + 1);
    while (!description.empty() && IsSpace(description.front())) description.remove_prefix(1);
  } else {
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return;
    name = line.substr(0, blank);
    description = line.substr(blank + 1);
  }
  entries_.emplace_back(std::string(name), std::string(description));
}

void DescriptionList::Set(const std::string& name, std::string_view description) {
  std::string normal;
  for (const char c : description) {
    if (!IsSpace(c)) {
      normal += c;
    } else if (!normal.empty() && normal.back() != ' ') {
      normal += ' ';
    }
  }
  if (!normal.empty() && normal.back() == ' ') normal.pop_back();
  if (normal.size() > kMaxText) {
    normal.resize(CharacterStart(normal, kMaxText));
  }
  for (Entry& entry : entries_) {
    if (entry.first == name) {
      entry.second = normal;
      return;
    }
  }
  entries_.emplace_back(name, normal);
}

bool DescriptionList::Save(const std::string& path, bool hidden) const {
  if (entries_.empty()) return true;
  const std::wstring widePath = kp::Utf8ToWide(path);
  SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_NORMAL);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  for (const auto& [name, description] : entries_) {
    const bool quoted = name.find(' ') != std::string::npos;
    const std::string line = (quoted ? "\"" + name + "\"" : name) + " " + description + "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
  }
  const bool failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || failed) return false;
  if (hidden) SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  KluJournalNotifyChangeOrAddFileOrFolderA(path.c_str());
  return true;
}
