// SPDX-License-Identifier: GPL-3.0-or-later
// The extensions an extension filter's list holds, made once when the filter is set, so that
// matching a file looks its extension up instead of searching the whole list for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CKdaExtensionSet {
 public:
  // The longest extension compared: a longer one is cut to this many characters first.
  static constexpr size_t kMaxExtension = 256;

  CKdaExtensionSet() = default;
  // The list's entries: every run that starts at a '.' and ends before a ';' with no other '.'
  // between them. Such a run followed by ';' is exactly what a search of the list can find for
  // an extension, which holds no '.' after its first.
  explicit CKdaExtensionSet(std::wstring_view list);

  // Whether the extension (from its dot on), cut to kMaxExtension characters and lower-cased,
  // followed by ';' occurs in the list. The list's own characters are taken as written.
  bool Holds(std::wstring_view extension) const;

 private:
  std::vector<std::wstring> entries_;  // sorted
};
