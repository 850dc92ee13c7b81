// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/installer_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "helpers/autoupdate/write_all.h"

namespace {

std::string SizeRecordPath(const std::string& target) { return target + ".size"; }

// The file's size in its low 32 bits; false when it cannot be read.
bool FileSize32(const std::string& path, uint32_t* size) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  *size = static_cast<uint32_t>(info.st_size);
  return true;
}

bool WriteSizeRecord(const std::string& target, uint32_t size) {
  const std::string record = SizeRecordPath(target);
  // The record is created with O_EXCL, so one left by an earlier download must go first or the
  // open would fail.
  unlink(record.c_str());
  const int fd = open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Low byte first, whatever the machine's byte order: 5000 is 0x1388 and is stored as 88 13 00
  // 00.
  const char bytes[4] = {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                         static_cast<char>(size >> 24)};
  const bool written = WriteAll(fd, bytes, sizeof bytes);
  return close(fd) == 0 && written;
}

// Gives 0 for a record that is absent, unreadable or shorter than 4 bytes. KeepCompleteDownload
// accepts only sizes above 0, so 0 never matches.
uint32_t ReadSizeRecord(const std::string& target) {
  const int fd = open(SizeRecordPath(target).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  unsigned char bytes[4] = {};
  const bool read_all = read(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
  close(fd);
  if (!read_all) return 0;
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::string InstallerPath(const std::string& folder, int build) {
  char name[48];
  // At least two digits: build 6 gives "06", build 123 stays "123". The longest int makes 34
  // characters, which fits the buffer.
  std::snprintf(name, sizeof name, "/KLU13_Update_Build%02d.exe", build);
  return folder + name;
}

HRESULT DownloadInstaller(const std::string& url, const STransferOptions& options, const std::string& target) {
  uint64_t length = 0;
  const HRESULT result = HttpGetToFile(url, options, target, &length);
  if (result != S_OK) return result;
  uint32_t size = 0;
  // HttpGetToFile also returns S_OK for a body that ended early, so the check is made here: 5000
  // bytes of an announced 5100 fail. The upper limit is what the 4-byte record can hold.
  const bool complete = FileSize32(target, &size) && length > 0 && length <= UINT32_MAX && size == length;
  if (complete && WriteSizeRecord(target, size)) return S_OK;
  unlink(target.c_str());
  return E_FAIL;
}

bool KeepCompleteDownload(const std::string& target) {
  uint32_t size = 0;
  if (FileSize32(target, &size) && size > 0 && size == ReadSizeRecord(target)) return true;
  // Removing the target clears the way for DownloadInstaller, which can't write over an existing
  // file.
  unlink(target.c_str());
  return false;
}
