// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/catalog_import/catalog_import.h"

#include <algorithm>

#include "kba/kim_info_files.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// Gives photos the values of the catalogue records that match them. ImportCatalog picks the way of
// matching by the catalogue's format: ImportAssets looks photos up by whole path, ImportFiles by
// relative path and then by name in the photo's own folder. A match goes to Import, which has the
// fitting ValuesOf build a PhotoValues and writes it with one KimSetImageTextDataW call. The flags
// gathered in PhotoValues decide what that call changes, so a value without its flag does not
// count. A CatalogImportResult collects the outcome along the way.
constexpr size_t kMaxText = 1023;
// Counted in wchar_t units over the whole list, the zeros included.
constexpr size_t kMaxKeywordList = 1048576;
constexpr const wchar_t* kFolderCatalogue = L"ACDDatabase.xml";

// The values one record gives a photo, before they are written.
struct PhotoValues {
  std::wstring title, author, description, keywords;  // keywords: zero-ended texts, one more zero
  // Holds a date only when kKimTextDateTaken is set in the flags; otherwise it stays zero.
  FILETIME date{};
  int rating = 0;
  // The kKimText bits of the values filled in; 0 means the record gives this photo nothing.
  int flags = 0;
};

std::wstring Cut(std::wstring text) {
  // A text of 1024 units loses its last one; 1023 pass unchanged.
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

// Sets a text value when it is chosen and not empty.
void SetText(std::wstring* target, const std::wstring& text, bool chosen, int flag, int* flags) {
  // An empty catalogue text sets no flag, so it does not ask for the photo's own text to be
  // cleared.
  if (!chosen || text.empty()) return;
  *target = Cut(text);
  *flags |= flag;
}

void SetKeywords(PhotoValues* values, const std::vector<std::wstring>& keywords, const CatalogImportChoice& choice) {
  if (!choice.keywords || keywords.empty()) return;
  for (const std::wstring& keyword : keywords) {
    // An empty keyword would add a lone zero, which reads as the end of the list. The 2 reserves
    // room for the keyword's own zero and the closing one. A keyword that does not fit is passed
    // over, and a shorter one after it may still go in.
    if (keyword.empty() || values->keywords.size() + keyword.size() + 2 > kMaxKeywordList) continue;
    values->keywords += Cut(keyword) + L'\0';
  }
  // Reached with nothing when the loop passed over every keyword; the flag must stay clear then,
  // or a replacing import would be asked to write an empty list.
  if (values->keywords.empty()) return;
  values->keywords += L'\0';
  // For a photo with "old" and a record with "sea" and "sky", joining gives old, sea, sky and
  // replacing gives sea, sky.
  values->flags |= choice.join_keywords ? kKimTextKeywordsJoined : kKimTextKeywords;
}

void SetDate(PhotoValues* values, const std::optional<AcdSeeDate>& date, const CatalogImportChoice& choice) {
  if (!choice.date_time || !date) return;
  // The zero in third place is the day of the week, which SystemTimeToFileTime ignores. The time
  // is taken as it stands, with no shift between time zones.
  const SYSTEMTIME time{static_cast<WORD>(date->year),   static_cast<WORD>(date->month),
                        0,                               static_cast<WORD>(date->day),
                        static_cast<WORD>(date->hour),   static_cast<WORD>(date->minute),
                        static_cast<WORD>(date->second), static_cast<WORD>(date->millisecond)};
  // The conversion refuses an impossible date such as 31 February; the flag then stays clear and
  // the other values are still written.
  if (SystemTimeToFileTime(&time, &values->date)) values->flags |= kKimTextDateTaken;
}

PhotoValues ValuesOf(const AcdSeeAssetRecord& asset, const CatalogImportChoice& choice) {
  PhotoValues values;
  // The caption becomes the photo's title and is governed by the description choice; the notes
  // become its description.
  SetText(&values.title, asset.caption, choice.description, kKimTextTitle, &values.flags);
  SetText(&values.description, asset.notes, choice.notes, kKimTextDescription, &values.flags);
  SetText(&values.author, asset.author, choice.author, kKimTextAuthor, &values.flags);
  if (!asset.db_date.empty()) SetDate(&values, AcdSeeCatalog::ParseAssetDate(asset.db_date), choice);
  SetKeywords(&values, asset.keywords, choice);
  // No choice governs the rating: a rated record writes it even when every choice is off. 0 counts
  // as unrated and leaves the photo's rating alone.
  if (asset.rating != 0) {
    values.rating = asset.rating;
    values.flags |= kKimTextRating;
  }
  return values;
}

PhotoValues ValuesOf(const AcdSeeFileRecord& file, const CatalogImportChoice& choice) {
  PhotoValues values;
  SetText(&values.title, kp::Utf8ToWide(file.description), choice.description, kKimTextTitle, &values.flags);
  SetText(&values.description, kp::Utf8ToWide(file.notes), choice.notes, kKimTextDescription, &values.flags);
  SetText(&values.author, kp::Utf8ToWide(file.author), choice.author, kKimTextAuthor, &values.flags);
  if (!file.date.empty()) SetDate(&values, AcdSeeCatalog::ParseFileDate(file.date), choice);
  std::vector<std::wstring> keywords;
  // The list is split while still UTF-8, and each piece is widened afterwards.
  for (const std::string& keyword : AcdSeeCatalog::SplitKeywords(file.keywords)) {
    keywords.push_back(kp::Utf8ToWide(keyword));
  }
  SetKeywords(&values, keywords, choice);
  return values;
}

// The pointer belongs to the string, so the string has to outlive the call it is passed to.
const wchar_t* TextOrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

// Writes a record's values into the photo; a photo given nothing is left as it is.
template <typename Record>
void Import(const Record& record, const std::wstring& photo, const CatalogImportChoice& choice,
            CatalogImportResult* result) {
  const PhotoValues values = ValuesOf(record, choice);
  // Without this a photo whose record holds nothing chosen would still be opened for writing and
  // counted.
  if (values.flags == 0) return;
  if (KimSetImageTextDataW(photo.c_str(), TextOrNull(values.title), TextOrNull(values.author),
                           TextOrNull(values.description), nullptr, TextOrNull(values.keywords), &values.date,
                           values.rating, values.flags)) {
    ++result->written;
  } else {
    result->unwritten.push_back(photo);
  }
}

// The path in the catalogue's form: separators as backslashes.
std::wstring CatalogueForm(std::wstring path) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// The folder keeps its final slash, so a file name can be appended directly: "/p/sub/a.jpg" gives
// "/p/sub/" and "a.jpg". Without a slash, npos + 1 wraps to 0 and the folder is empty.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'/') + 1); }
std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'/') + 1); }

// The photo's path below the browser's folder, or empty when it lies elsewhere.
std::wstring BelowFolder(const std::wstring& photo, const std::wstring& folder) {
  // Skips the separator too: "/p" and "/p/" both give 3, which leaves "sub/a.jpg" of
  // "/p/sub/a.jpg".
  const size_t start = folder.size() + (folder.empty() || folder.back() != L'/' ? 1 : 0);
  if (photo.size() <= start || !kp::EqualsNoCase(std::wstring_view(photo).substr(0, folder.size()), folder)) return {};
  return CatalogueForm(photo.substr(start));
}

CatalogImportResult ImportAssets(const AcdSeeCatalog& catalogue, const std::vector<std::wstring>& photos,
                                 const CatalogImportChoice& choice) {
  CatalogImportResult result;
  // Set before matching, so a catalogue that fits no photo still counts as read.
  result.catalogues = 1;
  for (const std::wstring& photo : photos) {
    if (const AcdSeeAssetRecord* asset = catalogue.FindAsset(CatalogueForm(photo))) {
      Import(*asset, photo, choice, &result);
    }
  }
  return result;
}

CatalogImportResult ImportFiles(const AcdSeeCatalog& chosen, const std::wstring& browser_folder,
                                const std::vector<std::wstring>& photos, const CatalogImportChoice& choice) {
  CatalogImportResult result;
  std::vector<std::wstring> left;
  // One backslash in one record is enough to treat the whole catalogue as one of relative paths.
  const bool relativePaths = std::any_of(chosen.Files().begin(), chosen.Files().end(), [](const AcdSeeFileRecord& f) {
    return f.relative_filename.find('\\') != std::string::npos;
  });
  if (relativePaths) result.catalogues = 1;
  for (const std::wstring& photo : photos) {
    const AcdSeeFileRecord* file =
        relativePaths ? chosen.FindFile(kp::WideToUtf8(BelowFolder(photo, browser_folder))) : nullptr;
    if (file) {
      Import(*file, photo, choice, &result);
    } else {
      // Keeps the photos' order, on which the reuse of a loaded folder catalogue below depends.
      left.push_back(photo);
    }
  }
  // The others by their names in their own folders' catalogues only: a folder without a
  // readable one takes no records, neither another folder's nor the chosen file's.
  AcdSeeCatalog folderCatalogue;
  std::wstring folder;
  for (size_t i = 0; i < left.size(); ++i) {
    // Neighbours from one folder share a single load. The test for the first photo is needed
    // because the folder starts empty and would equal that of a path without a slash.
    if (i == 0 || FolderOf(left[i]) != folder) {
      folder = FolderOf(left[i]);
      if (folderCatalogue.Load(kp::WideToUtf8(folder + kFolderCatalogue))) {
        ++result.catalogues;
      } else {
        // Drops the previous folder's records, which could otherwise match a photo of the same
        // name here.
        folderCatalogue = AcdSeeCatalog();
      }
    }
    if (const AcdSeeFileRecord* file = folderCatalogue.FindFile(kp::WideToUtf8(NameOf(left[i])))) {
      Import(*file, left[i], choice, &result);
    }
  }
  return result;
}

}  // namespace

CatalogImportResult ImportCatalog(const AcdSeeCatalog& catalogue, const std::wstring& browser_folder,
                                  const std::vector<std::wstring>& photos, const CatalogImportChoice& choice) {
  // Whole paths need no starting folder, so browser_folder matters to the other format alone.
  if (catalogue.LoadedFormat() == AcdSeeCatalog::kAssetRecords) return ImportAssets(catalogue, photos, choice);
  return ImportFiles(catalogue, browser_folder, photos, choice);
}
