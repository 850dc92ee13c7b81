// SPDX-License-Identifier: GPL-3.0-or-later
// A folder's description file in memory: one line a file, its name (in double quotation marks
// when it holds a blank), one blank and its one-line description, in the system's narrow code
// page (UTF-8 here). File managers and bulletin boards keep such files as "descript.ion" or
// "files.bbs".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class DescriptionList {
 public:
  // The longest line and the longest description, in bytes.
  static constexpr size_t kMaxText = 1023;

  using Entry = std::pair<std::string, std::string>;

  // Appends the entries of the file in file order (a repeated name appended again); false when
  // the file cannot be opened.
  bool Load(const std::string& path);
  // Appends the entries of a file's text.
  void Parse(std::string_view text);
  // The description with every run of white space made one blank and the ends trimmed, cut to
  // the longest description, replaces that of an entry with the same name (exact case) or is
  // appended with the name.
  void Set(const std::string& name, std::string_view description);
  // Writes the entries anew, each ended by CR LF; with `hidden` the file gets the hidden and
  // archive attributes, and the change journal hears of it. An empty list writes nothing and
  // counts as done. False when the file cannot be written.
  bool Save(const std::string& path, bool hidden) const;
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  void ParseLine(std::string_view line);

  std::vector<Entry> entries_;
};
