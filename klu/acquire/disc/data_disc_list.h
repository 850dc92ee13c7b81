// SPDX-License-Identifier: GPL-3.0-or-later
// The list of what goes on a data disc: one entry per file or folder, each with the name it has
// on the disc, built from the paths chosen in the browser.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/win/types.h"

// One entry of a disc's list. A folder entry has the source "*" and the size 0.
struct SCDFile {
  wchar_t source[MAX_PATH];
  wchar_t name[MAX_PATH];  // the path on the disc, from a separator on (\Trip\a.jpg)
  uint64_t size;
};

constexpr wchar_t kFolderEntrySource[] = L"*";

bool IsFolderEntry(const SCDFile& entry);

// The entries in the order they were added, with indexes of their names (exactly, for the unique
// disc names) and of whole entries (without regard to case, for the companion files), so that
// each name is tested in constant time however long the list grows.
class CDataDiscList {
 public:
  // A deque: appending never moves the entries already there.
  const std::deque<SCDFile>& Entries() const { return entries_; }
  bool IsEmpty() const { return entries_.empty(); }
  size_t Count() const { return entries_.size(); }

  void Append(const SCDFile& entry);
  void RemoveFirst();
  bool HasName(const std::wstring& name) const;
  // An entry of the same size, source and name, the texts compared without regard to case.
  bool HasEqual(const SCDFile& entry) const;
  // The name, or the first of "stem (2).ext", "stem (3).ext", ... that no entry carries.
  std::wstring UniqueName(const std::wstring& name) const;

 private:
  static std::wstring EqualityKey(const SCDFile& entry);
  void Count(const SCDFile& entry, int change);

  std::deque<SCDFile> entries_;
  std::unordered_map<std::wstring, int> names_;
  std::unordered_map<std::wstring, int> equal_;
};

// Makes the path relative to the base in place: the text after the base when the path begins
// with it (compared without regard to case); with an empty base, the text from the last
// separator on. FALSE, the path unchanged, when it does not begin with the base, holds no
// separator, or either is null.
BOOL StripPathPrefix(wchar_t* path, const wchar_t* base);

// Adds the file, link or folder (with everything in it, depth first, links to folders not
// entered) to the list, named from the base on. The suite's reserved file names are left out;
// a link goes on the disc with its target's content under its own name (without ".lnk"); a
// photo brings its side files. A source that does not exist, or whose path or disc name does
// not fit an entry, adds nothing.
void AddDataDiscEntry(HWND owner, CDataDiscList& list, const wchar_t* source, const wchar_t* base);
