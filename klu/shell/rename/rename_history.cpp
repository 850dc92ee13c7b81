// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/rename/rename_history.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "kba/registry.h"

namespace rename_history {
namespace {

// Turns a finished rename into a pattern, and an unfinished name plus the stored patterns into a
// proposed full name. Split takes names apart, MakePattern marks where the old base stood, and
// Complete scores the entries against that pattern. No state is kept between calls: the caller
// holds the list, hands it to Complete and Add, and has to call Save for a change to reach the
// settings. Names are compared without regard to case throughout.
constexpr std::wstring_view kShortcut = L".lnk";

wchar_t Lower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

bool SameText(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return Lower(x) == Lower(y);
         });
}

bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

size_t FindIgnoringCase(std::wstring_view text, std::wstring_view part) {
  // An empty part counts as not found. Otherwise an empty old base, as ".jpg" has, would match at
  // 0 and give every new name a star.
  if (part.empty() || part.size() > text.size()) return std::wstring_view::npos;
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (SameText(text.substr(at, part.size()), part)) return at;
  }
  return std::wstring_view::npos;
}

// The extension with its dot (from the last dot after the last slash), or empty.
std::wstring_view ExtensionOf(std::wstring_view name) {
  const size_t slash = name.find_last_of(L"/\\");
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring_view::npos || (slash != std::wstring_view::npos && dot < slash)) return {};
  return name.substr(dot);
}

// A pattern cut at its star: the typed prefix and suffix (absent when empty) and the star.
struct Parts {
  // Without a star the whole pattern sits here, so "Beach" is scored and completed as a prefix
  // alone.
  std::wstring prefix;
  std::wstring suffix;
  bool star = false;
};
Parts Cut(const std::wstring& pattern) {
  const size_t star = pattern.find(L'*');
  if (star == std::wstring::npos) return Parts{pattern, L"", false};
  return Parts{pattern.substr(0, star), pattern.substr(star + 1), true};
}

// How well an entry's part fits the typed one: 1 equal, typed / entry length for a longer
// entry part that starts with it, 0 when both are absent, `miss` otherwise.
double PartScore(const std::wstring& typed, const std::wstring& entry, double miss) {
  if (typed.empty()) return entry.empty() ? 0 : miss;
  if (entry.size() < typed.size() || !StartsWith(entry, typed)) return miss;
  return entry.size() == typed.size() ? 1.0 : static_cast<double>(typed.size()) / static_cast<double>(entry.size());
}

}  // namespace

SplitName Split(const std::wstring& name, bool file) {
  std::wstring base = name;
  std::wstring link;
  if (SameText(ExtensionOf(base), kShortcut)) {
    link = base.substr(base.size() - kShortcut.size());
    base.resize(base.size() - kShortcut.size());
  }
  if (!file) return SplitName{base, L""};
  // This is a view into base, so base must stay unchanged until the pieces are copied out.
  // "photo.jpg.lnk" ends as "photo" and "jpg.lnk", "tool.lnk" as "tool" and no extension.
  const std::wstring_view extension = ExtensionOf(base);
  SplitName split{base.substr(0, base.size() - extension.size()), std::wstring(extension.empty() ? extension : extension.substr(1))};
  if (!link.empty() && !extension.empty()) split.extension += link;
  return split;
}

std::optional<Pattern> MakePattern(const std::wstring& text, const std::wstring& oldName, bool file) {
  if (text.empty() || SameText(text, oldName)) return std::nullopt;
  const SplitName split = Split(text, file);
  if (split.base.empty()) return std::nullopt;
  const SplitName old = Split(oldName, file);
  if (SameText(split.base, old.base)) return std::nullopt;
  // The first occurrence counts: "Holiday IMG_1" against "IMG_1" matches at 8 and becomes "Holiday
  // *".
  const size_t at = FindIgnoringCase(split.base, old.base);
  if (at == std::wstring::npos) return Pattern{split.base, split.extension};
  return Pattern{split.base.substr(0, at) + L"*" + split.base.substr(at + old.base.size()), split.extension};
}

std::optional<Completion> Complete(const std::wstring& text, const std::wstring& oldName, bool file,
                                   const std::vector<std::wstring>& history) {
  const std::optional<Pattern> pattern = MakePattern(text, oldName, file);
  if (!pattern || history.empty()) return std::nullopt;
  const Parts typed = Cut(pattern->pattern);
  if (typed.prefix.empty() && typed.suffix.empty()) return std::nullopt;
  double best = 0;
  std::optional<Parts> chosen;
  for (const std::wstring& entry : history) {
    const Parts parts = Cut(entry);
    if (parts.star != typed.star) continue;
    const double prefix = PartScore(typed.prefix, parts.prefix, -2);
    // Either miss rules an entry out, because a prefix adds at most 1 and a missed suffix takes 1
    // away. For a typed "H", "Hollow * trip" gets 1/7 - 1, while "Holiday *" gets 1/8 + 0 and
    // wins.
    const double score = prefix < 0 ? prefix : prefix + PartScore(typed.suffix, parts.suffix, -1);
    if (score > best) best = score, chosen = parts;
  }
  if (!chosen) return std::nullopt;
  Completion completion;
  // The typed letters keep their case and only the remainder comes from the entry, so "h" with
  // "Holiday " gives "holiday ".
  completion.text = typed.prefix;
  const bool prefix_completed = chosen->prefix.size() > typed.prefix.size();
  if (prefix_completed) {
    completion.selectionStart = completion.text.size();
    completion.text += chosen->prefix.substr(typed.prefix.size());
    completion.selectionEnd = completion.text.size();
  }
  if (typed.star) completion.text += Split(oldName, file).base;
  completion.text += typed.suffix;
  // There is one selection to report, so a longer suffix is offered only when the prefix was not
  // completed.
  if (!prefix_completed && chosen->suffix.size() > typed.suffix.size()) {
    completion.selectionStart = completion.text.size();
    completion.text += chosen->suffix.substr(typed.suffix.size());
    completion.selectionEnd = completion.text.size();
  } else if (!prefix_completed) {
    // Nothing completed: the caret after the prefix, or after the suffix when one was typed.
    const size_t caret = typed.suffix.empty() ? typed.prefix.size() : completion.text.size();
    completion.selectionStart = completion.selectionEnd = caret;
  }
  if (!pattern->extension.empty()) completion.text += L"." + pattern->extension;
  return completion;
}

void Add(std::vector<std::wstring>& history, const std::wstring& entry) {
  // The entry must not refer to an element of this list, since the erase would change it before
  // the insert reads it.
  std::erase_if(history, [&](const std::wstring& old) { return SameText(old, entry); });
  history.insert(history.begin(), entry.substr(0, kMaxEntryChars));
  if (history.size() > kMaxEntries) history.resize(kMaxEntries);
}

// Every kind but 1 maps to the folder list, so archive items share it with folders.
std::wstring KeyOf(int kind) { return kind == 1 ? L"RenameQuickHint\\File" : L"RenameQuickHint\\Folder"; }

std::vector<std::wstring> Load(int kind) {
  std::vector<std::wstring> history;
  const std::wstring key = KeyOf(kind);
  for (size_t i = 0;; ++i) {
    wchar_t* const value = KbaLoadRegStringW(key.c_str(), std::to_wstring(i).c_str(), nullptr, 0);
    // The first missing number ends the list, so the stored values must run from "0" without a
    // gap.
    if (!value) break;
    history.push_back(std::wstring(value).substr(0, kMaxEntryChars));
    KbaFreeLoadedStringW(value);
  }
  return history;
}

void Save(int kind, const std::vector<std::wstring>& history) {
  const std::wstring key = KeyOf(kind);
  // A shorter list would otherwise leave old higher numbers behind, and Load would read them as
  // entries.
  KbaDeleteRegKeyRecursiveW(key.c_str(), 0);
  for (size_t i = 0; i < history.size(); ++i) {
    KbaSaveRegStringW(key.c_str(), std::to_wstring(i).c_str(), history[i].c_str(), 0);
  }
}

}  // namespace rename_history
