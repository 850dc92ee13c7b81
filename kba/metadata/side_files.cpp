// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/side_files.h"

#include <new>
#include <vector>

#include "kba/change_journal.h"
#include "kba/kba_error.h"
#include "kba/kim/file_replacement.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_info_support.h"
#include "kba/kim_settings.h"
#include "kba/kim/xmp_record_access.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/file_bytes.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/clock.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"
#include "platform/win/stdio_files.h"

namespace {

// Ties an image to its side files by remembering size, last-write time and name when a side file
// is read or written, and comparing them with the disk later. Reading attaches such a record to
// the XMP data, the change check consults it, and writing replaces it. Both directions derive the
// side-car's path from the image path in the same way, so they meet at one file. Functions that
// build strings or buffers turn exceptions into their failure value.
size_t NameStart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? 0 : slash + 1;
}

bool FileFacts(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& facts) {
  // A folder fails here as a missing file does, so callers need no separate test.
  return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &facts) &&
         !(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint64_t SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& facts) {
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 5 give 4294967301.
  return static_cast<uint64_t>(facts.nFileSizeHigh) << 32 | facts.nFileSizeLow;
}

bool Exists(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  return FileFacts(path, facts);
}

// Gives an existing file the current time as its last-write time; nothing happens when it
// cannot be opened.
void TouchFile(const wchar_t* path) {
  // Sharing is for reading only, so the open fails while another handle has the file open for
  // writing.
  const HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // The null arguments leave the creation and last-access times alone.
  SetFileTime(file, nullptr, nullptr, &now);
  CloseHandle(file);
}

}  // namespace

std::unique_ptr<KimSideFileRecord> KimCreateSideFileRecord(const wchar_t* path, int kind) {
  if (!path) return nullptr;
  try {
    const std::wstring whole(path);
    const size_t name_start = NameStart(whole);
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    if (name_start == whole.size() || !FileFacts(whole, facts)) return nullptr;
    auto record = std::make_unique<KimSideFileRecord>();
    record->kind = kind;
    record->last_write = facts.ftLastWriteTime;
    record->size = SizeOf(facts);
    record->name = whole.substr(name_start);
    return record;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool KimSideFileUnchanged(const KimSideFileRecord& record, const std::wstring& folder) {
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  // Folder and name are joined as they stand, so the folder must end in its separator or be empty.
  return FileFacts(folder + record.name, facts) && SizeOf(facts) == record.size &&
         CompareFileTime(&facts.ftLastWriteTime, &record.last_write) == 0;
}

std::wstring KimXmpSideFilePath(const std::wstring& image_path) {
  const size_t dot = image_path.find_last_of(L'.');
  // A dot inside a folder name is no extension: in "a.b/c" the dot is at 1 and the name starts at
  // 4, so the result is "a.b/c.xmp".
  const bool has_extension = dot != std::wstring::npos && dot >= NameStart(image_path);
  return (has_extension ? image_path.substr(0, dot) : image_path) + L".xmp";
}

std::unique_ptr<KimXMPData> KimReadXMPSideFile(const wchar_t* image_path) {
  if (!image_path) return nullptr;
  try {
    const std::wstring path = KimXmpSideFilePath(image_path);
    // The record is taken before the bytes are read: a write in between then shows as a change.
    std::unique_ptr<KimSideFileRecord> record = KimCreateSideFileRecord(path.c_str(), kKimSideFileXmp);
    std::vector<BYTE> bytes;
    // The size limit keeps the cast to int32_t in the next call from wrapping.
    if (!record || !ReadWholeFile(path, bytes) || bytes.size() > INT32_MAX) return nullptr;
    std::unique_ptr<KimXMPData> data = KimXMPData::Create(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (data) data->side_file = std::move(record);
    return data;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool KimWritesXMPSideFileOnly(UINT format_id) {
  if (!KimGetReadFromAdobeXMP() || !IsDigitalCameraRaw(format_id)) return false;
  return format_id != kKimFormatDNG || KimGetUseForDNGSidecarXMP();
}

// Answers 1 for a change and 0 otherwise; a null path, an image that cannot be locked and an
// exception also give 0.
int KimInfoCheckExternalDataFilesChanged(const wchar_t* path, HIMAGE image, int /*reserved*/) try {
  if (!path) return 0;
  KimImageLock object(image, kKimLockRead);
  if (!object) return 0;
  const std::wstring whole(path);
  const std::wstring folder = whole.substr(0, NameStart(whole));
  const KimSideFileRecord* voice_note = object->exif_data ? object->exif_data->voice_note_file.get() : nullptr;
  if (voice_note && !KimSideFileUnchanged(*voice_note, folder)) return 1;
  const KimSideFileRecord* xmp = object->xmp_data ? object->xmp_data->side_file.get() : nullptr;
  // A recorded side-car settles the answer, and one deleted since counts as changed. Without a
  // record, a side-car that exists now is itself the change, provided the format can have one and
  // reading them is switched on.
  if (xmp) return KimSideFileUnchanged(*xmp, folder) ? 0 : 1;
  const bool reads_side_car = KimCanHaveExternalXMP(path) && KimGetReadFromAdobeXMP();
  return reads_side_car && Exists(KimXmpSideFilePath(whole)) ? 1 : 0;
} catch (...) {
  return 0;
}

int KimWriteXMPDataFile(HIMAGE image, const wchar_t* path) try {
  if (!path) return 0;
  KimImageLock object(image, kKimLockWrite);
  std::vector<BYTE> bytes;
  // The packet is serialized in full before the disk is touched, so a failure here leaves an
  // existing side-car as it was.
  if (!object || !object->xmp_data || !object->xmp_data->SerializeSideFile(bytes)) return 0;
  const std::wstring side_path = KimXmpSideFilePath(path);
  if (!ReplaceWholeFile(side_path.c_str(), bytes)) return 0;
  // The fresh record keeps this write from being reported as an outside change by the next check.
  object->xmp_data->side_file = KimCreateSideFileRecord(side_path.c_str(), kKimSideFileXmp);
  return 1;
} catch (...) {
  return 0;
}

int KimWriteSideFileMetadata(HIMAGE image, const wchar_t* path) {
  if (!KimGetImageXMPData(image)) return kKbaOk;
  if (!KimWriteXMPDataFile(image, path)) return kKbaWriteError;
  // Reached only after the side-car is in place, so whoever reacts to the new time or the journal
  // entry finds the new packet. The path is not null here, since the write above fails on a null
  // one.
  TouchFile(path);
  KluJournalNotifyChangeOrAddFileOrFolder(path, 0, nullptr);
  return kKbaOk;
}
