// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/cmd_params.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "kmo/engine/memory_picture_names.h"
#include "kmo/engine/project_record.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// Turns a "filelist:" argument into pictures of the project's slideshow 0. ParseParam recognises
// the argument, ReadFileList reads the named file whole, ParseFileList splits its bytes into
// paths, and the project takes them in file order. Deleting the list comes last and depends on
// IsMainApplicationFileList, which checks name, kind, owner and folder.
constexpr std::wstring_view kFileListSwitch = L"filelist:";
constexpr std::string_view kFileListPrefix = "KmoFL";

std::string TemporaryFolder() {
  wchar_t folder[MAX_PATH] = {};
  // With a buffer too small GetTempPathW returns the size it needs, so a length of MAX_PATH or
  // more means that the folder was not written. Both failures give an empty string.
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  return length > 0 && length < MAX_PATH ? kp::WideToUtf8(folder) : std::string();
}

// The whole file, or nothing when it is no regular file or cannot be opened or read to its end.
// Opening does not wait: a pipe with a list name is refused, not waited on.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return false;
  struct stat info {};
  bool whole = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
  if (whole) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = read(file, bytes.data() + done, bytes.size() - done);
      // One read may return fewer bytes than asked, hence the loop. Zero means that the file has
      // become shorter since fstat and a negative result is an error; both leave `done` short, so
      // the file does not count as whole.
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    whole = done == bytes.size();
  }
  close(file);
  return whole;
}

}  // namespace

std::vector<std::wstring> ParseFileList(std::string_view bytes) {
  std::vector<std::wstring> paths;
  // Rounds down to whole two-byte units, 7 bytes to 6, so that `bytes[stop + 1]` below stays
  // inside the view.
  const size_t end = bytes.size() & ~size_t{1};
  size_t start = 0;
  while (start < end) {
    // Steps by two bytes to the next zero unit. For the bytes of "ab", zero, "c", zero the first
    // entry is 0 to 4 and the next starts at 6. A last entry without a terminator ends at `end`
    // and is still taken.
    size_t stop = start;
    while (stop < end && (bytes[stop] != 0 || bytes[stop + 1] != 0)) stop += 2;
    if (stop == start) break;
    std::wstring path = kp::Utf16LEBytesToWide(bytes.data() + start, stop - start);
    if (!IsMemoryPictureName(path)) paths.push_back(std::move(path));
    start = stop + 2;
  }
  return paths;
}

bool IsMainApplicationFileList(const std::string& path) {
  const std::filesystem::path file(path);
  if (!file.filename().string().starts_with(kFileListPrefix)) return false;
  struct stat info {};
  // lstat looks at the link itself, so a link in the temporary folder is refused even when it
  // points to a regular file.
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) return false;
  const std::string temporary = TemporaryFolder();
  if (temporary.empty()) return false;
  std::error_code error;
  // Both folders are resolved before they are compared, so a temporary folder reached through a
  // link or a relative path still matches.
  const std::filesystem::path parent = std::filesystem::canonical(file.parent_path(), error);
  if (error) return false;
  const std::filesystem::path expected = std::filesystem::canonical(temporary, error);
  return !error && parent == expected;
}

void CCmdParams::ParseParam(const wchar_t* param, BOOL flag, BOOL last) {
  const std::wstring_view text = param ? param : L"";
  if (text.size() >= kFileListSwitch.size() && kp::EqualsNoCase(text.substr(0, kFileListSwitch.size()), kFileListSwitch)) {
    ReadFileList(std::wstring(text.substr(kFileListSwitch.size())));
  }
  // The base class sees the parameter too, whether or not it was a list.
  CCommandLineInfo::ParseParam(param, flag, last);
}

void CCmdParams::ReadFileList(const std::wstring& path) {
  if (path.empty() || !m_pProject) return;
  const std::string file = kp::WideToUtf8(path);
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) return;
  for (const std::wstring& picture : ParseFileList(bytes)) {
    m_pProject->AddImageFile(0, picture, m_pProject->iFrameWidth, m_pProject->iFrameHeight);
  }
  // Reached only after a whole read, so a list that could not be read stays on disk.
  if (IsMainApplicationFileList(file)) unlink(file.c_str());
}
