// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/acdsee_catalog.h"

#include <cmath>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>

#include "klu/utils/markup.h"
#include "platform/win/text.h"

namespace {

// Turns the bytes of a catalogue into records and looks photos up in them. Load hands the file to
// Parse, which clears the old records, lets DetectFormat pick the dialect and fills one of the two
// lists through CMarkup. FindAsset and FindFile scan those lists from the front; the pointers they
// return are valid only until the next Parse. Dates and older keywords stay raw text until a
// caller passes them to the static helpers.
constexpr std::string_view kFileDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr std::wstring_view kAssetStart = L"<ACDDB Version=\"";
constexpr std::wstring_view kLocalPrefix = L"<Local\\";
constexpr size_t kLocalPrefixLength = 16;  // "<Local\", eight characters and ">"
constexpr std::wstring_view kRemotePrefix = L"<Remote\\>";

bool SameText(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

bool StartsWithText(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// UTF-16 little-endian bytes as wide characters, without a leading byte order mark; a lone
// surrogate becomes U+FFFD and an odd last byte is dropped.
std::wstring DecodeUtf16Le(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size() / 2);
  const auto unit = [&](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  };
  size_t i = bytes.size() >= 2 && unit(0) == 0xFEFF ? 2 : 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    // A high surrogate counts only with a low one right after it, and the two become one
    // character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The bound i + 3 keeps
    // the look-ahead inside the bytes.
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    text.push_back(static_cast<wchar_t>(c));
  }
  return text;
}

// A text of the newer dialect: "<ACDDB Version="" and a version 1.4 or later.
bool IsAssetText(std::wstring_view text) {
  if (!StartsWithText(text, kAssetStart)) return false;
  int major = 0, minor = 0, patch = 0;
  const std::wstring version(text.substr(kAssetStart.size(), 32));
  // All three numbers have to be there: 1.4.0 passes, while 1.4 reads only two and 2.0.0 has
  // another major number.
  return std::swscanf(version.c_str(), L"%d.%d.%d", &major, &minor, &patch) == 3 && major == 1 && minor >= 4;
}

// Walks the children of the current element of `markup`, calling `take(name, markup)` with
// each child current.
template <typename Take>
void ForEachChild(CMarkup& markup, Take take) {
  // The callback may step into the child but has to step out again before it returns, since the
  // next FindChildElem goes on from the markup's current position.
  markup.ResetChildPos();
  while (markup.FindChildElem()) take(markup.GetChildTagName(), markup);
}

unsigned char ReadRating(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  while (end && std::iswspace(*end)) ++end;
  // The whole text has to be a number, blanks around it aside: 3 with a trailing blank gives 3,
  // while an empty text, 3a and 6 give 0.
  const bool number = end != text.c_str() && end && *end == 0;
  return number && value >= 0 && value <= 5 ? static_cast<unsigned char>(value) : 0;
}

}  // namespace

AcdSeeCatalog::Format AcdSeeCatalog::DetectFormat(std::string_view bytes) {
  // Only the start is decoded: 2 bytes for a byte order mark, then the 16 characters of
  // kAssetStart and the 32 that IsAssetText looks at, 98 bytes in all.
  if (IsAssetText(DecodeUtf16Le(bytes.substr(0, 2 * (kAssetStart.size() + 32) + 2)))) return kAssetRecords;
  if (bytes.size() >= kFileDeclaration.size() &&
      SameText(kp::Utf8ToWide(std::string(bytes.substr(0, kFileDeclaration.size()))),
               kp::Utf8ToWide(std::string(kFileDeclaration)))) {
    return kFileRecords;
  }
  // Not a refusal: Parse still tries such text as the older dialect, for instance a catalogue
  // without the declaration.
  return kOtherText;
}

bool AcdSeeCatalog::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return Parse(bytes);
}

bool AcdSeeCatalog::Parse(std::string_view bytes) {
  // Both lists are emptied before the text is looked at, so a failed parse leaves no records and
  // never mixes two files.
  files_.clear();
  assets_.clear();
  format_ = DetectFormat(bytes);
  if (format_ == kAssetRecords) return ParseAssets(DecodeUtf16Le(bytes));
  // The declaration is matched without regard to case, which the parser would refuse.
  if (format_ == kFileRecords) bytes.remove_prefix(kFileDeclaration.size());
  return ParseFiles(kp::Utf8ToWide(std::string(bytes)));
}

bool AcdSeeCatalog::ParseAssets(std::wstring_view text) {
  CMarkup markup;
  if (!markup.SetDoc(text) || !markup.FindElem() || !SameText(markup.GetTagName(), L"ACDDB")) return false;
  ForEachChild(markup, [&](const std::wstring& name, CMarkup& m) {
    if (!SameText(name, L"Asset")) return;
    m.IntoElem();
    AcdSeeAssetRecord asset;
    ForEachChild(m, [&](const std::wstring& field, CMarkup& f) {
      if (SameText(field, L"Folder")) asset.folder = f.GetChildData();
      else if (SameText(field, L"Name")) asset.name = f.GetChildData();
      else if (SameText(field, L"Caption")) asset.caption = f.GetChildData();
      else if (SameText(field, L"Author")) asset.author = f.GetChildData();
      else if (SameText(field, L"Notes")) asset.notes = f.GetChildData();
      else if (SameText(field, L"DBDate")) asset.db_date = f.GetChildData();
      else if (SameText(field, L"Rating")) asset.rating = ReadRating(f.GetChildData());
      else if (SameText(field, L"AssetKeywordList")) {
        // The keywords lie one level deeper. Without the matching OutOfElem the walk over the
        // asset's fields would go on among the keywords.
        f.IntoElem();
        ForEachChild(f, [&](const std::wstring& keyword, CMarkup& k) {
          if (keyword == L"AssetKeyword") asset.keywords.push_back(k.GetChildData());
        });
        f.OutOfElem();
      }
    });
    m.OutOfElem();
    assets_.push_back(std::move(asset));
  });
  return !assets_.empty();
}

bool AcdSeeCatalog::ParseFiles(std::wstring_view text) {
  CMarkup markup;
  if (!markup.SetDoc(text) || !markup.FindElem() || !SameText(markup.GetTagName(), L"ACDDatabase")) return false;
  ForEachChild(markup, [&](const std::wstring& name, CMarkup& m) {
    if (!SameText(name, L"ACDFile")) return;
    m.IntoElem();
    AcdSeeFileRecord file;
    ForEachChild(m, [&](const std::wstring& field, CMarkup& f) {
      std::string* target = SameText(field, L"RelativeFilename") ? &file.relative_filename
                            : SameText(field, L"Description")    ? &file.description
                            : SameText(field, L"Author")         ? &file.author
                            : SameText(field, L"Notes")          ? &file.notes
                            : SameText(field, L"Keywords")       ? &file.keywords
                            : SameText(field, L"Date")           ? &file.date
                                                                 : nullptr;
      if (target) *target = kp::WideToUtf8(f.GetChildData());
    });
    m.OutOfElem();
    files_.push_back(std::move(file));
  });
  return !files_.empty();
}

std::optional<std::wstring> AcdSeeCatalog::AssetPath(const AcdSeeAssetRecord& asset) {
  const std::wstring_view folder = asset.folder;
  if (StartsWithText(folder, kLocalPrefix) && folder.size() > kLocalPrefixLength &&
      folder[kLocalPrefixLength - 1] == L'>') {
    return std::wstring(folder.substr(kLocalPrefixLength)) + asset.name;
  }
  if (StartsWithText(folder, kRemotePrefix)) return std::wstring(folder.substr(kRemotePrefix.size())) + asset.name;
  return std::nullopt;
}

const AcdSeeAssetRecord* AcdSeeCatalog::FindAsset(std::wstring_view key) const {
  if (key.empty()) return nullptr;
  for (const AcdSeeAssetRecord& asset : assets_) {
    const std::optional<std::wstring> path = AssetPath(asset);
    if (path && SameText(*path, key)) return &asset;
  }
  return nullptr;
}

const AcdSeeFileRecord* AcdSeeCatalog::FindFile(std::string_view relative) const {
  if (relative.empty()) return nullptr;
  // Compared as wide text because towlower works on characters, not on the single bytes of a UTF-8
  // sequence.
  const std::wstring wanted = kp::Utf8ToWide(std::string(relative));
  for (const AcdSeeFileRecord& file : files_) {
    if (SameText(kp::Utf8ToWide(file.relative_filename), wanted)) return &file;
  }
  return nullptr;
}

std::vector<std::string> AcdSeeCatalog::SplitKeywords(std::string_view keywords) {
  std::vector<std::string> pieces;
  while (!keywords.empty()) {
    // Without a further separator find_first_of gives npos, which min cuts to the length, so the
    // last piece is the whole rest.
    const size_t end = std::min(keywords.find_first_of("\r\n,;"), keywords.size());
    std::string_view piece = keywords.substr(0, end);
    piece.remove_prefix(std::min(piece.find_first_not_of(' '), piece.size()));
    // The text "sun, sea;;sky" gives sun, sea and sky; blanks at the end of a piece stay.
    if (!piece.empty()) pieces.emplace_back(piece);
    keywords.remove_prefix(std::min(end + 1, keywords.size()));
  }
  return pieces;
}

std::optional<AcdSeeDate> AcdSeeCatalog::ParseFileDate(std::string_view date) {
  AcdSeeDate d;
  const std::string text(date);
  // The day comes first: 31:12:2003 23:59 fills all five fields. The numbers are taken as read,
  // without a range check.
  if (std::sscanf(text.c_str(), "%d:%d:%d %d:%d", &d.day, &d.month, &d.year, &d.hour, &d.minute) != 5) {
    return std::nullopt;
  }
  return d;
}

std::optional<AcdSeeDate> AcdSeeCatalog::ParseAssetDate(std::wstring_view date) {
  AcdSeeDate d;
  float seconds = 0;
  const std::wstring text(date);
  // The widths split the digits that run together: 20040315 10:20:30.25 gives 2004, 3, 15, 10, 20
  // and 30.25. Five fields are enough, as the seconds may be missing.
  const int read =
      std::swscanf(text.c_str(), L"%4d%2d%2d %2d:%2d:%f", &d.year, &d.month, &d.day, &d.hour, &d.minute, &seconds);
  if (read < 5) return std::nullopt;
  if (read == 6 && seconds >= 0 && seconds < 60) {
    d.second = static_cast<int>(seconds);
    // 30.25 leaves 0.25, thus 250 milliseconds. The cap is for fractions that round up to a full
    // second: 59.9996 would give 1000.
    d.millisecond = std::min(999, static_cast<int>(std::lround((seconds - d.second) * 1000)));
  }
  return d;
}
