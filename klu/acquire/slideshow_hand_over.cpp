// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/slideshow_hand_over.h"

#include <stdlib.h>
#include <unistd.h>

#include "klu/utils/process.h"
#include "platform/com/hresult.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// Encodes the paths, writes them to a temporary file and starts a separate process with that
// file's name as its argument. The file is removed here if writing or starting fails; after a
// start it is left to the new process.
constexpr wchar_t kSlideshowProgram[] = L"kmo";

// A new file of mode 0600 in the temporary folder holding the bytes; empty when it cannot be
// made or written whole (nothing is left then).
std::wstring WriteListFile(const std::string& bytes) {
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH, folder);
  // GetTempPathW returns 0 on failure, or the size it needs when the buffer is too small.
  if (length == 0 || length >= MAX_PATH) return {};
  std::string path = kp::WideToUtf8(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += "KmoFLXXXXXX";
  const int file = ::mkstemp(path.data());
  if (file < 0) return {};
  size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than asked, so each turn continues behind those already written.
    const ssize_t n = ::write(file, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // close can report a late write error, so its result counts too.
  const bool closed = ::close(file) == 0;
  if (written != bytes.size() || !closed) {
    ::unlink(path.c_str());
    return {};
  }
  return kp::Utf8ToWide(path);
}

}  // namespace

std::string SlideshowListBytes(const std::vector<std::wstring>& paths) {
  std::string bytes;
  for (const std::wstring& path : paths) bytes += kp::WideToUtf16LEBytes(path, true);
  // The paths {"a"} give the bytes 61 00 00 00 00 00.
  bytes += kp::WideToUtf16LEBytes(L"", true);
  return bytes;
}

UINT StartVideoSlideshow(const std::vector<std::wstring>& paths) {
  const std::wstring list = WriteListFile(SlideshowListBytes(paths));
  if (list.empty()) return kSlideshowListFailedText;
  CProcess process;
  process.strProgram = kSlideshowProgram;
  process.dwFlags = CProcess::kProgramInFolder;
  process.strArguments = L"-filelist:\"" + list + L"\"";
  if (FAILED(process.Start())) {
    ::DeleteFileW(list.c_str());
    return kSlideshowStartFailedText;
  }
  process.Detach();
  return 0;
}
