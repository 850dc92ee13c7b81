// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Hands out temporary files and folders below one private folder per process. PrivateTempFolder
// makes that folder on demand and remembers its name and the owning process id under
// g_folder_lock; MakeTempFile and MakeTempSubfolder build on it, and an empty name from it carries
// through to an empty result. RemovePrivateTempFolder deletes the tree and clears the name, so a
// later request makes a new folder.
std::mutex g_folder_lock;
std::string g_folder;  // without its trailing "/"; empty until made
pid_t g_owner = 0;     // the process that made it: a forked child makes its own
bool g_removal_registered = false;
std::atomic<unsigned> g_next_number{1};

void RemoveAtExit() { RemovePrivateTempFolder(); }

std::string SystemTempFolder() {
  wchar_t path[4096];
  const DWORD length = GetTempPathW(4096, path);
  return length > 0 && length < 4096 ? kp::WideToUtf8(path) : std::string("/tmp/");
}

}  // namespace

std::wstring PrivateTempFolder() {
  const std::lock_guard<std::mutex> lock(g_folder_lock);
  if (g_owner != getpid()) g_folder.clear();
  if (g_folder.empty()) {
    std::string pattern = SystemTempFolder();
    if (pattern.back() != '/') pattern += '/';
    pattern += "kdrk-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    g_folder = pattern;
    g_owner = getpid();
    // A forked child inherits both the flag and the registered handler, so it needs no
    // registration of its own for the folder it makes.
    if (!g_removal_registered) g_removal_registered = std::atexit(RemoveAtExit) == 0;
  }
  return kp::Utf8ToWide(g_folder) + L"/";
}

std::wstring MakeTempFile(const wchar_t* prefix, const wchar_t* extension) {
  return MakeTempFileIn(PrivateTempFolder(), prefix, extension);
}

std::wstring MakeTempSubfolder(const char* prefix) {
  const std::wstring folder = PrivateTempFolder();
  if (folder.empty()) return {};
  std::string pattern = kp::WideToUtf8(folder) + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return kp::Utf8ToWide(pattern) + L"/";
}

std::wstring MakeTempFileIn(const std::wstring& folder, const wchar_t* prefix, const wchar_t* extension) {
  if (folder.empty()) return {};
  for (int attempt = 0; attempt < 64; ++attempt) {
    wchar_t number[16];
    std::swprintf(number, 16, L"%04X", g_next_number.fetch_add(1));
    const std::wstring path = folder + (prefix ? prefix : L"") + number + (extension ? extension : L"");
    const int fd = open(kp::WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    // Only a taken name is worth another number; other errors end the search at once.
    if (errno != EEXIST) return {};
  }
  return {};
}

void RemovePrivateTempFolder() {
  const std::lock_guard<std::mutex> lock(g_folder_lock);
  // A forked child that made no folder still holds its parent's name; the owner test keeps it from
  // deleting that tree.
  if (g_folder.empty() || g_owner != getpid()) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  g_folder.clear();
}

}  // namespace kdrk
