// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/voice_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "kba/kim_metadata.h"
#include "kba/kim_streams.h"
#include "kba/media_util.h"
#include "platform/win/file_replace.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

wchar_t* GetVoiceNoteFileName(const wchar_t* path) {
  if (!path || !*path) return nullptr;
  const std::wstring_view whole(path);
  const size_t name_start = whole.find_last_of(L"/\\") + 1;  // 0 without a separator
  const size_t dot = whole.rfind(L'.');
  // A dot counts only when it lies behind the last separator: "a.b/c" has its dot at 1 and its
  // name at 4, so it becomes "a.b/c.wav", while "x.tar.jpg" becomes "x.tar.wav".
  const size_t stem = dot != std::wstring_view::npos && dot >= name_start ? dot : whole.size();
  constexpr std::wstring_view kExtension = L".wav";
  wchar_t* name = new (std::nothrow) wchar_t[stem + kExtension.size() + 1];
  if (!name) return nullptr;
  std::copy_n(path, stem, name);
  std::copy(kExtension.begin(), kExtension.end(), name + stem);
  name[stem + kExtension.size()] = L'\0';
  return name;
}

BOOL FileExistsNonEmptyPath(const wchar_t* path) { return KdaUtilFileExistsW(path); }

BOOL OpenFileStreamA(const char* name, const char* mode, tagSTREAMCB* stream, BOOL no_lock) {
  return KimOpenFileStreamA(name, mode, 0, stream, no_lock);
}

BOOL OpenFileStreamW(const wchar_t* name, const wchar_t* mode, tagSTREAMCB* stream, BOOL no_lock) {
  return KimOpenFileStream(name, mode, 0, stream, no_lock);
}

// no_lock has to be the value the open was given, or the section would stay held or be left
// without having been entered.
void CloseFileStream(tagSTREAMCB* stream, BOOL no_lock) { KimCloseFileStream(stream, no_lock); }

namespace {

// Makes a new file, never one that existed, named `stem`, a random number and `suffix`, with
// owner-only permissions: its open descriptor (and its name in `path`), or -1 when none can be
// made.
int CreateNumberedFile(const std::string& stem, const std::string& suffix, std::string* path) {
  std::random_device random;
  for (int attempt = 0; attempt < 64; ++attempt) {
    *path = stem + std::to_string(random() % 100000000) + suffix;
    // O_EXCL with O_CREAT fails on a name already in use, a symbolic link included, and O_CLOEXEC
    // keeps the descriptor out of programs started meanwhile.
    const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A taken name is worth another number; a different error would most likely come again, so it
    // ends the search.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::wstring CreatePrivateSoundFile(const wchar_t* extension) {
  const std::optional<std::string> folder = kp::PrivateRuntimeFolder();
  if (!folder) return {};
  std::string path;
  const int fd = CreateNumberedFile(*folder + "/kim", kp::WideToUtf8(extension), &path);
  if (fd < 0) return {};
  // The empty file stays and holds the name until the caller fills it; deleting it is the caller's
  // part.
  close(fd);
  return kp::Utf8ToWide(path);
}

std::unique_ptr<CWaveFileText> ReadSoundFile(const wchar_t* path) {
  tagSTREAMCB file{};
  if (!OpenFileStreamW(path, L"rb", &file, FALSE)) return nullptr;
  auto sound = std::make_unique<CWaveFileText>();
  const BOOL read = sound->Read(&file);
  // Closed before the result is looked at, so a failed read leaves the section too.
  CloseFileStream(&file, FALSE);
  return read ? std::move(sound) : nullptr;
}

bool WriteSoundFile(CWaveFileText& sound, const wchar_t* path) {
  if (!path || !*path) return false;
  tagSTREAMCB memory{};
  // The file is first made in memory, so a conversion that fails has not touched the old one.
  if (!KimOpenMemoryStream(nullptr, 0, &memory, 1)) return false;
  const BYTE* bytes = nullptr;
  uint32_t count = 0;
  const bool made = sound.Write(&memory) && KimMemoryStreamData(&memory, &bytes, &count);
  // Copied out before the close, as the pointer leads into the stream's own memory.
  const std::string file = made ? std::string(reinterpret_cast<const char*>(bytes), count) : std::string();
  KimCloseMemoryStream(&memory);
  return made && kp::ReplaceFileContent(kp::WideToUtf8(path), file) == 0;
}
