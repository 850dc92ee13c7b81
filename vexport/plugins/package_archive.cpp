// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/package_archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <strings.h>
#include <zlib.h>

#include <cstring>
#include <ctime>

namespace vexport {
namespace {

// Writes and reads a package as a zip file through minizip. Writing opens a fresh archive, adds
// the entries in pieces and closes it, reporting success only when all steps succeeded. Reading
// first makes an entry current and then inflates it, since minizip reads from whichever entry the
// archive handle stands on.
constexpr char kContentEntry[] = "content.kvd";
constexpr char kPreviewEntry[] = "preview.bmp";
constexpr char kContentExtension[] = ".kvd";
constexpr size_t kCopyPiece = 32768;

zip_fileinfo DatedNow() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  zip_fileinfo info{};
  info.tmz_date.tm_sec = local.tm_sec;
  info.tmz_date.tm_min = local.tm_min;
  info.tmz_date.tm_hour = local.tm_hour;
  info.tmz_date.tm_mday = local.tm_mday;
  info.tmz_date.tm_mon = local.tm_mon;
  // The year is stored in full, 124 becoming 2024, while the month above stays zero-based as
  // minizip expects.
  info.tmz_date.tm_year = local.tm_year + 1900;
  return info;
}

bool AddEntry(zipFile archive, const char* name, const std::vector<uint8_t>& bytes, int level) {
  const zip_fileinfo info = DatedNow();
  if (zipOpenNewFileInZip(archive, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level) != ZIP_OK) {
    return false;
  }
  bool written = true;
  // 70000 bytes go out as 32768, 32768 and 4464; an empty vector skips the loop and leaves an
  // entry of length 0.
  for (size_t at = 0; written && at < bytes.size(); at += kCopyPiece) {
    const size_t piece = std::min(kCopyPiece, bytes.size() - at);
    written = zipWriteInFileInZip(archive, bytes.data() + at, static_cast<unsigned>(piece)) == ZIP_OK;
  }
  // The entry is closed even after a failed write, and that earlier failure still decides the
  // result.
  return zipCloseFileInZip(archive) == ZIP_OK && written;
}

bool EndsWithExtension(const char* name) {
  const size_t length = std::strlen(name);
  const size_t extension = sizeof(kContentExtension) - 1;
  return length >= extension && strcasecmp(name + length - extension, kContentExtension) == 0;
}

// Makes the content entry the archive's current entry.
bool FindContentEntry(unzFile archive) {
  // The 2 asks minizip for a comparison that ignores case.
  if (unzLocateFile(archive, kContentEntry, 2) == UNZ_OK) return true;
  unz_file_info info;
  char name[1024];
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
    if (unzGetCurrentFileInfo(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK &&
        EndsWithExtension(name)) {
      return true;
    }
  }
  return false;
}

bool ReadCurrentEntry(unzFile archive, std::vector<uint8_t>* content) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
  content->clear();
  int read;
  do {
    const size_t at = content->size();
    content->resize(at + kCopyPiece);
    read = unzReadCurrentFile(archive, content->data() + at, kCopyPiece);
    // Trims the buffer to what arrived; an error code below 0 counts as no bytes and also ends the
    // loop.
    content->resize(at + std::max(read, 0));
  } while (read > 0);
  // Closing checks the entry's CRC once it was read to its end.
  return unzCloseCurrentFile(archive) == UNZ_OK && read == 0;
}

}  // namespace

HRESULT WritePackageArchive(const std::string& path, const std::vector<uint8_t>& content, int level,
                            const std::vector<uint8_t>* preview) {
  zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!archive) return E_FAIL;
  const bool added =
      AddEntry(archive, kContentEntry, content, level) && (!preview || AddEntry(archive, kPreviewEntry, *preview, level));
  // zipClose stands first in the condition, so the archive is closed even when an entry could not
  // be added.
  return zipClose(archive, nullptr) == ZIP_OK && added ? S_OK : E_FAIL;
}

HRESULT ReadPackageArchive(const std::string& path, std::vector<uint8_t>* content) {
  unzFile archive = unzOpen(path.c_str());
  if (!archive) return E_FAIL;
  const bool read = FindContentEntry(archive) && ReadCurrentEntry(archive, content);
  unzClose(archive);
  return read ? S_OK : E_FAIL;
}

}  // namespace vexport
