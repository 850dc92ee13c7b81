// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/publish_file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "platform/win/text.h"

namespace {

// File and text helpers for publishing: they create, copy and delete folder trees, read and write
// whole files, and turn text into bytes, numbers and colours. Paths come in as wide strings and
// pass through Native to become UTF-8 before a system call. The recursive helpers step around
// symbolic links instead of entering them, so a copy or a deletion stays inside the tree below the
// folder it was given. No state is kept between calls.
std::string Native(const std::wstring& path) { return kp::WideToUtf8(path); }

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Removes every entry of the open folder, descending into folders without following links.
void EmptyFolderAt(int folder) {
  // closedir also closes the descriptor it was given, so the listing gets a duplicate and the
  // caller's stays usable for the calls below.
  DIR* listing = fdopendir(dup(folder));
  if (!listing) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // The entry itself is examined, so a link to a folder is no folder here: the link is removed
    // and its target stays.
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(info.st_mode)) {
      unlinkat(folder, name.c_str(), 0);
      continue;
    }
    // If a link has taken the folder's place since the check, O_NOFOLLOW makes the open fail and
    // the entry is skipped.
    const int child = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) continue;
    EmptyFolderAt(child);
    close(child);
    // Works only on an empty folder, hence after the recursion.
    unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
  closedir(listing);
}

bool CopyFileBytes(const std::string& source, const std::string& target) {
  const int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  char buffer[65536];
  while (ok) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got <= 0) {
      // A read of 0 bytes is the end of the file and a success; a negative result is a failure.
      ok = got == 0;
      break;
    }
    ok = write(out, buffer, static_cast<size_t>(got)) == got;
  }
  // Some write errors show up only on closing, so the result counts towards success.
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  return ok;
}

void CopyTree(const std::string& source, const std::string& target) {
  // An existing target is kept and merged into: files of the same name are overwritten, others
  // stay.
  mkdir(target.c_str(), 0755);
  DIR* listing = opendir(source.c_str());
  if (!listing) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string from = source + "/" + name, to = target + "/" + name;
    struct stat info {};
    // Links are left out, and so is whatever is neither a folder nor a regular file.
    if (lstat(from.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
    if (S_ISDIR(info.st_mode)) {
      CopyTree(from, to);
    } else if (S_ISREG(info.st_mode)) {
      CopyFileBytes(from, to);
    }
  }
  closedir(listing);
}

// Reads as far as the digits go: "12px" gives 12, and text without leading digits 0.
long ParseLong(const std::wstring& digits, int base) { return std::wcstol(digits.c_str(), nullptr, base); }

}  // namespace

BOOL CreateFolderTree(const std::wstring& path) {
  const std::string native = Native(path);
  // Starts behind the first character so that the root is not taken for a name: "/a/b/c" makes
  // "/a" and "/a/b" here and "/a/b/c" after the loop. For a folder that exists mkdir simply fails.
  for (size_t slash = native.find('/', 1); slash != std::string::npos; slash = native.find('/', slash + 1)) {
    mkdir(native.substr(0, slash).c_str(), 0755);
  }
  mkdir(native.c_str(), 0755);
  struct stat info {};
  return stat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode);
}

void DeleteFolderTree(const std::wstring& path) {
  std::string native = Native(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Relative paths, the empty path and the root are refused, so a wrongly built path cannot empty
  // the current folder or the whole system. Trailing slashes are gone by now; with one, a link at
  // the end of the path would be followed despite O_NOFOLLOW.
  if (native.empty() || native.front() != '/' || native == "/") return;
  const int folder = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  EmptyFolderAt(folder);
  close(folder);
  rmdir(native.c_str());
}

void CopyFolderTree(const std::wstring& source, const std::wstring& target) {
  // The target is made even when the source is not a folder.
  CreateFolderTree(target);
  if (IsFolder(Native(source))) CopyTree(Native(source), Native(target));
}

// The old contents are lost as soon as the file opens, so FALSE can leave an empty or partly
// written file behind.
BOOL WriteTextFile(const std::wstring& path, const std::string& text) {
  const int out = open(Native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return FALSE;
  const bool written = write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return (close(out) == 0 && written) ? TRUE : FALSE;
}

std::string LoadFileBytes(int fd) {
  std::string text;
  char block[1025];
  for (;;) {
    const ssize_t got = read(fd, block, 1024);
    // A read interrupted by a signal is repeated, not taken for the end.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    block[got] = '\0';
    text.append(block, std::char_traits<char>::length(block));
    if (got < 1024) break;
  }
  return text;
}

BOOL ReadTextFile(const std::wstring& path, std::string& text) {
  const int in = open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  // The caller's text is left as it was when the file cannot be opened.
  if (in < 0) return FALSE;
  text = LoadFileBytes(in);
  close(in);
  return TRUE;
}

// Gives an empty text for a file that cannot be opened; use the other overload to tell that from
// an empty file.
std::string ReadTextFile(const std::wstring& path) {
  std::string text;
  ReadTextFile(path, text);
  return text;
}

std::wstring DecodeText(const std::string& bytes, UINT codePage) {
  if (bytes.empty()) return std::wstring();
  // The first call only measures, the second converts into a buffer of that size.
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
  // The text ends at its first zero character; without one, find gives npos and all of it stays.
  return text.substr(0, text.find(L'\0'));
}

std::string EncodeText(const std::wstring& text, UINT codePage) {
  // Cut before converting, so nothing behind a zero character reaches the bytes.
  const std::wstring upToZero = text.substr(0, text.find(L'\0'));
  if (upToZero.empty()) return std::string();
  const int length = WideCharToMultiByte(codePage, 0, upToZero.data(), static_cast<int>(upToZero.size()), nullptr, 0,
                                         nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, upToZero.data(), static_cast<int>(upToZero.size()), bytes.data(), length, nullptr,
                      nullptr);
  return bytes;
}

int ParseColorOrNumber(const std::wstring& text) {
  if (text.empty()) return 0;
  if (text[0] == L'#') {
    const unsigned long v = static_cast<unsigned long>(ParseLong(L"0x" + text.substr(1, 250), 16));
    // Swaps red and blue so that red ends up in the low byte: "#FF8000" gives 0x8000 | 0xFF | 0 =
    // 0x0080FF, or 33023.
    return static_cast<int>((v & 0xFF00) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16));
  }
  if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
    // Hexadecimal numbers keep their byte order, unlike the "#" form: "0xFF8000" stays 0xFF8000.
    return static_cast<int>(ParseLong(text, 16));
  }
  return static_cast<int>(ParseLong(text, 10));
}

double ParseDouble(const std::wstring& text) {
  std::string narrow = kp::WideToUtf8(text);
  // At most 259 bytes are looked at; atof gives 0 for text that does not start with a number.
  if (narrow.size() > 259) narrow.resize(259);
  return std::atof(narrow.c_str());
}

int ParseIntValue(const std::wstring& text) { return ParseColorOrNumber(text); }

double ParseRealValue(const std::wstring& text) { return ParseDouble(text); }
