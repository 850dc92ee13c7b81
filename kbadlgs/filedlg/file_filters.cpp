// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/filedlg/file_filters.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "kba/kim_formats.h"
#include "kba/vector_formats.h"
#include "kbadlgs/library/library_helpers.h"

namespace {

using EnumerateFormat = BOOL (*)(int, KimFormatEnumRecord*);

// An index the enumerator refuses is passed over and the loop goes on, so a gap in the list loses
// only that entry. The record is built anew for each index, so no field of one format can show up
// in the next.
void AppendFormats(std::vector<FileFormatEntry>& formats, int count, EnumerateFormat enumerate, bool skip_preview_only) {
  for (int i = 0; i < count; ++i) {
    KimFormatEnumRecord record{};
    if (!enumerate(i, &record)) continue;
    if (skip_preview_only && KVLIsPreviewOnlyFormat(record.format_id)) continue;
    formats.push_back({record.extension, record.format_id, record.name});
  }
}

BOOL EnumerateRasterImport(int index, KimFormatEnumRecord* record) { return KIMEnumerateImportFormatsW(index, record); }
BOOL EnumerateRasterExport(int index, KimFormatEnumRecord* record) { return KIMEnumerateExportFormatsW(index, record); }

// Each character is lowered on its own by the C locale's rules, so the length never changes;
// EqualNoCase relies on this when it compares sizes first.
std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
  return lower;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) { return a.size() == b.size() && Lower(a) == Lower(b); }

// The rows of a filter text: each row's description and pattern list.
struct FilterRow {
  std::wstring_view description;
  std::wstring_view patterns;
};

// The rows are views into the filter, so its text must outlive them and stay unchanged.
// "A|*.a|B|*.b" gives two rows and "A|" gives none, while "A||B|*.b|" keeps A with an empty
// pattern list because its second bar is there.
std::vector<FilterRow> SplitRows(std::wstring_view filter) {
  std::vector<FilterRow> rows;
  while (!filter.empty()) {
    const size_t bar = filter.find(L'|');
    if (bar == std::wstring_view::npos) break;
    const size_t end = filter.find(L'|', bar + 1);
    // The last row may lack its closing bar; a bar alone is no row.
    const std::wstring_view patterns = filter.substr(bar + 1, end == std::wstring_view::npos ? end : end - bar - 1);
    if (end == std::wstring_view::npos && patterns.empty()) break;
    rows.push_back({filter.substr(0, bar), patterns});
    if (end == std::wstring_view::npos) break;
    filter.remove_prefix(end + 1);
  }
  return rows;
}

// Without a semicolon find gives npos, and substr then takes the whole list.
std::wstring_view FirstPattern(std::wstring_view patterns) { return patterns.substr(0, patterns.find(L';')); }

}  // namespace

std::vector<FileFormatEntry> ReadableFormats(UINT flags) {
  std::vector<FileFormatEntry> formats;
  // Raster formats come before vector ones when both bits are set; with neither bit the list is
  // empty.
  if (flags & 0x0008) AppendFormats(formats, KIMCountImportFormats(), EnumerateRasterImport, false);
  if (flags & 0x0010) AppendFormats(formats, KVLCountImportFormats(), KVLEnumerateImportFormatsW, true);
  return formats;
}

std::vector<FileFormatEntry> WritableFormats(UINT flags) {
  std::vector<FileFormatEntry> formats;
  if (flags & 0x0008) AppendFormats(formats, KIMCountExportFormats(), EnumerateRasterExport, false);
  if (flags & 0x0010) AppendFormats(formats, KVLCountExportFormats(), KVLEnumerateExportFormatsW, false);
  return formats;
}

std::wstring BuildOpenRows(std::vector<FileFormatEntry> formats) {
  for (FileFormatEntry& format : formats) {
    // The cut comes before the sort and the joining, as both compare descriptions: "JPEG files
    // (*.jpg)" and "jpeg FILES" fall into one row only once the pattern text is gone.
    const size_t cut = format.description.find(L" (*.");
    if (cut != std::wstring::npos) format.description.resize(cut);
  }
  std::stable_sort(formats.begin(), formats.end(), [](const FileFormatEntry& a, const FileFormatEntry& b) {
    const std::wstring da = Lower(a.description), db = Lower(b.description);
    if (da != db) return da < db;
    // Length counts before spelling, so ".tif" precedes ".tiff" and becomes the row's first
    // pattern, the only one the two lookups below read.
    if (a.extension.size() != b.extension.size()) return a.extension.size() < b.extension.size();
    return Lower(a.extension) < Lower(b.extension);
  });
  std::wstring rows;
  // The outer loop takes one run of equal descriptions at a time, which works because the sort has
  // put them side by side. The row shows the spelling of the run's first entry.
  for (size_t i = 0; i < formats.size();) {
    std::wstring patterns = L"*" + formats[i].extension;
    size_t next = i + 1;
    for (; next < formats.size() && EqualNoCase(formats[next].description, formats[i].description); ++next) {
      patterns += L";*" + formats[next].extension;
    }
    rows += formats[i].description + L"|" + patterns + L"|";
    i = next;
  }
  return rows;
}

// Nothing is sorted or joined here, so row n belongs to formats[n - 1].
std::wstring BuildSaveRows(const std::vector<FileFormatEntry>& formats) {
  std::wstring rows;
  for (const FileFormatEntry& format : formats) rows += format.description + L"|*" + format.extension + L"|";
  return rows;
}

std::wstring BuildAllFormatsFilter(std::wstring rows, const std::wstring& all_format, const std::wstring& no_rows) {
  // One closing bar is dropped and one is added if none is left: "A|*.a||" and "A|*.a" both become
  // "A|*.a|". An empty text becomes a lone bar, which SplitRows counts as no row.
  if (!rows.empty() && rows.back() == L'|') rows.pop_back();
  if (rows.empty() || rows.back() != L'|') rows += L'|';
  const std::vector<FilterRow> split = SplitRows(rows);
  if (split.empty()) return no_rows;
  std::wstring joined;
  for (const FilterRow& row : split) joined.append(row.patterns).append(L";");
  // There is at least one row here, so joined ends with a semicolon to remove.
  joined.pop_back();
  joined = Lower(joined);
  std::wstring filter = all_format;
  // The first %s takes the joined patterns and the next one the rows: "All|%s|%s" becomes
  // "All|*.txt|%s" and then "All|*.txt|Text|*.txt|". A format with a single %s gets the patterns
  // alone.
  for (const std::wstring* part : {&joined, &rows}) {
    const size_t at = filter.find(L"%s");
    if (at == std::wstring::npos) break;
    filter.replace(at, 2, *part);
  }
  return filter;
}

int FindFilterRowByExtension(const std::wstring& filter, const wchar_t* name, int fallback) {
  const wchar_t* extension = GetFileExtensionPointer(name);
  if (!extension) return fallback;
  const std::wstring wanted = Lower(extension);
  int number = 1;
  for (const FilterRow& row : SplitRows(filter)) {
    std::wstring_view pattern = FirstPattern(row.patterns);
    if (!pattern.empty() && pattern.front() == L'*') pattern.remove_prefix(1);
    // The pattern is cut to the length of the wanted extension, so ".tif" finds "*.tiff" but
    // ".tiff" does not find "*.tif".
    if (Lower(pattern.substr(0, wanted.size())) == wanted) return number;
    ++number;
  }
  return fallback;
}

std::wstring GetFilterRowExtension(const std::wstring& filter, int row) {
  const std::vector<FilterRow> rows = SplitRows(filter);
  // Rows count from 1, and the number may come from the registry or the dialog, so one outside the
  // text is answered with an empty extension.
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  std::wstring extension(FirstPattern(rows[row - 1].patterns));
  // "*.jpg" leaves ".jpg", "*" leaves nothing and "*.*" leaves a lone dot, so a caller must still
  // check for more than one character.
  std::erase(extension, L'*');
  return extension;
}
