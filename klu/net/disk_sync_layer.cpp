// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/disk_sync_layer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kba/album.h"
#include "klu/utils/md5_checksum.h"
#include "platform/win/text.h"

namespace {

// Carries out the synchronisation's folder and file operations on a local disk with POSIX calls
// and C streams. Connect sets the current folder and ChangeDir moves it; item names are resolved
// against it, so Connect comes first. One file at a time is open, from OpenFile through reads or
// writes to CloseFile. Failures come back as false.
bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The entry of a file-system item: flags, size and time, without a checksum.
bool ReadEntry(const std::string& path, const std::wstring& name, SSyncFileEntry& entry) {
  struct stat status {};
  // On failure the entry is left as it was.
  if (stat(path.c_str(), &status) != 0) return false;
  entry.name = name;
  entry.folder = S_ISDIR(status.st_mode) ? 1 : 0;
  // Whatever is not a folder counts as a file.
  entry.file = entry.folder ? 0 : 1;
  entry.checksum.clear();
  entry.size = entry.folder ? 0 : static_cast<int64_t>(status.st_size);
  entry.time = SystemTimeFromSeconds(status.st_mtim.tv_sec);
  return true;
}

}  // namespace

std::wstring NormalizeFolderPath(std::wstring path, bool trailingSlash) {
  if (trailingSlash) path += L'/';
  for (size_t at; (at = path.find(L"//")) != std::wstring::npos;) path.erase(at, 1);
  // "a/b/../c/" has its match at 3 and the slash before "b" at 1, so 5 characters from 2 go and
  // "a/c/" remains. A "/../" at the very start has no folder before it and ends the loop.
  for (size_t at; (at = path.find(L"/../")) != std::wstring::npos && at > 0;) {
    const size_t previous = path.rfind(L'/', at - 1);
    const size_t start = previous == std::wstring::npos ? 0 : previous + 1;
    path.erase(start, at + 4 - start);
  }
  if (!trailingSlash && !path.empty() && path.back() == L'/') path.pop_back();
  return path;
}

CDiskSyncLayer::CDiskSyncLayer() = default;

// A file still open is closed by the deleter of m_pFile, and the result of that close is lost.
CDiskSyncLayer::~CDiskSyncLayer() = default;

std::string CDiskSyncLayer::ItemPath(const std::wstring& name) const {
  // The current folder ends in "/", so the name can follow directly.
  return kp::WideToUtf8(m_strCurrentDir + NormalizeFolderPath(name, false));
}

bool CDiskSyncLayer::Connect(const SSyncSideSettings& settings) {
  m_settings = settings;
  m_settings.host = NormalizeFolderPath(settings.host, true);
  m_settings.startFolder = NormalizeFolderPath(settings.startFolder, true);
  m_strCurrentDir = m_settings.host;
  m_bConnected = IsFolder(kp::WideToUtf8(m_strCurrentDir));
  return m_bConnected;
}

bool CDiskSyncLayer::Disconnect() {
  m_bConnected = false;
  return true;
}

bool CDiskSyncLayer::ChangeDir(const std::wstring& name) {
  // The appended slash lets a final ".." be resolved: from "/x/y/" the name ".." gives "/x/y/../"
  // and then "/x/".
  const std::wstring path = NormalizeFolderPath(m_strCurrentDir + name, true);
  // Checked before the assignment, so a failed change keeps the current folder.
  if (!IsFolder(kp::WideToUtf8(path))) return false;
  m_strCurrentDir = path;
  return true;
}

bool CDiskSyncLayer::GetCurrentDir(std::wstring& folder, bool) {
  folder = m_strCurrentDir;
  return true;
}

bool CDiskSyncLayer::MakeDir(const std::wstring& name) {
  const std::string path = ItemPath(name);
  // A folder that already exists counts as success; mkdir makes one level only, so the parent must
  // exist.
  return IsFolder(path) || mkdir(path.c_str(), 0777) == 0;
}

// rmdir refuses a folder that still has content, so the caller has to empty it first.
bool CDiskSyncLayer::RemoveDir(const std::wstring& name) { return rmdir(ItemPath(name).c_str()) == 0; }

bool CDiskSyncLayer::DeleteFile(const std::wstring& name) { return unlink(ItemPath(name).c_str()) == 0; }

bool CDiskSyncLayer::GetFileList(SSyncFileList& list, bool withChecksums, bool) {
  const std::string folder = kp::WideToUtf8(m_strCurrentDir);
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return false;
  while (const dirent* item = readdir(directory)) {
    const std::string name = item->d_name;
    const std::wstring wideName = kp::Utf8ToWide(name);
    if (name == "." || name == ".." || !KdaAlbumIsValidNameW(wideName.c_str(), FALSE)) continue;
    SSyncFileEntry entry;
    // An item that vanished since readdir, or a link to nothing, is left out without failing the
    // whole list.
    if (!ReadEntry(folder + name, wideName, entry)) continue;
    // Hashing needs the file's contents, so it is done only on request and never for folders.
    if (withChecksums && entry.file) entry.checksum = CMD5Checksum::GetMD5(kp::Utf8ToWide(folder + name).c_str());
    list.push_back(std::move(entry));
  }
  closedir(directory);
  return true;
}

bool CDiskSyncLayer::SaveCRC(const std::wstring&, const SSyncFileList&) { return true; }

bool CDiskSyncLayer::OpenFile(const std::wstring& name, bool forWriting) {
  // A second open is refused rather than dropping the current file; CloseFile must come first.
  // "wb" empties an existing file.
  if (m_pFile != nullptr) return false;
  m_pFile.reset(std::fopen(ItemPath(name).c_str(), forWriting ? "wb" : "rb"));
  return m_pFile != nullptr;
}

bool CDiskSyncLayer::ReadFile(void* buffer, int length, int& count) {
  count = 0;
  if (m_pFile == nullptr || length < 0) return false;
  count = static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), m_pFile.get()));
  // At the end of the file this is true with a count of 0, which tells the end apart from a read
  // error.
  return count > 0 || std::feof(m_pFile.get());
}

bool CDiskSyncLayer::WriteFile(const void* data, int length, int& count) {
  count = 0;
  if (m_pFile == nullptr || length < 0) return false;
  count = static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(length), m_pFile.get()));
  // A short write is a failure, with count telling how much was taken.
  return count == length;
}

bool CDiskSyncLayer::CloseFile() {
  // A write that only fails when the buffers go out (a full disk) fails the close.
  std::FILE* file = m_pFile.release();
  return file != nullptr && std::fclose(file) == 0;
}

bool CDiskSyncLayer::GetFileInfo(const std::wstring& name, SSyncFileEntry& entry) {
  return ReadEntry(ItemPath(name), name, entry);
}
