// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/hand_back_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "klu/shell/frame/raw_converter_link.h"
#include "platform/win/text.h"

namespace kdrk {

// Makes every file with O_EXCL, so a name already taken fails instead of being opened, and writes
// the source-path note through such a file in one fixed-size block.
int CreateOwnFile(const std::wstring& path) {
  return ::open(kp::WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteNote(const std::wstring& path, const std::wstring& source) {
  std::vector<unsigned char> block(raw_converter::kNoteBytes, 0);
  const size_t units = std::min(source.size(), raw_converter::kNoteBytes / 2 - 1);
  for (size_t i = 0; i < units; ++i) {
    // A character above 0xFFFF, such as an emoji, becomes the single unit U+FFFD instead of a
    // surrogate pair, so one character always fills two bytes.
    const auto unit = static_cast<uint16_t>(source[i] > 0xFFFF ? 0xFFFD : source[i]);
    block[2 * i] = static_cast<unsigned char>(unit & 0xFF);
    block[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
  }
  const int fd = CreateOwnFile(path);
  if (fd < 0) return false;
  const bool written = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
  return ::close(fd) == 0 && written;
}

}  // namespace kdrk
