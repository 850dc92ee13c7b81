// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/stdio_files.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/file_handles.h"
#include "platform/win/src/shared_open.h"
#include "platform/win/text.h"

namespace {

// Opens C streams for Windows-style calls by turning the mode string and the sharing flag into one
// request for kp::OpenShared, then wrapping the descriptor it returns with fdopen. The public
// functions all meet in OpenStream, the wide ones after converting their text to UTF-8. A failure
// comes back as a null stream with errno set.
struct StdioMode {
  kp::SharedOpenRequest request;
  std::string fdopen_mode;  // "r", "w" or "a", with '+' when both ways
};

// Letters after the first may come in any order: "w+b" and "wb+" both give read, write, create and
// truncate, with "w+" for fdopen, which needs no b, t or x. An x after r or a, or an unknown
// letter, rejects the mode.
std::optional<StdioMode> ParseMode(std::string_view mode) {
  if (mode.empty()) return std::nullopt;
  StdioMode parsed;
  kp::SharedOpenRequest& request = parsed.request;
  switch (mode[0]) {
    case 'r':
      request.read = true;
      break;
    case 'w':
      request.write = request.create = request.truncate = true;
      break;
    case 'a':
      request.write = request.create = request.append = true;
      break;
    default:
      return std::nullopt;
  }
  parsed.fdopen_mode = mode.substr(0, 1);
  for (const char flag : mode.substr(1)) {
    if (flag == ',') break;  // an encoding ("ccs=...") follows; files are bytes here
    if (flag == '+') {
      request.read = request.write = true;
      parsed.fdopen_mode = std::string(mode.substr(0, 1)) + "+";
    } else if (flag == 'x' && mode[0] == 'w') {
      request.fail_if_exists = true;
    } else if (flag != 'b' && flag != 't') {
      return std::nullopt;
    }
  }
  return parsed;
}

std::optional<DWORD> ShareModeFor(int shflag) {
  switch (shflag) {
    case _SH_DENYRW:
      return 0;
    case _SH_DENYWR:
      return FILE_SHARE_READ;
    case _SH_DENYRD:
      return FILE_SHARE_WRITE;
    case _SH_DENYNO:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
      return std::nullopt;
  }
}

FILE* OpenStream(const char* filename, const char* mode, int shflag) {
  auto parsed = mode ? ParseMode(mode) : std::nullopt;
  const auto share_mode = ShareModeFor(shflag);
  // Tests whether a share mode was found, not its value: _SH_DENYRW yields 0, which is valid.
  if (!filename || !parsed || !share_mode) {
    errno = EINVAL;
    return nullptr;
  }
  parsed->request.share_mode = *share_mode;
  auto opened = kp::OpenShared(filename, parsed->request);
  if (!opened.fd.valid()) return nullptr;
  FILE* stream = fdopen(opened.fd.get(), parsed->fdopen_mode.c_str());
  // From here the stream closes the descriptor, and the share lock lasts as long as it does. If
  // fdopen failed, opened.fd still owns the descriptor and closes it.
  if (stream) opened.fd.Release();
  return stream;
}

}  // namespace

FILE* _fsopen(const char* filename, const char* mode, int shflag) {
  try {
    return OpenStream(filename, mode, shflag);
  } catch (...) {
    errno = ENOMEM;
    return nullptr;
  }
}

FILE* _wfsopen(const wchar_t* filename, const wchar_t* mode, int shflag) {
  if (!filename || !mode) return OpenStream(nullptr, nullptr, shflag);
  try {
    return OpenStream(kp::WideToUtf8(filename).c_str(), kp::WideToUtf8(mode).c_str(), shflag);
  } catch (...) {
    errno = ENOMEM;
    return nullptr;
  }
}

FILE* _wfopen(const wchar_t* filename, const wchar_t* mode) { return _wfsopen(filename, mode, _SH_DENYNO); }
