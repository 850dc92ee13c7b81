// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/photo_settings.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "kba/change_journal.h"
#include "kba/kim_files.h"
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_info_files.h"
#include "kba/kim_loading.h"
#include "kdrk/settings/temp_files.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Packs a settings file or a history block into a zip archive of one entry and keeps it in a
// metadata item of a camera RAW photo. An archive is written to a temporary file and read back as
// bytes, so that it can be compared with what the photo already holds. StoreSettingsInPhoto reads
// both items and builds the new archives before it changes anything, then writes or removes only
// what differs and flushes the photo once. The archive builders report failure as an empty vector.
constexpr UINT kMetadataOnlyFlags = 0x100193;
constexpr size_t kCopyBlockBytes = 1 << 20;
constexpr char kSettingsEntry[] = "settings.xml";
constexpr char kHistoryEntry[] = "history.dat";

using Bytes = std::vector<BYTE>;

// A temporary file deleted when the scope ends.
class TempFile {
 public:
  // The path is empty when no file could be made; users must test for that, and the destructor
  // then deletes nothing.
  explicit TempFile(const wchar_t* prefix) : path_(MakeTempFile(prefix, L".tmp")) {}
  ~TempFile() {
    if (!path_.empty()) KDeleteFileW(path_.c_str(), 0);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

bool OpenEntry(zipFile zip, const char* name, int level) {
  // The zeroed info puts no current time into the entry, so equal input gives equal archive bytes;
  // NeedsWrite relies on that when it compares.
  zip_fileinfo info{};
  return zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level) == ZIP_OK;
}

std::optional<Bytes> ReadWhole(const std::wstring& path) {
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  if (!file) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

// An archive of one entry, built by `add` in a temporary file and read back; empty on failure.
template <typename Add>
Bytes BuildArchive(Add add) {
  const TempFile archive(L"kdv");
  if (archive.path().empty()) return {};
  zipFile zip = zipOpen(kp::WideToUtf8(archive.path()).c_str(), APPEND_STATUS_CREATE);
  if (!zip) return {};
  const bool added = add(zip);
  // zipClose runs even when add failed, as it releases the handle, and it comes before the reading
  // because it writes the zip's central directory.
  if (zipClose(zip, nullptr) != ZIP_OK || !added) return {};
  return ReadWhole(archive.path()).value_or(Bytes{});
}

Bytes BuildHistoryArchive(const BYTE* history, int length) {
  return BuildArchive([&](zipFile zip) { return AddBufferToArchive(zip, history, length, kHistoryEntry, -1) != 0; });
}

// The item's bytes, or nothing when it is absent or cannot be read.
std::optional<Bytes> ReadItem(HIMAGE image, uint32_t id) {
  InfoItemDetails details{};
  details.id = id;
  // This first call, without a buffer, fills in the size; the second fetches the bytes, and the
  // vector is cut if that call reports fewer.
  if (!KimInfoGetDataValue(image, nullptr, &details) || details.size == 0) return std::nullopt;
  Bytes bytes(details.size);
  if (!KimInfoGetDataValue(image, bytes.data(), &details)) return std::nullopt;
  bytes.resize(std::min<size_t>(bytes.size(), details.size));
  return bytes;
}

// Stores the archive in the item, or removes the item when `remove`.
bool WriteItem(HIMAGE image, uint32_t id, const Bytes& archive, bool remove) {
  InfoItemDetails details{};
  details.id = id;
  details.type = kInfoTypeBlock;
  details.size = remove ? 0 : static_cast<uint32_t>(archive.size());
  return KimInfoSetDataValue(image, remove ? nullptr : archive.data(), &details) != 0;
}

// Whether an item must be written: absent and wanted; present and different, or present and
// to be removed (even when it holds the very archive of the defaults).
bool NeedsWrite(const std::optional<Bytes>& stored, const Bytes& fresh, bool wanted, bool remove) {
  // For a stored item only remove and the comparison count; wanted decides only when nothing is
  // stored.
  return stored ? remove || *stored != fresh : wanted;
}

}  // namespace

BOOL AddBufferToArchive(zipFile zip, const void* bytes, long length, const char* entry_name, int level) {
  if (!zip || !bytes || length <= 0 || !entry_name) return FALSE;
  if (!OpenEntry(zip, entry_name, level)) return FALSE;
  const bool written = zipWriteInFileInZip(zip, bytes, static_cast<unsigned>(length)) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && written ? TRUE : FALSE;
}

BOOL AddFileToArchive(zipFile zip, const wchar_t* path, const char* entry_name, int level) {
  if (!zip || !path) return FALSE;
  const std::string file_name = kp::WideToUtf8(path);
  // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole string is the name;
  // a/b.xml gives b.xml.
  const std::string name = entry_name ? entry_name : file_name.substr(file_name.rfind('/') + 1);
  if (!OpenEntry(zip, name.c_str(), level)) return FALSE;
  std::ifstream file(file_name, std::ios::binary);
  bool copied = static_cast<bool>(file);
  std::vector<char> block(kCopyBlockBytes);
  // A file of exactly one block takes two reads: the second gets 0 bytes, sets the end-of-file
  // state and writes nothing. A short last read also ends the loop, but its bytes are written
  // first.
  while (copied && file) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto count = static_cast<unsigned>(file.gcount());
    if (count > 0) copied = zipWriteInFileInZip(zip, block.data(), count) == ZIP_OK;
  }
  copied = copied && !file.bad();
  return zipCloseFileInZip(zip) == ZIP_OK && copied ? TRUE : FALSE;
}

std::vector<BYTE> BuildSettingsArchive(const wchar_t* settings_file) {
  if (!settings_file) return {};
  return BuildArchive([&](zipFile zip) { return AddFileToArchive(zip, settings_file, kSettingsEntry, -1) != 0; });
}

std::vector<BYTE> BuildParamsArchive(const CParamLib& params) {
  const TempFile settings(L"kim");
  if (settings.path().empty() || !params.SaveToFile(settings.path().c_str(), kAllGroups)) return {};
  // The temporary settings file still exists while the archive is built, as its object is
  // destroyed only after the return value is complete.
  return BuildSettingsArchive(settings.path().c_str());
}

std::vector<BYTE> ReadHistoryPackage(const wchar_t* photo_path) {
  if (!photo_path) return {};
  const UINT format = KIMGetFormatFileNDAW(photo_path);
  if (!IsDigitalCameraRaw(format)) return {};
  const KimImageRef image(KimLoadImageFromFileW(photo_path, 0, format, kMetadataOnlyFlags, nullptr, nullptr, nullptr));
  if (!image) return {};
  return ReadItem(image.Get(), kItemDevelopHistory).value_or(Bytes{});
}

void StoreSettingsInPhoto(const wchar_t* photo_path, const wchar_t* settings_file, const BYTE* history,
                          int history_length) {
  if (!photo_path || !settings_file) return;
  const UINT format = KIMGetFormatFileNDAW(photo_path);
  if (!IsDigitalCameraRaw(format)) return;
  const KimImageRef image(KimLoadImageFromFileW(photo_path, 0, format, kMetadataOnlyFlags, nullptr, nullptr, nullptr));
  if (!image) return;
  CParamLib params;
  params.LoadFromFile(settings_file, kAllGroups, 0);
  const bool defaults = params.IsDefault() != FALSE;
  const std::optional<Bytes> old_settings = ReadItem(image.Get(), kItemDevelopSettings);
  const std::optional<Bytes> old_history = ReadItem(image.Get(), kItemDevelopHistory);
  if (history && history_length <= 0) return;
  const Bytes new_settings = BuildSettingsArchive(settings_file);
  const Bytes new_history = history ? BuildHistoryArchive(history, history_length) : Bytes{};
  // An empty archive means a failed build; stopping now leaves both items untouched.
  if (new_settings.empty() || (history && new_history.empty())) return;

  bool written = false;
  if (!history) {
    // Default settings are removed only while no history is stored. With defaults, an old history
    // and no settings item, remove is false and wanted is true, so the default settings are
    // written beside the history.
    const bool remove = defaults && !old_history;
    if (NeedsWrite(old_settings, new_settings, !defaults || old_history, remove)) {
      written |= WriteItem(image.Get(), kItemDevelopSettings, new_settings, remove);
    }
  } else {
    const bool empty_history = history_length == kEmptyHistoryBytes;
    if (NeedsWrite(old_history, new_history, !empty_history, empty_history)) {
      written |= WriteItem(image.Get(), kItemDevelopHistory, new_history, empty_history);
    }
    // With a history given, the settings item goes only when both sides are empty: default
    // settings beside a history of 12 bytes are still stored.
    const bool remove = defaults && empty_history;
    if (NeedsWrite(old_settings, new_settings, !remove, remove)) {
      written |= WriteItem(image.Get(), kItemDevelopSettings, new_settings, remove);
    }
  }
  // When no item was written, the photo is neither flushed nor reported to the journal; a failed
  // flush is not reported to it either.
  if (written && KimInfoFlushW(image.Get(), photo_path)) {
    KluJournalNotifyChangeOrAddFileOrFolder(photo_path, 0, nullptr);
  }
}

}  // namespace kdrk
