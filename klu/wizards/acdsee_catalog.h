// SPDX-License-Identifier: GPL-3.0-or-later
// An ACDSee XML catalogue in memory. Two dialects are read: the older one, UTF-8 text with
// the root element ACDDatabase and one ACDFile element per photo, and the newer one, UTF-16
// little-endian text with the root element ACDDB (version 1.4 or later) and one Asset element
// per photo. The text is parsed by expat, so character references such as "&amp;" arrive
// decoded; element names are compared without regard to case, AssetKeyword excepted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One photo of the older dialect; texts in UTF-8, empty when the element is missing.
struct AcdSeeFileRecord {
  std::string relative_filename;  // the file name, or a path below a folder with backslashes
  std::string description;
  std::string author;
  std::string notes;
  std::string keywords;  // several keywords separated by CR, LF, "," or ";"
  std::string date;      // day:month:year hour:minute
};

// One photo of the newer dialect.
struct AcdSeeAssetRecord {
  std::wstring folder;  // "<Local\" eight characters ">" or "<Remote\>", then the folder path
  std::wstring name;
  std::wstring caption;
  std::wstring author;
  std::wstring notes;
  std::wstring db_date;  // yyyymmdd hh:mm[:ss.fff]
  std::vector<std::wstring> keywords;
  unsigned char rating = 0;  // 0 to 5
};

// A date and time as the catalogue writes it, without a time zone.
struct AcdSeeDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  bool operator==(const AcdSeeDate&) const = default;
};

class AcdSeeCatalog {
 public:
  enum Format { kOtherText = 0, kFileRecords = 1, kAssetRecords = 2 };

  // Which dialect the file's bytes begin with.
  static Format DetectFormat(std::string_view bytes);
  // Reads the whole file and replaces the records by its own; true when at least one record
  // was read. A file that cannot be opened leaves the records loaded before unchanged.
  bool Load(const std::string& path);
  // The same with the file's bytes: the newer dialect fills the asset records, any other
  // text the file records.
  bool Parse(std::string_view bytes);

  Format LoadedFormat() const { return format_; }
  const std::vector<AcdSeeFileRecord>& Files() const { return files_; }
  const std::vector<AcdSeeAssetRecord>& Assets() const { return assets_; }

  // The first asset whose folder path and name joined equal the key, a photo's path without
  // its drive or share with backslashes, without regard to case. An empty key, or an asset
  // whose folder has neither form, matches nothing.
  const AcdSeeAssetRecord* FindAsset(std::wstring_view key) const;
  // The first file record whose relative file name is the whole of `relative` (a photo's
  // name, or its path below the catalogue's folder with backslashes), without regard to case;
  // an empty name matches nothing.
  const AcdSeeFileRecord* FindFile(std::string_view relative) const;

  // The folder path and name of an asset joined, or nothing when the folder has neither form.
  static std::optional<std::wstring> AssetPath(const AcdSeeAssetRecord& asset);
  // The keywords of an older record: split at CR, LF, "," and ";", leading blanks skipped,
  // empty pieces dropped.
  static std::vector<std::string> SplitKeywords(std::string_view keywords);
  // An older Date (seconds 0) and a newer DBDate (seconds and milliseconds when present);
  // nothing when the fields up to the minute cannot be read.
  static std::optional<AcdSeeDate> ParseFileDate(std::string_view date);
  static std::optional<AcdSeeDate> ParseAssetDate(std::wstring_view date);

 private:
  bool ParseAssets(std::wstring_view text);
  bool ParseFiles(std::wstring_view text);

  Format format_ = kOtherText;
  std::vector<AcdSeeFileRecord> files_;
  std::vector<AcdSeeAssetRecord> assets_;
};
