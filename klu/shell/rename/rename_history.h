// SPDX-License-Identifier: GPL-3.0-or-later
// The rename edit's quick hints: how the user changed names before, kept as patterns (a new
// base around "*", the old base name, or a whole new base), and the completion of the next
// name typed from them. The history lives in the settings, one list per kind of item.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rename_history {

constexpr size_t kMaxEntries = 32;
constexpr size_t kMaxEntryChars = 259;

// A name without its ".lnk" and, for files, without its extension (reported without the dot,
// ".lnk" still attached: "jpg.lnk"); other kinds report no extension.
struct SplitName {
  std::wstring base;
  std::wstring extension;
};
SplitName Split(const std::wstring& name, bool file);

// The pattern of a new name against the old one, with the new name's extension; none for an
// empty or unchanged name, an empty base, or a change of the extension alone.
struct Pattern {
  std::wstring pattern;
  std::wstring extension;
};
std::optional<Pattern> MakePattern(const std::wstring& text, const std::wstring& oldName, bool file);

// A completed text and the completed part to select in it (start == end: only the caret).
struct Completion {
  std::wstring text;
  size_t selectionStart = 0;
  size_t selectionEnd = 0;
};
// Completes `text` from the history entry that fits its typed prefix and suffix best (the most
// recent on ties); none when no entry scores above 0.
std::optional<Completion> Complete(const std::wstring& text, const std::wstring& oldName, bool file,
                                   const std::vector<std::wstring>& history);

// The entry moves to the front (an equal one, case ignored, is taken out first); the list is
// cut to kMaxEntries.
void Add(std::vector<std::wstring>& history, const std::wstring& entry);

// The settings key of a kind's list (1 files, 2 folders, 3 archive items) and reading and
// writing it ("0" the most recent onwards).
std::wstring KeyOf(int kind);
std::vector<std::wstring> Load(int kind);
void Save(int kind, const std::vector<std::wstring>& history);

}  // namespace rename_history
